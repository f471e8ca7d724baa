#include "core/math/transform_2d.h"

#include "core/math/rect2.h"
#include "core/string/ustring.h"
#include "tests/core/math/math_test_support.h"
#include "tests/test_support.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace test_local_transform_2d {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float PI = float(Math::PI);
constexpr float HALF_PI = float(Math::PI * 0.5);

std::string text(const Transform2D &p_t) {
	return std::string(String(p_t).utf8().get_data());
}

std::string text(const Vector2 &p_v) {
	return std::string(String(p_v).utf8().get_data());
}

// A transform with every feature: rotation, non-uniform scale, skew, origin.
const Transform2D skewed(0.5f, Vector2(2, 3), 0.3f, Vector2(4, -7));

TEST(Transform2D, Constructors) {
	const Transform2D identity;
	EXPECT_EQ(identity, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)));
	EXPECT_EQ(identity, Transform2D(1, 0, 0, 1, 0, 0));

	const Transform2D six(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(six[0], Vector2(1, 2));
	EXPECT_EQ(six[1], Vector2(3, 4));
	EXPECT_EQ(six[2], Vector2(5, 6));
	EXPECT_EQ(six.get_origin(), Vector2(5, 6));

	Transform2D t = six;
	t[1] = Vector2(-1, -2);
	t.set_origin(Vector2(9, 8));
	EXPECT_EQ(t, Transform2D(1, 2, -1, -2, 9, 8));

	const Transform2D rot(HALF_PI, Vector2(3, 4));
	EXPECT_TRUE(near(rot[0], Vector2(0, 1)));
	EXPECT_TRUE(near(rot[1], Vector2(-1, 0)));
	EXPECT_EQ(rot.get_origin(), Vector2(3, 4));

	// The skew turns the y axis only; the scales apply after the turn.
	const Transform2D full(HALF_PI, Vector2(2, 3), HALF_PI, Vector2(1, 1));
	EXPECT_TRUE(near(full[0], Vector2(0, 2)));
	EXPECT_TRUE(near(full[1], Vector2(0, -3)));
	EXPECT_EQ(full.get_origin(), Vector2(1, 1));
}

TEST(Transform2D, Composition) {
	const Transform2D a(0.7f, Vector2(1.5f, -0.5f), 0.2f, Vector2(3, 1));
	const Transform2D b(-1.1f, Vector2(0.5f, 2), -0.4f, Vector2(-2, 5));
	const Vector2 p(1.25f, -3.5f);

	// The product maps through the right operand first.
	const Transform2D ab = a * b;
	EXPECT_TRUE(near(ab.xform(p), a.xform(b.xform(p)), 1e-4f));
	EXPECT_FALSE(near(ab.xform(p), b.xform(a.xform(p)), 1e-2f));

	Transform2D in_place = a;
	in_place *= b;
	EXPECT_EQ(in_place, ab);

	// Compose with itself in place: the old basis must feed every column.
	Transform2D self = a;
	self *= a;
	EXPECT_TRUE(near(self.xform(p), a.xform(a.xform(p)), 1e-4f));

	EXPECT_EQ(a * Transform2D(), a);
	EXPECT_EQ(Transform2D() * a, a);

	// Known values: a translation after a scale, and the other way round.
	const Transform2D move(1, 0, 0, 1, 10, 20);
	const Transform2D grow(2, 0, 0, 3, 0, 0);
	EXPECT_EQ(move * grow, Transform2D(2, 0, 0, 3, 10, 20));
	EXPECT_EQ(grow * move, Transform2D(2, 0, 0, 3, 20, 60));
}

