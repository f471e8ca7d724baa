#include "core/templates/rb_map.h"

#include "tests/core/templates/rb_tree_test_access.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace test_rb_map {

// Counts the blocks that a map has taken and not yet given back.
struct CountingAllocator {
	static inline int live = 0;
	static void *alloc(size_t p_bytes) {
		live++;
		return Memory::alloc_static(p_bytes, false);
	}
	static void free(void *p_ptr) {
		live--;
		Memory::free_static(p_ptr, false);
	}
};

struct Greater {
	bool operator()(int a, int b) const { return a > b; }
};

template <typename Map>
std::vector<int> keys_forward(const Map &p_map) {
	std::vector<int> keys;
	for (const typename Map::Element *E = p_map.front(); E; E = E->next()) {
		keys.push_back(E->key());
	}
	return keys;
}

template <typename Map>
std::vector<int> keys_backward(const Map &p_map) {
	std::vector<int> keys;
	for (const typename Map::Element *E = p_map.back(); E; E = E->prev()) {
		keys.push_back(E->key());
	}
	return keys;
}

} // namespace test_rb_map

TEST(RBMap, NewMapHasNoSentinelRootUntilFirstInsertion) {
	typedef RBMap<int, int, DefaultComparator<int>, test_rb_map::CountingAllocator> Map;
	test_rb_map::CountingAllocator::live = 0;
	{
		Map map;
		EXPECT_EQ(map.find(1), nullptr);
		EXPECT_FALSE(map.has(1));
		EXPECT_EQ(map.front(), nullptr);
		EXPECT_EQ(map.back(), nullptr);
		EXPECT_EQ(map.find_closest(1), nullptr);
		map.erase(1);
		map.clear();
		EXPECT_EQ(test_rb_map::CountingAllocator::live, 0);
		EXPECT_FALSE(RBTreeInspector::has_root(map));

		map.insert(1, 10);
		EXPECT_TRUE(RBTreeInspector::has_root(map));
		EXPECT_EQ(test_rb_map::CountingAllocator::live, 2); // Sentinel root and the element.

		map.clear();
		EXPECT_FALSE(RBTreeInspector::has_root(map));
		EXPECT_EQ(test_rb_map::CountingAllocator::live, 0);
		EXPECT_EQ(map.size(), 0);

		map.insert(1, 10);
		map.insert(2, 20);
		map.erase(map.find(1));
		EXPECT_TRUE(RBTreeInspector::has_root(map));
		map.erase(map.find(2));
		EXPECT_FALSE(RBTreeInspector::has_root(map));
		EXPECT_EQ(test_rb_map::CountingAllocator::live, 0);

		map[5] = 50; // The modifiable operator[] creates the root as well.
		EXPECT_TRUE(RBTreeInspector::has_root(map));
		EXPECT_EQ(map.size(), 1);
	}
	EXPECT_EQ(test_rb_map::CountingAllocator::live, 0);
}

