#include "core/math/aabb.h"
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

namespace test_local_aabb {

using math_test_support::INF;
using math_test_support::NaN;
using math_test_support::to_glm;
using math_test_support::utf8;

TEST(AABB, VolumeAndPoints) {
	const AABB box(Vector3(1, 2, 3), Vector3(2, 3, 4));
	EXPECT_EQ(box.get_volume(), 24);
	EXPECT_EQ(AABB(Vector3(), Vector3(-2, 3, 4)).get_volume(), -24);
	EXPECT_TRUE(box.has_volume());
	EXPECT_TRUE(box.has_surface());
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(1, 0, 0)).has_surface());
	EXPECT_FALSE(AABB(Vector3(), Vector3(-1, 0, -1)).has_surface());
	EXPECT_FALSE(AABB().has_surface());
	EXPECT_EQ(box.get_center(), Vector3(2, 3.5f, 5));

	// Inclusive on all six faces, the far ones too.
	EXPECT_TRUE(box.has_point(Vector3(1, 2, 3)));
	EXPECT_TRUE(box.has_point(Vector3(3, 5, 7)));
	EXPECT_TRUE(box.has_point(Vector3(3, 3, 4)));
	EXPECT_FALSE(box.has_point(Vector3(3.0001f, 3, 4)));
	EXPECT_FALSE(box.has_point(Vector3(2, 1.9999f, 4)));
	EXPECT_FALSE(box.has_point(Vector3(2, 3, 7.0001f)));

	EXPECT_EQ(box.get_support(Vector3(1, -1, 0)), Vector3(3, 2, 3));
	EXPECT_EQ(box.get_support(Vector3(1, 1, 1)), Vector3(3, 5, 7));
	EXPECT_EQ(box.get_support(Vector3()), Vector3(1, 2, 3));
}

TEST(AABB, OverlapAndMerge) {
	const AABB a(Vector3(0, 0, 0), Vector3(2, 2, 2));
	const AABB face(Vector3(2, 0, 0), Vector3(2, 2, 2)); // shares the x = 2 face
	EXPECT_FALSE(a.intersects(face));
	EXPECT_EQ(a.intersection(face), AABB(Vector3(2, 0, 0), Vector3(0, 2, 2)));

	const AABB far(Vector3(5, 5, 5), Vector3(1, 1, 1));
	EXPECT_FALSE(a.intersects(far));
	EXPECT_EQ(a.intersection(far), AABB());
	EXPECT_EQ(a.intersection(AABB(Vector3(0, 0, 3), Vector3(2, 2, 2))), AABB()); // apart on z only

	const AABB b(Vector3(1, 1, 1), Vector3(2, 2, 2));
	EXPECT_TRUE(a.intersects(b));
	EXPECT_EQ(a.intersection(b), AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)));
	EXPECT_EQ(a.merge(b), AABB(Vector3(0, 0, 0), Vector3(3, 3, 3)));

	// The all-zero box is merged like any other: its corner at the origin counts.
	EXPECT_EQ(AABB().merge(far), AABB(Vector3(0, 0, 0), Vector3(6, 6, 6)));
	AABB m = far;
	m.merge_with(AABB(Vector3(-1, 7, 5), Vector3(1, 1, 1)));
	EXPECT_EQ(m, AABB(Vector3(-1, 5, 5), Vector3(7, 3, 1)));

	EXPECT_TRUE(a.encloses(a));
	EXPECT_TRUE(a.encloses(AABB(Vector3(0.5f, 0, 1), Vector3(1, 2, 1))));
	EXPECT_FALSE(a.encloses(AABB(Vector3(0.5f, 0, 1), Vector3(1, 2, 1.5f))));
	EXPECT_FALSE(a.encloses(b));

	EXPECT_EQ(a.expand(Vector3(-1, 1, 5)), AABB(Vector3(-1, 0, 0), Vector3(3, 2, 5)));
	EXPECT_EQ(a.expand(Vector3(1, 1, 1)), a);
	EXPECT_EQ(a.grow(1), AABB(Vector3(-1, -1, -1), Vector3(4, 4, 4)));
	EXPECT_EQ(a.grow(-3), AABB(Vector3(3, 3, 3), Vector3(-4, -4, -4))); // not clamped

	const AABB negative(Vector3(1, 1, 1), Vector3(-2, 3, -0.0f));
	const AABB positive = negative.abs();
	EXPECT_EQ(positive, AABB(Vector3(-1, 1, 1), Vector3(2, 3, 0)));
	EXPECT_FALSE(std::signbit(positive.size.z)); // the sign bit is cleared
}

