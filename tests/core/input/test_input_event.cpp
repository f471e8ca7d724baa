#include "core/input/input_event.h"

#include "core/input/input_test_support.h"
#include "core/io/marshalls.h"
#include "core/io/resource_binary_test_support.h"
#include "core/variant/variant_parser.h"

#include <gtest/gtest.h>

namespace test_input_event {

// The outcome of one action_match call; -1 marks an out-value left untouched.
struct Match {
	bool result = false;
	int pressed = -1;
	float strength = -1;
	float raw_strength = -1;
};

Match match(const Ref<InputEvent> &p_stored, const Ref<InputEvent> &p_incoming, bool p_exact, float p_deadzone = 0.5f) {
	Match m;
	bool pressed = false;
	m.result = p_stored->action_match(p_incoming, p_exact, p_deadzone, &pressed, &m.strength, &m.raw_strength);
	m.pressed = m.strength != -1 ? int(pressed) : -1;
	return m;
}

TEST(InputEvent, FreshEventsKindsAndDevices) {
	InputEnvironment env;
	const struct {
		const char *name;
		bool abstract;
		int kind;
		bool action_type;
		int device;
	} rows[] = {
		{ "InputEvent", true, -1, false, 0 },
		{ "InputEventFromWindow", true, -1, false, 0 },
		{ "InputEventWithModifiers", true, -1, false, 0 },
		{ "InputEventKey", false, 0, true, 16 },
		{ "InputEventMouse", true, -1, false, 32 },
		{ "InputEventMouseButton", false, 1, true, 32 },
		{ "InputEventMouseMotion", false, 2, false, 32 },
		{ "InputEventJoypadMotion", false, 3, true, 0 },
		{ "InputEventJoypadButton", false, 4, true, 0 },
		{ "InputEventScreenTouch", false, 5, false, 0 },
		{ "InputEventScreenDrag", false, 6, false, 0 },
		{ "InputEventMagnifyGesture", false, 7, false, 0 },
		{ "InputEventPanGesture", false, 8, false, 0 },
		{ "InputEventMIDI", false, 9, false, 0 },
		{ "InputEventShortcut", false, 10, false, 0 },
		{ "InputEventAction", false, 11, true, 0 },
		{ "InputEventGesture", true, -1, false, 0 },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(ClassDB::is_abstract(row.name), row.abstract);
		if (row.abstract) {
			continue;
		}
		Ref<InputEvent> event(Object::cast_to<InputEvent>(ClassDB::instantiate(row.name)));
		ASSERT_TRUE(event.is_valid());
		EXPECT_EQ(event->_get_input_event_type(), row.kind);
		EXPECT_EQ(event->is_action_type(), row.action_type);
		EXPECT_EQ(event->get_device(), row.device);
		EXPECT_FALSE(event->is_echo());
	}
	EXPECT_EQ(ClassDB::get_parent_class("InputEventMagnifyGesture"), StringName("InputEventGesture"));
	EXPECT_EQ(ClassDB::get_integer_constant("InputEvent", "DEVICE_ID_MOUSE"), 32);

	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	EXPECT_EQ(magnify->get_factor(), 1.0f);
	Ref<InputEventAction> action;
	action.instantiate();
	EXPECT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);
	Ref<InputEventShortcut> shortcut_event;
	shortcut_event.instantiate();
	EXPECT_TRUE(shortcut_event->is_pressed());
}

TEST(InputEvent, PressedAndCanceledStates) {
	InputEnvironment env;
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	EXPECT_TRUE(mb->is_released());
	mb->set_pressed(true);
	EXPECT_TRUE(mb->is_pressed());
	mb->set_canceled(true);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_released());
	EXPECT_TRUE(mb->is_canceled());
}

TEST(InputEvent, BindingSettersEmitChangedAndTransientOnesDoNot) {
	InputEnvironment env;
	ChangedCounter *counter = memnew(ChangedCounter);
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	counter->watch(mb.ptr());
	mb->set_position(Vector2(1, 2));
	mb->set_factor(2);
	mb->set_pressed(true);
	EXPECT_EQ(counter->count, 0);
	mb->set_button_index(MouseButton::RIGHT);
	mb->set_device(3);
	mb->set_shift_pressed(true);
	EXPECT_EQ(counter->count, 3);
	mb.unref();
	memdelete(counter);
}

