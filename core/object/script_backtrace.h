#pragma once

// ScriptBacktrace: a snapshot of one script language's call stack, innermost
// call first, with each frame's function, file and line and, when asked for,
// the frame's local and member variables and the language's globals. Error
// reports carry one per registered language, and the loggers print those
// that have frames under the error. It never changes once made.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class ScriptLanguage;

class ScriptBacktrace : public RefCounted {
	QNCLASS(ScriptBacktrace, RefCounted);

	struct StackVariable {
		String name;
		Variant value;
	};

	struct StackFrame {
		LocalVector<StackVariable> local_variables;
		LocalVector<StackVariable> member_variables;
		String function;
		String file;
		int line = 0;
	};

	LocalVector<StackFrame> stack_frames;
	LocalVector<StackVariable> global_variables;
	String language_name;

	static void _store_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<StackVariable> &r_variables);

protected:
	static void _bind_methods();
	String _to_string() override;

public:
	String get_language_name() const { return language_name; }

	bool is_empty() const { return stack_frames.is_empty(); }
	int get_frame_count() const { return int(stack_frames.size()); }
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const { return int(global_variables.size()); }
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	// A header line naming the language, then one line per frame; the
	// empty string when there are no frames. p_indent_all spaces start
	// every line, p_indent_frames more start each frame line.
	String format(int p_indent_all = 0, int p_indent_frames = 4) const;

	ScriptBacktrace() {}
	// Takes the language's current stack, with the variables when asked.
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables = false);
};
