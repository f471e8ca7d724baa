#pragma once

// Input: the process-wide input state. It keeps which keys, mouse buttons and
// joypad buttons are held, the last value of every joypad axis, the mouse
// position and velocity, the device sensors and, for every input-map action,
// whether it is pressed, how strongly and in which frames it was last pressed
// and released.
//
// Events enter through `parse_input_event`. With accumulated input on (the
// default) they are buffered, a new event merging into the last buffered one
// when the event family allows it, and processed by `flush_buffered_events`;
// otherwise they are processed at once. Processing updates the state and the
// actions, makes emulated touch or mouse events when asked to, and hands the
// event to the dispatch function that the display server installs.
//
// Joypad drivers report connections and raw buttons, axes, hats and motion
// samples (`joy_connection_changed`, `joy_button`, ...); raw inputs go
// through the joypad's controller mapping, from a database filled from the
// built-in texts and "SDL_GAMECONTROLLERCONFIG", into standard joypad events.
//
// One recursive lock guards the key, button, joypad and sensor state and the
// event buffer; dispatch runs with one level of it released. Action queries,
// `action_press` and `action_release` take no lock.

#include "core/base/mutex.h"
#include "core/input/input_event.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/required_ptr.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class MotionSensorFusion;

class Input : public Object {
	QNCLASS(Input, Object);
	friend struct InputTestAccess;

	static Input *singleton;

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	// Hat direction masks as joypad drivers report them.
	enum HatMask {
		HAT_MASK_CENTER = 0,
		HAT_MASK_UP = 1,
		HAT_MASK_RIGHT = 2,
		HAT_MASK_DOWN = 4,
		HAT_MASK_LEFT = 8,
	};

	enum HatDir {
		HAT_UP,
		HAT_RIGHT,
		HAT_DOWN,
		HAT_LEFT,
		HAT_MAX,
	};

	// The slots of each action per device: one per event of the action.
	static constexpr int MAX_EVENT = 32;
	static constexpr int MAX_JOYPADS = 16;

	// The driver's per-device capability object.
	class JoypadFeatures {
	public:
		virtual ~JoypadFeatures() {}

		virtual bool has_joy_vibration() const { return false; }
		virtual bool has_joy_light() const { return false; }
		// The colour arrives converted to linear.
		virtual bool set_joy_light(const Color &p_color) { return false; }
		virtual bool has_joy_motion_sensors() const { return false; }
		virtual bool set_joy_motion_sensors_enabled(bool p_enable) { return false; }
	};

	// What the display server installs when it is made. Each forwarder of
	// Input calls its hook; with a hook missing the forwarder does nothing
	// and answers a neutral value.
	typedef void (*SetMouseModeFunc)(MouseMode);
	typedef MouseMode (*GetMouseModeFunc)();
	typedef void (*SetMouseModeOverrideEnabledFunc)(bool);
	typedef bool (*IsMouseModeOverrideEnabledFunc)();
	typedef void (*WarpMouseFunc)(const Vector2 &);
	typedef CursorShape (*GetCursorShapeFunc)();
	typedef void (*SetCustomMouseCursorFunc)(const Ref<Resource> &, CursorShape, const Vector2 &);
	typedef void (*EventDispatchFunc)(const Ref<InputEvent> &);

	static SetMouseModeFunc set_mouse_mode_func;
	static GetMouseModeFunc get_mouse_mode_func;
	static SetMouseModeFunc set_mouse_mode_override_func;
	static GetMouseModeFunc get_mouse_mode_override_func;
	static SetMouseModeOverrideEnabledFunc set_mouse_mode_override_enabled_func;
	static IsMouseModeOverrideEnabledFunc is_mouse_mode_override_enabled_func;
	static WarpMouseFunc warp_mouse_func;
	static GetCursorShapeFunc get_current_cursor_shape_func;
	static SetCustomMouseCursorFunc set_custom_mouse_cursor_func;

