#include "core/input/input.h"

#include "core/input/input_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_input {

// Events are processed the moment they arrive.
void process_at_once(Input *p_input) {
	p_input->set_use_accumulated_input(false);
	p_input->set_agile_input_event_flushing(false);
}

Ref<InputEventJoypadButton> joy_button(JoyButton p_button, int32_t p_device, bool p_pressed) {
	Ref<InputEventJoypadButton> button = InputEventJoypadButton::create_reference(p_button, p_device);
	button->set_pressed(p_pressed);
	return button;
}

Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed, const Vector2 &p_position = Vector2(), int32_t p_device = InputEvent::DEVICE_ID_MOUSE) {
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_button_index(p_button);
	button->set_pressed(p_pressed);
	button->set_position(p_position);
	button->set_global_position(p_position);
	button->set_device(p_device);
	return button;
}

Ref<InputEventMouseMotion> mouse_motion(const Vector2 &p_position, const Vector2 &p_relative = Vector2(1, 0), int64_t p_mask = 0) {
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(p_position);
	motion->set_global_position(p_position);
	motion->set_relative(p_relative);
	motion->set_button_mask(p_mask);
	motion->set_device(InputEvent::DEVICE_ID_MOUSE);
	return motion;
}

Ref<InputEventScreenTouch> touch(int p_index, bool p_pressed, const Vector2 &p_position) {
	Ref<InputEventScreenTouch> event;
	event.instantiate();
	event->set_index(p_index);
	event->set_pressed(p_pressed);
	event->set_position(p_position);
	return event;
}

Ref<InputEventScreenDrag> drag(int p_index, const Vector2 &p_position, const Vector2 &p_relative) {
	Ref<InputEventScreenDrag> event;
	event.instantiate();
	event->set_index(p_index);
	event->set_position(p_position);
	event->set_relative(p_relative);
	return event;
}

// The class names of the dispatched events with their devices, as "Class:device".
std::vector<std::string> dispatched_kinds() {
	std::vector<std::string> kinds;
	for (const DispatchRecorder::Entry &entry : DispatchRecorder::entries) {
		kinds.push_back(std::string(entry.event->get_class().utf8().get_data()) + ":" + std::to_string(entry.event->get_device()));
	}
	return kinds;
}

void add_action(InputMap *p_map, const char *p_action, const Ref<InputEvent> &p_event, float p_deadzone = InputMap::DEFAULT_DEADZONE) {
	p_map->add_action(p_action, p_deadzone);
	p_map->action_add_event(p_action, p_event);
}

TEST(Input, ActionQueriesOnMissingAndUntouchedActions) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	env.get_map()->add_action("jump");
	{
		ErrorCapture capture;
		EXPECT_FALSE(input->is_action_pressed("jumps"));
		EXPECT_EQ(input->get_action_strength("nothing"), 0.0f);
		EXPECT_FALSE(input->is_action_just_released("jump2"));
		input->action_press("jum");
		ASSERT_EQ(capture.count(), 4u);
		expect_report(capture, 0, "is_action_pressed", "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: false", "The InputMap action \"jumps\" doesn't exist. Did you mean \"jump\"?");
		expect_report(capture, 1, "get_action_strength", "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: 0.0", "The InputMap action \"nothing\" doesn't exist.");
		expect_report(capture, 3, "action_press", "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true.", "The InputMap action \"jum\" doesn't exist. Did you mean \"jump\"?");
	}
	// Never pressed: stamps are all ones, so nothing is just pressed even
	// in the frame whose count is zero.
	EXPECT_FALSE(input->is_action_pressed("jump"));
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	EXPECT_FALSE(input->is_action_just_released("jump"));
	EXPECT_EQ(input->get_action_raw_strength("jump"), 0.0f);
	{
		ErrorCapture capture;
		EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", nullptr));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Required object \"rp_event\" is null.");
	}
}

