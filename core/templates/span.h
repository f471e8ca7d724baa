#pragma once

// Span: a non-owning view of a contiguous run of elements, a pointer to the
// first one and a length. Vectors and strings compare through it.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <cstring>
#include <type_traits>

template <typename T>
class Span {
	const T *_ptr = nullptr;
	uint64_t _len = 0;

public:
	constexpr Span() = default;
	constexpr Span(const T *p_ptr, uint64_t p_len) :
			_ptr(p_ptr), _len(p_len) {}

	QUARN_FORCE_INLINE constexpr uint64_t size() const { return _len; }
	QUARN_FORCE_INLINE constexpr bool is_empty() const { return _len == 0; }
	QUARN_FORCE_INLINE constexpr const T *ptr() const { return _ptr; }

	QUARN_FORCE_INLINE const T &operator[](uint64_t p_idx) const {
		CRASH_COND(p_idx >= _len);
		return _ptr[p_idx];
	}

	QUARN_FORCE_INLINE constexpr const T *begin() const { return _ptr; }
	QUARN_FORCE_INLINE constexpr const T *end() const { return _ptr + _len; }

	// Equal lengths and equal elements in index order. Arithmetic elements
	// (bytes, integers, characters, floats) are compared as raw memory, so
	// floating-point spans compare bitwise: an identical NaN is equal, 0.0 and
	// -0.0 differ. Other element types use their own operator==.
	bool operator==(const Span<T> &p_other) const {
		if (_len != p_other._len) {
			return false;
		}
		if (_len == 0) {
			return true;
		}
		if constexpr (std::is_arithmetic_v<T>) {
			if (_ptr == p_other._ptr) {
				return true;
			}
			return memcmp(_ptr, p_other._ptr, _len * sizeof(T)) == 0;
		} else {
			for (uint64_t i = 0; i < _len; i++) {
				if (!(_ptr[i] == p_other._ptr[i])) {
					return false;
				}
			}
			return true;
		}
	}
	QUARN_FORCE_INLINE bool operator!=(const Span<T> &p_other) const { return !(*this == p_other); }
};
