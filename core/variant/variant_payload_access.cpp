// VariantPayloadAccess: the per-type getters and releasers of raw values.

#include "core/variant/variant_payload_access.h"

namespace variant_payload_access_local {

template <Variant::Type T>
void *get_raw(Variant *p_v) {
	return VariantTypeTraits<T>::get(p_v);
}

template <Variant::Type T>
void release_raw(void *p_raw) {
	typedef typename VariantTypeTraits<T>::Type Type;
	static_cast<Type *>(p_raw)->~Type();
}

#define QUARN_PAYLOAD_GETTER(m_type) &get_raw<Variant::m_type>

const VariantPayloadAccess::PayloadGetter getters[Variant::VARIANT_MAX] = {
	nullptr, // NIL has no raw value.
	QUARN_PAYLOAD_GETTER(BOOL),
	QUARN_PAYLOAD_GETTER(INT),
	QUARN_PAYLOAD_GETTER(FLOAT),
	QUARN_PAYLOAD_GETTER(STRING),
	QUARN_PAYLOAD_GETTER(VECTOR2),
	QUARN_PAYLOAD_GETTER(VECTOR2I),
	QUARN_PAYLOAD_GETTER(RECT2),
	QUARN_PAYLOAD_GETTER(RECT2I),
	QUARN_PAYLOAD_GETTER(VECTOR3),
	QUARN_PAYLOAD_GETTER(VECTOR3I),
	QUARN_PAYLOAD_GETTER(TRANSFORM2D),
	QUARN_PAYLOAD_GETTER(VECTOR4),
	QUARN_PAYLOAD_GETTER(VECTOR4I),
	QUARN_PAYLOAD_GETTER(PLANE),
	QUARN_PAYLOAD_GETTER(QUATERNION),
	QUARN_PAYLOAD_GETTER(AABB),
	QUARN_PAYLOAD_GETTER(BASIS),
	QUARN_PAYLOAD_GETTER(TRANSFORM3D),
	QUARN_PAYLOAD_GETTER(PROJECTION),
	QUARN_PAYLOAD_GETTER(COLOR),
	QUARN_PAYLOAD_GETTER(STRING_NAME),
	QUARN_PAYLOAD_GETTER(NODE_PATH),
	QUARN_PAYLOAD_GETTER(RID),
	QUARN_PAYLOAD_GETTER(OBJECT),
	QUARN_PAYLOAD_GETTER(CALLABLE),
	QUARN_PAYLOAD_GETTER(SIGNAL),
	QUARN_PAYLOAD_GETTER(DICTIONARY),
	QUARN_PAYLOAD_GETTER(ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_BYTE_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_INT32_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_INT64_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_FLOAT32_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_FLOAT64_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_STRING_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_VECTOR2_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_VECTOR3_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_COLOR_ARRAY),
	QUARN_PAYLOAD_GETTER(PACKED_VECTOR4_ARRAY),
};

#undef QUARN_PAYLOAD_GETTER

// The seventeen types whose raw values own something: the strings, names
// and paths, callables and signals (a signal holds a name), the two
// containers and the packed arrays (their Vector's buffer reference; a
// string array's last reference releases every element first).
VariantPayloadAccess::PayloadReleaser releaser(Variant::Type p_type) {
	switch (p_type) {
		case Variant::STRING:
			return &release_raw<Variant::STRING>;
		case Variant::STRING_NAME:
			return &release_raw<Variant::STRING_NAME>;
		case Variant::NODE_PATH:
			return &release_raw<Variant::NODE_PATH>;
		case Variant::CALLABLE:
			return &release_raw<Variant::CALLABLE>;
		case Variant::SIGNAL:
			return &release_raw<Variant::SIGNAL>;
		case Variant::DICTIONARY:
			return &release_raw<Variant::DICTIONARY>;
		case Variant::ARRAY:
			return &release_raw<Variant::ARRAY>;
		case Variant::PACKED_BYTE_ARRAY:
			return &release_raw<Variant::PACKED_BYTE_ARRAY>;
		case Variant::PACKED_INT32_ARRAY:
			return &release_raw<Variant::PACKED_INT32_ARRAY>;
		case Variant::PACKED_INT64_ARRAY:
			return &release_raw<Variant::PACKED_INT64_ARRAY>;
		case Variant::PACKED_FLOAT32_ARRAY:
			return &release_raw<Variant::PACKED_FLOAT32_ARRAY>;
		case Variant::PACKED_FLOAT64_ARRAY:
			return &release_raw<Variant::PACKED_FLOAT64_ARRAY>;
		case Variant::PACKED_STRING_ARRAY:
			return &release_raw<Variant::PACKED_STRING_ARRAY>;
		case Variant::PACKED_VECTOR2_ARRAY:
			return &release_raw<Variant::PACKED_VECTOR2_ARRAY>;
		case Variant::PACKED_VECTOR3_ARRAY:
			return &release_raw<Variant::PACKED_VECTOR3_ARRAY>;
		case Variant::PACKED_COLOR_ARRAY:
			return &release_raw<Variant::PACKED_COLOR_ARRAY>;
		case Variant::PACKED_VECTOR4_ARRAY:
			return &release_raw<Variant::PACKED_VECTOR4_ARRAY>;
		default:
			return nullptr;
	}
}

} // namespace variant_payload_access_local

VariantPayloadAccess::PayloadGetter VariantPayloadAccess::get_payload_getter(Variant::Type p_type) {
	if (uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX)) {
		return nullptr;
	}
	return variant_payload_access_local::getters[p_type];
}

VariantPayloadAccess::PayloadReleaser VariantPayloadAccess::get_payload_releaser(Variant::Type p_type) {
	return variant_payload_access_local::releaser(p_type);
}
