#include "core/templates/sort_array.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test_sort_array {

const char *BAD_COMPARE_TEXT = "bad comparison function; sorting will be broken";

enum Shape {
	RANDOM,
	SORTED,
	REVERSED,
	ALL_EQUAL,
	FEW_VALUES,
	ORGAN_PIPE,
};

std::vector<int> make_input(Shape p_shape, int p_size, uint32_t p_seed = 12345) {
	TestRandom rng(p_seed);
	std::vector<int> v(p_size);
	for (int i = 0; i < p_size; i++) {
		switch (p_shape) {
			case RANDOM:
				v[i] = int(rng.bits());
				break;
			case SORTED:
				v[i] = i;
				break;
			case REVERSED:
				v[i] = p_size - i;
				break;
			case ALL_EQUAL:
				v[i] = 7;
				break;
			case FEW_VALUES:
				v[i] = int(rng.bits() % 4);
				break;
			case ORGAN_PIPE:
				v[i] = i < p_size / 2 ? i : p_size - i;
				break;
		}
	}
	return v;
}

// Counts the comparisons it answers, to catch quadratic behaviour.
struct CountingLess {
	int64_t *count = nullptr;
	bool operator()(int a, int b) const {
		++*count;
		return a < b;
	}
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};

// Answers at random: no ordering at all.
struct RandomAnswer {
	TestRandom *rng = nullptr;
	bool operator()(int, int) const { return (rng->bits() & 1) != 0; }
};

std::multiset<int> as_multiset(const std::vector<int> &p_values) {
	return std::multiset<int>(p_values.begin(), p_values.end());
}

TEST(SortArray, MatchesStdSortForEveryShape) {
	const Shape shapes[] = { RANDOM, SORTED, REVERSED, ALL_EQUAL, FEW_VALUES, ORGAN_PIPE };
	const char *names[] = { "random", "sorted", "reversed", "all equal", "few values", "organ pipe" };
	const int n = 10000;
	for (int s = 0; s < 6; s++) {
		SCOPED_TRACE(names[s]);
		std::vector<int> ours = make_input(shapes[s], n);
		std::vector<int> expected = ours;
		std::sort(expected.begin(), expected.end());

		int64_t comparisons = 0;
		SortArray<int, CountingLess> sorter;
		sorter.compare.count = &comparisons;
		sorter.sort(ours.data(), n);

		EXPECT_EQ(ours, expected);
		// n log2 n is about 133,000 here; a quadratic pass would take tens of millions.
		EXPECT_LT(comparisons, 4 * 133000);
	}
}

TEST(SortArray, SmallSizesAroundTheInsertionThreshold) {
	// 0 and 1 stay untouched, up to 16 is insertion only, 17 goes through one partition.
	const int sizes[] = { 0, 1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 100 };
	for (int n : sizes) {
		for (Shape shape : { RANDOM, REVERSED, FEW_VALUES }) {
			SCOPED_TRACE(testing::Message() << "n=" << n << " shape=" << int(shape));
			std::vector<int> ours = make_input(shape, n, 99 + n);
			std::vector<int> expected = ours;
			std::sort(expected.begin(), expected.end());
			SortArray<int>().sort(ours.data(), n);
			EXPECT_EQ(ours, expected);
		}
	}
}

TEST(SortArray, CustomComparatorAndMovableElements) {
	TestRandom rng(7);
	std::vector<std::string> ours;
	for (int i = 0; i < 3000; i++) {
		// Long enough to live on the heap, so a lost move shows as a wrong string.
		ours.push_back("element-with-a-long-name-" + std::to_string(rng.bits() % 1000));
	}
	std::vector<std::string> expected = ours;
	std::sort(expected.begin(), expected.end(), std::greater<std::string>());

	SortArray<std::string, std::greater<std::string>> sorter;
	sorter.sort(ours.data(), int64_t(ours.size()));
	EXPECT_EQ(ours, expected);
}

TEST(SortArray, SortRangeLeavesTheRestAlone) {
	std::vector<int> ours = make_input(RANDOM, 1000);
	std::vector<int> expected = ours;
	std::sort(expected.begin() + 100, expected.begin() + 900);
	SortArray<int>().sort_range(100, 900, ours.data());
	EXPECT_EQ(ours, expected);
}

