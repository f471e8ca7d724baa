#include "core/base/semaphore.h"
#include "core/templates/command_queue_mt.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Reads the ticket counters of a queue.
struct CommandQueueMTTestAccess {
	static uint32_t issued(CommandQueueMT &p_queue) {
		MutexLock<BinaryMutex> lock(p_queue.mutex);
		return p_queue.issued_count;
	}
	static uint32_t done(CommandQueueMT &p_queue) {
		MutexLock<BinaryMutex> lock(p_queue.mutex);
		return p_queue.done_count;
	}
};

namespace test_command_queue_mt_threads {

// Counts its live instances; relocatable like the engine's own value types.
struct Tracked {
	static inline std::atomic<int> live { 0 };
	int value = 0;

	explicit Tracked(int p_value) :
			value(p_value) { live++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) { live++; }
	~Tracked() { live--; }
};

struct Receiver {
	std::vector<std::string> log;

	void note(int p_value) { log.push_back("note " + std::to_string(p_value)); }
	void pair(int p_a, const Vector<int> &p_b) {
		std::string text = "pair " + std::to_string(p_a);
		for (int v : p_b) {
			text += " " + std::to_string(v);
		}
		log.push_back(text);
	}
	void tracked(const Tracked &p_tracked) { log.push_back("tracked " + std::to_string(p_tracked.value)); }
	void nothing() { log.push_back("nothing"); }
	int sum(int p_a, int p_b) const { return p_a + p_b; }
	std::string describe(const Vector<int> &p_values, int p_last) {
		std::string text;
		for (int v : p_values) {
			text += std::to_string(v) + " ";
		}
		return text + std::to_string(p_last);
	}
};

TEST(CommandQueueMT, FlushRunsPushedCallsInOrderWithTheirArgumentsAtPushTime) {
	CommandQueueMT queue;
	Receiver receiver;

	queue.flush_if_pending(); // Empty: nothing to do.

	int value = 1;
	Vector<int> list;
	list.push_back(7);
	list.push_back(8);
	queue.push(&receiver, &Receiver::note, value);
	queue.push(&receiver, &Receiver::pair, 2, list);
	queue.push(&receiver, &Receiver::nothing);
	queue.push(&receiver, &Receiver::sum, 3, 4); // Result dropped.
	// Later changes to the caller's values do not reach the recorded calls.
	value = 100;
	list.push_back(9);
	EXPECT_TRUE(receiver.log.empty());

	queue.flush_if_pending();
	const std::vector<std::string> expected = { "note 1", "pair 2 7 8", "nothing" };
	EXPECT_EQ(receiver.log, expected);

	queue.flush_if_pending(); // Drained: nothing runs twice.
	queue.flush_all();
	EXPECT_EQ(receiver.log, expected);

	queue.push(&receiver, &Receiver::note, value);
	queue.flush_all();
	EXPECT_EQ(receiver.log.back(), "note 100");
}

TEST(CommandQueueMT, ArgumentCopiesAreReleasedOnceRunOrDropped) {
	ASSERT_EQ(Tracked::live, 0);
	Receiver receiver;
	{
		CommandQueueMT queue;
		queue.push(&receiver, &Receiver::tracked, Tracked(1));
		Tracked kept(2);
		queue.push(&receiver, &Receiver::tracked, kept);
		EXPECT_EQ(Tracked::live, 3);
		queue.flush_all();
		EXPECT_EQ(Tracked::live, 1); // Only `kept`.

		// Never run: released when the queue goes.
		queue.push(&receiver, &Receiver::tracked, Tracked(3));
		EXPECT_EQ(Tracked::live, 2);
	}
	EXPECT_EQ(Tracked::live, 0);
	const std::vector<std::string> expected = { "tracked 1", "tracked 2" };
	EXPECT_EQ(receiver.log, expected);
}

// Commands that act on the queue that runs them.
struct Reentrant {
	CommandQueueMT *queue = nullptr;
	CommandQueueMT *other = nullptr;
	std::vector<std::string> log;

