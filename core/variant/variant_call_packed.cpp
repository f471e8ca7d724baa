// The built-in methods of the packed arrays: the set all ten share (bound to
// the Vector operations, with index-guarded get and set), and the byte
// methods of PackedByteArray: fixed-width little-endian reads and writes at a
// byte offset, byte swapping, and the whole-array conversions of
// variant_call_byte_array.cpp.

#include "core/variant/variant_builtin_bind.h"

#include "core/error/error_macros.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_call_byte_array.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

/* Element access */

#define QUARN_PACKED_ACCESS(m_type, m_element, m_zero)                                        \
	m_element func_##m_type##_get(m_type *p_instance, int64_t p_index) {                      \
		ERR_FAIL_INDEX_V(p_index, p_instance->size(), m_zero);                                \
		return p_instance->get(p_index);                                                      \
	}                                                                                         \
	void func_##m_type##_set(m_type *p_instance, int64_t p_index, const m_element &p_value) { \
		ERR_FAIL_INDEX(p_index, p_instance->size());                                          \
		p_instance->set(p_index, p_value);                                                    \
	}

QUARN_PACKED_ACCESS(PackedByteArray, uint8_t, 0)
QUARN_PACKED_ACCESS(PackedInt32Array, int32_t, 0)
QUARN_PACKED_ACCESS(PackedInt64Array, int64_t, 0)
QUARN_PACKED_ACCESS(PackedFloat32Array, float, 0.0f)
QUARN_PACKED_ACCESS(PackedFloat64Array, double, 0.0)
QUARN_PACKED_ACCESS(PackedStringArray, String, String())
QUARN_PACKED_ACCESS(PackedVector2Array, Vector2, Vector2(0, 0))
QUARN_PACKED_ACCESS(PackedVector3Array, Vector3, Vector3(0, 0, 0))
QUARN_PACKED_ACCESS(PackedColorArray, Color, Color(0, 0, 0, 1))
QUARN_PACKED_ACCESS(PackedVector4Array, Vector4, Vector4(0, 0, 0, 0))

#undef QUARN_PACKED_ACCESS

/* Fixed-width reads and writes */

namespace variant_call_packed_local {

template <typename U>
U read_le(const uint8_t *p_bytes) {
	U value = 0;
	for (size_t i = 0; i < sizeof(U); i++) {
		value |= U(p_bytes[i]) << (8 * i);
	}
	return value;
}

template <typename U>
void write_le(uint8_t *p_bytes, U p_value) {
	for (size_t i = 0; i < sizeof(U); i++) {
		p_bytes[i] = uint8_t(p_value >> (8 * i));
	}
}

uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// The binary16 value, exactly, as a binary32.
float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half >> 15) << 31;
	uint32_t exponent = (p_half >> 10) & 0x1F;
	uint32_t mantissa = p_half & 0x3FF;
	if (exponent == 0) {
		if (mantissa == 0) {
			return bits_float(sign);
		}
		int shifts = 0;
		while (!(mantissa & 0x400)) {
			mantissa <<= 1;
			shifts++;
		}
		return bits_float(sign | (uint32_t(113 - shifts) << 23) | ((mantissa & 0x3FF) << 13));
	}
	if (exponent == 31) {
		return bits_float(sign | 0x7F800000 | (mantissa << 13));
	}
	return bits_float(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

// Rounded towards zero; values below the smallest normal binary16 become +0
// and values too large for it infinity of their sign.
uint16_t float_to_half(float p_value) {
	const uint32_t bits = float_bits(p_value);
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	if (exponent >= 143) {
		return sign | 0x7C00 | ((exponent == 255 && mantissa != 0) ? 0x3FF : 0);
	}
	if (exponent <= 112) {
		return 0;
	}
	return sign | uint16_t((exponent - 112) << 10) | uint16_t(mantissa >> 13);
}

} // namespace variant_call_packed_local

