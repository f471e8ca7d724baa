#pragma once

// Stateless 3-D geometry helpers: closest points, barycentric coordinates,
// segment and ray tests against triangles, spheres, cylinders and convex plane
// sets, polygon clipping, plane sets of simple shapes and the conversion of a
// plane set into its corners or a convex polyhedron. Every function is pure
// and safe on any thread.
//
// Point arrays are PackedVector3Array; index arrays PackedInt32Array.

#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/math/segment_slab_clip.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

struct Face3;

class Geometry3D {
public:
	// The point of segment a-b nearest p_point.
	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
		const Vector3 n = p_b - p_a;
		const real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			return p_a; // Both ends coincide.
		}
		const real_t t = n.dot(p_point - p_a) / l2;
		if (t <= 0.0f) {
			return p_a;
		} else if (t >= 1.0f) {
			return p_b;
		}
		return p_a + n * t;
	}

	// The point of the line through a and b nearest p_point.
	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
		const Vector3 n = p_b - p_a;
		const real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			return p_a;
		}
		const real_t t = n.dot(p_point - p_a) / l2;
		return p_a + n * t;
	}

	// The nearest points r_ps on segment p0-p1 and r_qt on segment q0-q1.
	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);

	static real_t get_closest_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1) {
		Vector3 ps;
		Vector3 qt;
		get_closest_points_between_segments(p_p0, p_p1, p_q0, p_q1, ps, qt);
		return (qt - ps).length();
	}

	// Weights (u, v, w) of a, b and c; a degenerate triangle gives zeros.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos) {
		const Vector3 v0 = p_b - p_a;
		const Vector3 v1 = p_c - p_a;
		const Vector3 v2 = p_pos - p_a;

		const real_t d00 = v0.dot(v0);
		const real_t d01 = v0.dot(v1);
		const real_t d11 = v1.dot(v1);
		const real_t d20 = v2.dot(v0);
		const real_t d21 = v2.dot(v1);
		const real_t denom = (d00 * d11 - d01 * d01);
		if (denom == 0) {
			return Vector3();
		}
		const real_t v = (d11 * d20 - d01 * d21) / denom;
		const real_t w = (d00 * d21 - d01 * d20) / denom;
		const real_t u = 1.0f - v - w;
		return Vector3(u, v, w);
	}

	// Weights of a, b, c and d, in x, y, z and w. A flat tetrahedron gives
	// infinite or NaN weights.
	static Vector4 get_tetrahedron_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d, const Vector3 &p_point) {
		const Vector3 vap = p_point - p_a;
		const Vector3 vbp = p_point - p_b;

		const Vector3 vab = p_b - p_a;
		const Vector3 vac = p_c - p_a;
		const Vector3 vad = p_d - p_a;

		const Vector3 vbc = p_c - p_b;
		const Vector3 vbd = p_d - p_b;

		// Scalar triple products, each six times a signed volume.
		const real_t va6 = vbp.dot(vbd.cross(vbc));
		const real_t vb6 = vap.dot(vac.cross(vad));
		const real_t vc6 = vap.dot(vad.cross(vab));
		const real_t vd6 = vap.dot(vab.cross(vac));
		const real_t v6 = 1 / vab.dot(vac.cross(vad));
		return Vector4(va6 * v6, vb6 * v6, vc6 * v6, vd6 * v6);
	}

	// Hit of the ray from p_from along p_dir (any length) with the triangle,
	// either side; hits at a ray parameter of 0.00001 or less do not count.
	static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		return _triangle_hit(p_from, p_dir, p_v0, p_v1, p_v2, false, r_res);
	}

	// As the ray test, with the hit also at or before p_to.
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		return _triangle_hit(p_from, p_to - p_from, p_v0, p_v1, p_v2, true, r_res);
	}

	// Where the segment enters the sphere, with the outward normal there. A
	// segment that starts inside or only touches the sphere does not hit.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr) {
		const Vector3 sphere_pos = p_sphere_pos - p_from;
		const Vector3 rel = (p_to - p_from);
		const real_t rel_l = rel.length();
		if (rel_l < real_t(APPROX_EPSILON)) {
			return false; // Both points are the same.
		}
		const Vector3 normal = rel / rel_l;

		const real_t sphere_d = normal.dot(sphere_pos);
		const real_t ray_distance = sphere_pos.distance_to(normal * sphere_d);
		if (ray_distance >= p_sphere_radius) {
			return false;
		}

		real_t inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
		real_t inters_d = sphere_d;
		if (inters_d2 >= real_t(APPROX_EPSILON)) {
			inters_d -= Math::sqrt(inters_d2);
		}

		// Check in segment.
		if (inters_d < 0 || inters_d > rel_l) {
			return false;
		}

		const Vector3 result = p_from + normal * inters_d;
		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = (result - p_sphere_pos).normalized();
		}
		return true;
	}

	// Where the segment enters the cylinder of the given height and radius,
	// centred on the origin along axis p_cylinder_axis (0, 1 or 2), with the
	// outward normal there.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2) {
		const Vector3 rel = (p_to - p_from);
		const real_t rel_l = rel.length();
		if (rel_l < real_t(APPROX_EPSILON)) {
			return false; // Both points are the same.
		}

		ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
		ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
		Vector3 cylinder_axis;
		cylinder_axis[p_cylinder_axis] = 1.0f;

		// First check if they are parallel.
		const Vector3 normal = (rel / rel_l);
		const Vector3 crs = normal.cross(cylinder_axis);
		const real_t crs_l = crs.length();

		Vector3 axis_dir;
		if (crs_l < real_t(APPROX_EPSILON)) {
			Vector3 side_axis;
			side_axis[(p_cylinder_axis + 1) % 3] = 1.0f; // Any perpendicular axis.
			axis_dir = side_axis;
		} else {
			axis_dir = crs / crs_l;
		}

		const real_t dist = axis_dir.dot(p_from);
		if (dist >= p_radius) {
			return false; // Too far away.
		}

		// Convert to a 2-D problem.
		const real_t w2 = p_radius * p_radius - dist * dist;
		if (w2 < real_t(APPROX_EPSILON)) {
			return false; // Avoid numerical error.
		}
		const real_t size[2] = { Math::sqrt(w2), p_height * 0.5f };

		const Vector3 side_dir = axis_dir.cross(cylinder_axis).normalized();

		const real_t from2[2] = { side_dir.dot(p_from), p_from[p_cylinder_axis] };
		const real_t to2[2] = { side_dir.dot(p_to), p_to[p_cylinder_axis] };

		real_t min = 0, max = 1;
		int axis = -1;

		const real_t box_begin[2] = { -size[0], -size[1] };
		real_t sign = 0; // Not needed: the normal comes from the hit point.
		if (!segment_slab_clip(2, from2, to2, box_begin, size, min, max, axis, sign)) {
			return false;
		}

		// Convert to the 3-D result.
		const Vector3 result = p_from + (rel * min);
		Vector3 res_normal = result;

		if (axis == 0) {
			res_normal[p_cylinder_axis] = 0; // The side.
		} else {
			const int axis_h = (p_cylinder_axis + 1) % 3;
			res_normal[axis_h] = 0;
			const int axis_w = (p_cylinder_axis + 2) % 3;
			res_normal[axis_w] = 0;
		}

		res_normal.normalize();

		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = res_normal;
		}
		return true;
	}

	// Where the segment enters the intersection of the planes' negative sides,
	// with the normal of the plane it enters through. A segment that starts
	// inside does not hit.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm) {
		const Vector3 rel = p_to - p_from;
		const real_t rel_l = rel.length();
		if (rel_l < real_t(APPROX_EPSILON)) {
			return false;
		}
		const Vector3 dir = rel / rel_l;

		real_t min = -1e20f, max = 1e20f;
		int min_index = -1;

		for (int i = 0; i < p_plane_count; i++) {
			const Plane &p = p_planes[i];

			const real_t den = p.normal.dot(dir);
			if (Math::abs(den) <= real_t(APPROX_EPSILON)) {
				if (p.is_point_over(p_from)) {
					return false; // A separating plane the segment runs along.
				}
				continue;
			}

			const real_t dist = -p.distance_to(p_from) / den;
			if (den > 0) {
				// The plane faces away from the segment.
				if (dist < max) {
					max = dist;
				}
			} else {
				if (dist > min) {
					min = dist;
					min_index = i;
				}
			}
		}

		if (max <= min || min < 0 || min > rel_l || min_index == -1) {
			return false;
		}

		if (r_res) {
			*r_res = p_from + dir * min;
		}
		if (r_norm) {
			*r_norm = p_planes[min_index].normal;
		}
		return true;
	}

	// The part of the polygon on the plane's negative side. Vertices within
	// 0.00001 of the plane count as on it and are kept.
	static PackedVector3Array clip_polygon(const PackedVector3Array &p_polygon, const Plane &p_plane);

	// The six faces of the box of half extents p_extents centred on the
	// origin, normals outwards: +x, -x, +y, -y, +z, -z.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents) {
		Vector<Plane> planes;
		planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
		planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
		planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
		planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
		planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
		planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
		return planes;
	}

	// A prism of p_sides side planes around axis p_axis, then the two caps.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis = Vector3::AXIS_Z);
	// p_lons meridian planes, each followed by p_lats planes per hemisphere.
	static Vector<Plane> build_sphere_planes(real_t p_radius, int p_lats, int p_lons, int p_axis = Vector3::AXIS_Z);
	// p_sides side planes, each followed by p_lats planes per end cap.
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis = Vector3::AXIS_Z);

	// The corners where three planes meet and no other plane excludes the
	// point. A corner shared by more than three planes appears more than once.
	static PackedVector3Array compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);

	// A convex polyhedron: faces with their corner loops, edges and vertices.
	struct PolyhedronData {
		struct Face {
			Plane plane;
			LocalVector<int32_t> indices;
		};
		struct Edge {
			int32_t vertex_a = 0;
			int32_t vertex_b = 0;
			// Indices in `faces` of the two faces that share the edge; face_b
			// is -1 while only one face has it.
			int32_t face_a = 0;
			int32_t face_b = 0;
		};

		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;

		// Renumbers the vertices in order of first use (face loops, then edge
		// ends) and drops the ones nothing refers to.
		void optimize_vertices();
	};

	// The polyhedron bounded by the planes (normals outwards), each face
	// clipped from a 2048-unit square on its plane by every other plane.
	// Vertices closer than 0.001 are shared; a repeated plane gives its face
	// once per copy.
	static PolyhedronData build_convex_mesh(const Vector<Plane> &p_planes);

	// Four point indices per tetrahedron of the Delaunay tetrahedralization.
	static PackedInt32Array tetrahedralize_delaunay(const PackedVector3Array &p_points);

	// A closed, blocky hull around a triangle soup: the faces are plotted into
	// a grid of at most 20 cells per axis (cells at least one unit wide), the
	// empty space is flood-filled from the border, and the sides between
	// outside and inside cells are returned. Enclosed hollows count as inside.
	// r_error receives the length of one cell's diagonal.
	static Vector<Face3> wrap_geometry(const Vector<Face3> &p_array, real_t *r_error = nullptr);

	// Exact Euclidean distance, in whole cells, from every cell of a voxel
	// grid (index x + y * size.x + z * size.x * size.y) to the nearest set
	// voxel, or with p_negative to the nearest clear one. Empty when the
	// size does not match the voxel count.
	static Vector<uint32_t> generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative);
	// positive - negative per cell, clamped to the signed 8-bit range.
	static Vector<int8_t> generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative);

private:
	// Möller-Trumbore; a segment test also requires the hit at or before the
	// end of p_dir.
	static bool _triangle_hit(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, bool p_segment, Vector3 *r_res) {
		const Vector3 e1 = p_v1 - p_v0;
		const Vector3 e2 = p_v2 - p_v0;
		const Vector3 h = p_dir.cross(e2);
		const real_t a = e1.dot(h);
		if (Math::abs(a) < real_t(APPROX_EPSILON)) {
			return false; // Parallel test.
		}

		const real_t f = 1.0f / a;

		const Vector3 s = p_from - p_v0;
		const real_t u = f * s.dot(h);
		if (u < 0.0f || u > 1.0f) {
			return false;
		}

		const Vector3 q = s.cross(e1);
		const real_t v = f * p_dir.dot(q);
		if (v < 0.0f || u + v > 1.0f) {
			return false;
		}

		// The intersection point is on the line; find where.
		const real_t t = f * e2.dot(q);
		if (t > real_t(APPROX_EPSILON) && (!p_segment || t <= 1.0f)) {
			if (r_res) {
				*r_res = p_from + p_dir * t;
			}
			return true;
		}
		return false;
	}
};
