#pragma once

// Delaunay tetrahedralization of a 3-D point cloud by incremental insertion
// (Bowyer-Watson).
//
// For robustness the points are first scaled into the unit cube and snapped to
// a 1/65536 grid; circumspheres and in-sphere tests run in 64.64 fixed point on
// those snapped coordinates. A 16 x 16 x 16 grid of simplex lists keeps each
// in-sphere search local to the cell of the inserted point. Tetrahedra that
// touch the enclosing root simplex, or that are flatter than 0.001 input units,
// are dropped from the result. All working memory lives for one call.

#include "core/math/fixed128.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Delaunay3D {
public:
	struct Simplex;

	struct GridPos {
		Vector3i cell;
		List<Simplex *>::Element *element = nullptr;
	};

	struct Simplex {
		uint32_t points[4] = {};
		Fixed128 circumcenter_x;
		Fixed128 circumcenter_y;
		Fixed128 circumcenter_z;
		Fixed128 circumradius_squared;
		LocalVector<GridPos> grid_positions;
		List<Simplex *>::Element *list_element = nullptr;

		Simplex() {}
		Simplex(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
			points[0] = p_a;
			points[1] = p_b;
			points[2] = p_c;
			points[3] = p_d;
		}
	};

	// A face of a simplex; the indices are kept sorted.
	struct Triangle {
		uint32_t indices[3] = {};
		bool bad = false;

		bool operator==(const Triangle &p_other) const {
			return indices[0] == p_other.indices[0] && indices[1] == p_other.indices[1] && indices[2] == p_other.indices[2];
		}

		Triangle() {}
		Triangle(uint32_t p_a, uint32_t p_b, uint32_t p_c);
	};

	struct TriangleHasher {
		static uint32_t hash(const Triangle &p_triangle);
	};

	struct OutputSimplex {
		uint32_t points[4] = {};
	};

	// Fills the circumsphere fields of p_simplex from the corners it names in
	// p_points.
	static void compute_circumsphere(const Vector3 *p_points, Simplex &p_simplex);
	// Whether point p_point lies strictly inside the circumsphere, by more
	// than the fixed-point tolerance.
	static bool simplex_contains(const Vector3 *p_points, const Simplex &p_simplex, uint32_t p_point);
	// Whether a corner lies within 0.001 of the plane through the other three,
	// measured on p_points (the input coordinates).
	static bool simplex_is_flat(const Vector3 *p_points, const Simplex &p_simplex);

	// Tetrahedra of the cloud, as indices into p_points. Of coinciding points
	// (after snapping) only the last index is used; fewer than four points or
	// a flat cloud give an empty result.
	static Vector<OutputSimplex> tetrahedralize(const PackedVector3Array &p_points);
};
