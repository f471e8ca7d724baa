#include "core/templates/paged_array.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace test_paged_array {

// The id the pool lends next, without keeping the page.
uint32_t next_page_id(PagedArrayPool<int> &p_pool) {
	uint32_t id = 0;
	p_pool.alloc_page(id);
	p_pool.free_page(id);
	return id;
}

std::vector<int> contents(const PagedArray<int> &p_array) {
	std::vector<int> out;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		out.push_back(p_array[i]);
	}
	return out;
}

void fill(PagedArray<int> &p_array, int p_from, int p_count) {
	for (int i = 0; i < p_count; i++) {
		p_array.push_back(p_from + i);
	}
}

TEST(PagedArrayPool, ConfigureRoundsUpToAPowerOfTwo) {
	struct Case {
		uint32_t asked;
		uint32_t page_size;
	};
	const Case cases[] = { { 1000, 1024 }, { 1024, 1024 }, { 1025, 2048 }, { 1, 1 }, { 3, 4 }, { 0x80000000u, 0x80000000u } };
	for (const Case &c : cases) {
		PagedArrayPool<int> pool(c.asked);
		EXPECT_EQ(pool.get_page_size(), c.page_size) << c.asked;
	}
	PagedArrayPool<int> pool;
	EXPECT_EQ(pool.get_page_size(), 4096u);
}

TEST(PagedArrayPool, ConfigureRefusals) {
	PagedArrayPool<int> pool(16);
	ErrorCapture capture;
	pool.configure(0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_page_size == 0\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "configure");
	EXPECT_EQ(capture.reports()[0].file, "core/templates/paged_array.h");
	EXPECT_EQ(pool.get_page_size(), 16u);

	// Once a page exists its size is fixed.
	uint32_t id = 0;
	pool.alloc_page(id);
	pool.configure(64);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(pool.get_page_size(), 16u);
	pool.free_page(id);
}

TEST(PagedArrayPool, LendsTheLastReturnedPageFirst) {
	PagedArrayPool<int> pool(8);
	uint32_t a = 99, b = 99, c = 99;
	int *pa = pool.alloc_page(a);
	int *pb = pool.alloc_page(b);
	EXPECT_EQ(a, 0u);
	EXPECT_EQ(b, 1u);
	EXPECT_NE(pa, pb);
	pool.free_page(a);
	EXPECT_EQ(pool.alloc_page(c), pa);
	EXPECT_EQ(c, 0u);
	pool.free_page(b);
	pool.free_page(c);
	EXPECT_EQ(next_page_id(pool), 0u);
}

// Random lending and returning against a stack model: ids come back last in,
// first out, a page keeps its address and no two pages overlap.
TEST(PagedArrayPool, MatchesAStackModel) {
	constexpr uint32_t PAGE = 16;
	PagedArrayPool<int> pool(PAGE);
	TestRandom rng(77);
	std::vector<uint32_t> free_ids; // Model of the pool's stack.
	std::vector<int *> address; // By id.
	std::vector<uint32_t> lent;
	for (int step = 0; step < 5000; step++) {
		if (lent.empty() || rng.bits() % 3 != 0) {
			uint32_t id = 0;
			int *page = pool.alloc_page(id);
			if (free_ids.empty()) {
				ASSERT_EQ(id, address.size());
				address.push_back(page);
			} else {
				ASSERT_EQ(id, free_ids.back());
				free_ids.pop_back();
				ASSERT_EQ(page, address[id]);
			}
			for (uint32_t i = 0; i < PAGE; i++) {
				page[i] = int(id);
			}
			lent.push_back(id);
		} else {
			const size_t k = rng.bits() % lent.size();
			const uint32_t id = lent[k];
			lent.erase(lent.begin() + k);
			for (uint32_t i = 0; i < PAGE; i++) {
				ASSERT_EQ(address[id][i], int(id));
			}
			pool.free_page(id);
			free_ids.push_back(id);
		}
	}
	for (uint32_t id : lent) {
		pool.free_page(id);
	}
}

TEST(PagedArrayPool, ResetRefusedWhilePagesAreLent) {
	PagedArrayPool<int> pool(4);
	uint32_t id = 0;
	pool.alloc_page(id);
	{
		ErrorCapture capture;
		pool.reset();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"pages_available < pages_allocated\" is true.");
		EXPECT_EQ(capture.reports()[0].function, "reset");
	}
	pool.free_page(id);
	{
		ErrorCapture capture;
		pool.reset();
		EXPECT_TRUE(capture.empty());
	}
	// Everything was freed: ids start again from 0 on new pages.
	EXPECT_EQ(next_page_id(pool), 0u);
}

