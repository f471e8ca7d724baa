#include "core/math/basis.h"
#include "core/string/ustring.h"
#include "test_support.h"
#include "tests/core/math/math_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_local_basis {

const real_t PI_F = (real_t)Math::PI;

TEST(Basis, EulerRoundTripAllOrders) {
	// The middle rotation of each order stays inside (-pi/2, pi/2), the
	// outer two inside (-pi, pi].
	const int middle[6] = { 1, 2, 0, 2, 0, 1 };
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		const int m = middle[order];
		Vector3 cases[3] = { Vector3(0.3f, -0.7f, 1.2f), Vector3(-1.4f, 1.3f, -1.1f), Vector3(0.5f, 0.5f, 0.5f) };
		cases[2][m] = -1.5f;
		cases[2][(m + 1) % 3] = 2.8f;
		cases[2][(m + 2) % 3] = -3.0f;
		for (const Vector3 &a : cases) {
			SCOPED_TRACE(order);
			Basis b;
			b.set_euler(a, order);
			EXPECT_TRUE(near(b.get_euler(order), a, 2e-4f));
		}
	}
}

TEST(Basis, EulerOrderProducts) {
	const Vector3 e(0.4f, 0.6f, -0.9f);
	Basis rx(Vector3(1, 0, 0), e.x), ry(Vector3(0, 1, 0), e.y), rz(Vector3(0, 0, 1), e.z);
	const Basis expected[6] = { rx * (ry * rz), rx * rz * ry, ry * rx * rz, ry * rz * rx, rz * rx * ry, rz * ry * rx };
	for (int order = 0; order < 6; order++) {
		EXPECT_TRUE(Basis::from_euler(e, (EulerOrder)order).is_equal_approx(expected[order])) << order;
	}
}

TEST(Basis, EulerGimbalLimit) {
	// XYZ: sine element m02. At the limit y is exactly pi/2 and z exactly 0.
	Basis b(0, 0, 0.99999976f, 0, 1, 0, -1, 0, 0);
	b.rows[1][0] = 0.001f; // Not a pure Y rotation.
	Vector3 e = b.get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(e.y, (real_t)(Math::PI / 2));
	EXPECT_EQ(e.z, 0.0f);
	b.rows[0][2] = -0.99999976f;
	e = b.get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(e.y, -(real_t)(Math::PI / 2));
	EXPECT_EQ(e.z, 0.0f);
	// The next float below the limit still takes the general formulas.
	b.rows[0][2] = 0.9999997f;
	e = b.get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(e.y, Math::asin(0.9999997f));
	EXPECT_NE(e.y, (real_t)(Math::PI / 2));

	// YXZ: sine element m12; at the limit x = -pi/2 and z = 0.
	Basis c;
	c.rows[1][2] = 1.0f;
	c.rows[0][1] = 0.5f;
	e = c.get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(e.x, -(real_t)(Math::PI / 2));
	EXPECT_EQ(e.z, 0.0f);
	// ZYX: sine element m20 <= -limit gives y = pi/2, x = 0.
	Basis d;
	d.rows[2][0] = -1.0f;
	e = d.get_euler(EULER_ORDER_ZYX);
	EXPECT_EQ(e.y, (real_t)(Math::PI / 2));
	EXPECT_EQ(e.x, 0.0f);
}

TEST(Basis, PureSingleAxisEuler) {
	Vector3 e = Basis(Vector3(0, 1, 0), 0.8f).get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(e.x, 0.0f);
	EXPECT_EQ(e.z, 0.0f);
	EXPECT_NEAR(e.y, 0.8f, 1e-6f);
	e = Basis(Vector3(1, 0, 0), -0.6f).get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(e.y, 0.0f);
	EXPECT_EQ(e.z, 0.0f);
	EXPECT_NEAR(e.x, -0.6f, 1e-6f);
}

TEST(Basis, InvalidEulerOrderReports) {
	Basis b(Vector3(0, 1, 0), 0.5f);
	for (int order : { 6, -1 }) {
		ErrorCapture capture;
		Vector3 e = b.get_euler(order);
		EXPECT_EQ(e, Vector3(0, 0, 0));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Vector3()");
		EXPECT_EQ(capture.last_message(), "Invalid parameter for get_euler(order)");
		EXPECT_NE(capture.reports()[0].file.find("core/math/basis"), std::string::npos);
	}
	ErrorCapture capture;
	Basis before = b;
	b.set_euler(Vector3(1, 2, 3), 6);
	EXPECT_EQ(b, before);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed.");
	EXPECT_EQ(capture.last_message(), "Invalid Euler order parameter.");
}

