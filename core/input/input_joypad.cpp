// The joypad side of Input: connections, raw buttons, axes and hats
// translated through the controller mappings into joypad events, vibration
// requests, lights and motion sensors.

#include "core/input/input.h"

#include "core/input/motion_sensor_fusion.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

#include <algorithm>

namespace input_joypad_local {

constexpr float STANDARD_GRAVITY = 9.80665f;
// The longest vibration, used for "as long as possible" (a duration of 0).
constexpr float MAX_VIBRATION_DURATION = 65.535f;

uint64_t ticks_usec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

uint64_t ticks_msec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_msec() : 0;
}

Vector3 to_radians(const Vector3 &p_degrees) {
	return p_degrees * real_t(Math::PI / 180.0);
}

Vector3 to_degrees(const Vector3 &p_radians) {
	return p_radians * real_t(180.0 / Math::PI);
}

float srgb_to_linear(float p_value) {
	return p_value < 0.04045f ? p_value * (1.0f / 12.92f) : Math::pow((p_value + 0.055f) * (1.0f / 1.055f), 2.4f);
}

} // namespace input_joypad_local

Input::JoypadRecord &Input::_joypad(int p_device) {
	return joy_names[p_device];
}

void Input::joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_info) {
	MutexLock lock(state_lock);

	if (!p_connected) {
		// Actions held only by this joypad read released; no release is
		// stamped.
		for (KeyValue<StringName, ActionRecord> &E : action_records) {
			if (E.value.device_slots.erase(p_device)) {
				_merge_action(E.key, E.value);
			}
		}
	}

	JoypadRecord js;
	if (p_connected) {
		js.name = p_name;
		js.info = p_info;
		String guid = p_guid;
		if (guid.is_empty()) {
			// The name's first 16 characters in hexadecimal.
			static const char hex_digits[] = "0123456789abcdef";
			const int count = std::min(p_name.length(), 16);
			for (int i = 0; i < count; i++) {
				const uint32_t code = uint32_t(p_name[i]) & 0xFF;
				guid += char32_t(hex_digits[code >> 4]);
				guid += char32_t(hex_digits[code & 0xF]);
			}
		}
		js.guid = guid;
		js.connected = true;

		int mapping = fallback_mapping;
		if (bool(p_info.get("mapping_handled", false))) {
			// The driver maps the device itself.
			js.is_known = true;
		} else {
			for (int i = 0; i < mapping_db.size(); i++) {
				if (guid == mapping_db[i].guid) {
					mapping = i;
					if (i != fallback_mapping) {
						js.is_known = true;
					}
					break;
				}
			}
		}
		js.info.erase("mapping_handled");
		set_joypad_mapping(js, mapping);
	} else {
		for (int i = 0; i < (int)JoyButton::MAX; i++) {
			held_joy_buttons.erase((p_device << 20) | i);
		}
		for (int i = 0; i < (int)JoyAxis::MAX; i++) {
			joy_axis_values[(p_device << 20) | i] = 0.0f;
		}
		if (MotionRecord *motion = joy_motion.getptr(p_device)) {
			if (motion->fusion) {
				memdelete(motion->fusion);
			}
			joy_motion.erase(p_device);
		}
	}
	joy_names[p_device] = js;

	emit_signal("joy_connection_changed", p_device, p_connected);
}

void Input::set_joypad_features(int p_device, JoypadFeatures *p_features) {
	JoypadRecord *js = joy_names.getptr(p_device);
	if (!js) {
		return;
	}
	js->features = p_features;
	if (!p_features) {
		return;
	}
	if (p_features->has_joy_vibration()) {
		js->has_vibration = true;
	}
	if (p_features->has_joy_light()) {
		js->has_light = true;
	}
	if (p_features->has_joy_motion_sensors()) {
		MotionRecord &motion = joy_motion[p_device];
		if (motion.fusion) {
			motion.fusion->reset_to_defaults();
		} else {
			motion.fusion = memnew(MotionSensorFusion);
		}
		motion.last_timestamp = input_joypad_local::ticks_msec();
	}
}

