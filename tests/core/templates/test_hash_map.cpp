#include "core/templates/hash_map.h"

#include "hash_table_test_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace test_hash_map {

typedef HashTableTestAccess Access;

// The key is its own hash: places keys in chosen slots.
struct IdentityHasher {
	static uint32_t hash(uint32_t p_key) { return p_key; }
};

// Eight keys share each hash value, and neighbouring values share home
// slots: long runs and many full hash collisions.
struct ClusterHasher {
	static uint32_t hash(int p_key) { return uint32_t(p_key) >> 3; }
};

template <typename M>
std::vector<int> keys_of(const M &p_map) {
	std::vector<int> out;
	for (const auto &kv : p_map) {
		out.push_back(int(kv.key));
	}
	return out;
}

template <typename M>
std::vector<int> keys_backward(const M &p_map) {
	std::vector<int> out;
	for (auto it = p_map.last(); it; --it) {
		out.push_back(int(it->key));
	}
	return out;
}

// A typed element pool, as a map that churns elements would use: hands out
// constructed elements and counts what is live.
struct PoolCounts {
	static int live;
	static int total;
};
int PoolCounts::live = 0;
int PoolCounts::total = 0;

template <typename T>
struct CountingPool {
	template <typename... Args>
	T *alloc(const Args &...p_args) {
		PoolCounts::live++;
		PoolCounts::total++;
		return new T(p_args...);
	}
	void free(T *p_elem) {
		PoolCounts::live--;
		delete p_elem;
	}
};

TEST(HashTablePrimes, FastmodIsTheRemainder) {
	TestRandom rng(7);
	for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = HASH_TABLE_SIZE_PRIMES[i];
		const uint64_t inv = HASH_TABLE_SIZE_PRIMES_INV[i];
		if (i > 0) {
			EXPECT_GT(p, HASH_TABLE_SIZE_PRIMES[i - 1]);
		}
		for (uint32_t n : { 0u, 1u, p - 1, p, p + 1, 2 * p - 1, UINT32_MAX, UINT32_MAX - 1, 0x80000000u }) {
			ASSERT_EQ(fastmod(n, inv, p), n % p) << "n=" << n << " p=" << p;
		}
		for (int j = 0; j < 20000; j++) {
			const uint32_t n = rng.bits();
			ASSERT_EQ(fastmod(n, inv, p), n % p) << "n=" << n << " p=" << p;
		}
	}
	EXPECT_EQ(HASH_TABLE_SIZE_PRIMES[0], 5u);
	EXPECT_EQ(HASH_TABLE_SIZE_PRIMES[28], 1610612741u);
	EXPECT_EQ(HASH_TABLE_SIZE_PRIMES_INV[0], 0x3333333333333334ull);
}

enum class Slot : uint8_t {
	ZERO,
	SEVEN = 7,
};

TEST(HashMap, DefaultHasherByKeyType) {
	EXPECT_EQ(HashMapHasherDefault::hash(int32_t(-1)), hash_fmix32(0xFFFFFFFFu));
	EXPECT_EQ(HashMapHasherDefault::hash(uint32_t(123456)), hash_fmix32(123456u));
	EXPECT_EQ(HashMapHasherDefault::hash(uint16_t(40000)), hash_fmix32(40000u));
	EXPECT_EQ(HashMapHasherDefault::hash(Slot::SEVEN), hash_fmix32(7u));
	EXPECT_EQ(HashMapHasherDefault::hash(uint64_t(0)), 720020139u);
	EXPECT_EQ(HashMapHasherDefault::hash(int64_t(-2)), hash_uint64(uint64_t(-2)));
	EXPECT_EQ(HashMapHasherDefault::hash(0x100000000ull), hash_uint64(0x100000000ull));
	EXPECT_EQ(HashMapHasherDefault::hash(0), 0u) << "zero is remapped by the tables, not the hasher";

	HashMap<Slot, int> by_enum;
	by_enum[Slot::ZERO] = 1;
	by_enum[Slot::SEVEN] = 2;
	EXPECT_EQ(by_enum.get(Slot::ZERO), 1);
	HashMap<int64_t, int> wide;
	wide.insert(int64_t(1) << 40, 1);
	EXPECT_TRUE(wide.has(int64_t(1) << 40));
	EXPECT_FALSE(wide.has(0));
}

