#pragma once

// CowData: the shared, reference-counted, copy-on-write array storage under
// Vector, String and the byte strings.
//
// A CowData is one pointer, to element 0 of a heap block, or null for the
// empty array without storage. The block starts with a header:
//
//   offset  0: reference count, 64-bit, changed only atomically
//   offset  8: capacity in elements, unsigned 64-bit
//   offset 16: size in elements, 64-bit (read as signed)
//   offset 32: element 0 (the header is padded to keep it 16-byte aligned)
//
// A count of 1 means one owner, who may write in place; any other count means
// shared, and a write first makes a private copy. Copies cost one atomic
// increment.
//
// Elements must be relocatable by a plain byte copy: an owned block grows
// through the heap's reallocation, and insertion and removal move the tail
// with memmove, running no constructor or destructor for the moved elements.
//
// Placement new always takes a void pointer here: for char elements a char
// pointer would pick the engine's allocating operator new(size_t, const char *).

#include "core/base/memory.h"
#include "core/base/verbose.h"
#include "core/error/error_list.h"
#include "core/error/error_macros.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

template <typename T>
class CowData {
public:
	typedef int64_t Size;
	typedef uint64_t USize;

	// Byte offsets of the header words from the block's start, and of element 0.
	static constexpr USize REF_COUNT_OFFSET = 0;
	static constexpr USize CAPACITY_OFFSET = REF_COUNT_OFFSET + sizeof(uint64_t);
	static constexpr USize SIZE_OFFSET = CAPACITY_OFFSET + sizeof(USize);
	static constexpr USize DATA_OFFSET = (SIZE_OFFSET + sizeof(Size) + 15) & ~USize(15);

private:
	typedef std::atomic<uint64_t> RefCount;

	static_assert(sizeof(RefCount) == sizeof(uint64_t), "The reference count must be one 64-bit word.");
	static_assert(RefCount::is_always_lock_free, "The reference count must be lock-free.");
	T *_ptr = nullptr;

	// Header access, for a non-null element pointer.
	QUARN_FORCE_INLINE static uint8_t *_block_of(const T *p_ptr) {
		return reinterpret_cast<uint8_t *>(const_cast<T *>(p_ptr)) - DATA_OFFSET;
	}
	QUARN_FORCE_INLINE static RefCount *_refcount_of(const T *p_ptr) {
		return reinterpret_cast<RefCount *>(_block_of(p_ptr) + REF_COUNT_OFFSET);
	}
	QUARN_FORCE_INLINE USize *_get_capacity_ptr() const {
		return reinterpret_cast<USize *>(_block_of(_ptr) + CAPACITY_OFFSET);
	}
	QUARN_FORCE_INLINE USize *_get_size_ptr() const {
		return reinterpret_cast<USize *>(_block_of(_ptr) + SIZE_OFFSET);
	}

	// The count is read plainly here; acquire so that the other holders' last
	// reads happen before our in-place writes.
	QUARN_FORCE_INLINE bool _is_unique() const {
		return _refcount_of(_ptr)->load(std::memory_order_acquire) == 1;
	}

	// Growth: half again, at least what is needed and at least 2.
	QUARN_FORCE_INLINE static USize _grow_capacity(USize p_capacity, USize p_needed) {
		USize c = p_capacity + (p_capacity + 1) / 2;
		if (c < p_needed) {
			c = p_needed;
		}
		return c < 2 ? 2 : c;
	}

	// Shrinking: once the size falls below a quarter of the capacity, the
	// capacity drops to size + size / 2 (rounded up).
	QUARN_FORCE_INLINE static USize _shrink_capacity(USize p_capacity, USize p_size) {
		if (p_size > 0 && p_size < p_capacity / 4) {
			const USize c = p_size + (p_size + 1) / 2;
			if (c < p_capacity) {
				return c;
			}
		}
		return p_capacity;
	}

	// Bytes of a block for p_capacity elements; false when that does not fit
	// the address space (the allocation is then treated as failed).
	QUARN_FORCE_INLINE static bool _block_bytes(USize p_capacity, size_t &r_bytes) {
		if (p_capacity > (SIZE_MAX - DATA_OFFSET) / sizeof(T)) {
			return false;
		}
		r_bytes = DATA_OFFSET + p_capacity * sizeof(T);
		return true;
	}

