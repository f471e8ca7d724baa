// Mouse, touch, drag and gesture events: the events with a position, which
// other coordinate spaces take through `xformed_by` and whose motions the
// input singleton merges through `accumulate`.

#include "core/input/input_event.h"

#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/vformat.h"

namespace input_event_pointer_local {

const char *const mouse_button_names[] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

// The name of a button index from 1 to 9, else null.
const char *mouse_button_name(MouseButton p_button) {
	const int32_t index = int32_t(p_button);
	return index >= 1 && index <= 9 ? mouse_button_names[index - 1] : nullptr;
}

// Copies every metadata entry of one object to another.
void copy_metadata(const Object *p_from, Object *p_to) {
	List<StringName> names;
	p_from->get_meta_list(&names);
	for (const StringName &name : names) {
		p_to->set_meta(name, p_from->get_meta(name));
	}
}

void add_vector_property(const StringName &p_class, const char *p_name, const char *p_hint_string) {
	ClassDB::add_property(p_class, PropertyInfo(Variant::VECTOR2, p_name, PROPERTY_HINT_NONE, p_hint_string), StringName(String("set_") + p_name), StringName(String("get_") + p_name));
}

} // namespace input_event_pointer_local

/* InputEventMouse */

InputEventMouse::InputEventMouse() {
	set_device(DEVICE_ID_MOUSE);
}

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

void InputEventMouse::_bind_methods() {
	ClassDB::bind_method("set_button_mask", &InputEventMouse::set_button_mask);
	ClassDB::bind_method("get_button_mask", &InputEventMouse::get_button_mask);
	ClassDB::bind_method("set_position", &InputEventMouse::set_position);
	ClassDB::bind_method("get_position", &InputEventMouse::get_position);
	ClassDB::bind_method("set_global_position", &InputEventMouse::set_global_position);
	ClassDB::bind_method("get_global_position", &InputEventMouse::get_global_position);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
	input_event_pointer_local::add_vector_property(cls, "position", "suffix:px");
	input_event_pointer_local::add_vector_property(cls, "global_position", "suffix:px");
}

/* InputEventMouseButton */

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(this);
	mb->set_position(p_xform.xform(get_position() + p_local_ofs));
	mb->set_global_position(get_global_position());
	mb->set_button_mask(get_button_mask());
	mb->set_pressed(pressed);
	mb->set_canceled(canceled);
	mb->set_factor(factor);
	mb->set_double_click(double_click);
	mb->set_button_index(button_index);
	input_event_pointer_local::copy_metadata(this, mb.ptr());
	return mb;
}

bool InputEventMouseButton::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (!mb || button_index != mb->button_index) {
		return false;
	}
	if (!_modifiers_match(mb, p_exact_match)) {
		return false;
	}
	_write_button_match(mb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (!mb || button_index != mb->button_index) {
		return false;
	}
	return !p_exact_match || int64_t(get_modifiers_mask()) == int64_t(mb->get_modifiers_mask());
}

String InputEventMouseButton::as_text() const {
	String text = InputEventWithModifiers::as_text();
	if (!text.is_empty()) {
		text += "+";
	}
	const char *name = input_event_pointer_local::mouse_button_name(button_index);
	if (name) {
		text += translate_text(name);
	} else {
		text += translate_text("Button") + " #" + itos(int32_t(button_index));
	}
	if (double_click) {
		text += " (" + translate_text("Double Click") + ")";
	}
	return text;
}

