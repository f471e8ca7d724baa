// The named members of the value types: the registry, the checked,
// validated and pointer accessors, and named get and set on objects,
// dictionaries and built-in methods.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db_bind.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"
#include "tests/core/object/object_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VariantMembersTest : public ::testing::Test {
protected:
	ObjectEnvironment environment; // Fills the member registry too.

	static Variant get(const Variant &p_base, const char *p_member, bool p_expect_valid = true) {
		bool valid = !p_expect_valid;
		const Variant ret = p_base.get_named(p_member, valid);
		EXPECT_EQ(valid, p_expect_valid) << p_member;
		return ret;
	}
	static bool set(Variant &p_base, const char *p_member, const Variant &p_value) {
		bool valid = false;
		p_base.set_named(p_member, p_value, valid);
		return valid;
	}
};

// A value of each type with members, its components all different.
Variant sample_with_members(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
			return Vector2(1, 2);
		case Variant::VECTOR2I:
			return Vector2i(1, 2);
		case Variant::VECTOR3:
			return Vector3(1, 2, 3);
		case Variant::VECTOR3I:
			return Vector3i(1, 2, 3);
		case Variant::VECTOR4:
			return Vector4(1, 2, 3, 4);
		case Variant::VECTOR4I:
			return Vector4i(1, 2, 3, 4);
		case Variant::RECT2:
			return Rect2(1, 2, 3, 4);
		case Variant::RECT2I:
			return Rect2i(1, 2, 3, 4);
		case Variant::AABB:
			return AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::TRANSFORM2D:
			return Transform2D(1, 2, 3, 4, 5, 6);
		case Variant::PLANE:
			return Plane(1, 2, 3, 4);
		case Variant::QUATERNION:
			return Quaternion(1, 2, 3, 4);
		case Variant::BASIS:
			return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
		case Variant::TRANSFORM3D:
			return Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
		case Variant::PROJECTION:
			return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
		case Variant::COLOR:
			return Color(0.2, 0.4, 0.6, 0.8);
		default:
			return Variant();
	}
}

// A value to store in a member of p_type, different from every member of
// the samples above.
Variant new_member_value(Variant::Type p_type) {
	switch (p_type) {
		case Variant::FLOAT:
			return 0.75;
		case Variant::INT:
			return 70;
		case Variant::VECTOR2:
			return Vector2(-5, -6);
		case Variant::VECTOR2I:
			return Vector2i(-5, -6);
		case Variant::VECTOR3:
			return Vector3(-5, -6, -7);
		case Variant::VECTOR4:
			return Vector4(-5, -6, -7, -8);
		case Variant::BASIS:
			return Basis(-1, -2, -3, -4, -5, -6, -7, -8, -9);
		default:
			ADD_FAILURE() << "no value for member type " << p_type;
			return Variant();
	}
}

TEST_F(VariantMembersTest, SetsWithConversion) {
	Variant v = Vector2(1, 1);
	EXPECT_TRUE(set(v, "x", 3));
	EXPECT_EQ(v, Variant(Vector2(3, 1)));
	EXPECT_FALSE(set(v, "x", "text"));
	EXPECT_EQ(v, Variant(Vector2(3, 1)));
	EXPECT_EQ(get(v, "x"), Variant(3.0));

	Variant vi = Vector2i();
	EXPECT_TRUE(set(vi, "x", 2.9));
	EXPECT_TRUE(set(vi, "y", -2.9));
	EXPECT_EQ(vi, Variant(Vector2i(2, -2)));
	EXPECT_EQ(get(vi, "x").get_type(), Variant::INT);
	// An INT keeps its low 32 bits.
	EXPECT_TRUE(set(vi, "x", (int64_t(1) << 32) + 5));
	EXPECT_EQ(Vector2i(vi).x, 5);

	Variant rect = Rect2(1, 1, 2, 3);
	EXPECT_EQ(get(rect, "end"), Variant(Vector2(3, 4)));
	EXPECT_TRUE(set(rect, "end", Vector2(0, 0)));
	EXPECT_EQ(rect, Variant(Rect2(1, 1, -1, -1)));
	EXPECT_FALSE(set(rect, "position", Vector2i(0, 0)));
	EXPECT_EQ(rect, Variant(Rect2(1, 1, -1, -1)));

	Variant color = Color(0.5, 0, 0, 1);
	EXPECT_EQ(get(color, "r8"), Variant(128));
	EXPECT_TRUE(set(color, "r8", 300));
	EXPECT_EQ(Color(color).r, 1.0f);
	EXPECT_TRUE(set(color, "r8", -5));
	EXPECT_EQ(Color(color).r, 0.0f);
	EXPECT_TRUE(set(color, "g8", 51.9));
	EXPECT_FLOAT_EQ(Color(color).g, 0.2f);
	EXPECT_TRUE(set(color, "a", 2));
	EXPECT_EQ(Color(color).a, 2.0f);

	// Hue alone changes: saturation, value and alpha stay.
	Variant red = Color(1, 0, 0, 0.5);
	EXPECT_TRUE(set(red, "h", 1.0 / 3.0));
	const Color green = red;
	EXPECT_NEAR(green.g, 1.0f, 1e-5);
	EXPECT_NEAR(green.r, 0.0f, 1e-5);
	EXPECT_EQ(green.a, 0.5f);
	EXPECT_NEAR(double(get(red, "s")), 1.0, 1e-5);
	EXPECT_NEAR(double(get(red, "v")), 1.0, 1e-5);

	// The OK HSL setters clamp every channel, alpha too.
	Variant bright = Color(2, 2, 2, 2);
	EXPECT_TRUE(set(bright, "ok_hsl_l", 0.5));
	const Color clamped = bright;
	for (float channel : { clamped.r, clamped.g, clamped.b, clamped.a }) {
		EXPECT_GE(channel, 0.0f);
		EXPECT_LE(channel, 1.0f);
	}
	EXPECT_EQ(clamped.a, 1.0f);
}

