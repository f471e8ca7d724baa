#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerThreadPoolTestAccess {
	static int thread_count(const WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_lock);
		return int(p_pool->threads.size());
	}
	static uint32_t low_priority_limit(const WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_lock);
		return p_pool->low_priority_limit;
	}
	// Low-priority tasks waiting for promotion.
	static uint32_t waiting_low_priority(const WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_lock);
		uint32_t count = 0;
		for (const SelfList<WorkerThreadPool::Task> *e = p_pool->low_priority_queue.first(); e; e = e->next()) {
			count++;
		}
		return count;
	}
	static uint32_t shutdown_phase(const WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_lock);
		return p_pool->shutdown_phase;
	}
	static bool group_has_waiter(const WorkerThreadPool *p_pool, WorkerThreadPool::GroupID p_group) {
		MutexLock lock(p_pool->pool_lock);
		WorkerThreadPool::Group *const *group = p_pool->groups_by_id.getptr(p_group);
		return group && (*group)->waiter_claimed;
	}
	// Threads sleeping inside a wait or a yield.
	static uint32_t sleeping_waiters(const WorkerThreadPool *p_pool) {
		MutexLock lock(p_pool->pool_lock);
		uint32_t count = 0;
		for (const WorkerThreadPool::PoolThread *thread : p_pool->threads) {
			count += thread->awaited_task ? 1 : 0;
		}
		return count;
	}
};

namespace test_worker_thread_pool_threads {

typedef WorkerThreadPool::TaskID TaskID;
typedef WorkerThreadPool::GroupID GroupID;

// A barrier the test opens: tasks pass it only once it is open, and the
// test can wait for a number of arrivals.
class Gate {
	std::mutex mutex;
	std::condition_variable condition;
	bool is_open = false;
	int arrivals = 0;

public:
	void pass() {
		std::unique_lock<std::mutex> lock(mutex);
		arrivals++;
		condition.notify_all();
		condition.wait(lock, [this]() { return is_open; });
	}
	void open() {
		std::lock_guard<std::mutex> lock(mutex);
		is_open = true;
		condition.notify_all();
	}
	void wait_for_arrivals(int p_count) {
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [&]() { return arrivals >= p_count; });
	}
	int arrived() {
		std::lock_guard<std::mutex> lock(mutex);
		return arrivals;
	}
};

// Polls p_condition every millisecond, for at most 60 seconds.
template <typename Condition>
bool eventually(Condition p_condition) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!p_condition()) {
		if (std::chrono::steady_clock::now() > deadline) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// Runs p_body on its own thread and waits for it. A pool that hangs cannot
// be cleaned up, so a body still running after a minute stops the program.
template <typename Body>
void run_bounded(const char *p_what, Body p_body) {
	std::atomic<bool> finished { false };
	std::thread runner([&]() {
		p_body();
		finished.store(true);
	});
	if (!eventually([&]() { return finished.load(); })) {
		fprintf(stderr, "hung: %s\n", p_what);
		std::abort();
	}
	runner.join();
}

void run_function(void *p_function) {
	(*static_cast<std::function<void()> *>(p_function))();
}

void run_group_function(void *p_function, uint32_t p_index) {
	(*static_cast<std::function<void(uint32_t)> *>(p_function))(p_index);
}

// Calls a function with its arguments; counts the calls and records the
// first argument of the last one.
class CountingCallable : public CallableCustom {
public:
	std::function<void(const Variant **, int)> body;

	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "CountingCallable"; }
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		body(p_arguments, p_argcount);
		r_return_value = 7; // Dropped by the pool.
		r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD; // Dropped too.
	}
};

Callable make_callable(std::function<void(const Variant **, int)> p_body) {
	CountingCallable *custom = memnew(CountingCallable);
	custom->body = std::move(p_body);
	return Callable(custom);
}

class WorkerThreadPoolTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	std::vector<WorkerThreadPool *> pools;
	// Bodies of native tasks, kept until the pools are gone.
	std::mutex bodies_mutex;
	std::deque<std::function<void()>> bodies;
	std::deque<std::function<void(uint32_t)>> group_bodies;

	WorkerThreadPool *make_pool(int p_threads, float p_ratio = 0.3f, bool p_singleton = false) {
		WorkerThreadPool *pool = memnew(WorkerThreadPool(p_singleton));
		pool->init(p_threads, p_ratio);
		pools.push_back(pool);
		return pool;
	}

	void destroy_pool(WorkerThreadPool *p_pool) {
		for (size_t i = 0; i < pools.size(); i++) {
			if (pools[i] == p_pool) {
				pools.erase(pools.begin() + long(i));
				break;
			}
		}
		memdelete(p_pool);
	}

	// High priority unless asked: low-priority tasks run only as far as
	// their slots allow.
	TaskID post(WorkerThreadPool *p_pool, std::function<void()> p_body, bool p_high_priority = true, const String &p_description = String()) {
		std::function<void()> *body;
		{
			std::lock_guard<std::mutex> lock(bodies_mutex);
			bodies.push_back(std::move(p_body));
			body = &bodies.back();
		}
		return p_pool->add_function_task(&run_function, body, p_high_priority, p_description);
	}

	GroupID post_group(WorkerThreadPool *p_pool, std::function<void(uint32_t)> p_body, int p_elements, int p_tasks = -1, bool p_high_priority = true) {
		std::function<void(uint32_t)> *body;
		{
			std::lock_guard<std::mutex> lock(bodies_mutex);
			group_bodies.push_back(std::move(p_body));
			body = &group_bodies.back();
		}
		return p_pool->add_function_group_task(&run_group_function, body, p_elements, p_tasks, p_high_priority);
	}

	// The engine's order at exit: drain, leave the languages, stop. The
	// surplus tasks of a group can still be queued after its wait.
	void TearDown() override {
		for (WorkerThreadPool *pool : pools) {
			pool->leave_script_languages();
			memdelete(pool);
		}
		pools.clear();
	}
};

// Ids and element hand-out.

TEST_F(WorkerThreadPoolTest, TasksAndGroupsShareOneIdSequenceFromOne) {
	WorkerThreadPool *pool = make_pool(4);
	const TaskID task = post(pool, []() {});
	const GroupID group = post_group(
			pool, [](uint32_t) {}, 3);
	const TaskID next = post(pool, []() {});
	EXPECT_EQ(task, 1);
	EXPECT_EQ(group, 2);
	EXPECT_EQ(next, 3);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(pool->wait_for_task_completion(next), OK);
	pool->wait_for_group_task_completion(group);
}

