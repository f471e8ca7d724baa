#include "core/input/input.h"

#include "core/input/default_controller_mappings.h"
#include "core/input/input_test_support.h"
#include "core/math/math_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_input_joypad {

// A driver's device object with the capabilities a test gives it; it
// records the lights and sensor switches it receives.
class TestFeatures : public Input::JoypadFeatures {
public:
	bool vibration = false;
	bool light = false;
	bool sensors = false;
	Color last_light;
	int sensor_switches = 0;

	bool has_joy_vibration() const override { return vibration; }
	bool has_joy_light() const override { return light; }
	bool set_joy_light(const Color &p_color) override {
		last_light = p_color;
		return true;
	}
	bool has_joy_motion_sensors() const override { return sensors; }
	bool set_joy_motion_sensors_enabled(bool p_enable) override {
		sensor_switches++;
		return true;
	}
};

// Records the "joy_connection_changed" emissions.
struct ConnectionRecorder : public Object {
	QNCLASS(ConnectionRecorder, Object);

public:
	std::vector<std::pair<int, bool>> calls;
	void on_changed(int p_device, bool p_connected) { calls.push_back({ p_device, p_connected }); }
};

// The dispatched joypad events as text: "b<button>+" / "b<button>-" for
// buttons, "a<axis>=<value>" for axes.
std::vector<std::string> joypad_events() {
	std::vector<std::string> out;
	for (const DispatchRecorder::Entry &entry : DispatchRecorder::entries) {
		if (const InputEventJoypadButton *button = Object::cast_to<InputEventJoypadButton>(entry.event.ptr())) {
			out.push_back("b" + std::to_string(int(button->get_button_index())) + (button->is_pressed() ? "+" : "-"));
		} else if (const InputEventJoypadMotion *motion = Object::cast_to<InputEventJoypadMotion>(entry.event.ptr())) {
			char value[32];
			snprintf(value, sizeof(value), "%g", double(motion->get_axis_value()));
			out.push_back("a" + std::to_string(int(motion->get_axis())) + "=" + value);
		}
	}
	return out;
}

// An environment whose events are processed at once, with one joypad of
// the given mapping connected as device 0.
struct JoypadFixture {
	InputSingletonEnvironment env;
	Input *input = env.get_input();

	explicit JoypadFixture(const char *p_mapping = nullptr) {
		input->set_use_accumulated_input(false);
		if (p_mapping) {
			input->add_joy_mapping(p_mapping);
			input->joy_connection_changed(0, true, "driver name", String(p_mapping).get_slicec(',', 0));
		} else {
			input->joy_connection_changed(0, true, "driver name", "ffffffffffffffffffffffffffffffff");
		}
		DispatchRecorder::reset();
	}
};

TEST(InputJoypad, ConnectingNamesGuidsAndMappings) {
	JoypadFixture fixture;
	Input *input = fixture.input;

	struct Case {
		const char *name;
		const char *guid;
	};
	const Case cases[] = {
		{ "abc", "616263" },
		{ "abcdefghijklmnopqrst", "6162636465666768696a6b6c6d6e6f70" },
	};
	for (const Case &c : cases) {
		input->joy_connection_changed(1, true, c.name, "");
		EXPECT_EQ(input->get_joy_guid(1), c.guid) << c.name;
	}

	// Not in the database: raw indexes, unknown, the fallback (none).
	EXPECT_FALSE(input->is_joy_known(0));
	EXPECT_EQ(input->get_joy_mapping_index(0), -1);
	EXPECT_EQ(input->get_joy_name(0), "driver name");
	input->joy_button(0, JoyButton(40), true);
	input->joy_axis(0, JoyAxis(7), 0.25f);
	EXPECT_EQ(joypad_events(), (std::vector<std::string> { "b40+", "a7=0.25" }));

	// A database entry names the device.
	const String row = String::from_utf8(default_controller_mappings[1]);
	input->joy_connection_changed(2, true, "driver name", row.get_slicec(',', 0));
	EXPECT_TRUE(input->is_joy_known(2));
	EXPECT_EQ(input->get_joy_name(2), row.get_slicec(',', 1));

	// The driver maps the device itself.
	Dictionary info;
	info["mapping_handled"] = true;
	info["xinput_index"] = 3;
	input->joy_connection_changed(3, true, "handled", "1234", info);
	EXPECT_TRUE(input->is_joy_known(3));
	EXPECT_FALSE(input->get_joy_info(3).has("mapping_handled"));
	EXPECT_EQ(int(input->get_joy_info(3)["xinput_index"]), 3);
	{
		ErrorCapture capture;
		EXPECT_EQ(input->get_joy_guid(9), "");
		EXPECT_TRUE(input->get_joy_info(9).is_empty());
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "get_joy_guid", "Condition \"!joy_names.has(p_device)\" is true. Returning: \"\"", "");
		expect_report(capture, 1, "get_joy_info", "Condition \"!joy_names.has(p_device)\" is true. Returning: Dictionary()", "");
	}
	// Asking a name leaves an empty record behind.
	EXPECT_EQ(input->get_joy_name(9), "");
	EXPECT_EQ(input->get_joy_guid(9), "");
}

