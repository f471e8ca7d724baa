#include "core/templates/rid_owner.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace test_rid_owner_threads {

struct Item {
	uint32_t owner = 0;
	uint32_t serial = 0;
	Item() {}
	Item(uint32_t p_owner, uint32_t p_serial) :
			owner(p_owner), serial(p_serial) {}
};

} // namespace test_rid_owner_threads

TEST(RIDAllocThreads, ConcurrentCreateLookUpAndFree) {
	using test_rid_owner_threads::Item;
	constexpr uint32_t THREADS = 8;
	constexpr uint32_t ROUNDS = 40;
	constexpr uint32_t HELD = 60;

	ErrorCapture capture;
	{
		// Eight slots per chunk, so chunks are added while other threads look
		// up their handles without the lock.
		RID_Alloc<Item, true> alloc(64);
		std::atomic<uint32_t> failures { 0 };
		std::atomic<bool> go { false };

		std::vector<std::thread> threads;
		for (uint32_t t = 0; t < THREADS; t++) {
			threads.emplace_back([&, t]() {
				while (!go.load()) {
					std::this_thread::yield();
				}
				std::vector<RID> held;
				for (uint32_t round = 0; round < ROUNDS; round++) {
					for (uint32_t i = 0; i < HELD; i++) {
						// Half are made in two steps, as owners that fill the
						// element later do.
						if (i % 2) {
							held.push_back(alloc.create_rid(Item(t + 1, round * HELD + i)));
						} else {
							const RID rid = alloc._allocate_rid();
							alloc.initialize_rid(rid, Item(t + 1, round * HELD + i));
							held.push_back(rid);
						}
					}
					for (uint32_t i = 0; i < HELD; i++) {
						const Item *item = alloc.get_or_null(held[i]);
						if (!item || item->owner != t + 1 || item->serial != round * HELD + i || !alloc.owns(held[i])) {
							failures++;
						}
					}
					for (const RID &rid : held) {
						alloc.free(rid);
						if (alloc.owns(rid)) {
							failures++;
						}
					}
					held.clear();
				}
			});
		}
		// One more thread lists the handles while the others work.
		std::atomic<bool> done { false };
		std::thread lister([&]() {
			while (!go.load()) {
				std::this_thread::yield();
			}
			while (!done.load()) {
				LocalVector<RID> owned;
				alloc.list_owned_rids(owned);
				if (owned.size() > THREADS * HELD) {
					failures++;
				}
				std::set<uint32_t> indices;
				for (const RID &rid : owned) {
					indices.insert(rid.get_local_index());
				}
				if (indices.size() != owned.size()) {
					failures++;
				}
			}
		});
		go = true;
		for (std::thread &thread : threads) {
			thread.join();
		}
		done = true;
		lister.join();

		EXPECT_EQ(failures.load(), 0u);
		EXPECT_EQ(alloc.get_rid_count(), 0u);
		EXPECT_LE(alloc.get_capacity(), THREADS * HELD + 8);
	}
	EXPECT_TRUE(capture.empty()); // No misuse report and no leak at destruction.
}

TEST(RIDAllocThreads, HandlesAreUniqueAcrossThreadsUpToTheLimit) {
	constexpr uint32_t THREADS = 4;
	ErrorCapture capture;
	// 8 slots per chunk, 3 chunks: 24 handles in all.
	RID_Alloc<int64_t, true> alloc(64, 16);
	ASSERT_EQ(alloc.get_max_chunks(), 3u);
	std::vector<std::vector<RID>> got(THREADS);
	std::vector<std::thread> threads;
	for (uint32_t t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 10; i++) {
				got[t].push_back(alloc.create_rid(int64_t(t)));
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}

	std::set<uint32_t> indices;
	uint32_t made = 0;
	for (uint32_t t = 0; t < THREADS; t++) {
		for (const RID &rid : got[t]) {
			if (rid == RID()) {
				continue;
			}
			made++;
			indices.insert(rid.get_local_index());
			EXPECT_EQ(*alloc.get_or_null(rid), int64_t(t));
		}
	}
	EXPECT_EQ(made, 24u);
	EXPECT_EQ(indices.size(), 24u);
	EXPECT_EQ(*indices.rbegin(), 23u);
	// Each of the 16 refused allocations reported the limit, then the failed
	// initialisation of the null handle.
	uint32_t limits = 0;
	for (const ErrorCapture::Report &report : capture.reports()) {
		if (report.message == "Element limit reached.") {
			limits++;
		}
	}
	EXPECT_EQ(limits, 16u);
	EXPECT_EQ(capture.count(), 32u);

	for (uint32_t t = 0; t < THREADS; t++) {
		for (const RID &rid : got[t]) {
			if (rid != RID()) {
				alloc.free(rid);
			}
		}
	}
}
