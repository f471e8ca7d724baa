#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/string/ustring.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_thread_threads {

void store_caller_id(void *p_user) {
	*static_cast<Thread::ID *>(p_user) = Thread::get_caller_id();
}

void wait_on_semaphore(void *p_user) {
	static_cast<Semaphore *>(p_user)->wait();
}

TEST(Thread, StartedThreadSeesTheIdThatStartReturned) {
	Thread thread;
	EXPECT_FALSE(thread.is_started());

	Thread::ID seen = Thread::UNASSIGNED_ID;
	const Thread::ID id = thread.start(&store_caller_id, &seen);
	EXPECT_GE(id, 2u);
	EXPECT_TRUE(thread.is_started());
	thread.wait_to_finish();
	EXPECT_FALSE(thread.is_started());
	EXPECT_EQ(seen, id);

	// Idle again: it can be started anew, with a number never used before.
	Thread::ID seen_again = Thread::UNASSIGNED_ID;
	const Thread::ID id_again = thread.start(&store_caller_id, &seen_again);
	thread.wait_to_finish();
	EXPECT_GT(id_again, id);
	EXPECT_EQ(seen_again, id_again);
}

TEST(Thread, IdsAreUniqueAcrossStartedAndForeignThreads) {
	constexpr int count = 8;
	Thread threads[count];
	Thread::ID seen[count] = {};
	Thread::ID started[count] = {};
	std::set<Thread::ID> ids;
	for (int i = 0; i < count; i++) {
		started[i] = threads[i].start(&store_caller_id, &seen[i]);
		EXPECT_GE(started[i], 2u);
		EXPECT_TRUE(ids.insert(started[i]).second);
	}

	// Threads the engine did not start are numbered on first use, and keep
	// their number.
	std::vector<Thread::ID> foreign(count);
	std::vector<std::thread> others;
	std::atomic<bool> stable { true };
	for (int i = 0; i < count; i++) {
		others.emplace_back([&, i]() {
			foreign[i] = Thread::get_caller_id();
			if (Thread::get_caller_id() != foreign[i] || Thread::is_main_thread()) {
				stable = false;
			}
		});
	}
	for (std::thread &t : others) {
		t.join();
	}
	for (int i = 0; i < count; i++) {
		threads[i].wait_to_finish();
		EXPECT_EQ(seen[i], started[i]);
		EXPECT_GE(foreign[i], 2u);
		EXPECT_TRUE(ids.insert(foreign[i]).second) << foreign[i];
	}
	EXPECT_TRUE(stable);
	EXPECT_EQ(ids.count(Thread::UNASSIGNED_ID), 0u);
	EXPECT_EQ(ids.count(Thread::MAIN_ID), 0u);
}

TEST(Thread, RestartWithoutWaitIsReportedAndLeavesTheRunningThreadAlone) {
	Semaphore release;
	Thread thread;
	const Thread::ID id = thread.start(&wait_on_semaphore, &release);
	ASSERT_NE(id, Thread::UNASSIGNED_ID);
	{
		ErrorCapture capture;
		EXPECT_EQ(thread.start(&wait_on_semaphore, &release), Thread::UNASSIGNED_ID);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
		EXPECT_EQ(capture.last_message(), "A Thread object has been re-started without wait_to_finish() having been called on it.");
		EXPECT_EQ(capture.reports()[0].function, "start");
		EXPECT_EQ(capture.reports()[0].file, "core/base/thread.cpp");
	}
	EXPECT_TRUE(thread.is_started());
	release.post();
	thread.wait_to_finish(); // Joins the first thread; nothing else was started.
	EXPECT_FALSE(thread.is_started());
}

struct SelfWait {
	Thread *thread = nullptr;
	std::atomic<bool> returned { false };
};

void wait_on_self(void *p_user) {
	SelfWait *self = static_cast<SelfWait *>(p_user);
	self->thread->wait_to_finish();
	self->returned = true;
}

