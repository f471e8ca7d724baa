#include "core/math/rect2.h"
#include "core/math/rect2i.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
