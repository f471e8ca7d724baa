#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;

HashMap<StringName, EngineDebugger::Profiler> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::Capture> EngineDebugger::captures;
HashMap<String, EngineDebugger::CreatePeerFunc> EngineDebugger::protocols;

void (*EngineDebugger::allow_focus_steal_fn)() = nullptr;

void EngineDebugger::register_profiler(const StringName &p_name, const Profiler &p_func) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), vformat("Profiler already registered: '%s'.", p_name));
	Profiler profiler = p_func;
	profiler.active = false;
	profilers.insert(p_name, profiler);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
	Profiler &profiler = profilers[p_name];
	if (profiler.active && profiler.toggle) {
		profiler.toggle(profiler.data, false, Array());
		profiler.active = false;
	}
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const Profiler *profiler = profilers.getptr(p_name);
	return profiler && profiler->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return profilers.has(p_name);
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't add frame data, no profiler: '%s'.", p_name));
	const Profiler &profiler = profilers[p_name];
	if (profiler.add) {
		profiler.add(profiler.data, p_data);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, Capture p_func) {
	ERR_FAIL_COND_MSG(captures.has(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_func);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return captures.has(p_name);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, CreatePeerFunc p_func) {
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), vformat("Protocol handler already registered: '%s'.", p_protocol));
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't change profiler state, no profiler: '%s'.", p_name));
	Profiler &profiler = profilers[p_name];
	if (profiler.toggle) {
		profiler.toggle(profiler.data, p_enabled, p_opts);
	}
	// A toggle callback may have unregistered the profiler.
	Profiler *after = profilers.getptr(p_name);
	if (after) {
		after->active = p_enabled;
	}
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, vformat("Capture not registered: '%s'.", p_name));
	const Capture capture = captures[p_name];
	return capture.capture(capture.data, p_msg, p_args, r_captured);
}

void EngineDebugger::iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_time = double(p_frame_ticks) / 1000000.0;
	process_time = double(p_process_ticks) / 1000000.0;
	physics_time = double(p_physics_ticks) / 1000000.0;
	physics_frame_time = p_physics_frame_time;
	for (const KeyValue<StringName, Profiler> &entry : profilers) {
		const Profiler &profiler = entry.value;
		if (profiler.active && profiler.tick) {
			profiler.tick(profiler.data, frame_time, process_time, physics_time, physics_frame_time);
		}
	}
	poll_events(true);
}

EngineDebugger::~EngineDebugger() {
	if (script_debugger) {
		memdelete(script_debugger);
	}
	script_debugger = nullptr;
	singleton = nullptr;
}
