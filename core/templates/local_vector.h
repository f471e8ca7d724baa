#pragma once

// LocalVector: the plain growable array. One owner, no sharing and no
// copy-on-write; the object is just a count, a capacity and a pointer.
//
// Storage comes from the engine allocator without a size header and is moved
// byte-wise when it grows, so element types must be relocatable (no pointers
// into the element itself).
//
// Elements of a trivially constructible type are zeroed byte-wise, and those
// of a trivially destructible type are never destroyed; `force_trivial` gives
// any type that treatment. Other types are constructed and destroyed one by
// one.
//
// The default flavour grows by half again (at least to 2); the tight flavour
// (`TightLocalVector`) grows to exactly the size asked for, for arrays that are
// sized once.

#include "core/base/memory.h"
#include "core/base/verbose.h"
#include "core/error/error_macros.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

template <typename T, typename U = uint32_t, bool force_trivial = false, bool tight = false>
class LocalVector {
	static constexpr bool trivially_constructible = force_trivial || std::is_trivially_constructible_v<T>;
	static constexpr bool trivially_destructible = force_trivial || std::is_trivially_destructible_v<T>;

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	template <bool p_initialize>
	void _resize(U p_size) {
		if (p_size < count) {
			if constexpr (!trivially_destructible) {
				for (U i = p_size; i < count; i++) {
					data[i].~T();
				}
			}
			count = p_size;
		} else if (p_size > count) {
			reserve(p_size);
			if constexpr (trivially_constructible) {
				if constexpr (p_initialize) {
					memset((void *)(data + count), 0, (size_t(p_size) - count) * sizeof(T));
				}
			} else {
				for (U i = count; i < p_size; i++) {
					memnew_placement(&data[i], T);
				}
			}
			count = p_size;
		}
	}

	void _copy_from(const T *p_from, U p_count) {
		resize_uninitialized(0);
		if (p_count == 0) {
			return;
		}
		reserve(p_count);
		for (U i = 0; i < p_count; i++) {
			memnew_placement(&data[i], T(p_from[i]));
		}
		count = p_count;
	}

	void _take_over(LocalVector &p_from) {
		count = p_from.count;
		capacity = p_from.capacity;
		data = p_from.data;
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}

	void _free() {
		if (data) {
			resize_uninitialized(0);
			memfree(data);
			data = nullptr;
		}
		capacity = 0;
	}

public:
	QUARN_FORCE_INLINE T *ptr() { return data; }
	QUARN_FORCE_INLINE const T *ptr() const { return data; }
	QUARN_FORCE_INLINE U size() const { return count; }
	QUARN_FORCE_INLINE bool is_empty() const { return count == 0; }
	QUARN_FORCE_INLINE U get_capacity() const { return capacity; }

	// Makes room for at least p_size elements; never shrinks.
	void reserve(U p_size) {
		if (p_size > capacity) {
			uint64_t new_capacity;
			if constexpr (tight) {
				new_capacity = p_size;
			} else {
				// Computed wide so that growth near the largest count saturates
				// instead of wrapping around.
				new_capacity = uint64_t(capacity) + (uint64_t(capacity) + 1) / 2;
				if (new_capacity < p_size) {
					new_capacity = p_size;
				}
				if (new_capacity < 2) {
					new_capacity = 2;
				}
				if (new_capacity > uint64_t(U(-1))) {
					new_capacity = U(-1);
				}
			}
			capacity = U(new_capacity);
			data = static_cast<T *>(memrealloc(data, size_t(capacity) * sizeof(T)));
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count && verbose_printing_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	// Sets the count. New elements of trivially constructible types are zeroed
	// by resize_initialized and left as the memory held them by
	// resize_uninitialized; other types are default-constructed by both.
	void resize_initialized(U p_size) { _resize<true>(p_size); }
	void resize_uninitialized(U p_size) { _resize<false>(p_size); }
	void resize(U p_size) { _resize<true>(p_size); }

	// Drops every element; the storage stays allocated.
	void clear() { resize_uninitialized(0); }

	// Taken by value: the argument may be an element of this very vector.
	void push_back(T p_elem) {
		if (QUARN_UNLIKELY(count == capacity)) {
			reserve(count + 1);
		}
		memnew_placement(&data[count], T(std::move(p_elem)));
		count++;
	}

	void insert(U p_pos, T p_val) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(std::move(p_val));
		} else {
			resize_initialized(count + 1);
			for (U i = count - 1; i > p_pos; i--) {
				data[i] = std::move(data[i - 1]);
			}
			data[p_pos] = std::move(p_val);
		}
	}

