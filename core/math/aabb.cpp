#include "core/math/aabb.h"

#include "core/math/segment_slab_clip.h"
#include "core/string/ustring.h"

namespace aabb_local {

// The corner numbered by its x (bit 2), y (bit 1) and z (bit 0) ends.
inline Vector3 corner(const AABB &p_aabb, int p_point) {
	const Vector3 &pos = p_aabb.position;
	const Vector3 &size = p_aabb.size;
	return Vector3(
			(p_point & 4) ? pos.x + size.x : pos.x,
			(p_point & 2) ? pos.y + size.y : pos.y,
			(p_point & 1) ? pos.z + size.z : pos.z);
}

// From and to corners of the twelve edges.
constexpr int EDGE_CORNERS[12][2] = {
	{ 4, 0 },
	{ 5, 4 },
	{ 1, 5 },
	{ 0, 1 },
	{ 2, 6 },
	{ 6, 7 },
	{ 7, 3 },
	{ 3, 2 },
	{ 1, 3 },
	{ 0, 2 },
	{ 4, 6 },
	{ 5, 7 },
};

} // namespace aabb_local

bool AABB::is_equal_approx(const AABB &p_aabb) const {
	return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
}

bool AABB::is_finite() const {
	return position.is_finite() && size.is_finite();
}

bool AABB::is_same(const AABB &p_aabb) const {
	return position.is_same(p_aabb.position) && size.is_same(p_aabb.size);
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.distance_to(aabb_local::corner(*this, i)) > 0) {
			over = true;
		} else {
			under = true;
		}
	}
	return under && over;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		if (src_min[i] > dst_max[i] || src_max[i] < dst_min[i]) {
			return AABB();
		}
		min[i] = (src_min[i] > dst_min[i]) ? src_min[i] : dst_min[i];
		max[i] = (src_max[i] < dst_max[i]) ? src_max[i] : dst_max[i];
	}
	return AABB(min, max - min);
}

void AABB::merge_with(const AABB &p_aabb) {
	const Vector3 beg_1 = position;
	const Vector3 beg_2 = p_aabb.position;
	const Vector3 end_1 = position + size;
	const Vector3 end_2 = p_aabb.position + p_aabb.size;

	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		min[i] = (beg_1[i] < beg_2[i]) ? beg_1[i] : beg_2[i];
		max[i] = (end_1[i] > end_2[i]) ? end_1[i] : end_2[i];
	}
	position = min;
	size = max - min;
}

AABB AABB::merge(const AABB &p_aabb) const {
	AABB aabb = *this;
	aabb.merge_with(p_aabb);
	return aabb;
}

AABB AABB::expand(const Vector3 &p_point) const {
	Vector3 begin = position;
	Vector3 end = position + size;
	for (int i = 0; i < 3; i++) {
		if (p_point[i] < begin[i]) {
			begin[i] = p_point[i];
		}
		if (p_point[i] > end[i]) {
			end[i] = p_point[i];
		}
	}
	return AABB(begin, end - begin);
}

AABB AABB::grow(real_t p_amount) const {
	AABB aabb = *this;
	aabb.position.x -= p_amount;
	aabb.position.y -= p_amount;
	aabb.position.z -= p_amount;
	aabb.size.x += p_amount + p_amount;
	aabb.size.y += p_amount + p_amount;
	aabb.size.z += p_amount + p_amount;
	return aabb;
}

Vector3 AABB::get_longest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t max_size = size.x;
	if (size.y > max_size) {
		axis = Vector3(0, 1, 0);
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_longest_axis_index() const {
	const real_t max_xy = size.x > size.y ? size.x : size.y;
	if (size.z > max_xy) {
		return 2;
	}
	return size.x < size.y ? 1 : 0;
}

real_t AABB::get_longest_axis_size() const {
	real_t max_size = size.x;
	if (size.y > max_size) {
		max_size = size.y;
	}
	if (size.z > max_size) {
		max_size = size.z;
	}
	return max_size;
}

Vector3 AABB::get_shortest_axis() const {
	Vector3 axis(1, 0, 0);
	real_t min_size = size.x;
	if (size.y < min_size) {
		axis = Vector3(0, 1, 0);
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = Vector3(0, 0, 1);
	}
	return axis;
}

int AABB::get_shortest_axis_index() const {
	const real_t min_xy = size.x < size.y ? size.x : size.y;
	if (size.z < min_xy) {
		return 2;
	}
	return size.x > size.y ? 1 : 0;
}

real_t AABB::get_shortest_axis_size() const {
	real_t min_size = size.x;
	if (size.y < min_size) {
		min_size = size.y;
	}
	if (size.z < min_size) {
		min_size = size.z;
	}
	return min_size;
}

Vector3 AABB::get_endpoint(int p_point) const {
	if (p_point < 0 || p_point > 7) {
		ERR_FAIL_V(Vector3());
	}
	return aabb_local::corner(*this, p_point);
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	r_from = aabb_local::corner(*this, aabb_local::EDGE_CORNERS[p_edge][0]);
	r_to = aabb_local::corner(*this, aabb_local::EDGE_CORNERS[p_edge][1]);
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_clip, Vector3 *r_normal) const {
	// Slab clipping: narrow the segment's [min, max] fraction axis by axis.
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	if (!segment_slab_clip(3, p_from, p_to, position, position + size, min, max, axis, sign)) {
		return false;
	}

	const Vector3 rel = p_to - p_from;

	if (r_normal) {
		Vector3 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}

	if (r_clip) {
		*r_clip = p_from + rel * min;
	}

	return true;
}

bool AABB::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_clip, Vector3 *r_normal) const {
	r_inside = false;
	const Vector3 end = position + size;
	real_t tmin = -1e20f;
	real_t tmax = 1e20f;
	int axis = 0;

	// Slab test: the ray's parameter range inside each pair of faces.
	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			if ((p_from[i] < position[i]) || (p_from[i] > end[i])) {
				return false; // Parallel to these faces and outside them.
			}
		} else {
			real_t t1 = (position[i] - p_from[i]) / p_dir[i];
			real_t t2 = (end[i] - p_from[i]) / p_dir[i];
			if (t1 > t2) {
				const real_t t = t1;
				t1 = t2;
				t2 = t;
			}
			if (t2 < tmax) {
				if (t2 < 0) {
					return false; // The box lies behind the origin.
				}
				tmax = t2;
			}
			if (t1 >= tmin) {
				tmin = t1;
				axis = i;
			}
			if (tmin > tmax) {
				return false;
			}
		}
	}

	r_inside = tmin < 0;

	if (r_clip) {
		// Put the entry face's coordinate exactly on the face.
		Vector3 clip = p_from + p_dir * tmin;
		clip[axis] = (p_dir[axis] >= 0) ? position[axis] : end[axis];
		*r_clip = clip;
	}

	if (r_normal) {
		Vector3 normal;
		normal[axis] = (p_dir[axis] >= 0) ? -1 : 1;
		*r_normal = normal;
	}

	return true;
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
