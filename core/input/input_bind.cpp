// What scripts see of Input: its methods, properties, signal and
// enumerations.

#include "core/input/input.h"

#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"

void Input::_bind_methods() {
	ClassDB::bind_method("is_anything_pressed", &Input::is_anything_pressed);
	ClassDB::bind_method("is_key_pressed", &Input::is_key_pressed);
	ClassDB::bind_method("is_physical_key_pressed", &Input::is_physical_key_pressed);
	ClassDB::bind_method("is_key_label_pressed", &Input::is_key_label_pressed);
	ClassDB::bind_method("is_mouse_button_pressed", &Input::is_mouse_button_pressed);
	ClassDB::bind_method("is_joy_button_pressed", &Input::is_joy_button_pressed);
	ClassDB::bind_method("is_action_pressed", &Input::is_action_pressed, Variant(false));
	ClassDB::bind_method("is_action_just_pressed", &Input::is_action_just_pressed, Variant(false));
	ClassDB::bind_method("is_action_just_released", &Input::is_action_just_released, Variant(false));
	ClassDB::bind_method("is_action_just_pressed_by_event", &Input::is_action_just_pressed_by_event, Variant(false));
	ClassDB::bind_method("is_action_just_released_by_event", &Input::is_action_just_released_by_event, Variant(false));
	ClassDB::bind_method("get_action_strength", &Input::get_action_strength, Variant(false));
	ClassDB::bind_method("get_action_raw_strength", &Input::get_action_raw_strength, Variant(false));
	ClassDB::bind_method("get_axis", &Input::get_axis);
	ClassDB::bind_method("get_vector", &Input::get_vector, Variant(-1.0f));

	ClassDB::bind_method("add_joy_mapping", &Input::add_joy_mapping, Variant(false));
	ClassDB::bind_method("remove_joy_mapping", &Input::remove_joy_mapping);
	ClassDB::bind_method("is_joy_known", &Input::is_joy_known);
	ClassDB::bind_method("get_joy_axis", &Input::get_joy_axis);
	ClassDB::bind_method("get_joy_name", &Input::get_joy_name);
	ClassDB::bind_method("get_joy_guid", &Input::get_joy_guid);
	ClassDB::bind_method("get_joy_info", &Input::get_joy_info);
	ClassDB::bind_method("should_ignore_device", &Input::should_ignore_device);
	ClassDB::bind_method("get_connected_joypads", &Input::get_connected_joypads);
	ClassDB::bind_method("get_joy_vibration_strength", &Input::get_joy_vibration_strength);
	ClassDB::bind_method("get_joy_vibration_duration", &Input::get_joy_vibration_duration);
	ClassDB::bind_method("get_joy_vibration_remaining_duration", &Input::get_joy_vibration_remaining_duration);
	ClassDB::bind_method("is_joy_vibrating", &Input::is_joy_vibrating);
	ClassDB::bind_method("has_joy_vibration", &Input::has_joy_vibration);
	ClassDB::bind_method("start_joy_vibration", &Input::start_joy_vibration, Variant(0));
	ClassDB::bind_method("stop_joy_vibration", &Input::stop_joy_vibration);
	ClassDB::bind_method("vibrate_handheld", &Input::vibrate_handheld, Variant(500), Variant(-1.0));
	ClassDB::bind_method("set_ignore_joypad_on_unfocused_application", &Input::set_ignore_joypad_on_unfocused_application);
	ClassDB::bind_method("is_ignoring_joypad_on_unfocused_application", &Input::is_ignoring_joypad_on_unfocused_application);

	ClassDB::bind_method("get_gravity", &Input::get_gravity);
	ClassDB::bind_method("get_accelerometer", &Input::get_accelerometer);
	ClassDB::bind_method("get_magnetometer", &Input::get_magnetometer);
	ClassDB::bind_method("get_gyroscope", &Input::get_gyroscope);
	ClassDB::bind_method("get_joy_accelerometer", &Input::get_joy_accelerometer);
	ClassDB::bind_method("get_joy_gravity", &Input::get_joy_gravity);
	ClassDB::bind_method("get_joy_gyroscope", &Input::get_joy_gyroscope);
	ClassDB::bind_method("get_joy_motion_sensors_rate", &Input::get_joy_motion_sensors_rate);
	ClassDB::bind_method("is_joy_motion_sensors_enabled", &Input::is_joy_motion_sensors_enabled);
	ClassDB::bind_method("set_joy_motion_sensors_enabled", &Input::set_joy_motion_sensors_enabled);
	ClassDB::bind_method("has_joy_motion_sensors", &Input::has_joy_motion_sensors);
	ClassDB::bind_method("start_joy_motion_sensors_calibration", &Input::start_joy_motion_sensors_calibration);
	ClassDB::bind_method("stop_joy_motion_sensors_calibration", &Input::stop_joy_motion_sensors_calibration);
	ClassDB::bind_method("clear_joy_motion_sensors_calibration", &Input::clear_joy_motion_sensors_calibration);
	ClassDB::bind_method("get_joy_motion_sensors_calibration", &Input::get_joy_motion_sensors_calibration);
	ClassDB::bind_method("set_joy_motion_sensors_calibration", &Input::set_joy_motion_sensors_calibration);
	ClassDB::bind_method("is_joy_motion_sensors_calibrated", &Input::is_joy_motion_sensors_calibrated);
	ClassDB::bind_method("is_joy_motion_sensors_calibrating", &Input::is_joy_motion_sensors_calibrating);
	ClassDB::bind_method("set_gravity", &Input::set_gravity);
	ClassDB::bind_method("set_accelerometer", &Input::set_accelerometer);
	ClassDB::bind_method("set_magnetometer", &Input::set_magnetometer);
	ClassDB::bind_method("set_gyroscope", &Input::set_gyroscope);
	ClassDB::bind_method("set_joy_light", &Input::set_joy_light);
	ClassDB::bind_method("has_joy_light", &Input::has_joy_light);

	ClassDB::bind_method("get_last_mouse_velocity", &Input::get_last_mouse_velocity);
	ClassDB::bind_method("get_last_mouse_screen_velocity", &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method("get_mouse_button_mask", &Input::get_mouse_button_mask);
	ClassDB::bind_method("set_mouse_mode", &Input::set_mouse_mode);
	ClassDB::bind_method("get_mouse_mode", &Input::get_mouse_mode);
	ClassDB::bind_method("warp_mouse", &Input::warp_mouse);
	ClassDB::bind_method("action_press", &Input::action_press, Variant(1.0f));
	ClassDB::bind_method("action_release", &Input::action_release);
	ClassDB::bind_method("set_default_cursor_shape", &Input::set_default_cursor_shape, Variant(CURSOR_ARROW));
	ClassDB::bind_method("get_current_cursor_shape", &Input::get_current_cursor_shape);
	ClassDB::bind_method("set_custom_mouse_cursor", &Input::set_custom_mouse_cursor, Variant(CURSOR_ARROW), Variant(Vector2()));

	ClassDB::bind_method("parse_input_event", &Input::parse_input_event);
	ClassDB::bind_method("set_use_accumulated_input", &Input::set_use_accumulated_input);
	ClassDB::bind_method("is_using_accumulated_input", &Input::is_using_accumulated_input);
	ClassDB::bind_method("flush_buffered_events", &Input::flush_buffered_events);
	ClassDB::bind_method("set_emulate_mouse_from_touch", &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method("is_emulating_mouse_from_touch", &Input::is_emulating_mouse_from_touch);
	ClassDB::bind_method("set_emulate_touch_from_mouse", &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method("is_emulating_touch_from_mouse", &Input::is_emulating_touch_from_mouse);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "ignore_joypad_on_unfocused_application"), "set_ignore_joypad_on_unfocused_application", "is_ignoring_joypad_on_unfocused_application");

	MethodInfo connection_changed("joy_connection_changed");
	connection_changed.arguments.push_back(PropertyInfo(Variant::INT, "device"));
	connection_changed.arguments.push_back(PropertyInfo(Variant::BOOL, "connected"));
	ClassDB::add_signal(cls, connection_changed);

	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
	QUARN_BIND_ENUM_CONSTANT(MOUSE_MODE_MAX);

	QUARN_BIND_ENUM_CONSTANT(CURSOR_ARROW);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_IBEAM);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_CROSS);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_WAIT);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_BUSY);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_DRAG);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_CAN_DROP);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_FORBIDDEN);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_VSIZE);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_HSIZE);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_BDIAGSIZE);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_FDIAGSIZE);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_MOVE);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_VSPLIT);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_HSPLIT);
	QUARN_BIND_ENUM_CONSTANT(CURSOR_HELP);
}

void Input::_bind_compatibility_methods() {
	// Scripts written against the one-argument form keep working.
	ClassDB::bind_compatibility_method("vibrate_handheld", &Input::_vibrate_handheld_default, Variant(500));
}
