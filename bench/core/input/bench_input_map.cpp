// The action query behind every action test, over input maps of 100 to 500
// actions of three key bindings each: one query of a named action (a hit on
// its last binding, and a miss), and one event tested against every action in
// order, as event processing does.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/input/input_map.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace bench_input_map {

struct Setup {
	InputMap *map = nullptr;
	Vector<StringName> names;
	Ref<InputEventKey> hit;
	Ref<InputEventKey> miss;

	explicit Setup(int p_actions) {
		map = memnew(InputMap);
		for (int i = 0; i < p_actions; i++) {
			const StringName name = "action_" + itos(i);
			names.push_back(name);
			map->add_action(name);
			for (int k = 0; k < 3; k++) {
				Ref<InputEventKey> key;
				key.instantiate();
				key->set_keycode(Key(KEY_A + (i * 3 + k) % 26));
				key->set_shift_pressed(k == 2);
				map->action_add_event(name, key);
			}
		}
		hit.instantiate();
		hit->set_keycode(KEY_A);
		hit->set_shift_pressed(true);
		hit->set_pressed(true);
		miss.instantiate();
		miss->set_keycode(KEY_SPACE);
		miss->set_pressed(true);
	}
	~Setup() {
		hit.unref();
		miss.unref();
		memdelete(map);
	}
};

void start() {
	static bool started = false;
	if (!started) {
		Thread::make_main_thread();
		StringName::setup();
		bench_pairs::release_at_end(&StringName::cleanup);
		started = true;
	}
}

void BM_EventGetActionStatusHit(benchmark::State &state) {
	start();
	Setup setup(int(state.range(0)));
	// The last action that Shift+A triggers.
	StringName target;
	for (const StringName &name : setup.names) {
		if (setup.map->event_get_action_status(setup.hit, name)) {
			target = name;
		}
	}
	for (auto _ : state) {
		bool pressed = false;
		float strength = 0;
		benchmark::DoNotOptimize(setup.map->event_get_action_status(setup.hit, target, false, &pressed, &strength));
		benchmark::DoNotOptimize(pressed);
	}
}
BENCHMARK(BM_EventGetActionStatusHit)->Arg(100)->Arg(250)->Arg(500);

void BM_EventGetActionStatusMiss(benchmark::State &state) {
	start();
	Setup setup(int(state.range(0)));
	const StringName target = setup.names[setup.names.size() / 2];
	for (auto _ : state) {
		benchmark::DoNotOptimize(setup.map->event_get_action_status(setup.miss, target));
	}
}
BENCHMARK(BM_EventGetActionStatusMiss)->Arg(100)->Arg(250)->Arg(500);

void BM_EventAgainstEveryAction(benchmark::State &state) {
	start();
	Setup setup(int(state.range(0)));
	for (auto _ : state) {
		int matched = 0;
		for (const KeyValue<StringName, InputMap::ActionEntry> &E : setup.map->get_action_table()) {
			matched += setup.map->event_get_action_status(setup.hit, E.key) ? 1 : 0;
		}
		benchmark::DoNotOptimize(matched);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventAgainstEveryAction)->Arg(100)->Arg(250)->Arg(500);

} // namespace bench_input_map

QUARN_BENCH_PAIRS_MAIN();
