#include "core/math/delaunay_2d.h"

#include "core/math/math_test_support.h"
#include "core/math/qhull_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_delaunay_2d {

using math_test_support::points_of;

typedef std::array<int, 3> Tri;

std::vector<Tri> ordered(const Vector<Delaunay2D::Triangle> &p_triangles) {
	std::vector<Tri> v;
	for (const Delaunay2D::Triangle &t : p_triangles) {
		v.push_back({ t.points[0], t.points[1], t.points[2] });
	}
	return v;
}

// Triangles as sorted index triples, for comparison without order.
std::set<Tri> as_set(const std::vector<Tri> &p_triangles) {
	std::set<Tri> s;
	for (Tri t : p_triangles) {
		std::sort(t.begin(), t.end());
		s.insert(t);
	}
	return s;
}

TEST(Delaunay2D, DesignCases) {
	struct Case {
		const char *name;
		Vector<Vector2> points;
		std::vector<Tri> expected;
		bool any_order = false; // Only the index sets are fixed.
	};
	const Case cases[] = {
		{ "three points", points_of({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }), { { 0, 1, 2 } }, true },
		{ "square", points_of({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }), { { 0, 1, 2 }, { 0, 2, 3 } } },
		{ "collinear", points_of({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }), {} },
		{ "duplicate point", points_of({ Vector2(0, 0), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }), { { 0, 2, 3 } } },
		{ "two points", points_of({ Vector2(0, 0), Vector2(1, 0) }), {} },
		{ "one point", points_of({ Vector2(3, 4) }), {} },
		{ "empty", Vector<Vector2>(), {} },
	};
	for (const Case &c : cases) {
		std::vector<Tri> got = ordered(Delaunay2D::triangulate(c.points));
		if (c.any_order) {
			EXPECT_EQ(as_set(got), as_set(c.expected)) << c.name;
		} else {
			EXPECT_EQ(got, c.expected) << c.name;
		}
	}
}

TEST(Delaunay2D, CircumcircleAndIndices) {
	Vector<Vector2> p = points_of({ Vector2(0, 0), Vector2(4, 0), Vector2(0, 2) });
	Delaunay2D::Triangle t = Delaunay2D::create_triangle(p, 0, 1, 2);
	EXPECT_EQ(t.circumcenter, Vector2(2, 1));
	EXPECT_FLOAT_EQ(t.circumradius_squared, 5);
	EXPECT_EQ((Tri { t.points[0], t.points[1], t.points[2] }), (Tri { 0, 1, 2 }));

	// Collinear corners give a circle that holds nothing.
	Vector<Vector2> line = points_of({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) });
	Delaunay2D::Triangle flat = Delaunay2D::create_triangle(line, 0, 1, 2);
	EXPECT_FALSE(flat.circumcenter.distance_squared_to(Vector2(1, 0)) < flat.circumradius_squared);

	// A grid with many cocircular quadruples: every index is an input index.
	Vector<Vector2> grid;
	for (int y = 0; y < 5; y++) {
		for (int x = 0; x < 5; x++) {
			grid.push_back(Vector2(real_t(x), real_t(y)));
		}
	}
	Vector<Delaunay2D::Triangle> triangles = Delaunay2D::triangulate(grid);
	EXPECT_EQ(triangles.size(), 32);
	for (const Delaunay2D::Triangle &tr : triangles) {
		for (int i = 0; i < 3; i++) {
			EXPECT_GE(tr.points[i], 0);
			EXPECT_LT(tr.points[i], grid.size());
		}
	}
}

// Runs qdelaunay on the points and returns its triangles ("i": one line per
// facet with the indices of its corners).
bool reference_triangulation(const Vector<Vector2> &p_points, std::set<Tri> &r_triangles, std::string &r_error) {
	std::string output;
	if (!qhull_support::run("qdelaunay i", qhull_support::points_input(2, p_points), output, r_error)) {
		return false;
	}
	return qhull_support::read_facets(output, r_triangles, r_error);
}

