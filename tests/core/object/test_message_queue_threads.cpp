#include "core/object/message_queue.h"

#include "core/object/callable_mp.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace message_queue_threads_test {

std::atomic<int64_t> &sum() {
	static std::atomic<int64_t> value { 0 };
	return value;
}

void add(int64_t p_amount) {
	sum().fetch_add(p_amount);
}

constexpr int PUSHERS = 4;
constexpr int PUSHES = 2000;

// Threads push while the main thread flushes: every message runs once, on the
// flushing thread.
TEST(MessageQueueThreads, PushesFromManyThreadsWhileFlushing) {
	ObjectEnvironment environment;
	sum() = 0;
	CallQueue queue;
	const Callable callable = make_static_method_callable(&add);
	std::atomic<int> done { 0 };
	std::atomic<bool> go { false };

	std::vector<std::thread> pushers;
	for (int t = 0; t < PUSHERS; t++) {
		pushers.emplace_back([&, t]() {
			wait_until(go);
			for (int i = 0; i < PUSHES; i++) {
				const Variant amount = int64_t(t + 1);
				const Variant *args[] = { &amount };
				EXPECT_EQ(queue.push_callablep(callable, args, 1), OK);
			}
			done.fetch_add(1);
		});
	}
	go.store(true);
	while (done.load() < PUSHERS) {
		EXPECT_EQ(queue.flush(), OK);
	}
	for (std::thread &pusher : pushers) {
		pusher.join();
	}
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(sum().load(), int64_t(PUSHES) * (1 + 2 + 3 + 4));
}

// A thread's own queue is its alone: installed on one thread, the others
// still see the main queue.
TEST(MessageQueueThreads, ThreadOverridesArePerThread) {
	ObjectEnvironment environment;
	MessageQueue main_queue;
	std::atomic<int> own_seen { 0 };
	run_threads(4, [&](int p_index) {
		CallQueue own;
		if (p_index % 2 == 0) {
			MessageQueue::set_thread_override(&own);
			if (MessageQueue::get_singleton() == &own) {
				own_seen.fetch_add(1);
			}
			MessageQueue::set_thread_override(nullptr);
		} else if (MessageQueue::get_singleton() == &main_queue) {
			own_seen.fetch_add(1);
		}
	});
	EXPECT_EQ(own_seen.load(), 4);
}

} // namespace message_queue_threads_test
