#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace test_local_rect2 {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Rect2, PointsAndEdges) {
	const Rect2 r(0, 0, 10, 5);
	EXPECT_TRUE(r.has_point(Vector2(0, 0))); // left and top edges inside
	EXPECT_TRUE(r.has_point(Vector2(9.99f, 4.99f)));
	EXPECT_FALSE(r.has_point(Vector2(10, 2))); // right edge outside
	EXPECT_FALSE(r.has_point(Vector2(2, 5))); // bottom edge outside
	EXPECT_FALSE(r.has_point(Vector2(-0.01f, 2)));
	EXPECT_EQ(r.get_center(), Vector2(5, 2.5f));
	EXPECT_FLOAT_EQ(r.get_area(), 50);
	EXPECT_FLOAT_EQ(Rect2(0, 0, -2, 3).get_area(), -6);
	EXPECT_TRUE(r.has_area());
	EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
	EXPECT_FALSE(Rect2(0, 0, -1, 5).has_area());
	EXPECT_EQ(r.get_support(Vector2(0, 0)), Vector2(0, 0));
	EXPECT_EQ(r.get_support(Vector2(1, -1)), Vector2(10, 0));
	EXPECT_EQ(r.get_support(Vector2(1, 1)), Vector2(10, 5));
}

TEST(Rect2, OverlapRules) {
	const Rect2 a(0, 0, 2, 2);
	const Rect2 touching(2, 0, 2, 2);
	EXPECT_FALSE(a.intersects(touching));
	EXPECT_TRUE(a.intersects(touching, true));
	EXPECT_EQ(a.intersection(touching), Rect2());
	const Rect2 corner(2, 2, 1, 1);
	EXPECT_FALSE(a.intersects(corner));
	EXPECT_TRUE(a.intersects(corner, true));

	const Rect2 far(5, 5, 1, 1);
	EXPECT_FALSE(a.intersects(far, true));
	EXPECT_EQ(a.intersection(far), Rect2()); // all zeros, not a nearby corner

	const Rect2 b(1, 1, 2, 2);
	EXPECT_TRUE(a.intersects(b));
	EXPECT_EQ(a.intersection(b), Rect2(1, 1, 1, 1));
	EXPECT_EQ(a.merge(b), Rect2(0, 0, 3, 3));
	EXPECT_EQ(a.merge(far), Rect2(0, 0, 6, 6));

	EXPECT_TRUE(Rect2(0, 0, 4, 4).encloses(Rect2(0, 0, 4, 4)));
	EXPECT_TRUE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 2, 2)));
	EXPECT_FALSE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 4, 2)));
}

TEST(Rect2, GrowingAndAbs) {
	const Rect2 r(0, 0, 5, 5);
	const Rect2 shrunk = r.grow(-10);
	EXPECT_EQ(shrunk, Rect2(10, 10, -15, -15));
	// abs moves the position to the old end corner.
	EXPECT_EQ(shrunk.abs(), Rect2(-5, -5, 15, 15));
	EXPECT_FALSE(std::signbit(Rect2(1, 1, -0.0f, 2).abs().size.x));
	EXPECT_EQ(r.grow(1), Rect2(-1, -1, 7, 7));
	EXPECT_EQ(r.grow_individual(1, 2, 3, 4), Rect2(-1, -2, 9, 11));
	EXPECT_EQ(r.grow_side(SIDE_LEFT, 1), Rect2(-1, 0, 6, 5));
	EXPECT_EQ(r.grow_side(SIDE_TOP, 1), Rect2(0, -1, 5, 6));
	EXPECT_EQ(r.grow_side(SIDE_RIGHT, 1), Rect2(0, 0, 6, 5));
	EXPECT_EQ(r.grow_side(SIDE_BOTTOM, 1), Rect2(0, 0, 5, 6));
	EXPECT_EQ(r.grow_side(7, 1), r);
	EXPECT_EQ(r.grow_side(-1, 1), r);
	EXPECT_EQ(r.expand(Vector2(-1, 8)), Rect2(-1, 0, 6, 8));
	EXPECT_EQ(r.expand(Vector2(2, 2)), r);
}

