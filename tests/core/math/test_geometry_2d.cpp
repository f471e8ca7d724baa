#include "core/math/geometry_2d.h"

#include "core/math/delaunay_2d.h"
#include "core/math/triangulate.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_geometry_2d {

Vector<Vector2> poly(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

std::vector<Vector2> to_std(const Vector<Vector2> &p_v) {
	return std::vector<Vector2>(p_v.begin(), p_v.end());
}

std::vector<Vector2i> to_std(const Vector<Vector2i> &p_v) {
	return std::vector<Vector2i>(p_v.begin(), p_v.end());
}

bool is_convex_ccw(const Vector<Vector2> &p_poly) {
	int n = p_poly.size();
	for (int i = 0; i < n; i++) {
		Vector2 a = p_poly[i], b = p_poly[(i + 1) % n], c = p_poly[(i + 2) % n];
		if ((b - a).cross(c - b) < -1e-6f) {
			return false;
		}
	}
	return true;
}

TEST(Geometry2D, ClosestPointToSegment) {
	const Vector2 a(0, 0), b(2, 0);
	struct Case {
		Vector2 q;
		Vector2 capped;
		Vector2 uncapped;
	};
	const Case cases[] = {
		{ Vector2(1, 1), Vector2(1, 0), Vector2(1, 0) },
		{ Vector2(-1, 1), Vector2(0, 0), Vector2(-1, 0) },
		{ Vector2(3, -1), Vector2(2, 0), Vector2(3, 0) },
		{ Vector2(0, 5), Vector2(0, 0), Vector2(0, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::get_closest_point_to_segment(c.q, a, b), c.capped) << c.q.x << "," << c.q.y;
		EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(c.q, a, b), c.uncapped) << c.q.x << "," << c.q.y;
	}
	// A degenerate segment is its first point.
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(5, 5), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(5, 5), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
}

TEST(Geometry2D, ClosestPointsBetweenSegments) {
	struct Case {
		const char *name;
		Vector2 p1, q1, p2, q2;
		Vector2 c1, c2;
	};
	const Case cases[] = {
		{ "crossing lines apart", Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(1, 3), Vector2(1, 0), Vector2(1, 1) },
		{ "parallel", Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1), Vector2(0, 0), Vector2(0, 1) },
		{ "two points", Vector2(1, 1), Vector2(1, 1), Vector2(4, 5), Vector2(4, 5), Vector2(1, 1), Vector2(4, 5) },
		{ "first is a point", Vector2(1, 2), Vector2(1, 2), Vector2(0, 0), Vector2(4, 0), Vector2(1, 2), Vector2(1, 0) },
		{ "second is a point", Vector2(0, 0), Vector2(4, 0), Vector2(5, 3), Vector2(5, 3), Vector2(4, 0), Vector2(5, 3) },
		{ "beyond the second's end", Vector2(0, 0), Vector2(0, 4), Vector2(1, 6), Vector2(3, 8), Vector2(0, 4), Vector2(1, 6) },
		{ "crossing", Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), Vector2(1, 1), Vector2(1, 1) },
	};
	for (const Case &c : cases) {
		Vector2 c1(-99, -99), c2(-99, -99);
		real_t d = Geometry2D::get_closest_points_between_segments(c.p1, c.q1, c.p2, c.q2, c1, c2);
		EXPECT_TRUE(c1.is_equal_approx(c.c1)) << c.name << ": " << c1.x << "," << c1.y;
		EXPECT_TRUE(c2.is_equal_approx(c.c2)) << c.name << ": " << c2.x << "," << c2.y;
		EXPECT_NEAR(d, (c.c1 - c.c2).length(), 1e-5) << c.name;
	}
}

