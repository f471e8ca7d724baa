#include "core/variant/variant.h"

#include "core/math/face3.h"
#include "core/object/object_test_support.h"
#include "core/variant/variant_payload_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace {

typedef VariantPayloadAccess VPA;

TEST(Variant, LayoutAndTypeNumbers) {
	EXPECT_EQ(sizeof(Variant), 24u);
	EXPECT_EQ(Variant::NIL, 0);
	EXPECT_EQ(Variant::STRING, 4);
	EXPECT_EQ(Variant::TRANSFORM2D, 11);
	EXPECT_EQ(Variant::OBJECT, 24);
	EXPECT_EQ(Variant::ARRAY, 28);
	EXPECT_EQ(Variant::PACKED_BYTE_ARRAY, 29);
	EXPECT_EQ(Variant::PACKED_VECTOR4_ARRAY, 38);
	EXPECT_EQ(Variant::VARIANT_MAX, 39);
	EXPECT_EQ(Variant::OP_IN, 24);
	EXPECT_EQ(Variant::OP_MAX, 25);

	// The sixteen plain types own nothing; the others release their payload.
	int owning = 0;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		owning += Variant::needs_deinit[i] ? 1 : 0;
	}
	EXPECT_EQ(owning, 23);
	EXPECT_FALSE(Variant::needs_deinit[Variant::RID]);
	EXPECT_TRUE(Variant::needs_deinit[Variant::SIGNAL]);
}

TEST(Variant, ConstructionFromNumbers) {
	EXPECT_EQ(Variant().get_type(), Variant::NIL);
	EXPECT_EQ(Variant(true).get_type(), Variant::BOOL);

	// Signed integers are sign-extended, unsigned ones zero-extended.
	EXPECT_EQ(int64_t(Variant(int8_t(-5))), -5);
	EXPECT_EQ(int64_t(Variant(uint8_t(250))), 250);
	EXPECT_EQ(int64_t(Variant(uint32_t(0xFFFFFFFFu))), 4294967295LL);
	EXPECT_EQ(int64_t(Variant(U'\U0001F600')), 0x1F600);
	EXPECT_EQ(Variant(ObjectID(uint64_t(77))).get_type(), Variant::INT);

	// The largest uint64 keeps its bits: it reads back as the INT -1.
	const Variant max = std::numeric_limits<uint64_t>::max();
	EXPECT_EQ(max.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(max), -1);

	const Variant f = 0.1f;
	EXPECT_EQ(f.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(f), double(0.1f)); // Widened exactly.
}

TEST(Variant, ConstructionFromText) {
	EXPECT_EQ(Variant("abc").get_type(), Variant::STRING);
	EXPECT_EQ(String(Variant("caf\xe9")), String(U"caf\u00e9")); // Latin-1 bytes.

	// A surrogate becomes U+FFFD (and the decoder says so).
	const char32_t text[] = { U'a', char32_t(0xD800), U'b', 0 };
	begin_stderr_capture();
	const Variant v(text);
	const std::string printed = end_stderr_capture();
	EXPECT_NE(printed.find("Unpaired surrogate"), std::string::npos);
	EXPECT_EQ(v.get_type(), Variant::STRING);
	EXPECT_EQ(String(v), String(U"a\uFFFDb"));
}

TEST(Variant, CopyMoveAndRelease) {
	ObjectEnvironment environment;

	const Variant s = String("shared");
	Variant copy = s;
	EXPECT_EQ(copy.get_type(), Variant::STRING);
	EXPECT_EQ(String(copy), "shared");

	Variant moved = std::move(copy);
	EXPECT_EQ(moved.get_type(), Variant::STRING);
	EXPECT_EQ(copy.get_type(), Variant::NIL); // NOLINT: checking the moved-from state.
	copy.clear(); // Releasing the moved-from value releases nothing.

	Variant target = Transform3D(Basis(), Vector3(1, 2, 3));
	target = std::move(moved);
	EXPECT_EQ(String(target), "shared");

	// Assigning a value to itself changes nothing, whatever its type.
	const Variant samples[] = { Variant(5), Variant(String("x")), Variant(Transform2D()), Variant(Projection()), Variant(PackedInt32Array({ 1, 2 })), Variant(Array()), Variant(Dictionary()), Variant(StringName("n")) };
	for (const Variant &sample : samples) {
		Variant v = sample;
		Variant &self = v;
		v = self;
		EXPECT_TRUE(v.identity_compare(sample)) << Variant::get_type_name(sample.get_type()).utf8().get_data();
	}
}

