#include "core/core_bind_geometry.h"

#include "core/math/math_test_support.h"
#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "core/variant/dictionary.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace test_core_bind_geometry {

// Both geometry singletons over the object environment; the tests call them
// through their bound methods, as scripts do.
class GeometryEnvironment {
	ObjectEnvironment objects;

public:
	core_bind::Geometry2D *g2 = nullptr;
	core_bind::Geometry3D *g3 = nullptr;

	GeometryEnvironment() {
		ClassDB::register_class<core_bind::Geometry2D>();
		ClassDB::register_class<core_bind::Geometry3D>();
		g2 = memnew(core_bind::Geometry2D);
		g3 = memnew(core_bind::Geometry3D);
	}
	~GeometryEnvironment() {
		memdelete(g2);
		memdelete(g3);
	}
};

PackedVector2Array square(real_t p_x, real_t p_y, real_t p_size) {
	PackedVector2Array p;
	p.push_back(Vector2(p_x, p_y));
	p.push_back(Vector2(p_x + p_size, p_y));
	p.push_back(Vector2(p_x + p_size, p_y + p_size));
	p.push_back(Vector2(p_x, p_y + p_size));
	return p;
}

PackedVector2Array line(std::initializer_list<Vector2> p_points) {
	PackedVector2Array p;
	for (const Vector2 &v : p_points) {
		p.push_back(v);
	}
	return p;
}

// Whether the value is an array typed to the built-in type p_type.
bool typed_to(const Variant &p_value, Variant::Type p_type) {
	if (p_value.get_type() != Variant::ARRAY) {
		return false;
	}
	const Array a = p_value;
	return a.is_typed() && a.get_typed_builtin() == uint32_t(p_type) && a.get_typed_class_name() == StringName();
}

TEST(BindGeometry2D, IntersectionsAreNilWhenMissed) {
	GeometryEnvironment env;
	const struct {
		const char *method;
		Vector2 a, b, c, d;
		Variant expected;
	} cases[] = {
		{ "segment_intersects_segment", { 0, 0 }, { 2, 0 }, { 1, -1 }, { 1, 1 }, Vector2(1, 0) },
		// Segment b crosses the line of segment a at an end of a.
		{ "segment_intersects_segment", { 0, 0 }, { 2, 0 }, { 2, -1 }, { 2, 1 }, Vector2(2, 0) },
		{ "segment_intersects_segment", { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 }, Variant() }, // Collinear.
		{ "segment_intersects_segment", { 0, 0 }, { 0, 0 }, { 1, -1 }, { 1, 1 }, Variant() }, // Zero length.
		{ "segment_intersects_segment", { 0, 0 }, { 2, 0 }, { 3, -1 }, { 3, 1 }, Variant() },
		{ "line_intersects_line", { 0, 0 }, { 1, 0 }, { 5, -3 }, { 0, 1 }, Vector2(5, 0) },
		{ "line_intersects_line", { 0, 0 }, { 1, 1 }, { 0, 0 }, { 2, 2 }, Variant() }, // The same line.
		{ "line_intersects_line", { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 0 }, Variant() }, // Parallel.
	};
	for (const auto &c : cases) {
		const Variant result = env.g2->call(c.method, c.a, c.b, c.c, c.d);
		EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.method << " " << math_test_support::utf8(result.stringify());
		if (c.expected.get_type() == Variant::VECTOR2) {
			EXPECT_TRUE(near(Vector2(result), Vector2(c.expected)));
		}
	}

	EXPECT_FLOAT_EQ(float(env.g2->call("segment_intersects_circle", Vector2(0, 0), Vector2(4, 0), Vector2(0, 0), 2.0)), 0.5f); // Exit from inside.
	EXPECT_FLOAT_EQ(float(env.g2->call("segment_intersects_circle", Vector2(-1, 0), Vector2(1, 0), Vector2(0, 0), 2.0)), -1.0f); // Wholly inside.
	EXPECT_FLOAT_EQ(float(env.g2->call("segment_intersects_circle", Vector2(1, 1), Vector2(1, 1), Vector2(0, 0), 2.0)), -1.0f); // Zero length.
	EXPECT_TRUE(bool(env.g2->call("is_point_in_circle", Vector2(1, 0), Vector2(0, 0), -1.0)));
}