TEST_F(VariantMembersTest, ReadsEveryMemberFromItsField) {
	const struct {
		Variant::Type type;
		const char *member;
		Variant expected;
	} cases[] = {
		{ Variant::VECTOR3, "z", 3.0 },
		{ Variant::VECTOR3I, "z", 3 },
		{ Variant::VECTOR4, "w", 4.0 },
		{ Variant::VECTOR4I, "w", 4 },
		{ Variant::RECT2, "size", Vector2(3, 4) },
		{ Variant::RECT2I, "end", Vector2i(4, 6) },
		{ Variant::AABB, "end", Vector3(5, 7, 9) },
		{ Variant::TRANSFORM2D, "y", Vector2(3, 4) },
		{ Variant::TRANSFORM2D, "origin", Vector2(5, 6) },
		{ Variant::PLANE, "z", 3.0 },
		{ Variant::PLANE, "d", 4.0 },
		{ Variant::PLANE, "normal", Vector3(1, 2, 3) },
		{ Variant::QUATERNION, "w", 4.0 },
		// Basis members are columns: x gathers element 0 of each row.
		{ Variant::BASIS, "x", Vector3(1, 4, 7) },
		{ Variant::BASIS, "z", Vector3(3, 6, 9) },
		{ Variant::TRANSFORM3D, "basis", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
		{ Variant::TRANSFORM3D, "origin", Vector3(10, 11, 12) },
		{ Variant::PROJECTION, "z", Vector4(9, 10, 11, 12) },
		{ Variant::COLOR, "b8", 153 },
		{ Variant::COLOR, "a", double(0.8f) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.member);
		EXPECT_EQ(get(sample_with_members(c.type), c.member), c.expected);
	}

	// Writing a column or part keeps the rest.
	Variant transform = sample_with_members(Variant::TRANSFORM3D);
	EXPECT_TRUE(set(transform, "basis", Basis()));
	EXPECT_EQ(transform, Variant(Transform3D(Basis(), Vector3(10, 11, 12))));
	Variant basis = sample_with_members(Variant::BASIS);
	EXPECT_TRUE(set(basis, "y", Vector3(0, 0, 0)));
	EXPECT_EQ(basis, Variant(Basis(1, 0, 3, 4, 0, 6, 7, 0, 9)));
	Variant plane = sample_with_members(Variant::PLANE);
	EXPECT_TRUE(set(plane, "normal", Vector3(0, 1, 0)));
	EXPECT_EQ(plane, Variant(Plane(0, 1, 0, 4)));
}

// Every member of every type: the checked, validated and pointer forms read
// the same thing and write the same thing.
TEST_F(VariantMembersTest, CheckedValidatedAndPointerFormsAgree) {
	int total = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = Variant::Type(t);
		List<StringName> members;
		Variant::get_member_list(type, &members);
		total += members.size();
		if (members.is_empty()) {
			continue;
		}
		VariantPayloadAccess::PayloadGetter raw = VariantPayloadAccess::get_payload_getter(type);
		for (const StringName &member : members) {
			SCOPED_TRACE((Variant::get_type_name(type) + "." + String(member)).utf8().get_data());
			const Variant::Type member_type = Variant::get_member_type(type, member);
			const Variant value = new_member_value(member_type);
			VariantPayloadAccess::PayloadGetter raw_member = VariantPayloadAccess::get_payload_getter(member_type);
			Variant base = sample_with_members(type);

			const Variant read = get(base, String(member).utf8().get_data());
			ASSERT_EQ(read.get_type(), member_type);
			Variant validated_read = value;
			Variant::get_member_validated_getter(type, member)(&base, &validated_read);
			EXPECT_EQ(validated_read, read);
			Variant pointer_read = value;
			Variant::get_member_ptr_getter(type, member)(raw(&base), raw_member(&pointer_read));
			EXPECT_EQ(pointer_read, read);

			Variant checked = sample_with_members(type);
			EXPECT_TRUE(set(checked, String(member).utf8().get_data(), value));
			EXPECT_NE(checked, base);
			Variant validated = sample_with_members(type);
			Variant::get_member_validated_setter(type, member)(&validated, &value);
			EXPECT_EQ(validated, checked);
			Variant pointer = sample_with_members(type);
			Variant value_copy = value;
			Variant::get_member_ptr_setter(type, member)(raw(&pointer), raw_member(&value_copy));
			EXPECT_EQ(pointer, checked);
		}
	}
	EXPECT_EQ(total, 62);
}

