#pragma once

// Vector4: four 32-bit float components, for homogeneous coordinates and
// the columns of projections. A plain value: every operation is total and
// reports nothing.

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;
struct Vector4i;

struct [[nodiscard]] Vector4 {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 0;

	// Component by index: 0 is x up to 3 for w.
	QUARN_FORCE_INLINE real_t &operator[](int p_axis) {
		return p_axis == 0 ? x : (p_axis == 1 ? y : (p_axis == 2 ? z : w));
	}
	QUARN_FORCE_INLINE const real_t &operator[](int p_axis) const {
		return p_axis == 0 ? x : (p_axis == 1 ? y : (p_axis == 2 ? z : w));
	}

	// The last of equal minima.
	Vector4::Axis min_axis_index() const;
	// The first of equal maxima.
	Vector4::Axis max_axis_index() const;

	Vector4 min(const Vector4 &p_vector4) const {
		return Vector4(x < p_vector4.x ? x : p_vector4.x, y < p_vector4.y ? y : p_vector4.y, z < p_vector4.z ? z : p_vector4.z, w < p_vector4.w ? w : p_vector4.w);
	}
	Vector4 minf(real_t p_scalar) const {
		return Vector4(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar, z < p_scalar ? z : p_scalar, w < p_scalar ? w : p_scalar);
	}
	Vector4 max(const Vector4 &p_vector4) const {
		return Vector4(x > p_vector4.x ? x : p_vector4.x, y > p_vector4.y ? y : p_vector4.y, z > p_vector4.z ? z : p_vector4.z, w > p_vector4.w ? w : p_vector4.w);
	}
	Vector4 maxf(real_t p_scalar) const {
		return Vector4(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar, z > p_scalar ? z : p_scalar, w > p_scalar ? w : p_scalar);
	}

	QUARN_FORCE_INLINE real_t length_squared() const { return x * x + y * y + z * z + w * w; }
	QUARN_FORCE_INLINE real_t length() const { return Math::sqrt(length_squared()); }

	// Component-wise approximate equality; the tolerance scales with this
	// vector's components.
	bool is_equal_approx(const Vector4 &p_vec4) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Each component equal or both NaN: identity, for hashing.
	bool is_same(const Vector4 &p_vec4) const;

	// A zero or non-finite vector becomes all zeros.
	void normalize();
	Vector4 normalized() const;
	bool is_normalized() const;

