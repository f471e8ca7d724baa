#include "core/math/geometry_3d.h"

#include "core/math/delaunay_3d.h"
#include "core/math/math_test_support.h"
#include "core/math/qhull_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace test_geometry_3d {

using math_test_support::points_of;
using math_test_support::text;

TEST(Geometry3D, ClosestPointToSegment) {
	const Vector3 a(1, 0, 0), b(3, 0, 0);
	struct Case {
		Vector3 point, a, b, capped, uncapped;
	};
	const Case cases[] = {
		{ Vector3(2, 5, 0), a, b, Vector3(2, 0, 0), Vector3(2, 0, 0) },
		{ Vector3(9, 1, 1), a, b, b, Vector3(9, 0, 0) },
		{ Vector3(-4, 0, 2), a, b, a, Vector3(-4, 0, 0) },
		{ Vector3(7, 7, 7), a, a, a, a }, // Zero-length segment.
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment(c.point, c.a, c.b), c.capped));
		EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment_uncapped(c.point, c.a, c.b), c.uncapped));
	}
}

TEST(Geometry3D, ClosestPointsBetweenSegments) {
	Vector3 ps, qt;

	// Crossing perpendicular segments meet at the crossing point.
	Geometry3D::get_closest_points_between_segments(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), ps, qt);
	EXPECT_TRUE(near(ps, Vector3()));
	EXPECT_TRUE(near(qt, Vector3()));

	// Parallel overlapping segments: s = 0 and t = e / c.
	Geometry3D::get_closest_points_between_segments(Vector3(1, 0, 0), Vector3(3, 0, 0), Vector3(0, 1, 0), Vector3(4, 1, 0), ps, qt);
	EXPECT_TRUE(near(ps, Vector3(1, 0, 0)));
	EXPECT_TRUE(near(qt, Vector3(1, 1, 0)));

	// Two zero-length segments.
	Geometry3D::get_closest_points_between_segments(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(4, 5, 6), ps, qt);
	EXPECT_EQ(ps, Vector3(1, 2, 3));
	EXPECT_EQ(qt, Vector3(4, 5, 6));

	// Skew lines whose nearest points lie inside both segments.
	EXPECT_FLOAT_EQ(Geometry3D::get_closest_distance_between_segments(Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 2), Vector3(0, 1, 2)), 2.0f);

	// Random segments against a dense search of the parameter square.
	TestRandom rng(11);
	std::uniform_real_distribution<float> coord(-2, 2);
	for (int round = 0; round < 300; round++) {
		Vector3 p[4];
		for (Vector3 &v : p) {
			v = Vector3(coord(rng.engine), coord(rng.engine), coord(rng.engine));
		}
		if (round % 5 == 0) {
			p[3] = p[2] + (p[1] - p[0]) * 0.7f; // Parallel.
		}
		auto distance = [&](double s, double t) {
			double d = 0;
			for (int k = 0; k < 3; k++) {
				double x = p[0][k] + (double(p[1][k]) - p[0][k]) * s - (p[2][k] + (double(p[3][k]) - p[2][k]) * t);
				d += x * x;
			}
			return std::sqrt(d);
		};
		double best = 1e30, best_s = 0, best_t = 0;
		const int steps = 200;
		for (int i = 0; i <= steps; i++) {
			for (int j = 0; j <= steps; j++) {
				double d = distance(double(i) / steps, double(j) / steps);
				if (d < best) {
					best = d;
					best_s = double(i) / steps;
					best_t = double(j) / steps;
				}
			}
		}
		// Refine around the best grid point.
		for (double h = 1.0 / steps; h > 1e-7; h *= 0.5) {
			for (int i = -2; i <= 2; i++) {
				for (int j = -2; j <= 2; j++) {
					double s = std::clamp(best_s + i * h, 0.0, 1.0), t = std::clamp(best_t + j * h, 0.0, 1.0);
					double d = distance(s, t);
					if (d < best) {
						best = d;
						best_s = s;
						best_t = t;
					}
				}
			}
		}
		Geometry3D::get_closest_points_between_segments(p[0], p[1], p[2], p[3], ps, qt);
		EXPECT_NEAR((qt - ps).length(), best, 1e-4) << "round " << round;
		// The points lie on their segments.
		EXPECT_NEAR(Geometry3D::get_closest_point_to_segment(ps, p[0], p[1]).distance_to(ps), 0, 1e-4);
		EXPECT_NEAR(Geometry3D::get_closest_point_to_segment(qt, p[2], p[3]).distance_to(qt), 0, 1e-4);
	}
}

