// Differential checks of Basis and Quaternion against glm and Eigen, both
// evaluated in double precision, on seeded random inputs.
//
// Conventions mapped here:
// - Basis stores rows; rows[i][j] is element (i, j) of the matrix that
//   multiplies column vectors, as in Eigen. glm indexes [column][row].
// - Quaternion components are (x, y, z, w); glm and Eigen construct theirs
//   as (w, x, y, z). q and -q are the same rotation, so conversions from a
//   matrix are compared up to sign.
// - Euler order XYZ means the matrix Rx * Ry * Rz (and so on for the other
//   orders); Eigen's eulerAngles(a0, a1, a2) names the same product, but
//   picks the solution whose first angle lies in [0, pi] where ours keeps the
//   middle angle inside [-pi/2, pi/2].

#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>

namespace test_basis_reference {

const double PI_D = 3.14159265358979323846;

class Rng : TestRandom {
public:
	explicit Rng(uint32_t p_seed) :
			TestRandom(p_seed) {}
	double uniform(double p_lo, double p_hi) { return uniform_double(p_lo, p_hi); }
	Basis basis(double p_range) {
		Basis b;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				b.rows[i][j] = (real_t)uniform(-p_range, p_range);
			}
		}
		return b;
	}
	// A uniformly spread unit quaternion, in double precision.
	Eigen::Quaterniond rotation() {
		Eigen::Vector4d v;
		do {
			v = Eigen::Vector4d(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
		} while (v.norm() < 0.1 || v.norm() > 1);
		v.normalize();
		return Eigen::Quaterniond(v[3], v[0], v[1], v[2]);
	}
};

Eigen::Matrix3d to_eigen(const Basis &p_b) {
	Eigen::Matrix3d m;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			m(i, j) = p_b.rows[i][j];
		}
	}
	return m;
}

glm::dmat3 to_glm(const Basis &p_b) {
	glm::dmat3 m;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			m[j][i] = p_b.rows[i][j];
		}
	}
	return m;
}

Eigen::Matrix3d glm_to_eigen(const glm::dmat3 &p_m) {
	Eigen::Matrix3d m;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			m(i, j) = p_m[j][i];
		}
	}
	return m;
}

Basis from_eigen(const Eigen::Matrix3d &p_m) {
	Basis b;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			b.rows[i][j] = (real_t)p_m(i, j);
		}
	}
	return b;
}

Quaternion from_eigen(const Eigen::Quaterniond &p_q) {
	return Quaternion((real_t)p_q.x(), (real_t)p_q.y(), (real_t)p_q.z(), (real_t)p_q.w());
}

Eigen::Quaterniond to_eigen(const Quaternion &p_q) {
	return Eigen::Quaterniond(p_q.w, p_q.x, p_q.y, p_q.z);
}

glm::dquat to_glm(const Quaternion &p_q) {
	return glm::dquat(p_q.w, p_q.x, p_q.y, p_q.z);
}

::testing::AssertionResult matches(const Basis &p_b, const Eigen::Matrix3d &p_ref, double p_tol) {
	const double diff = (to_eigen(p_b) - p_ref).cwiseAbs().maxCoeff();
	if (diff <= p_tol) {
		return ::testing::AssertionSuccess();
	}
	Eigen::IOFormat fmt(8, 0, ", ", "; ", "", "", "[", "]");
	return ::testing::AssertionFailure() << "max difference " << diff << " > " << p_tol
										 << "\n  ours:      " << to_eigen(p_b).format(fmt)
										 << "\n  reference: " << p_ref.format(fmt);
}

// q and -q are the same rotation.
::testing::AssertionResult same_rotation(const Quaternion &p_q, const Eigen::Quaterniond &p_ref, double p_tol) {
	const Eigen::Vector4d ours(p_q.x, p_q.y, p_q.z, p_q.w);
	const Eigen::Vector4d ref(p_ref.x(), p_ref.y(), p_ref.z(), p_ref.w());
	const double diff = std::min((ours - ref).cwiseAbs().maxCoeff(), (ours + ref).cwiseAbs().maxCoeff());
	if (diff <= p_tol) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "max difference " << diff << " > " << p_tol
										 << "\n  ours:      " << ours.transpose()
										 << "\n  reference: " << ref.transpose();
}

