#include "core/math/projection.h"
#include "core/string/ustring.h"

#include "test_support.h"

#include <Eigen/Dense>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace test_local_projection {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

Projection from_rows(const float (&p_rows)[4][4]) {
	Projection p;
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			p.columns[c][r] = p_rows[r][c];
		}
	}
	return p;
}

Projection zero_matrix() {
	Projection p;
	p.set_zero();
	return p;
}

// The largest element difference relative to max(1, |expected|).
double rel_diff(const Projection &p_p, const glm::mat4 &p_m) {
	double d = 0;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			const double e = p_m[c][r];
			d = std::max(d, std::abs(p_p.columns[c][r] - e) / std::max(1.0, std::abs(e)));
		}
	}
	return d;
}

double rel_diff(const Projection &p_p, const Eigen::Matrix4d &p_m) {
	double d = 0;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			const double e = p_m(r, c);
			d = std::max(d, std::abs(p_p.columns[c][r] - e) / std::max(1.0, std::abs(e)));
		}
	}
	return d;
}

Eigen::Matrix4d to_eigen(const Projection &p_p) {
	Eigen::Matrix4d m;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			m(r, c) = p_p.columns[c][r];
		}
	}
	return m;
}

bool near(const Projection &p_a, const Projection &p_b, real_t p_tol = 1e-5f) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			if (!(Math::abs(p_a.columns[c][r] - p_b.columns[c][r]) <= p_tol)) {
				return false;
			}
		}
	}
	return true;
}

bool near(const Vector3 &p_a, const Vector3 &p_b, real_t p_tol = 1e-5f) {
	return Math::abs(p_a.x - p_b.x) <= p_tol && Math::abs(p_a.y - p_b.y) <= p_tol && Math::abs(p_a.z - p_b.z) <= p_tol;
}

struct Random : TestRandom {
	Random() :
			TestRandom(1217) {}
	// A random matrix kept away from singular by a strong diagonal.
	Projection matrix() {
		Projection p;
		for (int c = 0; c < 4; c++) {
			for (int r = 0; r < 4; r++) {
				p.columns[c][r] = uniform(-1, 1) + (c == r ? (uniform(0, 1) < 0.5f ? -3.0f : 3.0f) : 0.0f);
			}
		}
		return p;
	}
};

TEST(Projection, PerspectiveNinetyDegrees) {
	const Projection p = Projection::create_perspective(90, 1, 1, 3);
	EXPECT_NEAR(p.columns[0][0], 1.0f, 1e-6f);
	EXPECT_NEAR(p.columns[1][1], 1.0f, 1e-6f);
	EXPECT_EQ(p.columns[2][2], -2.0f);
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_EQ(p.columns[3][2], -3.0f);
	EXPECT_EQ(p.columns[3][3], 0.0f);
	EXPECT_EQ(p.columns[2][0], 0.0f);
	EXPECT_EQ(p.columns[3][0], 0.0f);
	EXPECT_FLOAT_EQ(p.get_z_near(), 1.0f);
	EXPECT_FLOAT_EQ(p.get_z_far(), 3.0f);
	EXPECT_FLOAT_EQ(p.get_fov(), 90.0f);
	EXPECT_FLOAT_EQ(p.get_aspect(), 1.0f);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_FLOAT_EQ(p.get_lod_multiplier(), 2.0f);
	EXPECT_TRUE(p.get_viewport_half_extents().is_equal_approx(Vector2(1, 1)));
	EXPECT_TRUE(p.get_far_plane_half_extents().is_equal_approx(Vector2(3, 3)));

	// A horizontal angle: the field of view reads back as given.
	const Projection wide = Projection::create_perspective(90, 2, 1, 3, true);
	EXPECT_NEAR(wide.get_fov(), 90.0f, 1e-4f);
	EXPECT_FLOAT_EQ(wide.get_aspect(), 2.0f);
	EXPECT_NEAR(Projection::get_fovy(90, 1), 90.0f, 1e-4f);
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), 2 * std::atan(0.5) * 180 / M_PI, 1e-4);
}

