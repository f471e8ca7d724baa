// Variant: hashing, equality, ordering and the zero and one tests.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_payload_access.h"

#include <cmath>

namespace variant_compare_local {

typedef VariantPayloadAccess VPA;

// Hashing the components of a value from the seed: floats through the float
// step (so both zeros and every NaN hash alike), integers through the 32-bit
// step, then the finaliser.
struct ComponentHash {
	uint32_t h = HASH_MURMUR3_SEED;

	QUARN_FORCE_INLINE void add(real_t p_value) { h = hash_murmur3_one_float(float(p_value), h); }
	QUARN_FORCE_INLINE void add(int32_t p_value) { h = hash_murmur3_one_32(uint32_t(p_value), h); }
	QUARN_FORCE_INLINE void add(const Vector2 &p_v) {
		add(p_v.x);
		add(p_v.y);
	}
	QUARN_FORCE_INLINE void add(const Vector3 &p_v) {
		add(p_v.x);
		add(p_v.y);
		add(p_v.z);
	}
	QUARN_FORCE_INLINE void add(const Vector4 &p_v) {
		add(p_v.x);
		add(p_v.y);
		add(p_v.z);
		add(p_v.w);
	}
	QUARN_FORCE_INLINE void add(const Color &p_c) {
		add(real_t(p_c.r));
		add(real_t(p_c.g));
		add(real_t(p_c.b));
		add(real_t(p_c.a));
	}
	QUARN_FORCE_INLINE uint32_t get() const { return hash_fmix32(h); }
};

template <typename T>
uint32_t hash_components_array(const Vector<T> &p_array) {
	ComponentHash hash;
	if (p_array.is_empty()) {
		return hash.h; // The seed itself.
	}
	for (const T &element : p_array) {
		hash.add(element);
	}
	return hash.get();
}

template <typename T>
uint32_t hash_raw_array(const Vector<T> &p_array) {
	if (p_array.is_empty()) {
		return hash_murmur3_one_64(0, HASH_MURMUR3_SEED);
	}
	return hash_murmur3_buffer(p_array.ptr(), size_t(p_array.size()) * sizeof(T), HASH_MURMUR3_SEED);
}

QUARN_FORCE_INLINE bool same_float(double p_a, double p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

template <typename T>
bool same_arrays(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < p_a.size(); i++) {
		if (!a[i].is_same(b[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
bool same_float_arrays(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < p_a.size(); i++) {
		if (!same_float(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

// The truth of an operator's result on two values; false for an
// unsupported pair.
bool evaluates_true(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	bool valid = false;
	Variant result;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	return valid && result.booleanize();
}

// The text of a STRING or STRING_NAME value.
String string_like_text(const Variant &p_v) {
	if (p_v.get_type() == Variant::STRING) {
		return *VPA::get_string(&p_v);
	}
	return String(*VPA::get_string_name(&p_v));
}

} // namespace variant_compare_local

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	using namespace variant_compare_local;
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_uint64(uint64_t(_data._int));
		case FLOAT:
			return hash_murmur3_one_double(_data._float);
		case STRING:
			return VPA::get_string(this)->hash();
		case VECTOR2: {
			ComponentHash h;
			h.add(*VPA::get_vector2(this));
			return h.get();
		}
		case VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(this);
			ComponentHash h;
			h.add(v.x);
			h.add(v.y);
			return h.get();
		}
		case RECT2: {
			const Rect2 &r = *VPA::get_rect2(this);
			ComponentHash h;
			h.add(r.position);
			h.add(r.size);
			return h.get();
		}
		case RECT2I: {
			const Rect2i &r = *VPA::get_rect2i(this);
			ComponentHash h;
			h.add(r.position.x);
			h.add(r.position.y);
			h.add(r.size.x);
			h.add(r.size.y);
			return h.get();
		}
		case VECTOR3: {
			ComponentHash h;
			h.add(*VPA::get_vector3(this));
			return h.get();
		}
		case VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(this);
			ComponentHash h;
			h.add(v.x);
			h.add(v.y);
			h.add(v.z);
			return h.get();
		}
		case TRANSFORM2D: {
			const Transform2D &t = *VPA::get_transform2d(this);
			ComponentHash h;
			for (int i = 0; i < 3; i++) {
				h.add(t.columns[i]);
			}
			return h.get();
		}
		case VECTOR4: {
			ComponentHash h;
			h.add(*VPA::get_vector4(this));
			return h.get();
		}
		case VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(this);
			ComponentHash h;
			h.add(v.x);
			h.add(v.y);
			h.add(v.z);
			h.add(v.w);
			return h.get();
		}
		case PLANE: {
			const Plane &p = *VPA::get_plane(this);
			ComponentHash h;
			h.add(p.normal);
			h.add(p.d);
			return h.get();
		}
		case QUATERNION: {
			const Quaternion &q = *VPA::get_quaternion(this);
			ComponentHash h;
			h.add(q.x);
			h.add(q.y);
			h.add(q.z);
			h.add(q.w);
			return h.get();
		}
		case AABB: {
			const ::AABB &b = *VPA::get_aabb(this);
			ComponentHash h;
			h.add(b.position);
			h.add(b.size);
			return h.get();
		}
		case BASIS: {
			const Basis &b = *VPA::get_basis(this);
			ComponentHash h;
			for (int i = 0; i < 3; i++) {
				h.add(b.rows[i]);
			}
			return h.get();
		}
		case TRANSFORM3D: {
			const Transform3D &t = *VPA::get_transform3d(this);
			ComponentHash h;
			for (int i = 0; i < 3; i++) {
				h.add(t.basis.rows[i]);
			}
			h.add(t.origin);
			return h.get();
		}
		case PROJECTION: {
			const Projection &p = *VPA::get_projection(this);
			ComponentHash h;
			for (int i = 0; i < 4; i++) {
				h.add(p.columns[i]);
			}
			return h.get();
		}
		case COLOR: {
			ComponentHash h;
			h.add(*VPA::get_color(this));
			return h.get();
		}
		case STRING_NAME:
			return VPA::get_string_name(this)->hash();
		case NODE_PATH: {
			const NodePath &path = *VPA::get_node_path(this);
			return path.is_empty() ? 0 : path.hash();
		}
		case RID:
			return hash_uint64(VPA::get_rid(this)->get_id());
		case OBJECT:
			return hash_uint64(uint64_t(uintptr_t(_get_obj().obj)));
		case CALLABLE:
			return VPA::get_callable(this)->hash();
		case SIGNAL: {
			const Signal &s = *VPA::get_signal(this);
			return hash_murmur3_one_64(uint64_t(s.get_object_id()), s.get_name().hash());
		}
		case DICTIONARY:
			return VPA::get_dictionary(this)->recursive_hash(p_recursion_count);
		case ARRAY:
			return VPA::get_array(this)->recursive_hash(p_recursion_count);
		case PACKED_BYTE_ARRAY:
			return hash_raw_array(*VPA::get_byte_array(this));
		case PACKED_INT32_ARRAY:
			return hash_raw_array(*VPA::get_int32_array(this));
		case PACKED_INT64_ARRAY:
			return hash_raw_array(*VPA::get_int64_array(this));
		case PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array &a = *VPA::get_float32_array(this);
			if (a.is_empty()) {
				return hash_murmur3_one_float(0.0f);
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (float f : a) {
				h = hash_murmur3_one_float(f, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array &a = *VPA::get_float64_array(this);
			if (a.is_empty()) {
				return hash_murmur3_one_double(0.0);
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (double f : a) {
				h = hash_murmur3_one_double(f, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_STRING_ARRAY: {
			const PackedStringArray &a = *VPA::get_string_array(this);
			uint32_t h = HASH_MURMUR3_SEED;
			if (a.is_empty()) {
				return h;
			}
			for (const String &s : a) {
				h = hash_murmur3_one_32(s.hash(), h);
			}
			return hash_fmix32(h);
		}
		case PACKED_VECTOR2_ARRAY:
			return hash_components_array(*VPA::get_vector2_array(this));
		case PACKED_VECTOR3_ARRAY:
			return hash_components_array(*VPA::get_vector3_array(this));
		case PACKED_COLOR_ARRAY:
			return hash_components_array(*VPA::get_color_array(this));
		case PACKED_VECTOR4_ARRAY:
			return hash_components_array(*VPA::get_vector4_array(this));
		default:
			return 0;
	}
}

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	using namespace variant_compare_local;
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case INT:
			return _data._int == p_variant._data._int;
		case FLOAT:
			if (p_semantic_comparison) {
				return same_float(_data._float, p_variant._data._float);
			}
			return _data._float == p_variant._data._float;
		case STRING:
			return *VPA::get_string(this) == *VPA::get_string(&p_variant);
		case STRING_NAME:
			return *VPA::get_string_name(this) == *VPA::get_string_name(&p_variant);
		case VECTOR2:
			return VPA::get_vector2(this)->is_same(*VPA::get_vector2(&p_variant));
		case RECT2:
			return VPA::get_rect2(this)->is_same(*VPA::get_rect2(&p_variant));
		case TRANSFORM2D:
			return VPA::get_transform2d(this)->is_same(*VPA::get_transform2d(&p_variant));
		case VECTOR3:
			return VPA::get_vector3(this)->is_same(*VPA::get_vector3(&p_variant));
		case VECTOR4:
			return VPA::get_vector4(this)->is_same(*VPA::get_vector4(&p_variant));
		case PLANE:
			return VPA::get_plane(this)->is_same(*VPA::get_plane(&p_variant));
		case QUATERNION:
			return VPA::get_quaternion(this)->is_same(*VPA::get_quaternion(&p_variant));
		case AABB:
			return VPA::get_aabb(this)->is_same(*VPA::get_aabb(&p_variant));
		case BASIS:
			return VPA::get_basis(this)->is_same(*VPA::get_basis(&p_variant));
		case TRANSFORM3D:
			return VPA::get_transform3d(this)->is_same(*VPA::get_transform3d(&p_variant));
		case PROJECTION:
			return VPA::get_projection(this)->is_same(*VPA::get_projection(&p_variant));
		case COLOR:
			return VPA::get_color(this)->is_same(*VPA::get_color(&p_variant));
		case VECTOR2I:
			return *VPA::get_vector2i(this) == *VPA::get_vector2i(&p_variant);
		case RECT2I:
			return *VPA::get_rect2i(this) == *VPA::get_rect2i(&p_variant);
		case VECTOR3I:
			return *VPA::get_vector3i(this) == *VPA::get_vector3i(&p_variant);
		case VECTOR4I:
			return *VPA::get_vector4i(this) == *VPA::get_vector4i(&p_variant);
		case ARRAY:
			return VPA::get_array(this)->recursive_equal(*VPA::get_array(&p_variant), p_recursion_count + 1);
		case DICTIONARY:
			return VPA::get_dictionary(this)->recursive_equal(*VPA::get_dictionary(&p_variant), p_recursion_count + 1);
		case PACKED_FLOAT32_ARRAY:
			return same_float_arrays(*VPA::get_float32_array(this), *VPA::get_float32_array(&p_variant));
		case PACKED_FLOAT64_ARRAY:
			return same_float_arrays(*VPA::get_float64_array(this), *VPA::get_float64_array(&p_variant));
		case PACKED_VECTOR2_ARRAY:
			return same_arrays(*VPA::get_vector2_array(this), *VPA::get_vector2_array(&p_variant));
		case PACKED_VECTOR3_ARRAY:
			return same_arrays(*VPA::get_vector3_array(this), *VPA::get_vector3_array(&p_variant));
		case PACKED_COLOR_ARRAY:
			return same_arrays(*VPA::get_color_array(this), *VPA::get_color_array(&p_variant));
		case PACKED_VECTOR4_ARRAY:
			return same_arrays(*VPA::get_vector4_array(this), *VPA::get_vector4_array(&p_variant));
		default:
			// NIL, BOOL, NODE_PATH, RID, OBJECT, CALLABLE, SIGNAL and the
			// byte, integer and string arrays: the == operator.
			return evaluates_true(OP_EQUAL, *this, p_variant);
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant);
}

bool Variant::operator!=(const Variant &p_variant) const {
	return !hash_compare(p_variant);
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return VariantPayloadAccess::get_dictionary(this)->identity() == VariantPayloadAccess::get_dictionary(&p_variant)->identity();
		case ARRAY:
			return VariantPayloadAccess::get_array(this)->identity() == VariantPayloadAccess::get_array(&p_variant)->identity();
		default:
			if (type >= PACKED_BYTE_ARRAY && type <= PACKED_VECTOR4_ARRAY) {
				return _data.packed_array == p_variant._data.packed_array;
			}
			return hash_compare(p_variant);
	}
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	return variant_compare_local::evaluates_true(OP_LESS, *this, p_variant);
}

bool Variant::string_like_equal(const Variant &p_a, const Variant &p_b) {
	if (p_a.hash_compare(p_b)) {
		return true;
	}
	if (p_a.type == STRING && p_b.type == STRING_NAME) {
		return *VariantPayloadAccess::get_string_name(&p_b) == *VariantPayloadAccess::get_string(&p_a);
	}
	if (p_a.type == STRING_NAME && p_b.type == STRING) {
		return *VariantPayloadAccess::get_string_name(&p_a) == *VariantPayloadAccess::get_string(&p_b);
	}
	return false;
}

bool Variant::string_like_less(const Variant &p_a, const Variant &p_b) {
	const bool a_text = p_a.type == STRING || p_a.type == STRING_NAME;
	const bool b_text = p_b.type == STRING || p_b.type == STRING_NAME;
	if (a_text && b_text) {
		const String a = variant_compare_local::string_like_text(p_a);
		const String b = variant_compare_local::string_like_text(p_b);
		return compare_char32_strings(a.get_data(), b.get_data()) < 0;
	}
	return p_a < p_b;
}

bool Variant::is_zero() const {
	using namespace variant_compare_local;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0.0;
		case STRING:
			return VPA::get_string(this)->is_empty();
		case VECTOR2:
			return *VPA::get_vector2(this) == Vector2();
		case VECTOR2I:
			return *VPA::get_vector2i(this) == Vector2i();
		case RECT2:
			return *VPA::get_rect2(this) == Rect2();
		case RECT2I:
			return *VPA::get_rect2i(this) == Rect2i();
		case VECTOR3:
			return *VPA::get_vector3(this) == Vector3();
		case VECTOR3I:
			return *VPA::get_vector3i(this) == Vector3i();
		case TRANSFORM2D:
			return *VPA::get_transform2d(this) == Transform2D();
		case VECTOR4:
			return *VPA::get_vector4(this) == Vector4();
		case VECTOR4I:
			return *VPA::get_vector4i(this) == Vector4i();
		case PLANE:
			return *VPA::get_plane(this) == Plane();
		case QUATERNION:
			return *VPA::get_quaternion(this) == Quaternion();
		case AABB:
			return *VPA::get_aabb(this) == ::AABB();
		case BASIS:
			return *VPA::get_basis(this) == Basis();
		case TRANSFORM3D:
			return *VPA::get_transform3d(this) == Transform3D();
		case PROJECTION:
			return *VPA::get_projection(this) == Projection();
		case COLOR:
			return *VPA::get_color(this) == Color();
		case STRING_NAME:
			return VPA::get_string_name(this)->is_empty();
		case NODE_PATH:
			return VPA::get_node_path(this)->is_empty();
		case RID:
			return !VPA::get_rid(this)->is_valid();
		case OBJECT:
			return get_validated_object() == nullptr;
		case CALLABLE:
			return VPA::get_callable(this)->is_null();
		case SIGNAL:
			return VPA::get_signal(this)->is_null();
		case DICTIONARY:
			return VPA::get_dictionary(this)->is_empty();
		case ARRAY:
			return VPA::get_array(this)->is_empty();
		case PACKED_BYTE_ARRAY:
			return VPA::get_byte_array(this)->is_empty();
		case PACKED_INT32_ARRAY:
			return VPA::get_int32_array(this)->is_empty();
		case PACKED_INT64_ARRAY:
			return VPA::get_int64_array(this)->is_empty();
		case PACKED_FLOAT32_ARRAY:
			return VPA::get_float32_array(this)->is_empty();
		case PACKED_FLOAT64_ARRAY:
			return VPA::get_float64_array(this)->is_empty();
		case PACKED_STRING_ARRAY:
			return VPA::get_string_array(this)->is_empty();
		case PACKED_VECTOR2_ARRAY:
			return VPA::get_vector2_array(this)->is_empty();
		case PACKED_VECTOR3_ARRAY:
			return VPA::get_vector3_array(this)->is_empty();
		case PACKED_COLOR_ARRAY:
			return VPA::get_color_array(this)->is_empty();
		case PACKED_VECTOR4_ARRAY:
			return VPA::get_vector4_array(this)->is_empty();
		default:
			return false;
	}
}

bool Variant::is_one() const {
	using namespace variant_compare_local;
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return _data._bool;
		case INT:
			return _data._int == 1;
		case FLOAT:
			return _data._float == 1.0;
		case VECTOR2:
			return *VPA::get_vector2(this) == Vector2(1, 1);
		case VECTOR2I:
			return *VPA::get_vector2i(this) == Vector2i(1, 1);
		case RECT2:
			return *VPA::get_rect2(this) == Rect2(1, 1, 1, 1);
		case RECT2I:
			return *VPA::get_rect2i(this) == Rect2i(1, 1, 1, 1);
		case VECTOR3:
			return *VPA::get_vector3(this) == Vector3(1, 1, 1);
		case VECTOR3I:
			return *VPA::get_vector3i(this) == Vector3i(1, 1, 1);
		case VECTOR4:
			return *VPA::get_vector4(this) == Vector4(1, 1, 1, 1);
		case VECTOR4I:
			return *VPA::get_vector4i(this) == Vector4i(1, 1, 1, 1);
		case PLANE:
			return *VPA::get_plane(this) == Plane(1, 1, 1, 1);
		case COLOR:
			return *VPA::get_color(this) == Color(1, 1, 1, 1);
		default:
			return !is_zero();
	}
}

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
			memset(_data._mem, 0, 8);
			break;
		case VECTOR3:
		case VECTOR3I:
			memset(_data._mem, 0, 12);
			break;
		case RECT2:
		case RECT2I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
			memset(_data._mem, 0, 16);
			break;
		case QUATERNION:
			*VariantPayloadAccess::get_quaternion(this) = Quaternion();
			break;
		case COLOR:
			*VariantPayloadAccess::get_color(this) = Color(0, 0, 0, 1);
			break;
		default: {
			// A new default value of the same type: the empty string, name or
			// path, the identity transforms, new empty containers.
			const Type previous_type = type;
			clear();
			switch (previous_type) {
				case STRING:
					VariantPayloadAccess::init_string(this);
					break;
				case TRANSFORM2D:
					VariantPayloadAccess::init_transform2d(this);
					break;
				case AABB:
					VariantPayloadAccess::init_aabb(this);
					break;
				case BASIS:
					VariantPayloadAccess::init_basis(this);
					break;
				case TRANSFORM3D:
					VariantPayloadAccess::init_transform3d(this);
					break;
				case PROJECTION:
					VariantPayloadAccess::init_projection(this);
					break;
				case STRING_NAME:
					VariantPayloadAccess::init_string_name(this);
					break;
				case NODE_PATH:
					VariantPayloadAccess::init_node_path(this);
					break;
				case RID:
					*this = ::RID();
					break;
				case OBJECT:
					VariantPayloadAccess::init_object(this);
					break;
				case CALLABLE:
					VariantPayloadAccess::init_callable(this);
					break;
				case SIGNAL:
					VariantPayloadAccess::init_signal(this);
					break;
				case DICTIONARY:
					VariantPayloadAccess::init_dictionary(this);
					break;
				case ARRAY:
					VariantPayloadAccess::init_array(this);
					break;
				case PACKED_BYTE_ARRAY:
					VariantPayloadAccess::init_packed<uint8_t>(this, previous_type);
					break;
				case PACKED_INT32_ARRAY:
					VariantPayloadAccess::init_packed<int32_t>(this, previous_type);
					break;
				case PACKED_INT64_ARRAY:
					VariantPayloadAccess::init_packed<int64_t>(this, previous_type);
					break;
				case PACKED_FLOAT32_ARRAY:
					VariantPayloadAccess::init_packed<float>(this, previous_type);
					break;
				case PACKED_FLOAT64_ARRAY:
					VariantPayloadAccess::init_packed<double>(this, previous_type);
					break;
				case PACKED_STRING_ARRAY:
					VariantPayloadAccess::init_packed<String>(this, previous_type);
					break;
				case PACKED_VECTOR2_ARRAY:
					VariantPayloadAccess::init_packed<Vector2>(this, previous_type);
					break;
				case PACKED_VECTOR3_ARRAY:
					VariantPayloadAccess::init_packed<Vector3>(this, previous_type);
					break;
				case PACKED_COLOR_ARRAY:
					VariantPayloadAccess::init_packed<Color>(this, previous_type);
					break;
				case PACKED_VECTOR4_ARRAY:
					VariantPayloadAccess::init_packed<Vector4>(this, previous_type);
					break;
				default:
					break;
			}
		}
	}
}