TEST_F(WorkerThreadPoolTest, GroupRunsEveryIndexExactlyOnce) {
	WorkerThreadPool *pool = make_pool(4);
	std::atomic<int> calls[10] = {};
	const GroupID group = post_group(
			pool, [&](uint32_t p_index) { calls[p_index]++; }, 10, 4);
	ASSERT_TRUE(eventually([&]() { return pool->is_group_task_completed(group); }));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 10u);
	pool->wait_for_group_task_completion(group);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(calls[i].load(), 1) << "index " << i;
	}
}

// Large groups hand indices out in runs; none is lost or repeated at the
// runs' edges.
TEST_F(WorkerThreadPoolTest, LargeGroupRunsEveryIndexExactlyOnce) {
	WorkerThreadPool *pool = make_pool(3);
	const uint32_t counts[] = { 7, 100, 4099, 100000 };
	for (uint32_t count : counts) {
		SCOPED_TRACE(count);
		std::vector<std::atomic<uint8_t>> calls(count);
		const GroupID group = post_group(
				pool, [&](uint32_t p_index) { calls[p_index]++; }, int(count), 3);
		pool->wait_for_group_task_completion(group);
		uint32_t wrong = 0;
		for (uint32_t i = 0; i < count; i++) {
			wrong += calls[i].load() == 1 ? 0 : 1;
		}
		EXPECT_EQ(wrong, 0u);
	}
}

TEST_F(WorkerThreadPoolTest, EmptyGroupIsCompleteAtOnce) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<int> calls { 0 };
	const GroupID group = post_group(
			pool, [&](uint32_t) { calls++; }, 0, 4);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(calls.load(), 0);
}

// More tasks than elements: the surplus finds nothing left. No tasks for
// some elements: one task still runs them all.
TEST_F(WorkerThreadPoolTest, GroupTaskCountsFromZeroToSurplus) {
	WorkerThreadPool *pool = make_pool(3);
	const int task_counts[] = { 0, 1, 2, 3, 50, -1, -7 };
	for (int tasks : task_counts) {
		SCOPED_TRACE(tasks);
		std::atomic<int> calls[5] = {};
		const GroupID group = post_group(
				pool, [&](uint32_t p_index) { calls[p_index]++; }, 5, tasks);
		run_bounded("group wait", [&]() { pool->wait_for_group_task_completion(group); });
		for (int i = 0; i < 5; i++) {
			EXPECT_EQ(calls[i].load(), 1) << "index " << i;
		}
	}
}

TEST_F(WorkerThreadPoolTest, NegativeElementCountIsRefused) {
	WorkerThreadPool *pool = make_pool(2);
	ErrorCapture capture;
	EXPECT_EQ(post_group(
					  pool, [](uint32_t) {}, -1),
			WorkerThreadPool::INVALID_TASK_ID);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_add_group_task", "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "");
	EXPECT_EQ(post(pool, []() {}), 1) << "no id was used";
}

// Waiting and releasing.

TEST_F(WorkerThreadPoolTest, WaitingReleasesTheTaskId) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<bool> ran { false };
	const TaskID task = post(pool, [&]() { ran = true; });
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_TRUE(ran.load());

	ErrorCapture capture;
	EXPECT_EQ(pool->wait_for_task_completion(task), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(pool->is_task_completed(task));
	pool->notify_yield_over(task);
	ASSERT_EQ(capture.count(), 3u);
	expect_report(capture, 0, "wait_for_task_completion", "Method/function failed. Returning: ERR_INVALID_PARAMETER", "Invalid Task ID");
	expect_report(capture, 1, "is_task_completed", "Method/function failed. Returning: false", "Invalid Task ID");
	expect_report(capture, 2, "notify_yield_over", "Method/function failed.", "Invalid Task ID.");
}

TEST_F(WorkerThreadPoolTest, WaitingReleasesTheGroupId) {
	WorkerThreadPool *pool = make_pool(2);
	const GroupID group = post_group(
			pool, [](uint32_t) {}, 4);
	pool->wait_for_group_task_completion(group);

	ErrorCapture capture;
	pool->wait_for_group_task_completion(group);
	EXPECT_FALSE(pool->is_group_task_completed(group));
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	ASSERT_EQ(capture.count(), 3u);
	expect_report(capture, 0, "wait_for_group_task_completion", "Method/function failed.", "Invalid Group ID.");
	expect_report(capture, 1, "is_group_task_completed", "Method/function failed. Returning: false", "Invalid Group ID");
	expect_report(capture, 2, "get_group_processed_element_count", "Method/function failed. Returning: 0", "Invalid Group ID");
}

TEST_F(WorkerThreadPoolTest, CompletionIsVisibleWithoutReleasing) {
	WorkerThreadPool *pool = make_pool(2);
	Gate gate;
	const TaskID task = post(pool, [&]() { gate.pass(); });
	gate.wait_for_arrivals(1);
	EXPECT_FALSE(pool->is_task_completed(task));
	gate.open();
	ASSERT_TRUE(eventually([&]() { return pool->is_task_completed(task); }));
	EXPECT_TRUE(pool->is_task_completed(task)) << "asking does not release";
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
}

TEST_F(WorkerThreadPoolTest, SeveralOutsideThreadsWaitForOneTask) {
	WorkerThreadPool *pool = make_pool(2);
	Gate gate;
	const TaskID task = post(pool, [&]() { gate.pass(); });
	std::atomic<int> done { 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&]() {
			EXPECT_EQ(pool->wait_for_task_completion(task), OK);
			done++;
		});
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(done.load(), 0);
	gate.open();
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(done.load(), 3);
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(task)) << "the last waiter released it";
	EXPECT_EQ(capture.count(), 1u);
}