TEST(Basis, QuaternionConversion) {
	Quaternion q = Basis().get_quaternion();
	EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
	// A half turn about X: trace -1, largest-diagonal branch.
	Basis half(1, 0, 0, 0, -1, 0, 0, 0, -1);
	EXPECT_EQ(half.get_quaternion(), Quaternion(1, 0, 0, 0));
	// Round trip through the matrix form.
	Quaternion r = Quaternion(Vector3(1, 2, 3).normalized(), 1.1f);
	Quaternion back = Basis(r).get_quaternion();
	EXPECT_TRUE(back.is_equal_approx(r) || back.is_equal_approx(-r));
	// The zero quaternion gives non-finite elements, without a report.
	ErrorCapture capture;
	EXPECT_FALSE(Basis(Quaternion(0, 0, 0, 0)).is_finite());
	EXPECT_TRUE(capture.empty());
}

TEST(Basis, AxisAngle) {
	Vector3 axis;
	real_t angle = -1;
	Basis().get_axis_angle(axis, angle);
	EXPECT_EQ(axis, Vector3(0, 1, 0));
	EXPECT_EQ(angle, 0.0f);
	Basis(1, 0, 0, 0, -1, 0, 0, 0, -1).get_axis_angle(axis, angle);
	EXPECT_EQ(axis, Vector3(1, 0, 0));
	EXPECT_EQ(angle, 3.1415927f);
	Basis(Vector3(0, 0, 1), 0.7f).get_axis_angle(axis, angle);
	EXPECT_TRUE(near(axis, Vector3(0, 0, 1)));
	EXPECT_NEAR(angle, 0.7f, 1e-5f);
	// The local form negates the angle of the transposed rotation.
	Basis(Vector3(0, 0, 1), 0.7f).scaled(Vector3(2, 2, 2)).get_rotation_axis_angle_local(axis, angle);
	EXPECT_TRUE(near(axis, Vector3(0, 0, -1)));
	EXPECT_NEAR(angle, -0.7f, 1e-5f);
}

TEST(Basis, ScaleAndDeterminant) {
	Basis zero_det(1, 0, 0, 0, 1, 0, 0, 0, 0);
	EXPECT_EQ(zero_det.get_scale(), Vector3(0, 0, 0));
	Basis mirrored;
	mirrored.set_column(1, Vector3(0, -2, 0));
	Vector3 s = mirrored.get_scale();
	EXPECT_EQ(s, Vector3(-1, -2, -1));

	Basis m(1, 2, 3, 4, 5, 6, 7, 8, 10);
	Basis sc = m.scaled(Vector3(2, 1, 1));
	EXPECT_EQ(sc.rows[0], Vector3(2, 4, 6));
	EXPECT_EQ(sc.rows[1], m.rows[1]);
	Basis sl = m.scaled_local(Vector3(2, 1, 1));
	EXPECT_EQ(sl.get_column(0), Vector3(2, 8, 14));
	EXPECT_EQ(sl.get_column(1), m.get_column(1));
	EXPECT_EQ(m.determinant(), -3.0f);
	EXPECT_TRUE((m * m.inverse()).is_equal_approx(Basis()));
	EXPECT_EQ(m.tdotx(Vector3(1, 1, 1)), 12.0f);

	Basis rot;
	Vector3 posscale = Basis(Vector3(0, 1, 0), 0.5f).scaled_local(Vector3(-2, 3, 4)).rotref_posscale_decomposition(rot);
	EXPECT_TRUE(near(posscale, Vector3(2, 3, 4)));
}

TEST(Basis, Orthonormalize) {
	ErrorCapture capture;
	Basis zero;
	zero.set_zero();
	zero.orthonormalize();
	EXPECT_EQ(zero, Basis(0, 0, 0, 0, 0, 0, 0, 0, 0));
	EXPECT_TRUE(capture.empty());

	Basis b(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(1, 1, 1));
	b.orthonormalize();
	EXPECT_TRUE(b.is_equal_approx(Basis()));

	Basis sheared(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, -4));
	EXPECT_TRUE(sheared.orthogonalized().is_orthogonal());
}

