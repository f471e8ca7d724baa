#pragma once

// Vector3: three 32-bit float components, for 3-D positions, directions,
// normals, scales and Euler angles. A plain value; no operation reports
// anything except get_any_perpendicular of a zero vector.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

struct Basis;
class String;
struct Vector3i;

struct [[nodiscard]] Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;

	// Component by index: 0 is x, 1 is y, 2 is z.
	QUARN_FORCE_INLINE const real_t &operator[](int p_axis) const {
		return p_axis == 0 ? x : (p_axis == 1 ? y : z);
	}
	QUARN_FORCE_INLINE real_t &operator[](int p_axis) {
		return p_axis == 0 ? x : (p_axis == 1 ? y : z);
	}

	// The last of equal minima.
	QUARN_FORCE_INLINE Vector3::Axis min_axis_index() const {
		return x < y ? (x < z ? Vector3::AXIS_X : Vector3::AXIS_Z) : (y < z ? Vector3::AXIS_Y : Vector3::AXIS_Z);
	}
	// The first of equal maxima.
	QUARN_FORCE_INLINE Vector3::Axis max_axis_index() const {
		return x < y ? (y < z ? Vector3::AXIS_Z : Vector3::AXIS_Y) : (x < z ? Vector3::AXIS_Z : Vector3::AXIS_X);
	}

	Vector3 min(const Vector3 &p_vector3) const {
		return Vector3(x < p_vector3.x ? x : p_vector3.x, y < p_vector3.y ? y : p_vector3.y, z < p_vector3.z ? z : p_vector3.z);
	}
	Vector3 minf(real_t p_scalar) const {
		return Vector3(x < p_scalar ? x : p_scalar, y < p_scalar ? y : p_scalar, z < p_scalar ? z : p_scalar);
	}
	Vector3 max(const Vector3 &p_vector3) const {
		return Vector3(x > p_vector3.x ? x : p_vector3.x, y > p_vector3.y ? y : p_vector3.y, z > p_vector3.z ? z : p_vector3.z);
	}
	Vector3 maxf(real_t p_scalar) const {
		return Vector3(x > p_scalar ? x : p_scalar, y > p_scalar ? y : p_scalar, z > p_scalar ? z : p_scalar);
	}

	QUARN_FORCE_INLINE real_t length() const;
	QUARN_FORCE_INLINE real_t length_squared() const;

	// A zero or non-finite vector becomes (0, 0, 0).
	QUARN_FORCE_INLINE void normalize();
	QUARN_FORCE_INLINE Vector3 normalized() const;
	QUARN_FORCE_INLINE bool is_normalized() const;
	QUARN_FORCE_INLINE Vector3 inverse() const;
	// Scaled down to p_len when longer; a zero vector stays as it is.
	Vector3 limit_length(real_t p_len = 1.0) const;

	void snap(const Vector3 &p_step);
	void snapf(real_t p_step);
	Vector3 snapped(const Vector3 &p_step) const;
	Vector3 snappedf(real_t p_step) const;

	QUARN_FORCE_INLINE Vector3 lerp(const Vector3 &p_to, real_t p_weight) const;
	QUARN_FORCE_INLINE Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const;
	QUARN_FORCE_INLINE Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	QUARN_FORCE_INLINE Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;
	QUARN_FORCE_INLINE Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;

	// Moves toward p_to by p_delta, arriving exactly.
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;

	// Rotation about p_axis (not tested for unit length) by p_angle radians.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Spherical interpolation of direction, linear of length; falls back to
	// lerp for zero-length and for parallel or opposite vectors.
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	// Row i, column j holds this[i] * p_with[j].
	Basis outer(const Vector3 &p_with) const;

	// Octahedral mapping of a unit vector to the unit square and back.
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// The same for tangents, with a sign folded into y.
	Vector2 octahedron_encode_signed(real_t p_sign) const;
	static Vector3 octahedron_decode_signed(const Vector2 &p_oct, real_t *r_sign);

	QUARN_FORCE_INLINE Vector3 cross(const Vector3 &p_with) const;
	QUARN_FORCE_INLINE real_t dot(const Vector3 &p_with) const;

	QUARN_FORCE_INLINE Vector3 abs() const;
	QUARN_FORCE_INLINE Vector3 floor() const;
	QUARN_FORCE_INLINE Vector3 sign() const;
	QUARN_FORCE_INLINE Vector3 ceil() const;
	// Halves away from zero.
	QUARN_FORCE_INLINE Vector3 round() const;
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const;
	Vector3 clampf(real_t p_min, real_t p_max) const;

	QUARN_FORCE_INLINE real_t distance_to(const Vector3 &p_to) const;
	QUARN_FORCE_INLINE real_t distance_squared_to(const Vector3 &p_to) const;

	QUARN_FORCE_INLINE Vector3 posmod(real_t p_mod) const;
	QUARN_FORCE_INLINE Vector3 posmodv(const Vector3 &p_modv) const;
	QUARN_FORCE_INLINE Vector3 project(const Vector3 &p_to) const;

	// In [0, pi].
	QUARN_FORCE_INLINE real_t angle_to(const Vector3 &p_to) const;
	// Negative when the turn from this vector to p_to is clockwise about p_axis.
	QUARN_FORCE_INLINE real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	QUARN_FORCE_INLINE Vector3 direction_to(const Vector3 &p_to) const;

	QUARN_FORCE_INLINE Vector3 slide(const Vector3 &p_normal) const;
	QUARN_FORCE_INLINE Vector3 bounce(const Vector3 &p_normal) const;
	QUARN_FORCE_INLINE Vector3 reflect(const Vector3 &p_normal) const;

	// Component-wise approximate equality; the tolerance scales with this
	// vector's components.
	bool is_equal_approx(const Vector3 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Each component equal or both NaN: identity, for hashing.
	bool is_same(const Vector3 &p_v) const;

	// A unit vector perpendicular to this one, which must not be zero.
	QUARN_FORCE_INLINE Vector3 get_any_perpendicular() const {
		// Cross with the basis vector that is most perpendicular to this
		// vector: the one along its smallest component.
		ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
		return cross((Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z)) ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
	}

	/* Operators */

	constexpr Vector3 &operator+=(const Vector3 &p_v);
	constexpr Vector3 operator+(const Vector3 &p_v) const;
	constexpr Vector3 &operator-=(const Vector3 &p_v);
	constexpr Vector3 operator-(const Vector3 &p_v) const;
	constexpr Vector3 &operator*=(const Vector3 &p_v);
	constexpr Vector3 operator*(const Vector3 &p_v) const;
	constexpr Vector3 &operator/=(const Vector3 &p_v);
	constexpr Vector3 operator/(const Vector3 &p_v) const;

	constexpr Vector3 &operator*=(real_t p_scalar);
	constexpr Vector3 operator*(real_t p_scalar) const;
	constexpr Vector3 &operator/=(real_t p_scalar);
	constexpr Vector3 operator/(real_t p_scalar) const;

	constexpr Vector3 operator-() const;
	constexpr Vector3 operator+() const { return *this; }

	// Exact: NaN is never equal.
	constexpr bool operator==(const Vector3 &p_v) const;
	constexpr bool operator!=(const Vector3 &p_v) const;
	// Lexicographic in x, y, z.
	constexpr bool operator<(const Vector3 &p_v) const;
	constexpr bool operator<=(const Vector3 &p_v) const;
	constexpr bool operator>(const Vector3 &p_v) const;
	constexpr bool operator>=(const Vector3 &p_v) const;

	// Each component truncated toward zero.
	operator Vector3i() const;
	// "(x, y, z)", each component as in the Vector2 text.
	operator String() const;

	// MurmurHash3 steps over x, y and z: both zeros hash alike, and every NaN.
	uint32_t hash() const {
		uint32_t h = hash_murmur3_one_float(x, HASH_MURMUR3_SEED);
		h = hash_murmur3_one_float(y, h);
		h = hash_murmur3_one_float(z, h);
		return hash_fmix32(h);
	}

	constexpr Vector3() :
			x(0), y(0), z(0) {}
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

Vector3 Vector3::cross(const Vector3 &p_with) const {
	const Vector3 ret(
			(y * p_with.z) - (z * p_with.y),
			(z * p_with.x) - (x * p_with.z),
			(x * p_with.y) - (y * p_with.x));
	return ret;
}

real_t Vector3::dot(const Vector3 &p_with) const {
	return x * p_with.x + y * p_with.y + z * p_with.z;
}

Vector3 Vector3::abs() const {
	return Vector3(Math::abs(x), Math::abs(y), Math::abs(z));
}

Vector3 Vector3::sign() const {
	return Vector3(Math::sign(x), Math::sign(y), Math::sign(z));
}

Vector3 Vector3::floor() const {
	return Vector3(Math::floor(x), Math::floor(y), Math::floor(z));
}

Vector3 Vector3::ceil() const {
	return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z));
}