void Input::_button_event(int p_device, JoyButton p_index, bool p_pressed) {
	Ref<InputEventJoypadButton> event;
	event.instantiate();
	event->set_device(p_device);
	event->set_button_index(p_index);
	event->set_pressed(p_pressed);
	parse_input_event(event);
}

void Input::_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> event;
	event.instantiate();
	event->set_device(p_device);
	event->set_axis(p_axis);
	event->set_axis_value(p_value);
	parse_input_event(event);
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored()) {
		return;
	}
	JoypadRecord &joy = _joypad(p_device);
	ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);
	if (joy.last_buttons[(size_t)p_button] == p_pressed) {
		return;
	}
	joy.last_buttons[(size_t)p_button] = p_pressed;
	if (joy.mapping == -1) {
		_button_event(p_device, p_button, p_pressed);
		return;
	}

	const JoyEvent map = _get_mapped_button_event(mapping_db[joy.mapping], p_button);
	if (map.type == TYPE_BUTTON) {
		_button_event(p_device, JoyButton(map.index), p_pressed);
	} else if (map.type == TYPE_AXIS) {
		_axis_event(p_device, JoyAxis(map.index), p_pressed ? map.value : 0.0f);
	}
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored()) {
		return;
	}
	ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);
	JoypadRecord &joy = _joypad(p_device);
	if (joy.last_axis[(size_t)p_axis] == p_value) {
		return;
	}
	joy.last_axis[(size_t)p_axis] = p_value;
	if (joy.mapping == -1) {
		_axis_event(p_device, p_axis, p_value);
		return;
	}

	JoyAxisRange range = FULL_AXIS;
	const JoyEvent map = _get_mapped_axis_event(mapping_db[joy.mapping], p_axis, p_value, range);
	if (map.type == TYPE_BUTTON) {
		const bool pressed = map.value > 0.5f;
		if (pressed != held_joy_buttons.has((p_device << 20) | map.index)) {
			_button_event(p_device, JoyButton(map.index), pressed);
		}
		// A stick read as a d-pad may swing from one side to the other in
		// one report: release the opposite direction.
		JoyButton opposite = JoyButton::INVALID;
		switch (JoyButton(map.index)) {
			case JoyButton::DPAD_UP:
				opposite = JoyButton::DPAD_DOWN;
				break;
			case JoyButton::DPAD_DOWN:
				opposite = JoyButton::DPAD_UP;
				break;
			case JoyButton::DPAD_LEFT:
				opposite = JoyButton::DPAD_RIGHT;
				break;
			case JoyButton::DPAD_RIGHT:
				opposite = JoyButton::DPAD_LEFT;
				break;
			default:
				break;
		}
		if (opposite != JoyButton::INVALID && held_joy_buttons.has((p_device << 20) | int(opposite))) {
			_button_event(p_device, opposite, false);
		}
		return;
	}
	if (map.type == TYPE_AXIS) {
		float value = map.value;
		if (range == FULL_AXIS && (map.index == (int)JoyAxis::TRIGGER_LEFT || map.index == (int)JoyAxis::TRIGGER_RIGHT)) {
			// Triggers carry [0, 1].
			value = 0.5f + value / 2.0f;
		}
		_axis_event(p_device, JoyAxis(map.index), value);
	}
}