TEST(BindGeometry2D, ClosestPointsAndSimpleTests) {
	GeometryEnvironment env;
	const PackedVector2Array pair = env.g2->call("get_closest_points_between_segments", Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(1, 3));
	ASSERT_EQ(pair.size(), 2);
	EXPECT_TRUE(near(pair[0], Vector2(1, 0)));
	EXPECT_TRUE(near(pair[1], Vector2(1, 1)));
	// Two points give themselves.
	const PackedVector2Array points = env.g2->call("get_closest_points_between_segments", Vector2(3, 4), Vector2(3, 4), Vector2(-1, 2), Vector2(-1, 2));
	ASSERT_EQ(points.size(), 2);
	EXPECT_EQ(points[0], Vector2(3, 4));
	EXPECT_EQ(points[1], Vector2(-1, 2));

	EXPECT_EQ(Vector2(env.g2->call("get_closest_point_to_segment", Vector2(5, 1), Vector2(0, 0), Vector2(2, 0))), Vector2(2, 0));
	EXPECT_EQ(Vector2(env.g2->call("get_closest_point_to_segment_uncapped", Vector2(5, 1), Vector2(0, 0), Vector2(2, 0))), Vector2(5, 0));
	EXPECT_EQ(Vector2(env.g2->call("get_closest_point_to_segment", Vector2(5, 1), Vector2(1, 1), Vector2(1, 1))), Vector2(1, 1));

	EXPECT_TRUE(bool(env.g2->call("point_is_inside_triangle", Vector2(1, 1), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4))));
	EXPECT_FALSE(bool(env.g2->call("point_is_inside_triangle", Vector2(5, 5), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4))));
	EXPECT_FALSE(bool(env.g2->call("is_polygon_clockwise", line({ { 0, 0 }, { 1, 0 } }))));
	EXPECT_FALSE(bool(env.g2->call("is_point_in_polygon", Vector2(0, 0), line({ { 0, 0 }, { 1, 0 } }))));
	EXPECT_TRUE(bool(env.g2->call("is_point_in_polygon", Vector2(1, 1), square(0, 0, 2))));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Geometry2D", "point_is_inside_triangle", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_CONST);
	ASSERT_TRUE(ClassDB::get_method_info("Geometry2D", "is_point_in_polygon", &info));
	EXPECT_FALSE(info.flags & METHOD_FLAG_CONST);
}

