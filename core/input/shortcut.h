#pragma once

// Shortcut: a resource holding input events, any one of which triggers it.
// GUI controls hold a shortcut and ask it whether an incoming event matches;
// an InputEventShortcut carries one to trigger it directly.
//
// The events array is shared, not copied: `set_events` keeps the array it is
// given and `get_events` hands out the same one. Elements that hold no input
// event may stand in it; every query passes over them.

#include "core/io/resource.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class InputEvent;

class Shortcut : public Resource {
	QNCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	// Refuses (and keeps the old events) when an element is an
	// InputEventShortcut; otherwise emits "changed".
	void set_events(const Array &p_events);
	Array get_events() const { return events; }
	// Replaces the events by the list's, without emitting "changed".
	void set_event_list(const List<Ref<InputEvent>> &p_events);

	bool has_valid_event() const;
	bool matches_event(const Ref<InputEvent> &p_event) const;
	// The text of the first event, or "None".
	String get_as_text() const;

	// Whether the arrays have the same size and each event of the first
	// exactly matches the element at its index in the second.
	static bool event_arrays_match(const Array &p_event_array1, const Array &p_event_array2);
	// A shortcut whose one event is an action event for the action.
	static Ref<Shortcut> from_action(const StringName &p_action);
};
