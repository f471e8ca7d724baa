#include "core/math/plane.h"
#include "core/string/ustring.h"

#include "core/math/math_test_support.h"
#include "test_support.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/geometric.hpp>
#include <glm/gtx/intersect.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace test_local_plane {

using math_test_support::INF;
using math_test_support::NaN;
using math_test_support::to_glm;
using math_test_support::utf8;

TEST(Plane, Construction) {
	EXPECT_EQ(Plane(), Plane(0, 0, 0, 0));
	const Plane abcd(1, 2, 3, 4);
	EXPECT_EQ(abcd.normal, Vector3(1, 2, 3));
	EXPECT_EQ(abcd.d, 4);
	EXPECT_EQ(Plane(Vector3(0, 2, 0)), Plane(0, 2, 0, 0));
	EXPECT_EQ(Plane(Vector3(0, 2, 0), 3.0f), Plane(0, 2, 0, 3)); // not normalised
	EXPECT_EQ(Plane(Vector3(0, 2, 0), Vector3(5, 3, 7)), Plane(0, 2, 0, 6));

	Plane p;
	p.set_normal(Vector3(1, 0, 0));
	EXPECT_EQ(p, Plane(1, 0, 0, 0));
	p = Plane(0, 1, 0, 5);
	p.set_normal(Vector3(0, 0, 2));
	EXPECT_EQ(p, Plane(0, 0, 2, 5)); // d is kept
}

TEST(Plane, ThreePointWinding) {
	const Vector3 p1(0, 0, 0), p2(1, 0, 0), p3(0, 1, 0);
	const Plane ccw(p1, p2, p3, COUNTERCLOCKWISE);
	const Plane cw(p1, p2, p3, CLOCKWISE);
	EXPECT_EQ(ccw, Plane(0, 0, 1, 0));
	EXPECT_EQ(cw, Plane(0, 0, -1, 0));
	EXPECT_EQ(Plane(p1, p2, p3), cw); // clockwise by default

	// Off the origin the two windings stay mirror images, d included.
	const Vector3 q1(1, 2, 5), q2(4, 2, 5), q3(1, 6, 5);
	const Plane a(q1, q2, q3, CLOCKWISE);
	const Plane b(q1, q2, q3, COUNTERCLOCKWISE);
	EXPECT_TRUE(a.normal.is_equal_approx(-b.normal));
	EXPECT_TRUE(Math::is_equal_approx(a.d, -b.d));
	EXPECT_TRUE(a.is_equal_approx(Plane(0, 0, -1, -5)));
	EXPECT_TRUE(a.is_equal_approx_either_side(b));
	EXPECT_FALSE(a.is_equal_approx(b));

	// Collinear and coincident points give the all-zero plane.
	EXPECT_EQ(Plane(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), Plane());
	EXPECT_EQ(Plane(q1, q1, q1, COUNTERCLOCKWISE), Plane());
	// A non-finite cross product is zeroed like any other.
	EXPECT_EQ(Plane(Vector3(0, 0, 0), Vector3(INF, 0, 0), Vector3(0, 1, 0)), Plane());
}

