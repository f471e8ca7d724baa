#include "core/core_bind_resources.h"

#include "core/io/resource_test_support.h"
#include "core/io/resource_uid.h"
#include "core/object/worker_thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace test_core_bind_resources {

// A saver that takes every resource, for the extension lists.
class ListSaver : public ResourceFormatSaver {
	QNCLASS(ListSaver, ResourceFormatSaver);

public:
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
		p_extensions->push_back("first");
		p_extensions->push_back("second");
	}
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
};

// The resource environment with both singletons, calling them by name as
// scripts do.
class BindResourcesEnvironment {
public:
	ResourceEnvironment resources;
	core_bind::ResourceLoader *loader = nullptr;
	core_bind::ResourceSaver *saver = nullptr;

	BindResourcesEnvironment() {
		ClassDB::register_class<core_bind::ResourceLoader>();
		ClassDB::register_class<core_bind::ResourceSaver>();
		ClassDB::register_class<ListSaver>();
		loader = memnew(core_bind::ResourceLoader);
		saver = memnew(core_bind::ResourceSaver);
	}
	~BindResourcesEnvironment() {
		memdelete(loader);
		memdelete(saver);
	}
};

TEST(BindResourceLoader, LoadReportsAFailureWithThePathAsGiven) {
	BindResourcesEnvironment env;
	Ref<TestLoader> tres = make_test_loader({ "tres" });
	env.loader->call("add_resource_format_loader", tres);
	EXPECT_EQ(ResourceLoader::get_loader_count(), 1);

	const Ref<TestResource> loaded = env.loader->call("load", "res://some.tres");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_value(), Variant("res://some.tres"));

	ErrorCapture capture;
	EXPECT_TRUE(Ref<Resource>(env.loader->call("load", "missing.png")).is_null());
	ASSERT_GE(capture.count(), 1u);
	const ErrorCapture::Report &last = capture.reports().back();
	EXPECT_EQ(last.function, "load");
	EXPECT_EQ(last.error, "Condition \"err != OK\" is true. Returning: ret");
	EXPECT_EQ(last.message, "Error loading resource: 'missing.png'.");

	env.loader->call("remove_resource_format_loader", tres);
	EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
}

TEST(BindResourceLoader, RequiredObjectsAreChecked) {
	BindResourcesEnvironment env;
	Ref<ListSaver> list_saver;
	list_saver.instantiate();
	env.saver->call("add_resource_format_saver", list_saver);
	ASSERT_EQ(ResourceSaver::get_saver_count(), 1);

	const struct {
		Object *target;
		const char *method;
		const char *argument;
	} cases[] = {
		{ env.loader, "add_resource_format_loader", "rp_format_loader" },
		{ env.loader, "remove_resource_format_loader", "rp_format_loader" },
		{ env.saver, "add_resource_format_saver", "rp_format_saver" },
		{ env.saver, "remove_resource_format_saver", "rp_format_saver" },
		{ env.saver, "get_recognized_extensions", "rp_resource" },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		const Variant result = c.target->call(c.method, Variant());
		ASSERT_EQ(capture.count(), 1u) << c.method;
		expect_report(capture, 0, c.method, std::string("Required object \"") + c.argument + "\" is null.", "");
		if (String(c.method) == "get_recognized_extensions") {
			EXPECT_EQ(result, Variant(PackedStringArray()));
		}
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 1);

	// The saver checks the resource itself.
	{
		ErrorCapture capture;
		EXPECT_EQ(int(env.saver->call("save", Variant(), "res://a.tres")), int(ERR_INVALID_PARAMETER));
		expect_report(capture, 0, "save", "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Can't save empty resource to path 'res://a.tres'.");
	}

	Ref<TestResource> res;
	res.instantiate();
	const PackedStringArray extensions = env.saver->call("get_recognized_extensions", res);
	EXPECT_EQ(extensions, PackedStringArray({ "first", "second" }));
	env.saver->call("remove_resource_format_saver", list_saver);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}

TEST(BindResourceLoader, QueriesAndLists) {
	BindResourcesEnvironment env;
	Ref<TestLoader> tres = make_test_loader({ "tres", "res" });
	env.loader->add_resource_format_loader(tres, false);

	EXPECT_EQ(PackedStringArray(env.loader->call("get_recognized_extensions_for_type", "TestResource")), PackedStringArray({ "tres", "res" }));
	EXPECT_TRUE(bool(env.loader->call("exists", "res://x.tres")));
	EXPECT_FALSE(bool(env.loader->call("exists", "res://x.png")));
	EXPECT_EQ(PackedStringArray(env.loader->call("get_dependencies", "res://x.png")), PackedStringArray());
	EXPECT_EQ(int64_t(env.loader->call("get_resource_uid", "res://x.tres")), -1);
	EXPECT_EQ(int64_t(env.saver->call("get_resource_id_for_path", "res://x.tres")), -1);

	env.loader->call("set_abort_on_missing_resources", false);
	EXPECT_FALSE(ResourceLoader::get_abort_on_missing_resources());
	env.loader->call("set_abort_on_missing_resources", true);
	EXPECT_TRUE(ResourceLoader::get_abort_on_missing_resources());
}

