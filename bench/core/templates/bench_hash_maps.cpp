// The hash maps against their peers, on the same keys: AHashMap against
// absl::flat_hash_map (both keep pairs in flat storage), HashMap against
// absl::node_hash_map (both keep every pair at a stable address) and
// std::unordered_map. Hits look the keys up in another order than they were
// inserted in; misses look up keys that are absent; inserts build a map from
// empty, growth included. Every lookup result is consumed.

#include "bench/bench_pairs.h"
#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench_hash_maps {

struct IntKeys {
	std::vector<int> inserted; // In insertion order.
	std::vector<int> hits; // The same keys, shuffled.
	std::vector<int> misses; // Keys that are not in the map.
};

// Distinct random keys, made once per size.
const IntKeys &int_keys(int64_t p_count) {
	static std::unordered_map<int64_t, IntKeys> cache;
	auto found = cache.find(p_count);
	if (found != cache.end()) {
		return found->second;
	}
	IntKeys &keys = cache[p_count];
	std::mt19937 rng(static_cast<uint32_t>(p_count));
	std::unordered_set<int> used;
	used.reserve(size_t(p_count) * 4);
	auto fresh = [&]() {
		while (true) {
			const int k = int(rng());
			if (used.insert(k).second) {
				return k;
			}
		}
	};
	for (int64_t i = 0; i < p_count; i++) {
		keys.inserted.push_back(fresh());
	}
	for (int64_t i = 0; i < p_count; i++) {
		keys.misses.push_back(fresh());
	}
	keys.hits = keys.inserted;
	std::shuffle(keys.hits.begin(), keys.hits.end(), std::mt19937(7));
	return keys;
}

// Maps are filled once per size and kept across the runs of one benchmark.
template <typename M, typename Insert>
const M &filled_map(int64_t p_count, Insert p_insert) {
	static std::unordered_map<int64_t, M> cache;
	auto found = cache.find(p_count);
	if (found != cache.end()) {
		return found->second;
	}
	M &map = cache[p_count];
	for (int k : int_keys(p_count).inserted) {
		p_insert(map, k);
	}
	return map;
}

/* AHashMap and absl::flat_hash_map */

typedef AHashMap<int, int> OurFlat;
typedef absl::flat_hash_map<int, int> PeerFlat;
typedef HashMap<int, int> OurNode;
typedef absl::node_hash_map<int, int> PeerNode;
typedef std::unordered_map<int, int> StdMap;

const OurFlat &our_flat(int64_t p_count) {
	return filled_map<OurFlat>(p_count, [](OurFlat &m, int k) { m.insert(k, k); });
}
const OurNode &our_node(int64_t p_count) {
	return filled_map<OurNode>(p_count, [](OurNode &m, int k) { m.insert(k, k); });
}
template <typename M>
const M &peer_map(int64_t p_count) {
	return filled_map<M>(p_count, [](M &m, int k) { m.emplace(k, k); });
}

