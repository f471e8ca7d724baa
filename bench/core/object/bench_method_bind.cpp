// A bound method called through MethodBind::call (Variant arguments,
// converted) and through ptrcall (native pointers), against the same member
// called directly; and ClassDB::get_method by name from 1 and 8 threads
// against a std::unordered_map from name text to bind guarded by a
// std::shared_mutex (readers share it).

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench_method_bind {

class Adder : public Object {
	QNCLASS(Adder, Object);

public:
	int64_t total = 0;

	// Out of line, as a bound method is reached through a member pointer.
	__attribute__((noinline)) int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a;
		return total + p_b;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method("add", &Adder::add);
		for (int i = 0; i < 64; i++) {
			// Neighbours in the method table.
			ClassDB::bind_method(("add_" + std::to_string(i)).c_str(), &Adder::add);
		}
	}
};

struct Setup {
	Adder *adder = nullptr;
	MethodBind *bind = nullptr;
	StringName class_name;
	std::vector<StringName> names;
	std::unordered_map<std::string, MethodBind *> map;
	std::shared_mutex map_lock;
	std::vector<std::string> texts;

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		ClassDB::register_class<Adder>();
		adder = memnew(Adder);
		class_name = StringName("Adder");
		bind = ClassDB::get_method("Adder", "add");
		for (int i = 0; i < 64; i++) {
			const std::string text = "add_" + std::to_string(i);
			names.push_back(StringName(text.c_str()));
			texts.push_back(text);
			map[text] = ClassDB::get_method("Adder", names.back());
		}
	}
	~Setup() {
		memdelete(adder);
		names.clear();
		class_name = StringName();
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Setup &setup() {
	static Setup set;
	return set;
}

// Made before main, on the main thread.
const Setup &made_setup = setup();

void BM_MethodBindCall(benchmark::State &state) {
	Setup &set = setup();
	const Variant a = int64_t(3);
	const Variant b = int64_t(4);
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant ret = set.bind->call(set.adder, args, 2, ce);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_MethodBindPtrcall(benchmark::State &state) {
	Setup &set = setup();
	const int64_t a = 3;
	const int64_t b = 4;
	const void *args[] = { &a, &b };
	int64_t ret = 0;
	for (auto _ : state) {
		set.bind->ptrcall(set.adder, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_DirectCall(benchmark::State &state) {
	Setup &set = setup();
	int64_t a = 3;
	int64_t b = 4;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(b);
		int64_t ret = set.adder->add(a, b);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_ClassDBGetMethod(benchmark::State &state) {
	Setup &set = setup();
	size_t i = size_t(state.thread_index()) * 7;
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::get_method(set.class_name, set.names[i % set.names.size()]));
		i += 5;
	}
}

void BM_SharedMutexNameLookup(benchmark::State &state) {
	Setup &set = setup();
	size_t i = size_t(state.thread_index()) * 7;
	for (auto _ : state) {
		std::shared_lock<std::shared_mutex> lock(set.map_lock);
		benchmark::DoNotOptimize(set.map.find(set.texts[i % set.texts.size()])->second);
		i += 5;
	}
}

BENCHMARK(BM_MethodBindCall);
BENCHMARK(BM_MethodBindPtrcall);
BENCHMARK(BM_DirectCall);
BENCHMARK(BM_ClassDBGetMethod)->Threads(1)->Threads(8);
BENCHMARK(BM_SharedMutexNameLookup)->Threads(1)->Threads(8);

QUARN_BENCH_PAIR(BM_MethodBindCall, BM_DirectCall, 0);
QUARN_BENCH_PAIR(BM_MethodBindPtrcall, BM_DirectCall, 0);
QUARN_BENCH_PAIR(BM_ClassDBGetMethod, BM_SharedMutexNameLookup, 0);

} // namespace bench_method_bind

QUARN_BENCH_PAIRS_MAIN();
