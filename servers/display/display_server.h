#pragma once

// The display server as the rest of the engine sees it: the one instance,
// reached through get_singleton, and the operations its callers rely on.
// Platform display servers derive from it; until one is installed
// get_singleton is null. Only the operations that the debugger uses are
// declared so far.

#include "core/typedefs.h"

#include <cstdint>

class DisplayServer {
	static DisplayServer *singleton;

public:
	typedef int WindowID;
	static constexpr WindowID MAIN_WINDOW_ID = 0;

	static DisplayServer *get_singleton() { return singleton; }

	virtual void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) = 0;
	// Handles the window system's pending events and drops the input among
	// them, so windows stay responsive while the main thread waits.
	virtual void force_process_and_drop_events() = 0;

	DisplayServer() { singleton = this; }
	virtual ~DisplayServer() {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};
