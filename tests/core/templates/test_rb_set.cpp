#include "core/templates/rb_set.h"

#include "tests/core/templates/rb_tree_test_access.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test_rb_set {

template <typename Set>
std::vector<typename Set::ValueType> values_forward(const Set &p_set) {
	std::vector<typename Set::ValueType> values;
	for (const typename Set::Element *E = p_set.front(); E; E = E->next()) {
		values.push_back(E->get());
	}
	return values;
}

template <typename Set>
std::vector<typename Set::ValueType> values_backward(const Set &p_set) {
	std::vector<typename Set::ValueType> values;
	for (const typename Set::Element *E = p_set.back(); E; E = E->prev()) {
		values.push_back(E->get());
	}
	return values;
}

} // namespace test_rb_set

TEST(RBSet, EmptySetAndSentinelRoot) {
	RBSet<int> set;
	EXPECT_EQ(set.find(3), nullptr);
	EXPECT_FALSE(set.has(3));
	EXPECT_EQ(set.front(), nullptr);
	EXPECT_EQ(set.back(), nullptr);
	EXPECT_EQ(set.lower_bound(3), nullptr);
	EXPECT_FALSE(RBTreeInspector::has_root(set));

	RBSet<int>::Element *E = set.insert(3);
	EXPECT_TRUE(RBTreeInspector::has_root(set));
	EXPECT_EQ(set.insert(3), E); // An equal value returns the existing element.
	EXPECT_EQ(set.size(), 1);
	set.erase(E);
	EXPECT_FALSE(RBTreeInspector::has_root(set));
	EXPECT_TRUE(set.is_empty());
}

TEST(RBSet, AscendingInsertionStaysBalanced) {
	RBSet<int> set;
	std::vector<int> expected;
	for (int i = 1; i <= 1000; i++) {
		set.insert(i);
		expected.push_back(i);
	}
	EXPECT_LE(RBTreeInspector::height(set), 2.0 * std::log2(1001.0));
	EXPECT_TRUE(RBTreeInspector::verify(set));
	EXPECT_EQ(test_rb_set::values_forward(set), expected);

	std::vector<int> ranged;
	for (int v : set) {
		ranged.push_back(v);
	}
	EXPECT_EQ(ranged, expected);
}

TEST(RBSet, ErasingAnElementWithTwoChildrenKeepsOtherHandles) {
	RBSet<std::string> set;
	std::vector<RBSet<std::string>::Element *> handles;
	for (int i = 0; i < 40; i++) {
		handles.push_back(set.insert(std::to_string(1000 + i)));
	}
	RBSet<std::string>::Element *victim = RBTreeInspector::top(set);
	ASSERT_TRUE(RBTreeInspector::has_two_children(victim));
	RBSet<std::string>::Element *successor = victim->next();
	const std::string *successor_value = &successor->get();
	const std::string victim_value = victim->get();

	set.erase(victim);
	EXPECT_TRUE(RBTreeInspector::verify(set));
	EXPECT_EQ(set.find(*successor_value), successor);
	EXPECT_EQ(&successor->get(), successor_value);
	EXPECT_FALSE(set.has(victim_value));
	for (RBSet<std::string>::Element *H : handles) {
		if (H != victim) {
			EXPECT_EQ(set.find(H->get()), H);
		}
	}
}

TEST(RBSet, LowerBound) {
	RBSet<int> set;
	for (int v : { 10, 20, 30 }) {
		set.insert(v);
	}
	EXPECT_EQ(set.lower_bound(15)->get(), 20);
	EXPECT_EQ(set.lower_bound(20)->get(), 20);
	EXPECT_EQ(set.lower_bound(-5)->get(), 10);
	EXPECT_EQ(set.lower_bound(31), nullptr);
}

TEST(RBSet, CopiesAreIndependent) {
	RBSet<int> set;
	for (int i = 0; i < 30; i++) {
		set.insert((i * 7) % 30);
	}
	RBSet<int> copy = set;
	copy.erase(5);
	EXPECT_TRUE(set.has(5));
	EXPECT_EQ(copy.size(), 29);
	EXPECT_TRUE(RBTreeInspector::verify(copy));
	copy = set;
	EXPECT_EQ(test_rb_set::values_forward(copy), test_rb_set::values_forward(set));
}

TEST(RBSet, DifferentialAgainstStdSet) {
	TestRandom rng(77);
	RBSet<int> set;
	std::set<int> model;
	for (int step = 0; step < 20000; step++) {
		const int value = int(rng.bits() % 500);
		switch (rng.bits() % 5) {
			case 0:
			case 1: {
				RBSet<int>::Element *E = set.insert(value);
				model.insert(value);
				ASSERT_EQ(E->get(), value);
			} break;
			case 2:
				ASSERT_EQ(set.erase(value), model.erase(value) == 1);
				break;
			case 3: {
				RBSet<int>::Element *E = set.lower_bound(value);
				auto it = model.lower_bound(value);
				ASSERT_EQ(E == nullptr, it == model.end());
				if (E) {
					ASSERT_EQ(E->get(), *it);
					if (rng.bits() % 2) {
						set.erase(E);
						model.erase(it);
					}
				}
			} break;
			case 4:
				ASSERT_EQ(set.has(value), model.count(value) == 1);
				break;
		}
		ASSERT_EQ(set.size(), int(model.size()));
		if (step % 500 == 0) {
			ASSERT_TRUE(RBTreeInspector::verify(set)) << "step " << step;
			std::vector<int> forward(model.begin(), model.end());
			std::vector<int> backward(model.rbegin(), model.rend());
			ASSERT_EQ(test_rb_set::values_forward(set), forward);
			ASSERT_EQ(test_rb_set::values_backward(set), backward);
		}
	}
	set.clear();
	EXPECT_FALSE(RBTreeInspector::has_root(set));
	EXPECT_TRUE(RBTreeInspector::nil_is_intact());
}

TEST(RBSet, ColouringTheNilRecordRedIsRefused) {
	RBSet<int> set;
	set.insert(1);
	ErrorCapture capture;
	RBTreeInspector::set_color_of_nil_red(set);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_node == _data._nil && p_color == RED\" is true.");
	EXPECT_EQ(capture.reports().back().file, "core/templates/rb_set.h");
	EXPECT_TRUE(RBTreeInspector::nil_is_intact());
}