TEST(Rect2, SegmentClipping) {
	const Rect2 r(0, 0, 10, 10);
	Vector2 pos;
	Vector2 normal;
	// From the left: hits the left side.
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5), &pos, &normal));
	EXPECT_EQ(pos, Vector2(0, 5));
	EXPECT_EQ(normal, Vector2(-1, 0));
	// From below (larger y) going up: the bottom side, normal +y.
	EXPECT_TRUE(r.intersects_segment(Vector2(5, 20), Vector2(5, 5), &pos, &normal));
	EXPECT_EQ(pos, Vector2(5, 10));
	EXPECT_EQ(normal, Vector2(0, 1));
	// Wholly inside: the start, with the zero normal.
	EXPECT_TRUE(r.intersects_segment(Vector2(2, 3), Vector2(4, 4), &pos, &normal));
	EXPECT_EQ(pos, Vector2(2, 3));
	EXPECT_EQ(normal, Vector2(0, 0));
	// Misses: beside the rectangle, stopping short, and passing a corner.
	EXPECT_FALSE(r.intersects_segment(Vector2(-5, 20), Vector2(20, 20)));
	EXPECT_FALSE(r.intersects_segment(Vector2(-5, 5), Vector2(-1, 5)));
	EXPECT_FALSE(r.intersects_segment(Vector2(-5, 8), Vector2(5, 18)));
	// A zero-length segment inside.
	EXPECT_TRUE(r.intersects_segment(Vector2(1, 1), Vector2(1, 1), &pos, &normal));
	EXPECT_EQ(pos, Vector2(1, 1));
	// Diagonal through the top-left region enters through the top.
	EXPECT_TRUE(r.intersects_segment(Vector2(2, -4), Vector2(6, 4), &pos, &normal));
	EXPECT_EQ(pos, Vector2(4, 0));
	EXPECT_EQ(normal, Vector2(0, -1));
}

TEST(Rect2, IdentityAndConversions) {
	const Rect2 a(0, NaN, 1, 1);
	const Rect2 b(0, NaN, 1, 1);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a.is_same(b));
	EXPECT_FALSE(a.is_same(Rect2(0, 0, 1, 1)));
	EXPECT_FALSE(a.is_finite());
	EXPECT_TRUE(Rect2(1e6f, 0, 1, 1).is_equal_approx(Rect2(1e6f + 5, 0, 1, 1)));
	EXPECT_FALSE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0, 0, 1, 1.001f)));

	// Position and size truncate separately.
	const Rect2i ri = Rect2(0.7f, -0.7f, 1.6f, 1.6f);
	EXPECT_EQ(ri, Rect2i(0, 0, 1, 1));
	const Rect2 back = Rect2i(1, -2, 3, 4);
	EXPECT_EQ(back, Rect2(1, -2, 3, 4));
}

