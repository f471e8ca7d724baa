#include "core/templates/rid_owner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace bench_rid_owner {

struct Record {
	uint64_t payload[4] = {};
};

// Looks up live handles in random order; the cost should not grow with the
// number of live handles.
template <bool THREAD_SAFE>
void BM_GetOrNull(benchmark::State &state) {
	RID_Alloc<Record, THREAD_SAFE> alloc;
	std::vector<RID> rids;
	for (int64_t i = 0; i < state.range(0); i++) {
		rids.push_back(alloc.create_rid());
	}
	std::shuffle(rids.begin(), rids.end(), std::mt19937(7));
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(alloc.get_or_null(rids[i]));
		i = (i + 1) % rids.size();
	}
	for (const RID &rid : rids) {
		alloc.free(rid);
	}
}

// One create and one free, against a background of live handles.
template <bool THREAD_SAFE>
void BM_CreateAndFree(benchmark::State &state) {
	RID_Alloc<Record, THREAD_SAFE> alloc;
	std::vector<RID> rids;
	for (int64_t i = 0; i < state.range(0); i++) {
		rids.push_back(alloc.create_rid());
	}
	for (auto _ : state) {
		const RID rid = alloc.create_rid();
		benchmark::DoNotOptimize(rid);
		alloc.free(rid);
	}
	for (const RID &rid : rids) {
		alloc.free(rid);
	}
}

BENCHMARK_TEMPLATE(BM_GetOrNull, false)->Arg(1 << 10)->Arg(1 << 18);
BENCHMARK_TEMPLATE(BM_GetOrNull, true)->Arg(1 << 10)->Arg(1 << 18);
BENCHMARK_TEMPLATE(BM_CreateAndFree, false)->Arg(1 << 10)->Arg(1 << 18);
BENCHMARK_TEMPLATE(BM_CreateAndFree, true)->Arg(1 << 10)->Arg(1 << 18);

} // namespace bench_rid_owner