// A task may wait only for newer tasks: an older one may be waiting for it.
TEST_F(WorkerThreadPoolTest, WaitingForAnOlderPendingTaskIsBusy) {
	WorkerThreadPool *pool = make_pool(2);
	Gate gate;
	const TaskID older = post(pool, [&]() { gate.pass(); });
	gate.wait_for_arrivals(1);

	Error for_older = OK;
	Error for_itself = OK;
	TaskID own_id = 0;
	const TaskID waiter = post(pool, [&]() {
		own_id = pool->get_caller_task_id();
		for_older = pool->wait_for_task_completion(older);
		for_itself = pool->wait_for_task_completion(own_id);
	});
	EXPECT_EQ(pool->wait_for_task_completion(waiter), OK);
	EXPECT_EQ(own_id, waiter);
	EXPECT_EQ(for_older, ERR_BUSY);
	EXPECT_EQ(for_itself, ERR_BUSY);

	gate.open();
	// Completed, an older task is simply released.
	ASSERT_TRUE(eventually([&]() { return pool->is_task_completed(older); }));
	Error later = ERR_BUG;
	const TaskID late_waiter = post(pool, [&]() { later = pool->wait_for_task_completion(older); });
	EXPECT_EQ(pool->wait_for_task_completion(late_waiter), OK);
	EXPECT_EQ(later, OK);
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(older));
	EXPECT_EQ(capture.count(), 1u);
}

// With one thread, a task that waits for a newer one must run it itself.
TEST_F(WorkerThreadPoolTest, WaitingRunsOtherWorkOnTheSameThread) {
	WorkerThreadPool *pool = make_pool(1);
	std::thread::id outer_thread;
	std::thread::id inner_thread;
	TaskID inner_seen_id = 0;
	TaskID outer_after = 0;
	TaskID inner = 0;
	Error waited = ERR_BUG;
	const TaskID outer = post(pool, [&]() {
		outer_thread = std::this_thread::get_id();
		inner = post(pool, [&]() {
			inner_thread = std::this_thread::get_id();
			inner_seen_id = pool->get_caller_task_id();
		});
		waited = pool->wait_for_task_completion(inner);
		outer_after = pool->get_caller_task_id();
	});
	run_bounded("nested wait", [&]() { EXPECT_EQ(pool->wait_for_task_completion(outer), OK); });
	EXPECT_EQ(waited, OK);
	EXPECT_EQ(inner_thread, outer_thread);
	EXPECT_EQ(inner_seen_id, inner);
	EXPECT_EQ(outer_after, outer) << "the outer task is current again";
}

TEST_F(WorkerThreadPoolTest, CallerIdsInsideAndOutsideTasks) {
	WorkerThreadPool *pool = make_pool(2);
	EXPECT_EQ(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->get_caller_group_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool->_pool_thread_index(), -1);

	TaskID task_seen = 0;
	GroupID task_group_seen = 0;
	int32_t index_seen = -2;
	const TaskID task = post(pool, [&]() {
		task_seen = pool->get_caller_task_id();
		task_group_seen = pool->get_caller_group_id();
		index_seen = pool->_pool_thread_index();
	});
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(task_seen, task);
	EXPECT_EQ(task_group_seen, WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_TRUE(index_seen == 0 || index_seen == 1) << index_seen;

	std::atomic<int> wrong { 0 };
	GroupID group = 0;
	std::atomic<GroupID> group_seen { 0 };
	group = post_group(
			pool, [&](uint32_t) {
				if (pool->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID) {
					wrong++;
				}
				group_seen = pool->get_caller_group_id();
			},
			8, 2);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(group_seen.load(), group);

	// Another pool's thread is not one of this pool's.
	WorkerThreadPool *other = make_pool(1);
	TaskID other_seen = 0;
	const TaskID probe = post(other, [&]() { other_seen = pool->get_caller_task_id(); });
	EXPECT_EQ(other->wait_for_task_completion(probe), OK);
	EXPECT_EQ(other_seen, WorkerThreadPool::INVALID_TASK_ID);
}

// Priorities.

TEST_F(WorkerThreadPoolTest, LowPriorityLimitFollowsThreadsAndRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t limit;
	};
	const Case cases[] = {
		{ 16, 0.3f, 4 },
		{ 8, 0.3f, 2 },
		{ 4, 0.3f, 1 },
		{ 1, 0.3f, 1 },
		{ 0, 0.3f, 1 },
		{ 4, 1.0f, 3 }, // At most all threads but one...
		{ 1, 1.0f, 1 }, // ...yet one low-priority task always runs.
		{ 4, 0.0f, 1 },
		{ 4, 0.6f, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.threads << " threads, ratio " << c.ratio);
		WorkerThreadPool *pool = make_pool(c.threads, c.ratio);
		EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), c.threads);
		EXPECT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), c.limit);
		destroy_pool(pool);
	}
}

TEST_F(WorkerThreadPoolTest, ThirdLowPriorityTaskWaitsForPromotion) {
	WorkerThreadPool *pool = make_pool(8);
	ASSERT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), 2u);
	Gate first_gate;
	Gate second_gate;
	std::atomic<bool> third_ran { false };
	const TaskID first = post(
			pool, [&]() { first_gate.pass(); }, false);
	const TaskID second = post(
			pool, [&]() { second_gate.pass(); }, false);
	first_gate.wait_for_arrivals(1);
	second_gate.wait_for_arrivals(1);
	const TaskID third = post(
			pool, [&]() { third_ran = true; }, false);
	EXPECT_EQ(WorkerThreadPoolTestAccess::waiting_low_priority(pool), 1u);

	// High-priority work still runs on the idle threads meanwhile.
	const TaskID urgent = post(
			pool, []() {}, true);
	EXPECT_EQ(pool->wait_for_task_completion(urgent), OK);
	EXPECT_FALSE(third_ran.load());
	EXPECT_FALSE(pool->is_task_completed(third));

	first_gate.open();
	EXPECT_EQ(pool->wait_for_task_completion(third), OK);
	EXPECT_TRUE(third_ran.load());
	EXPECT_EQ(WorkerThreadPoolTestAccess::waiting_low_priority(pool), 0u);
	second_gate.open();
	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	EXPECT_EQ(pool->wait_for_task_completion(second), OK);
}

