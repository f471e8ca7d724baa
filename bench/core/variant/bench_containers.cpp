// Dictionary against std::unordered_map keyed by a std::variant of the same
// kinds of values (insert, lookup, erase of a million integer and text keys),
// and Array::sort against std::sort on a std::vector<int64_t>.
//
// The peer map stores what a plain C++ program would: the integer inline,
// the text as std::string, hashed by std::hash.

#include "bench/bench_pairs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace bench_containers {

typedef std::variant<std::monostate, int64_t, double, std::string> PeerKey;
typedef std::unordered_map<PeerKey, PeerKey> PeerMap;

constexpr int64_t COUNT = 1 << 20;

// Copies of typed containers copy their class names: the name table must be
// up, as it is in the engine.
const bool names_ready = []() {
	StringName::setup();
	bench_pairs::release_at_end(&StringName::cleanup);
	return true;
}();

// The keys in a shuffled order, so that neither side walks memory in order.
std::vector<int64_t> shuffled_integers(int64_t p_count) {
	std::vector<int64_t> keys(p_count);
	for (int64_t i = 0; i < p_count; i++) {
		keys[i] = i * 7919;
	}
	std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
	return keys;
}

std::vector<std::string> texts(int64_t p_count) {
	std::vector<std::string> result;
	for (int64_t key : shuffled_integers(p_count)) {
		result.push_back("entity/" + std::to_string(key) + "/name");
	}
	return result;
}

const std::vector<Variant> &variant_int_keys() {
	static const std::vector<Variant> keys = []() {
		std::vector<Variant> result;
		for (int64_t key : shuffled_integers(COUNT)) {
			result.push_back(key);
		}
		return result;
	}();
	return keys;
}

const std::vector<PeerKey> &peer_int_keys() {
	static const std::vector<PeerKey> keys = []() {
		std::vector<PeerKey> result;
		for (int64_t key : shuffled_integers(COUNT)) {
			result.push_back(key);
		}
		return result;
	}();
	return keys;
}

const std::vector<Variant> &variant_text_keys() {
	static const std::vector<Variant> keys = []() {
		std::vector<Variant> result;
		for (const std::string &text : texts(COUNT)) {
			result.push_back(String::from_utf8(text.c_str()));
		}
		return result;
	}();
	return keys;
}

const std::vector<PeerKey> &peer_text_keys() {
	static const std::vector<PeerKey> keys = []() {
		std::vector<PeerKey> result;
		for (const std::string &text : texts(COUNT)) {
			result.push_back(text);
		}
		return result;
	}();
	return keys;
}

Dictionary filled_dictionary(const std::vector<Variant> &p_keys) {
	Dictionary d;
	for (size_t i = 0; i < p_keys.size(); i++) {
		d[p_keys[i]] = int64_t(i);
	}
	return d;
}

PeerMap filled_peer(const std::vector<PeerKey> &p_keys) {
	PeerMap map;
	for (size_t i = 0; i < p_keys.size(); i++) {
		map[p_keys[i]] = int64_t(i);
	}
	return map;
}