TEST(HashMap, GrowsAtThreeQuartersOfEachPrime) {
	HashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 23u);
	EXPECT_FALSE(Access::allocated(map));

	// Which insertion first sees each capacity.
	const std::vector<std::pair<int, uint32_t>> steps = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 }, { 72, 97 }, { 73, 193 } };
	int inserted = 0;
	for (const auto &step : steps) {
		while (inserted < step.first) {
			map.insert(inserted * 7, inserted);
			inserted++;
		}
		EXPECT_EQ(map.get_capacity(), step.second) << "after " << inserted << " insertions";
	}
	EXPECT_EQ(Access::check(map), "");
	for (int i = 0; i < inserted; i++) {
		ASSERT_EQ(map.get(i * 7), i);
	}
}

TEST(HashMap, ReserveBeforeFirstInsertion) {
	HashMap<int, int> map;
	map.reserve(1000);
	EXPECT_EQ(map.get_capacity(), 1543u);
	EXPECT_FALSE(Access::allocated(map)) << "reserve on an empty map only picks the size";

	map.insert(0, 0);
	EXPECT_TRUE(Access::allocated(map));
	for (int i = 1; i < 1157; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.size(), 1157u);
	EXPECT_EQ(map.get_capacity(), 1543u);
	map.insert(1157, 1157); // The 1158th.
	EXPECT_EQ(map.get_capacity(), 3079u);
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, ReserveLimitsAndNoOps) {
	HashMap<int, int> map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, i);
	}
	const uint32_t *hashes = Access::hashes(map);

	ErrorCapture capture;
	map.reserve(10); // Below the size: nothing changes (the warning is verbose-only).
	map.reserve(47); // Already there.
	EXPECT_EQ(map.get_capacity(), 47u);
	EXPECT_EQ(Access::hashes(map), hashes);
	EXPECT_TRUE(capture.empty());

	map.reserve(2000000000);
	ASSERT_EQ(capture.count(), 1u);
	const ErrorCapture::Report &r = capture.reports()[0];
	EXPECT_EQ(r.error, "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(r.function, "reserve");
	EXPECT_EQ(r.kind, REPORT_ERROR);
	EXPECT_NE(r.file.find("core/templates/hash_map.h"), std::string::npos);
	EXPECT_EQ(map.get_capacity(), 47u);
	EXPECT_EQ(Access::hashes(map), hashes);
	EXPECT_EQ(map.size(), 30u);

	// Growing an allocated map keeps every element where it is.
	std::vector<const int *> values;
	for (int i = 0; i < 30; i++) {
		values.push_back(map.getptr(i));
	}
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 193u);
	for (int i = 0; i < 30; i++) {
		EXPECT_EQ(map.getptr(i), values[i]);
	}
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, HashZeroIsStoredAsOne) {
	HashMap<uint32_t, std::string, IdentityHasher> map;
	map.insert(0, "zero");
	map.insert(1, "one"); // Same stored hash, same home slot.

	EXPECT_EQ(map.get(0), "zero");
	EXPECT_EQ(map.get(1), "one");
	const uint32_t *hashes = Access::hashes(map);
	EXPECT_EQ(hashes[0], 0u);
	EXPECT_EQ(hashes[1], 1u);
	EXPECT_EQ(hashes[2], 1u);
	EXPECT_EQ(Access::slot_of(map, 0u), 1);
	EXPECT_EQ(Access::slot_of(map, 1u), 2);

	EXPECT_TRUE(map.erase(0));
	EXPECT_FALSE(map.has(0));
	EXPECT_EQ(map.get(1), "one");
	EXPECT_EQ(Access::slot_of(map, 1u), 1) << "the run shifts back";
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, ReinsertKeepsPlaceAndAddress) {
	HashMap<int, std::string> map;
	map.insert(1, "a");
	map.insert(2, "b");
	map.insert(3, "c");
	std::string *b = map.getptr(2);

	HashMap<int, std::string>::Iterator it = map.insert(2, "B");
	EXPECT_EQ(&it->value, b);
	EXPECT_EQ(*b, "B");
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 2, 3 }));

	map.insert(2, "front?", true); // An existing key does not move, even to the front.
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(map.get(2), "front?");

	// The modifiable [] adds a missing key at the end with a default value.
	EXPECT_EQ(map[4], "");
	map[1] = "A";
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 2, 3, 4 }));
	EXPECT_EQ(map.get(1), "A");
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, FrontAndBackInsertion) {
	HashMap<int, int> map;
	map.insert(5, 0, true); // Front insertion into an empty map.
	map.insert(6, 0);
	map.insert(4, 0, true);
	map.insert(7, 0);
	map.insert(3, 0, true);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 3, 4, 5, 6, 7 }));
	EXPECT_EQ(keys_backward(map), (std::vector<int> { 7, 6, 5, 4, 3 }));

	map.erase(3);
	map.erase(7);
	map.erase(5);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 4, 6 }));
	EXPECT_EQ(keys_backward(map), (std::vector<int> { 6, 4 }));
	map.insert(1, 0, true);
	map.insert(9, 0);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 4, 6, 9 }));
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, AddressesSurviveGrowth) {
	HashMap<int, int> map;
	std::vector<int *> values;
	for (int i = 0; i < 20; i++) {
		values.push_back(&map.insert(i, i).operator*().value);
	}
	for (int i = 20; i < 5000; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 12289u);
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(map.getptr(i), values[i]);
		EXPECT_EQ(*values[i], i);
	}
	EXPECT_EQ(keys_of(map).size(), 5000u);
}

