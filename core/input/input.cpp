#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/settings_front.h"
#include "core/input/default_controller_mappings.h"
#include "core/input/input_map.h"
#include "core/input/motion_sensor_fusion.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <algorithm>

Input *Input::singleton = nullptr;

Input::SetMouseModeFunc Input::set_mouse_mode_func = nullptr;
Input::GetMouseModeFunc Input::get_mouse_mode_func = nullptr;
Input::SetMouseModeFunc Input::set_mouse_mode_override_func = nullptr;
Input::GetMouseModeFunc Input::get_mouse_mode_override_func = nullptr;
Input::SetMouseModeOverrideEnabledFunc Input::set_mouse_mode_override_enabled_func = nullptr;
Input::IsMouseModeOverrideEnabledFunc Input::is_mouse_mode_override_enabled_func = nullptr;
Input::WarpMouseFunc Input::warp_mouse_func = nullptr;
Input::GetCursorShapeFunc Input::get_current_cursor_shape_func = nullptr;
Input::SetCustomMouseCursorFunc Input::set_custom_mouse_cursor_func = nullptr;

namespace input_local {

uint64_t ticks_usec() {
	const OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

// What the input map asks when its bindings go.
bool held_action_pressed(const StringName &p_action, bool p_exact_match) {
	Input *input = Input::get_singleton();
	return input && input->is_action_pressed(p_action, p_exact_match);
}

void held_action_release(const StringName &p_action) {
	if (Input *input = Input::get_singleton()) {
		input->action_release(p_action);
	}
}

const InputMap::HeldActionHooks held_action_hooks = { &held_action_pressed, &held_action_release };

} // namespace input_local

/* The velocity meter */

Input::VelocityMeter::VelocityMeter() {
	last_tick = input_local::ticks_usec();
}

void Input::VelocityMeter::update(const Vector2 &p_delta, const Vector2 &p_screen_delta) {
	const uint64_t now = input_local::ticks_usec();
	const float delta_t = float(uint32_t(now - last_tick)) / 1000000.0f;
	last_tick = now;

	if (delta_t > max_gap) {
		// A long pause starts the measurement afresh.
		velocity = Vector2();
		screen_velocity = Vector2();
		sum = p_delta;
		screen_sum = p_screen_delta;
		sum_time = 0.0f;
		return;
	}
	sum += p_delta;
	screen_sum += p_screen_delta;
	sum_time += delta_t;
	if (sum_time < min_window) {
		return;
	}
	velocity = sum / sum_time;
	screen_velocity = screen_sum / sum_time;
	sum = Vector2();
	screen_sum = Vector2();
	sum_time = 0.0f;
}

void Input::VelocityMeter::reset() {
	last_tick = input_local::ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	sum = Vector2();
	screen_sum = Vector2();
	sum_time = 0.0f;
}

/* Keys, buttons and actions */

bool Input::is_anything_pressed() const {
	MutexLock lock(state_lock);
	if (input_disabled) {
		return false;
	}
	if (!held_keycodes.is_empty() || !held_joy_buttons.is_empty() || int64_t(mouse_button_mask) != 0) {
		return true;
	}
	for (const KeyValue<StringName, ActionRecord> &E : action_records) {
		if (E.value.merged_pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_any_key_pressed() const {
	MutexLock lock(state_lock);
	return !input_disabled && !held_keycodes.is_empty();
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(state_lock);
	return !input_disabled && held_keycodes.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(state_lock);
	return !input_disabled && held_physical_keys.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(state_lock);
	return !input_disabled && held_key_labels.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(state_lock);
	if (input_disabled) {
		return false;
	}
	return (int64_t(mouse_button_mask) & int64_t(mouse_button_to_mask(p_button))) != 0;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	MutexLock lock(state_lock);
	return !input_disabled && held_joy_buttons.has((p_device << 20) | int(p_button));
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	MutexLock lock(state_lock);
	if (input_disabled) {
		return 0.0f;
	}
	const RBMap<int, float>::Element *E = joy_axis_values.find((p_device << 20) | int(p_axis));
	return E ? E->get() : 0.0f;
}

// The action queries share the missing-action check; the report names the
// query that made it.
#define INPUT_CHECK_ACTION(m_retval) \
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), m_retval, InputMap::get_singleton()->missing_action_message(p_action))

const Input::ActionRecord *Input::_queried_action(const StringName &p_action, bool p_exact_match) const {
	if (input_disabled) {
		return nullptr;
	}
	const ActionRecord *record = action_records.getptr(p_action);
	return record && (!p_exact_match || record->exact) ? record : nullptr;
}

namespace input_local {

uint64_t physics_frames() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_physics_frames() : 0;
}

uint64_t process_frames() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->get_process_frames() : 0;
}

bool in_physics_frame() {
	const Engine *engine = Engine::get_singleton();
	return engine && engine->is_in_physics_frame();
}

} // namespace input_local

