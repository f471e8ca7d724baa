// Variant against std::variant on the same life cycle per type family
// (construct, copy, assign over another value, destroy), the payload pools
// against malloc, and the hash of large packed arrays against xxHash on the
// same bytes.
//
// The std::variant peer holds the same values the way a plain C++ program
// would: the transform inline, the text as std::string, the packed array as a
// shared vector.

#include "bench/bench_pairs.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant.h"
#include "core/variant/variant_pools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#if __has_include(<xxhash.h>)
#include <xxhash.h>
#define QUARN_BENCH_HAVE_XXHASH 1
#endif

namespace bench_variant {

typedef std::variant<std::monostate, bool, int64_t, double, std::string, Transform3D, std::shared_ptr<std::vector<int32_t>>> PeerVariant;

// One life cycle: build a, copy it to b, assign a over c (of another
// family), then let all three go.
template <typename V, typename Make, typename Other>
void life_cycle(benchmark::State &state, Make p_make, Other p_other) {
	for (auto _ : state) {
		V a = p_make();
		V b = a;
		V c = p_other();
		c = a;
		benchmark::DoNotOptimize(&a);
		benchmark::DoNotOptimize(&b);
		benchmark::DoNotOptimize(&c);
	}
}

void BM_VariantInt(benchmark::State &state) {
	life_cycle<Variant>(
			state, []() { return Variant(int64_t(42)); }, []() { return Variant(1.5); });
}
void BM_StdVariantInt(benchmark::State &state) {
	life_cycle<PeerVariant>(
			state, []() { return PeerVariant(int64_t(42)); }, []() { return PeerVariant(1.5); });
}

void BM_VariantString(benchmark::State &state) {
	const String text = "a text of some length, past the short-string buffer";
	life_cycle<Variant>(
			state, [&text]() { return Variant(text); }, []() { return Variant(int64_t(1)); });
}
void BM_StdVariantString(benchmark::State &state) {
	const std::string text = "a text of some length, past the short-string buffer";
	life_cycle<PeerVariant>(
			state, [&text]() { return PeerVariant(text); }, []() { return PeerVariant(int64_t(1)); });
}

void BM_VariantTransform3D(benchmark::State &state) {
	const Transform3D t(Basis(), Vector3(1, 2, 3));
	life_cycle<Variant>(
			state, [&t]() { return Variant(t); }, []() { return Variant(int64_t(1)); });
}
void BM_StdVariantTransform3D(benchmark::State &state) {
	const Transform3D t(Basis(), Vector3(1, 2, 3));
	life_cycle<PeerVariant>(
			state, [&t]() { return PeerVariant(t); }, []() { return PeerVariant(int64_t(1)); });
}

// Same-type assignment works in the block the target owns.
void BM_VariantTransform3DAssign(benchmark::State &state) {
	const Variant source = Transform3D(Basis(), Vector3(1, 2, 3));
	Variant target = Transform3D();
	for (auto _ : state) {
		target = source;
		benchmark::DoNotOptimize(&target);
	}
}
void BM_StdVariantTransform3DAssign(benchmark::State &state) {
	const PeerVariant source = Transform3D(Basis(), Vector3(1, 2, 3));
	PeerVariant target = Transform3D();
	for (auto _ : state) {
		target = source;
		benchmark::DoNotOptimize(&target);
	}
}

void BM_VariantPacked(benchmark::State &state) {
	PackedInt32Array ints;
	ints.resize(64);
	life_cycle<Variant>(
			state, [&ints]() { return Variant(ints); }, []() { return Variant(int64_t(1)); });
}
void BM_StdVariantPacked(benchmark::State &state) {
	const std::vector<int32_t> ints(64);
	life_cycle<PeerVariant>(
			state, [&ints]() { return PeerVariant(std::make_shared<std::vector<int32_t>>(ints)); }, []() { return PeerVariant(int64_t(1)); });
}

// Blocks taken and given back in batches.
void BM_PoolMedium(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<void *> held(n);
	for (auto _ : state) {
		for (int64_t i = 0; i < n; i++) {
			held[i] = VariantPools::alloc_medium();
		}
		for (int64_t i = 0; i < n; i++) {
			VariantPools::free_medium(held[i]);
		}
		benchmark::DoNotOptimize(held.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
void BM_MallocMedium(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<void *> held(n);
	for (auto _ : state) {
		for (int64_t i = 0; i < n; i++) {
			held[i] = malloc(48);
		}
		for (int64_t i = 0; i < n; i++) {
			free(held[i]);
		}
		benchmark::DoNotOptimize(held.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_HashPackedInt32(benchmark::State &state) {
	PackedInt32Array ints;
	ints.resize(state.range(0));
	for (int64_t i = 0; i < ints.size(); i++) {
		ints.set(i, int32_t(i * 2654435761u));
	}
	const Variant v = ints;
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.hash());
	}
	state.SetBytesProcessed(state.iterations() * ints.size() * 4);
}

void BM_HashPackedFloat64(benchmark::State &state) {
	PackedFloat64Array floats;
	floats.resize(state.range(0));
	for (int64_t i = 0; i < floats.size(); i++) {
		floats.set(i, double(i) * 0.5);
	}
	const Variant v = floats;
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.hash());
	}
	state.SetBytesProcessed(state.iterations() * floats.size() * 8);
}

void BM_HashPackedVector3(benchmark::State &state) {
	PackedVector3Array vectors;
	vectors.resize(state.range(0));
	for (int64_t i = 0; i < vectors.size(); i++) {
		vectors.set(i, Vector3(i, -i, 0.5f * i));
	}
	const Variant v = vectors;
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.hash());
	}
	state.SetBytesProcessed(state.iterations() * vectors.size() * 12);
}

#ifdef QUARN_BENCH_HAVE_XXHASH
void BM_XXH32Int32(benchmark::State &state) {
	std::vector<int32_t> ints(state.range(0));
	for (size_t i = 0; i < ints.size(); i++) {
		ints[i] = int32_t(i * 2654435761u);
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(XXH32(ints.data(), ints.size() * 4, 0x7F07C65));
	}
	state.SetBytesProcessed(state.iterations() * int64_t(ints.size()) * 4);
}
#endif

BENCHMARK(BM_VariantInt);
BENCHMARK(BM_StdVariantInt);
BENCHMARK(BM_VariantString);
BENCHMARK(BM_StdVariantString);
BENCHMARK(BM_VariantTransform3D);
BENCHMARK(BM_StdVariantTransform3D);
BENCHMARK(BM_VariantTransform3DAssign);
BENCHMARK(BM_StdVariantTransform3DAssign);
BENCHMARK(BM_VariantPacked);
BENCHMARK(BM_StdVariantPacked);
BENCHMARK(BM_PoolMedium)->Arg(1000);
BENCHMARK(BM_MallocMedium)->Arg(1000);
BENCHMARK(BM_HashPackedInt32)->Arg(1 << 20);
BENCHMARK(BM_HashPackedFloat64)->Arg(1 << 20);
BENCHMARK(BM_HashPackedVector3)->Arg(1 << 20);

QUARN_BENCH_PAIR(BM_VariantInt, BM_StdVariantInt, 0);
QUARN_BENCH_PAIR(BM_VariantString, BM_StdVariantString, 0);
QUARN_BENCH_PAIR(BM_VariantTransform3D, BM_StdVariantTransform3D, 0);
QUARN_BENCH_PAIR(BM_VariantTransform3DAssign, BM_StdVariantTransform3DAssign, 0);
QUARN_BENCH_PAIR(BM_VariantPacked, BM_StdVariantPacked, 0);
QUARN_BENCH_PAIR(BM_PoolMedium, BM_MallocMedium, 0);

#ifdef QUARN_BENCH_HAVE_XXHASH
BENCHMARK(BM_XXH32Int32)->Arg(1 << 20);
QUARN_BENCH_PAIR(BM_HashPackedInt32, BM_XXH32Int32, 0);
#endif

} // namespace bench_variant

QUARN_BENCH_PAIRS_MAIN();
