#include "core/templates/list.h"

#include "container_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace test_list {

template <typename T>
std::vector<T> values_of(const List<T> &p_list) {
	std::vector<T> out;
	for (const typename List<T>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(E->get());
	}
	return out;
}

// Walks the chain both ways and checks it against the count, so a broken
// link cannot hide behind a correct forward walk.
template <typename T>
void expect_consistent(const List<T> &p_list) {
	std::vector<T> forward = values_of(p_list);
	std::vector<T> backward;
	for (const typename List<T>::Element *E = p_list.back(); E; E = E->prev()) {
		backward.push_back(E->get());
	}
	std::reverse(backward.begin(), backward.end());
	EXPECT_EQ(forward, backward);
	EXPECT_EQ(int(forward.size()), p_list.size());
	EXPECT_EQ(p_list.is_empty(), forward.empty());
	if (p_list.front()) {
		EXPECT_EQ(p_list.front()->prev(), nullptr);
		EXPECT_EQ(p_list.back()->next(), nullptr);
	}
}

using Tracked = HeapTracked<0>;
using ListReports = ReportsFixture;

TEST(List, BlockExistsOnlyWhileThereAreElements) {
	List<int> l;
	EXPECT_EQ(sizeof(l), sizeof(void *));
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	EXPECT_EQ(l.back(), nullptr);

	List<int>::Element *E = l.push_back(5);
	ASSERT_NE(E, nullptr);
	EXPECT_EQ(l.front(), E);
	EXPECT_EQ(l.back(), E);
	EXPECT_EQ(l.size(), 1);

	EXPECT_TRUE(l.erase(E));
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	EXPECT_EQ(l.back(), nullptr);
	// The block is gone: the list reads exactly like a new one.
	List<int> fresh;
	EXPECT_EQ(memcmp(&l, &fresh, sizeof(l)), 0);
}

TEST(List, PushAndPopAtBothEnds) {
	List<int> l;
	l.push_back(2);
	l.push_front(1);
	l.push_back(3);
	l.push_front(0);
	EXPECT_EQ(values_of(l), (std::vector<int> { 0, 1, 2, 3 }));
	expect_consistent(l);
	l.pop_front();
	l.pop_back();
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2 }));
	expect_consistent(l);
	l.pop_back();
	l.pop_back();
	EXPECT_EQ(l.size(), 0);

	// On an empty list they do nothing.
	l.pop_front();
	l.pop_back();
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
}

