// Variant: construction from native values, copy, assignment and release.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/face3.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_payload_access.h"

#include <cstring>
#include <type_traits>

static_assert(sizeof(String) <= 16 && sizeof(StringName) <= 16 && sizeof(NodePath) <= 16, "Handles fit in the payload.");
static_assert(sizeof(Callable) == 16 && sizeof(Signal) == 16, "Callable and Signal fill the payload.");
static_assert(sizeof(Array) <= 16 && sizeof(Dictionary) <= 16, "Container handles fit in the payload.");
static_assert(sizeof(Variant::ObjectPayload) == 16, "The object payload is the id and the pointer.");
static_assert(sizeof(Vector3) == 12 && sizeof(Rect2) == 16 && sizeof(Color) == 16 && sizeof(Plane) == 16, "Math values sit in the payload bit for bit.");

namespace variant_local {

typedef VariantPayloadAccess VPA;

// Copies the other's packed holder into p_v (a NIL value): shares it when
// its count can be raised, else a new empty holder of the same element type.
template <typename T>
void reference_packed(Variant *p_v, const Variant &p_other, Variant::Type p_type) {
	Variant::PackedArrayRefBase *holder = VPA::get_packed_holder(&p_other);
	if (holder && holder->try_reference()) {
		VPA::set_packed_holder(p_v, holder);
		VPA::set_type(p_v, p_type);
	} else {
		VPA::init_packed<T>(p_v, p_type);
	}
}

// Points p_v's packed holder at the other's when its count can be raised;
// otherwise keeps its own.
void assign_packed(Variant *p_v, const Variant &p_other) {
	Variant::PackedArrayRefBase *mine = VPA::get_packed_holder(p_v);
	Variant::PackedArrayRefBase *theirs = VPA::get_packed_holder(&p_other);
	if (mine == theirs) {
		return;
	}
	if (theirs && theirs->try_reference()) {
		Variant::PackedArrayRefBase::release(mine);
		VPA::set_packed_holder(p_v, theirs);
	}
}

// Gives a pooled block back (the math values need no destruction).
template <typename T>
void release_pooled(T *&r_block, void (*p_free)(void *)) {
	static_assert(std::is_trivially_destructible_v<T>, "Pooled values are plain.");
	if (r_block) {
		p_free(r_block);
		r_block = nullptr;
	}
}

} // namespace variant_local

/* Packed holders and object payloads */

void Variant::PackedArrayRefBase::release(PackedArrayRefBase *p_holder) {
	if (p_holder && p_holder->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		memdelete(p_holder);
	}
}

void Variant::ObjectPayload::assign_pointer(const Object *p_object) {
	Object *object = const_cast<Object *>(p_object);
	if (object == obj) {
		return;
	}
	ObjectPayload previous = *this;
	if (object == nullptr) {
		id = ObjectID();
		obj = nullptr;
	} else {
		id = object->get_instance_id();
		obj = object;
		if (object->has_ancestry(Object::ANCESTRY_REF_COUNTED)) {
			RefCounted *ref_counted = static_cast<RefCounted *>(object);
			if (!ref_counted->init_ref()) {
				id = ObjectID();
				obj = nullptr;
			}
		}
	}
	previous.release();
}

void Variant::ObjectPayload::assign(const ObjectPayload &p_other) {
	if (id == p_other.id) {
		return;
	}
	ObjectPayload previous = *this;
	id = p_other.id;
	obj = p_other.obj;
	if (id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(obj);
		if (!ref_counted->reference()) {
			id = ObjectID();
			obj = nullptr;
		}
	}
	previous.release();
}

void Variant::ObjectPayload::release() {
	if (id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(obj);
		if (ref_counted->unreference()) {
			memdelete(ref_counted);
		}
	}
	id = ObjectID();
	obj = nullptr;
}

/* Release */

