#include "core/core_bind_geometry.h"

#include "core/math/geometry_2d.h"
#include "core/math/geometry_3d.h"
#include "core/object/class_db_bind.h"
#include "core/variant/dictionary.h"

// The axis arguments of the plane sets.
QUARN_VARIANT_ENUM(Vector3::Axis)

namespace core_bind {

namespace core_bind_geometry_local {

// The engine's result lists as the typed arrays scripts receive.
template <typename T>
TypedArray<T> to_typed(const Vector<T> &p_values) {
	TypedArray<T> ret;
	for (const T &value : p_values) {
		ret.push_back(value);
	}
	return ret;
}

template <typename V>
Vector<V> two_points(const V &p_first, const V &p_second) {
	Vector<V> r;
	r.resize(2);
	r.set(0, p_first);
	r.set(1, p_second);
	return r;
}

// Empty when there is no hit, else the point and the normal.
PackedVector3Array hit_and_normal(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal) {
	return p_hit ? two_points(p_point, p_normal) : PackedVector3Array();
}

} // namespace core_bind_geometry_local

using core_bind_geometry_local::hit_and_normal;
using core_bind_geometry_local::to_typed;
using core_bind_geometry_local::two_points;

////// Geometry2D //////

Geometry2D *Geometry2D::singleton = nullptr;

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::is_point_in_circle(p_point, p_circle_pos, p_circle_radius);
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	Vector2 result;
	if (::Geometry2D::line_intersects_line(p_from_a, p_dir_a, p_from_b, p_dir_b, result)) {
		return result;
	}
	return Variant();
}