TEST(Geometry3D, BarycentricCoordinates) {
	const Vector3 a(1, 0, 0), b(0, 2, 0), c(0, 0, 3), d(1, 1, 1);
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, c, a), Vector3(1, 0, 0)));
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, c, (a + b + c) / 3), Vector3(1, 1, 1) / 3));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, a * 2, a * 3, b), Vector3());

	const Vector3 corners[4] = { a, b, c, d };
	for (int i = 0; i < 4; i++) {
		Vector4 w = Geometry3D::get_tetrahedron_barycentric_coords(a, b, c, d, corners[i]);
		for (int k = 0; k < 4; k++) {
			EXPECT_NEAR(w[k], i == k ? 1 : 0, 1e-5) << i << " " << k;
		}
	}
	// A point outside: the weights still rebuild it and sum to one.
	const Vector3 p(-0.5f, 3, 0.25f);
	Vector4 w = Geometry3D::get_tetrahedron_barycentric_coords(a, b, c, d, p);
	EXPECT_NEAR(w.x + w.y + w.z + w.w, 1, 1e-5);
	EXPECT_TRUE(near(a * w.x + b * w.y + c * w.z + d * w.w, p, 1e-4f));
	// A flat tetrahedron is not guarded.
	w = Geometry3D::get_tetrahedron_barycentric_coords(a, b, c, (a + b) / 2, p);
	EXPECT_FALSE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) && std::isfinite(w.w));
}

TEST(Geometry3D, RayAndSegmentAgainstTriangle) {
	const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
	struct Case {
		const char *name;
		Vector3 from, to; // The ray direction is to - from.
		bool ray, segment;
	};
	const Case cases[] = {
		{ "through", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, -1), true, true },
		{ "from below", Vector3(0.5, 0.5, -1), Vector3(0.5, 0.5, 1), true, true },
		{ "ends before", Vector3(0.5, 0.5, 3), Vector3(0.5, 0.5, 1), true, false },
		{ "ends on the triangle", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, 0), true, true },
		{ "triangle behind", Vector3(0.5, 0.5, 1), Vector3(0.5, 0.5, 2), false, false },
		{ "starts on the triangle", Vector3(0.5, 0.5, 0), Vector3(0.5, 0.5, -1), false, false },
		{ "outside", Vector3(1.5, 1.5, 1), Vector3(1.5, 1.5, -1), false, false },
		{ "parallel", Vector3(0.5, 0.5, 0), Vector3(1.5, 0.5, 0), false, false },
	};
	for (const Case &k : cases) {
		Vector3 hit(9, 9, 9);
		EXPECT_EQ(Geometry3D::ray_intersects_triangle(k.from, k.to - k.from, a, b, c, &hit), k.ray) << k.name;
		if (k.ray) {
			EXPECT_TRUE(near(hit, Vector3(k.from.x, k.from.y, 0))) << k.name;
		} else {
			EXPECT_EQ(hit, Vector3(9, 9, 9)) << k.name;
		}
		EXPECT_EQ(Geometry3D::segment_intersects_triangle(k.from, k.to, a, b, c), k.segment) << k.name;
	}
	// A hit at a ray parameter of 0.00001 or less does not count.
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5, 0.5, 0.000005f), Vector3(0, 0, -1), a, b, c));
	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.5, 0.5, 0.0001f), Vector3(0, 0, -1), a, b, c));
}

