#include "core/core_bind_threads.h"

#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/variant/callable_test_support.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test_core_bind_threads {

// An object whose methods script threads run.
class ThreadTarget : public Object {
	QNCLASS(ThreadTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("answer", &ThreadTarget::answer);
		ClassDB::bind_method("twice", &ThreadTarget::twice);
	}

public:
	int answer() { return 42; }
	int twice(int p_value) { return p_value * 2; }
};

// The hooks that run in every engine thread around its body: a test can hold
// new threads before their body starts and learn when one has finished.
struct ThreadGate {
	static inline ::Semaphore *hold = nullptr;
	static inline std::atomic<int> exited { 0 };

	static void enter() {
		if (hold) {
			hold->wait();
		}
	}
	static void exit() { exited.fetch_add(1, std::memory_order_acq_rel); }

	explicit ThreadGate(::Semaphore *p_hold) {
		hold = p_hold;
		exited.store(0);
		::Thread::set_script_thread_hooks(&ThreadGate::enter, &ThreadGate::exit);
	}
	~ThreadGate() {
		::Thread::set_script_thread_hooks(nullptr, nullptr);
		hold = nullptr;
	}
	static void wait_exits(int p_count) {
		while (exited.load(std::memory_order_acquire) < p_count) {
			std::this_thread::yield();
		}
	}
};

class BindThreadsEnvironment {
	ObjectEnvironment objects;

public:
	BindThreadsEnvironment() {
		ClassDB::register_class<core_bind::Thread>();
		ClassDB::register_class<core_bind::Mutex>();
		ClassDB::register_class<core_bind::Semaphore>();
		ClassDB::register_class<ThreadTarget>();
	}
};

void wait_not_alive(const Ref<core_bind::Thread> &p_thread) {
	while (p_thread->is_alive()) {
		std::this_thread::yield();
	}
}