TEST(Thread, WaitToFinishMisuseIsReported) {
	ErrorCapture capture;
	Thread idle;
	idle.wait_to_finish();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.last_message(), "Attempt of waiting to finish on a thread that was never started.");
	capture.clear();

	// From inside the thread it would wait forever: it reports and returns.
	Thread thread;
	SelfWait self;
	self.thread = &thread;
	thread.start(&wait_on_self, &self);
	// A second waiter, which may join while the thread's own report is made.
	thread.wait_to_finish();
	EXPECT_TRUE(self.returned);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.last_message(), "Threads can't wait to finish on themselves, another thread must wait.");
}

// Posts a semaphore when its thread exits, after everything the thread's
// entry does once the callback returns.
struct PostAtThreadExit {
	Semaphore *semaphore = nullptr;
	~PostAtThreadExit() {
		if (semaphore) {
			semaphore->post();
		}
	}
};
thread_local PostAtThreadExit post_at_thread_exit;

TEST(Thread, DestroyingAStartedThreadLetsItRunOn) {
	Semaphore release;
	Semaphore finished;
	struct Pair {
		Semaphore *release;
		Semaphore *finished;
	} pair { &release, &finished };
	{
		Thread thread;
		thread.start([](void *p_user) {
			Pair *p = static_cast<Pair *>(p_user);
			p->release->wait();
			// Posted at thread exit: the next test in this process may
			// change the platform hooks the thread's entry still reads.
			post_at_thread_exit.semaphore = p->finished;
		},
				&pair);
	}
	release.post();
	finished.wait();
}

TEST(Thread, NullCallbackIsRefused) {
	ErrorCapture capture;
	Thread thread;
	EXPECT_EQ(thread.start(nullptr, nullptr), Thread::UNASSIGNED_ID);
	EXPECT_FALSE(thread.is_started());
	EXPECT_EQ(capture.last_error(), "Parameter \"p_callback\" is null.");
}

// The platform hooks, in the order they run. Written only by the started
// thread, read after it has been joined.
std::vector<std::string> hook_calls;
Thread::Priority hook_priority = Thread::PRIORITY_NORMAL;

struct PlatformFixture : testing::Test {
	void TearDown() override {
		Thread::set_platform_functions(Thread::PlatformFunctions());
		hook_calls.clear();
	}
};

TEST_F(PlatformFixture, HooksRunAroundTheCallbackInTheNewThread) {
	Thread::PlatformFunctions functions;
	functions.set_priority = [](Thread::Priority p_priority) {
		hook_priority = p_priority;
		hook_calls.push_back("set_priority");
	};
	functions.init = []() { hook_calls.push_back("init"); };
	functions.wrapper = [](Thread::Callback p_callback, void *p_user) {
		hook_calls.push_back("wrapper in");
		p_callback(p_user);
		hook_calls.push_back("wrapper out");
	};
	functions.term = []() { hook_calls.push_back("term"); };
	Thread::set_platform_functions(functions);

	Thread::Settings settings;
	EXPECT_EQ(settings.priority, Thread::PRIORITY_NORMAL);
	settings.priority = Thread::PRIORITY_HIGH;
	Thread::ID seen = Thread::UNASSIGNED_ID;
	Thread thread;
	const Thread::ID id = thread.start([](void *p_user) {
		hook_calls.push_back("callback");
		store_caller_id(p_user);
	},
			&seen, settings);
	thread.wait_to_finish();

	const std::vector<std::string> expected = { "set_priority", "init", "wrapper in", "callback", "wrapper out", "term" };
	EXPECT_EQ(hook_calls, expected);
	EXPECT_EQ(hook_priority, Thread::PRIORITY_HIGH);
	EXPECT_EQ(seen, id); // The number is set before any hook runs.
}

TEST_F(PlatformFixture, WithoutHooksTheCallbackRunsDirectly) {
	Thread::ID seen = Thread::UNASSIGNED_ID;
	Thread thread;
	const Thread::ID id = thread.start(&store_caller_id, &seen);
	thread.wait_to_finish();
	EXPECT_EQ(seen, id);
	EXPECT_TRUE(hook_calls.empty());
}

