#include "core/io/marshalls.h"

#include "core/io/resource_loader.h"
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
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_payload_access.h"
#include "core/variant/vformat.h"

#include <climits>

// Header bits above the type code.
#define HEADER_TYPE_MASK 0xFF
// INT, FLOAT and the real-valued math types: 64-bit payload.
#define HEADER_DATA_FLAG_64 (1 << 16)
// OBJECT: the object travels as its id.
#define HEADER_DATA_FLAG_OBJECT_AS_ID (1 << 16)
// ARRAY: element type kind; DICTIONARY: key type kind.
#define HEADER_DATA_FIELD_TYPED_ARRAY_MASK (0b11 << 16)
#define HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT 16
// DICTIONARY: value type kind.
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK (0b11 << 18)
#define HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT 18

// Fails when p_a + p_b would leave the signed 32-bit range.
#define MARSHALLS_FAIL_ADD_OF(m_a, m_b, m_err) \
	ERR_FAIL_COND_V(((int32_t)(m_b)) < 0 || ((int32_t)(m_a)) < 0 || ((int32_t)(m_a)) > 0x7fffffff - ((int32_t)(m_b)), m_err)
// Fails when p_a * p_b would leave the signed 32-bit range.
#define MARSHALLS_FAIL_MUL_OF(m_a, m_b, m_err) \
	ERR_FAIL_COND_V(((int32_t)(m_a)) < 0 || ((int32_t)(m_b)) <= 0 || ((int32_t)(m_a)) > 0x7fffffff / ((int32_t)(m_b)), m_err)

namespace marshalls_local {

// Packed arrays of these lie in memory exactly as the format stores them.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Color) == 16, "Packed elements are plain 32-bit floats.");

// The reports of every step name the entry point they belong to, so the
// steps are overloads of it, told apart by these tags.
struct NestedValue {};
struct FixedPayload {};
struct PackedPayload {};
struct NodePathPayload {};
struct ObjectPayload {};
struct SignalPayload {};
struct ArrayPayload {};
struct DictionaryPayload {};

enum ContainerTypeKind : uint32_t {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

/* Encoding */

// Every field goes through one of these: it is written when WRITE (there is
// a buffer), and the running length grows either way. Measuring and writing
// are separate instances, so neither tests for the buffer at every field.
template <bool WRITE>
struct Writer {
	static constexpr bool writes = WRITE;
	uint8_t *buf;
	int64_t len = 0;