	// True when p_elem lies inside this array's elements (an argument that
	// would move or vanish with the buffer).
	QUARN_FORCE_INLINE bool _is_own_element(const T *p_elem) const {
		if (_ptr == nullptr) {
			return false;
		}
		const uintptr_t elem = reinterpret_cast<uintptr_t>(p_elem);
		const uintptr_t first = reinterpret_cast<uintptr_t>(_ptr);
		return elem >= first && elem < first + *_get_size_ptr() * sizeof(T);
	}

	static void _copy_construct(T *p_dst, const T *p_src, USize p_count) {
		if (p_count == 0) {
			return;
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memcpy(static_cast<void *>(p_dst), static_cast<const void *>(p_src), p_count * sizeof(T));
		} else {
			for (USize i = 0; i < p_count; i++) {
				new (static_cast<void *>(p_dst + i)) T(p_src[i]);
			}
		}
	}

	static void _destroy(T *p_ptr, USize p_count) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (USize i = 0; i < p_count; i++) {
				p_ptr[i].~T();
			}
		}
	}

	// Drops one reference on a block; the last one destroys the elements in
	// index order and frees the block. A count of 1 is ours alone: no other
	// holder exists that could take or drop a reference meanwhile, so the
	// block goes without the atomic decrement (the acquire load orders it
	// after the other holders' releases).
	static void _unref(T *p_ptr) {
		RefCount *count = _refcount_of(p_ptr);
		if (count->load(std::memory_order_acquire) != 1 && count->fetch_sub(1, std::memory_order_acq_rel) != 1) {
			return;
		}
		_destroy(p_ptr, *reinterpret_cast<USize *>(_block_of(p_ptr) + SIZE_OFFSET));
		Memory::free_static(_block_of(p_ptr), false);
	}

	// A new block of exactly p_capacity elements: count 1, size 0. On failure
	// the pointer is left as it was.
	Error _alloc_exact(USize p_capacity) {
		size_t bytes = 0;
		uint8_t *mem_new = nullptr;
		if (_block_bytes(p_capacity, bytes)) {
			mem_new = static_cast<uint8_t *>(Memory::alloc_static(bytes, false));
		}
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

		new (static_cast<void *>(mem_new + REF_COUNT_OFFSET)) RefCount(1);
		*reinterpret_cast<USize *>(mem_new + CAPACITY_OFFSET) = p_capacity;
		*reinterpret_cast<USize *>(mem_new + SIZE_OFFSET) = 0;
		_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
		return OK;
	}

	// Resizes the owned block, header included, to exactly p_capacity
	// elements. On failure the old block stays.
	Error _realloc_exact(USize p_capacity) {
		size_t bytes = 0;
		uint8_t *mem_new = nullptr;
		if (_block_bytes(p_capacity, bytes)) {
			mem_new = static_cast<uint8_t *>(Memory::realloc_static(_block_of(_ptr), bytes, false));
		}
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

		_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
		*_get_capacity_ptr() = p_capacity;
		return OK;
	}

	// Rebuilds into a new block of p_capacity elements: the first p_prefix
	// elements, then p_gap unconstructed positions, then the last p_suffix
	// elements. The size becomes the sum of the three, and the reference on
	// the old block is dropped.
	Error _copy_with_gap(USize p_capacity, USize p_prefix, USize p_gap, USize p_suffix) {
		T *old = _ptr;
		const USize old_size = *_get_size_ptr();
		const Error err = _alloc_exact(p_capacity);
		if (err != OK) {
			_ptr = old;
			return err;
		}
		_copy_construct(_ptr, old, p_prefix);
		_copy_construct(_ptr + p_prefix + p_gap, old + old_size - p_suffix, p_suffix);
		*_get_size_ptr() = p_prefix + p_gap + p_suffix;
		_unref(old);
		return OK;
	}

	// A private copy when the block is shared.
	Error _copy_on_write() {
		if (_ptr == nullptr || _is_unique()) {
			return OK;
		}
		return _copy_with_gap(*_get_capacity_ptr(), *_get_size_ptr(), 0, 0);
	}

	// Takes a reference on the other's block. The increment refuses a count
	// of 0 (a block being freed) and a count that would wrap.
	void _share_from(const CowData<T> &p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_release();
		if (p_from._ptr == nullptr) {
			return;
		}
		RefCount *rc = _refcount_of(p_from._ptr);
		uint64_t count = rc->load(std::memory_order_relaxed);
		do {
			if (count == 0 || count + 1 == 0) {
				return;
			}
		} while (!rc->compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
		_ptr = p_from._ptr;
	}

	// Makes the array writable with room for p_new_size elements and p_gap
	// unconstructed positions after the first p_prefix elements; the elements
	// after those move up behind the gap. The caller fills the gap and sets
	// the size.
	Error _make_room(USize p_new_size, USize p_prefix, USize p_gap) {
		if (_ptr == nullptr) {
			return _alloc_exact(p_new_size < 2 ? 2 : p_new_size);
		}
		const USize capacity = *_get_capacity_ptr();
		const USize suffix = *_get_size_ptr() - p_prefix;
		if (_is_unique()) {
			if (capacity < p_new_size) {
				const Error err = _realloc_exact(_grow_capacity(capacity, p_new_size));
				if (err != OK) {
					return err;
				}
			}
			if (p_gap != 0 && suffix != 0) {
				memmove(static_cast<void *>(_ptr + p_prefix + p_gap), static_cast<const void *>(_ptr + p_prefix), suffix * sizeof(T));
			}
			return OK;
		}
		const USize new_capacity = capacity >= p_new_size ? capacity : _grow_capacity(capacity, p_new_size);
		return _copy_with_gap(new_capacity, p_prefix, p_gap, suffix);
	}

	Error _push_back_grow(const T &p_val);

	void _release() {
		if (_ptr == nullptr) {
			return;
		}
		T *p = _ptr;
		_ptr = nullptr;
		_unref(p);
	}

public:
	QUARN_FORCE_INLINE Size size() const { return _ptr ? static_cast<Size>(*_get_size_ptr()) : 0; }
	QUARN_FORCE_INLINE bool is_empty() const { return size() == 0; }
	// Capacity in elements; 0 without a buffer.
	QUARN_FORCE_INLINE USize _get_capacity() const { return _ptr ? *_get_capacity_ptr() : 0; }

	QUARN_FORCE_INLINE const T *ptr() const { return _ptr; }
	QUARN_FORCE_INLINE T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}

	QUARN_FORCE_INLINE const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = p_elem;
	}

	// New elements are default-constructed (zero-filled for trivially
	// constructible types). resize<false> leaves them unset; it is for
	// trivially constructible types whose caller writes them right after.
	template <bool p_initialize = true>
	Error resize(Size p_size);

	Error reserve(Size p_min_capacity);
	// Raises the capacity to exactly p_capacity when it is smaller.
	Error reserve_exact(Size p_capacity);

	Error insert(Size p_pos, const T &p_val);

	QUARN_FORCE_INLINE Error push_back(const T &p_val) {
		// Fast path: an owned buffer with room at the end.
		if (QUARN_LIKELY(_ptr != nullptr)) {
			USize *size_ptr = _get_size_ptr();
			const USize prev_size = *size_ptr;
			if (QUARN_LIKELY(prev_size < *_get_capacity_ptr() && _is_unique())) {
				new (static_cast<void *>(_ptr + prev_size)) T(p_val);
				*size_ptr = prev_size + 1;
				return OK;
			}
		}
		return _push_back_grow(p_val);
	}
	void remove_at(Size p_index);

	CowData() {}
	CowData(std::initializer_list<T> p_init);
	CowData(const CowData<T> &p_from) { _share_from(p_from); }
	CowData(CowData<T> &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	~CowData() {
		// Checked here rather than in the class body, so that a Vector of a
		// type that is only declared can be named (in a signature) before
		// the type is complete.
		static_assert(alignof(T) <= 16, "Elements are placed on a 16-byte boundary at most.");
		_release();
	}

	CowData<T> &operator=(const CowData<T> &p_from) {
		_share_from(p_from);
		return *this;
	}
	CowData<T> &operator=(CowData<T> &&p_from) {
		if (this != &p_from) {
			_release();
			_ptr = p_from._ptr;
			p_from._ptr = nullptr;
		}
		return *this;
	}
};

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	static_assert(p_initialize || std::is_trivially_constructible_v<T>, "Only trivially constructible elements may be left unset.");
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const Size prev_size = size();
	if (p_size == prev_size) {
		return OK;
	}

	if (p_size > prev_size) {
		const Error err = _make_room(p_size, prev_size, 0);
		if (err != OK) {
			return err;
		}

		if constexpr (p_initialize) {
			if constexpr (std::is_trivially_constructible_v<T>) {
				memset(static_cast<void *>(_ptr + prev_size), 0, (p_size - prev_size) * sizeof(T));
			} else {
				for (Size i = prev_size; i < p_size; i++) {
					new (static_cast<void *>(_ptr + i)) T();
				}
			}
		}
		*_get_size_ptr() = p_size;
		return OK;
	}

	if (p_size == 0) {
		_release();
		return OK;
	}

	const USize capacity = _get_capacity();
	if (_is_unique()) {
		_destroy(_ptr + p_size, prev_size - p_size);
		const USize new_capacity = _shrink_capacity(capacity, p_size);
		if (new_capacity != capacity) {
			const Error err = _realloc_exact(new_capacity);
			CRASH_COND(err);
		}
		*_get_size_ptr() = p_size;
		return OK;
	}
	return _copy_with_gap(_shrink_capacity(capacity, p_size), p_size, 0, 0);
}

