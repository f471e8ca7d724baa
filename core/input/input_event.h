#pragma once

// Input events: small resources that each describe one thing a user did (a
// key, a mouse button or motion, a joypad button or axis, a touch, a drag, a
// gesture, a MIDI message, a shortcut or a named action).
//
// The platform layer makes them and hands them to the input singleton; the
// input map keeps events as the bindings of its actions and asks a stored
// event whether an incoming one triggers it (`action_match`); shortcuts keep
// events too and compare them with `is_match`. Setters that change what an
// event means as a binding emit "changed"; setters of transient values
// (positions, velocities, pressures, factors) do not.
//
// Every class gives a text for people (`as_text`, translated where it holds
// words) and a debugging text (`_to_string`, never translated).
//
// Events hold no locks; one thread builds an event and hands it over by
// reference.

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"

class Shortcut;

class InputEvent : public Resource {
	QNCLASS(InputEvent, Resource);

	int32_t device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();
	// Writes the given out-values of a button-like match: the pressed state,
	// and strengths of 1 when pressed, else 0.
	static void _write_button_match(bool p_pressed, bool *r_pressed, float *r_strength, float *r_raw_strength);

public:
	// Events the input singleton makes (touch from mouse, mouse from touch).
	static constexpr int32_t DEVICE_ID_EMULATION = -1;
	static constexpr int32_t DEVICE_ID_KEYBOARD = 16;
	static constexpr int32_t DEVICE_ID_MOUSE = 32;

	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }

	// The action queries ask the input map with this event.
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const { return canceled; }
	bool is_pressed() const { return pressed && !canceled; }
	bool is_released() const { return !pressed && !canceled; }

	virtual bool is_echo() const { return false; }
	virtual String as_text() const { return String(); }
	// The event in another 2-D space: positions go through the whole
	// transform after adding the local offset, motion vectors through its
	// basis. Events without coordinates answer themselves.
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Called on a stored binding with an incoming event: whether the event
	// triggers the binding. On a match the out-values that are given get the
	// pressed state and the strengths (0 to 1); otherwise none is written.
	virtual bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const { return false; }
	// Whether the two events denote the same binding.
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const { return false; }
	virtual bool is_action_type() const { return false; }
	// Folds a newer buffered event into this one; true when it did.
	virtual bool accumulate(const Ref<InputEvent> &p_event) { return false; }
	// The event's kind: key 0, mouse button 1, mouse motion 2, joypad
	// motion 3, joypad button 4, screen touch 5, screen drag 6, magnify 7,
	// pan 8, MIDI 9, shortcut 10, action 11; -1 for the abstract layers.
	virtual int32_t _get_input_event_type() const { return -1; }
};

class InputEventFromWindow : public InputEvent {
	QNCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const { return window_id; }
};

class InputEventWithModifiers : public InputEventFromWindow {
	QNCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;
	String _to_string() override { return as_text(); }
	// The modifier rule of key and mouse-button bindings, this being the
	// binding: a pressed event holds every modifier of the binding (and maybe
	// more); exact matching wants the same modifiers.
	bool _modifiers_match(const InputEventWithModifiers *p_event, bool p_exact_match) const;

public:
	// Whether the platform's command key is Meta (else Ctrl).
	static bool is_meta_command_key();

	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const { return command_or_control_autoremap; }
	bool is_command_or_control_pressed() const;

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const { return meta_pressed; }

	// Copies alt, shift, ctrl and meta (not the autoremap flag).
	void copy_modifiers_from(const InputEventWithModifiers *p_other);
	BitField<KeyModifierMask> get_modifiers_mask() const;

	// The held modifiers' key names (Ctrl, Alt, Shift, Meta), joined by "+".
	String as_text() const override;
};

class InputEventKey : public InputEventWithModifiers {
	QNCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = KEY_NONE;
	Key physical_keycode = KEY_NONE;
	Key key_label = KEY_NONE;
	char32_t unicode = 0;
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

	// Whether the codes this stored event binds by match the other's.
	bool _codes_match(const InputEventKey *p_other) const;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_key_label);
	Key get_key_label() const { return key_label; }
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const { return unicode; }
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const { return location; }
	void set_echo(bool p_enable);
	bool is_echo() const override { return echo; }

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;

	String as_text() const override;
	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	int32_t _get_input_event_type() const override { return 0; }

	// A key binding from a key code with modifier bits, by key code or by
	// physical key.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);

	InputEventKey();
};

class InputEventMouse : public InputEventWithModifiers {
	QNCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask;
	Vector2 position;
	Vector2 global_position;

protected:
	static void _bind_methods();

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const { return button_mask; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	Vector2 get_position() const { return position; }
	void set_global_position(const Vector2 &p_global_pos) { global_position = p_global_pos; }
	Vector2 get_global_position() const { return global_position; }

	InputEventMouse();
};

class InputEventMouseButton : public InputEventMouse {
	QNCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1;
	MouseButton button_index = MouseButton::NONE;
	bool double_click = false;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_click(bool p_double_click) { double_click = p_double_click; }
	bool is_double_click() const { return double_click; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 1; }
};

class InputEventMouseMotion : public InputEventMouse {
	QNCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	bool pen_inverted = false;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	int32_t _get_input_event_type() const override { return 2; }
};

class InputEventJoypadMotion : public InputEvent {
	QNCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JoyAxis::LEFT_X;
	float axis_value = 0;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const { return axis; }
	// Also presses the event when |value| >= 0.5.
	void set_axis_value(float p_value);
	float get_axis_value() const { return axis_value; }

	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 3; }

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int32_t p_device);
};

class InputEventJoypadButton : public InputEvent {
	QNCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JoyButton::A;
	float pressure = 0;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const { return button_index; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }

	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 4; }

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int32_t p_device);
};

class InputEventScreenTouch : public InputEventFromWindow {
	QNCLASS(InputEventScreenTouch, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_tap(bool p_double_tap) { double_tap = p_double_tap; }
	bool is_double_tap() const { return double_tap; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 5; }
};

class InputEventScreenDrag : public InputEventFromWindow {
	QNCLASS(InputEventScreenDrag, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 tilt;
	float pressure = 0;
	bool pen_inverted = false;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	int32_t _get_input_event_type() const override { return 6; }
};

class InputEventGesture : public InputEventWithModifiers {
	QNCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
};

class InputEventMagnifyGesture : public InputEventGesture {
	QNCLASS(InputEventMagnifyGesture, InputEventGesture);

	real_t factor = 1.0;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_factor(real_t p_factor) { factor = p_factor; }
	real_t get_factor() const { return factor; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 7; }
};

class InputEventPanGesture : public InputEventGesture {
	QNCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_delta(const Vector2 &p_delta) { delta = p_delta; }
	Vector2 get_delta() const { return delta; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 8; }
};

class InputEventMIDI : public InputEvent {
	QNCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_number) { controller_number = p_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_value) { controller_value = p_value; }
	int32_t get_controller_value() const { return controller_value; }

	String as_text() const override;
	int32_t _get_input_event_type() const override { return 9; }
};

class InputEventShortcut : public InputEvent {
	QNCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut() const;

	String as_text() const override;
	int32_t _get_input_event_type() const override { return 10; }

	InputEventShortcut();
	~InputEventShortcut();
};

class InputEventAction : public InputEvent {
	QNCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int32_t event_index = -1;

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	// Kept within 0 to 1.
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }

	virtual bool matches_action_name(const StringName &p_action_name) const { return action == p_action_name; }

	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	String as_text() const override;
	int32_t _get_input_event_type() const override { return 11; }
};
