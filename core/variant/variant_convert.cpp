// Variant: type names, the conversion rules, and reading a value as a native
// type.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/face3.h"
#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/packed_array_conversions.h"
#include "core/variant/variant_payload_access.h"

#include <mutex>

namespace variant_convert_local {

typedef VariantPayloadAccess VPA;

// Truncation of a double toward zero as the processor does it: a NaN or a
// value outside the target's range gives the smallest value of the target.
using Math::truncate_to_int64;

int32_t truncate_to_int32(double p_value) {
	if (!(p_value > -2147483649.0 && p_value < 2147483648.0)) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

// Values from 2^63 up to 2^64 keep their magnitude.
uint64_t truncate_to_uint64(double p_value) {
	if (p_value >= 9223372036854775808.0 && p_value < 18446744073709551616.0) {
		return uint64_t(p_value);
	}
	return uint64_t(truncate_to_int64(p_value));
}

// The integer of BOOL, INT, FLOAT (through the given truncation) and STRING
// values; 0 for any other type.
template <typename T, typename Truncate>
T to_integer(const Variant &p_v, Truncate p_truncate) {
	switch (p_v.get_type()) {
		case Variant::BOOL:
			return *VPA::get_bool(&p_v) ? 1 : 0;
		case Variant::INT:
			return T(*VPA::get_int(&p_v));
		case Variant::FLOAT:
			return T(p_truncate(*VPA::get_float(&p_v)));
		case Variant::STRING:
			return T(VPA::get_string(&p_v)->to_int());
		default:
			return 0;
	}
}

double to_double(const Variant &p_v) {
	switch (p_v.get_type()) {
		case Variant::BOOL:
			return *VPA::get_bool(&p_v) ? 1.0 : 0.0;
		case Variant::INT:
			return double(*VPA::get_int(&p_v));
		case Variant::FLOAT:
			return *VPA::get_float(&p_v);
		case Variant::STRING:
			return VPA::get_string(&p_v)->to_float();
		default:
			return 0.0;
	}
}

// Float components truncated toward zero to 32-bit integers, as the math
// types convert them.
QUARN_FORCE_INLINE int32_t trunc(real_t p_value) {
	return Math::float_to_int32(p_value);
}

QUARN_FORCE_INLINE real_t widen(int32_t p_value) {
	return real_t(p_value);
}

// A Transform2D read as a Transform3D.
Transform3D transform3d_from_2d(const Transform2D &p_t) {
	Transform3D result;
	result.basis.set_columns(Vector3(p_t.columns[0].x, p_t.columns[0].y, 0), Vector3(p_t.columns[1].x, p_t.columns[1].y, 0), Vector3(0, 0, 1));
	result.origin = Vector3(p_t.columns[2].x, p_t.columns[2].y, 0);
	return result;
}

const char *const type_names[Variant::VARIANT_MAX] = {
	"Nil",
	"bool",
	"int",
	"float",
	"String",
	"Vector2",
	"Vector2i",
	"Rect2",
	"Rect2i",
	"Vector3",
	"Vector3i",
	"Transform2D",
	"Vector4",
	"Vector4i",
	"Plane",
	"Quaternion",
	"AABB",
	"Basis",
	"Transform3D",
	"Projection",
	"Color",
	"StringName",
	"NodePath",
	"RID",
	"Object",
	"Callable",
	"Signal",
	"Dictionary",
	"Array",
	"PackedByteArray",
	"PackedInt32Array",
	"PackedInt64Array",
	"PackedFloat32Array",
	"PackedFloat64Array",
	"PackedStringArray",
	"PackedVector2Array",
	"PackedVector3Array",
	"PackedColorArray",
	"PackedVector4Array",
};

// The sources each target admits; the two rules differ only for BOOL, INT,
// FLOAT and STRING (listed apart). STRING under the loose rule admits every
// source except OBJECT.
bool admits(Variant::Type p_from, Variant::Type p_to, bool p_strict) {
	typedef Variant V;
	switch (p_to) {
		case V::BOOL:
			return p_from == V::INT || p_from == V::FLOAT || (!p_strict && p_from == V::STRING);
		case V::INT:
			return p_from == V::BOOL || p_from == V::FLOAT || (!p_strict && p_from == V::STRING);
		case V::FLOAT:
			return p_from == V::BOOL || p_from == V::INT || (!p_strict && p_from == V::STRING);
		case V::STRING:
			if (p_strict) {
				return p_from == V::NODE_PATH || p_from == V::STRING_NAME;
			}
			return p_from != V::OBJECT;
		case V::VECTOR2:
			return p_from == V::VECTOR2I;
		case V::VECTOR2I:
			return p_from == V::VECTOR2;
		case V::RECT2:
			return p_from == V::RECT2I;
		case V::RECT2I:
			return p_from == V::RECT2;
		case V::VECTOR3:
			return p_from == V::VECTOR3I;
		case V::VECTOR3I:
			return p_from == V::VECTOR3;
		case V::TRANSFORM2D:
			return p_from == V::TRANSFORM3D;
		case V::VECTOR4:
			return p_from == V::VECTOR4I;
		case V::VECTOR4I:
			return p_from == V::VECTOR4;
		case V::QUATERNION:
			return p_from == V::BASIS;
		case V::BASIS:
			return p_from == V::QUATERNION;
		case V::TRANSFORM3D:
			return p_from == V::TRANSFORM2D || p_from == V::QUATERNION || p_from == V::BASIS || p_from == V::PROJECTION;
		case V::PROJECTION:
			return p_from == V::TRANSFORM3D;
		case V::COLOR:
			return p_from == V::STRING || p_from == V::INT;
		case V::STRING_NAME:
		case V::NODE_PATH:
			return p_from == V::STRING;
		case V::RID:
			return p_from == V::OBJECT;
		case V::ARRAY:
			return p_from >= V::PACKED_BYTE_ARRAY && p_from <= V::PACKED_VECTOR4_ARRAY;
		case V::PACKED_BYTE_ARRAY:
		case V::PACKED_INT32_ARRAY:
		case V::PACKED_INT64_ARRAY:
		case V::PACKED_FLOAT32_ARRAY:
		case V::PACKED_FLOAT64_ARRAY:
		case V::PACKED_STRING_ARRAY:
		case V::PACKED_VECTOR2_ARRAY:
		case V::PACKED_VECTOR3_ARRAY:
		case V::PACKED_COLOR_ARRAY:
		case V::PACKED_VECTOR4_ARRAY:
			return p_from == V::ARRAY;
		default:
			// PLANE, AABB, OBJECT, CALLABLE, SIGNAL, DICTIONARY and numbers
			// outside the types admit nothing else.
			return false;
	}
}

bool can_convert(Variant::Type p_from, Variant::Type p_to, bool p_strict) {
	if (p_to == Variant::NIL || p_from == p_to) {
		return true;
	}
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT;
	}
	return admits(p_from, p_to, p_strict);
}

} // namespace variant_convert_local

