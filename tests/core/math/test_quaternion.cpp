#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/string/ustring.h"

#include "test_support.h"
#include "tests/core/math/math_test_support.h"

#include <gtest/gtest.h>

namespace test_local_quaternion {

const real_t PI_F = (real_t)Math::PI;

TEST(Quaternion, AxisAngleConstructor) {
	EXPECT_EQ(Quaternion(Vector3(0, 0, 0), 1.0f), Quaternion(0, 0, 0, 0));
	Quaternion q(Vector3(0, 2, 0), PI_F);
	EXPECT_EQ(q, Quaternion(0, 1, 0, Math::cos(PI_F / 2)));
}

TEST(Quaternion, ShortestArc) {
	EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(2, 0, 0)), Quaternion());
	Quaternion opposite(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(opposite.w, 0.0f);
	EXPECT_EQ(opposite.x, 0.0f);
	EXPECT_TRUE(near(Quaternion(opposite.xform(Vector3(1, 0, 0)).x, 0, 0, 0), Quaternion(-1, 0, 0, 0)));
	Quaternion quarter(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(near(quarter, Quaternion(0, 0, 0.70710677f, 0.70710677f), 1e-7f));
	// A zero input gives the identity.
	EXPECT_TRUE(near(Quaternion(Vector3(0, 0, 0), Vector3(0, 1, 0)), Quaternion(), 1e-7f));
}

TEST(Quaternion, EulerMatchesBasis) {
	const Vector3 angles[] = { Vector3(0, PI_F / 2, 0), Vector3(0.3f, -1.1f, 2.0f) };
	for (const Vector3 &e : angles) {
		Basis b = Basis::from_euler(e, EULER_ORDER_YXZ);
		Quaternion q = Quaternion::from_euler(e);
		EXPECT_TRUE(Basis(q).is_equal_approx(b));
		Vector3 back = q.get_euler();
		EXPECT_NEAR(back.x, e.x, 1e-5f);
		EXPECT_NEAR(back.y, e.y, 1e-5f);
		EXPECT_NEAR(back.z, e.z, 1e-5f);
	}
}

TEST(Quaternion, SlerpSignAndEnds) {
	Quaternion q = Quaternion(Vector3(1, 2, 3).normalized(), 0.8f);
	for (real_t w : { 0.0f, 0.25f, 0.5f, 1.0f }) {
		EXPECT_TRUE(near(q.slerp(-q, w), q));
		EXPECT_EQ(q.slerpni(-q, w), q);
	}
	Quaternion r = Quaternion(Vector3(0, 1, 0), 2.0f);
	EXPECT_TRUE(near(q.slerp(r, 0), q));
	EXPECT_TRUE(near(q.slerp(r, 1), r));
	// The midpoint of two rotations about one axis is the half angle.
	Quaternion a(Vector3(0, 0, 1), 0.2f), b(Vector3(0, 0, 1), 1.0f);
	EXPECT_TRUE(near(a.slerp(b, 0.5f), Quaternion(Vector3(0, 0, 1), 0.6f)));
	EXPECT_TRUE(near(a.slerpni(b, 0.5f), Quaternion(Vector3(0, 0, 1), 0.6f)));
}

TEST(Quaternion, AngleAxisLogExp) {
	EXPECT_EQ(Quaternion().get_angle(), 0.0f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1).get_angle(), 6.2831855f);
	EXPECT_EQ(Quaternion().get_axis(), Vector3(0, 0, 0));
	EXPECT_EQ(Quaternion(0, 0, 0, 5).exp(), Quaternion());
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	Quaternion q(Vector3(1, 0, 0), 1.2f);
	EXPECT_TRUE(near(q.log().exp(), q));
	EXPECT_NEAR(q.get_angle(), 1.2f, 1e-5f);
	EXPECT_EQ(q.angle_to(q), 0.0f);
	EXPECT_NEAR(q.angle_to(Quaternion()), 1.2f, 1e-4f);
}

TEST(Quaternion, NormalizedAndComparisons) {
	EXPECT_TRUE(Quaternion(0, 0, 0, 1.0004f).is_normalized());
	EXPECT_FALSE(Quaternion(0, 0, 0, 1.0006f).is_normalized());
	EXPECT_TRUE(near(Quaternion(0, 3, 0, 4).normalized(), Quaternion(0, 0.6f, 0, 0.8f)));
	Quaternion nan(NAN, 0, 0, 1);
	EXPECT_FALSE(nan == nan);
	EXPECT_TRUE(nan.is_same(nan));
	EXPECT_FALSE(nan.is_finite());
	EXPECT_TRUE(Quaternion(0, 0, 0, 1).is_equal_approx(Quaternion(0, 0, 0.000001f, 1)));
}

TEST(Quaternion, ProductAndRotation) {
	Quaternion quarter_z(0, 0, 0.70710677f, 0.70710677f);
	Vector3 v = quarter_z.xform(Vector3(1, 0, 0));
	EXPECT_NEAR(v.x, 0, 1e-6f);
	EXPECT_NEAR(v.y, 1, 1e-6f);
	EXPECT_NEAR(v.z, 0, 1e-6f);
	Vector3 back = quarter_z.xform_inv(v);
	EXPECT_NEAR(back.x, 1, 1e-6f);
	// q1 * q2 applies q2 first, as the matrix product does.
	Quaternion qx(Vector3(1, 0, 0), 0.5f), qy(Vector3(0, 1, 0), 0.9f);
	EXPECT_TRUE(Basis(qx * qy).is_equal_approx(Basis(qx) * Basis(qy)));
}

TEST(Quaternion, SphericalCubic) {
	Quaternion a(Vector3(0, 0, 1), 0.0f), b(Vector3(0, 0, 1), 1.0f);
	Quaternion pre(Vector3(0, 0, 1), -1.0f), post(Vector3(0, 0, 1), 2.0f);
	// Evenly spaced knots about one axis interpolate the angle linearly.
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(b, pre, post, 0.5f), Quaternion(Vector3(0, 0, 1), 0.5f)));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(b, pre, post, 0.0f), a));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(b, pre, post, 1.0f), b));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), Quaternion(Vector3(0, 0, 1), 0.5f)));
	// Negated knots are aligned first.
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(-b, -pre, -post, 0.5f), Quaternion(Vector3(0, 0, 1), 0.5f)));
}

TEST(Quaternion, TextForm) {
	EXPECT_EQ(String(Quaternion()), String("(0, 0, 0, 1)"));
	EXPECT_EQ(String(Quaternion(0.5f, -1, 0, 2)), String("(0.5, -1, 0, 2)"));
}

} // namespace test_local_quaternion
