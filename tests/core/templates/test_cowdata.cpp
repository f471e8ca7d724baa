#include "core/templates/cowdata.h"

#include "container_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_local_cowdata {

// Header words of a live buffer, read from memory in front of element 0.
template <typename T>
uint64_t header_word(const CowData<T> &p_data, int p_word) {
	const uint8_t *block = reinterpret_cast<const uint8_t *>(p_data.ptr()) - CowData<T>::DATA_OFFSET;
	uint64_t value;
	memcpy(&value, block + p_word * sizeof(uint64_t), sizeof(value));
	return value;
}
template <typename T>
uint64_t refcount(const CowData<T> &p_data) {
	return header_word(p_data, 0);
}

// Also logs the values it destroys, in order.
struct Tracked : HeapTracked<-1> {
	static inline std::vector<int> destroyed;

	using HeapTracked<-1>::HeapTracked;
	~Tracked() { destroyed.push_back(*value); }
};

std::vector<int> values(const CowData<Tracked> &p_data) {
	std::vector<int> out;
	for (int64_t i = 0; i < p_data.size(); i++) {
		out.push_back(p_data.get(i).get());
	}
	return out;
}

std::vector<int64_t> values(const CowData<int64_t> &p_data) {
	return std::vector<int64_t>(p_data.ptr(), p_data.ptr() + p_data.size());
}

using CowDataReports = ReportsFixture;

} // namespace test_local_cowdata

using test_local_cowdata::CowDataReports;
using test_local_cowdata::refcount;
using test_local_cowdata::Tracked;

TEST(CowData, EmptyHasNoBuffer) {
	CowData<int> data;
	EXPECT_EQ(data.ptr(), nullptr);
	EXPECT_EQ(data.size(), 0);
	EXPECT_TRUE(data.is_empty());
	EXPECT_EQ(data._get_capacity(), 0u);
	EXPECT_EQ(data.resize(0), OK);
	EXPECT_EQ(data.ptr(), nullptr);
	EXPECT_EQ(data.ptrw(), nullptr);
	EXPECT_EQ(data.reserve(0), OK);
	EXPECT_EQ(data.ptr(), nullptr);
}

TEST(CowData, HeaderLayout) {
	EXPECT_EQ(CowData<char>::REF_COUNT_OFFSET, 0u);
	EXPECT_EQ(CowData<char>::CAPACITY_OFFSET, 8u);
	EXPECT_EQ(CowData<char>::SIZE_OFFSET, 16u);
	EXPECT_EQ(CowData<char>::DATA_OFFSET, 32u);

	CowData<char> data;
	ASSERT_EQ(data.resize(5), OK);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(data.ptr()) % 16, 0u);
	EXPECT_EQ(refcount(data), 1u);
	EXPECT_EQ(test_local_cowdata::header_word(data, 1), 5u); // capacity
	EXPECT_EQ(test_local_cowdata::header_word(data, 2), 5u); // size

	{
		CowData<char> copy = data;
		EXPECT_EQ(copy.ptr(), data.ptr());
		EXPECT_EQ(refcount(data), 2u);
	}
	EXPECT_EQ(refcount(data), 1u);

	ASSERT_EQ(data.push_back('x'), OK);
	ASSERT_EQ(data.insert(0, 'y'), OK);
	EXPECT_EQ(data.get(0), 'y');
	EXPECT_EQ(data.get(6), 'x');
	EXPECT_EQ(reinterpret_cast<uintptr_t>(data.ptr()) % 16, 0u);
	EXPECT_EQ(test_local_cowdata::header_word(data, 1), 8u);
	EXPECT_EQ(test_local_cowdata::header_word(data, 2), 7u);
}

