#include "core/io/packed_data_container.h"

#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_packed_data_container {

std::vector<uint8_t> bytes(const PackedByteArray &p_data) {
	return std::vector<uint8_t>(p_data.ptr(), p_data.ptr() + p_data.size());
}

uint32_t word(const PackedByteArray &p_data, int p_ofs) {
	return uint32_t(p_data[p_ofs]) | uint32_t(p_data[p_ofs + 1]) << 8 | uint32_t(p_data[p_ofs + 2]) << 16 | uint32_t(p_data[p_ofs + 3]) << 24;
}

// The image of a container, through its stored property.
PackedByteArray image_of(const Ref<PackedDataContainer> &p_container) {
	return p_container->get("__data__");
}

template <typename... Values>
Array arr(const Values &...p_values) {
	Array a;
	(a.push_back(Variant(p_values)), ...);
	return a;
}

TEST(PackedDataContainer, ImageLayout) {
	ObjectEnvironment env;
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();

	ASSERT_EQ(pdc->pack(Array()), OK);
	EXPECT_EQ(bytes(image_of(pdc)), (std::vector<uint8_t> { 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(pdc->size(), 0);
	Array iter = arr(Variant());
	EXPECT_FALSE(bool(pdc->call("_iter_init", iter)));

	// [1, "a"]: the record, an INT leaf of 8 bytes at 16, a STRING leaf of 12 at 24.
	ASSERT_EQ(pdc->pack(arr(1, String("a"))), OK);
	const PackedByteArray image = image_of(pdc);
	ASSERT_EQ(image.size(), 36);
	EXPECT_EQ(word(image, 0), 0xFFFFFFFEu);
	EXPECT_EQ(word(image, 4), 2u);
	EXPECT_EQ(word(image, 8), 16u);
	EXPECT_EQ(word(image, 12), 24u);
	EXPECT_EQ(int(pdc->get_keyed(0)), 1);
	EXPECT_EQ(String(pdc->get_keyed(1)), "a");

	// Repeated text shares one leaf; names do not.
	ASSERT_EQ(pdc->pack(arr(String("t"), String("t"), StringName("n"), StringName("n"))), OK);
	const PackedByteArray shared = image_of(pdc);
	EXPECT_EQ(word(shared, 8), word(shared, 12));
	EXPECT_NE(word(shared, 16), word(shared, 20));

	// A nested empty array: a 20-byte image and a view at offset 12.
	ASSERT_EQ(pdc->pack(arr(Array())), OK);
	EXPECT_EQ(image_of(pdc).size(), 20);
	const Ref<PackedDataContainerRef> inner = pdc->get_keyed(0);
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->size(), 0);

	// Object references read back as nil.
	Ref<RefCounted> object;
	object.instantiate();
	ASSERT_EQ(pdc->pack(arr(object, ::RID())), OK);
	EXPECT_EQ(pdc->get_keyed(0).get_type(), Variant::NIL);
	EXPECT_EQ(pdc->get_keyed(1).get_type(), Variant::NIL);
}

TEST(PackedDataContainer, RefusedInputKeepsTheImage) {
	ObjectEnvironment env;
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(arr(5)), OK);
	const PackedByteArray before = image_of(pdc);

	ErrorCapture capture;
	EXPECT_EQ(pdc->pack(String("text")), ERR_INVALID_DATA);
	expect_report(capture, 0, "pack", "Condition \"p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY\" is true. Returning: ERR_INVALID_DATA", "PackedDataContainer can pack only Array and Dictionary type.");

	// A container inside itself would never end.
	Array loop;
	loop.push_back(1);
	loop.push_back(loop);
	Dictionary d;
	d["inner"] = arr(d);
	EXPECT_EQ(pdc->pack(loop), ERR_INVALID_DATA);
	EXPECT_EQ(pdc->pack(d), ERR_INVALID_DATA);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last_message(), "PackedDataContainer can't pack an Array or Dictionary that contains itself.");
	EXPECT_EQ(bytes(image_of(pdc)), bytes(before));
	loop.clear();
	d.clear();

	// The same container twice side by side is fine.
	const Array twice = arr(1);
	EXPECT_EQ(pdc->pack(arr(twice, twice)), OK);
}