TEST(InputJoypad, DisconnectingReleasesWhatTheJoypadHeld) {
	JoypadFixture fixture;
	Input *input = fixture.input;
	fixture.env.get_map()->add_action("fire");
	fixture.env.get_map()->action_add_event("fire", InputEventJoypadButton::create_reference(JoyButton::A, -1));
	ConnectionRecorder recorder;
	input->connect("joy_connection_changed", make_method_callable(&recorder, &ConnectionRecorder::on_changed));

	input->joy_button(0, JoyButton::A, true);
	input->joy_button(0, JoyButton::A, true);
	input->joy_axis(0, JoyAxis::LEFT_X, 0.5f);
	EXPECT_EQ(joypad_events(), (std::vector<std::string> { "b0+", "a0=0.5" }));
	EXPECT_TRUE(input->is_action_pressed("fire"));

	input->joy_connection_changed(0, false, "", "");
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_FALSE(input->is_action_just_released("fire"));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton::A));
	EXPECT_EQ(input->get_joy_axis(0, JoyAxis::LEFT_X), 0.0f);
	EXPECT_TRUE(input->get_connected_joypads().is_empty());
	EXPECT_EQ(recorder.calls, (std::vector<std::pair<int, bool>> { { 0, false } }));

	// Ids are handed out from 0; with 16 connected there is none left.
	EXPECT_EQ(input->get_unused_joy_id(), 0);
	for (int i = 0; i < 16; i++) {
		input->joy_connection_changed(i, true, "pad", "");
	}
	EXPECT_EQ(input->get_unused_joy_id(), -1);
	EXPECT_EQ(input->get_connected_joypads().size(), 16);
	input->joy_connection_changed(5, false, "", "");
	EXPECT_EQ(input->get_unused_joy_id(), 5);

	ErrorCapture capture;
	input->joy_button(0, JoyButton(128), true);
	input->joy_axis(0, JoyAxis(10), 1.0f);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index (int)p_button = 128 is out of bounds ((int)JoyButton::MAX = 128).");
	EXPECT_EQ(capture.reports()[1].error, "Index (int)p_axis = 10 is out of bounds ((int)JoyAxis::MAX = 10).");
}

TEST(InputJoypad, AxesThroughMappings) {
	JoypadFixture fixture("00000000000000000000000000000001,Test Pad,a:+a2,dpup:-a1,dpdown:+a1,lefttrigger:a3,righttrigger:a4~,rightx:b5,+righty:+a5,-righty:-a6,platform:Linux,");
	Input *input = fixture.input;

	struct Step {
		int axis;
		float value;
		std::vector<std::string> events;
	};
	const Step steps[] = {
		// A positive half axis read as a button: pressed above 0.5.
		{ 2, 0.5f, {} },
		{ 2, 0.75f, { "b0+" } },
		{ 2, 0.8f, {} },
		{ 2, 0.5f, { "b0-" } },
		// A stick read as a d-pad swinging in one report: down pressed,
		// then up released.
		{ 1, -1.0f, { "b11+" } },
		{ 1, 1.0f, { "b12+", "b11-" } },
		// A full raw axis onto a trigger covers [0, 1].
		{ 3, -1.0f, { "a4=0" } },
		{ 3, 0.0f, { "a4=0.5" } },
		{ 3, 1.0f, { "a4=1" } },
		// Inverted.
		{ 4, 1.0f, { "a5=0" } },
		// Two raw half axes onto the halves of one stick axis.
		{ 5, 0.5f, { "a3=0.5" } },
		{ 6, -0.25f, { "a3=-0.25" } },
		{ 6, 0.25f, {} },
	};
	for (const Step &step : steps) {
		DispatchRecorder::reset();
		input->joy_axis(0, JoyAxis(step.axis), step.value);
		EXPECT_EQ(joypad_events(), step.events) << "axis " << step.axis << " = " << step.value;
	}

	// A raw button bound to an axis gives the full value while held.
	DispatchRecorder::reset();
	input->joy_button(0, JoyButton(5), true);
	input->joy_button(0, JoyButton(5), false);
	EXPECT_EQ(joypad_events(), (std::vector<std::string> { "a2=1", "a2=0" }));
}

