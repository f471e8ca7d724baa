#include "core/object/object_test_support.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double nan_value = std::nan("");

TEST(VariantCompare, HashConstants) {
	// Empty byte, 32-bit and 64-bit integer arrays: the two steps of a 64-bit
	// zero from the seed.
	EXPECT_EQ(Variant(PackedByteArray()).hash(), 546098158u);
	EXPECT_EQ(Variant(PackedInt32Array()).hash(), 546098158u);
	EXPECT_EQ(Variant(PackedInt64Array()).hash(), 546098158u);
	EXPECT_EQ(Variant(PackedStringArray()).hash(), 133200997u);
	EXPECT_EQ(Variant(PackedVector3Array()).hash(), 133200997u);
	EXPECT_EQ(Variant(PackedFloat32Array()).hash(), hash_murmur3_one_float(0.0f));
	EXPECT_EQ(Variant(PackedFloat64Array()).hash(), hash_murmur3_one_double(0.0));
	EXPECT_EQ(Variant(Dictionary()).hash(), 0xA0C1B158u);
	EXPECT_EQ(Variant(Array()).hash(), hash_fmix32(0x4516F40E));

	EXPECT_EQ(Variant().hash(), 0u);
	EXPECT_EQ(Variant(true).hash(), 1u);
	EXPECT_EQ(Variant(int64_t(7)).hash(), hash_uint64(7));
	EXPECT_EQ(Variant("abc").hash(), String("abc").hash());
	EXPECT_EQ(Variant(RID::from_uint64(9)).hash(), hash_uint64(9));
	// Integer arrays hash their bytes.
	const PackedInt32Array ints = { 1, 2, 3 };
	EXPECT_EQ(Variant(ints).hash(), hash_murmur3_buffer(ints.ptr(), 12));
	// Vectors hash their components from the seed.
	EXPECT_EQ(Variant(Vector2i(3, 4)).hash(), hash_fmix32(hash_murmur3_one_32(4, hash_murmur3_one_32(3, HASH_MURMUR3_SEED))));
}

TEST(VariantCompare, FloatsAndNaN) {
	const Variant a = nan_value;
	const Variant b = -nan_value;
	EXPECT_TRUE(a == b); // Semantic comparison: NaN equals NaN.
	EXPECT_FALSE(a.hash_compare(b, 0, false));
	EXPECT_EQ(a.hash(), b.hash());

	EXPECT_TRUE(Variant(0.0) == Variant(-0.0));
	EXPECT_EQ(Variant(0.0).hash(), Variant(-0.0).hash());

	// Components: NaN matches NaN whatever the flag.
	const Variant v1 = Vector2(float(nan_value), 1);
	const Variant v2 = Vector2(float(nan_value), 1);
	EXPECT_TRUE(v1.hash_compare(v2, 0, false));

	// Inside an Array a NaN never matches; in a packed float array it does.
	EXPECT_FALSE(Variant(Array({ a })) == Variant(Array({ b })));
	EXPECT_TRUE(Variant(PackedFloat64Array({ nan_value })) == Variant(PackedFloat64Array({ nan_value })));
	EXPECT_TRUE(Variant(PackedFloat32Array({ float(nan_value) })) == Variant(PackedFloat32Array({ float(nan_value) })));
	EXPECT_TRUE(Variant(PackedFloat64Array()) == Variant(PackedFloat64Array()));
	EXPECT_FALSE(Variant(PackedFloat64Array({ 1.0 })) == Variant(PackedFloat64Array({ 1.0, 2.0 })));
}

TEST(VariantCompare, TypesAndIdentity) {
	ObjectEnvironment environment;

	// Different types are never equal, and order by type number.
	EXPECT_FALSE(Variant(1) == Variant(1.0));
	EXPECT_TRUE(Variant(1) < Variant(0.5));
	EXPECT_TRUE(Variant() < Variant(false));
	EXPECT_FALSE(Variant(2) < Variant(1));
	EXPECT_TRUE(Variant("a") < Variant("b"));

	// Equal arrays are equal but identical only when they share a block.
	const Variant x = Array({ Variant(1), Variant("s") });
	const Variant y = Array({ Variant(1), Variant("s") });
	EXPECT_TRUE(x == y);
	EXPECT_FALSE(x.identity_compare(y));
	const Variant x_copy = x;
	EXPECT_TRUE(x.identity_compare(x_copy));

	// Packed values are identical when they share a holder.
	const Variant p = PackedByteArray({ 1 });
	const Variant q = PackedByteArray({ 1 });
	EXPECT_TRUE(p == q);
	EXPECT_FALSE(p.identity_compare(q));

	// Objects: identical by id; a freed one still hashes by its old pointer.
	Object *object = memnew(Object);
	const Variant o1 = object;
	const Variant o2 = object;
	EXPECT_TRUE(o1.identity_compare(o2));
	EXPECT_TRUE(o1 == o2);
	const uint32_t object_hash = o1.hash();
	EXPECT_EQ(object_hash, hash_uint64(uint64_t(uintptr_t(object))));
	memdelete(object);
	EXPECT_EQ(o1.hash(), object_hash);

	// Strings and names of one text.
	const Variant s = String("a");
	const Variant n = StringName("a");
	EXPECT_FALSE(s == n);
	EXPECT_TRUE(Variant::string_like_equal(s, n));
	EXPECT_TRUE(Variant::string_like_equal(n, s));
	EXPECT_FALSE(Variant::string_like_equal(s, Variant(StringName("b"))));
	EXPECT_TRUE(Variant::string_like_less(s, Variant(StringName("b"))));
	EXPECT_FALSE(Variant::string_like_less(Variant(StringName("b")), s));
	EXPECT_TRUE(Variant::string_like_less(Variant(StringName()), Variant("a"))); // A prefix is smaller.
	EXPECT_EQ(s.hash(), n.hash());

	// NIL, BOOL, NODE_PATH, RID, CALLABLE and SIGNAL compare within their type.
	EXPECT_TRUE(Variant() == Variant());
	EXPECT_TRUE(Variant(NodePath("a/b")) == Variant(NodePath("a/b")));
	EXPECT_FALSE(Variant(RID::from_uint64(1)) == Variant(RID::from_uint64(2)));
	EXPECT_TRUE(Variant(Callable()) == Variant(Callable()));
	EXPECT_TRUE(Variant(PackedStringArray({ "a" })) == Variant(PackedStringArray({ "a" })));
}

