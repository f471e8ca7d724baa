#include "core/math/vector2.h"
#include "core/math/vector2i.h"

#include "tests/core/math/math_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_local_vector2 {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult same(const Vector2 &p_a, const Vector2 &p_b) {
	if (p_a.is_same(p_b) && std::signbit(p_a.x) == std::signbit(p_b.x) && std::signbit(p_a.y) == std::signbit(p_b.y)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << p_a.x << ", " << p_a.y << ") vs (" << p_b.x << ", " << p_b.y << ")";
}

// The tolerance of this file's approximate comparisons.
::testing::AssertionResult near(const Vector2 &p_a, const Vector2 &p_b, double p_tolerance = 1e-6) {
	return ::near<Vector2>(p_a, p_b, p_tolerance);
}

TEST(Vector2, Normalization) {
	EXPECT_TRUE(same(Vector2(0, 0).normalized(), Vector2(0, 0)));
	EXPECT_TRUE(same(Vector2(INF, 0).normalized(), Vector2(0, 0)));
	EXPECT_TRUE(same(Vector2(NaN, 1).normalized(), Vector2(0, 0)));
	EXPECT_TRUE(near(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f)));
	// Squares that underflow to zero count as a zero vector.
	EXPECT_TRUE(same(Vector2(1e-30f, 0).normalized(), Vector2(0, 0)));
	EXPECT_TRUE(Vector2(3, 4).normalized().is_normalized());
	EXPECT_TRUE(Vector2(1.0004f, 0).is_normalized());
	EXPECT_FALSE(Vector2(1.01f, 0).is_normalized());
	EXPECT_TRUE(same(Vector2(2, 2).direction_to(Vector2(2, 5)), Vector2(0, 1)));
	EXPECT_TRUE(same(Vector2(2, 2).direction_to(Vector2(2, 2)), Vector2(0, 0)));
}

TEST(Vector2, LimitLength) {
	EXPECT_TRUE(near(Vector2(3, 4).limit_length(), Vector2(0.6f, 0.8f)));
	EXPECT_TRUE(near(Vector2(3, 4).limit_length(2.5f), Vector2(1.5f, 2.0f)));
	EXPECT_TRUE(same(Vector2(0.3f, 0.4f).limit_length(1), Vector2(0.3f, 0.4f)));
	EXPECT_TRUE(same(Vector2(0, 0).limit_length(1), Vector2(0, 0)));
	EXPECT_TRUE(same(Vector2(3, 4).limit_length(NaN), Vector2(3, 4)));
}

TEST(Vector2, MoveToward) {
	EXPECT_TRUE(same(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0)));
	// Arrives exactly when the step reaches the target.
	EXPECT_TRUE(same(Vector2(0, 0).move_toward(Vector2(10, 0), 10), Vector2(10, 0)));
	EXPECT_TRUE(same(Vector2(0, 0).move_toward(Vector2(10, 0), 100), Vector2(10, 0)));
	// Closer than APPROX_EPSILON: the target, even with a zero step.
	EXPECT_TRUE(same(Vector2(9.999995f, 0).move_toward(Vector2(10, 0), 0), Vector2(10, 0)));
	// A negative step moves away.
	EXPECT_TRUE(same(Vector2(0, 0).move_toward(Vector2(10, 0), -2), Vector2(-2, 0)));
}

TEST(Vector2, Slerp) {
	const Vector2 r = Vector2(1, 0).slerp(Vector2(0, 2), 0.5f);
	EXPECT_NEAR(r.length(), 1.5f, 1e-6f);
	EXPECT_NEAR(r.angle(), Math::PI / 4, 1e-6);
	// A zero-length end falls back to lerp.
	EXPECT_TRUE(same(Vector2(0, 0).slerp(Vector2(2, 2), 0.5f), Vector2(1, 1)));
	EXPECT_TRUE(same(Vector2(2, 2).slerp(Vector2(0, 0), 0.25f), Vector2(1.5f, 1.5f)));
}

