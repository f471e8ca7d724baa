#include "core/math/polygon_partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_polygon_partition {

PartitionPolygon make_polygon(std::initializer_list<Vector2> p_points, bool p_hole = false) {
	PartitionPolygon poly;
	poly.Allocate(int(p_points.size()));
	int i = 0;
	for (const Vector2 &p : p_points) {
		poly[i++] = p;
	}
	poly.SetHole(p_hole);
	return poly;
}

std::vector<Vector2> points_of(const PartitionPolygon &p_poly) {
	std::vector<Vector2> v;
	for (int i = 0; i < p_poly.GetNumPoints(); i++) {
		v.push_back(p_poly[i]);
	}
	return v;
}

std::vector<std::vector<Vector2>> pieces_of(const PartitionPolygonList &p_list) {
	std::vector<std::vector<Vector2>> v;
	for (const PartitionPolygon &poly : p_list) {
		v.push_back(points_of(poly));
	}
	return v;
}

double signed_area(const PartitionPolygon &p_poly) {
	double area = 0;
	int n = p_poly.GetNumPoints();
	for (int i = 0; i < n; i++) {
		const Vector2 &a = p_poly[i];
		const Vector2 &b = p_poly[(i + 1) % n];
		area += double(a.x) * b.y - double(a.y) * b.x;
	}
	return area / 2;
}

bool is_convex(const PartitionPolygon &p_poly) {
	int n = p_poly.GetNumPoints();
	for (int i = 0; i < n; i++) {
		if (PolygonPartition::IsRightTurn(p_poly[(i + n - 1) % n], p_poly[i], p_poly[(i + 1) % n])) {
			return false;
		}
	}
	return true;
}

// Every piece convex and counter-clockwise, with the given total area.
void expect_convex_cover(const PartitionPolygonList &p_parts, double p_area) {
	double total = 0;
	for (const PartitionPolygon &piece : p_parts) {
		EXPECT_TRUE(is_convex(piece));
		double a = signed_area(piece);
		EXPECT_GT(a, 0);
		total += a;
	}
	EXPECT_NEAR(total, p_area, 1e-6);
}

TEST(PolygonPartition, Predicates) {
	Vector2 o(0, 0), x(1, 0), y(0, 1);
	EXPECT_TRUE(PolygonPartition::IsLeftTurn(o, x, Vector2(1, 1)));
	EXPECT_FALSE(PolygonPartition::IsLeftTurn(o, x, Vector2(2, 0)));
	EXPECT_TRUE(PolygonPartition::IsRightTurn(o, x, Vector2(1, -1)));
	EXPECT_FALSE(PolygonPartition::IsRightTurn(o, x, Vector2(2, 0)));

	// Points on the edges count as inside.
	EXPECT_TRUE(PolygonPartition::IsInsideTriangle(o, Vector2(4, 0), Vector2(0, 4), Vector2(1, 1)));
	EXPECT_TRUE(PolygonPartition::IsInsideTriangle(o, Vector2(4, 0), Vector2(0, 4), Vector2(2, 0)));
	EXPECT_FALSE(PolygonPartition::IsInsideTriangle(o, Vector2(4, 0), Vector2(0, 4), Vector2(3, 3)));

	// Convex corner (0, 0) of the counter-clockwise unit square.
	EXPECT_TRUE(PolygonPartition::IsInCone(y, o, x, Vector2(0.5f, 0.5f)));
	EXPECT_FALSE(PolygonPartition::IsInCone(y, o, x, Vector2(-1, -1)));
	EXPECT_FALSE(PolygonPartition::IsInCone(y, o, x, Vector2(2, 0))) << "on an edge";
	// Reflex corner (1, 1) of an L shape: either half-plane counts.
	EXPECT_TRUE(PolygonPartition::IsInCone(Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 0)));
	EXPECT_TRUE(PolygonPartition::IsInCone(Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(2, 0)));
	EXPECT_FALSE(PolygonPartition::IsInCone(Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(2, 2)));

	// Shared end points never cross; touching and collinear overlaps do.
	EXPECT_FALSE(PolygonPartition::SegmentsCross(o, x, x, y));
	EXPECT_TRUE(PolygonPartition::SegmentsCross(o, Vector2(2, 2), Vector2(0, 2), Vector2(2, 0)));
	EXPECT_TRUE(PolygonPartition::SegmentsCross(o, Vector2(2, 0), Vector2(1, 0), Vector2(1, 1)));
	EXPECT_TRUE(PolygonPartition::SegmentsCross(o, Vector2(2, 0), Vector2(1, 0), Vector2(3, 0)));
	EXPECT_FALSE(PolygonPartition::SegmentsCross(o, Vector2(2, 0), Vector2(0, 1), Vector2(2, 1)));

	EXPECT_EQ(PolygonPartition::NormalizeVector(Vector2(3, 4)), Vector2(0.6f, 0.8f));
	EXPECT_EQ(PolygonPartition::NormalizeVector(Vector2(0, 0)), Vector2(0, 0));
	EXPECT_DOUBLE_EQ(PolygonPartition::PointDistance(o, Vector2(3, 4)), 5.0);
}

