#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/config_file.h"
#include "core/io/file_access_pack.h"
#include "core/io/pack_test_support.h"
#include "core/object/script_language.h"
#include "settings_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace project_settings_startup_test {

// The pack registry for one test, gone before the test's environment.
struct Packs {
	PackRegistry *registry = memnew(PackRegistry);
	~Packs() { memdelete(registry); }
};

// Writes a pack at p_pack holding the given files.
void make_pack(const SettingsEnvironment &p_env, const std::string &p_pack, const std::vector<std::pair<std::string, std::string>> &p_files) {
	PackLayout layout;
	for (const auto &file : p_files) {
		layout.entries.push_back({ file.first, file.second });
	}
	write_raw(p_env.path(p_pack), layout.build());
}

void set_executable(const SettingsEnvironment &p_env, const std::string &p_path) {
	p_env.get_os()->set_cmdline(p_path.c_str(), List<String>(), List<String>());
}

TEST(ProjectSettingsStartup, AMissingMainPackIsTheOnlyTry) {
	SettingsEnvironment env;
	Packs packs;
	set_executable(env, env.path("game.exe"));
	make_pack(env, "game.pck", { { "project.quarn", "" } });
	write_raw(env.path("project.quarn"), "");
	ErrorCapture capture;
	const String pack = env.engine_path("missing.pck");
	EXPECT_EQ(env.get()->setup(env.engine_path(""), pack), ERR_CANT_OPEN);
	expect_report(capture, 0, "_setup", "Condition \"!ok\" is true. Returning: ERR_CANT_OPEN", "Cannot open resource pack '" + to_std(pack) + "'.");
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(env.get()->get_resource_path().is_empty());
	EXPECT_FALSE(env.get()->is_pack_file_system_active());
	EXPECT_FALSE(env.get()->is_settings_loaded());
	EXPECT_EQ(env.get()->get_data_dir_name(), ".quarn");
}

TEST(ProjectSettingsStartup, PacksBesideTheExecutableInOrder) {
	{
		SettingsEnvironment env;
		Packs packs;
		set_executable(env, env.path("game.exe"));
		make_pack(env, "game.exe.pck", { { "project.quarn", "[application]\nconfig/name=\"Second\"\n" } });
		ASSERT_EQ(env.get()->setup(".", ""), OK);
		EXPECT_EQ(String(env.get()->get_setting("application/config/name")), "Second");
		EXPECT_TRUE(env.get()->is_settings_loaded());
		EXPECT_TRUE(env.get()->get_resource_path().is_empty());
	}

	// With both, the base name's pack wins.
	SettingsEnvironment both;
	Packs packs;
	set_executable(both, both.path("game.exe"));
	make_pack(both, "game.pck", { { "project.quarn", "[application]\nconfig/name=\"First\"\n" } });
	make_pack(both, "game.exe.pck", { { "project.quarn", "[application]\nconfig/name=\"Second\"\n" } });
	ASSERT_EQ(both.get()->setup(".", ""), OK);
	EXPECT_EQ(String(both.get()->get_setting("application/config/name")), "First");
}

TEST(ProjectSettingsStartup, OverrideFilesInTheirOrder) {
	const struct {
		const char *what;
		std::string project;
		std::string packed_override;
		std::string custom_override_path;
		const char *expected;
	} cases[] = {
		{ "beside the executable wins", "", "[o]\nkey=\"packed\"\nfrom_pack=1\n", "", "beside" },
		{ "switched off by the project", "[application]\nconfig/disable_project_settings_override=true\n", "[o]\nkey=\"packed\"\n", "", "project" },
		{ "a missing custom override is fine", "", "", "missing.cfg", "beside" },
		{ "the custom override comes last", "", "", "custom.cfg", "custom" },
	};
	for (const auto &c : cases) {
		SettingsEnvironment env;
		Packs packs;
		set_executable(env, env.path("game.exe"));
		std::string project = "[o]\nkey=\"project\"\n" + c.project;
		if (!c.custom_override_path.empty()) {
			project += "[application]\nconfig/project_settings_override=\"" + env.path(c.custom_override_path) + "\"\n";
		}
		std::vector<std::pair<std::string, std::string>> files = { { "project.quarn", project } };
		if (!c.packed_override.empty()) {
			files.push_back({ "override.cfg", c.packed_override });
		}
		make_pack(env, "game.pck", files);
		write_raw(env.path("override.cfg"), "[o]\nkey=\"beside\"\n");
		write_raw(env.path("custom.cfg"), "[o]\nkey=\"custom\"\n");
		ASSERT_EQ(env.get()->setup(".", ""), OK) << c.what;
		EXPECT_EQ(String(env.get()->get_setting("o/key")), c.expected) << c.what;
		if (!c.packed_override.empty() && c.project.empty()) {
			EXPECT_EQ(int(env.get()->get_setting("o/from_pack")), 1) << c.what;
		}
	}
}