TEST_F(ListReports, EraseOfAnotherListsElementChangesNothing) {
	List<int> a = { 1, 2, 3 };
	List<int> b = { 4, 5 };
	List<int> empty;

	EXPECT_FALSE(a.erase(b.front()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_I->data != this\" is true. Returning: false");
	EXPECT_EQ(capture.reports().back().function, "erase");
	EXPECT_NE(capture.reports().back().file.find("core/templates/list.h"), std::string::npos);

	// A list without a block answers the same way.
	EXPECT_FALSE(empty.erase(a.back()));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_I->data != this\" is true. Returning: false");
	EXPECT_EQ(empty.size(), 0);

	EXPECT_FALSE(a.erase(nullptr));
	EXPECT_EQ(capture.last_error(), "Parameter \"p_I\" is null.");
	EXPECT_FALSE(empty.erase(nullptr));
	EXPECT_EQ(capture.last_error(), "Parameter \"p_I\" is null.");
	EXPECT_EQ(capture.count(), 4u);

	EXPECT_EQ(values_of(a), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(values_of(b), (std::vector<int> { 4, 5 }));
	expect_consistent(a);
	expect_consistent(b);
}

TEST_F(ListReports, MovingAnotherListsElementChangesNothing) {
	List<int> a = { 1, 2, 3 };
	List<int> b = { 4, 5 };
	List<int> empty;

	a.move_to_back(b.front());
	EXPECT_EQ(capture.last_error(), "Condition \"p_I->data != _data\" is true.");
	EXPECT_EQ(capture.reports().back().function, "move_to_back");
	a.move_to_front(b.back());
	EXPECT_EQ(capture.last_error(), "Condition \"p_I->data != _data\" is true.");
	EXPECT_EQ(capture.reports().back().function, "move_to_front");
	empty.move_to_front(a.back());
	EXPECT_EQ(capture.last_error(), "Condition \"p_I->data != _data\" is true.");
	a.move_to_back(nullptr);
	EXPECT_EQ(capture.last_error(), "Parameter \"p_I\" is null.");
	EXPECT_EQ(capture.count(), 4u);

	EXPECT_EQ(values_of(a), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(values_of(b), (std::vector<int> { 4, 5 }));
	EXPECT_EQ(empty.size(), 0);
	expect_consistent(a);
	expect_consistent(b);
}

TEST(List, MoveToEnds) {
	List<int> l = { 1, 2, 3, 4 };
	List<int>::Element *first = l.front();
	List<int>::Element *last = l.back();
	l.move_to_front(first); // Already there.
	l.move_to_back(last);
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2, 3, 4 }));

	l.move_to_back(first);
	EXPECT_EQ(values_of(l), (std::vector<int> { 2, 3, 4, 1 }));
	expect_consistent(l);
	l.move_to_front(first);
	EXPECT_EQ(values_of(l), (std::vector<int> { 1, 2, 3, 4 }));
	expect_consistent(l);
	l.move_to_front(last);
	EXPECT_EQ(values_of(l), (std::vector<int> { 4, 1, 2, 3 }));
	expect_consistent(l);
	l.move_to_back(first->next()); // A middle element.
	EXPECT_EQ(values_of(l), (std::vector<int> { 4, 1, 3, 2 }));
	expect_consistent(l);
	// Handles stay valid through the moves.
	EXPECT_EQ(first->get(), 1);
	EXPECT_EQ(last->get(), 4);
}