/* Type names and rules */

String Variant::get_type_name(Variant::Type p_type) {
	if (p_type < NIL || p_type >= VARIANT_MAX) {
		return String();
	}
	return variant_convert_local::type_names[p_type];
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use.
	static const HashMap<String, Type> type_map = []() {
		HashMap<String, Type> map;
		for (int i = 0; i < VARIANT_MAX; i++) {
			map[String(variant_convert_local::type_names[i])] = Type(i);
		}
		return map;
	}();
	const Type *found = type_map.getptr(p_type_name);
	return found ? *found : VARIANT_MAX;
}

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	return variant_convert_local::can_convert(p_type_from, p_type_to, false);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	return variant_convert_local::can_convert(p_type_from, p_type_to, true);
}

/* Numbers */

Variant::operator bool() const {
	return booleanize();
}

Variant::operator int64_t() const {
	return variant_convert_local::to_integer<int64_t>(*this, variant_convert_local::truncate_to_int64);
}

Variant::operator long long() const {
	return variant_convert_local::to_integer<long long>(*this, variant_convert_local::truncate_to_int64);
}

Variant::operator uint64_t() const {
	return variant_convert_local::to_integer<uint64_t>(*this, variant_convert_local::truncate_to_uint64);
}

Variant::operator unsigned long long() const {
	return variant_convert_local::to_integer<unsigned long long>(*this, variant_convert_local::truncate_to_uint64);
}

