#include "core/input/input_map.h"

#include "core/input/input_test_support.h"

#include <gtest/gtest.h>

namespace test_input_map {

// A pressed key on a device (0 unless given).
Ref<InputEventKey> key_on(Key p_keycode, int32_t p_device = 0) {
	return make_key(p_keycode, true, p_device);
}

Ref<InputEventJoypadButton> make_button(JoyButton p_button, int32_t p_device, bool p_pressed = true) {
	Ref<InputEventJoypadButton> button = InputEventJoypadButton::create_reference(p_button, p_device);
	button->set_pressed(p_pressed);
	return button;
}

int event_count(InputMap *p_map, const StringName &p_action) {
	return int(p_map->action_get_event_list(p_action)->size());
}

TEST(InputMap, AddingActionsAndSuggestions) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("ui_accept", 0.3f);
	{
		ErrorCapture capture;
		map->add_action("ui_accept", 0.9f);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "add_action", "Condition \"input_map.has(p_action)\" is true.", "InputMap already has action \"ui_accept\".");
	}
	EXPECT_EQ(map->action_get_deadzone("ui_accept"), 0.3f);

	map->add_action("zzzz");
	{
		ErrorCapture capture;
		map->erase_action("ui_acept");
		EXPECT_EQ(map->action_get_deadzone("qqqq"), 0.0f);
		EXPECT_EQ(map->get_action_description("ui_acept"), "");
		ASSERT_EQ(capture.count(), 3u);
		expect_report(capture, 0, "erase_action", "Condition \"!input_map.has(p_action)\" is true.", "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
		expect_report(capture, 1, "action_get_deadzone", "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f", "The InputMap action \"qqqq\" doesn't exist.");
		expect_report(capture, 2, "get_action_description", "Condition \"!input_map.has(p_action)\" is true. Returning: String()", "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?");
	}
	EXPECT_EQ(map->missing_action_message("x"), "The InputMap action \"x\" doesn't exist.");

	const TypedArray<StringName> actions = map->get_actions();
	ASSERT_EQ(actions.size(), 2);
	EXPECT_EQ(StringName(actions[0]), StringName("ui_accept"));
	EXPECT_EQ(StringName(actions[1]), StringName("zzzz"));
	EXPECT_EQ(map->action_get_deadzone("zzzz"), InputMap::DEFAULT_DEADZONE);

	// A missing action's event array is empty, without a report.
	EXPECT_TRUE(map->action_get_events("nothing").is_empty());
	EXPECT_EQ(map->action_get_event_list("nothing"), nullptr);
	map->erase_action("zzzz");
	EXPECT_FALSE(map->has_action("zzzz"));
}

TEST(InputMap, AddingEventsGivesDevicesAndDropsExactDuplicates) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("jump");
	Ref<InputEventKey> space = key_on(KEY_SPACE);
	map->action_add_event("jump", space);
	EXPECT_EQ(space->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	map->action_add_event("jump", space);
	EXPECT_EQ(event_count(map, "jump"), 1);

	// A separate key for the same code is dropped only when its device
	// agrees with the stored copy's.
	map->action_add_event("jump", key_on(KEY_SPACE, 16));
	EXPECT_EQ(event_count(map, "jump"), 1);
	map->action_add_event("jump", key_on(KEY_SPACE, -1));
	EXPECT_EQ(event_count(map, "jump"), 2);
	Ref<InputEventKey> shift_space = key_on(KEY_SPACE, 16);
	shift_space->set_shift_pressed(true);
	map->action_add_event("jump", shift_space);
	EXPECT_EQ(event_count(map, "jump"), 3);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_device(0);
	mb->set_button_index(MouseButton::LEFT);
	map->action_add_event("jump", mb);
	EXPECT_EQ(mb->get_device(), InputEvent::DEVICE_ID_MOUSE);
	Ref<InputEventJoypadButton> pad = make_button(JoyButton::A, 0);
	map->action_add_event("jump", pad);
	EXPECT_EQ(pad->get_device(), 0);
	EXPECT_TRUE(map->event_is_action(make_button(JoyButton::A, 0), "jump"));
	EXPECT_FALSE(map->event_is_action(make_button(JoyButton::A, 1), "jump"));
	EXPECT_TRUE(map->action_has_event("jump", make_button(JoyButton::A, 0)));

	const TypedArray<InputEvent> events = map->action_get_events("jump");
	ASSERT_EQ(events.size(), 5);
	EXPECT_EQ(Object::cast_to<InputEvent>(events[0].get_validated_object()), space.ptr());

	ErrorCapture capture;
	map->action_add_event("jump", Ref<InputEvent>());
	map->action_add_event("fall", space);
	EXPECT_FALSE(map->action_has_event("jump", Ref<InputEvent>()));
	EXPECT_FALSE(map->event_is_action(Ref<InputEvent>(), "jump"));
	ASSERT_EQ(capture.count(), 4u);
	expect_report(capture, 0, "action_add_event", "Required object \"rp_event\" is null.", "It's not a reference to a valid InputEvent object.");
	expect_report(capture, 1, "action_add_event", "Condition \"!input_map.has(p_action)\" is true.", "The InputMap action \"fall\" doesn't exist.");
	expect_report(capture, 2, "action_has_event", "Required object \"rp_event\" is null.", "");
	expect_report(capture, 3, "event_is_action", "Required object \"rp_event\" is null.", "");
}

