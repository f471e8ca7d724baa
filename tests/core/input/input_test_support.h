#pragma once

// What the input tests share: the event, map and shortcut classes registered
// as start-up registers them, an environment with the input map made before
// the project settings (as start-up makes them), and a comparison of two
// events by their stored properties.

#include "core/config/engine.h"
#include "core/config/engine_test_support.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/file_test_support.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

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
	ClassDB::register_class<Input>();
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

// What the input singleton's tests reach inside it.
struct InputTestAccess {
	// Whether another thread could take the state lock now.
	static bool state_lock_free(Input *p_input) {
		bool free = false;
		std::thread probe([&]() {
			if (p_input->state_lock.try_lock()) {
				free = true;
				p_input->state_lock.unlock();
			}
		});
		probe.join();
		return free;
	}
	static size_t buffered_count(Input *p_input) { return size_t(p_input->buffered_events.size()); }
	static Input::VelocityMeter &mouse_meter(Input *p_input) { return p_input->mouse_velocity; }
	static bool legacy_just_pressed(Input *p_input) { return p_input->legacy_just_pressed_behavior; }
};

// The events handed to the dispatch function, in order, with whether the
// state lock was free for other threads at the time (when asked to check).
struct DispatchRecorder {
	struct Entry {
		Ref<InputEvent> event;
		bool lock_free = false;
	};
	static inline std::vector<Entry> entries;
	static inline bool check_lock = false;
	// Called with each event after it is recorded, when set.
	static inline void (*on_event)(const Ref<InputEvent> &) = nullptr;

	static void dispatch(const Ref<InputEvent> &p_event) {
		Entry entry;
		entry.event = p_event;
		if (check_lock) {
			entry.lock_free = InputTestAccess::state_lock_free(Input::get_singleton());
		}
		entries.push_back(entry);
		if (on_event) {
			on_event(p_event);
		}
	}
	static void reset() {
		entries.clear();
		check_lock = false;
		on_event = nullptr;
	}
};

// The input environment with the project settings, the engine object (for
// its frame counts) and the input singleton, whose dispatch goes to
// DispatchRecorder. Settings given are stored before the singleton is made.
class InputSingletonEnvironment {
	InputEnvironment base { true };
	Engine *engine = nullptr;
	Input *input = nullptr;

public:
	explicit InputSingletonEnvironment(std::initializer_list<std::pair<const char *, Variant>> p_settings = {}) {
		engine = memnew(Engine);
		for (const std::pair<const char *, Variant> &setting : p_settings) {
			base.get_settings()->set_setting(String(setting.first), setting.second);
		}
		DispatchRecorder::reset();
		input = memnew(Input);
		input->set_event_dispatch_function(&DispatchRecorder::dispatch);
	}
	~InputSingletonEnvironment() {
		memdelete(input);
		DispatchRecorder::reset();
		memdelete(engine);
	}
	InputSingletonEnvironment(const InputSingletonEnvironment &) = delete;
	InputSingletonEnvironment &operator=(const InputSingletonEnvironment &) = delete;

	Input *get_input() const { return input; }
	InputMap *get_map() const { return base.get_map(); }
	TestOS *get_os() const { return base.get_os(); }
	// The frame the engine is in: the process count, the physics count and
	// whether a physics step runs.
	void set_frame(uint64_t p_process, uint64_t p_physics, bool p_in_physics = false) { EngineTestAccess::set_frames(*engine, p_process, p_physics, p_in_physics); }
};
