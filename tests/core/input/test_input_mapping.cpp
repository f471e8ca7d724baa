#include "core/input/input.h"

#include "core/input/default_controller_mappings.h"
#include "core/input/input_test_support.h"
#include "core/math/math_test_support.h"
#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_input_mapping {

// A binding as text: "b3>b0" raw button 3 to button 0, "-a2~>a4" the
// negative half of raw axis 2 inverted to axis 4, "h0.4>+a1" hat 0 down to
// the positive half of axis 1.
std::string binding_text(const Input::MappingBinding &p_binding) {
	std::string text;
	const char *const ranges[] = { "-", "", "+" };
	switch (p_binding.input_type) {
		case Input::TYPE_BUTTON:
			text = "b" + std::to_string(int(p_binding.input.button));
			break;
		case Input::TYPE_AXIS:
			text = std::string(ranges[p_binding.input.axis.range + 1]) + "a" + std::to_string(int(p_binding.input.axis.axis)) + (p_binding.input.axis.invert ? "~" : "");
			break;
		default:
			text = "h" + std::to_string(p_binding.input.hat.hat) + "." + std::to_string(p_binding.input.hat.hat_mask);
	}
	text += ">";
	if (p_binding.output_type == Input::TYPE_BUTTON) {
		text += "b" + std::to_string(int(p_binding.output.button));
	} else {
		text += std::string(ranges[p_binding.output.axis.range + 1]) + "a" + std::to_string(int(p_binding.output.axis.axis));
	}
	return text;
}

std::vector<std::string> bindings_of(const Input::ControllerMapping &p_mapping) {
	std::vector<std::string> out;
	for (const Input::MappingBinding &binding : p_mapping.bindings) {
		out.push_back(binding_text(binding));
	}
	return out;
}

int builtin_count() {
	int count = 0;
	while (default_controller_mappings[count]) {
		count++;
	}
	return count;
}

TEST(InputMapping, ParsingBindingFields) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	const int base = input->get_mapping_db().size();

	struct Case {
		const char *text;
		std::vector<std::string> bindings;
	};
	const Case cases[] = {
		{ "g1,Two Fields", {} },
		{ "g2,Spaces,a:b0, b : b1 ,,platform:Linux", { "b0>b0", "b1>b1" } },
		{ "g3,Axes,lefttrigger:-a2~,righty:a3~,+righty:+a5,-righty:-a4,leftx:a0", { "-a2~>a4", "a3~>a3", "+a5>+a3", "-a4>-a3", "a0>a0" } },
		{ "g4,Hats,dpup:h0.1,dpdown:h0.4,-leftx:h1.8", { "h0.1>b11", "h0.4>b12", "h1.8>-a0" } },
		// A sign before a button is accepted and changes nothing; unknown
		// names, hints and too-short inputs are skipped quietly.
		{ "g5,Quiet,+a:b7,foo:b1,hint:X:=1,crc:12ab,b:b,misc6:b25,", { "b7>b0", "b25>b25" } },
	};
	{
		ErrorCapture capture;
		for (const Case &c : cases) {
			input->parse_mapping(c.text);
		}
		input->parse_mapping("one field");
		EXPECT_TRUE(capture.empty());
	}
	ASSERT_EQ(input->get_mapping_db().size(), base + 5);
	for (int i = 0; i < 5; i++) {
		const Input::ControllerMapping &mapping = input->get_mapping_db()[base + i];
		EXPECT_EQ(mapping.guid, String(cases[i].text).get_slicec(',', 0));
		EXPECT_EQ(bindings_of(mapping), cases[i].bindings) << cases[i].text;
	}

	struct Bad {
		const char *text;
		const char *error;
		const char *message;
	};
	const Bad bad[] = {
		{ "g6,Lone Sign,+:b0,a:b1", "Condition \"output.length() < 2\" is true. Continuing.", "Invalid output entry \"+:b0\" in mapping:\ng6,Lone Sign,+:b0,a:b1" },
		{ "g7,Bad Hat,dpup:h0x4,a:b1", "Condition \"input.length() != 4 || input[2] != '.'\" is true. Continuing.", "Invalid had input \"h0x4\" in mapping:\ng7,Bad Hat,dpup:h0x4,a:b1" },
		{ "g8,Bad Input,a:z1,b:b1", "Condition \"true\" is true. Continuing.", "Unrecognized input string \"z1\" in mapping:\ng8,Bad Input,a:z1,b:b1" },
	};
	for (const Bad &b : bad) {
		ErrorCapture capture;
		input->parse_mapping(b.text);
		ASSERT_EQ(capture.count(), 1u) << b.text;
		expect_report(capture, 0, "parse_mapping", b.error, b.message);
		// The rest of the text is still used.
		EXPECT_EQ(input->get_mapping_db()[input->get_mapping_db().size() - 1].bindings.size(), 1u) << b.text;
	}
}

