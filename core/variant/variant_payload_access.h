#pragma once

// VariantPayloadAccess: the raw value inside a Variant, for the code that
// works below the Variant interface (the operator and constructor tables, the
// extension interface, the Variant's own implementation).
//
// The raw value of each type:
// - BOOL, INT, FLOAT, STRING, the small math types, STRING_NAME, NODE_PATH,
//   RID, CALLABLE, SIGNAL, DICTIONARY, ARRAY: at the start of the payload;
// - TRANSFORM2D, AABB, BASIS, TRANSFORM3D, PROJECTION: the pooled block whose
//   address the payload holds;
// - OBJECT: the payload holds the ObjectID, then the Object pointer; the raw
//   value is the pointer field;
// - the packed types: the Vector inside the shared holder.
//
// The getters assume the Variant holds the type asked for. The init_ forms
// turn a NIL Variant into a default value of the type in place (the caller
// releases any previous payload first).
//
// `VariantTypeTraits<T>` ties each Variant::Type to its native type and
// payload, for code generic over the type (the operator and constructor
// tables): `Type` (the raw value; `Object *` for OBJECT), `get` (the raw
// value's address), `init` (a NIL Variant becomes T's default value).
// `VariantPayloadAccess::prepare_result<T>` readies a result Variant for a
// value of T written in place.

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
#include "core/variant/variant_pools.h"

#include <cstddef>
#include <utility>

template <Variant::Type T>
struct VariantTypeTraits;

class VariantPayloadAccess {
	template <typename T>
	QUARN_FORCE_INLINE static T *_inline(Variant *p_v) { return reinterpret_cast<T *>(p_v->_data._mem); }
	template <typename T>
	QUARN_FORCE_INLINE static const T *_inline(const Variant *p_v) { return reinterpret_cast<const T *>(p_v->_data._mem); }
	template <typename T>
	QUARN_FORCE_INLINE static Vector<T> *_packed(Variant *p_v) { return &Variant::PackedArrayRef<T>::get_array(p_v->_data.packed_array); }
	template <typename T>
	QUARN_FORCE_INLINE static const Vector<T> *_packed(const Variant *p_v) { return &Variant::PackedArrayRef<T>::get_array(p_v->_data.packed_array); }

public:
	/* The type tag and the payload's release */

	QUARN_FORCE_INLINE static void set_type(Variant *p_v, Variant::Type p_type) { p_v->type = p_type; }
	// Releases the payload of a type that owns one; the tag is left as is.
	QUARN_FORCE_INLINE static void clear_payload(Variant *p_v) {
		if (Variant::needs_deinit[p_v->type]) {
			p_v->_clear_internal();
		}
	}

	/* Getters */