TEST(BindGeometry2D, PolygonOperationsGiveTypedArrays) {
	GeometryEnvironment env;
	const PackedVector2Array a = square(0, 0, 2);
	const PackedVector2Array b = square(1, 1, 2);
	const struct {
		const char *method;
		int polygons;
	} cases[] = {
		{ "merge_polygons", 1 },
		{ "clip_polygons", 1 },
		{ "intersect_polygons", 1 },
		{ "exclude_polygons", 2 },
	};
	for (const auto &c : cases) {
		const Variant result = env.g2->call(c.method, a, b);
		EXPECT_TRUE(typed_to(result, Variant::PACKED_VECTOR2_ARRAY)) << c.method;
		EXPECT_EQ(Array(result).size(), c.polygons) << c.method;
	}
	// Far apart: an empty typed array.
	const Variant none = env.g2->call("intersect_polygons", a, square(10, 10, 1));
	EXPECT_TRUE(typed_to(none, Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_TRUE(Array(none).is_empty());

	// The polyline is the open path.
	const PackedVector2Array crossing = line({ { -1, 1 }, { 3, 1 } });
	const Array outside = env.g2->call("clip_polyline_with_polygon", crossing, a);
	const Array inside = env.g2->call("intersect_polyline_with_polygon", crossing, a);
	EXPECT_EQ(outside.size(), 2);
	ASSERT_EQ(inside.size(), 1);
	EXPECT_EQ(PackedVector2Array(inside[0]).size(), 2);

	EXPECT_EQ(Array(env.g2->call("decompose_polygon_in_convex", a)).size(), 1);
	EXPECT_EQ(PackedInt32Array(env.g2->call("triangulate_polygon", a)).size(), 6);
	EXPECT_EQ(PackedInt32Array(env.g2->call("triangulate_polygon", line({ { 0, 0 }, { 2, 2 }, { 2, 0 }, { 0, 2 } }))).size(), 0); // Self-crossing.
	EXPECT_EQ(PackedInt32Array(env.g2->call("triangulate_delaunay", a)).size(), 6);
	EXPECT_EQ(PackedVector2Array(env.g2->call("convex_hull", a)).size(), 5);
}

TEST(BindGeometry2D, OffsetDefaultsAndThePolygonEndRefused) {
	GeometryEnvironment env;
	// Default join (square) for the polygon; grown by one on every side.
	const Array grown = env.g2->call("offset_polygon", square(0, 0, 2), 1.0);
	ASSERT_EQ(grown.size(), 1);
	Rect2 bounds;
	const PackedVector2Array outline = grown[0];
	bounds.position = outline[0];
	for (const Vector2 &v : outline) {
		bounds = bounds.expand(v);
	}
	EXPECT_TRUE(near(bounds.position, Vector2(-1, -1)));
	EXPECT_TRUE(near(bounds.size, Vector2(4, 4)));

	// Default ends (square) for the polyline.
	const Array around = env.g2->call("offset_polyline", line({ { 0, 0 }, { 4, 0 } }), 1.0);
	ASSERT_EQ(around.size(), 1);
	EXPECT_TRUE(typed_to(around, Variant::PACKED_VECTOR2_ARRAY));

	ErrorCapture capture;
	const Variant refused = env.g2->call("offset_polyline", line({ { 0, 0 }, { 4, 0 } }), 1.0, int(core_bind::Geometry2D::JOIN_ROUND), int(core_bind::Geometry2D::END_POLYGON));
	EXPECT_TRUE(typed_to(refused, Variant::PACKED_VECTOR2_ARRAY));
	EXPECT_TRUE(Array(refused).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "offset_polyline", "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()", "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(capture.reports()[0].file, "core/math/geometry_2d.h");
}

TEST(BindGeometry2D, AtlasDictionaryAndLines) {
	GeometryEnvironment env;
	const Dictionary atlas = env.g2->call("make_atlas", line({ { 4, 4 }, { 2.9f, 8.5f } }));
	ASSERT_EQ(atlas.size(), 2);
	EXPECT_EQ(atlas.get_key_at_index(0), Variant("points"));
	EXPECT_EQ(atlas.get_key_at_index(1), Variant("size"));
	const PackedVector2Array points = atlas["points"];
	ASSERT_EQ(points.size(), 2);
	const Vector2i size = atlas["size"];
	// Each rectangle (truncated to 4x4 and 2x8) lies inside the atlas, and
	// they do not overlap.
	const Rect2i first(Vector2i(points[0]), Vector2i(4, 4));
	const Rect2i second(Vector2i(points[1]), Vector2i(2, 8));
	EXPECT_FALSE(first.intersects(second));
	EXPECT_TRUE(Rect2i(Vector2i(), size).encloses(first));
	EXPECT_TRUE(Rect2i(Vector2i(), size).encloses(second));

	for (const PackedVector2Array &refused : { PackedVector2Array(), line({ { 0.9f, 3 } }) }) {
		ErrorCapture capture;
		const Dictionary none = env.g2->call("make_atlas", refused);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(PackedVector2Array(none["points"]).size(), 0);
		EXPECT_EQ(Vector2i(none["size"]), Vector2i());
	}

	const Variant cells = env.g2->call("bresenham_line", Vector2i(0, 0), Vector2i(3, 1));
	EXPECT_TRUE(typed_to(cells, Variant::VECTOR2I));
	EXPECT_EQ(Array(cells).size(), 4);
	EXPECT_EQ(Array(cells)[0], Variant(Vector2i(0, 0)));
	EXPECT_EQ(Array(cells)[3], Variant(Vector2i(3, 1)));
	const Array single = env.g2->call("bresenham_line", Vector2i(2, 2), Vector2i(2, 2));
	ASSERT_EQ(single.size(), 1);
	EXPECT_EQ(single[0], Variant(Vector2i(2, 2)));
}

TEST(BindGeometry2D, EnumerationsForScripts) {
	GeometryEnvironment env;
	const struct {
		const char *name;
		const char *enumeration;
		int64_t value;
	} cases[] = {
		{ "OPERATION_XOR", "PolyBooleanOperation", 3 },
		{ "JOIN_MITER", "PolyJoinType", 2 },
		{ "END_POLYGON", "PolyEndType", 0 },
		{ "END_ROUND", "PolyEndType", 4 },
	};
	for (const auto &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("Geometry2D", c.name), StringName(c.enumeration)) << c.name;
	}
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Geometry2D", "offset_polyline", &info));
	ASSERT_EQ(info.arguments.size(), 4u);
	EXPECT_EQ(info.arguments[3].class_name, StringName("Geometry2D.PolyEndType"));
	ASSERT_EQ(info.default_arguments.size(), 2);
	EXPECT_EQ(info.default_arguments[0], Variant(0));
	EXPECT_EQ(info.default_arguments[1], Variant(3));
	EXPECT_EQ(core_bind::Geometry2D::get_singleton(), env.g2);
}

TEST(BindGeometry3D, PlaneSets) {
	GeometryEnvironment env;
	const Variant box = env.g3->call("build_box_planes", Vector3(1, 2, 3));
	ASSERT_TRUE(typed_to(box, Variant::PLANE));
	const Array planes = box;
	const Plane expected[] = {
		Plane(Vector3(1, 0, 0), 1),
		Plane(Vector3(-1, 0, 0), 1),
		Plane(Vector3(0, 1, 0), 2),
		Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 3),
		Plane(Vector3(0, 0, -1), 3),
	};
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(Plane(planes[i]), expected[i]) << i;
	}

	// The box's corners, from the planes in array order.
	EXPECT_EQ(PackedVector3Array(env.g3->call("compute_convex_mesh_points", planes)).size(), 8);
	EXPECT_EQ(PackedVector3Array(env.g3->call("compute_convex_mesh_points", Array())).size(), 0);

	// The axis defaults to Z; an axis outside 0..2 is the core's refusal.
	const Array cylinder = env.g3->call("build_cylinder_planes", 1.0, 2.0, 8);
	EXPECT_EQ(cylinder.size(), 10);
	EXPECT_TRUE(near(Plane(cylinder[9]).normal, Vector3(0, 0, -1)));
	EXPECT_EQ(Array(env.g3->call("build_capsule_planes", 1.0, 4.0, 8, 2)).size(), 8 * 5);
	ErrorCapture capture;
	const Variant refused = env.g3->call("build_cylinder_planes", 1.0, 2.0, 8, 3);
	EXPECT_TRUE(typed_to(refused, Variant::PLANE));
	EXPECT_TRUE(Array(refused).is_empty());
	EXPECT_EQ(capture.last_error(), "Index p_axis = 3 is out of bounds (3 = 3).");
}

