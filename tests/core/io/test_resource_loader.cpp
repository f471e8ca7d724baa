#include "core/io/resource_loader.h"

#include "core/io/resource_saver.h"
#include "core/io/resource_test_support.h"
#include "core/io/resource_uid.h"

#include <gtest/gtest.h>

namespace test_resource_loader {

String resource_dir;

// Maps "res://" onto the scratch directory.
void map_resources(ResourceEnvironment &p_env) {
	resource_dir = String::from_utf8(p_env.get_files().dir().c_str());
	FileSystemRoots &roots = FileSystemRoots::get();
	roots.has_project_settings = []() { return true; };
	roots.get_resource_path = []() { return resource_dir; };
}

String loaded_from(const Ref<Resource> &p_res) {
	const Ref<TestResource> res = p_res;
	return res.is_valid() ? String(res->get_value()) : String();
}

TEST(ResourceLoader, TableCapacityAndOrder) {
	ResourceEnvironment env;
	Ref<TestLoader> a = make_test_loader({});
	Ref<TestLoader> b = make_test_loader({});
	Ref<TestLoader> c = make_test_loader({});
	ResourceLoader::add_resource_format_loader(a);
	ResourceLoader::add_resource_format_loader(b, true);
	ResourceLoader::add_resource_format_loader(c);
	ASSERT_EQ(ResourceLoader::get_loader_count(), 3);
	EXPECT_EQ(ResourceLoader::get_loader(0), b);
	EXPECT_EQ(ResourceLoader::get_loader(1), a);
	EXPECT_EQ(ResourceLoader::get_loader(2), c);
	ResourceLoader::remove_resource_format_loader(a);
	EXPECT_EQ(ResourceLoader::get_loader(0), b);
	EXPECT_EQ(ResourceLoader::get_loader(1), c);
	{
		ErrorCapture capture;
		ResourceLoader::remove_resource_format_loader(a);
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
		expect_report(capture, 0, "remove_resource_format_loader", "Condition \"i >= loader_count\" is true.", "");
		expect_report(capture, 1, "add_resource_format_loader", "Condition \"p_format_loader.is_null()\" is true.", "");
	}
	ResourceLoader::remove_all_loaders();

	for (int i = 0; i < ResourceLoader::MAX_LOADERS; i++) {
		ResourceLoader::add_resource_format_loader(make_test_loader({}));
	}
	Ref<ResourceFormatLoader> last = ResourceLoader::get_loader(63);
	{
		ErrorCapture capture;
		ResourceLoader::add_resource_format_loader(a, true);
		expect_report(capture, 0, "add_resource_format_loader", "Condition \"loader_count >= MAX_LOADERS\" is true.", "");
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), 64);
	EXPECT_EQ(ResourceLoader::get_loader(63), last);
	EXPECT_NE(ResourceLoader::get_loader(0), Ref<ResourceFormatLoader>(a));
}

TEST(ResourceLoader, RecognizePathBySuffix) {
	ResourceEnvironment env;
	Ref<TestLoader> png = make_test_loader({ "png" });
	Ref<TestLoader> tar = make_test_loader({ ".tar.gz" });
	Ref<ResourceFormatLoader> plain;
	plain.instantiate();
	const struct {
		ResourceFormatLoader *loader;
		const char *path;
		const char *type;
		bool recognized;
	} cases[] = {
		{ png.ptr(), "res://a.PNG", "", true },
		{ png.ptr(), "res://a.png", "", true },
		{ png.ptr(), "res://apng", "", false },
		{ png.ptr(), "res://a.png", "TestResource", true },
		{ png.ptr(), "res://a.png", "Image", false }, // A type it does not handle.
		{ tar.ptr(), "res://x.tar.gz", "", true },
		{ tar.ptr(), "res://x.gz", "", false },
		{ plain.ptr(), "res://a.res", "", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.loader->recognize_path(c.path, c.type), c.recognized) << c.path << " " << c.type;
	}
}

TEST(ResourceLoader, ListDirectory) {
	ResourceEnvironment env;
	ASSERT_TRUE(write_raw(env.get_files().path("a.png.import"), "[remap]\n"));
	ASSERT_TRUE(write_raw(env.get_files().path("b.qnc"), "x"));
	ASSERT_TRUE(write_raw(env.get_files().path("c.remap"), "x"));
	ASSERT_TRUE(write_raw(env.get_files().path("d.txt"), "x"));
	ASSERT_EQ(mkdir(env.get_files().path("sub").c_str(), 0700), 0);
	ResourceLoader::add_resource_format_loader(make_test_loader({ "png" }));
	ResourceLoader::add_resource_format_loader(make_test_loader({ "qn" }));
	const PackedStringArray listed = ResourceLoader::list_directory(String::from_utf8(env.get_files().dir().c_str()));
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(listed[0], "a.png");
	EXPECT_EQ(listed[1], "b.qn");
	EXPECT_EQ(listed[2], "sub/");
	EXPECT_EQ(ResourceLoader::list_directory("/nonexistent/quarn").size(), 0);
}