	QUARN_FORCE_INLINE static bool *get_bool(Variant *p_v) { return &p_v->_data._bool; }
	QUARN_FORCE_INLINE static const bool *get_bool(const Variant *p_v) { return &p_v->_data._bool; }
	QUARN_FORCE_INLINE static int64_t *get_int(Variant *p_v) { return &p_v->_data._int; }
	QUARN_FORCE_INLINE static const int64_t *get_int(const Variant *p_v) { return &p_v->_data._int; }
	QUARN_FORCE_INLINE static double *get_float(Variant *p_v) { return &p_v->_data._float; }
	QUARN_FORCE_INLINE static const double *get_float(const Variant *p_v) { return &p_v->_data._float; }
	QUARN_FORCE_INLINE static String *get_string(Variant *p_v) { return _inline<String>(p_v); }
	QUARN_FORCE_INLINE static const String *get_string(const Variant *p_v) { return _inline<String>(p_v); }
	QUARN_FORCE_INLINE static Vector2 *get_vector2(Variant *p_v) { return _inline<Vector2>(p_v); }
	QUARN_FORCE_INLINE static const Vector2 *get_vector2(const Variant *p_v) { return _inline<Vector2>(p_v); }
	QUARN_FORCE_INLINE static Vector2i *get_vector2i(Variant *p_v) { return _inline<Vector2i>(p_v); }
	QUARN_FORCE_INLINE static const Vector2i *get_vector2i(const Variant *p_v) { return _inline<Vector2i>(p_v); }
	QUARN_FORCE_INLINE static Rect2 *get_rect2(Variant *p_v) { return _inline<Rect2>(p_v); }
	QUARN_FORCE_INLINE static const Rect2 *get_rect2(const Variant *p_v) { return _inline<Rect2>(p_v); }
	QUARN_FORCE_INLINE static Rect2i *get_rect2i(Variant *p_v) { return _inline<Rect2i>(p_v); }
	QUARN_FORCE_INLINE static const Rect2i *get_rect2i(const Variant *p_v) { return _inline<Rect2i>(p_v); }
	QUARN_FORCE_INLINE static Vector3 *get_vector3(Variant *p_v) { return _inline<Vector3>(p_v); }
	QUARN_FORCE_INLINE static const Vector3 *get_vector3(const Variant *p_v) { return _inline<Vector3>(p_v); }
	QUARN_FORCE_INLINE static Vector3i *get_vector3i(Variant *p_v) { return _inline<Vector3i>(p_v); }
	QUARN_FORCE_INLINE static const Vector3i *get_vector3i(const Variant *p_v) { return _inline<Vector3i>(p_v); }
	QUARN_FORCE_INLINE static Vector4 *get_vector4(Variant *p_v) { return _inline<Vector4>(p_v); }
	QUARN_FORCE_INLINE static const Vector4 *get_vector4(const Variant *p_v) { return _inline<Vector4>(p_v); }
	QUARN_FORCE_INLINE static Vector4i *get_vector4i(Variant *p_v) { return _inline<Vector4i>(p_v); }
	QUARN_FORCE_INLINE static const Vector4i *get_vector4i(const Variant *p_v) { return _inline<Vector4i>(p_v); }
	QUARN_FORCE_INLINE static Plane *get_plane(Variant *p_v) { return _inline<Plane>(p_v); }
	QUARN_FORCE_INLINE static const Plane *get_plane(const Variant *p_v) { return _inline<Plane>(p_v); }
	QUARN_FORCE_INLINE static Quaternion *get_quaternion(Variant *p_v) { return _inline<Quaternion>(p_v); }
	QUARN_FORCE_INLINE static const Quaternion *get_quaternion(const Variant *p_v) { return _inline<Quaternion>(p_v); }
	QUARN_FORCE_INLINE static Color *get_color(Variant *p_v) { return _inline<Color>(p_v); }
	QUARN_FORCE_INLINE static const Color *get_color(const Variant *p_v) { return _inline<Color>(p_v); }
	QUARN_FORCE_INLINE static Transform2D *get_transform2d(Variant *p_v) { return p_v->_data._transform2d; }
	QUARN_FORCE_INLINE static const Transform2D *get_transform2d(const Variant *p_v) { return p_v->_data._transform2d; }
	QUARN_FORCE_INLINE static ::AABB *get_aabb(Variant *p_v) { return p_v->_data._aabb; }
	QUARN_FORCE_INLINE static const ::AABB *get_aabb(const Variant *p_v) { return p_v->_data._aabb; }
	QUARN_FORCE_INLINE static Basis *get_basis(Variant *p_v) { return p_v->_data._basis; }
	QUARN_FORCE_INLINE static const Basis *get_basis(const Variant *p_v) { return p_v->_data._basis; }
	QUARN_FORCE_INLINE static Transform3D *get_transform3d(Variant *p_v) { return p_v->_data._transform3d; }
	QUARN_FORCE_INLINE static const Transform3D *get_transform3d(const Variant *p_v) { return p_v->_data._transform3d; }
	QUARN_FORCE_INLINE static Projection *get_projection(Variant *p_v) { return p_v->_data._projection; }
	QUARN_FORCE_INLINE static const Projection *get_projection(const Variant *p_v) { return p_v->_data._projection; }
	QUARN_FORCE_INLINE static StringName *get_string_name(Variant *p_v) { return _inline<StringName>(p_v); }
	QUARN_FORCE_INLINE static const StringName *get_string_name(const Variant *p_v) { return _inline<StringName>(p_v); }
	QUARN_FORCE_INLINE static NodePath *get_node_path(Variant *p_v) { return _inline<NodePath>(p_v); }
	QUARN_FORCE_INLINE static const NodePath *get_node_path(const Variant *p_v) { return _inline<NodePath>(p_v); }
	QUARN_FORCE_INLINE static ::RID *get_rid(Variant *p_v) { return _inline<::RID>(p_v); }
	QUARN_FORCE_INLINE static const ::RID *get_rid(const Variant *p_v) { return _inline<::RID>(p_v); }
	QUARN_FORCE_INLINE static Callable *get_callable(Variant *p_v) { return _inline<Callable>(p_v); }
	QUARN_FORCE_INLINE static const Callable *get_callable(const Variant *p_v) { return _inline<Callable>(p_v); }
	QUARN_FORCE_INLINE static Signal *get_signal(Variant *p_v) { return _inline<Signal>(p_v); }
	QUARN_FORCE_INLINE static const Signal *get_signal(const Variant *p_v) { return _inline<Signal>(p_v); }
	QUARN_FORCE_INLINE static Dictionary *get_dictionary(Variant *p_v) { return _inline<Dictionary>(p_v); }
	QUARN_FORCE_INLINE static const Dictionary *get_dictionary(const Variant *p_v) { return _inline<Dictionary>(p_v); }
	QUARN_FORCE_INLINE static Array *get_array(Variant *p_v) { return _inline<Array>(p_v); }
	QUARN_FORCE_INLINE static const Array *get_array(const Variant *p_v) { return _inline<Array>(p_v); }

