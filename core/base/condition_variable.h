#pragma once

// A condition variable over the non-recursive `BinaryMutex`: a thread that
// holds the mutex through a `MutexLock` sleeps on it with `wait`, which
// releases the mutex for the sleep and takes it back before returning.
// Wake-ups may be spurious, so callers wait in a loop that tests their
// condition under the mutex.

#include "core/base/mutex.h"

#include <condition_variable>

class ConditionVariable {
	mutable std::condition_variable condition;

public:
	// p_lock must hold its mutex.
	void wait(const MutexLock<BinaryMutex> &p_lock) const {
		CRASH_COND_MSG(!p_lock.owns, "Waiting on a condition variable without holding its mutex.");
		std::unique_lock<std::mutex> lock(p_lock.mutex->mutex, std::adopt_lock);
		condition.wait(lock);
		// The hold stays with p_lock.
		lock.release();
	}

	void notify_one() const { condition.notify_one(); }
	void notify_all() const { condition.notify_all(); }
};