TEST(BindGeometry3D, HitsAndMisses) {
	GeometryEnvironment env;
	const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
	// The triangle lies beyond the segment's end but on the ray.
	EXPECT_EQ(env.g3->call("segment_intersects_triangle", Vector3(0, 0, 5), Vector3(0, 0, 2), a, b, c), Variant());
	EXPECT_EQ(env.g3->call("ray_intersects_triangle", Vector3(0, 0, 5), Vector3(0, 0, -1), a, b, c), Variant(Vector3(0, 0, 0)));
	EXPECT_EQ(env.g3->call("ray_intersects_triangle", Vector3(0, 0, 0), Vector3(0, 0, 1), a, b, c), Variant()); // Pointing away.
	EXPECT_EQ(env.g3->call("segment_intersects_triangle", Vector3(0, 0, 5), Vector3(0, 0, -5), a, b, c), Variant(Vector3(0, 0, 0)));

	const PackedVector3Array sphere = env.g3->call("segment_intersects_sphere", Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(), 2.0);
	ASSERT_EQ(sphere.size(), 2);
	EXPECT_TRUE(near(sphere[0], Vector3(-2, 0, 0)));
	EXPECT_TRUE(near(sphere[1], Vector3(-1, 0, 0)));
	EXPECT_EQ(PackedVector3Array(env.g3->call("segment_intersects_sphere", Vector3(-5, 3, 0), Vector3(5, 3, 0), Vector3(), 2.0)).size(), 0);

	// The cylinder stands along Z: a segment along Z misses its side.
	const PackedVector3Array side = env.g3->call("segment_intersects_cylinder", Vector3(-5, 0, 0), Vector3(5, 0, 0), 4.0, 1.0);
	ASSERT_EQ(side.size(), 2);
	EXPECT_TRUE(near(side[0], Vector3(-1, 0, 0)));
	const PackedVector3Array cap = env.g3->call("segment_intersects_cylinder", Vector3(0, 0, 5), Vector3(0, 0, -5), 4.0, 1.0);
	ASSERT_EQ(cap.size(), 2);
	EXPECT_TRUE(near(cap[0], Vector3(0, 0, 2)));
	EXPECT_TRUE(near(cap[1], Vector3(0, 0, 1)));

	const Array box = env.g3->call("build_box_planes", Vector3(1, 1, 1));
	const PackedVector3Array enter = env.g3->call("segment_intersects_convex", Vector3(0, 5, 0), Vector3(0, -5, 0), box);
	ASSERT_EQ(enter.size(), 2);
	EXPECT_TRUE(near(enter[0], Vector3(0, 1, 0)));
	EXPECT_TRUE(near(enter[1], Vector3(0, 1, 0)));
	EXPECT_EQ(PackedVector3Array(env.g3->call("segment_intersects_convex", Vector3(0, 5, 0), Vector3(0, -5, 0), Array())).size(), 0);
}

