#pragma once

// Threads and locks for scripts and native extensions: `Thread` runs a
// Callable on its own OS thread and keeps what it returned, `Mutex` is a
// recursive lock and `Semaphore` a counting semaphore. Each wraps the native
// object of the same name; they live in core_bind so that only they are
// registered under those names.

#include "core/base/mutex.h"
#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/variant/callable.h"

#include <atomic>

namespace core_bind {

class Thread : public RefCounted {
	QNCLASS(Thread, RefCounted);

public:
	enum Priority : int32_t {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
		PRIORITY_MAX, // End marker, not a priority.
	};

private:
	// What the target returned; nil until the body has stored it.
	Variant result;
	// From a successful start until the body has stored the result (or found
	// the target gone).
	std::atomic<bool> running { false };
	Callable target;
	::Thread native_thread;

	static void _start_func(void *p_userdata);

protected:
	static void _bind_methods();

public:
	Error start(const Callable &p_callable, Priority p_priority = PRIORITY_NORMAL);
	String get_id() const;
	bool is_started() const;
	bool is_alive() const;
	Variant wait_to_finish();

	// Acts on the calling thread, which must not be the main thread.
	static void set_thread_safety_checks_enabled(bool p_enabled);
	static bool is_main_thread();
};

class Mutex : public RefCounted {
	QNCLASS(Mutex, RefCounted);

	::Mutex mutex;

protected:
	static void _bind_methods();

public:
	void lock();
	bool try_lock();
	void unlock();
};

class Semaphore : public RefCounted {
	QNCLASS(Semaphore, RefCounted);

	::Semaphore semaphore;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The older signature, without a count: posts once.
	void _post_once();

public:
	void wait();
	bool try_wait();
	void post(int p_count = 1);
};

} // namespace core_bind

QUARN_VARIANT_ENUM(core_bind::Thread::Priority)