template <typename Keys>
void dictionary_insert(benchmark::State &state, const Keys &p_keys) {
	for (auto _ : state) {
		Dictionary d = filled_dictionary(p_keys);
		benchmark::DoNotOptimize(d.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

template <typename Keys>
void peer_insert(benchmark::State &state, const Keys &p_keys) {
	for (auto _ : state) {
		PeerMap map = filled_peer(p_keys);
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

template <typename Keys>
void dictionary_lookup(benchmark::State &state, const Keys &p_keys) {
	const Dictionary d = filled_dictionary(p_keys);
	for (auto _ : state) {
		int64_t sum = 0;
		for (const Variant &key : p_keys) {
			sum += int64_t(*d.getptr(key));
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

template <typename Keys>
void peer_lookup(benchmark::State &state, const Keys &p_keys) {
	const PeerMap map = filled_peer(p_keys);
	for (auto _ : state) {
		int64_t sum = 0;
		for (const PeerKey &key : p_keys) {
			sum += std::get<int64_t>(map.find(key)->second);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

template <typename Keys>
void dictionary_erase(benchmark::State &state, const Keys &p_keys) {
	for (auto _ : state) {
		state.PauseTiming();
		Dictionary d = filled_dictionary(p_keys);
		state.ResumeTiming();
		for (const Variant &key : p_keys) {
			d.erase(key);
		}
		benchmark::DoNotOptimize(d.size());
		state.PauseTiming();
		d = Dictionary(); // The block is freed outside the timing.
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

template <typename Keys>
void peer_erase(benchmark::State &state, const Keys &p_keys) {
	for (auto _ : state) {
		state.PauseTiming();
		PeerMap map = filled_peer(p_keys);
		state.ResumeTiming();
		for (const PeerKey &key : p_keys) {
			map.erase(key);
		}
		benchmark::DoNotOptimize(map.size());
		state.PauseTiming();
		map = PeerMap();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_keys.size()));
}

void BM_DictionaryInsertInt(benchmark::State &state) {
	dictionary_insert(state, variant_int_keys());
}
void BM_UnorderedMapInsertInt(benchmark::State &state) {
	peer_insert(state, peer_int_keys());
}
void BM_DictionaryLookupInt(benchmark::State &state) {
	dictionary_lookup(state, variant_int_keys());
}
void BM_UnorderedMapLookupInt(benchmark::State &state) {
	peer_lookup(state, peer_int_keys());
}
void BM_DictionaryEraseInt(benchmark::State &state) {
	dictionary_erase(state, variant_int_keys());
}
void BM_UnorderedMapEraseInt(benchmark::State &state) {
	peer_erase(state, peer_int_keys());
}
void BM_DictionaryInsertString(benchmark::State &state) {
	dictionary_insert(state, variant_text_keys());
}
void BM_UnorderedMapInsertString(benchmark::State &state) {
	peer_insert(state, peer_text_keys());
}
void BM_DictionaryLookupString(benchmark::State &state) {
	dictionary_lookup(state, variant_text_keys());
}
void BM_UnorderedMapLookupString(benchmark::State &state) {
	peer_lookup(state, peer_text_keys());
}
void BM_DictionaryEraseString(benchmark::State &state) {
	dictionary_erase(state, variant_text_keys());
}
void BM_UnorderedMapEraseString(benchmark::State &state) {
	peer_erase(state, peer_text_keys());
}

// Sorting: the same random integers, copied before each sort outside the
// timing.
std::vector<int64_t> random_integers(int64_t p_count) {
	std::mt19937_64 engine(9);
	std::vector<int64_t> values(p_count);
	for (int64_t &value : values) {
		value = int64_t(engine() >> 1);
	}
	return values;
}

void BM_ArraySort(benchmark::State &state) {
	Array source;
	for (int64_t value : random_integers(state.range(0))) {
		source.push_back(value);
	}
	for (auto _ : state) {
		state.PauseTiming();
		Array a = source.duplicate();
		benchmark::DoNotOptimize(&*a.begin()); // Unshares the elements before the timing.
		state.ResumeTiming();
		a.sort();
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortInt64(benchmark::State &state) {
	const std::vector<int64_t> source = random_integers(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<int64_t> values = source;
		state.ResumeTiming();
		std::sort(values.begin(), values.end());
		benchmark::DoNotOptimize(values.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DictionaryInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryInsertString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsertString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLookupString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookupString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryEraseString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapEraseString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySort)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortInt64)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

QUARN_BENCH_PAIR(BM_DictionaryInsertInt, BM_UnorderedMapInsertInt, 0);
QUARN_BENCH_PAIR(BM_DictionaryLookupInt, BM_UnorderedMapLookupInt, 0);
QUARN_BENCH_PAIR(BM_DictionaryEraseInt, BM_UnorderedMapEraseInt, 0);
QUARN_BENCH_PAIR(BM_DictionaryInsertString, BM_UnorderedMapInsertString, 0);
QUARN_BENCH_PAIR(BM_DictionaryLookupString, BM_UnorderedMapLookupString, 0);
QUARN_BENCH_PAIR(BM_DictionaryEraseString, BM_UnorderedMapEraseString, 0);
QUARN_BENCH_PAIR(BM_ArraySort, BM_StdSortInt64, 0);

} // namespace bench_containers

QUARN_BENCH_PAIRS_MAIN();