void Variant::_clear_internal() {
	switch (type) {
		case STRING: {
			reinterpret_cast<String *>(_data._mem)->~String();
		} break;
		case TRANSFORM2D: {
			variant_local::release_pooled(_data._transform2d, VariantPools::free_small);
		} break;
		case AABB: {
			variant_local::release_pooled(_data._aabb, VariantPools::free_small);
		} break;
		case BASIS: {
			variant_local::release_pooled(_data._basis, VariantPools::free_medium);
		} break;
		case TRANSFORM3D: {
			variant_local::release_pooled(_data._transform3d, VariantPools::free_medium);
		} break;
		case PROJECTION: {
			variant_local::release_pooled(_data._projection, VariantPools::free_large);
		} break;
		case STRING_NAME: {
			reinterpret_cast<StringName *>(_data._mem)->~StringName();
		} break;
		case NODE_PATH: {
			reinterpret_cast<NodePath *>(_data._mem)->~NodePath();
		} break;
		case OBJECT: {
			_get_obj().release();
		} break;
		case CALLABLE: {
			reinterpret_cast<Callable *>(_data._mem)->~Callable();
		} break;
		case SIGNAL: {
			reinterpret_cast<Signal *>(_data._mem)->~Signal();
		} break;
		case DICTIONARY: {
			reinterpret_cast<Dictionary *>(_data._mem)->~Dictionary();
		} break;
		case ARRAY: {
			reinterpret_cast<Array *>(_data._mem)->~Array();
		} break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			PackedArrayRefBase::release(_data.packed_array);
			_data.packed_array = nullptr;
		} break;
		default: {
			// The other types own nothing.
		}
	}
}

/* Copy and assignment */

void Variant::reference(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().assign(p_variant._get_obj());
		return;
	}
	if (needs_deinit[type]) {
		_clear_internal();
	}
	type = NIL;

	switch (p_variant.type) {
		case NIL: {
		} break;
		case BOOL: {
			_data._bool = p_variant._data._bool;
		} break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RID: {
			memcpy(_data._mem, p_variant._data._mem, 8);
		} break;
		case VECTOR3:
		case VECTOR3I: {
			memcpy(_data._mem, p_variant._data._mem, 12);
		} break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
		case QUATERNION:
		case COLOR: {
			memcpy(_data._mem, p_variant._data._mem, 16);
		} break;
		case STRING: {
			memnew_placement(_data._mem, String(*reinterpret_cast<const String *>(p_variant._data._mem)));
		} break;
		case TRANSFORM2D: {
			_data._transform2d = memnew_placement(VariantPools::alloc_small(), Transform2D(*p_variant._data._transform2d));
		} break;
		case AABB: {
			_data._aabb = memnew_placement(VariantPools::alloc_small(), ::AABB(*p_variant._data._aabb));
		} break;
		case BASIS: {
			_data._basis = memnew_placement(VariantPools::alloc_medium(), Basis(*p_variant._data._basis));
		} break;
		case TRANSFORM3D: {
			_data._transform3d = memnew_placement(VariantPools::alloc_medium(), Transform3D(*p_variant._data._transform3d));
		} break;
		case PROJECTION: {
			_data._projection = memnew_placement(VariantPools::alloc_large(), Projection(*p_variant._data._projection));
		} break;
		case STRING_NAME: {
			memnew_placement(_data._mem, StringName(*reinterpret_cast<const StringName *>(p_variant._data._mem)));
		} break;
		case NODE_PATH: {
			memnew_placement(_data._mem, NodePath(*reinterpret_cast<const NodePath *>(p_variant._data._mem)));
		} break;
		case OBJECT: {
			memnew_placement(_data._mem, ObjectPayload);
			_get_obj().assign(p_variant._get_obj());
		} break;
		case CALLABLE: {
			memnew_placement(_data._mem, Callable(*reinterpret_cast<const Callable *>(p_variant._data._mem)));
		} break;
		case SIGNAL: {
			memnew_placement(_data._mem, Signal(*reinterpret_cast<const Signal *>(p_variant._data._mem)));
		} break;
		case DICTIONARY: {
			memnew_placement(_data._mem, Dictionary(*reinterpret_cast<const Dictionary *>(p_variant._data._mem)));
		} break;
		case ARRAY: {
			memnew_placement(_data._mem, Array(*reinterpret_cast<const Array *>(p_variant._data._mem)));
		} break;
		case PACKED_BYTE_ARRAY: {
			variant_local::reference_packed<uint8_t>(this, p_variant, PACKED_BYTE_ARRAY);
		} break;
		case PACKED_INT32_ARRAY: {
			variant_local::reference_packed<int32_t>(this, p_variant, PACKED_INT32_ARRAY);
		} break;
		case PACKED_INT64_ARRAY: {
			variant_local::reference_packed<int64_t>(this, p_variant, PACKED_INT64_ARRAY);
		} break;
		case PACKED_FLOAT32_ARRAY: {
			variant_local::reference_packed<float>(this, p_variant, PACKED_FLOAT32_ARRAY);
		} break;
		case PACKED_FLOAT64_ARRAY: {
			variant_local::reference_packed<double>(this, p_variant, PACKED_FLOAT64_ARRAY);
		} break;
		case PACKED_STRING_ARRAY: {
			variant_local::reference_packed<String>(this, p_variant, PACKED_STRING_ARRAY);
		} break;
		case PACKED_VECTOR2_ARRAY: {
			variant_local::reference_packed<Vector2>(this, p_variant, PACKED_VECTOR2_ARRAY);
		} break;
		case PACKED_VECTOR3_ARRAY: {
			variant_local::reference_packed<Vector3>(this, p_variant, PACKED_VECTOR3_ARRAY);
		} break;
		case PACKED_COLOR_ARRAY: {
			variant_local::reference_packed<Color>(this, p_variant, PACKED_COLOR_ARRAY);
		} break;
		case PACKED_VECTOR4_ARRAY: {
			variant_local::reference_packed<Vector4>(this, p_variant, PACKED_VECTOR4_ARRAY);
		} break;
		default: {
			return; // Not a type: the value stays NIL.
		}
	}
	type = p_variant.type;
}

