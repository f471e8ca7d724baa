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

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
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
};
