// The core's registration on the start-up path: register_core_types alone
// (its shutdown untimed), and a whole start and stop of the core types.

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

namespace bench_register_core_types {

// The operating-system object, which start-up makes before the core.
struct Setup {
	OS_Linux *os = nullptr;

	Setup() {
		Thread::make_main_thread();
		os = memnew(OS_Linux);
		os->initialize();
	}
};

Setup &setup() {
	static Setup instance;
	return instance;
}

void BM_RegisterCoreTypes(benchmark::State &p_state) {
	setup();
	for (auto _ : p_state) {
		Engine *engine = memnew(Engine);
		register_core_types();
		p_state.PauseTiming();
		memdelete(engine);
		unregister_core_types();
		p_state.ResumeTiming();
	}
}
BENCHMARK(BM_RegisterCoreTypes)->Unit(benchmark::kMillisecond);

void BM_RegisterAndUnregisterCoreTypes(benchmark::State &p_state) {
	setup();
	for (auto _ : p_state) {
		Engine *engine = memnew(Engine);
		register_core_types();
		memdelete(engine);
		unregister_core_types();
	}
}
BENCHMARK(BM_RegisterAndUnregisterCoreTypes)->Unit(benchmark::kMillisecond);

} // namespace bench_register_core_types
