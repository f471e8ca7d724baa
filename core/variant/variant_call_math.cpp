// The built-in methods of the rectangle, plane, quaternion, colour, basis,
// transform, box and projection types: each is bound to the operation of the
// same name of its math type. The static ones (the Color, Basis and
// Projection constructors, Quaternion's "from_euler") take no receiver; the
// intersection tests that may find nothing give a Vector3 or nil.

#include "core/variant/variant_builtin_bind.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

namespace variant_call_math_local {

/* The intersections as values: the point, or nil when there is none */

Variant plane_intersect_3(const Plane *p_plane, const Plane &p_plane1, const Plane &p_plane2) {
	Vector3 point;
	return p_plane->intersect_3(p_plane1, p_plane2, &point) ? Variant(point) : Variant();
}

Variant plane_intersects_ray(const Plane *p_plane, const Vector3 &p_from, const Vector3 &p_dir) {
	Vector3 point;
	return p_plane->intersects_ray(p_from, p_dir, &point) ? Variant(point) : Variant();
}

Variant plane_intersects_segment(const Plane *p_plane, const Vector3 &p_begin, const Vector3 &p_end) {
	Vector3 point;
	return p_plane->intersects_segment(p_begin, p_end, &point) ? Variant(point) : Variant();
}

Variant aabb_intersects_segment(const AABB *p_aabb, const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 point;
	return p_aabb->intersects_segment(p_from, p_to, &point) ? Variant(point) : Variant();
}

// A ray that starts inside the box meets it at its origin.
Variant aabb_intersects_ray(const AABB *p_aabb, const Vector3 &p_from, const Vector3 &p_dir) {
	bool inside = false;
	Vector3 point;
	if (!p_aabb->intersects_ray(p_from, p_dir, inside, &point)) {
		return Variant();
	}
	return inside ? p_from : point;
}

#define QUARN_BIND_MATH_METHOD(m_type, m_class, m_name, ...) bind_builtin_method<BuiltinMember<&m_class::m_name>>(Variant::m_type, #m_name, ##__VA_ARGS__)
#define QUARN_BIND_MATH_STATIC(m_type, m_class, m_name, ...) bind_builtin_method<BuiltinStatic<&m_class::m_name>>(Variant::m_type, #m_name, ##__VA_ARGS__)

void register_rect_and_plane_methods() {
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, get_center);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, get_area);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, has_area);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, has_point);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, is_equal_approx);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, is_finite);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, intersects, { Variant(false) });
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, encloses);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, intersection);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, merge);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, expand);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, get_support);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, grow);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, grow_side);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, grow_individual);
	QUARN_BIND_MATH_METHOD(RECT2, Rect2, abs);

	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, get_center);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, get_area);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, has_area);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, has_point);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, intersects);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, encloses);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, intersection);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, merge);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, expand);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, grow);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, grow_side);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, grow_individual);
	QUARN_BIND_MATH_METHOD(RECT2I, Rect2i, abs);

	QUARN_BIND_MATH_METHOD(PLANE, Plane, normalized);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, get_center);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, is_equal_approx);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, is_finite);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, is_point_over);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, distance_to);
	QUARN_BIND_MATH_METHOD(PLANE, Plane, has_point, { Variant(0.00001) });
	QUARN_BIND_MATH_METHOD(PLANE, Plane, project);
	bind_builtin_method<BuiltinSelf<&plane_intersect_3, true>>(Variant::PLANE, "intersect_3");
	bind_builtin_method<BuiltinSelf<&plane_intersects_ray, true>>(Variant::PLANE, "intersects_ray");
	bind_builtin_method<BuiltinSelf<&plane_intersects_segment, true>>(Variant::PLANE, "intersects_segment");
}

void register_quaternion_and_color_methods() {
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, length);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, length_squared);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, normalized);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, is_normalized);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, is_equal_approx);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, is_finite);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, inverse);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, log);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, exp);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, angle_to);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, dot);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, slerp);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, slerpni);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, spherical_cubic_interpolate);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, spherical_cubic_interpolate_in_time);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, get_euler, { Variant(2) });
	QUARN_BIND_MATH_STATIC(QUATERNION, Quaternion, from_euler);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, get_axis);
	QUARN_BIND_MATH_METHOD(QUATERNION, Quaternion, get_angle);

	QUARN_BIND_MATH_METHOD(COLOR, Color, to_argb32);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_abgr32);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_rgba32);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_argb64);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_abgr64);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_rgba64);
	QUARN_BIND_MATH_METHOD(COLOR, Color, to_html, { Variant(true) });
	QUARN_BIND_MATH_METHOD(COLOR, Color, clamp, { Variant(Color(0, 0, 0, 0)), Variant(Color(1, 1, 1, 1)) });
	QUARN_BIND_MATH_METHOD(COLOR, Color, inverted);
	QUARN_BIND_MATH_METHOD(COLOR, Color, lerp);
	QUARN_BIND_MATH_METHOD(COLOR, Color, lightened);
	QUARN_BIND_MATH_METHOD(COLOR, Color, darkened);
	QUARN_BIND_MATH_METHOD(COLOR, Color, blend);
	QUARN_BIND_MATH_METHOD(COLOR, Color, get_luminance);
	QUARN_BIND_MATH_METHOD(COLOR, Color, srgb_to_linear);
	QUARN_BIND_MATH_METHOD(COLOR, Color, linear_to_srgb);
	QUARN_BIND_MATH_METHOD(COLOR, Color, is_equal_approx);
	QUARN_BIND_MATH_STATIC(COLOR, Color, hex);
	QUARN_BIND_MATH_STATIC(COLOR, Color, hex64);
	QUARN_BIND_MATH_STATIC(COLOR, Color, html);
	QUARN_BIND_MATH_STATIC(COLOR, Color, html_is_valid);
	QUARN_BIND_MATH_STATIC(COLOR, Color, from_string);
	QUARN_BIND_MATH_STATIC(COLOR, Color, from_hsv, { Variant(1.0) });
	QUARN_BIND_MATH_STATIC(COLOR, Color, from_ok_hsl, { Variant(1.0) });
	QUARN_BIND_MATH_STATIC(COLOR, Color, from_rgbe9995);
	QUARN_BIND_MATH_STATIC(COLOR, Color, from_rgba8, { Variant(255) });
}

