#include "core/config/project_settings.h"

#include "core/config/settings_front.h"
#include "core/object/class_db.h"
#include "core/variant/callable_test_support.h"
#include "settings_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace project_settings_test {

std::vector<std::string> names_of(const PackedStringArray &p_names) {
	std::vector<std::string> out;
	for (const String &name : p_names) {
		out.push_back(to_std(name));
	}
	return out;
}

TEST(ProjectSettingsStore, FeatureOverridesFollowTheTagsPresent) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("x", 1);
	ps->set_setting("x.pc_test", 2);
	EXPECT_EQ(int(ps->get_setting_with_override("x")), 1);

	// "_custom_features" only adds tags; it is never stored.
	ps->set_setting("_custom_features", "pc_test,,demo");
	EXPECT_FALSE(ps->has_setting("_custom_features"));
	EXPECT_TRUE(ps->has_custom_feature("pc_test"));
	EXPECT_TRUE(ps->has_custom_feature(""));
	EXPECT_TRUE(ps->has_custom_feature("demo"));
	EXPECT_TRUE(env.get_os()->has_feature("demo"));
	ps->set_setting("_custom_features", Variant());
	EXPECT_TRUE(ps->has_custom_feature("demo"));

	EXPECT_EQ(int(ps->get_setting_with_override("x")), 2);
	EXPECT_EQ(int(ps->get_setting("x")), 1);
	ps->set_setting("x.pc_test", Variant());
	EXPECT_EQ(int(ps->get_setting_with_override("x")), 1);

	// Several tags: any one applies; the first registered override wins.
	ps->set_setting("y", 0);
	ps->set_setting("y.absent.demo", 5);
	ps->set_setting("y.demo", 6);
	EXPECT_EQ(int(ps->get_setting_with_override("y")), 5);

	// A caller's list is matched against the lower-case tag; the OS is not asked.
	ps->set_setting("z", 0);
	ps->set_setting("z.ONLY_LISTED", 7);
	EXPECT_EQ(int(ps->get_setting_with_override("z")), 0);
	Vector<String> features;
	features.push_back("only_listed");
	EXPECT_EQ(int(ps->get_setting_with_override_and_custom_features("z", features)), 7);
	features.set(0, "ONLY_LISTED");
	EXPECT_EQ(int(ps->get_setting_with_override_and_custom_features("z", features)), 0);

	ErrorCapture capture;
	EXPECT_EQ(ps->get_setting_with_override("missing").get_type(), Variant::NIL);
	expect_report(capture, 0, "get_setting_with_override", "Property not found: 'missing'.", "", REPORT_WARNING);
}

TEST(ProjectSettingsStore, DefinitionKeepsLoadedValuesAndNumbersBuiltInSettings) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("custom/loaded", 5);
	ps->set_setting("custom/other", 1);
	const int loaded_order = ps->get_order("custom/loaded");
	EXPECT_GE(loaded_order, ProjectSettings::USER_ORDER_BASE);
	EXPECT_EQ(ps->get_order("custom/other"), loaded_order + 1);
	EXPECT_FALSE(ps->is_builtin_setting("custom/loaded"));

	const int next_builtin = ps->get_order("internationalization/locale/translation_add_builtin_strings_to_pot") + 1;
	// The message queue of the environment declared its size after the table.
	const int queue_order = ps->get_order("memory/limits/message_queue/max_size_mb");
	EXPECT_EQ(queue_order, next_builtin);

	Array default_list;
	default_list.push_back(1);
	EXPECT_EQ(int(define_project_setting("custom/loaded", 3, true, false, true, false)), 5);
	EXPECT_EQ(int(ps->get_setting("custom/loaded")), 5);
	EXPECT_EQ(ps->get_order("custom/loaded"), queue_order + 1);
	EXPECT_TRUE(ps->is_builtin_setting("custom/loaded"));
	EXPECT_EQ(Array(define_project_setting("custom/new", default_list)).size(), 1);
	EXPECT_EQ(ps->get_order("custom/new"), queue_order + 2);

	// The revert value is a container of its own.
	Array stored = ps->get_setting("custom/new");
	stored.push_back(2);
	EXPECT_EQ(Array(ps->get_setting("custom/new")).size(), 2);
	EXPECT_EQ(Array(ps->property_get_revert("custom/new")).size(), 1);
	EXPECT_TRUE(ps->property_can_revert("custom/new"));

	// set_order may move a user setting into the built-in range for good.
	ps->set_order("custom/other", 10);
	EXPECT_TRUE(ps->is_builtin_setting("custom/other"));
	ps->set_builtin_order("custom/other");
	EXPECT_EQ(ps->get_order("custom/other"), 10);

	ErrorCapture capture;
	EXPECT_EQ(ps->get_order("nope"), -1);
	expect_report(capture, 0, "get_order", "Condition \"!props.has(p_name)\" is true. Returning: -1", "Request for nonexistent project setting: 'nope'.");
	EXPECT_TRUE(ps->is_builtin_setting("nope"));
}

