#include "core/variant/variant_builtin_registry.h"

#include "builtin_call_test_support.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace variant_call_packed_test {

struct VariantCallPackedTest : public ::testing::Test {
	ObjectEnvironment environment;
};

using namespace builtin_call_test;

PackedByteArray bytes(std::initializer_list<uint8_t> p_bytes) {
	return PackedByteArray(p_bytes);
}

/* The shared set */

TEST_F(VariantCallPackedTest, TheSharedMethods) {
	Variant a = PackedInt32Array({ 1, 2, 3 });
	EXPECT_EQ(call(a, "push_back", { 4 }), Variant(false));
	EXPECT_EQ(call(a, "append", { int64_t(4294967297) }), Variant(false));
	EXPECT_EQ(PackedInt32Array(a), PackedInt32Array({ 1, 2, 3, 4, 1 }));
	EXPECT_EQ(call(a, "find", { 1, -2 }), Variant(4));
	EXPECT_EQ(call(a, "find", { 2, -2 }), Variant(-1));
	EXPECT_EQ(call(a, "find", { 1, -6 }), Variant(-1));
	EXPECT_EQ(call(a, "rfind", { 1 }), Variant(4));
	EXPECT_EQ(call(a, "rfind", { 1, -2 }), Variant(0));
	EXPECT_EQ(call(a, "rfind", { 1, 5 }), Variant(-1));
	EXPECT_EQ(call(a, "count", { 1 }), Variant(2));
	EXPECT_EQ(call(a, "slice", { 1 }), Variant(PackedInt32Array({ 2, 3, 4, 1 })));
	EXPECT_EQ(call(a, "slice", { -2, 5 }), Variant(PackedInt32Array({ 4, 1 })));
	EXPECT_EQ(call(a, "get", { 1 }), Variant(2));

	ErrorCapture capture;
	EXPECT_EQ(call(a, "slice", { 3, 1 }), Variant(PackedInt32Array()));
	expect_report(capture, 0, "slice", R"~(Condition "begin > end" is true. Returning: result)~", "");
	EXPECT_EQ(call(a, "get", { -1 }), Variant(0));
	expect_report(capture, 1, "func_PackedInt32Array_get", "Index p_index = -1 is out of bounds (p_instance->size() = 5).", "");
	Variant colors = PackedColorArray();
	EXPECT_EQ(call(colors, "get", { 0 }), Variant(Color(0, 0, 0, 1)));
	expect_report(capture, 2, "func_PackedColorArray_get", "Index p_index = 0 is out of bounds (p_instance->size() = 0).", "");
	call(a, "set", { 5, 0 });
	expect_report(capture, 3, "func_PackedInt32Array_set", "Index p_index = 5 is out of bounds (p_instance->size() = 5).", "");
	EXPECT_EQ(capture.count(), 4u);

	Variant floats = PackedFloat32Array();
	call(floats, "push_back", { 0.1 });
	EXPECT_EQ(call(floats, "has", { 0.1 }), Variant(true));
	Variant texts = PackedStringArray({ "b", "a", "", "5" });
	EXPECT_EQ(call(texts, "has", { 5 }), Variant(true));
	call(texts, "sort");
	EXPECT_EQ(texts, Variant(PackedStringArray({ "", "5", "a", "b" })));

	Variant strings = PackedStringArray({ String(), String() });
	EXPECT_EQ(call(strings, "to_byte_array"), Variant(bytes({ 0, 0 })));
	Variant v2 = PackedVector2Array({ Vector2(1, 2) });
	EXPECT_EQ(PackedByteArray(call(v2, "to_byte_array")).size(), 8);
	EXPECT_EQ(call(v2, "erase", { Vector2(1, 2) }), Variant(true));
	EXPECT_EQ(call(v2, "is_empty"), Variant(true));
}

TEST_F(VariantCallPackedTest, FloatsWithNaN) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	Variant a = PackedFloat64Array({ 1.0, nan, 2.0 });
	EXPECT_EQ(call(a, "has", { nan }), Variant(false));
	EXPECT_EQ(call(a, "find", { nan }), Variant(-1));
	EXPECT_EQ(call(a, "has", { 2.0 }), Variant(true));

	// Sorting stays inside the array whatever the NaNs do to the order, and
	// keeps every element.
	std::mt19937 random(7);
	for (int round = 0; round < 50; round++) {
		PackedFloat32Array values;
		const int size = 1 + int(random() % 200);
		int nans = 0;
		for (int i = 0; i < size; i++) {
			if (random() % 3 == 0) {
				values.push_back(NAN);
				nans++;
			} else {
				values.push_back(float(random() % 50));
			}
		}
		Variant v = values;
		call(v, "sort");
		const PackedFloat32Array sorted = v;
		ASSERT_EQ(sorted.size(), size);
		int sorted_nans = 0;
		for (int i = 0; i < size; i++) {
			sorted_nans += std::isnan(sorted[i]) ? 1 : 0;
		}
		EXPECT_EQ(sorted_nans, nans);
	}
	Variant plain = PackedFloat32Array({ 3, 1, 2 });
	call(plain, "sort");
	EXPECT_EQ(plain, Variant(PackedFloat32Array({ 1, 2, 3 })));
	EXPECT_EQ(call(plain, "bsearch", { 2 }), Variant(1));
	EXPECT_EQ(call(plain, "bsearch", { 2, false }), Variant(2));
}