#define QUARN_DECODE_INT(m_name, m_unsigned, m_result)                                                          \
	int64_t func_PackedByteArray_##m_name(PackedByteArray *p_instance, int64_t p_offset) {                      \
		const int64_t size = p_instance->size();                                                                \
		QUARN_DECODE_CHECK_##m_unsigned;                                                                        \
		return int64_t(m_result(variant_call_packed_local::read_le<m_unsigned>(p_instance->ptr() + p_offset))); \
	}
// The condition texts are part of the reports: keep their spacing.
// clang-format off
#define QUARN_DECODE_CHECK_uint8_t ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0)
#define QUARN_DECODE_CHECK_uint16_t ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0)
#define QUARN_DECODE_CHECK_uint32_t ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0)
#define QUARN_DECODE_CHECK_uint64_t ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0)

QUARN_DECODE_INT(decode_u8, uint8_t, uint8_t)
QUARN_DECODE_INT(decode_s8, uint8_t, int8_t)
QUARN_DECODE_INT(decode_u16, uint16_t, uint16_t)
QUARN_DECODE_INT(decode_s16, uint16_t, int16_t)
QUARN_DECODE_INT(decode_u32, uint32_t, uint32_t)
QUARN_DECODE_INT(decode_s32, uint32_t, int32_t)
QUARN_DECODE_INT(decode_u64, uint64_t, int64_t)
QUARN_DECODE_INT(decode_s64, uint64_t, int64_t)

double func_PackedByteArray_decode_half(PackedByteArray *p_instance, int64_t p_offset) {
	const int64_t size = p_instance->size();
	QUARN_DECODE_CHECK_uint16_t;
	return variant_call_packed_local::half_to_float(variant_call_packed_local::read_le<uint16_t>(p_instance->ptr() + p_offset));
}

double func_PackedByteArray_decode_float(PackedByteArray *p_instance, int64_t p_offset) {
	const int64_t size = p_instance->size();
	QUARN_DECODE_CHECK_uint32_t;
	return variant_call_packed_local::bits_float(variant_call_packed_local::read_le<uint32_t>(p_instance->ptr() + p_offset));
}

double func_PackedByteArray_decode_double(PackedByteArray *p_instance, int64_t p_offset) {
	const int64_t size = p_instance->size();
	QUARN_DECODE_CHECK_uint64_t;
	const uint64_t bits = variant_call_packed_local::read_le<uint64_t>(p_instance->ptr() + p_offset);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

#undef QUARN_DECODE_INT
#undef QUARN_DECODE_CHECK_uint8_t
#undef QUARN_DECODE_CHECK_uint16_t
#undef QUARN_DECODE_CHECK_uint32_t
#undef QUARN_DECODE_CHECK_uint64_t

#define QUARN_ENCODE_CHECK(m_width)          \
	const int64_t size = p_instance->size(); \
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - m_width)

#define QUARN_ENCODE_INT(m_name, m_unsigned, m_width)                                                                  \
	void func_PackedByteArray_##m_name(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {               \
		QUARN_ENCODE_CHECK(m_width);                                                                                   \
		variant_call_packed_local::write_le<m_unsigned>(p_instance->ptrw() + p_offset, m_unsigned(uint64_t(p_value))); \
	}

QUARN_ENCODE_INT(encode_u8, uint8_t, 1)
QUARN_ENCODE_INT(encode_s8, uint8_t, 1)
QUARN_ENCODE_INT(encode_u16, uint16_t, 2)
QUARN_ENCODE_INT(encode_s16, uint16_t, 2)
QUARN_ENCODE_INT(encode_u32, uint32_t, 4)
QUARN_ENCODE_INT(encode_s32, uint32_t, 4)
QUARN_ENCODE_INT(encode_u64, uint64_t, 8)
QUARN_ENCODE_INT(encode_s64, uint64_t, 8)

