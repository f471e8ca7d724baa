#include "core/variant/variant_call_byte_array.h"

#include "core/io/compression.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back(uint8_t(c));
	}
	return out;
}

std::string string_of(const PackedByteArray &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

// Text with repeats, so every codec has something to compress.
PackedByteArray sample_bytes() {
	std::string text;
	for (int i = 0; i < 300; i++) {
		text += "line " + std::to_string(i % 17) + " of the sample text\n";
	}
	return bytes_of(text);
}

TEST(PackedByteArrayVariants, EncodeAndDecodeAtAnOffset) {
	ObjectEnvironment environment;

	const Variant values[] = { int64_t(7), "text", Vector3(1, 2, 3), Array({ int64_t(1), "a" }), PackedStringArray({ "x" }) };
	for (const Variant &value : values) {
		PackedByteArray bytes;
		bytes.resize(64);
		const int64_t size = func_PackedByteArray_encode_var(&bytes, 8, value, false);
		ASSERT_GT(size, 0);
		EXPECT_EQ(func_PackedByteArray_decode_var_size(&bytes, 8, false), size);
		EXPECT_TRUE(func_PackedByteArray_has_encoded_var(&bytes, 8, false));
		EXPECT_EQ(func_PackedByteArray_decode_var(&bytes, 8, false), value);
	}

	// One byte too short: -1, nothing written, no report.
	PackedByteArray short_bytes;
	short_bytes.resize(11); // "text" takes 12 bytes.
	memset(short_bytes.ptrw(), 0xAB, 11);
	const PackedByteArray before = short_bytes;
	EXPECT_EQ(func_PackedByteArray_encode_var(&short_bytes, 0, "text", false), -1);
	EXPECT_EQ(short_bytes, before);
	EXPECT_EQ(short_bytes.size(), 11);
	// Offsets whose sum with the length would overflow are past the end too.
	EXPECT_EQ(func_PackedByteArray_encode_var(&short_bytes, INT64_MAX - 2, "text", false), -1);
	EXPECT_EQ(func_PackedByteArray_encode_var(&short_bytes, INT64_MAX, int64_t(1), false), -1);
	EXPECT_EQ(short_bytes, before);
}

TEST(PackedByteArrayVariants, BadOffsetsAndEmptyArrays) {
	ObjectEnvironment environment;

	PackedByteArray bytes = { 0, 0, 0, 0 };
	{
		ErrorCapture capture;
		EXPECT_EQ(func_PackedByteArray_decode_var(&bytes, -1, false).get_type(), Variant::NIL);
		EXPECT_FALSE(func_PackedByteArray_has_encoded_var(&bytes, -1, false));
		EXPECT_EQ(func_PackedByteArray_decode_var_size(&bytes, -1, false), 0);
		EXPECT_EQ(func_PackedByteArray_encode_var(&bytes, -1, 1, false), -1);
		ASSERT_EQ(capture.count(), 4u);
		expect_report(capture, 0, "func_PackedByteArray_decode_var", "Condition \"p_offset < 0\" is true. Returning: Variant()", "");
		expect_report(capture, 1, "func_PackedByteArray_has_encoded_var", "Condition \"p_offset < 0\" is true. Returning: false", "");
		expect_report(capture, 2, "func_PackedByteArray_decode_var_size", "Condition \"p_offset < 0\" is true. Returning: 0", "");
		expect_report(capture, 3, "func_PackedByteArray_encode_var", "Condition \"p_offset < 0\" is true. Returning: -1", "");
	}

	// Empty, at the end, past the end and far past it: the decoder refuses
	// without reading outside the array.
	PackedByteArray empty;
	for (PackedByteArray *array : { &empty, &bytes }) {
		for (const int64_t offset : { int64_t(0), int64_t(4), int64_t(5), (int64_t(1) << 32) + 2, int64_t(INT64_MAX) }) {
			if (array == &bytes && offset == 0) {
				continue;
			}
			ErrorCapture capture;
			EXPECT_EQ(func_PackedByteArray_decode_var(array, offset, false).get_type(), Variant::NIL) << offset;
			EXPECT_EQ(func_PackedByteArray_decode_var_size(array, offset, false), 0) << offset;
			EXPECT_FALSE(func_PackedByteArray_has_encoded_var(array, offset, false)) << offset;
			ASSERT_EQ(capture.count(), 3u);
			expect_report(capture, 0, "decode_variant", "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA", "");
		}
	}
	EXPECT_EQ(func_PackedByteArray_decode_var_size(&bytes, 0, false), 4);
}

TEST(PackedByteArrayCompression, RoundTripsOfEveryMode) {
	ObjectEnvironment environment;

	const PackedByteArray input = sample_bytes();
	for (int mode = Compression::MODE_FASTLZ; mode <= Compression::MODE_GZIP; mode++) {
		PackedByteArray in = input;
		const PackedByteArray compressed = func_PackedByteArray_compress(&in, mode);
		ASSERT_GT(compressed.size(), 0) << mode;
		EXPECT_LT(compressed.size(), input.size()) << mode;
		PackedByteArray packed = compressed;
		EXPECT_EQ(func_PackedByteArray_decompress(&packed, input.size(), mode), input) << mode;
		if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP) {
			EXPECT_EQ(func_PackedByteArray_decompress_dynamic(&packed, -1, mode), input) << mode;
		}
	}

	// Short input: FastLZ pads to 16 bytes, so the exact size comes back.
	PackedByteArray tiny = { 1, 2, 3 };
	PackedByteArray tiny_packed = func_PackedByteArray_compress(&tiny, Compression::MODE_FASTLZ);
	EXPECT_EQ(func_PackedByteArray_decompress(&tiny_packed, 3, Compression::MODE_FASTLZ), tiny);

	PackedByteArray empty;
	EXPECT_TRUE(func_PackedByteArray_compress(&empty, Compression::MODE_ZSTD).is_empty());
}