TEST(Basis, Predicates) {
	Basis mirrored(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	EXPECT_TRUE(mirrored.is_orthonormal());
	EXPECT_FALSE(mirrored.is_rotation());
	Basis r = Basis::from_euler(Vector3(0.3f, 1.0f, -2.0f));
	EXPECT_TRUE(r.is_rotation());
	EXPECT_TRUE(r.scaled(Vector3(3, 3, 3)).is_conformal());
	EXPECT_FALSE(r.scaled(Vector3(3, 3, 3)).is_rotation());
	EXPECT_FALSE(r.scaled(Vector3(3, 1, 3)).is_conformal());
	Basis nan(NAN, 0, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_FALSE(nan == nan);
	EXPECT_TRUE(nan.is_same(nan));
	EXPECT_FALSE(nan.is_finite());
}

TEST(Basis, LookingAt) {
	EXPECT_TRUE(Basis::looking_at(Vector3(0, 0, -1)).is_equal_approx(Basis()));
	Basis front = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true);
	EXPECT_TRUE(front.is_equal_approx(Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1))));

	ErrorCapture capture;
	Basis colinear = Basis::looking_at(Vector3(0, 1, 0), Vector3(0, 1, 0));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_EQ(capture.last_error(), "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
	EXPECT_TRUE(colinear.is_orthonormal());

	capture.clear();
	Basis zero_up = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 0, 0));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[1].message, "The Vector3 must not be zero.");
	EXPECT_EQ(zero_up.get_column(0), Vector3(0, 0, 0));
}

TEST(Basis, Interpolation) {
	Basis a = Basis().scaled(Vector3(2, 2, 2));
	Basis b = Basis(Vector3(0, 1, 0), 1.0f).scaled(Vector3(4, 4, 4));
	Basis mid = a.slerp(b, 0.5f);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(mid.rows[i].length(), 3.0f, 1e-5f);
	}
	Basis ra(Vector3(0, 1, 0), 0.2f), rb(Vector3(0, 1, 0), 1.0f);
	EXPECT_TRUE(ra.slerp(rb, 0.5f).is_equal_approx(Basis(Vector3(0, 1, 0), 0.6f)));
	EXPECT_EQ(Basis().lerp(a, 0.5f), Basis().scaled(Vector3(1.5f, 1.5f, 1.5f)));
}

TEST(Basis, RotationsAndAlignment) {
	Basis b;
	b.rotate(Vector3(0, 0, 1), PI_F / 2);
	EXPECT_TRUE(near(b.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0)));
	Basis s = Basis().scaled(Vector3(1, 2, 1));
	// Global rotation applies after the scale, local before.
	EXPECT_TRUE(near(s.rotated(Vector3(0, 0, 1), PI_F / 2).xform(Vector3(0, 1, 0)), Vector3(-2, 0, 0)));
	EXPECT_TRUE(near(s.rotated_local(Vector3(0, 0, 1), PI_F / 2).xform(Vector3(0, 1, 0)), Vector3(-1, 0, 0)));

	Basis align;
	align.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 0, 1));
	EXPECT_TRUE(near(align.xform(Vector3(1, 0, 0)), Vector3(0, 0, 1)));
	Basis same;
	same.rotate_to_align(Vector3(1, 0, 0), Vector3(2, 0, 0));
	EXPECT_EQ(same, Basis());
}

TEST(Basis, DiagonalizeSymmetric) {
	Basis m(2, 1, 0, 1, 2, 0, 0, 0, 5);
	Basis original = m;
	Basis rot = m.diagonalize();
	EXPECT_TRUE(m.is_diagonal());
	Vector3 d = m.get_main_diagonal();
	real_t values[3] = { d.x, d.y, d.z };
	std::sort(values, values + 3);
	EXPECT_NEAR(values[0], 1.0f, 1e-5f);
	EXPECT_NEAR(values[1], 3.0f, 1e-5f);
	EXPECT_NEAR(values[2], 5.0f, 1e-5f);
	EXPECT_TRUE((rot.transposed() * m * rot).is_equal_approx(original));
}

