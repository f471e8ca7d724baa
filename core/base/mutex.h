#pragma once

// The engine's locks: the recursive `Mutex`, the cheaper non-recursive
// `BinaryMutex`, and `MutexLock`, which holds either for a scope (a
// `ConditionVariable` waits on a held `BinaryMutex`). The
// process-wide global mutex is reached through `lock_global_mutex` and
// `unlock_global_mutex`, declared with the error-report path that it guards
// first (core/error/error_macros.h).

#include "core/error/error_macros.h"

#include <mutex>

// A recursive lock: the thread that holds it may lock it again, and must
// unlock it as many times. `try_lock` also succeeds when the caller already
// holds it.
class Mutex {
	mutable std::recursive_mutex mutex;

public:
	QUARN_ALWAYS_INLINE void lock() const { mutex.lock(); }
	QUARN_ALWAYS_INLINE void unlock() const { mutex.unlock(); }
	QUARN_ALWAYS_INLINE bool try_lock() const { return mutex.try_lock(); }
};

// A non-recursive lock for short critical sections. The thread that holds it
// must not lock it again.
class BinaryMutex {
	friend class ConditionVariable;

	mutable std::mutex mutex;

public:
	QUARN_ALWAYS_INLINE void lock() const { mutex.lock(); }
	QUARN_ALWAYS_INLINE void unlock() const { mutex.unlock(); }
	QUARN_ALWAYS_INLINE bool try_lock() const { return mutex.try_lock(); }
};

// Holds a `Mutex` or a `BinaryMutex` from construction to destruction. The
// hold can be dropped for a while with `unlock_temporarily` and taken back
// with `relock`.
template <class MutexT>
class MutexLock {
	friend class ConditionVariable;

	const MutexT *mutex;
	bool owns = false;

public:
	explicit MutexLock(const MutexT &p_mutex) :
			mutex(&p_mutex) {
		mutex->lock();
		owns = true;
	}

	~MutexLock() {
		if (owns) {
			mutex->unlock();
		}
	}

	void unlock_temporarily() {
		ERR_FAIL_COND_MSG(!owns, "not permitted");
		mutex->unlock();
		owns = false;
	}

	// Locking again while the hold is kept would leave the lock taken once
	// too often (`Mutex`) or block this thread for good (`BinaryMutex`).
	void relock() {
		ERR_FAIL_COND_MSG(owns, "Resource deadlock would occur.");
		mutex->lock();
		owns = true;
	}

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};