TEST(AABB, IntersectsPlane) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_TRUE(box.intersects_plane(Plane(0, 1, 0, 1)));
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(1, 1, 1).normalized(), Vector3(1.9f, 1.9f, 1.9f))));
	EXPECT_FALSE(box.intersects_plane(Plane(0, 1, 0, 3)));
	EXPECT_FALSE(box.intersects_plane(Plane(0, 1, 0, -1)));
	// Corners on the plane count as below: touching from below does not
	// intersect, touching from above does.
	EXPECT_FALSE(box.intersects_plane(Plane(0, 1, 0, 2)));
	EXPECT_TRUE(box.intersects_plane(Plane(0, 1, 0, 0)));
	// A flat box lying in the plane.
	EXPECT_FALSE(AABB(Vector3(0, 1, 0), Vector3(2, 0, 2)).intersects_plane(Plane(0, 1, 0, 1)));
}

TEST(AABB, Axes) {
	struct Case {
		Vector3 size;
		int longest;
		int shortest;
	};
	const Case cases[] = {
		{ Vector3(2, 2, 1), 0, 2 },
		{ Vector3(1, 2, 2), 1, 0 },
		{ Vector3(1, 1, 3), 2, 0 },
		{ Vector3(3, 1, 2), 0, 1 },
		{ Vector3(2, 2, 2), 0, 0 }, // ties keep the lower axis
		{ Vector3(1, 3, 3), 1, 0 },
		{ Vector3(3, 1, 1), 0, 1 },
	};
	const Vector3 units[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	for (const Case &c : cases) {
		const AABB box(Vector3(5, 5, 5), c.size);
		SCOPED_TRACE(utf8(String(c.size)));
		EXPECT_EQ(box.get_longest_axis_index(), c.longest);
		EXPECT_EQ(box.get_longest_axis(), units[c.longest]);
		EXPECT_EQ(box.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(box.get_shortest_axis_index(), c.shortest);
		EXPECT_EQ(box.get_shortest_axis(), units[c.shortest]);
		EXPECT_EQ(box.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST(AABB, CornersAndEdges) {
	const AABB box(Vector3(1, 2, 3), Vector3(10, 20, 30));
	EXPECT_EQ(box.get_endpoint(0), Vector3(1, 2, 3));
	EXPECT_EQ(box.get_endpoint(1), Vector3(1, 2, 33)); // bit 0 is z
	EXPECT_EQ(box.get_endpoint(2), Vector3(1, 22, 3));
	EXPECT_EQ(box.get_endpoint(4), Vector3(11, 2, 3));
	EXPECT_EQ(box.get_endpoint(7), Vector3(11, 22, 33));

	// Every edge joins two corners that differ on exactly one axis, and the
	// twelve edges cover all twelve corner pairs of the box.
	int seen[8][8] = {};
	for (int e = 0; e < 12; e++) {
		Vector3 from, to;
		box.get_edge(e, from, to);
		int differing = 0;
		for (int i = 0; i < 3; i++) {
			differing += from[i] != to[i];
		}
		EXPECT_EQ(differing, 1) << e;
		int a = -1, b = -1;
		for (int c = 0; c < 8; c++) {
			a = box.get_endpoint(c) == from ? c : a;
			b = box.get_endpoint(c) == to ? c : b;
		}
		ASSERT_GE(a, 0);
		ASSERT_GE(b, 0);
		seen[a < b ? a : b][a < b ? b : a]++;
	}
	int pairs = 0;
	for (int i = 0; i < 8; i++) {
		for (int j = 0; j < 8; j++) {
			EXPECT_LE(seen[i][j], 1);
			pairs += seen[i][j];
		}
	}
	EXPECT_EQ(pairs, 12);

	// Spot checks of the table's directions.
	Vector3 from, to;
	box.get_edge(0, from, to);
	EXPECT_EQ(from, Vector3(11, 2, 3));
	EXPECT_EQ(to, Vector3(1, 2, 3));
	box.get_edge(6, from, to);
	EXPECT_EQ(from, Vector3(11, 22, 33));
	EXPECT_EQ(to, Vector3(1, 22, 33));
	box.get_edge(11, from, to);
	EXPECT_EQ(from, Vector3(11, 2, 33));
	EXPECT_EQ(to, Vector3(11, 22, 33));
}

TEST(AABB, BadIndicesReported) {
	const AABB box(Vector3(1, 2, 3), Vector3(10, 20, 30));
	for (int index : { 12, -1 }) {
		ErrorCapture capture;
		Vector3 from(7, 7, 7), to(8, 8, 8);
		box.get_edge(index, from, to);
		EXPECT_EQ(from, Vector3(7, 7, 7)); // untouched
		EXPECT_EQ(to, Vector3(8, 8, 8));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Index p_edge = " + std::to_string(index) + " is out of bounds (12 = 12).");
		EXPECT_EQ(capture.reports()[0].function, "get_edge");
		EXPECT_NE(capture.reports()[0].file.find("core/math/aabb"), std::string::npos);
	}
	for (int index : { 8, -1 }) {
		ErrorCapture capture;
		EXPECT_EQ(box.get_endpoint(index), Vector3());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Vector3()");
		EXPECT_EQ(capture.reports()[0].function, "get_endpoint");
	}
}

TEST(AABB, IntersectsSegment) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
	Vector3 clip, normal;
	ASSERT_TRUE(box.intersects_segment(Vector3(-1, 1, 1), Vector3(3, 1, 1), &clip, &normal));
	EXPECT_EQ(clip, Vector3(0, 1, 1));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	ASSERT_TRUE(box.intersects_segment(Vector3(1, 5, 1), Vector3(1, 1, 1), &clip, &normal));
	EXPECT_EQ(clip, Vector3(1, 2, 1));
	EXPECT_EQ(normal, Vector3(0, 1, 0));
	// Starting inside: the start point and the zero normal.
	ASSERT_TRUE(box.intersects_segment(Vector3(1, 1, 1), Vector3(5, 1, 1), &clip, &normal));
	EXPECT_EQ(clip, Vector3(1, 1, 1));
	EXPECT_EQ(normal, Vector3(0, 0, 0));
	// Optional outputs.
	EXPECT_TRUE(box.intersects_segment(Vector3(1, 1, -3), Vector3(1, 1, 3)));

	EXPECT_FALSE(box.intersects_segment(Vector3(-3, 1, 1), Vector3(-1, 1, 1))); // stops short
	EXPECT_FALSE(box.intersects_segment(Vector3(-1, 3, 1), Vector3(3, 3, 1))); // passes above
	EXPECT_FALSE(box.intersects_segment(Vector3(-1, 0, 3), Vector3(3, 4, 3)));
	EXPECT_FALSE(box.intersects_segment(Vector3(-1.5f, 1, 1), Vector3(0.5f, 3, 1))); // misses the corner
}

TEST(AABB, IntersectsRay) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 2, 2));
	bool inside = true;
	Vector3 clip, normal;
	ASSERT_TRUE(box.intersects_ray(Vector3(-3, 1, 1), Vector3(2, 0, 0), inside, &clip, &normal));
	EXPECT_FALSE(inside);
	EXPECT_EQ(clip, Vector3(0, 1, 1));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	ASSERT_TRUE(box.intersects_ray(Vector3(1, 1, 9), Vector3(0, 0, -1), inside, &clip, &normal));
	EXPECT_EQ(clip, Vector3(1, 1, 2));
	EXPECT_EQ(normal, Vector3(0, 0, 1));

	// From inside: the flag is set and the point is the entry behind the origin.
	ASSERT_TRUE(box.intersects_ray(Vector3(1, 0.5f, 1), Vector3(0, 1, 0), inside, &clip, &normal));
	EXPECT_TRUE(inside);
	EXPECT_EQ(clip, Vector3(1, 0, 1));
	EXPECT_EQ(normal, Vector3(0, -1, 0));
	ASSERT_TRUE(box.intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1), inside, &clip));
	EXPECT_TRUE(inside);
	EXPECT_EQ(clip, Vector3(0, 0, 0));

	// Misses set the flag to false.
	inside = true;
	EXPECT_FALSE(box.intersects_ray(Vector3(3, 1, 1), Vector3(1, 0, 0), inside)); // box behind
	EXPECT_FALSE(inside);
	inside = true;
	EXPECT_FALSE(box.intersects_ray(Vector3(3, 1, 1), Vector3(0, 1, 0), inside)); // parallel, outside x
	EXPECT_FALSE(inside);
	EXPECT_FALSE(box.intersects_ray(Vector3(-1, 3, 1), Vector3(1, 0, 0), inside));
	EXPECT_FALSE(box.intersects_ray(Vector3(-1, 1.5f, 1), Vector3(1, 1, 0), inside)); // misses the corner
}

