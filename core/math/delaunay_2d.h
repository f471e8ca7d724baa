#pragma once

// Delaunay triangulation of a 2-D point set by incremental insertion
// (Bowyer-Watson) in single precision. Duplicate and collinear points get no
// special treatment: they yield missing or no triangles.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Delaunay2D {
public:
	struct Triangle {
		int points[3] = {};
		Vector2 circumcenter;
		real_t circumradius_squared = 0;
	};

	struct Edge {
		int vertices[2] = {};
		bool bad = false;

		bool operator==(const Edge &p_other) const {
			return vertices[0] == p_other.vertices[0] && vertices[1] == p_other.vertices[1];
		}

		Edge() {}
		// Stores the smaller index first.
		Edge(int p_a, int p_b) {
			vertices[0] = p_a < p_b ? p_a : p_b;
			vertices[1] = p_a < p_b ? p_b : p_a;
		}
	};

	// The triangle p_a, p_b, p_c of p_points with its circumcircle. Collinear
	// corners give an infinite or NaN circle, which contains no point.
	static Triangle create_triangle(const PackedVector2Array &p_points, int p_a, int p_b, int p_c);

	// Triangles whose indices refer to p_points; empty for fewer than three
	// points.
	static Vector<Triangle> triangulate(const PackedVector2Array &p_points);
};