TEST_F(VariantMembersTest, NamedAccessFallsBackByType) {
	Variant v = Vector2(3, 4);
	const Variant normalized = get(v, "normalized");
	ASSERT_EQ(normalized.get_type(), Variant::CALLABLE);
	// The callable works on a copy of the value.
	v = Vector2(0, 2);
	Callable::CallError error;
	Variant result;
	Callable(normalized).callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Vector2(0.6, 0.8)));
	EXPECT_EQ(get(v, "nothing", false), Variant());
	EXPECT_EQ(get(String("text"), "length").get_type(), Variant::CALLABLE);
	EXPECT_EQ(get(3, "x", false), Variant());
	EXPECT_FALSE(set(v, "normalized", 1));

	Dictionary dictionary;
	Variant d = dictionary;
	// Built-in methods are not reached through a dictionary.
	EXPECT_EQ(get(d, "size", false), Variant());
	EXPECT_TRUE(set(d, "key", 5));
	EXPECT_EQ(get(d, "key"), Variant(5));
	EXPECT_EQ(dictionary[StringName("key")], Variant(5));
	dictionary.make_read_only();
	{
		ErrorCapture capture;
		EXPECT_FALSE(set(d, "key", 6));
	}
	EXPECT_EQ(get(d, "key"), Variant(5));

	Object *object = memnew(Object);
	Variant held = object;
	EXPECT_EQ(get(held, "script"), Variant());
	EXPECT_EQ(get(held, "missing", false), Variant());
	memdelete(object);
	EXPECT_EQ(get(held, "anything", false), Variant("Instance base is null."));
	EXPECT_FALSE(set(held, "anything", 1));
}

TEST_F(VariantMembersTest, Registry) {
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 14);
	EXPECT_EQ(Variant::get_member_type(Variant::TRANSFORM3D, "basis"), Variant::BASIS);
	EXPECT_EQ(Variant::get_member_type(Variant::COLOR, "r8"), Variant::INT);
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, "q"), Variant::NIL);
	EXPECT_EQ(Variant::get_member_validated_setter(Variant::VECTOR2, "q"), nullptr);
	EXPECT_EQ(Variant::get_member_count(Variant::STRING), 0);
	EXPECT_TRUE(Variant::has_member(Variant::PLANE, "normal"));
	EXPECT_FALSE(Variant::has_member(Variant::DICTIONARY, "size"));
	{
		ErrorCapture capture;
		EXPECT_FALSE(Variant::has_member(Variant::VARIANT_MAX, "x"));
		EXPECT_EQ(Variant::get_member_count(Variant::VARIANT_MAX), -1);
		EXPECT_EQ(Variant::get_member_type(Variant::VARIANT_MAX, "x"), Variant::VARIANT_MAX);
		EXPECT_EQ(Variant::get_member_ptr_getter(Variant::VARIANT_MAX, "x"), nullptr);
		EXPECT_EQ(capture.count(), 4u);
		EXPECT_EQ(capture.reports()[0].function, "has_member");
		EXPECT_NE(capture.reports()[0].error.find("p_type"), std::string::npos);
		EXPECT_NE(capture.reports()[0].error.find("Variant::VARIANT_MAX"), std::string::npos);
	}

	List<StringName> members;
	Variant::get_member_list(Variant::RECT2, &members);
	ASSERT_EQ(members.size(), 3);
	EXPECT_EQ(members.back()->get(), StringName("end"));

	// Raw forms: 64-bit integers narrow to the 32-bit component.
	Vector2i raw(1, 2);
	const int64_t wide = (int64_t(1) << 32) | 9;
	Variant::get_member_ptr_setter(Variant::VECTOR2I, "x")(&raw, &wide);
	EXPECT_EQ(raw, Vector2i(9, 2));

	Dictionary dictionary;
	dictionary["a"] = 1;
	dictionary[1] = 2;
	dictionary[StringName("b")] = "x";
	List<PropertyInfo> properties;
	Variant(dictionary).get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, "a");
	EXPECT_EQ(properties.front()->get().type, Variant::INT);
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(properties.back()->get().name, "b");
	EXPECT_EQ(properties.back()->get().type, Variant::STRING);

	properties.clear();
	Variant(Plane()).get_property_list(&properties);
	ASSERT_EQ(properties.size(), 5);
	EXPECT_EQ(properties.back()->get().name, "normal");
	EXPECT_EQ(properties.back()->get().type, Variant::VECTOR3);

	properties.clear();
	Object *object = memnew(Object);
	const Variant held = object;
	memdelete(object);
	{
		ErrorCapture capture;
		held.get_property_list(&properties);
		EXPECT_EQ(capture.last_error(), "Parameter \"obj\" is null.");
	}
	EXPECT_TRUE(properties.is_empty());

	Variant::unregister_value_accessors();
	EXPECT_EQ(Variant::get_member_count(Variant::COLOR), 0);
	Variant::register_value_accessors();
}

// Indexed access through the checked forms, as Variant::set_indexed and
// get_indexed give it.
struct IndexResult {
	bool valid = false;
	bool oob = false;
};

IndexResult set_at(Variant &p_base, int64_t p_index, const Variant &p_value) {
	IndexResult r;
	r.valid = !r.valid;
	r.oob = !r.oob;
	p_base.set_indexed(p_index, p_value, r.valid, r.oob);
	return r;
}