bool Input::_changed_this_frame(const ActionRecord *p_record, bool p_press, const InputEvent *p_event) const {
	if (!p_record) {
		return false;
	}
	// Without the legacy rule a press and a release within one frame both
	// count.
	if (legacy_just_pressed_behavior && p_record->merged_pressed != p_press) {
		return false;
	}
	if (p_event && p_event->get_instance_id() != (p_press ? p_record->press_event_id : p_record->release_event_id)) {
		return false;
	}
	const uint64_t physics = p_press ? p_record->press_physics_stamp : p_record->release_physics_stamp;
	const uint64_t process = p_press ? p_record->press_process_stamp : p_record->release_process_stamp;
	return input_local::in_physics_frame() ? physics == input_local::physics_frames() : process == input_local::process_frames();
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact_match) const {
	INPUT_CHECK_ACTION(false);
	const ActionRecord *record = _queried_action(p_action, p_exact_match);
	return record && record->merged_pressed;
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact_match) const {
	INPUT_CHECK_ACTION(false);
	return _changed_this_frame(_queried_action(p_action, p_exact_match), true, nullptr);
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact_match) const {
	INPUT_CHECK_ACTION(false);
	return _changed_this_frame(_queried_action(p_action, p_exact_match), false, nullptr);
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, RequiredParam<InputEvent> rp_event, bool p_exact_match) const {
	INPUT_CHECK_ACTION(false);
	ERR_FAIL_REQUIRED_V(rp_event, false);
	return _changed_this_frame(_queried_action(p_action, p_exact_match), true, rp_event.ptr());
}

bool Input::is_action_just_released_by_event(const StringName &p_action, RequiredParam<InputEvent> rp_event, bool p_exact_match) const {
	INPUT_CHECK_ACTION(false);
	ERR_FAIL_REQUIRED_V(rp_event, false);
	return _changed_this_frame(_queried_action(p_action, p_exact_match), false, rp_event.ptr());
}

float Input::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	INPUT_CHECK_ACTION(0.0);
	const ActionRecord *record = _queried_action(p_action, p_exact_match);
	return record ? record->merged_strength : 0.0f;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	INPUT_CHECK_ACTION(0.0);
	const ActionRecord *record = _queried_action(p_action, p_exact_match);
	return record ? record->merged_raw_strength : 0.0f;
}

#undef INPUT_CHECK_ACTION

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	Vector2 vector(
			get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));

	if (p_deadzone < 0.0f) {
		// The mean of the four actions' deadzones.
		InputMap *map = InputMap::get_singleton();
		p_deadzone = 0.25f * (map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_negative_x) + map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
	}

	// The deadzone is circular: it applies to the length.
	const float length = vector.length();
	if (length <= p_deadzone) {
		return Vector2();
	}
	if (length > 1.0f) {
		return vector / length;
	}
	// Rescale the length from [deadzone, 1] to [0, 1], keeping the direction.
	return vector * (((length - p_deadzone) / (1.0f - p_deadzone)) / length);
}

int Input::_action_slot_count(const StringName &p_action) {
	const InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map ? map->action_get_event_list(p_action) : nullptr;
	const int listed = events ? events->size() : 0;
	return std::min(listed + 1, int(MAX_EVENT));
}

void Input::_merge_action(const StringName &p_action, ActionRecord &r_record) {
	r_record.merged_pressed = false;
	r_record.merged_strength = 0.0f;
	r_record.merged_raw_strength = 0.0f;
	const int slots = _action_slot_count(p_action);
	for (const KeyValue<int, DeviceSlots> &E : r_record.device_slots) {
		const DeviceSlots &device = E.value;
		for (int i = 0; i < slots; i++) {
			r_record.merged_pressed = r_record.merged_pressed || device.pressed[i];
			r_record.merged_strength = std::max(r_record.merged_strength, device.strength[i]);
			r_record.merged_raw_strength = std::max(r_record.merged_raw_strength, device.raw_strength[i]);
		}
	}
	if (r_record.pressed_by_call) {
		r_record.merged_pressed = true;
		r_record.merged_strength = std::max(r_record.merged_strength, r_record.call_strength);
		r_record.merged_raw_strength = std::max(r_record.merged_raw_strength, r_record.call_strength);
	}
}