TEST(InputMapping, EveryBuiltInRowParses) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	const int count = builtin_count();
	ASSERT_GT(count, 300);
	ASSERT_EQ(input->get_mapping_db().size(), count);
	for (int i = 0; i < count; i++) {
		const String text = String::from_utf8(default_controller_mappings[i]);
		const Input::ControllerMapping &mapping = input->get_mapping_db()[i];
		EXPECT_EQ(mapping.guid, text.get_slicec(',', 0));
		EXPECT_TRUE(text.ends_with("platform:Linux,")) << i;
		// Every field naming a standard output became a binding, none other.
		const Vector<String> fields = text.split(",");
		int expected = 0;
		for (int f = 2; f < fields.size(); f++) {
			String output = fields[f].get_slicec(':', 0);
			if (fields[f].get_slicec(':', 1).length() < 2) {
				continue;
			}
			if (output.begins_with("+") || output.begins_with("-")) {
				output = output.substr(1);
			}
			const bool known = output == "a" || output == "b" || output == "x" || output == "y" || output.begins_with("dp") || output.ends_with("shoulder") || output.ends_with("stick") || output.ends_with("trigger") || output == "leftx" || output == "lefty" || output == "rightx" || output == "righty" || output == "back" || output == "guide" || output == "start" || output.begins_with("misc") || output.begins_with("paddle") || output == "touchpad";
			expected += known ? 1 : 0;
		}
		EXPECT_EQ(int(mapping.bindings.size()), expected) << text.utf8().get_data();
	}
	// Parsing the table again reports nothing.
	ErrorCapture capture;
	for (int i = 0; i < count; i++) {
		input->parse_mapping(String::from_utf8(default_controller_mappings[i]));
	}
	EXPECT_TRUE(capture.empty());
}

// The committed table is what the generator writes from the SDL library on
// this machine.
TEST(InputMapping, BuiltInTableMatchesTheGenerator) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	if (std::system("python3 -c 'import ctypes, ctypes.util, sys; sys.exit(0 if ctypes.util.find_library(\"SDL2-2.0\") else 1)' >/dev/null 2>&1") != 0) {
		GTEST_SKIP() << "the SDL2 library is not installed";
	}
	EXPECT_TRUE(matches_generator_output("tools/input/make_controller_mappings.py", "core/input/default_controller_mappings.gen.cpp"));
}

TEST(InputMapping, EnvironmentMappingsComeAfterTheBuiltInOnes) {
	const String first_guid = String::from_utf8(default_controller_mappings[0]).get_slicec(',', 0);
	const String config = "\nabcd,Env Pad,a:b3\n\n" + first_guid + ",Shadow,a:b9\n";
	ASSERT_EQ(setenv("SDL_GAMECONTROLLERCONFIG", config.utf8().get_data(), 1), 0);
	{
		InputSingletonEnvironment env;
		Input *input = env.get_input();
		const int count = builtin_count();
		ASSERT_EQ(input->get_mapping_db().size(), count + 2);
		EXPECT_EQ(input->get_mapping_db()[count].name, "Env Pad");
		input->set_use_accumulated_input(false);
		input->joy_connection_changed(0, true, "x", "abcd");
		EXPECT_TRUE(input->is_joy_known(0));
		EXPECT_EQ(input->get_joy_name(0), "Env Pad");
		input->joy_button(0, JoyButton(3), true);
		ASSERT_EQ(DispatchRecorder::entries.size(), 1u);
		EXPECT_EQ(Ref<InputEventJoypadButton>(DispatchRecorder::entries[0].event)->get_button_index(), JoyButton::A);
		// The built-in entry still wins its GUID.
		input->joy_connection_changed(1, true, "y", first_guid);
		EXPECT_EQ(input->get_joy_mapping_index(1), 0);
	}
	unsetenv("SDL_GAMECONTROLLERCONFIG");
}

