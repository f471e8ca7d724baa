#pragma once

// Face3: a triangle of three corners, the element of the triangle soups that
// meshes, collision baking and the geometry code pass around. The corner
// order fixes the winding. A plain value: no allocation, no shared state; a
// degenerate triangle is a legal value.

#include "core/math/aabb.h"
#include "core/math/math_defs.h"
#include "core/math/plane.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	// Cuts the triangle along the plane into at most three faces written to
	// p_res, with p_is_point_over[i] true for a face on the normal's side.
	// Corners within 0.00001 of the plane belong to both sides. Returns the
	// number of faces written; a degenerate triangle is reported and gives 0.
	int split_by_plane(const Plane &p_plane, Face3 *p_res, bool *p_is_point_over) const;

	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	// A point drawn on the global random generator.
	Vector3 get_random_point_inside() const;

	// Collinear or coincident corners (doubled area below 0.00001).
	bool is_degenerate() const;
	real_t get_area() const;

	// The nearest point of the filled triangle.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;

	// Either side counts; hits at the very start do not.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection = nullptr) const;

	// The corners of the transformed triangle that lie furthest along
	// p_normal: three when the face looks that way, two for an edge at right
	// angles to it, else one. At most p_max points; nothing is written (not
	// even the count) when p_max is not positive.
	void get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const;
	// The range of the transformed corners along p_normal.
	void project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const;

	AABB get_aabb() const {
		AABB aabb(vertex[0], Vector3());
		aabb = aabb.expand(vertex[1]);
		aabb = aabb.expand(vertex[2]);
		return aabb;
	}

	// Separating-axis overlap test against the box.
	bool intersects_aabb(const AABB &p_aabb) const;

	// The three corners in the vector text, joined by ", ".
	operator String() const;

	Face3() = default;
	Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) {
		vertex[0] = p_v1;
		vertex[1] = p_v2;
		vertex[2] = p_v3;
	}
};