TEST(InputJoypad, HatsSendOnlyWhatChanged) {
	for (const bool mapped : { false, true }) {
		SCOPED_TRACE(mapped ? "mapped" : "default");
		JoypadFixture fixture(mapped ? "00000000000000000000000000000002,Hat Pad,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:-a0,platform:Linux," : nullptr);
		Input *input = fixture.input;
		input->joy_hat(0, Input::HAT_MASK_UP);
		input->joy_hat(0, Input::HAT_MASK_UP | Input::HAT_MASK_RIGHT);
		EXPECT_EQ(joypad_events(), (std::vector<std::string> { "b11+", "b14+" }));
		DispatchRecorder::reset();
		input->joy_hat(0, Input::HAT_MASK_CENTER);
		EXPECT_EQ(joypad_events(), (std::vector<std::string> { "b11-", "b14-" }));
		DispatchRecorder::reset();
		input->joy_hat(0, Input::HAT_MASK_LEFT);
		EXPECT_EQ(joypad_events(), (std::vector<std::string> { "b13+" }));
	}
	// A hat bound to an axis half.
	JoypadFixture fixture("00000000000000000000000000000003,Axis Hat,-leftx:h0.8,platform:Linux,");
	fixture.input->joy_hat(0, Input::HAT_MASK_LEFT);
	fixture.input->joy_hat(0, Input::HAT_MASK_CENTER);
	EXPECT_EQ(joypad_events(), (std::vector<std::string> { "a0=-1", "a0=0" }));
}

TEST(InputJoypad, VibrationAndLights) {
	JoypadFixture fixture;
	Input *input = fixture.input;
	TestOS *os = fixture.env.get_os();
	TestFeatures features;
	features.vibration = true;
	features.light = true;
	input->set_joypad_features(0, &features);
	EXPECT_TRUE(input->has_joy_vibration(0));
	EXPECT_FALSE(input->has_joy_vibration(1));

	input->start_joy_vibration(0, 1.5f, 0.5f, 1.0f);
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), 0u);
	input->start_joy_vibration(0, 0.25f, 0.5f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.25f, 0.5f));
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), os->now);
	EXPECT_NEAR(input->get_joy_vibration_remaining_duration(0), 65.535f, 1e-4);
	os->now += 500000;
	EXPECT_NEAR(input->get_joy_vibration_remaining_duration(0), 65.035f, 1e-4);
	EXPECT_TRUE(input->is_joy_vibrating(0));
	input->stop_joy_vibration(0);
	EXPECT_FALSE(input->is_joy_vibrating(0));
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), os->now);

	// Without vibration, or without a record, nothing remains.
	input->joy_connection_changed(1, true, "plain", "");
	input->start_joy_vibration(1, 1.0f, 1.0f, 2.0f);
	input->start_joy_vibration(7, 1.0f, 1.0f, 2.0f);
	EXPECT_EQ(input->get_joy_vibration_remaining_duration(1), 0.0f);
	EXPECT_EQ(input->get_joy_vibration_remaining_duration(7), 0.0f);
	EXPECT_EQ(input->get_joy_vibration_duration(7), 2.0f);

	input->set_joy_light(0, Color(0.5f, 0.5f, 0.5f, 1.0f));
	EXPECT_NEAR(features.last_light.r, 0.214f, 1e-3);
	EXPECT_NEAR(features.last_light.b, 0.214f, 1e-3);
	EXPECT_EQ(features.last_light.a, 1.0f);
	input->set_joy_light(0, Color(0.02f, 0.0f, 1.0f, 0.5f));
	EXPECT_NEAR(features.last_light.r, 0.02f / 12.92f, 1e-6);
	EXPECT_NEAR(features.last_light.b, 1.0f, 1e-6);
	EXPECT_TRUE(input->has_joy_light(0));
	EXPECT_FALSE(input->has_joy_light(1));

	// Ignored while unfocused when asked.
	input->set_application_focused(false);
	input->set_ignore_joypad_on_unfocused_application(true);
	input->start_joy_vibration(0, 1.0f, 1.0f, 1.0f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
}