	// Removes and closes the gap, keeping the order.
	void remove_at(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (U i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		if constexpr (!trivially_destructible) {
			data[count].~T();
		}
	}

	// Removes by moving the last element into the gap.
	void remove_at_unordered(U p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = std::move(data[count]);
		}
		if constexpr (!trivially_destructible) {
			data[count].~T();
		}
	}

	// Removes the first element equal to p_val; returns whether there was one.
	bool erase_unordered(const T &p_val) {
		int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at_unordered(U(idx));
			return true;
		}
		return false;
	}

	// Removes every element equal to p_val; the order is not kept.
	void erase_multiple_unordered(const T &p_val) {
		// A copy: p_val may be an element of this vector, which removal moves.
		const T val = p_val;
		int64_t from = 0;
		while (true) {
			int64_t idx = find(val, from);
			if (idx == -1) {
				break;
			}
			remove_at_unordered(U(idx));
			from = idx; // The element moved into the gap is looked at next.
		}
	}

	// The first index at or after p_from holding p_val, or -1. A negative
	// p_from counts from the end.
	int64_t find(const T &p_val, int64_t p_from = 0) const {
		if (p_from < 0) {
			p_from += count;
		}
		if (p_from < 0 || p_from >= int64_t(count)) {
			return -1;
		}
		for (int64_t i = p_from; i < int64_t(count); i++) {
			if (data[i] == p_val) {
				return i;
			}
		}
		return -1;
	}

	bool has(const T &p_val) const { return find(p_val) != -1; }

	// Appends copies of every element of another array.
	template <typename V>
	void append_array(const V &p_other) {
		const U other_count = U(p_other.size());
		if (other_count == 0) {
			return;
		}
		const U old_count = count;
		reserve(old_count + other_count);
		for (U i = 0; i < other_count; i++) {
			memnew_placement(&data[old_count + i], T(p_other[i]));
		}
		count = old_count + other_count;
	}

	// Reverses the order of the elements in place.
	void reverse() {
		for (U i = 0; i < count / 2; i++) {
			std::swap(data[i], data[count - i - 1]);
		}
	}

	// Sorts the elements by less-than; not stable.
	void sort() { sort_custom<DefaultComparator<T>>(); }

	// Sorts the elements with comparator C, built from p_args; not stable.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		if (count == 0) {
			return;
		}
		SortArray<T, C, Validate> sorter { C(std::forward<Args>(p_args)...) };
		sorter.sort(data, count);
	}

	QUARN_FORCE_INLINE const T &operator[](U p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	QUARN_FORCE_INLINE T &operator[](U p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	// A new Vector holding copies of the live elements.
	operator Vector<T>() const {
		Vector<T> ret;
		if (count == 0) {
			return ret;
		}
		ERR_FAIL_COND_V(ret.resize(count) != OK, Vector<T>());
		T *w = ret.ptrw();
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy((void *)w, (const void *)data, size_t(count) * sizeof(T));
		} else {
			for (U i = 0; i < count; i++) {
				w[i] = data[i];
			}
		}
		return ret;
	}

	// Range-for over the live elements.
	QUARN_FORCE_INLINE T *begin() { return data; }
	QUARN_FORCE_INLINE T *end() { return data + count; }
	QUARN_FORCE_INLINE const T *begin() const { return data; }
	QUARN_FORCE_INLINE const T *end() const { return data + count; }

	LocalVector() {}
	LocalVector(std::initializer_list<T> p_init) {
		reserve(U(p_init.size()));
		for (const T &element : p_init) {
			push_back(element);
		}
	}
	LocalVector(const LocalVector &p_from) { _copy_from(p_from.data, p_from.count); }
	LocalVector(LocalVector &&p_from) { _take_over(p_from); }

	LocalVector &operator=(const LocalVector &p_from) {
		if (this != &p_from) {
			_copy_from(p_from.data, p_from.count);
		}
		return *this;
	}
	LocalVector &operator=(LocalVector &&p_from) {
		if (this != &p_from) {
			_free();
			_take_over(p_from);
		}
		return *this;
	}

	~LocalVector() { _free(); }
};

template <typename T, typename U = uint32_t, bool force_trivial = false>
using TightLocalVector = LocalVector<T, U, force_trivial, true>;