TEST(Projection, PerspectiveDegenerateLeavesMatrix) {
	struct Case {
		float fovy, aspect, z_near, z_far;
	};
	const Case cases[] = { { 90, 1, 2, 2 }, { 90, 0, 1, 3 }, { 0, 1, 1, 3 } };
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(Projection::create_perspective(c.fovy, c.aspect, c.z_near, c.z_far), Projection());
		Projection p = zero_matrix();
		p.set_perspective(c.fovy, c.aspect, c.z_near, c.z_far);
		EXPECT_EQ(p, zero_matrix());
	}
	EXPECT_TRUE(capture.empty());
}

TEST(Projection, FrustumRejectsEmptyRanges) {
	struct Case {
		float l, r, b, t, n, f;
		const char *report;
	};
	const Case cases[] = {
		{ 1, 1, -1, 1, 1, 2, "Condition \"p_right <= p_left\" is true." },
		{ 2, 1, 1, 0, 2, 1, "Condition \"p_right <= p_left\" is true." }, // only the first
		{ -1, 1, 1, 1, 1, 2, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 2, 2, "Condition \"p_far <= p_near\" is true." },
		{ -1, 1, -1, 1, 3, 2, "Condition \"p_far <= p_near\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Projection::create_frustum(c.l, c.r, c.b, c.t, c.n, c.f), Projection());
		ASSERT_EQ(capture.count(), 1u) << c.report;
		EXPECT_EQ(capture.last_error(), c.report);
		EXPECT_EQ(capture.reports()[0].function, "set_frustum");
		EXPECT_NE(capture.reports()[0].file.find("core/math/projection"), std::string::npos);
		EXPECT_EQ(capture.reports()[0].kind, REPORT_ERROR);
	}

	// A valid frustum writes all sixteen elements.
	Projection p = zero_matrix();
	p.columns[0][3] = 7;
	p.set_frustum(-1, 3, -2, 2, 1, 5);
	EXPECT_EQ(p.columns[0][0], 0.5f);
	EXPECT_EQ(p.columns[1][1], 0.5f);
	EXPECT_EQ(p.columns[2][0], 0.5f);
	EXPECT_EQ(p.columns[2][1], 0.0f);
	EXPECT_EQ(p.columns[2][2], -1.5f);
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_EQ(p.columns[3][2], -2.5f);
	EXPECT_EQ(p.columns[0][3], 0.0f);
	EXPECT_EQ(p.columns[3][3], 0.0f);
	// Off-centre: the two halves of the angle are added.
	EXPECT_NEAR(p.get_fov(), (std::atan(3.0) + std::atan(1.0)) * 180 / M_PI, 1e-4);
}

TEST(Projection, SizedForms) {
	// Without flip_fov the size is widened by the aspect.
	EXPECT_TRUE(near(Projection::create_orthogonal_aspect(2, 2, 1, 3), Projection::create_orthogonal(-2, 2, -1, 1, 1, 3)));
	EXPECT_TRUE(near(Projection::create_orthogonal_aspect(2, 2, 1, 3, true), Projection::create_orthogonal(-1, 1, -0.5f, 0.5f, 1, 3)));
	EXPECT_TRUE(near(Projection::create_frustum_aspect(2, 2, Vector2(1, 0.5f), 1, 3),
			Projection::create_frustum(-1, 3, -0.5f, 1.5f, 1, 3)));
	EXPECT_TRUE(near(Projection::create_frustum_aspect(2, 2, Vector2(), 1, 3, true),
			Projection::create_frustum(-1, 1, -0.5f, 0.5f, 1, 3)));
	// The sized frustum passes on the range check.
	ErrorCapture capture;
	EXPECT_EQ(Projection::create_frustum_aspect(0, 1, Vector2(), 1, 3), Projection());
	EXPECT_EQ(capture.last_error(), "Condition \"p_right <= p_left\" is true.");
}

TEST(Projection, OrthogonalFitAndFixedMatrices) {
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 0, 2);
	EXPECT_EQ(o.columns[2][2], -1.0f);
	EXPECT_EQ(o.columns[3][2], -1.0f);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_EQ(o.get_z_near(), 0.0f);
	EXPECT_EQ(o.get_z_far(), 2.0f);
	EXPECT_EQ(o.get_pixels_per_meter(100), 50);
	EXPECT_EQ(Projection::create_orthogonal(-2, 2, -1, 1, 0, 2).get_pixels_per_meter(99), 24); // truncated

	EXPECT_EQ(Projection::create_fit_aabb(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))), Projection());
	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(0, 0, 0), Vector3(4, 2, 1)));
	EXPECT_EQ(fit.columns[0][0], 0.5f);
	EXPECT_EQ(fit.columns[2][2], 2.0f); // positive, unlike the orthogonal form
	EXPECT_EQ(fit.columns[3][0], -1.0f);
	EXPECT_EQ(fit.columns[3][2], -1.0f);

	Projection bias;
	bias.set_light_bias();
	EXPECT_EQ(bias.xform(Vector4(-1, -1, -1, 1)), Vector4(0, 0, 0, 1));
	EXPECT_EQ(bias.xform(Vector4(1, 1, 1, 1)), Vector4(1, 1, 1, 1));

	const Projection atlas = Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.5f, 0.25f));
	EXPECT_EQ(atlas, Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.25f, 0, 0), Vector4(0, 0, 1, 0), Vector4(0.25f, 0.5f, 0, 1)));

	Projection s = zero_matrix();
	s.make_scale(Vector3(2, 3, 4));
	EXPECT_EQ(s, Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(0, 0, 0, 1)));
}