TEST(BasisReference, InverseAndDeterminantMatchGlmAndEigen) {
	Rng rng(1234);
	int checked = 0;
	for (int n = 0; n < 2000; n++) {
		const Basis b = rng.basis(n % 2 ? 3.0 : 0.5);
		const Eigen::Matrix3d e = to_eigen(b);
		const glm::dmat3 g = to_glm(b);
		SCOPED_TRACE(n);

		// The determinant is a sum of products; float rounding is relative to
		// the largest of them.
		const double det_ref = e.determinant();
		ASSERT_NEAR(det_ref, glm::determinant(g), 1e-12 * (1 + std::fabs(det_ref)));
		const double scale = e.cwiseAbs().rowwise().sum().prod();
		ASSERT_NEAR(b.determinant(), det_ref, 4e-7 * scale);

		// Well-conditioned matrices only: the error of a float inverse grows
		// with the condition number.
		Eigen::JacobiSVD<Eigen::Matrix3d> svd(e);
		const double cond = svd.singularValues()(0) / svd.singularValues()(2);
		if (!(cond < 50)) {
			continue;
		}
		checked++;
		const Eigen::Matrix3d inv_ref = e.inverse();
		ASSERT_TRUE(glm_to_eigen(glm::inverse(g)).isApprox(inv_ref, 1e-12));
		const double tol = 2e-6 * cond * inv_ref.cwiseAbs().maxCoeff();
		ASSERT_TRUE(matches(b.inverse(), inv_ref, tol));
		Basis in_place = b;
		in_place.invert();
		ASSERT_TRUE(in_place == b.inverse());
	}
	EXPECT_GT(checked, 1000);
}

TEST(BasisReference, QuaternionToBasisMatchesGlmAndEigen) {
	Rng rng(99);
	for (int n = 0; n < 2000; n++) {
		const Eigen::Quaterniond qe = rng.rotation();
		// set_quaternion divides by the squared length, so a scaled
		// quaternion gives the same rotation.
		const real_t k = (n % 3 == 0) ? (real_t)rng.uniform(0.2, 5) : 1.0f;
		const Quaternion q = from_eigen(qe) * k;
		SCOPED_TRACE(n);

		const Eigen::Matrix3d ref = qe.toRotationMatrix();
		ASSERT_TRUE(glm_to_eigen(glm::mat3_cast(glm::dquat(qe.w(), qe.x(), qe.y(), qe.z()))).isApprox(ref, 1e-12));
		const Basis b(q);
		ASSERT_TRUE(matches(b, ref, 2e-6));

		// Rotating a vector by the quaternion and by the basis agree with the
		// reference for a unit quaternion.
		const Vector3 v((real_t)rng.uniform(-2, 2), (real_t)rng.uniform(-2, 2), (real_t)rng.uniform(-2, 2));
		const Eigen::Vector3d rv = ref * Eigen::Vector3d(v.x, v.y, v.z);
		const Vector3 bv = b.xform(v);
		EXPECT_NEAR(bv.x, rv.x(), 1e-5);
		EXPECT_NEAR(bv.y, rv.y(), 1e-5);
		EXPECT_NEAR(bv.z, rv.z(), 1e-5);
		if (k == 1.0f) {
			const glm::dvec3 gv = to_glm(q) * glm::dvec3(v.x, v.y, v.z);
			const Vector3 qv = q.xform(v);
			EXPECT_NEAR(qv.x, gv.x, 1e-5);
			EXPECT_NEAR(qv.y, gv.y, 1e-5);
			EXPECT_NEAR(qv.z, gv.z, 1e-5);
		}
	}
}

