#include "core/templates/chunked_pool.h"
#include "core/templates/hash_map.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace test_chunked_pool {

struct Tracked {
	static inline int alive = 0;
	int value = 0;
	std::string name;
	Tracked(int p_value, const std::string &p_name) :
			value(p_value), name(p_name) { alive++; }
	~Tracked() { alive--; }
};

// The engine allocations that p_body makes (the countdown hook counts them
// without failing any).
template <typename Body>
uint32_t allocations_of(Body p_body) {
	constexpr uint32_t START = 1000000;
	Memory::fail_allocation_in(START);
	p_body();
	const uint32_t made = START - Memory::get_allocation_countdown();
	Memory::fail_allocation_in(0);
	return made;
}

TEST(ChunkedPool, ElementsLiveApartAndBlocksAreReused) {
	ChunkedPool<Tracked> pool;
	std::vector<Tracked *> elements;
	for (int i = 0; i < 100; i++) {
		elements.push_back(pool.alloc(i, "element " + std::to_string(i)));
	}
	EXPECT_EQ(Tracked::alive, 100);
	EXPECT_EQ(pool.get_live_count(), 100u);
	// Distinct, non-overlapping blocks holding what was constructed.
	std::set<Tracked *> distinct(elements.begin(), elements.end());
	EXPECT_EQ(distinct.size(), 100u);
	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(elements[i]->value, i);
		EXPECT_EQ(elements[i]->name, "element " + std::to_string(i));
	}

	// A freed block is the next one handed out, with no new chunk.
	Tracked *freed = elements[42];
	pool.free(freed);
	EXPECT_EQ(Tracked::alive, 99);
	Tracked *again = nullptr;
	EXPECT_EQ(allocations_of([&]() { again = pool.alloc(7, "again"); }), 0u);
	EXPECT_EQ(again, freed);
	EXPECT_EQ(again->name, "again");
	elements[42] = again;

	for (Tracked *e : elements) {
		pool.free(e);
	}
	EXPECT_EQ(Tracked::alive, 0);
	EXPECT_EQ(pool.get_live_count(), 0u);
}

TEST(ChunkedPool, ChunksGrowAndReserveMakesOne) {
	ChunkedPool<Tracked> pool;
	std::vector<Tracked *> elements;
	// Growth: chunks of 2, 2, 4, 8, ... so 16 elements take 4 allocations.
	const uint32_t grown = allocations_of([&]() {
		for (int i = 0; i < 16; i++) {
			elements.push_back(pool.alloc(i, ""));
		}
	});
	EXPECT_EQ(grown, 4u);

	// Room announced for 40 more: one chunk, then nothing.
	EXPECT_EQ(allocations_of([&]() { pool.reserve(40); }), 1u);
	EXPECT_EQ(allocations_of([&]() {
		for (int i = 0; i < 40; i++) {
			elements.push_back(pool.alloc(i, ""));
		}
	}),
			0u);
	// Reserving what is already free makes nothing.
	pool.free(elements.back());
	elements.pop_back();
	EXPECT_EQ(allocations_of([&]() { pool.reserve(1); }), 0u);

	for (Tracked *e : elements) {
		pool.free(e);
	}
	EXPECT_EQ(Tracked::alive, 0);
}

TEST(ChunkedPool, LastFreeReleasesAndOutOfMemoryGivesNull) {
	ChunkedPool<Tracked> pool;
	Tracked *a = pool.alloc(1, "a");
	pool.free(a);
	// Everything went back: the next element needs a chunk again (ASan's
	// leak check covers the released chunks).
	EXPECT_EQ(allocations_of([&]() { a = pool.alloc(2, "b"); }), 1u);
	pool.free(a);

	ErrorCapture capture;
	Tracked *failed = nullptr;
	{
		FailAllocation fail(1);
		failed = pool.alloc(3, "c");
	}
	EXPECT_EQ(failed, nullptr);
	EXPECT_EQ(Tracked::alive, 0);
	EXPECT_EQ(pool.get_live_count(), 0u);
	// The pool still works.
	Tracked *ok = pool.alloc(4, "d");
	ASSERT_NE(ok, nullptr);
	pool.free(ok);
}

TEST(ChunkedPool, MovingKeepsElementsWhereTheyAre) {
	ChunkedPool<Tracked> pool;
	Tracked *a = pool.alloc(1, "a");
	Tracked *b = pool.alloc(2, "b");
	ChunkedPool<Tracked> moved(std::move(pool));
	EXPECT_EQ(pool.get_live_count(), 0u);
	EXPECT_EQ(moved.get_live_count(), 2u);
	EXPECT_EQ(a->name, "a");
	ChunkedPool<Tracked> assigned;
	assigned = std::move(moved);
	EXPECT_EQ(b->name, "b");
	assigned.free(a);
	assigned.free(b);
	EXPECT_EQ(Tracked::alive, 0);
}

// A map over the pool behaves as one over the engine allocator: order,
// lookups, erasure, copies and moves; its elements take few allocations.
TEST(ChunkedPool, HashMapOverThePool) {
	typedef HashMap<int, std::string, HashMapHasherDefault, HashMapComparatorDefault<int>, ChunkedPool<HashMapElement<int, std::string>>> PoolMap;
	PoolMap map;
	for (int i = 0; i < 50; i++) {
		map.insert(i, std::to_string(i));
	}
	for (int i = 0; i < 50; i += 2) {
		EXPECT_TRUE(map.erase(i));
	}
	for (int i = 100; i < 110; i++) {
		map.insert(i, std::to_string(i));
	}
	std::vector<int> order;
	for (const KeyValue<int, std::string> &kv : map) {
		order.push_back(kv.key);
		EXPECT_EQ(kv.value, std::to_string(kv.key));
	}
	std::vector<int> expected;
	for (int i = 1; i < 50; i += 2) {
		expected.push_back(i);
	}
	for (int i = 100; i < 110; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(order, expected);

	// A copy: the slot block and one chunk for all its elements (the short
	// texts need no memory of their own).
	alignas(PoolMap) unsigned char storage[sizeof(PoolMap)];
	PoolMap *copy = nullptr;
	EXPECT_EQ(allocations_of([&]() { copy = new (storage) PoolMap(map); }), 2u);
	EXPECT_EQ(copy->size(), map.size());
	EXPECT_EQ((*copy)[101], "101");
	PoolMap moved(std::move(*copy));
	copy->~PoolMap();
	EXPECT_EQ(moved.size(), 35u);
	EXPECT_EQ(moved[109], "109");
	PoolMap assigned;
	assigned.insert(-1, "gone");
	assigned = std::move(moved);
	EXPECT_FALSE(assigned.has(-1));
	EXPECT_EQ(assigned[1], "1");

	// Reserving announces the elements: 6 insertions after a reserve take
	// the slot block and one chunk.
	PoolMap reserved;
	EXPECT_EQ(allocations_of([&]() {
		reserved.reserve(6);
		for (int i = 0; i < 6; i++) {
			reserved.insert(i, "");
		}
	}),
			2u);
	map.clear();
	EXPECT_TRUE(map.is_empty());
	map.insert(5, "five");
	EXPECT_EQ(map[5], "five");
}

} // namespace test_chunked_pool