TEST(Projection, DepthCorrection) {
	const Projection d = Projection::create_depth_correction(true);
	EXPECT_EQ(d.columns[1][1], -1.0f);
	EXPECT_EQ(d.columns[2][2], -0.5f);
	EXPECT_EQ(d.columns[3][2], 0.5f);
	EXPECT_EQ(Projection::create_depth_correction(false).columns[1][1], 1.0f);

	struct Case {
		bool reverse_z, remap_z;
		float c22, c32;
	};
	const Case cases[] = { { true, true, -0.5f, 0.5f }, { false, true, 0.5f, 0.5f }, { true, false, -1, 0 }, { false, false, 1, 0 } };
	for (const Case &c : cases) {
		Projection p = Projection::create_perspective(60, 1.5f, 0.1f, 100); // every element overwritten
		p.set_depth_correction(false, c.reverse_z, c.remap_z);
		EXPECT_EQ(p, Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, c.c22, 0), Vector4(0, 0, c.c32, 1)));
	}
	// Remapped depth: near (-1) to 0 and far (1) to 1; reversed, the other way.
	Projection remap;
	remap.set_depth_correction(false, false, true);
	EXPECT_EQ(remap.xform(Vector4(0, 0, -1, 1)).z, 0.0f);
	EXPECT_EQ(remap.xform(Vector4(0, 0, 1, 1)).z, 1.0f);
	EXPECT_EQ(d.xform(Vector4(0, 0, -1, 1)).z, 1.0f);
}

TEST(Projection, InvertReportsZeroPivots) {
	struct Case {
		float rows[4][4];
		const char *report;
	};
	const Case cases[] = {
		{ { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, "Condition \"0.0 == r0[0]\" is true." },
		{ { { 1, 1, 0, 0 }, { 2, 2, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } }, "Condition \"0.0 == r1[1]\" is true." },
		{ { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } }, "Condition \"0.0 == r2[2]\" is true." },
		{ { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 0 } }, "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const Case &c : cases) {
		const Projection m = from_rows(c.rows);
		ErrorCapture capture;
		const Projection inv = m.inverse();
		EXPECT_EQ(inv, m) << c.report; // unchanged
		ASSERT_EQ(capture.count(), 1u) << c.report;
		EXPECT_EQ(capture.last_error(), c.report);
		EXPECT_EQ(capture.reports()[0].function, "invert");
		EXPECT_NE(capture.reports()[0].file.find("core/math/projection"), std::string::npos);
	}

	// Pivoting: a zero in the first element is no obstacle.
	const float swap_rows[4][4] = { { 0, 1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 2 }, { 0, 0, 4, 0 } };
	const Projection sw = from_rows(swap_rows);
	ErrorCapture capture;
	EXPECT_TRUE(near(sw.inverse() * sw, Projection()));
	EXPECT_TRUE(capture.empty());

	const Projection p = Projection::create_perspective(75, 1.6f, 0.05f, 500);
	EXPECT_TRUE(near(p.inverse() * p, Projection(), 1e-4f));
	Projection in_place = p;
	in_place.invert();
	EXPECT_EQ(in_place, p.inverse());
}

