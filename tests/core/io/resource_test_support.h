#pragma once

// What the resource tests share: the file environment with the loader and
// saver tables and the load tasks emptied at the end, and small resource and
// loader classes.

#include "core/io/file_test_support.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"

#include <atomic>
#include <functional>

// A resource with properties that hold other resources and values.
class TestResource : public Resource {
	QNCLASS(TestResource, Resource);

	Ref<Resource> next;
	Ref<Resource> other;
	Variant value;
	int path_changes = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_next", &TestResource::set_next);
		ClassDB::bind_method("get_next", &TestResource::get_next);
		ClassDB::bind_method("set_other", &TestResource::set_other);
		ClassDB::bind_method("get_other", &TestResource::get_other);
		ClassDB::bind_method("set_value", &TestResource::set_value);
		ClassDB::bind_method("get_value", &TestResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "next", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_next", "get_next");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "other", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_other", "get_other");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}
	void _on_path_changed() override { path_changes++; }

public:
	void set_next(const Ref<Resource> &p_next) { next = p_next; }
	Ref<Resource> get_next() const { return next; }
	void set_other(const Ref<Resource> &p_other) { other = p_other; }
	Ref<Resource> get_other() const { return other; }
	void set_value(const Variant &p_value) {
		value = p_value;
		emit_changed();
	}
	Variant get_value() const { return value; }
	int get_path_changes() const { return path_changes; }
};

// A format loader for fixed extensions whose load runs a function.
class TestLoader : public ResourceFormatLoader {
	QNCLASS(TestLoader, ResourceFormatLoader);

public:
	Vector<String> extensions;
	std::function<Ref<Resource>(const String &, Error *)> on_load;
	std::atomic<int> loads { 0 };

	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
	bool handles_type(const String &p_type) const override { return p_type == "Resource" || p_type == "TestResource"; }
	bool exists(const String &p_path) const override { return true; }
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		loads++;
		if (r_error) {
			*r_error = OK;
		}
		if (on_load) {
			return on_load(p_path, r_error);
		}
		Ref<TestResource> res;
		res.instantiate();
		res->set_value(p_path);
		return res;
	}
};

inline Ref<TestLoader> make_test_loader(std::initializer_list<const char *> p_extensions) {
	Ref<TestLoader> loader;
	loader.instantiate();
	for (const char *e : p_extensions) {
		loader->extensions.push_back(e);
	}
	return loader;
}

// Files, objects and the resource classes for one test; at the end the
// loader and saver tables and the task table are emptied.
class ResourceEnvironment {
	FileEnvironment files;

public:
	ResourceEnvironment() {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<TestResource>();
		ClassDB::register_internal_class<ResourceLoader::LoadToken>();
		// Loads on other threads look at files: their classes register here.
		FileAccess::create(FileAccess::ACCESS_RESOURCES);
		FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	}
	~ResourceEnvironment() {
		ResourceLoader::clear_load_tasks();
		ResourceLoader::remove_all_loaders();
		ResourceSaver::remove_all_savers();
		ResourceLoader::clear_translation_remap_table();
		EXPECT_EQ(ResourcePathCache::count(), 0) << "resources left in the path cache";
	}
	FileEnvironment &get_files() { return files; }
};
