#pragma once

// InputMap: the process-wide table of named input actions. Each action has a
// deadzone and an ordered list of events (keys, mouse buttons, joypad buttons
// and axes, ...) that trigger it. The input singleton and the events' own
// action queries ask it whether an event belongs to an action, with what
// pressed state and strength; scripts change it at run time.
//
// Start-up makes the one instance before the project settings, so that the
// settings can declare the built-in "ui_" actions, and fills it from the
// "input/" settings once they are loaded.
//
// Device rule: a stored event with device -1 matches incoming events of
// every device; any other stored device matches only that device.
//
// The map keeps the very event objects it is given; it holds no lock and is
// used by one thread at a time.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/object/required_ptr.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/variant/typed_array.h"

class InputMap : public Object {
	QNCLASS(InputMap, Object);

public:
	struct ActionEntry {
		float deadzone = 0.0f;
		List<Ref<InputEvent>> events;
	};

	// What the input map asks of the input singleton when bindings go: is
	// the action held, and release it. The input singleton installs it
	// while it lives; with none installed no action counts as held.
	struct HeldActionHooks {
		bool (*is_action_pressed)(const StringName &p_action, bool p_exact_match) = nullptr;
		void (*action_release)(const StringName &p_action) = nullptr;
	};

	static constexpr float DEFAULT_DEADZONE = 0.2f;
	static constexpr float DEFAULT_TOGGLE_DEADZONE = 0.5f;

private:
	static InputMap *singleton;
	static const HeldActionHooks *held_action_hooks;

	mutable HashMap<StringName, ActionEntry> input_map;
	HashMap<String, List<Ref<InputEvent>>> builtin_cache;
	HashMap<String, List<Ref<InputEvent>>> builtin_platform_cache;

	List<Ref<InputEvent>>::Element *_find_event(ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	// The built-in actions with their default events, for the project
	// settings to declare.
	static void _list_builtin_actions(List<Pair<String, Array>> *r_actions);
	// Releases the action in the input singleton when it is held there.
	static void _release_if_held(const StringName &p_action);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static InputMap *get_singleton() { return singleton; }
	static void set_held_action_hooks(const HeldActionHooks *p_hooks) { held_action_hooks = p_hooks; }

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions();
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, RequiredParam<InputEvent> rp_event);
	bool action_has_event(const StringName &p_action, RequiredParam<InputEvent> rp_event);
	void action_erase_event(const StringName &p_action, RequiredParam<InputEvent> rp_event);
	void action_erase_events(const StringName &p_action);

	// A missing action gives an empty array, without a report.
	TypedArray<InputEvent> action_get_events(const StringName &p_action);
	// The action's events, or null when it does not exist (no report).
	const List<Ref<InputEvent>> *action_get_event_list(const StringName &p_action) const;
	bool event_is_action(RequiredParam<InputEvent> rp_event, const StringName &p_action, bool p_exact_match = false) const;
	int event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	// The full query behind every action test; each out-value may be null.
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, ActionEntry> &get_action_table() const { return input_map; }
	void load_from_project_settings();

	// The text every report about a missing action carries, with the most
	// similar existing action suggested when it is similar enough.
	String missing_action_message(const StringName &p_action) const;
	String get_action_description(const StringName &p_action) const;

	/* The built-in "ui_" actions (input_map_builtin.cpp) */

	void load_builtin_actions();
	String get_builtin_action_display_name(const String &p_name) const;
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions();
	const HashMap<String, List<Ref<InputEvent>>> &get_builtin_actions_for_platform();

	InputMap();
	~InputMap();
};
