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
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"
#include "tests/core/object/object_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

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

} // namespace
