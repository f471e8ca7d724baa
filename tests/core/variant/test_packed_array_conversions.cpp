#include "core/variant/packed_array_conversions.h"

#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PackedArrayConversions, Numbers) {
	const Variant floats = PackedFloat64Array({ 2.9, -2.9, 300.7 });
	EXPECT_EQ(PackedInt32Array(floats), PackedInt32Array({ 2, -2, 300 }));
	EXPECT_EQ(PackedByteArray(floats), PackedByteArray({ 2, 254, 44 }));
	EXPECT_EQ(PackedInt64Array(Variant(PackedInt32Array({ -1 }))), PackedInt64Array({ -1 }));
	EXPECT_EQ(PackedInt32Array(Variant(PackedInt64Array({ 4294967297LL }))), PackedInt32Array({ 1 }));
	EXPECT_EQ(PackedInt64Array(Variant(PackedByteArray({ 255 }))), PackedInt64Array({ 255 }));
	EXPECT_EQ(PackedFloat32Array(Variant(PackedInt32Array({ 3 }))), PackedFloat32Array({ 3.0f }));

	// Out of range and NaN: the smallest 32- or 64-bit value; its low byte 0.
	const Variant wild = PackedFloat64Array({ 1e10, std::nan("") });
	EXPECT_EQ(PackedInt32Array(wild), PackedInt32Array({ INT32_MIN, INT32_MIN }));
	EXPECT_EQ(PackedByteArray(wild), PackedByteArray({ 0, 0 }));
	EXPECT_EQ(PackedInt64Array(Variant(PackedFloat64Array({ 1e30 }))), PackedInt64Array({ INT64_MIN }));
}

TEST(PackedArrayConversions, VectorsAndColours) {
	const Variant v2 = PackedVector2Array({ Vector2(1, 2) });
	EXPECT_EQ(PackedVector4Array(v2), PackedVector4Array({ Vector4(1, 2, 0, 0) }));
	EXPECT_EQ(PackedVector3Array(v2), PackedVector3Array({ Vector3(1, 2, 0) }));
	EXPECT_EQ(PackedColorArray(v2), PackedColorArray({ Color(0, 0, 0, 1) }));
	EXPECT_EQ(PackedFloat32Array(v2), PackedFloat32Array({ 0.0f }));
	EXPECT_EQ(PackedVector2Array(Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) }))), PackedVector2Array({ Vector2(1, 2) }));
	EXPECT_EQ(PackedVector2Array(Variant(PackedInt32Array({ 5 }))), PackedVector2Array({ Vector2() }));
	EXPECT_EQ(PackedColorArray(Variant(PackedByteArray({ 255 }))), PackedColorArray({ Color(0, 0, 0, 1) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedInt64Array({ 0xFF0000FF }))), PackedColorArray({ Color(1, 0, 0, 1) }));
	EXPECT_EQ(PackedColorArray(Variant(PackedFloat64Array({ 1.0 }))), PackedColorArray({ Color(0, 0, 0, 1) }));
}

TEST(PackedArrayConversions, Strings) {
	const Variant texts = PackedStringArray({ "12", "abc" });
	EXPECT_EQ(PackedInt32Array(texts), PackedInt32Array({ 12, 0 }));
	EXPECT_EQ(PackedVector2Array(texts), PackedVector2Array({ Vector2(), Vector2() }));
	EXPECT_EQ(PackedStringArray(Variant(PackedInt32Array({ 1, -2 }))), PackedStringArray({ "1", "-2" }));
	// A 32-bit float prints as the 64-bit float it widens to.
	EXPECT_EQ(PackedStringArray(Variant(PackedFloat32Array({ 0.1f }))), PackedStringArray({ "0.10000000149012" }));
	EXPECT_EQ(PackedStringArray(Variant(PackedVector2Array({ Vector2(1, 2) }))), PackedStringArray({ "(1.0, 2.0)" }));
}

TEST(PackedArrayConversions, ArraysAndOtherValues) {
	ObjectEnvironment environment;

	const Array from_ints = Variant(PackedInt32Array({ 1, 2 }));
	ASSERT_EQ(from_ints.size(), 2);
	EXPECT_EQ(from_ints[0].get_type(), Variant::INT);
	const Array from_floats = Variant(PackedFloat32Array({ 0.1f }));
	EXPECT_EQ(from_floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(from_floats[0]), double(0.1f));

	const Array mixed = { Variant(1), Variant("2.5"), Variant(Vector2(1, 1)) };
	EXPECT_EQ(PackedFloat64Array(Variant(mixed)), PackedFloat64Array({ 1.0, 2.5, 0.0 }));
	EXPECT_EQ(PackedColorArray(Variant(Array({ Variant("#ff0000") }))), PackedColorArray({ Color(1, 0, 0, 1) }));

	// A non-array value gives an empty array of the target kind.
	EXPECT_TRUE(PackedByteArray(Variant(5)).is_empty());
	EXPECT_TRUE(PackedVector3Array(Variant(Dictionary())).is_empty());
	EXPECT_TRUE(PackedStringArray(Variant()).is_empty());
	EXPECT_TRUE(Array(Variant(5)).is_empty());
	EXPECT_TRUE(PackedInt32Array(Variant(PackedByteArray())).is_empty());

	// The same kind through the dispatcher: an element-by-element copy that
	// never shares storage with the source.
	Array source = { Variant(1), Variant("x") };
	Array copy = convert_from_variant<Array>(Variant(source));
	EXPECT_FALSE(copy.is_same_instance(source));
	EXPECT_TRUE(copy == source);
	copy.set(0, 5);
	EXPECT_EQ(int64_t(source[0]), 1);

	const PackedInt32Array packed = { 4, 5 };
	PackedInt32Array packed_copy = convert_from_variant<PackedInt32Array>(Variant(packed));
	EXPECT_NE(packed_copy.ptr(), packed.ptr());
	EXPECT_EQ(packed_copy, packed);
}

} // namespace