TEST(Input, PressAndReleaseInOneFrameWithAndWithoutLegacyRule) {
	for (const bool legacy : { false, true }) {
		SCOPED_TRACE(legacy ? "legacy" : "default");
		InputSingletonEnvironment env({ { "input_devices/compatibility/legacy_just_pressed_behavior", legacy } });
		Input *input = env.get_input();
		process_at_once(input);
		add_action(env.get_map(), "jump", make_key(KEY_SPACE));
		env.set_frame(10, 5);
		input->parse_input_event(make_key(KEY_SPACE, true));
		input->parse_input_event(make_key(KEY_SPACE, false));
		EXPECT_EQ(input->is_action_just_pressed("jump"), !legacy);
		EXPECT_TRUE(input->is_action_just_released("jump"));
		EXPECT_FALSE(input->is_action_pressed("jump"));
		env.set_frame(11, 5);
		EXPECT_FALSE(input->is_action_just_released("jump"));
	}
}

TEST(Input, JustPressedFollowsThePhysicsStepAfterThePress) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	add_action(env.get_map(), "jump", make_key(KEY_SPACE));
	env.set_frame(10, 5);
	Ref<InputEventKey> press = make_key(KEY_SPACE, true);
	input->parse_input_event(press);
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_pressed_by_event("jump", press));
	EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", make_key(KEY_SPACE, true)));
	env.set_frame(10, 6, true);
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	env.set_frame(10, 7, true);
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_pressed("jump"));
	// Input disabled answers false everywhere.
	input->set_disable_input(true);
	EXPECT_FALSE(input->is_action_pressed("jump"));
	EXPECT_FALSE(input->is_key_pressed(KEY_SPACE));
	input->set_disable_input(false);
	EXPECT_TRUE(input->is_key_pressed(KEY_SPACE));
}

TEST(Input, ActionPressClampsAndEventReleasesEndIt) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	add_action(env.get_map(), "fire", joy_button(JoyButton::A, 0, true));

	struct Case {
		float given;
		float stored;
	};
	for (const Case &c : { Case { 2.5f, 1.0f }, Case { -1.0f, 0.0f }, Case { 0.25f, 0.25f } }) {
		input->action_press("fire", c.given);
		EXPECT_TRUE(input->is_action_pressed("fire")) << c.given;
		EXPECT_EQ(input->get_action_strength("fire"), c.stored) << c.given;
		EXPECT_EQ(input->get_action_raw_strength("fire"), c.stored) << c.given;
		input->action_release("fire");
		EXPECT_FALSE(input->is_action_pressed("fire"));
	}

	// A joypad release ends a press by call, whatever held it.
	input->action_press("fire");
	input->parse_input_event(joy_button(JoyButton::A, 0, false));
	EXPECT_FALSE(input->is_action_pressed("fire"));

	// A release by call wins over a held joypad button until the joypad
	// sends its next event for the action.
	input->parse_input_event(joy_button(JoyButton::A, 0, true));
	input->action_press("fire");
	input->action_release("fire");
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton::A));
	input->parse_input_event(joy_button(JoyButton::A, 0, true));
	EXPECT_TRUE(input->is_action_pressed("fire"));
}

TEST(Input, GetVectorAppliesACircularDeadzone) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	InputMap *map = env.get_map();
	map->add_action("left", 0.1f);
	map->add_action("right", 0.2f);
	map->add_action("up", 0.3f);
	map->add_action("down", 0.4f);

	struct Case {
		float right, down, deadzone;
		Vector2 expected;
	};
	const Case cases[] = {
		{ 0.0f, 0.0f, 0.0f, Vector2() },
		{ 1.0f, 1.0f, 0.0f, Vector2(0.70710678f, 0.70710678f) },
		// Length 0.6 with deadzone 0.2: length 0.5, same direction.
		{ 0.36f, 0.48f, 0.2f, Vector2(0.3f, 0.4f) },
		// The default deadzone is the mean of the four, 0.25.
		{ 0.25f, 0.0f, -1.0f, Vector2() },
		{ 0.4f, 0.0f, -1.0f, Vector2(0.2f, 0.0f) },
	};
	for (const Case &c : cases) {
		input->action_release("right");
		input->action_release("down");
		if (c.right > 0) {
			input->action_press("right", c.right);
		}
		if (c.down > 0) {
			input->action_press("down", c.down);
		}
		const Vector2 result = input->get_vector("left", "right", "up", "down", c.deadzone);
		EXPECT_NEAR(result.x, c.expected.x, 1e-5) << c.right << " " << c.down << " " << c.deadzone;
		EXPECT_NEAR(result.y, c.expected.y, 1e-5) << c.right << " " << c.down << " " << c.deadzone;
	}
	EXPECT_NEAR(input->get_axis("up", "down"), 0.0f, 1e-6);
}