TEST(ResourceLoader, LoadWithoutLoaderAndWithFailingLoaders) {
	ResourceEnvironment env;
	Error err = OK;
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://x.foo", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "No loader found for resource: res://x.foo (expected type: unknown)");
	}
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	{
		ErrorCapture capture;
		ResourceLoader::load("res://x.foo", "Texture2D", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
		EXPECT_EQ(capture.last_message(), "No loader found for resource: res://x.foo (expected type: Texture2D)");
	}

	// The first recognizing loader fails, the second produces.
	Ref<TestLoader> failing = make_test_loader({ "tres" });
	failing->on_load = [](const String &, Error *r_error) {
		*r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	};
	ResourceLoader::add_resource_format_loader(failing);
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://a.tres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		EXPECT_EQ(capture.last_message(), "Failed loading resource: res://a.tres.");
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
	}
	ResourceLoader::add_resource_format_loader(make_test_loader({ "tres" }));
	Ref<Resource> res = ResourceLoader::load("res://a.tres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(loaded_from(res), "res://a.tres");
	EXPECT_EQ(res->get_path(), "res://a.tres");
}

TEST(ResourceLoader, CacheModes) {
	ResourceEnvironment env;
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	ResourceLoader::add_resource_format_loader(loader);
	Ref<Resource> first = ResourceLoader::load("a.tres"); // Relative: under res://.
	EXPECT_EQ(first->get_path(), "res://a.tres");
	EXPECT_EQ(ResourceLoader::load("res://a.tres"), first);
	EXPECT_EQ(loader->loads.load(), 1);
	EXPECT_TRUE(ResourceLoader::exists("res://a.tres"));

	Ref<Resource> ignored = ResourceLoader::load("res://a.tres", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_NE(ignored, first);
	EXPECT_EQ(ignored->get_path(), "res://a.tres");
	EXPECT_EQ(ResourcePathCache::lookup("res://a.tres"), first);

	Ref<TestResource>(first)->set_value("changed");
	Ref<Resource> replaced = ResourceLoader::load("res://a.tres", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced, first);
	EXPECT_EQ(loaded_from(first), "res://a.tres");
	EXPECT_EQ(loader->loads.load(), 3);
}

TEST(ResourceLoader, RemapFilesTranslationRemapsAndUids) {
	ResourceEnvironment env;
	map_resources(env);
	ResourceLoader::add_resource_format_loader(make_test_loader({ "png", "bin" }));

	ASSERT_TRUE(write_raw(env.get_files().path("a.png.remap"), "[remap]\n\npath=\"res://x.bin\"\n"));
	EXPECT_EQ(ResourceLoader::path_remap("res://a.png"), "res://x.bin");
	Ref<Resource> res = ResourceLoader::load("res://a.png");
	EXPECT_EQ(loaded_from(res), "res://x.bin");
	EXPECT_EQ(res->get_path(), "res://a.png");
	ASSERT_TRUE(write_raw(env.get_files().path("b.png.remap"), "[other]\n\npath=\"res://x.bin\"\n"));
	EXPECT_EQ(ResourceLoader::path_remap("res://b.png"), "res://b.png");

	ASSERT_TRUE(write_raw(env.get_files().path("t_de.png"), "x"));
	ASSERT_TRUE(write_raw(env.get_files().path("t_de_at.png"), "x"));
	Vector<String> entries;
	entries.push_back("res://t_de.png:de");
	entries.push_back("res://t_de_at.png: de_AT ");
	entries.push_back("res://no_locale.png");
	ResourceLoader::set_translation_remap("res://t.png", entries);
	env.get_files().get_os()->locale = "de_AT";
	bool remapped = false;
	EXPECT_EQ(ResourceLoader::_path_remap("res://t.png", &remapped), "res://t_de_at.png");
	EXPECT_TRUE(remapped);
	env.get_files().get_os()->locale = "de_DE";
	EXPECT_EQ(ResourceLoader::path_remap("res://t.png"), "res://t_de.png");
	Ref<Resource> translated = ResourceLoader::load("res://t.png");
	EXPECT_EQ(loaded_from(translated), "res://t_de.png");
	EXPECT_TRUE(translated->is_translation_remapped());

	// The chosen file is missing: a warning, the flag is still set.
	Vector<String> missing;
	missing.push_back("res://gone.png:de");
	ResourceLoader::set_translation_remap("res://m.png", missing);
	remapped = false;
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceLoader::_path_remap("res://m.png", &remapped), "res://m.png");
		expect_report(capture, 0, "_path_remap", "Translation remap 'res://gone.png' does not exist. Falling back to 'res://m.png'.", "", REPORT_WARNING);
	}
	EXPECT_TRUE(remapped);

	ResourceUID *uids = memnew(ResourceUID);
	uids->add_id(34, "res://known.png");
	Ref<Resource> by_uid = ResourceLoader::load("uid://ba");
	EXPECT_EQ(loaded_from(by_uid), "res://known.png");
	EXPECT_EQ(by_uid->get_path(), "res://known.png");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://unknown.png"), -1);

	// The sidecar file of a loader without its own identifiers.
	ASSERT_TRUE(write_raw(env.get_files().path("side.png.uid"), "uid://ba\n"));
	Ref<TestLoader> png = make_test_loader({ "png" });
	EXPECT_EQ(png->get_resource_uid("res://side.png"), 34);
	EXPECT_EQ(png->get_resource_uid("res://none.png"), -1);
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://side.png"));
	EXPECT_TRUE(ResourceLoader::needs_uid_file("res://none.png"));
	by_uid.unref();
	memdelete(uids);
}