TEST(PolygonPartition, Orientation) {
	PartitionPolygon ccw = make_polygon({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	EXPECT_EQ(ccw.ComputeOrientation(), ORIENTATION_CCW);
	PartitionPolygon cw = ccw;
	cw.Reverse();
	EXPECT_EQ(cw.ComputeOrientation(), ORIENTATION_CW);
	EXPECT_EQ(points_of(ccw)[1], Vector2(1, 0)) << "copies own their points";

	cw.ForceOrientation(ORIENTATION_CCW);
	EXPECT_EQ(points_of(cw), points_of(ccw));
	cw.ForceOrientation(ORIENTATION_CCW);
	EXPECT_EQ(cw.ComputeOrientation(), ORIENTATION_CCW);

	// Zero area: nothing to force.
	PartitionPolygon flat = make_polygon({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) });
	EXPECT_EQ(flat.ComputeOrientation(), ORIENTATION_NONE);
	flat.ForceOrientation(ORIENTATION_CW);
	EXPECT_EQ(points_of(flat), (std::vector<Vector2> { Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }));

	PartitionPolygon tri;
	tri.SetTriangle(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	EXPECT_EQ(tri.GetNumPoints(), 3);
	EXPECT_FALSE(tri.IsHole());
	tri.Allocate(2);
	EXPECT_EQ(points_of(tri), (std::vector<Vector2> { Vector2(), Vector2() }));
}

TEST(PolygonPartition, ConvexAndTriangleUnchanged) {
	PartitionPolygon pentagon = make_polygon({ Vector2(0, 0), Vector2(2, 0), Vector2(3, 1), Vector2(1, 3), Vector2(-1, 1) });
	PartitionPolygonList parts;
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&pentagon, &parts), 1);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_EQ(points_of(parts.front()->get()), points_of(pentagon));

	PartitionPolygon tri = make_polygon({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }, true);
	PartitionPolygonList triangles;
	EXPECT_EQ(PolygonPartition::TriangulateEarClipping(&tri, &triangles), 1);
	ASSERT_EQ(triangles.size(), 1);
	EXPECT_EQ(points_of(triangles.front()->get()), points_of(tri));
	EXPECT_TRUE(triangles.front()->get().IsHole()) << "the copy keeps the hole flag";

	// Too few points fail every entry point.
	PartitionPolygon segment = make_polygon({ Vector2(0, 0), Vector2(1, 0) });
	PartitionPolygonList out;
	EXPECT_EQ(PolygonPartition::TriangulateEarClipping(&segment, &out), 0);
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&segment, &out), 0);
	EXPECT_EQ(PolygonPartition::TriangulateMinimumWeight(&segment, &out), 0);
	EXPECT_TRUE(out.is_empty());
}

TEST(PolygonPartition, EarClippingConcave) {
	// An L shape: ears are taken sharpest first.
	PartitionPolygon l_shape = make_polygon({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2) });
	PartitionPolygonList triangles;
	EXPECT_EQ(PolygonPartition::TriangulateEarClipping(&l_shape, &triangles), 1);
	EXPECT_EQ(triangles.size(), 4);
	expect_convex_cover(triangles, 3.0);

	PartitionPolygonList parts;
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&l_shape, &parts), 1);
	EXPECT_EQ(parts.size(), 2);
	expect_convex_cover(parts, 3.0);

	// A clockwise outline has no ear: clipping fails.
	PartitionPolygon cw = l_shape;
	cw.Reverse();
	PartitionPolygonList failed;
	EXPECT_EQ(PolygonPartition::TriangulateEarClipping(&cw, &failed), 0);
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&cw, &failed), 0);
}

