#include "core/templates/a_hash_map.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace test_a_hash_map {

// Keys 0 and 1 both hash to their own value, so 0 is remapped onto 1's home.
struct IdentityHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key); }
};

// Few distinct hashes: long probe runs, displacement and backward shifts.
struct CrowdedHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key % 7); }
};

struct StringHasher {
	static uint32_t hash(const std::string &p_key) { return hash_murmur3_buffer(p_key.data(), p_key.size()); }
};

template <typename Map>
std::vector<int> keys_in_order(const Map &p_map) {
	std::vector<int> keys;
	for (const auto &kv : p_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

// Runs random operations against std::unordered_map, with a key list that
// mirrors the pair array's order (erasing moves the last pair into the gap).
template <typename Hasher>
void run_differential(uint32_t p_seed, int p_key_range) {
	TestRandom rng(p_seed);
	AHashMap<int, int, Hasher> map;
	std::unordered_map<int, int> model;
	std::vector<int> order;

	auto model_erase = [&](int p_key) {
		for (size_t i = 0; i < order.size(); i++) {
			if (order[i] == p_key) {
				order[i] = order.back();
				order.pop_back();
				break;
			}
		}
		model.erase(p_key);
	};

	for (int step = 0; step < 20000; step++) {
		const int key = int(rng.bits() % uint32_t(p_key_range));
		switch (rng.bits() % 8) {
			case 0:
			case 1: {
				const int value = int(rng.bits());
				auto it = map.insert(key, value);
				ASSERT_EQ(it->key, key);
				ASSERT_EQ(it->value, value);
				if (model.find(key) == model.end()) {
					order.push_back(key);
				}
				model[key] = value;
			} break;
			case 2: {
				map[key] += 5;
				if (model.find(key) == model.end()) {
					order.push_back(key);
				}
				model[key] += 5;
			} break;
			case 3: {
				const bool erased = map.erase(key);
				ASSERT_EQ(erased, model.count(key) == 1);
				model_erase(key);
			} break;
			case 4: {
				if (!order.empty()) {
					const uint32_t index = rng.bits() % uint32_t(order.size());
					ASSERT_EQ(map.get_by_index(index).key, order[index]);
					ASSERT_TRUE(map.erase_by_index(index));
					model_erase(order[index]);
				}
			} break;
			case 5: {
				const int new_key = int(rng.bits() % uint32_t(p_key_range));
				const bool expected = key == new_key || (model.count(key) == 1 && model.count(new_key) == 0);
				ErrorCapture capture;
				const bool replaced = map.replace_key(key, new_key);
				ASSERT_EQ(replaced, expected);
				if (replaced && key != new_key) {
					const int value = model[key];
					model.erase(key);
					model[new_key] = value;
					for (int &k : order) {
						if (k == key) {
							k = new_key;
						}
					}
				}
			} break;
			default: {
				const int *value = map.getptr(key);
				auto it = model.find(key);
				ASSERT_EQ(value == nullptr, it == model.end());
				ASSERT_EQ(map.has(key), it != model.end());
				if (value) {
					ASSERT_EQ(*value, it->second);
					ASSERT_EQ(map.get(key), it->second);
					ASSERT_EQ(map.find(key)->value, it->second);
				} else {
					ASSERT_TRUE(map.find(key) == map.end());
				}
			} break;
		}
		ASSERT_EQ(map.size(), model.size());
		ASSERT_LE(map.size(), map.get_capacity() * 3 / 4);

		if (step % 1000 == 0) {
			ASSERT_EQ(keys_in_order(map), order) << "step " << step;
			for (const auto &kv : model) {
				ASSERT_TRUE(map.has(kv.first));
				ASSERT_EQ(map.get(kv.first), kv.second);
			}
		}
	}
}

// Echoes every report's error text and message to standard error, so a death
// test can match both.
struct ReportEcho {
	ErrorHandlerNode node;
	bool previous_ready;
	static void handler(void *, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorReportKind) {
		fprintf(stderr, "error=[%s] message=[%s]\n", p_error, p_message ? p_message : "");
	}
	ReportEcho() {
		previous_ready = is_output_ready();
		set_output_ready(true);
		node.callback = &handler;
		register_error_handler(&node);
	}
	~ReportEcho() {
		unregister_error_handler(&node);
		set_output_ready(previous_ready);
	}
};

// Fails each allocation of an insertion in turn, into an empty map and into
// one at its load limit, for pairs moved by reallocation and pairs moved one
// by one: each failure is reported, returns end() and leaves the map as it
// was. Then the same for reserve.
template <typename V, typename MakeValue>
void sweep_insert_failures(MakeValue p_make_value) {
	typedef AHashMap<int, V> Map;
	const auto pairs_of = [](const Map &p_map) {
		std::vector<std::pair<int, V>> out;
		for (const auto &kv : p_map) {
			out.emplace_back(kv.key, kv.value);
		}
		return out;
	};
	for (int filled : { 0, 12 }) {
		uint32_t failures = 0;
		for (uint32_t nth = 1;; nth++) {
			ASSERT_LT(nth, 10u) << "the insertion never succeeded";
			Map map;
			for (int i = 0; i < filled; i++) {
				map.insert(i, p_make_value(i));
			}
			const auto before = pairs_of(map);
			ErrorCapture capture;
			typename Map::Iterator it;
			bool failed = false;
			{
				FailAllocation fail(nth);
				it = map.insert(1000, p_make_value(7));
				failed = fail.happened();
			}
			if (!failed) {
				ASSERT_NE(it, map.end());
				EXPECT_EQ(it->value, p_make_value(7));
				EXPECT_TRUE(capture.empty());
				break;
			}
			failures++;
			EXPECT_EQ(it, map.end()) << "nth " << nth;
			EXPECT_EQ(pairs_of(map), before) << "nth " << nth;
			EXPECT_EQ(map.get_capacity(), 16u);
			EXPECT_FALSE(map.has(1000));
			EXPECT_EQ(capture.last_message(), "Out of memory, aborting insertion.");
			ASSERT_NE(map.insert(1000, p_make_value(7)), map.end());
			for (const auto &kv : before) {
				EXPECT_EQ(map.get(kv.first), kv.second);
			}
		}
		// Both arrays, allocated or grown.
		EXPECT_EQ(failures, 2u) << "filled " << filled;
	}

	for (uint32_t nth = 1;; nth++) {
		ASSERT_LT(nth, 10u);
		Map map;
		map.insert(1, p_make_value(2));
		ErrorCapture capture;
		bool failed = false;
		{
			FailAllocation fail(nth);
			map.reserve(500);
			failed = fail.happened();
		}
		if (!failed) {
			EXPECT_EQ(map.get_capacity(), 512u);
			EXPECT_EQ(map.get(1), p_make_value(2));
			break;
		}
		EXPECT_EQ(map.get_capacity(), 16u);
		EXPECT_EQ(pairs_of(map), (std::vector<std::pair<int, V>>({ { 1, p_make_value(2) } })));
		EXPECT_EQ(capture.last_message(), "Out of memory, the capacity is unchanged.");
	}
}

} // namespace test_a_hash_map

TEST(AHashMap, AllocationFailureSweep) {
	test_a_hash_map::sweep_insert_failures<int>([](int p_i) { return p_i; });
	test_a_hash_map::sweep_insert_failures<std::string>([](int p_i) { return "value " + std::to_string(p_i); });
}

TEST(AHashMap, GrowsWhenThreeQuartersFull) {
	AHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	for (int i = 0; i < 12; i++) {
		map.insert(i, i * 10);
	}
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(map.size(), 12u);

	map.insert(12, 120);
	EXPECT_EQ(map.get_capacity(), 32u);
	EXPECT_EQ(map.size(), 13u);
	for (int i = 0; i < 13; i++) {
		ASSERT_EQ(map.get(i), i * 10);
	}
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));

	for (int i = 13; i < 24; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 32u); // 24 pairs fit in 32 slots.
	map.insert(24, 24);
	EXPECT_EQ(map.get_capacity(), 64u);
}