TEST(InputMap, DeviceRuleAndEventIndex) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("fire");
	map->action_add_event("fire", make_button(JoyButton::X, 3));
	map->action_add_event("fire", key_on(KEY_B, -1));
	// The stored key on every device matches keyboard 16; the skipped
	// joypad binding still counts for the index.
	EXPECT_EQ(map->event_get_action_index(key_on(KEY_B, 16), "fire"), 1);
	EXPECT_EQ(map->event_get_action_index(key_on(KEY_B, 99), "fire"), 1);
	EXPECT_EQ(map->event_get_action_index(make_button(JoyButton::X, 3), "fire"), 0);
	EXPECT_EQ(map->event_get_action_index(make_button(JoyButton::X, 4), "fire"), -1);
	EXPECT_EQ(map->event_get_action_index(key_on(KEY_C), "fire"), -1);

	bool pressed = true;
	float strength = -1;
	float raw = -1;
	int index = 7;
	EXPECT_FALSE(map->event_get_action_status(key_on(KEY_C), "fire", false, &pressed, &strength, &raw, &index));
	EXPECT_EQ(index, 7);
	EXPECT_EQ(strength, -1.0f);
}

TEST(InputMap, ActionEventsAnswerByThemselves) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("fire");
	map->action_add_event("fire", key_on(KEY_B));
	map->action_add_event("fire", key_on(KEY_C));
	map->add_action("other");

	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action("other");
	action->set_pressed(true);
	action->set_strength(0.3f);
	bool pressed = false;
	float strength = 0;
	float raw = 0;
	int index = 0;
	// Another action's event: false, yet every out-value is written.
	EXPECT_FALSE(map->event_get_action_status(action, "fire", false, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 0.3f);
	EXPECT_EQ(raw, 0.3f);
	EXPECT_EQ(index, 2); // No index of its own: the number of events.

	action->set_action("fire");
	action->set_event_index(1);
	action->set_pressed(false);
	EXPECT_TRUE(map->event_get_action_status(action, "fire", false, &pressed, &strength, &raw, &index));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);
	EXPECT_EQ(index, 1);
}

// Stands for the input singleton's held actions.
struct HeldActions {
	static inline HashMap<StringName, bool> held;
	static inline int releases = 0;
	static bool is_action_pressed(const StringName &p_action, bool p_exact) { return held.has(p_action) && held[p_action]; }
	static void action_release(const StringName &p_action) {
		held[p_action] = false;
		releases++;
	}
};

TEST(InputMap, ErasingBindingsReleasesHeldActions) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	const InputMap::HeldActionHooks hooks = { &HeldActions::is_action_pressed, &HeldActions::action_release };
	InputMap::set_held_action_hooks(&hooks);
	HeldActions::held.clear();
	HeldActions::releases = 0;

	map->add_action("run");
	Ref<InputEventKey> shift = key_on(KEY_SHIFT);
	map->action_add_event("run", shift);
	map->action_add_event("run", key_on(KEY_R));
	HeldActions::held["run"] = true;

	// An event the action does not hold changes nothing and releases nothing.
	map->action_erase_event("run", key_on(KEY_Q));
	EXPECT_EQ(event_count(map, "run"), 2);
	EXPECT_EQ(HeldActions::releases, 0);

	map->action_erase_event("run", key_on(KEY_SHIFT, 16));
	EXPECT_EQ(event_count(map, "run"), 1);
	EXPECT_EQ(HeldActions::releases, 1);

	HeldActions::held["run"] = true;
	map->action_erase_events("run");
	EXPECT_EQ(event_count(map, "run"), 0);
	EXPECT_EQ(HeldActions::releases, 2);
	EXPECT_FALSE(HeldActions::held["run"]);

	{
		ErrorCapture capture;
		map->action_erase_event("run", Ref<InputEvent>());
		map->action_erase_events("walk");
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "action_erase_event", "Required object \"rp_event\" is null.", "");
		expect_report(capture, 1, "action_erase_events", "Condition \"!input_map.has(p_action)\" is true.", "The InputMap action \"walk\" doesn't exist.");
	}
	InputMap::set_held_action_hooks(nullptr);
	HeldActions::held.clear();
}

