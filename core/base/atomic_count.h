#pragma once

// Reference counts shared between threads.

#include "core/typedefs.h"

#include <atomic>

// Raises p_count by one unless it is 0 (its owner is being destroyed and must
// not be revived). Returns the new count, or 0 when nothing was taken.
template <typename T>
T atomic_increment_unless_zero(std::atomic<T> &p_count) {
	T count = p_count.load(std::memory_order_relaxed);
	while (count != 0) {
		if (p_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
			return count + 1;
		}
	}
	return 0;
}