TEST(BasisReference, QuaternionProductMatchesMatrixProduct) {
	// The Hamilton product composes like the matrices: Basis(a * b) is
	// Basis(a) * Basis(b), as in glm and Eigen.
	Rng rng(7);
	for (int n = 0; n < 500; n++) {
		const Eigen::Quaterniond a = rng.rotation();
		const Eigen::Quaterniond b = rng.rotation();
		SCOPED_TRACE(n);
		const Quaternion p = from_eigen(a) * from_eigen(b);
		ASSERT_TRUE(same_rotation(p, a * b, 2e-6));
		const glm::dquat g = to_glm(from_eigen(a)) * to_glm(from_eigen(b));
		ASSERT_TRUE(same_rotation(p, Eigen::Quaterniond(g.w, g.x, g.y, g.z), 2e-6));
		ASSERT_TRUE(matches(Basis(from_eigen(a)) * Basis(from_eigen(b)), (a * b).toRotationMatrix(), 4e-6));
	}
}

TEST(BasisReference, BasisToQuaternionMatchesGlmAndEigen) {
	Rng rng(4321);
	int trace_branch = 0;
	int diagonal_branch[3] = { 0, 0, 0 };
	for (int n = 0; n < 3000; n++) {
		Eigen::Quaterniond qe = rng.rotation();
		if (n < 300) {
			// Near half turns about the main axes reach each largest-diagonal
			// branch.
			Eigen::Vector3d axis = Eigen::Vector3d::Unit(n % 3) + 0.05 * Eigen::Vector3d(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1));
			qe = Eigen::Quaterniond(Eigen::AngleAxisd(PI_D - rng.uniform(0, 0.2), axis.normalized()));
		}
		const Basis b = from_eigen(qe.toRotationMatrix());
		const Eigen::Matrix3d e = to_eigen(b);
		SCOPED_TRACE(n);

		if (b.rows[0][0] + b.rows[1][1] + b.rows[2][2] > 0) {
			trace_branch++;
		} else {
			const int i = b.rows[0][0] < b.rows[1][1] ? (b.rows[1][1] < b.rows[2][2] ? 2 : 1) : (b.rows[0][0] < b.rows[2][2] ? 2 : 0);
			diagonal_branch[i]++;
		}

		const Quaternion q = b.get_quaternion();
		const glm::dquat gq = glm::quat_cast(to_glm(b));
		ASSERT_TRUE(same_rotation(q, Eigen::Quaterniond(e), 3e-6));
		ASSERT_TRUE(same_rotation(q, Eigen::Quaterniond(gq.w, gq.x, gq.y, gq.z), 3e-6));
		EXPECT_NEAR(q.length(), 1.0, 2e-6);
		// The round trip gives the basis back.
		ASSERT_TRUE(matches(Basis(q), e, 3e-6));
	}
	EXPECT_GT(trace_branch, 100);
	for (int i = 0; i < 3; i++) {
		EXPECT_GT(diagonal_branch[i], 50) << i;
	}
}

struct OrderAxes {
	EulerOrder order;
	int axes[3]; // Axis of the left, middle and right factor.
};

const OrderAxes ORDERS[6] = {
	{ EULER_ORDER_XYZ, { 0, 1, 2 } },
	{ EULER_ORDER_XZY, { 0, 2, 1 } },
	{ EULER_ORDER_YXZ, { 1, 0, 2 } },
	{ EULER_ORDER_YZX, { 1, 2, 0 } },
	{ EULER_ORDER_ZXY, { 2, 0, 1 } },
	{ EULER_ORDER_ZYX, { 2, 1, 0 } },
};

double wrap_angle(double p_a) {
	return std::remainder(p_a, 2 * PI_D);
}