TEST(Geometry2D, SegmentIntersectsSegment) {
	struct Case {
		const char *name;
		Vector2 a1, a2, b1, b2;
		bool hit;
		Vector2 at;
	};
	const Case cases[] = {
		{ "crossing", Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), true, Vector2(1, 1) },
		{ "touching at an end point", Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(1, 1), true, Vector2(1, 0) },
		{ "collinear overlapping", Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0), false, Vector2() },
		{ "parallel", Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1), false, Vector2() },
		{ "B on one side", Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 3), false, Vector2() },
		{ "beyond A's end", Vector2(0, 0), Vector2(2, 0), Vector2(3, -1), Vector2(3, 1), false, Vector2() },
		{ "zero-length A", Vector2(1, 0), Vector2(1, 0), Vector2(1, -1), Vector2(1, 1), false, Vector2() },
	};
	for (const Case &c : cases) {
		Vector2 r(-99, -99);
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a1, c.a2, c.b1, c.b2, &r), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(r.is_equal_approx(c.at)) << c.name << ": " << r.x << "," << r.y;
		} else {
			EXPECT_EQ(r, Vector2(-99, -99)) << c.name;
		}
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a1, c.a2, c.b1, c.b2), c.hit) << c.name;
	}
}

TEST(Geometry2D, LineIntersectsLine) {
	Vector2 r;
	ASSERT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(0, 1), r));
	EXPECT_EQ(r, Vector2(1, 0));
	// Lines, not segments: the crossing may lie behind either point.
	ASSERT_TRUE(Geometry2D::line_intersects_line(Vector2(5, 5), Vector2(1, 1), Vector2(0, 2), Vector2(1, -1), r));
	EXPECT_TRUE(r.is_equal_approx(Vector2(1, 1)));
	r = Vector2(-7, -7);
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(-2, -2), r));
	EXPECT_EQ(r, Vector2(-7, -7));
}

TEST(Geometry2D, Circle) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(1, 1), Vector2(1, 1), 0));
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(3, 4), Vector2(0, 0), 5)); // The boundary counts.
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(3, 4.01f), Vector2(0, 0), 5));

	struct Case {
		const char *name;
		Vector2 from, to;
		real_t t;
	};
	const Case cases[] = {
		{ "through from outside: entry", Vector2(-2, 0), Vector2(2, 0), 0.25 },
		{ "from inside: exit", Vector2(0, 0), Vector2(2, 0), 0.5 },
		{ "ends before the circle", Vector2(-3, 0), Vector2(-2, 0), -1 },
		{ "misses the circle", Vector2(-2, 2), Vector2(2, 2), -1 },
		{ "wholly inside", Vector2(-0.5, 0), Vector2(0.5, 0), -1 },
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Geometry2D::segment_intersects_circle(c.from, c.to, Vector2(0, 0), 1), c.t) << c.name;
	}
}

TEST(Geometry2D, PointIsInsideTriangle) {
	// Counter-clockwise with y up: cross products positive.
	const Vector2 a(0, 0), b(1, 0), c(0, 1);
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(0.2, 0.2), a, b, c));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, b, c));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(0.5, 0), a, b, c)); // On an edge: outside.
	// The other winding.
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(0.2, 0.2), a, c, b));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, c, b));
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(0.5, 0), a, c, b)); // On an edge: inside.
}

TEST(Geometry2D, SegmentIntersectsRect) {
	const Rect2 rect(Vector2(0, 0), Vector2(2, 2));
	struct Case {
		const char *name;
		Vector2 from, to;
		bool hit;
	};
	const Case cases[] = {
		{ "inside", Vector2(0.5, 0.5), Vector2(1, 1), true },
		{ "one end inside", Vector2(1, 1), Vector2(5, 5), true },
		{ "through", Vector2(-1, 1), Vector2(3, 1), true },
		{ "across a corner", Vector2(-1, 1), Vector2(1, -1), true },
		{ "outside", Vector2(-1, -1), Vector2(-1, 5), false },
		{ "short of the rectangle", Vector2(-3, 1), Vector2(-1, 1), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::segment_intersects_rect(c.from, c.to, rect), c.hit) << c.name;
	}
}

TEST(Geometry2D, IsPolygonClockwise) {
	Vector<Vector2> p = poly({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) });
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise(p));
	p.reverse();
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(p));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ Vector2(0, 0), Vector2(5, 5) })));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) })));
}