TEST(AHashMap, ReserveSetsTheTableCapacity) {
	struct Case {
		uint32_t reserve;
		uint32_t capacity;
		uint32_t fits;
	} cases[] = {
		{ 100, 128, 96 },
		{ 3, 4, 3 },
		{ 0, 4, 3 },
		{ 16, 16, 12 },
		{ 17, 32, 24 },
	};
	for (const Case &c : cases) {
		AHashMap<int, int> map;
		map.reserve(c.reserve);
		EXPECT_EQ(map.get_capacity(), c.capacity) << c.reserve;
		for (uint32_t i = 0; i < c.fits; i++) {
			map.insert(int(i), 0);
		}
		EXPECT_EQ(map.get_capacity(), c.capacity) << c.reserve;
		map.insert(-1, 0);
		EXPECT_EQ(map.get_capacity(), c.capacity * 2) << c.reserve;
	}

	AHashMap<int, int> constructed(100);
	EXPECT_EQ(constructed.get_capacity(), 128u);

	// With pairs in place, reserve only grows.
	AHashMap<int, int> map;
	for (int i = 0; i < 10; i++) {
		map.insert(i, i);
	}
	map.reserve(8);
	EXPECT_EQ(map.get_capacity(), 16u);
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 128u);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(map.get(i), i);
	}
}

