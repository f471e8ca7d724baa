#pragma once

// The description of every native type that bound methods take and return:
// TypeInfo<T> gives the Variant type (VARIANT_TYPE) and the PropertyInfo
// (get_class_info) of an argument or return value of type T. The front ends:
//
//   type_property_info<T>()   the PropertyInfo of T (its name is empty)
//   type_variant_type<T>()    the Variant type of T
//   type_class_name<T>()      the class name of an engine class, else ""
//
// Built-in value types, Variant, engine class pointers, Ref, ObjectID and
// Error are described here. An enumeration must be registered before it is
// bound, at global scope: QUARN_VARIANT_ENUM(Object::ConnectFlags). Its
// class name is its qualified source name with "::" turned into "." (two
// parts at most), and BitField of a registered enumeration is described as
// its bit field. Pointers to native structures or plain values that
// extensions exchange are registered with QUARN_NATIVE_PTR_TYPE(AudioFrame).

#include "core/error/error_list.h"
#include "core/object/property_info.h"

#include <type_traits>

class Object;
template <typename T>
class Ref;
template <typename T>
class RequiredParam;
template <typename T>
class RequiredResult;
template <typename T>
struct QNExtensionConstPtr;

// The set of flags of a bit-field enumeration, passed as one 64-bit value.
template <typename T>
class BitField {
	int64_t value = 0;

public:
	QUARN_FORCE_INLINE BitField &set_flag(BitField p_flag) {
		value |= p_flag.value;
		return *this;
	}
	QUARN_FORCE_INLINE bool has_flag(BitField p_flag) const { return value & p_flag.value; }
	QUARN_FORCE_INLINE bool is_empty() const { return value == 0; }
	QUARN_FORCE_INLINE void clear_flag(T p_flag) { value &= ~int64_t(p_flag); }
	QUARN_FORCE_INLINE void clear() { value = 0; }
	QUARN_FORCE_INLINE constexpr BitField() = default;
	QUARN_FORCE_INLINE constexpr BitField(int64_t p_value) :
			value(p_value) {}
	QUARN_FORCE_INLINE constexpr BitField(T p_value) :
			value(int64_t(p_value)) {}
	QUARN_FORCE_INLINE operator int64_t() const { return value; }
};

// "A::B::C" -> "B.C": the parts between "::" (empty ones dropped), the last
// two joined with ".".
String qualified_enum_class_name(const String &p_qualified_name);

template <typename T, typename = void>
struct TypeInfo;

template <>
struct TypeInfo<void> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static PropertyInfo get_class_info() { return PropertyInfo(); }
};

template <>
struct TypeInfo<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT); }
};

template <>
struct TypeInfo<bool> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::BOOL;
	static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }
};

// Integers of every width and characters.
template <typename T>
struct TypeInfo<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }
};

template <typename T>
struct TypeInfo<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::FLOAT;
	static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); }
};

#define QUARN_TYPE_INFO_VALUE(m_type, m_variant_type)                                         \
	template <>                                                                               \
	struct TypeInfo<m_type> {                                                                 \
		static constexpr Variant::Type VARIANT_TYPE = Variant::m_variant_type;                \
		static PropertyInfo get_class_info() { return PropertyInfo(VARIANT_TYPE, String()); } \
	};