// The only low-priority slot is held by a task that waits for another
// low-priority task: waiting lets that one be promoted.
TEST_F(WorkerThreadPoolTest, WaitingLowPriorityTaskPromotesAnother) {
	WorkerThreadPool *pool = make_pool(4);
	ASSERT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), 1u);
	std::atomic<bool> inner_ran { false };
	Error waited = ERR_BUG;
	const TaskID outer = post(
			pool, [&]() {
				const TaskID inner = post(
						pool, [&]() { inner_ran = true; }, false);
				waited = pool->wait_for_task_completion(inner);
			},
			false);
	run_bounded("low-priority nested wait", [&]() { EXPECT_EQ(pool->wait_for_task_completion(outer), OK); });
	EXPECT_EQ(waited, OK);
	EXPECT_TRUE(inner_ran.load());
}

// Yielding.

TEST_F(WorkerThreadPoolTest, YieldOutsideThePoolIsRefused) {
	WorkerThreadPool *pool = make_pool(1);
	ErrorCapture capture;
	pool->yield();
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "yield", "Condition \"th_index == -1\" is true.", "This function can only be called from a worker thread.");
}

TEST_F(WorkerThreadPoolTest, YieldRunsOtherWorkUntilNotified) {
	WorkerThreadPool *pool = make_pool(1);
	std::atomic<TaskID> yielder { 0 };
	std::atomic<bool> yielded { false };
	std::thread::id yield_thread;
	std::thread::id helper_thread;
	yielder = post(pool, [&]() {
		yield_thread = std::this_thread::get_id();
		pool->yield();
		yielded = true;
	});
	// The only thread is yielding; this task runs on it meanwhile and ends
	// the yield.
	const TaskID helper = post(pool, [&]() {
		helper_thread = std::this_thread::get_id();
		pool->notify_yield_over(yielder);
	});
	run_bounded("yield", [&]() {
		EXPECT_EQ(pool->wait_for_task_completion(helper), OK);
		EXPECT_EQ(pool->wait_for_task_completion(yielder), OK);
	});
	EXPECT_TRUE(yielded.load());
	EXPECT_EQ(helper_thread, yield_thread);
}

TEST_F(WorkerThreadPoolTest, NoticeBeforeStartMakesTheFirstYieldReturn) {
	WorkerThreadPool *pool = make_pool(1);
	Gate gate;
	const TaskID blocker = post(pool, [&]() { gate.pass(); });
	gate.wait_for_arrivals(1);
	std::atomic<int> yields_done { 0 };
	const TaskID yielder = post(pool, [&]() {
		pool->yield();
		yields_done++;
	});
	pool->notify_yield_over(yielder); // Not started: kept for its first yield.
	gate.open();
	run_bounded("early notice", [&]() { EXPECT_EQ(pool->wait_for_task_completion(yielder), OK); });
	EXPECT_EQ(yields_done.load(), 1);
	EXPECT_EQ(pool->wait_for_task_completion(blocker), OK);
}

TEST_F(WorkerThreadPoolTest, OutsideNoticeWakesASleepingYield) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<bool> about_to_yield { false };
	const TaskID yielder = post(pool, [&]() {
		about_to_yield = true;
		pool->yield();
	});
	ASSERT_TRUE(eventually([&]() { return WorkerThreadPoolTestAccess::sleeping_waiters(pool) == 1; }));
	EXPECT_FALSE(pool->is_task_completed(yielder));
	pool->notify_yield_over(yielder);
	run_bounded("outside notice", [&]() { EXPECT_EQ(pool->wait_for_task_completion(yielder), OK); });
}

// A notice for a task that waits while another task runs nested on its
// thread belongs to the outer task: the inner one's yield goes on.
TEST_F(WorkerThreadPoolTest, YieldNoticeReachesTheTaskItNames) {
	WorkerThreadPool *pool = make_pool(1);
	std::atomic<TaskID> inner { 0 };
	std::atomic<bool> inner_yielding { false };
	std::atomic<bool> inner_yield_over { false };
	std::atomic<bool> outer_yield_over { false };
	const TaskID outer = post(pool, [&]() {
		inner = post(pool, [&]() {
			inner_yielding = true;
			pool->yield();
			inner_yield_over = true;
		});
		EXPECT_EQ(pool->wait_for_task_completion(inner), OK);
		pool->yield(); // Noticed while the inner task ran: returns at once.
		outer_yield_over = true;
	});
	ASSERT_TRUE(eventually([&]() { return inner_yielding.load() && WorkerThreadPoolTestAccess::sleeping_waiters(pool) == 1; }));
	pool->notify_yield_over(outer);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(inner_yield_over.load()) << "the outer task's notice ended the inner yield";
	pool->notify_yield_over(inner);
	run_bounded("nested yields", [&]() { EXPECT_EQ(pool->wait_for_task_completion(outer), OK); });
	EXPECT_TRUE(inner_yield_over.load());
	EXPECT_TRUE(outer_yield_over.load());
}

// Groups.

TEST_F(WorkerThreadPoolTest, SecondWaiterOfAGroupIsRefused) {
	WorkerThreadPool *pool = make_pool(2);
	Gate gate;
	const GroupID group = post_group(
			pool, [&](uint32_t) { gate.pass(); }, 1);
	std::thread first_waiter([&]() { pool->wait_for_group_task_completion(group); });
	ASSERT_TRUE(eventually([&]() { return WorkerThreadPoolTestAccess::group_has_waiter(pool, group); }));
	{
		ErrorCapture capture;
		pool->wait_for_group_task_completion(group); // Returns at once.
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "wait_for_group_task_completion", "Condition \"group->waiter_claimed\" is true.", "Another thread already waits for this group task; only one thread may wait for a group.");
	}
	gate.open();
	first_waiter.join();
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_group_task_completed(group)) << "released by the first waiter";
}

TEST_F(WorkerThreadPoolTest, GroupWaitOnAPoolThread) {
	WorkerThreadPool *pool = make_pool(3);
	std::atomic<int> sum { 0 };
	const TaskID task = post(pool, [&]() {
		const GroupID group = post_group(
				pool, [&](uint32_t p_index) { sum += int(p_index); }, 100, 2);
		pool->wait_for_group_task_completion(group);
	});
	run_bounded("group inside task", [&]() { EXPECT_EQ(pool->wait_for_task_completion(task), OK); });
	EXPECT_EQ(sum.load(), 4950);
}

// Callables and member functions.

