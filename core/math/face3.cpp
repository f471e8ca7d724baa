#include "core/math/face3.h"

#include "core/error/error_macros.h"
#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/string/ustring.h"

#include <algorithm>
#include <utility>

namespace face3_local {

// Clamps to [0, 1]; NaN passes through.
inline real_t clamp_unit(real_t p_value) {
	return p_value < 0.0f ? 0.0f : (p_value > 1.0f ? 1.0f : p_value);
}

} // namespace face3_local

int Face3::split_by_plane(const Plane &p_plane, Face3 *p_res, bool *p_is_point_over) const {
	ERR_FAIL_COND_V(is_degenerate(), 0);

	Vector3 above[4];
	int above_count = 0;

	Vector3 below[4];
	int below_count = 0;

	for (int i = 0; i < 3; i++) {
		if (p_plane.has_point(vertex[i], real_t(APPROX_EPSILON))) {
			// A corner on the plane belongs to both sides.
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = vertex[i];
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = vertex[i];
			continue;
		}

		const bool over = p_plane.is_point_over(vertex[i]);
		if (over) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = vertex[i];
		} else {
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = vertex[i];
		}

		// The edge to the next corner crosses the plane only when that corner
		// lies off the plane on the other side. A next corner on the plane
		// enters both lists by itself; taking it again as a crossing would
		// add it twice.
		const Vector3 &next = vertex[(i + 1) % 3];
		if (p_plane.has_point(next, real_t(APPROX_EPSILON)) || p_plane.is_point_over(next) == over) {
			continue;
		}
		Vector3 crossing;
		if (p_plane.intersects_segment(vertex[i], next, &crossing)) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = crossing;
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = crossing;
		}
	}

	ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0);

	int polygons_created = 0;

	if (above_count >= 3) {
		p_res[polygons_created] = Face3(above[0], above[1], above[2]);
		p_is_point_over[polygons_created] = true;
		polygons_created++;

		if (above_count == 4) {
			p_res[polygons_created] = Face3(above[2], above[3], above[0]);
			p_is_point_over[polygons_created] = true;
			polygons_created++;
		}
	}

	if (below_count >= 3) {
		p_res[polygons_created] = Face3(below[0], below[1], below[2]);
		p_is_point_over[polygons_created] = false;
		polygons_created++;

		if (below_count == 4) {
			p_res[polygons_created] = Face3(below[2], below[3], below[0]);
			p_is_point_over[polygons_created] = false;
			polygons_created++;
		}
	}

	return polygons_created;
}

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	return Geometry3D::ray_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], p_intersection);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], p_intersection);
}

bool Face3::is_degenerate() const {
	const Vector3 normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	return normal.length_squared() < real_t(APPROX_EPSILON_SQUARED);
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	return Plane(vertex[0], vertex[1], vertex[2], p_dir);
}

Vector3 Face3::get_random_point_inside() const {
	real_t a = real_t(Math::random(0.0, 1.0));
	real_t b = real_t(Math::random(0.0, 1.0));
	if (a > b) {
		std::swap(a, b);
	}
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

real_t Face3::get_area() const {
	return ((vertex[0] - vertex[1]).cross(vertex[0] - vertex[2])).length() * 0.5f;
}

bool Face3::intersects_aabb(const AABB &p_aabb) const {
	// The box must straddle the triangle's plane.
	if (!p_aabb.intersects_plane(get_plane())) {
		return false;
	}

	// The box's own axes.
	for (int k = 0; k < 3; k++) {
		const real_t lo = std::min(vertex[0][k], std::min(vertex[1][k], vertex[2][k]));
		const real_t hi = std::max(vertex[0][k], std::max(vertex[1][k], vertex[2][k]));
		if (p_aabb.position[k] > hi || lo > p_aabb.position[k] + p_aabb.size[k]) {
			return false;
		}
	}

	// The cross products of the box edges with the triangle edges.
	const Vector3 edge_norms[3] = {
		vertex[0] - vertex[1],
		vertex[1] - vertex[2],
		vertex[2] - vertex[0],
	};
	const Vector3 half = p_aabb.size * 0.5f;
	const Vector3 center = p_aabb.position + half;

	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		p_aabb.get_edge(i, from, to);
		const Vector3 box_edge = from - to;

		for (int j = 0; j < 3; j++) {
			Vector3 axis = box_edge.cross(edge_norms[j]);
			if (axis.length_squared() < 0.0001f) {
				continue; // Nearly parallel edges give no usable axis.
			}
			axis.normalize();

			real_t min_t, max_t;
			project_range(axis, Transform3D(), min_t, max_t);

			const real_t c = center.dot(axis);
			const real_t r = Math::abs(axis.x) * half.x + Math::abs(axis.y) * half.y + Math::abs(axis.z) * half.z;
			if (c + r < min_t || c - r > max_t) {
				return false;
			}
		}
	}

	return true;
}