TEST(InputMapping, AddingAndRemovingKeepsJoypadsPointingRight) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	const int base = input->get_mapping_db().size();
	input->add_joy_mapping("dup,First,a:b0");
	input->add_joy_mapping("other,Other,a:b1");
	input->add_joy_mapping("dup,Second,a:b2");
	input->add_joy_mapping("last,Last,a:b3");
	input->joy_connection_changed(0, true, "d", "dup");
	input->joy_connection_changed(1, true, "l", "last");
	input->joy_connection_changed(2, true, "o", "other");
	EXPECT_EQ(input->get_joy_mapping_index(0), base);
	EXPECT_EQ(input->get_joy_name(0), "First");

	// Updating existing joypads points them at the new last entry.
	input->add_joy_mapping("dup,Third,a:b4", true);
	EXPECT_EQ(input->get_joy_mapping_index(0), base + 4);
	EXPECT_EQ(input->get_joy_name(0), "Third");
	input->add_joy_mapping("dup,Fourth,a:b5");
	EXPECT_EQ(input->get_joy_mapping_index(0), base + 4);

	// Both copies (and the later ones) go; the others shift down.
	input->remove_joy_mapping("dup");
	EXPECT_EQ(input->get_mapping_db().size(), base + 2);
	EXPECT_EQ(input->get_joy_mapping_index(0), -1);
	EXPECT_EQ(input->get_joy_mapping_index(1), base + 1);
	EXPECT_EQ(input->get_mapping_db()[base + 1].name, "Last");
	EXPECT_EQ(input->get_joy_mapping_index(2), base);
	EXPECT_EQ(input->get_joy_name(1), "Last");
	input->remove_joy_mapping("nothing");
	EXPECT_EQ(input->get_mapping_db().size(), base + 2);

	// The fallback follows its entry, serves unknown joypads and, once
	// removed, warns.
	input->set_fallback_mapping("last");
	EXPECT_EQ(input->get_fallback_mapping(), base + 1);
	input->joy_connection_changed(3, true, "unknown", "nowhere");
	EXPECT_EQ(input->get_joy_mapping_index(3), base + 1);
	EXPECT_FALSE(input->is_joy_known(3));
	EXPECT_EQ(input->get_joy_name(3), "unknown");
	input->remove_joy_mapping("other");
	EXPECT_EQ(input->get_fallback_mapping(), base);
	EXPECT_EQ(input->get_joy_mapping_index(3), base);
	{
		ErrorCapture capture;
		input->remove_joy_mapping("last");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
		EXPECT_EQ(capture.last_error(), "Removed fallback joypad input mapping \"last\". This could lead to joypads not working as intended.");
	}
	EXPECT_EQ(input->get_fallback_mapping(), -1);
	EXPECT_EQ(input->get_joy_mapping_index(3), -1);
	EXPECT_EQ(input->get_joy_mapping_index(1), -1);
}