TEST(PolygonPartition, DuplicateConsecutivePoints) {
	PartitionPolygon poly = make_polygon({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 0), Vector2(4, 4), Vector2(2, 1), Vector2(0, 4) });
	PartitionPolygonList triangles;
	EXPECT_EQ(PolygonPartition::TriangulateEarClipping(&poly, &triangles), 1);
	EXPECT_EQ(triangles.size(), 4);
	double total = 0;
	for (const PartitionPolygon &t : triangles) {
		EXPECT_GE(signed_area(t), 0);
		total += signed_area(t);
	}
	EXPECT_NEAR(total, signed_area(poly), 1e-6);
}

TEST(PolygonPartition, SquareWithHole) {
	PartitionPolygonList input;
	input.push_back(make_polygon({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) }));
	input.push_back(make_polygon({ Vector2(1, 1), Vector2(1, 3), Vector2(3, 3), Vector2(3, 1) }, true));

	PartitionPolygonList bridged;
	EXPECT_EQ(PolygonPartition::BridgeHoles(&input, &bridged), 1);
	ASSERT_EQ(bridged.size(), 1);
	// The hole's first rightmost point (3, 3) joins the outer vertex (4, 4),
	// which turns least away from +x among the visible ones.
	EXPECT_EQ(points_of(bridged.front()->get()), (std::vector<Vector2> {
														 Vector2(0, 0), Vector2(4, 0), Vector2(4, 4),
														 Vector2(3, 3), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(3, 3),
														 Vector2(4, 4), Vector2(0, 4) }));
	EXPECT_FALSE(bridged.front()->get().IsHole());

	PartitionPolygonList parts;
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&input, &parts), 1);
	EXPECT_GE(parts.size(), 4);
	expect_convex_cover(parts, 12.0);
	// No piece reaches into the hole.
	for (const PartitionPolygon &piece : parts) {
		double cx = 0, cy = 0;
		for (int i = 0; i < piece.GetNumPoints(); i++) {
			cx += piece[i].x;
			cy += piece[i].y;
		}
		cx /= piece.GetNumPoints();
		cy /= piece.GetNumPoints();
		EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3) << cx << "," << cy;
	}
}

TEST(PolygonPartition, TwoHolesRightmostFirst) {
	PartitionPolygonList input;
	input.push_back(make_polygon({ Vector2(0, 0), Vector2(10, 0), Vector2(10, 4), Vector2(0, 4) }));
	PartitionPolygon left = make_polygon({ Vector2(1, 1), Vector2(1, 3), Vector2(3, 3), Vector2(3, 1) }, true);
	PartitionPolygon right = make_polygon({ Vector2(6, 1), Vector2(6, 3), Vector2(8, 3), Vector2(8, 1) }, true);
	input.push_back(left);
	input.push_back(right);

	PartitionPolygonList bridged;
	EXPECT_EQ(PolygonPartition::BridgeHoles(&input, &bridged), 1);
	ASSERT_EQ(bridged.size(), 1);
	std::vector<Vector2> merged = points_of(bridged.front()->get());
	ASSERT_EQ(merged.size(), 4u + 4 + 2 + 4 + 2);
	// The right hole went in first, bridged from (8, 3) to the corner (10, 4);
	// the left one then bridges from (3, 3) to the right hole's (6, 3).
	EXPECT_EQ(merged, (std::vector<Vector2> {
							  Vector2(0, 0), Vector2(10, 0), Vector2(10, 4),
							  Vector2(8, 3), Vector2(8, 1), Vector2(6, 1), Vector2(6, 3),
							  Vector2(3, 3), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(3, 3),
							  Vector2(6, 3), Vector2(8, 3), Vector2(10, 4), Vector2(0, 4) }));

	PartitionPolygonList parts;
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&input, &parts), 1);
	expect_convex_cover(parts, 40.0 - 8.0);
}

