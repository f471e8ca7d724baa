// Variant: duplication.

#include "core/variant/variant.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_payload_access.h"

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Variant Variant::duplicate_deep(int p_deep_subresources_mode) const {
	constexpr int RESOURCE_DEEP_DUPLICATE_MAX = 3;
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Variant());
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Variant Variant::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	typedef VariantPayloadAccess VPA;
	switch (type) {
		case DICTIONARY:
			return VPA::get_dictionary(this)->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		case ARRAY:
			return VPA::get_array(this)->recursive_duplicate(p_deep, p_deep_subresources_mode, p_recursion_count);
		// A new holder sharing the elements until either side writes.
		case PACKED_BYTE_ARRAY:
			return PackedByteArray(*VPA::get_byte_array(this));
		case PACKED_INT32_ARRAY:
			return PackedInt32Array(*VPA::get_int32_array(this));
		case PACKED_INT64_ARRAY:
			return PackedInt64Array(*VPA::get_int64_array(this));
		case PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(*VPA::get_float32_array(this));
		case PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(*VPA::get_float64_array(this));
		case PACKED_STRING_ARRAY:
			return PackedStringArray(*VPA::get_string_array(this));
		case PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(*VPA::get_vector2_array(this));
		case PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(*VPA::get_vector3_array(this));
		case PACKED_COLOR_ARRAY:
			return PackedColorArray(*VPA::get_color_array(this));
		case PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(*VPA::get_vector4_array(this));
		default:
			// Everything else, objects included, is a plain copy.
			return *this;
	}
}
