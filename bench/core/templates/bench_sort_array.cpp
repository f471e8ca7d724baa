#include "core/templates/sort_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace bench_sort_array {

enum Shape {
	RANDOM,
	SORTED,
	REVERSED,
};

std::vector<int> make_input(Shape p_shape, int64_t p_size) {
	std::mt19937 rng(42);
	std::vector<int> v(p_size);
	for (int64_t i = 0; i < p_size; i++) {
		v[i] = p_shape == RANDOM ? int(rng()) : (p_shape == SORTED ? int(i) : int(p_size - i));
	}
	return v;
}

template <bool Ours>
void sort_ints(benchmark::State &state, Shape p_shape) {
	const std::vector<int> input = make_input(p_shape, state.range(0));
	std::vector<int> work(input.size());
	for (auto _ : state) {
		state.PauseTiming();
		work = input;
		state.ResumeTiming();
		if constexpr (Ours) {
			SortArray<int>().sort(work.data(), int64_t(work.size()));
		} else {
			std::sort(work.begin(), work.end());
		}
		benchmark::DoNotOptimize(work.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortArray_Random(benchmark::State &state) { sort_ints<true>(state, RANDOM); }
void BM_StdSort_Random(benchmark::State &state) { sort_ints<false>(state, RANDOM); }
void BM_SortArray_Sorted(benchmark::State &state) { sort_ints<true>(state, SORTED); }
void BM_StdSort_Sorted(benchmark::State &state) { sort_ints<false>(state, SORTED); }
void BM_SortArray_Reversed(benchmark::State &state) { sort_ints<true>(state, REVERSED); }
void BM_StdSort_Reversed(benchmark::State &state) { sort_ints<false>(state, REVERSED); }

BENCHMARK(BM_SortArray_Random)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSort_Random)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SortArray_Sorted)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSort_Sorted)->Arg(1000)->Arg(100000);
BENCHMARK(BM_SortArray_Reversed)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSort_Reversed)->Arg(1000)->Arg(100000);

// Strings are expensive to copy: the pivot is compared in place.
template <bool Ours>
void sort_strings(benchmark::State &state) {
	std::mt19937 rng(42);
	std::vector<std::string> input(state.range(0));
	for (std::string &s : input) {
		s = "a string long enough for the heap " + std::to_string(rng());
	}
	std::vector<std::string> work;
	for (auto _ : state) {
		state.PauseTiming();
		work = input;
		state.ResumeTiming();
		if constexpr (Ours) {
			SortArray<std::string>().sort(work.data(), int64_t(work.size()));
		} else {
			std::sort(work.begin(), work.end());
		}
		benchmark::DoNotOptimize(work.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortArray_Strings(benchmark::State &state) { sort_strings<true>(state); }
void BM_StdSort_Strings(benchmark::State &state) { sort_strings<false>(state); }

BENCHMARK(BM_SortArray_Strings)->Arg(10000);
BENCHMARK(BM_StdSort_Strings)->Arg(10000);

} // namespace bench_sort_array
