#include "core/templates/hashfuncs.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <random>
#include <vector>

namespace bench_hashfuncs {

std::vector<uint8_t> make_buffer(int64_t p_size) {
	std::mt19937 rng(42);
	std::vector<uint8_t> buffer(p_size);
	for (uint8_t &b : buffer) {
		b = uint8_t(rng());
	}
	return buffer;
}

void BM_Murmur3Buffer(benchmark::State &state) {
	const std::vector<uint8_t> buffer = make_buffer(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(hash_murmur3_buffer(buffer.data(), buffer.size()));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XXH32Buffer(benchmark::State &state) {
	const std::vector<uint8_t> buffer = make_buffer(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(XXH32(buffer.data(), buffer.size(), HASH_MURMUR3_SEED));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XXH3_64Buffer(benchmark::State &state) {
	const std::vector<uint8_t> buffer = make_buffer(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(XXH3_64bits_withSeed(buffer.data(), buffer.size(), HASH_MURMUR3_SEED));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Murmur3Buffer)->Arg(8)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_XXH32Buffer)->Arg(8)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_XXH3_64Buffer)->Arg(8)->Arg(64)->Arg(1024)->Arg(1 << 20);

// The inline steps as a hash table key uses them.
void BM_Murmur3OneStepChain(benchmark::State &state) {
	uint32_t h = HASH_MURMUR3_SEED;
	uint32_t v = 1;
	for (auto _ : state) {
		h = hash_murmur3_one_32(v++, h);
		benchmark::DoNotOptimize(h);
	}
	benchmark::DoNotOptimize(hash_fmix32(h));
}

void BM_HashUint64(benchmark::State &state) {
	uint64_t v = 0x123456789ull;
	for (auto _ : state) {
		benchmark::DoNotOptimize(hash_uint64(v));
		v += 0x9E3779B97F4A7C15ull;
	}
}

BENCHMARK(BM_Murmur3OneStepChain);
BENCHMARK(BM_HashUint64);

} // namespace bench_hashfuncs
