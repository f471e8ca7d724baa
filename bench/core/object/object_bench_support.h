#pragma once

// The engine state that object benchmarks run in: the calling thread as the
// main thread and the name table, then at the end the clean-up of the class
// registry, the object database and the names. Make it the first member of a
// benchmark's set-up, so that it is made first and released last.

#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

struct ObjectBenchEnvironment {
	ObjectBenchEnvironment() {
		Thread::make_main_thread(); // Classes register on the main thread.
		StringName::setup();
	}
	~ObjectBenchEnvironment() {
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
	ObjectBenchEnvironment(const ObjectBenchEnvironment &) = delete;
	ObjectBenchEnvironment &operator=(const ObjectBenchEnvironment &) = delete;
};