TEST(SortArray, HeapSortFallbackWhenTheDepthBudgetIsSpent) {
	for (Shape shape : { RANDOM, SORTED, REVERSED, FEW_VALUES }) {
		std::vector<int> ours = make_input(shape, 5000);
		std::vector<int> expected = ours;
		std::sort(expected.begin(), expected.end());
		SortArray<int> sorter;
		sorter.introsort(0, 5000, ours.data(), 0);
		// The fallback sorts the whole range already.
		EXPECT_EQ(ours, expected) << "shape " << int(shape);
	}
}

TEST(SortArray, NthElementMatchesStd) {
	const int n = 10000;
	for (Shape shape : { RANDOM, SORTED, REVERSED, ALL_EQUAL, FEW_VALUES, ORGAN_PIPE }) {
		std::vector<int> sorted = make_input(shape, n);
		std::sort(sorted.begin(), sorted.end());
		for (int nth : { 0, 1, 17, n / 3, n / 2, n - 2, n - 1 }) {
			SCOPED_TRACE(testing::Message() << "shape=" << int(shape) << " nth=" << nth);
			std::vector<int> ours = make_input(shape, n);
			std::vector<int> theirs = ours;
			SortArray<int>().nth_element(0, n, nth, ours.data());
			std::nth_element(theirs.begin(), theirs.begin() + nth, theirs.end());

			ASSERT_EQ(ours[nth], theirs[nth]);
			ASSERT_EQ(ours[nth], sorted[nth]);
			for (int i = 0; i < nth; i++) {
				ASSERT_LE(ours[i], ours[nth]);
			}
			for (int i = nth + 1; i < n; i++) {
				ASSERT_GE(ours[i], ours[nth]);
			}
			EXPECT_EQ(as_multiset(ours), as_multiset(theirs));
		}
	}
}

TEST(SortArray, NthElementSelectFallbackAndBounds) {
	// Depth 0 from the start selects with the heap.
	const int n = 3000;
	std::vector<int> sorted = make_input(RANDOM, n);
	std::sort(sorted.begin(), sorted.end());
	for (int nth : { 0, 5, n / 2, n - 1 }) {
		std::vector<int> ours = make_input(RANDOM, n);
		SortArray<int>().introselect(0, nth, n, ours.data(), 0);
		EXPECT_EQ(ours[nth], sorted[nth]) << "nth " << nth;
		EXPECT_TRUE(std::all_of(ours.begin(), ours.begin() + nth, [&](int v) { return v <= ours[nth]; }));
		EXPECT_TRUE(std::all_of(ours.begin() + nth + 1, ours.end(), [&](int v) { return v >= ours[nth]; }));
	}

	// A position outside the range changes nothing.
	std::vector<int> ours = make_input(RANDOM, 100);
	const std::vector<int> before = ours;
	SortArray<int>().nth_element(0, 100, 100, ours.data());
	SortArray<int>().nth_element(10, 20, 5, ours.data());
	EXPECT_EQ(ours, before);
}

TEST(SortArray, HeapOperationsMatchStd) {
	const int n = 2000;
	std::vector<int> input = make_input(FEW_VALUES, n);
	for (int &v : input) {
		v = v * 1000 + int(&v - input.data()) % 37;
	}
	SortArray<int> sorter;

	// make_heap gives a valid max-heap.
	std::vector<int> heap = input;
	sorter.make_heap(0, n, heap.data());
	EXPECT_TRUE(std::is_heap(heap.begin(), heap.end()));

	// push_heap keeps a heap as it grows one element at a time.
	std::vector<int> grown = input;
	for (int i = 1; i <= n; i++) {
		sorter.push_heap(0, i, grown.data());
		ASSERT_TRUE(std::is_heap(grown.begin(), grown.begin() + i)) << "after " << i;
	}

	// pop_heap takes the same sequence of maxima out as std::pop_heap.
	std::vector<int> theirs = input;
	std::make_heap(theirs.begin(), theirs.end());
	for (int last = n; last > 1; last--) {
		sorter.pop_heap(0, last, heap.data());
		std::pop_heap(theirs.begin(), theirs.begin() + last);
		ASSERT_EQ(heap[last - 1], theirs[last - 1]) << "pop at " << last;
		ASSERT_TRUE(std::is_heap(heap.begin(), heap.begin() + last - 1));
	}
	std::vector<int> sorted = input;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(heap, sorted);

	// sort_heap of a heap in the middle of an array.
	std::vector<int> mid = input;
	sorter.make_heap(500, 1500, mid.data());
	EXPECT_TRUE(std::is_heap(mid.begin() + 500, mid.begin() + 1500));
	sorter.sort_heap(500, 1500, mid.data());
	std::vector<int> expected = input;
	std::sort(expected.begin() + 500, expected.begin() + 1500);
	EXPECT_EQ(mid, expected);

	// partial_sort: the smallest elements in order, the rest still present.
	for (int middle : { 0, 1, 10, 1000, n }) {
		std::vector<int> ours = input;
		std::vector<int> std_result = input;
		sorter.partial_sort(0, n, middle, ours.data());
		std::partial_sort(std_result.begin(), std_result.begin() + middle, std_result.end());
		EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + middle, std_result.begin())) << "middle " << middle;
		EXPECT_EQ(as_multiset(ours), as_multiset(input));
	}
}