TEST(Geometry3D, SegmentAgainstSphere) {
	const Vector3 center(1, 1, 1);
	Vector3 hit, normal;
	ASSERT_TRUE(Geometry3D::segment_intersects_sphere(Vector3(-5, 1, 1), Vector3(5, 1, 1), center, 2, &hit, &normal));
	EXPECT_TRUE(near(hit, Vector3(-1, 1, 1)));
	EXPECT_TRUE(near(normal, Vector3(-1, 0, 0)));

	struct Miss {
		const char *name;
		Vector3 from, to;
	};
	const Miss misses[] = {
		{ "starts inside", Vector3(1, 1, 1), Vector3(5, 1, 1) },
		{ "tangent", Vector3(-5, 3, 1), Vector3(5, 3, 1) },
		{ "ends before", Vector3(-5, 1, 1), Vector3(-1.5, 1, 1) },
		{ "points away", Vector3(-3, 1, 1), Vector3(-8, 1, 1) },
		{ "zero length", Vector3(-3, 1, 1), Vector3(-3, 1, 1) },
	};
	for (const Miss &m : misses) {
		EXPECT_FALSE(Geometry3D::segment_intersects_sphere(m.from, m.to, center, 2, &hit, &normal)) << m.name;
	}
}

TEST(Geometry3D, SegmentAgainstCylinder) {
	Vector3 hit, normal;
	for (int axis = 0; axis < 3; axis++) {
		Vector3 up;
		up[axis] = 1;
		Vector3 side;
		side[(axis + 1) % 3] = 1;

		// Along the axis through the cap.
		ASSERT_TRUE(Geometry3D::segment_intersects_cylinder(up * 5, up * -5, 4, 1, &hit, &normal, axis)) << axis;
		EXPECT_TRUE(near(hit, up * 2)) << axis;
		EXPECT_TRUE(near(normal, up)) << axis;
		ASSERT_TRUE(Geometry3D::segment_intersects_cylinder(up * -5 + side * 0.5f, up * 5 + side * 0.5f, 4, 1, &hit, &normal, axis)) << axis;
		EXPECT_TRUE(near(hit, up * -2 + side * 0.5f)) << axis;
		EXPECT_TRUE(near(normal, -up)) << axis;

		// Across the side.
		ASSERT_TRUE(Geometry3D::segment_intersects_cylinder(side * 5 + up * 0.5f, side * -5 + up * 0.5f, 4, 1, &hit, &normal, axis)) << axis;
		EXPECT_TRUE(near(hit, side + up * 0.5f)) << axis;
		EXPECT_TRUE(near(normal, side)) << axis;

		// Passing beside, above, or ending short.
		EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(side * 5 + up.cross(side) * 2, side * -5 + up.cross(side) * 2, 4, 1, &hit, &normal, axis)) << axis;
		EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(side * 5 + up * 3, side * -5 + up * 3, 4, 1, &hit, &normal, axis)) << axis;
		EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(side * 5, side * 2, 4, 1, &hit, &normal, axis)) << axis;
	}

	// Bad axes are reported, after the zero-length check.
	ErrorCapture capture;
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 4, 1, &hit, &normal, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_cylinder_axis > 2\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].function, "segment_intersects_cylinder");
	EXPECT_NE(capture.reports()[0].file.find("core/math/geometry_3d"), std::string::npos);
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 4, 1, &hit, &normal, -1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_cylinder_axis < 0\" is true. Returning: false");
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(5, 0, 0), 4, 1, &hit, &normal, 3));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Geometry3D, SegmentAgainstConvex) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	Vector3 hit(9, 9, 9), normal(9, 9, 9);
	ASSERT_TRUE(Geometry3D::segment_intersects_convex(Vector3(0.5, 10, 0.5), Vector3(0.5, -10, 0.5), box.ptr(), box.size(), &hit, &normal));
	EXPECT_TRUE(near(hit, Vector3(0.5, 2, 0.5)));
	EXPECT_EQ(normal, Vector3(0, 1, 0));
	ASSERT_TRUE(Geometry3D::segment_intersects_convex(Vector3(-5, -5, -5), Vector3(5, 5, 5), box.ptr(), box.size(), &hit, &normal));
	EXPECT_TRUE(near(hit, Vector3(-1, -1, -1)));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));

	struct Miss {
		const char *name;
		Vector3 from, to;
	};
	const Miss misses[] = {
		{ "starts inside", Vector3(0, 0, 0), Vector3(0, 10, 0) },
		{ "ends before", Vector3(0, 10, 0), Vector3(0, 3, 0) },
		{ "beside", Vector3(5, 10, 0), Vector3(4, -10, 0) },
		{ "parallel outside a face", Vector3(1.5, 10, 0), Vector3(1.5, -10, 0) },
		{ "zero length", Vector3(0, 10, 0), Vector3(0, 10, 0) },
	};
	for (const Miss &m : misses) {
		hit = Vector3(9, 9, 9);
		EXPECT_FALSE(Geometry3D::segment_intersects_convex(m.from, m.to, box.ptr(), box.size(), &hit, &normal)) << m.name;
		EXPECT_EQ(hit, Vector3(9, 9, 9)) << m.name;
	}
}