TEST(ProjectSettingsStore, ChangesAreAnnouncedOncePerFlush) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	// The names stored before the queue existed go out with the first flush.
	ps->set_setting("first", 1);
	env.get_queue()->flush();
	EXPECT_TRUE(ps->get_changed_settings().is_empty());

	std::vector<std::vector<std::string>> emissions;
	bool store_in_handler = true;
	ps->connect("settings_changed", make_test_callable([&](const std::vector<Variant> &) {
		emissions.push_back(names_of(ps->get_changed_settings()));
		EXPECT_TRUE(ps->check_changed_settings_in_group("group/"));
		if (store_in_handler) {
			store_in_handler = false;
			ps->set_setting("group/from_handler", 1);
		}
		return Variant();
	}));

	const uint32_t version = ps->get_settings_version();
	ps->set_setting("group/a", 1);
	ps->set_setting("group/b", 2);
	ps->set_setting("group/a", 3);
	EXPECT_EQ(ps->get_settings_version(), version + 3);
	// An equal value changes nothing.
	ps->set_setting("group/a", 3);
	EXPECT_EQ(ps->get_settings_version(), version + 3);
	// Nil under a missing name creates nothing but counts as a change.
	ps->set_setting("group/never", Variant());
	EXPECT_FALSE(ps->has_setting("group/never"));
	EXPECT_EQ(ps->get_settings_version(), version + 4);

	env.get_queue()->flush();
	// The name the handler stored is announced by a second emission.
	ASSERT_EQ(emissions.size(), 2u);
	EXPECT_EQ(emissions[0], (std::vector<std::string> { "group/a", "group/b", "group/never" }));
	EXPECT_EQ(emissions[1], (std::vector<std::string> { "group/from_handler" }));
	EXPECT_TRUE(ps->get_changed_settings().is_empty());

	// clear announces the change but leaves the version alone.
	const uint32_t before_clear = ps->get_settings_version();
	ps->clear("group/b");
	EXPECT_FALSE(ps->has_setting("group/b"));
	EXPECT_EQ(ps->get_settings_version(), before_clear);
	env.get_queue()->flush();
	ASSERT_EQ(emissions.size(), 3u);
	EXPECT_EQ(emissions[2], (std::vector<std::string> { "group/b" }));

	ErrorCapture capture;
	ps->clear("group/b");
	expect_report(capture, 0, "clear", "Condition \"!props.has(p_name)\" is true.", "Request for nonexistent project setting: 'group/b'.");
	env.get_queue()->flush();
	EXPECT_EQ(emissions.size(), 3u);
}

TEST(ProjectSettingsStore, CachedReadersFollowTheStore) {
	static CachedProjectSetting<int> reader("cached/value", 7);
	{
		ObjectEnvironment objects;
		EXPECT_EQ(reader.get(), 7); // No store: the default.
	}
	{
		SettingsEnvironment env;
		EXPECT_EQ(reader.get(), 7); // The store lacks it: the default, quietly.
		env.get()->set_setting("cached/value", 1);
		EXPECT_EQ(reader.get(), 1);
		env.get()->set_setting("cached/value.cached_feature", 2);
		env.get()->set_setting("_custom_features", "cached_feature");
		EXPECT_EQ(reader.get(), 2);
	}
	{
		ObjectEnvironment objects;
		EXPECT_EQ(reader.get(), 7);
	}
	{
		// A new store starts at version 1 again; the reader still re-reads.
		SettingsEnvironment env;
		env.get()->set_setting("cached/value", 3);
		EXPECT_EQ(reader.get(), 3);
	}
}

TEST(ProjectSettingsStore, UpgradesOlderFiles) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	Array events;
	events.push_back(1);
	ps->set_setting("input/jump", events);
	ps->set_setting("application/boot_splash/fullsize", true);
	ps->upgrade_from_config_version(3);
	const Dictionary action = ps->get_setting("input/jump");
	EXPECT_EQ(double(action["deadzone"]), 0.5);
	EXPECT_EQ(Array(action["events"]).size(), 1);
	EXPECT_TRUE(ps->has_setting("application/boot_splash/fullsize"));

	ps->upgrade_from_config_version(5);
	EXPECT_FALSE(ps->has_setting("application/boot_splash/fullsize"));
	EXPECT_EQ(int(ps->get_setting("application/boot_splash/stretch_mode")), 1);
}

