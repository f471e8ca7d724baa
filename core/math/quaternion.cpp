#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

#include <cmath>

bool Quaternion::is_equal_approx(const Quaternion &p_q) const {
	return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
}

bool Quaternion::is_same(const Quaternion &p_q) const {
	for (int i = 0; i < 4; i++) {
		real_t a = (*this)[i];
		real_t b = p_q[i];
		if (!(a == b || (std::isnan(a) && std::isnan(b)))) {
			return false;
		}
	}
	return true;
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

bool Quaternion::is_normalized() const {
	real_t l = length_squared();
	return l == 1.0f || Math::abs(l - 1.0f) < (real_t)UNIT_LENGTH_EPSILON;
}

void Quaternion::normalize() {
	*this *= (real_t)1.0 / length();
}

Quaternion Quaternion::normalized() const {
	return *this * ((real_t)1.0 / length());
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	real_t d = dot(p_to);
	real_t c = d * d * 2 - 1;
	if (c > 1) {
		return 0;
	}
	return Math::acos(c);
}

Vector3 Quaternion::get_euler(int p_order) const {
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	real_t half_a1 = p_euler.y * 0.5f;
	real_t half_a2 = p_euler.x * 0.5f;
	real_t half_a3 = p_euler.z * 0.5f;
	real_t cos_a1 = Math::cos(half_a1);
	real_t sin_a1 = Math::sin(half_a1);
	real_t cos_a2 = Math::cos(half_a2);
	real_t sin_a2 = Math::sin(half_a2);
	real_t cos_a3 = Math::cos(half_a3);
	real_t sin_a3 = Math::sin(half_a3);
	return Quaternion(
			sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
			sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

void Quaternion::operator*=(const Quaternion &p_q) {
	*this = *this * p_q;
}

Quaternion Quaternion::operator*(const Quaternion &p_q) const {
	return Quaternion(
			w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y,
			w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
			w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x,
			w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
}

Vector3 Quaternion::get_axis() const {
	if (Math::abs((double)w) > 1 - 1e-5) {
		return Vector3(x, y, z);
	}
	real_t r = ((real_t)1) / Math::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	if (w < -1) {
		return (real_t)Math::TAU;
	}
	if (w > 1) {
		return 0;
	}
	return 2 * Math::acos(w);
}

Quaternion Quaternion::log() const {
	Vector3 v = get_axis() * get_angle();
	return Quaternion(v.x, v.y, v.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 v(x, y, z);
	real_t theta = v.length();
	v = v.normalized();
	if ((double)theta < APPROX_EPSILON || !v.is_normalized()) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(v, theta);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	Quaternion to1;
	real_t cosom = dot(p_to);
	if (cosom < 0) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}
	real_t scale0, scale1;
	if ((1 - cosom) > (real_t)APPROX_EPSILON) {
		real_t omega = Math::acos(cosom);
		real_t sinom = Math::sin(omega);
		scale0 = (real_t)(std::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		scale0 = 1 - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
			scale0 * x + scale1 * to1.x,
			scale0 * y + scale1 * to1.y,
			scale0 * z + scale1 * to1.z,
			scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const Quaternion &from = *this;
	real_t d = from.dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return from;
	}
	real_t theta = Math::acos(d);
	real_t sin_t = 1 / Math::sin(theta);
	real_t a = Math::sin((1 - p_weight) * theta) * sin_t;
	real_t b = Math::sin(p_weight * theta) * sin_t;
	return Quaternion(a * from.x + b * p_to.x, a * from.y + b * p_to.y, a * from.z + b * p_to.z, a * from.w + b * p_to.w);
}

namespace quaternion_local {

// The four rotations of a cubic, normalised through the matrix form and with
// their signs aligned to the first.
struct Knots {
	Quaternion from, pre, to, post;
};

Knots align(const Quaternion &p_from, const Quaternion &p_pre, const Quaternion &p_to, const Quaternion &p_post) {
	Knots k;
	k.from = Basis(p_from).get_rotation_quaternion();
	k.pre = Basis(p_pre).get_rotation_quaternion();
	k.to = Basis(p_to).get_rotation_quaternion();
	k.post = Basis(p_post).get_rotation_quaternion();
	if (std::signbit(k.from.dot(k.pre))) {
		k.pre = -k.pre;
	}
	bool flip = std::signbit(k.from.dot(k.to));
	if (flip) {
		k.to = -k.to;
	}
	real_t tp = k.to.dot(k.post);
	if ((flip && tp <= 0) || (!flip && std::signbit(tp))) {
		k.post = -k.post;
	}
	return k;
}

// One end's blend: the neighbours taken into the logarithmic space around
// p_base (where p_base itself is zero), each component interpolated there, and
// the result mapped back.
template <typename Interpolate>
Quaternion blend_around(const Quaternion &p_base, const Quaternion &p_ln_from, const Quaternion &p_ln_to, const Knots &p_knots, Interpolate p_interpolate) {
	const Quaternion inverse = p_base.inverse();
	const Quaternion ln_pre = (inverse * p_knots.pre).log();
	const Quaternion ln_post = (inverse * p_knots.post).log();
	const Quaternion ln(
			p_interpolate(p_ln_from.x, p_ln_to.x, ln_pre.x, ln_post.x),
			p_interpolate(p_ln_from.y, p_ln_to.y, ln_pre.y, ln_post.y),
			p_interpolate(p_ln_from.z, p_ln_to.z, ln_pre.z, ln_post.z),
			0);
	return p_base * ln.exp();
}

// Blends around each end and slerps between the two results.
template <typename Interpolate>
Quaternion spherical_cubic(const Knots &p_knots, real_t p_weight, Interpolate p_interpolate) {
	const Quaternion zero(0, 0, 0, 0);
	const Quaternion q1 = blend_around(p_knots.from, zero, (p_knots.from.inverse() * p_knots.to).log(), p_knots, p_interpolate);
	const Quaternion q2 = blend_around(p_knots.to, (p_knots.to.inverse() * p_knots.from).log(), zero, p_knots, p_interpolate);
	return q1.slerp(q2, p_weight);
}

} // namespace quaternion_local

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	return quaternion_local::spherical_cubic(quaternion_local::align(*this, p_pre_a, p_b, p_post_b), p_weight,
			[p_weight](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
				return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
			});
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return quaternion_local::spherical_cubic(quaternion_local::align(*this, p_pre_a, p_b, p_post_b), p_weight,
			[=](real_t p_from, real_t p_to, real_t p_pre, real_t p_post) {
				return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
			});
}

Quaternion::operator String() const {
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		real_t sin_angle = Math::sin(p_angle * 0.5f);
		real_t cos_angle = Math::cos(p_angle * 0.5f);
		real_t s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	Vector3 n0 = p_v0.normalized();
	Vector3 n1 = p_v1.normalized();
	real_t d = n0.dot(n1);
	if (Math::abs(d) > 0.99999976f) {
		if (d >= 0) {
			return; // Same direction: the identity.
		}
		Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		Vector3 c = n0.cross(n1);
		real_t s = Math::sqrt((1 + d) * 2);
		real_t rs = 1 / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
	normalize();
}
