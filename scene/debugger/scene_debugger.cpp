#include "scene/debugger/scene_debugger.h"

#include "core/base/memory.h"
#include "core/debugger/engine_debugger.h"

SceneDebugger *SceneDebugger::singleton = nullptr;

SceneDebugger::SceneDebugger() {
	singleton = this;
}

SceneDebugger::~SceneDebugger() {
	singleton = nullptr;
}

void SceneDebugger::initialize() {
	if (EngineDebugger::is_active()) {
		memnew(SceneDebugger);
	}
}

void SceneDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}
