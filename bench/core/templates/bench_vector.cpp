// Vector against std::vector: appending one element at a time, and a deep
// copy against a deep copy (a Vector copy shares the buffer until the first
// write, so its deep copy is a copy followed by a write). The shared copy alone
// is measured too; it has no peer.

#include "bench/bench_pairs.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bench_vector_local {

void vector_append(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		Vector<int> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back(int(i));
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void std_vector_append(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		std::vector<int> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back(int(i));
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

Vector<int> make_vector(int64_t p_size) {
	Vector<int> v;
	v.resize(p_size);
	for (int64_t i = 0; i < p_size; i++) {
		v.set(i, int(i));
	}
	return v;
}

// Copy only: the copy shares the buffer.
void vector_shared_copy(benchmark::State &state) {
	const Vector<int> source = make_vector(state.range(0));
	for (auto _ : state) {
		Vector<int> copy = source;
		benchmark::DoNotOptimize(copy.ptr());
	}
}

// A deep copy: the first write makes the private copy.
void vector_deep_copy(benchmark::State &state) {
	const Vector<int> source = make_vector(state.range(0));
	for (auto _ : state) {
		Vector<int> copy = source;
		benchmark::DoNotOptimize(copy.ptrw());
	}
}

void std_vector_copy(benchmark::State &state) {
	const std::vector<int> source(state.range(0), 1);
	for (auto _ : state) {
		std::vector<int> copy = source;
		benchmark::DoNotOptimize(copy.data());
	}
}

// Copy, then write a burst of elements: the first write makes the private copy.
void vector_copy_then_write(benchmark::State &state) {
	const Vector<int> source = make_vector(state.range(0));
	for (auto _ : state) {
		Vector<int> copy = source;
		int *w = copy.ptrw();
		for (int i = 0; i < 8; i++) {
			w[i] = i;
		}
		benchmark::DoNotOptimize(w);
	}
}

void std_vector_copy_then_write(benchmark::State &state) {
	const std::vector<int> source(state.range(0), 1);
	for (auto _ : state) {
		std::vector<int> copy = source;
		int *w = copy.data();
		for (int i = 0; i < 8; i++) {
			w[i] = i;
		}
		benchmark::DoNotOptimize(w);
	}
}

} // namespace bench_vector_local

BENCHMARK(bench_vector_local::vector_append)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::std_vector_append)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::vector_shared_copy)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::vector_deep_copy)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::std_vector_copy)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::vector_copy_then_write)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(bench_vector_local::std_vector_copy_then_write)->Arg(16)->Arg(1024)->Arg(65536);

QUARN_BENCH_PAIR(bench_vector_local::vector_append, bench_vector_local::std_vector_append, 1.2);
QUARN_BENCH_PAIR(bench_vector_local::vector_deep_copy, bench_vector_local::std_vector_copy, 1.2);
QUARN_BENCH_PAIR(bench_vector_local::vector_copy_then_write, bench_vector_local::std_vector_copy_then_write, 1.2);

QUARN_BENCH_PAIRS_MAIN();
