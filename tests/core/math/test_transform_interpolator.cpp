#include "core/math/transform_interpolator.h"
#include "core/string/ustring.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>
#include <random>

namespace test_local_transform_interpolator {

using TI = TransformInterpolator;

const real_t PI_F = (real_t)Math::PI;

::testing::AssertionResult basis_near(const Basis &p_a, const Basis &p_b, real_t p_tol) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!(std::fabs(p_a.rows[i][j] - p_b.rows[i][j]) <= p_tol)) {
				return ::testing::AssertionFailure() << "element (" << i << ", " << j << "): " << p_a.rows[i][j] << " vs " << p_b.rows[i][j]
													 << " (tolerance " << p_tol << ")";
			}
		}
	}
	return ::testing::AssertionSuccess();
}

Basis rot(const Vector3 &p_axis, real_t p_angle) {
	return Basis(p_axis.normalized(), p_angle);
}

// Scales the columns (the axes) of a basis.
Basis axes_scaled(const Basis &p_b, const Vector3 &p_scale) {
	return p_b.scaled_local(p_scale);
}

TEST(TransformInterpolator, FindMethodTable) {
	const Basis r30 = rot(Vector3(1, 2, 3), 0.5f);
	const Basis r90 = rot(Vector3(0, 1, 0), PI_F / 2);
	struct Case {
		const char *name;
		Basis a, b;
		TI::Method expected;
	};
	const Case cases[] = {
		{ "identity twice", Basis(), Basis(), TI::METHOD_LERP },
		{ "equal rotations", r30, r30, TI::METHOD_LERP },
		{ "rotation and itself scaled by 2", r30, r30 * 2, TI::METHOD_LERP },
		{ "rotations 0.005 rad apart", r30, r30.rotated(Vector3(0, 0, 1), 0.005f), TI::METHOD_LERP },
		{ "rotations 0.02 rad apart", r30, r30.rotated(Vector3(0, 0, 1), 0.02f), TI::METHOD_SLERP },
		{ "0 and 90 degrees", Basis(), r90, TI::METHOD_SLERP },
		{ "0 and 90 degrees scaled by 2", Basis(), r90 * 2, TI::METHOD_SCALED_SLERP },
		{ "90 degrees with axes scaled (1, 2, 3)", r30, axes_scaled(r90, Vector3(1, 2, 3)), TI::METHOD_SCALED_SLERP },
		{ "axis lengths within tolerance of 1", Basis(), r90 * 1.0004f, TI::METHOD_SLERP },
		// The first basis only has to be a rotation; its scale is not looked at.
		{ "scaled first, unit second", Basis() * 2, r90, TI::METHOD_SLERP },
		{ "zero column first", axes_scaled(r30, Vector3(1, 0, 1)), r90, TI::METHOD_LERP },
		{ "zero column second", r30, axes_scaled(r90, Vector3(1, 1, 0)), TI::METHOD_LERP },
		{ "zero basis", Basis(), Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), TI::METHOD_LERP },
		{ "sheared", Basis(), Basis(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1)), TI::METHOD_LERP },
		{ "mirrored", r30, axes_scaled(r90, Vector3(-1, 1, 1)), TI::METHOD_LERP },
		{ "mirrored first", axes_scaled(r90, Vector3(1, 1, -1)), r30, TI::METHOD_LERP },
		{ "NaN", Basis(), Basis(NAN, 0, 0, 0, 1, 0, 0, 0, 1), TI::METHOD_LERP },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TI::find_method(c.a, c.b), c.expected) << c.name;
	}
}

TEST(TransformInterpolator, TestBasisSteps) {
	// A rotation passes as it stands and hands back its quaternion.
	const Basis r = rot(Vector3(1, -1, 2), 1.2f);
	Quaternion q;
	EXPECT_EQ(TI::test_basis(r, false, q), TI::METHOD_SLERP);
	EXPECT_TRUE(q.is_equal_approx(r.get_quaternion()));
	// Asking for normalisation makes a rotation a scaled one.
	EXPECT_EQ(TI::test_basis(r, true, q), TI::METHOD_SCALED_SLERP);
	// The quaternion is that of the normalised basis.
	Quaternion qs;
	EXPECT_EQ(TI::test_basis(axes_scaled(r, Vector3(3, 0.5f, 2)), false, qs), TI::METHOD_SCALED_SLERP);
	EXPECT_TRUE(qs.is_equal_approx(q)) << String(qs).utf8().get_data();

	// The shear is normalised first, then fails the determinant test
	// (0.894 after normalising).
	Basis sheared(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1));
	EXPECT_EQ(TI::test_basis(sheared, false, q), TI::METHOD_LERP);
	// A determinant of 1 is not enough: this shear keeps it but fails the
	// orthogonality test.
	Basis unit_det_shear(Vector3(1, 0, 0), Vector3(0.05f, 0.99875f, 0), Vector3(0, 0, 1));
	ASSERT_NEAR(unit_det_shear.get_column(1).length_squared(), 1, 0.001);
	EXPECT_EQ(TI::test_basis(unit_det_shear, false, q), TI::METHOD_LERP);
	// Too short to normalise.
	EXPECT_EQ(TI::test_basis(axes_scaled(r, Vector3(1, 0.003f, 1)), false, q), TI::METHOD_LERP);
	EXPECT_EQ(TI::test_basis(axes_scaled(r, Vector3(1, 0.004f, 1)), false, q), TI::METHOD_SCALED_SLERP);
}