	// Motion measured over a short window: the mouse's and each finger's.
	struct VelocityMeter {
		uint64_t last_tick = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 sum;
		Vector2 screen_sum;
		float sum_time = 0.0f;
		float min_window = 0.1f;
		float max_gap = 3.0f;

		void update(const Vector2 &p_delta, const Vector2 &p_screen_delta);
		void reset();
		VelocityMeter();
	};

	/* The controller mapping database */

	enum JoyType {
		TYPE_BUTTON,
		TYPE_AXIS,
		TYPE_HAT,
		TYPE_MAX,
	};

	enum JoyAxisRange {
		NEGATIVE_HALF_AXIS = -1,
		FULL_AXIS = 0,
		POSITIVE_HALF_AXIS = 1,
	};

	struct MappingBinding {
		JoyType input_type = TYPE_BUTTON;
		union {
			JoyButton button;
			struct {
				JoyAxis axis;
				JoyAxisRange range;
				bool invert;
			} axis;
			struct {
				int hat;
				int hat_mask;
			} hat;
		} input;

		JoyType output_type = TYPE_BUTTON;
		union {
			JoyButton button;
			struct {
				JoyAxis axis;
				JoyAxisRange range;
			} axis;
		} output;

		MappingBinding() {
			input.axis = { JoyAxis::LEFT_X, FULL_AXIS, false };
			output.axis = { JoyAxis::LEFT_X, FULL_AXIS };
		}
	};

	struct ControllerMapping {
		String guid;
		String name;
		LocalVector<MappingBinding> bindings;
	};

	// What a raw input translates to: a standard button (type 0) or axis
	// (type 1) with a value, or nothing (type 3, index -1).
	struct JoyEvent {
		int type = TYPE_MAX;
		int index = -1;
		float value = 0.0f;
	};

private:
	struct DeviceSlots {
		bool pressed[MAX_EVENT] = {};
		float strength[MAX_EVENT] = {};
		float raw_strength[MAX_EVENT] = {};
		int event_type[MAX_EVENT] = {};
	};

	struct ActionRecord {
		uint64_t press_physics_stamp = UINT64_MAX;
		uint64_t press_process_stamp = UINT64_MAX;
		uint64_t release_physics_stamp = UINT64_MAX;
		uint64_t release_process_stamp = UINT64_MAX;
		ObjectID press_event_id;
		ObjectID release_event_id;
		bool exact = true;
		bool pressed_by_call = false;
		float call_strength = 0.0f;
		HashMap<int, DeviceSlots> device_slots;
		bool merged_pressed = false;
		float merged_strength = 0.0f;
		float merged_raw_strength = 0.0f;
	};

	struct JoypadRecord {
		StringName name;
		StringName guid;
		bool connected = false;
		bool is_known = false;
		bool last_buttons[(int)JoyButton::MAX] = {};
		float last_axis[(int)JoyAxis::MAX] = {};
		int mapping = -1;
		int hat_current = 0;
		Dictionary info;
		bool has_light = false;
		bool has_vibration = false;
		JoypadFeatures *features = nullptr;
	};

	struct VibrationRecord {
		float weak_magnitude = 0.0f;
		float strong_magnitude = 0.0f;
		float duration = 0.0f;
		uint64_t timestamp = 0;
	};

	struct MotionRecord {
		// One flag byte.
		bool sensors_enabled : 1;
		bool calibrating : 1;
		bool calibrated : 1;
		float rate = 0.0f;
		uint64_t last_timestamp = 0;
		// Owned.
		MotionSensorFusion *fusion = nullptr;

		MotionRecord() :
				sensors_enabled(false), calibrating(false), calibrated(false) {}
	};

	Mutex state_lock;

	BitField<MouseButtonMask> mouse_button_mask = MouseButtonMask::NONE;
	RBSet<Key> held_key_labels;
	RBSet<Key> held_physical_keys;
	RBSet<Key> held_keycodes;
	RBSet<int> held_joy_buttons;
	RBMap<int, float> joy_axis_values;