TEST(PagedArrayPool, DestructionWithPagesLentReportsAndKeepsThem) {
	alignas(PagedArrayPool<int>) unsigned char storage[sizeof(PagedArrayPool<int>)];
	PagedArrayPool<int> *pool = new (storage) PagedArrayPool<int>(4);
#if defined(__SANITIZE_ADDRESS__)
	__lsan_disable(); // The kept pages are leaked on purpose.
#endif
	uint32_t id = 0;
	int *page = pool->alloc_page(id);
#if defined(__SANITIZE_ADDRESS__)
	__lsan_enable();
#endif
	ErrorCapture capture;
	pool->~PagedArrayPool<int>();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"pages_available < pages_allocated\" is true.");
	EXPECT_EQ(capture.last_message(), "Pages in use exist at exit in PagedArrayPool");
	EXPECT_EQ(capture.reports()[0].function, "~PagedArrayPool");
	// The page was not freed (ASan would flag the write otherwise).
	page[3] = 7;
	EXPECT_EQ(page[3], 7);
}

TEST(PagedArrayPool, DestructionAfterEverythingCameBackIsSilent) {
	ErrorCapture capture;
	{
		PagedArrayPool<int> pool(4);
		PagedArray<int> array;
		array.set_page_pool(&pool);
		fill(array, 0, 9);
		array.reset();
	}
	EXPECT_TRUE(capture.empty());
}

TEST(PagedArray, BorrowsAPagePerPageSizeElements) {
	PagedArrayPool<int> pool; // 4096 per page.
	PagedArray<int> array;
	array.set_page_pool(&pool);
	fill(array, 0, 4096);
	// One page lent (id 0): the pool has none spare and would make id 1.
	EXPECT_EQ(next_page_id(pool), 1u);

	array.push_back(4096); // Borrows the spare page 1.
	EXPECT_EQ(array.size(), 4097u);
	EXPECT_EQ(next_page_id(pool), 2u);
	EXPECT_EQ(array[4096], 4096);
	EXPECT_EQ(array[4095], 4095);

	array.pop_back(); // Gives page 1 back.
	EXPECT_EQ(array.size(), 4096u);
	EXPECT_EQ(next_page_id(pool), 1u);

	array.clear();
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(next_page_id(pool), 0u);
	ErrorCapture capture;
	pool.reset();
	EXPECT_TRUE(capture.empty());
}

TEST(PagedArray, ElementsKeepTheirAddressesWhileGrowing) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> array;
	array.set_page_pool(&pool);
	array.push_back(1);
	const int *first = &array[0];
	fill(array, 2, 200);
	EXPECT_EQ(&array[0], first);
	EXPECT_EQ(*first, 1);
}

TEST(PagedArray, RemoveAtUnordered) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> array;
	array.set_page_pool(&pool);
	fill(array, 10, 3);
	array.remove_at_unordered(0);
	EXPECT_EQ(contents(array), (std::vector<int> { 12, 11 }));
	array.remove_at_unordered(1); // The last: the same as pop_back.
	EXPECT_EQ(contents(array), (std::vector<int> { 12 }));

	ErrorCapture capture;
	array.remove_at_unordered(1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Index p_index = 1 is out of bounds (count = 1).");
	EXPECT_EQ(capture.reports()[0].function, "remove_at_unordered");
	EXPECT_EQ(contents(array), (std::vector<int> { 12 }));
}

TEST(PagedArray, ReportedMisuse) {
	PagedArrayPool<int> pool(4), other_pool(4);
	PagedArray<int> array;
	ErrorCapture capture;

	array.push_back(1); // No pool yet: dropped.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Parameter \"page_pool\" is null.");
	EXPECT_EQ(capture.reports()[0].function, "push_back");
	EXPECT_EQ(array.size(), 0u);

	array.pop_back();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"count == 0\" is true.");
	EXPECT_EQ(capture.reports()[1].function, "pop_back");

	array.set_page_pool(&pool);
	array.push_back(1);
	array.set_page_pool(&other_pool); // Ignored: pages were used.
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last_error(), "Condition \"max_pages_used > 0\" is true.");
	EXPECT_EQ(capture.reports()[2].function, "set_page_pool");
	array.clear();
	array.set_page_pool(&other_pool); // Still refused: the page arrays remain.
	EXPECT_EQ(capture.count(), 4u);
	array.reset();
	array.set_page_pool(&other_pool); // Allowed after reset.
	EXPECT_EQ(capture.count(), 4u);
	array.reset();
}

TEST(PagedArray, MergeFillsThePartialPageAndReturnsTheSetAsideOne) {
	PagedArrayPool<int> pool; // 4096 per page.
	PagedArray<int> a, b;
	a.set_page_pool(&pool);
	b.set_page_pool(&pool);
	fill(a, 0, 4100); // Pages 0 and 1 (4 elements).
	fill(b, 10000, 10); // Page 2.
	a.merge_unordered(b);
	EXPECT_EQ(a.size(), 4110u);
	EXPECT_EQ(b.size(), 0u);
	// Page 1 came back to the pool; pages 0 and 2 are in use.
	EXPECT_EQ(next_page_id(pool), 1u);

	std::vector<int> got = contents(a);
	for (int i = 0; i < 4096; i++) {
		ASSERT_EQ(got[i], i);
	}
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(got[4096 + i], 10000 + i);
	}
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(got[4106 + i], 4096 + i);
	}
	// The emptied array is usable again.
	b.push_back(5);
	EXPECT_EQ(contents(b), (std::vector<int> { 5 }));
}

