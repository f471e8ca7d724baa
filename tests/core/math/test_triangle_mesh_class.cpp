// The script-facing side of TriangleMesh: building from a corner array and
// the Dictionary results of the queries.

#include "core/math/triangle_mesh.h"

#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_local_triangle_mesh_class {

// A cube of half size 1 around the origin, two triangles per side; side k
// (axis k / 2, sign + for even k) holds triangles 2k and 2k + 1. In a side's
// own (u, v) frame, the first triangle covers the points with v < u.
PackedVector3Array cube(real_t p_jitter = 0) {
	PackedVector3Array corners;
	for (int k = 0; k < 6; k++) {
		const int axis = k / 2;
		const real_t sign = (k % 2 == 0) ? 1 : -1;
		Vector3 n, u, v;
		n[axis] = sign;
		u[(axis + 1) % 3] = 1;
		v[(axis + 2) % 3] = 1;
		const Vector3 a = n - u - v, b = n + u - v, c = n + u + v, d = n - u + v;
		for (const Vector3 &p : { a, b, c, a, c, d }) {
			corners.push_back(p + Vector3(p_jitter, -p_jitter, p_jitter));
		}
	}
	return corners;
}

Ref<TriangleMesh> make_mesh() {
	ClassDB::register_class<TriangleMesh>();
	Ref<TriangleMesh> mesh(Object::cast_to<TriangleMesh>(ClassDB::instantiate("TriangleMesh")));
	EXPECT_TRUE(mesh.is_valid());
	return mesh;
}

TEST(TriangleMeshClass, CubeQueriesAnswerWithDictionaries) {
	ObjectEnvironment env;
	Ref<TriangleMesh> mesh = make_mesh();
	// Corners off by less than the weld step snap onto the cube.
	ASSERT_EQ(mesh->call("create_from_faces", cube(real_t(0.00002))), Variant(true));
	const PackedVector3Array faces = mesh->call("get_faces");
	EXPECT_EQ(faces, cube());
	PackedInt32Array indices;
	mesh->get_indices(&indices);
	int highest = 0;
	for (int32_t i : indices) {
		highest = std::max(highest, int(i));
	}
	EXPECT_EQ(highest, 7); // eight welded corners

	struct Case {
		const char *method;
		Vector3 from, to;
		Vector3 position, normal;
		int face_index;
	};
	const Case cases[] = {
		// Down through the top (+z, side 4, v > u) and the bottom: the nearer hit.
		{ "intersect_segment", Vector3(-0.5, 0.5, 5), Vector3(-0.5, 0.5, -5), Vector3(-0.5, 0.5, 1), Vector3(0, 0, 1), 9 },
		// Up from below through the bottom (-z, side 5), v < u there.
		{ "intersect_segment", Vector3(-0.5, 0.5, -5), Vector3(-0.5, 0.5, 5), Vector3(-0.5, 0.5, -1), Vector3(0, 0, -1), 11 },
		// From inside, out through +x (side 0): the normal faces the ray.
		{ "intersect_ray", Vector3(0, 0.5, -0.5), Vector3(1, 0, 0), Vector3(1, 0.5, -0.5), Vector3(-1, 0, 0), 0 },
		{ "intersect_ray", Vector3(0, -0.5, 0.5), Vector3(0.5, 0, 0), Vector3(1, -0.5, 0.5), Vector3(-1, 0, 0), 1 },
		// A ray from outside crossing -y (side 3) first.
		{ "intersect_ray", Vector3(0.5, -7, -0.5), Vector3(0, 2, 0), Vector3(0.5, -1, -0.5), Vector3(0, -1, 0), 7 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Dictionary hit = mesh->call(c.method, c.from, c.to);
		const Array keys = hit.keys();
		ASSERT_EQ(keys.size(), 3);
		EXPECT_EQ(keys[0], Variant("position"));
		EXPECT_EQ(keys[1], Variant("normal"));
		EXPECT_EQ(keys[2], Variant("face_index"));
		EXPECT_TRUE(Vector3(hit["position"]).is_equal_approx(c.position)) << Vector3(hit["position"]).x;
		EXPECT_TRUE(Vector3(hit["normal"]).is_equal_approx(c.normal));
		EXPECT_EQ(hit["face_index"].get_type(), Variant::INT);
		EXPECT_EQ(int(hit["face_index"]), c.face_index);
	}

	// Misses are empty dictionaries, not null.
	const Variant segment_miss = mesh->call("intersect_segment", Vector3(0, 0, 5), Vector3(0, 0, 2));
	const Variant ray_miss = mesh->call("intersect_ray", Vector3(0, 0, 5), Vector3(0, 0, 1));
	for (const Variant &miss : { segment_miss, ray_miss }) {
		EXPECT_EQ(miss.get_type(), Variant::DICTIONARY);
		EXPECT_TRUE(Dictionary(miss).is_empty());
	}
}

TEST(TriangleMeshClass, BadCornerCountLeavesItInvalid) {
	ObjectEnvironment env;
	Ref<TriangleMesh> mesh = make_mesh();
	PackedVector3Array four = cube();
	four.resize(4);
	{
		ErrorCapture capture;
		EXPECT_EQ(mesh->call("create_from_faces", four), Variant(false));
		EXPECT_EQ(mesh->call("create_from_faces", PackedVector3Array()), Variant(false));
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "create", "Condition \"!fc || ((fc % 3) != 0)\" is true.", "");
	}
	ErrorCapture capture;
	EXPECT_TRUE(PackedVector3Array(mesh->call("get_faces")).is_empty());
	EXPECT_TRUE(Dictionary(mesh->call("intersect_ray", Vector3(0, 0, 5), Vector3(0, 0, -1))).is_empty());
	EXPECT_TRUE(Dictionary(mesh->call("intersect_segment", Vector3(0, 0, 5), Vector3(0, 0, -5))).is_empty());
	EXPECT_TRUE(capture.empty());

	List<PropertyInfo> properties;
	mesh->get_property_list(&properties);
	bool category = false;
	for (const PropertyInfo &p : properties) {
		category = category || (p.usage == PROPERTY_USAGE_CATEGORY && p.name == "TriangleMesh");
	}
	EXPECT_TRUE(category);
}

} // namespace test_local_triangle_mesh_class
