#pragma once

// One or more values of every type that the serialisers write and read back
// as equal values (all but OBJECT, CALLABLE and SIGNAL, whose round trips
// differ by format), chosen for the edges: extreme integers, floats exact
// only in 64 bits, text beyond ASCII, nested and empty containers.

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
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <vector>

inline std::vector<Variant> variant_samples() {
	Dictionary dict;
	dict["k"] = Array({ int64_t(1), 2.5, "s" });
	dict[Vector2i(1, 2)] = PackedStringArray({ "x" });
	return {
		Variant(),
		true,
		int64_t(-9223372036854775807 - 1),
		int64_t(7),
		0.1,
		-0.5,
		String(U"tab\t quote\" back\\ nl\n \u00e9\U0001F600"),
		Vector2(0.1f, -3),
		Vector2i(-1, 2147483647),
		Rect2(0.25f, 1, 2, 3),
		Rect2i(1, 2, 3, 4),
		Vector3(1e-7f, 3e38f, -2),
		Vector3i(1, 2, 3),
		Transform2D(0.5f, Vector2(1, 2)),
		Vector4(1, 2, 3, 4),
		Vector4i(-1, -2, -3, -4),
		Plane(0.6f, 0.8f, 0, 5),
		Quaternion(0.1f, 0.2f, 0.3f, 0.9f),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f),
		Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(0.1f, 0.2f, 0.3f)),
		Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 0.1f)),
		Color(0.1f, 0.2f, 0.3f, 0.4f),
		StringName(U"name \"with\" \b\f\r\t\n\\ \u00e9"),
		NodePath("/root/a:b:c"),
		RID::from_uint64(123456789),
		RID::from_uint64(~uint64_t(0)),
		dict,
		Array({ Array(), Dictionary(), int64_t(3) }),
		Array(Array({ int64_t(1), int64_t(2) }), Variant::INT, StringName(), Variant()),
		PackedByteArray({ 0, 255, 7 }),
		PackedInt32Array({ -2147483647 - 1, 2147483647 }),
		PackedInt64Array({ -9223372036854775807 - 1, 9223372036854775807 }),
		PackedFloat32Array({ 0.1f, -1e-30f }),
		PackedFloat64Array({ 0.1, 1e-300 }),
		PackedStringArray({ "a", "", U"q\"\\\n\u00e9" }),
		PackedVector2Array({ Vector2(1, 2), Vector2(0.3f, 4) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(0.5f, 0.25f, 1, 0) }),
		PackedVector4Array({ Vector4(1, 2, 3, 0.7f) }),
	};
}
