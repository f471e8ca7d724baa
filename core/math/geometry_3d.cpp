#include "core/math/geometry_3d.h"

#include "core/math/delaunay_3d.h"

#include <cmath>
#include <utility>

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	// s is the parameter along p0-p1, t along q0-q1, both clamped to [0, 1].
	const Vector3 p = p_p1 - p_p0;
	const Vector3 q = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;

	const real_t a = p.dot(p);
	const real_t b = p.dot(q);
	const real_t c = q.dot(q);
	const real_t d = p.dot(r);
	const real_t e = q.dot(r);

	real_t s = 0.0f;
	real_t t = 0.0f;

	const real_t det = a * c - b * b;
	if (double(det) > APPROX_EPSILON) {
		// Not parallel: the unclamped nearest points, then the nearest edge
		// of the parameter square when they fall outside it.
		const real_t bte = b * e;
		const real_t ctd = c * d;

		if (bte <= ctd) {
			// s <= 0.
			if (e <= 0.0f) {
				// t <= 0.
				s = (-d >= a ? 1 : (-d > 0.0f ? -d / a : 0.0f));
				t = 0.0f;
			} else if (e < c) {
				// 0 < t < 1.
				s = 0.0f;
				t = e / c;
			} else {
				// t >= 1.
				s = (b - d >= a ? 1 : (b - d > 0.0f ? (b - d) / a : 0.0f));
				t = 1;
			}
		} else {
			s = bte - ctd;
			if (s >= det) {
				// s >= 1.
				if (b + e <= 0.0f) {
					// t <= 0.
					s = (-d <= 0.0f ? 0.0f : (-d < a ? -d / a : 1));
					t = 0.0f;
				} else if (b + e < c) {
					// 0 < t < 1.
					s = 1;
					t = (b + e) / c;
				} else {
					// t >= 1.
					s = (b - d <= 0.0f ? 0.0f : (b - d < a ? (b - d) / a : 1));
					t = 1;
				}
			} else {
				// 0 < s < 1.
				const real_t ate = a * e;
				const real_t btd = b * d;

				if (ate <= btd) {
					// t <= 0.
					s = (-d <= 0.0f ? 0.0f : (-d >= a ? 1 : -d / a));
					t = 0.0f;
				} else {
					t = ate - btd;
					if (t >= det) {
						// t >= 1.
						s = (b - d <= 0.0f ? 0.0f : (b - d >= a ? 1 : (b - d) / a));
						t = 1;
					} else {
						// Both inside: the unclamped solution.
						s /= det;
						t /= det;
					}
				}
			}
		}
	} else {
		// Parallel (or degenerate) segments.
		if (e <= 0.0f) {
			s = (-d <= 0.0f ? 0.0f : (-d >= a ? 1 : -d / a));
			t = 0.0f;
		} else if (e >= c) {
			s = (b - d <= 0.0f ? 0.0f : (b - d >= a ? 1 : (b - d) / a));
			t = 1;
		} else {
			s = 0.0f;
			t = e / c;
		}
	}

	r_ps = p_p0 * (1 - s) + p_p1 * s;
	r_qt = p_q0 * (1 - t) + p_q1 * t;
}

PackedVector3Array Geometry3D::clip_polygon(const PackedVector3Array &p_polygon, const Plane &p_plane) {
	enum LocationCache {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1
	};

	if (p_polygon.is_empty()) {
		return p_polygon;
	}

	const int count = int(p_polygon.size());
	const Vector3 *points = p_polygon.ptr();
	LocalVector<int> location;
	location.resize(count);

	int inside_count = 0;
	int outside_count = 0;
	for (int a = 0; a < count; a++) {
		const real_t dist = p_plane.distance_to(points[a]);
		if (dist < real_t(-APPROX_EPSILON)) {
			location[a] = LOC_INSIDE;
			inside_count++;
		} else if (dist > real_t(APPROX_EPSILON)) {
			location[a] = LOC_OUTSIDE;
			outside_count++;
		} else {
			location[a] = LOC_BOUNDARY;
		}
	}

	if (outside_count == 0) {
		return p_polygon; // No changes.
	} else if (inside_count == 0) {
		return PackedVector3Array(); // Completely outside.
	}

	// The crossing of the edge from p_x towards p_y with the plane.
	const auto crossing = [&p_plane](const Vector3 &p_x, const Vector3 &p_y) {
		const Vector3 rel = p_x - p_y;
		const real_t den = p_plane.normal.dot(rel);
		const real_t dist = -p_plane.distance_to(p_x) / den;
		return p_x + rel * dist;
	};

	PackedVector3Array clipped;
	int previous = count - 1;
	for (int index = 0; index < count; index++) {
		const int loc = location[index];
		if (loc == LOC_OUTSIDE) {
			if (location[previous] == LOC_INSIDE) {
				clipped.push_back(crossing(points[previous], points[index]));
			}
		} else {
			if (loc == LOC_INSIDE && location[previous] == LOC_OUTSIDE) {
				clipped.push_back(crossing(points[index], points[previous]));
			}
			clipped.push_back(points[index]);
		}
		previous = index;
	}
	return clipped;
}