	void u32(uint32_t p_value) {
		if constexpr (WRITE) {
			write_u32_le(buf, p_value);
			buf += 4;
		}
		len += 4;
	}
	void u64(uint64_t p_value) {
		if constexpr (WRITE) {
			write_u64_le(buf, p_value);
			buf += 8;
		}
		len += 8;
	}
	void f32(float p_value) {
		if constexpr (WRITE) {
			write_f32_le(buf, p_value);
			buf += 4;
		}
		len += 4;
	}
	void f64(double p_value) {
		if constexpr (WRITE) {
			write_f64_le(buf, p_value);
			buf += 8;
		}
		len += 8;
	}
	void bytes(const uint8_t *p_bytes, int64_t p_count) {
		if constexpr (WRITE) {
			if (p_count > 0) {
				memcpy(buf, p_bytes, size_t(p_count));
			}
			buf += p_count;
		}
		len += p_count;
	}
	// Zero bytes up to the next multiple of 4 of the running length.
	void pad() {
		while (len % 4) {
			if constexpr (WRITE) {
				*(buf++) = 0;
			}
			len++;
		}
	}
	// Elements of 4 or 8 bytes each, stored little-endian.
	template <typename T>
	void elements(const T *p_values, int64_t p_count) {
		static_assert(sizeof(T) % 4 == 0, "Whole 32-bit words only.");
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
		bytes(reinterpret_cast<const uint8_t *>(p_values), p_count * int64_t(sizeof(T)));
#else
		const uint8_t *src = reinterpret_cast<const uint8_t *>(p_values);
		for (int64_t i = 0; i < p_count * int64_t(sizeof(T) / 4); i++) {
			uint32_t word;
			memcpy(&word, src + i * 4, 4);
			u32(word);
		}
#endif
	}
	void reals(const real_t *p_values, int p_count) {
		for (int i = 0; i < p_count; i++) {
			f32(p_values[i]);
		}
	}
};

// u32 byte length, the UTF-8 bytes, zero bytes to a multiple of 4.
template <typename W>
void _encode_string_field(const String &p_string, W &w) {
	// ASCII text is its own UTF-8: no conversion buffer needed.
	const char32_t *text = p_string.get_data();
	const int length = p_string.length();
	if constexpr (!W::writes) {
		// Measuring: only whether the text is ASCII matters.
		char32_t any = 0;
		int i = 0;
		for (; i + 4 <= length; i += 4) {
			any |= text[i] | text[i + 1] | text[i + 2] | text[i + 3];
		}
		for (; i < length; i++) {
			any |= text[i];
		}
		if (any < 0x80) {
			w.len += 4 + length;
			w.pad();
			return;
		}
	} else {
		// Copies while checking, four characters a step; the local pointer
		// keeps the byte stores from making the compiler reload the
		// writer's position.
		uint8_t *out = w.buf + 4;
		int ascii = 0;
		for (; ascii + 4 <= length; ascii += 4) {
			const char32_t a = text[ascii];
			const char32_t b = text[ascii + 1];
			const char32_t c = text[ascii + 2];
			const char32_t d = text[ascii + 3];
			if ((a | b | c | d) >= 0x80) {
				break;
			}
			out[ascii] = uint8_t(a);
			out[ascii + 1] = uint8_t(b);
			out[ascii + 2] = uint8_t(c);
			out[ascii + 3] = uint8_t(d);
		}
		while (ascii < length && text[ascii] < 0x80) {
			out[ascii] = uint8_t(text[ascii]);
			ascii++;
		}
		if (ascii == length) {
			w.u32(uint32_t(length));
			w.buf += length;
			w.len += length;
			w.pad();
			return;
		}
	}
	const CharString utf8 = p_string.utf8();
	w.u32(uint32_t(utf8.length()));
	w.bytes(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
	w.pad();
}

// The payload block of a value stored outside it, fetched early: walking a
// tree of many small blocks waits on memory more than it computes.
QUARN_FORCE_INLINE void _prefetch_payload(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING) {
		const char32_t *text = VariantPayloadAccess::get_string(&p_value)->ptr();
		__builtin_prefetch(reinterpret_cast<const char *>(text) - 16);
	}
}

template <typename W>
Error encode_variant(const Variant &p_variant, W &w, bool p_full_objects, int p_depth);

// A nested value at the writer's position; its length is added to the
// writer's.
template <typename W>
Error encode_variant(NestedValue, const Variant &p_variant, W &w, bool p_full_objects, int p_depth) {
	const int64_t start = w.len;
	Error err = encode_variant(p_variant, w, p_full_objects, p_depth);
	ERR_FAIL_COND_V(err, err);
	const int64_t len = w.len - start;
	ERR_FAIL_COND_V(len % 4, ERR_BUG);
	return OK;
}

template <typename W>
void encode_node_path(const NodePath &p_path, W &w) {
	const int names = p_path.get_name_count();
	const int subnames = p_path.get_subname_count();
	w.u32(uint32_t(names) | 0x80000000);
	w.u32(uint32_t(subnames));
	w.u32(p_path.is_absolute() ? 1 : 0);
	for (int i = 0; i < names + subnames; i++) {
		const String text = i < names ? String(p_path.get_name(i)) : String(p_path.get_subname(i - names));
		_encode_string_field(text, w);
	}
}

template <typename W>
void encode_packed_strings(const PackedStringArray &p_array, W &w) {
	w.u32(uint32_t(p_array.size()));
	for (const String &s : p_array) {
		const CharString utf8 = s.utf8();
		w.u32(uint32_t(utf8.length() + 1));
		w.bytes(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length() + 1);
		w.pad();
	}
}

// The payload of the packed arrays: a count, then the elements, which lie
// in memory exactly as the format stores them.
template <typename T, typename W>
void encode_packed_elements(const Vector<T> &p_array, W &w) {
	w.u32(uint32_t(p_array.size()));
	w.elements(p_array.ptr(), p_array.size());
}

template <typename W>
void encode_packed(const Variant &p_variant, W &w) {
	typedef VariantPayloadAccess VPA;
	switch (p_variant.get_type()) {
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray &data = *VPA::get_byte_array(&p_variant);
			w.u32(uint32_t(data.size()));
			w.bytes(data.ptr(), data.size());
			w.pad();
		} break;
		case Variant::PACKED_INT32_ARRAY:
			encode_packed_elements(*VPA::get_int32_array(&p_variant), w);
			break;
		case Variant::PACKED_INT64_ARRAY:
			encode_packed_elements(*VPA::get_int64_array(&p_variant), w);
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			encode_packed_elements(*VPA::get_float32_array(&p_variant), w);
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			encode_packed_elements(*VPA::get_float64_array(&p_variant), w);
			break;
		case Variant::PACKED_STRING_ARRAY:
			encode_packed_strings(*VPA::get_string_array(&p_variant), w);
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			encode_packed_elements(*VPA::get_vector2_array(&p_variant), w);
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			encode_packed_elements(*VPA::get_vector3_array(&p_variant), w);
			break;
		case Variant::PACKED_COLOR_ARRAY:
			encode_packed_elements(*VPA::get_color_array(&p_variant), w);
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			encode_packed_elements(*VPA::get_vector4_array(&p_variant), w);
			break;
		default:
			break;
	}
}

// The payload of the fixed-size types.
template <typename W>
void encode_fixed(const Variant &p_variant, uint32_t p_header, W &w) {
	typedef VariantPayloadAccess VPA;
	switch (p_variant.get_type()) {
		case Variant::BOOL:
			w.u32(*VPA::get_bool(&p_variant) ? 1 : 0);
			break;
		case Variant::INT:
			if (p_header & HEADER_DATA_FLAG_64) {
				w.u64(uint64_t(*VPA::get_int(&p_variant)));
			} else {
				w.u32(uint32_t(int32_t(*VPA::get_int(&p_variant))));
			}
			break;
		case Variant::FLOAT:
			if (p_header & HEADER_DATA_FLAG_64) {
				w.f64(*VPA::get_float(&p_variant));
			} else {
				w.f32(float(*VPA::get_float(&p_variant)));
			}
			break;
		case Variant::VECTOR2: {
			const Vector2 &v = *VPA::get_vector2(&p_variant);
			const real_t values[] = { v.x, v.y };
			w.reals(values, 2);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i &v = *VPA::get_vector2i(&p_variant);
			w.u32(uint32_t(v.x));
			w.u32(uint32_t(v.y));
		} break;
		case Variant::RECT2: {
			const Rect2 &r = *VPA::get_rect2(&p_variant);
			const real_t values[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			w.reals(values, 4);
		} break;
		case Variant::RECT2I: {
			const Rect2i &r = *VPA::get_rect2i(&p_variant);
			w.u32(uint32_t(r.position.x));
			w.u32(uint32_t(r.position.y));
			w.u32(uint32_t(r.size.x));
			w.u32(uint32_t(r.size.y));
		} break;
		case Variant::VECTOR3: {
			const Vector3 &v = *VPA::get_vector3(&p_variant);
			const real_t values[] = { v.x, v.y, v.z };
			w.reals(values, 3);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i &v = *VPA::get_vector3i(&p_variant);
			w.u32(uint32_t(v.x));
			w.u32(uint32_t(v.y));
			w.u32(uint32_t(v.z));
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D &m = *VPA::get_transform2d(&p_variant);
			const real_t values[] = { m.columns[0].x, m.columns[0].y, m.columns[1].x, m.columns[1].y, m.columns[2].x, m.columns[2].y };
			w.reals(values, 6);
		} break;
		case Variant::VECTOR4: {
			const Vector4 &v = *VPA::get_vector4(&p_variant);
			const real_t values[] = { v.x, v.y, v.z, v.w };
			w.reals(values, 4);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i &v = *VPA::get_vector4i(&p_variant);
			w.u32(uint32_t(v.x));
			w.u32(uint32_t(v.y));
			w.u32(uint32_t(v.z));
			w.u32(uint32_t(v.w));
		} break;
		case Variant::PLANE: {
			const Plane &p = *VPA::get_plane(&p_variant);
			const real_t values[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			w.reals(values, 4);
		} break;
		case Variant::QUATERNION: {
			const Quaternion &q = *VPA::get_quaternion(&p_variant);
			const real_t values[] = { q.x, q.y, q.z, q.w };
			w.reals(values, 4);
		} break;
		case Variant::AABB: {
			const AABB &b = *VPA::get_aabb(&p_variant);
			const real_t values[] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			w.reals(values, 6);
		} break;
		case Variant::BASIS: {
			const Basis &b = *VPA::get_basis(&p_variant);
			for (int i = 0; i < 3; i++) {
				w.reals(&b.rows[i].x, 1);
				w.reals(&b.rows[i].y, 1);
				w.reals(&b.rows[i].z, 1);
			}
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D &t = *VPA::get_transform3d(&p_variant);
			for (int i = 0; i < 3; i++) {
				const real_t values[] = { t.basis.rows[i].x, t.basis.rows[i].y, t.basis.rows[i].z };
				w.reals(values, 3);
			}
			const real_t origin[] = { t.origin.x, t.origin.y, t.origin.z };
			w.reals(origin, 3);
		} break;
		case Variant::PROJECTION: {
			const Projection &p = *VPA::get_projection(&p_variant);
			for (int i = 0; i < 4; i++) {
				const real_t values[] = { p.columns[i].x, p.columns[i].y, p.columns[i].z, p.columns[i].w };
				w.reals(values, 4);
			}
		} break;
		case Variant::COLOR: {
			const Color &c = *VPA::get_color(&p_variant);
			w.f32(c.r);
			w.f32(c.g);
			w.f32(c.b);
			w.f32(c.a);
		} break;
		case Variant::RID:
			w.u64(VPA::get_rid(&p_variant)->get_id());
			break;
		default:
			break;
	}
}

// The kind of a container's slot: untyped, a built-in type, a class, or a
// script (which travels by path only with full objects).
uint32_t container_type_kind(const ContainerElementType &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return p_type.class_name.is_empty() ? CONTAINER_TYPE_KIND_BUILTIN : CONTAINER_TYPE_KIND_CLASS_NAME;
}

// Without full objects a class or script travels as the stand-in that its
// objects decode to.
template <typename W>
Error _encode_container_type(const ContainerElementType &p_type, W &w, bool p_full_objects) {
	switch (container_type_kind(p_type, p_full_objects)) {
		case CONTAINER_TYPE_KIND_NONE:
			break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			const String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string_field(path, w);
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME:
			_encode_string_field(p_full_objects ? String(p_type.class_name) : String("EncodedObjectAsID"), w);
			break;
		default:
			w.u32(uint32_t(p_type.type));
			break;
	}
	return OK;
}

template <typename W>
Error encode_array(const Array &p_array, W &w, bool p_full_objects, int p_depth) {
	if (p_array.is_typed()) {
		Error err = _encode_container_type(p_array.get_element_type(), w, p_full_objects);
		if (err) {
			return err;
		}
	}
	w.u32(uint32_t(p_array.size()));
	for (const Variant &element : p_array) {
		Error err = encode_variant(NestedValue(), element, w, p_full_objects, p_depth + 1);
		if (err) {
			return err;
		}
	}
	return OK;
}

template <typename W>
Error encode_dictionary(const Dictionary &p_dictionary, W &w, bool p_full_objects, int p_depth) {
	if (p_dictionary.is_typed()) {
		Error err = _encode_container_type(p_dictionary.get_key_type(), w, p_full_objects);
		if (err) {
			return err;
		}
		err = _encode_container_type(p_dictionary.get_value_type(), w, p_full_objects);
		if (err) {
			return err;
		}
	}
	w.u32(uint32_t(p_dictionary.size()));
	const Dictionary::VariantMap::ConstIterator end = p_dictionary.end();
	for (Dictionary::VariantMap::ConstIterator it = p_dictionary.begin(); it != end; ++it) {
		const KeyValue<Variant, Variant> &entry = *it;
		Dictionary::VariantMap::ConstIterator next = it;
		if (++next != end) {
			_prefetch_payload(next->key);
			_prefetch_payload(next->value);
		}
		Error err = encode_variant(NestedValue(), entry.key, w, p_full_objects, p_depth + 1);
		if (err) {
			return err;
		}
		err = encode_variant(NestedValue(), entry.value, w, p_full_objects, p_depth + 1);
		if (err) {
			return err;
		}
	}
	return OK;
}

// A whole object: its class, then its stored properties by name, the
// attached script as its resource path.
template <typename W>
Error encode_variant(ObjectPayload, Object *obj, W &w, int p_depth) {
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);
	_encode_string_field(obj->get_class(), w);

	List<PropertyInfo> properties;
	obj->get_property_list(&properties);
	uint32_t stored = 0;
	for (const PropertyInfo &property : properties) {
		if (property.usage & PROPERTY_USAGE_STORAGE) {
			stored++;
		}
	}
	w.u32(stored);

	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		_encode_string_field(property.name, w);
		Variant value;
		if (property.name == "script") {
			const Ref<Script> script = obj->get_script();
			if (script.is_valid()) {
				const String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(property.name);
		}
		Error err = encode_variant(NestedValue(), value, w, true, p_depth + 1);
		if (err) {
			return err;
		}
	}
	return OK;
}

template <typename W>
Error encode_variant(const Variant &p_variant, W &w, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");

	// One pass over the type: each case writes its header, with the flags
	// its value needs, then its payload.
	const Variant::Type type = p_variant.get_type();
	uint32_t header = type;
	switch (type) {
		case Variant::NIL:
		case Variant::CALLABLE:
			w.u32(header);
			break;
		case Variant::STRING:
			w.u32(header);
			_encode_string_field(*VariantPayloadAccess::get_string(&p_variant), w);
			break;
		case Variant::STRING_NAME:
			w.u32(header);
			_encode_string_field(String(*VariantPayloadAccess::get_string_name(&p_variant)), w);
			break;
		case Variant::NODE_PATH:
			w.u32(header);
			encode_node_path(p_variant, w);
			break;
		case Variant::SIGNAL: {
			w.u32(header);
			const Signal signal = p_variant;
			_encode_string_field(String(signal.get_name()), w);
			w.u64(uint64_t(signal.get_object_id()));
		} break;
		case Variant::INT: {
			const int64_t value = *VariantPayloadAccess::get_int(&p_variant);
			if (value > INT32_MAX || value < INT32_MIN) {
				header |= HEADER_DATA_FLAG_64;
			}
			w.u32(header);
			encode_fixed(p_variant, header, w);
		} break;
		case Variant::FLOAT: {
			const double value = *VariantPayloadAccess::get_float(&p_variant);
			const float single = float(value);
			if (double(single) != value) {
				header |= HEADER_DATA_FLAG_64;
			}
			w.u32(header);
			encode_fixed(p_variant, header, w);
		} break;
		case Variant::OBJECT: {
			// A null or freed object travels as NIL, in either mode.
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				w.u32(0);
				return OK;
			}
			if (p_full_objects) {
				w.u32(header);
				return encode_variant(ObjectPayload(), obj, w, p_depth);
			}
			w.u32(header | HEADER_DATA_FLAG_OBJECT_AS_ID);
			w.u64(uint64_t(obj->get_instance_id()));
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dictionary = *VariantPayloadAccess::get_dictionary(&p_variant);
			if (dictionary.is_typed()) {
				header |= container_type_kind(dictionary.get_key_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
				header |= container_type_kind(dictionary.get_value_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
			}
			w.u32(header);
			return encode_dictionary(dictionary, w, p_full_objects, p_depth);
		}
		case Variant::ARRAY: {
			const Array &array = *VariantPayloadAccess::get_array(&p_variant);
			if (array.is_typed()) {
				header |= container_type_kind(array.get_element_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
			}
			w.u32(header);
			return encode_array(array, w, p_full_objects, p_depth);
		}
		default:
			w.u32(header);
			if (type >= Variant::PACKED_BYTE_ARRAY) {
				encode_packed(p_variant, w);
			} else {
				encode_fixed(p_variant, header, w);
			}
			break;
	}
	return OK;
}

/* Decoding */

// The read position and the bytes left ("len" in the reports).
struct Reader {
	const uint8_t *buf;
	int len;
	// The bytes used so far.
	int used = 0;

	// Short texts repeat (dictionary keys above all): the last short ASCII
	// text of each slot, as a STRING value whose storage a repeat shares
	// instead of a copy (a dictionary takes a repeated key straight from
	// here).
	static constexpr int TEXT_CACHE_SLOTS = 64;
	static constexpr int TEXT_CACHE_MAX_LENGTH = 32;
	Variant text_cache[TEXT_CACHE_SLOTS];

	// The plain (not reference-counted) objects made so far. Nothing owns
	// them until the decoded value is handed over, so a failed decoding
	// deletes them.
	LocalVector<ObjectID> plain_objects;

	Reader(const uint8_t *p_buf, int p_len) :
			buf(p_buf), len(p_len) {}

	void free_plain_objects() {
		for (const ObjectID &id : plain_objects) {
			Object *obj = ObjectDB::get_instance(id);
			if (obj) {
				memdelete(obj);
			}
		}
		plain_objects.clear();
	}

	void skip(int p_count) {
		buf += p_count;
		len -= p_count;
		used += p_count;
	}
	uint32_t u32() {
		const uint32_t v = read_u32_le(buf);
		skip(4);
		return v;
	}
	uint64_t u64() {
		const uint64_t v = read_u64_le(buf);
		skip(8);
		return v;
	}
	float f32() {
		const float v = read_f32_le(buf);
		skip(4);
		return v;
	}
	double f64() {
		const double v = read_f64_le(buf);
		skip(8);
		return v;
	}
	real_t real(bool p_64) { return p_64 ? real_t(f64()) : real_t(f32()); }
	// p_count elements of 4 or 8 bytes each, stored little-endian; the size
	// is checked by the caller.
	template <typename T>
	void elements(T *r_values, int64_t p_count) {
		static_assert(sizeof(T) % 4 == 0, "Whole 32-bit words only.");
		const int64_t size = p_count * int64_t(sizeof(T));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
		if (size > 0) {
			memcpy(r_values, buf, size_t(size));
		}
		skip(int(size));
#else
		uint8_t *dst = reinterpret_cast<uint8_t *>(r_values);
		for (int64_t i = 0; i < size; i += 4) {
			const uint32_t word = u32();
			memcpy(dst + i, &word, 4);
		}
#endif
	}
};

// A short text of ASCII bytes (up to its first zero byte, as the UTF-8
// decoder reads it), as the reader's cached STRING value, which a repeat
// shares; null for any other text.
const Variant *_decode_short_ascii(Reader &r, const uint8_t *p_bytes, int p_count) {
	if (p_count > Reader::TEXT_CACHE_MAX_LENGTH) {
		return nullptr;
	}
	int length = 0;
	while (length < p_count && p_bytes[length] != 0) {
		if (p_bytes[length] >= 0x80) {
			return nullptr;
		}
		length++;
	}
	Variant &cached = r.text_cache[(uint32_t(length) * 7 + (length ? p_bytes[0] + p_bytes[length - 1] * 3 : 0)) % Reader::TEXT_CACHE_SLOTS];
	if (cached.get_type() == Variant::STRING) {
		const String &text = *VariantPayloadAccess::get_string(&cached);
		if (text.length() == length) {
			const char32_t *chars = text.get_data();
			int i = 0;
			while (i < length && chars[i] == char32_t(p_bytes[i])) {
				i++;
			}
			if (i == length) {
				return &cached;
			}
		}
	} else {
		cached = Variant();
		VariantPayloadAccess::init_string(&cached);
	}
	String &str = *VariantPayloadAccess::get_string(&cached);
	// A new block: the old text stays with the values that share it.
	str = String();
	if (length) {
		str.resize_uninitialized(length + 1);
		char32_t *chars = str.ptrw();
		for (int i = 0; i < length; i++) {
			chars[i] = p_bytes[i];
		}
		chars[length] = 0;
	}
	return &cached;
}

Error _decode_string(Reader &r, String &r_string) {
	const uint8_t *buf = r.buf;
	int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t strlen = int32_t(read_u32_le(buf));
	int32_t pad = 0;
	if (strlen % 4) {
		pad = 4 - strlen % 4;
	}
	buf += 4;
	len -= 4;
	MARSHALLS_FAIL_ADD_OF(strlen, pad, ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	const Variant *cached = _decode_short_ascii(r, buf, strlen);
	if (cached) {
		r_string = *VariantPayloadAccess::get_string(cached);
	} else {
		String str;
		ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
		r_string = str;
	}
	r.skip(4 + strlen + pad);
	return OK;
}

// A dictionary key that is a short ASCII text: the reader's cached value,
// which the dictionary copies once. Null, with nothing read or reported,
// for any other key: the general path reads it.
const Variant *_decode_cached_key(Reader &r) {
	if (r.len < 8 || read_u32_le(r.buf) != Variant::STRING) {
		return nullptr;
	}
	const int32_t strlen = int32_t(read_u32_le(r.buf + 4));
	if (strlen < 0 || strlen > Reader::TEXT_CACHE_MAX_LENGTH) {
		return nullptr;
	}
	const int32_t pad = strlen % 4 ? 4 - strlen % 4 : 0;
	if (strlen + pad > r.len - 8) {
		return nullptr;
	}
	const Variant *cached = _decode_short_ascii(r, r.buf + 8, strlen);
	if (cached) {
		r.skip(8 + strlen + pad);
	}
	return cached;
}

Error decode_variant(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth);

// Decoded payloads are built inside their value, so no finished string,
// container or packed array is copied into it afterwards (each copy of a
// shared block costs an atomic count on both sides).
template <typename T>
T &_payload_in_place(Variant &r_value, void (*p_init)(Variant *), T *(*p_get)(Variant *)) {
	if (r_value.get_type() != Variant::NIL) {
		r_value = Variant();
	}
	p_init(&r_value);
	return *p_get(&r_value);
}

String &_string_in_place(Variant &r_value) {
	return _payload_in_place<String>(r_value, VariantPayloadAccess::init_string, VariantPayloadAccess::get_string);
}

template <typename T>
Vector<T> &_packed_in_place(Variant &r_value, Variant::Type p_type) {
	if (r_value.get_type() != Variant::NIL) {
		r_value = Variant();
	}
	VariantPayloadAccess::init_packed<T>(&r_value, p_type);
	return Variant::PackedArrayRef<T>::get_array(VariantPayloadAccess::get_packed_holder(&r_value));
}

// The reals of a math type: the fixed size is checked by the caller.
void read_reals(Reader &r, bool p_64, real_t *r_values, int p_count) {
	for (int i = 0; i < p_count; i++) {
		r_values[i] = r.real(p_64);
	}
}

#define MARSHALLS_CHECK_REALS(m_count)                                             \
	if (is_64) {                                                                   \
		ERR_FAIL_COND_V((size_t)len < sizeof(double) * m_count, ERR_INVALID_DATA); \
	} else {                                                                       \
		ERR_FAIL_COND_V((size_t)len < sizeof(float) * m_count, ERR_INVALID_DATA);  \
	}

// The payload of the fixed-size types.
Error decode_variant(FixedPayload, Variant::Type p_type, uint32_t p_header, Reader &r, Variant &r_value) {
	const bool is_64 = (p_header & HEADER_DATA_FLAG_64) != 0;
	const int len = r.len;
	real_t v[16];
	switch (p_type) {
		case Variant::NIL:
			r_value = Variant();
			break;
		case Variant::BOOL:
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			r_value = r.u32() != 0;
			break;
		case Variant::INT:
			if (is_64) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				r_value = int64_t(r.u64());
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				r_value = int64_t(int32_t(r.u32()));
			}
			break;
		case Variant::FLOAT:
			if (is_64) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				r_value = r.f64();
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				r_value = double(r.f32());
			}
			break;
		case Variant::VECTOR2:
			MARSHALLS_CHECK_REALS(2);
			read_reals(r, is_64, v, 2);
			r_value = Vector2(v[0], v[1]);
			break;
		case Variant::VECTOR2I: {
			ERR_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			const int32_t x = int32_t(r.u32());
			const int32_t y = int32_t(r.u32());
			r_value = Vector2i(x, y);
		} break;
		case Variant::RECT2:
			MARSHALLS_CHECK_REALS(4);
			read_reals(r, is_64, v, 4);
			r_value = Rect2(v[0], v[1], v[2], v[3]);
			break;
		case Variant::RECT2I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			int32_t i[4];
			for (int32_t &value : i) {
				value = int32_t(r.u32());
			}
			r_value = Rect2i(i[0], i[1], i[2], i[3]);
		} break;
		case Variant::VECTOR3:
			MARSHALLS_CHECK_REALS(3);
			read_reals(r, is_64, v, 3);
			r_value = Vector3(v[0], v[1], v[2]);
			break;
		case Variant::VECTOR3I: {
			ERR_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			int32_t i[3];
			for (int32_t &value : i) {
				value = int32_t(r.u32());
			}
			r_value = Vector3i(i[0], i[1], i[2]);
		} break;
		case Variant::TRANSFORM2D: {
			MARSHALLS_CHECK_REALS(6);
			read_reals(r, is_64, v, 6);
			Transform2D m;
			m.columns[0] = Vector2(v[0], v[1]);
			m.columns[1] = Vector2(v[2], v[3]);
			m.columns[2] = Vector2(v[4], v[5]);
			r_value = m;
		} break;
		case Variant::VECTOR4:
			MARSHALLS_CHECK_REALS(4);
			read_reals(r, is_64, v, 4);
			r_value = Vector4(v[0], v[1], v[2], v[3]);
			break;
		case Variant::VECTOR4I: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			int32_t i[4];
			for (int32_t &value : i) {
				value = int32_t(r.u32());
			}
			r_value = Vector4i(i[0], i[1], i[2], i[3]);
		} break;
		case Variant::PLANE:
			MARSHALLS_CHECK_REALS(4);
			read_reals(r, is_64, v, 4);
			r_value = Plane(v[0], v[1], v[2], v[3]);
			break;
		case Variant::QUATERNION:
			MARSHALLS_CHECK_REALS(4);
			read_reals(r, is_64, v, 4);
			r_value = Quaternion(v[0], v[1], v[2], v[3]);
			break;
		case Variant::AABB:
			MARSHALLS_CHECK_REALS(6);
			read_reals(r, is_64, v, 6);
			r_value = AABB(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]));
			break;
		case Variant::BASIS:
			MARSHALLS_CHECK_REALS(9);
			read_reals(r, is_64, v, 9);
			r_value = Basis(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
			break;
		case Variant::TRANSFORM3D:
			MARSHALLS_CHECK_REALS(12);
			read_reals(r, is_64, v, 12);
			r_value = Transform3D(Basis(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), Vector3(v[9], v[10], v[11]));
			break;
		case Variant::PROJECTION:
			MARSHALLS_CHECK_REALS(16);
			read_reals(r, is_64, v, 16);
			r_value = Projection(Vector4(v[0], v[1], v[2], v[3]), Vector4(v[4], v[5], v[6], v[7]), Vector4(v[8], v[9], v[10], v[11]), Vector4(v[12], v[13], v[14], v[15]));
			break;
		case Variant::COLOR: {
			ERR_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			Color c;
			c.r = r.f32();
			c.g = r.f32();
			c.b = r.f32();
			c.a = r.f32();
			r_value = c;
		} break;
		case Variant::RID:
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			r_value = RID::from_uint64(r.u64());
			break;
		case Variant::CALLABLE:
			r_value = Callable();
			break;
		default:
			return ERR_BUG;
	}
	return OK;
}

