// A reduced Variant::evaluate and Variant::construct for the containers:
// ordering comparisons (within one type, and between int and float) and the
// making of a type's default value or of a value from one strictly
// convertible value. The operator and constructor tables replace this file.

#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant_payload_access.h"

namespace variant_basic_ops_local {

typedef VariantPayloadAccess VPA;

// The types whose values order among themselves.
bool has_order(Variant::Type p_type) {
	switch (p_type) {
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::RID:
			return true;
		default:
			return false;
	}
}

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

// p_a < p_b; false in r_valid when the two have no order.
bool less(const Variant &p_a, const Variant &p_b, bool &r_valid) {
	if (p_a.get_type() == p_b.get_type()) {
		r_valid = has_order(p_a.get_type());
		return r_valid && p_a < p_b;
	}
	if (is_number(p_a.get_type()) && is_number(p_b.get_type())) {
		r_valid = true;
		return double(p_a) < double(p_b);
	}
	r_valid = false;
	return false;
}

// The value of p_from read as p_type.
Variant converted(Variant::Type p_type, const Variant &p_from) {
	switch (p_type) {
		case Variant::BOOL:
			return bool(p_from);
		case Variant::INT:
			return int64_t(p_from);
		case Variant::FLOAT:
			return double(p_from);
		case Variant::STRING:
			return String(p_from);
		case Variant::VECTOR2:
			return Vector2(p_from);
		case Variant::VECTOR2I:
			return Vector2i(p_from);
		case Variant::RECT2:
			return Rect2(p_from);
		case Variant::RECT2I:
			return Rect2i(p_from);
		case Variant::VECTOR3:
			return Vector3(p_from);
		case Variant::VECTOR3I:
			return Vector3i(p_from);
		case Variant::TRANSFORM2D:
			return Transform2D(p_from);
		case Variant::VECTOR4:
			return Vector4(p_from);
		case Variant::VECTOR4I:
			return Vector4i(p_from);
		case Variant::PLANE:
			return Plane(p_from);
		case Variant::QUATERNION:
			return Quaternion(p_from);
		case Variant::AABB:
			return ::AABB(p_from);
		case Variant::BASIS:
			return Basis(p_from);
		case Variant::TRANSFORM3D:
			return Transform3D(p_from);
		case Variant::PROJECTION:
			return Projection(p_from);
		case Variant::COLOR:
			return Color(p_from);
		case Variant::STRING_NAME:
			return StringName(p_from);
		case Variant::NODE_PATH:
			return NodePath(p_from);
		case Variant::RID:
			return ::RID(p_from);
		case Variant::OBJECT:
			return p_from.get_type() == Variant::OBJECT ? p_from : Variant(static_cast<const Object *>(nullptr));
		case Variant::CALLABLE:
			return Callable(p_from);
		case Variant::SIGNAL:
			return Signal(p_from);
		case Variant::DICTIONARY:
			return Dictionary(p_from);
		case Variant::ARRAY:
			return Array(p_from);
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray(p_from);
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_from);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_from);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_from);
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_from);
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray(p_from);
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_from);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_from);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_from);
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_from);
		default:
			return Variant();
	}
}

} // namespace variant_basic_ops_local

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	using namespace variant_basic_ops_local;
	bool result = false;
	switch (p_op) {
		case OP_LESS:
			result = less(p_a, p_b, r_valid);
			break;
		case OP_GREATER:
			result = less(p_b, p_a, r_valid);
			break;
		case OP_LESS_EQUAL:
			result = !less(p_b, p_a, r_valid);
			break;
		case OP_GREATER_EQUAL:
			result = !less(p_a, p_b, r_valid);
			break;
		default:
			r_valid = false;
			break;
	}
	if (r_valid) {
		r_ret = result;
	} else {
		r_ret = Variant();
	}
}

void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	using namespace variant_basic_ops_local;
	ERR_FAIL_INDEX(p_type, VARIANT_MAX);
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount == 0) {
		// The default value: reading NIL as a type gives its zero, identity
		// or empty value (the text of NIL is not the empty string).
		if (p_type == NIL) {
			r_base = Variant();
		} else if (p_type == STRING) {
			r_base = String();
		} else {
			r_base = converted(p_type, Variant());
		}
		return;
	}
	if (p_argcount == 1 && can_convert_strict(p_args[0]->get_type(), p_type)) {
		r_base = p_args[0]->get_type() == p_type ? *p_args[0] : converted(p_type, *p_args[0]);
		return;
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}
