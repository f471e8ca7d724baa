#pragma once

// The 2-D and 3-D geometry helpers for scripts. They forward to the core
// Geometry2D and Geometry3D and decide only how results reach scripts: nil
// for a missed intersection, small packed arrays for points and normals,
// typed arrays of polygons and planes, a dictionary for the atlas.

#include "core/math/plane.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/type_info.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class Dictionary;

namespace core_bind {

class Geometry2D : public Object {
	QNCLASS(Geometry2D, Object);

	static Geometry2D *singleton;

protected:
	static void _bind_methods();

public:
	// The core's operation, join and end codes, unchanged.
	enum PolyBooleanOperation : int32_t {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR,
	};

	enum PolyJoinType : int32_t {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER,
	};

	enum PolyEndType : int32_t {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND,
	};

	static Geometry2D *get_singleton() { return singleton; }

	bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// The crossing point, or nil.
	Variant segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b);
	Variant line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b);
	// Two points: the first on p1-q1, the second on p2-q2.
	PackedVector2Array get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2);
	Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	bool point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const;

	bool is_polygon_clockwise(const PackedVector2Array &p_polygon);
	bool is_point_in_polygon(const Vector2 &p_point, const PackedVector2Array &p_polygon);
	PackedInt32Array triangulate_polygon(const PackedVector2Array &p_polygon);
	PackedInt32Array triangulate_delaunay(const PackedVector2Array &p_points);
	PackedVector2Array convex_hull(const PackedVector2Array &p_points);
	TypedArray<PackedVector2Array> decompose_polygon_in_convex(const PackedVector2Array &p_polygon);

	TypedArray<PackedVector2Array> merge_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b);
	TypedArray<PackedVector2Array> clip_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b);
	TypedArray<PackedVector2Array> intersect_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b);
	TypedArray<PackedVector2Array> exclude_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b);
	TypedArray<PackedVector2Array> clip_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon);
	TypedArray<PackedVector2Array> intersect_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon);

	TypedArray<PackedVector2Array> offset_polygon(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE);
	// END_POLYGON is refused: offset_polygon is the way for polygons.
	TypedArray<PackedVector2Array> offset_polyline(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE, PolyEndType p_end_type = END_SQUARE);

	// {"points": one position per size, "size": the atlas size}.
	Dictionary make_atlas(const PackedVector2Array &p_rects);
	TypedArray<Vector2i> bresenham_line(const Vector2i &p_from, const Vector2i &p_to);

	Geometry2D();
	~Geometry2D();
};

class Geometry3D : public Object {
	QNCLASS(Geometry3D, Object);

	static Geometry3D *singleton;

protected:
	static void _bind_methods();

public:
	static Geometry3D *get_singleton() { return singleton; }

	PackedVector3Array compute_convex_mesh_points(const TypedArray<Plane> &p_planes);
	TypedArray<Plane> build_box_planes(const Vector3 &p_extents);
	TypedArray<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
	TypedArray<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis = Vector3::AXIS_Z);
	// Two points: the first on p1-p2, the second on q1-q2.
	PackedVector3Array get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1, const Vector3 &q2);
	Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	// The hit point, or nil.
	Variant ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	Variant segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	// Empty, or the hit point and the normal there.
	PackedVector3Array segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius);
	// The cylinder stands on the origin along the Z axis.
	PackedVector3Array segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius);
	PackedVector3Array segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes);
	PackedVector3Array clip_polygon(const PackedVector3Array &p_points, const Plane &p_plane);
	PackedInt32Array tetrahedralize_delaunay(const PackedVector3Array &p_points);

	Geometry3D();
	~Geometry3D();
};

} // namespace core_bind

QUARN_VARIANT_ENUM(core_bind::Geometry2D::PolyBooleanOperation)
QUARN_VARIANT_ENUM(core_bind::Geometry2D::PolyJoinType)
QUARN_VARIANT_ENUM(core_bind::Geometry2D::PolyEndType)