TEST(TransformInterpolator, ScaledSlerpMidpoint) {
	// 0 degrees and 90 degrees scaled by 2: halfway is 45 degrees with axes
	// of length 1.5.
	const Basis r90 = rot(Vector3(0, 1, 0), PI_F / 2) * 2;
	Basis result;
	TI::interpolate_basis(Basis(), r90, result, 0.5f);
	EXPECT_TRUE(basis_near(result, rot(Vector3(0, 1, 0), PI_F / 4) * 1.5f, 2e-6f));
	for (int j = 0; j < 3; j++) {
		EXPECT_NEAR(result.get_column(j).length(), 1.5f, 2e-6f);
	}

	// The same through the transform entry point, with the origin blended.
	Transform3D t;
	TI::interpolate_transform_3d(Transform3D(Basis(), Vector3(1, 2, 3)), Transform3D(r90, Vector3(5, -2, 3)), t, 0.5f);
	EXPECT_TRUE(basis_near(t.basis, result, 0));
	EXPECT_TRUE(t.origin.is_equal_approx(Vector3(3, 0, 3)));
}

TEST(TransformInterpolator, EqualRotationsBlendToThatRotation) {
	const Basis r = rot(Vector3(2, 1, -1), 2.5f);
	for (real_t f : { 0.0f, 0.3f, 1.0f, 1.7f }) {
		Basis result;
		TI::interpolate_basis(r, r, result, f);
		EXPECT_TRUE(basis_near(result, r, 1e-6f)) << f;
	}
	// A rotation and itself doubled: the linear blend scales it.
	Basis result;
	TI::interpolate_basis(r, r * 2, result, 0.25f);
	EXPECT_TRUE(basis_near(result, r * 1.25f, 2e-6f));
}

// Differential checks of the two slerp paths against glm in double
// precision. glm's quaternions are (w, x, y, z); its matrices [column][row].
glm::dmat3 to_glm(const Basis &p_b) {
	glm::dmat3 m;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			m[j][i] = p_b.rows[i][j];
		}
	}
	return m;
}

Basis from_glm(const glm::dmat3 &p_m) {
	Basis b;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			b.rows[i][j] = (real_t)p_m[j][i];
		}
	}
	return b;
}

class RandomRotations : TestRandom {
public:
	explicit RandomRotations(uint32_t p_seed) :
			TestRandom(p_seed) {}
	real_t uniform(real_t p_lo, real_t p_hi) {
		return std::uniform_real_distribution<real_t>(p_lo, p_hi)(engine);
	}
	Basis rotation() {
		Vector3 axis;
		do {
			axis = Vector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
		} while (axis.length() < 0.1f);
		return rot(axis, uniform(-PI_F, PI_F));
	}
};

TEST(TransformInterpolator, SlerpPathMatchesGlm) {
	RandomRotations rng(77);
	int count = 0;
	for (int n = 0; n < 1000; n++) {
		const Basis a = rng.rotation();
		const Basis b = rng.rotation();
		const glm::dquat qa = glm::quat_cast(to_glm(a));
		const glm::dquat qb = glm::quat_cast(to_glm(b));
		if (std::fabs(glm::dot(qa, qb)) > 0.999) {
			continue;
		}
		count++;
		ASSERT_EQ(TI::find_method(a, b), TI::METHOD_SLERP) << n;
		const real_t f = rng.uniform(0, 1);
		Basis result;
		TI::interpolate_basis(a, b, result, f);
		ASSERT_TRUE(basis_near(result, from_glm(glm::mat3_cast(glm::slerp(qa, qb, (double)f))), 2e-5f)) << n;
	}
	EXPECT_GT(count, 900);
}

