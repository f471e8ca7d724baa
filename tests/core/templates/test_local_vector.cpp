#include "core/templates/local_vector.h"

#include "container_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace test_local_vector {

// A default-built one holds -1, so that missed construction shows up.
using Tracked = HeapTracked<-1>;

// Not trivially constructible: a new slot must hold the default value.
struct Identity {
	float m[4] = { 1, 0, 0, 1 };
};

// Trivially constructible and destructible.
struct Plain {
	int a;
	int b;
};

template <typename V>
std::vector<int> values_of(const V &p_vec) {
	std::vector<int> out;
	for (uint32_t i = 0; i < p_vec.size(); i++) {
		out.push_back(int(p_vec[i]));
	}
	return out;
}

std::vector<int> tracked_values(const LocalVector<Tracked> &p_vec) {
	std::vector<int> out;
	for (const Tracked &t : p_vec) {
		out.push_back(t.get());
	}
	return out;
}

using LocalVectorReports = ReportsFixture;

TEST(LocalVector, EmptyHasNoStorage) {
	LocalVector<int> v;
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_TRUE(v.is_empty());
	EXPECT_EQ(sizeof(v), sizeof(uint32_t) * 2 + sizeof(void *));
}

TEST(LocalVector, DefaultGrowthSequence) {
	LocalVector<int> v;
	std::vector<uint32_t> capacities;
	for (int i = 0; i < 10; i++) {
		v.push_back(i);
		if (capacities.empty() || capacities.back() != v.get_capacity()) {
			capacities.push_back(v.get_capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint32_t> { 2, 3, 5, 8, 12 }));

	for (int i = 10; i < 62; i++) {
		v.push_back(i);
	}
	EXPECT_EQ(v.get_capacity(), 62u);
	v.push_back(62);
	EXPECT_EQ(v.get_capacity(), 93u);
}

TEST(LocalVector, ReserveRules) {
	LocalVector<int> v;
	v.reserve(1);
	EXPECT_EQ(v.get_capacity(), 2u);
	EXPECT_NE(v.ptr(), nullptr);
	EXPECT_EQ(v.size(), 0u);

	// Asking for more than half again takes exactly what was asked.
	v.reserve(100);
	EXPECT_EQ(v.get_capacity(), 100u);
	v.reserve(101);
	EXPECT_EQ(v.get_capacity(), 150u);

	// Never shrinks.
	v.reserve(3);
	EXPECT_EQ(v.get_capacity(), 150u);
}

TEST_F(LocalVectorReports, ReserveBelowCountChangesNothing) {
	LocalVector<int> v = { 1, 2, 3, 4, 5 };
	const uint32_t capacity = v.get_capacity();
	v.reserve(2);
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 2, 3, 4, 5 }));
	EXPECT_TRUE(capture.empty());
}

TEST(LocalVector, TightFlavourGrowsToTheSizeAsked) {
	TightLocalVector<int> t;
	t.resize_initialized(7);
	EXPECT_EQ(t.get_capacity(), 7u);
	t.push_back(1);
	EXPECT_EQ(t.get_capacity(), 8u);
	t.push_back(2);
	EXPECT_EQ(t.get_capacity(), 9u);
	t.reserve(1);
	EXPECT_EQ(t.get_capacity(), 9u);
}

TEST(LocalVector, ResizeFillsNewSlotsByKind) {
	// Trivially constructible: zero bytes.
	LocalVector<Plain> plain;
	plain.resize_initialized(3);
	for (const Plain &p : plain) {
		EXPECT_EQ(p.a, 0);
		EXPECT_EQ(p.b, 0);
	}

	// Not trivially constructible: default-constructed by both forms.
	LocalVector<Identity> ids;
	ids.resize_uninitialized(2);
	ids.resize_initialized(4);
	for (const Identity &id : ids) {
		EXPECT_EQ(id.m[0], 1.0f);
		EXPECT_EQ(id.m[1], 0.0f);
		EXPECT_EQ(id.m[3], 1.0f);
	}

	// Shrinking keeps the storage; growing back re-zeroes.
	LocalVector<int> ints = { 5, 6, 7, 8 };
	const uint32_t capacity = ints.get_capacity();
	ints.resize_initialized(1);
	EXPECT_EQ(ints.get_capacity(), capacity);
	ints.resize_initialized(4);
	EXPECT_EQ(values_of(ints), (std::vector<int> { 5, 0, 0, 0 }));
}