TEST(Input, KeySetsMouseMaskAndAnythingPressed) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);

	// Only a physical key held: not "anything".
	Ref<InputEventKey> physical;
	physical.instantiate();
	physical->set_physical_keycode(KEY_W);
	physical->set_pressed(true);
	input->parse_input_event(physical);
	EXPECT_TRUE(input->is_physical_key_pressed(KEY_W));
	EXPECT_FALSE(input->is_key_pressed(KEY_W));
	EXPECT_FALSE(input->is_any_key_pressed());
	EXPECT_FALSE(input->is_anything_pressed());

	input->parse_input_event(mouse_button(MouseButton::RIGHT, true, Vector2(5, 6)));
	EXPECT_TRUE(input->is_anything_pressed());
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(5, 6));
	input->set_disable_input(true);
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::RIGHT));
	EXPECT_EQ(int64_t(input->get_mouse_button_mask()), int64_t(MouseButtonMask::RIGHT));
	EXPECT_FALSE(input->is_anything_pressed());
	input->set_disable_input(false);

	// An echo changes no key set, yet still counts for actions and is
	// dispatched.
	add_action(env.get_map(), "type", make_key(KEY_A));
	Ref<InputEventKey> echo = make_key(KEY_A, true);
	echo->set_echo(true);
	DispatchRecorder::reset();
	input->parse_input_event(echo);
	EXPECT_FALSE(input->is_key_pressed(KEY_A));
	EXPECT_TRUE(input->is_action_pressed("type"));
	EXPECT_EQ(DispatchRecorder::entries.size(), 1u);
}

TEST(Input, ErasingTheBindingThatHoldsAnActionReleasesIt) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	add_action(env.get_map(), "walk", make_key(KEY_W));
	env.set_frame(3, 1);
	input->parse_input_event(make_key(KEY_W, true));
	ASSERT_TRUE(input->is_action_pressed("walk"));
	env.set_frame(4, 1);
	env.get_map()->action_erase_event("walk", make_key(KEY_W));
	EXPECT_FALSE(input->is_action_pressed("walk"));
	EXPECT_TRUE(input->is_action_just_released("walk"));
}

TEST(Input, DefaultCursorShapeSendsOneMotionOnChange) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	input->set_mouse_position(Vector2(7, 8));
	input->set_default_cursor_shape(Input::CURSOR_ARROW);
	EXPECT_TRUE(DispatchRecorder::entries.empty());
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	ASSERT_EQ(DispatchRecorder::entries.size(), 1u);
	const Ref<InputEventMouseMotion> motion = DispatchRecorder::entries[0].event;
	ASSERT_TRUE(motion.is_valid());
	EXPECT_EQ(motion->get_device(), -2);
	EXPECT_EQ(motion->get_global_position(), Vector2(7, 8));
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
}

TEST(Input, VelocityMeterWindowAndPause) {
	InputSingletonEnvironment env;
	TestOS *os = env.get_os();
	Input::VelocityMeter meter;
	meter.reset();

	struct Step {
		uint64_t advance_usec;
		float dx;
		float expected_velocity_x;
		float expected_sum_time;
	};
	const Step steps[] = {
		// Below 0.1 s in all: the velocity stays.
		{ 40000, 4.0f, 0.0f, 0.04f },
		{ 50000, 5.0f, 0.0f, 0.09f },
		// Exactly 0.1 s: computed over the window, sums cleared.
		{ 10000, 1.0f, 100.0f, 0.0f },
		// Exactly 3 s is no pause.
		{ 3000000, 30.0f, 10.0f, 0.0f },
		// A longer pause restarts with this motion and no time.
		{ 3000001, 9.0f, 0.0f, 0.0f },
	};
	for (const Step &step : steps) {
		os->now += step.advance_usec;
		meter.update(Vector2(step.dx, 0), Vector2());
		EXPECT_NEAR(meter.velocity.x, step.expected_velocity_x, 1e-3) << step.advance_usec;
		EXPECT_NEAR(meter.sum_time, step.expected_sum_time, 1e-6) << step.advance_usec;
	}
	EXPECT_EQ(meter.sum, Vector2(9, 0));

	// Without motion the mouse velocity falls.
	Input *input = env.get_input();
	process_at_once(input);
	input->parse_input_event(mouse_motion(Vector2(1, 0), Vector2(50, 0)));
	os->now += 100000;
	input->parse_input_event(mouse_motion(Vector2(2, 0), Vector2(50, 0)));
	EXPECT_NEAR(input->get_last_mouse_velocity().x, 1000.0f, 1e-2);
	os->now += 200000;
	EXPECT_NEAR(input->get_last_mouse_velocity().x, 0.0f, 1e-6);
}