	QUARN_FORCE_INLINE static PackedByteArray *get_byte_array(Variant *p_v) { return _packed<uint8_t>(p_v); }
	QUARN_FORCE_INLINE static const PackedByteArray *get_byte_array(const Variant *p_v) { return _packed<uint8_t>(p_v); }
	QUARN_FORCE_INLINE static PackedInt32Array *get_int32_array(Variant *p_v) { return _packed<int32_t>(p_v); }
	QUARN_FORCE_INLINE static const PackedInt32Array *get_int32_array(const Variant *p_v) { return _packed<int32_t>(p_v); }
	QUARN_FORCE_INLINE static PackedInt64Array *get_int64_array(Variant *p_v) { return _packed<int64_t>(p_v); }
	QUARN_FORCE_INLINE static const PackedInt64Array *get_int64_array(const Variant *p_v) { return _packed<int64_t>(p_v); }
	QUARN_FORCE_INLINE static PackedFloat32Array *get_float32_array(Variant *p_v) { return _packed<float>(p_v); }
	QUARN_FORCE_INLINE static const PackedFloat32Array *get_float32_array(const Variant *p_v) { return _packed<float>(p_v); }
	QUARN_FORCE_INLINE static PackedFloat64Array *get_float64_array(Variant *p_v) { return _packed<double>(p_v); }
	QUARN_FORCE_INLINE static const PackedFloat64Array *get_float64_array(const Variant *p_v) { return _packed<double>(p_v); }
	QUARN_FORCE_INLINE static PackedStringArray *get_string_array(Variant *p_v) { return _packed<String>(p_v); }
	QUARN_FORCE_INLINE static const PackedStringArray *get_string_array(const Variant *p_v) { return _packed<String>(p_v); }
	QUARN_FORCE_INLINE static PackedVector2Array *get_vector2_array(Variant *p_v) { return _packed<Vector2>(p_v); }
	QUARN_FORCE_INLINE static const PackedVector2Array *get_vector2_array(const Variant *p_v) { return _packed<Vector2>(p_v); }
	QUARN_FORCE_INLINE static PackedVector3Array *get_vector3_array(Variant *p_v) { return _packed<Vector3>(p_v); }
	QUARN_FORCE_INLINE static const PackedVector3Array *get_vector3_array(const Variant *p_v) { return _packed<Vector3>(p_v); }
	QUARN_FORCE_INLINE static PackedColorArray *get_color_array(Variant *p_v) { return _packed<Color>(p_v); }
	QUARN_FORCE_INLINE static const PackedColorArray *get_color_array(const Variant *p_v) { return _packed<Color>(p_v); }
	QUARN_FORCE_INLINE static PackedVector4Array *get_vector4_array(Variant *p_v) { return _packed<Vector4>(p_v); }
	QUARN_FORCE_INLINE static const PackedVector4Array *get_vector4_array(const Variant *p_v) { return _packed<Vector4>(p_v); }

