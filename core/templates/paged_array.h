#pragma once

// PagedArray: an append-only, unordered array whose storage is a list of
// fixed-size pages borrowed from a shared PagedArrayPool. Two arrays merge by
// handing whole pages over instead of copying elements, and clearing an array
// gives its pages back to the pool, which keeps them for the next use.
//
// Elements are plain records (pointers and small structures): they are copied
// in and out and no destructor runs when they leave an array. They keep their
// addresses while they stay in the array, except for the moves that removal
// and merging perform.
//
// The pool is thread-safe (lending and taking back pages happen under a spin
// lock), so arrays on different threads may share it. An array belongs to one
// thread at a time.

#include "core/base/memory.h"
#include "core/base/spin_lock.h"
#include "core/error/error_macros.h"

template <typename T>
class PagedArrayPool {
	T **page_table = nullptr;
	uint32_t pages_allocated = 0;

	// A stack of the ids of the pages not lent out.
	uint32_t *free_page_ids = nullptr;
	uint32_t pages_available = 0;

	uint32_t page_size = 4096;
	SpinLock spin_lock;

	void _free_all() {
		for (uint32_t i = 0; i < pages_allocated; i++) {
			memfree(page_table[i]);
		}
		if (page_table) {
			memfree(page_table);
			memfree(free_page_ids);
		}
		page_table = nullptr;
		free_page_ids = nullptr;
		pages_allocated = 0;
		pages_available = 0;
	}

public:
	QUARN_FORCE_INLINE uint32_t get_page_size() const { return page_size; }

	// Lends out a page of page_size uninitialised elements; the id gives it
	// back. The most recently returned page is lent out first.
	T *alloc_page(uint32_t &r_page_id) {
		spin_lock.lock();
		if (QUARN_UNLIKELY(pages_available == 0)) {
			const uint32_t id = pages_allocated;
			pages_allocated++;
			page_table = static_cast<T **>(memrealloc(page_table, sizeof(T *) * pages_allocated));
			free_page_ids = static_cast<uint32_t *>(memrealloc(free_page_ids, sizeof(uint32_t) * pages_allocated));
			CRASH_COND_MSG(!page_table || !free_page_ids, "Out of memory");
			page_table[id] = static_cast<T *>(memalloc(sizeof(T) * page_size));
			CRASH_COND_MSG(!page_table[id], "Out of memory");
			free_page_ids[0] = id;
			pages_available = 1;
		}
		pages_available--;
		r_page_id = free_page_ids[pages_available];
		T *page = page_table[r_page_id];
		spin_lock.unlock();
		return page;
	}

	void free_page(uint32_t p_page_id) {
		spin_lock.lock();
		free_page_ids[pages_available] = p_page_id;
		pages_available++;
		spin_lock.unlock();
	}

	// Frees every page; refused while pages are lent out.
	void reset() {
		ERR_FAIL_COND(pages_available < pages_allocated);
		_free_all();
	}

	// Sets the page size to the next power of two at or above the size.
	// Pages already made keep theirs, so the size is fixed once a page exists.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(p_page_size == 0);
		ERR_FAIL_COND(p_page_size > 0x80000000u);
		ERR_FAIL_COND(page_table != nullptr);

		uint32_t size = p_page_size - 1;
		size |= size >> 1;
		size |= size >> 2;
		size |= size >> 4;
		size |= size >> 8;
		size |= size >> 16;
		page_size = size + 1;
	}

	PagedArrayPool(uint32_t p_page_size = 4096) { configure(p_page_size); }
	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;

	// Pages still lent out are reported and kept, with everything else.
	~PagedArrayPool() {
		ERR_FAIL_COND_MSG(pages_available < pages_allocated, "Pages in use exist at exit in PagedArrayPool");
		_free_all();
	}
};

template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;

	// The pages in use, in order, and their ids in the pool.
	T **pages = nullptr;
	uint32_t *page_numbers = nullptr;
	uint32_t max_pages_used = 0;

	uint32_t page_size_shift = 0;
	uint32_t page_size_mask = 0;
	uint64_t count = 0;

	QUARN_FORCE_INLINE uint64_t _pages_in_use() const {
		return count == 0 ? 0 : ((count - 1) >> page_size_shift) + 1;
	}

	QUARN_FORCE_INLINE uint32_t _page_size() const { return page_size_mask + 1; }

	// Makes room in the page arrays for page index p_page.
	void _ensure_page_slot(uint64_t p_page) {
		if (p_page + 1 > max_pages_used) {
			max_pages_used = max_pages_used == 0 ? 1 : max_pages_used * 2;
			pages = static_cast<T **>(memrealloc(pages, sizeof(T *) * max_pages_used));
			page_numbers = static_cast<uint32_t *>(memrealloc(page_numbers, sizeof(uint32_t) * max_pages_used));
			CRASH_COND_MSG(!pages || !page_numbers, "Out of memory");
		}
	}

