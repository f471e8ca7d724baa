#include "core/templates/hash_set.h"

#include "hash_table_test_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace test_hash_set {

typedef HashTableTestAccess Access;

struct IdentityHasher {
	static uint32_t hash(uint32_t p_key) { return p_key; }
};

struct StringHasher {
	static uint32_t hash(const std::string &p_key) { return uint32_t(std::hash<std::string>()(p_key)); }
};

template <typename S>
std::vector<typename std::decay<decltype(*std::declval<S>().begin())>::type> keys_of(const S &p_set) {
	std::vector<typename std::decay<decltype(*std::declval<S>().begin())>::type> out;
	for (const auto &k : p_set) {
		out.push_back(k);
	}
	return out;
}

TEST(HashSet, InsertReturnsTheKeysIndexAndGrows) {
	HashSet<int> set;
	EXPECT_EQ(set.get_capacity(), 23u);
	for (int i = 0; i < 17; i++) {
		HashSet<int>::Iterator it = set.insert(i * 5);
		ASSERT_TRUE(bool(it));
		EXPECT_EQ(*it, i * 5);
	}
	EXPECT_EQ(set.get_capacity(), 23u);
	set.insert(1000); // The 18th.
	EXPECT_EQ(set.get_capacity(), 47u);

	HashSet<int>::Iterator again = set.insert(15); // Index 3, unchanged.
	EXPECT_EQ(*again, 15);
	++again;
	EXPECT_EQ(*again, 20);
	EXPECT_EQ(set.size(), 18u);

	std::vector<int> expected;
	for (int i = 0; i < 17; i++) {
		expected.push_back(i * 5);
	}
	expected.push_back(1000);
	EXPECT_EQ(keys_of(set), expected) << "growth keeps insertion order";
	EXPECT_EQ(Access::check(set), "");
	for (int k : expected) {
		EXPECT_TRUE(set.has(k));
	}
	EXPECT_FALSE(set.has(1));
}

TEST(HashSet, EraseMovesLastKeyIntoTheHole) {
	HashSet<int> set;
	for (int i = 0; i < 10; i++) {
		set.insert(i);
	}
	EXPECT_TRUE(set.erase(3));
	EXPECT_EQ(keys_of(set), (std::vector<int> { 0, 1, 2, 9, 4, 5, 6, 7, 8 }));
	EXPECT_EQ(Access::check(set), "");
	EXPECT_FALSE(set.erase(3));

	EXPECT_TRUE(set.erase(8)); // The last key: nothing moves.
	EXPECT_EQ(keys_of(set), (std::vector<int> { 0, 1, 2, 9, 4, 5, 6, 7 }));
	EXPECT_TRUE(set.erase(0));
	EXPECT_EQ(keys_of(set), (std::vector<int> { 7, 1, 2, 9, 4, 5, 6 }));
	EXPECT_EQ(Access::check(set), "");
	for (int k : { 7, 1, 2, 9, 4, 5, 6 }) {
		EXPECT_TRUE(set.has(k));
	}
}

TEST(HashSet, EraseInsideWrappedRun) {
	// Capacity 23: keys 22, 45 and 68 share home slot 22 and wrap to 0 and 1;
	// key 1 (home 1) is pushed to slot 2.
	HashSet<uint32_t, IdentityHasher> set;
	for (uint32_t k : { 22u, 45u, 68u, 1u, 0u }) {
		set.insert(k); // Key 0 is stored with hash 1, like key 1.
	}
	const uint32_t *hashes = Access::hashes(set);
	EXPECT_EQ(hashes[22], 22u);
	EXPECT_EQ(hashes[0], 45u);
	EXPECT_EQ(hashes[1], 68u);
	EXPECT_EQ(hashes[2], 1u);
	EXPECT_EQ(hashes[3], 1u);
	EXPECT_EQ(Access::check(set), "");

	EXPECT_TRUE(set.erase(22u));
	EXPECT_EQ(Access::key_to_hash(set)[Access::hash_to_key(set)[22]], 22u);
	EXPECT_EQ(Access::keys(set)[Access::hash_to_key(set)[22]], 45u);
	EXPECT_EQ(hashes[1], 1u) << "the run after the wrap moved back too";
	EXPECT_EQ(hashes[3], 0u);
	EXPECT_EQ(Access::check(set), "");
	for (uint32_t k : { 45u, 68u, 1u, 0u }) {
		EXPECT_TRUE(set.has(k)) << k;
	}
	EXPECT_FALSE(set.has(22u));
}