TEST(Transform2D, InverseAndAffineInverse) {
	// For a pure rotation the two inverses agree and undo the transform.
	const Transform2D rot(0.8f, Vector2(5, -3));
	EXPECT_TRUE(near(rot * rot.inverse(), Transform2D()));
	EXPECT_TRUE(near(rot.inverse() * rot, Transform2D()));
	EXPECT_TRUE(near(rot.inverse(), rot.affine_inverse()));
	EXPECT_TRUE(near(rot.inverse().xform(rot.xform(Vector2(2, 7))), Vector2(2, 7), 1e-5f));

	// With a scale the transposing inverse is not the inverse.
	const Transform2D scaled(0.8f, Vector2(2, 2), 0, Vector2(5, -3));
	EXPECT_FALSE(near(scaled * scaled.inverse(), Transform2D(), 0.1f));
	EXPECT_TRUE(near(scaled * scaled.affine_inverse(), Transform2D()));

	// Scale and skew together, both orders.
	EXPECT_TRUE(near(skewed * skewed.affine_inverse(), Transform2D(), 1e-5f));
	EXPECT_TRUE(near(skewed.affine_inverse() * skewed, Transform2D(), 1e-5f));
	EXPECT_TRUE(near(skewed.affine_inverse().xform(skewed.xform(Vector2(3, -1))), Vector2(3, -1), 1e-5f));

	// A mirrored transform.
	const Transform2D mirrored(-1, 0, 0, 2, 3, 4);
	EXPECT_EQ(mirrored.affine_inverse(), Transform2D(-1, 0, 0, 0.5f, 3, -2));

	// The in-place forms match the copying ones.
	Transform2D t = skewed;
	t.affine_invert();
	EXPECT_EQ(t, skewed.affine_inverse());
	t = skewed;
	t.invert();
	EXPECT_EQ(t, skewed.inverse());
	EXPECT_EQ(t[0], Vector2(skewed[0].x, skewed[1].x));
	EXPECT_EQ(t[1], Vector2(skewed[0].y, skewed[1].y));
}

TEST(Transform2D, SingularAndDivisionReportNothing) {
	ErrorCapture capture;

	const Transform2D singular(1, 2, 2, 4, 1, 1);
	EXPECT_EQ(singular.determinant(), 0.0f);
	EXPECT_FALSE(singular.affine_inverse().is_finite());
	EXPECT_FALSE(Transform2D(0, 0, 0, 0, 0, 0).affine_inverse().is_finite());

	const Transform2D divided = Transform2D(1, -1, 0, 1, 2, 0) / 0.0f;
	EXPECT_TRUE(std::isinf(divided[0].x));
	EXPECT_TRUE(std::isnan(divided[1].x)); // 0 / 0
	EXPECT_FALSE(divided.is_finite());

	EXPECT_TRUE(capture.empty());
}

TEST(Transform2D, ScalarProductAndQuotient) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(t * 2.0f, Transform2D(2, 4, 6, 8, 10, 12));
	EXPECT_EQ(t / 2.0f, Transform2D(0.5f, 1, 1.5f, 2, 2.5f, 3));
	Transform2D u = t;
	u *= -1;
	EXPECT_EQ(u, Transform2D(-1, -2, -3, -4, -5, -6));
	u /= -1;
	EXPECT_EQ(u, t);
}

