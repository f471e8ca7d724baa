#include "core/templates/safe_list.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace test_safe_list_threads {

struct Record {
	int id = 0;
	std::atomic<bool> inserted { false };
	std::atomic<int> deletions { 0 };
};

constexpr int INSERTERS = 4;
constexpr int PER_INSERTER = 300;
constexpr int TOTAL = INSERTERS * PER_INSERTER;
constexpr int ERASERS = 3;

// Every fifth record stays; the others are erased.
bool kept(int p_id) {
	return p_id % 5 == 4;
}

// Inserters, erasers (neighbouring nodes and, twice over, the same nodes),
// readers and a cleaner all work on one list at once. A reader must never meet
// a record whose deletion function has run, every erased record must be
// deleted exactly once, and the kept ones must all remain.
TEST(SafeListThreads, ConcurrentInsertEraseIterateAndCleanup) {
	std::vector<std::unique_ptr<Record>> records;
	for (int i = 0; i < TOTAL; i++) {
		records.push_back(std::make_unique<Record>());
		records.back()->id = i;
	}

	SafeList<Record *> list;
	std::atomic<bool> stop { false };
	std::atomic<int> bad_reads { 0 };
	std::atomic<int64_t> passes { 0 };

	std::vector<std::thread> background;
	for (int t = 0; t < 2; t++) {
		background.emplace_back([&]() {
			while (!stop.load()) {
				for (SafeList<Record *>::Iterator it = list.begin(); !it.is_end(); ++it) {
					Record *r = *it;
					if (r->deletions.load() != 0) {
						bad_reads.fetch_add(1);
					}
				}
				passes.fetch_add(1);
				std::this_thread::yield();
			}
		});
	}
	background.emplace_back([&]() {
		while (!stop.load()) {
			list.try_cleanup();
			std::this_thread::yield();
		}
	});

	// The writers start once the readers are walking.
	while (passes.load() == 0) {
		std::this_thread::yield();
	}

	std::vector<std::thread> workers;
	for (int t = 0; t < INSERTERS; t++) {
		workers.emplace_back([&, t]() {
			// Interleaved ids, so that neighbours come from different threads.
			for (int k = 0; k < PER_INSERTER; k++) {
				Record *r = records[k * INSERTERS + t].get();
				list.insert(r);
				r->inserted.store(true);
			}
		});
	}

	auto erase_ids = [&](int p_start, int p_step) {
		for (int id = p_start; id < TOTAL; id += p_step) {
			if (kept(id)) {
				continue;
			}
			Record *r = records[id].get();
			while (!r->inserted.load()) {
				std::this_thread::yield();
			}
			list.erase(r, [](Record *p_record) { p_record->deletions.fetch_add(1); });
		}
	};
	for (int e = 0; e < ERASERS; e++) {
		workers.emplace_back([&, e]() { erase_ids(e, ERASERS); });
	}
	// A second eraser over the ids of eraser 0, racing it on the same nodes.
	workers.emplace_back([&]() { erase_ids(0, ERASERS); });

	for (std::thread &w : workers) {
		w.join();
	}
	stop.store(true);
	for (std::thread &b : background) {
		b.join();
	}
	ASSERT_TRUE(list.try_cleanup());

	EXPECT_EQ(bad_reads.load(), 0);

	std::vector<int> seen(TOTAL, 0);
	for (SafeList<Record *>::Iterator it = list.begin(); !it.is_end(); ++it) {
		seen[(*it)->id]++;
	}
	for (int id = 0; id < TOTAL; id++) {
		if (kept(id)) {
			EXPECT_EQ(seen[id], 1) << "id " << id;
			EXPECT_EQ(records[id]->deletions.load(), 0) << "id " << id;
		} else {
			EXPECT_EQ(seen[id], 0) << "id " << id;
			EXPECT_EQ(records[id]->deletions.load(), 1) << "id " << id;
		}
	}
}

