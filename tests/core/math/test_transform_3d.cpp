#include "core/math/transform_3d.h"
#include "core/string/ustring.h"

#include "test_support.h"
#include "tests/core/math/math_test_support.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace test_local_transform_3d {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr real_t HALF_PI = real_t(Math::PI / 2);

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

glm::dmat4 to_glm(const Transform3D &p_t) {
	glm::dmat4 m(1.0);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			m[c][r] = p_t.basis.rows[r][c];
		}
		m[3][r] = p_t.origin[r];
	}
	return m;
}

// The largest element difference between a transform and a 4x4 matrix
// (row 3 must be (0, 0, 0, 1)).
double max_diff(const Transform3D &p_t, const glm::dmat4 &p_m) {
	const glm::dmat4 a = to_glm(p_t);
	double d = 0;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			d = std::max(d, std::abs(a[c][r] - p_m[c][r]));
		}
	}
	return d;
}

struct Random : TestRandom {
	Random() :
			TestRandom(20261217) {}
	Vector3 vec(float p_lo = -10, float p_hi = 10) { return Vector3(uniform(p_lo, p_hi), uniform(p_lo, p_hi), uniform(p_lo, p_hi)); }
	Vector3 axis() {
		Vector3 v;
		do {
			v = vec(-1, 1);
		} while (v.length() < 0.1f);
		return v.normalized();
	}
	// Rotation, positive scale in [0.5, 2] and translation.
	Transform3D affine() {
		Basis b(axis(), uniform(-3, 3));
		b.scale_local(vec(0.5f, 2));
		return Transform3D(b, vec());
	}
	Transform3D rigid() { return Transform3D(Basis(axis(), uniform(-3, 3)), vec()); }
};

TEST(Transform3D, DefaultAndConstructors) {
	const Transform3D t;
	EXPECT_EQ(t.basis, Basis());
	EXPECT_EQ(t.origin, Vector3());

	const Transform3D cols(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12));
	EXPECT_EQ(cols.basis.get_column(0), Vector3(1, 2, 3));
	EXPECT_EQ(cols.basis.get_column(2), Vector3(7, 8, 9));
	EXPECT_EQ(cols.origin, Vector3(10, 11, 12));
	const Transform3D rows(1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12);
	EXPECT_EQ(rows, cols);
	// A point maps to basis.xform(p) + origin.
	EXPECT_EQ(cols.xform(Vector3(1, 0, 0)), Vector3(11, 13, 15));
}

