#include "core/math/face3.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VariantConvert, TypeNames) {
	EXPECT_EQ(Variant::get_type_name(Variant::NIL), "Nil");
	EXPECT_EQ(Variant::get_type_name(Variant::INT), "int");
	EXPECT_EQ(Variant::get_type_name(Variant::AABB), "AABB");
	EXPECT_EQ(Variant::get_type_name(Variant::PACKED_VECTOR4_ARRAY), "PackedVector4Array");
	EXPECT_EQ(Variant::get_type_name(Variant::Type(39)), "");
	EXPECT_EQ(Variant::get_type_name(Variant::Type(-1)), "");

	EXPECT_EQ(Variant::get_type_by_name("PackedVector4Array"), 38);
	EXPECT_EQ(Variant::get_type_by_name("Nil"), Variant::NIL);
	EXPECT_EQ(Variant::get_type_by_name("nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
	// Every name reads back as its own type.
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(Variant::get_type_by_name(Variant::get_type_name(Variant::Type(i))), i);
	}
}

TEST(VariantConvert, Rules) {
	typedef Variant V;
	struct Row {
		V::Type from;
		V::Type to;
		bool loose;
		bool strict;
	};
	const Row rows[] = {
		{ V::STRING, V::INT, true, false },
		{ V::INT, V::FLOAT, true, true },
		{ V::FLOAT, V::BOOL, true, true },
		{ V::STRING, V::BOOL, true, false },
		{ V::OBJECT, V::STRING, false, false },
		{ V::NIL, V::STRING, false, false },
		{ V::DICTIONARY, V::STRING, true, false },
		{ V::STRING_NAME, V::STRING, true, true },
		{ V::NODE_PATH, V::STRING, true, true },
		{ V::INT, V::STRING, true, false },
		{ V::VECTOR3, V::VECTOR2, false, false },
		{ V::VECTOR2I, V::VECTOR2, true, true },
		{ V::PLANE, V::PLANE, true, true },
		{ V::AABB, V::PLANE, false, false },
		{ V::NIL, V::OBJECT, true, true },
		{ V::NIL, V::INT, false, false },
		{ V::CALLABLE, V::NIL, true, true },
		{ V::TRANSFORM2D, V::TRANSFORM3D, true, true },
		{ V::PROJECTION, V::TRANSFORM3D, true, true },
		{ V::TRANSFORM3D, V::TRANSFORM2D, true, true },
		{ V::BASIS, V::QUATERNION, true, true },
		{ V::INT, V::COLOR, true, true },
		{ V::STRING, V::COLOR, true, true },
		{ V::FLOAT, V::COLOR, false, false },
		{ V::STRING, V::STRING_NAME, true, true },
		{ V::OBJECT, V::RID, true, true },
		{ V::PACKED_BYTE_ARRAY, V::ARRAY, true, true },
		{ V::ARRAY, V::PACKED_VECTOR4_ARRAY, true, true },
		{ V::PACKED_INT32_ARRAY, V::PACKED_INT64_ARRAY, false, false },
		{ V::DICTIONARY, V::ARRAY, false, false },
		{ V::INT, V::OBJECT, false, false },
		{ V::INT, V::Type(39), false, false },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(String(V::get_type_name(row.from) + " -> " + V::get_type_name(row.to)).utf8().get_data());
		EXPECT_EQ(V::can_convert(row.from, row.to), row.loose);
		EXPECT_EQ(V::can_convert_strict(row.from, row.to), row.strict);
	}
	// Every source but NIL and OBJECT converts loosely to STRING.
	for (int i = V::BOOL; i < V::VARIANT_MAX; i++) {
		EXPECT_EQ(V::can_convert(V::Type(i), V::STRING), i != V::OBJECT) << i;
	}
}