void Variant::_assign(const Variant &p_variant) {
	if (type != p_variant.type) {
		reference(p_variant);
		return;
	}

	// The same type: update the payload in place.
	switch (p_variant.type) {
		case STRING: {
			*reinterpret_cast<String *>(_data._mem) = *reinterpret_cast<const String *>(p_variant._data._mem);
		} break;
		case TRANSFORM2D: {
			*_data._transform2d = *p_variant._data._transform2d;
		} break;
		case AABB: {
			*_data._aabb = *p_variant._data._aabb;
		} break;
		case BASIS: {
			*_data._basis = *p_variant._data._basis;
		} break;
		case TRANSFORM3D: {
			*_data._transform3d = *p_variant._data._transform3d;
		} break;
		case PROJECTION: {
			*_data._projection = *p_variant._data._projection;
		} break;
		case STRING_NAME: {
			*reinterpret_cast<StringName *>(_data._mem) = *reinterpret_cast<const StringName *>(p_variant._data._mem);
		} break;
		case NODE_PATH: {
			*reinterpret_cast<NodePath *>(_data._mem) = *reinterpret_cast<const NodePath *>(p_variant._data._mem);
		} break;
		case OBJECT: {
			_get_obj().assign(p_variant._get_obj());
		} break;
		case CALLABLE: {
			*reinterpret_cast<Callable *>(_data._mem) = *reinterpret_cast<const Callable *>(p_variant._data._mem);
		} break;
		case SIGNAL: {
			*reinterpret_cast<Signal *>(_data._mem) = *reinterpret_cast<const Signal *>(p_variant._data._mem);
		} break;
		case DICTIONARY: {
			*reinterpret_cast<Dictionary *>(_data._mem) = *reinterpret_cast<const Dictionary *>(p_variant._data._mem);
		} break;
		case ARRAY: {
			*reinterpret_cast<Array *>(_data._mem) = *reinterpret_cast<const Array *>(p_variant._data._mem);
		} break;
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY: {
			variant_local::assign_packed(this, p_variant);
		} break;
		default: {
			_data = p_variant._data; // The plain types copy their bytes.
		}
	}
}

/* Queries */

bool Variant::is_null() const {
	return !(type == OBJECT && _get_obj().obj);
}

bool Variant::is_shared_type(Type p_type) {
	return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY || (p_type >= PACKED_BYTE_ARRAY && p_type <= PACKED_VECTOR4_ARRAY);
}

