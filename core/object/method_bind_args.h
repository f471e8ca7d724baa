#pragma once

// How bound methods receive their arguments and hand back their results, per
// native type: BindArg<T> converts for the three call paths of a MethodBind.
//
//   from_variant(v)     call: the value's conversion to T (never fails: an
//                       unsupported source gives T's neutral value)
//   from_payload(v)     validated_call: read from the payload of a value
//                       already of T's Variant type
//   from_ptr(p)         ptrcall: read from a pointer to T's native encoding
//   to_variant(x)       call: the result as a Variant
//   to_payload(r, x)    validated_call: into the payload of a result value
//                       whose type the caller has already set
//   to_ptr(r, x)        ptrcall: written through the result pointer
//
// The pointer encodings, which native extensions rely on:
// - integers of every width, characters, enumerations, bit fields: a 64-bit
//   signed integer (results widened: signed types sign-extended, unsigned
//   ones zero-extended);
// - float and double: a 64-bit float;
// - bool: one byte, nonzero is true;
// - object pointers, also for Ref and RequiredParam parameters: a pointer to
//   the object pointer; a Ref result is written into a Ref slot;
// - every other value type: a pointer to a value of that type (Vector<Variant>
//   travels as an Array).
//
// Included by the bind templates only.

#include "core/object/object.h"
#include "core/object/object_extension.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant_payload_access.h"

#include <type_traits>

template <typename T>
class RequiredParam;
template <typename T>
class RequiredResult;

template <typename T, typename = void>
struct BindArg;

template <>
struct BindArg<Variant> {
	static QUARN_FORCE_INLINE const Variant &from_variant(const Variant &p_v) { return p_v; }
	static QUARN_FORCE_INLINE const Variant &from_payload(const Variant *p_v) { return *p_v; }
	static QUARN_FORCE_INLINE const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
	static QUARN_FORCE_INLINE Variant to_variant(const Variant &p_value) { return p_value; }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};

