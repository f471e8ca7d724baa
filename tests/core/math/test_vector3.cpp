#include "core/math/basis.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_local_vector3 {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult same(const Vector3 &p_a, const Vector3 &p_b) {
	if (p_a.is_same(p_b) && std::signbit(p_a.x) == std::signbit(p_b.x) && std::signbit(p_a.y) == std::signbit(p_b.y) && std::signbit(p_a.z) == std::signbit(p_b.z)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << p_a.x << ", " << p_a.y << ", " << p_a.z << ") vs (" << p_b.x << ", " << p_b.y << ", " << p_b.z << ")";
}

::testing::AssertionResult near(const Vector3 &p_a, const Vector3 &p_b, float p_tolerance = 1e-6f) {
	if (std::fabs(p_a.x - p_b.x) <= p_tolerance && std::fabs(p_a.y - p_b.y) <= p_tolerance && std::fabs(p_a.z - p_b.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << p_a.x << ", " << p_a.y << ", " << p_a.z << ") vs (" << p_b.x << ", " << p_b.y << ", " << p_b.z << ")";
}

::testing::AssertionResult same4(const Vector4 &p_a, const Vector4 &p_b) {
	if (p_a.is_same(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << p_a.x << ", " << p_a.y << ", " << p_a.z << ", " << p_a.w << ") vs (" << p_b.x << ", " << p_b.y << ", " << p_b.z << ", " << p_b.w << ")";
}

class Vector3Reports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

TEST(Vector3, NormalizationAndLength) {
	EXPECT_TRUE(same(Vector3(0, 0, 0).normalized(), Vector3(0, 0, 0)));
	EXPECT_TRUE(same(Vector3(NaN, 0, 0).normalized(), Vector3(0, 0, 0)));
	EXPECT_TRUE(same(Vector3(0, -INF, 0).normalized(), Vector3(0, 0, 0)));
	EXPECT_TRUE(near(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f)));
	EXPECT_TRUE(Vector3(0, 3, 4).normalized().is_normalized());
	EXPECT_FALSE(Vector3(0, 3, 4).is_normalized());
	EXPECT_TRUE(near(Vector3(0, 3, 4).limit_length(), Vector3(0, 0.6f, 0.8f)));
	EXPECT_TRUE(same(Vector3(0, 0.3f, 0.4f).limit_length(), Vector3(0, 0.3f, 0.4f)));
	EXPECT_TRUE(same(Vector3().limit_length(), Vector3()));
	EXPECT_TRUE(same(Vector3(1, 1, 1).direction_to(Vector3(1, 1, 1)), Vector3()));
	EXPECT_TRUE(same(Vector3(1, 1, 1).direction_to(Vector3(1, 1, 3)), Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 2).length(), 3);
	EXPECT_FLOAT_EQ(Vector3(1, 2, 2).distance_to(Vector3(1, 2, 5)), 3);
	EXPECT_FLOAT_EQ(Vector3(1, 2, 2).distance_squared_to(Vector3(1, 2, 5)), 9);
}

TEST(Vector3, MoveTowardArrives) {
	EXPECT_TRUE(same(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 4), Vector3(0, 4, 0)));
	EXPECT_TRUE(same(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 10), Vector3(0, 10, 0)));
	EXPECT_TRUE(same(Vector3(0, 9.999995f, 0).move_toward(Vector3(0, 10, 0), 0), Vector3(0, 10, 0)));
}

TEST(Vector3, AnglesAndProducts) {
	EXPECT_TRUE(same(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3)));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, 5, 6)), 32);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), Math::PI / 2, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -Math::PI / 2, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(-1, 0, 0)), Math::PI, 1e-6);
	EXPECT_TRUE(same(Vector3(0, 0, 0).inverse(), Vector3(INF, INF, INF)));
	EXPECT_TRUE(same(Vector3(2, 4, -8).inverse(), Vector3(0.5f, 0.25f, -0.125f)));
	EXPECT_TRUE(same(Vector3(1, -1, 2).reflect(Vector3(0, 1, 0)), Vector3(-1, -1, -2)));
	EXPECT_TRUE(same(Vector3(1, -1, 2).bounce(Vector3(0, 1, 0)), Vector3(1, 1, 2)));
	EXPECT_TRUE(same(Vector3(1, -1, 2).slide(Vector3(0, 1, 0)), Vector3(1, 0, 2)));
	EXPECT_TRUE(same(Vector3(2, 3, 4).project(Vector3(0, 0, 2)), Vector3(0, 0, 4)));
}