PackedVector2Array Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2) {
	Vector2 r1;
	Vector2 r2;
	::Geometry2D::get_closest_points_between_segments(p_p1, p_q1, p_p2, p_q2, r1, r2);
	return two_points(r1, r2);
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const {
	return ::Geometry2D::point_is_inside_triangle(p_point, p_a, p_b, p_c);
}

bool Geometry2D::is_polygon_clockwise(const PackedVector2Array &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const PackedVector2Array &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

PackedInt32Array Geometry2D::triangulate_polygon(const PackedVector2Array &p_polygon) {
	return ::Geometry2D::triangulate_polygon(p_polygon);
}

PackedInt32Array Geometry2D::triangulate_delaunay(const PackedVector2Array &p_points) {
	return ::Geometry2D::triangulate_delaunay(p_points);
}

PackedVector2Array Geometry2D::convex_hull(const PackedVector2Array &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

TypedArray<PackedVector2Array> Geometry2D::decompose_polygon_in_convex(const PackedVector2Array &p_polygon) {
	return to_typed(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::merge_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return to_typed(::Geometry2D::merge_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return to_typed(::Geometry2D::clip_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return to_typed(::Geometry2D::intersect_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::exclude_polygons(const PackedVector2Array &p_polygon_a, const PackedVector2Array &p_polygon_b) {
	return to_typed(::Geometry2D::exclude_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
	return to_typed(::Geometry2D::clip_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polyline_with_polygon(const PackedVector2Array &p_polyline, const PackedVector2Array &p_polygon) {
	return to_typed(::Geometry2D::intersect_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polygon(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return to_typed(::Geometry2D::offset_polygon(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type)));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polyline(const PackedVector2Array &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	// The core refuses END_POLYGON with its own report.
	return to_typed(::Geometry2D::offset_polyline(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::PolyEndType(p_end_type)));
}

Dictionary Geometry2D::make_atlas(const PackedVector2Array &p_rects) {
	Vector<Vector2i> rects;
	rects.resize(p_rects.size());
	Vector2i *w = rects.ptrw();
	for (int i = 0; i < p_rects.size(); i++) {
		w[i] = Vector2i(int(p_rects[i].x), int(p_rects[i].y));
	}

	Vector<Vector2i> result;
	Vector2i size;
	::Geometry2D::make_atlas(rects, result, size);

	PackedVector2Array points;
	points.resize(result.size());
	Vector2 *pw = points.ptrw();
	for (int i = 0; i < result.size(); i++) {
		pw[i] = Vector2(result[i]);
	}

	Dictionary ret;
	ret["points"] = points;
	ret["size"] = size;
	return ret;
}

TypedArray<Vector2i> Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
	const Vector<Vector2i> points = ::Geometry2D::bresenham_line(p_from, p_to);
	TypedArray<Vector2i> result;
	result.resize(points.size());
	for (int i = 0; i < points.size(); i++) {
		result[i] = points[i];
	}
	return result;
}

void Geometry2D::_bind_methods() {
	ClassDB::bind_method("is_point_in_circle", &Geometry2D::is_point_in_circle);
	ClassDB::bind_method("segment_intersects_circle", &Geometry2D::segment_intersects_circle);
	ClassDB::bind_method("segment_intersects_segment", &Geometry2D::segment_intersects_segment);
	ClassDB::bind_method("line_intersects_line", &Geometry2D::line_intersects_line);

	ClassDB::bind_method("get_closest_points_between_segments", &Geometry2D::get_closest_points_between_segments);
	ClassDB::bind_method("get_closest_point_to_segment", &Geometry2D::get_closest_point_to_segment);
	ClassDB::bind_method("get_closest_point_to_segment_uncapped", &Geometry2D::get_closest_point_to_segment_uncapped);

	ClassDB::bind_method("point_is_inside_triangle", &Geometry2D::point_is_inside_triangle);

	ClassDB::bind_method("is_polygon_clockwise", &Geometry2D::is_polygon_clockwise);
	ClassDB::bind_method("is_point_in_polygon", &Geometry2D::is_point_in_polygon);
	ClassDB::bind_method("triangulate_polygon", &Geometry2D::triangulate_polygon);
	ClassDB::bind_method("triangulate_delaunay", &Geometry2D::triangulate_delaunay);
	ClassDB::bind_method("convex_hull", &Geometry2D::convex_hull);
	ClassDB::bind_method("decompose_polygon_in_convex", &Geometry2D::decompose_polygon_in_convex);

	ClassDB::bind_method("merge_polygons", &Geometry2D::merge_polygons);
	ClassDB::bind_method("clip_polygons", &Geometry2D::clip_polygons);
	ClassDB::bind_method("intersect_polygons", &Geometry2D::intersect_polygons);
	ClassDB::bind_method("exclude_polygons", &Geometry2D::exclude_polygons);

	ClassDB::bind_method("clip_polyline_with_polygon", &Geometry2D::clip_polyline_with_polygon);
	ClassDB::bind_method("intersect_polyline_with_polygon", &Geometry2D::intersect_polyline_with_polygon);

	ClassDB::bind_method("offset_polygon", &Geometry2D::offset_polygon, Variant(JOIN_SQUARE));
	ClassDB::bind_method("offset_polyline", &Geometry2D::offset_polyline, Variant(JOIN_SQUARE), Variant(END_SQUARE));

	ClassDB::bind_method("make_atlas", &Geometry2D::make_atlas);

	ClassDB::bind_method("bresenham_line", &Geometry2D::bresenham_line);

	QUARN_BIND_ENUM_CONSTANT(OPERATION_UNION);
	QUARN_BIND_ENUM_CONSTANT(OPERATION_DIFFERENCE);
	QUARN_BIND_ENUM_CONSTANT(OPERATION_INTERSECTION);
	QUARN_BIND_ENUM_CONSTANT(OPERATION_XOR);

	QUARN_BIND_ENUM_CONSTANT(JOIN_SQUARE);
	QUARN_BIND_ENUM_CONSTANT(JOIN_ROUND);
	QUARN_BIND_ENUM_CONSTANT(JOIN_MITER);

	QUARN_BIND_ENUM_CONSTANT(END_POLYGON);
	QUARN_BIND_ENUM_CONSTANT(END_JOINED);
	QUARN_BIND_ENUM_CONSTANT(END_BUTT);
	QUARN_BIND_ENUM_CONSTANT(END_SQUARE);
	QUARN_BIND_ENUM_CONSTANT(END_ROUND);
}

Geometry2D::Geometry2D() {
	singleton = this;
}

Geometry2D::~Geometry2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

////// Geometry3D //////

Geometry3D *Geometry3D::singleton = nullptr;

PackedVector3Array Geometry3D::compute_convex_mesh_points(const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = Variant(p_planes);
	return ::Geometry3D::compute_convex_mesh_points(planes.ptr(), planes.size());
}

TypedArray<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return to_typed(::Geometry3D::build_box_planes(p_extents));
}

TypedArray<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis) {
	return to_typed(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis));
}

TypedArray<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	return to_typed(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis));
}

PackedVector3Array Geometry3D::get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1, const Vector3 &q2) {
	Vector3 r1;
	Vector3 r2;
	::Geometry3D::get_closest_points_between_segments(p1, p2, q1, q2, r1, r2);
	return two_points(r1, r2);
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	return ::Geometry3D::get_triangle_barycentric_coords(p_v0, p_v1, p_v2, p_point);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

PackedVector3Array Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
	Vector3 res;
	Vector3 norm;
	const bool hit = ::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &res, &norm);
	return hit_and_normal(hit, res, norm);
}

PackedVector3Array Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius) {
	Vector3 res;
	Vector3 norm;
	const bool hit = ::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &res, &norm, Vector3::AXIS_Z);
	return hit_and_normal(hit, res, norm);
}

PackedVector3Array Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes) {
	const Vector<Plane> planes = Variant(p_planes);
	Vector3 res;
	Vector3 norm;
	const bool hit = ::Geometry3D::segment_intersects_convex(p_from, p_to, planes.ptr(), planes.size(), &res, &norm);
	return hit_and_normal(hit, res, norm);
}

PackedVector3Array Geometry3D::clip_polygon(const PackedVector3Array &p_points, const Plane &p_plane) {
	return ::Geometry3D::clip_polygon(p_points, p_plane);
}

PackedInt32Array Geometry3D::tetrahedralize_delaunay(const PackedVector3Array &p_points) {
	return ::Geometry3D::tetrahedralize_delaunay(p_points);
}

void Geometry3D::_bind_methods() {
	ClassDB::bind_method("compute_convex_mesh_points", &Geometry3D::compute_convex_mesh_points);
	ClassDB::bind_method("build_box_planes", &Geometry3D::build_box_planes);
	ClassDB::bind_method("build_cylinder_planes", &Geometry3D::build_cylinder_planes, Variant(Vector3::AXIS_Z));
	ClassDB::bind_method("build_capsule_planes", &Geometry3D::build_capsule_planes, Variant(Vector3::AXIS_Z));

	ClassDB::bind_method("get_closest_points_between_segments", &Geometry3D::get_closest_points_between_segments);
	ClassDB::bind_method("get_closest_point_to_segment", &Geometry3D::get_closest_point_to_segment);
	ClassDB::bind_method("get_closest_point_to_segment_uncapped", &Geometry3D::get_closest_point_to_segment_uncapped);

	ClassDB::bind_method("get_triangle_barycentric_coords", &Geometry3D::get_triangle_barycentric_coords);

	ClassDB::bind_method("ray_intersects_triangle", &Geometry3D::ray_intersects_triangle);
	ClassDB::bind_method("segment_intersects_triangle", &Geometry3D::segment_intersects_triangle);
	ClassDB::bind_method("segment_intersects_sphere", &Geometry3D::segment_intersects_sphere);
	ClassDB::bind_method("segment_intersects_cylinder", &Geometry3D::segment_intersects_cylinder);
	ClassDB::bind_method("segment_intersects_convex", &Geometry3D::segment_intersects_convex);

	ClassDB::bind_method("clip_polygon", &Geometry3D::clip_polygon);
	ClassDB::bind_method("tetrahedralize_delaunay", &Geometry3D::tetrahedralize_delaunay);
}

Geometry3D::Geometry3D() {
	singleton = this;
}

Geometry3D::~Geometry3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace core_bind
