// The named constants and integer enumerations of the value types, in the
// order their listings report them.

#include "core/variant/variant_builtin_registry.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include <cstdint>
#include <limits>

void register_value_type_constants() {
	const int color_count = Color::get_named_color_count();
	for (int i = 0; i < color_count; i++) {
		register_value_constant(Variant::COLOR, Color::get_named_color_name(i), Color::get_named_color(i));
	}

	const real_t inf = std::numeric_limits<real_t>::infinity();
	const int32_t min = INT32_MIN;
	const int32_t max = INT32_MAX;

	register_enum_value(Variant::VECTOR3, "Axis", "AXIS_X", Vector3::AXIS_X);
	register_enum_value(Variant::VECTOR3, "Axis", "AXIS_Y", Vector3::AXIS_Y);
	register_enum_value(Variant::VECTOR3, "Axis", "AXIS_Z", Vector3::AXIS_Z);

	register_value_constant(Variant::VECTOR3, "ZERO", Vector3(0, 0, 0));
	register_value_constant(Variant::VECTOR3, "ONE", Vector3(1, 1, 1));
	register_value_constant(Variant::VECTOR3, "INF", Vector3(inf, inf, inf));
	register_value_constant(Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0));
	register_value_constant(Variant::VECTOR3, "RIGHT", Vector3(1, 0, 0));
	register_value_constant(Variant::VECTOR3, "UP", Vector3(0, 1, 0));
	register_value_constant(Variant::VECTOR3, "DOWN", Vector3(0, -1, 0));
	register_value_constant(Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1));
	register_value_constant(Variant::VECTOR3, "BACK", Vector3(0, 0, 1));
	// Seen from the model: its left is the viewer's right.
	register_value_constant(Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	register_value_constant(Variant::VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	register_value_constant(Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	register_value_constant(Variant::VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	register_value_constant(Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	register_value_constant(Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	register_enum_value(Variant::VECTOR4, "Axis", "AXIS_X", Vector4::AXIS_X);
	register_enum_value(Variant::VECTOR4, "Axis", "AXIS_Y", Vector4::AXIS_Y);
	register_enum_value(Variant::VECTOR4, "Axis", "AXIS_Z", Vector4::AXIS_Z);
	register_enum_value(Variant::VECTOR4, "Axis", "AXIS_W", Vector4::AXIS_W);

	register_value_constant(Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	register_value_constant(Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	register_value_constant(Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	register_enum_value(Variant::VECTOR3I, "Axis", "AXIS_X", Vector3i::AXIS_X);
	register_enum_value(Variant::VECTOR3I, "Axis", "AXIS_Y", Vector3i::AXIS_Y);
	register_enum_value(Variant::VECTOR3I, "Axis", "AXIS_Z", Vector3i::AXIS_Z);

	register_enum_value(Variant::VECTOR4I, "Axis", "AXIS_X", Vector4i::AXIS_X);
	register_enum_value(Variant::VECTOR4I, "Axis", "AXIS_Y", Vector4i::AXIS_Y);
	register_enum_value(Variant::VECTOR4I, "Axis", "AXIS_Z", Vector4i::AXIS_Z);
	register_enum_value(Variant::VECTOR4I, "Axis", "AXIS_W", Vector4i::AXIS_W);

	register_value_constant(Variant::VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	register_value_constant(Variant::VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	register_value_constant(Variant::VECTOR4I, "MIN", Vector4i(min, min, min, min));
	register_value_constant(Variant::VECTOR4I, "MAX", Vector4i(max, max, max, max));

	register_value_constant(Variant::VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	register_value_constant(Variant::VECTOR3I, "ONE", Vector3i(1, 1, 1));
	register_value_constant(Variant::VECTOR3I, "MIN", Vector3i(min, min, min));
	register_value_constant(Variant::VECTOR3I, "MAX", Vector3i(max, max, max));
	register_value_constant(Variant::VECTOR3I, "LEFT", Vector3i(-1, 0, 0));
	register_value_constant(Variant::VECTOR3I, "RIGHT", Vector3i(1, 0, 0));
	register_value_constant(Variant::VECTOR3I, "UP", Vector3i(0, 1, 0));
	register_value_constant(Variant::VECTOR3I, "DOWN", Vector3i(0, -1, 0));
	register_value_constant(Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1));
	register_value_constant(Variant::VECTOR3I, "BACK", Vector3i(0, 0, 1));

	register_enum_value(Variant::VECTOR2, "Axis", "AXIS_X", Vector2::AXIS_X);
	register_enum_value(Variant::VECTOR2, "Axis", "AXIS_Y", Vector2::AXIS_Y);

	register_enum_value(Variant::VECTOR2I, "Axis", "AXIS_X", Vector2i::AXIS_X);
	register_enum_value(Variant::VECTOR2I, "Axis", "AXIS_Y", Vector2i::AXIS_Y);

	// In two dimensions y grows downwards.
	register_value_constant(Variant::VECTOR2, "ZERO", Vector2(0, 0));
	register_value_constant(Variant::VECTOR2, "ONE", Vector2(1, 1));
	register_value_constant(Variant::VECTOR2, "INF", Vector2(inf, inf));
	register_value_constant(Variant::VECTOR2, "LEFT", Vector2(-1, 0));
	register_value_constant(Variant::VECTOR2, "RIGHT", Vector2(1, 0));
	register_value_constant(Variant::VECTOR2, "UP", Vector2(0, -1));
	register_value_constant(Variant::VECTOR2, "DOWN", Vector2(0, 1));

	register_value_constant(Variant::VECTOR2I, "ZERO", Vector2i(0, 0));
	register_value_constant(Variant::VECTOR2I, "ONE", Vector2i(1, 1));
	register_value_constant(Variant::VECTOR2I, "MIN", Vector2i(min, min));
	register_value_constant(Variant::VECTOR2I, "MAX", Vector2i(max, max));
	register_value_constant(Variant::VECTOR2I, "LEFT", Vector2i(-1, 0));
	register_value_constant(Variant::VECTOR2I, "RIGHT", Vector2i(1, 0));
	register_value_constant(Variant::VECTOR2I, "UP", Vector2i(0, -1));
	register_value_constant(Variant::VECTOR2I, "DOWN", Vector2i(0, 1));

	// Columns x and y, then the origin.
	register_value_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2()));
	register_value_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(Vector2(-1, 0), Vector2(0, 1), Vector2()));
	register_value_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()));

	// Basis rows, then the origin.
	register_value_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3()));
	register_value_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3()));
	register_value_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(Basis(1, 0, 0, 0, -1, 0, 0, 0, 1), Vector3()));
	register_value_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3()));

	register_value_constant(Variant::BASIS, "IDENTITY", Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
	register_value_constant(Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
	register_value_constant(Variant::BASIS, "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
	register_value_constant(Variant::BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

	register_value_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	register_value_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	register_value_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	register_value_constant(Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_NEAR", Projection::PLANE_NEAR);
	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_FAR", Projection::PLANE_FAR);
	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_LEFT", Projection::PLANE_LEFT);
	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_TOP", Projection::PLANE_TOP);
	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_RIGHT", Projection::PLANE_RIGHT);
	register_enum_value(Variant::PROJECTION, "Planes", "PLANE_BOTTOM", Projection::PLANE_BOTTOM);

	// Four columns.
	register_value_constant(Variant::PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	register_value_constant(Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()));
}
