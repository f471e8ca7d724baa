#include "core/variant/variant_call_byte_array.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <climits>

namespace variant_call_byte_array_local {

// The bytes from the offset to the end as the decoder's signed length: -1
// when the offset lies past the end, at most INT_MAX.
int remaining_length(const PackedByteArray &p_bytes, int64_t p_offset) {
	const int64_t remaining = p_bytes.size() - p_offset;
	if (remaining < 0) {
		return -1;
	}
	return remaining > INT_MAX ? INT_MAX : int(remaining);
}

// The decoder's pointer for an offset it may reject (past the end).
const uint8_t *bytes_at(const PackedByteArray &p_bytes, int64_t p_offset) {
	return p_offset <= p_bytes.size() ? p_bytes.ptr() + p_offset : nullptr;
}

// The bytes copied into elements of T.
template <typename T>
Vector<T> reinterpret(const PackedByteArray &p_bytes) {
	Vector<T> dest;
	dest.resize(p_bytes.size() / int64_t(sizeof(T)));
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	memcpy(dest.ptrw(), p_bytes.ptr(), size_t(p_bytes.size()));
	return dest;
}

String multiple_message(int p_size, const char *p_type_name, const char *p_array_name) {
	return "PackedByteArray size must be a multiple of " + itos(p_size) + " (size of " + p_type_name + ") to convert to " + p_array_name + ".";
}

} // namespace variant_call_byte_array_local

/* Binary variant values */

Variant func_PackedByteArray_decode_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	using namespace variant_call_byte_array_local;
	ERR_FAIL_COND_V(p_offset < 0, Variant());
	Variant ret;
	Error err = decode_variant(ret, bytes_at(*p_instance, p_offset), remaining_length(*p_instance, p_offset), nullptr, p_allow_objects);
	if (err != OK) {
		return Variant();
	}
	return ret;
}

int64_t func_PackedByteArray_decode_var_size(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	using namespace variant_call_byte_array_local;
	ERR_FAIL_COND_V(p_offset < 0, 0);
	Variant ret;
	int used = 0;
	Error err = decode_variant(ret, bytes_at(*p_instance, p_offset), remaining_length(*p_instance, p_offset), &used, p_allow_objects);
	if (err != OK) {
		return 0;
	}
	return used;
}

bool func_PackedByteArray_has_encoded_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	using namespace variant_call_byte_array_local;
	ERR_FAIL_COND_V(p_offset < 0, false);
	Variant ret;
	return decode_variant(ret, bytes_at(*p_instance, p_offset), remaining_length(*p_instance, p_offset), nullptr, p_allow_objects) == OK;
}

int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_full_objects) {
	ERR_FAIL_COND_V(p_offset < 0, -1);
	uint8_t *w = p_instance->ptrw();
	int len = 0;
	if (encode_variant(p_value, nullptr, len, p_full_objects) != OK) {
		return -1;
	}
	// Compared without the sum, which a huge offset would overflow.
	if (p_offset > p_instance->size() - len) {
		return -1; // The array never grows.
	}
	encode_variant(p_value, w + p_offset, len, p_full_objects);
	return len;
}

/* Compression */