TEST(HashSet, CopyHasIdenticalSlotArrays) {
	HashSet<int> set;
	for (int i = 0; i < 60; i++) {
		set.insert(i * 13);
	}
	set.erase(26);
	set.erase(130);

	HashSet<int> copy(set);
	const uint32_t capacity = set.get_capacity();
	ASSERT_EQ(copy.get_capacity(), capacity);
	ASSERT_EQ(copy.size(), set.size());
	EXPECT_NE(Access::hashes(copy), Access::hashes(set));
	EXPECT_EQ(memcmp(Access::hashes(copy), Access::hashes(set), capacity * sizeof(uint32_t)), 0);
	EXPECT_EQ(memcmp(Access::hash_to_key(copy), Access::hash_to_key(set), capacity * sizeof(uint32_t)), 0);
	EXPECT_EQ(memcmp(Access::key_to_hash(copy), Access::key_to_hash(set), set.size() * sizeof(uint32_t)), 0);
	EXPECT_EQ(keys_of(copy), keys_of(set));
	EXPECT_EQ(Access::check(copy), "");

	copy.insert(-5);
	EXPECT_FALSE(set.has(-5));

	// An empty source gives a copy without a table, at the source's capacity.
	HashSet<int> empty;
	empty.reserve(100);
	HashSet<int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 193u);
	EXPECT_FALSE(Access::allocated(empty_copy));

	// Assignment gives the same layout as a copy.
	HashSet<int> assigned;
	assigned.insert(7);
	assigned = set;
	EXPECT_EQ(memcmp(Access::hashes(assigned), Access::hashes(set), capacity * sizeof(uint32_t)), 0);
	EXPECT_EQ(keys_of(assigned), keys_of(set));
	assigned = empty;
	EXPECT_TRUE(assigned.is_empty());
	EXPECT_FALSE(assigned.has(7));

	HashSet<int> moved(std::move(copy));
	EXPECT_TRUE(moved.has(-5));
	EXPECT_TRUE(copy.is_empty());
	copy = std::move(moved);
	EXPECT_TRUE(copy.has(-5));
	EXPECT_EQ(Access::check(copy), "");
}

TEST(HashSet, ReserveAndClear) {
	HashSet<int> set;
	set.reserve(1000);
	EXPECT_EQ(set.get_capacity(), 1543u);
	EXPECT_FALSE(Access::allocated(set));
	for (int i = 0; i < 1157; i++) {
		set.insert(i);
	}
	EXPECT_EQ(set.get_capacity(), 1543u);
	set.insert(-1);
	EXPECT_EQ(set.get_capacity(), 3079u);

	ErrorCapture capture;
	set.reserve(2000000000);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "reserve");
	EXPECT_NE(capture.reports()[0].file.find("core/templates/hash_set.h"), std::string::npos);
	EXPECT_EQ(set.get_capacity(), 3079u);
	set.reserve(5);
	EXPECT_EQ(set.get_capacity(), 3079u);
	EXPECT_EQ(capture.count(), 1u);

	set.reserve(4000); // Grows a filled set.
	EXPECT_EQ(set.get_capacity(), 6151u);
	EXPECT_EQ(Access::check(set), "");
	EXPECT_EQ(set.size(), 1158u);

	const uint32_t *hashes = Access::hashes(set);
	set.clear();
	EXPECT_TRUE(set.is_empty());
	EXPECT_FALSE(set.has(5));
	EXPECT_TRUE(set.begin() == set.end());
	EXPECT_EQ(Access::hashes(set), hashes);
	set.insert(5);
	EXPECT_EQ(keys_of(set), (std::vector<int> { 5 }));
}

TEST(HashSet, UntouchedSetAllocatesAndReportsNothing) {
	ErrorCapture capture;
	HashSet<int> set;
	EXPECT_FALSE(set.has(1));
	EXPECT_FALSE(set.erase(1));
	set.clear();
	EXPECT_TRUE(set.begin() == set.end());
	EXPECT_FALSE(bool(set.last()));
	EXPECT_FALSE(Access::allocated(set));
	EXPECT_TRUE(capture.empty());
}

TEST(HashSet, KeysThatOwnMemory) {
	// Short strings keep their text inside the object, so growth must move
	// each key rather than its bytes.
	HashSet<std::string, StringHasher> set;
	std::vector<std::string> expected;
	for (int i = 0; i < 200; i++) {
		std::string key = (i % 2 ? "a long key that lives on the heap #" : "k") + std::to_string(i);
		set.insert(key);
		expected.push_back(key);
	}
	EXPECT_EQ(keys_of(set), expected);
	set.erase(expected[10]);
	expected[10] = expected.back();
	expected.pop_back();
	EXPECT_EQ(keys_of(set), expected);
	for (const std::string &k : expected) {
		EXPECT_TRUE(set.has(k));
	}
	EXPECT_EQ(Access::check(set), "");
	HashSet<std::string, StringHasher> copy(set);
	EXPECT_EQ(keys_of(copy), expected);
}