// The corners of the enclosing triangle, as the triangulation builds them.
std::vector<Vector2> enclosing_corners(const Vector<Vector2> &p_points) {
	Vector2 lo = p_points[0], hi = p_points[0];
	for (const Vector2 &p : p_points) {
		lo = lo.min(p);
		hi = hi.max(p);
	}
	Vector2 size = hi - lo;
	real_t d = std::max(size.x, size.y);
	Vector2 c(lo.x + size.x / 2, lo.y + size.y / 2);
	return { Vector2(c.x - 16 * d, c.y - d), Vector2(c.x, c.y + 16 * d), Vector2(c.x + 16 * d, c.y - d) };
}

// Whether the circumcircle of the triangle (in double precision) holds q.
bool circle_holds(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_q) {
	double ax = p_a.x - double(p_q.x), ay = p_a.y - double(p_q.y);
	double bx = p_b.x - double(p_q.x), by = p_b.y - double(p_q.y);
	double cx = p_c.x - double(p_q.x), cy = p_c.y - double(p_q.y);
	double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) + (cx * cx + cy * cy) * (ax * by - bx * ay);
	double orientation = (p_b.x - double(p_a.x)) * (p_c.y - double(p_a.y)) - (p_b.y - double(p_a.y)) * (p_c.x - double(p_a.x));
	return orientation > 0 ? det > 0 : det < 0;
}

TEST(Delaunay2D, AgreesWithQhull) {
	// Random points on a fine grid (exact in single precision). The result is
	// the Delaunay triangulation less the hull triangles whose circumcircle
	// reaches a corner of the finite enclosing triangle: qdelaunay's
	// triangles, filtered by that test, must match exactly.
	const int sizes[] = { 5, 12, 30, 60, 150 };
	int dropped = 0;
	for (int n : sizes) {
		for (uint32_t seed = 1; seed <= 10; seed++) {
			TestRandom rng(seed * 7919u + uint32_t(n));
			Vector<Vector2> points;
			std::set<std::pair<int, int>> used;
			while (points.size() < n) {
				int x = int(rng.bits() % 2001) - 1000;
				int y = int(rng.bits() % 2001) - 1000;
				if (!used.insert({ x, y }).second) {
					continue;
				}
				points.push_back(Vector2(real_t(x) / 64, real_t(y) / 64));
			}

			std::set<Tri> reference;
			std::string error;
			ASSERT_TRUE(reference_triangulation(points, reference, error)) << error;
			std::vector<Vector2> corners = enclosing_corners(points);
			std::set<Tri> expected;
			for (const Tri &t : reference) {
				bool reaches = false;
				for (const Vector2 &q : corners) {
					reaches = reaches || circle_holds(points[t[0]], points[t[1]], points[t[2]], q);
				}
				if (reaches) {
					dropped++;
				} else {
					expected.insert(t);
				}
			}
			std::set<Tri> got = as_set(ordered(Delaunay2D::triangulate(points)));
			EXPECT_EQ(got, expected) << "n = " << n << ", seed = " << seed;
		}
	}
	EXPECT_GT(dropped, 0) << "some sets should have thin hull triangles";
}