TEST(CowData, GrowthOneAtATime) {
	CowData<int> data;
	std::vector<uint64_t> capacities;
	for (int i = 0; i < 12; i++) {
		ASSERT_EQ(data.push_back(i), OK);
		capacities.push_back(data._get_capacity());
	}
	EXPECT_EQ(capacities, (std::vector<uint64_t> { 2, 2, 3, 5, 5, 8, 8, 8, 12, 12, 12, 12 }));
	for (int i = 12; i < 19; i++) {
		ASSERT_EQ(data.push_back(i), OK);
	}
	EXPECT_EQ(data._get_capacity(), 27u);
	for (int i = 0; i < 19; i++) {
		EXPECT_EQ(data.get(i), i);
	}

	// The same rule for every way of growing.
	CowData<int> by_insert;
	std::vector<uint64_t> insert_capacities;
	for (int i = 0; i < 9; i++) {
		ASSERT_EQ(by_insert.insert(0, i), OK);
		insert_capacities.push_back(by_insert._get_capacity());
	}
	EXPECT_EQ(insert_capacities, (std::vector<uint64_t> { 2, 2, 3, 5, 5, 8, 8, 8, 12 }));

	struct Case {
		int64_t first, second;
		uint64_t capacity_first, capacity_second;
	};
	// resize from empty allocates max(n, 2); growing takes max(n, half again).
	const Case cases[] = {
		{ 1, 2, 2, 2 },
		{ 10, 11, 10, 15 },
		{ 10, 40, 10, 40 },
		{ 3, 4, 3, 5 },
	};
	for (const Case &c : cases) {
		CowData<int> r;
		ASSERT_EQ(r.resize(c.first), OK);
		EXPECT_EQ(r._get_capacity(), c.capacity_first) << c.first;
		ASSERT_EQ(r.resize(c.second), OK);
		EXPECT_EQ(r._get_capacity(), c.capacity_second) << c.first << " -> " << c.second;
	}
}

TEST(CowData, ShrinkRule) {
	struct Case {
		int64_t new_size;
		uint64_t capacity;
	};
	const Case cases[] = { { 25, 100 }, { 24, 36 }, { 1, 2 }, { 99, 100 } };
	for (const Case &c : cases) {
		CowData<int> data;
		ASSERT_EQ(data.resize(100), OK);
		ASSERT_EQ(data._get_capacity(), 100u);
		for (int i = 0; i < 100; i++) {
			data.set(i, i);
		}
		ASSERT_EQ(data.resize(c.new_size), OK);
		EXPECT_EQ(data._get_capacity(), c.capacity) << c.new_size;
		for (int i = 0; i < c.new_size; i++) {
			ASSERT_EQ(data.get(i), i);
		}
	}

	// remove_at applies the same rule to the new size.
	CowData<int> data;
	ASSERT_EQ(data.resize(100), OK);
	ASSERT_EQ(data.resize(25), OK);
	EXPECT_EQ(data._get_capacity(), 100u);
	data.remove_at(0);
	EXPECT_EQ(data._get_capacity(), 36u);

	// A shared buffer is rebuilt at the shrunk capacity; the other holder
	// keeps everything.
	CowData<int> big;
	ASSERT_EQ(big.resize(100), OK);
	CowData<int> copy = big;
	ASSERT_EQ(copy.resize(24), OK);
	EXPECT_EQ(copy._get_capacity(), 36u);
	EXPECT_EQ(big.size(), 100);
	EXPECT_EQ(big._get_capacity(), 100u);
	EXPECT_EQ(refcount(big), 1u);
	CowData<int> copy2 = big;
	copy2.remove_at(50);
	EXPECT_EQ(copy2._get_capacity(), 100u);
	EXPECT_EQ(copy2.size(), 99);
}

TEST(CowData, ResizeZeroFillsNewElements) {
	CowData<int> data;
	ASSERT_EQ(data.resize(6), OK);
	for (int i = 0; i < 6; i++) {
		data.set(i, 7);
	}
	// The capacity stays, so the old sevens are still in memory.
	ASSERT_EQ(data.resize(2), OK);
	ASSERT_EQ(data.resize(6), OK);
	EXPECT_EQ(data._get_capacity(), 6u);
	for (int i = 2; i < 6; i++) {
		EXPECT_EQ(data.get(i), 0);
	}

	CowData<Tracked> tracked;
	ASSERT_EQ(tracked.resize(3), OK);
	EXPECT_EQ(test_local_cowdata::values(tracked), (std::vector<int> { -1, -1, -1 }));
	tracked.resize(0);
	EXPECT_EQ(Tracked::live, 0);
}

