#pragma once

// The one door from the engine to the debugger.
//
// EngineDebugger has two faces. Its class-level tables exist whether or not a
// debugger runs: named profilers that the main loop ticks every frame, named
// message captures that handle what a debugging tool sends (chosen by the
// part of the message name before its first colon) and the URI protocols
// whose functions open a connection to a tool. An instance is the back end:
// at most one exists, the console debugger or the remote one, created by
// `initialize` at start-up together with the script debugger and destroyed
// by `deinitialize`. The tables carry no lock; they are used from the main
// thread.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class RemoteDebuggerPeer;
class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);
	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);
	// Opens a connection to a debugging tool for the whole URI; null when it
	// cannot.
	typedef Ref<RemoteDebuggerPeer> (*CreatePeerFunc)(const String &p_uri);

	// A profiler's callbacks, each optional, and the pointer they get back.
	class Profiler {
		friend class EngineDebugger;

		ProfilingToggle toggle = nullptr;
		ProfilingAdd add = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;

	public:
		Profiler() {}
		Profiler(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick) :
				toggle(p_toggle), add(p_add), tick(p_tick), data(p_data) {}
	};

	// A message capture and the pointer it gets back.
	class Capture {
		friend class EngineDebugger;

		CaptureFunc capture = nullptr;
		void *data = nullptr;

	public:
		Capture() {}
		Capture(void *p_data, CaptureFunc p_capture) :
				capture(p_capture), data(p_data) {}
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;
	uint32_t poll_every = 0;

protected:
	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;

	static HashMap<StringName, Profiler> profilers;
	static HashMap<StringName, Capture> captures;
	static HashMap<String, CreatePeerFunc> protocols;

	static void (*allow_focus_steal_fn)();

public:
	static constexpr uint32_t LINE_POLL_INTERVAL = 2048;

	QUARN_FORCE_INLINE static EngineDebugger *get_singleton() { return singleton; }
	QUARN_FORCE_INLINE static ScriptDebugger *get_script_debugger() { return script_debugger; }
	// Both a back end and a script debugger exist.
	QUARN_FORCE_INLINE static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }

	// Chooses and creates the back end for p_uri ("local://" for the console;
	// a registered protocol for a remote tool; empty for none), then gives the
	// script debugger the two switches and the breakpoints ("source:line").
	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)());
	// Switches the active profilers off, flushes the back end once, destroys
	// it and empties every table.
	static void deinitialize();

	static void register_profiler(const StringName &p_name, const Profiler &p_func);
	// Switches an active profiler off first.
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	// Hands p_data to the profiler's add callback, active or not.
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, Capture p_func);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);

	static void register_uri_handler(const String &p_protocol, CreatePeerFunc p_func);
	// The function that lets the debugging tool's window take the focus;
	// null when none was given.
	static void (*get_allow_focus_steal_fn())() { return allow_focus_steal_fn; }

	// Called by the main loop once a frame: ticks are microseconds, the
	// physics step is seconds. Ticks the active profilers in registration
	// order, then polls the back end as idle.
	void iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	// Called for every executed script line: polls the back end on the first
	// call and then on every LINE_POLL_INTERVAL-th.
	QUARN_FORCE_INLINE void line_poll() {
		if (poll_every % LINE_POLL_INTERVAL == 0) {
			poll_events(false);
		}
		poll_every++;
	}

	double get_frame_time() const { return frame_time; }
	double get_process_time() const { return process_time; }
	double get_physics_time() const { return physics_time; }
	double get_physics_frame_time() const { return physics_frame_time; }

	virtual void poll_events(bool p_is_idle) {}
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) = 0;
	// Runs the break loop for the language the script debugger names as
	// breaking on the calling thread.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	// Deletes the script debugger and clears both pointers.
	virtual ~EngineDebugger();
};
