#include "core/math/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_triangulate {

Vector<Vector2> contour(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

std::vector<int> to_std(const Vector<int> &p_v) {
	return std::vector<int>(p_v.begin(), p_v.end());
}

real_t triangle_area(const Vector<Vector2> &p_c, int p_a, int p_b, int p_d) {
	Vector2 a = p_c[p_a], b = p_c[p_b], d = p_c[p_d];
	return ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
}

TEST(Triangulate, Area) {
	Vector<Vector2> square = contour({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	EXPECT_EQ(Triangulate::get_area(square), 1);
	square.reverse();
	EXPECT_EQ(Triangulate::get_area(square), -1);
	EXPECT_EQ(Triangulate::get_area(Vector<Vector2>()), 0);
}

TEST(Triangulate, InsideTriangle) {
	// Counter-clockwise triangle (0, 0), (4, 0), (0, 4).
	struct Case {
		Vector2 p;
		bool strict;
		bool relaxed;
	};
	const Case cases[] = {
		{ Vector2(1, 1), true, true },
		{ Vector2(2, 0), true, false }, // On an edge.
		{ Vector2(0, 0), true, false }, // A corner.
		{ Vector2(3, 3), false, false },
		{ Vector2(-1, 1), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Triangulate::is_inside_triangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y, false), c.strict) << c.p.x << "," << c.p.y;
		EXPECT_EQ(Triangulate::is_inside_triangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y, true), c.relaxed) << c.p.x << "," << c.p.y;
	}
}

TEST(Triangulate, DesignOrders) {
	struct Case {
		const char *name;
		Vector<Vector2> points;
		bool ok;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ "counter-clockwise triangle", contour({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }), true, { 2, 0, 1 } },
		{ "clockwise triangle", contour({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 0) }), true, { 0, 2, 1 } },
		{ "convex quadrilateral", contour({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(0, 1) }), true, { 3, 0, 1, 1, 2, 3 } },
		// Zero area: walked in reverse; only the relaxed pass takes the flat corner.
		{ "collinear", contour({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }), true, { 0, 2, 1 } },
		// Self-intersecting: one triangle, then no ear in either mode.
		{ "bow-tie", contour({ Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1) }), false, { 3, 2, 1 } },
	};
	for (const Case &c : cases) {
		Vector<int> result;
		EXPECT_EQ(Triangulate::triangulate(c.points, result), c.ok) << c.name;
		EXPECT_EQ(to_std(result), c.expected) << c.name;
	}
}

TEST(Triangulate, TooFewPointsLeaveResult) {
	Vector<int> result;
	result.push_back(7);
	EXPECT_FALSE(Triangulate::triangulate(contour({ Vector2(0, 0), Vector2(1, 0) }), result));
	EXPECT_FALSE(Triangulate::triangulate(Vector<Vector2>(), result));
	EXPECT_EQ(to_std(result), std::vector<int> { 7 });

	// A successful call appends.
	EXPECT_TRUE(Triangulate::triangulate(contour({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }), result));
	EXPECT_EQ(to_std(result), (std::vector<int> { 7, 2, 0, 1 }));
}

TEST(Triangulate, ConcavePolygonsCover) {
	// A comb with three teeth (concave), in both orientations, and a star.
	Vector<Vector2> comb = contour({ Vector2(0, 0), Vector2(7, 0), Vector2(7, 3), Vector2(6, 3), Vector2(6, 1), Vector2(5, 1), Vector2(5, 3), Vector2(4, 3), Vector2(4, 1), Vector2(3, 1), Vector2(3, 3), Vector2(2, 3), Vector2(2, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3) });
	Vector<Vector2> comb_cw = comb;
	comb_cw.reverse();
	Vector<Vector2> star;
	for (int i = 0; i < 10; i++) {
		real_t r = i % 2 ? 1 : 3;
		real_t a = real_t(i) * real_t(Math::TAU) / 10;
		star.push_back(Vector2(r * std::cos(a), r * std::sin(a)));
	}
	const Vector<Vector2> *polygons[] = { &comb, &comb_cw, &star };
	for (const Vector<Vector2> *poly : polygons) {
		Vector<int> result;
		ASSERT_TRUE(Triangulate::triangulate(*poly, result));
		int n = int(poly->size());
		ASSERT_EQ(result.size(), 3 * (n - 2));
		real_t total = 0;
		for (int t = 0; t < result.size(); t += 3) {
			real_t area = triangle_area(*poly, result[t], result[t + 1], result[t + 2]);
			EXPECT_GT(area, 0) << "every triangle has the positive orientation";
			total += area;
		}
		EXPECT_NEAR(total, std::fabs(Triangulate::get_area(*poly)), 1e-4);
	}
}

} // namespace test_triangulate
