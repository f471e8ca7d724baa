#pragma once

// SortArray: the engine's one sorting algorithm. An introsort: quicksort with
// median-of-three pivots, a recursion budget after which a range is
// heap-sorted, and a final insertion pass. It sorts in place, is not stable,
// allocates nothing and needs only "less than" from its comparator.
//
// With `Validate` on, the inner loops check that they stay inside the range
// and report a comparator that is not a strict weak ordering (a script's
// comparator, for instance) instead of running off the array. Without it they
// rely on the sentinels that a valid comparator guarantees. `Report` off keeps
// the checks but makes them silent, for comparators whose inconsistency is
// expected (values of mixed types that have no order between them).

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

// Leaves the caller's loop when the comparator has broken its promise.
#define ERR_BAD_COMPARE(m_cond)                                           \
	if (QUARN_UNLIKELY(m_cond)) {                                         \
		if constexpr (Report) {                                           \
			ERR_PRINT("bad comparison function; sorting will be broken"); \
		}                                                                 \
		break;                                                            \
	} else                                                                \
		((void)0)

template <typename T>
struct DefaultComparator {
	QUARN_FORCE_INLINE bool operator()(const T &a, const T &b) const { return (a < b); }
};

template <typename T, typename Comparator = DefaultComparator<T>, bool Validate = false, bool Report = true>
class SortArray {
	enum {
		INTROSORT_THRESHOLD = 16
	};

	QUARN_FORCE_INLINE static void swap_elements(T &a, T &b) {
		T tmp = std::move(a);
		a = std::move(b);
		b = std::move(tmp);
	}

public:
	Comparator compare;

	// Index of the median of the three positions.
	inline int64_t median_of_3_index(const T *p_ptr, int64_t a_index, int64_t b_index, int64_t c_index) {
		const T &a = p_ptr[a_index];
		const T &b = p_ptr[b_index];
		const T &c = p_ptr[c_index];
		if (compare(a, b)) {
			if (compare(b, c)) {
				return b_index;
			} else if (compare(a, c)) {
				return c_index;
			} else {
				return a_index;
			}
		} else if (compare(a, c)) {
			return a_index;
		} else if (compare(b, c)) {
			return c_index;
		} else {
			return b_index;
		}
	}

	// floor(log2 n), for n >= 1.
	inline int64_t bitlog(int64_t n) {
		int64_t k;
		for (k = 0; n != 1; n >>= 1) {
			++k;
		}
		return k;
	}

	/* Heap operations: a max-heap with respect to `compare`, over positions
	 * p_first .. p_first + len - 1. Hole and top positions are relative to
	 * p_first. */