TEST(Variant, PooledPayloads) {
	// Same-type assignment writes into the block the target already owns.
	Variant t = Transform3D(Basis(), Vector3(1, 2, 3));
	Transform3D *block = VPA::get_transform3d(&t);
	const Variant other = Transform3D(Basis(), Vector3(4, 5, 6));
	t = other;
	EXPECT_EQ(VPA::get_transform3d(&t), block);
	EXPECT_EQ(Transform3D(t).origin, Vector3(4, 5, 6));
	EXPECT_NE(VPA::get_transform3d(&other), block); // Blocks are never shared.

	// A BASIS assigned to a TRANSFORM3D gives its block back and takes a new
	// one from the same pool; an AABB takes one from the small pool (which
	// first gets a page, so its count of free blocks can be read before).
	{
		const Variant warm = AABB();
	}
	const uint32_t medium_available = VariantPools::get_allocs_available(1);
	const uint32_t small_available = VariantPools::get_allocs_available(0);
	t = Variant(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2));
	EXPECT_EQ(t.get_type(), Variant::BASIS);
	EXPECT_EQ(Basis(t), Basis(2, 0, 0, 0, 2, 0, 0, 0, 2));
	EXPECT_EQ(VariantPools::get_allocs_available(1), medium_available);
	t = Variant(AABB(Vector3(), Vector3(1, 1, 1)));
	EXPECT_EQ(VariantPools::get_allocs_available(1), medium_available + 1);
	EXPECT_EQ(VariantPools::get_allocs_available(0), small_available - 1);
}

TEST(Variant, PoolsGrowByPagesAndReuseLastFreed) {
	// Fill the small pool's free blocks exactly; the next value adds a page.
	const uint32_t pages = VariantPools::get_pages_allocated(0);
	const uint32_t available = VariantPools::get_allocs_available(0);
	Vector<Variant> values;
	values.resize(int64_t(available) + 1);
	Variant *slots = values.ptrw();
	for (uint32_t i = 0; i < available; i++) {
		slots[i] = Variant(Transform2D()); // Moved in: one block each.
	}
	EXPECT_EQ(VariantPools::get_pages_allocated(0), pages);
	EXPECT_EQ(VariantPools::get_allocs_available(0), 0u);
	slots[available] = Variant(Transform2D());
	EXPECT_EQ(VariantPools::get_pages_allocated(0), pages + 1);
	EXPECT_EQ(VariantPools::get_allocs_available(0), 4095u);
	values.resize(0);
	EXPECT_EQ(VariantPools::get_allocs_available(0), available + 4096);

	// Blocks come back last-in, first-out.
	const void *first;
	{
		Variant box = AABB();
		first = VPA::get_aabb(&box);
	}
	const uint32_t after = VariantPools::get_allocs_available(0);
	for (int i = 0; i < 3; i++) {
		Variant box = AABB();
		EXPECT_EQ(static_cast<const void *>(VPA::get_aabb(&box)), first);
		EXPECT_EQ(VariantPools::get_allocs_available(0), after - 1);
	}
	EXPECT_EQ(VariantPools::get_allocs_available(0), after);
}

// A value left alive at exit keeps its pool's pages and names the bucket.
TEST(VariantDeathTest, PoolsReportBlocksInUseAtExit) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				// Static storage: never destroyed, and not a heap leak.
				alignas(Variant) static uint8_t storage[sizeof(Variant)];
				new (storage) Variant(Projection());
				exit(0);
			},
			::testing::ExitedWithCode(0), "Pages in use exist at exit in PagedAllocator: VariantPools::BucketLarge");
}