TEST(InputEventWithModifiers, AutoremapMaskAndText) {
	InputEnvironment env;
	Ref<InputEventKey> key;
	key.instantiate();
	EXPECT_EQ(key->InputEventWithModifiers::as_text(), "");
	key->set_ctrl_pressed(true);
	key->set_alt_pressed(true);
	key->set_shift_pressed(true);
	key->set_meta_pressed(true);
	EXPECT_EQ(key->InputEventWithModifiers::as_text(), "Ctrl+Alt+Shift+Windows");
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), int64_t(KEY_MASK_CTRL | KEY_MASK_ALT | KEY_MASK_SHIFT | KEY_MASK_META));

	// Turning autoremap on sets Ctrl only; off clears Ctrl and Meta.
	key->set_command_or_control_autoremap(true);
	EXPECT_TRUE(key->is_ctrl_pressed());
	EXPECT_FALSE(key->is_meta_pressed());
	key->set_alt_pressed(false);
	key->set_shift_pressed(false);
	EXPECT_EQ(int64_t(key->get_modifiers_mask()), int64_t(KEY_MASK_CTRL));
	{
		ErrorCapture capture;
		key->set_ctrl_pressed(false);
		key->set_meta_pressed(true);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "set_ctrl_pressed", "Condition \"command_or_control_autoremap\" is true.", "Command or Control autoremapping is enabled, cannot set Control directly!");
		expect_report(capture, 1, "set_meta_pressed", "Condition \"command_or_control_autoremap\" is true.", "Command or Control autoremapping is enabled, cannot set Meta directly!");
	}
	EXPECT_TRUE(key->is_ctrl_pressed());
	EXPECT_FALSE(key->is_meta_pressed());

	// With autoremap on, ctrl and meta are neither stored nor shown.
	PropertyInfo ctrl_info;
	ASSERT_TRUE(ClassDB::get_property_info("InputEventKey", "ctrl_pressed", &ctrl_info, false, key.ptr()));
	EXPECT_EQ(ctrl_info.usage & PROPERTY_USAGE_DEFAULT, 0u);
	key->set_command_or_control_autoremap(false);
	EXPECT_FALSE(key->is_ctrl_pressed());
	ASSERT_TRUE(ClassDB::get_property_info("InputEventKey", "ctrl_pressed", &ctrl_info, false, key.ptr()));
	EXPECT_EQ(ctrl_info.usage & PROPERTY_USAGE_DEFAULT, uint32_t(PROPERTY_USAGE_DEFAULT));
	PropertyInfo remap_info;
	ASSERT_TRUE(ClassDB::get_property_info("InputEventKey", "command_or_control_autoremap", &remap_info, false, key.ptr()));
	EXPECT_EQ(remap_info.usage & PROPERTY_USAGE_DEFAULT, uint32_t(PROPERTY_USAGE_EDITOR));

	// Ctrl held by hand counts as the command key on this platform.
	key->set_ctrl_pressed(true);
	EXPECT_TRUE(key->is_command_or_control_pressed());
}

TEST(InputEventKey, Texts) {
	InputEnvironment env;
	Ref<InputEventKey> key;
	key.instantiate();
	EXPECT_EQ(key->as_text(), "(unset)");
	EXPECT_EQ(key->to_string(), "InputEventKey: keycode=(unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false");
	EXPECT_EQ(key->as_text_keycode(), "(unset)");

	key->set_physical_keycode(KEY_A);
	EXPECT_EQ(key->as_text(), "A - Physical");
	key->set_ctrl_pressed(true);
	EXPECT_EQ(key->as_text(), "Ctrl+A - Physical");
	EXPECT_EQ(key->as_text_physical_keycode(), "Ctrl+A");
	key->set_location(KeyLocation::RIGHT);
	key->set_pressed(true);
	EXPECT_EQ(key->to_string(), "InputEventKey: keycode=65 (A), mods=Ctrl, physical=true, location=right, pressed=true, echo=false");

	Ref<InputEventKey> escape;
	escape.instantiate();
	escape->set_physical_keycode(KEY_ESCAPE);
	EXPECT_EQ(escape->as_text(), "Escape");

	// A label alone is written with " - Unicode"; a character alone shows its
	// code point in the debugging text.
	Ref<InputEventKey> label;
	label.instantiate();
	label->set_key_label(KEY_Q);
	EXPECT_EQ(label->as_text(), "Q - Unicode");
	label->set_unicode(0xe9);
	EXPECT_EQ(label->to_string(), String::from_utf8("InputEventKey: keycode=U+e9 (\u00e9), mods=none, physical=false, location=unspecified, pressed=false, echo=false"));
	EXPECT_EQ(label->as_text_location(), "");
}