void Input::joy_hat(int p_device, int p_hat_mask) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored()) {
		return;
	}
	JoypadRecord &joy = _joypad(p_device);

	JoyEvent map[HAT_MAX];
	map[HAT_UP].type = TYPE_BUTTON;
	map[HAT_UP].index = (int)JoyButton::DPAD_UP;
	map[HAT_RIGHT].type = TYPE_BUTTON;
	map[HAT_RIGHT].index = (int)JoyButton::DPAD_RIGHT;
	map[HAT_DOWN].type = TYPE_BUTTON;
	map[HAT_DOWN].index = (int)JoyButton::DPAD_DOWN;
	map[HAT_LEFT].type = TYPE_BUTTON;
	map[HAT_LEFT].index = (int)JoyButton::DPAD_LEFT;
	for (JoyEvent &event : map) {
		event.value = 0.0f;
	}
	if (joy.mapping != -1) {
		_get_mapped_hat_events(mapping_db[joy.mapping], 0, map);
	}

	const int masks[HAT_MAX] = { HAT_MASK_UP, HAT_MASK_RIGHT, HAT_MASK_DOWN, HAT_MASK_LEFT };
	const int current = joy.hat_current;
	for (int dir = 0; dir < HAT_MAX; dir++) {
		const bool now = (p_hat_mask & masks[dir]) != 0;
		if (now == ((current & masks[dir]) != 0)) {
			continue;
		}
		if (map[dir].type == TYPE_BUTTON) {
			_button_event(p_device, JoyButton(map[dir].index), now);
		} else if (map[dir].type == TYPE_AXIS) {
			_axis_event(p_device, JoyAxis(map[dir].index), now ? map[dir].value : 0.0f);
		}
	}
	// The record may have moved while events were processed.
	_joypad(p_device).hat_current = p_hat_mask;
}

/* Vibration */

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored() || p_weak_magnitude < 0.0f || p_weak_magnitude > 1.0f || p_strong_magnitude < 0.0f || p_strong_magnitude > 1.0f) {
		return;
	}
	VibrationRecord vibration;
	vibration.weak_magnitude = p_weak_magnitude;
	vibration.strong_magnitude = p_strong_magnitude;
	vibration.duration = p_duration;
	vibration.timestamp = input_joypad_local::ticks_usec();
	joy_vibration[p_device] = vibration;
}

void Input::stop_joy_vibration(int p_device) {
	MutexLock lock(state_lock);
	VibrationRecord vibration;
	vibration.timestamp = input_joypad_local::ticks_usec();
	joy_vibration[p_device] = vibration;
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? Vector2(vibration->weak_magnitude, vibration->strong_magnitude) : Vector2();
}

float Input::get_joy_vibration_duration(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? vibration->duration : 0.0f;
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? vibration->timestamp : 0;
}

float Input::get_joy_vibration_remaining_duration(int p_device) {
	MutexLock lock(state_lock);
	const JoypadRecord *joy = joy_names.getptr(p_device);
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	if (!joy || !joy->has_vibration || !vibration) {
		return 0.0f;
	}
	if ((vibration->weak_magnitude == 0.0f && vibration->strong_magnitude == 0.0f) || vibration->duration < 0.0f) {
		return 0.0f;
	}
	float duration = vibration->duration;
	if (duration == 0.0f || duration > input_joypad_local::MAX_VIBRATION_DURATION) {
		duration = input_joypad_local::MAX_VIBRATION_DURATION;
	}
	const float elapsed = float(input_joypad_local::ticks_usec() - vibration->timestamp) / 1000000.0f;
	return std::max(0.0f, duration - elapsed);
}

bool Input::is_joy_vibrating(int p_device) {
	return get_joy_vibration_remaining_duration(p_device) > 0.0f;
}

bool Input::has_joy_vibration(int p_device) const {
	MutexLock lock(state_lock);
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy && joy->has_vibration;
}

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	if (OS *os = OS::get_singleton()) {
		os->vibrate_handheld(p_duration_ms, p_amplitude);
	}
}

void Input::_vibrate_handheld_default(int p_duration_ms) {
	vibrate_handheld(p_duration_ms, -1.0f);
}

/* Lights */

void Input::set_joy_light(int p_device, const Color &p_color) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored()) {
		return;
	}
	JoypadRecord *joy = joy_names.getptr(p_device);
	if (!joy || !joy->has_light || !joy->features) {
		return;
	}
	using input_joypad_local::srgb_to_linear;
	joy->features->set_joy_light(Color(srgb_to_linear(p_color.r), srgb_to_linear(p_color.g), srgb_to_linear(p_color.b), p_color.a));
}