TEST(InputMap, ActionDescriptions) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	map->add_action("pad_only");
	map->action_add_event("pad_only", make_button(JoyButton::A, -1));
	EXPECT_EQ(map->get_action_description("pad_only"), "Action has no bound inputs");
	map->add_action("keys");
	Ref<InputEventKey> ctrl_s = key_on(KEY_S);
	ctrl_s->set_ctrl_pressed(true);
	map->action_add_event("keys", ctrl_s);
	map->action_add_event("keys", make_button(JoyButton::B, -1));
	map->action_add_event("keys", key_on(KEY_F2));
	EXPECT_EQ(map->get_action_description("keys"), "Ctrl+S or F2");
}

TEST(InputMap, ASecondMapIsNotTheSingleton) {
	InputEnvironment env;
	ErrorCapture capture;
	InputMap *second = memnew(InputMap);
	expect_report(capture, 0, "InputMap", "Condition \"singleton\" is true.", "Singleton in InputMap already exists.");
	EXPECT_EQ(InputMap::get_singleton(), env.get_map());
	memdelete(second);
	EXPECT_EQ(InputMap::get_singleton(), env.get_map());
}

TEST(InputMapBuiltins, TableAndPlatformVariants) {
	InputEnvironment env;
	InputMap *map = env.get_map();
	const HashMap<String, List<Ref<InputEvent>>> &table = map->get_builtin_actions();
	EXPECT_EQ(table.size(), 91u);
	EXPECT_EQ(&map->get_builtin_actions(), &table);
	const List<Ref<InputEvent>> &accept = table["ui_accept"];
	ASSERT_EQ(accept.size(), 3);
	const Key accept_keys[] = { KEY_ENTER, KEY_KP_ENTER, KEY_SPACE };
	int i = 0;
	for (const Ref<InputEvent> &event : accept) {
		const InputEventKey *key = Object::cast_to<InputEventKey>(event.ptr());
		ASSERT_NE(key, nullptr);
		EXPECT_EQ(key->get_keycode(), accept_keys[i++]);
		EXPECT_EQ(key->get_device(), InputEvent::DEVICE_ID_KEYBOARD);
	}
	const InputEventJoypadMotion *left_axis = Object::cast_to<InputEventJoypadMotion>(table["ui_left"].back()->get().ptr());
	ASSERT_NE(left_axis, nullptr);
	EXPECT_EQ(left_axis->get_axis_value(), -1.0f);
	EXPECT_EQ(left_axis->get_device(), -1);
	EXPECT_TRUE(table["ui_accessibility_drag_and_drop"].is_empty());
	// The first walk goes in the table's order.
	EXPECT_EQ(table.begin()->key, "ui_accept");
	EXPECT_EQ(table.last()->key, "ui_colorpicker_delete_preset");

	const HashMap<String, List<Ref<InputEvent>>> &platform = map->get_builtin_actions_for_platform();
	EXPECT_EQ(platform.size(), 72u);
	EXPECT_FALSE(platform.has("ui_close_dialog.macos"));
	EXPECT_EQ(platform["ui_close_dialog"].size(), 1);
	EXPECT_TRUE(platform["ui_text_backspace_all_to_left"].is_empty());

	EXPECT_EQ(map->get_builtin_action_display_name("ui_close_dialog.macos"), "Close Dialog");
	EXPECT_EQ(map->get_builtin_action_display_name("ui_menu"), "ui_menu");
	EXPECT_EQ(map->get_builtin_action_display_name("ui_text_completion_accept"), "ui_text_completion_accept");
	EXPECT_EQ(map->get_builtin_action_display_name("ui_colorpicker_delete_preset"), "ColorPicker: Delete Preset");
	EXPECT_EQ(map->get_builtin_action_display_name(""), "");
	EXPECT_EQ(map->get_builtin_action_display_name(".macos"), "");

	map->load_builtin_actions();
	EXPECT_EQ(map->get_actions().size(), 72);
	EXPECT_EQ(map->action_get_deadzone("ui_left"), InputMap::DEFAULT_DEADZONE);
	ASSERT_EQ(event_count(map, "ui_left"), 1);
	EXPECT_TRUE(Object::cast_to<InputEventKey>(map->action_get_event_list("ui_left")->front()->get().ptr()));
	EXPECT_EQ(event_count(map, "ui_select"), 1);
}

