// The worker pool against oneTBB on the same work and the same number of
// threads: a group task over 1M elements against tbb::parallel_for (default
// partitioner), and adding a trivial task and waiting for it against a task
// enqueued in a tbb::task_arena that the caller sleeps for. Timed by the
// wall clock: the work runs on other threads.
//
// The pool hands elements out in shrinking runs from a shared counter, TBB
// splits the range recursively; the group is posted at high priority, since
// low-priority work may only use a share of the threads.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"

#include <benchmark/benchmark.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace bench_worker_thread_pool {

constexpr uint32_t ELEMENTS = 1 << 20;

struct Environment {
	int thread_count = 1;
	WorkerThreadPool *pool = nullptr;
	std::vector<float> input;
	std::vector<float> output;

	Environment() {
		Thread::make_main_thread();
		StringName::setup();
		thread_count = std::max(1, int(std::thread::hardware_concurrency()));
		pool = memnew(WorkerThreadPool(false));
		pool->init(thread_count, 0.3f);
		input.resize(ELEMENTS);
		output.resize(ELEMENTS);
		for (uint32_t i = 0; i < ELEMENTS; i++) {
			input[i] = float(i % 1000) * 0.25f;
		}
	}
	~Environment() {
		memdelete(pool);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Environment &environment() {
	static Environment made;
	return made;
}

// Made before main, on the main thread.
const Environment &made_environment = environment();

// The same element work on both sides.
inline void process(Environment &p_env, uint32_t p_index) {
	const float x = p_env.input[p_index];
	p_env.output[p_index] = std::sqrt(x) * 1.5f + x * 0.5f;
}

void process_element(void *p_env, uint32_t p_index) {
	process(*static_cast<Environment *>(p_env), p_index);
}

void trivial(void *p_counter) {
	++*static_cast<uint64_t *>(p_counter);
}

void BM_PoolGroupTask(benchmark::State &state) {
	Environment &env = environment();
	for (auto _ : state) {
		const WorkerThreadPool::GroupID group = env.pool->add_function_group_task(&process_element, &env, ELEMENTS, -1, true);
		env.pool->wait_for_group_task_completion(group);
	}
	benchmark::DoNotOptimize(env.output.data());
	state.SetItemsProcessed(int64_t(state.iterations()) * ELEMENTS);
}

void BM_TBBParallelFor(benchmark::State &state) {
	Environment &env = environment();
	tbb::global_control threads(tbb::global_control::max_allowed_parallelism, size_t(env.thread_count));
	for (auto _ : state) {
		tbb::parallel_for(tbb::blocked_range<uint32_t>(0, ELEMENTS), [&env](const tbb::blocked_range<uint32_t> &p_range) {
			for (uint32_t i = p_range.begin(); i != p_range.end(); i++) {
				process(env, i);
			}
		});
	}
	benchmark::DoNotOptimize(env.output.data());
	state.SetItemsProcessed(int64_t(state.iterations()) * ELEMENTS);
}

void BM_PoolAddAndWait(benchmark::State &state) {
	Environment &env = environment();
	uint64_t counter = 0;
	for (auto _ : state) {
		const WorkerThreadPool::TaskID task = env.pool->add_function_task(&trivial, &counter, true);
		env.pool->wait_for_task_completion(task);
	}
	benchmark::DoNotOptimize(counter);
}

// The same hand-off: the task runs on a worker of the arena while the
// caller sleeps until it is done.
void BM_TBBEnqueueAndWait(benchmark::State &state) {
	Environment &env = environment();
	tbb::task_arena arena(env.thread_count);
	std::mutex mutex;
	std::condition_variable condition;
	uint64_t counter = 0;
	for (auto _ : state) {
		bool done = false;
		arena.enqueue([&]() {
			trivial(&counter);
			std::lock_guard<std::mutex> lock(mutex);
			done = true;
			condition.notify_one();
		});
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [&done]() { return done; });
	}
	benchmark::DoNotOptimize(counter);
}

BENCHMARK(BM_PoolGroupTask)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TBBParallelFor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolAddAndWait)->UseRealTime();
BENCHMARK(BM_TBBEnqueueAndWait)->UseRealTime();

QUARN_BENCH_PAIR(BM_PoolGroupTask, BM_TBBParallelFor, 2.0);
QUARN_BENCH_PAIR(BM_PoolAddAndWait, BM_TBBEnqueueAndWait, 1.5);

} // namespace bench_worker_thread_pool

QUARN_BENCH_PAIRS_MAIN();