TEST(Projection, PlanesOfAPerspective) {
	const Projection p = Projection::create_perspective(90, 1, 1, 3);
	const Plane near_plane = p.get_projection_plane(Projection::PLANE_NEAR);
	EXPECT_TRUE(near(near_plane.normal, Vector3(0, 0, 1)));
	EXPECT_FLOAT_EQ(near_plane.d, -1.0f);
	const Plane far_plane = p.get_projection_plane(Projection::PLANE_FAR);
	EXPECT_TRUE(near(far_plane.normal, Vector3(0, 0, -1)));
	EXPECT_FLOAT_EQ(far_plane.d, 3.0f);
	const real_t h = real_t(Math::SQRT12);
	EXPECT_TRUE(near(p.get_projection_plane(Projection::PLANE_LEFT).normal, Vector3(-h, 0, h)));
	EXPECT_TRUE(near(p.get_projection_plane(Projection::PLANE_RIGHT).normal, Vector3(h, 0, h)));
	EXPECT_TRUE(near(p.get_projection_plane(Projection::PLANE_TOP).normal, Vector3(0, h, h)));
	EXPECT_TRUE(near(p.get_projection_plane(Projection::PLANE_BOTTOM).normal, Vector3(0, -h, h)));
	EXPECT_EQ(p.get_projection_plane(6), Plane());
	EXPECT_EQ(p.get_projection_plane(-1), Plane());
	// A zero row combination gives the all-zero plane.
	EXPECT_EQ(zero_matrix().get_projection_plane(Projection::PLANE_NEAR), Plane());

	// Every plane carried through the transform, in table order.
	const Transform3D t(Basis(Vector3(0, 1, 0), 0.6f), Vector3(1, 2, 3));
	const Vector<Plane> planes = p.get_projection_planes(t);
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(planes[i], t.xform(p.get_projection_plane(i))) << i;
	}
	// A point inside the frustum is under every transformed plane.
	const Vector3 inside = t.xform(Vector3(0.1f, -0.2f, -2));
	for (const Plane &pl : planes) {
		EXPECT_LT(pl.distance_to(inside), 0);
	}
}

TEST(Projection, Endpoints) {
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 1, 2);
	Vector3 pts[8];
	ErrorCapture capture;
	ASSERT_TRUE(o.get_endpoints(Transform3D(), pts));
	const Vector3 expected[8] = {
		Vector3(-1, 1, -2), Vector3(-1, -1, -2), Vector3(1, 1, -2), Vector3(1, -1, -2),
		Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(near(pts[i], expected[i])) << i << ": " << utf8(String(pts[i]));
	}
	// The transform is applied to each corner.
	const Transform3D t(Basis(), Vector3(10, 0, 0));
	ASSERT_TRUE(o.get_endpoints(t, pts));
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(near(pts[i], expected[i] + Vector3(10, 0, 0))) << i;
	}
	// A perspective's far corners spread wider than its near ones.
	ASSERT_TRUE(Projection::create_perspective(90, 1, 1, 3).get_endpoints(Transform3D(), pts));
	EXPECT_TRUE(near(pts[0], Vector3(-3, 3, -3), 1e-4f));
	EXPECT_TRUE(near(pts[7], Vector3(1, -1, -1), 1e-5f));
	EXPECT_TRUE(capture.empty());

	// A near plane parallel to the left one: the four far corners are
	// written, then the first near corner fails.
	const float rows[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0.5f, 0, 0.5f, -1 }, { 0, 0, -1, 0 } };
	const Vector3 sentinel(99, 99, 99);
	for (Vector3 &v : pts) {
		v = sentinel;
	}
	EXPECT_FALSE(from_rows(rows).get_endpoints(Transform3D(), pts));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"!res\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[0].function, "get_endpoints");
	for (int i = 0; i < 4; i++) {
		EXPECT_NE(pts[i], sentinel) << i;
	}
	for (int i = 4; i < 8; i++) {
		EXPECT_EQ(pts[i], sentinel) << i;
	}
}