QUARN_TYPE_INFO_VALUE(String, STRING)
QUARN_TYPE_INFO_VALUE(Vector2, VECTOR2)
QUARN_TYPE_INFO_VALUE(Vector2i, VECTOR2I)
QUARN_TYPE_INFO_VALUE(Rect2, RECT2)
QUARN_TYPE_INFO_VALUE(Rect2i, RECT2I)
QUARN_TYPE_INFO_VALUE(Vector3, VECTOR3)
QUARN_TYPE_INFO_VALUE(Vector3i, VECTOR3I)
QUARN_TYPE_INFO_VALUE(Transform2D, TRANSFORM2D)
QUARN_TYPE_INFO_VALUE(Vector4, VECTOR4)
QUARN_TYPE_INFO_VALUE(Vector4i, VECTOR4I)
QUARN_TYPE_INFO_VALUE(Plane, PLANE)
QUARN_TYPE_INFO_VALUE(Quaternion, QUATERNION)
QUARN_TYPE_INFO_VALUE(::AABB, AABB)
QUARN_TYPE_INFO_VALUE(Basis, BASIS)
QUARN_TYPE_INFO_VALUE(Transform3D, TRANSFORM3D)
QUARN_TYPE_INFO_VALUE(Projection, PROJECTION)
QUARN_TYPE_INFO_VALUE(Color, COLOR)
QUARN_TYPE_INFO_VALUE(StringName, STRING_NAME)
QUARN_TYPE_INFO_VALUE(NodePath, NODE_PATH)
QUARN_TYPE_INFO_VALUE(::RID, RID)
QUARN_TYPE_INFO_VALUE(Callable, CALLABLE)
QUARN_TYPE_INFO_VALUE(Signal, SIGNAL)
QUARN_TYPE_INFO_VALUE(Dictionary, DICTIONARY)
QUARN_TYPE_INFO_VALUE(Array, ARRAY)
QUARN_TYPE_INFO_VALUE(Vector<Variant>, ARRAY)
QUARN_TYPE_INFO_VALUE(PackedByteArray, PACKED_BYTE_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedInt32Array, PACKED_INT32_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedInt64Array, PACKED_INT64_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedStringArray, PACKED_STRING_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedVector2Array, PACKED_VECTOR2_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedVector3Array, PACKED_VECTOR3_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedColorArray, PACKED_COLOR_ARRAY)
QUARN_TYPE_INFO_VALUE(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef QUARN_TYPE_INFO_VALUE

template <>
struct TypeInfo<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID); }
};

// A pointer to an engine class.
template <typename T>
struct TypeInfo<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_class_info() { return PropertyInfo(StringName(std::remove_const_t<T>::get_class_static())); }
};

// A counted reference to an engine class.
template <typename T>
struct TypeInfo<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static PropertyInfo get_class_info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, T::get_class_static()); }
};

// An object the bound function requires, and a required result: described as
// the object (a counted reference for a reference-counted class).
template <typename T>
struct TypeInfo<RequiredParam<T>> : public TypeInfo<T *> {};

template <typename T>
struct TypeInfo<RequiredResult<T>> : public TypeInfo<typename RequiredResult<T>::Holder> {};

// A constant pointer handed across the extension boundary, described as the
// registered native pointer.
template <typename T>
struct TypeInfo<QNExtensionConstPtr<T>> : public TypeInfo<const T *> {};

// The bit field of a registered enumeration.
template <typename T>
struct TypeInfo<BitField<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static PropertyInfo get_class_info() {
		PropertyInfo info = TypeInfo<T>::get_class_info();
		info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD;
		return info;
	}
};

// Registers an enumeration for binding (at global scope).
#define QUARN_VARIANT_ENUM(m_enum)                                                                                                           \
	template <>                                                                                                                              \
	struct TypeInfo<m_enum> {                                                                                                                \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                          \
		static PropertyInfo get_class_info() {                                                                                               \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, \
					StringName(qualified_enum_class_name(#m_enum)));                                                                         \
		}                                                                                                                                    \
	};

// Registers pointers to a native structure or plain value (at global scope):
// an integer holding the address, with the pointee's type as hint text.
#define QUARN_NATIVE_PTR_TYPE(m_type)                                                                                                         \
	template <>                                                                                                                               \
	struct TypeInfo<m_type *> {                                                                                                               \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                           \
		static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, #m_type); }          \
	};                                                                                                                                        \
	template <>                                                                                                                               \
	struct TypeInfo<const m_type *> {                                                                                                         \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                                           \
		static PropertyInfo get_class_info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "const " #m_type); } \
	};

QUARN_VARIANT_ENUM(Error)
QUARN_VARIANT_ENUM(Variant::Type)
QUARN_VARIANT_ENUM(Variant::Operator)
QUARN_NATIVE_PTR_TYPE(void)

// Parameters by value and by const reference are described alike.
template <typename T>
using type_info_base_t = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
PropertyInfo type_property_info() {
	return TypeInfo<type_info_base_t<T>>::get_class_info();
}

template <typename T>
constexpr Variant::Type type_variant_type() {
	return TypeInfo<type_info_base_t<T>>::VARIANT_TYPE;
}

template <typename T>
String type_class_name() {
	typedef type_info_base_t<T> Base;
	if constexpr (std::is_class_v<Base> && std::is_base_of_v<Object, Base>) {
		return Base::get_class_static();
	} else {
		return String();
	}
}