// Two threads erase the same nodes through iterators at once: each node is
// handed to the graveyard once (a second time would free it twice).
TEST(SafeListThreads, SameNodeErasedFromTwoThreads) {
	constexpr int COUNT = 400;
	std::vector<std::unique_ptr<Record>> records;
	SafeList<Record *> list;
	for (int i = 0; i < COUNT; i++) {
		records.push_back(std::make_unique<Record>());
		list.insert(records.back().get());
	}
	std::vector<SafeList<Record *>::Iterator> nodes;
	for (SafeList<Record *>::Iterator it = list.begin(); !it.is_end(); ++it) {
		nodes.push_back(it);
	}
	auto eraser = [&]() {
		for (const SafeList<Record *>::Iterator &it : nodes) {
			list.erase(it);
		}
	};
	std::thread a(eraser), b(eraser);
	a.join();
	b.join();
	EXPECT_TRUE(list.begin().is_end());
	EXPECT_FALSE(list.try_cleanup());
	nodes.clear();
	EXPECT_TRUE(list.try_cleanup());
}

// Several threads erase neighbouring nodes at the same time, newest first, so
// that their unlinks meet: none of the erased nodes may stay reachable, and
// none may be freed twice.
TEST(SafeListThreads, NeighboursErasedTogether) {
	constexpr int COUNT = 3000;
	constexpr int THREADS = 4;
	for (int round = 0; round < 5; round++) {
		std::vector<std::unique_ptr<Record>> records;
		SafeList<Record *> list;
		for (int i = 0; i < COUNT; i++) {
			records.push_back(std::make_unique<Record>());
			records.back()->id = i;
			list.insert(records.back().get());
		}
		run_threads(THREADS, [&](int t) {
			for (int id = COUNT - 1 - t; id >= 0; id -= THREADS) {
				list.erase(records[id].get(), [](Record *p_record) { p_record->deletions.fetch_add(1); });
			}
		});
		int left = 0;
		for (SafeList<Record *>::Iterator it = list.begin(); !it.is_end(); ++it) {
			left++;
		}
		EXPECT_EQ(left, 0);
		EXPECT_TRUE(list.try_cleanup());
		for (const auto &r : records) {
			ASSERT_EQ(r->deletions.load(), 1) << "id " << r->id;
		}
	}
}

// Walks start in a tight loop while another thread inserts, erases and cleans
// up the head node over and over. A walk that picks up the head must hold off
// the cleanup before the node can be freed: a walk that reads the head first
// stands on freed memory (caught by the sanitizers) or meets a record whose
// deletion function has run.
TEST(SafeListThreads, WalkStartedBesideCleanup) {
	constexpr int CYCLES = 200000;
	constexpr int WALKERS = 2;
	std::vector<std::unique_ptr<Record>> records;
	for (int i = 0; i < CYCLES; i++) {
		records.push_back(std::make_unique<Record>());
		records.back()->id = i;
	}
	SafeList<Record *> list;
	std::atomic<bool> stop { false };
	std::atomic<int> bad_reads { 0 };
	std::atomic<int64_t> walks { 0 };

	std::vector<std::thread> walkers;
	for (int t = 0; t < WALKERS; t++) {
		walkers.emplace_back([&]() {
			while (!stop.load(std::memory_order_relaxed)) {
				SafeList<Record *>::Iterator it = list.begin();
				if (!it.is_end() && (*it)->deletions.load() != 0) {
					bad_reads.fetch_add(1);
				}
				walks.fetch_add(1, std::memory_order_relaxed);
			}
		});
	}
	while (walks.load() == 0) {
		std::this_thread::yield();
	}
	// At most CYCLES rounds, and no more than a second and a half under the
	// slower sanitizers: a walk that reads the head first is caught within the
	// first tenth of that.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
	int freed = 0;
	int cycles = 0;
	for (int i = 0; i < CYCLES && std::chrono::steady_clock::now() < deadline; i++, cycles++) {
		Record *r = records[i].get();
		list.insert(r);
		list.erase(r, [](Record *p_record) { p_record->deletions.fetch_add(1); });
		// Tries again and again, so the cleanup runs in the gaps between the
		// walks, where a walk picks up the head.
		for (int attempt = 0; attempt < 2000; attempt++) {
			if (list.try_cleanup()) {
				freed++;
				break;
			}
		}
	}
	stop.store(true);
	for (std::thread &w : walkers) {
		w.join();
	}
	EXPECT_TRUE(list.try_cleanup());
	EXPECT_EQ(bad_reads.load(), 0);
	for (int i = 0; i < cycles; i++) {
		ASSERT_EQ(records[i]->deletions.load(), 1) << "id " << i;
	}
	// The cleanup did run beside the walks, not only at the end.
	EXPECT_GT(freed, 0);
}

} // namespace test_safe_list_threads