TEST(Transform2D, RotationScaleAndSkew) {
	EXPECT_NEAR(skewed.get_rotation(), 0.5f, 1e-6f);
	EXPECT_TRUE(near(skewed.get_scale(), Vector2(2, 3), 1e-5f));
	EXPECT_NEAR(skewed.get_skew(), 0.3f, 1e-5f);
	EXPECT_NEAR(skewed.determinant(), 2 * 3 * std::cos(0.3f), 1e-5f);

	// A mirrored basis has a negative y scale.
	const Transform2D mirrored(1, 0, 0, -2, 0, 0);
	EXPECT_EQ(mirrored.get_scale(), Vector2(1, -2));
	EXPECT_EQ(Transform2D(-3, 0, 0, 1, 0, 0).get_scale(), Vector2(3, -1));
	// A singular basis has no sign: the y scale drops to zero.
	EXPECT_EQ(Transform2D(1, 0, 2, 0, 0, 0).get_scale(), Vector2(1, 0));

	// set_rotation keeps the scale, mirror included, but not the skew.
	Transform2D t = skewed;
	t.set_rotation(-1.0f);
	EXPECT_NEAR(t.get_rotation(), -1.0f, 1e-6f);
	EXPECT_TRUE(near(t.get_scale(), Vector2(2, 3), 1e-5f));
	EXPECT_NEAR(t.get_skew(), 0, 1e-5f);
	EXPECT_EQ(t.get_origin(), skewed.get_origin());
	Transform2D m = mirrored;
	m.set_rotation(0.4f);
	EXPECT_TRUE(near(m.get_scale(), Vector2(1, -2)));
	EXPECT_NEAR(m.get_rotation(), 0.4f, 1e-6f);

	// get_skew: zero for orthonormal axes, a quarter turn for nearly parallel
	// ones. Rounding can push the cosine of such axes past +-1: the clamp
	// gives the quarter turn instead of NaN.
	EXPECT_NEAR(Transform2D(0.3f, Vector2()).get_skew(), 0, 1e-6f);
	EXPECT_NEAR(mirrored.get_skew(), 0, 1e-6f);
	EXPECT_NEAR(Transform2D(1, 0, 1, 1e-6f, 0, 0).get_skew(), -HALF_PI, 1e-5f);
	EXPECT_NEAR(Transform2D(1, 0, -1, 1e-6f, 0, 0).get_skew(), HALF_PI, 1e-5f);
	volatile float k = 7; // keeps the product a float rounding, as at run time
	const Transform2D past_one(1.01499534f, 0.51214844f, 1.01499534f * k, 0.51214844f * k, 0, 0);
	ASSERT_GT(past_one.determinant(), 0);
	EXPECT_FLOAT_EQ(past_one.get_skew(), -HALF_PI);
	k = -3;
	const Transform2D past_minus_one(0.145881593f, 0.880103052f, 0.145881593f * k, 0.880103052f * k, 0, 0);
	ASSERT_GT(past_minus_one.determinant(), 0);
	EXPECT_FLOAT_EQ(past_minus_one.get_skew(), HALF_PI);
	// Exactly parallel axes have a zero determinant, hence no sign: the
	// y axis drops out of the dot product and the skew reads 0.
	EXPECT_NEAR(Transform2D(1, 1, 2, 2, 0, 0).get_skew(), 0, 1e-6f);

	// set_skew keeps the y axis length and the x axis.
	Transform2D s = Transform2D(0.2f, Vector2(2, 5), 0, Vector2(1, 1));
	s.set_skew(-0.6f);
	EXPECT_NEAR(s.get_skew(), -0.6f, 1e-5f);
	EXPECT_NEAR(s[1].length(), 5, 1e-5f);
	EXPECT_TRUE(near(s[0], Transform2D(0.2f, Vector2(2, 5), 0, Vector2(1, 1))[0]));
	EXPECT_TRUE(near(s, Transform2D(0.2f, Vector2(2, 5), -0.6f, Vector2(1, 1)), 1e-5f));
	// Mirrored stays mirrored.
	Transform2D ms = mirrored;
	ms.set_skew(0.25f);
	EXPECT_LT(ms.determinant(), 0);
	EXPECT_NEAR(ms.get_skew(), 0.25f, 1e-5f);

	// set_scale keeps the directions.
	Transform2D sc = skewed;
	sc.set_scale(Vector2(4, 0.5f));
	EXPECT_TRUE(near(sc.get_scale(), Vector2(4, 0.5f), 1e-5f));
	EXPECT_NEAR(sc.get_skew(), 0.3f, 1e-5f);
	EXPECT_NEAR(sc.get_rotation(), 0.5f, 1e-6f);
}

