// The built-in methods of the vector types: each is bound to the operation
// of the same name of its math type and leaves the receiver as it is, except
// the two static ones ("from_angle" of Vector2, "octahedron_decode" of
// Vector3).

#include "core/variant/variant_builtin_bind.h"

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

namespace variant_call_vector_local {

#define QUARN_BIND_VECTOR_METHOD(m_type, m_class, m_name) bind_builtin_method<BuiltinMember<&m_class::m_name>>(Variant::m_type, #m_name)

void register_vector2_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, angle);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, angle_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, angle_to_point);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, direction_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, distance_squared_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, length_squared);
	bind_builtin_method<BuiltinMember<&Vector2::limit_length>>(Variant::VECTOR2, "limit_length", { Variant(1.0) });
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, is_normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, is_equal_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, is_zero_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, is_finite);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, posmod);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, posmodv);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, project);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, lerp);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, slerp);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, cubic_interpolate);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, cubic_interpolate_in_time);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, bezier_interpolate);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, bezier_derivative);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, move_toward);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, rotated);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, orthogonal);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, floor);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, ceil);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, round);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, aspect);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, dot);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, slide);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, bounce);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, reflect);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, cross);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, clampf);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, snappedf);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, minf);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR2, Vector2, maxf);
	bind_builtin_method<BuiltinStatic<&Vector2::from_angle>>(Variant::VECTOR2, "from_angle");
}

void register_vector2i_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, aspect);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, distance_squared_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, length_squared);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, clampi);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, snappedi);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, mini);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR2I, Vector2i, maxi);
}

void register_vector3_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, angle_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, signed_angle_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, direction_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, distance_squared_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, length_squared);
	bind_builtin_method<BuiltinMember<&Vector3::limit_length>>(Variant::VECTOR3, "limit_length", { Variant(1.0) });
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, is_normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, is_equal_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, is_zero_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, is_finite);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, inverse);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, clampf);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, snappedf);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, rotated);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, lerp);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, slerp);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, cubic_interpolate);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, cubic_interpolate_in_time);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, bezier_interpolate);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, bezier_derivative);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, move_toward);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, dot);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, cross);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, outer);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, floor);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, ceil);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, round);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, posmod);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, posmodv);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, project);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, slide);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, bounce);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, reflect);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, octahedron_encode);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, minf);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR3, Vector3, maxf);
	bind_builtin_method<BuiltinStatic<&Vector3::octahedron_decode>>(Variant::VECTOR3, "octahedron_decode");
}

void register_vector3i_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, distance_squared_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, length_squared);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, clampi);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, snappedi);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, mini);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR3I, Vector3i, maxi);
}

void register_vector4_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, length_squared);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, floor);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, ceil);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, round);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, lerp);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, cubic_interpolate);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, cubic_interpolate_in_time);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, posmod);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, posmodv);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, snappedf);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, clampf);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, is_normalized);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, direction_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, distance_squared_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, dot);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, inverse);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, is_equal_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, is_zero_approx);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, is_finite);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, minf);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR4, Vector4, maxf);
}

void register_vector4i_methods() {
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, min_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, max_axis_index);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, length);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, length_squared);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, sign);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, abs);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, clamp);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, clampi);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, snapped);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, snappedi);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, min);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, mini);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, max);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, maxi);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, distance_to);
	QUARN_BIND_VECTOR_METHOD(VECTOR4I, Vector4i, distance_squared_to);
}
#undef QUARN_BIND_VECTOR_METHOD

} // namespace variant_call_vector_local

void register_vector_builtin_methods() {
	using namespace variant_call_vector_local;
	register_vector2_methods();
	register_vector2i_methods();
	register_vector3_methods();
	register_vector3i_methods();
	register_vector4_methods();
	register_vector4i_methods();
}
