#pragma once

// A typed object pool for records that are created and destroyed often.
//
// Blocks of one element each are handed out from pages of `page_size`
// elements. Free blocks sit on one stack of element pointers, spread over rows
// of `page_size` pointers (one row per page): stack position p lives in row
// p >> page_shift, column p & page_mask. Pages are never given back while the
// pool lives; `reset` or destruction frees them once nothing is in use, and
// destruction with elements still in use reports the leak and keeps the pages.
//
// With `thread_safe` the bookkeeping is guarded by a one-byte spin lock.
// Elements are constructed and destroyed outside the lock, so their
// constructors may allocate from other pools.

#include "core/base/memory.h"
#include "core/base/spin_lock.h"
#include "core/error/error_macros.h"
#include "core/error/leak_report.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	T **page_pool = nullptr;
	T ***free_slots = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;

	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	SpinLock spin_lock; // Used by the thread-safe form only.

	// Holds the spin lock for a scope in the thread-safe form; does nothing in
	// the plain one. Early returns (the failed checks) release it too.
	class ScopeLock {
		const SpinLock *lock = nullptr;

	public:
		explicit ScopeLock(const SpinLock &p_lock) {
			if constexpr (thread_safe) {
				lock = &p_lock;
				lock->lock();
			}
		}
		~ScopeLock() {
			if constexpr (thread_safe) {
				lock->unlock();
			}
		}
		ScopeLock(const ScopeLock &) = delete;
		ScopeLock &operator=(const ScopeLock &) = delete;
	};

	QUARN_FORCE_INLINE T *&_stack_slot(uint32_t p_pos) {
		return free_slots[p_pos >> page_shift][p_pos & page_mask];
	}

	// Adds one page and pushes all of its elements on the (empty) stack.
	void _add_page() {
		pages_allocated++;
		page_pool = static_cast<T **>(Memory::realloc_static(page_pool, sizeof(T *) * pages_allocated, false));
		free_slots = static_cast<T ***>(Memory::realloc_static(free_slots, sizeof(T **) * pages_allocated, false));

		T *page = static_cast<T *>(Memory::alloc_static(sizeof(T) * page_size, false));
		page_pool[pages_allocated - 1] = page;
		free_slots[pages_allocated - 1] = static_cast<T **>(Memory::alloc_static(sizeof(T *) * page_size, false));

		// The stack is empty, so positions 0 .. page_size - 1 are row 0.
		for (uint32_t i = 0; i < page_size; i++) {
			free_slots[0][i] = &page[i];
		}
		allocs_available += page_size;
	}

	QUARN_FORCE_INLINE bool _has_elements_in_use() const {
		return allocs_available < pages_allocated * page_size;
	}

	void _free_pages() {
		if (pages_allocated == 0) {
			return;
		}
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i], false);
			Memory::free_static(free_slots[i], false);
		}
		Memory::free_static(page_pool, false);
		Memory::free_static(free_slots, false);
		page_pool = nullptr;
		free_slots = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}

	void _reset() {
		ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
		_free_pages();
	}

public:
	// Takes a free block and constructs the element in it from the arguments.
	// Without arguments the element is value-initialised, so plain records come
	// back zero-filled.
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		T *mem;
		{
			ScopeLock lock(spin_lock);
			if (QUARN_UNLIKELY(allocs_available == 0)) {
				_add_page();
			}
			allocs_available--;
			mem = _stack_slot(allocs_available);
		}
		if constexpr (sizeof...(Args) == 0) {
			memnew_placement(mem, T());
		} else {
			memnew_placement(mem, T(std::forward<Args>(p_args)...));
		}
		return mem;
	}

	// Destroys the element and makes its block the next one handed out. The
	// pointer must come from this pool.
	void free(T *p_mem) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			p_mem->~T();
		}
		ScopeLock lock(spin_lock);
		_stack_slot(allocs_available) = p_mem;
		allocs_available++;
	}

	// Frees every page, provided that no element is in use.
	void reset() {
		ScopeLock lock(spin_lock);
		_reset();
	}

	// Sets the number of elements per page, rounded up to a power of two.
	// Only allowed before the first page exists.
	void configure(uint32_t p_page_size) {
		ScopeLock lock(spin_lock);
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(p_page_size == 0);

		uint32_t size = p_page_size - 1;
		size |= size >> 1;
		size |= size >> 2;
		size |= size >> 4;
		size |= size >> 8;
		size |= size >> 16;
		size++;

		page_mask = size - 1;
		page_size = size;
		for (uint32_t i = 0; i < 32; i++) {
			if ((1u << i) == page_size) {
				page_shift = i;
				break;
			}
		}
	}

	// Elements per page.
	uint32_t get_page_size() const { return page_size; }
	uint32_t get_page_shift() const { return page_shift; }
	uint32_t get_page_mask() const { return page_mask; }

	// Bookkeeping counters, read under the lock in the thread-safe form.
	uint32_t get_pages_allocated() const {
		ScopeLock lock(spin_lock);
		return pages_allocated;
	}
	uint32_t get_allocs_available() const {
		ScopeLock lock(spin_lock);
		return allocs_available;
	}

	explicit PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) {
		configure(p_page_size);
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;

	~PagedAllocator() {
		ScopeLock lock(spin_lock);
		if (_has_elements_in_use()) {
			if (is_leak_reporting_enabled()) {
				report_error_with_type_name(FUNCTION_STR, __FILE__, __LINE__, "Pages in use exist at exit in PagedAllocator: ", typeid(T));
			}
			// Whatever is still in use keeps its memory.
			return;
		}
		_free_pages();
	}
};