	bool gravity_enabled = false;
	Vector3 gravity;
	bool accelerometer_enabled = false;
	Vector3 accelerometer;
	bool magnetometer_enabled = false;
	Vector3 magnetometer;
	bool gyroscope_enabled = false;
	Vector3 gyroscope;

	Vector2 mouse_position;
	bool legacy_just_pressed_behavior = false;
	bool input_disabled = false;
	bool ignore_joypad_on_unfocused_application = false;
	bool application_focused = true;

	HashMap<StringName, ActionRecord> action_records;

	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool agile_event_flushing = false;
	bool use_accumulated_input = true;
	int mouse_from_touch_index = -1;

	HashMap<int, VibrationRecord> joy_vibration;
	HashMap<int, MotionRecord> joy_motion;
	VelocityMeter mouse_velocity;
	HashMap<int, VelocityMeter> touch_velocity;
	HashMap<int, JoypadRecord> joy_names;
	HashSet<uint32_t> ignored_device_ids;
	int fallback_mapping = -1;
	CursorShape default_cursor_shape = CURSOR_ARROW;
	Vector<ControllerMapping> mapping_db;
	List<Ref<InputEvent>> buffered_events;
	EventDispatchFunc event_dispatch_function = nullptr;

	// Processing (the caller holds the lock).
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	void _dispatch_unlocked(const Ref<InputEvent> &p_event);
	// The number of slots that count for an action: its events plus one, at
	// most MAX_EVENT.
	static int _action_slot_count(const StringName &p_action);
	static void _merge_action(const StringName &p_action, ActionRecord &r_record);
	// The record an action query reads: none while input is disabled, for
	// an action never touched, or when an exact match is asked and the last
	// event did not match exactly.
	const ActionRecord *_queried_action(const StringName &p_action, bool p_exact_match) const;
	// Whether the record was pressed (or released) in the current frame,
	// by p_event when one is given.
	bool _changed_this_frame(const ActionRecord *p_record, bool p_press, const InputEvent *p_event) const;
	static void _stamp(uint64_t &r_physics, uint64_t &r_process);

	// Joypads.
	bool _joypad_input_ignored() const;
	JoypadRecord &_joypad(int p_device);
	void _button_event(int p_device, JoyButton p_index, bool p_pressed);
	void _axis_event(int p_device, JoyAxis p_axis, float p_value);
	void _read_ignored_devices(const String &p_list);

	// The mapping database.
	JoyEvent _get_mapped_button_event(const ControllerMapping &p_mapping, JoyButton p_button);
	JoyEvent _get_mapped_axis_event(const ControllerMapping &p_mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range);
	void _get_mapped_hat_events(const ControllerMapping &p_mapping, int p_hat, JoyEvent r_events[HAT_MAX]);
	void set_joypad_mapping(JoypadRecord &r_joypad, int p_index);
	void _vibrate_handheld_default(int p_duration_ms);

	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static Input *get_singleton() { return singleton; }

	/* State and queries */

	bool is_anything_pressed() const;
	bool is_any_key_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	bool is_action_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed_by_event(const StringName &p_action, RequiredParam<InputEvent> rp_event, bool p_exact_match = false) const;
	bool is_action_just_released_by_event(const StringName &p_action, RequiredParam<InputEvent> rp_event, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;
	float get_joy_axis(int p_device, JoyAxis p_axis) const;

	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;
	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);

	void set_mouse_position(const Vector2 &p_position) { mouse_position = p_position; }
	Vector2 get_mouse_position() const { return mouse_position; }
	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();
	BitField<MouseButtonMask> get_mouse_button_mask() const { return mouse_button_mask; }

	void set_disable_input(bool p_disable) { input_disabled = p_disable; }
	bool is_input_disabled() const { return input_disabled; }

