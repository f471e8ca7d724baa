#include "core/input/shortcut.h"

#include "core/input/input_test_support.h"

#include <gtest/gtest.h>

namespace test_shortcut {

TEST(Shortcut, SettingEvents) {
	InputEnvironment env;
	ChangedCounter *counter = memnew(ChangedCounter);
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	counter->watch(shortcut.ptr());

	Array first;
	first.push_back(make_key(KEY_A));
	shortcut->set_events(first);
	EXPECT_EQ(counter->count, 1);

	// An array that ends in a shortcut event is refused whole.
	Array refused;
	refused.push_back(make_key(KEY_B));
	Ref<InputEventShortcut> nested;
	nested.instantiate();
	refused.push_back(nested);
	{
		ErrorCapture capture;
		shortcut->set_events(refused);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "set_events", "Condition \"ies.is_valid()\" is true.", "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	EXPECT_EQ(counter->count, 1);
	EXPECT_EQ(shortcut->get_as_text(), "A");

	// The array is shared: changing it changes the shortcut, silently.
	Array shared = shortcut->get_events();
	shared.push_front(make_key(KEY_C));
	EXPECT_EQ(shortcut->get_as_text(), "C");
	EXPECT_EQ(counter->count, 1);

	shortcut->set_events(Array());
	EXPECT_EQ(counter->count, 2);
	EXPECT_FALSE(shortcut->has_valid_event());
	EXPECT_EQ(shortcut->get_as_text(), "None");

	Array with_null;
	with_null.push_back(Variant());
	with_null.push_back(7);
	with_null.push_back(make_key(KEY_D));
	shortcut->set_events(with_null);
	EXPECT_TRUE(shortcut->has_valid_event());
	EXPECT_EQ(shortcut->get_as_text(), "D");

	List<Ref<InputEvent>> list;
	list.push_back(make_key(KEY_E));
	shortcut->set_event_list(list);
	EXPECT_EQ(shortcut->get_events().size(), 1);
	EXPECT_EQ(counter->count, 3);

	const PropertyInfo *events_info = nullptr;
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Shortcut", &properties, true);
	for (const PropertyInfo &info : properties) {
		if (info.name == "events") {
			events_info = &info;
		}
	}
	ASSERT_NE(events_info, nullptr);
	EXPECT_EQ(events_info->hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(events_info->hint_string, "24/17:InputEvent");

	shortcut.unref();
	memdelete(counter);
}

TEST(Shortcut, MatchingEvents) {
	InputEnvironment env;
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Ref<InputEventKey> ctrl_s = make_key(KEY_S);
	ctrl_s->set_ctrl_pressed(true);
	Array events;
	events.push_back(Variant());
	events.push_back(ctrl_s);
	shortcut->set_events(events);

	Ref<InputEventKey> incoming = make_key(KEY_S);
	incoming->set_ctrl_pressed(true);
	EXPECT_TRUE(shortcut->matches_event(incoming));
	incoming->set_shift_pressed(true);
	EXPECT_FALSE(shortcut->matches_event(incoming)); // Exact matching.
	EXPECT_FALSE(shortcut->matches_event(Ref<InputEvent>()));

	// A shortcut event carrying this very shortcut matches even when empty;
	// one carrying another shortcut goes by the events.
	Ref<Shortcut> empty;
	empty.instantiate();
	Ref<InputEventShortcut> carrier;
	carrier.instantiate();
	carrier->set_shortcut(empty);
	EXPECT_TRUE(empty->matches_event(carrier));
	Ref<Shortcut> twin;
	twin.instantiate();
	twin->set_events(events.duplicate());
	Ref<InputEventShortcut> other_carrier;
	other_carrier.instantiate();
	other_carrier->set_shortcut(twin);
	EXPECT_FALSE(shortcut->matches_event(other_carrier));

	EXPECT_TRUE(Shortcut::event_arrays_match(Array(), Array()));
	Array one;
	one.push_back(ctrl_s);
	EXPECT_FALSE(Shortcut::event_arrays_match(one, Array()));
	Array same;
	Ref<InputEventKey> ctrl_s_again = make_key(KEY_S);
	ctrl_s_again->set_ctrl_pressed(true);
	same.push_back(ctrl_s_again);
	EXPECT_TRUE(Shortcut::event_arrays_match(one, same));
	Array holes;
	holes.push_back(Variant());
	EXPECT_FALSE(Shortcut::event_arrays_match(holes, same));
}

TEST(Shortcut, FromAction) {
	InputEnvironment env;
	Ref<Shortcut> shortcut = Shortcut::from_action("ui_cancel");
	ASSERT_EQ(shortcut->get_events().size(), 1);
	const InputEventAction *action = Object::cast_to<InputEventAction>(shortcut->get_events()[0].get_validated_object());
	ASSERT_NE(action, nullptr);
	EXPECT_EQ(action->get_action(), StringName("ui_cancel"));
	EXPECT_FALSE(action->is_pressed());
}

} // namespace test_shortcut