TEST(HashSet, RandomOperationsMatchReference) {
	// std::unordered_set for membership; a vector with the set's own erase
	// rule (the last key fills the hole) for the order.
	HashSet<int> set;
	std::unordered_set<int> ref;
	std::vector<int> order;
	std::unordered_map<int, size_t> where;
	TestRandom rng(4242);
	for (int op = 0; op < 300000; op++) {
		const int key = int(rng.bits() % 20000u);
		const uint32_t action = rng.bits() % 100;
		const bool present = ref.count(key) != 0;
		if (action < 45) {
			HashSet<int>::Iterator it = set.insert(key);
			ASSERT_EQ(*it, key);
			if (!present) {
				ref.insert(key);
				where[key] = order.size();
				order.push_back(key);
			}
		} else if (action < 70) {
			ASSERT_EQ(set.erase(key), present);
			if (present) {
				ref.erase(key);
				const size_t i = where[key];
				order[i] = order.back();
				where[order[i]] = i;
				order.pop_back();
				where.erase(key);
			}
		} else {
			ASSERT_EQ(set.has(key), present) << "op " << op;
		}
		ASSERT_EQ(set.size(), ref.size());
		if (op % 25000 == 0 || op == 299999) {
			ASSERT_EQ(Access::check(set), "");
			ASSERT_EQ(keys_of(set), order);
		}
	}
}

// Fails each allocation of an insertion in turn, into an empty set and into
// one at its load limit, for keys moved by reallocation and keys moved one by
// one: each failure is reported and leaves the set as it was.
template <typename K, typename H, typename MakeKey>
void sweep_insert_failures(MakeKey p_make_key) {
	for (int filled : { 0, 17 }) {
		uint32_t failures = 0;
		for (uint32_t nth = 1;; nth++) {
			ASSERT_LT(nth, 10u) << "the insertion never succeeded";
			HashSet<K, H> set;
			for (int i = 0; i < filled; i++) {
				set.insert(p_make_key(i));
			}
			const std::vector<K> before = keys_of(set);
			ErrorCapture capture;
			typename HashSet<K, H>::Iterator it;
			bool failed = false;
			{
				FailAllocation fail(nth);
				it = set.insert(p_make_key(1000));
				failed = fail.happened();
			}
			if (!failed) {
				ASSERT_TRUE(it);
				EXPECT_EQ(*it, p_make_key(1000));
				EXPECT_TRUE(capture.empty());
				break;
			}
			failures++;
			EXPECT_FALSE(it) << "nth " << nth;
			EXPECT_EQ(keys_of(set), before) << "nth " << nth;
			EXPECT_EQ(set.get_capacity(), 23u);
			EXPECT_FALSE(set.has(p_make_key(1000)));
			EXPECT_EQ(Access::check(set), "");
			EXPECT_EQ(capture.last_message(), "Out of memory, aborting insertion.");
			ASSERT_TRUE(set.insert(p_make_key(1000)));
			EXPECT_EQ(Access::check(set), "");
		}
		// The four arrays of a new table; for growth two new arrays and the
		// two resized ones.
		EXPECT_EQ(failures, 4u) << "filled " << filled;
	}

	for (uint32_t nth = 1;; nth++) {
		ASSERT_LT(nth, 10u);
		HashSet<K, H> set;
		set.insert(p_make_key(1));
		ErrorCapture capture;
		bool failed = false;
		{
			FailAllocation fail(nth);
			set.reserve(500);
			failed = fail.happened();
		}
		if (!failed) {
			EXPECT_GE(set.get_capacity(), 500u);
			EXPECT_TRUE(set.has(p_make_key(1)));
			break;
		}
		EXPECT_EQ(set.get_capacity(), 23u);
		EXPECT_EQ(keys_of(set), std::vector<K>({ p_make_key(1) }));
		EXPECT_EQ(capture.last_message(), "Out of memory, the capacity is unchanged.");
	}
}

TEST(HashSet, AllocationFailureSweep) {
	sweep_insert_failures<int, HashMapHasherDefault>([](int p_i) { return p_i; });
	sweep_insert_failures<std::string, StringHasher>([](int p_i) { return "key " + std::to_string(p_i); });
}

} // namespace test_hash_set