TEST(Vector3, ComponentOperations) {
	EXPECT_EQ(Vector3(1, 1, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3(1, 1, 1).max_axis_index(), Vector3::AXIS_X);
	EXPECT_EQ(Vector3(3, 1, 2).min_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3(3, 1, 5).max_axis_index(), Vector3::AXIS_Z);
	EXPECT_TRUE(same(Vector3(-3, 4, -1).posmod(3), Vector3(0, 1, 2)));
	EXPECT_TRUE(same(Vector3(1, -1, 5).posmodv(Vector3(-3, 3, 5)), Vector3(-2, 2, 0)));
	EXPECT_TRUE(same(Vector3(7.5f, -7.5f, 3).snappedf(5), Vector3(10, -5, 5)));
	EXPECT_TRUE(same(Vector3(7.5f, -7.5f, 3).snapped(Vector3(5, 0, 2)), Vector3(10, -7.5f, 4)));
	Vector3 s(1.2f, 2.6f, -0.4f);
	s.snapf(1);
	EXPECT_TRUE(same(s, Vector3(1, 3, 0))); // floor(0.1) * 1 is +0
	EXPECT_TRUE(same(Vector3(2.5f, -2.5f, -0.0f).round(), Vector3(3, -3, -0.0f)));
	EXPECT_TRUE(same(Vector3(-0.0f, -1, 2).abs(), Vector3(0, 1, 2)));
	EXPECT_TRUE(same(Vector3(NaN, -2, 3).sign(), Vector3(0, -1, 1)));
	EXPECT_TRUE(same(Vector3(5, -5, 0.5f).clamp(Vector3(0, 0, 0), Vector3(1, 1, 1)), Vector3(1, 0, 0.5f)));
	EXPECT_TRUE(same(Vector3(5, -5, 0.5f).clampf(0, 1), Vector3(1, 0, 0.5f)));
	EXPECT_TRUE(same(Vector3(1, 5, 3).min(Vector3(2, 3, 3)), Vector3(1, 3, 3)));
	EXPECT_TRUE(same(Vector3(1, 5, 3).maxf(2), Vector3(2, 5, 3)));
	EXPECT_TRUE(same(Vector3(0, 0, 0).lerp(Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3)));
	EXPECT_TRUE(same(Vector3(1, 0, 0).cubic_interpolate(Vector3(2, 0, 0), Vector3(0, 0, 0), Vector3(3, 0, 0), 0.5f), Vector3(1.5f, 0, 0)));
	EXPECT_TRUE(same(Vector3(0, 0, 0).bezier_interpolate(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(1, 1, 1), 0.5f), Vector3(0.5f, 0.5f, 0.5f)));
}

TEST(Vector3, OctahedralRoundTrip) {
	EXPECT_TRUE(Vector3(0, 0, -1).octahedron_encode().is_equal_approx(Vector2(1, 1)));
	const Vector3 normals[] = {
		Vector3(0, 0, 1),
		Vector3(0, 0, -1),
		Vector3(1, 0, 0),
		Vector3(-1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, -1, 0),
		Vector3(1, 2, 3).normalized(),
		Vector3(-1, 2, -3).normalized(),
		Vector3(1, -2, -3).normalized(),
		Vector3(-0.3f, -0.2f, -0.9f).normalized(),
		Vector3(0.001f, 0, -1).normalized(),
	};
	for (const Vector3 &n : normals) {
		const Vector2 uv = n.octahedron_encode();
		EXPECT_GE(uv.x, 0.0f);
		EXPECT_LE(uv.x, 1.0f);
		EXPECT_GE(uv.y, 0.0f);
		EXPECT_LE(uv.y, 1.0f);
		EXPECT_TRUE(near(Vector3::octahedron_decode(uv), n, 2e-6f)) << n.x << " " << n.y << " " << n.z;

		for (real_t sign : { 1.0f, -1.0f }) {
			const Vector2 suv = n.octahedron_encode_signed(sign);
			real_t out_sign = 0;
			const Vector3 decoded = Vector3::octahedron_decode_signed(suv, &out_sign);
			EXPECT_EQ(out_sign, sign);
			// The lower bound on y costs a little precision near the seam.
			EXPECT_TRUE(near(decoded, n, 1e-3f)) << n.x << " " << n.y << " " << n.z;
		}
	}
	// Decoding a point outside the octahedron's square still gives a unit
	// vector; a non-finite one gives zero.
	EXPECT_TRUE(Vector3::octahedron_decode(Vector2(2, -1)).is_normalized());
	EXPECT_TRUE(same(Vector3::octahedron_decode(Vector2(NaN, 0)), Vector3()));
}

TEST_F(Vector3Reports, AnyPerpendicular) {
	const Vector3 inputs[] = { Vector3(1, 0, 0), Vector3(0, 0, 5), Vector3(1, 2, 3), Vector3(-4, 0.5f, 0.1f) };
	for (const Vector3 &v : inputs) {
		const Vector3 p = v.get_any_perpendicular();
		EXPECT_TRUE(p.is_normalized());
		EXPECT_NEAR(p.dot(v), 0.0f, 1e-5f);
	}
	EXPECT_TRUE(capture.empty());

	EXPECT_TRUE(same(Vector3(0, 0.000001f, 0).get_any_perpendicular(), Vector3(0, 0, 0)));
	ASSERT_EQ(capture.count(), 1u);
	const ErrorCapture::Report &r = capture.reports()[0];
	EXPECT_EQ(r.error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(r.message, "The Vector3 must not be zero.");
	EXPECT_EQ(r.function, "get_any_perpendicular");
	EXPECT_NE(r.file.find("core/math/vector3"), std::string::npos);
}

TEST(Vector3, ComparisonHashAndOperators) {
	EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 2, 4));
	EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(1, 2, 3) < Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3(1, 3, 0) > Vector3(1, 2, 9));
	EXPECT_TRUE(Vector3(1, 2, 3) >= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(NaN, 0, 0) == Vector3(NaN, 0, 0));
	EXPECT_TRUE(Vector3(NaN, 0, -0.0f).is_same(Vector3(NaN, 0, 0)));
	EXPECT_EQ(Vector3(NaN, -0.0f, 1).hash(), Vector3(-NaN, 0, 1).hash());
	EXPECT_NE(Vector3(1, 2, 3).hash(), Vector3(3, 2, 1).hash());
	EXPECT_TRUE(Vector3(1e6f, 1, 0).is_equal_approx(Vector3(1e6f + 5, 1, 0)));
	EXPECT_FALSE(Vector3(0, 0, 0).is_equal_approx(Vector3(0, 0, 0.00001f)));
	EXPECT_TRUE(Vector3(0, 0, 0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector3(0, NaN, 0).is_finite());

	Vector3 v(1, 2, 3);
	Vector3 &ref = (v *= 2);
	EXPECT_EQ(&ref, &v);
	EXPECT_TRUE(same(v, Vector3(2, 4, 6)));
	EXPECT_TRUE(same(v / 2, Vector3(1, 2, 3)));
	EXPECT_TRUE(same(2 * Vector3(1, 2, 3), Vector3(2, 4, 6)));
	EXPECT_TRUE(same(Vector3(1, 2, 3) / Vector3(1, 2, 3), Vector3(1, 1, 1)));
	EXPECT_TRUE(same(-Vector3(1, 0, 0), Vector3(-1, -0.0f, -0.0f)));
	EXPECT_FLOAT_EQ(v[2], 6);
}

