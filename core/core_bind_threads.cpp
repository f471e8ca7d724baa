#include "core/core_bind_threads.h"

#include "core/object/class_db_bind.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

namespace core_bind {

////// Thread //////

void Thread::_start_func(void *p_userdata) {
	// The reference that start() handed over keeps the object alive until
	// this thread has its own.
	Ref<Thread> *ud = static_cast<Ref<Thread> *>(p_userdata);
	Ref<Thread> t = *ud;
	memdelete(ud);

	if (!t->target.is_valid()) {
		t->running.store(false, std::memory_order_release);
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", t->target.get_method(), t->get_id()));
	}

	// Naming may reach the target's object, which only a node-safe thread
	// may touch.
	set_current_thread_node_safe(true);
	String func_name;
	if (t->target.is_custom()) {
		func_name = t->target.get_custom()->get_as_text();
	} else {
		func_name = String(t->target.get_method());
	}
	set_current_thread_node_safe(false);
	::Thread::set_name(func_name);

	// While the target runs, this thread holds no reference to its Thread
	// object: dropping the last one elsewhere lets it go.
	const ObjectID th_instance_id = t->get_instance_id();
	const Callable target_callable = t->target;
	const String id = t->get_id();
	t = Ref<Thread>();

	Callable::CallError ce;
	Variant ret;
	target_callable.callp(nullptr, 0, ret, ce);

	// Store the result only if the object is still around.
	Ref<Thread> owner;
	if (Thread *alive = ObjectDB::get_instance<Thread>(th_instance_id)) {
		owner = alive;
	}
	if (owner.is_valid()) {
		owner->result = ret;
		owner->running.store(false, std::memory_order_release);
	}

	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %s: %s.", func_name, id, Variant::get_callable_error_text(target_callable, nullptr, 0, ce)));
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	result = Variant();
	target = p_callable;
	running.store(true, std::memory_order_release);

	Ref<Thread> *ud = memnew(Ref<Thread>(this));

	::Thread::Settings s;
	s.priority = ::Thread::Priority(p_priority);
	if (native_thread.start(&_start_func, ud, s) == ::Thread::UNASSIGNED_ID) {
		// The native thread reported why; nothing runs, so undo the start.
		memdelete(ud);
		running.store(false, std::memory_order_release);
		target = Callable();
		return ERR_CANT_CREATE;
	}
	return OK;
}

String Thread::get_id() const {
	return String::uint_to_str(native_thread.get_id());
}

bool Thread::is_started() const {
	return native_thread.is_started();
}

bool Thread::is_alive() const {
	return running.load(std::memory_order_acquire);
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	native_thread.wait_to_finish();
	Variant r = result;
	target = Callable();
	return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	set_current_thread_node_safe(!p_enabled);
}

bool Thread::is_main_thread() {
	return ::Thread::is_main_thread();
}

void Thread::_bind_methods() {
	ClassDB::bind_method("start", &Thread::start, Variant(PRIORITY_NORMAL));
	ClassDB::bind_method("get_id", &Thread::get_id);
	ClassDB::bind_method("is_started", &Thread::is_started);
	ClassDB::bind_method("is_alive", &Thread::is_alive);
	ClassDB::bind_method("wait_to_finish", &Thread::wait_to_finish);

	ClassDB::bind_static_method(get_class_static(), "set_thread_safety_checks_enabled", &Thread::set_thread_safety_checks_enabled);
	ClassDB::bind_static_method(get_class_static(), "is_main_thread", &Thread::is_main_thread);

	QUARN_BIND_ENUM_CONSTANT(PRIORITY_LOW);
	QUARN_BIND_ENUM_CONSTANT(PRIORITY_NORMAL);
	QUARN_BIND_ENUM_CONSTANT(PRIORITY_HIGH);
}

////// Mutex //////

void Mutex::lock() {
	mutex.lock();
}

bool Mutex::try_lock() {
	return mutex.try_lock();
}

void Mutex::unlock() {
	mutex.unlock();
}

void Mutex::_bind_methods() {
	ClassDB::bind_method("lock", &Mutex::lock);
	ClassDB::bind_method("try_lock", &Mutex::try_lock);
	ClassDB::bind_method("unlock", &Mutex::unlock);
}

////// Semaphore //////

void Semaphore::wait() {
	semaphore.wait();
}

bool Semaphore::try_wait() {
	return semaphore.try_wait();
}

void Semaphore::post(int p_count) {
	ERR_FAIL_COND(p_count <= 0);
	semaphore.post(uint32_t(p_count));
}

void Semaphore::_post_once() {
	post(1);
}

void Semaphore::_bind_methods() {
	ClassDB::bind_method("wait", &Semaphore::wait);
	ClassDB::bind_method("try_wait", &Semaphore::try_wait);
	ClassDB::bind_method("post", &Semaphore::post, Variant(1));
}

void Semaphore::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method("post", &Semaphore::_post_once);
}

} // namespace core_bind