TEST(VariantCompare, ContainersRecurse) {
	ObjectEnvironment environment;

	// An array that contains itself stops with a report instead of looping.
	Array self;
	self.push_back(Variant(self));
	{
		ErrorCapture capture;
		const uint32_t h = Variant(self).hash();
		(void)h;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Max recursion reached");
		EXPECT_EQ(capture.reports()[0].function, "recursive_hash");
	}
	// Two distinct self-containing arrays compare equal past the limit.
	Array other;
	other.push_back(Variant(other));
	{
		ErrorCapture capture;
		EXPECT_TRUE(Variant(self) == Variant(other));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Max recursion reached");
	}
	self.clear(); // Break the cycles so the blocks can be freed.
	other.clear();

	// Dictionaries: key order matters for the hash, not for equality.
	Dictionary d1;
	d1[Variant(1)] = Variant("a");
	d1[Variant(2)] = Variant("b");
	Dictionary d2;
	d2[Variant(2)] = Variant("b");
	d2[Variant(1)] = Variant("a");
	EXPECT_TRUE(Variant(d1) == Variant(d2));
	EXPECT_NE(Variant(d1).hash(), Variant(d2).hash());
	d2[Variant(1)] = Variant("c");
	EXPECT_FALSE(Variant(d1) == Variant(d2));
}

TEST(VariantCompare, ZeroAndOne) {
	ObjectEnvironment environment;

	EXPECT_TRUE(Variant().is_zero());
	EXPECT_TRUE(Variant(-0.0).is_zero());
	EXPECT_FALSE(Variant(nan_value).is_zero());
	EXPECT_TRUE(Variant(Quaternion(0, 0, 0, 1)).is_zero());
	EXPECT_FALSE(Variant(Quaternion(0, 0, 0, 0)).is_zero());
	EXPECT_TRUE(Variant(Quaternion(0, 0, 0, 0)).is_one());
	EXPECT_FALSE(Variant(Quaternion(0, 0, 0, 1)).is_one());
	EXPECT_TRUE(Variant(Color(0, 0, 0, 1)).is_zero());
	EXPECT_TRUE(Variant(Transform3D()).is_zero());
	EXPECT_FALSE(Variant(Transform2D(0, Vector2(1, 0))).is_zero());
	EXPECT_TRUE(Variant(Plane(1, 1, 1, 1)).is_one());
	EXPECT_TRUE(Variant(Color(1, 1, 1, 1)).is_one());
	EXPECT_TRUE(Variant(String()).is_zero());
	EXPECT_TRUE(Variant(static_cast<Object *>(nullptr)).is_zero());
	EXPECT_TRUE(Variant(1).booleanize());
	EXPECT_FALSE(Variant(0.0).booleanize());

	// A freed object counts as zero.
	Object *object = memnew(Object);
	const Variant o = object;
	EXPECT_FALSE(o.is_zero());
	memdelete(object);
	EXPECT_TRUE(o.is_zero());

	// zero() resets in place: plain types keep their type, the others get a
	// new default value.
	Variant t = Transform2D(1, 2, 3, 4, 5, 6);
	t.zero();
	EXPECT_EQ(t.get_type(), Variant::TRANSFORM2D);
	EXPECT_EQ(Transform2D(t), Transform2D());
	Variant c = Color(1, 1, 1, 0.5f);
	c.zero();
	EXPECT_EQ(Color(c), Color(0, 0, 0, 1));
	Variant v = Vector3(1, 2, 3);
	v.zero();
	EXPECT_EQ(Vector3(v), Vector3());

	Array shared;
	shared.push_back(1);
	Variant a = shared;
	a.zero();
	EXPECT_EQ(a.get_type(), Variant::ARRAY);
	EXPECT_TRUE(Array(a).is_empty());
	EXPECT_EQ(shared.size(), 1); // Other holders keep the old array.

	Variant p = PackedInt32Array({ 1 });
	p.zero();
	EXPECT_EQ(p.get_type(), Variant::PACKED_INT32_ARRAY);
	EXPECT_TRUE(PackedInt32Array(p).is_empty());
}

} // namespace