Variant get_at(const Variant &p_base, int64_t p_index, IndexResult *r_result = nullptr) {
	IndexResult r;
	const Variant ret = p_base.get_indexed(p_index, r.valid, r.oob);
	if (r_result) {
		*r_result = r;
	} else {
		EXPECT_TRUE(r.valid) << p_index;
		EXPECT_FALSE(r.oob) << p_index;
	}
	return ret;
}

void expect_result(const IndexResult &p_result, bool p_valid, bool p_oob) {
	EXPECT_EQ(p_result.valid, p_valid);
	EXPECT_EQ(p_result.oob, p_oob);
}

TEST_F(VariantMembersTest, IndexesStrings) {
	const Variant abc = String("abc");
	EXPECT_EQ(get_at(abc, -1), Variant("c"));
	EXPECT_EQ(get_at(abc, 0), Variant("a"));
	for (const int64_t refused : { int64_t(3), int64_t(-4), INT64_MIN }) {
		IndexResult r;
		EXPECT_EQ(get_at(abc, refused, &r), Variant()) << refused;
		expect_result(r, false, true);
	}

	// Writes leave other holders of the text alone.
	const String shared = "abc";
	Variant s = shared;
	expect_result(set_at(s, 1, String()), true, false);
	EXPECT_EQ(s, Variant("ac"));
	s = shared;
	expect_result(set_at(s, 0, String("xy")), true, false);
	EXPECT_EQ(s, Variant("xbc"));
	expect_result(set_at(s, -1, String("z")), true, false);
	EXPECT_EQ(s, Variant("xbz"));
	expect_result(set_at(s, 0, 5), false, false);
	expect_result(set_at(s, 3, String("q")), false, true);
	// The value is checked before the index.
	expect_result(set_at(s, 3, 5), false, false);
	EXPECT_EQ(s, Variant("xbz"));
	EXPECT_EQ(shared, "abc");
	EXPECT_EQ(s.get_indexed_size(), 3u);
}

TEST_F(VariantMembersTest, IndexesFixedSizeValues) {
	// Fixed-size values refuse every negative index; sequences count from
	// the end.
	IndexResult r;
	get_at(Vector2(1, 2), -1, &r);
	expect_result(r, false, true);
	Array pair;
	pair.push_back(1);
	pair.push_back(2);
	EXPECT_EQ(get_at(pair, -1), Variant(2));

	Variant vi = Vector2i(0, 0);
	expect_result(set_at(vi, 0, 2.7), true, false);
	expect_result(set_at(vi, 1, -2.7), true, false);
	EXPECT_EQ(vi, Variant(Vector2i(2, -2)));
	expect_result(set_at(vi, 2, 1), false, true);
	// The index is checked before the value.
	expect_result(set_at(vi, 2, "x"), false, true);
	expect_result(set_at(vi, 0, "x"), false, false);

	const struct {
		Variant base;
		int64_t index;
		Variant value;
		Variant expected;
	} writes[] = {
		{ Vector3(1, 2, 3), 2, 9, Vector3(1, 2, 9) },
		{ Vector4i(1, 2, 3, 4), 3, 9.9, Vector4i(1, 2, 3, 9) },
		{ Quaternion(1, 2, 3, 4), 3, 0.5, Quaternion(1, 2, 3, 0.5) },
		{ Color(0, 0, 0, 1), 3, 2, Color(0, 0, 0, 2) },
		{ Basis(), 1, Vector3(1, 2, 3), Basis(1, 1, 0, 0, 2, 0, 0, 3, 1) },
		{ Transform2D(), 2, Vector2(5, 6), Transform2D(1, 0, 0, 1, 5, 6) },
		{ Projection(), 3, Vector4(1, 2, 3, 4), Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 4)) },
	};
	for (const auto &w : writes) {
		SCOPED_TRACE(w.base.stringify().utf8().get_data());
		Variant base = w.base;
		expect_result(set_at(base, w.index, w.value), true, false);
		EXPECT_EQ(base, w.expected);
		EXPECT_EQ(get_at(base, w.index), get_at(w.expected, w.index));
	}

	// Column types take only their column type, checked before the index.
	Variant basis = Basis();
	expect_result(set_at(basis, 1, Vector2(1, 2)), false, false);
	EXPECT_EQ(basis, Variant(Basis()));
	for (const Variant &columns : { Variant(Basis()), Variant(Transform2D()), Variant(Projection()) }) {
		SCOPED_TRACE(columns.stringify().utf8().get_data());
		Variant base = columns;
		expect_result(set_at(base, 1, Vector3i(1, 2, 3)), false, false);
		expect_result(set_at(base, 7, Vector3i(1, 2, 3)), false, false);
		EXPECT_EQ(base, columns);
	}
	EXPECT_EQ(get_at(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 0), Variant(Vector3(1, 4, 7)));
	EXPECT_EQ(get_at(Color(0.5, 0.25, 0, 1), 1), Variant(0.25));
	EXPECT_EQ(Variant(Projection()).get_indexed_size(), 4u);
}