template <typename M>
void our_hits(benchmark::State &state, const M &p_map) {
	const std::vector<int> &keys = int_keys(state.range(0)).hits;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int k : keys) {
			sum += *p_map.getptr(k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <typename M>
void our_misses(benchmark::State &state, const M &p_map) {
	const std::vector<int> &keys = int_keys(state.range(0)).misses;
	for (auto _ : state) {
		int64_t found = 0;
		for (int k : keys) {
			found += p_map.getptr(k) != nullptr;
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <typename M>
void our_inserts(benchmark::State &state) {
	const std::vector<int> &keys = int_keys(state.range(0)).inserted;
	for (auto _ : state) {
		M map;
		for (int k : keys) {
			map.insert(k, k);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <typename M>
void peer_hits(benchmark::State &state) {
	const M &map = peer_map<M>(state.range(0));
	const std::vector<int> &keys = int_keys(state.range(0)).hits;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int k : keys) {
			sum += map.find(k)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <typename M>
void peer_misses(benchmark::State &state) {
	const M &map = peer_map<M>(state.range(0));
	const std::vector<int> &keys = int_keys(state.range(0)).misses;
	for (auto _ : state) {
		int64_t found = 0;
		for (int k : keys) {
			found += map.find(k) != map.end();
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

template <typename M>
void peer_inserts(benchmark::State &state) {
	const std::vector<int> &keys = int_keys(state.range(0)).inserted;
	for (auto _ : state) {
		M map;
		for (int k : keys) {
			map.emplace(k, k);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void a_hash_map_int_hit(benchmark::State &state) { our_hits(state, our_flat(state.range(0))); }
void a_hash_map_int_miss(benchmark::State &state) { our_misses(state, our_flat(state.range(0))); }
void a_hash_map_int_insert(benchmark::State &state) { our_inserts<OurFlat>(state); }
void absl_flat_hash_map_int_hit(benchmark::State &state) { peer_hits<PeerFlat>(state); }
void absl_flat_hash_map_int_miss(benchmark::State &state) { peer_misses<PeerFlat>(state); }
void absl_flat_hash_map_int_insert(benchmark::State &state) { peer_inserts<PeerFlat>(state); }

void hash_map_int_hit(benchmark::State &state) { our_hits(state, our_node(state.range(0))); }
void hash_map_int_miss(benchmark::State &state) { our_misses(state, our_node(state.range(0))); }
void hash_map_int_insert(benchmark::State &state) { our_inserts<OurNode>(state); }
void absl_node_hash_map_int_hit(benchmark::State &state) { peer_hits<PeerNode>(state); }
void absl_node_hash_map_int_miss(benchmark::State &state) { peer_misses<PeerNode>(state); }
void absl_node_hash_map_int_insert(benchmark::State &state) { peer_inserts<PeerNode>(state); }
void std_unordered_map_int_hit(benchmark::State &state) { peer_hits<StdMap>(state); }
void std_unordered_map_int_miss(benchmark::State &state) { peer_misses<StdMap>(state); }
void std_unordered_map_int_insert(benchmark::State &state) { peer_inserts<StdMap>(state); }

/* String keys */

// Resource-path-like keys ("res://props/level_3/crate_0412.tres"), as the
// engine's own tables hold them.
struct TextKeys {
	std::vector<std::string> inserted;
	std::vector<std::string> hits;
	std::vector<std::string> misses;
};

const TextKeys &text_keys(int64_t p_count) {
	static std::unordered_map<int64_t, TextKeys> cache;
	auto found = cache.find(p_count);
	if (found != cache.end()) {
		return found->second;
	}
	TextKeys &keys = cache[p_count];
	static const char *folders[] = { "props", "characters", "levels", "materials", "ui/themes", "audio/effects", "shaders" };
	static const char *kinds[] = { "crate", "door", "lamp", "barrel", "tree", "rock", "button", "panel" };
	static const char *extensions[] = { ".tres", ".tscn", ".png", ".ogg", ".gdshader" };
	std::mt19937 rng(11);
	std::unordered_set<std::string> used;
	auto fresh = [&]() {
		while (true) {
			std::string key = std::string("res://") + folders[rng() % 7] + "/level_" + std::to_string(rng() % 40) + "/" + kinds[rng() % 8] + "_" +
							  std::to_string(rng() % 10000) + extensions[rng() % 5];
			if (used.insert(key).second) {
				return key;
			}
		}
	};
	for (int64_t i = 0; i < p_count; i++) {
		keys.inserted.push_back(fresh());
	}
	for (int64_t i = 0; i < p_count; i++) {
		keys.misses.push_back(fresh());
	}
	keys.hits = keys.inserted;
	std::shuffle(keys.hits.begin(), keys.hits.end(), std::mt19937(5));
	return keys;
}

// Our keys as Strings, each with its own buffer (no key shares storage with
// the key it is compared to).
std::vector<String> to_strings(const std::vector<std::string> &p_keys) {
	std::vector<String> out;
	out.reserve(p_keys.size());
	for (const std::string &k : p_keys) {
		out.push_back(String::from_utf8(k.c_str(), int(k.size())));
	}
	return out;
}

template <typename M>
void our_text_hits(benchmark::State &state) {
	const TextKeys &keys = text_keys(state.range(0));
	M map;
	int value = 0;
	for (const String &k : to_strings(keys.inserted)) {
		map.insert(k, value++);
	}
	const std::vector<String> hits = to_strings(keys.hits);
	for (auto _ : state) {
		int64_t sum = 0;
		for (const String &k : hits) {
			sum += *map.getptr(k);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(hits.size()));
}

template <typename M>
void our_text_misses(benchmark::State &state) {
	const TextKeys &keys = text_keys(state.range(0));
	M map;
	int value = 0;
	for (const String &k : to_strings(keys.inserted)) {
		map.insert(k, value++);
	}
	const std::vector<String> misses = to_strings(keys.misses);
	for (auto _ : state) {
		int64_t found = 0;
		for (const String &k : misses) {
			found += map.getptr(k) != nullptr;
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(misses.size()));
}

template <typename M>
void our_text_inserts(benchmark::State &state) {
	const std::vector<String> keys = to_strings(text_keys(state.range(0)).inserted);
	for (auto _ : state) {
		M map;
		int value = 0;
		for (const String &k : keys) {
			map.insert(k, value++);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

typedef absl::flat_hash_map<std::string, int> PeerTextMap;

void absl_flat_hash_map_text_hit(benchmark::State &state) {
	const TextKeys &keys = text_keys(state.range(0));
	PeerTextMap map;
	int value = 0;
	for (const std::string &k : keys.inserted) {
		map.emplace(k, value++);
	}
	const std::vector<std::string> hits = keys.hits;
	for (auto _ : state) {
		int64_t sum = 0;
		for (const std::string &k : hits) {
			sum += map.find(k)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(hits.size()));
}

void absl_flat_hash_map_text_miss(benchmark::State &state) {
	const TextKeys &keys = text_keys(state.range(0));
	PeerTextMap map;
	int value = 0;
	for (const std::string &k : keys.inserted) {
		map.emplace(k, value++);
	}
	const std::vector<std::string> misses = keys.misses;
	for (auto _ : state) {
		int64_t found = 0;
		for (const std::string &k : misses) {
			found += map.find(k) != map.end();
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(misses.size()));
}

void absl_flat_hash_map_text_insert(benchmark::State &state) {
	const std::vector<std::string> keys = text_keys(state.range(0)).inserted;
	for (auto _ : state) {
		PeerTextMap map;
		int value = 0;
		for (const std::string &k : keys) {
			map.emplace(k, value++);
		}
		benchmark::DoNotOptimize(map.size());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}

void a_hash_map_text_hit(benchmark::State &state) { our_text_hits<AHashMap<String, int>>(state); }
void a_hash_map_text_miss(benchmark::State &state) { our_text_misses<AHashMap<String, int>>(state); }
void a_hash_map_text_insert(benchmark::State &state) { our_text_inserts<AHashMap<String, int>>(state); }
void hash_map_text_hit(benchmark::State &state) { our_text_hits<HashMap<String, int>>(state); }
void hash_map_text_miss(benchmark::State &state) { our_text_misses<HashMap<String, int>>(state); }
void hash_map_text_insert(benchmark::State &state) { our_text_inserts<HashMap<String, int>>(state); }

} // namespace bench_hash_maps

#define QUARN_INT_SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)

BENCHMARK(bench_hash_maps::a_hash_map_int_hit)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_flat_hash_map_int_hit)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::a_hash_map_int_miss)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_flat_hash_map_int_miss)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::a_hash_map_int_insert)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_flat_hash_map_int_insert)
QUARN_INT_SIZES;

BENCHMARK(bench_hash_maps::hash_map_int_hit)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_node_hash_map_int_hit)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::std_unordered_map_int_hit)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::hash_map_int_miss)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_node_hash_map_int_miss)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::std_unordered_map_int_miss)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::hash_map_int_insert)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::absl_node_hash_map_int_insert)
QUARN_INT_SIZES;
BENCHMARK(bench_hash_maps::std_unordered_map_int_insert)
QUARN_INT_SIZES;

BENCHMARK(bench_hash_maps::a_hash_map_text_hit)->Arg(10000);
BENCHMARK(bench_hash_maps::hash_map_text_hit)->Arg(10000);
BENCHMARK(bench_hash_maps::absl_flat_hash_map_text_hit)->Arg(10000);
BENCHMARK(bench_hash_maps::a_hash_map_text_miss)->Arg(10000);
BENCHMARK(bench_hash_maps::hash_map_text_miss)->Arg(10000);
BENCHMARK(bench_hash_maps::absl_flat_hash_map_text_miss)->Arg(10000);
BENCHMARK(bench_hash_maps::a_hash_map_text_insert)->Arg(10000);
BENCHMARK(bench_hash_maps::hash_map_text_insert)->Arg(10000);
BENCHMARK(bench_hash_maps::absl_flat_hash_map_text_insert)->Arg(10000);

QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_int_hit, bench_hash_maps::absl_flat_hash_map_int_hit, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_int_miss, bench_hash_maps::absl_flat_hash_map_int_miss, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_int_insert, bench_hash_maps::absl_flat_hash_map_int_insert, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_hit, bench_hash_maps::absl_node_hash_map_int_hit, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_miss, bench_hash_maps::absl_node_hash_map_int_miss, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_insert, bench_hash_maps::absl_node_hash_map_int_insert, 1.2);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_hit, bench_hash_maps::std_unordered_map_int_hit, 1.0);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_miss, bench_hash_maps::std_unordered_map_int_miss, 1.0);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_int_insert, bench_hash_maps::std_unordered_map_int_insert, 1.0);
QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_text_hit, bench_hash_maps::absl_flat_hash_map_text_hit, 1.5);
QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_text_miss, bench_hash_maps::absl_flat_hash_map_text_miss, 1.5);
QUARN_BENCH_PAIR(bench_hash_maps::a_hash_map_text_insert, bench_hash_maps::absl_flat_hash_map_text_insert, 1.5);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_text_hit, bench_hash_maps::absl_flat_hash_map_text_hit, 2.0);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_text_miss, bench_hash_maps::absl_flat_hash_map_text_miss, 2.0);
QUARN_BENCH_PAIR(bench_hash_maps::hash_map_text_insert, bench_hash_maps::absl_flat_hash_map_text_insert, 2.0);

QUARN_BENCH_PAIRS_MAIN();