TEST(Vector2, ComponentOperations) {
	EXPECT_TRUE(same(Vector2(-1, 1).posmod(3), Vector2(2, 1)));
	EXPECT_TRUE(same(Vector2(1, -1).posmod(-3), Vector2(-2, -1)));
	EXPECT_TRUE(same(Vector2(-3, 0).posmod(3), Vector2(0, 0))); // both +0
	EXPECT_TRUE(same(Vector2(-3, 5).posmodv(Vector2(3, 4)), Vector2(0, 1)));
	EXPECT_TRUE(same(Vector2(7.5f, -7.5f).snappedf(5), Vector2(10, -5)));
	EXPECT_TRUE(same(Vector2(7.3f, 1).snapped(Vector2(0, 0)), Vector2(7.3f, 1)));
	EXPECT_TRUE(same(Vector2(2.5f, -2.5f).round(), Vector2(3, -3)));
	EXPECT_TRUE(same(Vector2(2.5f, -2.5f).floor(), Vector2(2, -3)));
	EXPECT_TRUE(same(Vector2(2.5f, -2.5f).ceil(), Vector2(3, -2)));
	EXPECT_TRUE(same(Vector2(-0.0f, 0).abs(), Vector2(0, 0)));
	EXPECT_TRUE(same(Vector2(NaN, -2).sign(), Vector2(0, -1)));
	EXPECT_TRUE(same(Vector2(1, 1).orthogonal(), Vector2(1, -1)));

	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);

	// The lower bound is tested first: reversed bounds give min below min and
	// max elsewhere.
	EXPECT_TRUE(same(Vector2(5, -5).clamp(Vector2(0, 0), Vector2(1, 1)), Vector2(1, 0)));
	EXPECT_TRUE(same(Vector2(5, -5).clampf(1, 0), Vector2(0, 1)));
	EXPECT_TRUE(same(Vector2(1, 5).min(Vector2(2, 3)), Vector2(1, 3)));
	EXPECT_TRUE(same(Vector2(1, 5).maxf(2), Vector2(2, 5)));
	EXPECT_TRUE(same(Vector2(1, 5).minf(2), Vector2(1, 2)));
	EXPECT_TRUE(same(Vector2(1, 5).max(Vector2(2, 3)), Vector2(2, 5)));
}

TEST(Vector2, GeometryFormulas) {
	EXPECT_FLOAT_EQ(Vector2(1, 2).dot(Vector2(3, 4)), 11);
	EXPECT_FLOAT_EQ(Vector2(1, 2).cross(Vector2(3, 4)), -2);
	EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_to(Vector2(4, 5)), 5);
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, 1)), Math::PI / 2, 1e-6);
	EXPECT_NEAR(Vector2(0, 1).angle_to(Vector2(1, 0)), -Math::PI / 2, 1e-6);
	EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(1, 3)), Math::PI / 2, 1e-6);
	EXPECT_TRUE(near(Vector2::from_angle(float(Math::PI / 2)), Vector2(0, 1)));
	EXPECT_TRUE(near(Vector2(1, 0).rotated(float(Math::PI / 2)), Vector2(0, 1)));
	EXPECT_TRUE(same(Vector2(2, 3).project(Vector2(0, 5)), Vector2(0, 3)));
	EXPECT_TRUE(Math::is_nan(Vector2(2, 3).project(Vector2(0, 0)).x));
	EXPECT_TRUE(same(Vector2(1, -1).slide(Vector2(0, 1)), Vector2(1, 0)));
	EXPECT_TRUE(same(Vector2(1, -1).reflect(Vector2(0, 1)), Vector2(-1, -1)));
	EXPECT_TRUE(same(Vector2(1, -1).bounce(Vector2(0, 1)), Vector2(1, 1)));
	EXPECT_FLOAT_EQ(Vector2(4, 2).aspect(), 2);
	EXPECT_TRUE(same(Vector2(0, 0).lerp(Vector2(2, 4), 1.5f), Vector2(3, 6)));
	EXPECT_TRUE(same(Vector2(0, 0).bezier_interpolate(Vector2(0, 0), Vector2(1, 1), Vector2(1, 1), 0.5f), Vector2(0.5f, 0.5f)));
	EXPECT_TRUE(same(Vector2(1, 0).cubic_interpolate(Vector2(2, 0), Vector2(0, 0), Vector2(3, 0), 0.5f), Vector2(1.5f, 0)));
	EXPECT_TRUE(same(Vector2(1, 0).cubic_interpolate_in_time(Vector2(2, 0), Vector2(0, 0), Vector2(3, 0), 0.5f, 0, 0, 0), Vector2(1.5f, 0)));
	EXPECT_TRUE(same(Vector2(0, 0).bezier_derivative(Vector2(0, 0), Vector2(1, 1), Vector2(1, 1), 0), Vector2(0, 0)));
}

