#pragma once

// Vector4i: four 32-bit signed integer components. Arithmetic wraps in
// 32-bit two's complement; squared lengths are 64-bit. Division and
// remainder do not test for zero divisors (callers keep them non-zero); the
// smallest value divided by -1 wraps to itself.

#include "core/math/math_funcs.h"
#include "core/math/vector4.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t w = 0;

	// Component by index: 0 is x up to 3 for w.
	QUARN_FORCE_INLINE const int32_t &operator[](int p_axis) const {
		return p_axis == 0 ? x : (p_axis == 1 ? y : (p_axis == 2 ? z : w));
	}
	QUARN_FORCE_INLINE int32_t &operator[](int p_axis) {
		return p_axis == 0 ? x : (p_axis == 1 ? y : (p_axis == 2 ? z : w));
	}

	// The last of equal minima.
	Vector4i::Axis min_axis_index() const;
	// The first of equal maxima.
	Vector4i::Axis max_axis_index() const;

	Vector4i min(const Vector4i &p_vector4i) const {
		return Vector4i(x < p_vector4i.x ? x : p_vector4i.x, y < p_vector4i.y ? y : p_vector4i.y, z < p_vector4i.z ? z : p_vector4i.z, w < p_vector4i.w ? w : p_vector4i.w);
	}
	Vector4i mini(int32_t p_scalar) const {
		return Vector4i(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar, z < p_scalar ? z : p_scalar, w < p_scalar ? w : p_scalar);
	}
	Vector4i max(const Vector4i &p_vector4i) const {
		return Vector4i(x > p_vector4i.x ? x : p_vector4i.x, y > p_vector4i.y ? y : p_vector4i.y, z > p_vector4i.z ? z : p_vector4i.z, w > p_vector4i.w ? w : p_vector4i.w);
	}
	Vector4i maxi(int32_t p_scalar) const {
		return Vector4i(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar, z > p_scalar ? z : p_scalar, w > p_scalar ? w : p_scalar);
	}

	// Each component widened to 64 bits before squaring.
	QUARN_FORCE_INLINE int64_t length_squared() const {
		return Math::wrapping_add64(Math::wrapping_add64(Math::square64(x), Math::square64(y)), Math::wrapping_add64(Math::square64(z), Math::square64(w)));
	}
	QUARN_FORCE_INLINE double length() const { return Math::sqrt(double(length_squared())); }

	QUARN_FORCE_INLINE Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	QUARN_FORCE_INLINE Vector4i sign() const { return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	// The difference wraps in 32 bits before it is measured.
	QUARN_FORCE_INLINE double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }
	QUARN_FORCE_INLINE int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }

	/* Operators */

	constexpr Vector4i operator+(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z), Math::wrapping_add(w, p_v.w));
	}
	constexpr Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	constexpr Vector4i operator-(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z), Math::wrapping_sub(w, p_v.w));
	}
	constexpr Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	constexpr Vector4i operator*(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z), Math::wrapping_mul(w, p_v.w));
	}
	constexpr Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	constexpr Vector4i operator/(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z), Math::wrapping_div(w, p_v.w));
	}
	constexpr Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	constexpr Vector4i operator%(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_rem(x, p_v.x), Math::wrapping_rem(y, p_v.y), Math::wrapping_rem(z, p_v.z), Math::wrapping_rem(w, p_v.w));
	}
	constexpr Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }

	constexpr Vector4i operator*(int32_t p_scalar) const {
		return Vector4i(Math::wrapping_mul(x, p_scalar), Math::wrapping_mul(y, p_scalar), Math::wrapping_mul(z, p_scalar), Math::wrapping_mul(w, p_scalar));
	}
	constexpr Vector4i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	constexpr Vector4i operator/(int32_t p_scalar) const {
		return Vector4i(Math::wrapping_div(x, p_scalar), Math::wrapping_div(y, p_scalar), Math::wrapping_div(z, p_scalar), Math::wrapping_div(w, p_scalar));
	}
	constexpr Vector4i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	constexpr Vector4i operator%(int32_t p_scalar) const {
		return Vector4i(Math::wrapping_rem(x, p_scalar), Math::wrapping_rem(y, p_scalar), Math::wrapping_rem(z, p_scalar), Math::wrapping_rem(w, p_scalar));
	}
	constexpr Vector4i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	// With a float: the float vector of the components times (or divided by)
	// the scalar.
	constexpr Vector4 operator*(float p_scalar) const { return Vector4(float(x) * p_scalar, float(y) * p_scalar, float(z) * p_scalar, float(w) * p_scalar); }
	constexpr Vector4 operator/(float p_scalar) const { return Vector4(float(x) / p_scalar, float(y) / p_scalar, float(z) / p_scalar, float(w) / p_scalar); }

	constexpr Vector4i operator-() const { return Vector4i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z), Math::wrapping_neg(w)); }
	constexpr Vector4i operator+() const { return *this; }

	constexpr bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	constexpr bool operator!=(const Vector4i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }
	// Lexicographic in x, y, z, w.
	constexpr bool operator<(const Vector4i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				if (z == p_v.z) {
					return w < p_v.w;
				}
				return z < p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>(const Vector4i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				if (z == p_v.z) {
					return w > p_v.w;
				}
				return z > p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}
	constexpr bool operator<=(const Vector4i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				if (z == p_v.z) {
					return w <= p_v.w;
				}
				return z < p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>=(const Vector4i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				if (z == p_v.z) {
					return w >= p_v.w;
				}
				return z > p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}

	// Each component converted to the nearest float.
	constexpr operator Vector4() const { return Vector4(real_t(x), real_t(y), real_t(z), real_t(w)); }
	// "(x, y, z, w)" in decimal.
	operator String() const;

	// MurmurHash3 steps over x, y, z and w.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_32(uint32_t(x), HASH_MURMUR3_SEED);
		h = hash_murmur3_one_32(uint32_t(y), h);
		h = hash_murmur3_one_32(uint32_t(z), h);
		h = hash_murmur3_one_32(uint32_t(w), h);
		return hash_fmix32(h);
	}

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Each component truncated toward zero.
	explicit Vector4i(const Vector4 &p_vec4);
};

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector4i operator*(int32_t p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector4i operator*(int64_t p_scalar, const Vector4i &p_vector) {
	return p_vector * int32_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector4 operator*(float p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector4 operator*(double p_scalar, const Vector4i &p_vector) {
	return p_vector * float(p_scalar);
}
