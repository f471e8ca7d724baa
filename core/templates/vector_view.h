#pragma once

// VectorView: a read-only view of contiguous elements, a pointer to the first
// one and a 32-bit count. Built from a Vector without copying; array
// arguments are passed this way where a 32-bit count is enough. The view does
// not keep the vector alive: it is valid while the vector is neither changed
// nor destroyed.

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

template <typename T>
class VectorView {
	const T *_ptr = nullptr;
	uint32_t _size = 0;

public:
	QUARN_FORCE_INLINE const T *ptr() const { return _ptr; }
	QUARN_FORCE_INLINE uint32_t size() const { return _size; }

	QUARN_FORCE_INLINE const T &operator[](uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, _size);
		return _ptr[p_index];
	}

	QUARN_FORCE_INLINE const T *begin() const { return _ptr; }
	QUARN_FORCE_INLINE const T *end() const { return _ptr + _size; }

	VectorView() = default;
	VectorView(const T *p_ptr, uint32_t p_size) :
			_ptr(p_ptr), _size(p_size) {}
	// The vector's data (null when it is empty) and its size, truncated to
	// 32 bits.
	VectorView(const Vector<T> &p_vector) :
			_ptr(p_vector.ptr()), _size(uint32_t(p_vector.size())) {}
};
