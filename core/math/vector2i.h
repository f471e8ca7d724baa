#pragma once

// Vector2i: two 32-bit signed integer components, for pixel, tile and grid
// coordinates. Arithmetic wraps in 32-bit two's complement; squared lengths
// are 64-bit. Division and remainder do not test for zero divisors (callers
// keep them non-zero); the quotient of the smallest value by -1 wraps to the
// smallest value and its remainder is 0.

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	int32_t x = 0;
	int32_t y = 0;

	// Component by index: 0 is x, 1 is y.
	QUARN_FORCE_INLINE int32_t &operator[](int p_axis) { return p_axis == 0 ? x : y; }
	QUARN_FORCE_INLINE const int32_t &operator[](int p_axis) const { return p_axis == 0 ? x : y; }

	// AXIS_Y when x < y, else AXIS_X (a tie gives AXIS_X).
	QUARN_FORCE_INLINE Vector2i::Axis max_axis_index() const { return x < y ? Vector2i::AXIS_Y : Vector2i::AXIS_X; }
	// AXIS_Y when x >= y, else AXIS_X (a tie gives AXIS_Y).
	QUARN_FORCE_INLINE Vector2i::Axis min_axis_index() const { return x < y ? Vector2i::AXIS_X : Vector2i::AXIS_Y; }

	Vector2i min(const Vector2i &p_vector2i) const { return Vector2i(x < p_vector2i.x ? x : p_vector2i.x, y < p_vector2i.y ? y : p_vector2i.y); }
	Vector2i mini(int32_t p_scalar) const { return Vector2i(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar); }
	Vector2i max(const Vector2i &p_vector2i) const { return Vector2i(x > p_vector2i.x ? x : p_vector2i.x, y > p_vector2i.y ? y : p_vector2i.y); }
	Vector2i maxi(int32_t p_scalar) const { return Vector2i(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar); }

	// The difference wraps in 32 bits before it is measured.
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }

	constexpr Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y)); }
	constexpr void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	constexpr Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y)); }
	constexpr void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	constexpr Vector2i operator*(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_mul(x, p_v1.x), Math::wrapping_mul(y, p_v1.y)); }

	constexpr Vector2i operator*(int32_t p_rvalue) const { return Vector2i(Math::wrapping_mul(x, p_rvalue), Math::wrapping_mul(y, p_rvalue)); }
	constexpr void operator*=(int32_t p_rvalue) { *this = *this * p_rvalue; }

	constexpr Vector2i operator/(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_div(x, p_v1.x), Math::wrapping_div(y, p_v1.y)); }
	constexpr Vector2i operator/(int32_t p_rvalue) const { return Vector2i(Math::wrapping_div(x, p_rvalue), Math::wrapping_div(y, p_rvalue)); }
	constexpr void operator/=(int32_t p_rvalue) { *this = *this / p_rvalue; }

	constexpr Vector2i operator%(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_rem(x, p_v1.x), Math::wrapping_rem(y, p_v1.y)); }
	constexpr Vector2i operator%(int32_t p_rvalue) const { return Vector2i(Math::wrapping_rem(x, p_rvalue), Math::wrapping_rem(y, p_rvalue)); }
	constexpr void operator%=(int32_t p_rvalue) { *this = *this % p_rvalue; }

	// With a float: the float vector of the components times (or divided by)
	// the scalar.
	constexpr Vector2 operator*(float p_rvalue) const { return Vector2(float(x) * p_rvalue, float(y) * p_rvalue); }
	constexpr Vector2 operator/(float p_rvalue) const { return Vector2(float(x) / p_rvalue, float(y) / p_rvalue); }

	constexpr Vector2i operator-() const { return Vector2i(Math::wrapping_neg(x), Math::wrapping_neg(y)); }
	constexpr Vector2i operator+() const { return *this; }

	// Lexicographic: x decides unless the x components are equal.
	constexpr bool operator<(const Vector2i &p_vec2) const { return (x == p_vec2.x) ? (y < p_vec2.y) : (x < p_vec2.x); }
	constexpr bool operator>(const Vector2i &p_vec2) const { return (x == p_vec2.x) ? (y > p_vec2.y) : (x > p_vec2.x); }
	constexpr bool operator<=(const Vector2i &p_vec2) const { return x == p_vec2.x ? (y <= p_vec2.y) : (x < p_vec2.x); }
	constexpr bool operator>=(const Vector2i &p_vec2) const { return x == p_vec2.x ? (y >= p_vec2.y) : (x > p_vec2.x); }

	constexpr bool operator==(const Vector2i &p_vec2) const { return x == p_vec2.x && y == p_vec2.y; }
	constexpr bool operator!=(const Vector2i &p_vec2) const { return x != p_vec2.x || y != p_vec2.y; }

	// Each component widened to 64 bits before squaring.
	int64_t length_squared() const { return Math::wrapping_add64(Math::square64(x), Math::square64(y)); }
	double length() const { return Math::sqrt(double(length_squared())); }

	real_t aspect() const { return real_t(x) / real_t(y); }
	Vector2i sign() const { return Vector2i(Math::sign(x), Math::sign(y)); }
	// The smallest value stays as it is.
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const;
	Vector2i clampi(int32_t p_min, int32_t p_max) const;
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;

	// Each component converted to the nearest float.
	constexpr operator Vector2() const { return Vector2(real_t(x), real_t(y)); }
	// "(x, y)" in decimal.
	operator String() const;

	// MurmurHash3 steps over x and y.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_32(uint32_t(x), HASH_MURMUR3_SEED);
		h = hash_murmur3_one_32(uint32_t(y), h);
		return hash_fmix32(h);
	}

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
};

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector2i operator*(int64_t p_scalar, const Vector2i &p_vector) {
	return p_vector * int32_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector2 operator*(float p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector2 operator*(double p_scalar, const Vector2i &p_vector) {
	return p_vector * float(p_scalar);
}