TEST(Transform2D, ParentAndLocalOperations) {
	const Transform2D base(1, 0, 0, 1, 10, 0);

	// Turning in the parent frame carries the origin along.
	EXPECT_TRUE(near(base.rotated(HALF_PI).get_origin(), Vector2(0, 10), 1e-5f));
	EXPECT_EQ(base.rotated_local(HALF_PI).get_origin(), Vector2(10, 0));
	EXPECT_NEAR(base.rotated_local(HALF_PI).get_rotation(), HALF_PI, 1e-6f);
	Transform2D r = skewed;
	r.rotate(0.9f);
	EXPECT_EQ(r, skewed.rotated(0.9f));
	EXPECT_TRUE(near(skewed.rotated_local(0.9f), skewed * Transform2D(0.9f, Vector2())));

	// Scaling in the parent frame scales rows and the origin; locally, columns.
	const Transform2D t(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(t.scaled(Vector2(2, 10)), Transform2D(2, 20, 6, 40, 10, 60));
	EXPECT_EQ(t.scaled_local(Vector2(2, 10)), Transform2D(2, 4, 30, 40, 5, 6));
	Transform2D sb = t;
	sb.scale_basis(Vector2(2, 10));
	EXPECT_EQ(sb, Transform2D(2, 20, 6, 40, 5, 6));
	Transform2D s = t;
	s.scale(Vector2(2, 10));
	EXPECT_EQ(s, t.scaled(Vector2(2, 10)));

	// Translating in the parent frame adds; locally, through the basis.
	EXPECT_EQ(t.translated(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 6, 7));
	EXPECT_EQ(t.translated_local(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 9, 12));
	Transform2D tl = t;
	tl.translate_local(Vector2(1, 1));
	EXPECT_EQ(tl, t.translated_local(Vector2(1, 1)));
	tl = t;
	tl.translate_local(1, 1);
	EXPECT_EQ(tl, t.translated_local(Vector2(1, 1)));

	EXPECT_EQ(t.untranslated(), Transform2D(1, 2, 3, 4, 0, 0));
}

TEST(Transform2D, Orthonormalize) {
	const Transform2D o = skewed.orthonormalized();
	EXPECT_NEAR(o[0].length(), 1, 1e-6f);
	EXPECT_NEAR(o[1].length(), 1, 1e-6f);
	EXPECT_NEAR(o[0].dot(o[1]), 0, 1e-6f);
	EXPECT_TRUE(near(o[0], skewed[0].normalized())); // x keeps its direction
	EXPECT_GT(o[1].dot(skewed[1]), 0); // y stays on its side
	EXPECT_EQ(o.get_origin(), skewed.get_origin());
	Transform2D t = skewed;
	t.orthonormalize();
	EXPECT_EQ(t, o);
	// A mirrored basis stays mirrored.
	EXPECT_LT(Transform2D(2, 0, 1, -3, 0, 0).orthonormalized().determinant(), 0);
}

TEST(Transform2D, Conformal) {
	struct Case {
		const char *label;
		Transform2D t;
		bool conformal;
	};
	const Case cases[] = {
		{ "identity", Transform2D(), true },
		{ "rotation", Transform2D(1.2f, Vector2(3, 3)), true },
		{ "uniform scale", Transform2D(0.7f, Vector2(4, 4), 0, Vector2()), true },
		{ "mirrored uniform", Transform2D(0.7f, Vector2(4, -4), 0, Vector2()), true },
		{ "mirrored x", Transform2D(-1, 0, 0, 1, 0, 0), true },
		{ "non-uniform", Transform2D(0.7f, Vector2(4, 2), 0, Vector2()), false },
		{ "skewed", Transform2D(0.7f, Vector2(2, 2), 0.2f, Vector2()), false },
		{ "within tolerance", Transform2D(1, 0, 0, 1.000001f, 0, 0), true },
		{ "zero", Transform2D(0, 0, 0, 0, 0, 0), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.t.is_conformal(), c.conformal) << c.label;
	}
}

TEST(Transform2D, ComparisonsAndIdentity) {
	const Transform2D a(1, 2, 3, 4, 5, NaN);
	const Transform2D b(1, 2, 3, 4, 5, NaN);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a.is_same(b));
	EXPECT_FALSE(a.is_same(Transform2D(1, 2, 3, 4, 5, 6)));
	EXPECT_TRUE(Transform2D(-0.0f, 0, 0, 1, 0, 0).is_same(Transform2D(0, 0, 0, 1, 0, 0)));
	EXPECT_FALSE(a.is_finite());
	EXPECT_TRUE(skewed.is_finite());
	EXPECT_FALSE(Transform2D(1, 0, 0, 1, std::numeric_limits<float>::infinity(), 0).is_finite());

	EXPECT_TRUE(Transform2D(1e6f, 0, 0, 1, 0, 0).is_equal_approx(Transform2D(1e6f + 5, 0, 0, 1, 0, 0)));
	EXPECT_FALSE(Transform2D(1, 0, 0, 1, 0, 0).is_equal_approx(Transform2D(1, 0, 0, 1, 0, 0.001f)));
	EXPECT_TRUE(Transform2D().is_equal_approx(Transform2D(1, 0.000001f, 0, 1, 0, 0)));
}

