#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant_builtin_registry.h"

#include "core/object/object_test_support.h"
#include "core/variant/builtin_call_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace variant_call_math_test {

struct VariantCallMathTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	return call_builtin(p_base, p_method, p_args);
}

TEST_F(VariantCallMathTest, MethodsGiveTheirOperationsResults) {
	const Plane floor(Vector3(0, 1, 0), 0);
	const struct {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	} cases[] = {
		{ Rect2(0, 0, 1, 1), "intersection", { Rect2(1, 0, 1, 1) }, Rect2() },
		{ Rect2i(0, 0, 1, 1), "intersection", { Rect2i(1, 0, 1, 1) }, Rect2i() },
		{ Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1) }, false },
		{ Rect2(0, 0, 1, 1), "intersects", { Rect2(1, 0, 1, 1), true }, true },
		{ Rect2i(0, 0, 1, 1), "intersects", { Rect2i(1, 0, 1, 1) }, false },
		{ Rect2(0, 0, 2, 2), "has_point", { Vector2(2, 1) }, false },
		{ Rect2(0, 0, 2, 2), "grow_side", { 7, 5 }, Rect2(0, 0, 2, 2) },
		{ Rect2(0, 0, 2, 2), "grow_side", { 2, 1 }, Rect2(0, 0, 3, 2) },
		{ Rect2i(0, 0, -3, -3), "get_center", {}, Vector2i(-1, -1) },
		{ Rect2i(0, 0, -3, 5), "abs", {}, Rect2i(-3, 0, 3, 5) },
		{ Rect2(1, 1, 2, 2), "expand", { Vector2(0, 5) }, Rect2(0, 1, 3, 4) },
		{ Plane(Vector3(0, 0, 0), 5), "normalized", {}, Plane() },
		{ Plane(Vector3(0, 2, 0), 4), "normalized", {}, Plane(Vector3(0, 1, 0), 2) },
		{ floor, "has_point", { Vector3(0, 0.000005, 0) }, true },
		{ floor, "has_point", { Vector3(0, 0.000005, 0), 0.000001 }, false },
		{ floor, "intersects_ray", { Vector3(0, 1, 0), Vector3(0, -1, 0) }, Vector3() },
		{ floor, "intersects_ray", { Vector3(0, 1, 0), Vector3(0, 1, 0) }, Variant() },
		{ floor, "intersects_segment", { Vector3(0, 1, 0), Vector3(0, 2, 0) }, Variant() },
		{ floor, "intersects_segment", { Vector3(0, 1, 0), Vector3(0, -1, 0) }, Vector3() },
		{ floor, "intersect_3", { Plane(Vector3(0, 1, 0), 3), Plane(Vector3(1, 0, 0), 0) }, Variant() },
		{ Plane(Vector3(1, 0, 0), 1), "intersect_3", { Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3) }, Vector3(1, 2, 3) },
		{ Quaternion(), "exp", {}, Quaternion() },
		{ Quaternion(), "get_euler", {}, Vector3() },
		{ Color(1, 1, 1, 1), "to_rgba32", {}, int64_t(4294967295u) },
		{ Color(1, 1, 1, 1), "to_rgba64", {}, -1 },
		{ Color(1, 0, 0, 1), "to_html", {}, "ff0000ff" },
		{ Color(1, 0, 0, 1), "to_html", { false }, "ff0000" },
		{ Color(2, -1, 0.5, 1), "clamp", {}, Color(1, 0, 0.5, 1) },
		{ Color(), "from_hsv", { 1, 1, 1 }, Color(1, 0, 0, 1) },
		{ Color(), "from_rgba8", { 255, 0, 0 }, Color(1, 0, 0, 1) },
		{ Color(), "hex", { int64_t(0xFF0000FF) }, Color(1, 0, 0, 1) },
		{ Color(), "html_is_valid", { "#abc" }, true },
		{ Color(), "html_is_valid", { "#abcde" }, false },
		{ Color(), "from_string", { "not a colour", Color(0, 0, 1) }, Color(0, 0, 1) },
		{ Color(), "html", { "" }, Color(0, 0, 0, 1) },
		{ AABB(Vector3(), Vector3(1, 1, 1)), "intersects_segment", { Vector3(2, 2, 2), Vector3(3, 3, 3) }, Variant() },
		{ AABB(Vector3(), Vector3(1, 1, 1)), "intersects_segment", { Vector3(-1, 0.5, 0.5), Vector3(2, 0.5, 0.5) }, Vector3(0, 0.5, 0.5) },
		{ AABB(Vector3(), Vector3(2, 2, 2)), "intersects_ray", { Vector3(1, 1, 1), Vector3(1, 0, 0) }, Vector3(1, 1, 1) },
		{ AABB(Vector3(), Vector3(1, 1, 1)), "intersects_ray", { Vector3(2, 2, 2), Vector3(1, 0, 0) }, Variant() },
		{ AABB(Vector3(), Vector3(1, 2, 3)), "get_endpoint", { 5 }, Vector3(1, 0, 3) },
		{ AABB(Vector3(), Vector3(1, 3, 3)), "get_longest_axis_index", {}, 1 },
		{ Transform2D(0, Vector2(5, 0)), "rotated_local", { Math::PI }, Transform2D(Math::PI, Vector2(5, 0)) },
		{ Transform3D(), "looking_at", { Vector3(0, 0, -1) }, Transform3D() },
		{ Basis(), "from_scale", { Vector3(1, 2, 3) }, Basis(1, 0, 0, 0, 2, 0, 0, 0, 3) },
		{ Projection(), "get_projection_plane", { 6 }, Plane(0, 0, 0, 0) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(c.base, c.method, c.args), c.expected) << c.method << " on " << c.base.stringify().utf8().get_data();
	}
}