TEST(CowData, WritesToASharedBufferCopy) {
	CowData<int> a { 1, 2, 3 };
	EXPECT_EQ(a._get_capacity(), 3u);
	CowData<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(refcount(a), 2u);

	b.set(1, 20);
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a.get(1), 2);
	EXPECT_EQ(b.get(1), 20);
	EXPECT_EQ(refcount(a), 1u);
	EXPECT_EQ(refcount(b), 1u);
	// The private copy keeps the capacity.
	EXPECT_EQ(b._get_capacity(), 3u);

	CowData<int> c = a;
	c.ptrw()[0] = 10;
	EXPECT_EQ(a.get(0), 1);
	EXPECT_EQ(c.get(0), 10);

	// Resizing a shared buffer to its own size keeps it shared.
	{
		CowData<int> d = a;
		EXPECT_EQ(d.resize(3), OK);
		EXPECT_EQ(d.ptr(), a.ptr());
	}

	// Growing, inserting, appending and removing on a shared buffer leave the
	// other holder as it was.
	struct Step {
		const char *name;
		void (*op)(CowData<int> &);
		std::vector<int64_t> expected;
	};
	const Step steps[] = {
		{ "resize", [](CowData<int> &p) { p.resize(5); }, { 1, 2, 3, 0, 0 } },
		{ "shrink", [](CowData<int> &p) { p.resize(1); }, { 1 } },
		{ "insert", [](CowData<int> &p) { p.insert(1, 9); }, { 1, 9, 2, 3 } },
		{ "push_back", [](CowData<int> &p) { p.push_back(9); }, { 1, 2, 3, 9 } },
		{ "remove_at", [](CowData<int> &p) { p.remove_at(1); }, { 1, 3 } },
		{ "remove_last", [](CowData<int> &p) { p.remove_at(2); }, { 1, 2 } },
		{ "reserve", [](CowData<int> &p) { p.reserve(10); }, { 1, 2, 3 } },
		{ "reserve_exact", [](CowData<int> &p) { p.reserve_exact(10); }, { 1, 2, 3 } },
	};
	for (const Step &s : steps) {
		CowData<int> e = a;
		s.op(e);
		EXPECT_NE(e.ptr(), a.ptr()) << s.name;
		EXPECT_EQ(std::vector<int64_t>(e.ptr(), e.ptr() + e.size()), s.expected) << s.name;
		EXPECT_EQ(std::vector<int64_t>(a.ptr(), a.ptr() + a.size()), (std::vector<int64_t> { 1, 2, 3 })) << s.name;
		EXPECT_EQ(refcount(a), 1u) << s.name;
	}

	// A shared buffer grown within its capacity keeps that capacity; beyond
	// it, the growth rule applies.
	CowData<int> roomy;
	ASSERT_EQ(roomy.reserve(8), OK);
	ASSERT_EQ(roomy.resize(3), OK);
	CowData<int> within = roomy;
	ASSERT_EQ(within.push_back(4), OK);
	EXPECT_EQ(within._get_capacity(), 8u);
	CowData<int> beyond = roomy;
	ASSERT_EQ(beyond.resize(9), OK);
	EXPECT_EQ(beyond._get_capacity(), 12u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(beyond.ptr()) % 16, 0u);
}

