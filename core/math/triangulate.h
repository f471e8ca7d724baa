#pragma once

// Ear-clipping triangulation of one simple polygon (no holes, either
// orientation). The closing edge from the last point back to the first is
// implied. Triangles come out as index triples into the contour, all with the
// orientation of positive signed area.

#include "core/math/vector2.h"
#include "core/templates/vector.h"

class Triangulate {
public:
	// Signed area (positive for counter-clockwise with y up); 0 for an empty
	// contour.
	static real_t get_area(const PackedVector2Array &p_contour);

	// Whether P lies in the triangle A, B, C (counter-clockwise). Points on the
	// edges count as inside unless p_relaxed is set.
	static bool is_inside_triangle(real_t p_ax, real_t p_ay, real_t p_bx, real_t p_by, real_t p_cx, real_t p_cy, real_t p_px, real_t p_py, bool p_relaxed);

	// Whether the corner at position p_v of the working list (neighbours p_u
	// and p_w) can be cut off: it turns left and no other remaining vertex lies
	// in its triangle. The relaxed form accepts flat corners and ignores
	// vertices on the triangle's edges.
	static bool can_clip_ear(const PackedVector2Array &p_contour, int p_u, int p_v, int p_w, int p_n, const PackedInt32Array &p_indices, bool p_relaxed);

	// Appends three indices per triangle to r_result. Returns false for fewer
	// than three points, or when no ear can be found (a self-intersecting
	// outline); the triangles found before the failure stay in r_result.
	static bool triangulate(const PackedVector2Array &p_contour, PackedInt32Array &r_result);
};