namespace geometry_3d_local {

// Unit normal of side i of n around the axis, in the plane of the two other
// axes; the angle is computed in double precision.
inline Vector3 side_normal(int p_axis, int p_index, int p_count) {
	const double angle = (Math::TAU / p_count) * p_index;
	Vector3 normal;
	normal[(p_axis + 1) % 3] = real_t(std::cos(angle));
	normal[(p_axis + 2) % 3] = real_t(std::sin(angle));
	return normal;
}

// The mirror through the plane perpendicular to the axis, as component
// factors.
inline Vector3 axis_mirror(int p_axis) {
	Vector3 mirror(1, 1, 1);
	mirror[p_axis] = -1;
	return mirror;
}

} // namespace geometry_3d_local

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(geometry_3d_local::side_normal(p_axis, i, p_sides), p_radius));
	}

	Vector3 axis;
	axis[p_axis] = 1.0f;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_sphere_planes(real_t p_radius, int p_lats, int p_lons, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector3 axis;
	axis[p_axis] = 1.0f;
	const Vector3 mirror = geometry_3d_local::axis_mirror(p_axis);

	Vector<Plane> planes;
	for (int i = 0; i < p_lons; i++) {
		const Vector3 normal = geometry_3d_local::side_normal(p_axis, i, p_lons);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = (normal + (axis - normal) * (real_t(j) / real_t(p_lats))).normalized();
			planes.push_back(Plane(plane_normal, p_radius));
			planes.push_back(Plane(plane_normal * mirror, p_radius));
		}
	}
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector3 axis;
	axis[p_axis] = 1.0f;
	const Vector3 mirror = geometry_3d_local::axis_mirror(p_axis);

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = geometry_3d_local::side_normal(p_axis, i, p_sides);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = (normal + (axis - normal) * (real_t(j) / real_t(p_lats))).normalized();
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, position));
			planes.push_back(Plane(plane_normal * mirror, position * mirror));
		}
	}
	return planes;
}

PackedVector3Array Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	PackedVector3Array points;

	// Every corner is the meeting point of three planes that no other plane
	// excludes.
	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}

				bool excluded = false;
				for (int n = 0; n < p_plane_count; n++) {
					if (n != i && n != j && n != k) {
						const real_t dist = p_planes[n].normal.dot(convex_shape_point) - p_planes[n].d;
						if (dist > real_t(APPROX_EPSILON)) {
							excluded = true;
							break;
						}
					}
				}

				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}
	return points;
}

