#pragma once

// Vector3i: three 32-bit signed integer components, for 3-D grid and voxel
// coordinates. Arithmetic wraps in 32-bit two's complement; squared lengths
// are 64-bit. Division and remainder do not test for zero divisors (callers
// keep them non-zero); the smallest value divided by -1 wraps to itself.

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;

	// Component by index: 0 is x, 1 is y, 2 is z.
	QUARN_FORCE_INLINE const int32_t &operator[](int p_axis) const {
		return p_axis == 0 ? x : (p_axis == 1 ? y : z);
	}
	QUARN_FORCE_INLINE int32_t &operator[](int p_axis) {
		return p_axis == 0 ? x : (p_axis == 1 ? y : z);
	}

	// The last of equal minima.
	QUARN_FORCE_INLINE Vector3i::Axis min_axis_index() const {
		return x < y ? (x < z ? Vector3i::AXIS_X : Vector3i::AXIS_Z) : (y < z ? Vector3i::AXIS_Y : Vector3i::AXIS_Z);
	}
	// The first of equal maxima.
	QUARN_FORCE_INLINE Vector3i::Axis max_axis_index() const {
		return x < y ? (y < z ? Vector3i::AXIS_Z : Vector3i::AXIS_Y) : (x < z ? Vector3i::AXIS_Z : Vector3i::AXIS_X);
	}

	Vector3i min(const Vector3i &p_vector3i) const {
		return Vector3i(x < p_vector3i.x ? x : p_vector3i.x, y < p_vector3i.y ? y : p_vector3i.y, z < p_vector3i.z ? z : p_vector3i.z);
	}
	Vector3i mini(int32_t p_scalar) const {
		return Vector3i(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar, z < p_scalar ? z : p_scalar);
	}
	Vector3i max(const Vector3i &p_vector3i) const {
		return Vector3i(x > p_vector3i.x ? x : p_vector3i.x, y > p_vector3i.y ? y : p_vector3i.y, z > p_vector3i.z ? z : p_vector3i.z);
	}
	Vector3i maxi(int32_t p_scalar) const {
		return Vector3i(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar, z > p_scalar ? z : p_scalar);
	}

	// Each component widened to 64 bits before squaring.
	QUARN_FORCE_INLINE int64_t length_squared() const {
		return Math::wrapping_add64(Math::wrapping_add64(Math::square64(x), Math::square64(y)), Math::square64(z));
	}
	QUARN_FORCE_INLINE double length() const { return Math::sqrt(double(length_squared())); }

	QUARN_FORCE_INLINE Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	QUARN_FORCE_INLINE Vector3i sign() const { return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const;
	Vector3i clampi(int32_t p_min, int32_t p_max) const;
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;

	// The difference wraps in 32 bits before it is measured.
	QUARN_FORCE_INLINE double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }
	QUARN_FORCE_INLINE int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }

	/* Operators */

	constexpr Vector3i operator+(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z));
	}
	constexpr Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	constexpr Vector3i operator-(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z));
	}
	constexpr Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	constexpr Vector3i operator*(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z));
	}
	constexpr Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	constexpr Vector3i operator/(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z));
	}
	constexpr Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	constexpr Vector3i operator%(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_rem(x, p_v.x), Math::wrapping_rem(y, p_v.y), Math::wrapping_rem(z, p_v.z));
	}
	constexpr Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }

	constexpr Vector3i operator*(int32_t p_scalar) const {
		return Vector3i(Math::wrapping_mul(x, p_scalar), Math::wrapping_mul(y, p_scalar), Math::wrapping_mul(z, p_scalar));
	}
	constexpr Vector3i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	constexpr Vector3i operator/(int32_t p_scalar) const {
		return Vector3i(Math::wrapping_div(x, p_scalar), Math::wrapping_div(y, p_scalar), Math::wrapping_div(z, p_scalar));
	}
	constexpr Vector3i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	constexpr Vector3i operator%(int32_t p_scalar) const {
		return Vector3i(Math::wrapping_rem(x, p_scalar), Math::wrapping_rem(y, p_scalar), Math::wrapping_rem(z, p_scalar));
	}
	constexpr Vector3i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	// With a float: the float vector of the components times (or divided by)
	// the scalar.
	constexpr Vector3 operator*(float p_scalar) const { return Vector3(float(x) * p_scalar, float(y) * p_scalar, float(z) * p_scalar); }
	constexpr Vector3 operator/(float p_scalar) const { return Vector3(float(x) / p_scalar, float(y) / p_scalar, float(z) / p_scalar); }

	constexpr Vector3i operator-() const { return Vector3i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z)); }
	constexpr Vector3i operator+() const { return *this; }

	constexpr bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	constexpr bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Lexicographic in x, y, z.
	constexpr bool operator<(const Vector3i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z < p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>(const Vector3i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z > p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}
	constexpr bool operator<=(const Vector3i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z <= p_v.z;
			}
			return y < p_v.y;
		}
		return x < p_v.x;
	}
	constexpr bool operator>=(const Vector3i &p_v) const {
		if (x == p_v.x) {
			if (y == p_v.y) {
				return z >= p_v.z;
			}
			return y > p_v.y;
		}
		return x > p_v.x;
	}

	// Each component converted to the nearest float.
	constexpr operator Vector3() const { return Vector3(real_t(x), real_t(y), real_t(z)); }
	// "(x, y, z)" in decimal.
	operator String() const;

	// MurmurHash3 steps over x, y and z.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_32(uint32_t(x), HASH_MURMUR3_SEED);
		h = hash_murmur3_one_32(uint32_t(y), h);
		h = hash_murmur3_one_32(uint32_t(z), h);
		return hash_fmix32(h);
	}

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector3i operator*(int32_t p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector3i operator*(int64_t p_scalar, const Vector3i &p_vector) {
	return p_vector * int32_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector3 operator*(float p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector3 operator*(double p_scalar, const Vector3i &p_vector) {
	return p_vector * float(p_scalar);
}