void func_PackedByteArray_encode_half(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	QUARN_ENCODE_CHECK(2);
	variant_call_packed_local::write_le<uint16_t>(p_instance->ptrw() + p_offset, variant_call_packed_local::float_to_half(float(p_value)));
}

void func_PackedByteArray_encode_float(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	QUARN_ENCODE_CHECK(4);
	variant_call_packed_local::write_le<uint32_t>(p_instance->ptrw() + p_offset, variant_call_packed_local::float_bits(float(p_value)));
}

void func_PackedByteArray_encode_double(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	QUARN_ENCODE_CHECK(8);
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	variant_call_packed_local::write_le<uint64_t>(p_instance->ptrw() + p_offset, bits);
}

#undef QUARN_ENCODE_INT
#undef QUARN_ENCODE_CHECK

// Reverses the bytes of p_count units of m_bytes bytes from p_offset; a
// negative count means every whole unit up to the end.
#define QUARN_BSWAP(m_bits, m_bytes)                                                                          \
	void func_PackedByteArray_bswap##m_bits(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) { \
		const int64_t sz = p_instance->size();                                                                \
		if (sz == 0 || p_count == 0) {                                                                        \
			return;                                                                                           \
		}                                                                                                     \
		ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - m_bytes);                                      \
		if (p_count < 0) {                                                                                    \
			p_count = (sz - p_offset) / m_bytes;                                                              \
		}                                                                                                     \
		ERR_FAIL_COND(p_count > floor((sz - p_offset) / m_bytes));                                            \
		uint8_t *bytes = p_instance->ptrw() + p_offset;                                                       \
		for (int64_t unit = 0; unit < p_count; unit++) {                                                      \
			uint8_t *first = bytes + unit * m_bytes;                                                          \
			std::reverse(first, first + m_bytes);                                                             \
		}                                                                                                     \
	}

QUARN_BSWAP(16, 2)
QUARN_BSWAP(32, 4)
QUARN_BSWAP(64, 8)

#undef QUARN_BSWAP
// clang-format on

/* The shared set */