Error decode_variant(NodePathPayload, Reader &r, Variant &r_value) {
	const int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	if (!(read_u32_le(r.buf) & 0x80000000)) {
		ERR_FAIL_V(ERR_INVALID_DATA); // Only the form with the marker bit is read.
	}
	ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);
	const uint32_t names = r.u32() & 0x7FFFFFFF;
	uint64_t subnames = r.u32();
	const uint32_t flags = r.u32();
	if (flags & 2) {
		subnames++; // The older form stored one subname more.
	}
	// Each entry needs at least its length word.
	const uint64_t total = uint64_t(names) + subnames;
	ERR_FAIL_COND_V_MSG(total > uint64_t(r.len) / 4, ERR_INVALID_DATA, "The name count is larger than the data left.");

	Vector<StringName> name_list;
	Vector<StringName> subname_list;
	for (uint64_t i = 0; i < total; i++) {
		String text;
		Error err = _decode_string(r, text);
		if (err) {
			return err;
		}
		if (i < names) {
			name_list.push_back(StringName(text));
		} else {
			subname_list.push_back(StringName(text));
		}
	}
	r_value = NodePath(name_list, subname_list, (flags & 1) != 0);
	return OK;
}

// The stored properties of a whole object, set on p_object as they come.
Error decode_variant(ObjectPayload, Object *p_object, Reader &r, int p_depth) {
	const int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t count = int32_t(r.u32());
	for (int32_t i = 0; i < count; i++) {
		String name;
		Error err = _decode_string(r, name);
		if (err) {
			return err;
		}
		Variant value;
		err = decode_variant(value, r, true, p_depth + 1);
		if (err) {
			return err;
		}
		if (name == "script" && value.get_type() != Variant::NIL) {
			ERR_FAIL_COND_V_MSG(value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
			const String path = value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = ResourceLoader::load(path, "Script");
			ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
			p_object->set_script(Variant(script));
			continue;
		}
		p_object->set(StringName(name), value);
	}
	return OK;
}

Error decode_variant(ObjectPayload, uint32_t p_header, Reader &r, Variant &r_value, bool p_allow_objects, int p_depth) {
	if (p_header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
		const int len = r.len;
		ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
		const ObjectID id = ObjectID(r.u64());
		if (id.is_null()) {
			r_value = static_cast<Object *>(nullptr);
			return OK;
		}
		Ref<EncodedObjectAsID> encoded;
		encoded.instantiate();
		encoded->set_object_id(id);
		r_value = encoded;
		return OK;
	}

	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

	String str;
	Error err = _decode_string(r, str);
	if (err) {
		return err;
	}
	if (str.is_empty()) {
		r_value = static_cast<Object *>(nullptr);
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(str);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

	// Held before any property is set: a reference-counted object by the
	// value, which frees it on failure; a plain one by the reader, which
	// frees it when the decoding fails.
	Variant value = obj;
	if (!obj->has_ancestry(Object::ANCESTRY_REF_COUNTED)) {
		r.plain_objects.push_back(obj->get_instance_id());
	}
	err = decode_variant(ObjectPayload(), obj, r, p_depth);
	if (err) {
		return err;
	}
	r_value = std::move(value);
	return OK;
}

Error decode_variant(SignalPayload, Reader &r, Variant &r_value) {
	String name;
	Error err = _decode_string(r, name);
	if (err) {
		return err;
	}
	const int len = r.len;
	ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
	const ObjectID id = ObjectID(r.u64());
	r_value = Signal(id, StringName(name));
	return OK;
}

Error _decode_container_type(Reader &r, bool p_allow_objects, uint32_t p_kind, ContainerElementType &r_type) {
	r_type = ContainerElementType();
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE:
			return OK;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			const int len = r.len;
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int64_t bt = r.u32();
			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.type = Variant::Type(bt);
			if (r_type.type == Variant::OBJECT && !p_allow_objects) {
				r_type.class_name = "EncodedObjectAsID";
			}
			return OK;
		}
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String class_name;
			Error err = _decode_string(r, class_name);
			if (err) {
				return err;
			}
			r_type.type = Variant::OBJECT;
			r_type.class_name = p_allow_objects ? StringName(class_name) : StringName("EncodedObjectAsID");
			return OK;
		}
		default: {
			// A script: its path.
			String path;
			Error err = _decode_string(r, path);
			if (err) {
				return err;
			}
			r_type.type = Variant::OBJECT;
			if (!p_allow_objects) {
				r_type.class_name = "EncodedObjectAsID";
				return OK;
			}
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
			r_type.script = ResourceLoader::load(path, "Script");
			ERR_FAIL_COND_V_MSG(r_type.script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
			r_type.class_name = r_type.script->get_instance_base_type();
			return OK;
		}
	}
}