TEST(Transform3D, InverseVersusAffineInverse) {
	// Rotation with translation: both inverses agree and undo the transform.
	const Transform3D rigid(Basis(Vector3(1, 2, 3).normalized(), 0.7f), Vector3(4, -5, 6));
	EXPECT_TRUE(near(rigid.inverse(), rigid.affine_inverse()));
	EXPECT_TRUE(near(rigid.inverse() * rigid, Transform3D()));

	// Scale 2: only the affine inverse undoes it; the plain inverse is off by
	// the square of the scale.
	const Transform3D scaled(Basis().scaled(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	EXPECT_TRUE(near(scaled.affine_inverse() * scaled, Transform3D()));
	const Transform3D wrong = scaled.inverse() * scaled;
	EXPECT_FALSE(near(wrong, Transform3D()));
	EXPECT_TRUE(near(wrong.basis[0], Vector3(4, 0, 0)));

	// In-place forms match the copying forms.
	Transform3D a = scaled;
	a.affine_invert();
	EXPECT_EQ(a, scaled.affine_inverse());
	Transform3D b = rigid;
	b.invert();
	EXPECT_EQ(b, rigid.inverse());

	// A singular basis gives non-finite values and no report.
	ErrorCapture capture;
	const Transform3D singular(Basis(1, 0, 0, 0, 0, 0, 0, 0, 1), Vector3(1, 1, 1));
	EXPECT_FALSE(singular.affine_inverse().is_finite());
	EXPECT_TRUE(capture.empty());
}

TEST(Transform3D, GlobalAndLocalOperations) {
	const Transform3D at_x(Basis(), Vector3(1, 0, 0));
	const Vector3 up(0, 1, 0);

	EXPECT_TRUE(near(at_x.rotated(up, HALF_PI).origin, Vector3(0, 0, -1)));
	EXPECT_EQ(at_x.rotated_local(up, HALF_PI).origin, Vector3(1, 0, 0));
	EXPECT_TRUE(at_x.rotated_local(up, HALF_PI).basis.is_equal_approx(Basis(up, HALF_PI)));
	Transform3D r = at_x;
	r.rotate(up, HALF_PI);
	EXPECT_EQ(r, at_x.rotated(up, HALF_PI));
	r = at_x;
	r.rotate_basis(up, HALF_PI);
	EXPECT_EQ(r.origin, Vector3(1, 0, 0));
	EXPECT_TRUE(r.basis.is_equal_approx(Basis(up, HALF_PI)));

	// Global scale scales rows and origin; local scale scales columns only.
	const Transform3D m(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3));
	EXPECT_EQ(m.scaled(Vector3(2, 2, 2)).origin, Vector3(2, 4, 6));
	EXPECT_EQ(m.scaled_local(Vector3(2, 2, 2)).origin, Vector3(1, 2, 3));
	EXPECT_EQ(m.scaled(Vector3(1, 10, 100)).basis, Basis(1, 2, 3, 40, 50, 60, 700, 800, 900));
	EXPECT_EQ(m.scaled_local(Vector3(1, 10, 100)).basis, Basis(1, 20, 300, 4, 50, 600, 7, 80, 900));
	Transform3D s = m;
	s.scale(Vector3(1, 10, 100));
	EXPECT_EQ(s, m.scaled(Vector3(1, 10, 100)));
	s = m;
	s.scale_basis(Vector3(1, 10, 100));
	EXPECT_EQ(s.basis, m.scaled(Vector3(1, 10, 100)).basis);
	EXPECT_EQ(s.origin, m.origin);

	// Translation after a half turn about Y: global +Z, local -Z.
	const Transform3D half(Basis(up, real_t(Math::PI)), Vector3(5, 0, 0));
	EXPECT_TRUE(near(half.translated(Vector3(0, 0, 1)).origin, Vector3(5, 0, 1)));
	EXPECT_TRUE(near(half.translated_local(Vector3(0, 0, 1)).origin, Vector3(5, 0, -1)));
	Transform3D t = half;
	t.translate_local(Vector3(0, 0, 1));
	EXPECT_EQ(t, half.translated_local(Vector3(0, 0, 1)));
	t = half;
	t.translate_local(0, 0, 1);
	EXPECT_EQ(t, half.translated_local(Vector3(0, 0, 1)));
}

TEST(Transform3D, CompositionOrderAndScalars) {
	Random rnd;
	for (int i = 0; i < 50; i++) {
		const Transform3D a = rnd.affine(), b = rnd.affine();
		const Vector3 v = rnd.vec();
		EXPECT_TRUE(near((a * b).xform(v), a.xform(b.xform(v)), 1e-3f));
		Transform3D c = a;
		c *= b;
		EXPECT_EQ(c, a * b);
	}

	const Transform3D m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	EXPECT_EQ(m * 2.0f, Transform3D(2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24));
	EXPECT_EQ(m * 2.0f / 2.0f, m);
	Transform3D d = m;
	d /= 2.0f;
	EXPECT_EQ(d.origin, Vector3(5, 5.5f, 6));
}

TEST(Transform3D, ComparisonsAndTests) {
	const Transform3D a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	Transform3D b = a;
	EXPECT_TRUE(a == b);
	b.origin.z = 12.00001f;
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a.is_equal_approx(b));
	b.basis.rows[1][1] = 5.1f;
	EXPECT_FALSE(a.is_equal_approx(b));

	Transform3D n = a;
	n.basis.rows[2][0] = NaN;
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_same(a));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
	n = a;
	n.origin.y = std::numeric_limits<float>::infinity();
	EXPECT_FALSE(n.is_finite());
}

TEST(Transform3D, LookAt) {
	const Transform3D eye(Basis(), Vector3(0, 0, 5));
	const Transform3D looking = eye.looking_at(Vector3(0, 0, 0));
	EXPECT_EQ(looking.origin, Vector3(0, 0, 5));
	// -Z (the default front) points at the target.
	EXPECT_TRUE(near(looking.basis.xform(Vector3(0, 0, -1)), Vector3(0, 0, -1)));
	const Transform3D model = eye.looking_at(Vector3(0, 0, 0), Vector3(0, 1, 0), true);
	EXPECT_TRUE(near(model.basis.xform(Vector3(0, 0, 1)), Vector3(0, 0, -1)));

	Transform3D t;
	t.set_look_at(Vector3(3, 0, 0), Vector3(3, 0, -4));
	EXPECT_EQ(t.origin, Vector3(3, 0, 0));
	EXPECT_TRUE(t.basis.is_equal_approx(Basis()));

	// Colinear target and up pass on the basis warning.
	ErrorCapture capture;
	const Transform3D up = eye.looking_at(Vector3(0, 10, 5));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_TRUE(up.is_finite());
}

