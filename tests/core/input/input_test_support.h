#pragma once

// What the input tests share: the event, map and shortcut classes registered
// as start-up registers them, an environment with the input map made before
// the project settings (as start-up makes them), and a comparison of two
// events by their stored properties.

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/file_test_support.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include <gtest/gtest.h>

inline void register_input_classes() {
	ClassDB::register_class<Resource>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventMIDI>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_class<InputMap>();
}

// Files, objects and the input classes; with p_settings, the input map and
// then the process-wide settings store with the main message queue.
class InputEnvironment {
	FileEnvironment files;
	InputMap *map = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;

public:
	explicit InputEnvironment(bool p_settings = false) {
		register_input_classes();
		map = memnew(InputMap);
		if (p_settings) {
			settings = memnew(ProjectSettings);
			queue = memnew(MessageQueue);
		}
	}
	~InputEnvironment() {
		if (queue) {
			memdelete(queue);
		}
		if (settings) {
			memdelete(settings);
		}
		memdelete(map);
	}
	InputEnvironment(const InputEnvironment &) = delete;
	InputEnvironment &operator=(const InputEnvironment &) = delete;

	InputMap *get_map() const { return map; }
	ProjectSettings *get_settings() const { return settings; }
	TestOS *get_os() const { return files.get_os(); }
};

// A key event by key code, on a device.
inline Ref<InputEventKey> make_key(Key p_keycode, bool p_pressed = true, int32_t p_device = InputEvent::DEVICE_ID_KEYBOARD) {
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(p_keycode);
	key->set_pressed(p_pressed);
	key->set_device(p_device);
	return key;
}

// Counts the emissions of a resource's "changed" signal.
struct ChangedCounter : public Object {
	QNCLASS(ChangedCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
	void watch(Resource *p_resource) { p_resource->connect_changed(make_method_callable(this, &ChangedCounter::on_changed)); }
};

// Whether two objects are of one class and agree on every stored property,
// objects in properties and arrays compared the same way.
inline ::testing::AssertionResult same_stored_values(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return ::testing::AssertionFailure() << "types differ: " << p_a.stringify().utf8().get_data() << " / " << p_b.stringify().utf8().get_data();
	}
	if (p_a.get_type() == Variant::ARRAY) {
		const Array a = p_a;
		const Array b = p_b;
		if (a.size() != b.size()) {
			return ::testing::AssertionFailure() << "array sizes differ";
		}
		for (int i = 0; i < a.size(); i++) {
			::testing::AssertionResult element = same_stored_values(a[i], b[i]);
			if (!element) {
				return element;
			}
		}
		return ::testing::AssertionSuccess();
	}
	if (p_a.get_type() != Variant::OBJECT) {
		if (p_a == p_b) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << p_a.stringify().utf8().get_data() << " != " << p_b.stringify().utf8().get_data();
	}
	Object *a = p_a.get_validated_object();
	Object *b = p_b.get_validated_object();
	if (!a || !b) {
		return (!a && !b) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one object is null";
	}
	if (a->get_class() != b->get_class()) {
		return ::testing::AssertionFailure() << "classes differ: " << a->get_class().utf8().get_data() << " / " << b->get_class().utf8().get_data();
	}
	List<PropertyInfo> properties;
	a->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		::testing::AssertionResult value = same_stored_values(a->get(property.name), b->get(property.name));
		if (!value) {
			return value << " (" << a->get_class().utf8().get_data() << "." << property.name.utf8().get_data() << ")";
		}
	}
	return ::testing::AssertionSuccess();
}