TEST(Geometry2D, IsPointInPolygon) {
	// An L shape: the square (0, 0)-(4, 4) without (2, 2)-(4, 4).
	const Vector<Vector2> l = poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 2), Vector2(2, 4), Vector2(0, 4) });
	struct Case {
		const char *name;
		Vector2 p;
		bool inside;
	};
	const Case cases[] = {
		{ "inside", Vector2(1, 1), true },
		{ "inside the foot", Vector2(3, 1), true },
		{ "in the notch", Vector2(3, 3), false },
		{ "outside", Vector2(-1, 1), false },
		{ "a vertex", Vector2(0, 0), true },
		{ "the reflex vertex", Vector2(2, 2), true },
		{ "on an edge", Vector2(2, 0), true },
		{ "on the notch's edge", Vector2(3, 2), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(c.p, l), c.inside) << c.name;
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), poly({ Vector2(0, 0), Vector2(1, 1) })));
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), Vector<Vector2>()));
}

TEST(Geometry2D, ConvexHull) {
	std::vector<Vector2> square_hull = { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0) };
	EXPECT_EQ(to_std(Geometry2D::convex_hull(poly({ Vector2(1, 1), Vector2(0.5, 0.5), Vector2(0, 1), Vector2(1, 0), Vector2(0, 0) }))), square_hull);
	// Collinear and duplicate points are dropped.
	EXPECT_EQ(to_std(Geometry2D::convex_hull(poly({ Vector2(0, 1), Vector2(0.5, 0), Vector2(1, 0), Vector2(0, 0), Vector2(1, 1), Vector2(1, 0.5), Vector2(1, 1), Vector2(0, 0) }))), square_hull);
	EXPECT_TRUE(Geometry2D::convex_hull(Vector<Vector2>()).is_empty());
	EXPECT_EQ(to_std(Geometry2D::convex_hull(poly({ Vector2(3, 4) }))), std::vector<Vector2>({ Vector2(3, 4) }));
	EXPECT_EQ(to_std(Geometry2D::convex_hull(poly({ Vector2(1, 1), Vector2(0, 0) }))), std::vector<Vector2>({ Vector2(0, 0), Vector2(1, 1), Vector2(0, 0) }));

	// Every input point lies in the hull of a scattered set.
	Vector<Vector2> points;
	for (int i = 0; i < 200; i++) {
		points.push_back(Vector2(std::sin(i * 1.7f) * (i % 13), std::cos(i * 2.3f) * (i % 7)));
	}
	Vector<Vector2> hull = Geometry2D::convex_hull(points);
	ASSERT_GE(hull.size(), 4);
	EXPECT_EQ(hull[0], hull[hull.size() - 1]);
	Vector<Vector2> open_hull = hull;
	open_hull.resize(hull.size() - 1);
	for (int i = 0; i < open_hull.size(); i++) {
		Vector2 a = open_hull[i], b = open_hull[(i + 1) % open_hull.size()], c = open_hull[(i + 2) % open_hull.size()];
		EXPECT_GT((b - a).cross(c - b), 0) << i;
	}
	for (const Vector2 &p : points) {
		EXPECT_TRUE(Geometry2D::is_point_in_polygon(p, open_hull)) << p.x << "," << p.y;
	}
}

TEST(Geometry2D, BresenhamLine) {
	struct Case {
		Vector2i from, to;
		std::vector<Vector2i> cells;
	};
	const Case cases[] = {
		{ Vector2i(0, 0), Vector2i(3, 1), { Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 1), Vector2i(3, 1) } },
		{ Vector2i(0, 0), Vector2i(-1, -3), { Vector2i(0, 0), Vector2i(0, -1), Vector2i(-1, -2), Vector2i(-1, -3) } },
		{ Vector2i(2, 5), Vector2i(2, 5), { Vector2i(2, 5) } },
		{ Vector2i(0, 0), Vector2i(0, 2), { Vector2i(0, 0), Vector2i(0, 1), Vector2i(0, 2) } },
		{ Vector2i(0, 0), Vector2i(2, 2), { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) } },
		{ Vector2i(3, 0), Vector2i(0, 0), { Vector2i(3, 0), Vector2i(2, 0), Vector2i(1, 0), Vector2i(0, 0) } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(Geometry2D::bresenham_line(c.from, c.to)), c.cells) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
	}
}