TEST(BasisReference, EulerProductsMatchComposedAxisRotations) {
	Rng rng(2024);
	const glm::dvec3 glm_axes[3] = { glm::dvec3(1, 0, 0), glm::dvec3(0, 1, 0), glm::dvec3(0, 0, 1) };
	for (const OrderAxes &oa : ORDERS) {
		SCOPED_TRACE(oa.order);
		for (int n = 0; n < 500; n++) {
			Vector3 euler;
			for (int k = 0; k < 3; k++) {
				euler[k] = (real_t)rng.uniform(-PI_D, PI_D);
			}
			euler[oa.axes[1]] = (real_t)rng.uniform(-PI_D / 2 + 0.01, PI_D / 2 - 0.01);
			SCOPED_TRACE(n);

			Eigen::Matrix3d ref = Eigen::Matrix3d::Identity();
			glm::dmat4 gref(1.0);
			for (int f = 0; f < 3; f++) {
				const int axis = oa.axes[f];
				ref = ref * Eigen::AngleAxisd(euler[axis], Eigen::Vector3d::Unit(axis)).toRotationMatrix();
				gref = glm::rotate(gref, (double)euler[axis], glm_axes[axis]);
			}
			ASSERT_TRUE(glm_to_eigen(glm::dmat3(gref)).isApprox(ref, 1e-12));

			const Basis b = Basis::from_euler(euler, oa.order);
			ASSERT_TRUE(matches(b, ref, 2e-6));

			// get_euler of the (float-rounded) reference matrix rebuilds it.
			const Basis rb = from_eigen(ref);
			const Vector3 back = rb.get_euler(oa.order);
			ASSERT_TRUE(matches(Basis::from_euler(back, oa.order), to_eigen(rb), 4e-6));
			ASSERT_LE(std::fabs(back[oa.axes[1]]), PI_D / 2 + 1e-6);

			// Eigen's angles, moved onto the solution with the middle angle in
			// [-pi/2, pi/2]: (a, b, c) and (a + pi, pi - b, c + pi) are the
			// same rotation.
			const Eigen::Vector3d ea = to_eigen(rb).eulerAngles(oa.axes[0], oa.axes[1], oa.axes[2]);
			double a = ea[0], m = ea[1], c = ea[2];
			if (std::fabs(wrap_angle(m)) > PI_D / 2) {
				a += PI_D;
				m = PI_D - m;
				c += PI_D;
			}
			EXPECT_NEAR(wrap_angle(back[oa.axes[0]] - a), 0, 2e-4);
			EXPECT_NEAR(wrap_angle(back[oa.axes[1]] - m), 0, 2e-4);
			EXPECT_NEAR(wrap_angle(back[oa.axes[2]] - c), 0, 2e-4);
			// And they are the angles we started from.
			for (int k = 0; k < 3; k++) {
				EXPECT_NEAR(wrap_angle(back[k] - euler[k]), 0, 2e-4) << k;
			}
		}
	}
}

TEST(BasisReference, EulerGimbalLockStillRebuildsTheRotation) {
	// With the middle rotation at +-90 degrees only the sum or difference of
	// the outer angles is defined; whatever get_euler picks must rebuild the
	// same matrix.
	Rng rng(55);
	for (const OrderAxes &oa : ORDERS) {
		SCOPED_TRACE(oa.order);
		for (int n = 0; n < 100; n++) {
			Eigen::Matrix3d ref = Eigen::Matrix3d::Identity();
			double angles[3] = { rng.uniform(-PI_D, PI_D), (n % 2 ? 1 : -1) * PI_D / 2, rng.uniform(-PI_D, PI_D) };
			for (int f = 0; f < 3; f++) {
				ref = ref * Eigen::AngleAxisd(angles[f], Eigen::Vector3d::Unit(oa.axes[f])).toRotationMatrix();
			}
			const Basis rb = from_eigen(ref);
			const Vector3 back = rb.get_euler(oa.order);
			ASSERT_TRUE(matches(Basis::from_euler(back, oa.order), ref, 2e-3)) << n;
		}
	}
}