template <>
struct BindArg<bool> {
	static QUARN_FORCE_INLINE bool from_variant(const Variant &p_v) { return bool(p_v); }
	static QUARN_FORCE_INLINE bool from_payload(const Variant *p_v) { return *VariantPayloadAccess::get_bool(p_v); }
	static QUARN_FORCE_INLINE bool from_ptr(const void *p_ptr) { return *static_cast<const uint8_t *>(p_ptr) != 0; }
	static QUARN_FORCE_INLINE Variant to_variant(bool p_value) { return Variant(p_value); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, bool p_value) { *VariantPayloadAccess::get_bool(r_ret) = p_value; }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// Integers, characters, enumerations and bit fields: 64-bit integers.
template <typename T>
struct BindArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static QUARN_FORCE_INLINE int64_t widen(T p_value) {
		if constexpr (std::is_enum_v<T>) {
			return int64_t(std::underlying_type_t<T>(p_value));
		} else {
			return int64_t(p_value);
		}
	}
	static QUARN_FORCE_INLINE T from_variant(const Variant &p_v) {
		if constexpr (std::is_enum_v<T>) {
			return T(int64_t(p_v));
		} else {
			return p_v.operator T();
		}
	}
	static QUARN_FORCE_INLINE T from_payload(const Variant *p_v) { return T(*VariantPayloadAccess::get_int(p_v)); }
	static QUARN_FORCE_INLINE T from_ptr(const void *p_ptr) { return T(*static_cast<const int64_t *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(T p_value) { return Variant(widen(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, T p_value) { *VariantPayloadAccess::get_int(r_ret) = widen(p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, T p_value) { *static_cast<int64_t *>(r_ret) = widen(p_value); }
};

template <typename T>
struct BindArg<BitField<T>> {
	static QUARN_FORCE_INLINE BitField<T> from_variant(const Variant &p_v) { return BitField<T>(int64_t(p_v)); }
	static QUARN_FORCE_INLINE BitField<T> from_payload(const Variant *p_v) { return BitField<T>(*VariantPayloadAccess::get_int(p_v)); }
	static QUARN_FORCE_INLINE BitField<T> from_ptr(const void *p_ptr) { return BitField<T>(*static_cast<const int64_t *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(BitField<T> p_value) { return Variant(int64_t(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, BitField<T> p_value) { *VariantPayloadAccess::get_int(r_ret) = int64_t(p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, BitField<T> p_value) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
};

template <>
struct BindArg<ObjectID> {
	static QUARN_FORCE_INLINE ObjectID from_variant(const Variant &p_v) { return ObjectID(p_v); }
	static QUARN_FORCE_INLINE ObjectID from_payload(const Variant *p_v) { return ObjectID(*VariantPayloadAccess::get_int(p_v)); }
	static QUARN_FORCE_INLINE ObjectID from_ptr(const void *p_ptr) { return ObjectID(*static_cast<const int64_t *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(ObjectID p_value) { return Variant(p_value); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, ObjectID p_value) { *VariantPayloadAccess::get_int(r_ret) = int64_t(p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, ObjectID p_value) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
};

template <typename T>
struct BindArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static QUARN_FORCE_INLINE T from_variant(const Variant &p_v) { return p_v.operator T(); }
	static QUARN_FORCE_INLINE T from_payload(const Variant *p_v) { return T(*VariantPayloadAccess::get_float(p_v)); }
	static QUARN_FORCE_INLINE T from_ptr(const void *p_ptr) { return T(*static_cast<const double *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(T p_value) { return Variant(double(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, T p_value) { *VariantPayloadAccess::get_float(r_ret) = double(p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, T p_value) { *static_cast<double *>(r_ret) = double(p_value); }
};

// Value types held in the payload (inline, pooled or in a shared holder).
#define QUARN_BIND_ARG_VALUE(m_type, m_getter)                                                                                    \
	template <>                                                                                                                   \
	struct BindArg<m_type> {                                                                                                      \
		static QUARN_FORCE_INLINE m_type from_variant(const Variant &p_v) { return p_v.operator m_type(); }                       \
		static QUARN_FORCE_INLINE const m_type &from_payload(const Variant *p_v) { return *VariantPayloadAccess::m_getter(p_v); } \
		static QUARN_FORCE_INLINE const m_type &from_ptr(const void *p_ptr) { return *static_cast<const m_type *>(p_ptr); }       \
		static QUARN_FORCE_INLINE Variant to_variant(const m_type &p_value) { return Variant(p_value); }                          \
		static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const m_type &p_value) {                                        \
			*VariantPayloadAccess::m_getter(r_ret) = p_value;                                                                     \
		}                                                                                                                         \
		static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const m_type &p_value) { *static_cast<m_type *>(r_ret) = p_value; }    \
	};

QUARN_BIND_ARG_VALUE(String, get_string)
QUARN_BIND_ARG_VALUE(Vector2, get_vector2)
QUARN_BIND_ARG_VALUE(Vector2i, get_vector2i)
QUARN_BIND_ARG_VALUE(Rect2, get_rect2)
QUARN_BIND_ARG_VALUE(Rect2i, get_rect2i)
QUARN_BIND_ARG_VALUE(Vector3, get_vector3)
QUARN_BIND_ARG_VALUE(Vector3i, get_vector3i)
QUARN_BIND_ARG_VALUE(Transform2D, get_transform2d)
QUARN_BIND_ARG_VALUE(Vector4, get_vector4)
QUARN_BIND_ARG_VALUE(Vector4i, get_vector4i)
QUARN_BIND_ARG_VALUE(Plane, get_plane)
QUARN_BIND_ARG_VALUE(Quaternion, get_quaternion)
QUARN_BIND_ARG_VALUE(::AABB, get_aabb)
QUARN_BIND_ARG_VALUE(Basis, get_basis)
QUARN_BIND_ARG_VALUE(Transform3D, get_transform3d)
QUARN_BIND_ARG_VALUE(Projection, get_projection)
QUARN_BIND_ARG_VALUE(Color, get_color)
QUARN_BIND_ARG_VALUE(StringName, get_string_name)
QUARN_BIND_ARG_VALUE(NodePath, get_node_path)
QUARN_BIND_ARG_VALUE(::RID, get_rid)
QUARN_BIND_ARG_VALUE(Callable, get_callable)
QUARN_BIND_ARG_VALUE(Signal, get_signal)
QUARN_BIND_ARG_VALUE(Dictionary, get_dictionary)
QUARN_BIND_ARG_VALUE(Array, get_array)
QUARN_BIND_ARG_VALUE(PackedByteArray, get_byte_array)
QUARN_BIND_ARG_VALUE(PackedInt32Array, get_int32_array)
QUARN_BIND_ARG_VALUE(PackedInt64Array, get_int64_array)
QUARN_BIND_ARG_VALUE(PackedFloat32Array, get_float32_array)
QUARN_BIND_ARG_VALUE(PackedFloat64Array, get_float64_array)
QUARN_BIND_ARG_VALUE(PackedStringArray, get_string_array)
QUARN_BIND_ARG_VALUE(PackedVector2Array, get_vector2_array)
QUARN_BIND_ARG_VALUE(PackedVector3Array, get_vector3_array)
QUARN_BIND_ARG_VALUE(PackedColorArray, get_color_array)
QUARN_BIND_ARG_VALUE(PackedVector4Array, get_vector4_array)

#undef QUARN_BIND_ARG_VALUE

// A list of values travels as an Array.
template <>
struct BindArg<Vector<Variant>> {
	static Vector<Variant> from_array(const Array &p_array) {
		Vector<Variant> values;
		values.resize(p_array.size());
		Variant *write = values.ptrw();
		for (int i = 0; i < p_array.size(); i++) {
			write[i] = p_array[i];
		}
		return values;
	}
	static Array to_array(const Vector<Variant> &p_values) {
		Array array;
		array.resize(p_values.size());
		for (int i = 0; i < p_values.size(); i++) {
			array[i] = p_values[i];
		}
		return array;
	}
	static Vector<Variant> from_variant(const Variant &p_v) { return p_v.operator Vector<Variant>(); }
	static Vector<Variant> from_payload(const Variant *p_v) { return from_array(*VariantPayloadAccess::get_array(p_v)); }
	static Vector<Variant> from_ptr(const void *p_ptr) { return from_array(*static_cast<const Array *>(p_ptr)); }
	static Variant to_variant(const Vector<Variant> &p_value) { return Variant(p_value); }
	static void to_payload(Variant *r_ret, const Vector<Variant> &p_value) { *VariantPayloadAccess::get_array(r_ret) = to_array(p_value); }
	static void to_ptr(void *r_ret, const Vector<Variant> &p_value) { *static_cast<Array *>(r_ret) = to_array(p_value); }
};

// A typed array: the value's array, then a new array typed to T's element
// that receives its elements (sharing the storage when typed the same).
template <typename T>
struct BindArg<TypedArray<T>> {
	static QUARN_FORCE_INLINE TypedArray<T> from_variant(const Variant &p_v) { return TypedArray<T>(p_v.operator Array()); }
	static QUARN_FORCE_INLINE TypedArray<T> from_payload(const Variant *p_v) { return TypedArray<T>(*VariantPayloadAccess::get_array(p_v)); }
	static QUARN_FORCE_INLINE TypedArray<T> from_ptr(const void *p_ptr) { return TypedArray<T>(*static_cast<const Array *>(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(const TypedArray<T> &p_value) { return Variant(static_cast<const Array &>(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const TypedArray<T> &p_value) { *VariantPayloadAccess::get_array(r_ret) = p_value; }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const TypedArray<T> &p_value) { *static_cast<Array *>(r_ret) = p_value; }
};

namespace method_bind_args_local {

QUARN_FORCE_INLINE Object *object_at(const void *p_ptr) {
	return p_ptr ? *static_cast<Object *const *>(p_ptr) : nullptr;
}

QUARN_FORCE_INLINE Object *payload_object(const Variant *p_v) {
	return const_cast<Object *>(*VariantPayloadAccess::get_object(p_v));
}

// The object of an OBJECT value that still lives; null for anything else.
QUARN_FORCE_INLINE Object *live_object(const Variant &p_v) {
	return p_v.get_type() == Variant::OBJECT ? p_v.get_validated_object() : nullptr;
}

QUARN_FORCE_INLINE void object_to_payload(Variant *r_ret, const Object *p_object) {
	VariantPayloadAccess::get_object_payload(r_ret)->assign_pointer(p_object);
}

} // namespace method_bind_args_local

// A pointer to an engine class. The converting path looks the object up by
// its id before the checked cast, so a freed object arrives as null; the
// validated and pointer paths trust the caller.
template <typename T>
struct BindArg<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	typedef std::remove_const_t<T> Class;
	static QUARN_FORCE_INLINE T *from_variant(const Variant &p_v) { return Object::cast_to<Class>(method_bind_args_local::live_object(p_v)); }
	static QUARN_FORCE_INLINE T *from_payload(const Variant *p_v) { return static_cast<Class *>(method_bind_args_local::payload_object(p_v)); }
	static QUARN_FORCE_INLINE T *from_ptr(const void *p_ptr) { return static_cast<Class *>(method_bind_args_local::object_at(p_ptr)); }
	static QUARN_FORCE_INLINE Variant to_variant(T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, T *p_value) { method_bind_args_local::object_to_payload(r_ret, p_value); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, T *p_value) { *static_cast<Object **>(r_ret) = const_cast<Class *>(p_value); }
};

// A counted reference: the parameter holds its own reference for the call.
template <typename T>
struct BindArg<Ref<T>> {
	static QUARN_FORCE_INLINE Ref<T> from_variant(const Variant &p_v) { return Ref<T>(p_v); }
	static QUARN_FORCE_INLINE Ref<T> from_payload(const Variant *p_v) { return Ref<T>(*p_v); }
	static QUARN_FORCE_INLINE Ref<T> from_ptr(const void *p_ptr) { return Ref<T>(static_cast<T *>(method_bind_args_local::object_at(p_ptr))); }
	static QUARN_FORCE_INLINE Variant to_variant(const Ref<T> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const Ref<T> &p_value) {
		if (p_value.is_valid()) {
			method_bind_args_local::object_to_payload(r_ret, p_value.ptr());
		} else {
			VariantPayloadAccess::get_object_payload(r_ret)->release();
		}
	}
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const Ref<T> &p_value) { *static_cast<Ref<T> *>(r_ret) = p_value; }
};

// An object the bound function requires (it checks for null itself).
template <typename T>
struct BindArg<RequiredParam<T>> {
	static QUARN_FORCE_INLINE RequiredParam<T> from_variant(const Variant &p_v) { return RequiredParam<T>(BindArg<T *>::from_variant(p_v)); }
	static QUARN_FORCE_INLINE RequiredParam<T> from_payload(const Variant *p_v) { return RequiredParam<T>(Object::cast_to<T>(method_bind_args_local::payload_object(p_v))); }
	static QUARN_FORCE_INLINE RequiredParam<T> from_ptr(const void *p_ptr) { return RequiredParam<T>(BindArg<T *>::from_ptr(p_ptr)); }
};

// A required result: as a counted reference for reference-counted classes,
// as the pointer for the others.
template <typename T>
struct BindArg<RequiredResult<T>> {
	typedef typename RequiredResult<T>::Holder Holder;
	static QUARN_FORCE_INLINE Variant to_variant(const RequiredResult<T> &p_value) { return BindArg<Holder>::to_variant(p_value.get_holder()); }
	static QUARN_FORCE_INLINE void to_payload(Variant *r_ret, const RequiredResult<T> &p_value) { BindArg<Holder>::to_payload(r_ret, p_value.get_holder()); }
	static QUARN_FORCE_INLINE void to_ptr(void *r_ret, const RequiredResult<T> &p_value) { BindArg<Holder>::to_ptr(r_ret, p_value.get_holder()); }
};

// A constant pointer handed across the extension boundary: an integer
// holding the address; the pointer path passes the address itself.
template <typename T>
struct BindArg<QNExtensionConstPtr<T>> {
	static QUARN_FORCE_INLINE QNExtensionConstPtr<T> from_variant(const Variant &p_v) { return QNExtensionConstPtr<T>(reinterpret_cast<const T *>(uintptr_t(uint64_t(p_v)))); }
	static QUARN_FORCE_INLINE QNExtensionConstPtr<T> from_payload(const Variant *p_v) { return QNExtensionConstPtr<T>(reinterpret_cast<const T *>(uintptr_t(*VariantPayloadAccess::get_int(p_v)))); }
	static QUARN_FORCE_INLINE QNExtensionConstPtr<T> from_ptr(const void *p_ptr) { return QNExtensionConstPtr<T>(static_cast<const T *>(p_ptr)); }
};

template <typename T>
using bind_arg_t = BindArg<type_info_base_t<T>>;