Vector3 Vector3::round() const {
	return Vector3(Math::round(x), Math::round(y), Math::round(z));
}

Vector3 Vector3::lerp(const Vector3 &p_to, real_t p_weight) const {
	Vector3 res = *this;
	res.x = Math::lerp(res.x, p_to.x, p_weight);
	res.y = Math::lerp(res.y, p_to.y, p_weight);
	res.z = Math::lerp(res.z, p_to.z, p_weight);
	return res;
}

Vector3 Vector3::cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const {
	Vector3 res = *this;
	res.x = Math::cubic_interpolate(res.x, p_b.x, p_pre_a.x, p_post_b.x, p_weight);
	res.y = Math::cubic_interpolate(res.y, p_b.y, p_pre_a.y, p_post_b.y, p_weight);
	res.z = Math::cubic_interpolate(res.z, p_b.z, p_pre_a.z, p_post_b.z, p_weight);
	return res;
}

Vector3 Vector3::cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	Vector3 res = *this;
	res.x = Math::cubic_interpolate_in_time(res.x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	res.y = Math::cubic_interpolate_in_time(res.y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	res.z = Math::cubic_interpolate_in_time(res.z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	return res;
}

Vector3 Vector3::bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	Vector3 res = *this;
	res.x = Math::bezier_interpolate(res.x, p_control_1.x, p_control_2.x, p_end.x, p_t);
	res.y = Math::bezier_interpolate(res.y, p_control_1.y, p_control_2.y, p_end.y, p_t);
	res.z = Math::bezier_interpolate(res.z, p_control_1.z, p_control_2.z, p_end.z, p_t);
	return res;
}

Vector3 Vector3::bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const {
	Vector3 res = *this;
	res.x = Math::bezier_derivative(res.x, p_control_1.x, p_control_2.x, p_end.x, p_t);
	res.y = Math::bezier_derivative(res.y, p_control_1.y, p_control_2.y, p_end.y, p_t);
	res.z = Math::bezier_derivative(res.z, p_control_1.z, p_control_2.z, p_end.z, p_t);
	return res;
}

real_t Vector3::distance_to(const Vector3 &p_to) const {
	return (p_to - *this).length();
}

real_t Vector3::distance_squared_to(const Vector3 &p_to) const {
	return (p_to - *this).length_squared();
}

Vector3 Vector3::posmod(real_t p_mod) const {
	return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod));
}

