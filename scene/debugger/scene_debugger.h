#pragma once

// The scene side of the debugger. Scene registration creates it while the
// engine debugger is active and scene unregistration deletes it; so far it
// carries nothing more.

class SceneDebugger {
	static SceneDebugger *singleton;

	SceneDebugger();

public:
	static SceneDebugger *get_singleton() { return singleton; }
	// Creates the instance when the engine debugger is active.
	static void initialize();
	static void deinitialize();

	~SceneDebugger();
};