bool Variant::is_read_only() const {
	switch (type) {
		case ARRAY:
			return reinterpret_cast<const Array *>(_data._mem)->is_read_only();
		case DICTIONARY:
			return reinterpret_cast<const Dictionary *>(_data._mem)->is_read_only();
		default:
			return false;
	}
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT) {
		return nullptr;
	}
	return ObjectDB::get_instance(_get_obj().id);
}

Object *Variant::get_validated_object_with_check(bool &r_was_freed) const {
	if (type != OBJECT) {
		r_was_freed = false;
		return nullptr;
	}
	Object *instance = ObjectDB::get_instance(_get_obj().id);
	r_was_freed = !instance && _get_obj().id.is_valid();
	return instance;
}

/* Construction */

template <typename T>
void Variant::_init_inline(Type p_type, const T &p_value) {
	_zero_payload();
	memnew_placement(_data._mem, T(p_value));
	type = p_type;
}

Variant::Variant(const String &p_string) {
	_init_inline(STRING, p_string);
}

Variant::Variant(const char *p_string) {
	_init_inline(STRING, String(p_string));
}

Variant::Variant(const char32_t *p_string) {
	_init_inline(STRING, String(p_string));
}

Variant::Variant(const StringName &p_string) {
	_init_inline(STRING_NAME, p_string);
}

Variant::Variant(const NodePath &p_node_path) {
	_init_inline(NODE_PATH, p_node_path);
}

Variant::Variant(const Vector2 &p_vector2) {
	_init_inline(VECTOR2, p_vector2);
}

Variant::Variant(const Vector2i &p_vector2i) {
	_init_inline(VECTOR2I, p_vector2i);
}

Variant::Variant(const Rect2 &p_rect2) {
	_init_inline(RECT2, p_rect2);
}

Variant::Variant(const Rect2i &p_rect2i) {
	_init_inline(RECT2I, p_rect2i);
}

Variant::Variant(const Vector3 &p_vector3) {
	_init_inline(VECTOR3, p_vector3);
}

Variant::Variant(const Vector3i &p_vector3i) {
	_init_inline(VECTOR3I, p_vector3i);
}

Variant::Variant(const Vector4 &p_vector4) {
	_init_inline(VECTOR4, p_vector4);
}

Variant::Variant(const Vector4i &p_vector4i) {
	_init_inline(VECTOR4I, p_vector4i);
}

Variant::Variant(const Plane &p_plane) {
	_init_inline(PLANE, p_plane);
}

Variant::Variant(const Quaternion &p_quaternion) {
	_init_inline(QUATERNION, p_quaternion);
}

Variant::Variant(const Color &p_color) {
	_init_inline(COLOR, p_color);
}

Variant::Variant(const Transform2D &p_transform) {
	_zero_payload();
	_data._transform2d = memnew_placement(VariantPools::alloc_small(), Transform2D(p_transform));
	type = TRANSFORM2D;
}

Variant::Variant(const ::AABB &p_aabb) {
	_zero_payload();
	_data._aabb = memnew_placement(VariantPools::alloc_small(), ::AABB(p_aabb));
	type = AABB;
}

Variant::Variant(const Basis &p_basis) {
	_zero_payload();
	_data._basis = memnew_placement(VariantPools::alloc_medium(), Basis(p_basis));
	type = BASIS;
}

Variant::Variant(const Transform3D &p_transform) {
	_zero_payload();
	_data._transform3d = memnew_placement(VariantPools::alloc_medium(), Transform3D(p_transform));
	type = TRANSFORM3D;
}

Variant::Variant(const Projection &p_projection) {
	_zero_payload();
	_data._projection = memnew_placement(VariantPools::alloc_large(), Projection(p_projection));
	type = PROJECTION;
}

Variant::Variant(const ::RID &p_rid) {
	_init_inline(RID, p_rid);
}

Variant::Variant(const IPAddress &p_address) :
		Variant(String(p_address)) {}

Variant::Variant(const Object *p_object) {
	_zero_payload();
	memnew_placement(_data._mem, ObjectPayload);
	type = OBJECT;
	_get_obj().assign_pointer(p_object);
}