TEST(ProjectSettingsStartup, ProjectDirectorySearch) {
	// Each start-up runs in a store of its own: a second one would find the
	// resource folder of the first.
	{
		// Without settings and without climbing: not found, the folder kept.
		SettingsEnvironment env;
		ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.engine_path("a/b/c")), OK);
		EXPECT_EQ(env.get()->setup(env.engine_path("a/b/c"), ""), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(env.get()->get_resource_path(), env.engine_path("a/b/c"));
		EXPECT_FALSE(env.get()->is_settings_loaded());
		EXPECT_EQ(env.get()->get_data_dir_name(), ".quarn");
	}
	{
		// Climbing ends at the root.
		SettingsEnvironment env;
		ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.engine_path("a/b/c")), OK);
		EXPECT_EQ(env.get()->setup(env.engine_path("a/b/c"), "", true), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(env.get()->get_resource_path(), "/");
	}

	SettingsEnvironment env;
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.engine_path("a/b/c")), OK);
	write_raw(env.path("a/project.quarn"), "[application]\nconfig/use_hidden_project_data_directory=false\n[compression]\nformats/zstd/compression_level=9\n[application]\nconfig/project_settings_override=\"" + env.path("custom.cfg") + "\"\n");
	write_raw(env.path("a/override.cfg"), "[o]\nkey=\"override\"\n[application]\nconfig/disable_project_settings_override=true\n");
	write_raw(env.path("custom.cfg"), "[o]\nkey=\"custom\"\n");
	const int zstd_level = Compression::zstd_compression_level;
	EXPECT_EQ(env.get()->setup(env.engine_path("a/b/c") + "/", "", true), OK);
	EXPECT_EQ(env.get()->get_resource_path(), env.engine_path("a"));
	EXPECT_TRUE(env.get()->is_settings_loaded());
	// Switched off by the override file: that file applies, the custom one not.
	EXPECT_EQ(String(env.get()->get_setting("o/key")), "override");
	EXPECT_EQ(env.get()->get_data_dir_name(), "quarn");
	EXPECT_EQ(Compression::zstd_compression_level, 9);
	Compression::zstd_compression_level = zstd_level;
}

TEST(ProjectSettingsStartup, IgnoringOverridesReadsNone) {
	SettingsEnvironment env;
	write_raw(env.path("project.quarn"), "[o]\nkey=\"project\"\n");
	write_raw(env.path("override.cfg"), "[o]\nkey=\"override\"\n");
	EXPECT_EQ(env.get()->setup(env.engine_path(""), "", false, true), OK);
	EXPECT_EQ(String(env.get()->get_setting("o/key")), "project");
}

