#pragma once

// The records that the remote debugger sends in message bodies, flattened
// into plain arrays and read back from them: a script stack dump, one stack
// variable and an error report. The writers run in the program; the readers
// are what the debugging tool at the other end uses, and check every length.
// Also a flat encoding of keyboard shortcuts as (physical, code) pairs.
//
// Layouts, element by element:
//   stack dump      [3n, file, line, func, file, line, func, ...]
//   stack variable  [name, scope, type, value, class name]
//   error report    [hours, minutes, seconds, msec, source file, source
//                    function, source line, error, description, warning,
//                    3n, file, func, line, ...]
// Note the two frame orders: file, line, func in a dump; file, func, line in
// an error report.

#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class Shortcut;

// One frame of a script call stack, as the script languages report it.
typedef ScriptLanguage::StackInfo ScriptStackFrame;

struct ScriptStackDump {
	// Innermost frame first.
	List<ScriptStackFrame> frames;

	ScriptStackDump() {}

	Array serialize() const;
	// Appends the frames read to `frames`.
	bool deserialize(const Array &p_arr);
};

struct ScriptStackVariable {
	String name;
	Variant value;
	// 0 local, 1 member, 2 global, 3 result of an evaluated expression.
	int scope = -1;
	// The value's type as read back; the writer sends the actual type.
	int value_type = -1;
	String class_name;

	ScriptStackVariable() {}

	// A value whose encoding takes more than p_max_size bytes, or an object
	// that no longer lives, is sent as nil (its type still says what it was).
	Array serialize(int p_max_size) const;
	bool deserialize(const Array &p_arr);
};

struct OutputError {
	// Time since the engine started; hours do not wrap.
	int hours = -1;
	int minutes = -1;
	int seconds = -1;
	int milliseconds = -1;
	String source_file;
	String source_func;
	int source_line = -1;
	String error;
	String error_description;
	bool warning = false;
	Vector<ScriptStackFrame> callstack;

	OutputError() {}

	// Fills the four time fields from a millisecond tick count.
	void set_time_from_ticks(uint64_t p_msec);

	Array serialize() const;
	bool deserialize(const Array &p_arr);
};

namespace DebuggerMarshalls {

// The key events of a shortcut as (physical, code with modifiers) pairs;
// other events are skipped.
Array serialize_key_shortcut(const Ref<Shortcut> &p_shortcut);
// A new shortcut of the pairs' key events; null for an odd array or one
// with no usable pair.
Ref<Shortcut> deserialize_key_shortcut(const Array &p_keys);

// A script's global class name for a scripted object, its registered class
// name otherwise; empty for a value that holds no live object.
String get_variant_class_name(const Variant &p_variant);

} // namespace DebuggerMarshalls