TEST(Plane, ThreePointAgainstGlm) {
	TestRandom rng(1234);
	std::uniform_real_distribution<float> dist(-50.0f, 50.0f);
	int compared = 0;
	for (int i = 0; i < 200; i++) {
		const Vector3 p1(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const Vector3 p2(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const Vector3 p3(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const glm::dvec3 cross = glm::cross(to_glm(p2) - to_glm(p1), to_glm(p3) - to_glm(p1));
		if (glm::length(cross) < 1.0) {
			continue; // nearly collinear: the float result is not comparable
		}
		const glm::dvec3 n = glm::normalize(cross);
		const double ref_d = glm::dot(n, to_glm(p1));
		const Plane plane(p1, p2, p3, COUNTERCLOCKWISE);
		EXPECT_NEAR(plane.normal.x, n.x, 1e-5);
		EXPECT_NEAR(plane.normal.y, n.y, 1e-5);
		EXPECT_NEAR(plane.normal.z, n.z, 1e-5);
		EXPECT_NEAR(plane.d, ref_d, 1e-3);
		// All three points lie in the plane.
		EXPECT_TRUE(plane.has_point(p2, 1e-3f));
		EXPECT_TRUE(plane.has_point(p3, 1e-3f));
		compared++;
	}
	EXPECT_GT(compared, 150);
}

TEST(Plane, Normalize) {
	EXPECT_EQ(Plane(0, 0, 0, 5).normalized(), Plane(0, 0, 0, 0)); // d is lost
	EXPECT_EQ(Plane(0, 3, 0, 6).normalized(), Plane(0, 1, 0, 2));
	Plane p(3, 0, 4, 10);
	p.normalize();
	EXPECT_TRUE(p.is_equal_approx(Plane(0.6f, 0, 0.8f, 2)));
}

TEST(Plane, PointQueries) {
	const Plane p(0, 1, 0, 2);
	EXPECT_EQ(p.get_center(), Vector3(0, 2, 0));
	EXPECT_FALSE(p.is_point_over(Vector3(7, 2, -3))); // on the plane
	EXPECT_TRUE(p.is_point_over(Vector3(0, 2.5f, 0)));
	EXPECT_FALSE(p.is_point_over(Vector3(0, 1, 0)));
	EXPECT_EQ(p.distance_to(Vector3(4, 5, 6)), 3);
	EXPECT_EQ(p.distance_to(Vector3(4, -1, 6)), -3);
	EXPECT_EQ(p.project(Vector3(4, 5, 6)), Vector3(4, 2, 6));

	// The tolerance is inclusive; 0.25 is exact in binary.
	EXPECT_TRUE(p.has_point(Vector3(0, 2.25f, 0), 0.25f));
	EXPECT_FALSE(p.has_point(Vector3(0, 2.2500002f, 0), 0.25f));
	EXPECT_TRUE(p.has_point(Vector3(1, 2, 1)));
	EXPECT_FALSE(p.has_point(Vector3(1, 2.001f, 1)));

	EXPECT_EQ(Plane(1, 0, 0, 0).get_perpendicular_direction(), Vector3(0, 1, 0));
	EXPECT_EQ(Plane(0, 0, 1, 0).get_perpendicular_direction(), Vector3(1, 0, 0));
	const Plane tilted = Plane(1, 2, 3, 0).normalized();
	const Vector3 perp = tilted.get_perpendicular_direction();
	EXPECT_TRUE(perp.is_normalized());
	EXPECT_NEAR(perp.dot(tilted.normal), 0, 1e-6);
}

TEST(Plane, IntersectThree) {
	const Plane a(1, 0, 0, 1), b(0, 1, 0, 2), c(0, 0, 1, 3);
	Vector3 out(9, 9, 9);
	ASSERT_TRUE(a.intersect_3(b, c, &out));
	EXPECT_EQ(out, Vector3(1, 2, 3));
	EXPECT_TRUE(a.intersect_3(b, c)); // no out pointer: only whether it exists

	const Plane sloped = Plane(1, 1, 0, 4).normalized();
	ASSERT_TRUE(sloped.intersect_3(b, c, &out));
	EXPECT_TRUE(out.is_equal_approx(Vector3(2, 2, 3)));

	out = Vector3(9, 9, 9);
	EXPECT_FALSE(a.intersect_3(Plane(1, 0, 0, 5), c, &out)); // two parallel planes
	EXPECT_FALSE(a.intersect_3(b, Plane(0, 1, 0, -1), &out));
	EXPECT_EQ(out, Vector3(9, 9, 9));
}

TEST(Plane, IntersectsRay) {
	const Plane p(0, 1, 0, 2);
	Vector3 out(9, 9, 9);
	ASSERT_TRUE(p.intersects_ray(Vector3(1, 5, 1), Vector3(0, -2, 0), &out));
	EXPECT_EQ(out, Vector3(1, 2, 1));
	ASSERT_TRUE(p.intersects_ray(Vector3(0, 0, 0), Vector3(1, 1, 0), &out)); // from below, not unit length
	EXPECT_EQ(out, Vector3(2, 2, 0));
	ASSERT_TRUE(p.intersects_ray(Vector3(3, 2, 4), Vector3(0, 1, 0), &out)); // origin on the plane
	EXPECT_EQ(out, Vector3(3, 2, 4));

	out = Vector3(9, 9, 9);
	EXPECT_FALSE(p.intersects_ray(Vector3(1, 5, 1), Vector3(0, 1, 0), &out)); // plane behind the origin
	EXPECT_FALSE(p.intersects_ray(Vector3(1, 5, 1), Vector3(1, 0.000009f, 0), &out)); // parallel
	EXPECT_EQ(out, Vector3(9, 9, 9));
}

TEST(Plane, IntersectsRayAgainstGlm) {
	TestRandom rng(99);
	std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
	int hits = 0;
	for (int i = 0; i < 300; i++) {
		const Vector3 normal = Vector3(dist(rng.engine), dist(rng.engine), dist(rng.engine)).normalized();
		const Vector3 point(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const Vector3 from(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const Vector3 dir(dist(rng.engine), dist(rng.engine), dist(rng.engine));
		const Plane plane(normal, point);

		double distance = 0;
		const glm::dvec3 n = to_glm(normal);
		const double den = glm::dot(to_glm(dir), n);
		const double t = glm::dot(to_glm(point) - to_glm(from), n) / den;
		if (std::abs(den) < 0.01 || std::abs(t) < 0.01) {
			continue; // near the tolerances the two need not agree
		}
		const bool ref = glm::intersectRayPlane(to_glm(from), to_glm(dir), to_glm(point), n, distance);
		Vector3 out;
		ASSERT_EQ(plane.intersects_ray(from, dir, &out), ref) << i;
		if (ref) {
			const glm::dvec3 hit = to_glm(from) + to_glm(dir) * distance;
			EXPECT_NEAR(out.x, hit.x, 2e-3) << i;
			EXPECT_NEAR(out.y, hit.y, 2e-3) << i;
			EXPECT_NEAR(out.z, hit.z, 2e-3) << i;
			hits++;
		}
	}
	EXPECT_GT(hits, 50);
}

TEST(Plane, IntersectsSegmentTolerances) {
	// Along (0, 0, -1) with length 1 the crossing's parameter is exactly -d.
	const Vector3 begin(0, 0, 0), end(0, 0, -1);
	struct Case {
		float d;
		bool hit;
	};
	const Case cases[] = {
		{ 0.0f, true }, // at the begin point
		{ -1.0f, true }, // at the end point
		{ -0.5f, true },
		{ 0.00001f, true }, // parameter -0.00001
		{ std::nextafter(0.00001f, 1.0f), false },
		{ -1.00001f, true }, // parameter 1.00001
		{ std::nextafter(-1.00001f, -2.0f), false },
		{ 0.5f, false },
		{ -2.0f, false },
	};
	for (const Case &c : cases) {
		const Plane p(0, 0, 1, c.d);
		Vector3 out(9, 9, 9);
		EXPECT_EQ(p.intersects_segment(begin, end, &out), c.hit) << c.d;
		if (c.hit) {
			EXPECT_EQ(out, Vector3(0, 0, c.d)) << c.d;
		} else {
			EXPECT_EQ(out, Vector3(9, 9, 9)) << c.d;
		}
	}

	// The same the other way round, and parallel segments never cross.
	Vector3 out;
	ASSERT_TRUE(Plane(0, 1, 0, 2).intersects_segment(Vector3(1, 0, 1), Vector3(1, 4, 1), &out));
	EXPECT_EQ(out, Vector3(1, 2, 1));
	EXPECT_FALSE(Plane(0, 1, 0, 2).intersects_segment(Vector3(0, 2, 0), Vector3(5, 2, 0), &out)); // in the plane
	EXPECT_FALSE(Plane(0, 1, 0, 2).intersects_segment(Vector3(0, 3, 0), Vector3(5, 3, 0), &out));
}

TEST(Plane, ComparisonAndIdentity) {
	const Plane p(0, 1, 0, 2);
	EXPECT_TRUE(p.is_equal_approx(Plane(0, 1.000001f, 0, 2.000001f)));
	EXPECT_FALSE(p.is_equal_approx(Plane(0, 1.001f, 0, 2)));
	EXPECT_TRUE(p.is_equal_approx_either_side(Plane(0, -1, 0, -2)));
	EXPECT_FALSE(p.is_equal_approx_either_side(Plane(0, -1, 0, 2)));

	const Plane nan_d(0, 1, 0, NaN);
	EXPECT_FALSE(nan_d.is_equal_approx(nan_d));
	EXPECT_FALSE(nan_d == nan_d);
	EXPECT_TRUE(nan_d != nan_d);
	EXPECT_TRUE(nan_d.is_same(Plane(0, 1, 0, NaN)));
	EXPECT_FALSE(nan_d.is_same(Plane(0, 1, 0, 2)));
	EXPECT_TRUE(Plane(0, -0.0f, 0, 0).is_same(Plane(0, 0, 0, -0.0f)));

	EXPECT_TRUE(p.is_finite());
	EXPECT_FALSE(nan_d.is_finite());
	EXPECT_FALSE(Plane(INF, 0, 0, 0).is_finite());
	EXPECT_FALSE(Plane(0, 0, 0, -INF).is_finite());
}

TEST(Plane, TextForm) {
	EXPECT_EQ(utf8(Plane(0, 1, 0, 2)), "[N: (0.0, 1.0, 0.0), D: 2]");
	EXPECT_EQ(utf8(Plane(0.5f, -1, 0, -2.25f)), "[N: (0.5, -1.0, 0.0), D: -2.25]");
	EXPECT_EQ(utf8(Plane(0, 0, 1, NaN)), "[N: (0.0, 0.0, 1.0), D: nan]");
	EXPECT_EQ(utf8(Plane(0, 0, 1, -INF)), "[N: (0.0, 0.0, 1.0), D: -inf]");
}

TEST(Plane, NothingReported) {
	ErrorCapture capture;
	Vector3 out;
	(void)Plane().normalized();
	(void)Plane(Vector3(), Vector3(), Vector3());
	(void)Plane().get_perpendicular_direction();
	(void)Plane().intersect_3(Plane(), Plane(), &out);
	(void)Plane().intersects_ray(Vector3(), Vector3(), &out);
	(void)Plane().intersects_segment(Vector3(), Vector3(), &out);
	EXPECT_TRUE(capture.empty());
}

} // namespace test_local_plane