Error decode_variant(ArrayPayload, uint32_t p_header, Reader &r, Variant &r_value, bool p_allow_objects, int p_depth) {
	ContainerElementType type;
	Error err = _decode_container_type(r, p_allow_objects, (p_header & HEADER_DATA_FIELD_TYPED_ARRAY_MASK) >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT, type);
	if (err) {
		return err;
	}
	const int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int count = int(r.u32() & 0x7FFFFFFF);
	// Each element takes at least its header.
	ERR_FAIL_COND_V_MSG(count > r.len / 4, ERR_INVALID_DATA, "The element count is larger than the data left.");
	Array &array = _payload_in_place<Array>(r_value, VariantPayloadAccess::init_array, VariantPayloadAccess::get_array);
	if (type.type != Variant::NIL) {
		array.set_typed(type);
	}
	if (type.type == Variant::NIL) {
		// Each element decodes straight into its place.
		ERR_FAIL_COND_V(array.resize(count) != OK, ERR_OUT_OF_MEMORY);
		for (int i = 0; i < count; i++) {
			err = decode_variant(array[i], r, p_allow_objects, p_depth + 1);
			ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		}
	} else {
		array.reserve(count);
		for (int i = 0; i < count; i++) {
			Variant element;
			err = decode_variant(element, r, p_allow_objects, p_depth + 1);
			ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
			array.push_back(element);
			// A typed array refuses an element of another type.
			ERR_FAIL_COND_V_MSG(array.size() != i + 1, ERR_INVALID_DATA, "An element doesn't match the array's type.");
		}
	}
	return OK;
}

