#pragma once

// Plane: an oriented plane, the points p with normal.dot(p) == d. The
// positive side is the one the normal points to. The normal need not be a
// unit vector; distances are true distances only when it is. A plain value:
// no operation reports anything.

#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Plane {
	Vector3 normal;
	real_t d = 0;

	// Replaces the normal; d is kept.
	void set_normal(const Vector3 &p_normal) { normal = p_normal; }

	// Divides normal and d by the normal's length; a zero normal turns the
	// whole plane into zeros, d included.
	void normalize();
	Plane normalized() const;

	// The point of the plane nearest the origin (for a unit normal).
	QUARN_FORCE_INLINE Vector3 get_center() const { return normal * d; }
	// A unit vector lying in the plane.
	Vector3 get_perpendicular_direction() const;

	// Strictly on the normal's side: a point on the plane is not over it.
	QUARN_FORCE_INLINE bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	// Signed, positive on the normal's side.
	QUARN_FORCE_INLINE real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	// Inclusive of the tolerance.
	QUARN_FORCE_INLINE bool has_point(const Vector3 &p_point, real_t p_tolerance = real_t(APPROX_EPSILON)) const {
		const real_t dist = Math::abs(normal.dot(p_point) - d);
		return dist <= p_tolerance;
	}
	QUARN_FORCE_INLINE Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// The common point of this plane and the two others; false when two of
	// them are parallel. r_result may be null to ask only whether it exists.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// The crossing of the ray (p_dir need not be unit length); false when the
	// ray is parallel to the plane or the crossing lies behind p_from.
	// r_intersection must not be null; it is written on success.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const;
	// The crossing of the segment, accepting crossings a hair past either end.
	// r_intersection must not be null; it is written on success.
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const;

	// Component-wise approximate equality.
	bool is_equal_approx(const Plane &p_plane) const;
	// The same, or approximately equal to the flipped plane.
	bool is_equal_approx_either_side(const Plane &p_plane) const;
	// Each component equal or both NaN.
	bool is_same(const Plane &p_plane) const;
	bool is_finite() const;

	// Exact: NaN is never equal.
	// The same plane facing the other way: normal and distance negated.
	constexpr Plane operator-() const { return Plane(-normal, -d); }

	constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	constexpr bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	// "[N: (x, y, z), D: d]": the normal in the Vector3 text, d without a
	// trailing ".0".
	operator String() const;

	constexpr Plane() = default;
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
			normal(p_a, p_b, p_c), d(p_d) {}
	// The normal is taken as it is, not normalised.
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0.0f) :
			normal(p_normal), d(p_d) {}
	// The plane through p_point.
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
			normal(p_normal), d(p_normal.dot(p_point)) {}
	// The plane through three points, with a unit normal facing the side from
	// which they appear in p_dir order. Collinear points give all zeros.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE);
};
