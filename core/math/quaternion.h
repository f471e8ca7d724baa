#pragma once

// Quaternion: a rotation as four 32-bit floats (x, y, z imaginary, w real).
// Values are never normalised behind the caller's back; operations that need
// a unit quaternion use the value as given.

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Quaternion {
	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 1;

	QUARN_FORCE_INLINE real_t &operator[](int p_idx) { return p_idx == 0 ? x : (p_idx == 1 ? y : (p_idx == 2 ? z : w)); }
	QUARN_FORCE_INLINE const real_t &operator[](int p_idx) const { return p_idx == 0 ? x : (p_idx == 1 ? y : (p_idx == 2 ? z : w)); }

	QUARN_FORCE_INLINE real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	QUARN_FORCE_INLINE real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	bool is_equal_approx(const Quaternion &p_q) const;
	bool is_same(const Quaternion &p_q) const;
	bool is_finite() const;
	bool is_normalized() const;
	void normalize();
	Quaternion normalized() const;
	Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }
	Quaternion log() const;
	Quaternion exp() const;
	real_t angle_to(const Quaternion &p_to) const;

	// Euler angles of the rotation in the given order (an EulerOrder value).
	Vector3 get_euler(int p_order = 2) const;
	// From Euler angles in the YXZ order.
	static Quaternion from_euler(const Vector3 &p_euler);

	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector3 get_axis() const;
	real_t get_angle() const;

	// Rotates (and, for a non-unit quaternion, scales) a vector.
	QUARN_FORCE_INLINE Vector3 xform(const Vector3 &p_v) const {
		Vector3 u(x, y, z);
		Vector3 uv = u.cross(p_v);
		return p_v + ((uv * w) + u.cross(uv)) * ((real_t)2);
	}
	QUARN_FORCE_INLINE Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	void operator*=(const Quaternion &p_q);
	Quaternion operator*(const Quaternion &p_q) const;
	QUARN_FORCE_INLINE void operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	QUARN_FORCE_INLINE Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	QUARN_FORCE_INLINE Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	QUARN_FORCE_INLINE Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	QUARN_FORCE_INLINE Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	QUARN_FORCE_INLINE bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	QUARN_FORCE_INLINE bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	// "(x, y, z, w)", integral components without a trailing ".0".
	operator String() const;

	constexpr Quaternion() {}
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Rotation by p_angle about p_axis (need not be unit length); a zero axis
	// gives (0, 0, 0, 0).
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The shortest arc turning direction p_v0 into direction p_v1.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);
};

QUARN_FORCE_INLINE Quaternion operator*(real_t p_s, const Quaternion &p_q) { return p_q * p_s; }