// The steps as the method states them, one triangle list that removes each
// bad triangle at once: the triangulation must give the same triangles in
// the same order, with the same circles.
std::vector<Delaunay2D::Triangle> stepwise(const Vector<Vector2> &p_points) {
	std::vector<Delaunay2D::Triangle> triangles;
	const int n = int(p_points.size());
	if (n <= 2) {
		return triangles;
	}
	Vector<Vector2> points = p_points;
	Vector2 lo = p_points[0];
	Vector2 hi = p_points[0];
	for (int i = 1; i < n; i++) {
		lo = Vector2(std::min(lo.x, p_points[i].x), std::min(lo.y, p_points[i].y));
		hi = Vector2(std::max(hi.x, p_points[i].x), std::max(hi.y, p_points[i].y));
	}
	const Vector2 size(hi.x - lo.x, hi.y - lo.y);
	const real_t d = std::max(size.x, size.y);
	const Vector2 c(lo.x + size.x / 2, lo.y + size.y / 2);
	points.push_back(Vector2(c.x - 16 * d, c.y - d));
	points.push_back(Vector2(c.x, c.y + 16 * d));
	points.push_back(Vector2(c.x + 16 * d, c.y - d));
	triangles.push_back(Delaunay2D::create_triangle(points, n, n + 1, n + 2));
	for (int i = 0; i < n; i++) {
		const Vector2 p = points[i];
		std::vector<Delaunay2D::Edge> edges;
		for (int j = int(triangles.size()) - 1; j >= 0; j--) {
			const Delaunay2D::Triangle t = triangles[j];
			const real_t dx = t.circumcenter.x - p.x;
			const real_t dy = t.circumcenter.y - p.y;
			if (dx * dx + dy * dy < t.circumradius_squared) {
				edges.push_back(Delaunay2D::Edge(t.points[0], t.points[1]));
				edges.push_back(Delaunay2D::Edge(t.points[1], t.points[2]));
				edges.push_back(Delaunay2D::Edge(t.points[2], t.points[0]));
				triangles.erase(triangles.begin() + j);
			}
		}
		for (size_t a = 0; a < edges.size(); a++) {
			for (size_t b = a + 1; b < edges.size() && !edges[a].bad; b++) {
				if (edges[b] == edges[a]) {
					edges[a].bad = edges[b].bad = true;
				}
			}
		}
		for (const Delaunay2D::Edge &e : edges) {
			if (!e.bad) {
				triangles.push_back(Delaunay2D::create_triangle(points, e.vertices[0], e.vertices[1], i));
			}
		}
	}
	std::vector<Delaunay2D::Triangle> kept;
	for (const Delaunay2D::Triangle &t : triangles) {
		if (t.points[0] < n && t.points[1] < n && t.points[2] < n) {
			kept.push_back(t);
		}
	}
	return kept;
}

TEST(Delaunay2D, SameTrianglesInTheSameOrderAsTheStepwiseMethod) {
	TestRandom rng(17);
	std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
	for (int round = 0; round < 24; round++) {
		const int count = 3 + int(rng.bits() % 400);
		Vector<Vector2> points;
		for (int i = 0; i < count; i++) {
			switch (round % 4) {
				case 0: // Anywhere.
					points.push_back(Vector2(coordinate(rng.engine), coordinate(rng.engine)));
					break;
				case 1: // On a coarse grid: many points on one circle.
					points.push_back(Vector2(real_t(rng.bits() % 12), real_t(rng.bits() % 12)));
					break;
				case 2: // Duplicates and collinear runs among the others.
					if (i > 0 && rng.bits() % 5 == 0) {
						points.push_back(points[rng.bits() % i]);
					} else if (rng.bits() % 4 == 0) {
						points.push_back(Vector2(real_t(i), 2 * real_t(i)));
					} else {
						points.push_back(Vector2(coordinate(rng.engine), coordinate(rng.engine)));
					}
					break;
				default: // Far apart in scale.
					points.push_back(Vector2(coordinate(rng.engine) * 1e4f, coordinate(rng.engine) * 1e-3f));
					break;
			}
		}
		const std::vector<Delaunay2D::Triangle> expected = stepwise(points);
		const Vector<Delaunay2D::Triangle> got = Delaunay2D::triangulate(points);
		ASSERT_EQ(size_t(got.size()), expected.size()) << "round " << round;
		for (size_t t = 0; t < expected.size(); t++) {
			const Delaunay2D::Triangle &a = got[int64_t(t)];
			const Delaunay2D::Triangle &b = expected[t];
			ASSERT_EQ(Tri({ a.points[0], a.points[1], a.points[2] }), Tri({ b.points[0], b.points[1], b.points[2] })) << "round " << round << ", triangle " << t;
			// Bit for bit: degenerate triangles carry NaN circles.
			const float got_circle[3] = { a.circumcenter.x, a.circumcenter.y, a.circumradius_squared };
			const float expected_circle[3] = { b.circumcenter.x, b.circumcenter.y, b.circumradius_squared };
			ASSERT_EQ(memcmp(got_circle, expected_circle, sizeof(got_circle)), 0) << "round " << round << ", triangle " << t;
		}
	}
}

} // namespace test_delaunay_2d