TEST_F(WorkerThreadPoolTest, CallableTasksAndGroups) {
	WorkerThreadPool *pool = make_pool(3);
	std::atomic<int> task_calls { 0 };
	std::atomic<int> task_arguments { -1 };
	const Callable action = make_callable([&](const Variant **, int p_count) {
		task_calls++;
		task_arguments = p_count;
	});
	const TaskID task = pool->add_task(action, true, "callable");
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(task_calls.load(), 1);
	EXPECT_EQ(task_arguments.load(), 0);

	std::atomic<int> seen[12] = {};
	std::atomic<int> bad_arguments { 0 };
	const Callable element = make_callable([&](const Variant **p_arguments, int p_count) {
		if (p_count != 1 || p_arguments[0]->get_type() != Variant::INT) {
			bad_arguments++;
			return;
		}
		seen[int64_t(*p_arguments[0])]++;
	});
	const GroupID group = pool->add_group_task(element, 12, 5, false, "callable group");
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(bad_arguments.load(), 0);
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(seen[i].load(), 1) << "index " << i;
	}

	// A callable whose object is gone fails quietly.
	Object *object = memnew(Object);
	const Callable dead(object, "anything");
	memdelete(object);
	EXPECT_EQ(pool->wait_for_task_completion(pool->add_task(dead)), OK);
	pool->wait_for_group_task_completion(pool->add_group_task(dead, 3));
}

struct CountedUserdata {
	static std::atomic<int> alive;
	int value = 0;
	explicit CountedUserdata(int p_value) :
			value(p_value) { alive++; }
	CountedUserdata(const CountedUserdata &p_other) :
			value(p_other.value) { alive++; }
	~CountedUserdata() { alive--; }
};
std::atomic<int> CountedUserdata::alive { 0 };

class Worker {
public:
	std::atomic<int> task_total { 0 };
	std::atomic<int> element_total { 0 };

	void work(CountedUserdata p_data) { task_total += p_data.value; }
	void work_element(uint32_t p_index, CountedUserdata p_data) { element_total += int(p_index) * p_data.value; }
};

TEST_F(WorkerThreadPoolTest, MemberTasksAndGroupsFreeTheirRecords) {
	WorkerThreadPool *pool = make_pool(3);
	Worker worker;
	{
		const CountedUserdata data(3);
		const TaskID task = pool->add_member_task(&worker, &Worker::work, data, false, "member");
		EXPECT_EQ(pool->wait_for_task_completion(task), OK);
		const GroupID group = pool->add_member_group_task(&worker, &Worker::work_element, data, 10, 3);
		pool->wait_for_group_task_completion(group);
		const GroupID empty = pool->add_member_group_task(&worker, &Worker::work_element, data, 0);
		pool->wait_for_group_task_completion(empty);
		ErrorCapture capture;
		EXPECT_EQ(pool->add_member_group_task(&worker, &Worker::work_element, data, -3), WorkerThreadPool::INVALID_TASK_ID);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(worker.task_total.load(), 3);
	EXPECT_EQ(worker.element_total.load(), 45 * 3);
	EXPECT_EQ(CountedUserdata::alive.load(), 0) << "every record was deleted";
}

// The script-facing class.

TEST_F(WorkerThreadPoolTest, ScriptFacingMethodsInBindingOrder) {
	WorkerThreadPool *pool = make_pool(2);
	EXPECT_EQ(pool->get_class(), "WorkerThreadPool");
	EXPECT_TRUE(ClassDB::is_parent_class("WorkerThreadPool", "Object"));

	List<MethodInfo> methods;
	ClassDB::get_method_list("WorkerThreadPool", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(String(method.name).utf8().get_data());
	}
	const std::vector<std::string> expected = { "add_task", "is_task_completed", "wait_for_task_completion", "get_caller_task_id", "add_group_task",
		"is_group_task_completed", "get_group_processed_element_count", "wait_for_group_task_completion", "get_caller_group_id" };
	EXPECT_EQ(names, expected);

	struct Shape {
		const char *name;
		int arguments;
		int defaults;
		bool is_const;
		Variant::Type result;
	};
	const Shape shapes[] = {
		{ "add_task", 3, 2, false, Variant::INT },
		{ "is_task_completed", 1, 0, true, Variant::BOOL },
		{ "wait_for_task_completion", 1, 0, false, Variant::INT },
		{ "get_caller_task_id", 0, 0, true, Variant::INT },
		{ "add_group_task", 5, 3, false, Variant::INT },
		{ "is_group_task_completed", 1, 0, true, Variant::BOOL },
		{ "get_group_processed_element_count", 1, 0, true, Variant::INT },
		{ "wait_for_group_task_completion", 1, 0, false, Variant::NIL },
		{ "get_caller_group_id", 0, 0, true, Variant::INT },
	};
	for (const Shape &shape : shapes) {
		SCOPED_TRACE(shape.name);
		MethodBind *bind = ClassDB::get_method("WorkerThreadPool", shape.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), shape.arguments);
		EXPECT_EQ(bind->get_default_argument_count(), shape.defaults);
		EXPECT_EQ(bind->is_const(), shape.is_const);
		EXPECT_EQ(bind->get_argument_type(-1), shape.result);
	}
	MethodBind *add_group_task = ClassDB::get_method("WorkerThreadPool", "add_group_task");
	EXPECT_EQ(add_group_task->get_default_argument(2), Variant(-1));
	EXPECT_EQ(add_group_task->get_default_argument(3), Variant(false));
	EXPECT_EQ(add_group_task->get_default_argument(4), Variant(String()));
}