TEST(BindGeometry3D, ClosestPointsClippingAndTetrahedra) {
	GeometryEnvironment env;
	const PackedVector3Array pair = env.g3->call("get_closest_points_between_segments", Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, -1), Vector3(1, 1, 1));
	ASSERT_EQ(pair.size(), 2);
	EXPECT_TRUE(near(pair[0], Vector3(1, 0, 0)));
	EXPECT_TRUE(near(pair[1], Vector3(1, 1, 0)));

	EXPECT_EQ(Vector3(env.g3->call("get_closest_point_to_segment", Vector3(-3, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0))), Vector3(0, 0, 0));
	EXPECT_EQ(Vector3(env.g3->call("get_closest_point_to_segment_uncapped", Vector3(-3, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0))), Vector3(-3, 0, 0));
	EXPECT_EQ(Vector3(env.g3->call("get_closest_point_to_segment", Vector3(7, 7, 7), Vector3(1, 2, 3), Vector3(1, 2, 3))), Vector3(1, 2, 3));

	// The point comes first, the triangle after it.
	EXPECT_TRUE(near(Vector3(env.g3->call("get_triangle_barycentric_coords", Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0))), Vector3(1, 0, 0)));
	EXPECT_TRUE(near(Vector3(env.g3->call("get_triangle_barycentric_coords", Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0))), Vector3(0, 1, 0)));
	EXPECT_EQ(Vector3(env.g3->call("get_triangle_barycentric_coords", Vector3(1, 0, 0), Vector3(), Vector3(), Vector3())), Vector3());

	PackedVector3Array quad;
	quad.push_back(Vector3(-1, -1, 0));
	quad.push_back(Vector3(1, -1, 0));
	quad.push_back(Vector3(1, 1, 0));
	quad.push_back(Vector3(-1, 1, 0));
	EXPECT_EQ(PackedVector3Array(env.g3->call("clip_polygon", quad, Plane(Vector3(0, 0, 1), -1))).size(), 0); // All in front.
	EXPECT_EQ(PackedVector3Array(env.g3->call("clip_polygon", quad, Plane(Vector3(0, 0, 1), 1))), quad); // All behind.
	EXPECT_EQ(PackedVector3Array(env.g3->call("clip_polygon", quad, Plane(Vector3(1, 0, 0), 0))).size(), 4);

	PackedVector3Array cloud;
	for (const Vector3 &v : { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1) }) {
		cloud.push_back(v);
	}
	const PackedInt32Array tetrahedra = env.g3->call("tetrahedralize_delaunay", cloud);
	EXPECT_GT(tetrahedra.size(), 0);
	EXPECT_EQ(tetrahedra.size() % 4, 0);
}

} // namespace test_core_bind_geometry