Geometry3D::PolyhedronData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	PolyhedronData mesh;
	const int plane_count = int(p_planes.size());
	const Plane *planes = p_planes.ptr();

	const real_t SUBPLANE_SIZE = 1024.0f;
	LocalVector<Vector3> vertices;
	LocalVector<Vector3> clipped;

	for (int i = 0; i < plane_count; i++) {
		const Plane &p = planes[i];

		// A large square on the plane, clipped by every other plane.
		const Vector3 ref = Math::abs(p.normal.dot(Vector3(0, 1, 0))) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();
		const Vector3 center = p.get_center();

		vertices.clear();
		vertices.push_back(center - up * SUBPLANE_SIZE + right * SUBPLANE_SIZE);
		vertices.push_back(center - up * SUBPLANE_SIZE - right * SUBPLANE_SIZE);
		vertices.push_back(center + up * SUBPLANE_SIZE - right * SUBPLANE_SIZE);
		vertices.push_back(center + up * SUBPLANE_SIZE + right * SUBPLANE_SIZE);

		for (int j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}
			const Plane &clip = planes[j];
			if (vertices.size() < 3) {
				break;
			}

			clipped.clear();
			const uint32_t vertex_count = vertices.size();
			for (uint32_t k = 0; k < vertex_count; k++) {
				const Vector3 &from = vertices[k];
				const Vector3 &to = vertices[(k + 1) % vertex_count];
				const real_t d0 = clip.distance_to(from);
				const real_t d1 = clip.distance_to(to);

				if (d0 <= 0) {
					clipped.push_back(from);
				}
				if (d0 * d1 < 0) {
					// The edge crosses the plane.
					const Vector3 rel = to - from;
					const real_t den = clip.normal.dot(rel);
					if (Math::abs(den) < real_t(APPROX_EPSILON)) {
						continue;
					}
					const real_t dist = -d0 / den;
					clipped.push_back(from + rel * dist);
				}
			}
			vertices = clipped;
		}

		if (vertices.size() < 3) {
			continue;
		}

		// Add the face, sharing vertices closer than 0.001. A point that has
		// no close vertex yet is added even when the face is then dropped;
		// optimize_vertices() removes such strays.
		const int32_t face_index = int32_t(mesh.faces.size());
		PolyhedronData::Face face;
		face.plane = p;
		for (const Vector3 &v : vertices) {
			int32_t index = -1;
			for (uint32_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(v) < 0.001f) {
					index = int32_t(k);
					break;
				}
			}
			if (index == -1) {
				index = int32_t(mesh.vertices.size());
				mesh.vertices.push_back(v);
			}
			// Corners that merged into one vertex give it once.
			if (face.indices.is_empty() || face.indices[face.indices.size() - 1] != index) {
				face.indices.push_back(index);
			}
		}
		while (face.indices.size() > 1 && face.indices[face.indices.size() - 1] == face.indices[0]) {
			face.indices.remove_at(face.indices.size() - 1);
		}
		if (face.indices.size() < 3) {
			continue; // Shrank to a point or a line.
		}

		// Add its edges; an edge met before gets this face as its second.
		const uint32_t loop_size = face.indices.size();
		for (uint32_t k = 0; k < loop_size; k++) {
			const int32_t a = face.indices[k];
			const int32_t b = face.indices[(k + 1) % loop_size];
			bool found = false;
			for (PolyhedronData::Edge &edge : mesh.edges) {
				if ((edge.vertex_a == a && edge.vertex_b == b) || (edge.vertex_a == b && edge.vertex_b == a)) {
					edge.face_b = face_index;
					found = true;
					break;
				}
			}
			if (!found) {
				PolyhedronData::Edge edge;
				edge.vertex_a = a;
				edge.vertex_b = b;
				edge.face_a = face_index;
				edge.face_b = -1;
				mesh.edges.push_back(edge);
			}
		}
		mesh.faces.push_back(std::move(face));
	}

	return mesh;
}

void Geometry3D::PolyhedronData::optimize_vertices() {
	// New numbers in order of first use.
	LocalVector<int32_t> renumber;
	renumber.resize(vertices.size());
	for (int32_t &r : renumber) {
		r = -1;
	}
	int32_t used = 0;
	const auto map = [&](int32_t &r_index) {
		if (renumber[r_index] == -1) {
			renumber[r_index] = used++;
		}
		r_index = renumber[r_index];
	};

	for (Face &face : faces) {
		for (int32_t &index : face.indices) {
			map(index);
		}
	}
	for (Edge &edge : edges) {
		map(edge.vertex_a);
		map(edge.vertex_b);
	}

	LocalVector<Vector3> compact;
	compact.resize(used);
	for (uint32_t i = 0; i < vertices.size(); i++) {
		if (renumber[i] != -1) {
			compact[renumber[i]] = vertices[i];
		}
	}
	vertices = std::move(compact);
}

PackedInt32Array Geometry3D::tetrahedralize_delaunay(const PackedVector3Array &p_points) {
	const Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(p_points);
	PackedInt32Array result;
	result.resize(simplices.size() * 4);
	int32_t *out = result.ptrw();
	for (int i = 0; i < simplices.size(); i++) {
		for (int k = 0; k < 4; k++) {
			out[i * 4 + k] = int32_t(simplices[i].points[k]);
		}
	}
	return result;
}
