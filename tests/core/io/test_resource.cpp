#include "core/io/resource.h"

#include "core/io/missing_resource.h"
#include "core/io/resource_test_support.h"
#include "core/object/callable_mp.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

namespace test_resource {

struct ChangeCounter : public Object {
	QNCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

TEST(Resource, SetPathOntoATakenPathIsRefusedWhileTakeOverSucceeds) {
	ResourceEnvironment env;
	Ref<TestResource> a;
	a.instantiate();
	a->set_path("res://a.tres");
	Ref<TestResource> b;
	b.instantiate();
	b->set_path("res://old.tres");
	{
		ErrorCapture capture;
		b->set_path("res://a.tres");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Another resource is loaded from path 'res://a.tres' (possible cyclic resource inclusion).");
	}
	// The refused resource lost its old entry and has no path.
	EXPECT_EQ(b->get_path(), "");
	EXPECT_FALSE(ResourcePathCache::contains("res://old.tres"));
	EXPECT_EQ(ResourcePathCache::lookup("res://a.tres"), a);
	EXPECT_EQ(b->get_path_changes(), 1);

	b->take_over_path("res://a.tres");
	EXPECT_EQ(a->get_path(), "");
	EXPECT_EQ(b->get_path(), "res://a.tres");
	EXPECT_EQ(ResourcePathCache::lookup("res://a.tres"), b);

	// The same path again changes nothing.
	b->set_path("res://a.tres");
	EXPECT_EQ(b->get_path_changes(), 2);
	// The empty path removes the entry.
	b->set_path("");
	EXPECT_EQ(ResourcePathCache::count(), 0);
}

TEST(Resource, DestroyingAnUnregisteredHolderKeepsTheOtherEntry) {
	ResourceEnvironment env;
	Ref<TestResource> a;
	a.instantiate();
	a->set_path("res://a.tres");
	{
		Ref<TestResource> copy;
		copy.instantiate();
		copy->set_path_cache("res://a.tres");
	}
	EXPECT_EQ(ResourcePathCache::lookup("res://a.tres"), a);
	List<Ref<Resource>> all;
	ResourcePathCache::collect_all(&all);
	ASSERT_EQ(all.size(), 1);
	EXPECT_EQ(all.front()->get(), a);
	all.clear();
	a.unref();
	EXPECT_FALSE(ResourcePathCache::contains("res://a.tres"));
}

TEST(Resource, LeakReportAtExit) {
	ResourceEnvironment env;
	Ref<TestResource> a;
	a.instantiate();
	a->set_path("res://a.tres");
	Ref<Resource> b;
	b.instantiate();
	b->set_path("res://b.res");
	{
		env.get_files().get_os()->set_verbose(true);
		env.get_files().get_os()->output.clear();
		ErrorCapture capture;
		ResourcePathCache::clear_at_exit();
		expect_report(capture, 0, "clear", "2 resources still in use at exit.", "");
		bool saw_a = false;
		bool saw_b = false;
		for (const LoggedPiece &piece : env.get_files().get_os()->output) {
			saw_a = saw_a || piece.text.find("Resource still in use: res://a.tres (TestResource)") != std::string::npos;
			saw_b = saw_b || piece.text.find("Resource still in use: res://b.res (Resource)") != std::string::npos;
		}
		EXPECT_TRUE(saw_a);
		EXPECT_TRUE(saw_b);
	}
	EXPECT_EQ(ResourcePathCache::count(), 0);
	a->set_path_cache("");
	b->set_path_cache("");
	a->set_path("res://a.tres");
	b->set_path("res://b.res");
	{
		env.get_files().get_os()->set_verbose(false);
		ErrorCapture capture;
		ResourcePathCache::clear_at_exit();
		expect_report(capture, 0, "clear", "2 resources still in use at exit (run with --verbose for details).", "");
		ResourcePathCache::clear_at_exit(); // Nothing left: no report.
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(Resource, BuiltInPathsAndText) {
	ResourceEnvironment env;
	Ref<Resource> r;
	r.instantiate();
	const struct {
		const char *path;
		bool built_in;
	} cases[] = { { "", true }, { "res://a.tres::2", true }, { "local://1", true }, { "res://a.tres", false }, { "user://a.res", false } };
	for (const auto &c : cases) {
		r->set_path_cache(c.path);
		EXPECT_EQ(r->is_built_in(), c.built_in) << c.path;
	}
	r->set_path_cache("res://w.tres");
	r->set_name("Wood");
	EXPECT_TRUE(r->to_string().begins_with("Wood (res://w.tres):<Resource#"));
	r->set_name("");
	EXPECT_TRUE(r->to_string().begins_with("(res://w.tres):<Resource#"));
	EXPECT_EQ(r->get_id_for_path("x"), "");
}

TEST(Resource, SceneUniqueIds) {
	ResourceEnvironment env;
	for (int i = 0; i < 50; i++) {
		const String id = Resource::generate_scene_unique_id();
		ASSERT_EQ(id.length(), 5);
		for (int j = 0; j < 5; j++) {
			EXPECT_TRUE(String("abcdefghijklmnopqrstuvwxy012345678").contains(String::chr(id[j]))) << id.utf8().get_data();
		}
	}
	Resource::reseed_scene_id_generator(77);
	const String first = Resource::generate_scene_unique_id();
	const String second = Resource::generate_scene_unique_id();
	Resource::reseed_scene_id_generator(77);
	EXPECT_EQ(Resource::generate_scene_unique_id(), first);
	EXPECT_EQ(Resource::generate_scene_unique_id(), second);

	Ref<Resource> r;
	r.instantiate();
	r->set_scene_unique_id("Mesh_2");
	EXPECT_EQ(r->get_scene_unique_id(), "Mesh_2");
	{
		ErrorCapture capture;
		r->set_scene_unique_id("a-b");
		expect_report(capture, 0, "set_scene_unique_id", "Condition \"!is_valid\" is true.", "The scene unique ID must contain only letters, numbers, and underscores.");
	}
	EXPECT_EQ(r->get_scene_unique_id().length(), 5);
	r->set_scene_unique_id("");
	EXPECT_EQ(r->get_scene_unique_id(), "");
}

TEST(Resource, HeldChangedSignalGoesOutOnce) {
	ResourceEnvironment env;
	ChangeCounter *counter = memnew(ChangeCounter);
	Ref<TestResource> r;
	r.instantiate();
	r->connect_changed(make_method_callable(counter, &ChangeCounter::on_changed));
	r->connect_changed(make_method_callable(counter, &ChangeCounter::on_changed)); // Already connected.
	r->_block_changed_signal();
	r->set_value(1);
	r->set_value(2);
	EXPECT_EQ(counter->count, 0);
	r->_unblock_changed_signal();
	EXPECT_EQ(counter->count, 1);
	r->_block_changed_signal();
	r->_unblock_changed_signal();
	EXPECT_EQ(counter->count, 1);
	r->disconnect_changed(make_method_callable(counter, &ChangeCounter::on_changed));
	r->set_value(3);
	EXPECT_EQ(counter->count, 1);
	r.unref();
	memdelete(counter);
}

TEST(Resource, CopyFrom) {
	ResourceEnvironment env;
	Ref<TestResource> source;
	source.instantiate();
	source->set_name("src");
	source->set_value(5);
	source->set_path("res://src.tres");
	Ref<TestResource> target;
	target.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	target->connect_changed(make_method_callable(counter, &ChangeCounter::on_changed));
	EXPECT_EQ(target->copy_from(source), OK);
	EXPECT_EQ(target->get_name(), "src");
	EXPECT_EQ(int(target->get_value()), 5);
	EXPECT_EQ(target->get_path(), "");
	EXPECT_EQ(counter->count, 1);

	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_EQ(target->copy_from(plain), ERR_INVALID_PARAMETER);
	{
		ErrorCapture capture;
		EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "copy_from", "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	}
	target.unref();
	memdelete(counter);
}

TEST(Resource, DeepDuplicateKeepsSharingAndCycles) {
	ResourceEnvironment env;
	Ref<TestResource> a;
	a.instantiate();
	Ref<TestResource> b;
	b.instantiate();
	b->set_path("res://b.tres");
	a->set_next(b);
	a->set_other(b);
	b->set_next(a);
	a->set_name("A");
	a->set_local_to_scene(true);
	a->set_scene_unique_id("abc");

	Ref<TestResource> a2 = a->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	ASSERT_TRUE(a2.is_valid());
	Ref<TestResource> b2 = a2->get_next();
	ASSERT_TRUE(b2.is_valid());
	EXPECT_NE(b2, b);
	EXPECT_EQ(a2->get_other(), b2);
	EXPECT_EQ(b2->get_next(), a2);
	EXPECT_EQ(a2->get_name(), "A");
	EXPECT_TRUE(a2->is_local_to_scene());
	EXPECT_EQ(a2->get_scene_unique_id(), "");
	EXPECT_EQ(a2->get_path(), "");
	EXPECT_EQ(b2->get_path(), "");

	// Internal mode shares the resource saved in its own file.
	Ref<TestResource> a3 = a->duplicate(true);
	EXPECT_EQ(a3->get_next(), b);
	// A shallow copy shares everything, arrays included.
	Array list;
	list.push_back(b);
	a->set_value(list);
	Ref<TestResource> a4 = a->duplicate(false);
	EXPECT_EQ(a4->get_next(), b);
	EXPECT_TRUE(Array(a4->get_value()) == list);
	// NONE copies containers but shares resources inside them.
	Ref<TestResource> a5 = a->duplicate_deep(Resource::DEEP_DUPLICATE_NONE);
	Array copied = a5->get_value();
	EXPECT_FALSE(copied.is_same_instance(list));
	EXPECT_EQ(Object::cast_to<Resource>(copied[0].get_validated_object()), b.ptr());

	{
		ErrorCapture capture;
		EXPECT_TRUE(a->duplicate_deep(Resource::RESOURCE_DEEP_DUPLICATE_MAX).is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "duplicate_deep");
	}
	// Break the cycle so the resources can go.
	b->set_next(Ref<Resource>());
	b2->set_next(Ref<Resource>());
}

TEST(Resource, DuplicatedArrayHoldsOneCopyOfARepeatedResource) {
	ResourceEnvironment env;
	Ref<TestResource> inner;
	inner.instantiate();
	Array list;
	list.push_back(inner);
	list.push_back(inner);
	Ref<TestResource> outer;
	outer.instantiate();
	outer->set_value(list);
	Ref<TestResource> copy = outer->duplicate(true);
	Array copied = copy->get_value();
	ASSERT_EQ(copied.size(), 2);
	EXPECT_NE(copied[0].get_validated_object(), inner.ptr());
	EXPECT_EQ(copied[0].get_validated_object(), copied[1].get_validated_object());
	EXPECT_NE(outer->duplicate(false), outer->duplicate(false));
}

TEST(MissingResource, RecordsAndKeepsItsDataThroughDuplication) {
	ResourceEnvironment env;
	ClassDB::register_class<MissingResource>();
	Ref<MissingResource> missing;
	missing.instantiate();
	missing->set_original_class("Foo");
	missing->set_recording_properties(true);
	missing->set("speed", 3);
	missing->set("speed", 4);
	missing->set_recording_properties(false);
	EXPECT_EQ(missing->get_class(), "MissingResource");
	EXPECT_EQ(missing->get_class_name_for_saving(), "Foo");

	List<PropertyInfo> properties;
	missing->get_property_list(&properties);
	int speed_entries = 0;
	for (const PropertyInfo &p : properties) {
		if (p.name == "speed") {
			speed_entries++;
			EXPECT_EQ(p.type, Variant::INT);
			EXPECT_TRUE(p.usage & PROPERTY_USAGE_STORAGE);
		}
	}
	EXPECT_EQ(speed_entries, 1);
	EXPECT_EQ(int(missing->get("speed")), 4);

	bool valid = true;
	missing->set("speed", 5, &valid);
	EXPECT_TRUE(valid);
	missing->set("colour", 1, &valid);
	EXPECT_FALSE(valid);
	missing->get("colour", &valid);
	EXPECT_FALSE(valid);

	Ref<MissingResource> copy = missing->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_original_class(), "Foo");
	EXPECT_EQ(int(copy->get("speed")), 5);
	EXPECT_FALSE(copy->is_recording_properties());
}

} // namespace test_resource
