// The base layers of input events, key events, joypad events, MIDI events,
// shortcut events and action events. Mouse, touch and gesture events are in
// input_event_pointer.cpp.

#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <iterator>

namespace input_event_local {

const char *const joy_button_descriptions[] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};

const char *const joy_axis_descriptions[] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};

} // namespace input_event_local

/* InputEvent */

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
	emit_changed();
}

void InputEvent::_write_button_match(bool p_pressed, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	const float strength = p_pressed ? 1.0f : 0.0f;
	if (r_pressed) {
		*r_pressed = p_pressed;
	}
	if (r_strength) {
		*r_strength = strength;
	}
	if (r_raw_strength) {
		*r_raw_strength = strength;
	}
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	return map && map->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return false;
	}
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return false;
	}
	bool pressed_state = false;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return 0.0f;
	}
	float strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength, nullptr);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return 0.0f;
	}
	float raw_strength = 0.0f;
	const bool valid = map->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

void InputEvent::_bind_methods() {
	ClassDB::bind_method("set_device", &InputEvent::set_device);
	ClassDB::bind_method("get_device", &InputEvent::get_device);
	ClassDB::bind_method("is_action", &InputEvent::is_action, Variant(false));
	ClassDB::bind_method("is_action_pressed", &InputEvent::is_action_pressed, Variant(false), Variant(false));
	ClassDB::bind_method("is_action_released", &InputEvent::is_action_released, Variant(false));
	ClassDB::bind_method("get_action_strength", &InputEvent::get_action_strength, Variant(false));
	ClassDB::bind_method("is_canceled", &InputEvent::is_canceled);
	ClassDB::bind_method("is_pressed", &InputEvent::is_pressed);
	ClassDB::bind_method("is_released", &InputEvent::is_released);
	ClassDB::bind_method("is_echo", &InputEvent::is_echo);
	ClassDB::bind_method("as_text", &InputEvent::as_text);
	ClassDB::bind_method("is_match", &InputEvent::is_match, Variant(true));
	ClassDB::bind_method("is_action_type", &InputEvent::is_action_type);
	ClassDB::bind_method("accumulate", &InputEvent::accumulate);
	ClassDB::bind_method("xformed_by", &InputEvent::xformed_by, Variant(Vector2()));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "device"), "set_device", "get_device");

	QUARN_BIND_CONSTANT(DEVICE_ID_EMULATION);
	QUARN_BIND_CONSTANT(DEVICE_ID_KEYBOARD);
	QUARN_BIND_CONSTANT(DEVICE_ID_MOUSE);
}

/* InputEventFromWindow */

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method("set_window_id", &InputEventFromWindow::set_window_id);
	ClassDB::bind_method("get_window_id", &InputEventFromWindow::get_window_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

/* InputEventWithModifiers */

bool InputEventWithModifiers::is_meta_command_key() {
	OS *os = OS::get_singleton();
	return os && os->meta_is_command_key();
}

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	if (command_or_control_autoremap == p_enabled) {
		return;
	}
	command_or_control_autoremap = p_enabled;
	if (command_or_control_autoremap) {
		const bool meta_command = is_meta_command_key();
		meta_pressed = meta_command;
		ctrl_pressed = !meta_command;
	} else {
		ctrl_pressed = false;
		meta_pressed = false;
	}
	notify_property_list_changed();
	emit_changed();
}