TEST(Vector3i, ArithmeticAndMethods) {
	EXPECT_EQ(Vector3i(Vector3(2.9f, -2.9f, 0.5f)), Vector3i(2, -2, 0));
	EXPECT_EQ(Vector3i(7, -7, 0) % Vector3i(2, 2, 1), Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(-2, 5, 9).snappedi(4), Vector3i(0, 4, 8));
	EXPECT_EQ(Vector3i(-2, 5, 9).snapped(Vector3i(4, 0, 2)), Vector3i(0, 5, 10));
	EXPECT_EQ(Vector3i(1, 1, 1).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_EQ(Vector3i(1, 1, 1).max_axis_index(), Vector3i::AXIS_X);
	EXPECT_EQ(Vector3i(INT32_MIN, 1, -1).abs(), Vector3i(INT32_MIN, 1, 1));
	EXPECT_EQ(Vector3i(1, 2, 2).length_squared(), 9);
	EXPECT_DOUBLE_EQ(Vector3i(1, 2, 2).length(), 3.0);
	EXPECT_EQ(Vector3i(INT32_MIN, INT32_MIN, INT32_MIN).length_squared(), int64_t(uint64_t(3) << 62));
	EXPECT_EQ(Vector3i(0, 0, 0).distance_squared_to(Vector3i(1, 2, 2)), 9);
	EXPECT_DOUBLE_EQ(Vector3i(0, 0, 0).distance_to(Vector3i(1, 2, 2)), 3.0);
	EXPECT_EQ(Vector3i(-5, 5, 1).clampi(0, 3), Vector3i(0, 3, 1));
	EXPECT_EQ(Vector3i(-5, 5, 1).clamp(Vector3i(0, 0, 0), Vector3i(3, 3, 3)), Vector3i(0, 3, 1));
	EXPECT_EQ(Vector3i(-5, 5, 0).sign(), Vector3i(-1, 1, 0));
	EXPECT_EQ(Vector3i(1, 5, 3).mini(2), Vector3i(1, 2, 2));
	EXPECT_EQ(Vector3i(1, 5, 3).max(Vector3i(2, 3, 3)), Vector3i(2, 5, 3));
	EXPECT_TRUE(Vector3i(1, 2, 3) < Vector3i(1, 2, 4));
	EXPECT_TRUE(Vector3i(1, 2, 3) <= Vector3i(1, 2, 3));
	EXPECT_EQ(Vector3i(INT32_MIN, 4, 0) / -1, Vector3i(INT32_MIN, -4, 0));
	EXPECT_EQ(Vector3i(INT32_MAX, 0, 0) + Vector3i(1, 0, 0), Vector3i(INT32_MIN, 0, 0));
	EXPECT_TRUE(same(Vector3i(1, 2, 4) * 0.5f, Vector3(0.5f, 1, 2)));
	EXPECT_TRUE(same(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3)));
	EXPECT_EQ(2 * Vector3i(1, 2, 3), Vector3i(2, 4, 6));
	EXPECT_NE(Vector3i(1, 2, 3).hash(), Vector3i(3, 2, 1).hash());
}

