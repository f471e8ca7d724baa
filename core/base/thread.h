#pragma once

// The engine's thread object and its identity scheme.
//
// Every thread is known by a small integer: 0 means "no thread", the main
// thread is always 1, and every other thread takes a fresh number from one
// process-wide counter the first time it asks for its own, so threads that
// the engine did not start (driver callbacks, operating-system threads) are
// numbered too. Numbers are never reused within a run.
//
// The platform layer can hook into thread start-up and naming through
// `Thread::set_platform_functions`.

#include "core/base/mutex.h"
#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <pthread.h>

#include <atomic>

class String;

class Thread {
public:
	typedef void (*Callback)(void *p_userdata);

	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority : int32_t {
		PRIORITY_LOW = 0,
		PRIORITY_NORMAL = 1,
		PRIORITY_HIGH = 2,
	};

	struct Settings {
		Priority priority;
		Settings() :
				priority(PRIORITY_NORMAL) {}
	};

	// Optional hooks of the platform layer; any of them may be null.
	struct PlatformFunctions {
		// Names the calling thread.
		Error (*set_name)(const String &p_name) = nullptr;
		// Applies the priority to the calling thread, at its start.
		void (*set_priority)(Priority p_priority) = nullptr;
		// Runs first in every thread the engine starts.
		void (*init)() = nullptr;
		// Runs the thread's callback itself, to wrap it in platform set-up.
		void (*wrapper)(Callback p_callback, void *p_userdata) = nullptr;
		// Runs last in every thread the engine starts.
		void (*term)() = nullptr;
	};

private:
	// The numbering counter; its value is the last number handed out.
	static std::atomic<ID> id_counter;
	// The calling thread's number, taken from the counter on first use.
	static inline thread_local ID caller_id = UNASSIGNED_ID;

	static PlatformFunctions platform_functions;

	ID id = UNASSIGNED_ID;
	pthread_t native_thread {};

	static ID _new_id() { return id_counter.fetch_add(1, std::memory_order_relaxed) + 1; }
	static void *_thread_entry(void *p_start_record);

	// Run in every thread the engine starts, around its callback: the script
	// registry installs them so the script languages hear of the thread.
	static inline std::atomic<void (*)()> script_thread_enter { nullptr };
	static inline std::atomic<void (*)()> script_thread_exit { nullptr };

public:
	static void set_platform_functions(const PlatformFunctions &p_functions);
	// Installs the script registry's thread hooks; nullptr removes one.
	static void set_script_thread_hooks(void (*p_enter)(), void (*p_exit)());

	// Starts a thread running p_callback(p_user) and returns its number, or
	// UNASSIGNED_ID when this object still holds a thread or none could be
	// created.
	ID start(Callback p_callback, void *p_user, const Settings &p_settings = Settings());
	// Blocks until the thread has finished; the object can then be started
	// again.
	void wait_to_finish();

	QUARN_FORCE_INLINE bool is_started() const { return id != UNASSIGNED_ID; }
	// The started thread's number; UNASSIGNED_ID while none is started.
	QUARN_FORCE_INLINE ID get_id() const { return id; }

	QUARN_FORCE_INLINE static ID get_caller_id() {
		if (QUARN_UNLIKELY(caller_id == UNASSIGNED_ID)) {
			caller_id = _new_id();
		}
		return caller_id;
	}
	QUARN_FORCE_INLINE static bool is_main_thread() { return get_caller_id() == MAIN_ID; }
	QUARN_FORCE_INLINE static ID get_main_id() { return MAIN_ID; }

	// Names the calling thread through the platform; ERR_UNAVAILABLE when the
	// platform gave no way to do so.
	static Error set_name(const String &p_name);

	// Makes the calling thread the main thread (number 1). The role is held
	// by one thread at a time; a second claim stops the program.
	static void make_main_thread();
	// Gives the main-thread role up so another thread can claim it; the
	// caller takes a fresh number.
	static void release_main_thread();

	Thread() = default;
	// A thread still running is left to run on, unobserved.
	~Thread();

	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
};

// A non-recursive lock that one thread may nevertheless take several times:
// the first lock from a thread takes the underlying `BinaryMutex`, the last
// matching unlock releases it. Only the owning thread's count matters.
class RecursionCountedMutex {
	BinaryMutex mutex;
	mutable std::atomic<Thread::ID> owner { Thread::UNASSIGNED_ID };
	// Read and written only by the owning thread.
	mutable uint32_t count = 0;

public:
	void lock() const {
		const Thread::ID me = Thread::get_caller_id();
		if (owner.load(std::memory_order_relaxed) != me) {
			mutex.lock();
			owner.store(me, std::memory_order_relaxed);
		}
		count++;
	}

	void unlock() const {
		ERR_FAIL_COND_MSG(owner.load(std::memory_order_relaxed) != Thread::get_caller_id(), "Attempt to unlock a RecursionCountedMutex that this thread does not hold.");
		if (--count == 0) {
			owner.store(Thread::UNASSIGNED_ID, std::memory_order_relaxed);
			mutex.unlock();
		}
	}

	RecursionCountedMutex() = default;
	RecursionCountedMutex(const RecursionCountedMutex &) = delete;
	RecursionCountedMutex &operator=(const RecursionCountedMutex &) = delete;
};

// Whether the calling thread may touch nodes directly. False in every thread
// until set; start-up sets it for the main thread and the thread pools for
// their own threads.
void set_current_thread_node_safe(bool p_safe);
bool is_current_thread_node_safe();