	real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	Vector4 direction_to(const Vector4 &p_to) const;
	real_t dot(const Vector4 &p_vec4) const { return x * p_vec4.x + y * p_vec4.y + z * p_vec4.z + w * p_vec4.w; }

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	// Halves away from zero.
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const;
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const;
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector4 posmod(real_t p_mod) const;
	Vector4 posmodv(const Vector4 &p_modv) const;
	void snap(const Vector4 &p_step);
	void snapf(real_t p_step);
	Vector4 snapped(const Vector4 &p_step) const;
	Vector4 snappedf(real_t p_step) const;
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const;
	Vector4 clampf(real_t p_min, real_t p_max) const;

	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }

	/* Operators */

	constexpr Vector4 &operator+=(const Vector4 &p_vec4) {
		x += p_vec4.x;
		y += p_vec4.y;
		z += p_vec4.z;
		w += p_vec4.w;
		return *this;
	}
	constexpr Vector4 &operator-=(const Vector4 &p_vec4) {
		x -= p_vec4.x;
		y -= p_vec4.y;
		z -= p_vec4.z;
		w -= p_vec4.w;
		return *this;
	}
	constexpr Vector4 &operator*=(const Vector4 &p_vec4) {
		x *= p_vec4.x;
		y *= p_vec4.y;
		z *= p_vec4.z;
		w *= p_vec4.w;
		return *this;
	}
	constexpr Vector4 &operator/=(const Vector4 &p_vec4) {
		x /= p_vec4.x;
		y /= p_vec4.y;
		z /= p_vec4.z;
		w /= p_vec4.w;
		return *this;
	}
	constexpr Vector4 &operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
		return *this;
	}
	constexpr Vector4 &operator/=(real_t p_s) {
		x /= p_s;
		y /= p_s;
		z /= p_s;
		w /= p_s;
		return *this;
	}
	constexpr Vector4 operator+(const Vector4 &p_vec4) const { return Vector4(x + p_vec4.x, y + p_vec4.y, z + p_vec4.z, w + p_vec4.w); }
	constexpr Vector4 operator-(const Vector4 &p_vec4) const { return Vector4(x - p_vec4.x, y - p_vec4.y, z - p_vec4.z, w - p_vec4.w); }
	constexpr Vector4 operator*(const Vector4 &p_vec4) const { return Vector4(x * p_vec4.x, y * p_vec4.y, z * p_vec4.z, w * p_vec4.w); }
	constexpr Vector4 operator/(const Vector4 &p_vec4) const { return Vector4(x / p_vec4.x, y / p_vec4.y, z / p_vec4.z, w / p_vec4.w); }
	constexpr Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
	constexpr Vector4 operator+() const { return *this; }
	constexpr Vector4 operator*(real_t p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	// Divides each component (no multiplication by a reciprocal).
	constexpr Vector4 operator/(real_t p_s) const { return Vector4(x / p_s, y / p_s, z / p_s, w / p_s); }

	// Exact: NaN is never equal.
	constexpr bool operator==(const Vector4 &p_vec4) const { return x == p_vec4.x && y == p_vec4.y && z == p_vec4.z && w == p_vec4.w; }
	constexpr bool operator!=(const Vector4 &p_vec4) const { return x != p_vec4.x || y != p_vec4.y || z != p_vec4.z || w != p_vec4.w; }
	// Lexicographic in x, y, z, w.
	constexpr bool operator>(const Vector4 &p_vec4) const {
		if (x == p_vec4.x) {
			if (y == p_vec4.y) {
				if (z == p_vec4.z) {
					return w > p_vec4.w;
				}
				return z > p_vec4.z;
			}
			return y > p_vec4.y;
		}
		return x > p_vec4.x;
	}
	constexpr bool operator<(const Vector4 &p_vec4) const {
		if (x == p_vec4.x) {
			if (y == p_vec4.y) {
				if (z == p_vec4.z) {
					return w < p_vec4.w;
				}
				return z < p_vec4.z;
			}
			return y < p_vec4.y;
		}
		return x < p_vec4.x;
	}
	constexpr bool operator>=(const Vector4 &p_vec4) const {
		if (x == p_vec4.x) {
			if (y == p_vec4.y) {
				if (z == p_vec4.z) {
					return w >= p_vec4.w;
				}
				return z > p_vec4.z;
			}
			return y > p_vec4.y;
		}
		return x > p_vec4.x;
	}
	constexpr bool operator<=(const Vector4 &p_vec4) const {
		if (x == p_vec4.x) {
			if (y == p_vec4.y) {
				if (z == p_vec4.z) {
					return w <= p_vec4.w;
				}
				return z < p_vec4.z;
			}
			return y < p_vec4.y;
		}
		return x < p_vec4.x;
	}

	// Each component truncated toward zero.
	operator Vector4i() const;
	// "(x, y, z, w)", each component as in the Vector2 text.
	operator String() const;

	// MurmurHash3 steps over x, y, z and w: both zeros hash alike, and every NaN.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_float(x, HASH_MURMUR3_SEED);
		h = hash_murmur3_one_float(y, h);
		h = hash_murmur3_one_float(z, h);
		h = hash_murmur3_one_float(w, h);
		return hash_fmix32(h);
	}

	constexpr Vector4() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
};

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector4 operator*(float p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector4 operator*(double p_scalar, const Vector4 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector4 operator*(int32_t p_scalar, const Vector4 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector4 operator*(int64_t p_scalar, const Vector4 &p_vec) {
	return p_vec * real_t(p_scalar);
}
