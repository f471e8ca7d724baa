#pragma once

// What the network benchmarks share: the Linux operating-system object with
// its socket and resolver factories, made once for the whole program on first
// use and taken down at exit.

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

namespace net_bench_support {

struct Environment {
	OS_Linux *os = nullptr;
	IP *ip = nullptr;

	Environment() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		ip = IP::create();
	}
	~Environment() {
		memdelete(ip);
		os->finalize_core();
		memdelete(os);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
	Environment(const Environment &) = delete;
	Environment &operator=(const Environment &) = delete;
};

inline Environment &environment() {
	static Environment instance;
	return instance;
}

} // namespace net_bench_support