TEST(VariantConvert, Integers) {
	EXPECT_EQ(uint8_t(Variant(300)), 44);
	EXPECT_EQ(int32_t(Variant(-1.9)), -1);
	EXPECT_EQ(double(Variant(true)), 1.0);
	EXPECT_EQ(int64_t(Variant(false)), 0);
	// 64-bit truncation for uint32: 3e9 does not fit in 32 signed bits.
	EXPECT_EQ(uint32_t(Variant(3000000000.0)), 3000000000u);
	EXPECT_EQ(char32_t(Variant(3000000000.0)), char32_t(3000000000u));
	EXPECT_EQ(uint64_t(Variant(1.5e19)), 15000000000000000000ull);
	// Through 32 bits for the narrow targets: out of range and NaN give the
	// smallest 32-bit value, whose low byte is 0.
	EXPECT_EQ(int32_t(Variant(3e9)), std::numeric_limits<int32_t>::min());
	EXPECT_EQ(int32_t(Variant(std::nan(""))), std::numeric_limits<int32_t>::min());
	EXPECT_EQ(uint8_t(Variant(std::nan(""))), 0);
	EXPECT_EQ(int64_t(Variant(1e30)), std::numeric_limits<int64_t>::min());
	EXPECT_EQ(int16_t(Variant(int64_t(0x12345))), 0x2345);
	EXPECT_EQ(int64_t(Variant("42")), 42);
	EXPECT_EQ(int32_t(Variant("-7.9")), -7);
	EXPECT_EQ(double(Variant("2.5")), 2.5);
	EXPECT_EQ(float(Variant(0.1)), 0.1f);
	EXPECT_EQ(int64_t(Variant(Vector2(1, 2))), 0);
	EXPECT_EQ(double(Variant(Vector2(1, 2))), 0.0);

	EXPECT_EQ(ObjectID(Variant(int64_t(99))), ObjectID(uint64_t(99)));
	EXPECT_EQ(ObjectID(Variant(2.0)), ObjectID());
}

