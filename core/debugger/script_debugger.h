#pragma once

// What every script language needs to stop a running script: the
// breakpoints, the switches from the command line and the stepping state.
//
// One instance lives while a debugger runs; the engine debugger creates it
// with the back end and the back end's destructor deletes it. The breakpoint
// table and the two switches are shared and carry no lock: the break loop
// and the script-facing singleton change them, the line hook of the thread
// that runs scripts reads them. The stepping state (lines left, depth, the
// language whose break is served) and the backtrace of the error being
// reported belong to the calling thread, so stepping commands given in a
// break reach only the thread that broke.
//
// A console break (Ctrl+C) arrives on whatever thread the system picks, in a
// signal handler: it only raises a flag, and the next script line run on any
// thread applies it to that thread's stepping state, so the script stops.

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

#include <atomic>

class ScriptDebugger {
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	HashMap<int, HashSet<StringName>> breakpoints;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;
	static thread_local Vector<ScriptLanguage::StackInfo> error_stack_info;

	static std::atomic<bool> console_break_pending;

public:
	void set_skip_breakpoints(bool p_skip_breakpoints) { skip_breakpoints = p_skip_breakpoints; }
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks = p_ignore; }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	// The calling thread's values. Lines are counted only while depth is 0
	// or less; a lines-left count of 0 or less stops nothing.
	void set_lines_left(int p_left) { lines_left = p_left; }
	int get_lines_left() const { return lines_left; }
	void set_depth(int p_depth) { depth = p_depth; }
	int get_depth() const { return depth; }
	void set_break_language(ScriptLanguage *p_lang) { break_lang = p_lang; }
	ScriptLanguage *get_break_language() const { return break_lang; }

	// A source is compared as an interned name: the text must be identical.
	void insert_breakpoint(int p_line, const StringName &p_source);
	// Drops the line's entry once its last source goes.
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	void clear_breakpoints();
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoints; }
	String breakpoint_find_source(const String &p_source) const { return p_source; }

	// The line hook's test, for one executed line of the calling thread:
	// applies a pending console break, counts the line when stepping and
	// returns whether the line breaks (by counting or at a breakpoint). The
	// language then enters its break and calls the engine debugger's
	// line_poll.
	bool step_line(int p_line, const StringName &p_source);

	// Serves a break of p_lang on the calling thread through the back end,
	// with p_lang as the thread's break language for the duration. Callers
	// test that a debugger is active first.
	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	// Reports an error through the back end, with p_stack_info readable
	// through get_error_stack_info while it does.
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	Vector<ScriptLanguage::StackInfo> get_error_stack_info() const;

	// Safe to call from a signal handler: only raises the flag that the next
	// executed script line applies (depth -1, one line left).
	static void request_console_break();
	static bool is_console_break_pending();
};