// What the fake platform naming hook saw: the name and the naming thread.
std::string named;
Thread::ID named_thread = Thread::UNASSIGNED_ID;

TEST_F(PlatformFixture, SetNameGoesToThePlatformForTheCallingThread) {
	EXPECT_EQ(Thread::set_name(String("no hooks")), ERR_UNAVAILABLE);

	Thread::PlatformFunctions functions;
	functions.set_name = [](const String &p_name) {
		named = p_name.utf8().get_data();
		named_thread = Thread::get_caller_id();
		return p_name.is_empty() ? ERR_INVALID_PARAMETER : OK;
	};
	Thread::set_platform_functions(functions);

	Error result = FAILED;
	Thread thread;
	const Thread::ID id = thread.start([](void *p_user) {
		*static_cast<Error *>(p_user) = Thread::set_name(String("Audio mixer"));
	},
			&result);
	thread.wait_to_finish();
	EXPECT_EQ(result, OK);
	EXPECT_EQ(named, "Audio mixer");
	EXPECT_EQ(named_thread, id);

	// The platform's answer is passed through.
	EXPECT_EQ(Thread::set_name(String()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(named_thread, Thread::get_caller_id());
}

TEST(Thread, MainThreadRoleIsClaimedHandedOverAndReleased) {
	Thread::make_main_thread();
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_EQ(Thread::get_main_id(), Thread::MAIN_ID);
	EXPECT_TRUE(Thread::is_main_thread());
	Thread::make_main_thread(); // Harmless when already main.
	EXPECT_TRUE(Thread::is_main_thread());

	bool other_is_main = true;
	std::thread([&]() { other_is_main = Thread::is_main_thread(); }).join();
	EXPECT_FALSE(other_is_main);

	// Released: the old main thread takes a fresh number; another claims 1.
	Thread::release_main_thread();
	const Thread::ID fresh = Thread::get_caller_id();
	EXPECT_GE(fresh, 2u);
	EXPECT_FALSE(Thread::is_main_thread());

	Thread::ID other_id = Thread::UNASSIGNED_ID;
	Thread::ID other_after_release = Thread::UNASSIGNED_ID;
	std::thread([&]() {
		Thread::make_main_thread();
		other_id = Thread::get_caller_id();
		Thread::release_main_thread();
		other_after_release = Thread::get_caller_id();
	}).join();
	EXPECT_EQ(other_id, Thread::MAIN_ID);
	EXPECT_GT(other_after_release, fresh);

	Thread::make_main_thread();
	EXPECT_TRUE(Thread::is_main_thread());
	Thread::release_main_thread();
}

// Prints the condition text of every report, so a death test can match it
// beside the message that the fallback output shows.
void print_condition(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorReportKind) {
	fprintf(stderr, "condition: %s\n", p_error);
}

void enable_condition_output() {
	static ErrorHandlerNode node;
	node.callback = &print_condition;
	register_error_handler(&node);
	set_output_ready(true);
}

TEST(ThreadDeathTest, MainThreadMisuseStopsTheProgram) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				enable_condition_output();
				Thread::make_main_thread();
				std::thread([]() { Thread::make_main_thread(); }).join();
			},
			"A second thread attempted to become the main thread\\.\n(.|\n)*"
			"condition: FATAL: Condition \"!is_main_thread_assigned\\.set_if_clear\\(\\)\" is true\\.");
	EXPECT_DEATH(
			{
				enable_condition_output();
				Thread::make_main_thread();
				std::thread([]() { Thread::release_main_thread(); }).join();
			},
			"Trying to release main thread from a thread that isn't main\\.\n(.|\n)*"
			"condition: FATAL: Condition \"caller_id != MAIN_ID\" is true\\.");
}

