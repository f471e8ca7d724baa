#include "core/templates/paged_array.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace test_paged_array_threads {

// Arrays on several threads borrow from and return pages to one pool at once;
// afterwards the main thread merges them all, which moves pages without the
// pool, and every page comes back.
TEST(PagedArrayThreads, ArraysOnManyThreadsShareOnePool) {
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 40;
	constexpr int PER_ROUND = 300;
	PagedArrayPool<int> pool(16);
	std::vector<PagedArray<int>> arrays(THREADS);
	for (PagedArray<int> &a : arrays) {
		a.set_page_pool(&pool);
	}

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			PagedArray<int> &array = arrays[t];
			for (int round = 0; round < ROUNDS; round++) {
				array.clear();
				for (int i = 0; i < PER_ROUND; i++) {
					array.push_back(t * 1000000 + round * 1000 + i);
				}
				for (int i = 0; i < PER_ROUND / 3; i++) {
					array.pop_back();
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}

	const int kept = PER_ROUND - PER_ROUND / 3;
	for (int t = 1; t < THREADS; t++) {
		arrays[0].merge_unordered(arrays[t]);
	}
	ASSERT_EQ(arrays[0].size(), uint64_t(THREADS * kept));
	std::vector<int> got;
	for (uint64_t i = 0; i < arrays[0].size(); i++) {
		got.push_back(arrays[0][i]);
	}
	std::sort(got.begin(), got.end());
	std::vector<int> expected;
	for (int t = 0; t < THREADS; t++) {
		for (int i = 0; i < kept; i++) {
			expected.push_back(t * 1000000 + (ROUNDS - 1) * 1000 + i);
		}
	}
	EXPECT_EQ(got, expected);

	for (PagedArray<int> &a : arrays) {
		a.reset();
	}
	ErrorCapture capture;
	pool.reset();
	EXPECT_TRUE(capture.empty());
}

} // namespace test_paged_array_threads