TEST(Geometry2D, Triangulation) {
	const Vector<Vector2> square = poly({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	Vector<int> expected;
	ASSERT_TRUE(Triangulate::triangulate(square, expected));
	Vector<int> tri = Geometry2D::triangulate_polygon(square);
	EXPECT_EQ(std::vector<int>(tri.begin(), tri.end()), std::vector<int>(expected.begin(), expected.end()));
	EXPECT_EQ(tri.size(), 6);

	// A bow tie fails part way: nothing comes back.
	EXPECT_TRUE(Geometry2D::triangulate_polygon(poly({ Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1) })).is_empty());
	EXPECT_TRUE(Geometry2D::triangulate_polygon(poly({ Vector2(0, 0), Vector2(1, 1) })).is_empty());

	const Vector<Vector2> points = poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 3), Vector2(0, 3), Vector2(2, 1) });
	Vector<Delaunay2D::Triangle> triangles = Delaunay2D::triangulate(points);
	Vector<int> flat = Geometry2D::triangulate_delaunay(points);
	ASSERT_EQ(flat.size(), triangles.size() * 3);
	ASSERT_EQ(triangles.size(), 4);
	for (int i = 0; i < triangles.size(); i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(flat[i * 3 + j], triangles[i].points[j]);
		}
	}
	EXPECT_TRUE(Geometry2D::triangulate_delaunay(poly({ Vector2(0, 0), Vector2(1, 0) })).is_empty());
}

TEST(Geometry2D, DecomposeInConvex) {
	// A convex polygon is its own only piece; clockwise input comes back
	// counter-clockwise.
	const Vector<Vector2> square = poly({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(square);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_EQ(to_std(parts[0]), to_std(square));
	Vector<Vector2> reversed = square;
	reversed.reverse();
	parts = Geometry2D::decompose_polygon_in_convex(reversed);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_GT(Triangulate::get_area(parts[0]), 0);

	// An L shape needs two pieces or more, all convex, covering its area.
	const Vector<Vector2> l = poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 2), Vector2(2, 4), Vector2(0, 4) });
	parts = Geometry2D::decompose_polygon_in_convex(l);
	ASSERT_GE(parts.size(), 2);
	real_t area = 0;
	for (const Vector<Vector2> &p : parts) {
		EXPECT_TRUE(is_convex_ccw(p));
		area += Triangulate::get_area(p);
	}
	EXPECT_FLOAT_EQ(area, 12);

	// A square with a square hole; the hole's winding does not matter.
	Vector<Vector<Vector2>> outer;
	outer.push_back(poly({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) }));
	Vector<Vector<Vector2>> holes;
	holes.push_back(poly({ Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3) }));
	parts = Geometry2D::decompose_many_polygons_in_convex(outer, holes);
	ASSERT_GE(parts.size(), 4);
	area = 0;
	for (const Vector<Vector2> &p : parts) {
		EXPECT_TRUE(is_convex_ccw(p));
		area += Triangulate::get_area(p);
		EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(2, 2), p));
	}
	EXPECT_FLOAT_EQ(area, 12);
}

TEST(Geometry2D, DecomposeInConvexFailure) {
	ErrorCapture capture;
	Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(poly({ Vector2(0, 0), Vector2(1, 1) }));
	EXPECT_TRUE(parts.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Convex decomposing failed!");
	EXPECT_EQ(capture.reports()[0].function, "decompose_many_polygons_in_convex");
	EXPECT_NE(capture.reports()[0].file.find("core/math/geometry_2d"), std::string::npos);
}

} // namespace test_geometry_2d