TEST_F(VariantCallMathTest, DefaultsAndStaticForms) {
	// The Euler order defaults to YXZ.
	const Quaternion q = Quaternion::from_euler(Vector3(0.3, 0.4, 0.5));
	EXPECT_EQ(call(q, "get_euler", {}), call(q, "get_euler", { 2 }));
	const Basis b = Basis::from_euler(Vector3(0.3, 0.4, 0.5));
	EXPECT_EQ(call(b, "get_euler", {}), call(b, "get_euler", { 2 }));
	EXPECT_EQ(call(Basis(), "from_euler", { Vector3(0.3, 0.4, 0.5) }), Variant(b));
	EXPECT_EQ(call(Projection(), "create_perspective", { 60, 1.5, 0.1, 100 }), Variant(Projection::create_perspective(60, 1.5, 0.1, 100)));

	// Rotation about the parent moves the origin, about itself it does not.
	const Transform2D moved = call(Transform2D(0, Vector2(5, 0)), "rotated", { Math::PI / 2 });
	EXPECT_TRUE(moved.get_origin().is_equal_approx(Vector2(0, 5)));

	// A pointer call of a static method needs no receiver.
	const double fovy = 60, aspect = 1.5, z_near = 0.1, z_far = 100;
	const uint8_t flip = 0;
	const void *args[] = { &fovy, &aspect, &z_near, &z_far, &flip };
	Projection raw;
	Variant::get_ptr_builtin_method(Variant::PROJECTION, "create_perspective")(nullptr, args, &raw, 5);
	EXPECT_EQ(raw, Projection::create_perspective(60, 1.5, 0.1, 100));

	// The validated call of a missed intersection leaves a nil result.
	const Variant from = Vector3(2, 2, 2), to = Vector3(3, 3, 3);
	const Variant *validated_args[] = { &from, &to };
	Variant box = AABB(Vector3(), Vector3(1, 1, 1));
	Variant ret = Vector3(9, 9, 9);
	Variant::get_validated_builtin_method(Variant::AABB, "intersects_segment")(&box, validated_args, 2, &ret);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
}

TEST_F(VariantCallMathTest, BadIndicesAreReported) {
	ErrorCapture capture;
	EXPECT_EQ(call(AABB(Vector3(), Vector3(1, 1, 1)), "get_endpoint", { 8 }), Variant(Vector3()));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(call(Color(), "html", { "#12345" }), Variant(Color(0, 0, 0, 1)));
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(VariantCallMathTest, HsvAgreesWithColorsys) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	const float colours[][3] = { { 1, 0, 0 }, { 0.2f, 0.4f, 0.6f }, { 0.9f, 0.9f, 0.1f }, { 0.5f, 0.25f, 0.75f }, { 0.3f, 0.3f, 0.3f } };
	std::ostringstream input;
	for (const auto &c : colours) {
		input << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
	}
	std::string output;
	ASSERT_TRUE(run_tool("python3 -c 'import sys, colorsys\nfor l in sys.stdin:\n  r, g, b = map(float, l.split())\n  h, s, v = colorsys.rgb_to_hsv(r, g, b)\n  print(h, s, v, *colorsys.hsv_to_rgb(h, s, v))'", input.str(), &output));
	std::istringstream lines(output);
	for (const auto &c : colours) {
		double h, s, v, r, g, b;
		ASSERT_TRUE(bool(lines >> h >> s >> v >> r >> g >> b));
		const Color colour(c[0], c[1], c[2]);
		EXPECT_NEAR(colour.get_h(), h, 1e-5) << c[0] << " " << c[1] << " " << c[2];
		EXPECT_NEAR(colour.get_s(), s, 1e-5);
		EXPECT_NEAR(colour.get_v(), v, 1e-5);
		const Color back = call(Color(), "from_hsv", { h, s, v });
		EXPECT_NEAR(back.r, r, 1e-5);
		EXPECT_NEAR(back.g, g, 1e-5);
		EXPECT_NEAR(back.b, b, 1e-5);
	}
}

} // namespace variant_call_math_test
