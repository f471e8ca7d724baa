#include "core/templates/self_list.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_self_list {

struct Item {
	int key = 0;
	int tag = 0; // Tells equal keys apart.
	SelfList<Item> link;

	explicit Item(int p_key, int p_tag = 0) :
			key(p_key), tag(p_tag), link(this) {}
};

struct KeyLess {
	bool operator()(const Item &a, const Item &b) const { return a.key < b.key; }
};

using ItemList = SelfList<Item>::List;

// Walks the list both ways and checks that the links agree.
std::vector<Item *> contents(ItemList &p_list) {
	std::vector<Item *> forward;
	SelfList<Item> *prev = nullptr;
	for (SelfList<Item> *e = p_list.first(); e; e = e->next()) {
		EXPECT_EQ(e->prev(), prev);
		EXPECT_TRUE(e->in_list());
		forward.push_back(e->self());
		prev = e;
	}
	std::vector<Item *> backward;
	for (SelfList<Item> *e = prev; e; e = e->prev()) {
		backward.insert(backward.begin(), e->self());
	}
	EXPECT_EQ(forward, backward);
	return forward;
}

std::vector<int> keys(ItemList &p_list) {
	std::vector<int> out;
	for (Item *item : contents(p_list)) {
		out.push_back(item->key);
	}
	return out;
}

TEST(SelfList, AddPutsFirstAndAddLastPutsLast) {
	Item a(1), b(2), c(3), d(4);
	ItemList list;
	list.add(&b.link);
	list.add(&a.link);
	list.add_last(&c.link);
	list.add_last(&d.link);
	EXPECT_EQ(keys(list), (std::vector<int> { 1, 2, 3, 4 }));
	EXPECT_EQ(list.first()->self(), &a);
}

TEST(SelfList, RemoveAtEitherEndAndInTheMiddle) {
	Item a(1), b(2), c(3), d(4);
	ItemList list;
	for (Item *item : { &a, &b, &c, &d }) {
		list.add_last(&item->link);
	}
	list.remove(&b.link);
	EXPECT_EQ(keys(list), (std::vector<int> { 1, 3, 4 }));
	list.remove(&a.link);
	EXPECT_EQ(keys(list), (std::vector<int> { 3, 4 }));
	list.remove(&d.link);
	EXPECT_EQ(keys(list), (std::vector<int> { 3 }));
	list.remove(&c.link);
	EXPECT_TRUE(list.is_empty());
	for (Item *item : { &a, &b, &c, &d }) {
		EXPECT_FALSE(item->link.in_list());
		EXPECT_EQ(item->link.next(), nullptr);
		EXPECT_EQ(item->link.prev(), nullptr);
	}
	// A removed element can be listed again.
	list.add(&c.link);
	EXPECT_EQ(keys(list), (std::vector<int> { 3 }));
}

TEST(SelfList, AddingAListedElementIsReportedAndIgnored) {
	Item a(1), b(2);
	ItemList first, second;
	first.add(&a.link);
	first.add(&b.link);

	ErrorCapture capture;
	second.add(&a.link);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_elem->_root\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "add");
	EXPECT_EQ(capture.reports()[0].file, "core/templates/self_list.h");

	second.add_last(&a.link);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_elem->_root\" is true.");
	EXPECT_EQ(capture.reports()[1].function, "add_last");

	// The same list refuses it too.
	first.add_last(&b.link);
	EXPECT_EQ(capture.count(), 3u);

	EXPECT_EQ(keys(first), (std::vector<int> { 2, 1 }));
	EXPECT_TRUE(second.is_empty());
}

TEST(SelfList, RemovingThroughAnotherListIsReportedAndIgnored) {
	Item a(1), b(2), c(3);
	ItemList first, second;
	first.add_last(&a.link);
	first.add_last(&b.link);
	second.add_last(&c.link);

	ErrorCapture capture;
	second.remove(&a.link);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_elem->_root != this\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "remove");

	Item unlisted(4);
	first.remove(&unlisted.link);
	EXPECT_EQ(capture.count(), 2u);

	EXPECT_EQ(keys(first), (std::vector<int> { 1, 2 }));
	EXPECT_EQ(keys(second), (std::vector<int> { 3 }));
}

