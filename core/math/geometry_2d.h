#pragma once

// Stateless 2-D geometry helpers.

#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

class Geometry2D {
public:
	// Lays out rectangles (sizes) in one atlas: every power-of-two width up to
	// 4096 that holds the widest rectangle is tried with a shelf-and-stack
	// fitter, and the layout whose power-of-two extents are closest to square
	// wins. r_result receives the positions in input order and r_size the
	// layout's extents (not rounded). An empty list or a size that is not
	// positive is refused with the outputs untouched; a rectangle wider than
	// 4096 is refused with both outputs emptied.
	static void make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size);

	// Packs rectangles (sizes) into an atlas of fixed size with a bottom-left
	// skyline packer. For input i the result holds (x, y, 1) when it was
	// placed and (2147483647, 2147483647, 0) when not; zero-sized rectangles
	// are placed at (0, 0). An atlas width of 0 or less is refused with an
	// empty result.
	static Vector<Vector3i> pack_rects_skyline(const Vector<Vector2i> &p_sizes, const Vector2i &p_size);
};