TEST_F(VariantCallPackedTest, CopiesAreIndependent) {
	const PackedInt32Array source = { 1, 2 };
	Variant a = source;
	Variant copy = call(a, "duplicate");
	call(copy, "set", { 0, 9 });
	EXPECT_EQ(PackedInt32Array(a), source);
	Variant deep = a.duplicate(true);
	call(deep, "push_back", { 3 });
	EXPECT_EQ(PackedInt32Array(a), source);
}

TEST_F(VariantCallPackedTest, OlderSignaturesAreFoundOnlyByHash) {
	const Variant::Type types[] = { Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY };
	int records = 0;
	for (Variant::Type type : types) {
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		List<StringName> names;
		Variant::get_builtin_method_list(type, &names);
		int listed = 0;
		for (const StringName &name : names) {
			listed += (name == StringName("duplicate") || name == StringName("bsearch")) ? 1 : 0;
		}
		EXPECT_EQ(listed, 2);
		for (const char *name : { "duplicate", "bsearch" }) {
			const Vector<uint32_t> older = Variant::get_builtin_method_compatibility_hashes(type, name);
			ASSERT_EQ(older.size(), 1);
			records++;
			const uint32_t current = Variant::get_builtin_method_hash(type, name);
			EXPECT_NE(older[0], current);
			EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(type, name, older[0]), nullptr);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, name, current), Variant::get_ptr_builtin_method(type, name));
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, name, current ^ older[0] ^ 1), nullptr);
		}
	}
	EXPECT_EQ(records, 20);
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::ARRAY, "duplicate").is_empty());

	// The older duplicate of PackedInt32Array runs the same copy.
	const uint32_t older = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_INT32_ARRAY, "duplicate")[0];
	const PackedInt32Array source = { 4, 5 };
	PackedInt32Array result;
	Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_INT32_ARRAY, "duplicate", older)(const_cast<PackedInt32Array *>(&source), nullptr, &result, 0);
	EXPECT_EQ(result, source);
}

/* Byte codecs */

TEST_F(VariantCallPackedTest, FixedWidthReads) {
	Variant ff = bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	const struct {
		const char *method;
		int offset;
		Variant expected;
	} cases[] = {
		{ "decode_u8", 0, 255 },
		{ "decode_s8", 0, -1 },
		{ "decode_u16", 6, 65535 },
		{ "decode_s16", 6, -1 },
		{ "decode_u32", 0, int64_t(4294967295) },
		{ "decode_s32", 0, -1 },
		{ "decode_u64", 0, -1 },
		{ "decode_s64", 0, -1 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(ff, c.method, { c.offset }), c.expected) << c.method;
	}
	Variant le = bytes({ 0x34, 0x12 });
	EXPECT_EQ(call(le, "decode_u16", { 0 }), Variant(0x1234));

	ErrorCapture capture;
	EXPECT_EQ(call(ff, "decode_u16", { 7 }), Variant(0));
	expect_report(capture, 0, "func_PackedByteArray_decode_u16", R"~(Condition "p_offset < 0 || p_offset > (int64_t(size) - 2)" is true. Returning: 0)~", "");
	EXPECT_EQ(call(ff, "decode_u8", { -1 }), Variant(0));
	expect_report(capture, 1, "func_PackedByteArray_decode_u8", R"~(Condition "p_offset < 0 || p_offset > int64_t(size) - 1" is true. Returning: 0)~", "");
	EXPECT_EQ(call(ff, "decode_double", { 1 }), Variant(0.0));
	expect_report(capture, 2, "func_PackedByteArray_decode_double", R"~(Condition "p_offset < 0 || p_offset > (int64_t(size) - 8)" is true. Returning: 0)~", "");
}

TEST_F(VariantCallPackedTest, HalfPrecision) {
	const struct {
		double value;
		PackedByteArray expected;
	} cases[] = {
		{ 1.0, bytes({ 0x00, 0x3C }) },
		{ 65535.0, bytes({ 0xFF, 0x7B }) },
		{ 70000.0, bytes({ 0x00, 0x7C }) },
		{ -70000.0, bytes({ 0x00, 0xFC }) },
		{ -0.0, bytes({ 0x00, 0x00 }) },
		{ 1e-5, bytes({ 0x00, 0x00 }) },
		{ 6.1e-5, bytes({ 0x00, 0x00 }) },
		{ 6.2e-5, bytes({ 0x10, 0x04 }) },
		{ 1.0019, bytes({ 0x01, 0x3C }) },
		{ std::numeric_limits<double>::quiet_NaN(), bytes({ 0xFF, 0x7F }) },
	};
	for (const auto &c : cases) {
		Variant b = bytes({ 0, 0 });
		call(b, "encode_half", { 0, c.value });
		EXPECT_EQ(PackedByteArray(b), c.expected) << c.value;
	}
	Variant b = bytes({ 0x00, 0x3C });
	EXPECT_EQ(call(b, "decode_half", { 0 }), Variant(1.0));
	b = bytes({ 0x01, 0x00 });
	EXPECT_EQ(call(b, "decode_half", { 0 }), Variant(std::ldexp(1.0, -24)));
	b = bytes({ 0x00, 0xFC });
	EXPECT_EQ(call(b, "decode_half", { 0 }), Variant(-std::numeric_limits<double>::infinity()));
	b = bytes({ 0xFF, 0x03 });
	EXPECT_EQ(call(b, "decode_half", { 0 }), Variant(1023 * std::ldexp(1.0, -24)));
}