	// The raw value of an OBJECT value is its pointer field.
	QUARN_FORCE_INLINE static Object **get_object(Variant *p_v) { return &p_v->_get_obj().obj; }
	QUARN_FORCE_INLINE static const Object *const *get_object(const Variant *p_v) { return &p_v->_get_obj().obj; }
	QUARN_FORCE_INLINE static Variant::ObjectPayload *get_object_payload(Variant *p_v) { return &p_v->_get_obj(); }
	QUARN_FORCE_INLINE static const Variant::ObjectPayload *get_object_payload(const Variant *p_v) { return &p_v->_get_obj(); }
	// The packed holder of a packed value.
	QUARN_FORCE_INLINE static Variant::PackedArrayRefBase *get_packed_holder(const Variant *p_v) { return p_v->_data.packed_array; }
	QUARN_FORCE_INLINE static void set_packed_holder(Variant *p_v, Variant::PackedArrayRefBase *p_holder) { p_v->_data.packed_array = p_holder; }

	/* In-place defaults (on a NIL value) */

	static void init_string(Variant *p_v) {
		memnew_placement(p_v->_data._mem, String);
		p_v->type = Variant::STRING;
	}
	static void init_transform2d(Variant *p_v) {
		p_v->_data._transform2d = memnew_placement(VariantPools::alloc_small(), Transform2D);
		p_v->type = Variant::TRANSFORM2D;
	}
	static void init_aabb(Variant *p_v) {
		p_v->_data._aabb = memnew_placement(VariantPools::alloc_small(), ::AABB);
		p_v->type = Variant::AABB;
	}
	static void init_basis(Variant *p_v) {
		p_v->_data._basis = memnew_placement(VariantPools::alloc_medium(), Basis);
		p_v->type = Variant::BASIS;
	}
	static void init_transform3d(Variant *p_v) {
		p_v->_data._transform3d = memnew_placement(VariantPools::alloc_medium(), Transform3D);
		p_v->type = Variant::TRANSFORM3D;
	}
	static void init_projection(Variant *p_v) {
		p_v->_data._projection = memnew_placement(VariantPools::alloc_large(), Projection);
		p_v->type = Variant::PROJECTION;
	}
	static void init_string_name(Variant *p_v) {
		memnew_placement(p_v->_data._mem, StringName);
		p_v->type = Variant::STRING_NAME;
	}
	static void init_node_path(Variant *p_v) {
		memnew_placement(p_v->_data._mem, NodePath);
		p_v->type = Variant::NODE_PATH;
	}
	static void init_object(Variant *p_v) {
		memnew_placement(p_v->_data._mem, Variant::ObjectPayload);
		p_v->type = Variant::OBJECT;
	}
	static void init_callable(Variant *p_v) {
		memnew_placement(p_v->_data._mem, Callable);
		p_v->type = Variant::CALLABLE;
	}
	static void init_signal(Variant *p_v) {
		memnew_placement(p_v->_data._mem, Signal);
		p_v->type = Variant::SIGNAL;
	}
	static void init_dictionary(Variant *p_v) {
		memnew_placement(p_v->_data._mem, Dictionary);
		p_v->type = Variant::DICTIONARY;
	}
	static void init_array(Variant *p_v) {
		memnew_placement(p_v->_data._mem, Array);
		p_v->type = Variant::ARRAY;
	}
	// A new, empty packed holder of the type's element.
	template <typename T>
	static void init_packed(Variant *p_v, Variant::Type p_type) {
		p_v->_data.packed_array = Variant::PackedArrayRef<T>::create();
		p_v->type = p_type;
	}
	// A value stored in the payload itself.
	template <typename T>
	static void init_inline(Variant *p_v, Variant::Type p_type, const T &p_value) {
		p_v->_zero_payload();
		memnew_placement(p_v->_data._mem, T(p_value));
		p_v->type = p_type;
	}