void register_transform_2d_and_basis_methods() {
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, inverse);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, affine_inverse);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, get_rotation);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, get_origin);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, get_scale);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, get_skew);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, orthonormalized);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, rotated);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, rotated_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, scaled);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, scaled_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, translated);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, translated_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, determinant);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, basis_xform);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, basis_xform_inv);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, interpolate_with);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, is_conformal);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, is_equal_approx);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, is_finite);
	QUARN_BIND_MATH_METHOD(TRANSFORM2D, Transform2D, looking_at, { Variant(Vector2()) });

	QUARN_BIND_MATH_METHOD(BASIS, Basis, inverse);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, transposed);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, orthonormalized);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, determinant);
	bind_builtin_method<BuiltinMember<static_cast<Basis (Basis::*)(const Vector3 &, real_t) const>(&Basis::rotated)>>(Variant::BASIS, "rotated");
	QUARN_BIND_MATH_METHOD(BASIS, Basis, scaled);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, scaled_local);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, get_scale);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, get_euler, { Variant(2) });
	QUARN_BIND_MATH_METHOD(BASIS, Basis, tdotx);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, tdoty);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, tdotz);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, slerp);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, is_conformal);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, is_equal_approx);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, is_finite);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, is_orthonormal);
	QUARN_BIND_MATH_METHOD(BASIS, Basis, get_rotation_quaternion);
	QUARN_BIND_MATH_STATIC(BASIS, Basis, looking_at, { Variant(Vector3(0, 1, 0)), Variant(false) });
	QUARN_BIND_MATH_STATIC(BASIS, Basis, from_scale);
	QUARN_BIND_MATH_STATIC(BASIS, Basis, from_euler, { Variant(2) });
}

void register_aabb_and_transform_3d_methods() {
	QUARN_BIND_MATH_METHOD(AABB, AABB, abs);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_center);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_volume);
	QUARN_BIND_MATH_METHOD(AABB, AABB, has_volume);
	QUARN_BIND_MATH_METHOD(AABB, AABB, has_surface);
	QUARN_BIND_MATH_METHOD(AABB, AABB, has_point);
	QUARN_BIND_MATH_METHOD(AABB, AABB, is_equal_approx);
	QUARN_BIND_MATH_METHOD(AABB, AABB, is_finite);
	QUARN_BIND_MATH_METHOD(AABB, AABB, intersects);
	QUARN_BIND_MATH_METHOD(AABB, AABB, encloses);
	QUARN_BIND_MATH_METHOD(AABB, AABB, intersects_plane);
	QUARN_BIND_MATH_METHOD(AABB, AABB, intersection);
	QUARN_BIND_MATH_METHOD(AABB, AABB, merge);
	QUARN_BIND_MATH_METHOD(AABB, AABB, expand);
	QUARN_BIND_MATH_METHOD(AABB, AABB, grow);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_support);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_longest_axis);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_longest_axis_index);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_longest_axis_size);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_shortest_axis);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_shortest_axis_index);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_shortest_axis_size);
	QUARN_BIND_MATH_METHOD(AABB, AABB, get_endpoint);
	bind_builtin_method<BuiltinSelf<&aabb_intersects_segment, true>>(Variant::AABB, "intersects_segment");
	bind_builtin_method<BuiltinSelf<&aabb_intersects_ray, true>>(Variant::AABB, "intersects_ray");

	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, inverse);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, affine_inverse);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, orthonormalized);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, rotated);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, rotated_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, scaled);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, scaled_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, translated);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, translated_local);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, looking_at, { Variant(Vector3(0, 1, 0)), Variant(false) });
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, interpolate_with);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, is_equal_approx);
	QUARN_BIND_MATH_METHOD(TRANSFORM3D, Transform3D, is_finite);
}

void register_projection_methods() {
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_depth_correction);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_light_atlas_rect);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_perspective, { Variant(false) });
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_perspective_hmd);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_for_hmd);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_orthogonal);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_orthogonal_aspect, { Variant(false) });
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_frustum);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_frustum_aspect, { Variant(false) });
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, create_fit_aabb);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, determinant);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, perspective_znear_adjusted);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_projection_plane);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, flipped_y);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, jitter_offseted);
	QUARN_BIND_MATH_STATIC(PROJECTION, Projection, get_fovy);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_z_far);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_z_near);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_aspect);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_fov);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, is_orthogonal);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_viewport_half_extents);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_far_plane_half_extents);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, inverse);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_pixels_per_meter);
	QUARN_BIND_MATH_METHOD(PROJECTION, Projection, get_lod_multiplier);
}

#undef QUARN_BIND_MATH_METHOD
#undef QUARN_BIND_MATH_STATIC

} // namespace variant_call_math_local

void register_math_builtin_methods() {
	using namespace variant_call_math_local;
	register_rect_and_plane_methods();
	register_quaternion_and_color_methods();
	register_transform_2d_and_basis_methods();
	register_aabb_and_transform_3d_methods();
	register_projection_methods();
}