TEST(Vector4, Methods) {
	EXPECT_EQ(Vector4(2, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
	EXPECT_EQ(Vector4(2, 2, 1, 2).max_axis_index(), Vector4::AXIS_X);
	EXPECT_EQ(Vector4(1, 3, 2, 3).max_axis_index(), Vector4::AXIS_Y);
	EXPECT_TRUE(Vector4(1, 2, 3, 4) > Vector4(1, 2, 3, 3));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) >= Vector4(1, 2, 3, 4));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 4, 0));
	EXPECT_FALSE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 4));
	EXPECT_TRUE(same4(Vector4(0, 0, 3, 4).normalized(), Vector4(0, 0, 0.6f, 0.8f)));
	EXPECT_TRUE(same4(Vector4(NaN, 0, 3, 4).normalized(), Vector4()));
	EXPECT_TRUE(Vector4(0, 0, 3, 4).normalized().is_normalized());
	EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).length(), 2);
	EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).distance_squared_to(Vector4()), 4);
	EXPECT_FLOAT_EQ(Vector4(1, 2, 3, 4).dot(Vector4(1, 1, 1, 1)), 10);
	EXPECT_TRUE(same4(Vector4(1, 1, 1, 1).direction_to(Vector4(1, 1, 1, 3)), Vector4(0, 0, 0, 1)));
	EXPECT_TRUE(same4(Vector4(0, 2, 4, -8).inverse(), Vector4(INF, 0.5f, 0.25f, -0.125f)));
	EXPECT_TRUE(same4(Vector4(-1, 1, -3, 5).posmod(3), Vector4(2, 1, 0, 2)));
	EXPECT_TRUE(same4(Vector4(7.5f, -7.5f, 1, 2).snappedf(5), Vector4(10, -5, 0, 0)));
	EXPECT_TRUE(same4(Vector4(7.5f, -7.5f, 1, 2).snapped(Vector4(5, 5, 0, 4)), Vector4(10, -5, 1, 4)));
	EXPECT_TRUE(same4(Vector4(5, -5, 0.5f, NaN).clampf(0, 1), Vector4(1, 0, 0.5f, NaN)));
	EXPECT_TRUE(same4(Vector4(2.5f, -2.5f, 0.2f, -0.7f).round(), Vector4(3, -3, 0, -1)));
	EXPECT_TRUE(same4(Vector4(0, 0, 0, 0).lerp(Vector4(2, 4, 6, 8), 0.5f), Vector4(1, 2, 3, 4)));
	EXPECT_TRUE(Vector4(1e6f, 0, 0, 0).is_equal_approx(Vector4(1e6f + 5, 0, 0, 0)));
	EXPECT_FALSE(Vector4(INF, 0, 0, 0).is_finite());
	EXPECT_TRUE(Vector4(0, 0, 0, -0.000009f).is_zero_approx());
	EXPECT_EQ(Vector4(-0.0f, NaN, 1, 2).hash(), Vector4(0, NaN, 1, 2).hash());
}

