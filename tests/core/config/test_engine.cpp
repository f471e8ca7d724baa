#include "core/config/engine.h"

#include "core/config/engine_test_support.h"
#include "core/object/object_test_support.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/version.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_engine {

std::string std_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

TEST(Engine, PhysicsRatesRefuseNonPositiveValues) {
	Engine engine;
	ErrorCapture capture;
	for (int bad : { 0, -5 }) {
		engine.set_physics_ticks_per_second(bad);
		engine.set_max_physics_steps_per_frame(bad);
	}
	ASSERT_EQ(capture.count(), 4u);
	expect_report(capture, 0, "set_physics_ticks_per_second", "Condition \"p_ips <= 0\" is true.", "Engine iterations per second must be greater than 0.");
	expect_report(capture, 1, "set_max_physics_steps_per_frame", "Condition \"p_max_physics_steps <= 0\" is true.", "Maximum number of physics steps per frame must be greater than 0.");
	EXPECT_EQ(capture.reports()[0].file, "core/config/engine.cpp");
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_scaled_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	EXPECT_EQ(engine.get_scaled_max_physics_steps_per_frame(), 8);
}

TEST(Engine, SpeedMultiplierScalesRatesAndCaps) {
	Engine engine;
	const struct {
		double multiplier;
		int ticks;
		int steps;
		double effective;
	} cases[] = {
		{ 0.5, 30, 8, 1.0 },
		{ 2.0, 120, 16, 4.0 },
		{ 0.0, 1, 8, 0.0 },
		{ 1.0, 60, 8, 2.0 },
	};
	engine.set_time_scale(2.0);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.multiplier);
		engine.set_speed_multiplier(c.multiplier);
		EXPECT_EQ(engine.get_scaled_physics_ticks_per_second(), c.ticks);
		EXPECT_EQ(engine.get_scaled_max_physics_steps_per_frame(), c.steps);
		EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), c.effective);
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	}
	// Changing the base rate recomputes with the multiplier in force.
	engine.set_speed_multiplier(1.5);
	engine.set_physics_ticks_per_second(50);
	EXPECT_EQ(engine.get_scaled_physics_ticks_per_second(), 75);
	engine.set_max_physics_steps_per_frame(3);
	EXPECT_EQ(engine.get_scaled_max_physics_steps_per_frame(), 4);
}