TEST(HashMap, EraseInsideRunShiftsItBack) {
	// Capacity 23. Keys 22, 45, 68 and 91 all have home slot 22; the run wraps
	// to slots 0, 1 and 2, followed by key 1 (home 1) pushed to slot 3.
	HashMap<uint32_t, int, IdentityHasher> map;
	for (uint32_t k : { 22u, 45u, 68u, 91u, 1u }) {
		map.insert(k, int(k));
	}
	EXPECT_EQ(Access::slot_of(map, 22u), 22);
	EXPECT_EQ(Access::slot_of(map, 45u), 0);
	EXPECT_EQ(Access::slot_of(map, 68u), 1);
	EXPECT_EQ(Access::slot_of(map, 91u), 2);
	EXPECT_EQ(Access::slot_of(map, 1u), 3);

	EXPECT_TRUE(map.erase(45u));
	EXPECT_EQ(Access::slot_of(map, 68u), 0);
	EXPECT_EQ(Access::slot_of(map, 91u), 1);
	EXPECT_EQ(Access::slot_of(map, 1u), 2);
	EXPECT_EQ(Access::hashes(map)[3], 0u);
	EXPECT_EQ(Access::check(map), "");

	EXPECT_TRUE(map.erase(22u));
	EXPECT_EQ(Access::slot_of(map, 68u), 22);
	EXPECT_EQ(Access::slot_of(map, 91u), 0);
	EXPECT_EQ(Access::slot_of(map, 1u), 1) << "home again";
	EXPECT_FALSE(map.has(22u));
	EXPECT_FALSE(map.has(45u));
	EXPECT_EQ(map.get(1u), 1);
	EXPECT_EQ(Access::check(map), "");
	EXPECT_EQ(keys_of(map), (std::vector<int> { 68, 91, 1 }));

	// Emptying the map keeps its table.
	for (uint32_t k : { 68u, 91u, 1u }) {
		EXPECT_TRUE(map.erase(k));
	}
	EXPECT_TRUE(map.is_empty());
	EXPECT_TRUE(Access::allocated(map));
	EXPECT_FALSE(map.erase(1u));
	EXPECT_TRUE(map.begin() == map.end());
	map.insert(5u, 5);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 5 }));
}

TEST(HashMap, UntouchedMapAllocatesAndReportsNothing) {
	ErrorCapture capture;
	HashMap<int, int> map;
	EXPECT_FALSE(map.has(1));
	EXPECT_EQ(map.getptr(1), nullptr);
	EXPECT_FALSE(map.erase(1));
	EXPECT_TRUE(map.find(1) == map.end());
	map.clear();
	HashMap<int, int> copy(map);
	copy = map;
	EXPECT_FALSE(Access::allocated(map));
	EXPECT_FALSE(Access::allocated(copy));
	EXPECT_TRUE(capture.empty());
}