TEST(InputEventKey, MatchingRules) {
	InputEnvironment env;
	Ref<InputEventKey> stored = make_key(KEY_A);
	stored->set_ctrl_pressed(true);

	Ref<InputEventKey> ctrl_shift_a = make_key(KEY_A);
	ctrl_shift_a->set_ctrl_pressed(true);
	ctrl_shift_a->set_shift_pressed(true);
	Ref<InputEventKey> released_a = make_key(KEY_A, false);
	Ref<InputEventKey> pressed_plain_a = make_key(KEY_A);
	Ref<InputEventKey> ctrl_b = make_key(KEY_B);
	ctrl_b->set_ctrl_pressed(true);
	Ref<InputEventJoypadButton> button;
	button.instantiate();

	const struct {
		const char *what;
		Ref<InputEvent> incoming;
		bool exact;
		bool result;
		int pressed;
		float strength;
	} rows[] = {
		{ "extra modifier", ctrl_shift_a, false, true, 1, 1.0f },
		{ "extra modifier, exact", ctrl_shift_a, true, false, -1, -1.0f },
		{ "released without modifiers", released_a, false, true, 0, 0.0f },
		{ "released without modifiers, exact", released_a, true, false, -1, -1.0f },
		{ "pressed without the modifier", pressed_plain_a, false, false, -1, -1.0f },
		{ "another key", ctrl_b, false, false, -1, -1.0f },
		{ "another class", button, false, false, -1, -1.0f },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		const Match m = match(stored, row.incoming, row.exact);
		EXPECT_EQ(m.result, row.result);
		EXPECT_EQ(m.pressed, row.pressed);
		EXPECT_EQ(m.strength, row.strength);
		EXPECT_EQ(m.raw_strength, row.strength);
	}
	EXPECT_TRUE(stored->is_match(ctrl_shift_a, false));
	EXPECT_FALSE(stored->is_match(ctrl_shift_a, true));
	EXPECT_FALSE(stored->is_match(Ref<InputEvent>(), false));

	// A physical binding compares the location only when it has one.
	Ref<InputEventKey> left_shift;
	left_shift.instantiate();
	left_shift->set_physical_keycode(KEY_SHIFT);
	left_shift->set_location(KeyLocation::LEFT);
	Ref<InputEventKey> right_shift;
	right_shift.instantiate();
	right_shift->set_physical_keycode(KEY_SHIFT);
	right_shift->set_location(KeyLocation::RIGHT);
	right_shift->set_pressed(true);
	EXPECT_FALSE(left_shift->action_match(right_shift, false, 0.5f, nullptr, nullptr, nullptr));
	left_shift->set_location(KeyLocation::UNSPECIFIED);
	EXPECT_TRUE(left_shift->action_match(right_shift, false, 0.5f, nullptr, nullptr, nullptr));

	// A label binding matches by label only.
	Ref<InputEventKey> by_label;
	by_label.instantiate();
	by_label->set_key_label(KEY_Z);
	Ref<InputEventKey> labelled = make_key(KEY_Y);
	labelled->set_key_label(KEY_Z);
	EXPECT_TRUE(by_label->is_match(labelled));

	// A binding with no code matches nothing, not even its twin.
	Ref<InputEventKey> unset_a;
	unset_a.instantiate();
	Ref<InputEventKey> unset_b;
	unset_b.instantiate();
	EXPECT_FALSE(unset_a->is_match(unset_b, false));
	EXPECT_FALSE(unset_a->action_match(unset_b, false, 0.5f, nullptr, nullptr, nullptr));
}

TEST(InputEventKey, CreateReference) {
	InputEnvironment env;
	Ref<InputEventKey> key = InputEventKey::create_reference(KEY_MASK_CMD_OR_CTRL | KEY_A);
	EXPECT_EQ(key->get_keycode(), KEY_A);
	EXPECT_EQ(key->get_unicode(), U'A');
	EXPECT_TRUE(key->is_command_or_control_autoremap());
	EXPECT_TRUE(key->is_ctrl_pressed());
	EXPECT_FALSE(key->is_meta_pressed());
	EXPECT_EQ(key->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	{
		ErrorCapture capture;
		Ref<InputEventKey> warned = InputEventKey::create_reference(Key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | KEY_A));
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "create_reference", "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!", "", REPORT_WARNING);
		EXPECT_TRUE(warned->is_ctrl_pressed());
		EXPECT_EQ(int64_t(warned->get_modifiers_mask()), int64_t(KEY_MASK_CTRL));
	}
	Ref<InputEventKey> special = InputEventKey::create_reference(Key(KEY_MASK_SHIFT | KEY_MASK_ALT | KEY_ESCAPE), true);
	EXPECT_EQ(special->get_physical_keycode(), KEY_ESCAPE);
	EXPECT_EQ(special->get_keycode(), KEY_NONE);
	EXPECT_EQ(special->get_unicode(), char32_t(0));
	EXPECT_EQ(special->get_physical_keycode_with_modifiers(), Key(KEY_MASK_SHIFT | KEY_MASK_ALT | KEY_ESCAPE));
	Ref<InputEventKey> meta = InputEventKey::create_reference(KEY_MASK_META | KEY_W);
	EXPECT_TRUE(meta->is_meta_pressed());
	EXPECT_EQ(meta->as_text(), "Windows+W");
}

