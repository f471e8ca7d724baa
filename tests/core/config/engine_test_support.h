#pragma once

// Reaches the engine object's inner state for tests: the frame counters the
// main loop advances and the flags start-up sets.

#include "core/config/engine.h"

struct EngineTestAccess {
	static void mark_synced_and_draw(Engine &p_engine, bool p_synced) {
		if (p_synced) {
			p_engine.mark_frame_server_synced();
		}
		p_engine.count_frame_drawn();
	}
	static int32_t server_syncs(const Engine &p_engine) { return p_engine.server_syncs; }
	static void set_print_header(Engine &p_engine, bool p_print) { p_engine.print_header = p_print; }
	// The frame counts and the physics-step flag, as the main loop sets
	// them around its steps.
	static void set_frames(Engine &p_engine, uint64_t p_process, uint64_t p_physics, bool p_in_physics) {
		p_engine.process_frames.store(p_process);
		p_engine.physics_frames.store(p_physics);
		p_engine.in_physics.store(p_in_physics);
	}
};