TEST(Rect2, IntersectsTransformed) {
	const Rect2 r(0, 0, 10, 10);
	const float quarter = float(Math::PI / 4);
	struct Case {
		const char *label;
		Transform2D xform;
		Rect2 other;
		bool hit;
	};
	const Case cases[] = {
		{ "identity overlap", Transform2D(), Rect2(5, 5, 10, 10), true },
		{ "inside", Transform2D(), Rect2(2, 2, 1, 1), true },
		{ "enclosing", Transform2D(2, 0, 0, 2, -5, -5), Rect2(0, 0, 10, 10), true },
		// A shared edge is no overlap.
		{ "touching right", Transform2D(), Rect2(10, 0, 5, 5), false },
		{ "touching top", Transform2D(1, 0, 0, 1, 0, -5), Rect2(0, 0, 5, 5), false },
		{ "left", Transform2D(1, 0, 0, 1, -20, 0), Rect2(0, 0, 5, 5), false },
		{ "below", Transform2D(), Rect2(0, 11, 5, 5), false },
		{ "moved in", Transform2D(1, 0, 0, 1, -3, 0), Rect2(0, 0, 5, 5), true },
		{ "scaled onto", Transform2D(0.1f, 0, 0, 0.1f, 0, 0), Rect2(50, 50, 10, 10), true },
		{ "scaled away", Transform2D(0.1f, 0, 0, 0.1f, 0, 0), Rect2(110, 50, 10, 10), false },
		// A diamond off the corner: its corners reach past both edges, so
		// only its own axes separate it.
		{ "diamond off corner", Transform2D(quarter, Vector2(12, 9.5f)), Rect2(0, 0, 2.5f * std::sqrt(2.0f), 2.5f * std::sqrt(2.0f)), false },
		{ "diamond on corner", Transform2D(quarter, Vector2(11, 8.5f)), Rect2(0, 0, 2.5f * std::sqrt(2.0f), 2.5f * std::sqrt(2.0f)), true },
		// A skewed strip beyond the corner: only the normal of its long edge,
		// (1, -1), separates it; the transform's axes do not.
		{ "skewed strip off corner", Transform2D(1, 0, 1, 1, 5, -6), Rect2(0, 0, 3, 20), false },
		{ "skewed strip across corner", Transform2D(1, 0, 1, 1, 2, -6), Rect2(0, 0, 3, 20), true },
		// Mirrored and negative-size rectangles.
		{ "mirrored onto", Transform2D(-1, 0, 0, 1, 0, 0), Rect2(-5, 0, 2, 2), true },
		{ "mirrored away", Transform2D(-1, 0, 0, 1, 0, 0), Rect2(5, 0, 2, 2), false },
		{ "negative size", Transform2D(), Rect2(12, 12, -4, -4), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(r.intersects_transformed(c.xform, c.other), c.hit) << c.label;
	}
}

// The overlap area of an axis-aligned rectangle and a convex quadrilateral,
// by clipping the quadrilateral against the rectangle's four sides.
double clipped_area(const Rect2 &p_rect, const Vector2 (&p_quad)[4]) {
	std::vector<std::pair<double, double>> poly;
	for (const Vector2 &p : p_quad) {
		poly.emplace_back(p.x, p.y);
	}
	const double bounds[4] = { p_rect.position.x, p_rect.position.y, double(p_rect.position.x) + p_rect.size.x, double(p_rect.position.y) + p_rect.size.y };
	for (int side = 0; side < 4; side++) {
		// Signed distance inside the half-plane of this side.
		auto inside = [&](const std::pair<double, double> &p_p) {
			switch (side) {
				case 0:
					return p_p.first - bounds[0];
				case 1:
					return p_p.second - bounds[1];
				case 2:
					return bounds[2] - p_p.first;
				default:
					return bounds[3] - p_p.second;
			}
		};
		std::vector<std::pair<double, double>> out;
		for (size_t i = 0; i < poly.size(); i++) {
			const auto &a = poly[i];
			const auto &b = poly[(i + 1) % poly.size()];
			const double da = inside(a);
			const double db = inside(b);
			if (da >= 0) {
				out.push_back(a);
			}
			if ((da >= 0) != (db >= 0)) {
				const double t = da / (da - db);
				out.emplace_back(a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t);
			}
		}
		poly.swap(out);
		if (poly.empty()) {
			return 0;
		}
	}
	double area = 0;
	for (size_t i = 0; i < poly.size(); i++) {
		const auto &a = poly[i];
		const auto &b = poly[(i + 1) % poly.size()];
		area += a.first * b.second - b.first * a.second;
	}
	return std::fabs(area) * 0.5;
}

TEST(Rect2, IntersectsTransformedMatchesClipping) {
	TestRandom gen(4242);
	auto uniform = [&](float p_lo, float p_hi) { return std::uniform_real_distribution<float>(p_lo, p_hi)(gen.engine); };
	const Rect2 r(-5, -3, 10, 6);
	int hits = 0;
	for (int i = 0; i < 3000; i++) {
		const Transform2D xform(uniform(-4, 4), Vector2(uniform(0.3f, 3), uniform(-3, 3)), uniform(-1, 1), Vector2(uniform(-12, 12), uniform(-12, 12)));
		const Rect2 other(uniform(-3, 3), uniform(-3, 3), uniform(0.5f, 4), uniform(0.5f, 4));
		const Vector2 quad[4] = {
			xform.xform(other.position),
			xform.xform(other.position + Vector2(other.size.x, 0)),
			xform.xform(other.position + other.size),
			xform.xform(other.position + Vector2(0, other.size.y)),
		};
		const double area = clipped_area(r, quad);
		if (area > 0 && area < 1e-4) {
			continue; // a graze: rounding decides
		}
		const bool hit = r.intersects_transformed(xform, other);
		hits += hit;
		ASSERT_EQ(hit, area > 0) << "case " << i << " area " << area << " " << std::string(String(xform).utf8().get_data()) << " " << std::string(String(other).utf8().get_data());
	}
	EXPECT_GT(hits, 300);
	EXPECT_LT(hits, 2700);
}

TEST(Rect2i, Operations) {
	const Rect2i a(0, 0, 2, 2);
	EXPECT_FALSE(a.intersects(Rect2i(2, 0, 2, 2))); // touching
	EXPECT_EQ(a.intersection(Rect2i(2, 0, 2, 2)), Rect2i());
	EXPECT_EQ(a.intersection(Rect2i(1, 1, 5, 5)), Rect2i(1, 1, 1, 1));
	EXPECT_EQ(a.merge(Rect2i(5, 5, 1, 1)), Rect2i(0, 0, 6, 6));
	EXPECT_TRUE(a.has_point(Vector2i(0, 1)));
	EXPECT_FALSE(a.has_point(Vector2i(2, 1)));
	EXPECT_TRUE(Rect2i(0, 0, 4, 4).encloses(Rect2i(0, 0, 4, 4)));
	EXPECT_EQ(Rect2i(10, 10, -3, 5).get_center(), Vector2i(9, 12));
	EXPECT_EQ(Rect2i(0, 0, 3, 5).get_center(), Vector2i(1, 2));
	EXPECT_EQ(Rect2i(0, 0, 3, 5).get_area(), 15);
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 0); // wraps
	EXPECT_TRUE(a.has_area());
	EXPECT_EQ(Rect2i(0, 0, 5, 5).grow(-10), Rect2i(10, 10, -15, -15));
	EXPECT_EQ(Rect2i(0, 0, 5, 5).grow(-10).abs(), Rect2i(-5, -5, 15, 15));
	EXPECT_EQ(Rect2i(0, 0, 5, 5).grow_side(SIDE_BOTTOM, 2), Rect2i(0, 0, 5, 7));
	EXPECT_EQ(Rect2i(0, 0, 5, 5).grow_side(4, 2), Rect2i(0, 0, 5, 5));
	EXPECT_EQ(Rect2i(0, 0, 5, 5).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 9, 11));
	EXPECT_EQ(Rect2i(0, 0, 5, 5).expand(Vector2i(7, -1)), Rect2i(0, -1, 7, 6));
	// Far-out rectangles wrap instead of overflowing.
	EXPECT_FALSE(Rect2i(INT32_MAX, 0, 1, 1).has_point(Vector2i(INT32_MAX, 0)));

	uint32_t h = hash_murmur3_one_32(1, HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32(2, h);
	h = hash_murmur3_one_32(3, h);
	h = hash_murmur3_one_32(4, h);
	EXPECT_EQ(Rect2i(1, 2, 3, 4).hash(), hash_fmix32(h));
	EXPECT_NE(Rect2i(1, 2, 3, 4).hash(), Rect2i(2, 1, 3, 4).hash());
}

} // namespace test_local_rect2