bool Input::has_joy_light(int p_device) const {
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy && joy->has_light;
}

/* Motion sensors */

void Input::joy_motion_sensors(int p_device, const Vector3 &p_accelerometer, const Vector3 &p_gyroscope) {
	MutexLock lock(state_lock);
	if (_joypad_input_ignored()) {
		return;
	}
	MotionRecord *motion = joy_motion.getptr(p_device);
	if (!motion) {
		return;
	}
	const uint64_t now = input_joypad_local::ticks_msec();
	const uint64_t elapsed = now - motion->last_timestamp;
	motion->last_timestamp = now;
	// The fusion works in degrees per second and in g, with the
	// accelerometer pointing along gravity.
	motion->fusion->process_sample(input_joypad_local::to_degrees(p_gyroscope), -p_accelerometer / input_joypad_local::STANDARD_GRAVITY, float(elapsed) / 1000.0f);
}

void Input::set_joy_motion_sensors_rate(int p_device, float p_rate) {
	MutexLock lock(state_lock);
	if (MotionRecord *motion = joy_motion.getptr(p_device)) {
		motion->rate = p_rate;
	}
}

float Input::get_joy_motion_sensors_rate(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	return motion ? motion->rate : 0.0f;
}

bool Input::has_joy_motion_sensors(int p_device) const {
	MutexLock lock(state_lock);
	return joy_motion.has(p_device);
}

bool Input::is_joy_motion_sensors_enabled(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	return motion && motion->sensors_enabled;
}

bool Input::is_joy_motion_sensors_calibrating(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	return motion && motion->calibrating;
}

bool Input::is_joy_motion_sensors_calibrated(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	return motion && motion->calibrated;
}

void Input::set_joy_motion_sensors_enabled(int p_device, bool p_enable) {
	MutexLock lock(state_lock);
	JoypadRecord *joy = joy_names.getptr(p_device);
	MotionRecord *motion = joy_motion.getptr(p_device);
	if (!joy || !joy->features || !motion) {
		return;
	}
	joy->features->set_joy_motion_sensors_enabled(p_enable);
	motion->sensors_enabled = p_enable;
}

Vector3 Input::get_joy_gyroscope(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	if (_joypad_input_ignored() || !motion) {
		return Vector3();
	}
	return input_joypad_local::to_radians(motion->fusion->calibrated_gyro);
}

Vector3 Input::get_joy_gravity(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	if (_joypad_input_ignored() || !motion) {
		return Vector3();
	}
	const Vector3 gravity = motion->fusion->gravity_estimate;
	const real_t length = gravity.length();
	if (length == 0 || !Math::is_finite(length)) {
		return Vector3();
	}
	return gravity / length * input_joypad_local::STANDARD_GRAVITY;
}

Vector3 Input::get_joy_accelerometer(int p_device) const {
	MutexLock lock(state_lock);
	const MotionRecord *motion = joy_motion.getptr(p_device);
	if (_joypad_input_ignored() || !motion) {
		return Vector3();
	}
	return (motion->fusion->gravity_estimate - motion->fusion->acceleration_estimate) * input_joypad_local::STANDARD_GRAVITY;
}

void Input::start_joy_motion_sensors_calibration(int p_device) {
	MutexLock lock(state_lock);
	MotionRecord *motion = joy_motion.getptr(p_device);
	if (!motion) {
		return;
	}
	ERR_FAIL_COND_MSG(!motion->sensors_enabled, "Motion sensors are not enabled on the joypad.");
	ERR_FAIL_COND_MSG(motion->calibrating, "Calibration already in progress.");
	motion->fusion->reset_calibration();
	motion->fusion->calibrating = true;
	motion->calibrating = true;
	motion->calibrated = false;
}

