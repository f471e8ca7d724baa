#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/vformat.h"

void Shortcut::set_events(const Array &p_events) {
	for (int i = 0; i < p_events.size(); i++) {
		Ref<InputEventShortcut> ies = p_events[i];
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	events = p_events;
	emit_changed();
}

void Shortcut::set_event_list(const List<Ref<InputEvent>> &p_events) {
	events.clear();
	for (const Ref<InputEvent> &event : p_events) {
		events.push_back(event);
	}
}

bool Shortcut::has_valid_event() const {
	for (int i = 0; i < events.size(); i++) {
		if (Ref<InputEvent>(events[i]).is_valid()) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	const InputEventShortcut *ies = Object::cast_to<InputEventShortcut>(p_event.ptr());
	if (ies && ies->get_shortcut().ptr() == this) {
		return true;
	}
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> event = events[i];
		if (event.is_valid() && event->is_match(p_event, true)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	for (int i = 0; i < events.size(); i++) {
		Ref<InputEvent> event = events[i];
		if (event.is_valid()) {
			return event->as_text();
		}
	}
	return "None";
}

bool Shortcut::event_arrays_match(const Array &p_event_array1, const Array &p_event_array2) {
	if (p_event_array1.size() != p_event_array2.size()) {
		return false;
	}
	for (int i = 0; i < p_event_array1.size(); i++) {
		Ref<InputEvent> event = p_event_array1[i];
		// A slot without an event matches nothing.
		if (event.is_null() || !event->is_match(Ref<InputEvent>(p_event_array2[i]), true)) {
			return false;
		}
	}
	return true;
}

Ref<Shortcut> Shortcut::from_action(const StringName &p_action) {
	Ref<InputEventAction> event;
	event.instantiate();
	event->set_action(p_action);
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Array list;
	list.push_back(event);
	shortcut->set_events(list);
	return shortcut;
}

void Shortcut::_bind_methods() {
	ClassDB::bind_method("set_events", &Shortcut::set_events);
	ClassDB::bind_method("get_events", &Shortcut::get_events);
	ClassDB::bind_method("has_valid_event", &Shortcut::has_valid_event);
	ClassDB::bind_method("matches_event", &Shortcut::matches_event);
	ClassDB::bind_method("get_as_text", &Shortcut::get_as_text);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "events", PROPERTY_HINT_ARRAY_TYPE, vformat("%s/%s:%s", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")), "set_events", "get_events");
}
