// Expression: parsing and evaluating one-line expressions, against python3's
// eval of the same text (compilation and evaluation, timed inside Python so
// that its start-up and imports are not counted).

#include "core/math/expression.h"

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace bench_expression_local {

// Texts both languages read alike; n is an input.
const char *const texts[] = {
	"1 + 2 * 3 - 4 / 2.0 + 2 ** 10",
	"n % 10 == 1 and n % 100 != 11",
	"[1, 2, 3][1] + abs(-5) * max(2, 7) - (n << 2)",
};

// Seconds of one eval of text p_index in python3, or -1.
double python_seconds_per_eval(int p_index, int p_runs) {
	char path[] = "/tmp/quarn_bench_eval_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return -1;
	}
	std::string program = "import time\nsrc = " + std::string("'") + texts[p_index] + "'\nenv = {'n': 21}\n";
	program += "start = time.perf_counter()\nfor _ in range(" + std::to_string(p_runs) + "):\n    eval(src, env)\n";
	program += "print((time.perf_counter() - start) / " + std::to_string(p_runs) + ")\n";
	const bool written = write(fd, program.data(), program.size()) == ssize_t(program.size());
	close(fd);
	double seconds = -1;
	if (written) {
		const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
		FILE *pipe = popen(command.c_str(), "r");
		if (pipe) {
			char line[128];
			if (fgets(line, sizeof(line), pipe)) {
				seconds = std::strtod(line, nullptr);
			}
			if (pclose(pipe) != 0) {
				seconds = -1;
			}
		}
	}
	unlink(path);
	return seconds;
}

// The name table and the value-type tables, once per program.
void ensure_environment() {
	static const bool ready = (Thread::make_main_thread(), StringName::setup(), Variant::register_types(), bench_pairs::release_at_end([]() {
		ClassDB::cleanup();
		ObjectDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	}),
			true);
	(void)ready;
}

void BM_ExpressionParseExecute(benchmark::State &state) {
	ensure_environment();
	Ref<Expression> expression;
	expression.instantiate();
	const String text = texts[state.range(0)];
	Vector<String> names;
	names.push_back("n");
	Array inputs;
	inputs.push_back(21);
	for (auto _ : state) {
		expression->parse(text, names);
		benchmark::DoNotOptimize(expression->execute(inputs));
	}
	if (expression->has_execute_failed()) {
		state.SkipWithError("the expression failed");
	}
}

void BM_ExpressionExecuteOnly(benchmark::State &state) {
	ensure_environment();
	Ref<Expression> expression;
	expression.instantiate();
	Vector<String> names;
	names.push_back("n");
	Array inputs;
	inputs.push_back(21);
	expression->parse(texts[state.range(0)], names);
	for (auto _ : state) {
		benchmark::DoNotOptimize(expression->execute(inputs));
	}
}

void BM_PythonEval(benchmark::State &state) {
	const double seconds = python_seconds_per_eval(int(state.range(0)), 200000);
	if (seconds < 0) {
		state.SkipWithError("python3 is not available");
		return;
	}
	for (auto _ : state) {
		state.SetIterationTime(seconds);
	}
}

BENCHMARK(BM_ExpressionParseExecute)->DenseRange(0, 2);
BENCHMARK(BM_ExpressionExecuteOnly)->DenseRange(0, 2);
BENCHMARK(BM_PythonEval)->DenseRange(0, 2)->UseManualTime()->Iterations(1);
QUARN_BENCH_PAIR(BM_ExpressionParseExecute, BM_PythonEval, 2.0);

} // namespace bench_expression_local

QUARN_BENCH_PAIRS_MAIN();
