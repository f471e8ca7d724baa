#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Reads the built hierarchy.
struct TriangleMeshTestAccess {
	struct Node {
		AABB aabb;
		Vector3 center;
		int left;
		int right;
		int face_index;
	};
	static std::vector<Node> nodes(const TriangleMesh &p_mesh) {
		std::vector<Node> out;
		for (const TriangleMesh::BVH &b : p_mesh.bvh) {
			out.push_back({ b.aabb, b.center, b.left, b.right, b.face_index });
		}
		return out;
	}
	static int max_depth(const TriangleMesh &p_mesh) { return p_mesh.max_depth; }
	static std::vector<TriangleMesh::Face> faces(const TriangleMesh &p_mesh) {
		return std::vector<TriangleMesh::Face>(p_mesh.faces.begin(), p_mesh.faces.end());
	}
	static std::vector<Vector3> vertices(const TriangleMesh &p_mesh) {
		return std::vector<Vector3>(p_mesh.vertices.begin(), p_mesh.vertices.end());
	}
};

namespace test_triangle_mesh {

using Access = TriangleMeshTestAccess;
using math_test_support::points_of;
using math_test_support::Rng;
using math_test_support::text;

// A soup of small triangles scattered through a cube.
Vector<Vector3> random_soup(Rng &p_rng, int p_count, float p_extent, float p_size) {
	Vector<Vector3> soup;
	for (int i = 0; i < p_count; i++) {
		const Vector3 c = p_rng.point(p_extent);
		for (int j = 0; j < 3; j++) {
			soup.push_back(c + p_rng.point(p_size));
		}
	}
	return soup;
}

// Two parallel squares facing +z at z = 0 and z = 5, two triangles each.
Vector<Vector3> two_layers() {
	Vector<Vector3> soup;
	for (float z : { 5.0f, 0.0f }) {
		soup.push_back(Vector3(-1, -1, z));
		soup.push_back(Vector3(1, -1, z));
		soup.push_back(Vector3(1, 1, z));
		soup.push_back(Vector3(-1, -1, z));
		soup.push_back(Vector3(1, 1, z));
		soup.push_back(Vector3(-1, 1, z));
	}
	return soup;
}

void expect_invalid(const TriangleMesh &p_mesh) {
	EXPECT_FALSE(p_mesh.is_valid());
	EXPECT_TRUE(p_mesh.get_faces().is_empty());
	Vector<int32_t> indices;
	indices.push_back(77);
	p_mesh.get_indices(&indices);
	ASSERT_EQ(indices.size(), 1);
	EXPECT_EQ(indices[0], 77); // untouched
	Vector3 point(9, 9, 9), normal(9, 9, 9);
	EXPECT_FALSE(p_mesh.intersect_segment(Vector3(0, 0, 10), Vector3(0, 0, -10), point, normal));
	EXPECT_FALSE(p_mesh.intersect_ray(Vector3(0, 0, 10), Vector3(0, 0, -1), point, normal));
	EXPECT_EQ(point, Vector3(9, 9, 9));
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(100, 100, 100));
	const Vector3 points[] = { Vector3(-100, -100, -100), Vector3(100, 100, 100) };
	EXPECT_FALSE(p_mesh.inside_convex_shape(planes.ptr(), int(planes.size()), points, 2));
}

TEST(TriangleMesh, NewMeshIsInvalid) {
	ErrorCapture capture;
	TriangleMesh mesh;
	expect_invalid(mesh);
	EXPECT_EQ(Access::max_depth(mesh), 0);
	EXPECT_TRUE(capture.empty());
}

