#include "core/templates/lru.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_lru {

typedef LRUCache<int, std::string> Cache;

// Which of the keys the cache holds, in the order given.
std::vector<int> held(const Cache &p_cache, const std::vector<int> &p_keys) {
	std::vector<int> out;
	for (int k : p_keys) {
		if (p_cache.has(k)) {
			out.push_back(k);
		}
	}
	return out;
}

const std::vector<int> abcd = { 'a', 'b', 'c', 'd' };

TEST(LRUCache, EvictsLeastRecentlyUsed) {
	Cache cache;
	EXPECT_EQ(cache.get_capacity(), 64u);
	cache.set_capacity(2);
	cache.insert('a', "A");
	cache.insert('b', "B");
	cache.insert('c', "C");
	EXPECT_EQ(held(cache, abcd), (std::vector<int> { 'b', 'c' }));
	EXPECT_EQ(cache.get_size(), 2u);

	EXPECT_EQ(cache.get('b'), "B"); // b is now the most recent.
	cache.insert('d', "D");
	EXPECT_EQ(held(cache, abcd), (std::vector<int> { 'b', 'd' }));
	EXPECT_EQ(cache.get('d'), "D");

	// has() does not refresh: b is the oldest after get(d).
	EXPECT_TRUE(cache.has('b'));
	cache.insert('a', "A2");
	EXPECT_EQ(held(cache, abcd), (std::vector<int> { 'a', 'd' }));
}

TEST(LRUCache, ReinsertMovesToFrontWithNewValue) {
	Cache cache;
	cache.set_capacity(3);
	cache.insert(1, "one");
	cache.insert(2, "two");
	cache.insert(3, "three");
	Cache::Element *e = cache.insert(1, "uno");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->get().first, 1);
	EXPECT_EQ(e->get().second, "uno");
	EXPECT_EQ(cache.get_size(), 3u);

	cache.insert(4, "four"); // Evicts 2, the oldest now.
	EXPECT_FALSE(cache.has(2));
	EXPECT_TRUE(cache.has(1));
	EXPECT_TRUE(cache.has(3));
	EXPECT_EQ(cache.get(1), "uno");
}

TEST(LRUCache, SetCapacityKeepsMostRecent) {
	Cache cache;
	for (int i = 0; i < 70; i++) {
		cache.insert(i, std::to_string(i));
	}
	EXPECT_EQ(cache.get_size(), 64u);
	EXPECT_FALSE(cache.has(5));
	EXPECT_TRUE(cache.has(6));

	cache.get(10);
	cache.set_capacity(1);
	EXPECT_EQ(cache.get_size(), 1u);
	EXPECT_TRUE(cache.has(10));
	EXPECT_FALSE(cache.has(69));
}

TEST(LRUCache, CapacityZeroHoldsNothing) {
	Cache cache;
	cache.insert(1, "one");
	cache.set_capacity(0);
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_EQ(cache.insert(2, "two"), nullptr) << "nothing is kept to point at";
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_FALSE(cache.has(2));

	cache.set_capacity(5); // Ignored from now on.
	EXPECT_EQ(cache.get_capacity(), 0u);
	cache.insert(3, "three");
	EXPECT_FALSE(cache.has(3));
}

TEST(LRUCacheDeathTest, GetOfMissingKeyIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	Cache cache;
	cache.insert(1, "one");
	EXPECT_DEATH(cache.get(2), "FATAL: Condition \"!e\" is true\\.\n.*at: get \\(core/templates/lru\\.h");
}

} // namespace test_lru
