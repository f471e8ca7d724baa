#include "core/object/property_info.h"

#include "core/object/object_test_support.h"
#include "core/object/required_ptr.h"
#include "core/object/type_info.h"
#include "core/variant/typed_array.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace property_info_test {

class Lamp : public Object {
	QNCLASS(Lamp, Object);
};

class Bulb : public RefCounted {
	QNCLASS(Bulb, RefCounted);
};

struct PropertyInfoTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(PropertyInfoTest, ResourceTypeHintSetsTheClassName) {
	const PropertyInfo texture(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Ignored");
	EXPECT_EQ(texture.class_name, StringName("Texture2D"));
	const PropertyInfo node(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node");
	EXPECT_EQ(node.class_name, StringName("Node"));

	// From a dictionary the class name stays as given.
	Dictionary d = texture;
	d["class_name"] = StringName("Other");
	EXPECT_EQ(PropertyInfo::from_dict(d).class_name, StringName("Other"));
}

TEST_F(PropertyInfoTest, DictionaryForms) {
	const PropertyInfo pi(Variant::FLOAT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_STORAGE, "Speed");
	Dictionary d = pi;
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 6);
	const char *order[] = { "name", "class_name", "type", "hint", "hint_string", "usage" };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(keys[i], Variant(order[i]));
	}
	EXPECT_EQ(d["class_name"].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(d["type"], Variant(int64_t(Variant::FLOAT)));

	const PropertyInfo back = PropertyInfo::from_dict(d);
	EXPECT_EQ(back.type, Variant::FLOAT);
	EXPECT_EQ(back.name, "speed");
	EXPECT_EQ(back.class_name, StringName("Speed"));
	EXPECT_EQ(back.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(back.hint_string, "0,10");
	EXPECT_EQ(back.usage, uint32_t(PROPERTY_USAGE_STORAGE));

	// Missing keys keep the defaults; names take any value's text.
	Dictionary partial;
	partial["name"] = 12;
	const PropertyInfo defaults = PropertyInfo::from_dict(partial);
	EXPECT_EQ(defaults.name, "12");
	EXPECT_EQ(defaults.type, Variant::NIL);
	EXPECT_EQ(defaults.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	MethodInfo mi("move");
	mi.id = 42;
	mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	mi.return_value = PropertyInfo(Variant::BOOL, "ok");
	mi.arguments.push_back(PropertyInfo(Variant::VECTOR2, "to"));
	mi.arguments.push_back(PropertyInfo(Variant::FLOAT, "speed"));
	mi.default_arguments.push_back(1.5);
	Dictionary md = mi;
	const Array method_keys = md.keys();
	const char *method_order[] = { "name", "args", "default_args", "flags", "id", "return" };
	ASSERT_EQ(method_keys.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(method_keys[i], Variant(method_order[i]));
	}
	EXPECT_EQ(md["id"], Variant(42));

	const MethodInfo round = MethodInfo::from_dict(md);
	EXPECT_EQ(round.id, 0); // The id is not read back.
	EXPECT_EQ(round.name, "move");
	EXPECT_EQ(round.flags, mi.flags);
	ASSERT_EQ(round.arguments.size(), 2);
	EXPECT_EQ(round.arguments[0].type, Variant::VECTOR2);
	EXPECT_EQ(round.arguments[1].name, "speed");
	ASSERT_EQ(round.default_arguments.size(), 1);
	EXPECT_EQ(round.default_arguments[0], Variant(1.5));
	EXPECT_EQ(round.return_value.type, Variant::BOOL);
	EXPECT_EQ(round.signature_hash(), mi.signature_hash());

	List<PropertyInfo> list;
	list.push_back(pi);
	list.push_back(PropertyInfo(Variant::INT, "count"));
	const Array converted = convert_property_list(&list);
	ASSERT_EQ(converted.size(), 2);
	EXPECT_EQ(converted.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(Array(md["args"]).get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(Dictionary(converted[1])["name"], Variant("count"));
}

TEST_F(PropertyInfoTest, EqualityAndOrder) {
	MethodInfo a("alpha");
	MethodInfo b("beta");
	EXPECT_TRUE(a < b); // Equal ids order by name.
	a.id = 2;
	b.id = 1;
	EXPECT_TRUE(b < a);
	EXPECT_FALSE(a < b);

	// Only the id and the name take part in equality.
	MethodInfo plain;
	MethodInfo busy;
	busy.flags = METHOD_FLAG_VARARG;
	busy.arguments.push_back(PropertyInfo(Variant::INT, "x"));
	busy.return_value = PropertyInfo(Variant::INT, "");
	EXPECT_TRUE(plain == busy);
	busy.id = 1;
	EXPECT_TRUE(plain != busy);
}

TEST_F(PropertyInfoTest, SignatureHashes) {
	MethodInfo nothing;
	EXPECT_EQ(nothing.signature_hash(), 3218959716u);
	MethodInfo int_of_bool;
	int_of_bool.return_value = PropertyInfo(Variant::INT, "");
	int_of_bool.arguments.push_back(PropertyInfo(Variant::BOOL, "flag"));
	EXPECT_EQ(int_of_bool.signature_hash(), 1262714227u);
	MethodInfo const_bool;
	const_bool.return_value = PropertyInfo(Variant::BOOL, "");
	const_bool.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	EXPECT_EQ(const_bool.signature_hash(), 36873697u);

	// What changes the hash, and what does not.
	const uint32_t base = int_of_bool.signature_hash();
	struct Change {
		const char *what;
		void (*apply)(MethodInfo &);
		bool changes;
	};
	const Change changes[] = {
		{ "argument type", [](MethodInfo &m) { m.arguments.ptrw()[0].type = Variant::INT; }, true },
		{ "argument class", [](MethodInfo &m) { m.arguments.ptrw()[0].class_name = "Node"; }, true },
		{ "a default", [](MethodInfo &m) { m.default_arguments.push_back(true); }, true },
		{ "the const flag", [](MethodInfo &m) { m.flags |= METHOD_FLAG_CONST; }, true },
		{ "the vararg flag", [](MethodInfo &m) { m.flags |= METHOD_FLAG_VARARG; }, true },
		{ "the names", [](MethodInfo &m) { m.name = "other"; m.arguments.ptrw()[0].name = "x"; }, false },
		{ "other flags", [](MethodInfo &m) { m.flags |= METHOD_FLAG_STATIC | METHOD_FLAG_EDITOR; }, false },
		{ "hints and usage", [](MethodInfo &m) { m.arguments.ptrw()[0].hint = PROPERTY_HINT_RANGE; m.return_value.usage = 0; }, false },
	};
	for (const Change &change : changes) {
		MethodInfo m = int_of_bool; // The vectors copy on write.
		change.apply(m);
		EXPECT_EQ(m.signature_hash() != base, change.changes) << change.what;
	}
	MethodInfo one_default = int_of_bool;
	one_default.default_arguments.push_back(1);
	MethodInfo other_default = int_of_bool;
	other_default.default_arguments.push_back(2);
	EXPECT_NE(one_default.signature_hash(), other_default.signature_hash());

	// A Variant result (NIL marked as variant) counts as a result.
	MethodInfo variant_result;
	variant_result.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_NE(variant_result.signature_hash(), nothing.signature_hash());
}

TEST_F(PropertyInfoTest, QualifiedEnumNames) {
	struct Case {
		const char *source;
		const char *name;
	};
	const Case cases[] = {
		{ "KeyLocation", "KeyLocation" },
		{ "TextServer::SubpixelPositioning", "TextServer.SubpixelPositioning" },
		{ "core_bind::Geometry::Side", "Geometry.Side" },
		{ "::Outer::Inner", "Outer.Inner" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(qualified_enum_class_name(c.source), String(c.name)) << c.source;
	}
}

TEST_F(PropertyInfoTest, TypeDescriptions) {
	struct Expect {
		PropertyInfo info;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
	};
	const Expect cases[] = {
		{ type_property_info<bool>(), Variant::BOOL, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<uint16_t>(), Variant::INT, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<char32_t>(), Variant::INT, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<const double &>(), Variant::FLOAT, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<const String &>(), Variant::STRING, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<PackedVector3Array>(), Variant::PACKED_VECTOR3_ARRAY, PROPERTY_HINT_NONE, "", 6, "" },
		{ type_property_info<Variant>(), Variant::NIL, PROPERTY_HINT_NONE, "", 131078, "" },
		{ type_property_info<Lamp *>(), Variant::OBJECT, PROPERTY_HINT_NONE, "", 6, "Lamp" },
		{ type_property_info<const Lamp *>(), Variant::OBJECT, PROPERTY_HINT_NONE, "", 6, "Lamp" },
		{ type_property_info<Ref<Bulb>>(), Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Bulb", 6, "Bulb" },
		{ type_property_info<RequiredParam<Lamp>>(), Variant::OBJECT, PROPERTY_HINT_NONE, "", 6, "Lamp" },
		{ type_property_info<RequiredResult<Bulb>>(), Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Bulb", 6, "Bulb" },
		{ type_property_info<Error>(), Variant::INT, PROPERTY_HINT_NONE, "", 65542, "Error" },
		{ type_property_info<Variant::Type>(), Variant::INT, PROPERTY_HINT_NONE, "", 65542, "Variant.Type" },
		{ type_property_info<BitField<Variant::Type>>(), Variant::INT, PROPERTY_HINT_NONE, "", 518, "Variant.Type" },
		{ type_property_info<ObjectID>(), Variant::INT, PROPERTY_HINT_INT_IS_OBJECTID, "", 6, "" },
		{ type_property_info<void *>(), Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "void", 6, "" },
		{ type_property_info<const void *>(), Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "const void", 6, "" },
		{ type_property_info<QNExtensionConstPtr<void>>(), Variant::INT, PROPERTY_HINT_INT_IS_POINTER, "const void", 6, "" },
		{ type_property_info<TypedArray<Dictionary>>(), Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Dictionary", 6, "" },
		{ type_property_info<TypedArray<::RID>>(), Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "RID", 6, "" },
		{ type_property_info<TypedArray<NodePath>>(), Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "NodePath", 6, "" },
		{ type_property_info<TypedArray<Lamp>>(), Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Lamp", 6, "" },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Expect &c = cases[i];
		EXPECT_EQ(c.info.type, c.type) << i;
		EXPECT_EQ(c.info.hint, c.hint) << i;
		EXPECT_EQ(c.info.hint_string, c.hint_string) << i;
		EXPECT_EQ(c.info.usage, c.usage) << i;
		EXPECT_EQ(c.info.class_name, StringName(c.class_name)) << i;
		EXPECT_TRUE(c.info.name.is_empty()) << i;
	}
	EXPECT_EQ(type_class_name<Lamp>(), "Lamp");
	EXPECT_EQ(type_class_name<int>(), "");
	EXPECT_EQ(type_variant_type<const Vector<Variant> &>(), Variant::ARRAY);
}

} // namespace property_info_test