	static constexpr bool is_packed_type(Variant::Type p_type) {
		return p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
	}

	/* Results written in place */

	// Makes r_ret hold a value of T for a validated evaluator or constructor
	// to overwrite in place. A value already of type T is kept, except a
	// packed array, which always gets a new holder: the result never shares
	// storage with what it held before.
	template <Variant::Type T>
	static void prepare_result(Variant *r_ret) {
		if constexpr (!is_packed_type(T)) {
			if (r_ret->type == T) {
				return;
			}
		}
		clear_payload(r_ret);
		r_ret->type = Variant::NIL;
		VariantTypeTraits<T>::init(r_ret);
	}

	/* Raw values by type, for callers that hold only a Variant::Type */

	typedef void *(*PayloadGetter)(Variant *p_v);
	typedef void (*PayloadReleaser)(void *p_raw);

	// The address of the raw value of a Variant of p_type; null for NIL and
	// for VARIANT_MAX or above.
	static PayloadGetter get_payload_getter(Variant::Type p_type);
	// Releases a raw value of p_type in place; null for the 22 types whose
	// raw values own nothing.
	static PayloadReleaser get_payload_releaser(Variant::Type p_type);
};

// Each type's native value and payload access (see the top of the file).
#define QUARN_VARIANT_TYPE_TRAITS(m_type, m_native, m_getter)                                                         \
	template <>                                                                                                       \
	struct VariantTypeTraits<Variant::m_type> {                                                                       \
		typedef m_native Type;                                                                                        \
		QUARN_FORCE_INLINE static Type *get(Variant *p_v) { return VariantPayloadAccess::m_getter(p_v); }             \
		QUARN_FORCE_INLINE static const Type *get(const Variant *p_v) { return VariantPayloadAccess::m_getter(p_v); } \
		static void init(Variant *p_v);                                                                               \
	};