TEST(BindThread, RunsTheCallableAndHandsBackItsResultOnce) {
	BindThreadsEnvironment env;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	EXPECT_EQ(thread->get_id(), "0");
	EXPECT_FALSE(thread->is_started());
	EXPECT_FALSE(thread->is_alive());

	::Semaphore release;
	std::atomic<bool> ran_off_main { false };
	const Callable body = make_test_callable([&](const std::vector<Variant> &) {
		ran_off_main = !core_bind::Thread::is_main_thread();
		release.wait();
		return Variant(7);
	});

	// Through the bound method, with the default priority.
	EXPECT_EQ(int(thread->call("start", body)), int(OK));
	EXPECT_TRUE(thread->is_started());
	EXPECT_TRUE(thread->is_alive());
	const String id = thread->get_id();
	EXPECT_NE(id, "0");
	EXPECT_NE(id, "1");
	{
		// Still running: refused, and the started check comes before the
		// callable check.
		ErrorCapture capture;
		EXPECT_EQ(thread->start(Callable()), ERR_ALREADY_IN_USE);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "start", "Condition \"is_started()\" is true. Returning: ERR_ALREADY_IN_USE", "Thread already started.");
	}
	release.post();
	wait_not_alive(thread);
	// Finished but not joined: still started, still refused.
	EXPECT_TRUE(thread->is_started());
	{
		ErrorCapture capture;
		EXPECT_EQ(thread->start(body), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(thread->call("wait_to_finish"), Variant(7));
	EXPECT_TRUE(ran_off_main);
	EXPECT_FALSE(thread->is_started());
	EXPECT_EQ(thread->get_id(), "0");
	{
		ErrorCapture capture;
		EXPECT_EQ(thread->wait_to_finish(), Variant());
		expect_report(capture, 0, "wait_to_finish", "Condition \"!is_started()\" is true. Returning: Variant()", "Thread must have been started to wait for its completion.");
	}

	// A Thread object starts again after the join.
	EXPECT_EQ(thread->start(body, core_bind::Thread::PRIORITY_HIGH), OK);
	EXPECT_NE(thread->get_id(), id);
	release.post();
	EXPECT_EQ(thread->wait_to_finish(), Variant(7));
}

TEST(BindThread, StartChecksTheCallableThenThePriority) {
	BindThreadsEnvironment env;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	const Callable body = make_test_callable([](const std::vector<Variant> &) { return Variant(); });
	{
		ErrorCapture capture;
		EXPECT_EQ(thread->start(Callable()), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "start", "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	}
	for (int bad : { 3, -1 }) {
		ErrorCapture capture;
		EXPECT_EQ(int(thread->call("start", body, bad)), int(ERR_INVALID_PARAMETER)) << bad;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Index p_priority = " + std::to_string(bad) + " is out of bounds (PRIORITY_MAX = 3).");
		EXPECT_FALSE(thread->is_started());
	}

	// Each accepted priority reaches the native thread unchanged.
	static std::atomic<int> applied;
	::Thread::PlatformFunctions functions;
	functions.set_priority = [](::Thread::Priority p_priority) { applied = int(p_priority); };
	::Thread::set_platform_functions(functions);
	for (int priority : { 0, 1, 2 }) {
		applied = -1;
		EXPECT_EQ(thread->start(body, core_bind::Thread::Priority(priority)), OK);
		thread->wait_to_finish();
		EXPECT_EQ(applied.load(), priority);
	}
	::Thread::set_platform_functions(::Thread::PlatformFunctions());
}

TEST(BindThread, TargetFreedBeforeTheBodyRuns) {
	BindThreadsEnvironment env;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	ThreadTarget *target = memnew(ThreadTarget);

	// A first run leaves a result behind.
	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	ASSERT_EQ(thread->wait_to_finish(), Variant(42));

	::Semaphore hold;
	ThreadGate gate(&hold);
	ASSERT_EQ(thread->start(Callable(target, "answer")), OK);
	const String id = thread->get_id();
	memdelete(target);
	{
		ErrorCapture capture;
		hold.post();
		ThreadGate::wait_exits(1);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "_start_func", "Method/function failed.", ("Could not call function 'answer' on previously freed instance to start thread " + id + ".").utf8().get_data());
	}
	EXPECT_FALSE(thread->is_alive());
	EXPECT_TRUE(thread->is_started());
	// The earlier result is gone: start reset it.
	EXPECT_EQ(thread->wait_to_finish(), Variant());
}

TEST(BindThread, FailedCallReportsAfterStoringTheResult) {
	BindThreadsEnvironment env;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	ThreadTarget *target = memnew(ThreadTarget);
	ErrorCapture capture;
	ASSERT_EQ(thread->start(Callable(target, "twice")), OK);
	const String id = thread->get_id();
	EXPECT_EQ(thread->wait_to_finish(), Variant());
	EXPECT_FALSE(thread->is_alive());
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_start_func", "Method/function failed.", ("Could not call function 'twice' to start thread " + id + ": 'ThreadTarget::twice': Method expected 1 argument(s), but called with 0.").utf8().get_data());
	memdelete(target);
}

TEST(BindThread, LastReferenceDroppedWhileRunning) {
	BindThreadsEnvironment env;
	::Semaphore release;
	// The platform's last step in the thread tells that it has ended: the
	// thread is detached, nothing joins it.
	static std::atomic<bool> ended;
	ended = false;
	::Thread::PlatformFunctions functions;
	functions.term = []() { ended = true; };
	::Thread::set_platform_functions(functions);
	std::atomic<bool> entered { false };
	ObjectID thread_id;
	{
		Ref<core_bind::Thread> thread;
		thread.instantiate();
		thread_id = thread->get_instance_id();
		const Callable body = make_test_callable([&](const std::vector<Variant> &) {
			entered = true;
			release.wait();
			return Variant(5);
		});
		ASSERT_EQ(thread->start(body), OK);
		wait_until(entered);
	}
	// Nothing held the object during the call: it is gone already, and the
	// body drops its result without a word.
	EXPECT_EQ(ObjectDB::get_instance(thread_id), nullptr);
	release.post();
	wait_until(ended);
	::Thread::set_platform_functions(::Thread::PlatformFunctions());
}

TEST(BindThread, WaitingFromItsOwnBody) {
	BindThreadsEnvironment env;
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	core_bind::Thread *self = thread.ptr();
	Variant inner;
	bool started_inside = false;
	ErrorCapture capture;
	const Callable body = make_test_callable([&](const std::vector<Variant> &) {
		inner = self->wait_to_finish();
		started_inside = self->is_started();
		return Variant("done");
	});
	ASSERT_EQ(thread->start(body), OK);
	EXPECT_EQ(thread->wait_to_finish(), Variant("done"));
	EXPECT_EQ(inner, Variant());
	EXPECT_TRUE(started_inside);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "wait_to_finish", "Condition \"id == get_caller_id()\" is true.", "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST(BindThread, ThreadSafetyChecksAndMainThread) {
	BindThreadsEnvironment env;
	EXPECT_TRUE(core_bind::Thread::is_main_thread());
	{
		ErrorCapture capture;
		const bool before = is_current_thread_node_safe();
		core_bind::Thread::set_thread_safety_checks_enabled(false);
		EXPECT_EQ(is_current_thread_node_safe(), before);
		expect_report(capture, 0, "set_thread_safety_checks_enabled", "Condition \"::Thread::is_main_thread()\" is true.", "This call is forbidden on the main thread.");
	}

	Ref<core_bind::Thread> thread;
	thread.instantiate();
	const Callable body = make_test_callable([](const std::vector<Variant> &) {
		Array seen;
		seen.push_back(core_bind::Thread::is_main_thread());
		seen.push_back(is_current_thread_node_safe());
		core_bind::Thread::set_thread_safety_checks_enabled(false);
		seen.push_back(is_current_thread_node_safe());
		core_bind::Thread::set_thread_safety_checks_enabled(true);
		seen.push_back(is_current_thread_node_safe());
		return Variant(seen);
	});
	ASSERT_EQ(thread->start(body), OK);
	const Array seen = thread->wait_to_finish();
	ASSERT_EQ(seen.size(), 4);
	EXPECT_EQ(seen[0], Variant(false));
	EXPECT_EQ(seen[1], Variant(false));
	EXPECT_EQ(seen[2], Variant(true));
	EXPECT_EQ(seen[3], Variant(false));
}

TEST(BindMutex, RecursiveForItsOwnerOnly) {
	BindThreadsEnvironment env;
	Ref<core_bind::Mutex> mutex;
	mutex.instantiate();
	mutex->call("lock");
	EXPECT_TRUE(bool(mutex->call("try_lock")));

	const auto other_try = [&]() {
		bool got = false;
		std::thread other([&]() {
			got = mutex->try_lock();
			if (got) {
				mutex->unlock();
			}
		});
		other.join();
		return got;
	};
	EXPECT_FALSE(other_try());
	mutex->unlock();
	EXPECT_FALSE(other_try()); // Locked twice, unlocked once.
	mutex->call("unlock");
	EXPECT_TRUE(other_try());
}

TEST(BindSemaphore, CountsPostsAndRefusesNonPositiveCounts) {
	BindThreadsEnvironment env;
	Ref<core_bind::Semaphore> semaphore;
	semaphore.instantiate();
	semaphore->call("post", 3);
	std::vector<bool> taken;
	for (int i = 0; i < 4; i++) {
		taken.push_back(bool(semaphore->call("try_wait")));
	}
	EXPECT_EQ(taken, (std::vector<bool> { true, true, true, false }));

	for (int bad : { 0, -2 }) {
		ErrorCapture capture;
		semaphore->post(bad);
		expect_report(capture, 0, "post", "Condition \"p_count <= 0\" is true.", "");
	}
	EXPECT_FALSE(semaphore->try_wait());

	// The default count is one.
	semaphore->call("post");
	EXPECT_TRUE(semaphore->try_wait());
	EXPECT_FALSE(semaphore->try_wait());

	// Callers bound to the older signature without a count still find a
	// method, which posts once.
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Semaphore", "post");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *old_post = ClassDB::get_method_by_hash("Semaphore", "post", hashes[0]);
	ASSERT_NE(old_post, nullptr);
	EXPECT_EQ(old_post->get_argument_count(), 0);
	Callable::CallError ce;
	old_post->call(semaphore.ptr(), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(semaphore->try_wait());
	EXPECT_FALSE(semaphore->try_wait());
}

TEST(BindSemaphore, PostOfTwoWakesTwoWaiters) {
	BindThreadsEnvironment env;
	Ref<core_bind::Semaphore> semaphore;
	semaphore.instantiate();
	std::atomic<int> woken { 0 };
	std::thread a([&]() {
		semaphore->wait();
		woken++;
	});
	std::thread b([&]() {
		semaphore->wait();
		woken++;
	});
	semaphore->post(2);
	a.join();
	b.join();
	EXPECT_EQ(woken.load(), 2);
	EXPECT_FALSE(semaphore->try_wait());
}

} // namespace test_core_bind_threads