TEST(Geometry3D, ClipPolygon) {
	const Plane plane(Vector3(0, 0, 1), 1); // Keeps z < 1.
	const Vector<Vector3> below = points_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0.5) });
	const Vector<Vector3> kept = Geometry3D::clip_polygon(below, plane);
	EXPECT_EQ(kept.ptr(), below.ptr()); // Returned unchanged, shared.

	EXPECT_TRUE(Geometry3D::clip_polygon(points_of({ Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(1, 1, 3) }), plane).is_empty());
	EXPECT_TRUE(Geometry3D::clip_polygon(Vector<Vector3>(), plane).is_empty());

	// A square standing across the plane: two crossings replace the top.
	const Vector<Vector3> square = points_of({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2) });
	const Vector<Vector3> cut = Geometry3D::clip_polygon(square, plane);
	const Vector3 expected[] = { Vector3(0, 0, 1), Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 1) };
	ASSERT_EQ(cut.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(near(cut[i], expected[i])) << i;
	}

	// A vertex within 0.00001 of the plane is on it: kept, no crossing added.
	const Vector<Vector3> touching = points_of({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 1.000005f), Vector3(1, 0, 3) });
	const Vector<Vector3> trimmed = Geometry3D::clip_polygon(touching, plane);
	ASSERT_EQ(trimmed.size(), 4);
	EXPECT_TRUE(near(trimmed[0], Vector3(1.0f / 3, 0, 1))); // Entering on the edge (1, 0, 3) to (0, 0, 0).
	EXPECT_EQ(trimmed[1], Vector3(0, 0, 0));
	EXPECT_EQ(trimmed[2], Vector3(2, 0, 0));
	EXPECT_EQ(trimmed[3], Vector3(2, 0, 1.000005f));
}

