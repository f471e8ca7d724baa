// The pool and the array-backed and ordered maps against their standard
// counterparts: PagedAllocator against new/delete, AHashMap lookups and
// iteration against std::unordered_map, RBMap inserts and lookups against
// std::map.

#include "core/templates/a_hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rb_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace bench_pools_and_maps_local {

struct Record {
	uint64_t a = 0;
	uint64_t b = 0;
	uint64_t c = 0;
};

std::vector<int> shuffled_keys(int64_t p_count) {
	std::vector<int> keys(p_count);
	for (int64_t i = 0; i < p_count; i++) {
		keys[i] = int(i * 7919);
	}
	std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
	return keys;
}

// Allocate a batch of records, then free them all.
template <bool thread_safe>
void paged_allocator_churn(benchmark::State &state) {
	const int64_t n = state.range(0);
	PagedAllocator<Record, thread_safe> pool;
	std::vector<Record *> held(n);
	for (auto _ : state) {
		for (int64_t i = 0; i < n; i++) {
			held[i] = pool.alloc();
		}
		for (int64_t i = 0; i < n; i++) {
			pool.free(held[i]);
		}
		benchmark::DoNotOptimize(held.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void new_delete_churn(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<Record *> held(n);
	for (auto _ : state) {
		for (int64_t i = 0; i < n; i++) {
			held[i] = new Record();
		}
		for (int64_t i = 0; i < n; i++) {
			delete held[i];
		}
		benchmark::DoNotOptimize(held.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void a_hash_map_lookup(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	AHashMap<int, int> map;
	for (int k : keys) {
		map.insert(k, k);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int k : keys) {
			sum += *map.getptr(k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void std_unordered_map_lookup(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	std::unordered_map<int, int> map;
	for (int k : keys) {
		map.emplace(k, k);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int k : keys) {
			sum += map.find(k)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void a_hash_map_iterate(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	AHashMap<int, int> map;
	for (int k : keys) {
		map.insert(k, k);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const KeyValue<int, int> &kv : map) {
			sum += kv.value;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void std_unordered_map_iterate(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	std::unordered_map<int, int> map;
	for (int k : keys) {
		map.emplace(k, k);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const auto &kv : map) {
			sum += kv.second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void rb_map_insert_and_find(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	for (auto _ : state) {
		RBMap<int, int> map;
		for (int k : keys) {
			map.insert(k, k);
		}
		int64_t sum = 0;
		for (int k : keys) {
			sum += map.find(k)->value();
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void std_map_insert_and_find(benchmark::State &state) {
	const std::vector<int> keys = shuffled_keys(state.range(0));
	for (auto _ : state) {
		std::map<int, int> map;
		for (int k : keys) {
			map.emplace(k, k);
		}
		int64_t sum = 0;
		for (int k : keys) {
			sum += map.find(k)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

} // namespace bench_pools_and_maps_local

BENCHMARK(bench_pools_and_maps_local::paged_allocator_churn<false>)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::paged_allocator_churn<true>)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::new_delete_churn)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::a_hash_map_lookup)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::std_unordered_map_lookup)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::a_hash_map_iterate)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::std_unordered_map_iterate)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::rb_map_insert_and_find)->Arg(1000)->Arg(100000);
BENCHMARK(bench_pools_and_maps_local::std_map_insert_and_find)->Arg(1000)->Arg(100000);