Error decode_variant(DictionaryPayload, uint32_t p_header, Reader &r, Variant &r_value, bool p_allow_objects, int p_depth) {
	ContainerElementType key_type;
	Error err = _decode_container_type(r, p_allow_objects, (p_header & HEADER_DATA_FIELD_TYPED_ARRAY_MASK) >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT, key_type);
	if (err) {
		return err;
	}
	ContainerElementType value_type;
	err = _decode_container_type(r, p_allow_objects, (p_header & HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_MASK) >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT, value_type);
	if (err) {
		return err;
	}
	const int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int count = int(r.u32() & 0x7FFFFFFF);
	// Each entry takes at least the headers of its key and value.
	ERR_FAIL_COND_V_MSG(count > r.len / 8, ERR_INVALID_DATA, "The entry count is larger than the data left.");
	Dictionary &dictionary = _payload_in_place<Dictionary>(r_value, VariantPayloadAccess::init_dictionary, VariantPayloadAccess::get_dictionary);
	const bool typed = key_type.type != Variant::NIL || value_type.type != Variant::NIL;
	if (typed) {
		dictionary.set_typed(key_type, value_type);
	}
	dictionary.reserve(count);
	for (int i = 0; i < count; i++) {
		if (!typed) {
			// A repeated short key goes in straight from the reader's cache,
			// and the value decodes straight into its place.
			const Variant *cached_key = p_depth + 1 > Variant::MAX_RECURSION_DEPTH ? nullptr : _decode_cached_key(r);
			if (cached_key) {
				err = decode_variant(dictionary[*cached_key], r, p_allow_objects, p_depth + 1);
				ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
				continue;
			}
		}
		Variant key;
		err = decode_variant(key, r, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		if (!typed) {
			err = decode_variant(dictionary[key], r, p_allow_objects, p_depth + 1);
			ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
			continue;
		}
		Variant value;
		err = decode_variant(value, r, p_allow_objects, p_depth + 1);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		// A typed dictionary refuses a key or value of another type.
		ERR_FAIL_COND_V_MSG(!dictionary.set(key, value), ERR_INVALID_DATA, "An entry doesn't match the dictionary's types.");
	}
	return OK;
}

// Reads the 4-byte element count of a packed array.
#define MARSHALLS_READ_PACKED_COUNT()           \
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA); \
	const int32_t count = int32_t(r.u32());     \
	len = r.len;