TEST(Vector2, ComparisonAndIdentity) {
	EXPECT_TRUE(Vector2(1, 2) < Vector2(1, 3));
	EXPECT_TRUE(Vector2(1, 2) <= Vector2(1, 2));
	EXPECT_FALSE(Vector2(1, 2) < Vector2(1, 2));
	EXPECT_TRUE(Vector2(1, 5) < Vector2(2, 0)); // x decides
	EXPECT_TRUE(Vector2(2, 0) > Vector2(1, 5));
	EXPECT_TRUE(Vector2(1, 2) >= Vector2(1, 2));
	// A NaN in x makes x decide.
	EXPECT_FALSE(Vector2(NaN, 0) < Vector2(NaN, 1));

	EXPECT_FALSE(Vector2(NaN, 0) == Vector2(NaN, 0));
	EXPECT_TRUE(Vector2(NaN, 0) != Vector2(NaN, 0));
	EXPECT_TRUE(Vector2(NaN, 0).is_same(Vector2(NaN, 0)));
	EXPECT_TRUE(Vector2(-0.0f, 0).is_same(Vector2(0, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_same(Vector2(0, 0)));

	EXPECT_TRUE(Vector2(1e6f, 0).is_equal_approx(Vector2(1e6f + 5, 0)));
	EXPECT_FALSE(Vector2(0, 0).is_equal_approx(Vector2(0.00001f, 0)));
	EXPECT_TRUE(Vector2(INF, 0).is_equal_approx(Vector2(INF, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_equal_approx(Vector2(NaN, 0)));
	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector2(3.4028235e38f, INF).is_finite());
	EXPECT_TRUE(Vector2(3.4028235e38f, 0).is_finite());
}

TEST(Vector2, Hash) {
	// Both zeros hash alike, and every NaN; hashes follow identity.
	EXPECT_EQ(Vector2(-0.0f, 1).hash(), Vector2(0, 1).hash());
	const float other_nan = -std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Vector2(NaN, NaN).hash(), Vector2(other_nan, std::numeric_limits<float>::signaling_NaN()).hash());
	EXPECT_NE(Vector2(1, 2).hash(), Vector2(2, 1).hash());
	uint32_t h = hash_murmur3_one_float(1.0f, HASH_MURMUR3_SEED);
	h = hash_murmur3_one_float(2.0f, h);
	EXPECT_EQ(Vector2(1, 2).hash(), hash_fmix32(h));
	EXPECT_EQ(Vector2i(3, -4).hash(), hash_fmix32(hash_murmur3_one_32(uint32_t(-4), hash_murmur3_one_32(3, HASH_MURMUR3_SEED))));
}

TEST(Vector2, Operators) {
	EXPECT_TRUE(same(Vector2(1, 2) + Vector2(3, 4), Vector2(4, 6)));
	EXPECT_TRUE(same(Vector2(1, 2) - Vector2(3, 4), Vector2(-2, -2)));
	EXPECT_TRUE(same(Vector2(1, 2) * Vector2(3, 4), Vector2(3, 8)));
	EXPECT_TRUE(same(Vector2(1, 2) / Vector2(4, 4), Vector2(0.25f, 0.5f)));
	EXPECT_TRUE(same(Vector2(1, 2) * 2, Vector2(2, 4)));
	EXPECT_TRUE(same(2 * Vector2(1, 2), Vector2(2, 4)));
	EXPECT_TRUE(same(2.0 * Vector2(1, 2), Vector2(2, 4)));
	EXPECT_TRUE(same(Vector2(1, 2) / 2, Vector2(0.5f, 1)));
	EXPECT_TRUE(same(-Vector2(1, 0), Vector2(-1, -0.0f)));
	EXPECT_TRUE(same(+Vector2(1, 2), Vector2(1, 2)));
	const Vector2 inf = Vector2(1, -1) / 0.0f;
	EXPECT_TRUE(same(inf, Vector2(INF, -INF)));
	Vector2 v(1, 2);
	v += Vector2(1, 1);
	v *= 2;
	v -= Vector2(1, 1);
	v /= 2;
	EXPECT_TRUE(same(v, Vector2(1.5f, 2.5f)));
	EXPECT_FLOAT_EQ(v[0], 1.5f);
	EXPECT_FLOAT_EQ(v[1], 2.5f);
}

TEST(Vector2, Conversions) {
	EXPECT_EQ(Vector2i(Vector2(-2.7f, 2.7f)), Vector2i(-2, 2));
	// NaN and out-of-range components saturate (NaN gives 0).
	EXPECT_EQ(Vector2i(Vector2(NaN, 1e20f)), Vector2i(0, INT32_MAX));
	EXPECT_EQ(Vector2i(Vector2(-INF, 0)), Vector2i(INT32_MIN, 0));
	EXPECT_TRUE(same(Vector2(Vector2i(16777217, -3)), Vector2(16777216.0f, -3)));
}

TEST(Vector2i, Arithmetic) {
	EXPECT_EQ(Vector2i(7, -7) % Vector2i(2, 2), Vector2i(1, -1));
	EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
	EXPECT_EQ(Vector2i(7, -7) % 3, Vector2i(1, -1));
	EXPECT_EQ(Vector2i(7, -7) / Vector2i(-2, 2), Vector2i(-3, -3));
	EXPECT_EQ(Vector2i(1, 2) * Vector2i(3, 4), Vector2i(3, 8));
	EXPECT_EQ(3 * Vector2i(1, 2), Vector2i(3, 6));
	EXPECT_EQ(Vector2i(1, 2) + Vector2i(3, 4), Vector2i(4, 6));
	EXPECT_EQ(Vector2i(1, 2) - Vector2i(3, 4), Vector2i(-2, -2));
	EXPECT_EQ(-Vector2i(1, -2), Vector2i(-1, 2));
	// With a float: the float vector.
	EXPECT_TRUE(same(Vector2i(1, 3) * 0.5f, Vector2(0.5f, 1.5f)));
	EXPECT_TRUE(same(Vector2i(1, 3) / 2.0f, Vector2(0.5f, 1.5f)));
	EXPECT_TRUE(same(0.5f * Vector2i(1, 3), Vector2(0.5f, 1.5f)));

	// Wrapping, and the one quotient that does not fit.
	EXPECT_EQ(Vector2i(INT32_MAX, INT32_MIN) + Vector2i(1, -1), Vector2i(INT32_MIN, INT32_MAX));
	EXPECT_EQ(Vector2i(INT32_MAX, 2) * 2, Vector2i(-2, 4));
	EXPECT_EQ(-Vector2i(INT32_MIN, 0), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(Vector2i(INT32_MIN, 5) / -1, Vector2i(INT32_MIN, -5));
	EXPECT_EQ(Vector2i(INT32_MIN, 5) % -1, Vector2i(0, 0));
}

TEST(Vector2i, Methods) {
	EXPECT_EQ(Vector2i(-2147483647 - 1, 0).abs(), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(Vector2i(46341, 46341).length_squared(), int64_t(2) * 46341 * 46341);
	EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_DOUBLE_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	EXPECT_FLOAT_EQ(Vector2i(1, 3).aspect(), 1.0f / 3.0f);
	EXPECT_EQ(Vector2i(1, 1).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(1, 1).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(-5, 0).sign(), Vector2i(-1, 0));
	EXPECT_EQ(Vector2i(-5, 5).clamp(Vector2i(0, 0), Vector2i(3, 3)), Vector2i(0, 3));
	EXPECT_EQ(Vector2i(-5, 5).clampi(0, 3), Vector2i(0, 3));
	EXPECT_EQ(Vector2i(7, -7).snappedi(5), Vector2i(5, -5));
	EXPECT_EQ(Vector2i(8, -8).snapped(Vector2i(5, 0)), Vector2i(10, -8));
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(2, 3)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).mini(2), Vector2i(1, 2));
	EXPECT_EQ(Vector2i(1, 5).max(Vector2i(2, 3)), Vector2i(2, 5));
	EXPECT_EQ(Vector2i(1, 5).maxi(2), Vector2i(2, 5));
	EXPECT_TRUE(Vector2i(1, 2) < Vector2i(1, 3));
	EXPECT_TRUE(Vector2i(1, 5) < Vector2i(2, 0));
	EXPECT_TRUE(Vector2i(1, 2) >= Vector2i(1, 2));
	// The distance of far-apart points: the difference wraps first.
	EXPECT_EQ(Vector2i(INT32_MIN, 0).distance_squared_to(Vector2i(INT32_MAX, 0)), 1);
}

} // namespace test_local_vector2