TEST(ProjectSettingsStore, ASecondStoreLeavesTheSingletonAlone) {
	SettingsEnvironment env;
	ClassDB::register_class<ProjectSettings>();
	ErrorCapture capture;
	Object *second = ClassDB::instantiate("ProjectSettings");
	ASSERT_NE(second, nullptr);
	expect_report(capture, 0, "ProjectSettings", "Condition \"singleton != nullptr\" is true.", "Instantiating a new ProjectSettings singleton is not supported.");
	EXPECT_EQ(ProjectSettings::get_singleton(), env.get());
	EXPECT_FALSE(static_cast<ProjectSettings *>(second)->has_setting("application/config/name"));
	memdelete(second);
	EXPECT_EQ(ProjectSettings::get_singleton(), env.get());
	EXPECT_TRUE(env.get()->has_setting("application/config/name"));
}

TEST(ProjectSettingsDefaults, TableValuesAndOrders) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	EXPECT_EQ(int(ps->get_setting("display/window/size/viewport_width")), 1152);
	EXPECT_EQ(int(ps->get_setting("display/window/size/viewport_height")), 648);
	EXPECT_EQ(String(ps->get_setting("application/run/main_loop_type")), "SceneTree");
	EXPECT_EQ(String(ps->get_setting("display/window/stretch/aspect")), "keep");
	EXPECT_EQ(ps->get_setting("application/config/tags").get_type(), Variant::PACKED_STRING_ARRAY);

	const struct {
		const char *name;
		int order;
	} orders[] = {
		{ "application/config/name", 0 },
		{ "application/run/main_scene", 5 },
		{ "display/window/size/viewport_width", 21 },
		{ "audio/general/default_playback_type.web", 46 },
		{ "audio/general/ios/mix_with_others", 51 },
		// Without an input map there are no built-in actions in between.
		{ "display/window/subwindows/embed_subwindows", 52 },
		{ "internationalization/locale/translation_add_builtin_strings_to_pot", 103 },
	};
	for (const auto &row : orders) {
		EXPECT_EQ(ps->get_order(row.name), row.order) << row.name;
	}

	// Feature-tag rows resolve by the platform's tags.
	EXPECT_EQ(int(ps->get_setting_with_override("audio/general/default_playback_type")), 0);
	ps->set_setting("_custom_features", "web");
	EXPECT_EQ(int(ps->get_setting_with_override("audio/general/default_playback_type")), 1);

	EXPECT_TRUE(ps->get_custom_property_info().has("display/window/vsync/vsync_mode"));
	EXPECT_FALSE(ps->has_setting("display/window/vsync/vsync_mode"));
	EXPECT_EQ(ps->get_custom_property_info()["rendering/rendering_device/d3d12/max_sampler_descriptors"].hint_string, "256,2048");
}

// The listed properties of the store, without the class category.
std::vector<PropertyInfo> listed(const ProjectSettings *p_settings) {
	List<PropertyInfo> list;
	p_settings->get_property_list(&list);
	std::vector<PropertyInfo> out;
	for (const PropertyInfo &info : list) {
		if (!(info.usage & PROPERTY_USAGE_CATEGORY)) {
			out.push_back(info);
		}
	}
	return out;
}

const PropertyInfo *find_listed(const std::vector<PropertyInfo> &p_list, const char *p_name) {
	for (const PropertyInfo &info : p_list) {
		if (info.name == p_name) {
			return &info;
		}
	}
	return nullptr;
}