void Input::_stamp(uint64_t &r_physics, uint64_t &r_process) {
	r_physics = input_local::physics_frames() + 1;
	r_process = input_local::process_frames();
}

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->missing_action_message(p_action));
	ActionRecord &record = action_records[p_action];
	if (!record.merged_pressed) {
		record.press_event_id = ObjectID();
		_stamp(record.press_physics_stamp, record.press_process_stamp);
	}
	record.exact = true;
	record.pressed_by_call = true;
	record.call_strength = std::min(std::max(p_strength, 0.0f), 1.0f);
	_merge_action(p_action, record);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->missing_action_message(p_action));
	ActionRecord &record = action_records[p_action];
	// A release wins over every device holding the action until that device
	// sends a new event.
	record.merged_pressed = false;
	record.merged_strength = 0.0f;
	record.merged_raw_strength = 0.0f;
	_stamp(record.release_physics_stamp, record.release_process_stamp);
	record.release_event_id = ObjectID();
	record.device_slots.clear();
	record.exact = true;
	record.pressed_by_call = false;
	record.call_strength = 0.0f;
}

/* Device sensors */

Vector3 Input::get_gravity() const {
	MutexLock lock(state_lock);
	return gravity;
}

Vector3 Input::get_accelerometer() const {
	MutexLock lock(state_lock);
	return accelerometer;
}

Vector3 Input::get_magnetometer() const {
	MutexLock lock(state_lock);
	return magnetometer;
}

Vector3 Input::get_gyroscope() const {
	MutexLock lock(state_lock);
	return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	MutexLock lock(state_lock);
	gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	MutexLock lock(state_lock);
	accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	MutexLock lock(state_lock);
	magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	MutexLock lock(state_lock);
	gyroscope = p_gyroscope;
}

/* The mouse */

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity.update(Vector2(), Vector2());
	return mouse_velocity.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity.update(Vector2(), Vector2());
	return mouse_velocity.screen_velocity;
}