TEST(InputEventMouse, TextsAndMatching) {
	InputEnvironment env;
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MouseButton(10));
	EXPECT_EQ(mb->as_text(), "Button #10");
	EXPECT_EQ(mb->to_string(), "InputEventMouseButton: button_index=10, mods=none, pressed=false, canceled=false, position=((0.0, 0.0)), button_mask=0, double_click=false");
	mb->set_button_index(MouseButton::LEFT);
	mb->set_double_click(true);
	mb->set_ctrl_pressed(true);
	EXPECT_EQ(mb->as_text(), "Ctrl+Left Mouse Button (Double Click)");
	mb->set_position(Vector2(10, 5));
	EXPECT_EQ(mb->to_string(), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=Ctrl, pressed=false, canceled=false, position=((10.0, 5.0)), button_mask=0, double_click=true");

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_button_mask(BitField<MouseButtonMask>(7));
	EXPECT_EQ(mm->to_string(), "InputEventMouseMotion: button_mask=7 (Left Mouse Button) (Middle Mouse Button) (Right Mouse Button), position=((0.0, 0.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(false)");
	EXPECT_EQ(mm->as_text(), "Mouse motion at position ((0.0, 0.0)) with velocity ((0.0, 0.0))");

	// Right button with Shift as the binding.
	Ref<InputEventMouseButton> stored;
	stored.instantiate();
	stored->set_button_index(MouseButton::RIGHT);
	stored->set_shift_pressed(true);
	Ref<InputEventMouseButton> incoming;
	incoming.instantiate();
	incoming->set_button_index(MouseButton::RIGHT);
	incoming->set_pressed(true);
	incoming->set_shift_pressed(true);
	incoming->set_ctrl_pressed(true);
	Match m = match(stored, incoming, false);
	EXPECT_TRUE(m.result);
	EXPECT_EQ(m.strength, 1.0f);
	EXPECT_FALSE(match(stored, incoming, true).result);
	Ref<InputEventMouseButton> released;
	released.instantiate();
	released->set_button_index(MouseButton::RIGHT);
	m = match(stored, released, false);
	EXPECT_TRUE(m.result);
	EXPECT_EQ(m.pressed, 0);
	EXPECT_EQ(m.strength, 0.0f);
	EXPECT_FALSE(mm->is_match(mm));
}

TEST(InputEventMouse, AccumulateAndTransform) {
	InputEnvironment env;
	Ref<InputEventMouseMotion> older;
	older.instantiate();
	older->set_relative(Vector2(1, 2));
	older->set_pressure(0.25f);
	Ref<InputEventMouseMotion> newer;
	newer.instantiate();
	newer->set_relative(Vector2(3, 4));
	newer->set_position(Vector2(7, 8));
	newer->set_pressure(0.75f);
	EXPECT_TRUE(older->accumulate(newer));
	EXPECT_EQ(older->get_relative(), Vector2(4, 6));
	EXPECT_EQ(older->get_position(), Vector2(7, 8));
	EXPECT_EQ(older->get_pressure(), 0.25f);

	Ref<InputEventMouseMotion> other_mask;
	other_mask.instantiate();
	other_mask->set_button_mask(BitField<MouseButtonMask>(MouseButtonMask::LEFT));
	other_mask->set_relative(Vector2(100, 100));
	EXPECT_FALSE(older->accumulate(other_mask));
	EXPECT_EQ(older->get_relative(), Vector2(4, 6));
	EXPECT_FALSE(older->accumulate(Ref<InputEvent>()));

	// Scale 2, local offset (1, 1).
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(Vector2(1, 1));
	motion->set_relative(Vector2(1, 1));
	motion->set_global_position(Vector2(9, 9));
	motion->set_screen_relative(Vector2(3, 3));
	motion->set_alt_pressed(true);
	motion->set_meta("tag", 5);
	const Transform2D scale(2, 0, 0, 2, 0, 0);
	Ref<InputEventMouseMotion> moved = motion->xformed_by(scale, Vector2(1, 1));
	ASSERT_TRUE(moved.is_valid());
	EXPECT_NE(moved, motion);
	EXPECT_EQ(moved->get_position(), Vector2(4, 4));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 2));
	EXPECT_EQ(moved->get_global_position(), Vector2(9, 9));
	EXPECT_EQ(moved->get_screen_relative(), Vector2(3, 3));
	EXPECT_TRUE(moved->is_alt_pressed());
	EXPECT_EQ(int(moved->get_meta("tag")), 5);
	EXPECT_EQ(motion->get_position(), Vector2(1, 1));

	// The origin moves positions but not motion vectors.
	const Transform2D shifted(2, 0, 0, 2, 10, 20);
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_position(Vector2(1, 1));
	mb->set_button_index(MouseButton::MIDDLE);
	Ref<InputEventMouseButton> mb_moved = mb->xformed_by(shifted);
	EXPECT_EQ(mb_moved->get_position(), Vector2(12, 22));
	EXPECT_EQ(mb_moved->get_button_index(), MouseButton::MIDDLE);
}