TEST(Transform3D, InterpolateWith) {
	const Transform3D a(Basis(Vector3(0, 1, 0), 0.3f).scaled_local(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	const Transform3D b(Basis(Vector3(1, 0, 0), 1.2f).scaled_local(Vector3(3, 2, 1)), Vector3(-5, 0, 9));
	EXPECT_TRUE(near(a.interpolate_with(b, 0), a, 1e-5f));
	EXPECT_TRUE(near(a.interpolate_with(b, 1), b, 1e-5f));
	const Transform3D mid = a.interpolate_with(b, 0.5f);
	EXPECT_TRUE(near(mid.origin, Vector3(-2, 1, 6)));
	EXPECT_TRUE(near(mid.basis.get_scale(), Vector3(2, 2, 2), 1e-4f));

	// A mirrored copy: the negative scale of the decomposition makes the
	// basis pass through zero halfway.
	const Transform3D plain;
	const Transform3D mirrored(Basis().scaled(Vector3(-1, -1, -1)), Vector3());
	const Transform3D zero = plain.interpolate_with(mirrored, 0.5f);
	EXPECT_TRUE(near(zero.basis[0], Vector3()) && near(zero.basis[1], Vector3()) && near(zero.basis[2], Vector3()));
	EXPECT_LT(plain.interpolate_with(mirrored, 0.75f).basis.determinant(), 0);
}

TEST(Transform3D, Orthonormalize) {
	const Transform3D skew(Basis(2, 1, 0, 0, 3, 0, 0, 0, 4), Vector3(7, 8, 9));
	const Transform3D on = skew.orthonormalized();
	EXPECT_EQ(on.origin, skew.origin);
	EXPECT_TRUE(on.basis.is_orthonormal());
	Transform3D in_place = skew;
	in_place.orthonormalize();
	EXPECT_EQ(in_place, on);

	const Transform3D og = skew.orthogonalized();
	EXPECT_EQ(og.origin, skew.origin);
	EXPECT_TRUE(og.basis.is_orthogonal());
	EXPECT_TRUE(near(og.basis.get_scale(), skew.basis.get_scale(), 1e-5f));
	in_place = skew;
	in_place.orthogonalize();
	EXPECT_EQ(in_place, og);
}

TEST(Transform3D, VectorsAndArrays) {
	const Transform3D t(Basis(Vector3(0, 0, 1), HALF_PI), Vector3(10, 0, 0));
	EXPECT_TRUE(near(t.xform(Vector3(1, 0, 0)), Vector3(10, 1, 0)));
	EXPECT_TRUE(near(t.xform_inv(Vector3(10, 1, 0)), Vector3(1, 0, 0)));
	// xform_inv applies the transposed basis: not an inverse for a scale.
	const Transform3D s(Basis().scaled(Vector3(2, 2, 2)), Vector3());
	EXPECT_EQ(s.xform_inv(Vector3(2, 0, 0)), Vector3(4, 0, 0));

	Vector<Vector3> points;
	points.push_back(Vector3(1, 0, 0));
	points.push_back(Vector3(0, 1, 0));
	points.push_back(Vector3(0, 0, 1));
	const Vector<Vector3> out = t.xform(points);
	ASSERT_EQ(out.size(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(out[i], t.xform(points[i]));
	}
	const Vector<Vector3> back = t.xform_inv(out);
	ASSERT_EQ(back.size(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(back[i], t.xform_inv(out[i]));
		EXPECT_TRUE(near(back[i], points[i]));
	}
	EXPECT_EQ(t.xform(Vector<Vector3>()).size(), 0);
}

TEST(Transform3D, Planes) {
	Random rnd;
	for (int i = 0; i < 50; i++) {
		const Transform3D t = rnd.affine();
		const Plane p = Plane(rnd.axis(), rnd.uniform(-5, 5));
		const Plane tp = t.xform(p);
		EXPECT_TRUE(Math::is_equal_approx(tp.normal.length(), 1.0f));
		// Points of the plane land on the transformed plane.
		const Vector3 u = p.get_perpendicular_direction();
		const Vector3 v = p.normal.cross(u);
		for (const Vector3 &q : { p.get_center(), p.get_center() + u * 3, p.get_center() - v * 2 }) {
			EXPECT_NEAR(tp.distance_to(t.xform(q)), 0, 1e-3f);
		}
		// And xform_inv brings it back (it uses the affine inverse for the
		// point; the transposed basis for the normal is exact for rigid ones).
		const Transform3D r = rnd.rigid();
		const Plane back = r.xform_inv(r.xform(p));
		EXPECT_TRUE(back.normal.is_equal_approx(p.normal) || near(back.normal, p.normal, 1e-4f));
		EXPECT_NEAR(back.d, p.d, 1e-3f);
	}
	// A zero normal stays zero rather than becoming NaN.
	const Plane z = Transform3D(Basis(), Vector3(1, 2, 3)).xform(Plane(0, 0, 0, 4));
	EXPECT_EQ(z.normal, Vector3());
}

TEST(Transform3D, Boxes) {
	// The unit cube centred at the origin turned 45 degrees about Y.
	const Transform3D r(Basis(Vector3(0, 1, 0), real_t(Math::PI / 4)), Vector3());
	const AABB cube(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1));
	const AABB turned = r.xform(cube);
	EXPECT_NEAR(turned.size.x, 1.4142135f, 1e-6f);
	EXPECT_NEAR(turned.size.z, 1.4142135f, 1e-6f);
	EXPECT_NEAR(turned.size.y, 1.0f, 1e-6f);
	EXPECT_TRUE(near(turned.get_center(), Vector3()));

	// A pure translation moves the box back exactly.
	const Transform3D move(Basis(), Vector3(3, -4, 5));
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_EQ(move.xform_inv(box), AABB(Vector3(-2, 6, -2), Vector3(4, 5, 6)));
	EXPECT_EQ(move.xform(box), AABB(Vector3(4, -2, 8), Vector3(4, 5, 6)));

	// The exact bounds equal the bounds of the eight transformed corners.
	Random rnd;
	for (int i = 0; i < 50; i++) {
		const Transform3D t = rnd.affine();
		const AABB b(rnd.vec(), rnd.vec(0.1f, 5));
		AABB corners(t.xform(b.get_endpoint(0)), Vector3());
		for (int c = 1; c < 8; c++) {
			corners = corners.expand(t.xform(b.get_endpoint(c)));
		}
		const AABB fast = t.xform(b);
		EXPECT_TRUE(near(fast.position, corners.position, 1e-3f));
		EXPECT_TRUE(near(fast.size, corners.size, 1e-3f));
		// And a rigid transform's inverse box contains the original.
		const Transform3D rg = rnd.rigid();
		const AABB back = rg.xform_inv(rg.xform(b));
		EXPECT_TRUE(back.grow(1e-3f).encloses(b));
	}
}

TEST(Transform3D, TextForm) {
	EXPECT_EQ(utf8(String(Transform3D())), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	EXPECT_EQ(utf8(String(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f))),
			"[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (10.0, 11.0, 12.5)]");
}

// Composition and both inverses against glm's double-precision 4x4 algebra.
TEST(Transform3D, DifferentialAgainstGlm) {
	Random rnd;
	for (int i = 0; i < 200; i++) {
		const Transform3D a = rnd.affine(), b = rnd.affine();
		const glm::dmat4 ga = to_glm(a), gb = to_glm(b);
		EXPECT_LT(max_diff(a * b, ga * gb), 1e-3) << i;
		EXPECT_LT(max_diff(a.affine_inverse(), glm::inverse(ga)), 1e-4) << i;

		const Transform3D r = rnd.rigid();
		EXPECT_LT(max_diff(r.inverse(), glm::inverse(to_glm(r))), 1e-4) << i;

		// Global rotate/scale/translate build the same matrices as glm's
		// left-multiplied ones.
		const Vector3 axis = rnd.axis();
		const float angle = rnd.uniform(-3, 3);
		const Vector3 s = rnd.vec(0.5f, 2), off = rnd.vec();
		const glm::dvec3 gaxis(axis.x, axis.y, axis.z);
		EXPECT_LT(max_diff(a.rotated(axis, angle), glm::rotate(glm::dmat4(1.0), double(angle), gaxis) * ga), 1e-4) << i;
		EXPECT_LT(max_diff(a.rotated_local(axis, angle), ga * glm::rotate(glm::dmat4(1.0), double(angle), gaxis)), 1e-4) << i;
		EXPECT_LT(max_diff(a.scaled(s), glm::scale(glm::dmat4(1.0), glm::dvec3(s.x, s.y, s.z)) * ga), 1e-4) << i;
		EXPECT_LT(max_diff(a.translated_local(off), ga * glm::translate(glm::dmat4(1.0), glm::dvec3(off.x, off.y, off.z))), 1e-4) << i;

		const Vector3 v = rnd.vec();
		const glm::dvec4 gv = ga * glm::dvec4(v.x, v.y, v.z, 1.0);
		EXPECT_TRUE(near(a.xform(v), Vector3(gv.x, gv.y, gv.z), 1e-4f)) << i;
	}
}

} // namespace test_local_transform_3d