TEST(TriangleMesh, CreateRefusesBadInput) {
	const std::string corner_count = "Condition \"!fc || ((fc % 3) != 0)\" is true.";
	const std::string surface_count = "Condition \"p_surface_indices.size() && p_surface_indices.size() != p_faces.size()\" is true.";
	Vector<int32_t> one_surface;
	one_surface.push_back(1);
	Vector<int32_t> three_surfaces;
	three_surfaces.push_back(1);
	three_surfaces.push_back(1);
	three_surfaces.push_back(1);

	struct Case {
		const char *name;
		Vector<Vector3> corners;
		Vector<int32_t> surfaces;
		std::string error;
	};
	Vector<int32_t> four_surfaces = three_surfaces;
	four_surfaces.push_back(1);
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	const Case cases[] = {
		{ "empty", Vector<Vector3>(), Vector<int32_t>(), corner_count },
		{ "four corners", points_of({ a, b, c, a }), Vector<int32_t>(), corner_count },
		{ "one surface index for three corners", points_of({ a, b, c }), one_surface, surface_count },
		{ "one surface index per corner but four corners", points_of({ a, b, c, a }), four_surfaces, corner_count },
	};
	for (const Case &cs : cases) {
		SCOPED_TRACE(cs.name);
		for (bool built_before : { false, true }) {
			TriangleMesh mesh;
			if (built_before) {
				mesh.create(points_of({ a, b, c }), three_surfaces);
				ASSERT_TRUE(mesh.is_valid());
			}
			ErrorCapture capture;
			mesh.create(cs.corners, cs.surfaces);
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_error(), cs.error);
			EXPECT_EQ(capture.reports()[0].function, "create");
			EXPECT_NE(capture.reports()[0].file.find("core/math/triangle_mesh"), std::string::npos);
			capture.clear();
			expect_invalid(mesh);
			EXPECT_TRUE(capture.empty());
		}
	}
}

TEST(TriangleMesh, WeldsAtTenThousandth) {
	// The shared corners differ below the grid step and round to the same
	// multiples of 0.0001; the far corner of the second triangle does not.
	const Vector<Vector3> soup = points_of({
			Vector3(0, 0, 0),
			Vector3(1.00001f, 0, 0),
			Vector3(0, 0.99999f, 0),
			Vector3(0.99999f, 0.00002f, 0),
			Vector3(1, 1, 0),
			Vector3(-0.00001f, 1.00004f, 0),
			Vector3(0, 0, 0),
			Vector3(1, 1, 0),
			Vector3(1.0002f, 1, 0),
	});
	TriangleMesh mesh;
	ErrorCapture capture;
	mesh.create(soup);
	EXPECT_TRUE(capture.empty());
	ASSERT_TRUE(mesh.is_valid());

	// Vertices are numbered in order of first use.
	const std::vector<Vector3> vertices = Access::vertices(mesh);
	ASSERT_EQ(vertices.size(), 5u);
	EXPECT_TRUE(near(vertices[0], Vector3(0, 0, 0), 1e-7f));
	EXPECT_TRUE(near(vertices[1], Vector3(1, 0, 0), 1e-7f));
	EXPECT_TRUE(near(vertices[2], Vector3(0, 1, 0), 1e-7f));
	EXPECT_TRUE(near(vertices[3], Vector3(1, 1, 0), 1e-7f));
	EXPECT_TRUE(near(vertices[4], Vector3(1.0002f, 1, 0), 1e-6f));

	Vector<int32_t> indices;
	mesh.get_indices(&indices);
	const int32_t expected[] = { 0, 1, 2, 1, 3, 2, 0, 3, 4 };
	ASSERT_EQ(indices.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(indices[i], expected[i]) << i;
	}

	// The faces come back on the snapped positions, not the input ones.
	const Vector<Face3> faces = mesh.get_faces();
	ASSERT_EQ(faces.size(), 3);
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(faces[i].vertex[j], vertices[expected[i * 3 + j]]);
		}
	}
	EXPECT_NE(faces[0].vertex[1], soup[1]);

	// The stored normals come from the unwelded corners.
	const std::vector<TriangleMesh::Face> records = Access::faces(mesh);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(records[i].normal, Face3(soup[i * 3], soup[i * 3 + 1], soup[i * 3 + 2]).get_plane().normal) << i;
		EXPECT_EQ(records[i].surface_index, 0);
	}

	// Apart by a whole step, corners stay apart.
	mesh.create(points_of({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.0001f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	EXPECT_EQ(Access::vertices(mesh).size(), 4u);
}

TEST(TriangleMesh, SurfaceIndicesPerCorner) {
	Rng rng(5);
	const Vector<Vector3> soup = random_soup(rng, 4, 5, 1);
	Vector<int32_t> surfaces;
	for (int i = 0; i < 12; i++) {
		surfaces.push_back(100 + i);
	}
	TriangleMesh mesh;
	mesh.create(soup, surfaces);
	ASSERT_TRUE(mesh.is_valid());
	const std::vector<TriangleMesh::Face> records = Access::faces(mesh);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(records[i].surface_index, 100 + i * 3) << i; // the first corner's entry
	}
	// The hits carry it.
	const Face3 f(soup[6], soup[7], soup[8]);
	const Vector3 centre = (f.vertex[0] + f.vertex[1] + f.vertex[2]) / 3;
	const Vector3 normal = f.get_plane().normal;
	Vector3 point, hit_normal;
	int32_t surface = -1, face = -1;
	ASSERT_TRUE(mesh.intersect_segment(centre + normal * 0.01f, centre - normal * 0.01f, point, hit_normal, &surface, &face));
	EXPECT_EQ(face, 2);
	EXPECT_EQ(surface, 106);
}

TEST(TriangleMesh, SingleTriangleHierarchy) {
	TriangleMesh mesh;
	mesh.create(points_of({ Vector3(0, 0, 0), Vector3(2, 0, 1), Vector3(0, 3, 0) }));
	ASSERT_TRUE(mesh.is_valid());
	const std::vector<Access::Node> nodes = Access::nodes(mesh);
	ASSERT_EQ(nodes.size(), 1u);
	EXPECT_EQ(nodes[0].face_index, 0);
	EXPECT_EQ(nodes[0].left, -1);
	EXPECT_EQ(nodes[0].right, -1);
	EXPECT_EQ(nodes[0].aabb, AABB(Vector3(0, 0, 0), Vector3(2, 3, 1)));
	EXPECT_EQ(nodes[0].center, Vector3(1, 1.5f, 0.5f));
	EXPECT_EQ(Access::max_depth(mesh), 1);

	Vector3 point, normal;
	EXPECT_TRUE(mesh.intersect_ray(Vector3(0.2f, 0.2f, 5), Vector3(0, 0, -1), point, normal));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(5, 5, 5), Vector3(0, 0, -1), point, normal));
}