TEST(Thread, NodeSafeFlagIsPerThread) {
	EXPECT_FALSE(is_current_thread_node_safe());
	set_current_thread_node_safe(true);
	EXPECT_TRUE(is_current_thread_node_safe());

	bool other_before = true;
	bool other_after = false;
	std::thread([&]() {
		other_before = is_current_thread_node_safe();
		set_current_thread_node_safe(true);
		other_after = is_current_thread_node_safe();
		set_current_thread_node_safe(false);
	}).join();
	EXPECT_FALSE(other_before);
	EXPECT_TRUE(other_after);
	EXPECT_TRUE(is_current_thread_node_safe());
	set_current_thread_node_safe(false);
	EXPECT_FALSE(is_current_thread_node_safe());
}

// Starts a thread that locks p_mutex, and tells whether it got the lock
// within a short time. The thread is returned so the caller can let go and
// join it once the lock has been given back.
struct Contender {
	std::atomic<bool> acquired { false };
	std::thread thread;

	explicit Contender(const RecursionCountedMutex &p_mutex) {
		thread = std::thread([this, &p_mutex]() {
			p_mutex.lock();
			acquired = true;
			p_mutex.unlock();
		});
	}
	bool acquired_within(std::chrono::milliseconds p_time) {
		const auto end = std::chrono::steady_clock::now() + p_time;
		while (!acquired && std::chrono::steady_clock::now() < end) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return acquired;
	}
	~Contender() { thread.join(); }
};

TEST(RecursionCountedMutex, OwnerRelocksAndOthersWaitForTheLastUnlock) {
	RecursionCountedMutex mutex;
	mutex.lock();
	mutex.lock();
	{
		MutexLock<RecursionCountedMutex> nested(mutex);
	}
	Contender contender(mutex);
	EXPECT_FALSE(contender.acquired_within(std::chrono::milliseconds(30)));
	mutex.unlock();
	EXPECT_FALSE(contender.acquired_within(std::chrono::milliseconds(30)));
	mutex.unlock();
	EXPECT_TRUE(contender.acquired_within(std::chrono::seconds(30)));
}

TEST(RecursionCountedMutex, CountsAreKeptPerMutex) {
	// Holding one mutex must not make a thread believe it holds another.
	RecursionCountedMutex a;
	RecursionCountedMutex b;
	a.lock();
	b.lock();
	Contender contender(b);
	EXPECT_FALSE(contender.acquired_within(std::chrono::milliseconds(30)));
	a.unlock();
	EXPECT_FALSE(contender.acquired_within(std::chrono::milliseconds(30)));
	b.unlock();
	EXPECT_TRUE(contender.acquired_within(std::chrono::seconds(30)));
}

TEST(RecursionCountedMutex, NestedLockingFromManyThreadsIsExclusive) {
	RecursionCountedMutex mutex;
	int64_t counter = 0; // Guarded by mutex only.
	constexpr int threads = 6;
	constexpr int rounds = 2000;
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; t++) {
		workers.emplace_back([&]() {
			for (int i = 0; i < rounds; i++) {
				MutexLock<RecursionCountedMutex> outer(mutex);
				counter++;
				MutexLock<RecursionCountedMutex> inner(mutex);
				counter++;
			}
		});
	}
	for (std::thread &w : workers) {
		w.join();
	}
	EXPECT_EQ(counter, int64_t(threads) * rounds * 2);
}

TEST(RecursionCountedMutex, UnlockByANonOwnerIsReported) {
	RecursionCountedMutex mutex;
	ErrorCapture capture;
	mutex.unlock();
	EXPECT_EQ(capture.count(), 1u);

	mutex.lock();
	std::thread([&]() { mutex.unlock(); }).join();
	EXPECT_EQ(capture.count(), 2u);
	// Still held by this thread.
	Contender contender(mutex);
	EXPECT_FALSE(contender.acquired_within(std::chrono::milliseconds(30)));
	mutex.unlock();
	EXPECT_TRUE(contender.acquired_within(std::chrono::seconds(30)));
}

} // namespace test_thread_threads
