#include "core/templates/safe_list.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace test_safe_list {

using IntList = SafeList<intptr_t>;

std::vector<intptr_t> values(IntList &p_list) {
	std::vector<intptr_t> out;
	for (IntList::Iterator it = p_list.begin(); it != p_list.end(); ++it) {
		out.push_back(*it);
	}
	return out;
}

TEST(SafeList, NewValuesComeFirst) {
	IntList list;
	EXPECT_TRUE(values(list).empty());
	EXPECT_TRUE(list.begin() == list.end());
	list.insert(1);
	list.insert(2);
	IntList::Iterator third = list.insert(3);
	EXPECT_EQ(*third, 3);
	EXPECT_EQ(values(list), (std::vector<intptr_t> { 3, 2, 1 }));
}

TEST(SafeList, FindAndEraseEachPosition) {
	for (intptr_t victim = 1; victim <= 4; victim++) {
		IntList list;
		for (intptr_t v = 1; v <= 4; v++) {
			list.insert(v);
		}
		EXPECT_EQ(*list.find(victim), victim);
		list.erase(list.find(victim));
		EXPECT_TRUE(list.find(victim) == list.end());
		std::vector<intptr_t> expected;
		for (intptr_t v = 4; v >= 1; v--) {
			if (v != victim) {
				expected.push_back(v);
			}
		}
		EXPECT_EQ(values(list), expected);
		EXPECT_TRUE(list.try_cleanup());
	}
	IntList list;
	EXPECT_TRUE(list.find(5) == list.end());
}

TEST(SafeList, IteratorOnErasedNodeStepsOnAndDelaysCleanup) {
	IntList list;
	int deletions = 0;
	intptr_t deleted_value = 0;
	for (intptr_t v = 1; v <= 4; v++) {
		list.insert(v);
	}
	{
		IntList::Iterator it = list.find(3);
		list.erase(3, [&](intptr_t p_value) {
			deletions++;
			deleted_value = p_value;
		});
		EXPECT_EQ(values(list), (std::vector<intptr_t> { 4, 2, 1 }));

		// Still standing on the erased node, the iterator reaches the rest.
		EXPECT_EQ(*it, 3);
		++it;
		ASSERT_FALSE(it.is_end());
		EXPECT_EQ(*it, 2);
		++it;
		EXPECT_EQ(*it, 1);

		EXPECT_FALSE(list.try_cleanup());
		EXPECT_FALSE(list.try_cleanup());
		EXPECT_EQ(deletions, 0);

		// A copy counts as well.
		IntList::Iterator copy = it;
		it = list.end();
		EXPECT_FALSE(list.try_cleanup());
	}
	EXPECT_TRUE(list.try_cleanup());
	EXPECT_EQ(deletions, 1);
	EXPECT_EQ(deleted_value, 3);
	// Nothing left to free: no second run.
	EXPECT_TRUE(list.try_cleanup());
	EXPECT_EQ(deletions, 1);
}

TEST(SafeList, ErasingTwiceDoesNothingTheSecondTime) {
	IntList list;
	int deletions = 0;
	list.insert(1);
	list.insert(2);
	{
		IntList::Iterator it = list.find(2);
		list.erase(it);
		list.erase(it); // Through the same iterator.
	}
	list.erase(2, [&](intptr_t) { deletions++; }); // By value: absent now.
	EXPECT_EQ(values(list), (std::vector<intptr_t> { 1 }));
	EXPECT_TRUE(list.try_cleanup());
	EXPECT_EQ(deletions, 0);
}

TEST(SafeList, ErasingAnErasedNodeLeavesAnEqualValueAlone) {
	IntList list;
	list.insert(7);
	list.insert(5);
	list.insert(7);
	{
		IntList::Iterator first_seven = list.find(7);
		list.erase(first_seven);
		EXPECT_EQ(values(list), (std::vector<intptr_t> { 5, 7 }));
		// The node is gone; the other 7 must stay.
		list.erase(first_seven);
		EXPECT_EQ(values(list), (std::vector<intptr_t> { 5, 7 }));
	}
	list.erase(7);
	EXPECT_EQ(values(list), (std::vector<intptr_t> { 5 }));
	EXPECT_TRUE(list.try_cleanup());
}

TEST(SafeList, ErasingThroughAnotherListsIteratorIsReported) {
	IntList a, b;
	a.insert(1);
	b.insert(1);
	ErrorCapture capture;
	a.erase(b.find(1));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(values(a), (std::vector<intptr_t> { 1 }));
	EXPECT_EQ(values(b), (std::vector<intptr_t> { 1 }));
}

TEST(SafeList, DeletionFunctionsRunOncePerNodeAtCleanup) {
	std::vector<intptr_t> deleted;
	{
		IntList list;
		for (intptr_t v = 1; v <= 6; v++) {
			list.insert(v);
		}
		for (intptr_t v : { 2, 5, 6 }) {
			list.erase(v, [&](intptr_t p_value) { deleted.push_back(p_value); });
		}
		list.erase(list.find(1)); // The default deletion function does nothing.
		EXPECT_TRUE(deleted.empty());
		EXPECT_TRUE(list.try_cleanup());
		std::sort(deleted.begin(), deleted.end());
		EXPECT_EQ(deleted, (std::vector<intptr_t> { 2, 5, 6 }));

		// The list is destroyed with a pending graveyard: its functions still run.
		list.erase(4, [&](intptr_t p_value) { deleted.push_back(p_value); });
	}
	EXPECT_EQ(deleted, (std::vector<intptr_t> { 2, 5, 6, 4 }));
}

TEST(SafeList, HoldsPointers) {
	int a = 1, b = 2;
	SafeList<int *> list;
	list.insert(&a);
	list.insert(&b);
	EXPECT_EQ(*list.find(&a), &a);
	list.erase(&b);
	EXPECT_EQ(*list.begin(), &a);
	EXPECT_TRUE(list.try_cleanup());
}

} // namespace test_safe_list