// Checks the hierarchy's shape and returns the depth below p_node.
int check_subtree(const std::vector<Access::Node> &p_nodes, int p_node, std::vector<int> &r_leaves) {
	const Access::Node &n = p_nodes[p_node];
	if (n.face_index >= 0) {
		EXPECT_EQ(n.face_index, p_node);
		EXPECT_EQ(n.left, -1);
		EXPECT_EQ(n.right, -1);
		r_leaves.push_back(p_node);
		return 1;
	}
	EXPECT_LT(n.left, p_node); // children come before their parent
	EXPECT_LT(n.right, p_node);
	EXPECT_EQ(n.center, n.aabb.get_center());
	std::vector<int> left, right;
	const int dl = check_subtree(p_nodes, n.left, left);
	const int dr = check_subtree(p_nodes, n.right, right);
	// The halves differ in size by at most one, the left one not larger.
	EXPECT_TRUE(right.size() == left.size() || right.size() == left.size() + 1);
	// Split at the median of the leaf centres along the box's longest axis.
	const int axis = n.aabb.get_longest_axis_index();
	real_t left_max = -1e30f, right_min = 1e30f;
	for (int l : left) {
		left_max = std::max(left_max, p_nodes[l].center[axis]);
	}
	for (int r : right) {
		right_min = std::min(right_min, p_nodes[r].center[axis]);
	}
	EXPECT_LE(left_max, right_min);
	AABB merged = p_nodes[left[0]].aabb;
	for (const std::vector<int> *half : { &left, &right }) {
		for (int l : *half) {
			merged.merge_with(p_nodes[l].aabb);
			r_leaves.push_back(l);
		}
	}
	EXPECT_TRUE(n.aabb.is_equal_approx(merged));
	return 1 + std::max(dl, dr);
}

TEST(TriangleMesh, HierarchyShape) {
	for (int count : { 2, 3, 7, 64, 300 }) {
		SCOPED_TRACE(count);
		Rng rng { uint32_t(count) };
		TriangleMesh mesh;
		mesh.create(random_soup(rng, count, 20, 1));
		ASSERT_TRUE(mesh.is_valid());
		const std::vector<Access::Node> nodes = Access::nodes(mesh);
		ASSERT_EQ(int(nodes.size()), 2 * count - 1);
		std::vector<int> leaves;
		const int depth = check_subtree(nodes, int(nodes.size()) - 1, leaves);
		EXPECT_EQ(depth, Access::max_depth(mesh));
		EXPECT_EQ(depth, 1 + int(std::ceil(std::log2(double(count)))));
		std::sort(leaves.begin(), leaves.end());
		ASSERT_EQ(int(leaves.size()), count);
		for (int i = 0; i < count; i++) {
			EXPECT_EQ(leaves[i], i);
		}
	}
}

