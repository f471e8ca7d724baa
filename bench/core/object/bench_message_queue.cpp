// A deferred call queued and run through CallQueue (push_callablep of a
// method-pointer callable with one argument, then flush), against a
// std::deque of std::function guarded by a std::mutex (push a lambda that
// holds the argument, then pop and run each under the same locking). A
// message names its target by id: pushing and running it look the object up
// in the object database (a locked read) where the peer holds a pointer.

#include "bench/bench_pairs.h"
#include "bench/core/object/object_bench_support.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace bench_message_queue {

class Sink : public Object {
	QNCLASS(Sink, Object);

public:
	int64_t total = 0;
	__attribute__((noinline)) void add(int64_t p_amount) { total += p_amount; }
};

struct Setup {
	ObjectBenchEnvironment environment;
	Sink *sink = nullptr;

	Setup() { sink = memnew(Sink); }
	~Setup() { memdelete(sink); }
};

Setup &setup() {
	static Setup set;
	return set;
}

const Setup &made_setup = setup();

void BM_CallQueuePushFlush(benchmark::State &state) {
	Setup &set = setup();
	CallQueue queue;
	const Callable callable = make_method_callable(set.sink, &Sink::add);
	const int64_t count = state.range(0);
	for (auto _ : state) {
		for (int64_t i = 0; i < count; i++) {
			const Variant amount = i;
			const Variant *args[] = { &amount };
			queue.push_callablep(callable, args, 1);
		}
		queue.flush();
	}
	benchmark::DoNotOptimize(set.sink->total);
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_MutexDequePushRun(benchmark::State &state) {
	Setup &set = setup();
	std::mutex lock;
	std::deque<std::function<void()>> queue;
	Sink *sink = set.sink;
	const int64_t count = state.range(0);
	for (auto _ : state) {
		for (int64_t i = 0; i < count; i++) {
			std::lock_guard<std::mutex> guard(lock);
			queue.push_back([sink, i]() { sink->add(i); });
		}
		while (true) {
			std::function<void()> next;
			{
				std::lock_guard<std::mutex> guard(lock);
				if (queue.empty()) {
					break;
				}
				next = std::move(queue.front());
				queue.pop_front();
			}
			next();
		}
	}
	benchmark::DoNotOptimize(set.sink->total);
	state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CallQueuePushFlush)->Arg(16)->Arg(1000);
BENCHMARK(BM_MutexDequePushRun)->Arg(16)->Arg(1000);
QUARN_BENCH_PAIR(BM_CallQueuePushFlush, BM_MutexDequePushRun, 5.0);

} // namespace bench_message_queue

QUARN_BENCH_PAIRS_MAIN();