TEST(InputEventJoypad, MotionMatchingWithDeadzone) {
	InputEnvironment env;
	Ref<InputEventJoypadMotion> stored = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, -1.0f, -1);
	EXPECT_TRUE(stored->is_pressed());
	const auto incoming = [](float p_value) {
		return InputEventJoypadMotion::create_reference(JoyAxis::LEFT_X, p_value, 0);
	};
	const struct {
		float value;
		bool exact;
		float deadzone;
		bool result;
		int pressed;
		float strength;
		float raw;
	} rows[] = {
		{ -0.6f, false, 0.2f, true, 1, 0.5f, 0.6f },
		{ -0.1f, false, 0.2f, true, 0, 0.0f, 0.1f },
		{ 0.6f, false, 0.2f, true, 0, 0.0f, 0.0f },
		{ 0.6f, true, 0.2f, false, -1, -1.0f, -1.0f },
		// 0 counts as positive for exact matching, as the bound direction otherwise.
		{ 0.0f, true, 0.2f, false, -1, -1.0f, -1.0f },
		{ 0.0f, false, 0.2f, true, 0, 0.0f, 0.0f },
		{ -1.0f, false, 1.0f, true, 1, 1.0f, 1.0f },
		{ -0.99f, false, 1.0f, true, 0, 0.0f, 0.99f },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << row.value << (row.exact ? " exact" : "") << " deadzone " << row.deadzone);
		const Match m = match(stored, incoming(row.value), row.exact, row.deadzone);
		EXPECT_EQ(m.result, row.result);
		EXPECT_EQ(m.pressed, row.pressed);
		EXPECT_NEAR(m.strength, row.strength, 1e-6);
		EXPECT_NEAR(m.raw_strength, row.raw, 1e-6);
	}
	Ref<InputEventJoypadMotion> other_axis = InputEventJoypadMotion::create_reference(JoyAxis::LEFT_Y, -1.0f, 0);
	EXPECT_FALSE(stored->action_match(other_axis, false, 0.2f, nullptr, nullptr, nullptr));
	EXPECT_TRUE(stored->is_match(incoming(-0.3f), true));
	EXPECT_FALSE(stored->is_match(incoming(0.3f), true));
	EXPECT_TRUE(stored->is_match(incoming(0.3f), false));

	Ref<InputEventJoypadMotion> motion;
	motion.instantiate();
	motion->set_axis_value(-0.5f);
	EXPECT_TRUE(motion->is_pressed());
	motion->set_axis_value(0.49f);
	EXPECT_FALSE(motion->is_pressed());
	{
		ErrorCapture capture;
		motion->set_axis(JoyAxis(11));
		expect_report(capture, 0, "set_axis", "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.", "");
	}
	EXPECT_EQ(motion->get_axis(), JoyAxis::LEFT_X);
	motion->set_axis(JoyAxis::MAX);
	EXPECT_EQ(motion->as_text(), "Joypad Motion on Axis 10 (Unknown Joypad Axis) with Value 0.49");
	motion->set_axis(JoyAxis::TRIGGER_LEFT);
	EXPECT_EQ(motion->as_text(), "Joypad Motion on Axis 4 (Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT) with Value 0.49");
	EXPECT_EQ(motion->to_string(), "InputEventJoypadMotion: axis=4, axis_value=0.49");
	motion->set_axis(JoyAxis::INVALID);
	EXPECT_EQ(motion->as_text(), "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value 0.49");
}

TEST(InputEventJoypad, ButtonsTextsAndMatching) {
	InputEnvironment env;
	Ref<InputEventJoypadButton> button;
	button.instantiate();
	EXPECT_EQ(button->as_text(), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)");
	button->set_button_index(JoyButton(22));
	EXPECT_EQ(button->as_text(), "Joypad Button 22");
	button->set_pressure(0.5f);
	EXPECT_EQ(button->as_text(), "Joypad Button 22, Pressure: 0.5");
	button->set_pressed(true);
	EXPECT_EQ(button->to_string(), "InputEventJoypadButton: button_index=22, pressed=true, pressure=0.50");

	Ref<InputEventJoypadButton> stored = InputEventJoypadButton::create_reference(JoyButton(22), -1);
	const Match m = match(stored, button, true);
	EXPECT_TRUE(m.result);
	EXPECT_EQ(m.pressed, 1);
	EXPECT_EQ(m.strength, 1.0f); // The pressure does not count.

	// Events without coordinates stay themselves under a transform.
	EXPECT_EQ(button->xformed_by(Transform2D(2, 0, 0, 2, 5, 5)), button);
	EXPECT_FALSE(button->accumulate(stored));
}