TEST(PackedByteArrayCompression, OutsideToolsReadWhatIsWritten) {
	ObjectEnvironment environment;
	QUARN_SKIP_WITHOUT_TOOL("gzip");
	QUARN_SKIP_WITHOUT_TOOL("zstd");

	PackedByteArray input = sample_bytes();
	std::string out;
	ASSERT_TRUE(run_tool("gzip -dc", string_of(func_PackedByteArray_compress(&input, Compression::MODE_GZIP)), &out));
	EXPECT_EQ(out, string_of(input));
	ASSERT_TRUE(run_tool("zstd -d -q -c", string_of(func_PackedByteArray_compress(&input, Compression::MODE_ZSTD)), &out));
	EXPECT_EQ(out, string_of(input));

	// And the other way round, Brotli included (decoded only).
	std::string packed;
	ASSERT_TRUE(run_tool("gzip -9 -c", string_of(input), &packed));
	PackedByteArray gzip_bytes = bytes_of(packed);
	EXPECT_EQ(func_PackedByteArray_decompress_dynamic(&gzip_bytes, -1, Compression::MODE_GZIP), input);
	if (tool_available("brotli")) {
		ASSERT_TRUE(run_tool("brotli -c", string_of(input), &packed));
		PackedByteArray brotli_bytes = bytes_of(packed);
		EXPECT_EQ(func_PackedByteArray_decompress(&brotli_bytes, input.size(), Compression::MODE_BROTLI), input);
		EXPECT_EQ(func_PackedByteArray_decompress_dynamic(&brotli_bytes, -1, Compression::MODE_BROTLI), input);
	}
}

TEST(PackedByteArrayCompression, Failures) {
	ObjectEnvironment environment;

	PackedByteArray input = sample_bytes();
	PackedByteArray empty;
	ErrorCapture capture;

	EXPECT_TRUE(func_PackedByteArray_decompress(&input, 0, 0).is_empty());
	expect_report(capture, 0, "func_PackedByteArray_decompress", "Method/function failed. Returning: decompressed", "Decompression buffer size must be greater than zero.");
	EXPECT_TRUE(func_PackedByteArray_decompress(&empty, 16, 0).is_empty());
	expect_report(capture, 1, "func_PackedByteArray_decompress", "Method/function failed. Returning: decompressed", "Compressed buffer size must be greater than zero.");

	// FastLZ cannot be decoded without its size.
	capture.clear();
	PackedByteArray fastlz = func_PackedByteArray_compress(&input, Compression::MODE_FASTLZ);
	EXPECT_TRUE(func_PackedByteArray_decompress_dynamic(&fastlz, -1, Compression::MODE_FASTLZ).is_empty());
	EXPECT_EQ(capture.last_message(), "Decompression failed.");
	// A limit below the output size fails the same way.
	capture.clear();
	PackedByteArray deflate = func_PackedByteArray_compress(&input, Compression::MODE_DEFLATE);
	EXPECT_TRUE(func_PackedByteArray_decompress_dynamic(&deflate, 100, Compression::MODE_DEFLATE).is_empty());
	EXPECT_EQ(capture.last_message(), "Decompression failed.");

	// Brotli only decodes: compressing gives an empty array after reports.
	capture.clear();
	EXPECT_TRUE(func_PackedByteArray_compress(&input, Compression::MODE_BROTLI).is_empty());
	EXPECT_FALSE(capture.empty());
}