TEST(TriangleMesh, NearestHitAndBackFacingNormal) {
	TriangleMesh mesh;
	mesh.create(two_layers());
	ASSERT_TRUE(mesh.is_valid());
	Vector3 point, normal;
	int32_t face = -1;

	// From above: the z = 5 layer (faces 0 and 1), normal toward +z.
	ASSERT_TRUE(mesh.intersect_segment(Vector3(0.5f, -0.5f, 10), Vector3(0.5f, -0.5f, -10), point, normal, nullptr, &face));
	EXPECT_TRUE(near(point, Vector3(0.5f, -0.5f, 5)));
	EXPECT_TRUE(near(normal, Vector3(0, 0, 1)));
	EXPECT_EQ(face, 0);
	// From below: the z = 0 layer, normal toward -z.
	ASSERT_TRUE(mesh.intersect_segment(Vector3(-0.5f, 0.5f, -10), Vector3(-0.5f, 0.5f, 10), point, normal, nullptr, &face));
	EXPECT_TRUE(near(point, Vector3(-0.5f, 0.5f, 0)));
	EXPECT_TRUE(near(normal, Vector3(0, 0, -1)));
	EXPECT_EQ(face, 3);
	// A segment that stops between the layers.
	ASSERT_TRUE(mesh.intersect_segment(Vector3(0.5f, -0.5f, -1), Vector3(0.5f, -0.5f, 2), point, normal));
	EXPECT_TRUE(near(point, Vector3(0.5f, -0.5f, 0)));
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.5f, -0.5f, 1), Vector3(0.5f, -0.5f, 4), point, normal));
	// A slanted segment: the normal still faces against it.
	ASSERT_TRUE(mesh.intersect_segment(Vector3(-0.9f, -0.9f, 7), Vector3(0.9f, 0.9f, -2), point, normal));
	EXPECT_TRUE(near(point, Vector3(-0.5f, -0.5f, 5)));
	EXPECT_LT(normal.dot(Vector3(1.8f, 1.8f, -9)), 0);

	// Rays: the hit with the smaller projection on the direction.
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.5f, -0.5f, 10), Vector3(0, 0, -3), point, normal, nullptr, &face));
	EXPECT_TRUE(near(point, Vector3(0.5f, -0.5f, 5)));
	EXPECT_TRUE(near(normal, Vector3(0, 0, 1)));
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.5f, -0.5f, -10), Vector3(0, 0, 0.5f), point, normal));
	EXPECT_TRUE(near(point, Vector3(0.5f, -0.5f, 0)));
	EXPECT_TRUE(near(normal, Vector3(0, 0, -1)));
	// Starting between the layers, only the one ahead counts.
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.5f, -0.5f, 2), Vector3(0, 0, 1), point, normal));
	EXPECT_TRUE(near(point, Vector3(0.5f, -0.5f, 5)));
	EXPECT_TRUE(near(normal, Vector3(0, 0, -1)));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(3, 0, 10), Vector3(0, 0, -1), point, normal));
}

TEST(TriangleMesh, QueriesAgainstLinearScan) {
	Rng rng(2024);
	TriangleMesh mesh;
	const Vector<Vector3> soup = random_soup(rng, 400, 10, 1.5f);
	mesh.create(soup);
	ASSERT_TRUE(mesh.is_valid());
	const Vector<Face3> faces = mesh.get_faces();

	int segment_hits = 0, ray_hits = 0;
	for (int iter = 0; iter < 1000; iter++) {
		const Vector3 from = rng.point(14);
		const Vector3 to = rng.point(14);
		const Vector3 dir = (to - from) * rng.range(0.1f, 3);

		for (bool ray : { false, true }) {
			// The linear scan ranks hits by their projection on the
			// direction, as the query does.
			const Vector3 n = ray ? dir : (to - from).normalized();
			int best = -1;
			real_t best_d = 1e30f;
			Vector3 best_point;
			for (int i = 0; i < faces.size(); i++) {
				Vector3 p;
				const bool hit = ray ? faces[i].intersects_ray(from, dir, &p) : faces[i].intersects_segment(from, to, &p);
				if (hit && n.dot(p) < best_d) {
					best_d = n.dot(p);
					best = i;
					best_point = p;
				}
			}
			Vector3 point, normal;
			int32_t face = -1;
			const bool hit = ray ? mesh.intersect_ray(from, dir, point, normal, nullptr, &face) : mesh.intersect_segment(from, to, point, normal, nullptr, &face);
			ASSERT_EQ(hit, best >= 0) << iter << (ray ? " ray" : " segment");
			if (!hit) {
				continue;
			}
			(ray ? ray_hits : segment_hits)++;
			EXPECT_EQ(face, best) << iter;
			EXPECT_EQ(point, best_point) << iter;
			EXPECT_TRUE(normal.is_equal_approx(faces[best].get_plane().normal) || normal.is_equal_approx(-faces[best].get_plane().normal));
			EXPECT_LE(normal.dot(n), 0);
		}
	}
	EXPECT_GT(segment_hits, 100);
	EXPECT_GT(ray_hits, 100);
}

