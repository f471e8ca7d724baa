#include "core/math/plane.h"

#include "core/string/ustring.h"

Plane::Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir) {
	if (p_dir == CLOCKWISE) {
		normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
	} else {
		normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
	}
	normal.normalize();
	d = normal.dot(p_point1);
}

void Plane::normalize() {
	const real_t l = normal.length();
	if (l == 0) {
		*this = Plane(0, 0, 0, 0);
		return;
	}
	normal /= l;
	d /= l;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

Vector3 Plane::get_perpendicular_direction() const {
	// Start from an axis that is far from parallel to the normal and remove
	// its component along the normal.
	const Vector3 start = Math::abs(normal.x) > 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
	return (start - normal * normal.dot(start)).normalized();
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Plane &p_plane0 = *this;
	const Vector3 normal0 = p_plane0.normal;
	const Vector3 normal1 = p_plane1.normal;
	const Vector3 normal2 = p_plane2.normal;

	const real_t denom = normal0.cross(normal1).dot(normal2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((normal1.cross(normal2) * p_plane0.d) +
							(normal2.cross(normal0) * p_plane1.d) +
							(normal0.cross(normal1) * p_plane2.d)) /
					denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	const real_t den = normal.dot(p_dir);
	if (Math::is_zero_approx(den)) {
		return false; // Parallel to the plane.
	}
	const real_t dist = (normal.dot(p_from) - d) / den;
	if (dist > real_t(APPROX_EPSILON)) {
		return false; // The crossing lies behind the origin.
	}
	*r_intersection = p_from + p_dir * -dist;
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const {
	const Vector3 segment = p_begin - p_end;
	const real_t den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false; // Parallel to the plane, or lying in it.
	}
	const real_t dist = (normal.dot(p_begin) - d) / den;
	// The float nearest 1 + APPROX_EPSILON bounds the far end.
	constexpr real_t epsilon = real_t(APPROX_EPSILON);
	if (dist < -epsilon || dist > (1.0f + epsilon)) {
		return false;
	}
	*r_intersection = p_begin + segment * -dist;
	return true;
}

bool Plane::is_equal_approx(const Plane &p_plane) const {
	return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
}

bool Plane::is_equal_approx_either_side(const Plane &p_plane) const {
	return (normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d)) ||
		   (normal.is_equal_approx(-p_plane.normal) && Math::is_equal_approx(d, -p_plane.d));
}

bool Plane::is_same(const Plane &p_plane) const {
	return normal.is_same(p_plane.normal) && (d == p_plane.d || (Math::is_nan(d) && Math::is_nan(p_plane.d)));
}

bool Plane::is_finite() const {
	return normal.is_finite() && Math::is_finite(d);
}

Plane::operator String() const {
	return "[N: " + String(normal) + ", D: " + String::num_auto(d, false) + "]";
}