TEST(Geometry3D, PlaneSetBuilders) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Plane box_expected[] = { Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 2), Plane(0, -1, 0, 2), Plane(0, 0, 1, 3), Plane(0, 0, -1, 3) };
	ASSERT_EQ(box.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(box[i], box_expected[i]) << i;
	}

	const Vector<Plane> cylinder = Geometry3D::build_cylinder_planes(2, 6, 8);
	ASSERT_EQ(cylinder.size(), 10);
	EXPECT_EQ(cylinder[0], Plane(Vector3(1, 0, 0), 2));
	EXPECT_TRUE(cylinder[2].is_equal_approx(Plane(Vector3(0, 1, 0), 2)));
	EXPECT_EQ(cylinder[8], Plane(Vector3(0, 0, 1), 3));
	EXPECT_EQ(cylinder[9], Plane(Vector3(0, 0, -1), 3));
	EXPECT_EQ(Geometry3D::build_cylinder_planes(2, 6, 8, 0)[0].normal, Vector3(0, 1, 0));

	const Vector<Plane> sphere = Geometry3D::build_sphere_planes(2, 2, 4);
	EXPECT_EQ(sphere.size(), 20);
	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 4, 4, 2);
	EXPECT_EQ(capsule.size(), 20);

	// Every plane touches its shape: unit normals, the sphere's at distance
	// 2 from the centre, the capsule's at distance 1 from the nearer end of
	// its core segment.
	for (int axis = 0; axis < 3; axis++) {
		Vector3 up;
		up[axis] = 1;
		for (const Plane &p : Geometry3D::build_sphere_planes(2, 3, 5, axis)) {
			EXPECT_NEAR(p.normal.length(), 1, 1e-5);
			EXPECT_FLOAT_EQ(p.d, 2);
		}
		const Vector<Plane> capsule_planes = Geometry3D::build_capsule_planes(1, 4, 6, 3, axis);
		EXPECT_EQ(capsule_planes.size(), 6 * 7);
		int upper = 0, lower = 0;
		for (const Plane &p : capsule_planes) {
			EXPECT_NEAR(p.normal.length(), 1, 1e-5);
			const real_t along = p.normal.dot(up);
			const Vector3 end = up * (along > 0 ? 2.0f : (along < 0 ? -2.0f : 0.0f));
			EXPECT_NEAR(p.distance_to(end), -1, 1e-5);
			upper += along > 0;
			lower += along < 0;
		}
		EXPECT_EQ(upper, 6 * 3);
		EXPECT_EQ(lower, 6 * 3);
	}

	// Bad axes give an index report and nothing.
	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 1, 8, 3).is_empty());
	EXPECT_TRUE(Geometry3D::build_sphere_planes(1, 2, 4, -1).is_empty());
	EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 2, 4, 2, 3).is_empty());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_axis = 3 is out of bounds (3 = 3).");
	EXPECT_EQ(capture.reports()[0].function, "build_cylinder_planes");
	EXPECT_EQ(capture.reports()[1].error, "Index p_axis = -1 is out of bounds (3 = 3).");
	EXPECT_EQ(capture.reports()[2].function, "build_capsule_planes");
	EXPECT_NE(capture.reports()[2].file.find("core/math/geometry_3d"), std::string::npos);
}

// Points equal within the tolerance, as sorted lists without repeats.
std::vector<Vector3> distinct(const std::vector<Vector3> &p_points, real_t p_tolerance) {
	std::vector<Vector3> out;
	for (const Vector3 &p : p_points) {
		bool seen = false;
		for (const Vector3 &q : out) {
			seen = seen || p.distance_to(q) < p_tolerance;
		}
		if (!seen) {
			out.push_back(p);
		}
	}
	return out;
}

// Whether every point of each list has a partner within the tolerance in the
// other.
bool same_points(const std::vector<Vector3> &p_a, const std::vector<Vector3> &p_b, real_t p_tolerance) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	for (const Vector3 &p : p_a) {
		bool found = false;
		for (const Vector3 &q : p_b) {
			found = found || p.distance_to(q) < p_tolerance;
		}
		if (!found) {
			return false;
		}
	}
	return true;
}

