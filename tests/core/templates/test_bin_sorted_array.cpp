#include "core/templates/bin_sorted_array.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace test_bin_sorted_array {

struct Element {
	int id = 0;
	bool operator==(const Element &p_other) const { return id == p_other.id; }
};

// Records every index notification, and the latest index of each element.
class TrackingArray : public BinSortedArray<Element> {
public:
	std::vector<std::pair<int, uint64_t>> notifications;
	std::map<int, uint64_t> index_of;

protected:
	void update_index(Element &p_value, uint64_t p_new_index) override {
		notifications.push_back({ p_value.id, p_new_index });
		index_of[p_value.id] = p_new_index;
	}
};

std::vector<int> ids(const TrackingArray &p_array) {
	std::vector<int> out;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		out.push_back(p_array[i].id);
	}
	return out;
}

enum {
	A = 1,
	B = 2,
	C = 3,
};

class BinSortedArrayTest : public ::testing::Test {
protected:
	PagedArrayPool<Element> pool { 4 };
	TrackingArray array;

	void SetUp() override { array.set_page_pool(&pool); }
};

TEST_F(BinSortedArrayTest, EmptyArrayHasNoBins) {
	EXPECT_EQ(array.get_bin_count(), 0);
	ErrorCapture capture;
	EXPECT_EQ(array.get_bin_size(0), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_bin >= get_bin_count()\" is true. Returning: 0");
	EXPECT_EQ(capture.reports()[0].function, "get_bin_size");
	EXPECT_EQ(capture.reports()[0].file, "core/templates/bin_sorted_array.h");
	EXPECT_EQ(array.get_bin_start(0), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U");
	EXPECT_EQ(capture.reports()[1].function, "get_bin_start");
}

TEST_F(BinSortedArrayTest, MovesBetweenBinsSwapAndNotify) {
	EXPECT_EQ(array.insert({ A }), 0u);
	EXPECT_EQ(array.insert({ B }), 1u);
	EXPECT_EQ(array.insert({ C }), 2u);
	EXPECT_EQ(ids(array), (std::vector<int> { A, B, C }));
	EXPECT_EQ(array.get_bin_count(), 1);
	EXPECT_EQ(array.get_bin_start(0), 0);
	EXPECT_EQ(array.get_bin_size(0), 3);

	// A to bin 1: a new highest bin at the start; A is already there.
	array.notifications.clear();
	EXPECT_EQ(array.move(0, 1), 0u);
	EXPECT_TRUE(array.notifications.empty());
	EXPECT_EQ(array.get_bin_count(), 2);
	EXPECT_EQ(array.get_bin_size(1), 1);
	EXPECT_EQ(array.get_bin_start(1), 0);
	EXPECT_EQ(array.get_bin_size(0), 2);
	EXPECT_EQ(array.get_bin_start(0), 1);

	// C to bin 1: bin 1 grows over B's place; B and C swap.
	EXPECT_EQ(array.move(2, 1), 1u);
	EXPECT_EQ(ids(array), (std::vector<int> { A, C, B }));
	EXPECT_EQ(array.notifications, (std::vector<std::pair<int, uint64_t>> { { B, 2 }, { C, 1 } }));
	EXPECT_EQ(array.get_bin_size(1), 2);
	EXPECT_EQ(array.get_bin_size(0), 1);
	EXPECT_EQ(array.get_bin_start(0), 2);

	// Moving to the current bin does nothing.
	array.notifications.clear();
	EXPECT_EQ(array.move(1, 1), 1u);
	EXPECT_TRUE(array.notifications.empty());

	// Both back to bin 0: the emptied highest bin is dropped.
	array.move(0, 0);
	EXPECT_EQ(array.get_bin_count(), 2);
	array.move(0, 0);
	EXPECT_EQ(array.get_bin_count(), 1);
	EXPECT_EQ(array.get_bin_size(0), 3);
	for (const auto &entry : array.index_of) {
		EXPECT_EQ(array[entry.second].id, entry.first);
	}
}

TEST_F(BinSortedArrayTest, MovingSeveralBinsAtOnceLeavesEmptyBinsBetween) {
	for (int id = 1; id <= 4; id++) {
		array.insert({ id });
	}
	EXPECT_EQ(array.move(3, 3), 0u);
	EXPECT_EQ(array.get_bin_count(), 4);
	EXPECT_EQ(array.get_bin_size(3), 1);
	EXPECT_EQ(array.get_bin_size(2), 0);
	EXPECT_EQ(array.get_bin_size(1), 0);
	EXPECT_EQ(array.get_bin_size(0), 3);
	EXPECT_EQ(array[0].id, 4);

	// Inserting straight into a bin.
	const uint64_t idx = array.insert({ 5 }, 2);
	EXPECT_EQ(array[idx].id, 5);
	EXPECT_EQ(array.get_bin_start(2), int(idx));
	EXPECT_EQ(array.get_bin_size(2), 1);
	EXPECT_EQ(array.index_of[5], idx);
}

TEST_F(BinSortedArrayTest, RemoveAt) {
	for (int id = 1; id <= 4; id++) {
		array.insert({ id });
	}
	array.move(3, 1); // 4 first.
	array.remove_at(0);
	EXPECT_EQ(array.size(), 3u);
	EXPECT_EQ(array.get_bin_count(), 1);
	EXPECT_EQ(array.get_bin_size(0), 3);
	for (uint64_t i = 0; i < array.size(); i++) {
		EXPECT_NE(array[i].id, 4);
		EXPECT_EQ(array.index_of[array[i].id], i);
	}
	array.remove_at(2);
	array.remove_at(0);
	array.remove_at(0);
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(array.get_bin_count(), 0);
	// Usable again.
	array.insert({ 9 }, 1);
	EXPECT_EQ(array.get_bin_count(), 2);
	EXPECT_EQ(array.get_bin_size(1), 1);
	EXPECT_EQ(array.get_bin_size(0), 0);
}

TEST_F(BinSortedArrayTest, BadIndicesAndBinsAreReported) {
	array.insert({ A });
	ErrorCapture capture;
	EXPECT_EQ(array.move(1, 0), ~uint64_t(0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Index p_idx = 1 is out of bounds (array.size() = 1).");
	EXPECT_EQ(capture.reports()[0].function, "move");

	array.remove_at(3);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Index p_idx = 3 is out of bounds (array.size() = 1).");
	EXPECT_EQ(capture.reports()[1].function, "remove_at");

	EXPECT_EQ(array.get_bin_size(1), 0);
	EXPECT_EQ(array.get_bin_start(1), -1);
	EXPECT_EQ(array.get_bin_size(-1), 0);
	EXPECT_EQ(array.get_bin_start(-1), -1);
	EXPECT_EQ(capture.count(), 6u);
	EXPECT_EQ(array.size(), 1u);
}

TEST_F(BinSortedArrayTest, ResetLeavesOneEmptyBin) {
	array.insert({ A }, 2);
	array.insert({ B });
	array.reset();
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(array.get_bin_count(), 0);
	array.insert({ C });
	EXPECT_EQ(array.get_bin_count(), 1);
	EXPECT_EQ(array.get_bin_size(0), 1);
}

TEST(BinSortedArray, InsertWithoutAPoolIsRefused) {
	TrackingArray array;
	ErrorCapture capture;
	EXPECT_EQ(array.insert({ A }), ~uint64_t(0));
	EXPECT_EQ(capture.last_error(), "Parameter \"page_pool\" is null.");
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(array.get_bin_count(), 0);
}

// Random inserts, moves and removals against a model of each element's bin:
// bins stay contiguous in descending order, sizes match, and the notified
// index of every element is where it is.
TEST_F(BinSortedArrayTest, MatchesABinModel) {
	TestRandom rng(4242);
	std::map<int, uint64_t> bin_of;
	int next_id = 1;
	for (int step = 0; step < 3000; step++) {
		const uint32_t op = rng.bits() % 10;
		if (op < 4 || array.size() == 0) {
			const uint64_t bin = rng.bits() % 5;
			array.insert({ next_id }, bin);
			bin_of[next_id] = bin;
			next_id++;
		} else if (op < 8) {
			const uint64_t idx = rng.bits() % array.size();
			const uint64_t bin = rng.bits() % 6;
			const int id = array[idx].id;
			const uint64_t new_idx = array.move(idx, bin);
			ASSERT_EQ(array[new_idx].id, id);
			bin_of[id] = bin;
		} else {
			const uint64_t idx = rng.bits() % array.size();
			const int id = array[idx].id;
			array.remove_at(idx);
			bin_of.erase(id);
			array.index_of.erase(id);
		}

		ASSERT_EQ(array.size(), bin_of.size());
		uint64_t highest = 0;
		for (const auto &entry : bin_of) {
			highest = std::max(highest, entry.second);
		}
		ASSERT_EQ(array.get_bin_count(), array.size() == 0 ? 0 : int(highest + 1)) << "step " << step;
		for (int bin = 0; bin < array.get_bin_count(); bin++) {
			const int start = array.get_bin_start(bin);
			const int size = array.get_bin_size(bin);
			int expected_size = 0;
			for (const auto &entry : bin_of) {
				expected_size += entry.second == uint64_t(bin) ? 1 : 0;
			}
			ASSERT_EQ(size, expected_size) << "step " << step << " bin " << bin;
			for (int i = start; i < start + size; i++) {
				ASSERT_EQ(bin_of[array[i].id], uint64_t(bin));
			}
			if (bin + 1 < array.get_bin_count()) {
				ASSERT_EQ(start, array.get_bin_start(bin + 1) + array.get_bin_size(bin + 1));
			} else {
				ASSERT_EQ(start, 0);
			}
		}
		for (uint64_t i = 0; i < array.size(); i++) {
			ASSERT_EQ(array.index_of[array[i].id], i) << "step " << step;
		}
	}
}

} // namespace test_bin_sorted_array