TEST(Transform2D, MappingVectorsAndRectangles) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(t.basis_xform(Vector2(1, 1)), Vector2(4, 6));
	EXPECT_EQ(t.xform(Vector2(1, 1)), Vector2(9, 12));
	EXPECT_EQ(t.basis_xform_inv(Vector2(1, 1)), Vector2(3, 7));
	EXPECT_EQ(t.xform_inv(Vector2(6, 7)), Vector2(3, 7));

	// The transposed forms undo an orthonormal transform.
	const Transform2D rot(0.6f, Vector2(-3, 8));
	const Vector2 p(4, -2);
	EXPECT_TRUE(near(rot.xform_inv(rot.xform(p)), p, 1e-5f));
	EXPECT_TRUE(near(rot.basis_xform_inv(rot.basis_xform(p)), p, 1e-5f));

	// A rectangle maps to the bounds of its transformed corners.
	const Rect2 r(1, 2, 4, 2);
	EXPECT_EQ(Transform2D(2, 0, 0, -1, 10, 0).xform(r), Rect2(12, -4, 8, 2));
	const Rect2 turned = Transform2D(HALF_PI, Vector2(10, 0)).xform(r);
	EXPECT_TRUE(near(turned.position, Vector2(6, 1), 1e-5f));
	EXPECT_TRUE(near(turned.size, Vector2(2, 4), 1e-5f));
	const Rect2 diamond = Transform2D(PI / 4, Vector2()).xform(Rect2(0, 0, 2, 2));
	EXPECT_TRUE(near(diamond.position, Vector2(-std::sqrt(2.0f), 0), 1e-5f));
	EXPECT_TRUE(near(diamond.size, Vector2(2 * std::sqrt(2.0f), 2 * std::sqrt(2.0f)), 1e-5f));
	// xform_inv maps the corners back for a rotation.
	const Rect2 back = Transform2D(HALF_PI, Vector2(10, 0)).xform_inv(turned);
	EXPECT_TRUE(near(back.position, r.position, 1e-5f));
	EXPECT_TRUE(near(back.size, r.size, 1e-5f));
	EXPECT_EQ(Transform2D(1, 0, 0, 1, 1, 1).xform_inv(Rect2(0, 0, 3, 3)), Rect2(-1, -1, 3, 3));
}

TEST(Transform2D, LookingAt) {
	// From the identity: the x axis turns to the target.
	const Transform2D up = Transform2D().looking_at(Vector2(0, 5));
	EXPECT_NEAR(up.get_rotation(), HALF_PI, 1e-6f);
	EXPECT_TRUE(near(up.get_scale(), Vector2(1, 1)));

	// The origin stays; scale is dropped; the rotation is absolute.
	const Transform2D scaled(1.0f, Vector2(3, 2), 0, Vector2(1, 1));
	const Transform2D looked = scaled.looking_at(Vector2(1, -4));
	EXPECT_EQ(looked.get_origin(), Vector2(1, 1));
	EXPECT_NEAR(looked.get_rotation(), -HALF_PI, 1e-5f);
	EXPECT_TRUE(near(looked.get_scale(), Vector2(1, 1), 1e-5f));
	EXPECT_TRUE(near(looked.xform(Vector2(5, 0)), Vector2(1, -4), 1e-4f));

	// A skewed transform faces the target too, its skew dropped.
	const Transform2D sk(1.0f, Vector2(3, 2), 0.4f, Vector2(1, 1));
	const Transform2D looked_sk = sk.looking_at(Vector2(4, 5));
	EXPECT_NEAR(looked_sk.get_rotation(), std::atan2(4.0f, 3.0f), 1e-5f);
	EXPECT_NEAR(looked_sk.get_skew(), 0, 1e-5f);
	EXPECT_TRUE(near(looked_sk.get_scale(), Vector2(1, 1), 1e-5f));
	EXPECT_TRUE(near(looked_sk.xform(Vector2(5, 0)), Vector2(4, 5), 1e-4f));

	// A mirrored transform still points its x axis at the target.
	const Transform2D m(0.3f, Vector2(2, -1), 0, Vector2(-2, 0));
	const Transform2D lm = m.looking_at(Vector2(-2, 3));
	EXPECT_TRUE(near(lm.basis_xform(Vector2(1, 0)), Vector2(0, 1), 1e-5f));

	// A target on the origin gives no direction: the rotation is kept.
	EXPECT_NEAR(sk.looking_at(Vector2(1, 1)).get_rotation(), 1.0f, 1e-6f);
	// A singular basis still has a rotation to turn.
	const Transform2D flat(0.5f, Vector2(2, 0), 0, Vector2(0, 0));
	EXPECT_NEAR(std::fabs(flat.looking_at(Vector2(-1, 0)).get_rotation()), PI, 1e-5f);
}

