#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;
thread_local Vector<ScriptLanguage::StackInfo> ScriptDebugger::error_stack_info;

std::atomic<bool> ScriptDebugger::console_break_pending { false };

static_assert(std::atomic<bool>::is_always_lock_free, "the console break flag is set from a signal handler");

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		sources = &breakpoints.insert(p_line, HashSet<StringName>())->value;
	}
	sources->insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	breakpoints.clear();
}

bool ScriptDebugger::step_line(int p_line, const StringName &p_source) {
	if (QUARN_UNLIKELY(console_break_pending.load(std::memory_order_relaxed)) && console_break_pending.exchange(false)) {
		depth = -1;
		lines_left = 1;
	}
	bool breaks = false;
	if (lines_left > 0) {
		if (depth <= 0) {
			lines_left--;
		}
		breaks = lines_left <= 0;
	}
	return breaks || (!breakpoints.is_empty() && is_breakpoint(p_line, p_source));
}

void ScriptDebugger::debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *previous = break_lang;
	break_lang = p_lang;
	EngineDebugger::get_singleton()->debug(p_can_continue, p_is_error_breakpoint);
	break_lang = previous;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info) {
	error_stack_info.append_array(p_stack_info);
	EngineDebugger::get_singleton()->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	error_stack_info.resize(0);
}

Vector<ScriptLanguage::StackInfo> ScriptDebugger::get_error_stack_info() const {
	return error_stack_info;
}

void ScriptDebugger::request_console_break() {
	console_break_pending.store(true);
}

bool ScriptDebugger::is_console_break_pending() {
	return console_break_pending.load();
}