// Brute force: the first crossing of the ray with each face's plane that
// lands on that face.
bool reference_ray(const AABB &p_box, const glm::dvec3 &p_from, const glm::dvec3 &p_dir, double &r_distance) {
	const glm::dvec3 begin = to_glm(p_box.position);
	const glm::dvec3 end = to_glm(p_box.position + p_box.size);
	bool hit = false;
	r_distance = 0;
	for (int axis = 0; axis < 3; axis++) {
		for (int side = 0; side < 2; side++) {
			glm::dvec3 n(0.0);
			n[axis] = 1;
			const glm::dvec3 on_face = side ? end : begin;
			double dist = 0;
			if (!glm::intersectRayPlane(p_from, p_dir, on_face, n, dist)) {
				continue;
			}
			const glm::dvec3 p = p_from + p_dir * dist;
			bool on = true;
			for (int i = 0; i < 3; i++) {
				on = on && (i == axis || (p[i] >= begin[i] && p[i] <= end[i]));
			}
			if (on && (!hit || dist < r_distance)) {
				hit = true;
				r_distance = dist;
			}
		}
	}
	return hit;
}

TEST(AABB, RayAndSegmentAgainstBruteForce) {
	TestRandom rng(4321);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	std::uniform_real_distribution<float> extent(0.5f, 6.0f);
	int outside_hits = 0, outside_misses = 0, inside = 0, segment_hits = 0;
	for (int i = 0; i < 3000; i++) {
		SCOPED_TRACE(i);
		const AABB box(Vector3(coord(rng.engine), coord(rng.engine), coord(rng.engine)) * 0.3f, Vector3(extent(rng.engine), extent(rng.engine), extent(rng.engine)));
		const Vector3 from = Vector3(coord(rng.engine), coord(rng.engine), coord(rng.engine)) * (i % 3 == 0 ? 0.2f : 1.0f);
		const Vector3 dir(coord(rng.engine), coord(rng.engine), coord(rng.engine));
		if (dir.length() < 0.1f) {
			continue;
		}
		const glm::dvec3 gfrom = to_glm(from);
		const glm::dvec3 gdir = to_glm(dir);
		const AABB outer = box.grow(0.01f);
		const AABB inner = box.grow(-0.01f);
		bool r_inside = false;
		Vector3 clip, normal;
		Vector3 seg_clip;
		const bool seg_hit = box.intersects_segment(from, from + dir, &seg_clip);

		if (inner.has_point(from)) {
			// From inside: the entry point is the first face crossing backwards.
			double back = 0;
			ASSERT_TRUE(reference_ray(box, gfrom, -gdir, back));
			ASSERT_TRUE(box.intersects_ray(from, dir, r_inside, &clip, &normal));
			EXPECT_TRUE(r_inside);
			const glm::dvec3 entry = gfrom - gdir * back;
			EXPECT_NEAR(clip.x, entry.x, 1e-3);
			EXPECT_NEAR(clip.y, entry.y, 1e-3);
			EXPECT_NEAR(clip.z, entry.z, 1e-3);
			EXPECT_TRUE(seg_hit);
			EXPECT_EQ(seg_clip, from);
			inside++;
			continue;
		}
		if (outer.has_point(from)) {
			continue; // on the boundary, where float and double may differ
		}

		double distance = 0, unused = 0;
		const bool ref = reference_ray(box, gfrom, gdir, distance);
		if (reference_ray(outer, gfrom, gdir, unused) != reference_ray(inner, gfrom, gdir, unused)) {
			continue; // grazing an edge or corner
		}
		ASSERT_EQ(box.intersects_ray(from, dir, r_inside, &clip, &normal), ref);
		EXPECT_FALSE(r_inside);
		if (!ref) {
			EXPECT_FALSE(seg_hit);
			outside_misses++;
			continue;
		}
		const glm::dvec3 hit = gfrom + gdir * distance;
		EXPECT_NEAR(clip.x, hit.x, 1e-3);
		EXPECT_NEAR(clip.y, hit.y, 1e-3);
		EXPECT_NEAR(clip.z, hit.z, 1e-3);
		// The normal faces back against the ray.
		EXPECT_LT(normal.dot(dir), 0);
		EXPECT_EQ(normal.length_squared(), 1);
		outside_hits++;

		// The segment of length |dir| hits when the ray does within it.
		if (std::abs(distance - 1.0) < 0.01) {
			continue;
		}
		EXPECT_EQ(seg_hit, distance < 1.0);
		if (seg_hit) {
			EXPECT_NEAR(seg_clip.x, hit.x, 1e-3);
			EXPECT_NEAR(seg_clip.y, hit.y, 1e-3);
			EXPECT_NEAR(seg_clip.z, hit.z, 1e-3);
			segment_hits++;
		}
	}
	EXPECT_GT(outside_hits, 100);
	EXPECT_GT(outside_misses, 100);
	EXPECT_GT(inside, 30);
	EXPECT_GT(segment_hits, 30);
}