TEST(BasisReference, QuaternionEulerMatchesComposedAxisRotations) {
	// Quaternion::from_euler always uses the YXZ order: qy * qx * qz.
	Rng rng(8);
	for (int n = 0; n < 1000; n++) {
		const Vector3 euler((real_t)rng.uniform(-PI_D / 2 + 0.01, PI_D / 2 - 0.01), (real_t)rng.uniform(-PI_D, PI_D), (real_t)rng.uniform(-PI_D, PI_D));
		SCOPED_TRACE(n);
		const glm::dquat g = glm::angleAxis((double)euler.y, glm::dvec3(0, 1, 0)) *
							 glm::angleAxis((double)euler.x, glm::dvec3(1, 0, 0)) *
							 glm::angleAxis((double)euler.z, glm::dvec3(0, 0, 1));
		const Quaternion q = Quaternion::from_euler(euler);
		ASSERT_TRUE(same_rotation(q, Eigen::Quaterniond(g.w, g.x, g.y, g.z), 2e-6));
		const Vector3 back = q.get_euler(EULER_ORDER_YXZ);
		for (int k = 0; k < 3; k++) {
			EXPECT_NEAR(wrap_angle(back[k] - euler[k]), 0, 2e-4) << k;
		}
	}
}

TEST(BasisReference, SlerpMatchesGlmAndEigen) {
	Rng rng(31337);
	int checked = 0;
	for (int n = 0; n < 3000; n++) {
		const Eigen::Quaterniond a = rng.rotation();
		const Eigen::Quaterniond b = rng.rotation();
		// Both references switch to a linear blend or lose precision near
		// equal or opposite rotations; keep clear of them.
		if (std::fabs(a.dot(b)) > 0.999) {
			continue;
		}
		checked++;
		const double t = (n % 5 == 0) ? rng.uniform(-0.5, 1.5) : rng.uniform(0, 1);
		SCOPED_TRACE(n);
		const Quaternion qa = from_eigen(a);
		const Quaternion qb = from_eigen(b);
		const Quaternion s = qa.slerp(qb, (real_t)t);

		// Both references take the shorter arc too, so the results agree
		// component by component, sign included.
		const glm::dquat g = glm::slerp(to_glm(qa), to_glm(qb), t);
		const Eigen::Vector4d ours(s.x, s.y, s.z, s.w);
		EXPECT_LE((ours - Eigen::Vector4d(g.x, g.y, g.z, g.w)).cwiseAbs().maxCoeff(), 4e-6);
		if (t >= 0 && t <= 1) {
			const Eigen::Quaterniond es = to_eigen(qa).slerp(t, to_eigen(qb));
			EXPECT_LE((ours - Eigen::Vector4d(es.x(), es.y(), es.z(), es.w())).cwiseAbs().maxCoeff(), 4e-6);
		}

		// Basis::slerp of rotations.
		const Basis ba = from_eigen(a.toRotationMatrix());
		const Basis bb = from_eigen(b.toRotationMatrix());
		const Basis r = ba.slerp(bb, (real_t)t);
		ASSERT_TRUE(matches(r, glm_to_eigen(glm::mat3_cast(glm::slerp(glm::quat_cast(to_glm(ba)), glm::quat_cast(to_glm(bb)), t))), 2e-5));

		// Scaled bases are converted to quaternions as they stand, without
		// removing the scale first, so only a pure rotation follows the
		// reference slerp; what holds for any pair is that the result's rows
		// have the blended row lengths.
		if (t >= 0 && t <= 1) {
			const real_t sa = (real_t)rng.uniform(0.5, 3);
			const real_t sb = (real_t)rng.uniform(0.5, 3);
			const Basis rs = (ba * sa).slerp(bb * sb, (real_t)t);
			for (int i = 0; i < 3; i++) {
				EXPECT_NEAR(rs.rows[i].length(), sa + (sb - sa) * t, 1e-5 * (sa + sb));
			}
		}
	}
	EXPECT_GT(checked, 2500);
}

} // namespace test_basis_reference