QUARN_VARIANT_TYPE_TRAITS(BOOL, bool, get_bool)
QUARN_VARIANT_TYPE_TRAITS(INT, int64_t, get_int)
QUARN_VARIANT_TYPE_TRAITS(FLOAT, double, get_float)
QUARN_VARIANT_TYPE_TRAITS(STRING, String, get_string)
QUARN_VARIANT_TYPE_TRAITS(VECTOR2, Vector2, get_vector2)
QUARN_VARIANT_TYPE_TRAITS(VECTOR2I, Vector2i, get_vector2i)
QUARN_VARIANT_TYPE_TRAITS(RECT2, Rect2, get_rect2)
QUARN_VARIANT_TYPE_TRAITS(RECT2I, Rect2i, get_rect2i)
QUARN_VARIANT_TYPE_TRAITS(VECTOR3, Vector3, get_vector3)
QUARN_VARIANT_TYPE_TRAITS(VECTOR3I, Vector3i, get_vector3i)
QUARN_VARIANT_TYPE_TRAITS(TRANSFORM2D, Transform2D, get_transform2d)
QUARN_VARIANT_TYPE_TRAITS(VECTOR4, Vector4, get_vector4)
QUARN_VARIANT_TYPE_TRAITS(VECTOR4I, Vector4i, get_vector4i)
QUARN_VARIANT_TYPE_TRAITS(PLANE, Plane, get_plane)
QUARN_VARIANT_TYPE_TRAITS(QUATERNION, Quaternion, get_quaternion)
QUARN_VARIANT_TYPE_TRAITS(AABB, ::AABB, get_aabb)
QUARN_VARIANT_TYPE_TRAITS(BASIS, Basis, get_basis)
QUARN_VARIANT_TYPE_TRAITS(TRANSFORM3D, Transform3D, get_transform3d)
QUARN_VARIANT_TYPE_TRAITS(PROJECTION, Projection, get_projection)
QUARN_VARIANT_TYPE_TRAITS(COLOR, Color, get_color)
QUARN_VARIANT_TYPE_TRAITS(STRING_NAME, StringName, get_string_name)
QUARN_VARIANT_TYPE_TRAITS(NODE_PATH, NodePath, get_node_path)
QUARN_VARIANT_TYPE_TRAITS(RID, ::RID, get_rid)
QUARN_VARIANT_TYPE_TRAITS(CALLABLE, Callable, get_callable)
QUARN_VARIANT_TYPE_TRAITS(SIGNAL, Signal, get_signal)
QUARN_VARIANT_TYPE_TRAITS(DICTIONARY, Dictionary, get_dictionary)
QUARN_VARIANT_TYPE_TRAITS(ARRAY, Array, get_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_BYTE_ARRAY, PackedByteArray, get_byte_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_INT32_ARRAY, PackedInt32Array, get_int32_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_INT64_ARRAY, PackedInt64Array, get_int64_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_FLOAT32_ARRAY, PackedFloat32Array, get_float32_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_FLOAT64_ARRAY, PackedFloat64Array, get_float64_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_STRING_ARRAY, PackedStringArray, get_string_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_VECTOR2_ARRAY, PackedVector2Array, get_vector2_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_VECTOR3_ARRAY, PackedVector3Array, get_vector3_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_COLOR_ARRAY, PackedColorArray, get_color_array)
QUARN_VARIANT_TYPE_TRAITS(PACKED_VECTOR4_ARRAY, PackedVector4Array, get_vector4_array)

#undef QUARN_VARIANT_TYPE_TRAITS

// NIL has no raw value; the operator tables pass a NIL right operand to the
// unary operators and never read it.
template <>
struct VariantTypeTraits<Variant::NIL> {
	typedef std::nullptr_t Type;
	static void init(Variant *p_v) {}
};

// The raw value of an OBJECT value is its pointer field (an `Object **`);
// the object's id sits before it.
template <>
struct VariantTypeTraits<Variant::OBJECT> {
	typedef Object *Type;
	QUARN_FORCE_INLINE static Type *get(Variant *p_v) { return VariantPayloadAccess::get_object(p_v); }
	QUARN_FORCE_INLINE static const Type *get(const Variant *p_v) { return const_cast<const Type *>(VariantPayloadAccess::get_object(const_cast<Variant *>(p_v))); }
	static void init(Variant *p_v) { VariantPayloadAccess::init_object(p_v); }
};

// The inline defaults: zero for numbers, vectors, rectangles, planes and
// RIDs; the identity quaternion; opaque black.
#define QUARN_VARIANT_INLINE_INIT(m_type)                                                                    \
	inline void VariantTypeTraits<Variant::m_type>::init(Variant *p_v) {                                     \
		VariantPayloadAccess::init_inline(p_v, Variant::m_type, VariantTypeTraits<Variant::m_type>::Type()); \
	}
QUARN_VARIANT_INLINE_INIT(BOOL)
QUARN_VARIANT_INLINE_INIT(INT)
QUARN_VARIANT_INLINE_INIT(FLOAT)
QUARN_VARIANT_INLINE_INIT(VECTOR2)
QUARN_VARIANT_INLINE_INIT(VECTOR2I)
QUARN_VARIANT_INLINE_INIT(RECT2)
QUARN_VARIANT_INLINE_INIT(RECT2I)
QUARN_VARIANT_INLINE_INIT(VECTOR3)
QUARN_VARIANT_INLINE_INIT(VECTOR3I)
QUARN_VARIANT_INLINE_INIT(VECTOR4)
QUARN_VARIANT_INLINE_INIT(VECTOR4I)
QUARN_VARIANT_INLINE_INIT(PLANE)
QUARN_VARIANT_INLINE_INIT(QUATERNION)
QUARN_VARIANT_INLINE_INIT(COLOR)
QUARN_VARIANT_INLINE_INIT(RID)
#undef QUARN_VARIANT_INLINE_INIT

