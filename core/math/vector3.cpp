#include "core/math/vector3.h"

#include "core/math/basis.h"
#include "core/math/vector3i.h"
#include "core/string/ustring.h"

void Vector3::snap(const Vector3 &p_step) {
	x = real_t(Math::snapped(x, p_step.x));
	y = real_t(Math::snapped(y, p_step.y));
	z = real_t(Math::snapped(z, p_step.z));
}

void Vector3::snapf(real_t p_step) {
	x = real_t(Math::snapped(x, p_step));
	y = real_t(Math::snapped(y, p_step));
	z = real_t(Math::snapped(z, p_step));
}

Vector3 Vector3::snapped(const Vector3 &p_step) const {
	Vector3 v = *this;
	v.snap(p_step);
	return v;
}

Vector3 Vector3::snappedf(real_t p_step) const {
	Vector3 v = *this;
	v.snapf(p_step);
	return v;
}

Vector3 Vector3::limit_length(real_t p_len) const {
	const real_t l = length();
	Vector3 v = *this;
	if (l > 0 && p_len < l) {
		v /= l;
		v *= p_len;
	}
	return v;
}

Vector3 Vector3::move_toward(const Vector3 &p_to, real_t p_delta) const {
	const Vector3 v = *this;
	const Vector3 vd = p_to - v;
	const real_t len = vd.length();
	return len <= p_delta || len < float(APPROX_EPSILON) ? p_to : v + vd / len * p_delta;
}

Vector2 Vector3::octahedron_encode() const {
	Vector3 n = *this;
	n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
	Vector2 o;
	if (n.z >= 0.0f) {
		o.x = n.x;
		o.y = n.y;
	} else {
		o.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
		o.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
	}
	o.x = o.x * 0.5f + 0.5f;
	o.y = o.y * 0.5f + 0.5f;
	return o;
}

Vector3 Vector3::octahedron_decode(const Vector2 &p_oct) {
	const Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
	Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
	const real_t t = n.z > 0.0f ? 0.0f : (-n.z > 1.0f ? 1.0f : -n.z);
	n.x += n.x >= 0 ? -t : t;
	n.y += n.y >= 0 ? -t : t;
	return n.normalized();
}

Vector2 Vector3::octahedron_encode_signed(real_t p_sign) const {
	// The bound keeps y away from the sign boundary at 16-bit precision.
	const real_t bias = 1.0f / 32767.0f;
	Vector2 res = octahedron_encode();
	res.y = res.y < bias ? bias : res.y;
	res.y = res.y * 0.5f + 0.5f;
	if (p_sign < 0.0f) {
		res.y = 1.0f - res.y;
	}
	return res;
}

Vector3 Vector3::octahedron_decode_signed(const Vector2 &p_oct, real_t *r_sign) {
	Vector2 oct_compressed = p_oct;
	oct_compressed.y = oct_compressed.y * 2.0f - 1.0f;
	*r_sign = oct_compressed.y >= 0.0f ? 1.0f : -1.0f;
	oct_compressed.y = Math::abs(oct_compressed.y);
	return Vector3::octahedron_decode(oct_compressed);
}

Vector3 Vector3::clamp(const Vector3 &p_min, const Vector3 &p_max) const {
	return Vector3(
			p_min.x > x ? p_min.x : (p_max.x < x ? p_max.x : x),
			p_min.y > y ? p_min.y : (p_max.y < y ? p_max.y : y),
			p_min.z > z ? p_min.z : (p_max.z < z ? p_max.z : z));
}

Vector3 Vector3::clampf(real_t p_min, real_t p_max) const {
	return Vector3(
			p_min > x ? p_min : (p_max < x ? p_max : x),
			p_min > y ? p_min : (p_max < y ? p_max : y),
			p_min > z ? p_min : (p_max < z ? p_max : z));
}

bool Vector3::is_equal_approx(const Vector3 &p_v) const {
	return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
}

bool Vector3::is_zero_approx() const {
	return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z);
}

bool Vector3::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z);
}

bool Vector3::is_same(const Vector3 &p_v) const {
	return (x == p_v.x || (Math::is_nan(x) && Math::is_nan(p_v.x))) &&
		   (y == p_v.y || (Math::is_nan(y) && Math::is_nan(p_v.y))) &&
		   (z == p_v.z || (Math::is_nan(z) && Math::is_nan(p_v.z)));
}

Vector3::operator Vector3i() const {
	return Vector3i(Math::float_to_int32(x), Math::float_to_int32(y), Math::float_to_int32(z));
}

Vector3::operator String() const {
	return "(" + String::num_auto(x, true) + ", " + String::num_auto(y, true) + ", " + String::num_auto(z, true) + ")";
}

void Vector3::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	Vector3 r = *this;
	r.rotate(p_axis, p_angle);
	return r;
}

Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	real_t start_length_sq = length_squared();
	real_t end_length_sq = p_to.length_squared();
	if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	real_t axis_length_sq = axis.length_squared();
	if (axis_length_sq == 0.0f) {
		return lerp(p_to, p_weight);
	}
	axis /= Math::sqrt(axis_length_sq);
	real_t start_length = Math::sqrt(start_length_sq);
	real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	real_t angle = Math::atan2(Math::sqrt(axis_length_sq), dot(p_to));
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Basis Vector3::outer(const Vector3 &p_with) const {
	Basis basis;
	basis.rows[0] = Vector3(x * p_with.x, x * p_with.y, x * p_with.z);
	basis.rows[1] = Vector3(y * p_with.x, y * p_with.y, y * p_with.z);
	basis.rows[2] = Vector3(z * p_with.x, z * p_with.y, z * p_with.z);
	return basis;
}