String InputEventMouseButton::_to_string() {
	using namespace input_event_pointer_local;
	String button = itos(int32_t(button_index));
	const char *name = mouse_button_name(button_index);
	if (name) {
		button += " (" + String(name) + ")";
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	const String first = vformat("button_index=%s, mods=%s", button, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s", first, (is_pressed()), (canceled), String(get_position()), int64_t(get_button_mask()), (double_click));
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method("set_factor", &InputEventMouseButton::set_factor);
	ClassDB::bind_method("get_factor", &InputEventMouseButton::get_factor);
	ClassDB::bind_method("set_button_index", &InputEventMouseButton::set_button_index);
	ClassDB::bind_method("get_button_index", &InputEventMouseButton::get_button_index);
	ClassDB::bind_method("set_pressed", &InputEventMouseButton::set_pressed);
	ClassDB::bind_method("set_canceled", &InputEventMouseButton::set_canceled);
	ClassDB::bind_method("set_double_click", &InputEventMouseButton::set_double_click);
	ClassDB::bind_method("is_double_click", &InputEventMouseButton::is_double_click);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

/* InputEventMouseMotion */

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(this);
	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_pressure(pressure);
	mm->set_pen_inverted(pen_inverted);
	mm->set_tilt(tilt);
	mm->set_global_position(get_global_position());
	mm->set_button_mask(get_button_mask());
	mm->set_relative(p_xform.basis_xform(relative));
	mm->set_screen_relative(screen_relative);
	mm->set_velocity(p_xform.basis_xform(velocity));
	mm->set_screen_velocity(screen_velocity);
	input_event_pointer_local::copy_metadata(this, mm.ptr());
	return mm;
}

String InputEventMouseMotion::as_text() const {
	return vformat(translate_text("Mouse motion at position (%s) with velocity (%s)"), String(get_position()), String(velocity));
}

String InputEventMouseMotion::_to_string() {
	using namespace input_event_pointer_local;
	const int64_t mask = get_button_mask();
	String mask_text = itos(mask);
	static const struct {
		int64_t bit;
		const char *name;
	} held[] = {
		{ int64_t(MouseButtonMask::LEFT), "Left Mouse Button" },
		{ int64_t(MouseButtonMask::MIDDLE), "Middle Mouse Button" },
		{ int64_t(MouseButtonMask::RIGHT), "Right Mouse Button" },
		{ int64_t(MouseButtonMask::MB_XBUTTON1), "Mouse Thumb Button 1" },
		{ int64_t(MouseButtonMask::MB_XBUTTON2), "Mouse Thumb Button 2" },
	};
	for (const auto &button : held) {
		if (mask & button.bit) {
			mask_text += " (" + String(button.name) + ")";
		}
	}
	const String first = vformat("button_mask=%s, position=(%s), relative=(%s)", mask_text, String(get_position()), String(relative));
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", first, String(velocity), pressure, String(tilt), (pen_inverted));
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (!motion) {
		return false;
	}
	if (get_window_id() != motion->get_window_id() || is_canceled() != motion->is_canceled() || is_pressed() != motion->is_pressed() ||
			int64_t(get_button_mask()) != int64_t(motion->get_button_mask()) || is_shift_pressed() != motion->is_shift_pressed() ||
			is_ctrl_pressed() != motion->is_ctrl_pressed() || is_alt_pressed() != motion->is_alt_pressed() || is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}
	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	set_velocity(motion->get_velocity());
	set_screen_velocity(motion->get_screen_velocity());
	relative += motion->get_relative();
	screen_relative += motion->get_screen_relative();
	return true;
}

void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method("set_tilt", &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method("get_tilt", &InputEventMouseMotion::get_tilt);
	ClassDB::bind_method("set_pressure", &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventMouseMotion::get_pressure);
	ClassDB::bind_method("set_pen_inverted", &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method("get_pen_inverted", &InputEventMouseMotion::get_pen_inverted);
	ClassDB::bind_method("set_relative", &InputEventMouseMotion::set_relative);
	ClassDB::bind_method("get_relative", &InputEventMouseMotion::get_relative);
	ClassDB::bind_method("set_screen_relative", &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method("get_screen_relative", &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method("set_velocity", &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method("set_screen_velocity", &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method("get_screen_velocity", &InputEventMouseMotion::get_screen_velocity);

	using input_event_pointer_local::add_vector_property;
	const StringName cls = get_class_static();
	add_vector_property(cls, "tilt", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	add_vector_property(cls, "relative", "suffix:px");
	add_vector_property(cls, "screen_relative", "suffix:px");
	add_vector_property(cls, "velocity", "suffix:px/s");
	add_vector_property(cls, "screen_velocity", "suffix:px/s");
}

/* InputEventScreenTouch */

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_device(get_device());
	st->set_window_id(get_window_id());
	st->set_index(index);
	st->set_position(p_xform.xform(pos + p_local_ofs));
	st->set_pressed(pressed);
	st->set_canceled(canceled);
	st->set_double_tap(double_tap);
	input_event_pointer_local::copy_metadata(this, st.ptr());
	return st;
}

String InputEventScreenTouch::as_text() const {
	const char *status = canceled ? "canceled" : (pressed ? "touched" : "released");
	return vformat(translate_text("Screen %s at (%s) with %s touch points"), translate_text(status), String(pos), itos(index));
}

String InputEventScreenTouch::_to_string() {
	return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s", index, (pressed), (canceled), String(pos), (double_tap));
}

void InputEventScreenTouch::_bind_methods() {
	ClassDB::bind_method("set_index", &InputEventScreenTouch::set_index);
	ClassDB::bind_method("get_index", &InputEventScreenTouch::get_index);
	ClassDB::bind_method("set_position", &InputEventScreenTouch::set_position);
	ClassDB::bind_method("get_position", &InputEventScreenTouch::get_position);
	ClassDB::bind_method("set_pressed", &InputEventScreenTouch::set_pressed);
	ClassDB::bind_method("set_canceled", &InputEventScreenTouch::set_canceled);
	ClassDB::bind_method("set_double_tap", &InputEventScreenTouch::set_double_tap);
	ClassDB::bind_method("is_double_tap", &InputEventScreenTouch::is_double_tap);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	input_event_pointer_local::add_vector_property(cls, "position", "suffix:px");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "double_tap"), "set_double_tap", "is_double_tap");
}

/* InputEventScreenDrag */

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	sd->set_device(get_device());
	sd->set_window_id(get_window_id());
	sd->set_index(index);
	sd->set_pressure(pressure);
	sd->set_pen_inverted(pen_inverted);
	sd->set_tilt(tilt);
	sd->set_position(p_xform.xform(pos + p_local_ofs));
	sd->set_relative(p_xform.basis_xform(relative));
	sd->set_screen_relative(screen_relative);
	sd->set_velocity(p_xform.basis_xform(velocity));
	sd->set_screen_velocity(screen_velocity);
	input_event_pointer_local::copy_metadata(this, sd.ptr());
	return sd;
}

String InputEventScreenDrag::as_text() const {
	return vformat(translate_text("Screen dragged with %s touch points at position (%s) with velocity of (%s)"), itos(index), String(pos), String(velocity));
}

String InputEventScreenDrag::_to_string() {
	return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", index, String(pos), String(relative), String(velocity), pressure, String(tilt), (pen_inverted));
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
	InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
	if (!drag || drag->get_index() != index) {
		return false;
	}
	set_position(drag->get_position());
	set_velocity(drag->get_velocity());
	set_screen_velocity(drag->get_screen_velocity());
	relative += drag->get_relative();
	screen_relative += drag->get_screen_relative();
	return true;
}

void InputEventScreenDrag::_bind_methods() {
	ClassDB::bind_method("set_index", &InputEventScreenDrag::set_index);
	ClassDB::bind_method("get_index", &InputEventScreenDrag::get_index);
	ClassDB::bind_method("set_tilt", &InputEventScreenDrag::set_tilt);
	ClassDB::bind_method("get_tilt", &InputEventScreenDrag::get_tilt);
	ClassDB::bind_method("set_pressure", &InputEventScreenDrag::set_pressure);
	ClassDB::bind_method("get_pressure", &InputEventScreenDrag::get_pressure);
	ClassDB::bind_method("set_pen_inverted", &InputEventScreenDrag::set_pen_inverted);
	ClassDB::bind_method("get_pen_inverted", &InputEventScreenDrag::get_pen_inverted);
	ClassDB::bind_method("set_position", &InputEventScreenDrag::set_position);
	ClassDB::bind_method("get_position", &InputEventScreenDrag::get_position);
	ClassDB::bind_method("set_relative", &InputEventScreenDrag::set_relative);
	ClassDB::bind_method("get_relative", &InputEventScreenDrag::get_relative);
	ClassDB::bind_method("set_screen_relative", &InputEventScreenDrag::set_screen_relative);
	ClassDB::bind_method("get_screen_relative", &InputEventScreenDrag::get_screen_relative);
	ClassDB::bind_method("set_velocity", &InputEventScreenDrag::set_velocity);
	ClassDB::bind_method("get_velocity", &InputEventScreenDrag::get_velocity);
	ClassDB::bind_method("set_screen_velocity", &InputEventScreenDrag::set_screen_velocity);
	ClassDB::bind_method("get_screen_velocity", &InputEventScreenDrag::get_screen_velocity);

	using input_event_pointer_local::add_vector_property;
	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	add_vector_property(cls, "tilt", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	add_vector_property(cls, "position", "suffix:px");
	add_vector_property(cls, "relative", "suffix:px");
	add_vector_property(cls, "screen_relative", "suffix:px");
	add_vector_property(cls, "velocity", "suffix:px/s");
	add_vector_property(cls, "screen_velocity", "suffix:px/s");
}

/* Gestures */

void InputEventGesture::_bind_methods() {
	ClassDB::bind_method("set_position", &InputEventGesture::set_position);
	ClassDB::bind_method("get_position", &InputEventGesture::get_position);
	input_event_pointer_local::add_vector_property(get_class_static(), "position", "suffix:px");
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> ev;
	ev.instantiate();
	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_factor(factor);
	input_event_pointer_local::copy_metadata(this, ev.ptr());
	return ev;
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(translate_text("Magnify Gesture at (%s) with factor %s"), String(get_position()), String::num(factor));
}

String InputEventMagnifyGesture::_to_string() {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, String(get_position()));
}

void InputEventMagnifyGesture::_bind_methods() {
	ClassDB::bind_method("set_factor", &InputEventMagnifyGesture::set_factor);
	ClassDB::bind_method("get_factor", &InputEventMagnifyGesture::get_factor);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> ev;
	ev.instantiate();
	ev->set_device(get_device());
	ev->set_window_id(get_window_id());
	ev->copy_modifiers_from(this);
	ev->set_position(p_xform.xform(get_position() + p_local_ofs));
	ev->set_delta(delta);
	input_event_pointer_local::copy_metadata(this, ev.ptr());
	return ev;
}

String InputEventPanGesture::as_text() const {
	return vformat(translate_text("Pan Gesture at (%s) with delta (%s)"), String(get_position()), String(delta));
}

String InputEventPanGesture::_to_string() {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", String(delta), String(get_position()));
}

void InputEventPanGesture::_bind_methods() {
	ClassDB::bind_method("set_delta", &InputEventPanGesture::set_delta);
	ClassDB::bind_method("get_delta", &InputEventPanGesture::get_delta);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "delta"), "set_delta", "get_delta");
}
