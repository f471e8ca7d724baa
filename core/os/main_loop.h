#pragma once

// The loop the frame driver runs: told when it starts and stops, around and
// during every fixed physics step, and once per frame. A script or a native
// extension class implements it by overriding "_initialize",
// "_physics_process", "_process" and "_finalize"; the two process methods
// return true to ask the driver to stop. The OS object holds the current one
// and passes it the system's notifications.

#include "core/object/object.h"

class MainLoop : public Object {
	QNCLASS(MainLoop, Object);

	// The extension's overrides, looked up on first use.
	mutable void *initialize_function = nullptr;
	mutable void *physics_process_function = nullptr;
	mutable void *process_function = nullptr;
	mutable void *finalize_function = nullptr;

	// Asks the script, then the extension class; false when neither
	// implements the method.
	bool _call_override(const char *p_name, void *&r_function, const MethodInfo &p_shape, const Variant *p_delta, Variant &r_ret);

protected:
	static void _bind_methods();

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_APPLICATION_PIP_MODE_ENTERED = 2019,
		NOTIFICATION_APPLICATION_PIP_MODE_EXITED = 2020,
	};

	// Once, before the first frame.
	virtual void initialize();
	// Before each fixed physics step.
	virtual void iteration_prepare() {}
	// One fixed physics step of p_time seconds; true asks the driver to stop.
	virtual bool physics_process(double p_time);
	// After each fixed physics step.
	virtual void iteration_end() {}
	// One frame of p_time seconds; true asks the driver to stop.
	virtual bool process(double p_time);
	// Once, when the loop stops; the script is detached afterwards.
	virtual void finalize();

	MainLoop() {}
	~MainLoop() override {}
};
