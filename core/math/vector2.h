#pragma once

// Vector2: two 32-bit float components, for 2-D positions, directions,
// sizes and texture coordinates. A plain value: every operation is total and
// reports nothing; infinities and NaN run through the IEEE arithmetic.
// In 2-D the y axis points down.

#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

class String;
struct Vector2i;

struct [[nodiscard]] Vector2 {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	real_t x = 0;
	real_t y = 0;

	// Component by index: 0 is x, 1 is y.
	QUARN_FORCE_INLINE real_t &operator[](int p_axis) { return p_axis == 0 ? x : y; }
	QUARN_FORCE_INLINE const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : y; }

	// AXIS_Y when x < y, else AXIS_X (a tie gives AXIS_X).
	QUARN_FORCE_INLINE Vector2::Axis max_axis_index() const { return x < y ? Vector2::AXIS_Y : Vector2::AXIS_X; }
	// AXIS_X when x < y, else AXIS_Y (a tie gives AXIS_Y).
	QUARN_FORCE_INLINE Vector2::Axis min_axis_index() const { return x < y ? Vector2::AXIS_X : Vector2::AXIS_Y; }

	// A zero or non-finite vector becomes (0, 0).
	void normalize();
	Vector2 normalized() const;
	bool is_normalized() const;

	real_t length() const;
	real_t length_squared() const;
	// Scaled down to p_len when longer; a zero vector stays as it is.
	Vector2 limit_length(real_t p_len = 1.0) const;

	Vector2 min(const Vector2 &p_vector2) const { return Vector2(x < p_vector2.x ? x : p_vector2.x, y < p_vector2.y ? y : p_vector2.y); }
	Vector2 minf(real_t p_scalar) const { return Vector2(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar); }
	Vector2 max(const Vector2 &p_vector2) const { return Vector2(x > p_vector2.x ? x : p_vector2.x, y > p_vector2.y ? y : p_vector2.y); }
	Vector2 maxf(real_t p_scalar) const { return Vector2(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar); }

	real_t distance_to(const Vector2 &p_vector2) const;
	real_t distance_squared_to(const Vector2 &p_vector2) const;
	real_t angle_to(const Vector2 &p_vector2) const;
	real_t angle_to_point(const Vector2 &p_vector2) const;
	QUARN_FORCE_INLINE Vector2 direction_to(const Vector2 &p_to) const;

	real_t dot(const Vector2 &p_other) const;
	real_t cross(const Vector2 &p_other) const;
	Vector2 posmod(real_t p_mod) const;
	Vector2 posmodv(const Vector2 &p_modv) const;
	Vector2 project(const Vector2 &p_to) const;

	QUARN_FORCE_INLINE Vector2 lerp(const Vector2 &p_to, real_t p_weight) const;
	QUARN_FORCE_INLINE Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
	QUARN_FORCE_INLINE Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const;
	QUARN_FORCE_INLINE Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	QUARN_FORCE_INLINE Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;
	QUARN_FORCE_INLINE Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;

	// Moves toward p_to by p_delta, arriving exactly.
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const;

	Vector2 slide(const Vector2 &p_normal) const;
	Vector2 bounce(const Vector2 &p_normal) const;
	Vector2 reflect(const Vector2 &p_normal) const;

	// Component-wise approximate equality; the tolerance scales with this
	// vector's components.
	bool is_equal_approx(const Vector2 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Each component equal or both NaN: identity, for hashing.
	bool is_same(const Vector2 &p_v) const;

	constexpr Vector2 operator+(const Vector2 &p_v) const;
	constexpr void operator+=(const Vector2 &p_v);
	constexpr Vector2 operator-(const Vector2 &p_v) const;
	constexpr void operator-=(const Vector2 &p_v);
	constexpr Vector2 operator*(const Vector2 &p_v1) const;

	constexpr Vector2 operator*(real_t p_rvalue) const;
	constexpr void operator*=(real_t p_rvalue);
	constexpr void operator*=(const Vector2 &p_rvalue) { *this = *this * p_rvalue; }

	constexpr Vector2 operator/(const Vector2 &p_v1) const;

	constexpr Vector2 operator/(real_t p_rvalue) const;

	constexpr void operator/=(real_t p_rvalue);
	constexpr void operator/=(const Vector2 &p_rvalue) { *this = *this / p_rvalue; }

	constexpr Vector2 operator-() const;
	constexpr Vector2 operator+() const { return *this; }

	// Exact: NaN is never equal.
	constexpr bool operator==(const Vector2 &p_vec2) const;
	constexpr bool operator!=(const Vector2 &p_vec2) const;

	// Lexicographic: x decides unless the x components are equal.
	constexpr bool operator<(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y < p_vec2.y) : (x < p_vec2.x); }
	constexpr bool operator>(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y > p_vec2.y) : (x > p_vec2.x); }
	constexpr bool operator<=(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y <= p_vec2.y) : (x < p_vec2.x); }
	constexpr bool operator>=(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y >= p_vec2.y) : (x > p_vec2.x); }

	real_t angle() const;
	static Vector2 from_angle(real_t p_angle);

	QUARN_FORCE_INLINE Vector2 abs() const {
		return Vector2(Math::abs(x), Math::abs(y));
	}

	Vector2 rotated(real_t p_by) const;
	Vector2 orthogonal() const {
		return Vector2(y, -x);
	}

	Vector2 sign() const;
	Vector2 floor() const;
	Vector2 ceil() const;
	// Halves away from zero.
	Vector2 round() const;
	Vector2 snapped(const Vector2 &p_step) const;
	Vector2 snappedf(real_t p_step) const;
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const;
	Vector2 clampf(real_t p_min, real_t p_max) const;
	real_t aspect() const { return x / y; }

	// Each component truncated toward zero.
	operator Vector2i() const;
	// "(x, y)"; whole numbers keep a ".0", so (1, 2) reads "(1.0, 2.0)".
	operator String() const;

	// MurmurHash3 steps over x and y: both zeros hash alike, and every NaN.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_float(x, HASH_MURMUR3_SEED);
		h = hash_murmur3_one_float(y, h);
		return hash_fmix32(h);
	}

	constexpr Vector2() :
			x(0), y(0) {}
	constexpr Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}
};