TEST(PagedArray, MergingAnEmptyArrayChangesNothing) {
	PagedArrayPool<int> pool(8);
	PagedArray<int> a, b;
	a.set_page_pool(&pool);
	b.set_page_pool(&pool);
	fill(a, 0, 11);
	a.merge_unordered(b);
	std::vector<int> expected;
	for (int i = 0; i < 11; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(contents(a), expected);
	a.push_back(11);
	expected.push_back(11);
	EXPECT_EQ(contents(a), expected);
	// Two pages in use: ids 0 and 1.
	EXPECT_EQ(next_page_id(pool), 2u);
}

TEST(PagedArray, MergeAcrossPoolsOrIntoItselfIsRefused) {
	PagedArrayPool<int> pool(8), other_pool(8);
	PagedArray<int> a, b;
	a.set_page_pool(&pool);
	b.set_page_pool(&other_pool);
	fill(a, 0, 3);
	fill(b, 10, 3);
	ErrorCapture capture;
	a.merge_unordered(b);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"page_pool != p_array.page_pool\" is true.");
	EXPECT_EQ(capture.reports()[0].function, "merge_unordered");
	EXPECT_EQ(contents(a), (std::vector<int> { 0, 1, 2 }));
	EXPECT_EQ(contents(b), (std::vector<int> { 10, 11, 12 }));

	a.merge_unordered(a);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(contents(a), (std::vector<int> { 0, 1, 2 }));
}

TEST(PagedArrayDeathTest, IndexPastTheEndIsFatal) {
	PagedArrayPool<int> pool(4);
	PagedArray<int> array;
	array.set_page_pool(&pool);
	fill(array, 0, 5);
	EXPECT_DEATH((void)array[5], "FATAL: Index p_index = 5 is out of bounds \\(count = 5\\)");
}

// The order merge_unordered leaves: this array's full pages, the other's
// elements, then this array's partial last page, its tail first when part of
// it fills the other's partial page.
std::vector<int> model_merge(const std::vector<int> &p_a, const std::vector<int> &p_b, uint64_t p_page_size) {
	const uint64_t remainder = p_a.size() % p_page_size;
	const uint64_t full = p_a.size() - remainder;
	std::vector<int> out(p_a.begin(), p_a.begin() + full);
	out.insert(out.end(), p_b.begin(), p_b.end());
	const uint64_t new_remainder = out.size() % p_page_size;
	uint64_t to_move = 0;
	if (remainder != 0 && new_remainder != 0) {
		to_move = std::min(p_page_size - new_remainder, remainder);
	}
	out.insert(out.end(), p_a.begin() + full + (remainder - to_move), p_a.end());
	out.insert(out.end(), p_a.begin() + full, p_a.begin() + full + (remainder - to_move));
	return out;
}

// Random pushes, pops, removals, merges and clears on two arrays against two
// vectors, for several page sizes (1 included).
TEST(PagedArray, MatchesAVectorModel) {
	for (uint32_t page_size : { 1u, 2u, 4u, 8u, 64u }) {
		PagedArrayPool<int> pool(page_size);
		PagedArray<int> arrays[2];
		std::vector<int> models[2];
		for (PagedArray<int> &a : arrays) {
			a.set_page_pool(&pool);
		}
		TestRandom rng(page_size * 31 + 5);
		int next_value = 0;
		for (int step = 0; step < 4000; step++) {
			const int which = int(rng.bits() % 2);
			PagedArray<int> &array = arrays[which];
			std::vector<int> &model = models[which];
			const uint32_t op = rng.bits() % 100;
			if (op < 55) {
				const int n = int(rng.bits() % 20);
				for (int i = 0; i < n; i++) {
					array.push_back(next_value);
					model.push_back(next_value);
					next_value++;
				}
			} else if (op < 70) {
				if (!model.empty()) {
					array.pop_back();
					model.pop_back();
				}
			} else if (op < 85) {
				if (!model.empty()) {
					const uint64_t idx = rng.bits() % model.size();
					array.remove_at_unordered(idx);
					model[idx] = model.back();
					model.pop_back();
				}
			} else if (op < 96) {
				models[which] = model_merge(model, models[1 - which], page_size);
				models[1 - which].clear();
				array.merge_unordered(arrays[1 - which]);
			} else if (op < 98) {
				array.clear();
				model.clear();
			} else {
				array.reset();
				model.clear();
			}
			for (int k = 0; k < 2; k++) {
				ASSERT_EQ(arrays[k].size(), models[k].size()) << "step " << step;
			}
			if (step % 16 == 0) {
				for (int k = 0; k < 2; k++) {
					ASSERT_EQ(contents(arrays[k]), models[k]) << "step " << step << " page " << page_size;
				}
			}
		}
		for (int k = 0; k < 2; k++) {
			ASSERT_EQ(contents(arrays[k]), models[k]);
		}
		// Every page an array does not use is back in the pool.
		for (PagedArray<int> &a : arrays) {
			a.clear();
		}
		ErrorCapture capture;
		pool.reset();
		EXPECT_TRUE(capture.empty()) << "page " << page_size;
	}
}

} // namespace test_paged_array