TEST(Variant, SharedAndCopiedFamilies) {
	ObjectEnvironment environment;

	// Containers are shared by reference between copies.
	Array array;
	const Variant a = array;
	const Variant a_copy = a;
	array.push_back(1);
	EXPECT_EQ(Array(a_copy).size(), 1);
	EXPECT_TRUE(a.identity_compare(a_copy));

	Dictionary dictionary;
	const Variant d = dictionary;
	const Variant d_copy = d;
	dictionary[Variant("k")] = 2;
	EXPECT_TRUE(Dictionary(d_copy).has(Variant("k")));

	// Packed copies share one holder; the array data itself is copy-on-write.
	PackedInt32Array ints = { 1, 2, 3 };
	const Variant p = ints;
	Variant p_copy = p;
	EXPECT_EQ(VPA::get_packed_holder(&p), VPA::get_packed_holder(&p_copy));
	EXPECT_EQ(VPA::get_packed_holder(&p)->refcount.load(), 2u);
	ints.set(0, 9);
	EXPECT_EQ(PackedInt32Array(p)[0], 1); // The value kept what it was given.
	VPA::get_int32_array(&p_copy)->set(1, 7);
	EXPECT_EQ(PackedInt32Array(p)[1], 7); // Writes through one holder show in both.

	// Assigning another holder of the same type swaps holders.
	const Variant other = PackedInt32Array({ 5 });
	p_copy = other;
	EXPECT_EQ(VPA::get_packed_holder(&p_copy), VPA::get_packed_holder(&other));
	EXPECT_EQ(VPA::get_packed_holder(&p)->refcount.load(), 1u);

	EXPECT_TRUE(Variant::is_shared_type(Variant::OBJECT));
	EXPECT_TRUE(Variant::is_shared_type(Variant::PACKED_COLOR_ARRAY));
	EXPECT_FALSE(Variant::is_shared_type(Variant::STRING));
	EXPECT_FALSE(Variant::is_shared_type(Variant::CALLABLE));
}

TEST(Variant, ConstructionFromVectors) {
	ObjectEnvironment environment;

	const Variant from_variants = Vector<Variant>({ Variant(1), Variant("two") });
	ASSERT_EQ(from_variants.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(from_variants).size(), 2);

	const Variant from_planes = Vector<Plane>({ Plane(0, 1, 0, 2) });
	ASSERT_EQ(from_planes.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(from_planes)[0].get_type(), Variant::PLANE);

	const Variant from_rids = Vector<RID>({ RID::from_uint64(5) });
	EXPECT_EQ(Array(from_rids)[0].get_type(), Variant::RID);

	const Variant from_names = Vector<StringName>({ StringName("a"), StringName("b") });
	ASSERT_EQ(from_names.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(PackedStringArray(from_names)[1], "b");

	// Triangles become their vertices in order.
	Face3 face(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	const Variant from_faces = Vector<Face3>({ face, face });
	ASSERT_EQ(from_faces.get_type(), Variant::PACKED_VECTOR3_ARRAY);
	const PackedVector3Array vertices = from_faces;
	ASSERT_EQ(vertices.size(), 6);
	EXPECT_EQ(vertices[4], Vector3(0, 1, 0));
	EXPECT_EQ(PackedVector3Array(Variant(Vector<Face3>())).size(), 0);

	const Variant list = { Variant(1), Variant(2.5) };
	ASSERT_EQ(list.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(list)[1].get_type(), Variant::FLOAT);
}

TEST(Variant, ObjectValues) {
	ObjectEnvironment environment;

	// A null object is an OBJECT value with id 0.
	const Variant null_object = static_cast<Object *>(nullptr);
	EXPECT_EQ(null_object.get_type(), Variant::OBJECT);
	EXPECT_TRUE(null_object.is_null());
	EXPECT_EQ(ObjectID(null_object), ObjectID());
	bool was_freed = true;
	EXPECT_EQ(null_object.get_validated_object_with_check(was_freed), nullptr);
	EXPECT_FALSE(was_freed);

	EXPECT_TRUE(Variant(5).is_null());
	EXPECT_FALSE(Variant(5).is_ref_counted());

	// A plain object is not kept alive: after it is freed the value still
	// holds the old pointer, but validation says it is gone.
	Object *plain = memnew(Object);
	const Variant v = plain;
	EXPECT_FALSE(v.is_null());
	EXPECT_FALSE(v.is_ref_counted());
	EXPECT_EQ(v.get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(v.get_validated_object(), nullptr);
	EXPECT_EQ(v.get_validated_object_with_check(was_freed), nullptr);
	EXPECT_TRUE(was_freed);
	EXPECT_FALSE(v.is_null());
	EXPECT_EQ(static_cast<Object *>(v), plain);
}

} // namespace