PackedByteArray func_PackedByteArray_compress(PackedByteArray *p_instance, int p_mode) {
	PackedByteArray compressed;
	if (p_instance->is_empty()) {
		return compressed;
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	compressed.resize(Compression::get_max_compressed_buffer_size(p_instance->size(), mode));
	const int64_t result = Compression::compress(compressed.ptrw(), p_instance->ptr(), p_instance->size(), mode);
	compressed.resize(result >= 0 ? result : 0);
	return compressed;
}

PackedByteArray func_PackedByteArray_decompress(PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	if (p_instance->is_empty()) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	if (decompressed.resize(p_buffer_size) != OK) {
		return PackedByteArray();
	}
	const int64_t result = Compression::decompress(decompressed.ptrw(), p_buffer_size, p_instance->ptr(), p_instance->size(), Compression::Mode(p_mode));
	decompressed.resize(result >= 0 ? result : 0);
	return decompressed;
}

PackedByteArray func_PackedByteArray_decompress_dynamic(PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_buffer_size, p_instance->ptr(), p_instance->size(), Compression::Mode(p_mode));
	if (result != OK) {
		decompressed = PackedByteArray();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

/* Reinterpretation */

// The bytes as elements of m_type: empty for no bytes, reported and empty for
// a size that is not a multiple of the element size.
#define BYTE_ARRAY_REINTERPRET(m_result, m_function, m_type, m_message)         \
	m_result m_function(PackedByteArray *p_instance) {                          \
		const int64_t size = p_instance->size();                                \
		m_result dest;                                                          \
		if (size == 0) {                                                        \
			return dest;                                                        \
		}                                                                       \
		ERR_FAIL_COND_V_MSG(size % sizeof(m_type), dest, m_message);            \
		return variant_call_byte_array_local::reinterpret<m_type>(*p_instance); \
	}

BYTE_ARRAY_REINTERPRET(PackedInt32Array, func_PackedByteArray_decode_s32_array, int32_t, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.")
BYTE_ARRAY_REINTERPRET(PackedInt64Array, func_PackedByteArray_decode_s64_array, int64_t, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.")
BYTE_ARRAY_REINTERPRET(PackedFloat32Array, func_PackedByteArray_decode_float_array, float, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.")
BYTE_ARRAY_REINTERPRET(PackedFloat64Array, func_PackedByteArray_decode_double_array, double, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.")
BYTE_ARRAY_REINTERPRET(PackedVector2Array, func_PackedByteArray_decode_vector2_array, Vector2, variant_call_byte_array_local::multiple_message(sizeof(Vector2), "Vector2", "PackedVector2Array"))
BYTE_ARRAY_REINTERPRET(PackedVector3Array, func_PackedByteArray_decode_vector3_array, Vector3, variant_call_byte_array_local::multiple_message(sizeof(Vector3), "Vector3", "PackedVector3Array"))
BYTE_ARRAY_REINTERPRET(PackedVector4Array, func_PackedByteArray_decode_vector4_array, Vector4, variant_call_byte_array_local::multiple_message(sizeof(Vector4), "Vector4", "PackedVector4Array"))
BYTE_ARRAY_REINTERPRET(PackedColorArray, func_PackedByteArray_decode_color_array, Color, variant_call_byte_array_local::multiple_message(sizeof(Color), "Color variant", "PackedColorArray"))

#undef BYTE_ARRAY_REINTERPRET

/* Text */

String func_PackedByteArray_get_string_from_ascii(PackedByteArray *p_instance) {
	String s;
	if (p_instance->is_empty()) {
		return s;
	}
	// The bytes up to the first zero byte, each the code point of its value.
	const uint8_t *bytes = p_instance->ptr();
	const void *zero = memchr(bytes, 0, size_t(p_instance->size()));
	const int64_t length = zero ? static_cast<const uint8_t *>(zero) - bytes : p_instance->size();
	s.append_latin1(Span<char>(reinterpret_cast<const char *>(bytes), length));
	return s;
}

String func_PackedByteArray_get_string_from_utf8(PackedByteArray *p_instance) {
	String s;
	if (p_instance->is_empty()) {
		return s;
	}
	s.append_utf8(reinterpret_cast<const char *>(p_instance->ptr()), int(p_instance->size() > INT_MAX ? INT_MAX : p_instance->size()));
	return s;
}

String func_PackedByteArray_get_string_from_utf16(PackedByteArray *p_instance) {
	String s;
	if (p_instance->is_empty()) {
		return s;
	}
	const int64_t units = p_instance->size() / 2;
	s.append_utf16(reinterpret_cast<const char16_t *>(p_instance->ptr()), int(units > INT_MAX ? INT_MAX : units));
	return s;
}

String func_PackedByteArray_get_string_from_utf32(PackedByteArray *p_instance) {
	String s;
	if (p_instance->is_empty()) {
		return s;
	}
	s.append_utf32(Span<char32_t>(reinterpret_cast<const char32_t *>(p_instance->ptr()), p_instance->size() / 4));
	return s;
}

String func_PackedByteArray_get_string_from_wchar(PackedByteArray *p_instance) {
	// The wide character here is a 16-bit UTF-16 unit.
	return func_PackedByteArray_get_string_from_utf16(p_instance);
}

String func_PackedByteArray_get_string_from_multibyte_char(PackedByteArray *p_instance, const String &p_charset) {
	if (p_instance->is_empty()) {
		return String();
	}
	OS *os = OS::get_singleton();
	return os ? os->multibyte_to_string(p_charset, *p_instance) : String();
}

String func_PackedByteArray_hex_encode(PackedByteArray *p_instance) {
	if (p_instance->is_empty()) {
		return String();
	}
	ERR_FAIL_COND_V(p_instance->size() > INT_MAX / 2, String());
	return String::hex_from_bytes(p_instance->ptr(), int(p_instance->size()));
}

PackedByteArray func_PackedStringArray_to_byte_array(PackedStringArray *p_instance) {
	PackedByteArray bytes;
	for (const String &s : *p_instance) {
		bytes.append_array(s.to_utf8_buffer());
		bytes.push_back(0);
	}
	return bytes;
}