TEST(PolygonPartition, BridgeFailures) {
	// A hole to the right of its outer polygon sees no vertex further right.
	PartitionPolygonList input;
	input.push_back(make_polygon({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) }));
	input.push_back(make_polygon({ Vector2(5, 1), Vector2(5, 3), Vector2(6, 3), Vector2(6, 1) }, true));
	PartitionPolygonList out;
	out.push_back(make_polygon({ Vector2(9, 9) }));
	EXPECT_EQ(PolygonPartition::BridgeHoles(&input, &out), 0);
	EXPECT_EQ(out.size(), 1) << "the output is untouched";
	EXPECT_EQ(PolygonPartition::ConvexPartitionHertelMehlhorn(&input, &out), 0);
	EXPECT_EQ(out.size(), 1);

	// A hole without points has nothing to bridge from: the call fails
	// instead of reading a point that is not there.
	PartitionPolygonList empty_hole;
	empty_hole.push_back(make_polygon({ Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4) }));
	PartitionPolygon hole;
	hole.SetHole(true);
	empty_hole.push_back(hole);
	empty_hole.push_back(make_polygon({ Vector2(1, 1), Vector2(1, 3), Vector2(3, 3), Vector2(3, 1) }, true));
	EXPECT_EQ(PolygonPartition::BridgeHoles(&empty_hole, &out), 0);
	EXPECT_EQ(out.size(), 1);

	// Without holes the polygons pass through in order.
	PartitionPolygonList plain;
	plain.push_back(make_polygon({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }));
	plain.push_back(make_polygon({ Vector2(5, 0), Vector2(6, 0), Vector2(5, 1) }));
	PartitionPolygonList copied;
	EXPECT_EQ(PolygonPartition::BridgeHoles(&plain, &copied), 1);
	EXPECT_EQ(pieces_of(copied), pieces_of(plain));
}

TEST(PolygonPartition, MinimumWeight) {
	typedef std::vector<std::vector<Vector2>> Pieces;
	struct Case {
		const char *name;
		PartitionPolygon poly;
		Pieces expected;
	};
	Vector2 a(0, 0), b(4, 0), c(4, 1), d(0, 3);
	const Case cases[] = {
		// Equal diagonals: the lower apex for the range (0, 3).
		{ "square", make_polygon({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }),
				{ { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }, { Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) } } },
		// The diagonal 0-2 (length sqrt(17)) is shorter than 1-3 (5).
		{ "quadrilateral", make_polygon({ a, b, c, d }), { { a, c, d }, { a, b, c } } },
		{ "triangle", make_polygon({ a, b, d }), { { a, b, d } } },
	};
	for (const Case &cs : cases) {
		PartitionPolygonList triangles;
		EXPECT_EQ(PolygonPartition::TriangulateMinimumWeight(&cs.poly, &triangles), 1) << cs.name;
		EXPECT_EQ(pieces_of(triangles), cs.expected) << cs.name;
	}

	// A concave arrow: the only inner diagonal joins (4, 2) and (1, 2).
	PartitionPolygon arrow = make_polygon({ Vector2(0, 0), Vector2(4, 2), Vector2(0, 4), Vector2(1, 2) });
	PartitionPolygonList triangles;
	EXPECT_EQ(PolygonPartition::TriangulateMinimumWeight(&arrow, &triangles), 1);
	EXPECT_EQ(pieces_of(triangles), (Pieces { { Vector2(0, 0), Vector2(4, 2), Vector2(1, 2) }, { Vector2(4, 2), Vector2(0, 4), Vector2(1, 2) } }));

	// A clockwise outline has no usable diagonal.
	PartitionPolygon pentagon_cw = make_polygon({ Vector2(0, 0), Vector2(-1, 1), Vector2(1, 3), Vector2(3, 1), Vector2(2, 0) });
	PartitionPolygonList none;
	EXPECT_EQ(PolygonPartition::TriangulateMinimumWeight(&pentagon_cw, &none), 0);
	EXPECT_TRUE(none.is_empty());
}

} // namespace test_polygon_partition