namespace variant_call_packed_local {

template <typename T>
void packed_clear(Vector<T> *p_instance) {
	*p_instance = Vector<T>();
}

// A copy sharing the storage until either side changes.
template <typename T>
Vector<T> packed_duplicate(Vector<T> *p_instance) {
	return *p_instance;
}

template <typename T>
int64_t packed_bsearch(Vector<T> *p_instance, const T &p_value, bool p_before) {
	return p_instance->bsearch(p_value, p_before);
}

// Ascending by the element's less-than. The checking form keeps the scans
// inside the array when the order is not strict (a NaN compares false both
// ways); the order of such elements is then unspecified.
template <typename T>
void packed_sort(Vector<T> *p_instance) {
	const int64_t len = p_instance->size();
	if (len == 0) {
		return;
	}
	SortArray<T, DefaultComparator<T>, true, false> sorter;
	sorter.sort(p_instance->ptrw(), len);
}

template <typename T>
void register_get(Variant::Type p_type);
template <typename T>
void register_set(Variant::Type p_type);

#define QUARN_PACKED_GET_SET(m_type)                                                  \
	template <>                                                                       \
	void register_get<m_type>(Variant::Type p_type) {                                 \
		bind_builtin_method<BuiltinSelf<&func_##m_type##_get, true>>(p_type, "get");  \
	}                                                                                 \
	template <>                                                                       \
	void register_set<m_type>(Variant::Type p_type) {                                 \
		bind_builtin_method<BuiltinSelf<&func_##m_type##_set, false>>(p_type, "set"); \
	}

QUARN_PACKED_GET_SET(PackedByteArray)
QUARN_PACKED_GET_SET(PackedInt32Array)
QUARN_PACKED_GET_SET(PackedInt64Array)
QUARN_PACKED_GET_SET(PackedFloat32Array)
QUARN_PACKED_GET_SET(PackedFloat64Array)
QUARN_PACKED_GET_SET(PackedStringArray)
QUARN_PACKED_GET_SET(PackedVector2Array)
QUARN_PACKED_GET_SET(PackedVector3Array)
QUARN_PACKED_GET_SET(PackedColorArray)
QUARN_PACKED_GET_SET(PackedVector4Array)

#undef QUARN_PACKED_GET_SET

template <typename T>
void register_shared_methods(Variant::Type p_type, bool p_to_byte_array) {
	typedef Vector<T> P;
	bind_builtin_method<BuiltinMember<&P::size>>(p_type, "size");
	bind_builtin_method<BuiltinMember<&P::is_empty>>(p_type, "is_empty");
	bind_builtin_method<BuiltinMember<&P::push_back>>(p_type, "push_back");
	bind_builtin_method<BuiltinMember<&P::push_back>>(p_type, "append");
	bind_builtin_method<BuiltinMember<&P::append_array>>(p_type, "append_array");
	bind_builtin_method<BuiltinMember<&P::remove_at>>(p_type, "remove_at");
	bind_builtin_method<BuiltinMember<&P::insert>>(p_type, "insert");
	bind_builtin_method<BuiltinMember<&P::fill>>(p_type, "fill");
	bind_builtin_method<BuiltinMember<&P::resize>>(p_type, "resize");
	bind_builtin_method<BuiltinSelf<&packed_clear<T>, false>>(p_type, "clear");
	bind_builtin_method<BuiltinMember<&P::has>>(p_type, "has");
	bind_builtin_method<BuiltinMember<&P::reverse>>(p_type, "reverse");
	bind_builtin_method<BuiltinMember<&P::slice>>(p_type, "slice", { Variant(INT_MAX) });
	if (p_to_byte_array) {
		if constexpr (std::is_same_v<T, String>) {
			bind_builtin_method<BuiltinSelf<&func_PackedStringArray_to_byte_array, true>>(p_type, "to_byte_array");
		} else {
			bind_builtin_method<BuiltinMember<&P::to_byte_array>>(p_type, "to_byte_array");
		}
	}
	bind_builtin_method<BuiltinSelf<&packed_sort<T>, false>>(p_type, "sort");
	bind_builtin_method<BuiltinMember<&P::bsearch>>(p_type, "bsearch", { Variant(true) });
	bind_builtin_method<BuiltinSelf<&packed_duplicate<T>, true>>(p_type, "duplicate");
	// The older signatures, identical but for the const flag.
	bind_builtin_compat_method<BuiltinSelf<&packed_duplicate<T>, false>>(p_type, "duplicate");
	bind_builtin_compat_method<BuiltinSelf<&packed_bsearch<T>, false>>(p_type, "bsearch", { Variant(true) });
	bind_builtin_method<BuiltinMember<&P::find>>(p_type, "find", { Variant(0) });
	bind_builtin_method<BuiltinMember<&P::rfind>>(p_type, "rfind", { Variant(-1) });
	bind_builtin_method<BuiltinMember<&P::count>>(p_type, "count");
	bind_builtin_method<BuiltinMember<&P::erase>>(p_type, "erase");
}

#define QUARN_BIND_BYTES(m_name, ...) bind_builtin_method<BuiltinSelf<&func_PackedByteArray_##m_name, IS_CONST>>(Variant::PACKED_BYTE_ARRAY, #m_name, ##__VA_ARGS__)

void register_byte_array_methods() {
	{
		constexpr bool IS_CONST = true;
		QUARN_BIND_BYTES(get_string_from_ascii);
		QUARN_BIND_BYTES(get_string_from_utf8);
		QUARN_BIND_BYTES(get_string_from_utf16);
		QUARN_BIND_BYTES(get_string_from_utf32);
		QUARN_BIND_BYTES(get_string_from_wchar);
		QUARN_BIND_BYTES(get_string_from_multibyte_char, { Variant(String()) });
		QUARN_BIND_BYTES(hex_encode);
		QUARN_BIND_BYTES(compress, { Variant(0) });
		QUARN_BIND_BYTES(decompress, { Variant(0) });
		QUARN_BIND_BYTES(decompress_dynamic, { Variant(0) });
		QUARN_BIND_BYTES(decode_u8);
		QUARN_BIND_BYTES(decode_s8);
		QUARN_BIND_BYTES(decode_u16);
		QUARN_BIND_BYTES(decode_s16);
		QUARN_BIND_BYTES(decode_u32);
		QUARN_BIND_BYTES(decode_s32);
		QUARN_BIND_BYTES(decode_u64);
		QUARN_BIND_BYTES(decode_s64);
		QUARN_BIND_BYTES(decode_half);
		QUARN_BIND_BYTES(decode_float);
		QUARN_BIND_BYTES(decode_double);
		QUARN_BIND_BYTES(has_encoded_var, { Variant(false) });
		QUARN_BIND_BYTES(decode_var, { Variant(false) });
		QUARN_BIND_BYTES(decode_var_size, { Variant(false) });
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_s32_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_int32_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_s64_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_int64_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_float_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_float32_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_double_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_float64_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_vector2_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_vector2_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_vector3_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_vector3_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_vector4_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_vector4_array");
		bind_builtin_method<BuiltinSelf<&func_PackedByteArray_decode_color_array, true>>(Variant::PACKED_BYTE_ARRAY, "to_color_array");
	}
	{
		constexpr bool IS_CONST = false;
		QUARN_BIND_BYTES(bswap16, { Variant(0), Variant(-1) });
		QUARN_BIND_BYTES(bswap32, { Variant(0), Variant(-1) });
		QUARN_BIND_BYTES(bswap64, { Variant(0), Variant(-1) });
		QUARN_BIND_BYTES(encode_u8);
		QUARN_BIND_BYTES(encode_s8);
		QUARN_BIND_BYTES(encode_u16);
		QUARN_BIND_BYTES(encode_s16);
		QUARN_BIND_BYTES(encode_u32);
		QUARN_BIND_BYTES(encode_s32);
		QUARN_BIND_BYTES(encode_u64);
		QUARN_BIND_BYTES(encode_s64);
		QUARN_BIND_BYTES(encode_half);
		QUARN_BIND_BYTES(encode_float);
		QUARN_BIND_BYTES(encode_double);
		QUARN_BIND_BYTES(encode_var, { Variant(false) });
	}
}

#undef QUARN_BIND_BYTES

} // namespace variant_call_packed_local