Vector3 Vector3::posmodv(const Vector3 &p_modv) const {
	return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z));
}

Vector3 Vector3::project(const Vector3 &p_to) const {
	return p_to * (dot(p_to) / p_to.length_squared());
}

real_t Vector3::angle_to(const Vector3 &p_to) const {
	return Math::atan2(cross(p_to).length(), dot(p_to));
}

real_t Vector3::signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
	const Vector3 cross_to = cross(p_to);
	const real_t unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
	const real_t sign = cross_to.dot(p_axis);
	return (sign < 0) ? -unsigned_angle : unsigned_angle;
}

Vector3 Vector3::direction_to(const Vector3 &p_to) const {
	Vector3 ret(p_to.x - x, p_to.y - y, p_to.z - z);
	ret.normalize();
	return ret;
}

/* Operators */

constexpr Vector3 &Vector3::operator+=(const Vector3 &p_v) {
	x += p_v.x;
	y += p_v.y;
	z += p_v.z;
	return *this;
}

constexpr Vector3 Vector3::operator+(const Vector3 &p_v) const {
	return Vector3(x + p_v.x, y + p_v.y, z + p_v.z);
}

constexpr Vector3 &Vector3::operator-=(const Vector3 &p_v) {
	x -= p_v.x;
	y -= p_v.y;
	z -= p_v.z;
	return *this;
}