TEST(TriangleMesh, InsideConvexShape) {
	const Vector<Plane> box_planes = Geometry3D::build_box_planes(Vector3(2, 2, 2));
	std::vector<Vector3> box_points;
	for (int i = 0; i < 8; i++) {
		box_points.push_back(Vector3(i & 1 ? 2 : -2, i & 2 ? 2 : -2, i & 4 ? 2 : -2));
	}
	const Plane *planes = box_planes.ptr();
	const int plane_count = int(box_planes.size());

	TriangleMesh mesh;
	mesh.create(two_layers()); // spans z from 0 to 5
	ASSERT_TRUE(mesh.is_valid());
	EXPECT_FALSE(mesh.inside_convex_shape(planes, plane_count, box_points.data(), 8));
	EXPECT_TRUE(mesh.inside_convex_shape(planes, plane_count, box_points.data(), 8, Vector3(1, 1, 0.3f)));
	EXPECT_FALSE(mesh.inside_convex_shape(planes, plane_count, box_points.data(), 8, Vector3(3, 1, 0.3f)));
	// No points: false, even for a mesh well inside.
	EXPECT_FALSE(mesh.inside_convex_shape(planes, plane_count, nullptr, 0, Vector3(0.1f, 0.1f, 0.1f)));
	EXPECT_TRUE(mesh.inside_convex_shape(planes, plane_count, box_points.data(), 8, Vector3(0.1f, 0.1f, 0.1f)));

	// A mesh wholly outside fails at the root's box.
	TriangleMesh far;
	far.create(points_of({ Vector3(10, 10, 10), Vector3(11, 10, 10), Vector3(10, 11, 10) }));
	EXPECT_FALSE(far.inside_convex_shape(planes, plane_count, box_points.data(), 8));
}

TEST(TriangleMesh, InsideConvexShapeRandom) {
	// A mesh lies in a convex shape exactly when all its vertices do.
	Rng rng(77);
	int inside_count = 0, compared = 0;
	for (int iter = 0; iter < 400; iter++) {
		TriangleMesh mesh;
		const Vector<Vector3> soup = random_soup(rng, 1 + iter % 40, 2, 0.5f);
		mesh.create(soup);
		ASSERT_TRUE(mesh.is_valid());
		const Vector3 extents(rng.range(1.5f, 3.5f), rng.range(1.5f, 3.5f), rng.range(1.5f, 3.5f));
		const Vector3 offset = rng.point(0.5f);
		const Vector3 scale(rng.range(0.5f, 1.2f), rng.range(0.5f, 1.2f), rng.range(0.5f, 1.2f));
		Vector<Plane> planes = Geometry3D::build_box_planes(extents);
		for (int i = 0; i < planes.size(); i++) {
			planes.ptrw()[i].d += planes[i].normal.dot(offset);
		}
		std::vector<Vector3> points;
		for (int i = 0; i < 8; i++) {
			points.push_back(offset + Vector3(i & 1 ? extents.x : -extents.x, i & 2 ? extents.y : -extents.y, i & 4 ? extents.z : -extents.z));
		}
		bool expected = true;
		real_t closest = 1e30f;
		for (const Vector3 &v : Access::vertices(mesh)) {
			for (const Plane &p : planes) {
				const real_t dist = p.distance_to(v * scale);
				closest = std::min(closest, std::abs(dist));
				expected = expected && dist <= 0;
			}
		}
		if (closest < 1e-4f) {
			continue;
		}
		compared++;
		inside_count += expected;
		EXPECT_EQ(mesh.inside_convex_shape(planes.ptr(), int(planes.size()), points.data(), 8, scale), expected) << iter;
	}
	EXPECT_GT(compared, 350);
	EXPECT_GT(inside_count, 50);
	EXPECT_LT(inside_count, compared - 50);
}

} // namespace test_triangle_mesh