TEST(ResourceLoader, OuterLoadOverrides) {
	ResourceEnvironment env;
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://a.tres", "TestResource").is_null());
		expect_report(capture, 0, "ensure_resource_ref_override_for_outer_load", "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()", "");
	}
	// a.tres loads b.tres; b's loader asks for the object a's load will
	// fill, and a's loader finds it afterwards.
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	Ref<Resource> first;
	Ref<Resource> second;
	Ref<Resource> found;
	loader->on_load = [&](const String &p_path, Error *) {
		if (p_path == "res://b.tres") {
			first = ResourceLoader::ensure_resource_ref_override_for_outer_load("a.tres", "TestResource");
			second = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://a.tres", "TestResource");
		} else {
			ResourceLoader::load("res://b.tres");
			found = ResourceLoader::get_outer_load_override("res://a.tres");
		}
		Ref<TestResource> res;
		res.instantiate();
		return Ref<Resource>(res);
	};
	ResourceLoader::add_resource_format_loader(loader);
	ResourceLoader::load("res://a.tres");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first, second);
	EXPECT_EQ(found, first);
}

class TestSaver : public ResourceFormatSaver {
	QNCLASS(TestSaver, ResourceFormatSaver);

public:
	Error result = OK;
	String path_during_save;
	int saves = 0;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		saves++;
		path_during_save = p_resource->get_path();
		return result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override { p_extensions->push_back("tres"); }
};

TEST(ResourceSaver, SaveTriesSaversAndKeepsThePathOfAFailedSave) {
	ResourceEnvironment env;
	Ref<TestResource> res;
	res.instantiate();
	res->set_path("res://old.tres");
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://a.tres"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last_message(), "Can't save empty resource to path 'res://a.tres'.");
		EXPECT_EQ(ResourceSaver::set_uid("", 3), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tres"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tres", 3), ERR_FILE_UNRECOGNIZED);

	Ref<TestSaver> failing;
	failing.instantiate();
	failing->result = ERR_FILE_CANT_WRITE;
	ResourceSaver::add_resource_format_saver(failing);
	EXPECT_EQ(ResourceSaver::save(res, "res://new.tres", ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(failing->path_during_save, "res://new.tres");
	EXPECT_EQ(res->get_path(), "res://old.tres");

	Ref<TestSaver> working;
	working.instantiate();
	ResourceSaver::add_resource_format_saver(working);
	EXPECT_EQ(ResourceSaver::save(res, "res://new.tres", ResourceSaver::FLAG_CHANGE_PATH), OK);
	EXPECT_EQ(working->path_during_save, "res://new.tres");
	EXPECT_EQ(res->get_path(), "res://old.tres");
	// The empty path saves to the resource's own.
	EXPECT_EQ(ResourceSaver::save(res), OK);
	EXPECT_EQ(working->path_during_save, "res://old.tres");
	// Only the last extension counts, case-insensitively.
	EXPECT_TRUE(working->recognize_path(res, "res://a.TRES"));
	EXPECT_FALSE(working->recognize_path(res, "res://a.tres.bak"));
	res->set_path("");
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::save(res), ERR_INVALID_PARAMETER);
	}
}

} // namespace test_resource_loader
