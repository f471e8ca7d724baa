#pragma once

// Cutting polygons, possibly with holes, into convex pieces and triangles:
// hole bridging, ear clipping, the Hertel-Mehlhorn convex partition and the
// minimum-weight triangulation. Outer polygons are expected counter-clockwise
// (positive signed area with y up) and holes clockwise. Meant for small
// polygons (glyph outlines, drawn shapes): the algorithms are quadratic to
// cubic in the point count.

#include "core/math/vector2.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

constexpr int ORIENTATION_CW = -1;
constexpr int ORIENTATION_NONE = 0;
constexpr int ORIENTATION_CCW = 1;

class PartitionPolygon {
	PackedVector2Array points;
	int num_points = 0;
	bool hole = false;

public:
	// Replaces the points with p_count zero points.
	void Allocate(int p_count);
	// Three points in the given order.
	void SetTriangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c);

	int GetNumPoints() const { return num_points; }
	bool IsHole() const { return hole; }
	void SetHole(bool p_hole) { hole = p_hole; }

	Vector2 &operator[](int p_index) { return points[p_index]; }
	const Vector2 &operator[](int p_index) const { return points[p_index]; }
	const PackedVector2Array &GetPoints() const { return points; }

	// ORIENTATION_CCW for positive signed area, ORIENTATION_CW for negative,
	// ORIENTATION_NONE for exactly zero.
	int ComputeOrientation() const;
	void Reverse();
	// Reverses the points when the polygon has the other orientation; a
	// polygon of zero area stays as it is.
	void ForceOrientation(int p_orientation);
};

typedef List<PartitionPolygon> PartitionPolygonList;

class PolygonPartition {
public:
	struct EarVertex {
		bool active = false;
		bool convex = false;
		bool ear = false;
		Vector2 position;
		double angle = 0.0;
		EarVertex *previous = nullptr;
		EarVertex *next = nullptr;
	};

	struct WeightState {
		bool visible = false;
		double weight = 0.0;
		int best_vertex = -1;
	};

	struct DiagonalRange {
		int index1 = 0;
		int index2 = 0;
	};

	static bool IsLeftTurn(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	static bool IsRightTurn(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3);
	// Points on the edges count as inside.
	static bool IsInsideTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	// Whether p lies in the cone at corner p2 between the edges to p1 and p3.
	static bool IsInCone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p);
	// Segments sharing an end point exactly do not cross; touching and
	// collinear overlaps otherwise do.
	static bool SegmentsCross(const Vector2 &p_a1, const Vector2 &p_a2, const Vector2 &p_b1, const Vector2 &p_b2);
	static Vector2 NormalizeVector(const Vector2 &p_v);
	static double PointDistance(const Vector2 &p_a, const Vector2 &p_b);

	// The entry points return 1 on success and 0 on failure and append their
	// results to the output list.

	// Merges every hole into its outer polygon through a bridge from the
	// hole's rightmost point. On failure the output is untouched.
	static int BridgeHoles(const PartitionPolygonList *p_in, PartitionPolygonList *r_out);
	// Triangles of one counter-clockwise polygon without holes.
	static int TriangulateEarClipping(const PartitionPolygon *p_poly, PartitionPolygonList *r_triangles);
	// Convex pieces of one counter-clockwise polygon without holes.
	static int ConvexPartitionHertelMehlhorn(const PartitionPolygon *p_poly, PartitionPolygonList *r_parts);
	// Convex pieces of outer polygons and holes (holes flagged).
	static int ConvexPartitionHertelMehlhorn(const PartitionPolygonList *p_in, PartitionPolygonList *r_parts);
	// The triangulation of one polygon without holes whose interior diagonals
	// have the smallest total length.
	static int TriangulateMinimumWeight(const PartitionPolygon *p_poly, PartitionPolygonList *r_triangles);

private:
	static void UpdateVertex(EarVertex *p_vertex, const EarVertex *p_vertices, int p_count);
};
