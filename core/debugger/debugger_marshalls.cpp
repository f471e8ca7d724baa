#include "core/debugger/debugger_marshalls.h"

#include "core/input/input_event.h"
#include "core/input/shortcut.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"

// A reader's length check: reports the record, the size the check needs and
// the size it got, and gives up.
#define CHECK_SIZE(m_arr, m_expected, m_what) \
	ERR_FAIL_COND_V_MSG(int64_t(m_arr.size()) < int64_t(m_expected), false, String("Malformed ") + m_what + " message from script debugger, message too short. Expected size: " + itos(m_expected) + ", actual size: " + itos(m_arr.size()))
#define CHECK_END(m_arr, m_expected, m_what) \
	ERR_FAIL_COND_V_MSG(int64_t(m_arr.size()) > int64_t(m_expected), false, String("Malformed ") + m_what + " message from script debugger, message too long. Expected size: " + itos(m_expected) + ", actual size: " + itos(m_arr.size()))

Array ScriptStackDump::serialize() const {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptStackFrame &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

bool ScriptStackDump::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 1, "ScriptStackDump");
	const uint32_t size = p_arr[0];
	CHECK_SIZE(p_arr, int64_t(size) + 1, "ScriptStackDump");
	const uint32_t triples = size / 3;
	int idx = 1;
	for (uint32_t i = 0; i < triples; i++) {
		ScriptStackFrame frame;
		frame.file = p_arr[idx + 0];
		frame.line = p_arr[idx + 1];
		frame.func = p_arr[idx + 2];
		frames.push_back(frame);
		idx += 3;
	}
	CHECK_END(p_arr, idx, "ScriptStackDump");
	return true;
}

Array ScriptStackVariable::serialize(int p_max_size) const {
	Array arr;
	arr.push_back(name);
	arr.push_back(scope);

	Variant var = value;
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}

	// The value's own type, even when the value itself is not sent.
	arr.push_back(value.get_type());
	if (len > p_max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	arr.push_back(class_name);
	return arr;
}

bool ScriptStackVariable::deserialize(const Array &p_arr) {
	CHECK_SIZE(p_arr, 5, "ScriptStackVariable");
	name = p_arr[0];
	scope = p_arr[1];
	value_type = p_arr[2];
	value = p_arr[3];
	class_name = p_arr[4];
	CHECK_END(p_arr, 5, "ScriptStackVariable");
	return true;
}

void OutputError::set_time_from_ticks(uint64_t p_msec) {
	hours = int(p_msec / 3600000);
	minutes = int((p_msec / 60000) % 60);
	seconds = int((p_msec / 1000) % 60);
	milliseconds = int(p_msec % 1000);
}

Array OutputError::serialize() const {
	Array arr;
	arr.push_back(hours);
	arr.push_back(minutes);
	arr.push_back(seconds);
	arr.push_back(milliseconds);
	arr.push_back(source_file);
	arr.push_back(source_func);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_description);
	arr.push_back(warning);
	arr.push_back(callstack.size() * 3);
	for (const ScriptStackFrame &frame : callstack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}

bool OutputError::deserialize(const Array &p_arr) {
	// The ten fixed fields and the frame count.
	CHECK_SIZE(p_arr, 11, "OutputError");
	hours = p_arr[0];
	minutes = p_arr[1];
	seconds = p_arr[2];
	milliseconds = p_arr[3];
	source_file = p_arr[4];
	source_func = p_arr[5];
	source_line = p_arr[6];
	error = p_arr[7];
	error_description = p_arr[8];
	warning = p_arr[9];
	const uint32_t stack_size = p_arr[10];
	CHECK_SIZE(p_arr, int64_t(stack_size) + 11, "OutputError");
	const uint32_t triples = stack_size / 3;
	callstack.resize(triples);
	int idx = 11;
	for (uint32_t i = 0; i < triples; i++) {
		ScriptStackFrame &frame = callstack.ptrw()[i];
		frame.file = p_arr[idx + 0];
		frame.func = p_arr[idx + 1];
		frame.line = p_arr[idx + 2];
		idx += 3;
	}
	CHECK_END(p_arr, idx, "OutputError");
	return true;
}

namespace DebuggerMarshalls {

Array serialize_key_shortcut(const Ref<Shortcut> &p_shortcut) {
	ERR_FAIL_COND_V(p_shortcut.is_null(), Array());
	Array keys;
	const Array events = p_shortcut->get_events();
	for (int i = 0; i < events.size(); i++) {
		const Ref<InputEventKey> kev = events[i];
		ERR_CONTINUE(kev.is_null());
		if (kev->get_physical_keycode() != KEY_NONE) {
			keys.push_back(true);
			keys.push_back(int64_t(kev->get_physical_keycode_with_modifiers()));
		} else {
			keys.push_back(false);
			keys.push_back(int64_t(kev->get_keycode_with_modifiers()));
		}
	}
	return keys;
}

Ref<Shortcut> deserialize_key_shortcut(const Array &p_keys) {
	ERR_FAIL_COND_V(p_keys.size() % 2 != 0, Ref<Shortcut>());
	List<Ref<InputEvent>> events;
	for (int i = 0; i < p_keys.size(); i += 2) {
		ERR_CONTINUE(p_keys[i].get_type() != Variant::BOOL);
		ERR_CONTINUE(p_keys[i + 1].get_type() != Variant::INT);
		events.push_back(InputEventKey::create_reference(Key(int64_t(p_keys[i + 1])), bool(p_keys[i])));
	}
	if (events.is_empty()) {
		return Ref<Shortcut>();
	}
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	shortcut->set_event_list(events);
	return shortcut;
}

String get_variant_class_name(const Variant &p_variant) {
	if (p_variant.get_type() != Variant::OBJECT) {
		return String();
	}
	const Object *obj = p_variant.get_validated_object();
	if (obj == nullptr) {
		return String();
	}
	if (const ScriptInstance *instance = obj->get_script_instance()) {
		const Ref<Script> script = instance->get_script();
		if (script.is_valid()) {
			const StringName global_name = script->get_global_name();
			if (!String(global_name).is_empty()) {
				return global_name;
			}
		}
	}
	return obj->get_class();
}

} // namespace DebuggerMarshalls

#undef CHECK_SIZE
#undef CHECK_END