TEST(InputMapBuiltins, MacosVariantsReplaceThePlainEntries) {
	InputEnvironment env(true);
	env.get_settings()->set_setting("_custom_features", "macos");
	InputMap *map = env.get_map();
	const HashMap<String, List<Ref<InputEvent>>> &platform = map->get_builtin_actions_for_platform();
	EXPECT_EQ(platform.size(), 72u);
	EXPECT_EQ(platform["ui_close_dialog"].size(), 2);
	EXPECT_EQ(platform["ui_text_backspace_all_to_left"].size(), 1);
	EXPECT_EQ(platform["ui_text_delete_all_to_right"].size(), 1);
	EXPECT_EQ(platform["ui_filedialog_focus_path"].size(), 2);
	// The variant's events sit at the plain entry's place in the order.
	int index = 0;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : platform) {
		if (E.key == "ui_close_dialog") {
			break;
		}
		index++;
	}
	EXPECT_EQ(index, 3);
}

TEST(InputMapSettings, BuiltinActionsAreDeclaredAsSettings) {
	InputEnvironment env(true);
	ProjectSettings *settings = env.get_settings();
	const Dictionary accept = settings->get_setting("input/ui_accept");
	EXPECT_EQ(double(accept["deadzone"]), 0.5);
	EXPECT_EQ(accept.keys()[0], Variant("deadzone"));
	const Array events = accept["events"];
	ASSERT_EQ(events.size(), 3);
	EXPECT_EQ(Object::cast_to<InputEventKey>(events[2].get_validated_object())->get_keycode(), KEY_SPACE);
	// The very objects the table holds.
	EXPECT_EQ(events[0].get_validated_object(), env.get_map()->get_builtin_actions()["ui_accept"].front()->get().ptr());

	EXPECT_TRUE(settings->has_setting("input/ui_close_dialog.macos"));
	EXPECT_EQ(settings->get_builtin_input_actions().size(), 91);
	// The 91 actions take the orders after the audio settings.
	EXPECT_EQ(settings->get_order("input/ui_accept"), 52);
	EXPECT_EQ(settings->get_order("display/window/subwindows/embed_subwindows"), 52 + 91);

	env.get_map()->load_from_project_settings();
	InputMap *map = env.get_map();
	EXPECT_EQ(map->get_actions().size(), 72);
	EXPECT_EQ(map->action_get_deadzone("ui_accept"), 0.5f);
	EXPECT_EQ(event_count(map, "ui_left"), 3);
	EXPECT_EQ(event_count(map, "ui_close_dialog"), 1);
	EXPECT_TRUE(map->event_is_action(key_on(KEY_ENTER, 16), "ui_accept"));
	EXPECT_TRUE(map->event_is_action(make_button(JoyButton::DPAD_LEFT, 5), "ui_left"));
	EXPECT_EQ(map->get_action_description("ui_accept"), "Enter or Kp Enter or Space");
}

TEST(InputMapSettings, LoadingTheProjectsOwnActions) {
	InputEnvironment env(true);
	ProjectSettings *settings = env.get_settings();
	ChangedCounter *loaded = memnew(ChangedCounter);
	env.get_map()->connect("project_settings_loaded", make_method_callable(loaded, &ChangedCounter::on_changed));

	Dictionary jump;
	Array jump_events;
	jump_events.push_back(Variant());
	jump_events.push_back(key_on(KEY_W));
	jump_events.push_back(5);
	jump["events"] = jump_events;
	settings->set_setting("input/jump", jump);
	Dictionary no_events;
	no_events["deadzone"] = 0.7;
	settings->set_setting("input/broken", no_events);
	settings->set_setting("input/not_a_dictionary", 3);
	Dictionary accept;
	accept["deadzone"] = 0.25;
	accept["events"] = Array();
	settings->set_setting("input/ui_accept", accept);
	Dictionary cancel_mac;
	Array cancel_events;
	cancel_events.push_back(key_on(KEY_Q));
	cancel_mac["events"] = cancel_events;
	settings->set_setting("input/ui_cancel.pc", cancel_mac);

	InputMap *map = env.get_map();
	map->add_action("stale");
	map->load_from_project_settings();
	EXPECT_EQ(loaded->count, 1);
	EXPECT_FALSE(map->has_action("stale"));
	EXPECT_FALSE(map->has_action("broken"));
	EXPECT_FALSE(map->has_action("not_a_dictionary"));
	ASSERT_TRUE(map->has_action("jump"));
	EXPECT_EQ(map->action_get_deadzone("jump"), InputMap::DEFAULT_DEADZONE);
	EXPECT_EQ(event_count(map, "jump"), 1);
	EXPECT_EQ(map->action_get_deadzone("ui_accept"), 0.25f);
	EXPECT_EQ(event_count(map, "ui_accept"), 0);
	// The feature override of the platform ("pc") wins.
	ASSERT_EQ(event_count(map, "ui_cancel"), 1);
	EXPECT_EQ(Object::cast_to<InputEventKey>(map->action_get_event_list("ui_cancel")->front()->get().ptr())->get_keycode(), KEY_Q);
	memdelete(loaded);
}

} // namespace test_input_map