TEST(PackedByteArrayReinterpret, TypedArrays) {
	ObjectEnvironment environment;

	PackedByteArray ints = { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
	EXPECT_EQ(func_PackedByteArray_decode_s32_array(&ints), PackedInt32Array({ 1, -1 }));
	EXPECT_EQ(func_PackedByteArray_decode_s64_array(&ints), PackedInt64Array({ int64_t(0xFFFFFFFF00000001ull) }));
	PackedByteArray floats = { 0, 0, 0x80, 0x3F };
	EXPECT_EQ(func_PackedByteArray_decode_float_array(&floats), PackedFloat32Array({ 1.0f }));

	PackedByteArray twenty_four;
	twenty_four.resize(24);
	EXPECT_EQ(func_PackedByteArray_decode_vector3_array(&twenty_four).size(), 2);
	EXPECT_EQ(func_PackedByteArray_decode_double_array(&twenty_four).size(), 3);
	EXPECT_EQ(func_PackedByteArray_decode_vector2_array(&twenty_four).size(), 3);

	PackedByteArray empty;
	EXPECT_TRUE(func_PackedByteArray_decode_s32_array(&empty).is_empty());
	EXPECT_TRUE(func_PackedByteArray_decode_color_array(&empty).is_empty());

	ErrorCapture capture;
	PackedByteArray six = { 1, 2, 3, 4, 5, 6 };
	EXPECT_TRUE(func_PackedByteArray_decode_s32_array(&six).is_empty());
	expect_report(capture, 0, "func_PackedByteArray_decode_s32_array", "Condition \"size % sizeof(int32_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
	PackedByteArray sixteen;
	sixteen.resize(16);
	EXPECT_TRUE(func_PackedByteArray_decode_vector3_array(&sixteen).is_empty());
	expect_report(capture, 1, "func_PackedByteArray_decode_vector3_array", "Condition \"size % sizeof(Vector3)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array.");
	EXPECT_TRUE(func_PackedByteArray_decode_color_array(&six).is_empty());
	expect_report(capture, 2, "func_PackedByteArray_decode_color_array", "Condition \"size % sizeof(Color)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray.");
	EXPECT_TRUE(func_PackedByteArray_decode_s64_array(&six).is_empty());
	EXPECT_EQ(capture.last_message(), "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
	EXPECT_TRUE(func_PackedByteArray_decode_float_array(&six).is_empty());
	EXPECT_EQ(capture.last_message(), "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
	EXPECT_TRUE(func_PackedByteArray_decode_double_array(&six).is_empty());
	EXPECT_EQ(capture.last_message(), "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
	EXPECT_TRUE(func_PackedByteArray_decode_vector2_array(&six).is_empty());
	EXPECT_EQ(capture.last_message(), "PackedByteArray size must be a multiple of 8 (size of Vector2) to convert to PackedVector2Array.");
	EXPECT_TRUE(func_PackedByteArray_decode_vector4_array(&six).is_empty());
	EXPECT_EQ(capture.last_message(), "PackedByteArray size must be a multiple of 16 (size of Vector4) to convert to PackedVector4Array.");
}

TEST(PackedByteArrayText, Decoders) {
	ObjectEnvironment environment;

	PackedByteArray a_zero_b = { 0x41, 0x00, 0x42 };
	EXPECT_EQ(func_PackedByteArray_get_string_from_ascii(&a_zero_b), "A");
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf8(&a_zero_b), "A");
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf16(&a_zero_b), "A"); // The odd byte is dropped.
	EXPECT_EQ(func_PackedByteArray_get_string_from_wchar(&a_zero_b), "A");
	PackedByteArray latin = { 0xE9 };
	EXPECT_EQ(func_PackedByteArray_get_string_from_ascii(&latin), String(U"\u00e9"));
	PackedByteArray utf8 = { 0xC3, 0xA9 };
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf8(&utf8), String(U"\u00e9"));
	PackedByteArray bom = { 0xFF, 0xFE, 0x41, 0x00 };
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf16(&bom), "A");
	PackedByteArray utf32 = { 0x41, 0, 0, 0, 0x42 };
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf32(&utf32), "A");
	PackedByteArray hex = { 0x00, 0xAB, 0x10 };
	EXPECT_EQ(func_PackedByteArray_hex_encode(&hex), "00ab10");

	PackedByteArray empty;
	EXPECT_EQ(func_PackedByteArray_get_string_from_ascii(&empty), "");
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf8(&empty), "");
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf16(&empty), "");
	EXPECT_EQ(func_PackedByteArray_get_string_from_utf32(&empty), "");
	EXPECT_EQ(func_PackedByteArray_get_string_from_multibyte_char(&empty, "cp1252"), "");
	EXPECT_EQ(func_PackedByteArray_hex_encode(&empty), "");

	PackedStringArray strings = { "ab", "" };
	EXPECT_EQ(func_PackedStringArray_to_byte_array(&strings), PackedByteArray({ 0x61, 0x62, 0x00, 0x00 }));
	PackedStringArray no_strings;
	EXPECT_TRUE(func_PackedStringArray_to_byte_array(&no_strings).is_empty());
}

} // namespace
