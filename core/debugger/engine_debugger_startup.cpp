#include "core/debugger/engine_debugger.h"

#include "core/base/memory.h"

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
		memdelete(singleton);
		singleton = nullptr;
	}
	// Profilers still registered are dropped without a toggle.
	profilers.clear();
	captures.clear();
	protocols.clear();
}