TEST_F(WorkerThreadPoolTest, ScriptCallsPostAndWait) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<int> task_calls { 0 };
	std::atomic<int> element_sum { 0 };
	const Variant action = make_callable([&](const Variant **, int) { task_calls++; });
	const Variant element = make_callable([&](const Variant **p_arguments, int) { element_sum += int(int64_t(*p_arguments[0])); });

	const auto call = [&](const char *p_method, std::vector<Variant> p_arguments) {
		std::vector<const Variant *> pointers;
		for (const Variant &argument : p_arguments) {
			pointers.push_back(&argument);
		}
		Callable::CallError error;
		const Variant result = pool->callp(p_method, pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	};

	const Variant task = call("add_task", { action });
	EXPECT_EQ(task, Variant(1));
	EXPECT_EQ(call("wait_for_task_completion", { task }), Variant(int64_t(OK)));
	EXPECT_EQ(task_calls.load(), 1);
	EXPECT_EQ(call("get_caller_task_id", {}), Variant(-1));

	const Variant group = call("add_group_task", { element, 10, 3, true, "sum" });
	EXPECT_EQ(group, Variant(2));
	ASSERT_TRUE(eventually([&]() { return bool(call("is_group_task_completed", { group })); }));
	EXPECT_EQ(call("get_group_processed_element_count", { group }), Variant(10));
	EXPECT_EQ(call("wait_for_group_task_completion", { group }), Variant());
	EXPECT_EQ(element_sum.load(), 45);
	EXPECT_EQ(call("get_caller_group_id", {}), Variant(-1));

	ErrorCapture capture;
	EXPECT_EQ(call("wait_for_task_completion", { task }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(call("is_task_completed", { 99 }), Variant(false));
	EXPECT_EQ(capture.count(), 2u);
}

// A pool without threads.

TEST_F(WorkerThreadPoolTest, PoolWithoutThreadsRunsWorkOnTheCaller) {
	WorkerThreadPool *pool = make_pool(0);
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 0);
	std::thread::id ran_on;
	const TaskID task = post(pool, [&]() { ran_on = std::this_thread::get_id(); });
	EXPECT_EQ(ran_on, std::this_thread::get_id());
	EXPECT_TRUE(pool->is_task_completed(task));
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);

	int sum = 0;
	const GroupID group = post_group(
			pool, [&](uint32_t p_index) { sum += int(p_index); }, 10, 3);
	EXPECT_EQ(sum, 45);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	pool->wait_for_group_task_completion(group);

	// Nesting works the same way.
	bool inner_done = false;
	const TaskID outer = post(pool, [&]() {
		const TaskID inner = post(pool, [&]() { inner_done = true; });
		EXPECT_EQ(pool->wait_for_task_completion(inner), OK);
	});
	EXPECT_TRUE(inner_done);
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
}

TEST_F(WorkerThreadPoolTest, TasksRunWithoutNodeAccess) {
	WorkerThreadPool *pool = make_pool(1);
	set_current_thread_node_safe(true);
	bool pool_thread_safe = true;
	const TaskID task = post(pool, [&]() { pool_thread_safe = is_current_thread_node_safe(); });
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_FALSE(pool_thread_safe);

	WorkerThreadPool *inline_pool = make_pool(0);
	bool inline_safe = true;
	post(inline_pool, [&]() { inline_safe = is_current_thread_node_safe(); });
	EXPECT_FALSE(inline_safe);
	EXPECT_TRUE(is_current_thread_node_safe()) << "restored after the task";
	set_current_thread_node_safe(false);
}

// Deferred calls made in a task go to the main queue, also where the thread
// has installed a queue of its own; the thread gets it back afterwards.
TEST_F(WorkerThreadPoolTest, TasksDeferToTheMainMessageQueue) {
	MessageQueue main_queue;
	CallQueue own;
	WorkerThreadPool *inline_pool = make_pool(0);
	MessageQueue::set_thread_override(&own);
	CallQueue *seen = nullptr;
	post(inline_pool, [&]() { seen = MessageQueue::get_singleton(); });
	EXPECT_EQ(seen, &main_queue);
	EXPECT_EQ(MessageQueue::get_singleton(), &own);
	MessageQueue::set_thread_override(nullptr);

	WorkerThreadPool *pool = make_pool(1);
	CallQueue task_own;
	CallQueue *inner_seen = nullptr;
	CallQueue *outer_after = nullptr;
	const TaskID outer = post(pool, [&]() {
		MessageQueue::set_thread_override(&task_own);
		const TaskID inner = post(pool, [&]() { inner_seen = MessageQueue::get_singleton(); });
		EXPECT_EQ(pool->wait_for_task_completion(inner), OK); // Runs it here.
		outer_after = MessageQueue::get_singleton();
		MessageQueue::set_thread_override(nullptr);
	});
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(inner_seen, &main_queue);
	EXPECT_EQ(outer_after, &task_own);
}

// Start, pump tasks and shutdown.

TEST_F(WorkerThreadPoolTest, SecondInitIsRefused) {
	WorkerThreadPool *pool = make_pool(2);
	ErrorCapture capture;
	pool->init(5, 0.5f);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "init", "Condition \"threads.size() > 0\" is true.", "");
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 2);
	EXPECT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), 1u);
}

TEST_F(WorkerThreadPoolTest, DefaultSizeIsOneThreadPerProcessor) {
	// Without an operating-system object the pool asks the standard library.
	const int processors = std::max(1, int(std::thread::hardware_concurrency()));
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pools.push_back(pool);
	pool->init_from_project_settings();
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), processors);
	const float share = float(processors) * 0.3f;
	const uint32_t limit = share < 1.0f ? 1 : uint32_t(std::min(share, float(processors - 1)));
	EXPECT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), std::max(1u, limit));
}

// Pump tasks keep one thread free of them: the pool grows as they come,
// also beyond the room it reserved at start.
TEST_F(WorkerThreadPoolTest, PumpTasksGrowThePool) {
	TestOS os;
	os.record_output();
	os.set_verbose(true);
	OutputReadyScope ready(true);

	WorkerThreadPool *pool = make_pool(2);
	std::atomic<bool> stop { false };
	std::atomic<int> pumping { 0 };
	const Callable pump = make_callable([&](const Variant **, int) {
		pumping++;
		while (!stop.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	std::vector<TaskID> pumps;
	pumps.push_back(pool->add_task(pump, true, "pump", true));
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 2);
	pumps.push_back(pool->add_task(pump, true, "pump", true));
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 3);
	for (int i = 0; i < 6; i++) {
		pumps.push_back(pool->add_task(pump, true, "pump", true));
	}
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 9);
	ASSERT_TRUE(eventually([&]() { return pumping.load() == 8; }));

	// A thread is still free for ordinary work.
	std::atomic<bool> ran { false };
	const TaskID task = post(pool, [&]() { ran = true; });
	run_bounded("work beside pumps", [&]() { EXPECT_EQ(pool->wait_for_task_completion(task), OK); });

	stop = true;
	for (TaskID id : pumps) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}

	bool saw_start = false;
	bool saw_growth = false;
	for (const LoggedPiece &piece : os.output) {
		saw_start = saw_start || piece.text.find("WorkerThreadPool: 2 threads, 1 max low-priority.") != std::string::npos;
		saw_growth = saw_growth || piece.text.find("A greater number of dedicated threads were requested (3) than threads available (2). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.") != std::string::npos;
	}
	EXPECT_TRUE(saw_start);
	EXPECT_TRUE(saw_growth);
	destroy_pool(pool);
}

