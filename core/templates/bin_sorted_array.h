#pragma once

// BinSortedArray: elements grouped into numbered bins inside one paged array,
// so that the elements of a bin are contiguous and a bin is walked as a range.
// An element changes bin in one swap per bin crossed, never by a sort.
//
// Bins are stored in reverse order of their number: the highest bin starts
// the array and bin 0 ends it. bin_last[b] is the index of the last element of
// bin b, so bin b spans bin_last[b + 1] + 1 .. bin_last[b] and the highest bin
// starts at 0. New elements enter at the end, in bin 0.
//
// Subclasses learn every new position of an element through update_index.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"

#include <utility>

template <typename T>
class BinSortedArray {
	PagedArray<T> array;
	LocalVector<uint64_t> bin_last;

	// Swaps two elements and tells both their new index.
	void _swap(uint64_t p_a, uint64_t p_b) {
		std::swap(array[p_a], array[p_b]);
		update_index(array[p_a], p_a);
		update_index(array[p_b], p_b);
	}

protected:
	// Called whenever an element gets a new index.
	virtual void update_index(T &p_value, uint64_t p_new_index) {}

public:
	// Puts the element at p_idx into bin p_bin; returns its new index.
	uint64_t move(uint64_t p_idx, uint64_t p_bin) {
		ERR_FAIL_UNSIGNED_INDEX_V(p_idx, array.size(), ~uint64_t(0));

		uint64_t current_bin = bin_last.size() - 1;
		while (bin_last[current_bin] < p_idx) {
			current_bin--;
		}

		if (current_bin == p_bin) {
			return p_idx;
		}

		uint64_t current_idx = p_idx;
		if (p_bin > current_bin) {
			while (current_bin < p_bin) {
				uint64_t swap_idx;
				if (current_bin == bin_last.size() - 1) {
					bin_last.push_back(0);
					swap_idx = 0;
				} else {
					bin_last[current_bin + 1]++;
					swap_idx = bin_last[current_bin + 1];
				}
				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
					current_idx = swap_idx;
				}
				current_bin++;
			}
		} else {
			while (current_bin > p_bin) {
				const uint64_t swap_idx = bin_last[current_bin];
				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
				}
				if (current_bin == bin_last.size() - 1 && bin_last[current_bin] == 0) {
					bin_last.resize(bin_last.size() - 1);
				} else {
					bin_last[current_bin]--;
				}
				current_idx = swap_idx;
				current_bin--;
			}
		}
		return current_idx;
	}

	// Appends the element to bin 0, then moves it to p_bin; returns its index.
	uint64_t insert(const T &p_value, uint64_t p_bin = 0) {
		const uint64_t new_idx = array.size();
		array.push_back(p_value);
		if (array.size() == new_idx) {
			return ~uint64_t(0); // Refused (and reported) by the array: no page pool.
		}
		bin_last[0] = new_idx;
		update_index(array[new_idx], new_idx);
		return move(new_idx, p_bin);
	}

	void remove_at(uint64_t p_idx) {
		ERR_FAIL_UNSIGNED_INDEX(p_idx, array.size());

		const uint64_t new_idx = move(p_idx, 0);
		const uint64_t last = array.size() - 1;
		if (new_idx < last) {
			_swap(new_idx, last);
		}
		if (bin_last[0] > 0) {
			bin_last[0]--;
		}
		array.pop_back();
	}

	int get_bin_count() const {
		if (array.size() == 0) {
			return 0;
		}
		return int(bin_last.size());
	}

	int get_bin_start(int p_bin) const {
		ERR_FAIL_COND_V(p_bin < 0, ~0U);
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), ~0U);
		if (uint32_t(p_bin) == bin_last.size() - 1) {
			return 0;
		}
		return int(bin_last[uint32_t(p_bin) + 1] + 1);
	}

	int get_bin_size(int p_bin) const {
		ERR_FAIL_COND_V(p_bin < 0, 0);
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), 0);
		if (uint32_t(p_bin) == bin_last.size() - 1) {
			return int(bin_last[uint32_t(p_bin)] + 1);
		}
		return int(bin_last[uint32_t(p_bin)] - bin_last[uint32_t(p_bin) + 1]);
	}

	QUARN_FORCE_INLINE uint64_t size() const { return array.size(); }

	QUARN_FORCE_INLINE const T &operator[](uint64_t p_index) const { return array[p_index]; }
	QUARN_FORCE_INLINE T &operator[](uint64_t p_index) { return array[p_index]; }

	void set_page_pool(PagedArrayPool<T> *p_page_pool) { array.set_page_pool(p_page_pool); }

	// Empties the array and gives its pages back; one (empty) bin 0 remains.
	void reset() {
		array.reset();
		bin_last.clear();
		bin_last.push_back(0);
	}

	BinSortedArray() { bin_last.push_back(0); }
	BinSortedArray(const BinSortedArray &) = delete;
	BinSortedArray &operator=(const BinSortedArray &) = delete;
	virtual ~BinSortedArray() { array.reset(); }
};