TEST(AHashMap, ErasingMovesTheLastPairIntoTheGap) {
	AHashMap<int, std::string> map;
	map.insert(1, "one");
	map.insert(2, "two");
	map.insert(3, "three");
	EXPECT_TRUE(map.erase(1));
	EXPECT_FALSE(map.erase(1));
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 3, 2 }));
	EXPECT_EQ(map.get_by_index(0).value, "three");
	EXPECT_EQ(map.get(3), "three");
	EXPECT_EQ(map.get(2), "two");

	EXPECT_TRUE(map.erase(2)); // The last pair: nothing moves.
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 3 }));
	EXPECT_EQ(map.last()->key, 3);
	EXPECT_TRUE(map.erase(3));
	EXPECT_TRUE(map.last() == map.end());
	EXPECT_TRUE(map.is_empty());
}

TEST(AHashMap, EraseByIndex) {
	AHashMap<int, int> map;
	for (int i = 0; i < 5; i++) {
		map.insert(i * 10, i);
	}
	ErrorCapture capture;
	EXPECT_FALSE(map.erase_by_index(5));
	EXPECT_FALSE(map.erase_by_index(100));
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(map.erase_by_index(1));
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 0, 40, 20, 30 }));
	EXPECT_FALSE(map.has(10));
}

TEST(AHashMap, ReplaceKey) {
	AHashMap<int, std::string> map;
	map.insert(1, "a");
	map.insert(2, "b");
	map.insert(3, "c");

	EXPECT_TRUE(map.replace_key(2, 20));
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 1, 20, 3 }));
	EXPECT_EQ(map.get(20), "b");
	EXPECT_FALSE(map.has(2));
	EXPECT_TRUE(map.replace_key(20, 20));
	EXPECT_EQ(map.get_by_index(1).key, 20);

	ErrorCapture capture;
	EXPECT_FALSE(map.replace_key(1, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"_lookup_idx(p_new_key, element_idx, meta_idx)\" is true. Returning: false");
	EXPECT_EQ(capture.reports().back().function, "replace_key");
	EXPECT_EQ(capture.reports().back().file, "core/templates/a_hash_map.h");
	EXPECT_FALSE(map.replace_key(7, 8));
	EXPECT_EQ(capture.last_error(), "Condition \"!_lookup_idx(p_old_key, element_idx, meta_idx)\" is true. Returning: false");
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 1, 20, 3 }));

	AHashMap<int, std::string> empty;
	EXPECT_FALSE(empty.replace_key(1, 2));
	EXPECT_EQ(capture.last_error(), "Condition \"!_lookup_idx(p_old_key, element_idx, meta_idx)\" is true. Returning: false");
}

TEST(AHashMap, ClearKeepsTheCapacityAndResetFreesIt) {
	AHashMap<int, std::string> map;
	for (int i = 0; i < 40; i++) {
		map.insert(i, std::to_string(i));
	}
	const uint32_t capacity = map.get_capacity();
	EXPECT_EQ(capacity, 64u);
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), capacity);
	EXPECT_FALSE(map.has(5));
	EXPECT_TRUE(map.begin() == map.end());
	map.insert(5, "five");
	EXPECT_EQ(map.get(5), "five");

	map.reset();
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_EQ(map.size(), 0u);
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_EQ(map.getptr(5), nullptr);
	map.insert(6, "six");
	EXPECT_EQ(map.get(6), "six");
}

TEST(AHashMap, KeyWithHashZeroIsStoredUnderHashOne) {
	AHashMap<int, int, test_a_hash_map::IdentityHasher> map;
	map.insert(0, 100);
	map.insert(1, 101);
	map.insert(17, 117); // Home slot 1 as well.
	EXPECT_EQ(map.get(0), 100);
	EXPECT_EQ(map.get(1), 101);
	EXPECT_EQ(map.get(17), 117);
	EXPECT_TRUE(map.erase(1));
	EXPECT_EQ(map.get(0), 100);
	EXPECT_EQ(map.get(17), 117);
	EXPECT_TRUE(map.erase(0));
	EXPECT_FALSE(map.has(0));
	EXPECT_EQ(map.get(17), 117);
}