TEST(Input, ReleasingHeldInputOnFocusLoss) {
	for (const bool ignore_joypads : { false, true }) {
		SCOPED_TRACE(ignore_joypads ? "joypads ignored" : "joypads kept");
		InputSingletonEnvironment env;
		Input *input = env.get_input();
		process_at_once(input);
		InputMap *map = env.get_map();
		add_action(map, "walk", make_key(KEY_W));
		add_action(map, "fire", joy_button(JoyButton::A, 0, true));
		input->parse_input_event(make_key(KEY_W, true));
		input->parse_input_event(joy_button(JoyButton::A, 0, true));
		input->parse_input_event(mouse_button(MouseButton::LEFT, true));

		input->release_pressed_events();
		EXPECT_TRUE(input->is_key_pressed(KEY_W));
		EXPECT_TRUE(input->is_action_pressed("walk"));

		input->set_application_focused(false);
		if (ignore_joypads) {
			// Setting the flag while unfocused releases at once.
			input->set_ignore_joypad_on_unfocused_application(true);
		} else {
			input->release_pressed_events();
		}
		EXPECT_FALSE(input->is_key_pressed(KEY_W));
		EXPECT_FALSE(input->is_action_pressed("walk"));
		EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
		EXPECT_EQ(input->is_joy_button_pressed(0, JoyButton::A), !ignore_joypads);
		EXPECT_EQ(input->is_action_pressed("fire"), !ignore_joypads);
	}
}

void record_mode(Input::MouseMode p_mode);
Input::MouseMode recorded_mode = Input::MOUSE_MODE_VISIBLE;
Vector2 recorded_warp;
int mode_calls = 0;

void record_mode(Input::MouseMode p_mode) {
	recorded_mode = p_mode;
	mode_calls++;
}

TEST(Input, DisplayForwardersCheckTheirIndexes) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	// No hooks: neutral answers.
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);
	EXPECT_FALSE(input->is_mouse_mode_override_enabled());

	mode_calls = 0;
	Input::set_mouse_mode_func = &record_mode;
	Input::get_mouse_mode_func = []() { return recorded_mode; };
	Input::warp_mouse_func = [](const Vector2 &p_position) { recorded_warp = p_position; };
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_CAPTURED);
	{
		ErrorCapture capture;
		input->set_mouse_mode(Input::MouseMode(5));
		input->set_mouse_mode(Input::MouseMode(-1));
		input->set_custom_mouse_cursor(Ref<Resource>(), Input::CursorShape(17));
		ASSERT_EQ(capture.count(), 3u);
		expect_report(capture, 0, "set_mouse_mode", "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).", "");
		expect_report(capture, 2, "set_custom_mouse_cursor", "Index p_shape = 17 is out of bounds (CursorShape::CURSOR_MAX = 17).", "");
	}
	EXPECT_EQ(mode_calls, 1);

	// A captured pointer folds back into the rectangle.
	Ref<InputEventMouseMotion> motion = mouse_motion(Vector2(105, -5), Vector2(30, -10));
	const Vector2 relative = input->warp_mouse_motion(motion, Rect2(0, 0, 100, 50));
	EXPECT_EQ(relative, Vector2(30, -10));
	EXPECT_EQ(recorded_warp, Vector2(5, 45));
	// A jump over half the rectangle reads as the shorter way round.
	const Vector2 wrapped = input->warp_mouse_motion(mouse_motion(Vector2(50, 25), Vector2(80, -30)), Rect2(0, 0, 100, 50));
	EXPECT_EQ(wrapped, Vector2(-20, 20));

	Input::set_mouse_mode_func = nullptr;
	Input::get_mouse_mode_func = nullptr;
	Input::warp_mouse_func = nullptr;
}