TEST(VariantConvert, Vectors) {
	EXPECT_EQ(Vector2(Variant(Vector3(1.5f, 2.5f, 3.5f))), Vector2(1.5f, 2.5f));
	EXPECT_EQ(Vector2(Variant(Vector4i(1, 2, 3, 4))), Vector2(1, 2));
	EXPECT_EQ(Vector2i(Variant(Vector2(-1.9f, 2.9f))), Vector2i(-1, 2));
	// Through 32-bit floats: 2^24 + 1 loses its last bit.
	EXPECT_EQ(Vector2i(Variant(Vector3i(16777217, 0, 0))).x, 16777216);
	EXPECT_EQ(Vector3i(Variant(Vector4i(16777217, 2, 3, 4))), Vector3i(16777217, 2, 3));
	EXPECT_EQ(Vector3(Variant(Vector2(1, 2))), Vector3(1, 2, 0));
	EXPECT_EQ(Vector3i(Variant(Vector2i(1, 2))), Vector3i(1, 2, 0));
	EXPECT_EQ(Vector4(Variant(Vector3i(1, 2, 3))), Vector4(1, 2, 3, 0));
	EXPECT_EQ(Vector4i(Variant(Vector3(1.5f, 2, 3))), Vector4i(1, 2, 3, 0));
	EXPECT_EQ(Vector3(Variant(5)), Vector3());
	EXPECT_EQ(Rect2(Variant(Rect2i(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Rect2i(Variant(Rect2(1.5f, 2.5f, 3.5f, 4.5f))), Rect2i(1, 2, 3, 4));
	EXPECT_EQ(Plane(Variant(1)), Plane());
	EXPECT_EQ(AABB(Variant(1)), AABB());
}

TEST(VariantConvert, Transforms) {
	const Transform2D t2(1, 2, 3, 4, 5, 6);
	const Transform3D t3 = Variant(t2);
	EXPECT_EQ(t3.basis.get_column(0), Vector3(1, 2, 0));
	EXPECT_EQ(t3.basis.get_column(1), Vector3(3, 4, 0));
	EXPECT_EQ(t3.basis.get_column(2), Vector3(0, 0, 1));
	EXPECT_EQ(t3.origin, Vector3(5, 6, 0));
	EXPECT_EQ(Transform2D(Variant(t3)), t2);

	const Quaternion q(Vector3(0, 1, 0), 0.5f);
	const Basis b = Variant(q);
	EXPECT_TRUE(b.is_equal_approx(Basis(q)));
	EXPECT_TRUE(Quaternion(Variant(b)).is_equal_approx(q));
	EXPECT_TRUE(Quaternion(Variant(Transform3D(b, Vector3(1, 1, 1)))).is_equal_approx(q));
	EXPECT_EQ(Transform3D(Variant(b)), Transform3D(b, Vector3()));
	const Projection p = Variant(Transform3D(b, Vector3(1, 2, 3)));
	EXPECT_EQ(Transform3D(Variant(p)), Transform3D(b, Vector3(1, 2, 3)));
	EXPECT_EQ(Projection(Variant(b)), Projection(Transform3D(b, Vector3())));

	// Unsupported sources give the identity.
	EXPECT_EQ(Transform2D(Variant(1)), Transform2D());
	EXPECT_EQ(Basis(Variant("x")), Basis());
	EXPECT_EQ(Quaternion(Variant(Vector3())), Quaternion());
	EXPECT_EQ(Projection(Variant()), Projection());
}

TEST(VariantConvert, Colors) {
	EXPECT_EQ(Color(Variant(int64_t(0xFF0000FF))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant("#ff0000")), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant("red")), Color::named("red"));
	EXPECT_EQ(Color(Variant(0.5)), Color(0, 0, 0, 1));

	// Neither a code nor a name: the colour-name lookup reports it.
	ErrorCapture capture;
	const Color unknown = Variant("not a colour");
	EXPECT_EQ(unknown, Color::named("not a colour"));
	EXPECT_FALSE(capture.empty());
}

TEST(VariantConvert, NamesPathsAndContainers) {
	ObjectEnvironment environment;

	EXPECT_EQ(StringName(Variant("n")), StringName("n"));
	EXPECT_EQ(StringName(Variant(StringName("m"))), StringName("m"));
	EXPECT_TRUE(StringName(Variant(5)).is_empty());
	EXPECT_EQ(String(NodePath(Variant("a/b:c"))), "a/b:c");
	EXPECT_TRUE(NodePath(Variant(5)).is_empty());

	// Non-containers give new, unshared empty containers.
	Dictionary d;
	d[Variant(1)] = 2;
	EXPECT_TRUE(Array(Variant(d)).is_empty());
	const Dictionary fresh = Variant(1.5);
	const Dictionary fresh2 = Variant(1.5);
	EXPECT_TRUE(fresh.is_empty());
	EXPECT_FALSE(fresh.shares_block_with(fresh2));
	EXPECT_TRUE(Callable(Variant(1)).is_null());
	EXPECT_TRUE(Signal(Variant(1)).is_null());

	// Seven vertices make two whole triangles.
	PackedVector3Array vertices;
	for (int i = 0; i < 7; i++) {
		vertices.push_back(Vector3(i, 0, 0));
	}
	const Vector<Face3> faces = Variant(vertices);
	ASSERT_EQ(faces.size(), 2);
	EXPECT_EQ(faces[1].vertex[2], Vector3(5, 0, 0));
	EXPECT_EQ(Vector<Face3>(Variant(PackedVector3Array())).size(), 0);

	const Vector<StringName> names = Variant(PackedStringArray({ "x", "y" }));
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[1], StringName("y"));
	const Vector<Variant> values = Variant(Array({ Variant(1), Variant("a") }));
	ASSERT_EQ(values.size(), 2);
	EXPECT_EQ(values[1].get_type(), Variant::STRING);
	const Vector<Plane> planes = Variant(Array({ Variant(Plane(0, 0, 1, 3)), Variant(4) }));
	ASSERT_EQ(planes.size(), 2);
	EXPECT_EQ(planes[0], Plane(0, 0, 1, 3));
	EXPECT_EQ(planes[1], Plane());
}

TEST(VariantConvert, RidFromObjects) {
	ObjectEnvironment environment;

	EXPECT_EQ(RID(Variant(RID::from_uint64(12))).get_id(), 12u);
	EXPECT_FALSE(RID(Variant(5)).is_valid());

	// An object without a "get_rid" method gives the empty RID; so does a
	// freed plain object, which is never called.
	Object *plain = memnew(Object);
	const Variant v = plain;
	EXPECT_FALSE(RID(v).is_valid());
	memdelete(plain);
	EXPECT_FALSE(RID(v).is_valid());
}

} // namespace
