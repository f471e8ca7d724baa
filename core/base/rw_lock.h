#pragma once

// A reader/writer lock: any number of readers at once, or one writer. It is
// not recursive in either mode; callers that nest keep their own per-thread
// state (the class registry does).

#include "core/typedefs.h"

#include <shared_mutex>

class RWLock {
	mutable std::shared_mutex mutex;

public:
	// Shared hold, for readers.
	QUARN_ALWAYS_INLINE void read_lock() const { mutex.lock_shared(); }
	QUARN_ALWAYS_INLINE void read_unlock() const { mutex.unlock_shared(); }
	QUARN_ALWAYS_INLINE bool read_try_lock() const { return mutex.try_lock_shared(); }

	// Exclusive hold, for writers.
	QUARN_ALWAYS_INLINE void write_lock() { mutex.lock(); }
	QUARN_ALWAYS_INLINE void write_unlock() { mutex.unlock(); }
	QUARN_ALWAYS_INLINE bool write_try_lock() { return mutex.try_lock(); }
};