// A thread that runs a pump task and waits does not take another pump task
// meanwhile: it would never come back to its own.
TEST_F(WorkerThreadPoolTest, WaitingPumpTaskLeavesPumpTasksToOthers) {
	WorkerThreadPool *pool = make_pool(1);
	std::atomic<bool> stop { false };
	std::thread::id first_thread;
	std::thread::id second_thread;
	std::atomic<bool> second_started { false };
	Error waited = ERR_BUG;
	const Callable second_pump = make_callable([&](const Variant **, int) {
		second_thread = std::this_thread::get_id();
		second_started = true;
		while (!stop.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	std::atomic<TaskID> second { 0 };
	const Callable first_pump = make_callable([&](const Variant **, int) {
		first_thread = std::this_thread::get_id();
		second = pool->add_task(second_pump, true, "second pump", true);
		const TaskID plain = post(
				pool, []() {}, true);
		waited = pool->wait_for_task_completion(plain);
		while (!stop.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	const TaskID first = pool->add_task(first_pump, true, "first pump", true);
	ASSERT_TRUE(eventually([&]() { return second_started.load(); }));
	EXPECT_NE(first_thread, second_thread);
	stop = true;
	run_bounded("pumps", [&]() {
		EXPECT_EQ(pool->wait_for_task_completion(first), OK);
		EXPECT_EQ(pool->wait_for_task_completion(second), OK);
	});
	EXPECT_EQ(waited, OK);
}

// A task that waits while a pump task stands first in the queue runs the
// work behind it; the pump task goes to the next idle thread.
TEST_F(WorkerThreadPoolTest, WaitingTaskLeavesPumpTasksToIdleThreads) {
	WorkerThreadPool *pool = make_pool(2);
	Gate gate;
	const TaskID busy = post(
			pool, [&]() { gate.pass(); }, true);
	gate.wait_for_arrivals(1);
	std::atomic<bool> stop { false };
	std::atomic<bool> pump_started { false };
	const Callable pump = make_callable([&](const Variant **, int) {
		pump_started = true;
		while (!stop.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	std::atomic<TaskID> pump_id { 0 };
	std::thread::id waiter_thread;
	std::thread::id work_thread;
	const TaskID waiter = post(
			pool, [&]() {
				waiter_thread = std::this_thread::get_id();
				pump_id = pool->add_task(pump, true, "pump", true);
				const TaskID work = post(
						pool, [&]() { work_thread = std::this_thread::get_id(); }, true);
				EXPECT_EQ(pool->wait_for_task_completion(work), OK);
			},
			true);
	run_bounded("wait behind a pump task", [&]() { EXPECT_EQ(pool->wait_for_task_completion(waiter), OK); });
	EXPECT_EQ(work_thread, waiter_thread);
	gate.open();
	ASSERT_TRUE(eventually([&]() { return pump_started.load(); }));
	stop = true;
	EXPECT_EQ(pool->wait_for_task_completion(pump_id), OK);
	EXPECT_EQ(pool->wait_for_task_completion(busy), OK);
}

TEST_F(WorkerThreadPoolTest, ShutdownReportsTasksNeverPromoted) {
	WorkerThreadPool *pool = make_pool(1);
	Gate gate;
	post(
			pool, [&]() { gate.pass(); }, false);
	gate.wait_for_arrivals(1);
	bool stranded_ran = false;
	post(
			pool, [&]() { stranded_ran = true; }, false, "stranded work");
	ASSERT_EQ(WorkerThreadPoolTestAccess::waiting_low_priority(pool), 1u);

	begin_stderr_capture();
	std::thread stopper([&]() { pool->stop_threads(); });
	ASSERT_TRUE(eventually([&]() { return WorkerThreadPoolTestAccess::shutdown_phase(pool) == 3; }));
	gate.open();
	stopper.join();
	const std::string printed = end_stderr_capture();
	EXPECT_NE(printed.find("Task waiting was never re-claimed: stranded work"), std::string::npos) << printed;
	EXPECT_FALSE(stranded_ran);
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 0);

	// Records left at the stop are freed with their ids; a stopped pool
	// runs new work on the caller.
	ErrorCapture capture;
	EXPECT_FALSE(pool->is_task_completed(2));
	EXPECT_EQ(capture.count(), 1u);
	bool late = false;
	EXPECT_EQ(pool->wait_for_task_completion(post(pool, [&]() { late = true; })), OK);
	EXPECT_TRUE(late);
}

// Draining runs everything queued, low-priority tasks waiting for
// promotion included, before the threads leave.
TEST_F(WorkerThreadPoolTest, LeavingTheLanguagesDrainsTheQueues) {
	WorkerThreadPool *pool = make_pool(2);
	ASSERT_EQ(WorkerThreadPoolTestAccess::low_priority_limit(pool), 1u);
	Gate gate;
	post(
			pool, [&]() { gate.pass(); }, false);
	gate.wait_for_arrivals(1);
	std::atomic<int> queued_ran { 0 };
	for (int i = 0; i < 3; i++) {
		post(
				pool, [&]() { queued_ran++; }, false);
	}
	std::thread leaver([&]() { pool->leave_script_languages(); });
	ASSERT_TRUE(eventually([&]() { return WorkerThreadPoolTestAccess::shutdown_phase(pool) == 1; }));
	// Let the idle thread go back to sleep with tasks still waiting.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	gate.open();
	run_bounded("leave_script_languages", [&]() { leaver.join(); });
	EXPECT_EQ(queued_ran.load(), 3);
	EXPECT_EQ(WorkerThreadPoolTestAccess::shutdown_phase(pool), 2u);
	pool->stop_threads();
	EXPECT_EQ(WorkerThreadPoolTestAccess::shutdown_phase(pool), 3u);
}

TEST_F(WorkerThreadPoolTest, StoppedPoolCanStartAgain) {
	WorkerThreadPool *pool = make_pool(2);
	pool->stop_threads();
	pool->stop_threads(); // Nothing left to stop.
	pool->init(3);
	EXPECT_EQ(WorkerThreadPoolTestAccess::thread_count(pool), 3);
	std::thread::id ran_on;
	const TaskID task = post(pool, [&]() { ran_on = std::this_thread::get_id(); });
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_NE(ran_on, std::this_thread::get_id());
}

// Singleton, named pools and allowance zones.

TEST_F(WorkerThreadPoolTest, SingletonOwnsTheNamedPools) {
	WorkerThreadPool *main_pool = memnew(WorkerThreadPool(true));
	EXPECT_EQ(WorkerThreadPool::get_singleton(), main_pool);
	WorkerThreadPool *loader = WorkerThreadPool::named_pool("loader");
	WorkerThreadPool *other = WorkerThreadPool::named_pool("other");
	EXPECT_NE(loader, main_pool);
	EXPECT_NE(loader, other);
	EXPECT_EQ(WorkerThreadPool::named_pool("loader"), loader);
	EXPECT_GT(WorkerThreadPoolTestAccess::thread_count(loader), 0);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), main_pool);

	std::atomic<bool> ran { false };
	EXPECT_EQ(loader->wait_for_task_completion(post(loader, [&]() { ran = true; })), OK);
	EXPECT_TRUE(ran.load());

	memdelete(main_pool); // Stops and deletes the named pools too.
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
	EXPECT_EQ(ObjectDB::get_object_count(), 0);
}

TEST_F(WorkerThreadPoolTest, AllowanceZonesHoldTwoLocks) {
	Mutex first;
	BinaryMutex second;
	Mutex third;
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&first), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&first), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&second), 1u);
	{
		ErrorCapture capture;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&third), 0xFFFFFFFFu);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "_thread_enter_unlock_allowance_zone", "Method/function failed. Returning: 0xffffffffU", "No more unlockable lock slots available. Engine bug.");
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0xFFFFFFFFu);
		EXPECT_EQ(capture.count(), 1u);
	}
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	// Slot 0 is still held once: the third lock takes the freed slot 1.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&third), 1u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(&third), 0u);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
}