TEST(RBMap, AscendingInsertionStaysBalanced) {
	RBMap<int, int> map;
	for (int i = 1; i <= 1000; i++) {
		map.insert(i, i * 2);
	}
	EXPECT_EQ(map.size(), 1000);
	EXPECT_LE(RBTreeInspector::height(map), 2.0 * std::log2(1001.0));
	EXPECT_TRUE(RBTreeInspector::verify(map));

	std::vector<int> expected;
	for (int i = 1; i <= 1000; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(test_rb_map::keys_forward(map), expected);
	EXPECT_EQ(map.front()->key(), 1);
	EXPECT_EQ(map.back()->key(), 1000);

	RBMap<int, int> descending;
	for (int i = 1000; i >= 1; i--) {
		descending.insert(i, i);
	}
	EXPECT_LE(RBTreeInspector::height(descending), 2.0 * std::log2(1001.0));
	EXPECT_EQ(test_rb_map::keys_forward(descending), expected);
	EXPECT_TRUE(RBTreeInspector::verify(descending));
}

TEST(RBMap, InsertingAnExistingKeyAssignsTheValue) {
	RBMap<int, std::string> map;
	RBMap<int, std::string>::Element *first = map.insert(7, "a");
	map.insert(3, "b");
	RBMap<int, std::string>::Element *again = map.insert(7, "c");
	EXPECT_EQ(again, first);
	EXPECT_EQ(first->value(), "c");
	EXPECT_EQ(map.size(), 2);

	map[7] = "d";
	EXPECT_EQ(map.find(7), first);
	EXPECT_EQ(first->get(), "d");
	EXPECT_EQ(map[9], ""); // Created with a default value.
	EXPECT_EQ(map.size(), 3);
}

TEST(RBMap, ErasingAnElementWithTwoChildrenKeepsTheSuccessorElement) {
	RBMap<int, std::string> map;
	for (int i = 1; i <= 31; i++) {
		map.insert(i, std::to_string(i));
	}
	RBMap<int, std::string>::Element *victim = RBTreeInspector::top(map);
	ASSERT_NE(victim, nullptr);
	ASSERT_TRUE(RBTreeInspector::has_two_children(victim));

	const int victim_key = victim->key();
	RBMap<int, std::string>::Element *successor = victim->next();
	const std::string *successor_value = &successor->value();
	const int successor_key = successor->key();
	std::vector<int> expected = test_rb_map::keys_forward(map);
	expected.erase(std::find(expected.begin(), expected.end(), victim_key));

	map.erase(victim);

	EXPECT_TRUE(RBTreeInspector::verify(map));
	EXPECT_EQ(map.find(successor_key), successor);
	EXPECT_EQ(&map.find(successor_key)->value(), successor_value);
	EXPECT_EQ(successor->value(), std::to_string(successor_key));
	EXPECT_EQ(RBTreeInspector::top(map), successor); // Moved into the removed place.
	EXPECT_FALSE(map.has(victim_key));
	EXPECT_EQ(test_rb_map::keys_forward(map), expected);

	// Every other handle also still points at its own key.
	for (RBMap<int, std::string>::Element *E = map.front(); E; E = E->next()) {
		EXPECT_EQ(E->value(), std::to_string(E->key()));
	}
}

TEST(RBMap, FindClosest) {
	RBMap<int, int> map;
	for (int key : { 10, 20, 30 }) {
		map.insert(key, key);
	}
	struct Case {
		int query;
		int expected; // -1: none
	} cases[] = {
		{ 5, 10 },
		{ 10, 10 },
		{ 11, 20 },
		{ 25, 30 },
		{ 30, 30 },
		{ 31, -1 },
	};
	for (const Case &c : cases) {
		const RBMap<int, int>::Element *E = map.find_closest(c.query);
		if (c.expected < 0) {
			EXPECT_EQ(E, nullptr) << c.query;
		} else {
			ASSERT_NE(E, nullptr) << c.query;
			EXPECT_EQ(E->key(), c.expected) << c.query;
		}
	}
}

TEST(RBMap, CustomComparatorAndRangeFor) {
	RBMap<int, int, test_rb_map::Greater> map;
	for (int key : { 2, 9, 4, 7 }) {
		map.insert(key, key * 10);
	}
	EXPECT_EQ(test_rb_map::keys_forward(map), (std::vector<int> { 9, 7, 4, 2 }));
	EXPECT_TRUE(RBTreeInspector::verify(map));
	ASSERT_NE(map.find_closest(5), nullptr);
	EXPECT_EQ(map.find_closest(5)->key(), 4); // "Not less" under the reversed order.

	std::vector<int> values;
	for (const KeyValue<int, int> &kv : map) {
		values.push_back(kv.value);
	}
	EXPECT_EQ(values, (std::vector<int> { 90, 70, 40, 20 }));
}

TEST(RBMap, CopiesAreIndependent) {
	RBMap<int, int> map;
	for (int i = 0; i < 50; i++) {
		map.insert((i * 17) % 50, i);
	}
	RBMap<int, int> copy(map);
	EXPECT_EQ(test_rb_map::keys_forward(copy), test_rb_map::keys_forward(map));
	EXPECT_TRUE(RBTreeInspector::verify(copy));
	copy.erase(0);
	copy[3] = -1;
	EXPECT_TRUE(map.has(0));
	EXPECT_NE(map[3], -1);

	RBMap<int, int> assigned;
	assigned.insert(100, 100);
	assigned = map;
	EXPECT_EQ(test_rb_map::keys_forward(assigned), test_rb_map::keys_forward(map));
	assigned = assigned;
	EXPECT_EQ(assigned.size(), 50);
	RBMap<int, int> empty;
	assigned = empty;
	EXPECT_EQ(assigned.size(), 0);
	EXPECT_FALSE(RBTreeInspector::has_root(assigned));
}

TEST(RBMap, DifferentialAgainstStdMap) {
	TestRandom rng(20240611);
	RBMap<int, int> map;
	std::map<int, int> model;

	for (int step = 0; step < 20000; step++) {
		const int key = int(rng.bits() % 600);
		switch (rng.bits() % 7) {
			case 0:
			case 1: {
				const int value = int(rng.bits());
				RBMap<int, int>::Element *E = map.insert(key, value);
				model[key] = value;
				ASSERT_EQ(E->key(), key);
				ASSERT_EQ(E->value(), value);
			} break;
			case 2: {
				map[key] += 3;
				model[key] += 3;
			} break;
			case 3: {
				const bool erased = map.erase(key);
				ASSERT_EQ(erased, model.erase(key) == 1);
			} break;
			case 4: {
				// Erase through a handle found by the closest search.
				RBMap<int, int>::Element *E = map.find_closest(key);
				auto it = model.lower_bound(key);
				ASSERT_EQ(E == nullptr, it == model.end());
				if (E) {
					ASSERT_EQ(E->key(), it->first);
					map.erase(E);
					model.erase(it);
				}
			} break;
			case 5: {
				const RBMap<int, int>::Element *E = map.find(key);
				auto it = model.find(key);
				ASSERT_EQ(E == nullptr, it == model.end());
				ASSERT_EQ(map.has(key), it != model.end());
				if (E) {
					ASSERT_EQ(E->value(), it->second);
				}
			} break;
			case 6: {
				const RBMap<int, int>::Element *E = map.find_closest(key);
				auto it = model.lower_bound(key);
				ASSERT_EQ(E == nullptr, it == model.end());
				if (E) {
					ASSERT_EQ(E->key(), it->first);
					ASSERT_EQ(E->value(), it->second);
				}
			} break;
		}
		ASSERT_EQ(map.size(), int(model.size()));

		if (step % 500 == 0) {
			ASSERT_TRUE(RBTreeInspector::verify(map)) << "step " << step;
			std::vector<int> forward;
			std::vector<int> backward;
			for (const auto &kv : model) {
				forward.push_back(kv.first);
			}
			backward.assign(forward.rbegin(), forward.rend());
			ASSERT_EQ(test_rb_map::keys_forward(map), forward);
			ASSERT_EQ(test_rb_map::keys_backward(map), backward);
			auto it = model.begin();
			for (const KeyValue<int, int> &kv : map) {
				ASSERT_EQ(kv.key, it->first);
				ASSERT_EQ(kv.value, it->second);
				++it;
			}
		}
	}

	// Empty it completely through front handles.
	while (map.front()) {
		map.erase(map.front());
	}
	EXPECT_EQ(map.size(), 0);
	EXPECT_FALSE(RBTreeInspector::has_root(map));
	EXPECT_TRUE(RBTreeInspector::nil_is_intact());
}

TEST(RBMap, ColouringTheNilRecordRedIsRefused) {
	RBMap<int, int> map;
	map.insert(1, 1);
	ErrorCapture capture;
	RBTreeInspector::set_color_of_nil_red(map);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_node == _data._nil && p_color == RED\" is true.");
	EXPECT_EQ(capture.reports().back().function, "_set_color");
	EXPECT_EQ(capture.reports().back().file, "core/templates/rb_map.h");
	EXPECT_TRUE(RBTreeInspector::nil_is_intact());
}

TEST(RBMapDeathTest, ReadOnlyIndexOfAMissingKeyIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const RBMap<int, int> empty;
	EXPECT_DEATH((void)empty[1], "FATAL: Condition \"!_data._root\" is true\\.");
	RBMap<int, int> map;
	map.insert(1, 1);
	const RBMap<int, int> &cmap = map;
	EXPECT_EQ(cmap[1], 1);
	EXPECT_DEATH((void)cmap[2], "FATAL: Condition \"!e\" is true\\.");
}
