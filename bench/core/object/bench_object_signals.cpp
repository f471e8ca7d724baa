// Object::emit_signal to 1, 5, 6 and 100 connections of method-pointer
// callables (up to 5 the copies of the connections need no allocation),
// against calling the same number of std::function targets held in a
// std::vector under a std::mutex (the peer copies them out as the emission
// does). Each connection's call looks its object up in the object database
// twice (is it still valid, then the call's own check), a locked read the
// peer has no counterpart for.

#include "bench/bench_pairs.h"
#include "bench/core/object/object_bench_support.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <mutex>
#include <vector>

namespace bench_object_signals {

class Listener : public Object {
	QNCLASS(Listener, Object);

public:
	int64_t hits = 0;
	__attribute__((noinline)) void hit() { hits++; }
};

class Emitter : public Object {
	QNCLASS(Emitter, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("pulse"));
	}
};

struct Setup {
	ObjectBenchEnvironment environment;
	Emitter *emitters[101] = {};
	std::vector<Listener *> listeners;
	StringName pulse;

	Setup() {
		pulse = StringName("pulse");
		for (int i = 0; i < 100; i++) {
			listeners.push_back(memnew(Listener));
		}
		for (int count : { 1, 5, 6, 100 }) {
			emitters[count] = memnew(Emitter);
			for (int i = 0; i < count; i++) {
				emitters[count]->connect(pulse, make_method_callable(listeners[i], &Listener::hit));
			}
		}
	}
	~Setup() {
		for (Emitter *emitter : emitters) {
			if (emitter) {
				memdelete(emitter);
			}
		}
		for (Listener *listener : listeners) {
			memdelete(listener);
		}
	}
};

Setup &setup() {
	static Setup set;
	return set;
}

const Setup &made_setup = setup();

void BM_EmitSignal(benchmark::State &state) {
	Setup &set = setup();
	Emitter *emitter = set.emitters[state.range(0)];
	for (auto _ : state) {
		benchmark::DoNotOptimize(emitter->emit_signal(set.pulse));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FunctionList(benchmark::State &state) {
	Setup &set = setup();
	std::mutex lock;
	std::vector<std::function<void()>> targets;
	for (int i = 0; i < state.range(0); i++) {
		Listener *listener = set.listeners[size_t(i)];
		targets.push_back([listener]() { listener->hit(); });
	}
	for (auto _ : state) {
		std::vector<std::function<void()>> copies;
		{
			std::lock_guard<std::mutex> guard(lock);
			copies = targets;
		}
		for (const std::function<void()> &target : copies) {
			target();
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_EmitSignal)->Arg(1)->Arg(5)->Arg(6)->Arg(100);
BENCHMARK(BM_FunctionList)->Arg(1)->Arg(5)->Arg(6)->Arg(100);
QUARN_BENCH_PAIR(BM_EmitSignal, BM_FunctionList, 10.0);

} // namespace bench_object_signals

QUARN_BENCH_PAIRS_MAIN();
