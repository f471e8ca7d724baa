// The per-line cost of the debugger in a running script: the engine
// debugger's line poll, which reaches the back end once every 2048 lines,
// and the script debugger's line test, without and with breakpoints set.

#include "bench/core/object/object_bench_support.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"

#include <benchmark/benchmark.h>

namespace {

class CountingDebugger : public EngineDebugger {
public:
	uint64_t polls = 0;

	CountingDebugger() {
		singleton = this;
		script_debugger = new ScriptDebugger;
	}
	~CountingDebugger() override {
		delete script_debugger;
		script_debugger = nullptr;
	}

	void poll_events(bool p_is_idle) override { polls++; }
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}
};

void BM_LinePoll(benchmark::State &state) {
	CountingDebugger debugger;
	for (auto _ : state) {
		debugger.line_poll();
	}
	benchmark::DoNotOptimize(debugger.polls);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinePoll);

// The whole line hook: the script debugger's test, then the poll.
void BM_LineHook(benchmark::State &state) {
	ObjectBenchEnvironment environment;
	CountingDebugger debugger;
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	const StringName source("res://player.qn");
	for (int i = 0; i < state.range(0); i++) {
		script_debugger->insert_breakpoint(10000 + i, source);
	}
	int line = 0;
	uint64_t breaks = 0;
	for (auto _ : state) {
		breaks += script_debugger->step_line(line++ & 1023, source);
		debugger.line_poll();
	}
	benchmark::DoNotOptimize(breaks);
	script_debugger->clear_breakpoints();
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineHook)->Arg(0)->Arg(16);

} // namespace