	// Pushes p_value up from p_hole_idx, no higher than p_top_index.
	inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	// Moves the larger child up into the hole down to a leaf, then pushes
	// p_value up from there.
	inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) {
		int64_t top_index = p_hole_idx;
		int64_t second_child = 2 * p_hole_idx + 2;

		while (second_child < p_len) {
			if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
				second_child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
			p_hole_idx = second_child;
			second_child = 2 * (second_child + 1);
		}

		if (second_child == p_len) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
			p_hole_idx = second_child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	// Puts the heap top at p_result and re-inserts p_value (the value that was
	// at p_result) into the heap p_first .. p_last - 1.
	inline void pop_heap(int64_t p_first, int64_t p_last, int64_t p_result, T p_value, T *p_array) {
		p_array[p_result] = std::move(p_array[p_first]);
		adjust_heap(p_first, 0, p_last - p_first, std::move(p_value), p_array);
	}

	// Moves the largest element of the heap p_first .. p_last - 1 to p_last - 1;
	// p_first .. p_last - 2 stay a heap.
	inline void pop_heap(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first < 2) {
			return;
		}
		T value = std::move(p_array[p_last - 1]);
		pop_heap(p_first, p_last - 1, p_last - 1, std::move(value), p_array);
	}

	// Adds the element at p_last - 1 to the heap p_first .. p_last - 2.
	inline void push_heap(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first < 2) {
			return;
		}
		T value = std::move(p_array[p_last - 1]);
		push_heap(p_first, p_last - p_first - 1, 0, std::move(value), p_array);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first < 2) {
			return;
		}
		int64_t len = p_last - p_first;
		int64_t parent = (len - 2) / 2;

		while (true) {
			T value = std::move(p_array[p_first + parent]);
			adjust_heap(p_first, parent, len, std::move(value), p_array);
			if (parent == 0) {
				return;
			}
			parent--;
		}
	}

	// Turns the heap p_first .. p_last - 1 into an ascending range.
	inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) {
		while (p_last - p_first > 1) {
			p_last--;
			T value = std::move(p_array[p_last]);
			pop_heap(p_first, p_last, p_last, std::move(value), p_array);
		}
	}

	// Leaves the p_middle - p_first smallest elements as a heap in
	// p_first .. p_middle - 1; the rest go after it in no order.
	inline void partial_select(int64_t p_first, int64_t p_middle, int64_t p_last, T *p_array) {
		make_heap(p_first, p_middle, p_array);
		for (int64_t i = p_middle; i < p_last; i++) {
			if (compare(p_array[i], p_array[p_first])) {
				T value = std::move(p_array[i]);
				pop_heap(p_first, p_middle, i, std::move(value), p_array);
			}
		}
	}

	// Puts the p_middle - p_first smallest elements, sorted, in
	// p_first .. p_middle - 1; the rest go after them in no order.
	inline void partial_sort(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) {
		partial_select(p_first, p_middle, p_last, p_array);
		sort_heap(p_first, p_middle, p_array);
	}

	/* Quicksort. */

	// Hoare partition around the element at p_pivot, which is referred to by
	// position (no copy); the reference follows the element when a swap moves
	// it. Returns the cut: elements before it sort no later than the pivot,
	// elements from it on no earlier.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;

		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], p_array[p_pivot])) {
				if constexpr (Validate) {
					ERR_BAD_COMPARE(p_first == unmodified_last - 1);
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(p_array[p_pivot], p_array[p_last])) {
				if constexpr (Validate) {
					ERR_BAD_COMPARE(p_last == unmodified_first);
				}
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			if (p_pivot == p_first) {
				p_pivot = p_last;
			} else if (p_pivot == p_last) {
				p_pivot = p_first;
			}
			swap_elements(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	// Partitions [p_first, p_last) around the median of its first, middle
	// and last elements.
	inline int64_t partition_around_median(int64_t p_first, int64_t p_last, T *p_array) {
		return partitioner(p_first, p_last, median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1), p_array);
	}

	// Partitions until ranges are at most INTROSORT_THRESHOLD long, leaving
	// them for the final insertion pass; heap-sorts a range once the depth
	// budget is spent.
	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				partial_sort(p_first, p_last, p_last, p_array);
				return;
			}

			p_max_depth--;

			const int64_t cut = partition_around_median(p_first, p_last, p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Like introsort, but only narrows down to the range holding p_nth.
	inline void introselect(int64_t p_first, int64_t p_nth, int64_t p_last, T *p_array, int64_t p_max_depth) {
		while (p_last - p_first > 3) {
			if (p_max_depth == 0) {
				partial_select(p_first, p_nth + 1, p_last, p_array);
				swap_elements(p_array[p_first], p_array[p_nth]);
				return;
			}

			p_max_depth--;

			const int64_t cut = partition_around_median(p_first, p_last, p_array);
			if (cut <= p_nth) {
				p_first = cut;
			} else {
				p_last = cut;
			}
		}

		insertion_sort(p_first, p_last, p_array);
	}

	/* Insertion. */

	// Moves p_value down from p_last while it sorts before its left
	// neighbour. Relies on a sentinel to its left; with Validate it stops at
	// p_floor (position 0 of the array, or the start of the sorted range).
	inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array, int64_t p_floor = 0) {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if constexpr (Validate) {
				ERR_BAD_COMPARE(next == p_floor);
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) {
		T value = std::move(p_array[p_last]);
		if (compare(value, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_last, std::move(value), p_array, p_first);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_floor = 0) {
		for (int64_t i = p_first; i != p_last; i++) {
			T value = std::move(p_array[i]);
			unguarded_linear_insert(i, std::move(value), p_array, p_floor);
		}
	}

	// After introsort, the first INTROSORT_THRESHOLD positions of the range
	// hold its smallest element, which stops every unguarded insertion.
	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array, p_first);
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	/* Entry points. */

	// Sorts positions p_first .. p_last - 1.
	inline void sort_range(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first <= 0) {
			return;
		}
		introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
		final_insertion_sort(p_first, p_last, p_array);
	}

	// Sorts the first p_len elements.
	inline void sort(T *p_array, int64_t p_len) {
		sort_range(0, p_len, p_array);
	}

	// Puts at p_nth the element that a full sort of p_first .. p_last - 1
	// would put there, no later element before it and no earlier one after.
	// Nothing happens when p_nth is outside the range.
	inline void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) {
		if (p_nth < p_first || p_nth >= p_last) {
			return;
		}
		introselect(p_first, p_nth, p_last, p_array, bitlog(p_last - p_first) * 2);
	}
};
