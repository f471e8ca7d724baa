#include "core/debugger/engine_debugger.h"

#include "core/base/memory.h"
#include "core/debugger/local_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

namespace engine_debugger_startup_local {

bool is_debugger_active() {
	return EngineDebugger::is_active();
}

void set_break_language(ScriptLanguage *p_language) {
	EngineDebugger::get_script_debugger()->set_break_language(p_language);
}

// What new scripts ask of the debugger while one runs.
const Script::DebuggerAccess script_access = { &is_debugger_active, &set_break_language };

} // namespace engine_debugger_startup_local

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, void (*p_allow_focus_steal_fn)()) {
	register_uri_handler("tcp://", &RemoteDebuggerPeerTCP::create_tcp);
	if (p_uri.is_empty()) {
		return;
	}
	if (p_uri == "local://") {
		singleton = memnew(LocalDebugger);
		script_debugger = memnew(ScriptDebugger);
		OS::get_singleton()->install_debugger_interrupt_handler();
	} else if (p_uri.contains("://")) {
		const String protocol = p_uri.substr(0, p_uri.find("://") + 3);
		const CreatePeerFunc *create_peer = protocols.getptr(protocol);
		ERR_FAIL_NULL_MSG(create_peer, vformat("Invalid protocol: %s.", protocol));
		const Ref<RemoteDebuggerPeer> peer = (*create_peer)(p_uri);
		if (peer.is_null()) {
			return;
		}
		singleton = memnew(RemoteDebugger(peer));
		script_debugger = memnew(ScriptDebugger);
		Array pid;
		pid.push_back(OS::get_singleton()->get_process_id());
		singleton->send_message("set_pid", pid);
	}
	if (!singleton) {
		return;
	}
	Script::set_debugger_access(&engine_debugger_startup_local::script_access);

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	// Each entry is "source:line", split at the last colon.
	for (int i = 0; i < p_breakpoints.size(); i++) {
		const String &entry = p_breakpoints[i];
		const int colon = entry.rfind(":");
		ERR_CONTINUE_MSG(colon == -1, vformat("Invalid breakpoint: '%s', expected file:line format.", entry));
		script_debugger->insert_breakpoint(int(entry.substr(colon + 1).to_int()), StringName(entry.substr(0, colon)));
	}
	allow_focus_steal_fn = p_allow_focus_steal_fn;
}

void EngineDebugger::deinitialize() {
	if (singleton) {
		// Switch every active profiler off, in registration order.
		Vector<StringName> active;
		for (const KeyValue<StringName, Profiler> &entry : profilers) {
			if (entry.value.active) {
				active.push_back(entry.key);
			}
		}
		for (const StringName &name : active) {
			if (profilers.has(name)) {
				singleton->profiler_enable(name, false, Array());
			}
		}
		// Flush what the back end still holds.
		singleton->poll_events(false);
		Script::set_debugger_access(nullptr);
		memdelete(singleton);
		singleton = nullptr;
	}
	allow_focus_steal_fn = nullptr;
	// Profilers still registered are dropped without a toggle.
	profilers.clear();
	captures.clear();
	protocols.clear();
}