TEST(HashMap, ClearKeepsTable) {
	HashMap<int, std::string> map;
	for (int i = 0; i < 40; i++) {
		map.insert(i, std::to_string(i));
	}
	const uint32_t *hashes = Access::hashes(map);
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 97u);
	EXPECT_EQ(Access::hashes(map), hashes);
	EXPECT_FALSE(map.has(3));
	EXPECT_TRUE(map.begin() == map.end());
	EXPECT_EQ(Access::check(map), "");
	for (int i = 0; i < 40; i++) {
		map.insert(i + 100, "x");
	}
	EXPECT_EQ(Access::hashes(map), hashes);
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, ReplaceKey) {
	HashMap<int, std::string> map;
	{
		ErrorCapture capture;
		EXPECT_FALSE(map.replace_key(1, 2));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"_elements == nullptr || _size == 0\" is true. Returning: false");
		EXPECT_EQ(capture.reports()[0].function, "replace_key");
	}

	for (int i = 1; i <= 5; i++) {
		map.insert(i, std::to_string(i));
	}
	std::string *three = map.getptr(3);

	ErrorCapture capture;
	EXPECT_TRUE(map.replace_key(3, 3));
	EXPECT_TRUE(capture.empty());

	EXPECT_FALSE(map.replace_key(3, 4));
	EXPECT_EQ(capture.last_error(), "Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false");
	EXPECT_FALSE(map.replace_key(9, 10));
	EXPECT_EQ(capture.last_error(), "Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false");
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 2, 3, 4, 5 }));

	EXPECT_TRUE(map.replace_key(3, 30));
	EXPECT_EQ(keys_of(map), (std::vector<int> { 1, 2, 30, 4, 5 }));
	EXPECT_FALSE(map.has(3));
	EXPECT_EQ(map.getptr(30), three) << "the element itself is kept";
	EXPECT_EQ(*three, "3");
	EXPECT_EQ(map.size(), 5u);
	EXPECT_EQ(Access::check(map), "");
	EXPECT_EQ(capture.count(), 2u);
}

TEST(HashMap, CopyKeepsOrderAndCapacity) {
	HashMap<int, std::string> map;
	map.reserve(200);
	for (int i = 0; i < 50; i++) {
		map.insert(i * 3, std::to_string(i), i % 4 == 0);
	}
	map.erase(9);

	HashMap<int, std::string> copy(map);
	EXPECT_EQ(copy.get_capacity(), 389u);
	EXPECT_EQ(keys_of(copy), keys_of(map));
	EXPECT_EQ(copy.get(12), "4");
	EXPECT_EQ(Access::check(copy), "");
	copy.insert(1000, "new");
	EXPECT_FALSE(map.has(1000));

	// Assignment into a larger map keeps the target's table.
	HashMap<int, std::string> big;
	big.reserve(5000);
	big.insert(-1, "gone");
	const uint32_t *hashes = Access::hashes(big);
	big = map;
	EXPECT_EQ(big.get_capacity(), 6151u);
	EXPECT_EQ(Access::hashes(big), hashes);
	EXPECT_EQ(keys_of(big), keys_of(map));
	EXPECT_FALSE(big.has(-1));

	// Into a smaller one it grows to the source's capacity.
	HashMap<int, std::string> small;
	small.insert(1, "x");
	small = map;
	EXPECT_EQ(small.get_capacity(), 389u);
	EXPECT_EQ(keys_of(small), keys_of(map));

	const std::vector<int> before = keys_of(map);
	const std::string *value = map.getptr(12);
	const HashMap<int, std::string> &same = map;
	map = same;
	EXPECT_EQ(keys_of(map), before);
	EXPECT_EQ(map.getptr(12), value);
	EXPECT_EQ(Access::check(map), "");
}

TEST(HashMap, MoveTakesTheTable) {
	HashMap<int, std::string> map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, std::to_string(i));
	}
	const std::string *five = map.getptr(5);
	HashMap<int, std::string> moved(std::move(map));
	EXPECT_EQ(moved.getptr(5), five);
	EXPECT_EQ(moved.size(), 30u);
	EXPECT_TRUE(map.is_empty());
	EXPECT_FALSE(map.has(5));
	map.insert(1, "again");
	EXPECT_EQ(map.get(1), "again");

	map = std::move(moved);
	EXPECT_EQ(map.getptr(5), five);
	EXPECT_EQ(map.size(), 30u);
	EXPECT_EQ(Access::check(map), "");
	EXPECT_TRUE(moved.is_empty());
}

