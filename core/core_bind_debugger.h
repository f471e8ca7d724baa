#pragma once

// The engine debugger as scripts and native extensions see it, under the
// name "EngineDebugger": they plug their own profilers and message captures
// into the core debugger, send messages to the debugging tool, break, and
// drive the script debugger's stepping state and breakpoints. The core
// debugger does the work; this object keeps alive the script objects that
// the core knows only as callbacks, and refuses with a fixed message every
// call that needs a debugger while none runs. It takes no lock: profilers
// and captures are registered from one thread at a time.

#include "core/debugger/engine_profiler.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"

class ScriptLanguage;

namespace core_bind {

class EngineDebugger : public Object {
	QNCLASS(EngineDebugger, Object);

	// The hash map allocates each element apart and never moves it: the
	// address of a stored Callable is the user data of its core capture.
	HashMap<StringName, Callable> captures;
	HashMap<StringName, Ref<EngineProfiler>> profilers;

	static EngineDebugger *singleton;

protected:
	static void _bind_methods();

public:
	static EngineDebugger *get_singleton() { return singleton; }

	bool is_active();

	void register_profiler(const StringName &p_name, const Ref<EngineProfiler> &p_profiler);
	void unregister_profiler(const StringName &p_name);
	bool is_profiling(const StringName &p_name);
	bool has_profiler(const StringName &p_name);
	void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());

	void register_message_capture(const StringName &p_name, const Callable &p_callable);
	void unregister_message_capture(const StringName &p_name);
	bool has_capture(const StringName &p_name);

	void line_poll();
	void send_message(const String &p_msg, const Array &p_data);
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	// The calling thread's values.
	void set_lines_left(int p_lines);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;

	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_skipping_breakpoints() const;
	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	void clear_breakpoints();

	// The core capture function of every capture registered here.
	static Error call_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	EngineDebugger();
	~EngineDebugger() override;
};

} // namespace core_bind