template <typename T>
Error CowData<T>::reserve(Size p_min_capacity) {
	const USize capacity = _get_capacity();
	if (p_min_capacity <= Size(capacity)) {
		if (p_min_capacity < size() && verbose_printing_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}
	const USize new_capacity = _grow_capacity(capacity, p_min_capacity);
	if (_ptr == nullptr) {
		return _alloc_exact(new_capacity);
	}
	if (_is_unique()) {
		return _realloc_exact(new_capacity);
	}
	return _copy_with_gap(new_capacity, *_get_size_ptr(), 0, 0);
}

template <typename T>
Error CowData<T>::reserve_exact(Size p_capacity) {
	const USize capacity = _get_capacity();
	if (p_capacity <= Size(capacity)) {
		if (p_capacity < size() && verbose_printing_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}
	if (_ptr == nullptr) {
		return _alloc_exact(p_capacity);
	}
	if (_is_unique()) {
		return _realloc_exact(p_capacity);
	}
	return _copy_with_gap(p_capacity, *_get_size_ptr(), 0, 0);
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);

	if (QUARN_UNLIKELY(_is_own_element(&p_val))) {
		// The value would move with the elements (or with the block): insert a copy.
		const T copy(p_val);
		return insert(p_pos, copy);
	}

	const Error err = _make_room(new_size, p_pos, 1);
	if (err != OK) {
		return err;
	}

	new (static_cast<void *>(_ptr + p_pos)) T(p_val);
	*_get_size_ptr() = new_size;
	return OK;
}

template <typename T>
Error CowData<T>::_push_back_grow(const T &p_val) {
	if (QUARN_UNLIKELY(_is_own_element(&p_val))) {
		// The value would move with the block: append a copy.
		const T copy(p_val);
		return _push_back_grow(copy);
	}

	const Size prev_size = size();
	const Size new_size = prev_size + 1;
	const Error err = _make_room(new_size, prev_size, 1);
	if (err != OK) {
		return err;
	}

	new (static_cast<void *>(_ptr + prev_size)) T(p_val);
	*_get_size_ptr() = new_size;
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	const Size prev_size = size();
	ERR_FAIL_INDEX(p_index, prev_size);

	if (prev_size == 1) {
		_release();
		return;
	}

	const Size new_size = prev_size - 1;
	const USize capacity = *_get_capacity_ptr();
	if (_is_unique()) {
		_destroy(_ptr + p_index, 1);
		memmove(static_cast<void *>(_ptr + p_index), static_cast<const void *>(_ptr + p_index + 1), (new_size - p_index) * sizeof(T));
		const USize new_capacity = _shrink_capacity(capacity, new_size);
		if (new_capacity != capacity) {
			const Error err = _realloc_exact(new_capacity);
			CRASH_COND(err);
		}
		*_get_size_ptr() = new_size;
		return;
	}

	const Error err = _copy_with_gap(_shrink_capacity(capacity, new_size), p_index, 0, new_size - p_index);
	CRASH_COND(err);
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (p_init.size() == 0) {
		return;
	}
	CRASH_COND(_alloc_exact(p_init.size()));
	_copy_construct(_ptr, p_init.begin(), p_init.size());
	*_get_size_ptr() = p_init.size();
}