	/* The display server's forwarders */

	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void set_mouse_mode_override(MouseMode p_mode);
	MouseMode get_mouse_mode_override() const;
	void set_mouse_mode_override_enabled(bool p_enabled);
	bool is_mouse_mode_override_enabled();
	void warp_mouse(const Vector2 &p_position);
	Vector2 warp_mouse_motion(const Ref<InputEventMouseMotion> &p_motion, const Rect2 &p_rect);
	CursorShape get_default_cursor_shape() const { return default_cursor_shape; }
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());

	/* Focus */

	// Written by the scene tree when the application gains or loses focus.
	void set_application_focused(bool p_focused) { application_focused = p_focused; }
	bool is_application_focused() const { return application_focused; }
	void release_pressed_events();
	void set_ignore_joypad_on_unfocused_application(bool p_ignore);
	bool is_ignoring_joypad_on_unfocused_application() const { return ignore_joypad_on_unfocused_application; }

	/* Event processing */

	void parse_input_event(RequiredParam<InputEvent> rp_event);
	void flush_buffered_events();
	void set_use_accumulated_input(bool p_enable) { use_accumulated_input = p_enable; }
	bool is_using_accumulated_input() const { return use_accumulated_input; }
	void set_emulate_touch_from_mouse(bool p_emulate) { emulate_touch_from_mouse = p_emulate; }
	bool is_emulating_touch_from_mouse() const { return emulate_touch_from_mouse; }
	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }
	void set_agile_input_event_flushing(bool p_enable) { agile_event_flushing = p_enable; }
	bool is_agile_input_event_flushing() const { return agile_event_flushing; }
	void set_event_dispatch_function(EventDispatchFunc p_function) { event_dispatch_function = p_function; }
	void release_touch_mouse_button();

	/* Joypads */

	void joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid = "", const Dictionary &p_info = Dictionary());
	void set_joypad_features(int p_device, JoypadFeatures *p_features);
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);
	void joy_hat(int p_device, int p_hat_mask);
	void joy_motion_sensors(int p_device, const Vector3 &p_accelerometer, const Vector3 &p_gyroscope);
	void set_joy_motion_sensors_rate(int p_device, float p_rate);
	int get_unused_joy_id();

	bool is_joy_known(int p_device);
	String get_joy_name(int p_device);
	String get_joy_guid(int p_device) const;
	Dictionary get_joy_info(int p_device) const;
	bool should_ignore_device(int p_vendor_id, int p_product_id) const;
	TypedArray<int> get_connected_joypads();

	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	float get_joy_vibration_remaining_duration(int p_device);
	uint64_t get_joy_vibration_timestamp(int p_device);
	bool is_joy_vibrating(int p_device);
	bool has_joy_vibration(int p_device) const;
	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f);

	void set_joy_light(int p_device, const Color &p_color);
	bool has_joy_light(int p_device) const;

	Vector3 get_joy_accelerometer(int p_device) const;
	Vector3 get_joy_gravity(int p_device) const;
	Vector3 get_joy_gyroscope(int p_device) const;
	float get_joy_motion_sensors_rate(int p_device) const;
	bool is_joy_motion_sensors_enabled(int p_device) const;
	void set_joy_motion_sensors_enabled(int p_device, bool p_enable);
	bool has_joy_motion_sensors(int p_device) const;
	void start_joy_motion_sensors_calibration(int p_device);
	void stop_joy_motion_sensors_calibration(int p_device);
	void clear_joy_motion_sensors_calibration(int p_device);
	Dictionary get_joy_motion_sensors_calibration(int p_device) const;
	void set_joy_motion_sensors_calibration(int p_device, const Dictionary &p_calibration);
	bool is_joy_motion_sensors_calibrated(int p_device) const;
	bool is_joy_motion_sensors_calibrating(int p_device) const;

	/* The controller mapping database */

	void parse_mapping(const String &p_mapping);
	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);
	void set_fallback_mapping(const String &p_guid);
	// Read access for tools and tests.
	const Vector<ControllerMapping> &get_mapping_db() const { return mapping_db; }
	int get_joy_mapping_index(int p_device) const;
	int get_fallback_mapping() const { return fallback_mapping; }

	Input();
	~Input();
};

QUARN_VARIANT_ENUM(Input::MouseMode)
QUARN_VARIANT_ENUM(Input::CursorShape)