TEST_F(VariantMembersTest, IndexesPackedArrays) {
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	const PackedByteArray shared = bytes;
	Variant b = bytes;
	expect_result(set_at(b, 0, 300), true, false);
	expect_result(set_at(b, -1, -1), true, false);
	EXPECT_EQ(get_at(b, 0), Variant(44));
	EXPECT_EQ(get_at(b, 1), Variant(255));
	expect_result(set_at(b, 0, 300.9), true, false);
	EXPECT_EQ(get_at(b, 0), Variant(44));
	expect_result(set_at(b, 2, 1), false, true);
	expect_result(set_at(b, -3, 1), false, true);
	expect_result(set_at(b, 0, "x"), false, false);
	EXPECT_EQ(shared[0], 1); // Copy on write.

	PackedInt32Array ints;
	ints.push_back(0);
	Variant i32 = ints;
	expect_result(set_at(i32, 0, (int64_t(1) << 32) + int64_t(-7)), true, false);
	EXPECT_EQ(get_at(i32, 0), Variant(-7));
	PackedInt64Array longs;
	longs.push_back(0);
	Variant i64 = longs;
	expect_result(set_at(i64, 0, int64_t(1) << 40), true, false);
	EXPECT_EQ(get_at(i64, 0), Variant(int64_t(1) << 40));
	expect_result(set_at(i64, 0, 1e12), true, false);
	EXPECT_EQ(get_at(i64, 0), Variant(int64_t(1000000000000)));
	PackedFloat32Array floats;
	floats.push_back(0);
	Variant f32 = floats;
	expect_result(set_at(f32, 0, 3), true, false);
	EXPECT_EQ(get_at(f32, 0), Variant(3.0));
	PackedStringArray strings;
	strings.push_back("a");
	Variant s = strings;
	expect_result(set_at(s, 5, 1), false, false); // Value first.
	expect_result(set_at(s, 5, String("b")), false, true);
	expect_result(set_at(s, 0, String("b")), true, false);
	EXPECT_EQ(get_at(s, -1), Variant("b"));
	PackedColorArray colors;
	colors.push_back(Color());
	Variant c = colors;
	expect_result(set_at(c, 0, Vector4()), false, false);
	EXPECT_EQ(c.get_indexed_size(), 1u);
}

TEST_F(VariantMembersTest, IndexesArraysAndDictionaries) {
	Array array;
	array.push_back(1);
	Variant a = array;
	expect_result(set_at(a, 0, "x"), true, false);
	EXPECT_EQ(array[0], Variant("x"));
	expect_result(set_at(a, 1, 2), false, true);
	array.make_read_only();
	expect_result(set_at(a, 0, 2), false, true);
	Variant::AccessError error = Variant::ACCESS_OK;
	bool valid = true;
	a.set(0, 2, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_INDEX_OUT_OF_RANGE);
	EXPECT_EQ(array[0], Variant("x"));
	EXPECT_EQ(get_at(a, 0), Variant("x"));
	EXPECT_EQ(a.get_indexed_size(), 1u);

	Dictionary dictionary;
	Variant d = dictionary;
	IndexResult r;
	EXPECT_EQ(get_at(d, 5, &r), Variant());
	expect_result(r, false, true);
	expect_result(set_at(d, 5, "five"), true, false);
	EXPECT_EQ(dictionary[5], Variant("five"));
	EXPECT_EQ(get_at(d, 5), Variant("five"));
	EXPECT_EQ(d.get_indexed_size(), 1u);
	// The generic route of a dictionary is the keyed one.
	d.get(6, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);
	dictionary.make_read_only();
	{
		ErrorCapture capture;
		expect_result(set_at(d, 6, 1), false, true);
		EXPECT_EQ(capture.last_message(), "Dictionary is in read-only state.");
	}

	// Types without indexing.
	Variant rect = Rect2();
	expect_result(set_at(rect, 0, 1), false, false);
	get_at(rect, 0, &r);
	expect_result(r, false, false);
	EXPECT_EQ(rect.get_indexed_size(), 0u);
}