constexpr Vector3 Vector3::operator-(const Vector3 &p_v) const {
	return Vector3(x - p_v.x, y - p_v.y, z - p_v.z);
}

constexpr Vector3 &Vector3::operator*=(const Vector3 &p_v) {
	x *= p_v.x;
	y *= p_v.y;
	z *= p_v.z;
	return *this;
}

constexpr Vector3 Vector3::operator*(const Vector3 &p_v) const {
	return Vector3(x * p_v.x, y * p_v.y, z * p_v.z);
}

constexpr Vector3 &Vector3::operator/=(const Vector3 &p_v) {
	x /= p_v.x;
	y /= p_v.y;
	z /= p_v.z;
	return *this;
}

constexpr Vector3 Vector3::operator/(const Vector3 &p_v) const {
	return Vector3(x / p_v.x, y / p_v.y, z / p_v.z);
}

constexpr Vector3 &Vector3::operator*=(real_t p_scalar) {
	x *= p_scalar;
	y *= p_scalar;
	z *= p_scalar;
	return *this;
}

constexpr Vector3 Vector3::operator*(real_t p_scalar) const {
	return Vector3(x * p_scalar, y * p_scalar, z * p_scalar);
}

constexpr Vector3 &Vector3::operator/=(real_t p_scalar) {
	x /= p_scalar;
	y /= p_scalar;
	z /= p_scalar;
	return *this;
}

constexpr Vector3 Vector3::operator/(real_t p_scalar) const {
	return Vector3(x / p_scalar, y / p_scalar, z / p_scalar);
}

constexpr Vector3 Vector3::operator-() const {
	return Vector3(-x, -y, -z);
}

constexpr bool Vector3::operator==(const Vector3 &p_v) const {
	return x == p_v.x && y == p_v.y && z == p_v.z;
}

constexpr bool Vector3::operator!=(const Vector3 &p_v) const {
	return x != p_v.x || y != p_v.y || z != p_v.z;
}

constexpr bool Vector3::operator<(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z < p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

constexpr bool Vector3::operator>(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z > p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}

constexpr bool Vector3::operator<=(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z <= p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

constexpr bool Vector3::operator>=(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z >= p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}

// Scalar on the left.

QUARN_FORCE_INLINE constexpr Vector3 operator*(float p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}

QUARN_FORCE_INLINE constexpr Vector3 operator*(double p_scalar, const Vector3 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector3 operator*(int32_t p_scalar, const Vector3 &p_vec) {
	return p_vec * real_t(p_scalar);
}

QUARN_FORCE_INLINE constexpr Vector3 operator*(int64_t p_scalar, const Vector3 &p_vec) {
	return p_vec * real_t(p_scalar);
}

real_t Vector3::length() const {
	return Math::sqrt(x * x + y * y + z * z);
}

real_t Vector3::length_squared() const {
	return x * x + y * y + z * z;
}

void Vector3::normalize() {
	if (!is_finite()) {
		x = y = z = 0;
		return;
	}
	real_t lengthsq = length_squared();
	if (lengthsq == 0) {
		x = y = z = 0;
	} else {
		const real_t length = Math::sqrt(lengthsq);
		x /= length;
		y /= length;
		z /= length;
	}
}

Vector3 Vector3::normalized() const {
	Vector3 v = *this;
	v.normalize();
	return v;
}

bool Vector3::is_normalized() const {
	return Math::is_equal_approx(length_squared(), 1.0f, float(UNIT_LENGTH_EPSILON));
}

Vector3 Vector3::inverse() const {
	return Vector3(1.0f / x, 1.0f / y, 1.0f / z);
}

Vector3 Vector3::slide(const Vector3 &p_normal) const {
	return *this - p_normal * dot(p_normal);
}

Vector3 Vector3::bounce(const Vector3 &p_normal) const {
	return -reflect(p_normal);
}

Vector3 Vector3::reflect(const Vector3 &p_normal) const {
	return 2.0f * p_normal * dot(p_normal) - *this;
}