TEST(SelfList, ClearUnlinksEveryElement) {
	std::vector<std::unique_ptr<Item>> items;
	ItemList list;
	for (int i = 0; i < 5; i++) {
		items.push_back(std::make_unique<Item>(i));
		list.add(&items.back()->link);
	}
	list.clear();
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(list.first(), nullptr);
	for (const auto &item : items) {
		EXPECT_FALSE(item->link.in_list());
	}
}

TEST(SelfList, ElementLeavesItsListWhenDestroyed) {
	Item a(1), c(3);
	ItemList list;
	list.add_last(&a.link);
	{
		Item b(2);
		list.add_last(&b.link);
		list.add_last(&c.link);
		EXPECT_EQ(keys(list), (std::vector<int> { 1, 2, 3 }));
	}
	EXPECT_EQ(keys(list), (std::vector<int> { 1, 3 }));
}

TEST(SelfList, ListDestroyedFirstLeavesElementsUnlisted) {
	Item a(1), b(2);
	{
		ItemList list;
		list.add(&a.link);
		list.add(&b.link);
	}
	EXPECT_FALSE(a.link.in_list());
	EXPECT_FALSE(b.link.in_list());
	// Their destruction must not touch the gone list (checked by ASan).
}

TEST(SelfList, SortCustomCases) {
	struct Case {
		std::vector<int> in;
		std::vector<int> out;
	};
	const Case cases[] = {
		{ {}, {} },
		{ { 7 }, { 7 } },
		{ { 1, 2, 3 }, { 1, 2, 3 } },
		{ { 3, 1, 2 }, { 1, 2, 3 } },
		{ { 2, 1 }, { 1, 2 } },
		{ { 1, 2, 5, 4, 3 }, { 1, 2, 3, 4, 5 } },
		{ { 5, 4, 3, 2, 1, 0 }, { 0, 1, 2, 3, 4, 5 } },
		{ { 1, 3, 2, 8, 7, 7, 0, 9 }, { 0, 1, 2, 3, 7, 7, 8, 9 } },
	};
	for (const Case &c : cases) {
		std::vector<std::unique_ptr<Item>> items;
		ItemList list;
		for (int k : c.in) {
			items.push_back(std::make_unique<Item>(k));
			list.add_last(&items.back()->link);
		}
		list.sort_custom<KeyLess>();
		EXPECT_EQ(keys(list), c.out);
	}
}

TEST(SelfList, SortOfSortedListKeepsEveryElementInPlace) {
	Item a(1), b(1), c(2), d(3);
	ItemList list;
	for (Item *item : { &a, &b, &c, &d }) {
		list.add_last(&item->link);
	}
	list.sort_custom(KeyLess());
	EXPECT_EQ(contents(list), (std::vector<Item *> { &a, &b, &c, &d }));
}

TEST(SelfList, SortIsStable) {
	// Equal keys in the sorted prefix and in the rest, in many mixes.
	const int key_seq[] = { 2, 5, 1, 2, 5, 1, 2, 0, 5, 1, 2, 2, 0, 3, 1, 4, 4, 2, 0, 1, 3, 5, 5, 0 };
	std::vector<std::unique_ptr<Item>> items;
	ItemList list;
	int tag = 0;
	for (int k : key_seq) {
		items.push_back(std::make_unique<Item>(k, tag++));
		list.add_last(&items.back()->link);
	}
	list.sort_custom<KeyLess>();
	std::vector<Item *> sorted = contents(list);
	ASSERT_EQ(sorted.size(), items.size());
	for (size_t i = 1; i < sorted.size(); i++) {
		ASSERT_LE(sorted[i - 1]->key, sorted[i]->key);
		if (sorted[i - 1]->key == sorted[i]->key) {
			EXPECT_LT(sorted[i - 1]->tag, sorted[i]->tag);
		}
	}
	EXPECT_EQ(list.first()->self(), sorted.front());
	// The ends were updated: appending goes after the largest element.
	Item tail(99);
	list.add_last(&tail.link);
	std::vector<Item *> after = contents(list);
	ASSERT_EQ(after.size(), items.size() + 1);
	EXPECT_EQ(after.back(), &tail);
	EXPECT_EQ(after[after.size() - 2], sorted.back());
}

} // namespace test_self_list
