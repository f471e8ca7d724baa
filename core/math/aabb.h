#pragma once

// AABB: an axis-aligned 3-D box of 32-bit floats, a position and a size. The
// end corner (position + size) is computed, never stored. Negative sizes are
// representable and never rejected: the operations apply their formulas as
// they stand, and abs() gives the equivalent box with a non-negative size.
// Only the corner and edge lookups report bad indices.
//
// Corners are numbered 0 to 7 by three bits: bit 2 picks the end on x, bit 1
// on y, bit 0 on z; corner 0 is the position, corner 7 the end.

#include "core/math/math_defs.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	real_t get_volume() const { return size.x * size.y * size.z; }
	QUARN_FORCE_INLINE bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	QUARN_FORCE_INLINE bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	QUARN_FORCE_INLINE Vector3 get_center() const { return position + (size * 0.5f); }

	// Inclusive on all six faces.
	QUARN_FORCE_INLINE bool has_point(const Vector3 &p_point) const;

	bool is_equal_approx(const AABB &p_aabb) const;
	bool is_finite() const;
	// Each component equal or both NaN.
	bool is_same(const AABB &p_aabb) const;

	// Exact: NaN is never equal.
	constexpr bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
	constexpr bool operator!=(const AABB &p_aabb) const { return position != p_aabb.position || size != p_aabb.size; }

	// Boxes that only touch do not intersect.
	QUARN_FORCE_INLINE bool intersects(const AABB &p_aabb) const;
	// Inclusive: a box encloses itself.
	QUARN_FORCE_INLINE bool encloses(const AABB &p_aabb) const;
	// True when the plane has corners strictly above it and corners on or
	// below it; a box lying in the plane does not intersect it.
	bool intersects_plane(const Plane &p_plane) const;

	// The overlap: all zeros for disjoint boxes; boxes that share a face give
	// a box of zero thickness there.
	AABB intersection(const AABB &p_aabb) const;

	// Grows this box to hold p_aabb as well.
	void merge_with(const AABB &p_aabb);
	AABB merge(const AABB &p_aabb) const;
	// A copy grown to contain p_point.
	AABB expand(const Vector3 &p_point) const;
	// Grown by p_amount on every side; a negative amount shrinks, without
	// clamping the size at zero.
	AABB grow(real_t p_amount) const;

	// The corner furthest along p_dir; a zero component selects the
	// position side.
	QUARN_FORCE_INLINE Vector3 get_support(const Vector3 &p_dir) const;

	// Ties keep the lower axis.
	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	real_t get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	real_t get_shortest_axis_size() const;

	// Corner p_point (0 to 7); another index is reported and gives zero.
	Vector3 get_endpoint(int p_point) const;
	// The two corners of edge p_edge (0 to 11); another index is reported and
	// leaves the outputs untouched.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;

	// The same box with a non-negative size.
	QUARN_FORCE_INLINE AABB abs() const {
		return AABB(position + size.minf(0), size.abs());
	}

	// Clips the segment against the box. On a hit, r_clip receives the entry
	// point and r_normal the normal of the entry face; a segment that starts
	// inside gives its start and the zero normal.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_clip = nullptr, Vector3 *r_normal = nullptr) const;
	// Casts the ray (p_dir need not be unit length). r_inside is always
	// written: set when the ray starts inside the box, in which case r_clip
	// receives the entry point behind the origin.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_clip = nullptr, Vector3 *r_normal = nullptr) const;

	// "[P: (x, y, z), S: (x, y, z)]" with the vector texts.
	operator String() const;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_pos, const Vector3 &p_size) :
			position(p_pos),
			size(p_size) {
	}
};

inline bool AABB::has_point(const Vector3 &p_point) const {
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	if (p_point.z < position.z) {
		return false;
	}
	if (p_point.x > position.x + size.x) {
		return false;
	}
	if (p_point.y > position.y + size.y) {
		return false;
	}
	if (p_point.z > position.z + size.z) {
		return false;
	}
	return true;
}

inline bool AABB::intersects(const AABB &p_aabb) const {
	if (position.x >= (p_aabb.position.x + p_aabb.size.x)) {
		return false;
	}
	if ((position.x + size.x) <= p_aabb.position.x) {
		return false;
	}
	if (position.y >= (p_aabb.position.y + p_aabb.size.y)) {
		return false;
	}
	if ((position.y + size.y) <= p_aabb.position.y) {
		return false;
	}
	if (position.z >= (p_aabb.position.z + p_aabb.size.z)) {
		return false;
	}
	if ((position.z + size.z) <= p_aabb.position.z) {
		return false;
	}
	return true;
}

inline bool AABB::encloses(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	return (src_min.x <= dst_min.x) && (src_max.x >= dst_max.x) &&
		   (src_min.y <= dst_min.y) && (src_max.y >= dst_max.y) &&
		   (src_min.z <= dst_min.z) && (src_max.z >= dst_max.z);
}

inline Vector3 AABB::get_support(const Vector3 &p_dir) const {
	Vector3 support = position;
	if (p_dir.x > 0.0f) {
		support.x += size.x;
	}
	if (p_dir.y > 0.0f) {
		support.y += size.y;
	}
	if (p_dir.z > 0.0f) {
		support.z += size.z;
	}
	return support;
}
