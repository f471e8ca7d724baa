#pragma once

// Reference counts shared between threads.

#include "core/typedefs.h"

#include <atomic>

// Raises p_count by one unless it is 0 (its owner is being destroyed and must
// not be revived). Returns the new count, or 0 when nothing was taken.
template <typename T>
T atomic_increment_unless_zero(std::atomic<T> &p_count) {
	// Reading 0 acquires, so a caller that finds the holder dying sees all
	// the last holder did before letting go.
	T count = p_count.load(std::memory_order_acquire);
	while (count != 0) {
		if (p_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return count + 1;
		}
	}
	return 0;
}

// The reference count of a block that several handles share (the blocks of
// Array and Dictionary). A new block starts at 1.
struct SharedBlockCount {
	std::atomic<uint32_t> count { 1 };

	// Takes a reference unless the count already fell to 0 (the block is
	// being freed).
	QUARN_FORCE_INLINE bool ref() { return atomic_increment_unless_zero(count) != 0; }
	// Drops a reference; true for the last one, whose holder frees the block.
	QUARN_FORCE_INLINE bool unref() { return count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
	QUARN_FORCE_INLINE uint32_t get() const { return count.load(std::memory_order_acquire); }
};
