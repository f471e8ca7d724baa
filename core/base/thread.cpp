#include "core/base/thread.h"

#include "core/base/memory.h"

namespace os_thread_local {

// What a new thread needs to know, handed to it by `start`; the thread frees
// it.
struct StartRecord {
	Thread::Callback callback = nullptr;
	void *userdata = nullptr;
	Thread::Priority priority = Thread::PRIORITY_NORMAL;
	Thread::ID id = Thread::UNASSIGNED_ID;
};

// A flag that reports whether an atomic change of it took effect.
class AtomicFlag {
	std::atomic<bool> flag { false };

public:
	// Sets the flag; false when it was set already.
	bool set_if_clear() { return !flag.exchange(true, std::memory_order_acq_rel); }
	// Clears the flag; false when it was clear already.
	bool clear_if_set() { return flag.exchange(false, std::memory_order_acq_rel); }
};

AtomicFlag is_main_thread_assigned;

thread_local bool current_thread_node_safe = false;

} // namespace os_thread_local

// Constant-initialised, so it counts from 1 before any code runs: the first
// number handed out is 2, after the main thread's 1.
std::atomic<Thread::ID> Thread::id_counter { Thread::MAIN_ID };

Thread::PlatformFunctions Thread::platform_functions;

void Thread::set_script_thread_hooks(void (*p_enter)(), void (*p_exit)()) {
	script_thread_enter.store(p_enter, std::memory_order_release);
	script_thread_exit.store(p_exit, std::memory_order_release);
}

void Thread::set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void *Thread::_thread_entry(void *p_start_record) {
	os_thread_local::StartRecord *record = static_cast<os_thread_local::StartRecord *>(p_start_record);
	const Callback callback = record->callback;
	void *userdata = record->userdata;
	const Priority priority = record->priority;
	const ID id = record->id;
	memdelete(record);

	// The first use numbers the thread like any other; it then takes the
	// number that `start` handed out for it.
	get_caller_id();
	caller_id = id;

	if (platform_functions.set_priority) {
		platform_functions.set_priority(priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}

	// The script languages hear that a thread starts...
	if (void (*enter)() = script_thread_enter.load(std::memory_order_acquire)) {
		enter();
	}

	if (platform_functions.wrapper) {
		platform_functions.wrapper(callback, userdata);
	} else {
		callback(userdata);
	}

	// ...and that it finishes.
	if (void (*exit)() = script_thread_exit.load(std::memory_order_acquire)) {
		exit();
	}

	if (platform_functions.term) {
		platform_functions.term();
	}
	return nullptr;
}

Thread::ID Thread::start(Callback p_callback, void *p_user, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	ERR_FAIL_NULL_V(p_callback, UNASSIGNED_ID);

	// Set before the thread exists, so the thread itself can read it.
	id = _new_id();

	os_thread_local::StartRecord *record = memnew(os_thread_local::StartRecord);
	record->callback = p_callback;
	record->userdata = p_user;
	record->priority = p_settings.priority;
	record->id = id;

	pthread_t handle;
	const int err = pthread_create(&handle, nullptr, &Thread::_thread_entry, record);
	if (err != 0) {
		memdelete(record);
		id = UNASSIGNED_ID;
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "Could not create the thread.");
	}
	native_thread = handle;
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	pthread_join(native_thread, nullptr);
	native_thread = pthread_t();
	id = UNASSIGNED_ID;
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

void Thread::make_main_thread() {
	if (caller_id == MAIN_ID) {
		return;
	}
	using os_thread_local::is_main_thread_assigned;
	CRASH_COND_MSG(!is_main_thread_assigned.set_if_clear(), "A second thread attempted to become the main thread.");
	caller_id = MAIN_ID;
}

void Thread::release_main_thread() {
	CRASH_COND_MSG(caller_id != MAIN_ID, "Trying to release main thread from a thread that isn't main.");
	using os_thread_local::is_main_thread_assigned;
	CRASH_COND(!is_main_thread_assigned.clear_if_set());
	caller_id = _new_id();
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		pthread_detach(native_thread);
	}
}

void set_current_thread_node_safe(bool p_safe) {
	os_thread_local::current_thread_node_safe = p_safe;
}

bool is_current_thread_node_safe() {
	return os_thread_local::current_thread_node_safe;
}