void Face3::project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const {
	for (int i = 0; i < 3; i++) {
		const Vector3 v = p_transform.xform(vertex[i]);
		const real_t d = p_normal.dot(v);
		if (i == 0 || d > r_max) {
			r_max = d;
		}
		if (i == 0 || d < r_min) {
			r_min = d;
		}
	}
}

void Face3::get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const {
	// A face counts as facing the direction within about 11 degrees, an edge
	// as square to it within about 3 degrees.
	constexpr double face_threshold = 0.98;
	constexpr double edge_threshold = 0.05;

	if (p_max <= 0) {
		return;
	}

	const Vector3 n = p_transform.basis.xform_inv(p_normal);

	// The whole face.
	if (double(get_plane().normal.dot(n)) > face_threshold) {
		*p_count = std::min(3, p_max);
		for (int i = 0; i < *p_count; i++) {
			p_vertices[i] = p_transform.xform(vertex[i]);
		}
		return;
	}

	// The furthest corner; ties keep the first.
	int vert_support_idx = -1;
	real_t support_max = 0;
	for (int i = 0; i < 3; i++) {
		const real_t d = n.dot(vertex[i]);
		if (i == 0 || d > support_max) {
			support_max = d;
			vert_support_idx = i;
		}
	}

	// An edge through that corner square to the direction.
	for (int i = 0; i < 3; i++) {
		if (i != vert_support_idx && i + 1 != vert_support_idx) {
			continue;
		}
		const real_t dot = (vertex[i] - vertex[(i + 1) % 3]).normalized().dot(n);
		if (double(Math::abs(dot)) < edge_threshold) {
			*p_count = std::min(2, p_max);
			for (int j = 0; j < *p_count; j++) {
				p_vertices[j] = p_transform.xform(vertex[(j + i) % 3]);
			}
			return;
		}
	}

	*p_count = 1;
	p_vertices[0] = p_transform.xform(vertex[vert_support_idx]);
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	using face3_local::clamp_unit;

	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = clamp_unit(-d / a);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = clamp_unit(-e / c);
				}
			} else {
				s = 0.0f;
				t = clamp_unit(-e / c);
			}
		} else if (t < 0.0f) {
			s = clamp_unit(-d / a);
			t = 0.0f;
		} else {
			// The point projects inside the triangle.
			s /= det;
			t /= det;
		}
	} else {
		if (s < 0.0f) {
			const real_t tmp0 = b + d;
			const real_t tmp1 = c + e;
			if (tmp1 > tmp0) {
				const real_t numer = tmp1 - tmp0;
				const real_t denom = a - 2 * b + c;
				s = clamp_unit(numer / denom);
				t = 1.0f - s;
			} else {
				s = 0.0f;
				t = clamp_unit(-e / c);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				const real_t numer = c + e - b - d;
				const real_t denom = a - 2 * b + c;
				s = clamp_unit(numer / denom);
				t = 1.0f - s;
			} else {
				s = clamp_unit(-d / a);
				t = 0.0f;
			}
		} else {
			const real_t numer = c + e - b - d;
			const real_t denom = a - 2 * b + c;
			s = clamp_unit(numer / denom);
			t = 1.0f - s;
		}
	}

	return vertex[0] + s * edge0 + t * edge1;
}

Face3::operator String() const {
	return String(vertex[0]) + ", " + String(vertex[1]) + ", " + String(vertex[2]);
}