TEST(CowData, ReserveAndReserveExact) {
	CowData<int> data;
	ASSERT_EQ(data.reserve(1), OK);
	EXPECT_EQ(data._get_capacity(), 2u);
	EXPECT_NE(data.ptr(), nullptr);
	EXPECT_EQ(data.size(), 0);
	ASSERT_EQ(data.reserve(3), OK); // half again wins over 3
	EXPECT_EQ(data._get_capacity(), 3u);
	ASSERT_EQ(data.reserve(2), OK); // already enough
	EXPECT_EQ(data._get_capacity(), 3u);
	ASSERT_EQ(data.reserve(100), OK);
	EXPECT_EQ(data._get_capacity(), 100u);

	CowData<int> exact;
	ASSERT_EQ(exact.reserve_exact(1), OK);
	EXPECT_EQ(exact._get_capacity(), 1u);
	ASSERT_EQ(exact.push_back(5), OK);
	EXPECT_EQ(exact._get_capacity(), 1u);
	ASSERT_EQ(exact.reserve_exact(7), OK);
	EXPECT_EQ(exact._get_capacity(), 7u);
	ASSERT_EQ(exact.reserve_exact(3), OK);
	EXPECT_EQ(exact._get_capacity(), 7u);
	EXPECT_EQ(exact.get(0), 5);
}

TEST(CowData, InsertRemoveAndRelease) {
	CowData<int> data;
	ASSERT_EQ(data.insert(0, 2), OK);
	EXPECT_EQ(data._get_capacity(), 2u);
	ASSERT_EQ(data.insert(0, 1), OK);
	ASSERT_EQ(data.insert(2, 4), OK); // at the size: at the end
	ASSERT_EQ(data.insert(2, 3), OK);
	EXPECT_EQ(std::vector<int>(data.ptr(), data.ptr() + data.size()), (std::vector<int> { 1, 2, 3, 4 }));

	data.remove_at(0);
	data.remove_at(2);
	EXPECT_EQ(std::vector<int>(data.ptr(), data.ptr() + data.size()), (std::vector<int> { 2, 3 }));
	data.remove_at(1);
	data.remove_at(0);
	EXPECT_EQ(data.ptr(), nullptr);
	EXPECT_EQ(data.size(), 0);

	// The last holder of a shared one-element buffer keeps it.
	CowData<int> one { 7 };
	CowData<int> other = one;
	one.remove_at(0);
	EXPECT_EQ(one.ptr(), nullptr);
	EXPECT_EQ(other.get(0), 7);
	EXPECT_EQ(refcount(other), 1u);
}

