#include "core/base/mutex.h"
#include "core/base/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace test_semaphore_threads {

TEST(Semaphore, CountsPostsAndTakes) {
	Semaphore semaphore;
	EXPECT_FALSE(semaphore.try_wait()); // Starts at 0.
	semaphore.post();
	semaphore.post(3);
	semaphore.wait(); // Returns at once while the count is positive.
	EXPECT_TRUE(semaphore.try_wait());
	EXPECT_TRUE(semaphore.try_wait());
	EXPECT_TRUE(semaphore.try_wait());
	EXPECT_FALSE(semaphore.try_wait());
	semaphore.post(0);
	EXPECT_FALSE(semaphore.try_wait());
}

TEST(Semaphore, WaitSleepsUntilPosted) {
	Semaphore semaphore;
	std::atomic<bool> woke { false };
	std::thread waiter([&]() {
		semaphore.wait();
		woke = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(woke);
	semaphore.post();
	waiter.join();
	EXPECT_TRUE(woke);
	EXPECT_FALSE(semaphore.try_wait()); // The waiter took the one post.
}

TEST(Semaphore, PostOfNReleasesNWaiters) {
	constexpr int WAITERS = 6;
	Semaphore semaphore;
	std::atomic<int> woke { 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < WAITERS; i++) {
		waiters.emplace_back([&]() {
			semaphore.wait();
			woke++;
		});
	}
	semaphore.post(WAITERS - 2);
	while (woke < WAITERS - 2) {
		std::this_thread::yield();
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(woke.load(), WAITERS - 2);
	semaphore.post(2);
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(woke.load(), WAITERS);
	EXPECT_FALSE(semaphore.try_wait());
}

TEST(Semaphore, ProducersAndConsumersOverABoundedBuffer) {
	constexpr int SLOTS = 4;
	constexpr int PRODUCERS = 3;
	constexpr int CONSUMERS = 3;
	constexpr int ITEMS = 3000; // Per producer; a multiple of CONSUMERS.

	int buffer[SLOTS];
	int head = 0;
	int tail = 0;
	BinaryMutex buffer_mutex;
	Semaphore free_slots;
	Semaphore filled_slots;
	free_slots.post(SLOTS);

	std::atomic<int64_t> consumed_sum { 0 };
	std::atomic<int> consumed { 0 };
	std::vector<std::thread> threads;
	for (int p = 0; p < PRODUCERS; p++) {
		threads.emplace_back([&, p]() {
			for (int i = 1; i <= ITEMS; i++) {
				free_slots.wait();
				{
					MutexLock<BinaryMutex> lock(buffer_mutex);
					buffer[head] = p * ITEMS + i;
					head = (head + 1) % SLOTS;
				}
				filled_slots.post();
			}
		});
	}
	for (int c = 0; c < CONSUMERS; c++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < PRODUCERS * ITEMS / CONSUMERS; i++) {
				filled_slots.wait();
				int item;
				{
					MutexLock<BinaryMutex> lock(buffer_mutex);
					item = buffer[tail];
					tail = (tail + 1) % SLOTS;
				}
				free_slots.post();
				consumed_sum += item;
				consumed++;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	const int64_t n = int64_t(PRODUCERS) * ITEMS;
	EXPECT_EQ(consumed.load(), n);
	EXPECT_EQ(consumed_sum.load(), n * (n + 1) / 2);
	EXPECT_FALSE(filled_slots.try_wait());
	// Every slot came back.
	for (int i = 0; i < SLOTS; i++) {
		EXPECT_TRUE(free_slots.try_wait());
	}
	EXPECT_FALSE(free_slots.try_wait());
}

} // namespace test_semaphore_threads