public:
	// Binds the array to the pool that lends it pages; only before the array
	// has made its page arrays.
	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(max_pages_used > 0);
		ERR_FAIL_NULL(p_page_pool);

		page_pool = p_page_pool;
		const uint32_t page_size = p_page_pool->get_page_size();
		page_size_mask = page_size - 1;
		page_size_shift = uint32_t(__builtin_ctz(page_size));
	}

	void push_back(const T &p_value) {
		if ((count & page_size_mask) == 0) {
			// The last page is full, or there is none.
			const uint64_t page = _pages_in_use();
			if (page + 1 > max_pages_used) {
				ERR_FAIL_NULL(page_pool);
				_ensure_page_slot(page);
			}
			pages[page] = page_pool->alloc_page(page_numbers[page]);
		}
		memnew_placement(&pages[count >> page_size_shift][count & page_size_mask], T(p_value));
		count++;
	}

	void pop_back() {
		ERR_FAIL_COND(count == 0);
		if (((count - 1) & page_size_mask) == 0) {
			// The last page held only this element.
			page_pool->free_page(page_numbers[(count - 1) >> page_size_shift]);
		}
		count--;
	}

	// Removes by moving the last element into the gap; order is not kept.
	void remove_at_unordered(uint64_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		(*this)[p_index] = (*this)[count - 1];
		pop_back();
	}

	// Moves every element of the other array (bound to the same pool) into
	// this one, by taking over its pages; at most one page of elements is
	// copied. The other array is left empty. Order is not kept.
	void merge_unordered(PagedArray<T> &p_array) {
		ERR_FAIL_COND(page_pool != p_array.page_pool);
		ERR_FAIL_COND(&p_array == this);

		// Finish this array on a full page; its partial last page waits aside.
		uint64_t remainder = count & page_size_mask;
		T *remainder_page = nullptr;
		uint32_t remainder_page_id = 0;
		if (remainder != 0) {
			const uint64_t last = count >> page_size_shift;
			remainder_page = pages[last];
			remainder_page_id = page_numbers[last];
			count -= remainder;
		}

		// Take over the other array's pages; only its last can be partial.
		uint64_t source_page = 0;
		while (p_array.count > 0) {
			const uint64_t page = count >> page_size_shift;
			_ensure_page_slot(page);
			pages[page] = p_array.pages[source_page];
			page_numbers[page] = p_array.page_numbers[source_page];
			const uint64_t take = p_array.count < _page_size() ? p_array.count : _page_size();
			p_array.count -= take;
			count += take;
			source_page++;
		}

		if (remainder_page) {
			const uint64_t new_remainder = count & page_size_mask;
			if (new_remainder != 0) {
				// Fill the partial last page from the end of the set-aside one.
				const uint64_t room = _page_size() - new_remainder;
				const uint64_t to_move = room < remainder ? room : remainder;
				T *last_page = pages[count >> page_size_shift];
				for (uint64_t i = 0; i < to_move; i++) {
					memnew_placement(&last_page[new_remainder + i], T(remainder_page[remainder - to_move + i]));
				}
				count += to_move;
				remainder -= to_move;
				if (remainder == 0) {
					page_pool->free_page(remainder_page_id);
					return;
				}
			}
			// Put the set-aside page back as the last page; its first
			// remainder elements are the ones still held.
			const uint64_t page = count >> page_size_shift;
			_ensure_page_slot(page);
			pages[page] = remainder_page;
			page_numbers[page] = remainder_page_id;
			count += remainder;
		}
	}

	// Gives every page back to the pool; the page arrays stay.
	void clear() {
		const uint64_t in_use = _pages_in_use();
		for (uint64_t i = 0; i < in_use; i++) {
			page_pool->free_page(page_numbers[i]);
		}
		count = 0;
	}

	// Clears, then frees the page arrays.
	void reset() {
		clear();
		if (pages) {
			memfree(pages);
			memfree(page_numbers);
			pages = nullptr;
			page_numbers = nullptr;
		}
		max_pages_used = 0;
	}

	QUARN_FORCE_INLINE uint64_t size() const { return count; }

	QUARN_FORCE_INLINE const T &operator[](uint64_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return pages[p_index >> page_size_shift][p_index & page_size_mask];
	}
	QUARN_FORCE_INLINE T &operator[](uint64_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return pages[p_index >> page_size_shift][p_index & page_size_mask];
	}

	PagedArray() {}
	// An array owns borrowed pages: it is neither copied nor shared.
	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;
	~PagedArray() { reset(); }
};