TEST(CowData, ElementLifetimes) {
	Tracked::destroyed.clear();
	{
		CowData<Tracked> a { 1, 2, 3 };
		EXPECT_EQ(Tracked::live, 3);
		CowData<Tracked> b = a;
		EXPECT_EQ(Tracked::live, 3);
		b.set(0, Tracked(10)); // copies the buffer
		EXPECT_EQ(Tracked::live, 6);
		EXPECT_EQ(test_local_cowdata::values(a), (std::vector<int> { 1, 2, 3 }));
		EXPECT_EQ(test_local_cowdata::values(b), (std::vector<int> { 10, 2, 3 }));

		Tracked::destroyed.clear();
		b.remove_at(1);
		EXPECT_EQ(Tracked::destroyed, (std::vector<int> { 2 }));
		EXPECT_EQ(Tracked::live, 5);

		// Growth moves elements as bytes: no constructor or destructor runs.
		Tracked::destroyed.clear();
		for (int i = 0; i < 20; i++) {
			b.push_back(Tracked(100 + i));
		}
		EXPECT_EQ(Tracked::destroyed.size(), 20u); // the temporaries only
		EXPECT_EQ(Tracked::live, 25);

		// Moves take the buffer; self-assignment changes nothing.
		CowData<Tracked> c = std::move(b);
		EXPECT_EQ(b.ptr(), nullptr);
		EXPECT_EQ(c.size(), 22);
		const Tracked *before = c.ptr();
		CowData<Tracked> &alias = c;
		c = alias;
		c = std::move(alias);
		EXPECT_EQ(c.ptr(), before);
		EXPECT_EQ(refcount(c), 1u);
		CowData<Tracked> d = a;
		d = std::move(c); // drops d's reference on a's buffer
		EXPECT_EQ(refcount(a), 1u);
		EXPECT_EQ(d.size(), 22);

		// The last reference destroys the elements in index order.
		Tracked::destroyed.clear();
		a = CowData<Tracked>();
		EXPECT_EQ(Tracked::destroyed, (std::vector<int> { 1, 2, 3 }));
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(CowData, AddingItsOwnElement) {
	// The argument lives in the buffer that grows or moves under it.
	CowData<Tracked> data { 1, 2, 3 };
	ASSERT_EQ(data._get_capacity(), 3u);
	ASSERT_EQ(data.push_back(data.get(0)), OK); // grows
	ASSERT_EQ(data._get_capacity(), 5u);
	ASSERT_EQ(data.insert(0, data.get(2)), OK); // shifts in place
	ASSERT_EQ(data.insert(1, data.get(4)), OK); // grows
	EXPECT_EQ(test_local_cowdata::values(data), (std::vector<int> { 3, 1, 1, 2, 3, 1 }));
	data.resize(0);
	EXPECT_EQ(Tracked::live, 0);
}

TEST_F(CowDataReports, BadArgumentsReportAndChangeNothing) {
	CowData<int> data { 1, 2, 3 };

	EXPECT_EQ(data.resize(-1), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].function, "resize");
	EXPECT_EQ(capture.reports()[0].file, "core/templates/cowdata.h");

	data.set(3, 9);
	EXPECT_EQ(capture.reports()[1].error, "Index p_index = 3 is out of bounds (size() = 3).");
	EXPECT_EQ(capture.reports()[1].function, "set");
	data.set(-1, 9);
	EXPECT_EQ(capture.reports()[2].error, "Index p_index = -1 is out of bounds (size() = 3).");

	EXPECT_EQ(data.insert(4, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports()[3].error, "Index p_pos = 4 is out of bounds (new_size = 4).");
	EXPECT_EQ(capture.reports()[3].function, "insert");
	EXPECT_EQ(data.insert(-1, 9), ERR_INVALID_PARAMETER);

	data.remove_at(3);
	EXPECT_EQ(capture.reports()[5].error, "Index p_index = 3 is out of bounds (prev_size = 3).");
	EXPECT_EQ(capture.reports()[5].function, "remove_at");

	EXPECT_EQ(capture.count(), 6u);
	EXPECT_EQ(std::vector<int>(data.ptr(), data.ptr() + data.size()), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(data._get_capacity(), 3u);
}

TEST_F(CowDataReports, AllocationFailureKeepsContents) {
	// Sizes whose byte count overflows cannot be allocated.
	const int64_t huge = INT64_MAX / 2;

	CowData<int64_t> empty;
	EXPECT_EQ(empty.resize(huge), ERR_OUT_OF_MEMORY);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Parameter \"mem_new\" is null.");
	EXPECT_EQ(capture.reports().back().function, "_alloc_exact");
	EXPECT_EQ(empty.ptr(), nullptr);

	CowData<int64_t> owned { 1, 2, 3 };
	EXPECT_EQ(owned.resize(huge), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.reports().back().function, "_realloc_exact");
	EXPECT_EQ(capture.last_error(), "Parameter \"mem_new\" is null.");
	EXPECT_EQ(owned.reserve(huge), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(owned.reserve_exact(huge), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(test_local_cowdata::values(owned), (std::vector<int64_t> { 1, 2, 3 }));
	EXPECT_EQ(owned._get_capacity(), 3u);

	CowData<int64_t> shared = owned;
	EXPECT_EQ(shared.resize(huge), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.reports().back().function, "_alloc_exact");
	EXPECT_EQ(shared.reserve(huge), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(shared.ptr(), owned.ptr());
	EXPECT_EQ(refcount(owned), 2u);
	EXPECT_EQ(test_local_cowdata::values(shared), (std::vector<int64_t> { 1, 2, 3 }));
	EXPECT_EQ(capture.count(), 6u);
}

TEST(CowDataDeathTest, FatalMisuse) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	CowData<int> data { 1, 2, 3 };
	EXPECT_DEATH(data.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
	EXPECT_DEATH(data.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
	CowData<int> empty;
	EXPECT_DEATH(empty.get(0), "at: get \\(core/templates/cowdata.h");
}