	void note(int p_value) { log.push_back("note " + std::to_string(p_value)); }
	void push_more(int p_value) {
		log.push_back("push_more " + std::to_string(p_value));
		queue->push(this, &Reentrant::note, p_value + 1);
	}
	void flush_both() {
		log.push_back("flush_both");
		queue->flush_all();
		other->flush_all();
		other->flush_if_pending();
		log.push_back("flush_both done");
	}
};

TEST(CommandQueueMT, CommandsPushedOrFlushedFromInsideAFlush) {
	CommandQueueMT queue;
	CommandQueueMT other;
	Reentrant r;
	r.queue = &queue;
	r.other = &other;

	other.push(&r, &Reentrant::note, 99);
	queue.push(&r, &Reentrant::push_more, 1);
	queue.push(&r, &Reentrant::flush_both);
	queue.push(&r, &Reentrant::note, 5);
	queue.flush_all();

	// The command pushed during the flush ran in the same flush, after those
	// already recorded; the nested flushes ran nothing.
	const std::vector<std::string> expected = { "push_more 1", "flush_both", "flush_both done", "note 5", "note 2" };
	EXPECT_EQ(r.log, expected);

	other.flush_all();
	EXPECT_EQ(r.log.back(), "note 99");
}

// Its last copy, when released, pushes a command onto the queue.
struct PushOnRelease {
	CommandQueueMT *queue = nullptr;
	Reentrant *target = nullptr;

	PushOnRelease(CommandQueueMT *p_queue, Reentrant *p_target) :
			queue(p_queue), target(p_target) {}
	PushOnRelease(PushOnRelease &&p_other) :
			queue(p_other.queue), target(p_other.target) { p_other.queue = nullptr; }
	PushOnRelease(const PushOnRelease &) = delete;
	~PushOnRelease() {
		if (queue) {
			queue->push(target, &Reentrant::note, 42);
		}
	}
};

struct TakesRelease {
	void take(const PushOnRelease &) {}
};

TEST(CommandQueueMT, ReleasingAnArgumentMayPushOntoTheSameQueue) {
	CommandQueueMT queue;
	Reentrant r;
	TakesRelease taker;
	queue.push(&taker, &TakesRelease::take, PushOnRelease(&queue, &r));
	EXPECT_TRUE(r.log.empty());
	queue.flush_all(); // Would hang if the argument were released under the lock.
	const std::vector<std::string> expected = { "note 42" };
	EXPECT_EQ(r.log, expected);
}

// Drains a queue on its own thread until stopped.
class Pump {
	CommandQueueMT &queue;
	std::atomic<bool> stop { false };
	std::thread thread;

public:
	explicit Pump(CommandQueueMT &p_queue) :
			queue(p_queue) {
		thread = std::thread([this]() {
			while (!stop.load()) {
				queue.flush_if_pending();
				std::this_thread::yield();
			}
			queue.flush_all();
		});
	}
	~Pump() {
		stop = true;
		thread.join();
	}
};

TEST(CommandQueueMT, WaitingCallsReturnAfterTheirCommandRanOnTheExecutingThread) {
	CommandQueueMT queue;
	Receiver receiver;
	std::thread::id ran_on;
	struct Where {
		std::thread::id *out;
		void record() { *out = std::this_thread::get_id(); }
	} where { &ran_on };

	Pump pump(queue);
	queue.push_and_wait(&where, &Where::record);
	EXPECT_NE(ran_on, std::thread::id());
	EXPECT_NE(ran_on, std::this_thread::get_id());

	int sum = 0;
	queue.push_and_return(&receiver, &Receiver::sum, &sum, 20, 22);
	EXPECT_EQ(sum, 42);

	std::string text;
	Vector<int> values;
	values.push_back(5);
	values.push_back(6);
	queue.push_and_return(&receiver, &Receiver::describe, &text, values, 7);
	EXPECT_EQ(text, "5 6 7");

	// Fire-and-forget calls before a waiting one have run when it returns.
	queue.push(&receiver, &Receiver::note, 1);
	queue.push(&receiver, &Receiver::note, 2);
	queue.wait_for_flush();
	const std::vector<std::string> expected = { "note 1", "note 2" };
	EXPECT_EQ(receiver.log, expected);

	EXPECT_EQ(CommandQueueMTTestAccess::issued(queue), 0u);
	EXPECT_EQ(CommandQueueMTTestAccess::done(queue), 0u);
}

// A command that holds the flushing thread until released.
struct Gate {
	Semaphore entered;
	Semaphore release;
	std::atomic<int> passed { 0 };