// The other defaults: the empty string, name, path, callable and signal; the
// identity transforms and a zero box in new pooled blocks; new empty
// containers and packed holders.
#define QUARN_VARIANT_CALL_INIT(m_type, m_call)                          \
	inline void VariantTypeTraits<Variant::m_type>::init(Variant *p_v) { \
		m_call;                                                          \
	}
QUARN_VARIANT_CALL_INIT(STRING, VariantPayloadAccess::init_string(p_v))
QUARN_VARIANT_CALL_INIT(TRANSFORM2D, VariantPayloadAccess::init_transform2d(p_v))
QUARN_VARIANT_CALL_INIT(AABB, VariantPayloadAccess::init_aabb(p_v))
QUARN_VARIANT_CALL_INIT(BASIS, VariantPayloadAccess::init_basis(p_v))
QUARN_VARIANT_CALL_INIT(TRANSFORM3D, VariantPayloadAccess::init_transform3d(p_v))
QUARN_VARIANT_CALL_INIT(PROJECTION, VariantPayloadAccess::init_projection(p_v))
QUARN_VARIANT_CALL_INIT(STRING_NAME, VariantPayloadAccess::init_string_name(p_v))
QUARN_VARIANT_CALL_INIT(NODE_PATH, VariantPayloadAccess::init_node_path(p_v))
QUARN_VARIANT_CALL_INIT(CALLABLE, VariantPayloadAccess::init_callable(p_v))
QUARN_VARIANT_CALL_INIT(SIGNAL, VariantPayloadAccess::init_signal(p_v))
QUARN_VARIANT_CALL_INIT(DICTIONARY, VariantPayloadAccess::init_dictionary(p_v))
QUARN_VARIANT_CALL_INIT(ARRAY, VariantPayloadAccess::init_array(p_v))
QUARN_VARIANT_CALL_INIT(PACKED_BYTE_ARRAY, VariantPayloadAccess::init_packed<uint8_t>(p_v, Variant::PACKED_BYTE_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_INT32_ARRAY, VariantPayloadAccess::init_packed<int32_t>(p_v, Variant::PACKED_INT32_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_INT64_ARRAY, VariantPayloadAccess::init_packed<int64_t>(p_v, Variant::PACKED_INT64_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_FLOAT32_ARRAY, VariantPayloadAccess::init_packed<float>(p_v, Variant::PACKED_FLOAT32_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_FLOAT64_ARRAY, VariantPayloadAccess::init_packed<double>(p_v, Variant::PACKED_FLOAT64_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_STRING_ARRAY, VariantPayloadAccess::init_packed<String>(p_v, Variant::PACKED_STRING_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_VECTOR2_ARRAY, VariantPayloadAccess::init_packed<Vector2>(p_v, Variant::PACKED_VECTOR2_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_VECTOR3_ARRAY, VariantPayloadAccess::init_packed<Vector3>(p_v, Variant::PACKED_VECTOR3_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_COLOR_ARRAY, VariantPayloadAccess::init_packed<Color>(p_v, Variant::PACKED_COLOR_ARRAY))
QUARN_VARIANT_CALL_INIT(PACKED_VECTOR4_ARRAY, VariantPayloadAccess::init_packed<Vector4>(p_v, Variant::PACKED_VECTOR4_ARRAY))
#undef QUARN_VARIANT_CALL_INIT

// The native type of a Variant type.
template <Variant::Type T>
using VariantNative = typename VariantTypeTraits<T>::Type;