TEST(BindResourceLoader, CacheQueriesResolveEveryPathForm) {
	BindResourcesEnvironment env;
	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = uids->create_id();
	uids->add_id(id, "res://cached/thing.tres");
	const String uid_text = uids->id_to_text(id);

	EXPECT_FALSE(bool(env.loader->call("has_cached", "res://cached/thing.tres")));
	EXPECT_TRUE(Ref<Resource>(env.loader->call("get_cached_ref", "res://cached/thing.tres")).is_null());

	Ref<TestResource> res;
	res.instantiate();
	res->set_path("res://cached/thing.tres");
	for (const String &path : { String("res://cached/thing.tres"), String("cached/./thing.tres"), uid_text }) {
		EXPECT_TRUE(bool(env.loader->call("has_cached", path))) << path.utf8().get_data();
		EXPECT_EQ(Ref<Resource>(env.loader->call("get_cached_ref", path)), Ref<Resource>(res)) << path.utf8().get_data();
	}
	res.unref();
	EXPECT_FALSE(bool(env.loader->call("has_cached", "res://cached/thing.tres")));
	memdelete(uids);
}

TEST(BindResourceLoader, EnumerationsForScripts) {
	BindResourcesEnvironment env;
	const struct {
		const char *cls;
		const char *name;
		const char *enumeration;
		int64_t value;
		bool bitfield;
	} cases[] = {
		{ "ResourceLoader", "THREAD_LOAD_LOADED", "ThreadLoadStatus", 3, false },
		{ "ResourceLoader", "CACHE_MODE_REPLACE_DEEP", "CacheMode", 4, false },
		{ "ResourceSaver", "FLAG_NONE", "SaverFlags", 0, true },
		{ "ResourceSaver", "FLAG_REPLACE_SUBRESOURCE_PATHS", "SaverFlags", 64, true },
	};
	for (const auto &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum(c.cls, c.name), StringName(c.enumeration)) << c.name;
		EXPECT_EQ(ClassDB::is_enum_bitfield(c.cls, c.enumeration), c.bitfield) << c.name;
	}
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("ResourceLoader", "load", &info));
	ASSERT_EQ(info.arguments.size(), 3u);
	EXPECT_EQ(info.arguments[2].class_name, StringName("ResourceLoader.CacheMode"));
	ASSERT_TRUE(ClassDB::get_method_info("ResourceSaver", "save", &info));
	EXPECT_EQ(info.arguments[0].class_name, StringName("Resource"));
	EXPECT_TRUE(info.arguments[2].usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);
	EXPECT_EQ(core_bind::ResourceLoader::get_singleton(), env.loader);
	EXPECT_EQ(core_bind::ResourceSaver::get_singleton(), env.saver);
}

// Waits for a flag, but not for ever.
bool wait_for(const std::atomic<bool> &p_flag) {
	for (int i = 0; i < 5000 && !p_flag.load(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_flag.load();
}

TEST(BindResourceLoader, ThreadedRequestsWithProgress) {
	BindResourcesEnvironment env;
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init(2, 1.0f);

	Ref<TestLoader> tres = make_test_loader({ "tres" });
	std::atomic<bool> release { false };
	tres->on_load = [&](const String &p_path, Error *) {
		wait_for(release);
		Ref<TestResource> res;
		res.instantiate();
		res->set_value(p_path);
		return Ref<Resource>(res);
	};
	env.loader->add_resource_format_loader(tres, false);

	// No array given: the shared default array stays untouched.
	const Array &shared = ClassDB::get_default_array_argument();
	EXPECT_EQ(int(env.loader->call("load_threaded_get_status", "res://never.tres")), int(core_bind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE));
	EXPECT_TRUE(shared.is_empty());
	// A caller's array holds exactly one float afterwards, also when no load
	// is known.
	Array progress;
	progress.push_back("a");
	progress.push_back("b");
	progress.push_back("c");
	EXPECT_EQ(int(env.loader->call("load_threaded_get_status", "res://never.tres", progress)), int(core_bind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE));
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0], Variant(0.0));

	// Never started: null, with nothing reported.
	EXPECT_TRUE(Ref<Resource>(env.loader->call("load_threaded_get", "res://never.tres")).is_null());

	EXPECT_EQ(int(env.loader->call("load_threaded_request", "res://r.tres")), int(OK));
	EXPECT_EQ(int(env.loader->call("load_threaded_get_status", "res://r.tres", progress)), int(core_bind::ResourceLoader::THREAD_LOAD_IN_PROGRESS));
	release = true;
	int status = core_bind::ResourceLoader::THREAD_LOAD_IN_PROGRESS;
	for (int i = 0; i < 5000 && status == core_bind::ResourceLoader::THREAD_LOAD_IN_PROGRESS; i++) {
		status = env.loader->call("load_threaded_get_status", "res://r.tres", progress);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(status, int(core_bind::ResourceLoader::THREAD_LOAD_LOADED));
	EXPECT_EQ(progress, Array({ 1.0 }));
	const Ref<TestResource> loaded = env.loader->call("load_threaded_get", "res://r.tres");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_value(), Variant("res://r.tres"));

	pool->leave_script_languages();
	ResourceLoader::clear_load_tasks();
	memdelete(pool);
}

} // namespace test_core_bind_resources