TEST(Engine, ClampsAndTheFrozenTimeScale) {
	Engine engine;
	engine.set_max_fps(-5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	engine.set_audio_output_latency(0);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_physics_jitter_fix(-0.1);
	EXPECT_EQ(engine.get_physics_jitter_fix(), 0.0);

	// The frame-rate cap reaches the rendering device once it is there.
	static int passed = -1;
	Engine::set_max_fps_hook([](int p_fps) { passed = p_fps; });
	engine.set_max_fps(144);
	Engine::set_max_fps_hook(nullptr);
	EXPECT_EQ(passed, 144);

	engine.set_time_scale(2);
	EXPECT_EQ(engine.get_effective_time_scale(), 2.0);
	engine.set_time_scale_frozen(true);
	EXPECT_EQ(engine.get_time_scale(), 0.0);
	EXPECT_EQ(engine.get_effective_time_scale(), 0.0);
	EXPECT_EQ(engine.get_effective_time_scale_unfrozen(), 2.0);
	engine.set_time_scale_frozen(false);
	EXPECT_EQ(engine.get_time_scale(), 2.0);
	EXPECT_EQ(engine.get_effective_time_scale(), 2.0);
}

TEST(Engine, CountsFramesAndServerSyncs) {
	Engine engine;
	EngineTestAccess::mark_synced_and_draw(engine, false);
	EngineTestAccess::mark_synced_and_draw(engine, true);
	EngineTestAccess::mark_synced_and_draw(engine, true);
	EXPECT_EQ(EngineTestAccess::server_syncs(engine), 2);
	EngineTestAccess::mark_synced_and_draw(engine, false);
	EXPECT_EQ(EngineTestAccess::server_syncs(engine), 0);
	EXPECT_EQ(engine.get_frames_drawn(), 4u);
	for (int i = 0; i < 6; i++) {
		EngineTestAccess::mark_synced_and_draw(engine, true);
	}
	EXPECT_TRUE(engine.mark_frame_server_synced());
}

TEST(Engine, SingletonRegistry) {
	ObjectEnvironment env;
	Engine engine;
	EXPECT_EQ(Engine::get_singleton(), &engine);
	Object first;
	Object second;
	engine.add_singleton(Engine::Singleton("Thing", &first));
	Engine::Singleton user("Script", &second);
	user.user_created = true;
	engine.add_singleton(user);

	ErrorCapture capture;
	engine.add_singleton(Engine::Singleton("Thing", &second));
	expect_report(capture, 0, "add_singleton", "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.", "Can't register singleton 'Thing' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Thing"), &first);
	List<Engine::Singleton> listed;
	engine.list_singletons(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed.front()->get().name, StringName("Thing"));

	EXPECT_FALSE(engine.is_singleton_user_created("Thing"));
	EXPECT_TRUE(engine.is_singleton_user_created("Script"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Script"));

	capture.clear();
	engine.remove_singleton("Nothing");
	expect_report(capture, 0, "remove_singleton", "Condition \"!singleton_ptrs.has(p_name)\" is true.", "");
	EXPECT_FALSE(engine.is_singleton_user_created("Nothing"));
	expect_report(capture, 1, "is_singleton_user_created", "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false", "");

	engine.remove_singleton("Thing");
	EXPECT_FALSE(engine.has_singleton("Thing"));
	EXPECT_EQ(engine.get_singleton_object("Thing"), nullptr);
	expect_report(capture, 2, "get_singleton_object", "Condition \"!E\" is true. Returning: nullptr", "Failed to retrieve non-existent singleton 'Thing'.");
	listed.clear();
	engine.list_singletons(&listed);
	EXPECT_EQ(listed.size(), 1);
}

TEST(Engine, VersionInformation) {
	ObjectEnvironment env;
	const Dictionary with_patch = Engine::make_version_info(4, 2, 3, "beta", "custom_build", "", 0);
	EXPECT_EQ(std_of(with_patch["string"]), "4.2.3-beta (custom_build)");
	EXPECT_EQ(int(with_patch["hex"]), 0x040203);
	EXPECT_EQ(std_of(with_patch["hash"]), "unknown");
	const Dictionary without_patch = Engine::make_version_info(4, 2, 0, "stable", "official", "abc123", 1700000000);
	EXPECT_EQ(std_of(without_patch["string"]), "4.2-stable (official)");
	EXPECT_EQ(std_of(without_patch["hash"]), "abc123");
	const Array keys = without_patch.keys();
	const char *const order[] = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	ASSERT_EQ(keys.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(std_of(keys[i]), order[i]);
	}

	Engine engine;
	const Dictionary ours = engine.get_version_info();
	EXPECT_EQ(int(ours["major"]), QUARN_VERSION_MAJOR);
	EXPECT_EQ(int(ours["minor"]), QUARN_VERSION_MINOR);
	EXPECT_EQ(std_of(ours["status"]), QUARN_VERSION_STATUS);
	EXPECT_EQ(std_of(engine.get_architecture_name()), "x86_64");
}

TEST(Engine, BuildInformationTables) {
	ObjectEnvironment env;
	Engine engine;
	const Array components = engine.get_copyright_info();
	ASSERT_GT(components.size(), 0);
	EXPECT_EQ(components.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	const Dictionary licenses = engine.get_license_info();
	// Every licence a component names has its text.
	for (int i = 0; i < components.size(); i++) {
		const Dictionary component = components[i];
		const Array parts = component["parts"];
		ASSERT_GT(parts.size(), 0) << std_of(component["name"]);
		for (int j = 0; j < parts.size(); j++) {
			const Dictionary part = parts[j];
			EXPECT_GT(Array(part["files"]).size(), 0);
			const String license = part["license"];
			EXPECT_FALSE(license.is_empty());
		}
	}
	for (const Variant &name : licenses.get_key_list()) {
		EXPECT_GT(String(licenses[name]).length(), 100) << std_of(name);
	}
	EXPECT_TRUE(licenses.has("Apache-2.0"));
	EXPECT_NE(std_of(engine.get_license_text()).find("Permission is hereby granted"), std::string::npos);

	const Dictionary authors = engine.get_author_info();
	EXPECT_EQ(std_of(Array(authors.keys())[0]), "lead_developers");
	EXPECT_EQ(engine.get_donor_info().size(), 8);
}

// Data carried rather than linked is credited too: the built-in controller
// mappings come from SDL's database under its zlib licence.
TEST(Engine, BuildInformationCreditsTheControllerDatabase) {
	ObjectEnvironment env;
	Engine engine;
	const Array components = engine.get_copyright_info();
	Dictionary database;
	for (int i = 0; i < components.size(); i++) {
		const Dictionary component = components[i];
		if (std_of(component["name"]) == "SDL game controller database") {
			database = component;
		}
	}
	ASSERT_FALSE(database.is_empty());
	const Array parts = database["parts"];
	ASSERT_EQ(parts.size(), 1);
	const Dictionary part = parts[0];
	EXPECT_EQ(std_of(Array(part["files"])[0]), "core/input/default_controller_mappings.gen.cpp");
	EXPECT_NE(std_of(Array(part["copyright"])[0]).find("Sam Lantinga"), std::string::npos);
	EXPECT_EQ(std_of(part["license"]), "zlib/libpng");
	const std::string text = std_of(engine.get_license_info()["zlib/libpng"]);
	EXPECT_NE(text.find("This notice may not be removed or altered from any source distribution."), std::string::npos);
}

// The committed table is what the generator writes from the Debian copyright
// files on this machine.
TEST(Engine, BuildInformationTableMatchesTheGenerator) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	EXPECT_TRUE(matches_generator_output("tools/config/make_engine_build_info.py", "core/config/engine_build_info.gen.cpp"));
}

TEST(Engine, HeaderLinesFollowTheSwitch) {
	Engine engine;
	begin_stdout_capture();
	engine.print_header_line("shown");
	EngineTestAccess::set_print_header(engine, false);
	engine.print_header_line("hidden");
	engine.print_header_line_rich("hidden too");
	const std::string out = end_stdout_capture();
	EXPECT_NE(out.find("shown"), std::string::npos);
	EXPECT_EQ(out.find("hidden"), std::string::npos);

	EXPECT_TRUE(engine.is_printing_to_stdout());
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(line_printing_enabled);
	engine.set_print_to_stdout(true);
}

} // namespace test_engine
