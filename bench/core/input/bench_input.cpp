// The input singleton's event road and its start-up: key events sent through
// `parse_input_event` and processed by a flush against an input map of 100
// actions with 32 key bindings each (every event matches one action, at a
// position from 0 to 31), and making the singleton, which parses the built-in
// controller mapping table.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/input/default_controller_mappings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

namespace bench_input {

constexpr int ACTIONS = 100;
constexpr int EVENTS_PER_ACTION = 32;

void start() {
	static bool started = false;
	if (!started) {
		Thread::make_main_thread();
		StringName::setup();
		bench_pairs::release_at_end(&StringName::cleanup);
		started = true;
	}
}

Ref<InputEventKey> key_event(int p_code, bool p_pressed) {
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key(KEY_SPECIAL + 0x1000 + p_code));
	key->set_pressed(p_pressed);
	key->set_device(InputEvent::DEVICE_ID_KEYBOARD);
	return key;
}

void dispatch_nothing(const Ref<InputEvent> &) {}

// Events buffered as the display server's pump sends them, then one flush.
void BM_ParseAndFlush(benchmark::State &state) {
	start();
	const int batch = int(state.range(0));
	InputMap *map = memnew(InputMap);
	for (int a = 0; a < ACTIONS; a++) {
		const StringName name = "action_" + itos(a);
		map->add_action(name);
		for (int e = 0; e < EVENTS_PER_ACTION; e++) {
			map->action_add_event(name, key_event(a * EVENTS_PER_ACTION + e, true));
		}
	}
	Input *input = memnew(Input);
	input->set_event_dispatch_function(&dispatch_nothing);
	// Presses and releases spread over the actions and their positions.
	Vector<Ref<InputEvent>> events;
	for (int i = 0; i < batch; i++) {
		const int code = (i * 97) % (ACTIONS * EVENTS_PER_ACTION);
		events.push_back(key_event(code, (i & 1) == 0));
	}
	for (auto _ : state) {
		for (const Ref<InputEvent> &event : events) {
			input->parse_input_event(event);
		}
		input->flush_buffered_events();
	}
	state.SetItemsProcessed(state.iterations() * batch);
	memdelete(input);
	memdelete(map);
}
BENCHMARK(BM_ParseAndFlush)->Arg(1)->Arg(32);

// Making the singleton: the built-in mapping table parsed, the settings read.
void BM_StartUpMappingParse(benchmark::State &state) {
	start();
	InputMap *map = memnew(InputMap);
	int rows = 0;
	while (default_controller_mappings[rows]) {
		rows++;
	}
	for (auto _ : state) {
		Input *input = memnew(Input);
		benchmark::DoNotOptimize(input->get_mapping_db().size());
		memdelete(input);
	}
	state.SetItemsProcessed(state.iterations() * rows);
	memdelete(map);
}
BENCHMARK(BM_StartUpMappingParse)->Unit(benchmark::kMicrosecond);

} // namespace bench_input

QUARN_BENCH_PAIRS_MAIN();