void register_packed_array_builtin_methods() {
	using namespace variant_call_packed_local;
	// get and set of every type first, in this order.
	register_get<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	register_get<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	register_get<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	register_get<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	register_get<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	register_get<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	register_get<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	register_get<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	register_get<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	register_get<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);
	register_set<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	register_set<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	register_set<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	register_set<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	register_set<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	register_set<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	register_set<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	register_set<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	register_set<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	register_set<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);

	register_shared_methods<uint8_t>(Variant::PACKED_BYTE_ARRAY, false);
	register_byte_array_methods();
	register_shared_methods<int32_t>(Variant::PACKED_INT32_ARRAY, true);
	register_shared_methods<int64_t>(Variant::PACKED_INT64_ARRAY, true);
	register_shared_methods<float>(Variant::PACKED_FLOAT32_ARRAY, true);
	register_shared_methods<double>(Variant::PACKED_FLOAT64_ARRAY, true);
	register_shared_methods<String>(Variant::PACKED_STRING_ARRAY, true);
	register_shared_methods<Vector2>(Variant::PACKED_VECTOR2_ARRAY, true);
	register_shared_methods<Vector3>(Variant::PACKED_VECTOR3_ARRAY, true);
	register_shared_methods<Color>(Variant::PACKED_COLOR_ARRAY, true);
	register_shared_methods<Vector4>(Variant::PACKED_VECTOR4_ARRAY, true);
}