TEST(ProjectSettingsPropertyList, UsageFlagsAndOrder) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("input/jump", Dictionary());
	ps->set_setting("user/b", 1);
	ps->set_setting("user/a", 1);
	ps->set_setting("user/a.pc_test", 2);
	ps->set_setting("user/a.pc_test.x", 3);
	ps->set_setting("user/c.d", 4);
	ps->set_as_basic("user/b", true);
	ps->set_restart_if_changed("user/b", true);
	ps->set_as_internal("user/a", true);

	const std::vector<PropertyInfo> list = listed(ps);
	ASSERT_FALSE(list.empty());
	EXPECT_EQ(list[0].name, "application/config/name");
	EXPECT_EQ(list[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_EDITOR_BASIC_SETTING));

	const PropertyInfo *input = find_listed(list, "input/jump");
	ASSERT_NE(input, nullptr);
	EXPECT_EQ(input->usage, uint32_t(PROPERTY_USAGE_STORAGE));
	const PropertyInfo *tags = find_listed(list, "application/config/tags");
	ASSERT_NE(tags, nullptr);
	EXPECT_EQ(tags->usage, 10u);
	EXPECT_EQ(tags->type, Variant::STRING);
	const PropertyInfo *b = find_listed(list, "user/b");
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->usage, 6u + 2048u + 134217728u);

	// User settings in the order stored, each followed by its overrides; an
	// override of an override is never listed.
	std::vector<std::string> tail;
	for (const PropertyInfo &info : list) {
		if (info.name.begins_with("user/")) {
			tail.push_back(to_std(info.name));
		}
	}
	EXPECT_EQ(tail, (std::vector<std::string> { "user/b", "user/a", "user/a.pc_test", "user/c.d" }));

	// Overrides take the base's editor hints.
	ps->set_custom_property_info(PropertyInfo(Variant::INT, "user/a", PROPERTY_HINT_RANGE, "0,9"));
	const std::vector<PropertyInfo> hinted = listed(ps);
	const PropertyInfo *override_info = find_listed(hinted, "user/a.pc_test");
	ASSERT_NE(override_info, nullptr);
	EXPECT_EQ(override_info->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(override_info->hint_string, "0,9");
	EXPECT_EQ(override_info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	ps->set_editor_override("user/b", 5);
	EXPECT_FALSE(ps->property_can_revert("editor_overrides/user/b"));
}

TEST(ProjectSettingsPropertyList, ScriptPropertyInfo) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("user/v", 1);
	Dictionary info;
	info["name"] = "user/v";
	info["type"] = int(Variant::INT);
	info["hint"] = int(PROPERTY_HINT_RANGE);
	info["hint_string"] = "1,2";
	info["usage"] = 0;
	{
		ErrorCapture capture;
		ps->call("add_property_info", info);
		expect_report(capture, 0, "_add_property_info_bind", "\"usage\" is not supported in add_property_info().", "", REPORT_WARNING);
	}
	EXPECT_EQ(ps->get_custom_property_info()["user/v"].hint_string, "1,2");

	ErrorCapture capture;
	info.erase("usage");
	info["type"] = 39;
	info["hint_string"] = "3,4";
	ps->call("add_property_info", info);
	EXPECT_EQ(capture.last_error(), "Index type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(ps->get_custom_property_info()["user/v"].hint_string, "1,2");
	info.erase("name");
	ps->call("add_property_info", info);
	EXPECT_EQ(capture.last_message(), "Property info is missing \"name\" field.");
}

TEST(ProjectSettingsAutoloads, OrderPrependSingletonsAndGroups) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("autoload/A", "res://a.tscn");
	ps->set_setting("autoload/B", "*res://./x/../b.tscn");
	ps->set_setting("autoload_prepend/C", "res://c.tscn");
	ps->set_setting("autoload/A", "res://a2.tscn");

	std::vector<std::string> order;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &e : ps->get_autoloads()) {
		order.push_back(to_std(String(e.key)));
	}
	EXPECT_EQ(order, (std::vector<std::string> { "C", "A", "B" }));
	EXPECT_EQ(ps->get_autoload("A").path, "res://a2.tscn");
	EXPECT_TRUE(ps->get_autoload("B").as_singleton);
	EXPECT_EQ(ps->get_autoload("B").path, "res://b.tscn");
	EXPECT_FALSE(ps->get_autoload("A").as_singleton);

	ps->set_setting("autoload_prepend/A", "res://a3.tscn");
	EXPECT_EQ(String(ps->get_autoloads().begin()->key), "A");

	ps->set_setting("autoload/B", Variant());
	EXPECT_FALSE(ps->has_autoload("B"));
	ps->set_setting("autoload_prepend/C", Variant());
	EXPECT_TRUE(ps->has_autoload("C"));

	ps->set_setting("global_group/enemies", "Hostile units");
	EXPECT_EQ(ps->get_global_groups()["enemies"], "Hostile units");
	ps->set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(ps->has_global_group("enemies"));

	ErrorCapture capture;
	const ProjectSettings::AutoloadInfo missing = ps->get_autoload("Missing");
	EXPECT_EQ(missing.name, StringName());
	EXPECT_TRUE(missing.path.is_empty());
	expect_report(capture, 0, "get_autoload", "Condition \"!autoloads.has(p_name)\" is true. Returning: AutoloadInfo()", "Trying to get non-existent autoload.");
	ps->set_setting("autoload/", "res://nameless.tscn");
	EXPECT_EQ(capture.last_message(), "Trying to add autoload with no name.");
	EXPECT_TRUE(ps->has_setting("autoload/"));
}

} // namespace project_settings_test