TEST_F(VariantMembersTest, SetAndGetChooseTheRouteByKey) {
	Variant::AccessError error = Variant::ACCESS_KEYED_FAILED;
	bool valid = false;

	Variant v = Vector2(0, 0);
	v.set(String("x"), 1, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	v.set(1.9, 2, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(v, Variant(Vector2(1, 2)));
	v.set(0, "text", &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	v.set(StringName("q"), 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_NAMED_FAILED);
	v.set(Vector2(), 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	v.set(2, 1); // Both results may be left out.

	EXPECT_EQ(v.get(StringName("y"), &valid, &error), Variant(2.0));
	EXPECT_TRUE(valid);
	EXPECT_EQ(v.get(-1, &valid, &error), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_INDEX_OUT_OF_RANGE);
	EXPECT_EQ(v.get(String("normalized"), &valid, &error).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);

	// A dictionary takes every key type through the keyed route.
	Dictionary dictionary;
	Variant d = dictionary;
	d.set(String("x"), 1, &valid, &error);
	d.set(Vector2(1, 1), 2, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(d.get(Vector2(1, 1), &valid, &error), Variant(2));
	EXPECT_EQ(d.get(StringName("x"), &valid, &error), Variant(1));
	bool has_valid = false;
	EXPECT_FALSE(d.has_key(3, has_valid));
	EXPECT_TRUE(has_valid);
	EXPECT_TRUE(d.has_key(String("x"), has_valid));

	Object *object = memnew(Object);
	Variant held = object;
	held.get(String("missing"), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);
	held.has_key(String("missing"), has_valid);
	EXPECT_TRUE(has_valid);
	memdelete(object);
	EXPECT_FALSE(held.has_key(String("missing"), has_valid));
	EXPECT_FALSE(has_valid);
	held.set(String("x"), 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);

	// Values that are neither keyed nor hold the key's route.
	Variant number = 3;
	EXPECT_EQ(number.get(0, &valid, &error), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
}

TEST_F(VariantMembersTest, IndexedAndKeyedRecords) {
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::ARRAY), Variant::NIL);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::DICTIONARY), Variant::NIL);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::DICTIONARY), uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::PACKED_COLOR_ARRAY), Variant::COLOR);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::PACKED_BYTE_ARRAY), Variant::INT);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::COLOR), Variant::FLOAT);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::RECT2), Variant::NIL);
	EXPECT_FALSE(Variant::has_indexing(Variant::RECT2));
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(Variant::RECT2), nullptr);
	int indexable = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		indexable += Variant::has_indexing(Variant::Type(t)) ? 1 : 0;
		EXPECT_EQ(Variant::is_keyed(Variant::Type(t)), t == Variant::DICTIONARY || t == Variant::OBJECT) << t;
	}
	EXPECT_EQ(indexable, 24);

	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_indexing(Variant::VARIANT_MAX));
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::VARIANT_MAX), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::VARIANT_MAX), uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_FALSE(Variant::is_keyed(Variant::VARIANT_MAX));
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::VARIANT_MAX), nullptr);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports()[0].function, "has_indexing");
	EXPECT_NE(capture.reports()[0].error.find("Variant::VARIANT_MAX"), std::string::npos);
	EXPECT_EQ(capture.reports()[3].function, "is_keyed");
	EXPECT_NE(capture.reports()[3].error.find("VARIANT_MAX"), std::string::npos);
	EXPECT_EQ(capture.reports()[3].error.find("Variant::VARIANT_MAX"), std::string::npos);
}

template <typename A, typename E>
Variant pair_of(const E &p_first, const E &p_second) {
	A array;
	array.push_back(p_first);
	array.push_back(p_second);
	return array;
}

// A value of each indexable type with at least two elements, and an element
// value different from all of them.
Variant sample_indexable(Variant::Type p_type) {
	switch (p_type) {
		case Variant::STRING:
			return String("ab");
		case Variant::DICTIONARY: {
			Dictionary d;
			d[0] = "zero";
			d[1] = "one";
			return d;
		}
		case Variant::ARRAY: {
			Array a;
			a.push_back(0);
			a.push_back("one");
			return a;
		}
		case Variant::PACKED_BYTE_ARRAY:
			return pair_of<PackedByteArray>(1, 3);
		case Variant::PACKED_INT32_ARRAY:
			return pair_of<PackedInt32Array>(1, 3);
		case Variant::PACKED_INT64_ARRAY:
			return pair_of<PackedInt64Array>(1, 3);
		case Variant::PACKED_FLOAT32_ARRAY:
			return pair_of<PackedFloat32Array>(0.25, 0.5);
		case Variant::PACKED_FLOAT64_ARRAY:
			return pair_of<PackedFloat64Array>(0.25, 0.5);
		case Variant::PACKED_STRING_ARRAY:
			return pair_of<PackedStringArray>(String("a"), String("b"));
		case Variant::PACKED_VECTOR2_ARRAY:
			return pair_of<PackedVector2Array>(Vector2(1, 2), Vector2(3, 4));
		case Variant::PACKED_VECTOR3_ARRAY:
			return pair_of<PackedVector3Array>(Vector3(1, 2, 3), Vector3(4, 5, 6));
		case Variant::PACKED_COLOR_ARRAY:
			return pair_of<PackedColorArray>(Color(0.1, 0.2, 0.3), Color(0.4, 0.5, 0.6));
		case Variant::PACKED_VECTOR4_ARRAY:
			return pair_of<PackedVector4Array>(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8));
		default:
			break;
	}
	return sample_with_members(p_type);
}

Variant new_element_value(Variant::Type p_type) {
	switch (Variant::get_indexed_element_type(p_type)) {
		case Variant::NIL:
			return "new";
		case Variant::STRING:
			return "z";
		case Variant::COLOR:
			return Color(0.9, 0.9, 0.9, 0.9);
		case Variant::INT:
			return 70;
		default:
			return new_member_value(Variant::get_indexed_element_type(p_type));
	}
}

