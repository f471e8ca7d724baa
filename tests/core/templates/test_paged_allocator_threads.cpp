#include "core/templates/paged_allocator.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace test_paged_allocator_threads {

struct Item {
	uint32_t owner = 0;
	uint32_t serial = 0;
	Item() {}
	Item(uint32_t p_owner, uint32_t p_serial) :
			owner(p_owner), serial(p_serial) {}
};

} // namespace test_paged_allocator_threads

TEST(PagedAllocatorThreads, ConcurrentAllocAndFreeUnderTheSpinLock) {
	using test_paged_allocator_threads::Item;
	constexpr uint32_t THREADS = 8;
	constexpr uint32_t ROUNDS = 200;
	constexpr uint32_t HELD = 50;

	ErrorCapture capture;
	{
		// Small pages, so pages are added while other threads allocate.
		PagedAllocator<Item, true> pool(16);
		std::atomic<uint32_t> failures { 0 };

		run_threads(THREADS, [&](int p_index) {
			const uint32_t t = uint32_t(p_index);
			std::vector<Item *> held;
			for (uint32_t round = 0; round < ROUNDS; round++) {
				for (uint32_t i = 0; i < HELD; i++) {
					held.push_back(pool.alloc(t + 1, round * HELD + i));
				}
				// No other thread got or changed any of these blocks.
				for (uint32_t i = 0; i < HELD; i++) {
					if (held[i]->owner != t + 1 || held[i]->serial != round * HELD + i) {
						failures++;
					}
				}
				for (Item *item : held) {
					pool.free(item);
				}
				held.clear();
			}
		});

		EXPECT_EQ(failures.load(), 0u);
		const uint32_t pages = pool.get_pages_allocated();
		EXPECT_GE(pages, 1u);
		EXPECT_LE(pages, THREADS * HELD / 16 + THREADS);
		EXPECT_EQ(pool.get_allocs_available(), pages * 16); // Everything came back.
	}
	EXPECT_TRUE(capture.empty()); // No leak report at destruction.
}