// The elements of a packed array whose count and size are checked.
template <typename T>
Error read_packed_elements(Reader &r, Variant::Type p_type, int32_t p_count, Variant &r_value) {
	Vector<T> &data = _packed_in_place<T>(r_value, p_type);
	ERR_FAIL_COND_V(data.resize(p_count) != OK, ERR_OUT_OF_MEMORY);
	r.elements(data.ptrw(), p_count);
	return OK;
}

// The vectors of a packed array whose count and size are checked; the
// 64-bit form narrows each component.
template <typename T, int p_components>
Error read_packed_vectors(Reader &r, Variant::Type p_type, int32_t p_count, bool p_64, Variant &r_value) {
	if (!p_64) {
		return read_packed_elements<T>(r, p_type, p_count, r_value);
	}
	Vector<T> &data = _packed_in_place<T>(r_value, p_type);
	ERR_FAIL_COND_V(data.resize(p_count) != OK, ERR_OUT_OF_MEMORY);
	T *w = data.ptrw();
	for (int32_t i = 0; i < p_count; i++) {
		for (int c = 0; c < p_components; c++) {
			w[i][c] = r.real(true);
		}
	}
	return OK;
}

// The overflow guard and size check of a packed array of p_components reals
// per element, in the form the header names.
// clang-format off
#define MARSHALLS_CHECK_PACKED_REALS(m_components) \
	if (is_64) { \
		MARSHALLS_FAIL_MUL_OF(count, sizeof(double) * m_components, ERR_INVALID_DATA); \
		ERR_FAIL_COND_V(count < 0 || count * sizeof(double) * m_components > (size_t)len, ERR_INVALID_DATA); \
	} else { \
		MARSHALLS_FAIL_MUL_OF(count, sizeof(float) * m_components, ERR_INVALID_DATA); \
		ERR_FAIL_COND_V(count < 0 || count * sizeof(float) * m_components > (size_t)len, ERR_INVALID_DATA); \
	}
