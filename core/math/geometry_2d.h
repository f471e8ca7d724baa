#pragma once

// Stateless 2-D geometry helpers: point, segment and circle queries, polygon
// orientation and containment, the convex hull, line rasterisation, entry
// points to the triangulators and the convex decomposition, polygon booleans
// and offsetting, and rectangle packing. Every function is pure and safe to
// call from any thread.
//
// Polygons and polylines list their vertices in order; a polygon closes from
// its last vertex back to the first.

#include "core/error/error_macros.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

class Geometry2D {
public:
	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};

	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};

	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	// Point, segment and circle queries.

	// The point of segment a-b closest to p_point. A segment shorter than
	// 1e-10 counts as the point a.
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	// As above on the infinite line through a and b.
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	// The closest points of segments p1-q1 and p2-q2 into r_c1 and r_c2;
	// returns their distance.
	static real_t get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2);
	// Whether segment A crosses segment B; r_result (when given) receives the
	// crossing. A zero-length A, and parallel or collinear segments, never
	// intersect.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result = nullptr);
	// Lines given by a point and a direction; false when they are parallel.
	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result);
	// The boundary counts as inside.
	static bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// The segment parameter (0 to 1) of the first crossing of the circle's
	// boundary, or -1 when there is none.
	static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// A point on an edge counts as outside a counter-clockwise triangle (y up)
	// and as inside a clockwise one.
	static bool point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c);
	static bool segment_intersects_rect(const Vector2 &p_from, const Vector2 &p_to, const Rect2 &p_rect);

	// Polygon queries and constructions.

	// Clockwise on screen (y down); false for fewer than three vertices.
	static bool is_polygon_clockwise(const PackedVector2Array &p_polygon);
	// Even-odd rule; points on an edge or a vertex are inside.
	static bool is_point_in_polygon(const Vector2 &p_point, const PackedVector2Array &p_polygon);
	// The hull counter-clockwise with y up, starting at the smallest point by
	// x, then y, and repeating it at the end; collinear points are dropped.
	static PackedVector2Array convex_hull(PackedVector2Array p_points);
	// The cells of the line from p_from to p_to, both included.
	static Vector<Vector2i> bresenham_line(const Vector2i &p_from, const Vector2i &p_to);
	// Three vertex indices per triangle; empty when ear clipping fails.
	static PackedInt32Array triangulate_polygon(const PackedVector2Array &p_polygon);
	// Three point indices per Delaunay triangle.
	static PackedInt32Array triangulate_delaunay(const PackedVector2Array &p_points);
	static Vector<PackedVector2Array> decompose_polygon_in_convex(const PackedVector2Array &p_polygon);
	// Convex pieces of the polygons with the holes cut out; empty (with an
	// error report) when the partition fails.
	static Vector<PackedVector2Array> decompose_many_polygons_in_convex(const Vector<PackedVector2Array> &p_polygons, const Vector<PackedVector2Array> &p_holes);

	// Polygon booleans and offsetting. Coordinates are worked on as fixed
	// point with five decimals; results come back one polygon per path, in
	// the clipper's order, with redundant collinear vertices removed.
	// Coordinates too large for that fixed point give an empty result.

	static Vector<PackedVector2Array> merge_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
		return _polygon_boolean_operation(OPERATION_UNION, p_polygon_a, p_polygon_b);
	}
	// A minus B; a hole comes back as its own path (even-odd).
	static Vector<PackedVector2Array> clip_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
		return _polygon_boolean_operation(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
	}
	static Vector<PackedVector2Array> intersect_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
		return _polygon_boolean_operation(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
	}
	static Vector<PackedVector2Array> exclude_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
		return _polygon_boolean_operation(OPERATION_XOR, p_polygon_a, p_polygon_b);
	}
	// The pieces of the polyline outside the polygon.
	static Vector<PackedVector2Array> clip_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
		return _polygon_boolean_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}
	// The pieces of the polyline inside the polygon.
	static Vector<PackedVector2Array> intersect_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
		return _polygon_boolean_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}

	// Grows the polygon by a positive delta, shrinks it by a negative one
	// (which may leave nothing); a zero delta gives the polygon back as it is.
	static Vector<PackedVector2Array> offset_polygon(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
		return _offset_polypath(p_polygon, p_delta, p_join_type, END_POLYGON);
	}
	// The outline around the polyline at distance |delta|, its ends shaped by
	// the end type (END_JOINED closes the polyline into a ring); END_POLYGON
	// is refused.
	static Vector<PackedVector2Array> offset_polyline(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
		ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
		return _offset_polypath(p_polygon, p_delta, p_join_type, p_end_type);
	}

	// Union of all the polygons (non-zero rule), split into outlines
	// (non-negative area, counter-clockwise with y up) and holes. Both
	// outputs are cleared first.
	static void merge_many_polygons(const Vector<PackedVector2Array> &p_polygons, Vector<PackedVector2Array> &r_out_polygons, Vector<PackedVector2Array> &r_out_holes);

	// Rectangle packing.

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

private:
	static Vector<PackedVector2Array> _polygon_boolean_operation(PolyBooleanOperation p_op, const PackedVector2Array &p_polypath_a, const PackedVector2Array &p_polypath_b, bool p_is_a_open = false);
	static Vector<PackedVector2Array> _offset_polypath(const PackedVector2Array &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);
};