TEST(HashMap, ConstAccessAndFind) {
	HashMap<int, int> map;
	map.insert(1, 10);
	map.insert(2, 20);
	const HashMap<int, int> &cmap = map;
	EXPECT_EQ(cmap[2], 20);
	EXPECT_EQ(cmap.get(1), 10);
	EXPECT_EQ(*cmap.getptr(1), 10);
	EXPECT_EQ(cmap.find(2)->value, 20);
	EXPECT_TRUE(cmap.find(3) == cmap.end());
	map.find(1)->value = 11;
	EXPECT_EQ(map.get(1), 11);
}

TEST(HashMapDeathTest, MissingKeyIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	HashMap<int, int> map;
	map.insert(1, 1);
	const HashMap<int, int> &cmap = map;
	// Without a message the condition is printed; with one, the message.
	EXPECT_DEATH(map.get(2), "HashMap key not found\\.\n.*at: get \\(core/templates/hash_map\\.h");
	EXPECT_DEATH(cmap.get(2), "HashMap key not found\\.");
	EXPECT_DEATH(cmap[2], "FATAL: Condition \"!exists\" is true\\.\n.*at: operator\\[\\]");
	HashMap<int, int> empty;
	EXPECT_DEATH(empty.get(0), "HashMap key not found\\.");
}

TEST(HashMap, TypedElementPool) {
	typedef HashMap<int, std::string, HashMapHasherDefault, HashMapComparatorDefault<int>, CountingPool<HashMapElement<int, std::string>>> PooledMap;
	PoolCounts::live = 0;
	PoolCounts::total = 0;
	{
		PooledMap map;
		for (int i = 0; i < 100; i++) {
			map.insert(i, std::to_string(i));
		}
		EXPECT_EQ(PoolCounts::live, 100);
		map.erase(5);
		EXPECT_EQ(PoolCounts::live, 99);
		map.clear();
		EXPECT_EQ(PoolCounts::live, 0);
		map.insert(1, "one");
		map[2] = "two";
		map.insert(2, "TWO"); // Assigns; no new element.
		PooledMap copy(map);
		EXPECT_EQ(keys_of(copy), (std::vector<int> { 1, 2 }));
		EXPECT_EQ(copy.get(2), "TWO");
		EXPECT_EQ(Access::check(copy), "");
		EXPECT_EQ(PoolCounts::live, 4);
	}
	EXPECT_EQ(PoolCounts::live, 0);
	EXPECT_EQ(PoolCounts::total, 104);
}

// Runs random operations against std::unordered_map, with a list of keys in
// insertion order as the reference for iteration.
template <typename H>
void run_differential(uint32_t p_seed, int p_ops, int p_key_range, int p_check_every) {
	HashMap<int, int, H> map;
	std::list<int> order;
	std::unordered_map<int, std::pair<int, std::list<int>::iterator>> ref;
	TestRandom rng(p_seed);

	auto check_all = [&]() {
		ASSERT_EQ(Access::check(map), "");
		ASSERT_EQ(map.size(), ref.size());
		auto ref_it = order.begin();
		for (const auto &kv : map) {
			ASSERT_TRUE(ref_it != order.end());
			ASSERT_EQ(kv.key, *ref_it);
			ASSERT_EQ(kv.value, ref.at(*ref_it).first);
			++ref_it;
		}
		ASSERT_TRUE(ref_it == order.end());
	};

	for (int op = 0; op < p_ops; op++) {
		const int key = int(rng.bits() % uint32_t(p_key_range));
		const uint32_t action = rng.bits() % 100;
		auto found = ref.find(key);
		if (action < 40) {
			const bool front = action < 6;
			map.insert(key, op, front);
			if (found == ref.end()) {
				auto pos = front ? order.insert(order.begin(), key) : order.insert(order.end(), key);
				ref.emplace(key, std::make_pair(op, pos));
			} else {
				found->second.first = op;
			}
		} else if (action < 65) {
			ASSERT_EQ(map.erase(key), found != ref.end());
			if (found != ref.end()) {
				order.erase(found->second.second);
				ref.erase(found);
			}
		} else if (action < 90) {
			const int *v = map.getptr(key);
			ASSERT_EQ(v != nullptr, found != ref.end()) << "op " << op << " key " << key;
			if (v) {
				ASSERT_EQ(*v, found->second.first);
			}
		} else if (action < 95) {
			map[key] += 1;
			if (found == ref.end()) {
				ref.emplace(key, std::make_pair(1, order.insert(order.end(), key)));
			} else {
				found->second.first += 1;
			}
		} else {
			const int new_key = int(rng.bits() % uint32_t(p_key_range));
			// Equal keys succeed on any non-empty map, even when absent.
			const bool possible = !ref.empty() && (new_key == key || (found != ref.end() && ref.find(new_key) == ref.end()));
			// Failures report; a few of them are enough.
			if (possible || rng.bits() % 32 == 0) {
				ErrorCapture capture;
				ASSERT_EQ(map.replace_key(key, new_key), possible);
				if (possible && new_key != key) {
					std::pair<int, std::list<int>::iterator> entry = found->second;
					*entry.second = new_key;
					ref.erase(found);
					ref.emplace(new_key, entry);
				}
			}
		}
		ASSERT_EQ(map.size(), ref.size());
		if (op % p_check_every == 0) {
			check_all();
		}
		if (op == p_ops / 2) {
			map.clear();
			ref.clear();
			order.clear();
		}
	}
	check_all();
}