TEST(PackedDataContainer, KeyedReadsAndIteration) {
	ObjectEnvironment env;
	Dictionary d;
	const char *const names[] = { "zeta", "alpha", "mid", "beta", "omega" };
	for (int i = 0; i < 5; i++) {
		d[String(names[i])] = i;
	}
	d[7] = arr(10, 20, 30);
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ASSERT_EQ(pdc->pack(d), OK);
	EXPECT_EQ(pdc->size(), 6);

	bool valid = false;
	EXPECT_EQ(int(pdc->get_keyed(String("mid"), &valid)), 2);
	EXPECT_TRUE(valid);
	const Ref<PackedDataContainerRef> list = pdc->get_keyed(7);
	ASSERT_TRUE(list.is_valid());
	EXPECT_EQ(list->size(), 3);
	// A float key reads the element it truncates to.
	EXPECT_EQ(int(list->get_keyed(1.9, &valid)), 20);
	EXPECT_TRUE(valid);
	list->get_keyed(3, &valid);
	EXPECT_FALSE(valid);
	list->get_keyed(String("x"), &valid);
	EXPECT_FALSE(valid);
	// The container itself falls back to the object's keyed read.
	pdc->get_keyed(String("absent"), &valid);
	EXPECT_FALSE(valid);

	// Iteration yields the keys in ascending order of their hashes.
	std::vector<uint32_t> hashes;
	Array iter = arr(Variant());
	bool more = pdc->call("_iter_init", iter);
	int seen = 0;
	while (more) {
		const Variant key = pdc->call("_iter_get", iter[0]);
		hashes.push_back(key.hash());
		bool key_valid = false;
		EXPECT_TRUE(pdc->get_keyed(key, &key_valid).hash_compare(d[key]) || key.get_type() == Variant::INT);
		EXPECT_TRUE(key_valid);
		seen++;
		more = pdc->call("_iter_next", iter);
	}
	EXPECT_EQ(seen, 6);
	EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));

	Array two = arr(Variant(), Variant());
	EXPECT_FALSE(bool(pdc->call("_iter_init", two)));
}

TEST(PackedDataContainer, UnpackedContainerAnswersNothing) {
	ObjectEnvironment env;
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(pdc->size(), 0);
	expect_report(capture, 0, "_size", "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0", "");
	Array iter = arr(Variant());
	EXPECT_FALSE(bool(pdc->call("_iter_init", iter)));
}

TEST(PackedDataContainer, CorruptImagesAreReadInBounds) {
	ObjectEnvironment env;
	Dictionary d;
	d["key"] = arr(1, String("two"), Vector2(3, 4));
	d[5] = String("five");
	Ref<PackedDataContainer> source;
	source.instantiate();
	ASSERT_EQ(source->pack(arr(d, 1.5, String("x"))), OK);
	const PackedByteArray good = image_of(source);

	TestRandom random(115);
	ErrorCapture capture;
	// Damaged text leaves report their decoding on standard error.
	begin_stderr_capture();
	for (int round = 0; round < 400; round++) {
		PackedByteArray bad = good;
		const int edits = 1 + random.below(4);
		for (int e = 0; e < edits; e++) {
			switch (random.below(3)) {
				case 0:
					bad.set(random.below(bad.size()), uint8_t(random.bits()));
					break;
				case 1: {
					// Counts and offsets near the u32 limit.
					if (bad.size() < 4) {
						break;
					}
					const int at = random.below(bad.size() / 4) * 4;
					const uint32_t value = 0xFFFFFFFFu - uint32_t(random.below(16));
					for (int b = 0; b < 4 && at + b < bad.size(); b++) {
						bad.set(at + b, uint8_t(value >> (8 * b)));
					}
				} break;
				default:
					bad.resize(random.below(bad.size()) + 1);
					break;
			}
		}
		Ref<PackedDataContainer> pdc;
		pdc.instantiate();
		pdc->set("__data__", bad);
		// Walk everything reachable; ASan checks every read.
		std::vector<Variant> pending = { Variant(pdc) };
		int visited = 0;
		while (!pending.empty() && visited < 200) {
			const Variant node = pending.back();
			pending.pop_back();
			visited++;
			Object *obj = node.get_validated_object();
			if (!obj) {
				continue;
			}
			Array iter = arr(Variant());
			bool more = obj->call("_iter_init", iter);
			for (int steps = 0; more && steps < 50; steps++) {
				const Variant key = obj->call("_iter_get", iter[0]);
				pending.push_back(key);
				bool valid = false;
				pending.push_back(obj->get_keyed(key, &valid));
				more = obj->call("_iter_next", iter);
			}
			bool valid = false;
			obj->get_keyed(String("key"), &valid);
			obj->get_keyed(0, &valid);
		}
	}
	end_stderr_capture();
}

} // namespace test_packed_data_container
