#pragma once

// A profiler object that plugs itself into the engine debugger's profiler
// table under a name. Once bound, the table's toggle, add and tick callbacks
// for that name reach the three virtual operations below. Engine classes
// override them; by default each forwards to the operation of the same
// meaning that a script or a native extension implements ("_toggle",
// "_add_frame", "_tick"), and does nothing when none does.
//
// The table does not keep the object alive: whoever binds it holds a
// reference while it is bound. Dropping the last reference unbinds it.

#include "core/object/ref_counted.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	QNCLASS(EngineProfiler, RefCounted);

	String registration;

	// The native extension's implementations, looked up at most once.
	mutable void *toggle_function = nullptr;
	mutable void *add_frame_function = nullptr;
	mutable void *tick_function = nullptr;

protected:
	static void _bind_methods() {}

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add_frame(const Array &p_data);
	// Seconds.
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	// Registers with the debugger under p_name; ERR_ALREADY_IN_USE when bound.
	Error bind(const String &p_name);
	// ERR_UNCONFIGURED when not bound.
	Error unbind();
	bool is_bound() const { return !registration.is_empty(); }

	EngineProfiler() {}
	~EngineProfiler() override;
};
