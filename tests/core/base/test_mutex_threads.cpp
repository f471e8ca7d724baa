#include "core/base/mutex.h"
#include "core/base/spin_lock.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace test_mutex_threads {

// Whether another thread can take the lock right now (it gives it back at once).
template <class T>
bool free_for_other_thread(const T &p_mutex) {
	bool taken = false;
	std::thread other([&]() {
		taken = p_mutex.try_lock();
		if (taken) {
			p_mutex.unlock();
		}
	});
	other.join();
	return taken;
}

TEST(Mutex, OwnerMayLockAgainAndMustUnlockAsOften) {
	Mutex mutex;
	mutex.lock();
	mutex.lock();
	EXPECT_TRUE(mutex.try_lock()); // Already owned: succeeds and adds a level.
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
	mutex.unlock();
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TEST(BinaryMutex, TryLockFromAnotherThreadFailsWhileHeld) {
	BinaryMutex mutex;
	EXPECT_TRUE(mutex.try_lock());
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
	EXPECT_TRUE(free_for_other_thread(mutex));
	mutex.lock();
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
}

template <class T>
class MutexLockTest : public testing::Test {};
using LockKinds = testing::Types<Mutex, BinaryMutex>;
TYPED_TEST_SUITE(MutexLockTest, LockKinds);

TYPED_TEST(MutexLockTest, HoldsForItsScope) {
	TypeParam mutex;
	{
		MutexLock<TypeParam> lock(mutex);
		EXPECT_FALSE(free_for_other_thread(mutex));
	}
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TYPED_TEST(MutexLockTest, UnlockTemporarilyAndRelock) {
	TypeParam mutex;
	{
		MutexLock<TypeParam> lock(mutex);
		lock.unlock_temporarily();
		EXPECT_TRUE(free_for_other_thread(mutex));
		lock.relock();
		EXPECT_FALSE(free_for_other_thread(mutex));
		lock.unlock_temporarily();
		// Another thread holds it while this hold is dropped.
		mutex.lock();
		EXPECT_FALSE(free_for_other_thread(mutex));
		mutex.unlock();
		lock.relock();
	}
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TYPED_TEST(MutexLockTest, RelockWaitsForTheOtherHolder) {
	TypeParam mutex;
	MutexLock<TypeParam> lock(mutex);
	lock.unlock_temporarily();

	std::atomic<bool> holding { false };
	std::atomic<bool> release { false };
	std::atomic<bool> released { false };
	std::thread other([&]() {
		mutex.lock();
		holding = true;
		while (!release) {
			std::this_thread::yield();
		}
		released = true;
		mutex.unlock();
	});
	while (!holding) {
		std::this_thread::yield();
	}
	release = true;
	lock.relock();
	EXPECT_TRUE(released);
	other.join();
}

TEST(MutexLock, DroppedHoldIsNotReleasedAgainAtScopeEnd) {
	// The recursive mutex is taken once by hand and once by the holder; if the
	// holder's destructor unlocked after `unlock_temporarily`, the hand-taken
	// level would be lost.
	Mutex mutex;
	mutex.lock();
	{
		MutexLock<Mutex> lock(mutex);
		lock.unlock_temporarily();
	}
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TEST(MutexLock, UnlockingAHolderThatDoesNotOwnIsNotPermitted) {
	Mutex mutex;
	mutex.lock();
	ErrorCapture capture;
	{
		MutexLock<Mutex> lock(mutex);
		lock.unlock_temporarily();
		EXPECT_TRUE(capture.empty());
		lock.unlock_temporarily();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "unlock_temporarily");
		EXPECT_EQ(capture.reports()[0].file, "core/base/mutex.h");
		EXPECT_EQ(capture.last_error(), "Condition \"!owns\" is true.");
		EXPECT_EQ(capture.last_message(), "not permitted");
		// Nothing was unlocked: the hand-taken level is still held.
		EXPECT_FALSE(free_for_other_thread(mutex));
		lock.relock();
	}
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_FALSE(free_for_other_thread(mutex));
	mutex.unlock();
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TYPED_TEST(MutexLockTest, RelockWhileOwningIsReportedAndLocksNothing) {
	TypeParam mutex;
	ErrorCapture capture;
	{
		MutexLock<TypeParam> lock(mutex);
		lock.relock(); // Would block for good on a BinaryMutex.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "relock");
		EXPECT_EQ(capture.last_error(), "Condition \"owns\" is true.");
	}
	EXPECT_TRUE(free_for_other_thread(mutex));
}

TEST(GlobalMutex, IsRecursiveAndExcludesOtherThreads) {
	lock_global_mutex();
	lock_global_mutex();

	std::atomic<bool> entered { false };
	std::thread other([&]() {
		lock_global_mutex();
		entered = true;
		unlock_global_mutex();
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(entered);
	unlock_global_mutex();
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(entered);
	unlock_global_mutex();
	other.join();
	EXPECT_TRUE(entered);
}

TEST(GlobalMutex, ReportsCanBeMadeWhileHoldingIt) {
	// Error handlers run under the global mutex; a thread that already holds
	// it must still be able to report.
	ErrorCapture capture;
	lock_global_mutex();
	ERR_PRINT("Reported under the global mutex.");
	unlock_global_mutex();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Reported under the global mutex.");
}

// Every lock kind behind one interface, for the counting test.
struct UseMutex {
	Mutex mutex;
	void run(int &p_counter) {
		MutexLock<Mutex> lock(mutex);
		p_counter++;
	}
};
struct UseMutexRecursively {
	Mutex mutex;
	void run(int &p_counter) {
		MutexLock<Mutex> outer(mutex);
		MutexLock<Mutex> inner(mutex);
		p_counter++;
	}
};
struct UseBinaryMutex {
	BinaryMutex mutex;
	void run(int &p_counter) {
		MutexLock<BinaryMutex> lock(mutex);
		p_counter++;
	}
};
struct UseBinaryMutexDirectly {
	BinaryMutex mutex;
	void run(int &p_counter) {
		mutex.lock();
		p_counter++;
		mutex.unlock();
	}
};
struct UseTemporaryUnlock {
	BinaryMutex mutex;
	void run(int &p_counter) {
		MutexLock<BinaryMutex> lock(mutex);
		lock.unlock_temporarily();
		lock.relock();
		// A read and a separate write: only exclusive after a real relock.
		int seen = p_counter;
		p_counter = seen + 1;
	}
};
struct UseTryLock {
	Mutex mutex;
	void run(int &p_counter) {
		while (!mutex.try_lock()) {
			std::this_thread::yield();
		}
		p_counter++;
		mutex.unlock();
	}
};
struct UseSpinLock {
	SpinLock lock;
	void run(int &p_counter) {
		lock.lock();
		p_counter++;
		lock.unlock();
	}
};
struct UseGlobalMutex {
	void run(int &p_counter) {
		lock_global_mutex();
		p_counter++;
		unlock_global_mutex();
	}
};

template <class T>
class LockCounterTest : public testing::Test {};
using CounterKinds = testing::Types<UseMutex, UseMutexRecursively, UseBinaryMutex, UseBinaryMutexDirectly, UseTemporaryUnlock, UseTryLock, UseSpinLock, UseGlobalMutex>;
TYPED_TEST_SUITE(LockCounterTest, CounterKinds);

TYPED_TEST(LockCounterTest, CounterIncrementedByManyThreads) {
	constexpr int THREADS = 8;
	constexpr int ROUNDS = 5000;
	TypeParam guard;
	int counter = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < ROUNDS; i++) {
				guard.run(counter);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(counter, THREADS * ROUNDS);
}

} // namespace test_mutex_threads