TEST(HashMap, MillionRandomOperationsMatchReference) {
	run_differential<HashMapHasherDefault>(12345, 1000000, 30000, 50000);
}

TEST(HashMap, RandomOperationsWithClusteredHashes) {
	run_differential<ClusterHasher>(99, 200000, 3000, 20000);
}

// Fails the first, second, third, ... allocation of an insertion in turn,
// into an empty map and into one at its load limit (which must grow first),
// then the allocations of a reserve: each failure is reported and leaves the
// map as it was; the first run without a failure succeeds.
TEST(HashMap, AllocationFailureSweep) {
	typedef std::vector<std::pair<int, int>> Pairs;
	const auto pairs_of = [](const HashMap<int, int> &p_map) {
		Pairs out;
		for (const auto &kv : p_map) {
			out.emplace_back(kv.key, kv.value);
		}
		return out;
	};
	for (int filled : { 0, 17 }) {
		uint32_t failures = 0;
		for (uint32_t nth = 1;; nth++) {
			ASSERT_LT(nth, 10u) << "the insertion never succeeded";
			HashMap<int, int> map;
			for (int i = 0; i < filled; i++) {
				map.insert(i, i * 10);
			}
			const Pairs before = pairs_of(map);
			const uint32_t capacity = map.get_capacity();
			ErrorCapture capture;
			HashMap<int, int>::Iterator it;
			bool failed = false;
			{
				FailAllocation fail(nth);
				it = map.insert(1000, 7);
				failed = fail.happened();
			}
			if (!failed) {
				ASSERT_TRUE(it);
				EXPECT_EQ(it->value, 7);
				EXPECT_EQ(map.size(), uint32_t(filled + 1));
				EXPECT_TRUE(capture.empty());
				break;
			}
			failures++;
			EXPECT_FALSE(it) << "nth " << nth;
			EXPECT_EQ(pairs_of(map), before) << "nth " << nth;
			if (nth < 2) {
				// The slot arrays failed; an element that fails after growth
				// leaves the grown table.
				EXPECT_EQ(map.get_capacity(), capacity) << "nth " << nth;
			}
			EXPECT_FALSE(map.has(1000));
			EXPECT_EQ(Access::check(map), "");
			ASSERT_FALSE(capture.empty());
			EXPECT_EQ(capture.last_message(), "Out of memory, aborting insertion.");
			// The map still works.
			ASSERT_TRUE(map.insert(1000, 7));
			EXPECT_EQ(map[1000], 7);
		}
		// The block of both slot arrays, then (with the table at its limit,
		// after growth) the element.
		EXPECT_EQ(failures, 2u) << "filled " << filled;
	}

	for (uint32_t nth = 1;; nth++) {
		ASSERT_LT(nth, 10u);
		HashMap<int, int> map;
		map.insert(1, 2);
		ErrorCapture capture;
		bool failed = false;
		{
			FailAllocation fail(nth);
			map.reserve(500);
			failed = fail.happened();
		}
		if (!failed) {
			EXPECT_GE(map.get_capacity(), 500u);
			break;
		}
		EXPECT_EQ(map.get_capacity(), 23u);
		EXPECT_EQ(pairs_of(map), Pairs({ { 1, 2 } }));
		EXPECT_EQ(capture.last_message(), "Out of memory, the capacity is unchanged.");
	}
}

} // namespace test_hash_map