TEST(LocalVector, ElementsAreConstructedAndDestroyedExactly) {
	Tracked::live = 0;
	{
		LocalVector<Tracked> v;
		v.resize_initialized(5);
		EXPECT_EQ(Tracked::live, 5);
		EXPECT_EQ(v[4].get(), -1);

		v.resize_initialized(2); // Dropped slots are destroyed.
		EXPECT_EQ(Tracked::live, 2);

		for (int i = 0; i < 20; i++) {
			v.push_back(Tracked(i)); // Grows across several relocations.
		}
		EXPECT_EQ(Tracked::live, 22);
		v.remove_at(0);
		v.remove_at_unordered(0);
		EXPECT_EQ(Tracked::live, 20);
		v.insert(3, Tracked(100));
		EXPECT_EQ(Tracked::live, 21);
		v.erase_multiple_unordered(Tracked(100));
		EXPECT_EQ(Tracked::live, 20);

		LocalVector<Tracked> copy = v;
		EXPECT_EQ(Tracked::live, 40);
		LocalVector<Tracked> moved = std::move(copy);
		EXPECT_EQ(Tracked::live, 40);
		EXPECT_EQ(copy.size(), 0u);
		EXPECT_EQ(copy.ptr(), nullptr);
		copy = moved;
		EXPECT_EQ(Tracked::live, 60);
		copy = std::move(moved); // The old elements of copy go.
		EXPECT_EQ(Tracked::live, 40);
		copy.clear();
		EXPECT_EQ(Tracked::live, 20);
		EXPECT_GT(copy.get_capacity(), 0u);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(LocalVector, PushBackOfOwnElement) {
	// The argument refers into the storage that the push relocates.
	LocalVector<Tracked> v;
	v.push_back(Tracked(1));
	v.push_back(Tracked(2));
	ASSERT_EQ(v.size(), v.get_capacity());
	v.push_back(v[0]);
	v.insert(1, v[2]);
	EXPECT_EQ(tracked_values(v), (std::vector<int> { 1, 1, 2, 1 }));
}

TEST(LocalVector, InsertPositions) {
	LocalVector<int> v = { 1, 2, 3 };
	v.insert(3, 4); // At count: at the end.
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 2, 3, 4 }));
	v.insert(0, 0);
	v.insert(2, 9);
	EXPECT_EQ(values_of(v), (std::vector<int> { 0, 1, 9, 2, 3, 4 }));
}

TEST_F(LocalVectorReports, InsertPastTheEndReports) {
	LocalVector<int> v = { 1, 2, 3 };
	v.insert(4, 7);
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 2, 3 }));
	ASSERT_EQ(capture.count(), 1u);
	const ErrorCapture::Report &r = capture.reports()[0];
	EXPECT_EQ(r.error, "Index p_pos = 4 is out of bounds (count + 1 = 4).");
	EXPECT_EQ(r.function, "insert");
	EXPECT_NE(r.file.find("core/templates/local_vector.h"), std::string::npos) << r.file;
	EXPECT_EQ(r.kind, REPORT_ERROR);
}

TEST_F(LocalVectorReports, RemoveOutOfRangeReports) {
	LocalVector<int> v = { 1, 2, 3 };
	v.remove_at(3);
	EXPECT_EQ(capture.last_error(), "Index p_index = 3 is out of bounds (count = 3).");
	EXPECT_EQ(capture.reports().back().function, "remove_at");
	v.remove_at_unordered(7);
	EXPECT_EQ(capture.last_error(), "Index p_index = 7 is out of bounds (count = 3).");
	EXPECT_EQ(capture.reports().back().function, "remove_at_unordered");
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(LocalVector, Removal) {
	LocalVector<int> v = { 1, 2, 3, 4 };
	v.remove_at_unordered(3); // The last one: only the count drops.
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 2, 3 }));
	v.remove_at_unordered(0); // The first one: the last takes its place.
	EXPECT_EQ(values_of(v), (std::vector<int> { 3, 2 }));
	v = { 1, 2, 3, 4 };
	v.remove_at(1);
	EXPECT_EQ(values_of(v), (std::vector<int> { 1, 3, 4 }));
}