Variant::Variant(const Callable &p_callable) {
	_init_inline(CALLABLE, p_callable);
}

Variant::Variant(const Signal &p_signal) {
	_init_inline(SIGNAL, p_signal);
}

Variant::Variant(const Dictionary &p_dictionary) {
	_init_inline(DICTIONARY, p_dictionary);
}

Variant::Variant(const Array &p_array) {
	_init_inline(ARRAY, p_array);
}

Variant::Variant(std::initializer_list<Variant> p_init) {
	_init_inline(ARRAY, Array(p_init));
}

namespace variant_local {

// A new Array holding each element of p_from as a Variant.
template <typename T>
Array array_from_vector(const Vector<T> &p_from) {
	Array result;
	const int64_t size = p_from.size();
	result.resize(int(size));
	for (int64_t i = 0; i < size; i++) {
		result[int(i)] = Variant(p_from[i]);
	}
	return result;
}

} // namespace variant_local

Variant::Variant(const Vector<Variant> &p_array) {
	_init_inline(ARRAY, variant_local::array_from_vector(p_array));
}

Variant::Variant(const Vector<::RID> &p_array) {
	_init_inline(ARRAY, variant_local::array_from_vector(p_array));
}

Variant::Variant(const Vector<Plane> &p_array) {
	_init_inline(ARRAY, variant_local::array_from_vector(p_array));
}

Variant::Variant(const Vector<StringName> &p_array) {
	PackedStringArray strings;
	const int64_t size = p_array.size();
	strings.resize(size);
	for (int64_t i = 0; i < size; i++) {
		strings.set(i, p_array[i]);
	}
	_zero_payload();
	_data.packed_array = PackedArrayRef<String>::create(strings);
	type = PACKED_STRING_ARRAY;
}

Variant::Variant(const Vector<Face3> &p_face_array) {
	PackedVector3Array vertices;
	const int64_t face_count = p_face_array.size();
	if (face_count > 0) {
		vertices.resize(face_count * 3);
		Vector3 *w = vertices.ptrw();
		for (int64_t i = 0; i < face_count; i++) {
			for (int j = 0; j < 3; j++) {
				w[i * 3 + j] = p_face_array[i].vertex[j];
			}
		}
	}
	_zero_payload();
	_data.packed_array = PackedArrayRef<Vector3>::create(vertices);
	type = PACKED_VECTOR3_ARRAY;
}

#define QUARN_VARIANT_PACKED_CONSTRUCTOR(m_packed, m_element, m_type)    \
	Variant::Variant(const m_packed &p_array) {                          \
		_zero_payload();                                                 \
		_data.packed_array = PackedArrayRef<m_element>::create(p_array); \
		type = m_type;                                                   \
	}

QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedByteArray, uint8_t, PACKED_BYTE_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedInt32Array, int32_t, PACKED_INT32_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedInt64Array, int64_t, PACKED_INT64_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedFloat32Array, float, PACKED_FLOAT32_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedFloat64Array, double, PACKED_FLOAT64_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedStringArray, String, PACKED_STRING_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedVector2Array, Vector2, PACKED_VECTOR2_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedVector3Array, Vector3, PACKED_VECTOR3_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedColorArray, Color, PACKED_COLOR_ARRAY)
QUARN_VARIANT_PACKED_CONSTRUCTOR(PackedVector4Array, Vector4, PACKED_VECTOR4_ARRAY)

#undef QUARN_VARIANT_PACKED_CONSTRUCTOR

/* Registration */

void Variant::register_types() {
	// The value-type tables, in this order: the operator evaluators, the
	// built-in methods and constants, the named-member setters and getters,
	// the constructors, the destructors and the utility functions. Each
	// table is added with its own part of the engine.
	setup_operator_tables();
	register_variant_methods();
	register_value_accessors();
	register_constructors();
	register_destructors();
	register_utility_functions();
}

void Variant::unregister_types() {
	// Released in this order: the operator tables, the built-in method
	// tables, the setter and getter tables, the destructor tables and the
	// utility-function table. The constructor tables have no release.
	clear_operator_tables();
	unregister_variant_methods();
	unregister_value_accessors();
	unregister_destructors();
	unregister_utility_functions();
}