TEST(AABB, ComparisonAndText) {
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_TRUE(box.is_equal_approx(AABB(Vector3(1.000001f, 2, 3), Vector3(4, 5, 6.00001f))));
	EXPECT_FALSE(box.is_equal_approx(AABB(Vector3(1.001f, 2, 3), Vector3(4, 5, 6))));
	const AABB nan_box(Vector3(NaN, 2, 3), Vector3(4, 5, 6));
	EXPECT_FALSE(nan_box == nan_box);
	EXPECT_TRUE(nan_box != nan_box);
	EXPECT_FALSE(nan_box.is_equal_approx(nan_box));
	EXPECT_TRUE(nan_box.is_same(AABB(Vector3(NaN, 2, 3), Vector3(4, 5, 6))));
	EXPECT_FALSE(nan_box.is_same(box));
	EXPECT_TRUE(box.is_finite());
	EXPECT_FALSE(nan_box.is_finite());
	EXPECT_FALSE(AABB(Vector3(), Vector3(0, INF, 0)).is_finite());

	EXPECT_EQ(utf8(box), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.0)]");
	EXPECT_EQ(utf8(AABB(Vector3(-0.5f, 0, 0), Vector3(1.25f, NaN, -INF))), "[P: (-0.5, 0.0, 0.0), S: (1.25, nan, -inf)]");
}

} // namespace test_local_aabb