TEST(InputEventTouch, TextsAccumulateAndTransforms) {
	InputEnvironment env;
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_pressed(true);
	touch->set_canceled(true);
	touch->set_position(Vector2(10, 5));
	EXPECT_EQ(touch->as_text(), "Screen canceled at ((10.0, 5.0)) with 0 touch points");
	EXPECT_EQ(touch->to_string(), "InputEventScreenTouch: index=0, pressed=true, canceled=true, position=((10.0, 5.0)), double_tap=false");

	Ref<InputEventScreenDrag> first;
	first.instantiate();
	first->set_relative(Vector2(1, 0));
	Ref<InputEventScreenDrag> second;
	second.instantiate();
	second->set_relative(Vector2(2, 0));
	second->set_position(Vector2(5, 6));
	second->set_velocity(Vector2(7, 8));
	Ref<InputEventScreenDrag> other_finger;
	other_finger.instantiate();
	other_finger->set_index(1);
	EXPECT_FALSE(first->accumulate(other_finger));
	EXPECT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(3, 0));
	EXPECT_EQ(first->get_position(), Vector2(5, 6));
	EXPECT_EQ(first->get_velocity(), Vector2(7, 8));
	EXPECT_FALSE(touch->accumulate(touch));

	const Transform2D xform(2, 0, 0, 2, 10, 10);
	Ref<InputEventScreenDrag> drag = first->xformed_by(xform);
	EXPECT_EQ(drag->get_relative(), Vector2(6, 0));
	EXPECT_EQ(drag->get_velocity(), Vector2(14, 16));
	EXPECT_EQ(drag->get_position(), Vector2(20, 22));

	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	pan->set_position(Vector2(1, 2));
	pan->set_delta(Vector2(3, 4));
	Ref<InputEventPanGesture> panned = pan->xformed_by(Transform2D(2, 0, 0, 2, 0, 0), Vector2(1, 1));
	EXPECT_EQ(panned->get_position(), Vector2(4, 6));
	EXPECT_EQ(panned->get_delta(), Vector2(3, 4));
	EXPECT_EQ(pan->to_string(), "InputEventPanGesture: delta=((3.0, 4.0)), position=((1.0, 2.0))");

	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	magnify->set_factor(1.5f);
	EXPECT_EQ(magnify->as_text(), "Magnify Gesture at ((0.0, 0.0)) with factor 1.5");
	EXPECT_EQ(magnify->to_string(), "InputEventMagnifyGesture: factor=1.50, position=((0.0, 0.0))");
	EXPECT_FALSE(magnify->is_match(magnify));
}

TEST(InputEventMIDI, DebuggingTexts) {
	InputEnvironment env;
	Ref<InputEventMIDI> midi;
	midi.instantiate();
	midi->set_message(MIDIMessage::NOTE_ON);
	midi->set_pitch(60);
	midi->set_velocity(100);
	EXPECT_EQ(midi->to_string(), "InputEventMIDI: Note On: channel=0, pitch=60, velocity=100");
	EXPECT_EQ(midi->as_text(), "MIDI Input on Channel=0 Message=9");
	midi->set_message(MIDIMessage::PROGRAM_CHANGE);
	midi->set_instrument(7);
	EXPECT_EQ(midi->to_string(), "InputEventMIDI: channel=0, message=12, pitch=60, velocity=100, pressure=0, controller_number=0, controller_value=0, instrument=7");
	EXPECT_EQ(midi->xformed_by(Transform2D()), midi);
}

TEST(InputEventShortcut, TextsWithAndWithoutShortcut) {
	InputEnvironment env;
	Ref<InputEventShortcut> event;
	event.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(event->as_text(), "None");
		EXPECT_EQ(event->to_string(), "None");
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "as_text", "Condition \"shortcut.is_null()\" is true. Returning: \"None\"", "");
		expect_report(capture, 1, "_to_string", "Condition \"shortcut.is_null()\" is true. Returning: \"None\"", "");
	}
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array events;
	events.push_back(make_key(KEY_F));
	shortcut->set_events(events);
	event->set_shortcut(shortcut);
	EXPECT_EQ(event->as_text(), "Input Event with Shortcut=F");
	EXPECT_EQ(event->to_string(), "InputEventShortcut: shortcut=F");
}