TEST(TransformInterpolator, ScaledSlerpPathMatchesGlm) {
	// Rotations with differently scaled axes: the rotation is slerped and
	// each axis length blended on its own.
	RandomRotations rng(78);
	int count = 0;
	for (int n = 0; n < 1000; n++) {
		const Basis ra = rng.rotation();
		const Basis rb = rng.rotation();
		const Vector3 sa(rng.uniform(0.2f, 3), rng.uniform(0.2f, 3), rng.uniform(0.2f, 3));
		const Vector3 sb(rng.uniform(0.2f, 3), rng.uniform(0.2f, 3), rng.uniform(0.2f, 3));
		const glm::dquat qa = glm::quat_cast(to_glm(ra));
		const glm::dquat qb = glm::quat_cast(to_glm(rb));
		if (std::fabs(glm::dot(qa, qb)) > 0.999) {
			continue;
		}
		count++;
		const Basis a = axes_scaled(ra, sa);
		const Basis b = axes_scaled(rb, sb);
		ASSERT_EQ(TI::find_method(a, b), TI::METHOD_SCALED_SLERP) << n;
		const real_t f = rng.uniform(0, 1);
		Basis result;
		TI::interpolate_basis(a, b, result, f);
		const Basis expected = axes_scaled(from_glm(glm::mat3_cast(glm::slerp(qa, qb, (double)f))), sa.lerp(sb, f));
		ASSERT_TRUE(basis_near(result, expected, 6e-5f)) << n;
	}
	EXPECT_GT(count, 900);
	// The ends give the inputs back.
	const Basis a = axes_scaled(rng.rotation(), Vector3(0.5f, 2, 1));
	const Basis b = axes_scaled(rng.rotation(), Vector3(3, 1, 0.25f));
	Basis result;
	TI::interpolate_basis(a, b, result, 0);
	EXPECT_TRUE(basis_near(result, a, 1e-5f));
	TI::interpolate_basis(a, b, result, 1);
	EXPECT_TRUE(basis_near(result, b, 1e-5f));
}

TEST(TransformInterpolator, LinearPathKeepsRowsFromCollapsing) {
	const Basis zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
	const Basis a = rot(Vector3(1, 1, 0), 0.7f) * 3;
	Basis result;
	// Halfway to zero is a plain blend.
	TI::interpolate_basis(a, zero, result, 0.5f);
	EXPECT_TRUE(basis_near(result, a * 0.5f, 1e-6f));
	// At the zero basis every row is replaced on the diagonal.
	TI::interpolate_basis(a, zero, result, 1);
	EXPECT_TRUE(result == Basis(0.0001f, 0, 0, 0, 0.0001f, 0, 0, 0, 0.0001f));
	// Only collapsed rows change: row 1 is zero here, the others are not.
	const Basis b(1, 2, 3, 0, 0, 0, 4, 5, 6);
	TI::interpolate_basis_linear(Basis(), b, result, 1);
	EXPECT_TRUE(result == Basis(1, 2, 3, 0, 0.0001f, 0, 4, 5, 6));
	// A row just longer than 0.0001 stays.
	const Basis tiny(0.00011f, 0, 0, 0, 1, 0, 0, 0, 1);
	TI::interpolate_basis_linear(tiny, tiny, result, 0.5f);
	EXPECT_EQ(result.rows[0][0], 0.00011f);

	// A sheared pair is blended element by element.
	const Basis s1(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1));
	const Basis s2(Vector3(2, 0, 0), Vector3(0, 1, 0.5f), Vector3(0, 0, 1));
	TI::interpolate_basis(s1, s2, result, 0.25f);
	EXPECT_TRUE(basis_near(result, s1.lerp(s2, 0.25f), 0));
}