bool InputEventWithModifiers::is_command_or_control_pressed() const {
	return is_meta_command_key() ? meta_pressed : ctrl_pressed;
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::copy_modifiers_from(const InputEventWithModifiers *p_other) {
	set_alt_pressed(p_other->is_alt_pressed());
	set_shift_pressed(p_other->is_shift_pressed());
	set_ctrl_pressed(p_other->is_ctrl_pressed());
	set_meta_pressed(p_other->is_meta_pressed());
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	int64_t mask = 0;
	if (shift_pressed) {
		mask |= KEY_MASK_SHIFT;
	}
	if (alt_pressed) {
		mask |= KEY_MASK_ALT;
	}
	if (ctrl_pressed) {
		mask |= KEY_MASK_CTRL;
	}
	if (meta_pressed) {
		mask |= KEY_MASK_META;
	}
	if (command_or_control_autoremap) {
		mask |= is_meta_command_key() ? KEY_MASK_META : KEY_MASK_CTRL;
	}
	return BitField<KeyModifierMask>(mask);
}

bool InputEventWithModifiers::_modifiers_match(const InputEventWithModifiers *p_event, bool p_exact_match) const {
	const int64_t action_mask = get_modifiers_mask();
	const int64_t event_mask = p_event->get_modifiers_mask();
	if (p_event->is_pressed() && (action_mask & event_mask) != action_mask) {
		return false;
	}
	return !p_exact_match || action_mask == event_mask;
}

String InputEventWithModifiers::as_text() const {
	Vector<String> names;
	if (ctrl_pressed) {
		names.push_back(String(find_key_name(KEY_CTRL)));
	}
	if (alt_pressed) {
		names.push_back(String(find_key_name(KEY_ALT)));
	}
	if (shift_pressed) {
		names.push_back(String(find_key_name(KEY_SHIFT)));
	}
	if (meta_pressed) {
		names.push_back(String(find_key_name(KEY_META)));
	}
	return String("+").join(names);
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	if (command_or_control_autoremap) {
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method("set_command_or_control_autoremap", &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method("is_command_or_control_autoremap", &InputEventWithModifiers::is_command_or_control_autoremap);
	ClassDB::bind_method("is_command_or_control_pressed", &InputEventWithModifiers::is_command_or_control_pressed);
	ClassDB::bind_method("set_alt_pressed", &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method("is_alt_pressed", &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method("set_shift_pressed", &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method("is_shift_pressed", &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method("set_ctrl_pressed", &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method("is_ctrl_pressed", &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method("set_meta_pressed", &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method("is_meta_pressed", &InputEventWithModifiers::is_meta_pressed);
	ClassDB::bind_method("get_modifiers_mask", &InputEventWithModifiers::get_modifiers_mask);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "command_or_control_autoremap"), "set_command_or_control_autoremap", "is_command_or_control_autoremap");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

/* InputEventKey */

InputEventKey::InputEventKey() {
	set_device(DEVICE_ID_KEYBOARD);
}

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return Key(uint32_t(keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(uint32_t(physical_keycode) | uint32_t(int64_t(get_modifiers_mask())));
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(uint32_t(key_label) | uint32_t(int64_t(get_modifiers_mask())));
}

namespace input_event_local {

String unset_text() {
	return "(" + translate_text("unset") + ")";
}

// The key text with the modifiers text in front when both are present.
String with_modifiers(const String &p_modifiers, const String &p_key_text) {
	if (p_key_text.is_empty() || p_modifiers.is_empty()) {
		return p_key_text;
	}
	return p_modifiers + "+" + p_key_text;
}

String field_text(const String &p_modifiers, Key p_code) {
	return with_modifiers(p_modifiers, p_code != KEY_NONE ? get_keycode_string(p_code) : unset_text());
}

} // namespace input_event_local

String InputEventKey::as_text_physical_keycode() const {
	return input_event_local::field_text(InputEventWithModifiers::as_text(), physical_keycode);
}

String InputEventKey::as_text_keycode() const {
	return input_event_local::field_text(InputEventWithModifiers::as_text(), keycode);
}

String InputEventKey::as_text_key_label() const {
	return input_event_local::field_text(InputEventWithModifiers::as_text(), key_label);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String kc;
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && key_label != KEY_NONE) {
		kc = get_keycode_string(key_label) + " - Unicode";
	} else if (keycode != KEY_NONE) {
		kc = get_keycode_string(keycode);
	} else if (physical_keycode != KEY_NONE) {
		kc = get_keycode_string(physical_keycode);
		if (!(uint32_t(physical_keycode) & KEY_SPECIAL)) {
			kc += " - " + translate_text("Physical");
		}
	} else {
		kc = input_event_local::unset_text();
	}
	return input_event_local::with_modifiers(InputEventWithModifiers::as_text(), kc);
}

String InputEventKey::_to_string() {
	using namespace input_event_local;
	String kc;
	bool physical = false;
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && unicode != 0) {
		kc = "U+" + String::num_uint64(uint32_t(unicode), 16) + " (" + String::chr(unicode) + ")";
	} else if (keycode != KEY_NONE) {
		kc = itos(int64_t(uint32_t(keycode))) + " (" + get_keycode_string(keycode) + ")";
	} else if (physical_keycode != KEY_NONE) {
		kc = itos(int64_t(uint32_t(physical_keycode))) + " (" + get_keycode_string(physical_keycode) + ")";
		physical = true;
	} else {
		kc = unset_text();
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	String loc = as_text_location();
	if (loc.is_empty()) {
		loc = "unspecified";
	}
	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, (physical), loc, (is_pressed()), (is_echo()));
}

bool InputEventKey::_codes_match(const InputEventKey *p_other) const {
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && key_label != KEY_NONE) {
		return p_other->key_label == key_label;
	}
	if (keycode != KEY_NONE) {
		return p_other->keycode == keycode;
	}
	if (physical_keycode != KEY_NONE) {
		return p_other->physical_keycode == physical_keycode && (location == KeyLocation::UNSPECIFIED || p_other->location == location);
	}
	return false;
}

bool InputEventKey::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (!key || !_codes_match(key)) {
		return false;
	}
	if (!_modifiers_match(key, p_exact_match)) {
		return false;
	}
	_write_button_match(key->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventKey *key = Object::cast_to<InputEventKey>(p_event.ptr());
	if (!key || !_codes_match(key)) {
		return false;
	}
	return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(key->get_modifiers_mask());
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();
	const uint32_t bits = uint32_t(p_keycode);
	const Key code = Key(bits & KEY_CODE_MASK);
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}
	const char32_t c = char32_t(code);
	if (c <= 0xD7FF || (c >= 0xE000 && c <= 0x10FFFF)) {
		ie->set_unicode(c);
	}
	if (bits & KEY_MASK_SHIFT) {
		ie->set_shift_pressed(true);
	}
	if (bits & KEY_MASK_ALT) {
		ie->set_alt_pressed(true);
	}
	if (bits & KEY_MASK_CMD_OR_CTRL) {
		ie->set_command_or_control_autoremap(true);
		if (bits & (KEY_MASK_CTRL | KEY_MASK_META)) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (bits & KEY_MASK_CTRL) {
			ie->set_ctrl_pressed(true);
		}
		if (bits & KEY_MASK_META) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method("set_pressed", &InputEventKey::set_pressed);
	ClassDB::bind_method("set_keycode", &InputEventKey::set_keycode);
	ClassDB::bind_method("get_keycode", &InputEventKey::get_keycode);
	ClassDB::bind_method("set_physical_keycode", &InputEventKey::set_physical_keycode);
	ClassDB::bind_method("get_physical_keycode", &InputEventKey::get_physical_keycode);
	ClassDB::bind_method("set_key_label", &InputEventKey::set_key_label);
	ClassDB::bind_method("get_key_label", &InputEventKey::get_key_label);
	ClassDB::bind_method("set_unicode", &InputEventKey::set_unicode);
	ClassDB::bind_method("get_unicode", &InputEventKey::get_unicode);
	ClassDB::bind_method("set_location", &InputEventKey::set_location);
	ClassDB::bind_method("get_location", &InputEventKey::get_location);
	ClassDB::bind_method("set_echo", &InputEventKey::set_echo);
	ClassDB::bind_method("get_keycode_with_modifiers", &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method("get_physical_keycode_with_modifiers", &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method("get_key_label_with_modifiers", &InputEventKey::get_key_label_with_modifiers);
	ClassDB::bind_method("as_text_keycode", &InputEventKey::as_text_keycode);
	ClassDB::bind_method("as_text_physical_keycode", &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method("as_text_key_label", &InputEventKey::as_text_key_label);
	ClassDB::bind_method("as_text_location", &InputEventKey::as_text_location);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"), "set_location", "get_location");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

/* InputEventJoypadMotion */

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	ERR_FAIL_COND(p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX);
	axis = p_axis;
	emit_changed();
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	pressed = Math::abs(axis_value) >= 0.5f;
	emit_changed();
}

bool InputEventJoypadMotion::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (!jm) {
		return false;
	}
	if (axis != jm->axis || (p_exact_match && ((axis_value < 0) != (jm->axis_value < 0)))) {
		return false;
	}
	const float value = jm->get_axis_value();
	const float abs_value = Math::abs(value);
	const bool same_direction = ((axis_value < 0) == (value < 0)) || value == 0;
	const bool pressed_state = same_direction && abs_value >= p_deadzone;
	if (r_pressed) {
		*r_pressed = pressed_state;
	}
	if (r_strength) {
		if (pressed_state) {
			if (p_deadzone == 1.0f) {
				*r_strength = 1.0f;
			} else {
				*r_strength = std::clamp((abs_value - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
			}
		} else {
			*r_strength = 0.0f;
		}
	}
	if (r_raw_strength) {
		*r_raw_strength = same_direction ? abs_value : 0.0f;
	}
	return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventJoypadMotion *jm = Object::cast_to<InputEventJoypadMotion>(p_event.ptr());
	if (!jm) {
		return false;
	}
	return axis == jm->axis && (!p_exact_match || ((axis_value < 0) == (jm->axis_value < 0)));
}

String InputEventJoypadMotion::as_text() const {
	const int32_t index = int32_t(axis);
	const String desc = index >= 0 && index < int32_t(std::size(input_event_local::joy_axis_descriptions)) ? String(input_event_local::joy_axis_descriptions[index]) : translate_text("Unknown Joypad Axis");
	return vformat(translate_text("Joypad Motion on Axis %d (%s) with Value %.2f"), index, desc, axis_value);
}

String InputEventJoypadMotion::_to_string() {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", int32_t(axis), axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value, int32_t p_device) {
	Ref<InputEventJoypadMotion> ie;
	ie.instantiate();
	ie->set_axis(p_axis);
	ie->set_axis_value(p_value);
	ie->set_device(p_device);
	return ie;
}

void InputEventJoypadMotion::_bind_methods() {
	ClassDB::bind_method("set_axis", &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method("get_axis", &InputEventJoypadMotion::get_axis);
	ClassDB::bind_method("set_axis_value", &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method("get_axis_value", &InputEventJoypadMotion::get_axis_value);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "axis_value"), "set_axis_value", "get_axis_value");
}

/* InputEventJoypadButton */

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	emit_changed();
}

bool InputEventJoypadButton::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	if (!jb || button_index != jb->button_index) {
		return false;
	}
	_write_button_match(jb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventJoypadButton *jb = Object::cast_to<InputEventJoypadButton>(p_event.ptr());
	return jb && button_index == jb->button_index;
}

String InputEventJoypadButton::as_text() const {
	const int32_t index = int32_t(button_index);
	String text = vformat(translate_text("Joypad Button %d"), index);
	if (index >= 0 && index < int32_t(std::size(input_event_local::joy_button_descriptions))) {
		text += vformat(" (%s)", input_event_local::joy_button_descriptions[index]);
	}
	if (pressure != 0) {
		text += ", " + translate_text("Pressure:") + " " + Variant(pressure).stringify();
	}
	return text;
}

String InputEventJoypadButton::_to_string() {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", int32_t(button_index), (is_pressed()), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index, int32_t p_device) {
	Ref<InputEventJoypadButton> ie;
	ie.instantiate();
	ie->set_button_index(p_btn_index);
	ie->set_device(p_device);
	return ie;
}

void InputEventJoypadButton::_bind_methods() {
	ClassDB::bind_method("set_button_index", &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method("get_button_index", &InputEventJoypadButton::get_button_index);
	ClassDB::bind_method("set_pressure", &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventJoypadButton::get_pressure);
	ClassDB::bind_method("set_pressed", &InputEventJoypadButton::set_pressed);
	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}

/* InputEventMIDI */

String InputEventMIDI::as_text() const {
	return vformat(translate_text("MIDI Input on Channel=%s Message=%s"), itos(channel), itos(int64_t(message)));
}

String InputEventMIDI::_to_string() {
	String text;
	switch (message) {
		case MIDIMessage::NOTE_OFF:
			text = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::NOTE_ON:
			text = vformat("Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			text = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", channel, controller_number, controller_value);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			text = vformat("Channel Pressure: channel=%d, pressure=%d", channel, pressure);
			break;
		case MIDIMessage::PITCH_BEND:
			text = vformat("Pitch Bend: channel=%d, pitch=%d", channel, pitch);
			break;
		default:
			text = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d", channel, message, pitch, velocity, pressure, controller_number, controller_value, instrument);
			break;
	}
	return "InputEventMIDI: " + text;
}

void InputEventMIDI::_bind_methods() {
	ClassDB::bind_method("set_channel", &InputEventMIDI::set_channel);
	ClassDB::bind_method("get_channel", &InputEventMIDI::get_channel);
	ClassDB::bind_method("set_message", &InputEventMIDI::set_message);
	ClassDB::bind_method("get_message", &InputEventMIDI::get_message);
	ClassDB::bind_method("set_pitch", &InputEventMIDI::set_pitch);
	ClassDB::bind_method("get_pitch", &InputEventMIDI::get_pitch);
	ClassDB::bind_method("set_velocity", &InputEventMIDI::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventMIDI::get_velocity);
	ClassDB::bind_method("set_instrument", &InputEventMIDI::set_instrument);
	ClassDB::bind_method("get_instrument", &InputEventMIDI::get_instrument);
	ClassDB::bind_method("set_pressure", &InputEventMIDI::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventMIDI::get_pressure);
	ClassDB::bind_method("set_controller_number", &InputEventMIDI::set_controller_number);
	ClassDB::bind_method("get_controller_number", &InputEventMIDI::get_controller_number);
	ClassDB::bind_method("set_controller_value", &InputEventMIDI::set_controller_value);
	ClassDB::bind_method("get_controller_value", &InputEventMIDI::get_controller_value);

	const StringName cls = get_class_static();
	static const char *const names[] = { "channel", "message", "pitch", "velocity", "instrument", "pressure", "controller_number", "controller_value" };
	for (const char *name : names) {
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, name), StringName(String("set_") + name), StringName(String("get_") + name));
	}
}

/* InputEventShortcut */

InputEventShortcut::InputEventShortcut() {
	pressed = true;
}

InputEventShortcut::~InputEventShortcut() {}

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	shortcut = p_shortcut;
	emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() const {
	return shortcut;
}

String InputEventShortcut::as_text() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(translate_text("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::_to_string() {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

void InputEventShortcut::_bind_methods() {
	ClassDB::bind_method("set_shortcut", &InputEventShortcut::set_shortcut);
	ClassDB::bind_method("get_shortcut", &InputEventShortcut::get_shortcut);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut"), "set_shortcut", "get_shortcut");
}

/* InputEventAction */

void InputEventAction::set_strength(float p_strength) {
	strength = std::clamp(p_strength, 0.0f, 1.0f);
}

bool InputEventAction::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventAction *act = Object::cast_to<InputEventAction>(p_event.ptr());
	if (!act || act->action != action) {
		return false;
	}
	_write_button_match(act->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	InputMap *map = InputMap::get_singleton();
	return map && map->event_is_action(p_event, action, p_exact_match);
}

String InputEventAction::as_text() const {
	InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map ? map->action_get_event_list(action) : nullptr;
	if (!events) {
		return String();
	}
	for (const Ref<InputEvent> &event : *events) {
		if (event.is_valid()) {
			return event->as_text();
		}
	}
	return String();
}

String InputEventAction::_to_string() {
	return vformat("InputEventAction: action=\"%s\", pressed=%s", action, (is_pressed()));
}

void InputEventAction::_bind_methods() {
	ClassDB::bind_method("set_action", &InputEventAction::set_action);
	ClassDB::bind_method("get_action", &InputEventAction::get_action);
	ClassDB::bind_method("set_pressed", &InputEventAction::set_pressed);
	ClassDB::bind_method("set_strength", &InputEventAction::set_strength);
	ClassDB::bind_method("get_strength", &InputEventAction::get_strength);
	ClassDB::bind_method("set_event_index", &InputEventAction::set_event_index);
	ClassDB::bind_method("get_event_index", &InputEventAction::get_event_index);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING_NAME, "action", PROPERTY_HINT_INPUT_NAME, "show_builtin,loose_mode"), "set_action", "get_action");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "strength", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_strength", "get_strength");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "event_index", PROPERTY_HINT_RANGE, "-1,31,1"), "set_event_index", "get_event_index");
}