Variant::operator uint32_t() const {
	return variant_convert_local::to_integer<uint32_t>(*this, variant_convert_local::truncate_to_int64);
}

Variant::operator char32_t() const {
	return char32_t(operator uint32_t());
}

Variant::operator int32_t() const {
	return variant_convert_local::to_integer<int32_t>(*this, variant_convert_local::truncate_to_int32);
}

Variant::operator int16_t() const {
	return variant_convert_local::to_integer<int16_t>(*this, variant_convert_local::truncate_to_int32);
}

Variant::operator int8_t() const {
	return variant_convert_local::to_integer<int8_t>(*this, variant_convert_local::truncate_to_int32);
}

Variant::operator uint16_t() const {
	return variant_convert_local::to_integer<uint16_t>(*this, variant_convert_local::truncate_to_int32);
}

Variant::operator uint8_t() const {
	return variant_convert_local::to_integer<uint8_t>(*this, variant_convert_local::truncate_to_int32);
}

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID(_data._int);
	}
	if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

Variant::operator float() const {
	return float(variant_convert_local::to_double(*this));
}

Variant::operator double() const {
	return variant_convert_local::to_double(*this);
}

/* Names and paths */

Variant::operator String() const {
	return stringify(0);
}

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return *VariantPayloadAccess::get_string_name(this);
	}
	if (type == STRING) {
		return StringName(*VariantPayloadAccess::get_string(this));
	}
	return StringName();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return *VariantPayloadAccess::get_node_path(this);
	}
	if (type == STRING) {
		return NodePath(*VariantPayloadAccess::get_string(this));
	}
	return NodePath();
}

/* Math values */