TEST_F(VariantCallPackedTest, FixedWidthWrites) {
	Variant b = bytes({ 0, 0 });
	call(b, "encode_u16", { 0, 0x12345 });
	EXPECT_EQ(PackedByteArray(b), bytes({ 0x45, 0x23 }));
	call(b, "encode_u8", { 1, 300 });
	EXPECT_EQ(PackedByteArray(b), bytes({ 0x45, 44 }));
	call(b, "encode_s8", { 0, -1 });
	EXPECT_EQ(PackedByteArray(b), bytes({ 0xFF, 44 }));

	Variant f = bytes({ 0, 0, 0, 0, 0, 0, 0, 0 });
	call(f, "encode_float", { 0, 0.1 });
	EXPECT_EQ(call(f, "decode_float", { 0 }), Variant(double(0.1f)));
	call(f, "encode_double", { 0, 0.1 });
	EXPECT_EQ(call(f, "decode_double", { 0 }), Variant(0.1));

	// A failed write leaves a shared buffer shared and unchanged.
	const PackedByteArray shared = f;
	ErrorCapture capture;
	call(f, "encode_u32", { 5, 1 });
	expect_report(capture, 0, "func_PackedByteArray_encode_u32", R"~(Condition "p_offset < 0 || p_offset > int64_t(size) - 4" is true.)~", "");
	EXPECT_EQ(PackedByteArray(f).ptr(), shared.ptr());
	Variant empty = PackedByteArray();
	call(empty, "encode_u8", { 0, 1 });
	expect_report(capture, 1, "func_PackedByteArray_encode_u8", R"~(Condition "p_offset < 0 || p_offset > int64_t(size) - 1" is true.)~", "");
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(VariantCallPackedTest, ByteSwaps) {
	Variant b = bytes({ 1, 2, 3, 4, 5 });
	call(b, "bswap16");
	EXPECT_EQ(PackedByteArray(b), bytes({ 2, 1, 4, 3, 5 }));
	b = bytes({ 0, 1, 2, 3, 4, 5 });
	call(b, "bswap32", { 1 });
	EXPECT_EQ(PackedByteArray(b), bytes({ 0, 4, 3, 2, 1, 5 }));
	b = bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
	call(b, "bswap32");
	EXPECT_EQ(PackedByteArray(b), bytes({ 3, 2, 1, 0, 7, 6, 5, 4, 8, 9 }));
	b = bytes({ 1, 2, 3, 4, 5, 6, 7, 8 });
	call(b, "bswap64");
	EXPECT_EQ(PackedByteArray(b), bytes({ 8, 7, 6, 5, 4, 3, 2, 1 }));

	ErrorCapture capture;
	b = bytes({ 1, 2, 3, 4 });
	call(b, "bswap16", { 0, 3 });
	expect_report(capture, 0, "func_PackedByteArray_bswap16", R"~(Condition "p_count > floor((sz - p_offset) / 2)" is true.)~", "");
	b = bytes({ 1, 2, 3, 4, 5, 6 });
	call(b, "bswap16", { 5 });
	expect_report(capture, 1, "func_PackedByteArray_bswap16", R"~(Condition "p_offset < 0 || p_offset > int64_t(sz) - 2" is true.)~", "");
	EXPECT_EQ(PackedByteArray(b), bytes({ 1, 2, 3, 4, 5, 6 }));
	Variant empty = PackedByteArray();
	call(empty, "bswap64", { 3 });
	call(b, "bswap32", { 9, 0 });
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(VariantCallPackedTest, WholeArrayConversions) {
	Variant b = bytes({ 1, 0, 0, 0, 2, 0, 0, 0 });
	EXPECT_EQ(call(b, "to_int32_array"), Variant(PackedInt32Array({ 1, 2 })));
	EXPECT_EQ(call(b, "hex_encode"), Variant("0100000002000000"));
	Variant buffer = bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	const int64_t size = call(buffer, "encode_var", { 0, 7 });
	EXPECT_GT(size, 0);
	EXPECT_EQ(call(buffer, "decode_var", { 0 }), Variant(7));
	EXPECT_EQ(call(buffer, "decode_var_size", { 0 }), Variant(size));
	EXPECT_EQ(call(buffer, "has_encoded_var", { 0 }), Variant(true));
}

} // namespace variant_call_packed_test
