#pragma once

// The back end that debugs on the program's own console. When a script
// breaks it prints where, then reads commands typed at the prompt "debug> "
// until the user continues, steps or quits. Messages for a debugging tool
// are dropped. It also carries the console scripts profiler, registered as
// "scripts", which prints the most expensive script functions at most once a
// second and everything accumulated when it is switched off.

#include "core/debugger/engine_debugger.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class LocalDebugger : public EngineDebugger {
public:
	class ScriptsProfiler;

private:
	ScriptsProfiler *scripts_profiler = nullptr;
	// The function that "finish" waits to leave.
	String target_function;
	HashMap<String, String> options;

	// Input read from standard input but not yet handed out as lines.
	LocalVector<uint8_t> pending_input;
	bool input_ended = false;

	// The next line of standard input, stripped; false (and an empty line)
	// once standard input has ended.
	bool _read_line(String &r_line);
	void _print_frame(ScriptLanguage *p_lang, int p_frame, bool p_current) const;
	void _print_banner(ScriptLanguage *p_lang, int p_frame) const;
	void _print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix) const;
	// The source and line of a breakpoint argument; false after printing why
	// not, or for an empty source.
	bool _parse_breakpoint(const String &p_line, String &r_source, int &r_line) const;

public:
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) override;
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override;

	LocalDebugger();
	~LocalDebugger() override;
};