Variant::operator Vector2() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2:
			return *VPA::get_vector2(this);
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			return Vector2(widen(v.x), widen(v.y));
		}
		case VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(this);
			return Vector2(widen(v.x), widen(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(this);
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			return Vector2(widen(v.x), widen(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(this);
			return Vector2i(trunc(v.x), trunc(v.y));
		}
		case VECTOR2I:
			return *VPA::get_vector2i(this);
		case VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(this);
			return Vector2i(trunc(v.x), trunc(v.y));
		}
		case VECTOR3I: {
			// Through 32-bit floats: components beyond 2^24 lose precision.
			const Vector3i &v = *VPA::get_vector3i(this);
			return Vector2i(trunc(widen(v.x)), trunc(widen(v.y)));
		}
		case VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(this);
			return Vector2i(trunc(v.x), trunc(v.y));
		}
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			return Vector2i(trunc(widen(v.x)), trunc(widen(v.y)));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(this);
			return Vector3(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			return Vector3(widen(v.x), widen(v.y), 0);
		}
		case VECTOR3:
			return *VPA::get_vector3(this);
		case VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(this);
			return Vector3(widen(v.x), widen(v.y), widen(v.z));
		}
		case VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(this);
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			return Vector3(widen(v.x), widen(v.y), widen(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(this);
			return Vector3i(trunc(v.x), trunc(v.y), 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(this);
			return Vector3i(trunc(v.x), trunc(v.y), trunc(v.z));
		}
		case VECTOR3I:
			return *VPA::get_vector3i(this);
		case VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(this);
			return Vector3i(trunc(v.x), trunc(v.y), trunc(v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(this);
			return Vector4(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			return Vector4(widen(v.x), widen(v.y), 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(this);
			return Vector4(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(this);
			return Vector4(widen(v.x), widen(v.y), widen(v.z), 0);
		}
		case VECTOR4:
			return *VPA::get_vector4(this);
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			return Vector4(widen(v.x), widen(v.y), widen(v.z), widen(v.w));
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	using namespace variant_convert_local;
	switch (type) {
		case VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(this);
			return Vector4i(trunc(v.x), trunc(v.y), 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(this);
			return Vector4i(trunc(v.x), trunc(v.y), trunc(v.z), 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(this);
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(this);
			return Vector4i(trunc(v.x), trunc(v.y), trunc(v.z), trunc(v.w));
		}
		case VECTOR4I:
			return *VPA::get_vector4i(this);
		default:
			return Vector4i();
	}
}

Variant::operator Rect2() const {
	using namespace variant_convert_local;
	if (type == RECT2) {
		return *VPA::get_rect2(this);
	}
	if (type == RECT2I) {
		const Rect2i &r = *VPA::get_rect2i(this);
		return Rect2(widen(r.position.x), widen(r.position.y), widen(r.size.x), widen(r.size.y));
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	using namespace variant_convert_local;
	if (type == RECT2I) {
		return *VPA::get_rect2i(this);
	}
	if (type == RECT2) {
		const Rect2 &r = *VPA::get_rect2(this);
		return Rect2i(trunc(r.position.x), trunc(r.position.y), trunc(r.size.x), trunc(r.size.y));
	}
	return Rect2i();
}

Variant::operator Plane() const {
	return type == PLANE ? *VariantPayloadAccess::get_plane(this) : Plane();
}

Variant::operator ::AABB() const {
	return type == AABB ? *VariantPayloadAccess::get_aabb(this) : ::AABB();
}

Variant::operator Basis() const {
	switch (type) {
		case BASIS:
			return *VariantPayloadAccess::get_basis(this);
		case TRANSFORM3D:
			return VariantPayloadAccess::get_transform3d(this)->basis;
		case QUATERNION:
			return Basis(*VariantPayloadAccess::get_quaternion(this));
		default:
			return Basis();
	}
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *VariantPayloadAccess::get_quaternion(this);
		case BASIS:
			return VariantPayloadAccess::get_basis(this)->get_quaternion();
		case TRANSFORM3D:
			return VariantPayloadAccess::get_transform3d(this)->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Transform2D() const {
	if (type == TRANSFORM2D) {
		return *VariantPayloadAccess::get_transform2d(this);
	}
	if (type == TRANSFORM3D) {
		const Transform3D &t = *VariantPayloadAccess::get_transform3d(this);
		Transform2D result;
		result.columns[0] = Vector2(t.basis.rows[0][0], t.basis.rows[1][0]);
		result.columns[1] = Vector2(t.basis.rows[0][1], t.basis.rows[1][1]);
		result.columns[2] = Vector2(t.origin.x, t.origin.y);
		return result;
	}
	return Transform2D();
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *VariantPayloadAccess::get_transform3d(this);
		case TRANSFORM2D:
			return variant_convert_local::transform3d_from_2d(*VariantPayloadAccess::get_transform2d(this));
		case QUATERNION:
			return Transform3D(Basis(*VariantPayloadAccess::get_quaternion(this)), Vector3());
		case BASIS:
			return Transform3D(*VariantPayloadAccess::get_basis(this), Vector3());
		case PROJECTION:
			return Transform3D(*VariantPayloadAccess::get_projection(this));
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *VariantPayloadAccess::get_projection(this);
		case TRANSFORM3D:
			return Projection(*VariantPayloadAccess::get_transform3d(this));
		case TRANSFORM2D:
		case QUATERNION:
		case BASIS:
			return Projection(operator Transform3D());
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	if (type == COLOR) {
		return *VariantPayloadAccess::get_color(this);
	}
	if (type == STRING) {
		const String &text = *VariantPayloadAccess::get_string(this);
		if (Color::html_is_valid(text)) {
			return Color::html(text);
		}
		return Color::named(text);
	}
	if (type == INT) {
		return Color::hex(uint32_t(_data._int));
	}
	return Color();
}

Variant::operator ::RID() const {
	if (type == RID) {
		return *VariantPayloadAccess::get_rid(this);
	}
	if (type == OBJECT && _get_obj().obj) {
		// A freed plain object must not be called: look it up first.
		Object *object = get_validated_object();
		if (!object) {
			return ::RID();
		}
		Callable::CallError ce;
		const Variant ret = object->callp(StringName("get_rid"), nullptr, 0, ce);
		if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::RID) {
			return *VariantPayloadAccess::get_rid(&ret);
		}
	}
	return ::RID();
}

Variant::operator IPAddress() const {
	if (type == PACKED_BYTE_ARRAY || type == PACKED_INT32_ARRAY || type == PACKED_INT64_ARRAY || type == PACKED_FLOAT32_ARRAY || type == PACKED_FLOAT64_ARRAY) {
		const PackedInt32Array octets = operator PackedInt32Array();
		if (octets.size() == 4) {
			return IPAddress(uint32_t(octets[0]), uint32_t(octets[1]), uint32_t(octets[2]), uint32_t(octets[3]));
		}
	}
	return IPAddress(operator String());
}

Variant::operator Object *() const {
	return type == OBJECT ? _get_obj().obj : nullptr;
}

/* Containers and callables */

Variant::operator Callable() const {
	return type == CALLABLE ? *VariantPayloadAccess::get_callable(this) : Callable();
}

Variant::operator Signal() const {
	return type == SIGNAL ? *VariantPayloadAccess::get_signal(this) : Signal();
}

Variant::operator Dictionary() const {
	return type == DICTIONARY ? *VariantPayloadAccess::get_dictionary(this) : Dictionary();
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return *VariantPayloadAccess::get_array(this);
	}
	return convert_from_variant<Array>(*this);
}

#define QUARN_VARIANT_PACKED_CONVERSION(m_packed, m_type, m_getter) \
	Variant::operator m_packed() const {                            \
		if (type == m_type) {                                       \
			return *VariantPayloadAccess::m_getter(this);           \
		}                                                           \
		return convert_from_variant<m_packed>(*this);               \
	}

QUARN_VARIANT_PACKED_CONVERSION(PackedByteArray, PACKED_BYTE_ARRAY, get_byte_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedInt32Array, PACKED_INT32_ARRAY, get_int32_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedInt64Array, PACKED_INT64_ARRAY, get_int64_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_float32_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_float64_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedStringArray, PACKED_STRING_ARRAY, get_string_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_vector2_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_vector3_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedColorArray, PACKED_COLOR_ARRAY, get_color_array)
QUARN_VARIANT_PACKED_CONVERSION(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_vector4_array)

#undef QUARN_VARIANT_PACKED_CONVERSION

namespace variant_convert_local {

// The value read as an Array, then each element converted to T.
template <typename T>
Vector<T> vector_from_array(const Variant &p_value) {
	const Array array = p_value.operator Array();
	Vector<T> result;
	const int size = array.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, array[i].operator T());
	}
	return result;
}

template <>
Vector<Variant> vector_from_array<Variant>(const Variant &p_value) {
	const Array array = p_value.operator Array();
	Vector<Variant> result;
	const int size = array.size();
	result.resize(size);
	for (int i = 0; i < size; i++) {
		result.set(i, array[i]);
	}
	return result;
}

} // namespace variant_convert_local

Variant::operator Vector<::RID>() const {
	return variant_convert_local::vector_from_array<::RID>(*this);
}

Variant::operator Vector<Plane>() const {
	return variant_convert_local::vector_from_array<Plane>(*this);
}

Variant::operator Vector<Variant>() const {
	return variant_convert_local::vector_from_array<Variant>(*this);
}

Variant::operator Vector<StringName>() const {
	const PackedStringArray strings = operator PackedStringArray();
	Vector<StringName> result;
	const int64_t size = strings.size();
	result.resize(size);
	for (int64_t i = 0; i < size; i++) {
		result.set(i, StringName(strings[i]));
	}
	return result;
}

Variant::operator Vector<Face3>() const {
	const PackedVector3Array vertices = operator PackedVector3Array();
	// Whole triangles only: 1 or 2 vertices left over are dropped.
	const int64_t face_count = vertices.size() / 3;
	Vector<Face3> faces;
	if (face_count == 0) {
		return faces;
	}
	faces.resize(face_count);
	Face3 *w = faces.ptrw();
	const Vector3 *r = vertices.ptr();
	for (int64_t i = 0; i < face_count; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = r[i * 3 + j];
		}
	}
	return faces;
}