TEST(Basis, ScaledOrthogonal) {
	Basis r(Vector3(0, 1, 0), 0.4f);
	EXPECT_TRUE(r.scaled_orthogonal(Vector3(2, 2, 2)).is_orthogonal());
	EXPECT_TRUE(Basis().scaled_orthogonal(Vector3(1, 3, 1)).is_equal_approx(Basis().scaled(Vector3(1, 3, 1))));
}

// The nine real spherical harmonics of bands 0 to 2 at a unit direction, in
// the order and with the signs rotate_sh works with (the sign-alternating
// convention: -y, z, -x in band 1).
void sh_basis(const Vector3 &p_d, double r_y[9]) {
	const double x = p_d.x, y = p_d.y, z = p_d.z;
	r_y[0] = 0.282095;
	r_y[1] = -0.488603 * y;
	r_y[2] = 0.488603 * z;
	r_y[3] = -0.488603 * x;
	r_y[4] = 1.092548 * x * y;
	r_y[5] = -1.092548 * y * z;
	r_y[6] = 0.315392 * (3 * z * z - 1);
	r_y[7] = -1.092548 * x * z;
	r_y[8] = 0.546274 * (x * x - y * y);
}

// The band-limited function the coefficients describe, summed over [p_from, p_to).
double sh_value(const real_t *p_sh, const Vector3 &p_d, int p_from, int p_to) {
	double y[9];
	sh_basis(p_d, y);
	double sum = 0;
	for (int i = p_from; i < p_to; i++) {
		sum += p_sh[i] * y[i];
	}
	return sum;
}

TEST(Basis, RotateSphericalHarmonics) {
	real_t sh[9] = { 1, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
	real_t copy[9];
	for (int i = 0; i < 9; i++) {
		copy[i] = sh[i];
	}
	Basis().rotate_sh(sh);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(sh[i], copy[i], 1e-5f) << i;
	}
	// A rotation keeps band 0 and the energy of band 1.
	Basis(Vector3(1, 1, 0).normalized(), 0.9f).rotate_sh(sh);
	EXPECT_EQ(sh[0], 1.0f);
	EXPECT_NEAR(sh[1] * sh[1] + sh[2] * sh[2] + sh[3] * sh[3], 0.14f, 1e-5f);

	// Rotating the coefficients by R rotates the function they describe: the
	// new function at R d equals the old one at d, in every band on its own
	// (band 2 included, whose five coefficients all mix under a general
	// rotation), and each band keeps its energy.
	const real_t original[9] = { 0.9f, 0.1f, -0.2f, 0.3f, 0.4f, -0.5f, 0.6f, 0.7f, -0.8f };
	const Basis rotations[] = {
		Basis(Vector3(1, 1, 0).normalized(), 0.9f),
		Basis(Vector3(0.2f, -0.5f, 0.8f).normalized(), 2.4f),
		Basis::from_euler(Vector3(0.3f, -1.1f, 2.0f)),
	};
	TestRandom random(7);
	for (const Basis &r : rotations) {
		real_t rotated[9];
		std::copy(original, original + 9, rotated);
		r.orthonormalized().rotate_sh(rotated);
		const int bands[3][2] = { { 0, 1 }, { 1, 4 }, { 4, 9 } };
		for (const auto &band : bands) {
			SCOPED_TRACE(band[0]);
			for (int k = 0; k < 20; k++) {
				const Vector3 d = Vector3(random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1)).normalized();
				EXPECT_TRUE(near(sh_value(rotated, r.xform(d), band[0], band[1]), sh_value(original, d, band[0], band[1]), 1e-5));
			}
			double before = 0, after = 0;
			for (int i = band[0]; i < band[1]; i++) {
				before += original[i] * original[i];
				after += rotated[i] * rotated[i];
			}
			EXPECT_TRUE(near(after, before, 1e-5));
		}
		// A general rotation mixes every band-2 coefficient.
		int changed = 0;
		for (int i = 4; i < 9; i++) {
			changed += std::abs(rotated[i] - original[i]) > 1e-3f;
		}
		EXPECT_EQ(changed, 5);
	}
}

TEST(Basis, TextForm) {
	EXPECT_EQ(String(Basis()), String("[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]"));
	EXPECT_EQ(String(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f)), String("[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5)]"));
	// Columns use the vector text form: floats with their shortest single-precision text.
	EXPECT_EQ(String(Basis(0.1f, 0, 0, 0, 1, 0, 0, 0, 1)), String("[X: (0.1, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]"));
}

} // namespace test_local_basis