// Every indexable type: the checked, validated and pointer forms read the
// same element and write the same element.
TEST_F(VariantMembersTest, IndexedFormsAgree) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = Variant::Type(t);
		if (!Variant::has_indexing(type)) {
			continue;
		}
		SCOPED_TRACE(Variant::get_type_name(type).utf8().get_data());
		const Variant::Type element = Variant::get_indexed_element_type(type);
		// Elements travel as Variant for Array and Dictionary.
		VariantPayloadAccess::PayloadGetter raw = VariantPayloadAccess::get_payload_getter(type);
		auto raw_element = [&](Variant *p_value) -> void * {
			return element == Variant::NIL ? static_cast<void *>(p_value) : VariantPayloadAccess::get_payload_getter(element)(p_value);
		};
		const Variant value = new_element_value(type);
		Variant base = sample_indexable(type);
		ASSERT_GE(base.get_indexed_size(), 2u);

		const Variant read = get_at(base, 1);
		if (element != Variant::NIL) {
			EXPECT_EQ(read.get_type(), element);
		}
		Variant validated_read = value;
		bool oob = true;
		Variant::get_member_validated_indexed_getter(type)(&base, 1, &validated_read, &oob);
		EXPECT_FALSE(oob);
		EXPECT_EQ(validated_read, read);
		Variant pointer_read = value;
		Variant::get_member_ptr_indexed_getter(type)(raw(&base), 1, raw_element(&pointer_read));
		EXPECT_EQ(pointer_read, read);

		Variant checked = sample_indexable(type);
		expect_result(set_at(checked, 1, value), true, false);
		EXPECT_NE(checked, base);
		Variant validated = sample_indexable(type);
		oob = true;
		Variant::get_member_validated_indexed_setter(type)(&validated, 1, &value, &oob);
		EXPECT_FALSE(oob);
		EXPECT_EQ(validated, checked);
		Variant pointer = sample_indexable(type);
		Variant value_copy = value;
		Variant::get_member_ptr_indexed_setter(type)(raw(&pointer), 1, raw_element(&value_copy));
		EXPECT_EQ(pointer, checked);

		// Sequences take a negative index in the pointer forms too; a refused
		// index is reported and changes nothing.
		if (type != Variant::DICTIONARY) {
			Variant sequence = sample_indexable(type);
			ErrorCapture capture;
			Variant::get_member_ptr_indexed_setter(type)(raw(&sequence), 1000, raw_element(&value_copy));
			EXPECT_EQ(capture.count(), 1u);
			EXPECT_EQ(sequence, base);
		}
	}
}

TEST_F(VariantMembersTest, KeyedForms) {
	Dictionary dictionary;
	Variant d = dictionary;
	const Variant key = "k";
	const Variant value = 4;
	bool valid = false;
	Variant::get_member_validated_keyed_setter(Variant::DICTIONARY)(&d, &key, &value, &valid);
	EXPECT_TRUE(valid);
	Variant out;
	Variant::get_member_validated_keyed_getter(Variant::DICTIONARY)(&d, &key, &out, &valid);
	EXPECT_EQ(out, value);
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&dictionary, &key), 1u);
	const Variant other = "other";
	Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&dictionary, &other, &value);
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&dictionary, &other, &out);
	EXPECT_EQ(out, value);

	Object *null_object = nullptr;
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&null_object, &key), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "ptr_has");
	EXPECT_EQ(capture.last_error(), "Parameter \"obj\" is null.");
}

// Iteration: start, advance and fetch until the end.

// Counts 1, 2, ... up to limit through the object protocol, keeping tens in
// the iterator; empty_on_init makes the start break the protocol.
class TensIterable : public Object {
	QNCLASS(TensIterable, Object);

public:
	int limit = 3;
	bool empty_on_init = false;

	bool _iter_init(const Array &p_iter) {
		Array iter = p_iter;
		if (empty_on_init) {
			iter.clear();
			return true;
		}
		iter[0] = 10;
		return limit > 0;
	}
	bool _iter_next(const Array &p_iter) {
		Array iter = p_iter;
		iter[0] = int(iter[0]) + 10;
		return int(iter[0]) <= 10 * limit;
	}
	int _iter_get(const Variant &p_iter) { return int(p_iter) / 10; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("_iter_init", &TensIterable::_iter_init);
		ClassDB::bind_method("_iter_next", &TensIterable::_iter_next);
		ClassDB::bind_method("_iter_get", &TensIterable::_iter_get);
	}
};

// Every element the protocol yields, checking that no step fails.
std::vector<Variant> iterate(const Variant &p_value) {
	std::vector<Variant> items;
	Variant iter;
	bool valid = false;
	bool more = p_value.iter_init(iter, valid);
	EXPECT_TRUE(valid);
	while (more && valid && items.size() < 100) {
		items.push_back(p_value.iter_get(iter, valid));
		EXPECT_TRUE(valid);
		more = p_value.iter_next(iter, valid);
		EXPECT_TRUE(valid);
	}
	return items;
}

void expect_items(const std::vector<Variant> &p_actual, const std::vector<Variant> &p_expected) {
	ASSERT_EQ(p_actual.size(), p_expected.size());
	for (size_t i = 0; i < p_actual.size(); i++) {
		EXPECT_EQ(p_actual[i].get_type(), p_expected[i].get_type()) << i;
		EXPECT_EQ(p_actual[i], p_expected[i]) << i;
	}
}