void Input::stop_joy_motion_sensors_calibration(int p_device) {
	MutexLock lock(state_lock);
	MotionRecord *motion = joy_motion.getptr(p_device);
	if (!motion) {
		return;
	}
	ERR_FAIL_COND_MSG(!motion->sensors_enabled, "Motion sensors are not enabled on the joypad.");
	ERR_FAIL_COND_MSG(!motion->calibrating, "Calibration hasn't been started.");
	motion->fusion->calibrating = false;
	motion->calibrating = false;
	motion->calibrated = true;
}

void Input::clear_joy_motion_sensors_calibration(int p_device) {
	MutexLock lock(state_lock);
	if (MotionRecord *motion = joy_motion.getptr(p_device)) {
		motion->fusion->reset_calibration();
	}
}

Dictionary Input::get_joy_motion_sensors_calibration(int p_device) const {
	MutexLock lock(state_lock);
	Dictionary calibration;
	const MotionRecord *motion = joy_motion.getptr(p_device);
	if (!motion || !motion->calibrated) {
		return calibration;
	}
	calibration["gyroscope_offset"] = input_joypad_local::to_radians(motion->fusion->get_gyro_offset());
	return calibration;
}

void Input::set_joy_motion_sensors_calibration(int p_device, const Dictionary &p_calibration) {
	MutexLock lock(state_lock);
	MotionRecord *motion = joy_motion.getptr(p_device);
	if (!motion) {
		return;
	}
	ERR_FAIL_COND_MSG(motion->calibrating, "Calibration is currently in progress.");
	const Vector3 offset = p_calibration.get("gyroscope_offset", Vector3());
	MotionSensorFusion *fusion = motion->fusion;
	// The offset becomes the calibration as a single sample.
	const float accel_magnitude = fusion->sample_count >= 2 ? fusion->accel_magnitude_sum / float(fusion->sample_count) : 1.0f;
	fusion->gyro_offset_sum = input_joypad_local::to_degrees(offset);
	fusion->sample_count = 1;
	fusion->accel_magnitude_sum = accel_magnitude;
	motion->calibrating = false;
	motion->calibrated = true;
}

/* Queries */

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> connected;
	for (const KeyValue<int, JoypadRecord> &E : joy_names) {
		if (E.value.connected) {
			connected.push_back(E.key);
		}
	}
	return connected;
}

bool Input::is_joy_known(int p_device) {
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy && joy->is_known;
}

String Input::get_joy_name(int p_device) {
	MutexLock lock(state_lock);
	return joy_names[p_device].name;
}

String Input::get_joy_guid(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), "");
	return joy_names.getptr(p_device)->guid;
}

Dictionary Input::get_joy_info(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names.getptr(p_device)->info;
}

int Input::get_joy_mapping_index(int p_device) const {
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy ? joy->mapping : -1;
}

int Input::get_unused_joy_id() {
	for (int i = 0; i < MAX_JOYPADS; i++) {
		const JoypadRecord *joy = joy_names.getptr(i);
		if (!joy || !joy->connected) {
			return i;
		}
	}
	return -1;
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
	const uint32_t full_id = (uint32_t(p_vendor_id) << 16) | (uint32_t(p_product_id) & 0xFFFF);
	return ignored_device_ids.has(full_id);
}

void Input::_read_ignored_devices(const String &p_list) {
	if (p_list.is_empty()) {
		return;
	}
	const Vector<String> entries = p_list.split(",");
	for (const String &entry : entries) {
		const Vector<String> parts = entry.split("/");
		if (parts.size() < 2) {
			continue;
		}
		print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", parts[0], parts[1]));
		// Stored in the form `should_ignore_device` compares: vendor in
		// the high half, product in the low half, each as written.
		const uint16_t vendor = uint16_t(parts[0].hex_to_int());
		const uint16_t product = uint16_t(parts[1].hex_to_int());
		ignored_device_ids.insert((uint32_t(vendor) << 16) | product);
	}
}