TEST(InputEventAction, StrengthAndMatching) {
	InputEnvironment env;
	Ref<InputEventAction> action;
	action.instantiate();
	action->set_strength(1.5f);
	EXPECT_EQ(action->get_strength(), 1.0f);
	action->set_strength(-0.2f);
	EXPECT_EQ(action->get_strength(), 0.0f);

	Ref<InputEventAction> stored;
	stored.instantiate();
	stored->set_action("ui_accept");
	Ref<InputEventAction> incoming;
	incoming.instantiate();
	incoming->set_action("ui_accept");
	incoming->set_pressed(true);
	incoming->set_strength(0.3f);
	const Match m = match(stored, incoming, false);
	EXPECT_TRUE(m.result);
	EXPECT_EQ(m.strength, 1.0f);
	EXPECT_TRUE(stored->matches_action_name("ui_accept"));
	EXPECT_EQ(incoming->to_string(), "InputEventAction: action=\"ui_accept\", pressed=true");

	// An action event matches another by name through the input map.
	env.get_map()->add_action("ui_accept");
	EXPECT_TRUE(stored->is_match(incoming));
	EXPECT_FALSE(stored->is_match(Ref<InputEvent>()));
	EXPECT_EQ(stored->as_text(), "");
	env.get_map()->action_add_event("ui_accept", make_key(KEY_ENTER));
	EXPECT_EQ(stored->as_text(), "Enter");
	{
		ErrorCapture capture;
		stored->set_action("ui_missing");
		EXPECT_FALSE(stored->is_match(incoming));
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(stored->as_text(), "");
}

TEST(InputEvent, ActionQueriesAskTheInputMap) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("jump");
	map->action_add_event("jump", make_key(KEY_SPACE));
	Ref<InputEventKey> echo = make_key(KEY_SPACE);
	echo->set_echo(true);
	EXPECT_TRUE(echo->is_action("jump"));
	EXPECT_FALSE(echo->is_action_pressed("jump"));
	EXPECT_TRUE(echo->is_action_pressed("jump", true));
	EXPECT_FALSE(echo->is_action_released("jump"));
	EXPECT_EQ(echo->get_action_strength("jump"), 1.0f);
	EXPECT_EQ(echo->get_action_raw_strength("jump"), 1.0f);
	Ref<InputEventKey> up = make_key(KEY_SPACE, false);
	EXPECT_TRUE(up->is_action_released("jump"));
	EXPECT_EQ(up->get_action_strength("jump"), 0.0f);
	{
		ErrorCapture capture;
		EXPECT_FALSE(up->is_action("jumpp"));
		EXPECT_EQ(up->get_action_strength("jumpp"), 0.0f);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "event_get_action_status", "Condition \"!E\" is true. Returning: false", "The InputMap action \"jumpp\" doesn't exist. Did you mean \"jump\"?");
	}
}

// One event of every class with its fields away from the defaults.
Vector<Ref<InputEvent>> sample_events() {
	Vector<Ref<InputEvent>> events;
	Ref<InputEventKey> key = InputEventKey::create_reference(Key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_A));
	key->set_physical_keycode(KEY_B);
	key->set_key_label(KEY_C);
	key->set_location(KeyLocation::LEFT);
	key->set_echo(true);
	key->set_pressed(true);
	key->set_window_id(3);
	events.push_back(key);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MouseButton::WHEEL_UP);
	mb->set_factor(0.5f);
	mb->set_pressed(true);
	mb->set_canceled(true);
	mb->set_double_click(true);
	mb->set_position(Vector2(1.5, 2));
	mb->set_global_position(Vector2(3, 4));
	mb->set_button_mask(BitField<MouseButtonMask>(int64_t(MouseButtonMask::MB_XBUTTON2)));
	mb->set_meta_pressed(true);
	events.push_back(mb);

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_tilt(Vector2(0.25, -0.5));
	mm->set_pressure(0.75f);
	mm->set_pen_inverted(true);
	mm->set_relative(Vector2(1, 2));
	mm->set_screen_relative(Vector2(3, 4));
	mm->set_velocity(Vector2(5, 6));
	mm->set_screen_velocity(Vector2(7, 8));
	events.push_back(mm);

	events.push_back(InputEventJoypadMotion::create_reference(JoyAxis::RIGHT_Y, -0.75f, 2));
	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::PADDLE3, -1);
	jb->set_pressure(0.5f);
	jb->set_pressed(true);
	events.push_back(jb);

	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_index(2);
	touch->set_position(Vector2(9, 8));
	touch->set_pressed(true);
	touch->set_double_tap(true);
	events.push_back(touch);

	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_index(1);
	drag->set_relative(Vector2(-1, 1));
	drag->set_velocity(Vector2(4, 4));
	drag->set_pressure(0.5f);
	drag->set_pen_inverted(true);
	events.push_back(drag);

	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	magnify->set_factor(2.5f);
	magnify->set_alt_pressed(true);
	events.push_back(magnify);

	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	pan->set_delta(Vector2(0.5, -0.5));
	pan->set_position(Vector2(1, 1));
	events.push_back(pan);

	Ref<InputEventMIDI> midi;
	midi.instantiate();
	midi->set_channel(3);
	midi->set_message(MIDIMessage::CONTROL_CHANGE);
	midi->set_pitch(1);
	midi->set_velocity(2);
	midi->set_instrument(4);
	midi->set_pressure(5);
	midi->set_controller_number(6);
	midi->set_controller_value(7);
	midi->set_device(1);
	events.push_back(midi);

	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array shortcut_events;
	shortcut_events.push_back(make_key(KEY_F5));
	shortcut->set_events(shortcut_events);
	Ref<InputEventShortcut> shortcut_event;
	shortcut_event.instantiate();
	shortcut_event->set_shortcut(shortcut);
	events.push_back(shortcut_event);

	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action("ui_cancel");
	action->set_pressed(true);
	action->set_strength(0.25f);
	action->set_event_index(4);
	events.push_back(action);
	return events;
}