TEST_F(VariantMembersTest, IteratesNumericRanges) {
	const struct {
		Variant range;
		std::vector<Variant> expected;
	} cases[] = {
		{ 3, { 0, 1, 2 } },
		{ 0, {} },
		{ -2, {} },
		{ 2.5, { 0.0, 1.0, 2.0 } },
		{ -0.5, {} },
		{ Vector2(1, 3), { 1.0, 2.0 } },
		{ Vector2(1.5, 3), { 1.5, 2.5 } },
		{ Vector2i(5, 5), {} },
		{ Vector2i(-2, 1), { -2, -1, 0 } },
		{ Vector3(0, 1, 0.25), { 0.0, 0.25, 0.5, 0.75 } },
		{ Vector3(3, 0, -1), { 3.0, 2.0, 1.0 } },
		{ Vector3(0, 1, 0), {} },
		{ Vector3(0, 1, -1), {} },
		{ Vector3i(10, 0, -3), { 10, 7, 4, 1 } },
		{ Vector3i(0, 5, 2), { 0, 2, 4 } },
		{ Vector3i(0, 5, -1), {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.range.stringify().utf8().get_data());
		expect_items(iterate(c.range), c.expected);
	}

	// The start sets the iterator even for an empty range; the end leaves it.
	Variant iter = "before";
	bool valid = false;
	EXPECT_FALSE(Variant(0).iter_init(iter, valid));
	EXPECT_EQ(iter, Variant(0));
	iter = 2;
	EXPECT_FALSE(Variant(3).iter_next(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant(2));
	// An iterator the caller turned into another number still works.
	iter = 1.0;
	EXPECT_TRUE(Variant(3).iter_next(iter, valid));
	EXPECT_EQ(iter, Variant(2));
	// Ranges near the end of int64 stop instead of wrapping.
	iter = INT64_MAX;
	EXPECT_FALSE(Variant(INT64_MAX).iter_next(iter, valid));
	EXPECT_TRUE(valid);
}

TEST_F(VariantMembersTest, IteratesSequencesAndDictionaries) {
	expect_items(iterate(String(U"h\u00e9llo")), { "h", String(U"\u00e9"), "l", "l", "o" });
	expect_items(iterate(String()), {});
	Variant iter = "untouched";
	bool valid = false;
	EXPECT_FALSE(Variant(String()).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant("untouched"));
	// A position outside the text fetches the empty String.
	EXPECT_EQ(Variant("ab").iter_get(7, valid), Variant(""));
	EXPECT_TRUE(valid);

	Dictionary dictionary;
	dictionary["z"] = 1;
	dictionary[2] = 2;
	dictionary["a"] = 3;
	expect_items(iterate(dictionary), { "z", 2, "a" });
	expect_items(iterate(Dictionary()), {});

	Array array;
	array.push_back("x");
	array.push_back(Vector2(1, 2));
	expect_items(iterate(array), { "x", Vector2(1, 2) });
	expect_items(iterate(Array()), {});
	{
		ErrorCapture capture;
		EXPECT_EQ(Variant(array).iter_get(2, valid), Variant());
		EXPECT_FALSE(valid);
		EXPECT_EQ(capture.count(), 1u);
	}

	PackedByteArray bytes;
	bytes.push_back(255);
	PackedInt32Array ints;
	ints.push_back(-1);
	PackedFloat32Array floats;
	floats.push_back(0.5);
	PackedInt64Array longs;
	longs.push_back(int64_t(1) << 40);
	PackedStringArray strings;
	strings.push_back("s");
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));
	expect_items(iterate(bytes), { 255 });
	expect_items(iterate(ints), { -1 });
	expect_items(iterate(floats), { 0.5 });
	expect_items(iterate(longs), { int64_t(1) << 40 });
	expect_items(iterate(strings), { "s" });
	expect_items(iterate(colors), { Color(1, 0, 0) });
	expect_items(iterate(PackedVector4Array()), {});
	{
		ErrorCapture capture;
		EXPECT_EQ(Variant(bytes).iter_get(-1, valid), Variant());
		EXPECT_FALSE(valid);
		EXPECT_EQ(capture.count(), 1u);
	}

	// Types that cannot be iterated.
	for (const Variant &value : { Variant(), Variant(true), Variant(Rect2()), Variant(StringName("n")), Variant(Callable()), Variant(Color()), Variant(NodePath()) }) {
		SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
		Variant it;
		valid = true;
		EXPECT_FALSE(value.iter_init(it, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(it, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(it, valid), Variant());
		EXPECT_FALSE(valid);
	}
}

TEST_F(VariantMembersTest, IteratesObjectsThroughTheirScriptMethods) {
	TensIterable *iterable = memnew(TensIterable);
	const Variant held = iterable;
	expect_items(iterate(held), { 1, 2, 3 });
	iterable->limit = 0;
	expect_items(iterate(held), {});

	// A start that breaks the protocol, and an object without it.
	iterable->empty_on_init = true;
	Variant iter;
	bool valid = true;
	EXPECT_FALSE(held.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	Object *plain = memnew(Object);
	const Variant plain_held = plain;
	valid = true;
	EXPECT_FALSE(plain_held.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(plain_held.iter_get(iter, valid), Variant());
	EXPECT_FALSE(valid);

	memdelete(iterable);
	memdelete(plain);
	valid = true;
	EXPECT_FALSE(held.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_FALSE(held.iter_next(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(held.iter_get(iter, valid), Variant());
	EXPECT_FALSE(valid);
}

} // namespace