void Input::set_mouse_mode(MouseMode p_mode) {
	ERR_FAIL_UNSIGNED_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (set_mouse_mode_func) {
		set_mouse_mode_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode() const {
	return get_mouse_mode_func ? get_mouse_mode_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode_override(MouseMode p_mode) {
	ERR_FAIL_UNSIGNED_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (set_mouse_mode_override_func) {
		set_mouse_mode_override_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode_override() const {
	return get_mouse_mode_override_func ? get_mouse_mode_override_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode_override_enabled(bool p_enabled) {
	if (set_mouse_mode_override_enabled_func) {
		set_mouse_mode_override_enabled_func(p_enabled);
	}
}

bool Input::is_mouse_mode_override_enabled() {
	return is_mouse_mode_override_enabled_func && is_mouse_mode_override_enabled_func();
}

void Input::warp_mouse(const Vector2 &p_position) {
	if (warp_mouse_func) {
		warp_mouse_func(p_position);
	}
}

Vector2 Input::warp_mouse_motion(const Ref<InputEventMouseMotion> &p_motion, const Rect2 &p_rect) {
	ERR_FAIL_COND_V(p_motion.is_null(), Vector2());
	const Vector2 relative = p_motion->get_relative();
	// Fold the relative motion and the pointer into the rectangle, so a
	// captured pointer never reaches its edges.
	const Vector2 sign(relative.x < 0 ? -1.0f : 1.0f, relative.y < 0 ? -1.0f : 1.0f);
	const Vector2 margin = p_rect.size * 0.5f;
	const Vector2 wrapped_relative(
			Math::fmod(relative.x + sign.x * margin.x, p_rect.size.x) - sign.x * margin.x,
			Math::fmod(relative.y + sign.y * margin.y, p_rect.size.y) - sign.y * margin.y);

	const Vector2 local = p_motion->get_global_position() - p_rect.position;
	const auto positive_mod = [](float p_value, float p_size) {
		float remainder = Math::fmod(p_value, p_size);
		if ((remainder < 0 && p_size > 0) || (remainder > 0 && p_size < 0)) {
			remainder += p_size;
		}
		return remainder;
	};
	const Vector2 wrapped_local(positive_mod(local.x, p_rect.size.x), positive_mod(local.y, p_rect.size.y));
	if (wrapped_local.x != local.x || wrapped_local.y != local.y) {
		warp_mouse(wrapped_local + p_rect.position);
	}
	return wrapped_relative;
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_cursor_shape == p_shape) {
		return;
	}
	default_cursor_shape = p_shape;
	// Viewports pick up the new shape from a motion event at the pointer.
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(mouse_position);
	motion->set_global_position(mouse_position);
	motion->set_device(-2);
	parse_input_event(motion);
}

Input::CursorShape Input::get_current_cursor_shape() const {
	return get_current_cursor_shape_func ? get_current_cursor_shape_func() : CURSOR_ARROW;
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	ERR_FAIL_INDEX(p_shape, CursorShape::CURSOR_MAX);
	if (set_custom_mouse_cursor_func) {
		set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
	}
}

/* Focus */

void Input::release_pressed_events() {
	if (application_focused) {
		return;
	}
	flush_buffered_events();

	held_keycodes.clear();
	held_physical_keys.clear();
	held_key_labels.clear();

	LocalVector<StringName> to_release;
	if (ignore_joypad_on_unfocused_application) {
		held_joy_buttons.clear();
		joy_axis_values.clear();
		for (const KeyValue<StringName, ActionRecord> &E : action_records) {
			if (E.value.merged_pressed) {
				to_release.push_back(E.key);
			}
		}
		for (const StringName &action : to_release) {
			action_release(action);
		}
		LocalVector<int> connected;
		for (const KeyValue<int, JoypadRecord> &E : joy_names) {
			if (E.value.connected) {
				connected.push_back(E.key);
			}
		}
		for (int device : connected) {
			stop_joy_vibration(device);
		}
		return;
	}

	// Joypads keep their state: release only what something else holds.
	for (const KeyValue<StringName, ActionRecord> &E : action_records) {
		if (!E.value.merged_pressed) {
			continue;
		}
		const int slots = _action_slot_count(E.key);
		bool held_by_other = false;
		for (const KeyValue<int, DeviceSlots> &D : E.value.device_slots) {
			for (int i = 0; i < slots && !held_by_other; i++) {
				const int type = D.value.event_type[i];
				held_by_other = D.value.strength[i] > 0.0f && type != 3 && type != 4;
			}
			if (held_by_other) {
				break;
			}
		}
		if (held_by_other) {
			to_release.push_back(E.key);
		}
	}
	for (const StringName &action : to_release) {
		action_release(action);
	}
}

void Input::set_ignore_joypad_on_unfocused_application(bool p_ignore) {
	ignore_joypad_on_unfocused_application = p_ignore;
	if (_joypad_input_ignored()) {
		release_pressed_events();
	}
}

bool Input::_joypad_input_ignored() const {
	return ignore_joypad_on_unfocused_application && !application_focused;
}

/* Event processing */

void Input::parse_input_event(RequiredParam<InputEvent> rp_event) {
	MutexLock lock(state_lock);
	ERR_FAIL_REQUIRED(rp_event);
	const Ref<InputEvent> event(rp_event.ptr());

	if (use_accumulated_input) {
		if (!buffered_events.is_empty() && buffered_events.back()->get()->accumulate(event)) {
			return;
		}
		buffered_events.push_back(event);
	} else if (agile_event_flushing) {
		buffered_events.push_back(event);
	} else {
		_parse_input_event_impl(event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(state_lock);
	while (!buffered_events.is_empty()) {
		const Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.pop_front();
		_parse_input_event_impl(event, false);
	}
}

void Input::_dispatch_unlocked(const Ref<InputEvent> &p_event) {
	const EventDispatchFunc dispatch = event_dispatch_function;
	if (!dispatch) {
		return;
	}
	// The caller holds the lock at least once; handlers may call back in.
	state_lock.unlock();
	dispatch(p_event);
	state_lock.lock();
}

void Input::release_touch_mouse_button() {
	MutexLock lock(state_lock);
	if (mouse_from_touch_index == -1) {
		return;
	}
	mouse_from_touch_index = -1;
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_device(InputEvent::DEVICE_ID_EMULATION);
	button->set_position(mouse_position);
	button->set_global_position(mouse_position);
	button->set_pressed(false);
	button->set_button_index(MouseButton::LEFT);
	button->set_button_mask(int64_t(mouse_button_mask) & ~int64_t(MouseButtonMask::LEFT));
	_parse_input_event_impl(button, true);
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	// The caller holds state_lock.
	if (const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr())) {
		if (!key->is_echo()) {
			const bool pressed = key->is_pressed();
			const auto update = [pressed](RBSet<Key> &r_set, Key p_key) {
				if (p_key == KEY_NONE) {
					return;
				}
				if (pressed) {
					r_set.insert(p_key);
				} else {
					r_set.erase(p_key);
				}
			};
			update(held_keycodes, key->get_keycode());
			update(held_physical_keys, key->get_physical_keycode());
			update(held_key_labels, key->get_key_label());
		}
	}

	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		const int64_t bit = int64_t(mouse_button_to_mask(mb->get_button_index()));
		if (mb->is_pressed()) {
			mouse_button_mask = int64_t(mouse_button_mask) | bit;
		} else {
			mouse_button_mask = int64_t(mouse_button_mask) & ~bit;
		}
		if (mb->get_global_position() != mouse_position) {
			mouse_position = mb->get_global_position();
		}
		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && mb->get_button_index() == MouseButton::LEFT) {
			Ref<InputEventScreenTouch> touch;
			touch.instantiate();
			touch->set_pressed(mb->is_pressed());
			touch->set_canceled(mb->is_canceled());
			touch->set_position(mb->get_position());
			touch->set_double_tap(mb->is_double_click());
			touch->set_window_id(mb->get_window_id());
			touch->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch_unlocked(touch);
		}
	}

	if (const InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		const Vector2 position = mm->get_global_position();
		if (position != mouse_position) {
			mouse_position = position;
		}
		mouse_velocity.update(mm->get_relative(), mm->get_screen_relative());

		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && (int64_t(mm->get_button_mask()) & int64_t(MouseButtonMask::LEFT))) {
			Ref<InputEventScreenDrag> drag;
			drag.instantiate();
			drag->set_position(position);
			drag->set_relative(mm->get_relative());
			drag->set_screen_relative(mm->get_screen_relative());
			drag->set_tilt(mm->get_tilt());
			drag->set_pen_inverted(mm->get_pen_inverted());
			drag->set_pressure(mm->get_pressure());
			drag->set_velocity(get_last_mouse_velocity());
			drag->set_screen_velocity(get_last_mouse_screen_velocity());
			drag->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch_unlocked(drag);
		}
	}

	if (const InputEventScreenTouch *st = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		if (st->is_pressed()) {
			touch_velocity[st->get_index()].reset();
		} else {
			touch_velocity.erase(st->get_index());
		}

		if (emulate_mouse_from_touch) {
			bool translate = false;
			if (st->is_pressed()) {
				if (mouse_from_touch_index == -1) {
					translate = true;
					mouse_from_touch_index = st->get_index();
				}
			} else if (st->get_index() == mouse_from_touch_index) {
				translate = true;
				mouse_from_touch_index = -1;
			}

			if (translate) {
				Ref<InputEventMouseButton> button;
				button.instantiate();
				button->set_device(InputEvent::DEVICE_ID_EMULATION);
				button->set_position(st->get_position());
				button->set_global_position(st->get_position());
				button->set_pressed(st->is_pressed());
				button->set_canceled(st->is_canceled());
				button->set_button_index(MouseButton::LEFT);
				button->set_double_click(st->is_double_tap());
				button->set_window_id(st->get_window_id());
				int64_t mask = int64_t(mouse_button_mask);
				if (st->is_pressed()) {
					mask |= int64_t(MouseButtonMask::LEFT);
				} else {
					mask &= ~int64_t(MouseButtonMask::LEFT);
				}
				button->set_button_mask(mask);
				_parse_input_event_impl(button, true);
			}
		}
	}

	if (InputEventScreenDrag *sd = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		VelocityMeter &meter = touch_velocity[sd->get_index()];
		meter.update(sd->get_relative(), sd->get_screen_relative());
		sd->set_velocity(meter.velocity);
		sd->set_screen_velocity(meter.screen_velocity);

		if (emulate_mouse_from_touch && sd->get_index() == mouse_from_touch_index) {
			Ref<InputEventMouseMotion> motion;
			motion.instantiate();
			motion->set_device(InputEvent::DEVICE_ID_EMULATION);
			motion->set_tilt(sd->get_tilt());
			motion->set_pen_inverted(sd->get_pen_inverted());
			motion->set_pressure(sd->get_pressure());
			motion->set_position(sd->get_position());
			motion->set_global_position(sd->get_position());
			motion->set_relative(sd->get_relative());
			motion->set_screen_relative(sd->get_screen_relative());
			motion->set_velocity(sd->get_velocity());
			motion->set_screen_velocity(sd->get_screen_velocity());
			motion->set_button_mask(mouse_button_mask);
			motion->set_window_id(sd->get_window_id());
			_parse_input_event_impl(motion, true);
		}
	}

	if (const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		const int id = (jb->get_device() << 20) | int(jb->get_button_index());
		if (jb->is_pressed()) {
			held_joy_buttons.insert(id);
		} else {
			held_joy_buttons.erase(id);
		}
	}

	if (const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr())) {
		joy_axis_values[(jm->get_device() << 20) | int(jm->get_axis())] = jm->get_axis_value();
	}

	if (InputMap *map = InputMap::get_singleton()) {
		for (const KeyValue<StringName, InputMap::ActionEntry> &E : map->get_action_table()) {
			const StringName &action = E.key;
			int event_index = -1;
			bool pressed = false;
			float strength = 0.0f;
			float raw_strength = 0.0f;
			if (!map->event_get_action_status(p_event, action, false, &pressed, &strength, &raw_strength, &event_index)) {
				continue;
			}
			ERR_FAIL_COND_MSG(event_index >= (int)MAX_EVENT, vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));

			ActionRecord &record = action_records[action];
			DeviceSlots &slots = record.device_slots[p_event->get_device()];
			slots.pressed[event_index] = pressed;
			slots.strength[event_index] = strength;
			slots.raw_strength[event_index] = raw_strength;
			slots.event_type[event_index] = p_event->_get_input_event_type();
			if (!pressed) {
				// A release by an event always ends a press by call.
				record.pressed_by_call = false;
				record.call_strength = 0.0f;
			}
			record.exact = map->event_is_action(p_event, action, true);

			const bool was_pressed = record.merged_pressed;
			_merge_action(action, record);
			if (record.merged_pressed && !was_pressed) {
				record.press_event_id = p_event->get_instance_id();
				_stamp(record.press_physics_stamp, record.press_process_stamp);
			} else if (!record.merged_pressed && was_pressed) {
				record.release_event_id = p_event->get_instance_id();
				_stamp(record.release_physics_stamp, record.release_process_stamp);
			}
		}
	}

	_dispatch_unlocked(p_event);
}

/* Life */

Input::Input() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Input already exists.");
	singleton = this;
	InputMap::set_held_action_hooks(&input_local::held_action_hooks);

	// The controller mapping database: the built-in texts, then the
	// environment's, which never replace a built-in one for lookups.
	for (int i = 0; default_controller_mappings[i]; i++) {
		parse_mapping(String::from_utf8(default_controller_mappings[i]));
	}
	const OS *os = OS::get_singleton();
	const String env_mappings = os ? os->get_environment("SDL_GAMECONTROLLERCONFIG") : String();
	if (!env_mappings.is_empty()) {
		const Vector<String> lines = env_mappings.split("\n");
		for (const String &line : lines) {
			if (!line.is_empty()) {
				parse_mapping(line);
			}
		}
	}
	_read_ignored_devices(os ? os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES") : String());

	legacy_just_pressed_behavior = define_project_setting("input_devices/compatibility/legacy_just_pressed_behavior", false);
	accelerometer_enabled = define_project_setting("input_devices/sensors/enable_accelerometer", false, true, false, true);
	gravity_enabled = define_project_setting("input_devices/sensors/enable_gravity", false, true, false, true);
	gyroscope_enabled = define_project_setting("input_devices/sensors/enable_gyroscope", false, true, false, true);
	magnetometer_enabled = define_project_setting("input_devices/sensors/enable_magnetometer", false, true, false, true);
	ignore_joypad_on_unfocused_application = define_project_setting("input_devices/joypads/ignore_joypad_on_unfocused_application", false, true, false, true);
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
		InputMap::set_held_action_hooks(nullptr);
	}
	MutexLock lock(state_lock);
	buffered_events.clear();
	for (KeyValue<int, MotionRecord> &E : joy_motion) {
		if (E.value.fusion) {
			memdelete(E.value.fusion);
			E.value.fusion = nullptr;
		}
	}
	joy_motion.clear();
}