TEST(ProjectSettingsPaths, LocalizeGlobalizeAndPacks) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	const String root = env.engine_path("game");
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(root + "/levels"), OK);
	EXPECT_EQ(ps->localize_path(root + "/levels/a.tscn"), root + "/levels/a.tscn"); // No root yet.

	write_raw(env.path("game/project.quarn"), "");
	ASSERT_EQ(ps->setup(root, ""), OK);
	ASSERT_EQ(ps->get_resource_path(), root);
	const struct {
		String in;
		String out;
	} localized[] = {
		{ root + "/levels/a.tscn", "res://levels/a.tscn" },
		{ root + "/levels", "res://levels/" },
		{ root, "res://" },
		{ (root + "/levels/a.tscn").replace("/", "\\"), "res://levels/a.tscn" },
		{ root + "/new/b.txt", "res://new/b.txt" },
		{ "/other/./x.png", "/other/x.png" },
		{ "res://x", "res://x" },
		{ "uid://abc", "uid://abc" },
		{ "a.tscn", "res://a.tscn" },
	};
	for (const auto &c : localized) {
		EXPECT_EQ(ps->localize_path(c.in), c.out) << to_std(c.in);
	}

	EXPECT_EQ(ps->globalize_path("res://a/b"), root + "/a/b");
	EXPECT_EQ(ps->globalize_path("/tmp/x"), "/tmp/x");
	FileSystemRoots::get().get_user_data_dir = []() { return String("/home/u/data"); };
	EXPECT_EQ(ps->globalize_path("user://save.dat"), "/home/u/data/save.dat");
	// The file layer maps "res://" through the store.
	write_raw(env.path("game/levels/a.tscn"), "scene");
	EXPECT_TRUE(FileAccess::exists("res://levels/a.tscn"));

	EXPECT_EQ(ps->get_data_path(), "res://.quarn");
	EXPECT_EQ(ps->get_class_cache_path(), "res://.quarn/global_script_class_cache.cfg");
	EXPECT_EQ(ps->get_groups_cache_path(), "res://.quarn/scene_groups_cache.cfg");
	EXPECT_EQ(ps->get_imported_path(), "res://.quarn/imported");

	// No registry: nothing mounts. With one, "res://" itself is refused.
	PackLayout extra;
	extra.entries.push_back({ "extra/data.txt", "from the pack" });
	write_raw(env.path("extra.pck"), extra.build());
	EXPECT_FALSE(ps->load_resource_pack(env.engine_path("extra.pck")));
	Packs packs;
	EXPECT_FALSE(ps->load_resource_pack("res://"));
	EXPECT_FALSE(ps->is_pack_file_system_active());
	// A pack loaded while running from a folder: both are reachable, and
	// the folder lists through the packs.
	{
		// Loaded settings: the pack may bring global classes, whose cache
		// this project lacks.
		ErrorCapture capture;
		EXPECT_TRUE(ps->load_resource_pack(env.engine_path("extra.pck")));
		EXPECT_EQ(capture.last_error(), "Could not load global script cache.");
	}
	EXPECT_TRUE(ps->is_pack_file_system_active());
	EXPECT_TRUE(FileAccess::exists("res://extra/data.txt"));
	EXPECT_TRUE(FileAccess::exists("res://levels/a.tscn"));
	EXPECT_TRUE(DirAccess::get_directories_at("res://").has("extra"));
}

TEST(ProjectSettingsPaths, EmptyRootOnlySimplifies) {
	SettingsEnvironment env;
	EXPECT_EQ(env.get()->localize_path("/a/./b/../c"), "/a/c");
	EXPECT_EQ(env.get()->globalize_path("res://a/b"), "a/b");
}

TEST(ProjectSettingsCaches, GlobalClassesAndSceneGroups) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	write_raw(env.path("project.quarn"), "");
	ASSERT_EQ(ps->setup(env.engine_path(""), ""), OK);
	{
		ErrorCapture capture;
		EXPECT_TRUE(ps->get_global_class_list().is_empty());
		EXPECT_TRUE(ps->get_global_class_list().is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Could not load global script cache.");
	}

	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.engine_path(".quarn")), OK);
	Array classes;
	Dictionary full;
	full["class"] = "Full";
	full["language"] = "ROVevozo";
	full["path"] = "res://full.rv";
	full["base"] = "Node";
	full["icon"] = "";
	full["is_abstract"] = false;
	full["is_tool"] = false;
	classes.push_back(full);
	Dictionary partial = full.duplicate();
	partial["class"] = "Partial";
	partial.erase("is_tool");
	classes.push_back(partial);
	ps->write_global_class_list(classes);
	ps->reload_global_classes();
	EXPECT_TRUE(ScriptRegistry::is_global_class("Full"));
	EXPECT_FALSE(ScriptRegistry::is_global_class("Partial"));
	ScriptRegistry::global_classes_clear();
	EXPECT_EQ(ps->get_global_class_list().size(), 2);

	HashSet<StringName> groups;
	groups.insert("enemies");
	groups.insert("loot");
	ps->set_scene_groups_cache_entry("res://level.tscn", groups);
	ps->set_scene_groups_cache_entry("res://empty.tscn", HashSet<StringName>());
	ps->write_scene_groups_cache();
	Ref<ConfigFile> cf;
	cf.instantiate();
	ASSERT_EQ(cf->load(ps->get_groups_cache_path()), OK);
	EXPECT_EQ(cf->get_sections().size(), 1);
	const Array written = cf->get_value("res://level.tscn", "groups");
	ASSERT_EQ(written.size(), 2);
	EXPECT_EQ(written[0].get_type(), Variant::STRING_NAME);

	ps->erase_scene_groups_cache_entry("res://level.tscn");
	ps->read_scene_groups_cache();
	ASSERT_TRUE(ps->get_scene_groups_cache().has("res://level.tscn"));
	EXPECT_EQ(ps->get_scene_groups_cache()["res://level.tscn"].size(), 2u);
}

} // namespace project_settings_startup_test