TEST(TransformInterpolator, ViaMethod) {
	const Basis a = rot(Vector3(0, 0, 1), 0.2f);
	const Basis b = rot(Vector3(0, 0, 1), 1.4f);
	Basis result;
	TI::interpolate_basis_via_method(a, b, result, 0.5f, TI::METHOD_SLERP);
	EXPECT_TRUE(basis_near(result, rot(Vector3(0, 0, 1), 0.8f), 2e-6f));
	TI::interpolate_basis_via_method(a * 2, b * 4, result, 0.5f, TI::METHOD_SCALED_SLERP);
	EXPECT_TRUE(basis_near(result, rot(Vector3(0, 0, 1), 0.8f) * 3, 5e-6f));
	TI::interpolate_basis_via_method(a, b, result, 0.5f, TI::METHOD_LERP);
	EXPECT_TRUE(basis_near(result, a.lerp(b, 0.5f), 0));
	// An unknown method blends linearly.
	TI::interpolate_basis_via_method(a, b, result, 0.5f, (TI::Method)7);
	EXPECT_TRUE(basis_near(result, a.lerp(b, 0.5f), 0));

	// The transform form blends the origin whatever the method.
	Transform3D t;
	TI::interpolate_transform_3d_via_method(Transform3D(a, Vector3(0, 0, 0)), Transform3D(b, Vector3(4, 8, -4)), t, 0.25f, TI::METHOD_LERP);
	EXPECT_TRUE(basis_near(t.basis, a.lerp(b, 0.25f), 0));
	EXPECT_TRUE(t.origin.is_equal_approx(Vector3(1, 2, -1)));
}

TEST(TransformInterpolator, ResultMayBeAnInput) {
	const Transform3D prev(rot(Vector3(1, 0, 0), 0.3f) * 2, Vector3(1, 1, 1));
	const Transform3D curr(rot(Vector3(0, 1, 0), 1.1f), Vector3(3, 5, 7));
	Transform3D expected;
	TI::interpolate_transform_3d(prev, curr, expected, 0.4f);
	Transform3D p = prev;
	TI::interpolate_transform_3d(p, curr, p, 0.4f);
	EXPECT_TRUE(p == expected);
	Transform3D c = curr;
	TI::interpolate_transform_3d(prev, c, c, 0.4f);
	EXPECT_TRUE(c == expected);

	const Transform2D prev2(0.3f, Vector2(1, 2));
	const Transform2D curr2(Vector2(-1, 0), Vector2(0, 1), Vector2(5, 6)); // mirrored
	Transform2D expected2;
	TI::interpolate_transform_2d(prev2, curr2, expected2, 0.5f);
	Transform2D p2 = prev2;
	TI::interpolate_transform_2d(p2, curr2, p2, 0.5f);
	EXPECT_TRUE(p2 == expected2);
}

TEST(TransformInterpolator, QuatSlerpUnchecked) {
	const Quaternion q = Quaternion(Vector3(1, 2, 3).normalized(), 0.9f);
	for (real_t f : { 0.0f, 0.25f, 0.5f, 1.0f, 1.5f }) {
		// q and -q are the same rotation; the sign is corrected first.
		EXPECT_TRUE(TI::quat_slerp_unchecked(q, -q, f).is_equal_approx(q)) << f;
	}
	// Nearly equal inputs blend linearly, without normalising.
	const Quaternion a(0, 0, 0, 1);
	const Quaternion b(0.001f, 0, 0, 1);
	const Quaternion mid = TI::quat_slerp_unchecked(a, b, 0.5f);
	EXPECT_EQ(mid, Quaternion(0.0005f, 0, 0, 1));

	// Against glm on the shorter arc, at and beyond the ends.
	const Quaternion from(Vector3(0, 1, 0), 0.3f);
	const Quaternion to(Vector3(1, 1, 0).normalized(), -2.5f);
	for (real_t f : { -0.25f, 0.0f, 0.3f, 0.5f, 1.0f, 1.25f }) {
		const glm::dquat g = glm::slerp(glm::dquat(from.w, from.x, from.y, from.z), glm::dquat(to.w, to.x, to.y, to.z), (double)f);
		const Quaternion r = TI::quat_slerp_unchecked(from, to, f);
		EXPECT_NEAR(r.x, g.x, 2e-6) << f;
		EXPECT_NEAR(r.y, g.y, 2e-6) << f;
		EXPECT_NEAR(r.z, g.z, 2e-6) << f;
		EXPECT_NEAR(r.w, g.w, 2e-6) << f;
	}
}