TEST(InputBinding, MethodsPropertiesSignalAndEnums) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	const std::vector<std::string> expected = {
		"is_anything_pressed",
		"is_key_pressed",
		"is_physical_key_pressed",
		"is_key_label_pressed",
		"is_mouse_button_pressed",
		"is_joy_button_pressed",
		"is_action_pressed",
		"is_action_just_pressed",
		"is_action_just_released",
		"is_action_just_pressed_by_event",
		"is_action_just_released_by_event",
		"get_action_strength",
		"get_action_raw_strength",
		"get_axis",
		"get_vector",
		"add_joy_mapping",
		"remove_joy_mapping",
		"is_joy_known",
		"get_joy_axis",
		"get_joy_name",
		"get_joy_guid",
		"get_joy_info",
		"should_ignore_device",
		"get_connected_joypads",
		"get_joy_vibration_strength",
		"get_joy_vibration_duration",
		"get_joy_vibration_remaining_duration",
		"is_joy_vibrating",
		"has_joy_vibration",
		"start_joy_vibration",
		"stop_joy_vibration",
		"vibrate_handheld",
		"set_ignore_joypad_on_unfocused_application",
		"is_ignoring_joypad_on_unfocused_application",
		"get_gravity",
		"get_accelerometer",
		"get_magnetometer",
		"get_gyroscope",
		"get_joy_accelerometer",
		"get_joy_gravity",
		"get_joy_gyroscope",
		"get_joy_motion_sensors_rate",
		"is_joy_motion_sensors_enabled",
		"set_joy_motion_sensors_enabled",
		"has_joy_motion_sensors",
		"start_joy_motion_sensors_calibration",
		"stop_joy_motion_sensors_calibration",
		"clear_joy_motion_sensors_calibration",
		"get_joy_motion_sensors_calibration",
		"set_joy_motion_sensors_calibration",
		"is_joy_motion_sensors_calibrated",
		"is_joy_motion_sensors_calibrating",
		"set_gravity",
		"set_accelerometer",
		"set_magnetometer",
		"set_gyroscope",
		"set_joy_light",
		"has_joy_light",
		"get_last_mouse_velocity",
		"get_last_mouse_screen_velocity",
		"get_mouse_button_mask",
		"set_mouse_mode",
		"get_mouse_mode",
		"warp_mouse",
		"action_press",
		"action_release",
		"set_default_cursor_shape",
		"get_current_cursor_shape",
		"set_custom_mouse_cursor",
		"parse_input_event",
		"set_use_accumulated_input",
		"is_using_accumulated_input",
		"flush_buffered_events",
		"set_emulate_mouse_from_touch",
		"is_emulating_mouse_from_touch",
		"set_emulate_touch_from_mouse",
		"is_emulating_touch_from_mouse",
	};
	ASSERT_EQ(expected.size(), 77u);
	EXPECT_EQ(bound_method_names("Input"), expected);

	// Defaults reach the operations.
	env.get_map()->add_action("l", 0.2f);
	env.get_map()->add_action("r", 0.4f);
	env.get_map()->add_action("u", 0.2f);
	env.get_map()->add_action("d", 0.4f);
	input->call("action_press", "r");
	EXPECT_EQ(input->get_action_strength("r"), 1.0f);
	input->call("action_press", "r", 0.3f);
	EXPECT_EQ(input->call("get_vector", "l", "r", "u", "d"), Variant(Vector2()));
	input->call("action_press", "r", 0.65f);
	EXPECT_TRUE(near(Vector2(input->call("get_vector", "l", "r", "u", "d")), Vector2(0.5f, 0.0f), 1e-5));

	TestOS *os = env.get_os();
	input->call("vibrate_handheld");
	input->call("vibrate_handheld", 200, 0.5f);
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Input", "vibrate_handheld");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *older = ClassDB::get_method_by_hash("Input", "vibrate_handheld", hashes[0]);
	ASSERT_NE(older, nullptr);
	EXPECT_EQ(older->get_argument_count(), 1);
	const Variant duration = 300;
	const Variant *args[] = { &duration };
	Callable::CallError error;
	older->call(input, args, 1, error);
	older->call(input, nullptr, 0, error);
	EXPECT_EQ(os->vibrations, (std::vector<std::pair<int, float>> { { 500, -1.0f }, { 200, 0.5f }, { 300, -1.0f }, { 500, -1.0f } }));

	// Properties go through the checked setters.
	int calls = 0;
	static int *call_count = nullptr;
	call_count = &calls;
	Input::set_mouse_mode_func = [](Input::MouseMode) { (*call_count)++; };
	{
		ErrorCapture capture;
		input->set("mouse_mode", 5);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).");
	}
	input->set("mouse_mode", 2);
	EXPECT_EQ(calls, 1);
	Input::set_mouse_mode_func = nullptr;
	input->set("use_accumulated_input", false);
	EXPECT_FALSE(input->is_using_accumulated_input());
	input->set("emulate_touch_from_mouse", true);
	EXPECT_TRUE(input->is_emulating_touch_from_mouse());
	for (const char *property : { "mouse_mode", "use_accumulated_input", "emulate_mouse_from_touch", "emulate_touch_from_mouse", "ignore_joypad_on_unfocused_application" }) {
		EXPECT_TRUE(ClassDB::has_property("Input", property)) << property;
	}

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("Input", "joy_connection_changed", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	expect_bound_constants({
			{ "Input", "MOUSE_MODE_VISIBLE", 0, "MouseMode" },
			{ "Input", "MOUSE_MODE_CONFINED_HIDDEN", 4, "MouseMode" },
			{ "Input", "MOUSE_MODE_MAX", 5, "MouseMode" },
			{ "Input", "CURSOR_ARROW", 0, "CursorShape" },
			{ "Input", "CURSOR_HELP", 16, "CursorShape" },
	});
	EXPECT_FALSE(ClassDB::has_integer_constant("Input", "CURSOR_MAX"));
}

} // namespace test_input_mapping