	void hold() {
		entered.post();
		release.wait();
	}
	void pass() { passed++; }
};

TEST(CommandQueueMT, CallsMadeWhileAFlushRunsAreServedByThatFlush) {
	CommandQueueMT queue;
	Gate gate;
	queue.push(&gate, &Gate::hold);
	std::thread flusher([&]() { queue.flush_all(); });
	gate.entered.wait(); // The flush now runs `hold`.

	std::atomic<bool> waited { false };
	std::atomic<bool> second_flushed { false };
	std::thread waiter([&]() {
		queue.push_and_wait(&gate, &Gate::pass);
		waited = true;
	});
	std::thread second([&]() {
		queue.flush_all(); // Waits for the running flush instead of flushing.
		second_flushed = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_FALSE(waited);
	EXPECT_FALSE(second_flushed);
	EXPECT_EQ(gate.passed, 0);

	gate.release.post();
	waiter.join();
	second.join();
	flusher.join();
	EXPECT_TRUE(waited);
	EXPECT_TRUE(second_flushed);
	EXPECT_EQ(gate.passed, 1);
	EXPECT_EQ(CommandQueueMTTestAccess::issued(queue), 0u);
	EXPECT_EQ(CommandQueueMTTestAccess::done(queue), 0u);
}

// Per-producer sequences; touched only by the executing thread.
struct Sink {
	static constexpr int producers = 6;
	std::vector<int> last_seen = std::vector<int>(producers, -1);
	int out_of_order = 0;
	int received = 0;

	void receive(int p_producer, int p_sequence) {
		if (p_sequence != last_seen[p_producer] + 1) {
			out_of_order++;
		}
		last_seen[p_producer] = p_sequence;
		received++;
	}
	int count() const { return received; }
};

TEST(CommandQueueMT, ManyProducersKeepTheirOwnOrder) {
	constexpr int per_producer = 3000;
	CommandQueueMT queue;
	Sink sink;
	{
		Pump pump(queue);
		std::vector<std::thread> producers;
		std::atomic<int> bad_counts { 0 };
		for (int p = 0; p < Sink::producers; p++) {
			producers.emplace_back([&, p]() {
				for (int i = 0; i < per_producer; i++) {
					if (i % 250 == 249) {
						queue.push_and_wait(&sink, &Sink::receive, p, i);
						int seen = 0;
						queue.push_and_return(&sink, &Sink::count, &seen);
						// At least every call this producer made has run.
						if (seen < i + 1) {
							bad_counts++;
						}
					} else {
						queue.push(&sink, &Sink::receive, p, i);
					}
				}
			});
		}
		for (std::thread &t : producers) {
			t.join();
		}
		EXPECT_EQ(bad_counts, 0);
	}
	queue.flush_all();
	EXPECT_EQ(sink.received, Sink::producers * per_producer);
	EXPECT_EQ(sink.out_of_order, 0);
	for (int p = 0; p < Sink::producers; p++) {
		EXPECT_EQ(sink.last_seen[p], per_producer - 1);
	}
	EXPECT_EQ(CommandQueueMTTestAccess::issued(queue), 0u);
	EXPECT_EQ(CommandQueueMTTestAccess::done(queue), 0u);
}

} // namespace test_command_queue_mt_threads
