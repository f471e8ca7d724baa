// Resource loading: the cached hit of `load` (a path already in the cache),
// N small loads as threaded requests on the worker pool against the same
// loads one after another on the calling thread, and `load` of one cached
// path from 8 threads at once.
//
// The format loader is in memory (the loader only looks for a ".remap" file
// beside each path): each load makes a resource after a fixed
// amount of arithmetic, so the figures show the loader's machinery and the
// spread over the pool, not file access.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace bench_resource_loader {

class MemoryLoader : public ResourceFormatLoader {
	QNCLASS(MemoryLoader, ResourceFormatLoader);

public:
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("mem"); }
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		// Stands in for decoding a small file.
		volatile double sink = 0.0;
		for (int i = 0; i < 20000; i++) {
			sink = sink + double(i) * 0.5;
		}
		if (r_error) {
			*r_error = OK;
		}
		Ref<Resource> res;
		res.instantiate();
		res->set_name(p_path);
		return res;
	}
};

struct Environment {
	OS_Linux *os = nullptr;
	WorkerThreadPool *pool = nullptr;
	Ref<Resource> held;

	Environment() {
		Thread::make_main_thread();
		StringName::setup();
		// Every load looks for a ".remap" file beside the path.
		os = memnew(OS_Linux);
		os->initialize();
		ClassDB::register_class<Resource>();
		ClassDB::register_internal_class<ResourceLoader::LoadToken>();
		pool = memnew(WorkerThreadPool(true));
		pool->init(-1, 1.0f);
		Ref<MemoryLoader> loader;
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		held = ResourceLoader::load("res://cached.mem");
	}
	~Environment() {
		held.unref();
		ResourceLoader::clear_load_tasks();
		ResourceLoader::remove_all_loaders();
		memdelete(pool);
		os->finalize();
		os->finalize_core();
		memdelete(os);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Environment &environment() {
	static Environment made;
	return made;
}

void BM_CachedLoadHit(benchmark::State &p_state) {
	environment();
	for (auto _ : p_state) {
		Ref<Resource> res = ResourceLoader::load("res://cached.mem");
		benchmark::DoNotOptimize(res.ptr());
	}
}
BENCHMARK(BM_CachedLoadHit);

void BM_PoolLoads(benchmark::State &p_state) {
	environment();
	const int count = int(p_state.range(0));
	Vector<String> paths;
	for (int i = 0; i < count; i++) {
		paths.push_back("res://pool_" + itos(i) + ".mem");
	}
	for (auto _ : p_state) {
		for (const String &path : paths) {
			ResourceLoader::load_threaded_request(path, "", false, ResourceFormatLoader::CACHE_MODE_IGNORE);
		}
		for (const String &path : paths) {
			Ref<Resource> res = ResourceLoader::load_threaded_get(path);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
}
BENCHMARK(BM_PoolLoads)->Arg(64)->UseRealTime();

void BM_SerialLoads(benchmark::State &p_state) {
	environment();
	const int count = int(p_state.range(0));
	Vector<String> paths;
	for (int i = 0; i < count; i++) {
		paths.push_back("res://serial_" + itos(i) + ".mem");
	}
	for (auto _ : p_state) {
		for (const String &path : paths) {
			Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
}
BENCHMARK(BM_SerialLoads)->Arg(64)->UseRealTime();

// The pool spread against the serial loop: well under 1 on a machine with
// several cores.
QUARN_BENCH_PAIR(BM_PoolLoads, BM_SerialLoads, 0.5);

void BM_CachedLoadContention(benchmark::State &p_state) {
	environment();
	for (auto _ : p_state) {
		Ref<Resource> res = ResourceLoader::load("res://cached.mem");
		benchmark::DoNotOptimize(res.ptr());
	}
}
BENCHMARK(BM_CachedLoadContention)->Threads(8)->UseRealTime();

} // namespace bench_resource_loader

QUARN_BENCH_PAIRS_MAIN();