TEST(Vector4i, Methods) {
	EXPECT_EQ(Vector4i(Vector4(2.9f, -2.9f, 0.5f, NaN)), Vector4i(2, -2, 0, 0));
	EXPECT_EQ(Vector4i(Vector4(1.5f, 2.5f, -3.5f, 1e10f)), Vector4i(1, 2, -3, INT32_MAX));
	Vector4i converted = Vector4(1.9f, 0, 0, 0);
	EXPECT_EQ(converted, Vector4i(1, 0, 0, 0));
	EXPECT_EQ(Vector4i(2, 1, 1, 1).min_axis_index(), Vector4i::AXIS_W);
	EXPECT_EQ(Vector4i(2, 2, 1, 2).max_axis_index(), Vector4i::AXIS_X);
	EXPECT_EQ(Vector4i(1, 2, 2, 4).length_squared(), 25);
	EXPECT_DOUBLE_EQ(Vector4i(1, 2, 2, 4).length(), 5.0);
	EXPECT_EQ(Vector4i(-2, 5, 9, 2).snappedi(4), Vector4i(0, 4, 8, 4));
	EXPECT_EQ(Vector4i(7, -7, 0, 9) % Vector4i(2, 2, 1, 4), Vector4i(1, -1, 0, 1));
	EXPECT_EQ(Vector4i(7, -7, 0, 9) / 2, Vector4i(3, -3, 0, 4));
	EXPECT_EQ(Vector4i(INT32_MIN, 1, -1, 0).abs(), Vector4i(INT32_MIN, 1, 1, 0));
	EXPECT_EQ(Vector4i(-5, 5, 1, 9).clampi(0, 3), Vector4i(0, 3, 1, 3));
	EXPECT_TRUE(Vector4i(1, 2, 3, 4) > Vector4i(1, 2, 3, 3));
	EXPECT_TRUE(same4(Vector4(Vector4i(1, -2, 3, 0)), Vector4(1, -2, 3, 0)));
	EXPECT_TRUE(same4(Vector4i(1, 2, 3, 4) / 2.0f, Vector4(0.5f, 1, 1.5f, 2)));
	EXPECT_EQ(Vector4i(0, 0, 0, 0).distance_squared_to(Vector4i(1, 2, 2, 4)), 25);
	EXPECT_NE(Vector4i(1, 2, 3, 4).hash(), Vector4i(4, 3, 2, 1).hash());
}

} // namespace test_local_vector3

namespace test_local_vector3_rotation {

TEST(Vector3Rotation, RotatedSlerpOuter) {
	Vector3 r = Vector3(1, 0, 0).rotated(Vector3(0, 1, 0), (real_t)Math::PI / 2);
	EXPECT_NEAR(r.x, 0, 1e-6f);
	EXPECT_NEAR(r.y, 0, 1e-6f);
	EXPECT_NEAR(r.z, -1, 1e-6f);
	Vector3 v(1, 0, 0);
	v.rotate(Vector3(0, 0, 1), (real_t)Math::PI);
	EXPECT_NEAR(v.x, -1, 1e-6f);

	// Opposite vectors fall back to linear interpolation.
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0));
	// Zero length too.
	EXPECT_EQ(Vector3(0, 0, 0).slerp(Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0));
	Vector3 s = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
	EXPECT_NEAR(s.length(), 1.5f, 1e-6f);
	EXPECT_NEAR(s.x, s.y, 1e-6f);
	EXPECT_EQ(s.z, 0.0f);

	Basis o = Vector3(1, 2, 3).outer(Vector3(1, 0, 0));
	EXPECT_EQ(o.get_column(0), Vector3(1, 2, 3));
	EXPECT_EQ(o.get_column(1), Vector3(0, 0, 0));
	EXPECT_EQ(o.get_column(2), Vector3(0, 0, 0));
}

} // namespace test_local_vector3_rotation
