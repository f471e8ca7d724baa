// String::sprintf against the C library's snprintf on the same templates.
// The snprintf runs format into a stack buffer; the "ToString" runs also
// turn that buffer into a String, which is what a caller of sprintf gets, and
// are the peers of the pairs.

#include "bench/bench_pairs.h"
#include "core/string/ustring.h"
#include "core/variant/vformat.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench_vformat {

void BM_SprintfInteger(benchmark::State &state) {
	const String format = "value: %d";
	int64_t v = -123456;
	for (auto _ : state) {
		const Variant args[] = { Variant(v++) };
		benchmark::DoNotOptimize(format.sprintf(Span<Variant>(args, 1)));
	}
}

void BM_SnprintfInteger(benchmark::State &state) {
	char buffer[128];
	long long v = -123456;
	for (auto _ : state) {
		benchmark::DoNotOptimize(snprintf(buffer, sizeof(buffer), "value: %lld", v++));
		benchmark::ClobberMemory();
	}
}

void BM_SnprintfIntegerToString(benchmark::State &state) {
	char buffer[128];
	long long v = -123456;
	for (auto _ : state) {
		snprintf(buffer, sizeof(buffer), "value: %lld", v++);
		benchmark::DoNotOptimize(String(buffer));
	}
}

void BM_SprintfPaddedHex(benchmark::State &state) {
	const String format = "[%08x] [%-6d] [%+5d]";
	int64_t v = 48879;
	for (auto _ : state) {
		const Variant args[] = { Variant(v), Variant(v % 1000), Variant(-v % 100) };
		v++;
		benchmark::DoNotOptimize(format.sprintf(Span<Variant>(args, 3)));
	}
}

void BM_SnprintfPaddedHex(benchmark::State &state) {
	char buffer[128];
	long long v = 48879;
	for (auto _ : state) {
		benchmark::DoNotOptimize(snprintf(buffer, sizeof(buffer), "[%08llx] [%-6lld] [%+5lld]", v, v % 1000, -v % 100));
		benchmark::ClobberMemory();
		v++;
	}
}

void BM_SnprintfPaddedHexToString(benchmark::State &state) {
	char buffer[128];
	long long v = 48879;
	for (auto _ : state) {
		snprintf(buffer, sizeof(buffer), "[%08llx] [%-6lld] [%+5lld]", v, v % 1000, -v % 100);
		benchmark::DoNotOptimize(String(buffer));
		v++;
	}
}

void BM_SprintfFloat(benchmark::State &state) {
	const String format = "%08.3f";
	double v = -3.5;
	for (auto _ : state) {
		const Variant args[] = { Variant(v) };
		v += 0.001;
		benchmark::DoNotOptimize(format.sprintf(Span<Variant>(args, 1)));
	}
}

void BM_SnprintfFloat(benchmark::State &state) {
	char buffer[128];
	double v = -3.5;
	for (auto _ : state) {
		benchmark::DoNotOptimize(snprintf(buffer, sizeof(buffer), "%08.3f", v));
		benchmark::ClobberMemory();
		v += 0.001;
	}
}

void BM_SnprintfFloatToString(benchmark::State &state) {
	char buffer[128];
	double v = -3.5;
	for (auto _ : state) {
		snprintf(buffer, sizeof(buffer), "%08.3f", v);
		benchmark::DoNotOptimize(String(buffer));
		v += 0.001;
	}
}

void BM_SprintfMixed(benchmark::State &state) {
	const String format = "%s: %d of %d (%.1f%%)";
	const String name = "Loading resources";
	int64_t done = 0;
	for (auto _ : state) {
		const Variant args[] = { Variant(name), Variant(done), Variant(1000), Variant(done / 10.0) };
		done = (done + 1) % 1000;
		benchmark::DoNotOptimize(format.sprintf(Span<Variant>(args, 4)));
	}
}

void BM_SnprintfMixed(benchmark::State &state) {
	char buffer[128];
	const char *name = "Loading resources";
	long long done = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(snprintf(buffer, sizeof(buffer), "%s: %lld of %d (%.1f%%)", name, done, 1000, done / 10.0));
		benchmark::ClobberMemory();
		done = (done + 1) % 1000;
	}
}

void BM_SnprintfMixedToString(benchmark::State &state) {
	char buffer[128];
	const char *name = "Loading resources";
	long long done = 0;
	for (auto _ : state) {
		snprintf(buffer, sizeof(buffer), "%s: %lld of %d (%.1f%%)", name, done, 1000, done / 10.0);
		benchmark::DoNotOptimize(String(buffer));
		done = (done + 1) % 1000;
	}
}

// The whole message path, with the argument views built by vformat.
void BM_VformatMixed(benchmark::State &state) {
	const String format = "%s: %d of %d (%.1f%%)";
	const String name = "Loading resources";
	int64_t done = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(vformat(format, name, done, 1000, done / 10.0));
		done = (done + 1) % 1000;
	}
}

BENCHMARK(BM_SprintfInteger);
BENCHMARK(BM_SnprintfInteger);
BENCHMARK(BM_SnprintfIntegerToString);
BENCHMARK(BM_SprintfPaddedHex);
BENCHMARK(BM_SnprintfPaddedHex);
BENCHMARK(BM_SnprintfPaddedHexToString);
BENCHMARK(BM_SprintfFloat);
BENCHMARK(BM_SnprintfFloat);
BENCHMARK(BM_SnprintfFloatToString);
BENCHMARK(BM_SprintfMixed);
BENCHMARK(BM_SnprintfMixed);
BENCHMARK(BM_SnprintfMixedToString);
BENCHMARK(BM_VformatMixed);

QUARN_BENCH_PAIR(BM_SprintfInteger, BM_SnprintfIntegerToString, 0);
QUARN_BENCH_PAIR(BM_SprintfPaddedHex, BM_SnprintfPaddedHexToString, 0);
QUARN_BENCH_PAIR(BM_SprintfFloat, BM_SnprintfFloatToString, 0);
QUARN_BENCH_PAIR(BM_SprintfMixed, BM_SnprintfMixedToString, 0);

} // namespace bench_vformat

QUARN_BENCH_PAIRS_MAIN();