TEST(InputEventStorage, EveryClassRoundTripsThroughTheTextSyntax) {
	InputEnvironment env;
	for (const Ref<InputEvent> &event : sample_events()) {
		SCOPED_TRACE(event->get_class().utf8().get_data());
		String text;
		ASSERT_EQ(VariantWriter::write_to_string(Variant(event), text), OK);
		VariantParser::StreamString stream(text);
		Variant back;
		String error;
		int line = 0;
		ASSERT_EQ(VariantParser::parse(&stream, back, error, line), OK) << error.utf8().get_data();
		EXPECT_TRUE(same_stored_values(Variant(event), back)) << text.utf8().get_data();
		EXPECT_NE(back.get_validated_object(), event.ptr());
	}
}

TEST(InputEventStorage, EveryClassRoundTripsThroughTheBinaryEncoding) {
	InputEnvironment env;
	for (const Ref<InputEvent> &event : sample_events()) {
		SCOPED_TRACE(event->get_class().utf8().get_data());
		int length = 0;
		ASSERT_EQ(encode_variant(Variant(event), nullptr, length, true), OK);
		Vector<uint8_t> bytes;
		bytes.resize(length);
		ASSERT_EQ(encode_variant(Variant(event), bytes.ptrw(), length, true), OK);
		Variant back;
		int used = 0;
		ASSERT_EQ(decode_variant(back, bytes.ptr(), bytes.size(), &used, true), OK);
		EXPECT_EQ(used, bytes.size());
		EXPECT_TRUE(same_stored_values(Variant(event), back));
	}
}

// Events stored in binary resource files: each as the main resource of a file
// of its own, and all of them as sub-resources of one resource (the shortcut
// event's shortcut and its events one and two levels down), in both byte
// orders and compressed.
TEST(InputEventStorage, EveryClassRoundTripsThroughBinaryResourceFiles) {
	BinaryEnvironment env;
	register_input_classes();
	InputMap *map = memnew(InputMap);
	{
		const Vector<Ref<InputEvent>> events = sample_events();
		for (int i = 0; i < events.size(); i++) {
			SCOPED_TRACE(events[i]->get_class().utf8().get_data());
			const String path = "res://event_" + itos(i) + ".res";
			ASSERT_EQ(ResourceSaver::save(events[i], path), OK);
			Ref<Resource> back = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
			ASSERT_TRUE(back.is_valid());
			EXPECT_NE(back.ptr(), events[i].ptr());
			EXPECT_TRUE(same_stored_values(Variant(events[i]), Variant(back)));
		}

		Array all;
		for (const Ref<InputEvent> &event : events) {
			all.push_back(event);
		}
		Ref<TestResource> holder;
		holder.instantiate();
		holder->set_value(all);
		holder->set_next(events[0]);
		for (uint32_t flags : { uint32_t(ResourceSaver::FLAG_NONE), uint32_t(ResourceSaver::FLAG_SAVE_BIG_ENDIAN | ResourceSaver::FLAG_COMPRESS) }) {
			SCOPED_TRACE(flags);
			ASSERT_EQ(ResourceSaver::save(holder, "res://events.res", flags), OK);
			Ref<TestResource> back = ResourceLoader::load("res://events.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
			ASSERT_TRUE(back.is_valid());
			EXPECT_TRUE(same_stored_values(holder->get_value(), back->get_value()));
			// One event held twice is stored once and comes back as one object.
			const Array events_back = back->get_value();
			ASSERT_EQ(events_back.size(), events.size());
			EXPECT_EQ(Object::cast_to<Resource>(events_back[0]), back->get_next().ptr());
		}
	}
	memdelete(map);
}

} // namespace test_input_event