TEST(LocalVector, EraseByValue) {
	const int a = 7, b = 3;
	LocalVector<int> v = { a, b, a, a };
	v.erase_multiple_unordered(a);
	EXPECT_EQ(values_of(v), (std::vector<int> { b }));

	// The value given may live in the vector itself.
	LocalVector<Tracked> t;
	for (int x : { 5, 1, 5, 5, 2 }) {
		t.push_back(Tracked(x));
	}
	t.erase_multiple_unordered(t[0]);
	std::vector<int> left = tracked_values(t);
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (std::vector<int> { 1, 2 }));

	LocalVector<int> u = { 1, 2, 1 };
	EXPECT_TRUE(u.erase_unordered(1));
	EXPECT_EQ(values_of(u), (std::vector<int> { 1, 2 }));
	EXPECT_FALSE(u.erase_unordered(9));
	EXPECT_EQ(values_of(u), (std::vector<int> { 1, 2 }));
}

TEST(LocalVector, Find) {
	LocalVector<int> v = { 4, 5, 4, 6 };
	struct Case {
		int value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ 4, 0, 0 },
		{ 4, 1, 2 },
		{ 4, 3, -1 },
		{ 6, -1, 3 }, // -1: only the last element.
		{ 4, -1, -1 },
		{ 4, -2, 2 },
		{ 4, -4, 0 },
		{ 4, -5, -1 }, // Before the start.
		{ 6, 4, -1 }, // At count.
		{ 6, 100, -1 },
		{ 9, 0, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.find(c.value, c.from), c.expected) << c.value << " from " << c.from;
	}
	EXPECT_TRUE(v.has(6));
	EXPECT_FALSE(v.has(7));
	EXPECT_EQ(LocalVector<int>().find(0, 0), -1);
}

TEST(LocalVector, SmallMembers) {
	LocalVector<int> v = { 1, 2, 3 };
	v.reverse();
	EXPECT_EQ(values_of(v), (std::vector<int> { 3, 2, 1 }));
	LocalVector<int> w = { 4, 5 };
	v.append_array(w);
	EXPECT_EQ(values_of(v), (std::vector<int> { 3, 2, 1, 4, 5 }));
	v.append_array(v);
	EXPECT_EQ(values_of(v), (std::vector<int> { 3, 2, 1, 4, 5, 3, 2, 1, 4, 5 }));
	v = v; // Self-assignment keeps everything.
	EXPECT_EQ(v.size(), 10u);
	v[0] = 42;
	EXPECT_EQ(v.ptr()[0], 42);
}

// Orders records by key, descending when built with true.
struct Record {
	int key;
	int tag;
};
struct ByKey {
	bool descending = false;
	ByKey() {}
	explicit ByKey(bool p_descending) :
			descending(p_descending) {}
	bool operator()(const Record &a, const Record &b) const { return descending ? a.key > b.key : a.key < b.key; }
};

TEST(LocalVector, SortMatchesStdSort) {
	TestRandom rng(99);
	// Sizes around the insertion-sort threshold, and inputs that are sorted,
	// reversed, constant or full of duplicates.
	for (uint32_t n : { 0u, 1u, 2u, 15u, 16u, 17u, 33u, 100u, 1000u, 5000u }) {
		for (int shape = 0; shape < 5; shape++) {
			std::vector<int> ref(n);
			for (uint32_t i = 0; i < n; i++) {
				switch (shape) {
					case 0:
						ref[i] = int(rng.bits());
						break;
					case 1:
						ref[i] = int(i);
						break;
					case 2:
						ref[i] = int(n - i);
						break;
					case 3:
						ref[i] = 7;
						break;
					case 4:
						ref[i] = int(rng.bits() % 5) - 2;
						break;
				}
			}
			LocalVector<int> v;
			for (int x : ref) {
				v.push_back(x);
			}
			v.sort();
			std::sort(ref.begin(), ref.end());
			ASSERT_EQ(values_of(v), ref) << "n " << n << " shape " << shape;
		}
	}
}

TEST(LocalVector, SortCustomWithComparatorArguments) {
	TestRandom rng(5);
	LocalVector<Record> v;
	std::vector<Record> ref;
	for (int i = 0; i < 300; i++) {
		const Record r = { int(rng.bits() % 20), i };
		v.push_back(r);
		ref.push_back(r);
	}
	v.sort_custom<ByKey>(true);
	std::stable_sort(ref.begin(), ref.end(), ByKey(true));
	// Not stable: the keys must match in order, and each key keep its records.
	std::vector<std::pair<int, int>> got, want;
	for (uint32_t i = 0; i < v.size(); i++) {
		ASSERT_EQ(v[i].key, ref[i].key) << i;
		got.push_back({ v[i].key, v[i].tag });
		want.push_back({ ref[i].key, ref[i].tag });
	}
	std::sort(got.begin(), got.end());
	std::sort(want.begin(), want.end());
	EXPECT_EQ(got, want);

	v.sort_custom<ByKey>();
	for (uint32_t i = 1; i < v.size(); i++) {
		ASSERT_LE(v[i - 1].key, v[i].key);
	}
}