TEST(Transform2D, InterpolateWith) {
	// The shorter way round: 170 and -170 degrees meet at 180, not 0.
	const float deg = PI / 180;
	const Transform2D a(170 * deg, Vector2());
	const Transform2D b(-170 * deg, Vector2());
	const Transform2D mid = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(std::fabs(mid.get_rotation()), PI, 1e-5f);
	EXPECT_TRUE(near(mid[0], Vector2(-1, 0), 1e-5f));

	// Each part is blended on its own.
	const Transform2D from(0.2f, Vector2(1, 2), 0.1f, Vector2(0, 10));
	const Transform2D to(0.8f, Vector2(3, 6), 0.5f, Vector2(20, -10));
	const Transform2D quarter = from.interpolate_with(to, 0.25f);
	EXPECT_NEAR(quarter.get_rotation(), 0.35f, 1e-5f);
	EXPECT_TRUE(near(quarter.get_scale(), Vector2(1.5f, 3), 1e-5f));
	EXPECT_NEAR(quarter.get_skew(), 0.2f, 1e-5f);
	EXPECT_EQ(quarter.get_origin(), Vector2(5, 5));
	EXPECT_TRUE(near(from.interpolate_with(to, 0), from, 1e-5f));
	EXPECT_TRUE(near(from.interpolate_with(to, 1), to, 1e-5f));

	// Mirrored ends keep their negative y scale.
	const Transform2D ma(0, Vector2(1, -1), 0, Vector2());
	const Transform2D mb(0, Vector2(1, -3), 0, Vector2());
	EXPECT_TRUE(near(ma.interpolate_with(mb, 0.5f).get_scale(), Vector2(1, -2), 1e-5f));
}

