#include "core/base/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace test_spin_lock_threads {

TEST(SpinLock, IsOneByte) {
	struct PoolLike {
		uint32_t count;
		SpinLock spin_lock;
	};
	EXPECT_EQ(sizeof(SpinLock), 1u);
	EXPECT_EQ(offsetof(PoolLike, spin_lock), sizeof(uint32_t));
}

TEST(SpinLock, OneHolderAtATime) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 20000;
	SpinLock lock;
	std::atomic<int> inside { 0 };
	std::atomic<int> overlaps { 0 };
	uint64_t sum = 0; // Guarded by the lock only.
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < ROUNDS; i++) {
				lock.lock();
				if (inside.fetch_add(1, std::memory_order_relaxed) != 0) {
					overlaps.fetch_add(1, std::memory_order_relaxed);
				}
				uint64_t seen = sum;
				sum = seen + t + 1;
				inside.fetch_sub(1, std::memory_order_relaxed);
				lock.unlock();
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(overlaps.load(), 0);
	EXPECT_EQ(sum, uint64_t(ROUNDS) * THREADS * (THREADS + 1) / 2);
}

TEST(SpinLock, WaiterProceedsOnceReleased) {
	SpinLock lock;
	lock.lock();
	std::atomic<bool> entered { false };
	int data = 0;
	std::thread other([&]() {
		lock.lock();
		entered = true;
		EXPECT_EQ(data, 42); // Written before the release.
		lock.unlock();
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(entered);
	data = 42;
	lock.unlock();
	other.join();
	EXPECT_TRUE(entered);
	// Free again: taking it here does not block.
	lock.lock();
	lock.unlock();
}

} // namespace test_spin_lock_threads