TEST(InputEvents, AccumulationMergesOnlyRunsOfMotions) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	ASSERT_TRUE(input->is_using_accumulated_input());

	input->parse_input_event(mouse_motion(Vector2(1, 1)));
	input->parse_input_event(mouse_motion(Vector2(2, 1)));
	input->parse_input_event(mouse_motion(Vector2(3, 1)));
	EXPECT_EQ(InputTestAccess::buffered_count(input), 1u);
	EXPECT_TRUE(DispatchRecorder::entries.empty());
	input->flush_buffered_events();
	ASSERT_EQ(DispatchRecorder::entries.size(), 1u);
	EXPECT_EQ(input->get_mouse_position(), Vector2(3, 1));

	DispatchRecorder::reset();
	input->parse_input_event(mouse_motion(Vector2(1, 1)));
	input->parse_input_event(mouse_button(MouseButton::LEFT, true));
	input->parse_input_event(mouse_motion(Vector2(2, 1)));
	EXPECT_EQ(InputTestAccess::buffered_count(input), 3u);
	input->flush_buffered_events();
	EXPECT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseMotion:32", "InputEventMouseButton:32", "InputEventMouseMotion:32" }));

	// Agile flushing alone appends without merging.
	input->set_use_accumulated_input(false);
	input->set_agile_input_event_flushing(true);
	input->parse_input_event(mouse_motion(Vector2(1, 1)));
	input->parse_input_event(mouse_motion(Vector2(2, 1)));
	EXPECT_EQ(InputTestAccess::buffered_count(input), 2u);

	// Neither: dispatched inside the call.
	input->flush_buffered_events();
	input->set_agile_input_event_flushing(false);
	DispatchRecorder::reset();
	input->parse_input_event(make_key(KEY_A));
	EXPECT_EQ(DispatchRecorder::entries.size(), 1u);
	{
		ErrorCapture capture;
		input->parse_input_event(nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Required object \"rp_event\" is null.");
	}
}

TEST(InputEvents, TouchFromMouse) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	input->set_emulate_touch_from_mouse(true);

	input->parse_input_event(mouse_button(MouseButton::LEFT, true, Vector2(4, 5)));
	ASSERT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventScreenTouch:-1", "InputEventMouseButton:32" }));
	const Ref<InputEventScreenTouch> emulated = DispatchRecorder::entries[0].event;
	EXPECT_TRUE(emulated->is_pressed());
	EXPECT_EQ(emulated->get_position(), Vector2(4, 5));

	// A drag with the left button held becomes a screen drag.
	DispatchRecorder::reset();
	input->parse_input_event(mouse_motion(Vector2(6, 5), Vector2(2, 0), int64_t(MouseButtonMask::LEFT)));
	EXPECT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventScreenDrag:-1", "InputEventMouseMotion:32" }));

	DispatchRecorder::reset();
	input->parse_input_event(mouse_button(MouseButton::RIGHT, true));
	EXPECT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseButton:32" }));

	// An emulated mouse press coming from a touch makes no touch again.
	input->set_emulate_mouse_from_touch(true);
	DispatchRecorder::reset();
	input->parse_input_event(touch(0, true, Vector2(1, 1)));
	EXPECT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseButton:-1", "InputEventScreenTouch:0" }));

	// Without a dispatch function no touch is made at all.
	input->set_event_dispatch_function(nullptr);
	DispatchRecorder::reset();
	input->parse_input_event(mouse_button(MouseButton::LEFT, true));
	EXPECT_TRUE(DispatchRecorder::entries.empty());
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
}

