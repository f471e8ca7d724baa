// ObjectDB::get_instance from several threads at once, against a lookup in a
// std::unordered_map guarded by a std::shared_mutex (readers share it), on
// the same set of live objects.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace bench_object_db {

constexpr int OBJECT_COUNT = 1024;

struct Objects {
	std::vector<Object *> objects;
	std::vector<ObjectID> ids;
	std::unordered_map<uint64_t, Object *> map;
	std::shared_mutex map_lock;

	Objects() {
		Thread::make_main_thread();
		StringName::setup();
		for (int i = 0; i < OBJECT_COUNT; i++) {
			Object *object = memnew(Object);
			objects.push_back(object);
			ids.push_back(object->get_instance_id());
			map[uint64_t(object->get_instance_id())] = object;
		}
	}
	~Objects() {
		for (Object *object : objects) {
			memdelete(object);
		}
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Objects &objects() {
	static Objects set;
	return set;
}

// Made before main, on the main thread.
const Objects &made_objects = objects();

void BM_ObjectDBGetInstance(benchmark::State &state) {
	const std::vector<ObjectID> &ids = objects().ids;
	size_t i = size_t(state.thread_index()) * 97;
	for (auto _ : state) {
		benchmark::DoNotOptimize(ObjectDB::get_instance(ids[i % ids.size()]));
		i += 7;
	}
}

void BM_SharedMutexMapLookup(benchmark::State &state) {
	Objects &set = objects();
	size_t i = size_t(state.thread_index()) * 97;
	for (auto _ : state) {
		std::shared_lock<std::shared_mutex> lock(set.map_lock);
		benchmark::DoNotOptimize(set.map.find(uint64_t(set.ids[i % set.ids.size()]))->second);
		i += 7;
	}
}

BENCHMARK(BM_ObjectDBGetInstance)->Threads(1)->Threads(8);
BENCHMARK(BM_SharedMutexMapLookup)->Threads(1)->Threads(8);

QUARN_BENCH_PAIR(BM_ObjectDBGetInstance, BM_SharedMutexMapLookup, 0);

} // namespace bench_object_db

QUARN_BENCH_PAIRS_MAIN();