TEST(InputJoypad, MotionSensorsAndCalibration) {
	JoypadFixture fixture;
	Input *input = fixture.input;
	TestOS *os = fixture.env.get_os();
	TestFeatures features;
	features.sensors = true;
	input->set_joypad_features(0, &features);
	EXPECT_TRUE(input->has_joy_motion_sensors(0));
	EXPECT_FALSE(input->has_joy_motion_sensors(1));
	input->set_joy_motion_sensors_rate(0, 250.0f);
	EXPECT_EQ(input->get_joy_motion_sensors_rate(0), 250.0f);

	{
		ErrorCapture capture;
		input->start_joy_motion_sensors_calibration(0);
		input->stop_joy_motion_sensors_calibration(1);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "start_joy_motion_sensors_calibration", "Condition \"!motion->sensors_enabled\" is true.", "Motion sensors are not enabled on the joypad.");
	}
	input->set_joy_motion_sensors_enabled(0, true);
	EXPECT_TRUE(input->is_joy_motion_sensors_enabled(0));
	EXPECT_EQ(features.sensor_switches, 1);

	// Lying still, the device reads 1 g upwards: gravity points down.
	const Vector3 still(0, 9.80665f, 0);
	for (int i = 0; i < 20; i++) {
		os->now += 10000;
		input->joy_motion_sensors(0, still, Vector3());
	}
	EXPECT_TRUE(near(input->get_joy_gravity(0), still, 1e-4));
	EXPECT_TRUE(near(input->get_joy_accelerometer(0), still, 1e-4));
	os->now += 10000;
	input->joy_motion_sensors(0, still, Vector3(0, 0, 1));
	EXPECT_TRUE(near(input->get_joy_gyroscope(0), Vector3(0, 0, 1), 1e-5));
	// Turned on its side, the estimate follows the new direction.
	for (int i = 0; i < 300; i++) {
		os->now += 10000;
		input->joy_motion_sensors(0, Vector3(9.80665f, 0, 0), Vector3());
	}
	EXPECT_TRUE(near(input->get_joy_gravity(0), Vector3(9.80665f, 0, 0), 1e-2));

	{
		ErrorCapture capture;
		input->start_joy_motion_sensors_calibration(0);
		input->start_joy_motion_sensors_calibration(0);
		input->set_joy_motion_sensors_calibration(0, Dictionary());
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "start_joy_motion_sensors_calibration", "Condition \"motion->calibrating\" is true.", "Calibration already in progress.");
		expect_report(capture, 1, "set_joy_motion_sensors_calibration", "Condition \"motion->calibrating\" is true.", "Calibration is currently in progress.");
	}
	EXPECT_TRUE(input->is_joy_motion_sensors_calibrating(0));
	for (int i = 0; i < 10; i++) {
		os->now += 10000;
		input->joy_motion_sensors(0, still, Vector3(0.1f, 0, 0));
	}
	input->stop_joy_motion_sensors_calibration(0);
	EXPECT_TRUE(input->is_joy_motion_sensors_calibrated(0));
	const Dictionary calibration = input->get_joy_motion_sensors_calibration(0);
	ASSERT_TRUE(calibration.has("gyroscope_offset"));
	EXPECT_TRUE(near(Vector3(calibration["gyroscope_offset"]), Vector3(0.1f, 0, 0), 1e-6));
	// The offset is taken off later readings.
	os->now += 10000;
	input->joy_motion_sensors(0, still, Vector3(0.1f, 0, 0.5f));
	EXPECT_TRUE(near(input->get_joy_gyroscope(0), Vector3(0, 0, 0.5f), 1e-6));

	{
		ErrorCapture capture;
		input->stop_joy_motion_sensors_calibration(0);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "stop_joy_motion_sensors_calibration", "Condition \"!motion->calibrating\" is true.", "Calibration hasn't been started.");
	}

	// A stored calibration comes back as a single sample.
	Dictionary stored;
	stored["gyroscope_offset"] = Vector3(0, 0.2f, 0);
	input->set_joy_motion_sensors_calibration(0, stored);
	EXPECT_TRUE(near(Vector3(input->get_joy_motion_sensors_calibration(0)["gyroscope_offset"]), Vector3(0, 0.2f, 0), 1e-6));
	input->clear_joy_motion_sensors_calibration(0);
	EXPECT_TRUE(input->is_joy_motion_sensors_calibrated(0));
	EXPECT_EQ(Vector3(input->get_joy_motion_sensors_calibration(0)["gyroscope_offset"]), Vector3());

	// Disconnecting drops the sensors.
	input->joy_connection_changed(0, false, "", "");
	EXPECT_FALSE(input->has_joy_motion_sensors(0));
	EXPECT_EQ(input->get_joy_gravity(0), Vector3());
}

TEST(InputJoypad, IgnoredDevicesFromTheEnvironment) {
	ASSERT_EQ(setenv("SDL_GAMECONTROLLER_IGNORE_DEVICES", "045e/028e,0x054C/05c4,,bad,12345/1/9", 1), 0);
	{
		InputSingletonEnvironment env;
		Input *input = env.get_input();
		struct Case {
			int vendor, product;
			bool ignored;
		};
		const Case cases[] = {
			{ 0x045E, 0x028E, true },
			{ 0x054C, 0x05C4, true },
			// Truncated to 16 bits.
			{ 0x2345, 0x0001, true },
			{ 0x5E04, 0x8E02, false },
			{ 0x028E, 0x045E, false },
		};
		for (const Case &c : cases) {
			EXPECT_EQ(input->should_ignore_device(c.vendor, c.product), c.ignored) << std::hex << c.vendor << "/" << c.product;
		}
	}
	unsetenv("SDL_GAMECONTROLLER_IGNORE_DEVICES");
}

} // namespace test_input_joypad