TEST(Transform2D, TextForm) {
	EXPECT_EQ(text(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(text(Transform2D(0.5f, -2, 3.25f, 4, NaN, 1.0f / 3.0f)), "[X: (0.5, -2.0), Y: (3.25, 4.0), O: (nan, 0.333333)]");
}

// Differential checks against glm in double precision. A transform embeds
// in a 4x4 matrix acting on the xy plane.

glm::dmat4 to_glm(const Transform2D &p_t) {
	glm::dmat4 m(1.0);
	m[0] = glm::dvec4(p_t[0].x, p_t[0].y, 0, 0);
	m[1] = glm::dvec4(p_t[1].x, p_t[1].y, 0, 0);
	m[3] = glm::dvec4(p_t[2].x, p_t[2].y, 0, 1);
	return m;
}

// Each component within p_rel of the reference, relative to the size of the
// reference's column (absolute below 1).
::testing::AssertionResult matches(const Transform2D &p_t, const glm::dmat4 &p_ref, double p_rel) {
	const int ref_col[3] = { 0, 1, 3 };
	for (int i = 0; i < 3; i++) {
		const glm::dvec4 c = p_ref[ref_col[i]];
		const double scale = std::max(1.0, std::max(std::fabs(c.x), std::fabs(c.y)));
		if (std::fabs(p_t[i].x - c.x) > p_rel * scale || std::fabs(p_t[i].y - c.y) > p_rel * scale) {
			return ::testing::AssertionFailure() << "column " << i << ": " << text(p_t) << " vs (" << c.x << ", " << c.y << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

struct Random : TestRandom {
	Random() :
			TestRandom(20261217) {}

	// Scales in [0.25, 4] of either sign and skews up to 1.2 rad keep the
	// basis well conditioned for float arithmetic.
	Transform2D transform() {
		const float sx = uniform(0.25f, 4) * (uniform(0, 1) < 0.5f ? -1 : 1);
		const float sy = uniform(0.25f, 4) * (uniform(0, 1) < 0.5f ? -1 : 1);
		return Transform2D(uniform(-4, 4), Vector2(sx, sy), uniform(-1.2f, 1.2f), Vector2(uniform(-100, 100), uniform(-100, 100)));
	}
};

TEST(Transform2D, MatchesGlmOnRandomTransforms) {
	Random rng;
	const glm::dvec3 z_axis(0, 0, 1);
	for (int i = 0; i < 500; i++) {
		const Transform2D a = rng.transform();
		const Transform2D b = rng.transform();
		const glm::dmat4 ga = to_glm(a);
		const glm::dmat4 gb = to_glm(b);
		SCOPED_TRACE(text(a) + " and " + text(b));

		ASSERT_TRUE(matches(a * b, ga * gb, 2e-6));
		ASSERT_TRUE(matches(a.affine_inverse(), glm::inverse(ga), 1e-4));
		ASSERT_NEAR(a.determinant(), glm::determinant(ga), 1e-5 * std::max(1.0, std::fabs(glm::determinant(ga))));

		const Vector2 p(rng.uniform(-50, 50), rng.uniform(-50, 50));
		const glm::dvec4 gp = ga * glm::dvec4(p.x, p.y, 0, 1);
		ASSERT_NEAR(a.xform(p).x, gp.x, 1e-4 * std::max(1.0, std::fabs(gp.x)));
		ASSERT_NEAR(a.xform(p).y, gp.y, 1e-4 * std::max(1.0, std::fabs(gp.y)));

		// The constructor is rotation * shear of the y axis * scale.
		const float rot = rng.uniform(-4, 4);
		const float skew = rng.uniform(-1.2f, 1.2f);
		const Vector2 scale(rng.uniform(-3, 3), rng.uniform(-3, 3));
		const Vector2 pos(rng.uniform(-9, 9), rng.uniform(-9, 9));
		glm::dmat4 shear(1.0);
		shear[1] = glm::dvec4(-std::sin(double(skew)), std::cos(double(skew)), 0, 0);
		const glm::dmat4 built = glm::translate(glm::dmat4(1.0), glm::dvec3(pos.x, pos.y, 0)) *
								 glm::rotate(glm::dmat4(1.0), double(rot), z_axis) * shear *
								 glm::scale(glm::dmat4(1.0), glm::dvec3(scale.x, scale.y, 1));
		ASSERT_TRUE(matches(Transform2D(rot, scale, skew, pos), built, 2e-6));

		// Parent-frame forms multiply from the left, local forms from the right.
		const glm::dmat4 turn = glm::rotate(glm::dmat4(1.0), double(rot), z_axis);
		const glm::dmat4 move = glm::translate(glm::dmat4(1.0), glm::dvec3(pos.x, pos.y, 0));
		const glm::dmat4 grow = glm::scale(glm::dmat4(1.0), glm::dvec3(scale.x, scale.y, 1));
		ASSERT_TRUE(matches(a.rotated(rot), turn * ga, 2e-6));
		ASSERT_TRUE(matches(a.rotated_local(rot), ga * turn, 2e-6));
		ASSERT_TRUE(matches(a.translated(pos), move * ga, 2e-6));
		ASSERT_TRUE(matches(a.translated_local(pos), ga * move, 2e-6));
		ASSERT_TRUE(matches(a.scaled(scale), grow * ga, 2e-6));
		ASSERT_TRUE(matches(a.scaled_local(scale), ga * grow, 2e-6));
	}
}

} // namespace test_local_transform_2d