TEST(AHashMap, CopyAndMove) {
	AHashMap<int, std::string> map;
	for (int i = 0; i < 20; i++) {
		map.insert(i, std::to_string(i));
	}
	map.erase(4);

	AHashMap<int, std::string> copy(map);
	EXPECT_EQ(test_a_hash_map::keys_in_order(copy), test_a_hash_map::keys_in_order(map));
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	copy.insert(4, "four");
	copy[0] = "zero";
	EXPECT_FALSE(map.has(4));
	EXPECT_EQ(map.get(0), "0");

	AHashMap<int, std::string> empty;
	empty.reserve(100);
	AHashMap<int, std::string> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 128u);
	EXPECT_TRUE(empty_copy.is_empty());

	AHashMap<int, std::string> moved(std::move(copy));
	EXPECT_EQ(moved.size(), 20u);
	EXPECT_EQ(moved.get(4), "four");
	EXPECT_EQ(copy.size(), 0u);
	EXPECT_TRUE(copy.begin() == copy.end());
	copy.insert(1, "again"); // A moved-from map is still usable.
	copy.insert(2, "again");
	EXPECT_EQ(copy.get(1), "again");
	EXPECT_EQ(copy.size(), 2u);

	AHashMap<int, std::string> assigned;
	assigned.insert(99, "x");
	assigned = map;
	EXPECT_EQ(test_a_hash_map::keys_in_order(assigned), test_a_hash_map::keys_in_order(map));
	assigned = std::move(moved);
	EXPECT_EQ(assigned.get(4), "four");
	EXPECT_FALSE(assigned.has(99));
}

TEST(AHashMap, InitializerListAndIndexing) {
	AHashMap<int, int> map = { { 1, 10 }, { 2, 20 }, { 1, 11 } };
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map.get(1), 11);
	EXPECT_EQ(test_a_hash_map::keys_in_order(map), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(map.get_capacity(), 4u);

	EXPECT_EQ(map[3], 0); // Inserted with a default value.
	map[3] = 30;
	EXPECT_EQ(map.size(), 3u);
	const AHashMap<int, int> &cmap = map;
	EXPECT_EQ(cmap[3], 30);
	EXPECT_EQ(cmap.find(2)->value, 20);
	EXPECT_TRUE(cmap.find(4) == cmap.end());
	EXPECT_EQ(cmap.last()->key, 3);
}

TEST(AHashMap, NonTrivialPairsSurviveGrowthAndErase) {
	AHashMap<std::string, std::string, test_a_hash_map::StringHasher> map;
	const auto hashed = [](int i) { return std::string(40, char('a' + i % 26)) + std::to_string(i); };
	for (int i = 0; i < 300; i++) {
		map.insert(hashed(i), hashed(i + 1));
	}
	for (int i = 0; i < 300; i += 3) {
		ASSERT_TRUE(map.erase(hashed(i)));
	}
	for (int i = 0; i < 300; i++) {
		const std::string *value = map.getptr(hashed(i));
		if (i % 3 == 0) {
			ASSERT_EQ(value, nullptr);
		} else {
			ASSERT_NE(value, nullptr);
			ASSERT_EQ(*value, hashed(i + 1));
		}
	}
}

TEST(AHashMap, DifferentialAgainstUnorderedMap) {
	test_a_hash_map::run_differential<HashMapHasherDefault>(12345, 400);
	test_a_hash_map::run_differential<test_a_hash_map::CrowdedHasher>(54321, 120);
}

TEST(AHashMapDeathTest, MissingKeysAndIndicesAreFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	AHashMap<int, int> map;
	map.insert(1, 1);
	map.insert(2, 2);
	map.insert(3, 3);
	const AHashMap<int, int> &cmap = map;
	EXPECT_DEATH(
			{
				test_a_hash_map::ReportEcho echo;
				map.get(7);
			},
			"error=\\[FATAL: Condition \"!exists\" is true\\.\\] message=\\[AHashMap key not found\\.\\]");
	EXPECT_DEATH(
			{
				test_a_hash_map::ReportEcho echo;
				(void)cmap.get(7);
			},
			"error=\\[FATAL: Condition \"!exists\" is true\\.\\] message=\\[AHashMap key not found\\.\\]");
	EXPECT_DEATH(
			{
				test_a_hash_map::ReportEcho echo;
				(void)cmap[7];
			},
			"error=\\[FATAL: Condition \"!exists\" is true\\.\\] message=\\[\\]");
	EXPECT_DEATH(map.get_by_index(3), "FATAL: Index p_index = 3 is out of bounds \\(_size = 3\\)\\.");
}