// A position in the plane.
typedef Vector2 Point2;

constexpr Vector2 Vector2::operator+(const Vector2 &p_v) const {
	return Vector2(x + p_v.x, y + p_v.y);
}

constexpr void Vector2::operator+=(const Vector2 &p_v) {
	x += p_v.x;
	y += p_v.y;
}

constexpr Vector2 Vector2::operator-(const Vector2 &p_v) const {
	return Vector2(x - p_v.x, y - p_v.y);
}

constexpr void Vector2::operator-=(const Vector2 &p_v) {
	x -= p_v.x;
	y -= p_v.y;
}

constexpr Vector2 Vector2::operator*(const Vector2 &p_v1) const {
	return Vector2(x * p_v1.x, y * p_v1.y);
}

constexpr Vector2 Vector2::operator*(real_t p_rvalue) const {
	return Vector2(x * p_rvalue, y * p_rvalue);
}

constexpr void Vector2::operator*=(real_t p_rvalue) {
	x *= p_rvalue;
	y *= p_rvalue;
}

constexpr Vector2 Vector2::operator/(const Vector2 &p_v1) const {
	return Vector2(x / p_v1.x, y / p_v1.y);
}

constexpr Vector2 Vector2::operator/(real_t p_rvalue) const {
	return Vector2(x / p_rvalue, y / p_rvalue);
}

constexpr void Vector2::operator/=(real_t p_rvalue) {
	x /= p_rvalue;
	y /= p_rvalue;
}

constexpr Vector2 Vector2::operator-() const {
	return Vector2(-x, -y);
}

constexpr bool Vector2::operator==(const Vector2 &p_vec2) const {
	return x == p_vec2.x && y == p_vec2.y;
}

constexpr bool Vector2::operator!=(const Vector2 &p_vec2) const {
	return x != p_vec2.x || y != p_vec2.y;
}

Vector2 Vector2::lerp(const Vector2 &p_to, real_t p_weight) const {
	Vector2 res = *this;
	res.x = Math::lerp(res.x, p_to.x, p_weight);
	res.y = Math::lerp(res.y, p_to.y, p_weight);
	return res;
}

Vector2 Vector2::slerp(const Vector2 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	if (QUARN_UNLIKELY(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
		// Zero length vectors have no angle, so the best we can do is lerp.
		return lerp(p_to, p_weight);
	}
	const real_t start_length = Math::sqrt(start_length_sq);
	const real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	const real_t angle = angle_to(p_to);
	return rotated(angle * p_weight) * (result_length / start_length);
}

Vector2 Vector2::cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const {
	Vector2 res = *this;
	res.x = Math::cubic_interpolate(res.x, p_b.x, p_pre_a.x, p_post_b.x, p_weight);
	res.y = Math::cubic_interpolate(res.y, p_b.y, p_pre_a.y, p_post_b.y, p_weight);
	return res;
}

Vector2 Vector2::cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	Vector2 res = *this;
	res.x = Math::cubic_interpolate_in_time(res.x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	res.y = Math::cubic_interpolate_in_time(res.y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	return res;
}

Vector2 Vector2::bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	Vector2 res = *this;
	res.x = Math::bezier_interpolate(res.x, p_control_1.x, p_control_2.x, p_end.x, p_t);
	res.y = Math::bezier_interpolate(res.y, p_control_1.y, p_control_2.y, p_end.y, p_t);
	return res;
}

Vector2 Vector2::bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const {
	Vector2 res = *this;
	res.x = Math::bezier_derivative(res.x, p_control_1.x, p_control_2.x, p_end.x, p_t);
	res.y = Math::bezier_derivative(res.y, p_control_1.y, p_control_2.y, p_end.y, p_t);
	return res;
}

Vector2 Vector2::direction_to(const Vector2 &p_to) const {
	Vector2 ret(p_to.x - x, p_to.y - y);
	ret.normalize();
	return ret;
}

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector2 operator*(float p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector2 operator*(double p_scalar, const Vector2 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector2 operator*(int32_t p_scalar, const Vector2 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector2 operator*(int64_t p_scalar, const Vector2 &p_vec) {
	return p_vec * real_t(p_scalar);
}