TEST(InputEvents, MouseFromTheFirstFingerOnly) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	input->set_emulate_mouse_from_touch(true);

	input->parse_input_event(touch(0, true, Vector2(10, 20)));
	ASSERT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseButton:-1", "InputEventScreenTouch:0" }));
	const Ref<InputEventMouseButton> press = DispatchRecorder::entries[0].event;
	EXPECT_TRUE(press->is_pressed());
	EXPECT_EQ(press->get_button_index(), MouseButton::LEFT);
	EXPECT_EQ(press->get_global_position(), Vector2(10, 20));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));

	DispatchRecorder::reset();
	input->parse_input_event(touch(1, true, Vector2(30, 30)));
	input->parse_input_event(touch(1, false, Vector2(30, 30)));
	input->parse_input_event(drag(1, Vector2(31, 30), Vector2(1, 0)));
	EXPECT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventScreenTouch:0", "InputEventScreenTouch:0", "InputEventScreenDrag:0" }));

	DispatchRecorder::reset();
	input->parse_input_event(drag(0, Vector2(12, 20), Vector2(2, 0)));
	ASSERT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseMotion:-1", "InputEventScreenDrag:0" }));
	const Ref<InputEventMouseMotion> motion = DispatchRecorder::entries[0].event;
	EXPECT_EQ(int64_t(motion->get_button_mask()), int64_t(MouseButtonMask::LEFT));
	EXPECT_EQ(motion->get_relative(), Vector2(2, 0));

	DispatchRecorder::reset();
	input->parse_input_event(touch(0, false, Vector2(12, 20)));
	ASSERT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseButton:-1", "InputEventScreenTouch:0" }));
	EXPECT_FALSE(Ref<InputEventMouseButton>(DispatchRecorder::entries[0].event)->is_pressed());
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));

	// A lifted finger's meter is gone: the same index starts from zero.
	TestOS *os = env.get_os();
	input->parse_input_event(touch(2, true, Vector2()));
	os->now += 200000;
	Ref<InputEventScreenDrag> fast = drag(2, Vector2(100, 0), Vector2(100, 0));
	input->parse_input_event(fast);
	EXPECT_NEAR(fast->get_velocity().x, 500.0f, 1e-2);
	input->parse_input_event(touch(2, false, Vector2()));
	os->now += 50000;
	Ref<InputEventScreenDrag> slow = drag(2, Vector2(101, 0), Vector2(1, 0));
	input->parse_input_event(slow);
	EXPECT_EQ(slow->get_velocity(), Vector2());

	// A touch still holding the emulated button when focus returns lets go.
	input->parse_input_event(touch(3, true, Vector2(5, 5)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->release_touch_mouse_button();
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
}

TEST(InputEvents, TheThirtyThirdEventOfAnActionIsRefused) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	InputMap *map = env.get_map();
	map->add_action("many");
	for (int i = 0; i < 33; i++) {
		map->action_add_event("many", make_key(Key(KEY_A + i)));
	}
	add_action(map, "later", make_key(Key(KEY_A + 32)));
	{
		ErrorCapture capture;
		input->parse_input_event(make_key(Key(KEY_A + 32)));
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "_parse_input_event_impl", "Condition \"event_index >= (int)MAX_EVENT\" is true.", "Input singleton does not support more than 32 events assigned to an action.");
	}
	EXPECT_TRUE(DispatchRecorder::entries.empty());
	EXPECT_FALSE(input->is_action_pressed("later"));
	// The key state was updated before the actions.
	EXPECT_TRUE(input->is_key_pressed(Key(KEY_A + 32)));

	input->parse_input_event(make_key(Key(KEY_A + 31)));
	EXPECT_TRUE(input->is_action_pressed("many"));
	EXPECT_EQ(DispatchRecorder::entries.size(), 1u);
}

TEST(InputEvents, DispatchIsUnlockedExceptUnderAJoypadReport) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	process_at_once(input);
	DispatchRecorder::check_lock = true;
	input->parse_input_event(mouse_button(MouseButton::LEFT, true));
	input->joy_connection_changed(0, true, "pad", "0123");
	input->joy_button(0, JoyButton::B, true);
	ASSERT_EQ(dispatched_kinds(), (std::vector<std::string> { "InputEventMouseButton:32", "InputEventJoypadButton:0" }));
	EXPECT_TRUE(DispatchRecorder::entries[0].lock_free);
	EXPECT_FALSE(DispatchRecorder::entries[1].lock_free);

	// Buffered joypad events are dispatched by the flush, unlocked.
	input->set_use_accumulated_input(true);
	DispatchRecorder::reset();
	DispatchRecorder::check_lock = true;
	input->joy_button(0, JoyButton::B, false);
	input->flush_buffered_events();
	ASSERT_EQ(DispatchRecorder::entries.size(), 1u);
	EXPECT_TRUE(DispatchRecorder::entries[0].lock_free);
}

} // namespace test_input