// clang-format on

Error decode_variant(PackedPayload, Variant::Type p_type, uint32_t p_header, Reader &r, Variant &r_value) {
	const bool is_64 = (p_header & HEADER_DATA_FLAG_64) != 0;
	int len = r.len;
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);
			PackedByteArray &data = _packed_in_place<uint8_t>(r_value, p_type);
			if (count) {
				ERR_FAIL_COND_V(data.resize(count) != OK, ERR_OUT_OF_MEMORY);
				memcpy(data.ptrw(), r.buf, size_t(count));
			}
			// The alignment is counted only as far as the data reaches.
			const int pad = count % 4 ? 4 - count % 4 : 0;
			r.skip(count + (pad < len - count ? pad : len - count));
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_FAIL_MUL_OF(count, 4, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 > len, ERR_INVALID_DATA);
			return read_packed_elements<int32_t>(r, p_type, count, r_value);
		}
		case Variant::PACKED_INT64_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_FAIL_MUL_OF(count, 8, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 8 > len, ERR_INVALID_DATA);
			return read_packed_elements<int64_t>(r, p_type, count, r_value);
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_FAIL_MUL_OF(count, 4, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 > len, ERR_INVALID_DATA);
			return read_packed_elements<float>(r, p_type, count, r_value);
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_FAIL_MUL_OF(count, 8, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 8 > len, ERR_INVALID_DATA);
			return read_packed_elements<double>(r, p_type, count, r_value);
		}
		case Variant::PACKED_STRING_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			// Each string takes at least its length word.
			ERR_FAIL_COND_V_MSG(count > len / 4, ERR_INVALID_DATA, "The string count is larger than the data left.");
			PackedStringArray &strings = _packed_in_place<String>(r_value, p_type);
			ERR_FAIL_COND_V(strings.resize(count) != OK, ERR_OUT_OF_MEMORY);
			String *w = strings.ptrw();
			for (int32_t i = 0; i < count; i++) {
				Error err = _decode_string(r, w[i]);
				if (err) {
					return err;
				}
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_CHECK_PACKED_REALS(2);
			return read_packed_vectors<Vector2, 2>(r, p_type, count, is_64, r_value);
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_CHECK_PACKED_REALS(3);
			return read_packed_vectors<Vector3, 3>(r, p_type, count, is_64, r_value);
		}
		case Variant::PACKED_COLOR_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_FAIL_MUL_OF(count, 4 * 4, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(count < 0 || count * 4 * 4 > len, ERR_INVALID_DATA);
			return read_packed_elements<Color>(r, p_type, count, r_value);
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			MARSHALLS_READ_PACKED_COUNT();
			MARSHALLS_CHECK_PACKED_REALS(4);
			return read_packed_vectors<Vector4, 4>(r, p_type, count, is_64, r_value);
		}
		default:
			return ERR_BUG;
	}
	return OK;
}

