#pragma once

// A one-byte lock for critical sections of a few loads and stores, such as
// the bookkeeping of the object pools. Waiting threads spin; it is not
// recursive.

#include "core/typedefs.h"

#include <atomic>

class SpinLock {
	mutable std::atomic<uint8_t> locked { 0 };

	static QUARN_ALWAYS_INLINE void pause() {
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
		asm volatile("yield");
#endif
	}

public:
	QUARN_ALWAYS_INLINE void lock() const {
		while (true) {
			uint8_t expected = 0;
			if (QUARN_LIKELY(locked.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))) {
				return;
			}
			// Wait on plain reads, which keep the cache line shared, until the
			// lock looks free, then try to take it again.
			while (locked.load(std::memory_order_relaxed)) {
				pause();
			}
		}
	}

	QUARN_ALWAYS_INLINE void unlock() const {
		locked.store(0, std::memory_order_release);
	}

	SpinLock() = default;
	SpinLock(const SpinLock &) = delete;
	SpinLock &operator=(const SpinLock &) = delete;
};

static_assert(sizeof(SpinLock) == 1, "SpinLock must stay one byte.");