TEST(TransformInterpolator, Vec3NormalizeAndOrthonormalize) {
	Vector3 v(3, 4, 0);
	EXPECT_EQ(TI::vec3_normalize(v), 5);
	EXPECT_TRUE(v.is_equal_approx(Vector3(0.6f, 0.8f, 0)));
	Vector3 z(0, 0, 0);
	EXPECT_EQ(TI::vec3_normalize(z), 0);
	EXPECT_TRUE(z == Vector3());
	// A NaN is divided through, not zeroed.
	Vector3 n(NAN, 1, 0);
	EXPECT_TRUE(std::isnan(TI::vec3_normalize(n)));
	EXPECT_TRUE(std::isnan(n.y));

	// Lengths of X, of Y without its X part, of Z without its X and Y parts.
	Basis b(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 4));
	EXPECT_TRUE(TI::basis_orthonormalize(b).is_equal_approx(Vector3(2, 3, 4)));
	EXPECT_TRUE(basis_near(b, Basis(), 1e-7f));
	// Both dot products use Z as it was: the result is truly orthonormal.
	Basis skew(Vector3(1, 1, 0), Vector3(0, 1, 1), Vector3(1, 0, 1));
	const Vector3 lengths = TI::basis_orthonormalize(skew);
	EXPECT_TRUE(skew.is_orthonormal());
	EXPECT_NEAR(lengths.x, std::sqrt(2.0f), 1e-6f);
	EXPECT_NEAR(lengths.y, std::sqrt(1.5f), 1e-6f);
	EXPECT_NEAR(lengths.z, 2 / std::sqrt(3.0f), 1e-6f);
	// A zero column stays zero.
	Basis flat(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(0, 0, 5));
	EXPECT_TRUE(TI::basis_orthonormalize(flat).is_equal_approx(Vector3(1, 0, 5)));
	EXPECT_TRUE(flat.get_column(1) == Vector3());
}

TEST(TransformInterpolator, OrthogonalityTests) {
	const Basis r = rot(Vector3(1, 2, -2), 2.0f);
	EXPECT_TRUE(TI::basis_is_orthogonal(r, 0.01f));
	EXPECT_FALSE(TI::basis_is_orthogonal(r * 1.01f, 0.01f));
	EXPECT_TRUE(TI::basis_is_orthogonal(r * 1.001f, 0.01f));
	EXPECT_FALSE(TI::basis_is_orthogonal(Basis(Vector3(1, 0, 0), Vector3(0.05f, 1, 0), Vector3(0, 0, 1)), 0.01f));

	EXPECT_TRUE(TI::basis_is_orthogonal_any_scale(r));
	EXPECT_TRUE(TI::basis_is_orthogonal_any_scale(axes_scaled(r, Vector3(5, 0.01f, 1))));
	EXPECT_FALSE(TI::basis_is_orthogonal_any_scale(axes_scaled(r, Vector3(1, 1, -1))));
	EXPECT_FALSE(TI::basis_is_orthogonal_any_scale(axes_scaled(r, Vector3(1, 0.0005f, 1))));
	EXPECT_FALSE(TI::basis_is_orthogonal_any_scale(Basis(Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(0, 0, 1))));
}

TEST(TransformInterpolator, Checksum) {
	EXPECT_EQ(TI::checksum_transform_3d(Transform3D()), -1);
	// Origin sum, minus row 0, plus row 1, minus row 2.
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30);
	EXPECT_EQ(TI::checksum_transform_3d(t), 60 - 6 + 15 - 24);
}

TEST(TransformInterpolator, Transform2D) {
	// Same handedness: the transform's own interpolation.
	const Transform2D a(0.2f, Vector2(1, 0.5f), 0, Vector2(1, 2));
	const Transform2D b(1.4f, Vector2(2, 1.5f), 0.1f, Vector2(5, -2));
	Transform2D result;
	for (real_t f : { 0.0f, 0.3f, 1.0f }) {
		TI::interpolate_transform_2d(a, b, result, f);
		EXPECT_TRUE(result == a.interpolate_with(b, f)) << f;
	}
	// Both mirrored: still the plain interpolation.
	const Transform2D am(0.2f, Vector2(1, -0.5f), 0, Vector2(1, 2));
	const Transform2D bm(1.4f, Vector2(2, -1.5f), 0, Vector2(5, -2));
	TI::interpolate_transform_2d(am, bm, result, 0.5f);
	EXPECT_TRUE(result == am.interpolate_with(bm, 0.5f));
	// Exactly one mirrored: the axes jump to the second at once, the origin
	// moves smoothly.
	for (real_t f : { 0.0f, 0.25f, 1.0f }) {
		TI::interpolate_transform_2d(a, bm, result, f);
		EXPECT_TRUE(result.columns[0] == bm.columns[0]) << f;
		EXPECT_TRUE(result.columns[1] == bm.columns[1]) << f;
		EXPECT_TRUE(result.columns[2].is_equal_approx(a.columns[2].lerp(bm.columns[2], f))) << f;
	}
	// A zero determinant counts as unmirrored.
	const Transform2D flat(Vector2(1, 0), Vector2(2, 0), Vector2(0, 0));
	TI::interpolate_transform_2d(a, flat, result, 0.5f);
	EXPECT_TRUE(result == a.interpolate_with(flat, 0.5f));
}

} // namespace test_local_transform_interpolator