// The singleton lets a waiting thread's declared lock go while it sleeps,
// so work that needs the lock can finish.
TEST_F(WorkerThreadPoolTest, SingletonReleasesAllowedLocksWhileWaiting) {
	WorkerThreadPool *pool = make_pool(2, 0.3f, true);
	BinaryMutex shared;
	std::atomic<int> elements { 0 };
	run_bounded("allowance lock", [&]() {
		MutexLock lock(shared);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(&shared);
		const GroupID group = post_group(
				pool, [&](uint32_t) {
					MutexLock inner(shared);
					elements++;
				},
				4);
		pool->wait_for_group_task_completion(group);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
		// Held again after the wait: the scope's end releases it.
	});
	EXPECT_EQ(elements.load(), 4);

	// A pool thread sleeping in a wait lets its lock go too.
	std::atomic<bool> inner_started { false };
	std::atomic<bool> needed_lock { false };
	const TaskID outer = post(pool, [&]() {
		MutexLock lock(shared);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(&shared);
		const TaskID inner = post(pool, [&]() {
			inner_started = true;
			MutexLock inner_lock(shared);
			needed_lock = true;
		});
		// On the other thread, so this one sleeps in its wait.
		while (!inner_started.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		EXPECT_EQ(pool->wait_for_task_completion(inner), OK);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	});
	run_bounded("allowance lock in a task", [&]() { EXPECT_EQ(pool->wait_for_task_completion(outer), OK); });
	EXPECT_TRUE(needed_lock.load());
}

// Stress: several threads post tasks and groups of both priorities, which
// post and wait for tasks of their own, while others ask about them and
// pump tasks make the pool grow.
TEST_F(WorkerThreadPoolTest, StressFromSeveralThreads) {
	WorkerThreadPool *pool = make_pool(4);
	constexpr int POSTERS = 4;
	constexpr int ROUNDS = 40;
	std::atomic<int64_t> total { 0 };
	std::atomic<bool> stop_pumps { false };
	const Callable pump = make_callable([&](const Variant **, int) {
		while (!stop_pumps.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	const Callable add_one = make_callable([&](const Variant **, int) { total++; });
	std::vector<TaskID> pumps(POSTERS);

	run_threads(POSTERS, [&](int p_index) {
		pumps[size_t(p_index)] = pool->add_task(pump, true, "pump", true);
		for (int round = 0; round < ROUNDS; round++) {
			const bool high = (round + p_index) % 2 == 0;
			const TaskID task = post(
					pool, [&]() {
						const TaskID sub = pool->add_task(add_one, high);
						EXPECT_EQ(pool->wait_for_task_completion(sub), OK);
						total++;
					},
					high);
			const GroupID group = post_group(
					pool, [&](uint32_t p_element) { total += p_element; }, 20, round % 5, !high);
			const GroupID callable_group = pool->add_group_task(add_one, 5, 2, high);
			EXPECT_GE(pool->get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
			pool->is_task_completed(task);
			pool->is_group_task_completed(group);
			EXPECT_EQ(pool->wait_for_task_completion(task), OK);
			pool->wait_for_group_task_completion(group);
			pool->wait_for_group_task_completion(callable_group);
		}
	});
	stop_pumps = true;
	for (TaskID id : pumps) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(total.load(), int64_t(POSTERS) * ROUNDS * (2 + 190 + 5));
	EXPECT_GE(WorkerThreadPoolTestAccess::thread_count(pool), POSTERS + 1);
}

// Stress of nested waits on few threads: every task waits for the ones it
// posts, down a few levels.
TEST_F(WorkerThreadPoolTest, StressNestedWaits) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<int> leaves { 0 };
	std::function<void(int)> spawn = [&](int p_depth) {
		if (p_depth == 0) {
			leaves++;
			return;
		}
		TaskID children[3];
		for (TaskID &child : children) {
			child = post(
					pool, [&spawn, p_depth]() { spawn(p_depth - 1); }, p_depth % 2 == 0);
		}
		for (TaskID child : children) {
			EXPECT_EQ(pool->wait_for_task_completion(child), OK);
		}
	};
	run_bounded("nested waits", [&]() {
		run_threads(3, [&](int) { spawn(4); });
	});
	EXPECT_EQ(leaves.load(), 3 * 81);
}

} // namespace test_worker_thread_pool_threads