Error decode_variant(Variant &r_variant, Reader &r, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
	const int len = r.len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = read_u32_le(r.buf);
	ERR_FAIL_COND_V((header & HEADER_TYPE_MASK) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	r.skip(4);

	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	switch (type) {
		case Variant::STRING:
			return _decode_string(r, _string_in_place(r_variant));
		case Variant::STRING_NAME: {
			String str;
			Error err = _decode_string(r, str);
			if (err) {
				return err;
			}
			r_variant = StringName(str);
			return OK;
		}
		case Variant::NODE_PATH:
			return decode_variant(NodePathPayload(), r, r_variant);
		case Variant::OBJECT:
			return decode_variant(ObjectPayload(), header, r, r_variant, p_allow_objects, p_depth);
		case Variant::SIGNAL:
			return decode_variant(SignalPayload(), r, r_variant);
		case Variant::DICTIONARY:
			return decode_variant(DictionaryPayload(), header, r, r_variant, p_allow_objects, p_depth);
		case Variant::ARRAY:
			return decode_variant(ArrayPayload(), header, r, r_variant, p_allow_objects, p_depth);
		default:
			if (type >= Variant::PACKED_BYTE_ARRAY) {
				return decode_variant(PackedPayload(), type, header, r, r_variant);
			}
			return decode_variant(FixedPayload(), type, header, r, r_variant);
	}
}

} // namespace marshalls_local

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method("set_object_id", &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method("get_object_id", &EncodedObjectAsID::get_object_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

Error encode_variant(const Variant &p_variant, uint8_t *p_buffer, int &r_len, bool p_full_objects, int p_depth) {
	r_len = 0;
	Error err;
	int64_t len;
	if (p_buffer) {
		marshalls_local::Writer<true> w { p_buffer };
		err = marshalls_local::encode_variant(p_variant, w, p_full_objects, p_depth);
		len = w.len;
	} else {
		marshalls_local::Writer<false> w { nullptr };
		err = marshalls_local::encode_variant(p_variant, w, p_full_objects, p_depth);
		len = w.len;
	}
	ERR_FAIL_COND_V_MSG(len > INT_MAX, ERR_OUT_OF_MEMORY, "The encoding is larger than 2 GiB.");
	r_len = int(len);
	return err;
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	marshalls_local::Reader r { p_buffer, p_len };
	Variant value;
	Error err = marshalls_local::decode_variant(value, r, p_allow_objects, p_depth);
	if (err) {
		r.free_plain_objects();
		return err;
	}
	r_variant = std::move(value);
	if (r_len) {
		*r_len = r.used;
	}
	return OK;
}