TEST(Geometry3D, ConvexMeshOfABox) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));

	const Vector<Vector3> corners = Geometry3D::compute_convex_mesh_points(box.ptr(), box.size());
	std::vector<Vector3> expected;
	for (int i = 0; i < 8; i++) {
		expected.push_back(Vector3(i & 4 ? 1 : -1, i & 2 ? 2 : -2, i & 1 ? 3 : -3));
	}
	EXPECT_TRUE(same_points(std::vector<Vector3>(corners.ptr(), corners.ptr() + corners.size()), expected, 1e-5f));
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box.ptr(), 2).is_empty());

	Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(box);
	ASSERT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	EXPECT_TRUE(same_points(std::vector<Vector3>(mesh.vertices.begin(), mesh.vertices.end()), expected, 1e-4f));
	for (uint32_t f = 0; f < mesh.faces.size(); f++) {
		const Geometry3D::PolyhedronData::Face &face = mesh.faces[f];
		EXPECT_EQ(face.plane, box[f]);
		ASSERT_EQ(face.indices.size(), 4u);
		for (int32_t index : face.indices) {
			EXPECT_NEAR(face.plane.distance_to(mesh.vertices[index]), 0, 1e-4);
		}
	}
	// Each edge joins two faces that both hold its two vertices.
	for (const Geometry3D::PolyhedronData::Edge &edge : mesh.edges) {
		ASSERT_NE(edge.face_b, -1);
		EXPECT_NE(edge.face_a, edge.face_b);
		for (int32_t f : { edge.face_a, edge.face_b }) {
			const LocalVector<int32_t> &loop = mesh.faces[f].indices;
			EXPECT_NE(loop.find(edge.vertex_a), -1);
			EXPECT_NE(loop.find(edge.vertex_b), -1);
		}
	}

	// Compaction renumbers in order of first use and drops unused vertices.
	mesh.vertices.insert(0, Vector3(100, 100, 100));
	for (Geometry3D::PolyhedronData::Face &face : mesh.faces) {
		for (int32_t &index : face.indices) {
			index++;
		}
	}
	for (Geometry3D::PolyhedronData::Edge &edge : mesh.edges) {
		edge.vertex_a++;
		edge.vertex_b++;
	}
	std::vector<Vector3> first_face;
	for (int32_t index : mesh.faces[0].indices) {
		first_face.push_back(mesh.vertices[index]);
	}
	mesh.optimize_vertices();
	EXPECT_EQ(mesh.vertices.size(), 8u);
	for (uint32_t k = 0; k < 4; k++) {
		EXPECT_EQ(mesh.faces[0].indices[k], int32_t(k));
		EXPECT_EQ(mesh.vertices[k], first_face[k]);
	}
}

// Runs qhalf on the half-spaces (normal . x <= d) around the origin and
// returns its corner points.
bool reference_corners(const Vector<Plane> &p_planes, std::vector<Vector3> &r_points, std::string &r_error) {
	std::ostringstream in;
	in.precision(9);
	in << "3 1\n0 0 0\n4\n"
	   << p_planes.size() << "\n";
	for (const Plane &p : p_planes) {
		in << double(p.normal.x) << " " << double(p.normal.y) << " " << double(p.normal.z) << " " << -double(p.d) << "\n";
	}
	std::string output;
	if (!qhull_support::run("qhalf Fp", in.str(), output, r_error)) {
		return false;
	}
	std::istringstream out(output);
	int dimension = 0, count = 0;
	if (!(out >> dimension >> count) || dimension != 3) {
		r_error = "unexpected qhalf output: " + output;
		return false;
	}
	for (int i = 0; i < count; i++) {
		double x, y, z;
		if (!(out >> x >> y >> z)) {
			r_error = "unexpected qhalf output: " + output;
			return false;
		}
		r_points.push_back(Vector3(real_t(x), real_t(y), real_t(z)));
	}
	return true;
}

// Runs qconvex on the points and returns the number of distinct facet planes
// (triangulated facets in one plane counted once).
bool reference_facet_count(const std::vector<Vector3> &p_points, int &r_facets, std::string &r_error) {
	std::string output;
	if (!qhull_support::run("qconvex n Qt", qhull_support::points_input(3, p_points), output, r_error)) {
		return false;
	}
	std::istringstream out(output);
	int dimension = 0, count = 0;
	if (!(out >> dimension >> count) || dimension != 4) {
		r_error = "unexpected qconvex output: " + output;
		return false;
	}
	std::vector<Plane> planes;
	for (int i = 0; i < count; i++) {
		double x, y, z, offset;
		if (!(out >> x >> y >> z >> offset)) {
			r_error = "unexpected qconvex output: " + output;
			return false;
		}
		Plane plane(Vector3(real_t(x), real_t(y), real_t(z)), real_t(-offset));
		bool seen = false;
		for (const Plane &q : planes) {
			seen = seen || (q.normal.distance_to(plane.normal) < 1e-3f && Math::abs(q.d - plane.d) < 1e-3f);
		}
		if (!seen) {
			planes.push_back(plane);
		}
	}
	r_facets = int(planes.size());
	return true;
}