TEST(Projection, StereoForms) {
	// Mono equals the plain perspective within rounding.
	const Projection mono = Projection::create_perspective_hmd(90, 1.5f, 0.5f, 50, false, 0, 0.064f, 5);
	EXPECT_TRUE(near(mono, Projection::create_perspective(90, 1.5f, 0.5f, 50), 1e-5f));

	// The two eyes mirror each other: opposite skew and translation.
	const Projection left = Projection::create_perspective_hmd(90, 1.5f, 0.5f, 50, false, 1, 0.064f, 5);
	const Projection right = Projection::create_perspective_hmd(90, 1.5f, 0.5f, 50, false, 2, 0.064f, 5);
	EXPECT_GT(left.columns[2][0], 0); // the left eye's frustum is shifted right
	EXPECT_FLOAT_EQ(left.columns[2][0], -right.columns[2][0]);
	EXPECT_FLOAT_EQ(left.columns[3][0], -right.columns[3][0]);
	EXPECT_NE(left.columns[3][0], 0.0f);
	// The eye translation (+IPD/2 for the left eye) is applied before the
	// frustum, so it reaches clip space scaled by c00.
	EXPECT_FLOAT_EQ(left.columns[3][0], left.columns[0][0] * 0.032f);
	// The frustum shift: IPD/2 * near / convergence on each side.
	const float xmax = 0.5f * 1.5f, shift = 0.032f * 0.5f / 5;
	EXPECT_NEAR(left.columns[2][0], (2 * shift) / (2 * xmax), 1e-6f);

	// The lens form: eyes 1 and 2 mirror; another eye gives the identity.
	const Projection hl = Projection::create_for_hmd(1, 1.0f, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hr = Projection::create_for_hmd(2, 1.0f, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	EXPECT_FLOAT_EQ(hl.columns[2][0], -hr.columns[2][0]);
	EXPECT_FLOAT_EQ(hl.columns[0][0], hr.columns[0][0]);
	// f1 = 0.8, f2 = 0.95, f3 = 0.875; oversample 1.5 adds 0.4375 to f1 and f2.
	EXPECT_NEAR(hl.columns[0][0], 2 / (0.95f + 0.4375f + 0.8f + 0.4375f), 1e-5f);
	EXPECT_NEAR(hl.columns[1][1], 2 / (2 * 0.875f * 1.5f), 1e-5f);
	EXPECT_EQ(Projection::create_for_hmd(3, 1.0f, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100), Projection());
}

TEST(Projection, SmallSetters) {
	const Projection p = Projection::create_perspective(70, 1.3f, 0.1f, 40);
	EXPECT_EQ(p.flipped_y().flipped_y(), p);
	EXPECT_EQ(p.flipped_y().columns[1], -p.columns[1]);
	EXPECT_EQ(p.flipped_y().columns[0], p.columns[0]);

	const Projection j = p.jitter_offseted(Vector2(0.5f, 0));
	Projection expected = p;
	expected.columns[3][0] += 0.5f;
	EXPECT_EQ(j, expected);
	Projection jj = p;
	jj.add_jitter_offset(Vector2(0.25f, -0.5f));
	EXPECT_EQ(jj.columns[3][1], p.columns[3][1] - 0.5f);

	const Projection a = p.perspective_znear_adjusted(1);
	EXPECT_NEAR(a.get_z_near(), 1.0f, 1e-4f);
	EXPECT_NEAR(a.get_z_far(), 40.0f, 1e-3f);
	EXPECT_EQ(a.columns[0][0], p.columns[0][0]);
}

TEST(Projection, ProductsConversionsAndComparisons) {
	Random rnd;
	const Projection a = rnd.matrix(), b = rnd.matrix();
	const Vector4 v(1, -2, 3, 0.5f);
	// a * b applies b first.
	EXPECT_TRUE((a * b).xform(v).is_equal_approx(a.xform(b.xform(v))));
	// xform_inv is the transpose applied.
	const Vector4 t = a.xform_inv(v);
	EXPECT_EQ(t.x, a.columns[0].dot(v));
	EXPECT_EQ(t.w, a.columns[3].dot(v));

	const Transform3D tr(Basis(Vector3(1, 1, 0).normalized(), 0.4f).scaled(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	const Projection from_tr(tr);
	EXPECT_EQ(from_tr.columns[3], Vector4(4, 5, 6, 1));
	EXPECT_EQ(from_tr.columns[0].w, 0.0f);
	EXPECT_EQ(Transform3D(from_tr), tr);
	const Vector4 x = from_tr.xform(Vector4(1, 2, 3, 1));
	EXPECT_TRUE(Vector3(x.x, x.y, x.z).is_equal_approx(tr.xform(Vector3(1, 2, 3))));
	// Row 3 is dropped by the conversion.
	Projection with_row3 = from_tr;
	with_row3.columns[1].w = 9;
	EXPECT_EQ(Transform3D(with_row3), tr);

	Projection n = a;
	n.columns[2][1] = NaN;
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_same(a));
	EXPECT_TRUE(a == a);
	EXPECT_TRUE(a.is_same(a));

	// A degenerate matrix gives a finite pixel count rather than undefined
	// behaviour.
	EXPECT_EQ(zero_matrix().get_pixels_per_meter(100), 0);
}

TEST(Projection, TextForm) {
	EXPECT_EQ(utf8(String(Projection())), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(utf8(String(Projection::create_perspective(90, 1, 1, 3).flipped_y())).substr(0, 36), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, -");
}

// The camera matrices against glm's OpenGL-convention builders.
TEST(Projection, DifferentialSettersAgainstGlm) {
	Random rnd;
	for (int i = 0; i < 300; i++) {
		const float fovy = rnd.uniform(10, 170), aspect = rnd.uniform(0.3f, 3);
		const float z_near = rnd.uniform(0.01f, 5), z_far = z_near + rnd.uniform(0.5f, 1000);
		const Projection p = Projection::create_perspective(fovy, aspect, z_near, z_far);
		EXPECT_LT(rel_diff(p, glm::perspective(glm::radians(fovy), aspect, z_near, z_far)), 1e-5) << i;
		EXPECT_NEAR(p.get_fov() / 2, glm::degrees(std::atan(std::tan(glm::radians(fovy) / 2) * aspect)), 1e-3) << i;

		const float l = rnd.uniform(-5, 5), r = l + rnd.uniform(0.1f, 5);
		const float b = rnd.uniform(-5, 5), t = b + rnd.uniform(0.1f, 5);
		EXPECT_LT(rel_diff(Projection::create_frustum(l, r, b, t, z_near, z_far), glm::frustum(l, r, b, t, z_near, z_far)), 1e-5) << i;
		EXPECT_LT(rel_diff(Projection::create_orthogonal(l, r, b, t, z_near, z_far), glm::ortho(l, r, b, t, z_near, z_far)), 1e-5) << i;

		Projection set = zero_matrix();
		set.set_frustum(l, r, b, t, z_near, z_far);
		EXPECT_EQ(set, Projection::create_frustum(l, r, b, t, z_near, z_far));
	}
}

// Inverse, determinant and product against Eigen's double-precision
// algebra.
TEST(Projection, DifferentialAlgebraAgainstEigen) {
	Random rnd;
	for (int i = 0; i < 300; i++) {
		const Projection a = rnd.matrix(), b = rnd.matrix();
		const Eigen::Matrix4d ea = to_eigen(a), eb = to_eigen(b);
		EXPECT_LT(rel_diff(a.inverse(), ea.inverse()), 1e-5) << i;
		EXPECT_NEAR(a.determinant(), ea.determinant(), 1e-5 * std::max(1.0, std::abs(ea.determinant()))) << i;
		EXPECT_LT(rel_diff(a * b, Eigen::Matrix4d(ea * eb)), 1e-5) << i;

		// Camera matrices too, whose elements span many magnitudes.
		const Projection p = Projection::create_perspective(rnd.uniform(20, 120), rnd.uniform(0.5f, 2), rnd.uniform(0.05f, 1), rnd.uniform(10, 100));
		EXPECT_LT(rel_diff(p.inverse(), to_eigen(p).inverse()), 1e-4) << i;
		EXPECT_NEAR(p.determinant(), to_eigen(p).determinant(), 1e-4 * std::abs(to_eigen(p).determinant())) << i;
	}
}

} // namespace test_local_projection