TEST(LocalVector, ConversionToVector) {
	LocalVector<int> v = { 3, 1, 2 };
	Vector<int> copy = v;
	ASSERT_EQ(copy.size(), 3);
	EXPECT_EQ(copy[0], 3);
	EXPECT_EQ(copy[2], 2);
	v[0] = 9; // The copy is independent.
	EXPECT_EQ(copy[0], 3);
	EXPECT_TRUE(Vector<int>(LocalVector<int>()).is_empty());

	Tracked::live = 0;
	{
		LocalVector<Tracked> t;
		t.push_back(Tracked(4));
		t.push_back(Tracked(5));
		Vector<Tracked> tv = t;
		ASSERT_EQ(tv.size(), 2);
		EXPECT_EQ(tv[1].get(), 5);
		EXPECT_EQ(Tracked::live, 4);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(LocalVectorDeathTest, BadIndexIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	LocalVector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");
	const LocalVector<int> &c = v;
	EXPECT_DEATH((void)c[5], "FATAL: Index p_index = 5 is out of bounds \\(count = 3\\)\\.");
}

// Random operations applied to a LocalVector and a std::vector in step.
TEST(LocalVector, MatchesStdVectorUnderRandomOperations) {
	TestRandom rng(12345);
	for (int round = 0; round < 20; round++) {
		LocalVector<Tracked> v;
		std::vector<int> ref;
		for (int step = 0; step < 400; step++) {
			const int op = int(rng.bits() % 10);
			const int value = int(rng.bits() % 8);
			switch (op) {
				case 0:
				case 1:
					v.push_back(Tracked(value));
					ref.push_back(value);
					break;
				case 2: {
					const uint32_t pos = uint32_t(rng.bits() % (ref.size() + 1));
					v.insert(pos, Tracked(value));
					ref.insert(ref.begin() + pos, value);
				} break;
				case 3:
					if (!ref.empty()) {
						const uint32_t pos = uint32_t(rng.bits() % ref.size());
						v.remove_at(pos);
						ref.erase(ref.begin() + pos);
					}
					break;
				case 4:
					if (!ref.empty()) {
						const uint32_t pos = uint32_t(rng.bits() % ref.size());
						v.remove_at_unordered(pos);
						ref[pos] = ref.back();
						ref.pop_back();
					}
					break;
				case 5: {
					const uint32_t n = uint32_t(rng.bits() % 24);
					v.resize_initialized(n);
					ref.resize(n, -1);
				} break;
				case 6: {
					// The unordered erase keeps the others as a multiset.
					v.erase_multiple_unordered(Tracked(value));
					ref.erase(std::remove(ref.begin(), ref.end(), value), ref.end());
					std::vector<int> got = tracked_values(v);
					std::vector<int> want = ref;
					std::sort(got.begin(), got.end());
					std::sort(want.begin(), want.end());
					ASSERT_EQ(got, want);
					ref = tracked_values(v);
				} break;
				case 7: {
					const int64_t from = int64_t(rng.bits() % 30) - 15;
					int64_t expected = -1;
					const int64_t start = from < 0 ? from + int64_t(ref.size()) : from;
					if (start >= 0) {
						for (int64_t i = start; i < int64_t(ref.size()); i++) {
							if (ref[i] == value) {
								expected = i;
								break;
							}
						}
					}
					ASSERT_EQ(v.find(Tracked(value), from), expected);
				} break;
				case 8:
					v.reverse();
					std::reverse(ref.begin(), ref.end());
					break;
				case 9:
					v.sort();
					std::sort(ref.begin(), ref.end());
					break;
			}
			ASSERT_EQ(tracked_values(v), ref) << "round " << round << " step " << step << " op " << op;
			ASSERT_LE(v.size(), v.get_capacity());
			ASSERT_EQ(Tracked::live, int(ref.size()));
		}
	}
}

} // namespace test_local_vector