TEST(Geometry3D, ConvexShapesAgreeWithQhull) {
	if (!qhull_support::available("qhalf") || !qhull_support::available("qconvex")) {
		GTEST_SKIP() << "qhalf or qconvex not found (Debian package qhull-bin)";
	}
	struct Case {
		std::string name;
		Vector<Plane> planes;
	};
	std::vector<Case> cases;
	cases.push_back({ "box", Geometry3D::build_box_planes(Vector3(1, 2, 3)) });
	for (int axis = 0; axis < 3; axis++) {
		cases.push_back({ "cylinder " + std::to_string(axis), Geometry3D::build_cylinder_planes(1.5, 4, 7, axis) });
	}
	// A fine sphere: neighbouring planes differ by a few degrees only. The
	// repeated pole planes are left out.
	for (int axis = 0; axis < 3; axis++) {
		Vector<Plane> sphere;
		for (const Plane &p : Geometry3D::build_sphere_planes(2, 2, 24, axis)) {
			if (sphere.find(p) == -1) {
				sphere.push_back(p);
			}
		}
		cases.push_back({ "sphere " + std::to_string(axis), sphere });
	}
	// Random planes tangent to a sphere, bounded by a box.
	TestRandom rng(5);
	std::normal_distribution<float> gauss;
	for (int round = 0; round < 4; round++) {
		Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(3, 3, 3));
		for (int i = 0; i < 10; i++) {
			Vector3 n(gauss(rng.engine), gauss(rng.engine), gauss(rng.engine));
			planes.push_back(Plane(n.normalized(), 2));
		}
		cases.push_back({ "tangent planes " + std::to_string(round), planes });
	}

	for (const Case &c : cases) {
		std::vector<Vector3> reference;
		std::string error;
		ASSERT_TRUE(reference_corners(c.planes, reference, error)) << error;
		reference = distinct(reference, 1e-3f);
		int facets = 0;
		ASSERT_TRUE(reference_facet_count(reference, facets, error)) << error;

		const Vector<Vector3> corners = Geometry3D::compute_convex_mesh_points(c.planes.ptr(), c.planes.size());
		std::vector<Vector3> ours = distinct(std::vector<Vector3>(corners.ptr(), corners.ptr() + corners.size()), 1e-3f);
		EXPECT_TRUE(same_points(ours, reference, 1e-3f)) << c.name << ": " << ours.size() << " corners, qhalf " << reference.size();

		const Geometry3D::PolyhedronData mesh = Geometry3D::build_convex_mesh(c.planes);
		EXPECT_TRUE(same_points(std::vector<Vector3>(mesh.vertices.begin(), mesh.vertices.end()), reference, 2e-3f)) << c.name << ": " << mesh.vertices.size() << " vertices, qhalf " << reference.size();
		EXPECT_EQ(int(mesh.faces.size()), facets) << c.name;
		EXPECT_EQ(int(mesh.vertices.size()) - int(mesh.edges.size()) + int(mesh.faces.size()), 2) << c.name;
		for (const Geometry3D::PolyhedronData::Edge &edge : mesh.edges) {
			EXPECT_NE(edge.face_b, -1) << c.name;
		}
	}
}

TEST(Geometry3D, TetrahedralizeDelaunay) {
	const Vector<Vector3> points = points_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0.25, 0.25, 0.25) });
	const Vector<int32_t> flat = Geometry3D::tetrahedralize_delaunay(points);
	const Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(points);
	ASSERT_EQ(flat.size(), 16);
	ASSERT_EQ(simplices.size(), 4);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(flat[i], int32_t(simplices[i / 4].points[i % 4]));
	}
	EXPECT_TRUE(Geometry3D::tetrahedralize_delaunay(Vector<Vector3>()).is_empty());
}

} // namespace test_geometry_3d
