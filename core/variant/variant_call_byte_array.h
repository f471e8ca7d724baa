#pragma once

// The conversions of whole byte arrays that the built-in methods of
// PackedByteArray run: values in the binary variant encoding at an offset,
// compression, reinterpretation as the typed packed arrays, and text. Also
// the byte form of a PackedStringArray.
//
// Each takes the receiver first. None keeps state or takes a lock: bad
// offsets and sizes are reported and the function returns its neutral value
// (0, -1, false, Nil, an empty String or array), leaving the receiver as it
// was.

#include "core/string/ustring.h"
#include "core/templates/vector.h"

class Variant;

// Binary variant values from the offset to the end (decode) or written at
// the offset (encode: -1 when the array is too short, which never grows).
Variant func_PackedByteArray_decode_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);
int64_t func_PackedByteArray_decode_var_size(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);
bool func_PackedByteArray_has_encoded_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);
int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_full_objects);

// The compression front end; p_mode is its mode number.
PackedByteArray func_PackedByteArray_compress(PackedByteArray *p_instance, int p_mode);
PackedByteArray func_PackedByteArray_decompress(PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode);
PackedByteArray func_PackedByteArray_decompress_dynamic(PackedByteArray *p_instance, int64_t p_buffer_size, int p_mode);

// The bytes copied unchanged into elements; the size must be a multiple of
// the element size.
PackedInt32Array func_PackedByteArray_decode_s32_array(PackedByteArray *p_instance);
PackedInt64Array func_PackedByteArray_decode_s64_array(PackedByteArray *p_instance);
PackedFloat32Array func_PackedByteArray_decode_float_array(PackedByteArray *p_instance);
PackedFloat64Array func_PackedByteArray_decode_double_array(PackedByteArray *p_instance);
PackedVector2Array func_PackedByteArray_decode_vector2_array(PackedByteArray *p_instance);
PackedVector3Array func_PackedByteArray_decode_vector3_array(PackedByteArray *p_instance);
PackedVector4Array func_PackedByteArray_decode_vector4_array(PackedByteArray *p_instance);
PackedColorArray func_PackedByteArray_decode_color_array(PackedByteArray *p_instance);

// Text: every one gives the empty String for an empty array.
String func_PackedByteArray_get_string_from_ascii(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf8(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf16(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf32(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_wchar(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_multibyte_char(PackedByteArray *p_instance, const String &p_charset);
String func_PackedByteArray_hex_encode(PackedByteArray *p_instance);

// Each string's UTF-8 bytes followed by one zero byte.
PackedByteArray func_PackedStringArray_to_byte_array(PackedStringArray *p_instance);
