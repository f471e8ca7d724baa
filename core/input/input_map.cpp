#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

InputMap *InputMap::singleton = nullptr;
const InputMap::HeldActionHooks *InputMap::held_action_hooks = nullptr;

String InputMap::missing_action_message(const StringName &p_action) const {
	StringName suggestion;
	float max_similarity = 0.0f;
	const String missing = p_action;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		const float similarity = String(E.key).similarity(missing);
		if (similarity > max_similarity) {
			max_similarity = similarity;
			suggestion = E.key;
		}
	}
	String error = vformat("The InputMap action \"%s\" doesn't exist.", p_action);
	if (double(max_similarity) >= 0.4) {
		error += vformat(" Did you mean \"%s\"?", suggestion);
	}
	return error;
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

TypedArray<StringName> InputMap::get_actions() {
	TypedArray<StringName> actions;
	actions.resize(int(input_map.size()));
	int i = 0;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		actions[i++] = E.key;
	}
	return actions;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	ActionEntry entry;
	entry.deadzone = p_deadzone;
	input_map.insert(p_action, entry);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map.erase(p_action);
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, missing_action_message(p_action));
	return input_map[p_action].deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

List<Ref<InputEvent>>::Element *InputMap::_find_event(ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);
	const int32_t device = p_event->get_device();
	int i = 0;
	for (List<Ref<InputEvent>>::Element *E = p_action.events.front(); E; E = E->next(), i++) {
		const InputEvent *stored = E->get().ptr();
		const int32_t stored_device = stored->get_device();
		if (stored_device != device && stored_device != InputEvent::DEVICE_ID_EMULATION) {
			continue;
		}
		if (stored->action_match(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			if (r_event_index) {
				*r_event_index = i;
			}
			return E;
		}
	}
	return nullptr;
}

void InputMap::action_add_event(const StringName &p_action, RequiredParam<InputEvent> rp_event) {
	ERR_FAIL_REQUIRED_MSG(rp_event, "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	const Ref<InputEvent> event(rp_event.ptr());
	ActionEntry &entry = input_map[p_action];
	if (_find_event(entry, event, true)) {
		return; // Already added.
	}
	if (event->get_device() == 0) {
		switch (event->_get_input_event_type()) {
			case 0:
				event->set_device(InputEvent::DEVICE_ID_KEYBOARD);
				break;
			case 1:
			case 2:
				event->set_device(InputEvent::DEVICE_ID_MOUSE);
				break;
			default:
				break;
		}
	}
	entry.events.push_back(event);
}

bool InputMap::action_has_event(const StringName &p_action, RequiredParam<InputEvent> rp_event) {
	ERR_FAIL_REQUIRED_V(rp_event, false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, missing_action_message(p_action));
	return _find_event(input_map[p_action], Ref<InputEvent>(rp_event.ptr()), true) != nullptr;
}

void InputMap::_release_if_held(const StringName &p_action) {
	if (held_action_hooks && held_action_hooks->is_action_pressed && held_action_hooks->action_release && held_action_hooks->is_action_pressed(p_action, false)) {
		held_action_hooks->action_release(p_action);
	}
}

void InputMap::action_erase_event(const StringName &p_action, RequiredParam<InputEvent> rp_event) {
	ERR_FAIL_REQUIRED(rp_event);
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	ActionEntry &entry = input_map[p_action];
	List<Ref<InputEvent>>::Element *E = _find_event(entry, Ref<InputEvent>(rp_event.ptr()), true);
	if (!E) {
		return;
	}
	entry.events.erase(E);
	_release_if_held(p_action);
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	_release_if_held(p_action);
	input_map[p_action].events.clear();
}

TypedArray<InputEvent> InputMap::action_get_events(const StringName &p_action) {
	TypedArray<InputEvent> result;
	const List<Ref<InputEvent>> *events = action_get_event_list(p_action);
	if (events) {
		for (const Ref<InputEvent> &event : *events) {
			result.push_back(event);
		}
	}
	return result;
}

const List<Ref<InputEvent>> *InputMap::action_get_event_list(const StringName &p_action) const {
	const ActionEntry *entry = input_map.getptr(p_action);
	return entry ? &entry->events : nullptr;
}

bool InputMap::event_is_action(RequiredParam<InputEvent> rp_event, const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_REQUIRED_V(rp_event, false);
	return event_get_action_status(Ref<InputEvent>(rp_event.ptr()), p_action, p_exact_match);
}

int InputMap::event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ActionEntry *E = input_map.getptr(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, missing_action_message(p_action));

	const InputEventAction *action_event = Object::cast_to<InputEventAction>(p_event.ptr());
	if (action_event) {
		const bool pressed = action_event->is_pressed();
		if (r_pressed) {
			*r_pressed = pressed;
		}
		const float strength = pressed ? action_event->get_strength() : 0.0f;
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
		if (r_event_index) {
			const int32_t own_index = action_event->get_event_index();
			*r_event_index = own_index >= 0 ? own_index : int(E->events.size());
		}
		return action_event->get_action() == p_action;
	}
	return _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

void InputMap::load_from_project_settings() {
	input_map.clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	for (const PropertyInfo &pi : properties) {
		if (!pi.name.begins_with("input/")) {
			continue;
		}
		// A feature override ("input/x.macos") speaks through its base
		// setting, which reads it below.
		const int dot = pi.name.rfind_char('.');
		if (dot != -1 && settings->has_setting(pi.name.substr(0, dot))) {
			continue;
		}
		const String name = pi.name.substr(pi.name.find_char('/') + 1);
		const Dictionary action = settings->get_setting_with_override(pi.name);
		if (!action.has("events")) {
			continue;
		}
		const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : DEFAULT_DEADZONE;
		const Array events = action["events"];
		add_action(name, deadzone);
		for (int i = 0; i < events.size(); i++) {
			Ref<InputEvent> event = events[i];
			if (event.is_null()) {
				continue;
			}
			action_add_event(name, event);
		}
	}
	emit_signal("project_settings_loaded");
}

String InputMap::get_action_description(const StringName &p_action) const {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), missing_action_message(p_action));
	String description;
	for (const Ref<InputEvent> &event : input_map[p_action].events) {
		const InputEventKey *key = Object::cast_to<InputEventKey>(event.ptr());
		if (!key) {
			continue;
		}
		if (!description.is_empty()) {
			description += translate_text(" or ");
		}
		description += key->as_text();
	}
	if (description.is_empty()) {
		description = translate_text("Action has no bound inputs");
	}
	return description;
}