TEST(SortArray, HeapOperationsWithCustomComparator) {
	std::vector<int> ours = make_input(RANDOM, 500);
	SortArray<int, std::greater<int>> sorter;
	sorter.make_heap(0, 500, ours.data());
	EXPECT_TRUE(std::is_heap(ours.begin(), ours.end(), std::greater<int>()));
	sorter.sort_heap(0, 500, ours.data());
	EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end(), std::greater<int>()));
}

TEST(SortArray, ValidatingSortReportsAlwaysTrueComparator) {
	for (int n : { 17, 100, 10000 }) {
		SCOPED_TRACE(n);
		std::vector<int> values = make_input(RANDOM, n);
		const std::multiset<int> before = as_multiset(values);

		ErrorCapture capture;
		SortArray<int, AlwaysTrue, true>().sort(values.data(), n);

		ASSERT_FALSE(capture.empty());
		for (const ErrorCapture::Report &r : capture.reports()) {
			EXPECT_EQ(r.error, BAD_COMPARE_TEXT);
			EXPECT_EQ(r.file, "core/templates/sort_array.h");
			EXPECT_EQ(r.kind, REPORT_ERROR);
		}
		EXPECT_EQ(capture.reports().front().function, "unguarded_linear_insert");
		EXPECT_EQ(as_multiset(values), before);
	}
}

TEST(SortArray, ValidatingSortSurvivesRandomComparator) {
	TestRandom answers(2024);
	std::set<std::string> functions;
	for (int round = 0; round < 300; round++) {
		const int n = 17 + round % 200;
		std::vector<int> values = make_input(RANDOM, n, round);
		const std::multiset<int> before = as_multiset(values);

		ErrorCapture capture;
		SortArray<int, RandomAnswer, true> sorter;
		sorter.compare.rng = &answers;
		sorter.sort(values.data(), n);

		for (const ErrorCapture::Report &r : capture.reports()) {
			ASSERT_EQ(r.error, BAD_COMPARE_TEXT);
			functions.insert(r.function);
		}
		ASSERT_EQ(as_multiset(values), before) << "round " << round;
	}
	// Both inner loops of the partition and the insertion pass caught it.
	EXPECT_EQ(functions, (std::set<std::string> { "partitioner", "unguarded_linear_insert" }));
}

TEST(SortArray, ValidatingSortRangeStaysInsideTheRange) {
	// A broken comparator must not pull values in from before the range.
	std::vector<int> values = make_input(RANDOM, 300);
	const std::vector<int> before = values;

	ErrorCapture capture;
	SortArray<int, AlwaysTrue, true>().sort_range(100, 200, values.data());

	EXPECT_FALSE(capture.empty());
	EXPECT_TRUE(std::equal(values.begin(), values.begin() + 100, before.begin()));
	EXPECT_TRUE(std::equal(values.begin() + 200, values.end(), before.begin() + 200));
	EXPECT_EQ(as_multiset(std::vector<int>(values.begin() + 100, values.begin() + 200)),
			as_multiset(std::vector<int>(before.begin() + 100, before.begin() + 200)));
}

TEST(SortArray, ValidationIsSilentForAGoodComparator) {
	std::vector<int> values = make_input(FEW_VALUES, 10000);
	ErrorCapture capture;
	SortArray<int, DefaultComparator<int>, true>().sort(values.data(), 10000);
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

} // namespace test_sort_array