TEST(List, CopyAndMoveAssignment) {
	Tracked::live = 0;
	{
		List<Tracked> a;
		for (int i = 1; i <= 3; i++) {
			a.push_back(Tracked(i));
		}
		List<Tracked> b;
		b.push_back(Tracked(9));
		b = a;
		EXPECT_EQ(Tracked::live, 6);
		ASSERT_EQ(b.size(), 3);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(*b.get(i).value, i + 1);
		}
		EXPECT_NE(b.front(), a.front()); // New elements.

		b = b; // Self-assignment keeps the values.
		EXPECT_EQ(b.size(), 3);
		EXPECT_EQ(Tracked::live, 6);

		List<Tracked> c;
		c.push_back(Tracked(7));
		List<Tracked>::Element *taken = a.front();
		c = std::move(a);
		EXPECT_EQ(Tracked::live, 6); // c's old element went.
		EXPECT_EQ(a.size(), 0);
		EXPECT_EQ(a.front(), nullptr);
		EXPECT_EQ(c.front(), taken); // The very same elements.
		c = std::move(c);
		EXPECT_EQ(c.size(), 3);

		// Elements taken over by move can still be erased by their new list.
		EXPECT_TRUE(c.erase(taken));
		EXPECT_EQ(Tracked::live, 5);

		List<Tracked> d(b);
		List<Tracked> e(std::move(d));
		EXPECT_EQ(d.size(), 0);
		EXPECT_EQ(e.size(), 3);
		EXPECT_EQ(Tracked::live, 8);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(List, ClearFreesEverything) {
	Tracked::live = 0;
	List<Tracked> l;
	for (int i = 0; i < 10; i++) {
		l.push_back(Tracked(i));
	}
	l.clear();
	EXPECT_EQ(Tracked::live, 0);
	EXPECT_EQ(l.size(), 0);
	l.push_back(Tracked(1)); // Usable again afterwards.
	EXPECT_EQ(l.size(), 1);
}

TEST(List, GetByIndex) {
	List<int> l = { 10, 20, 30 };
	EXPECT_EQ(l.get(0), 10);
	EXPECT_EQ(l.get(2), 30);
	l.get(1) = 25;
	const List<int> &c = l;
	EXPECT_EQ(c.get(1), 25);
}

TEST(ListDeathTest, BadIndexIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	List<int> l = { 1, 2 };
	EXPECT_DEATH(l.get(2) = 0, "FATAL: Index p_index = 2 is out of bounds \\(size\\(\\) = 2\\)\\.");
	const List<int> &c = l;
	EXPECT_DEATH((void)c.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 2\\)\\.");
	List<int> empty;
	EXPECT_DEATH((void)empty.get(0), "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)\\.");
}

TEST_F(ListReports, InsertBeforeAndAfter) {
	List<int> l = { 1, 3 };
	List<int>::Element *one = l.front();
	List<int>::Element *three = l.back();
	l.insert_after(one, 2);
	l.insert_after(three, 4); // After the last: becomes last.
	l.insert_before(one, 0); // Before the first: becomes first.
	EXPECT_EQ(values_of(l), (std::vector<int> { 0, 1, 2, 3, 4 }));
	expect_consistent(l);
	EXPECT_TRUE(capture.empty());

	List<int> other = { 8 };
	EXPECT_EQ(l.insert_after(other.front(), 5), nullptr);
	EXPECT_EQ(capture.last_error(), "Condition \"p_element->data != _data\" is true. Returning: nullptr");
	EXPECT_EQ(l.insert_before(nullptr, 5), nullptr);
	EXPECT_EQ(capture.last_error(), "Parameter \"p_element\" is null.");
	EXPECT_EQ(l.size(), 5);
	EXPECT_EQ(other.size(), 1);
}

TEST(List, FindReverseAndIterate) {
	List<int> l = { 1, 2, 3, 2 };
	EXPECT_EQ(l.find(2), l.front()->next());
	EXPECT_EQ(l.find(7), nullptr);
	l.reverse();
	EXPECT_EQ(values_of(l), (std::vector<int> { 2, 3, 2, 1 }));
	expect_consistent(l);
	std::vector<int> seen;
	for (int &v : l) {
		v *= 10;
		seen.push_back(v);
	}
	EXPECT_EQ(seen, (std::vector<int> { 20, 30, 20, 10 }));
	List<int> empty;
	empty.reverse();
	EXPECT_EQ(empty.size(), 0);
}

struct Record {
	int key;
	int tag;
	bool operator==(const Record &p_other) const { return key == p_other.key && tag == p_other.tag; }
};
struct ByKeyMod {
	int modulus = 1000;
	ByKeyMod() {}
	explicit ByKeyMod(int p_modulus) :
			modulus(p_modulus) {}
	bool operator()(const Record &a, const Record &b) const { return a.key % modulus < b.key % modulus; }
};

TEST(List, SortMatchesStd) {
	TestRandom rng(31);
	for (int n : { 0, 1, 2, 16, 17, 40, 500, 3000 }) {
		List<int> l;
		std::list<int> ref;
		for (int i = 0; i < n; i++) {
			const int x = int(rng.bits() % 64);
			l.push_back(x);
			ref.push_back(x);
		}
		l.sort();
		ref.sort();
		ASSERT_EQ(values_of(l), std::vector<int>(ref.begin(), ref.end())) << n;
		expect_consistent(l);
	}

	// A custom comparator built from an argument. The sort is not stable, so
	// the keys must come in the order of a stable sort and every record stay.
	List<Record> records;
	std::vector<Record> ref;
	for (int i = 0; i < 400; i++) {
		const Record r = { int(rng.bits() % 1000), i };
		records.push_back(r);
		ref.push_back(r);
	}
	records.sort_custom<ByKeyMod>(7);
	std::stable_sort(ref.begin(), ref.end(), ByKeyMod(7));
	std::vector<Record> got = values_of(records);
	ASSERT_EQ(got.size(), ref.size());
	for (size_t i = 0; i < got.size(); i++) {
		ASSERT_EQ(got[i].key % 7, ref[i].key % 7) << i;
	}
	auto by_tag = [](const Record &a, const Record &b) { return a.tag < b.tag; };
	std::sort(got.begin(), got.end(), by_tag);
	std::sort(ref.begin(), ref.end(), by_tag);
	EXPECT_EQ(got, ref);
	expect_consistent(records);
}

// Random operations applied to a List and a std::list in step, with element
// handles kept on both sides.
TEST(List, MatchesStdListUnderRandomOperations) {
	TestRandom rng(777);
	Tracked::live = 0;
	for (int round = 0; round < 20; round++) {
		List<Tracked> l;
		std::list<int> ref;
		// Handles in the same order as the reference.
		std::vector<List<Tracked>::Element *> handles;
		auto pick = [&](size_t p_count) { return size_t(rng.bits() % p_count); };
		for (int step = 0; step < 300; step++) {
			const int op = int(rng.bits() % 11);
			const int value = int(rng.bits() % 50);
			switch (op) {
				case 0:
				case 1:
					handles.push_back(l.push_back(Tracked(value)));
					ref.push_back(value);
					break;
				case 2:
					handles.insert(handles.begin(), l.push_front(Tracked(value)));
					ref.push_front(value);
					break;
				case 3:
					if (!ref.empty()) {
						const size_t i = pick(ref.size());
						ASSERT_TRUE(l.erase(handles[i]));
						handles.erase(handles.begin() + i);
						ref.erase(std::next(ref.begin(), i));
					}
					break;
				case 4:
					if (!ref.empty()) {
						const size_t i = pick(ref.size());
						l.move_to_front(handles[i]);
						List<Tracked>::Element *h = handles[i];
						handles.erase(handles.begin() + i);
						handles.insert(handles.begin(), h);
						auto it = std::next(ref.begin(), i);
						ref.splice(ref.begin(), ref, it);
					}
					break;
				case 5:
					if (!ref.empty()) {
						const size_t i = pick(ref.size());
						l.move_to_back(handles[i]);
						List<Tracked>::Element *h = handles[i];
						handles.erase(handles.begin() + i);
						handles.push_back(h);
						auto it = std::next(ref.begin(), i);
						ref.splice(ref.end(), ref, it);
					}
					break;
				case 6:
					if (!ref.empty()) {
						const size_t i = pick(ref.size());
						handles.insert(handles.begin() + i + 1, l.insert_after(handles[i], Tracked(value)));
						ref.insert(std::next(ref.begin(), i + 1), value);
					}
					break;
				case 7:
					if (!ref.empty()) {
						const size_t i = pick(ref.size());
						handles.insert(handles.begin() + i, l.insert_before(handles[i], Tracked(value)));
						ref.insert(std::next(ref.begin(), i), value);
					}
					break;
				case 8:
					if (!ref.empty()) {
						if (rng.bits() % 2) {
							l.pop_front();
							handles.erase(handles.begin());
							ref.pop_front();
						} else {
							l.pop_back();
							handles.pop_back();
							ref.pop_back();
						}
					}
					break;
				case 9:
					l.reverse();
					std::reverse(handles.begin(), handles.end());
					ref.reverse();
					break;
				case 10: {
					l.sort();
					ref.sort();
					// Handles follow their values to the new places.
					std::vector<List<Tracked>::Element *> sorted;
					for (List<Tracked>::Element *E = l.front(); E; E = E->next()) {
						sorted.push_back(E);
					}
					std::vector<List<Tracked>::Element *> a = sorted, b = handles;
					std::sort(a.begin(), a.end());
					std::sort(b.begin(), b.end());
					ASSERT_EQ(a, b);
					handles = sorted;
				} break;
			}
			ASSERT_EQ(l.size(), int(ref.size()));
			auto it = ref.begin();
			size_t i = 0;
			for (const List<Tracked>::Element *E = l.front(); E; E = E->next(), ++it, ++i) {
				ASSERT_EQ(*E->get().value, *it) << "round " << round << " step " << step;
				ASSERT_EQ(E, handles[i]);
			}
			ASSERT_EQ(Tracked::live, int(ref.size()));
		}
		if (round % 2) {
			l.clear();
			EXPECT_EQ(l.size(), 0);
		}
	}
	EXPECT_EQ(Tracked::live, 0);
}

} // namespace test_list