void InputMap::_list_builtin_actions(List<Pair<String, Array>> *r_actions) {
	ERR_FAIL_NULL(singleton);
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : singleton->get_builtin_actions()) {
		Array events;
		for (const Ref<InputEvent> &event : E.value) {
			events.push_back(event);
		}
		r_actions->push_back(Pair<String, Array>(E.key, events));
	}
}

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
	ProjectSettings::set_builtin_input_actions_source(&InputMap::_list_builtin_actions);
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
		ProjectSettings::set_builtin_input_actions_source(nullptr);
	}
}

void InputMap::_bind_methods() {
	ClassDB::bind_method("has_action", &InputMap::has_action);
	ClassDB::bind_method("get_actions", &InputMap::get_actions);
	ClassDB::bind_method("add_action", &InputMap::add_action, Variant(DEFAULT_DEADZONE));
	ClassDB::bind_method("erase_action", &InputMap::erase_action);
	ClassDB::bind_method("get_action_description", &InputMap::get_action_description);
	ClassDB::bind_method("action_set_deadzone", &InputMap::action_set_deadzone);
	ClassDB::bind_method("action_get_deadzone", &InputMap::action_get_deadzone);
	ClassDB::bind_method("action_add_event", &InputMap::action_add_event);
	ClassDB::bind_method("action_has_event", &InputMap::action_has_event);
	ClassDB::bind_method("action_erase_event", &InputMap::action_erase_event);
	ClassDB::bind_method("action_erase_events", &InputMap::action_erase_events);
	ClassDB::bind_method("action_get_events", &InputMap::action_get_events);
	ClassDB::bind_method("event_is_action", &InputMap::event_is_action, Variant(false));
	ClassDB::bind_method("load_from_project_settings", &InputMap::load_from_project_settings);

	ClassDB::add_signal(get_class_static(), MethodInfo("project_settings_loaded"));
}

void InputMap::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method("add_action", &InputMap::add_action, Variant(DEFAULT_TOGGLE_DEADZONE));
}
