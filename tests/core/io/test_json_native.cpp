#include "core/io/json.h"

#include "core/io/file_test_support.h"
#include "core/io/resource_test_support.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/variant/callable.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_json_native {

String u8(const std::string &p_text) {
	return String::from_utf8(p_text.data(), int(p_text.size()));
}

std::string std_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// The compact, sorted text of a native form: easy to compare whole.
std::string text_of(const Variant &p_native) {
	return std_of(JSON::stringify(p_native));
}

class Gadget : public RefCounted {
	QNCLASS(Gadget, RefCounted);

public:
	int64_t size = 0;
	String label;

	void set_size(int64_t p_size) { size = p_size; }
	int64_t get_size() const { return size; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_size", &Gadget::set_size);
		ClassDB::bind_method("get_size", &Gadget::get_size);
		ClassDB::bind_method("set_label", &Gadget::set_label);
		ClassDB::bind_method("get_label", &Gadget::get_label);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}
};

TEST(JSONNative, ScalarsArePrefixedStrings) {
	ObjectEnvironment env;
	const struct {
		Variant value;
		const char *native;
	} cases[] = {
		{ Variant(), nullptr },
		{ true, nullptr },
		{ 5, "i:5" },
		{ -12, "i:-12" },
		{ 0.5, "f:0.5" },
		{ 1.0, "f:1.0" },
		{ INFINITY, "f:inf" },
		{ -INFINITY, "f:-inf" },
		{ u8("abc"), "s:abc" },
		{ u8(""), "s:" },
		{ StringName("name"), "sn:name" },
		{ NodePath("a/b:c"), "np:a/b:c" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std_of(c.value.stringify()));
		const Variant native = JSON::from_native(c.value);
		if (c.native) {
			EXPECT_EQ(std_of(native), c.native);
		} else {
			EXPECT_EQ(native, c.value);
		}
		const Variant back = JSON::to_native(native);
		EXPECT_EQ(back.get_type(), c.value.get_type());
		EXPECT_TRUE(back.hash_compare(c.value));
	}

	// NaN comes back as NaN; negative zero as positive zero.
	EXPECT_EQ(std_of(JSON::from_native(NAN)), "f:nan");
	EXPECT_TRUE(std::isnan(double(JSON::to_native(u8("f:nan")))));
	EXPECT_EQ(std_of(JSON::from_native(-0.0)), "f:0.0");
	EXPECT_FALSE(std::signbit(double(JSON::to_native(u8("f:0.0")))));

	ErrorCapture capture;
	EXPECT_EQ(JSON::to_native(u8("abc")).get_type(), Variant::NIL);
	expect_report(capture, 0, "_to_native", "Method/function failed. Returning: Variant()", "Invalid string, the type prefix is not recognized.");
	// A plain JSON number has no native meaning.
	EXPECT_EQ(JSON::to_native(1.0).get_type(), Variant::NIL);
	expect_report(capture, 1, "_to_native", "Method/function failed. Returning: Variant()", "Variant type \"float\" is not JSON-compliant.");
}

TEST(JSONNative, CompoundValuesAsTypeAndArgs) {
	ObjectEnvironment env;
	EXPECT_EQ(text_of(JSON::from_native(Vector2(1.5, -2))), "{\"args\":[1.5,-2.0],\"type\":\"Vector2\"}");
	EXPECT_EQ(text_of(JSON::from_native(Vector2i(3, 4))), "{\"args\":[3,4],\"type\":\"Vector2i\"}");
	EXPECT_EQ(text_of(JSON::from_native(Color(0.25, 0.5, 0.75, 1))), "{\"args\":[0.25,0.5,0.75,1.0],\"type\":\"Color\"}");
	EXPECT_EQ(text_of(JSON::from_native(::RID())), "{\"type\":\"RID\"}");

	Basis basis;
	basis.set_column(0, Vector3(1, 2, 3));
	const Array basis_args = Dictionary(JSON::from_native(basis))["args"];
	ASSERT_EQ(basis_args.size(), 9);
	EXPECT_EQ(double(basis_args[0]), 1.0);
	EXPECT_EQ(double(basis_args[1]), 2.0);
	EXPECT_EQ(double(basis_args[2]), 3.0);

	PackedVector3Array points;
	points.push_back(Vector3(1, 2, 3));
	points.push_back(Vector3(4, 5, 6));
	EXPECT_EQ(Array(Dictionary(JSON::from_native(points))["args"]).size(), 6);

	PackedStringArray strings;
	strings.push_back(u8("x"));
	EXPECT_EQ(text_of(JSON::from_native(strings)), "{\"args\":[\"x\"],\"type\":\"PackedStringArray\"}");

	// Every type comes back whole, through the written text too.
	Transform3D transform(Basis(Vector3(0, 1, 0), 0.5), Vector3(7, 8, 9));
	Projection projection;
	projection.columns[3] = Vector4(1, 2, 3, 4);
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt64Array longs;
	longs.push_back(int64_t(1) << 40);
	PackedFloat32Array floats;
	floats.push_back(0.25f);
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 0.5));
	PackedVector4Array quads;
	quads.push_back(Vector4(1, 2, 3, 4));
	const Variant values[] = {
		Rect2(1, 2, 3, 4), Rect2i(1, 2, 3, 4), Vector3(1, 2, 3), Vector3i(-1, 0, 1), Transform2D(0.5, Vector2(3, 4)),
		Vector4(1, 2, 3, 4), Vector4i(1, 2, 3, 4), Plane(0, 1, 0, 5), Quaternion(0, 0, 0, 1), ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		basis, transform, projection, Callable(), Signal(), bytes, longs, floats, points, colors, quads, strings
	};
	for (const Variant &value : values) {
		SCOPED_TRACE(std_of(value.stringify()));
		const Variant back = JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(value))));
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_TRUE(back.hash_compare(value));
	}

	// Wrong component counts.
	ErrorCapture capture;
	Dictionary bad;
	bad["type"] = "Vector2";
	bad["args"] = JSON::parse_string("[1, 2, 3]");
	EXPECT_EQ(JSON::to_native(bad).get_type(), Variant::NIL);
	expect_report(capture, 0, "_to_native", "Condition \"args.size() != (2)\" is true. Returning: Variant()", "");
	bad["type"] = "PackedVector3Array";
	bad["args"] = JSON::parse_string("[1, 2, 3, 4, 5]");
	EXPECT_EQ(JSON::to_native(bad).get_type(), Variant::NIL);
	expect_report(capture, 1, "_to_native", "Condition \"args.size() % (3) != 0\" is true. Returning: Variant()", "");
	bad["type"] = "int";
	EXPECT_EQ(JSON::to_native(bad).get_type(), Variant::NIL);
	expect_report(capture, 2, "_to_native", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"int\" must be represented as a string.");
	bad["type"] = "bool";
	JSON::to_native(bad);
	expect_report(capture, 3, "_to_native", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant.");
	bad["type"] = "NoSuchType";
	JSON::to_native(bad);
	expect_report(capture, 4, "_to_native", "Method/function failed. Returning: Variant()", "Invalid type \"NoSuchType\".");
	bad.erase("type");
	JSON::to_native(bad);
	expect_report(capture, 5, "_to_native", "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()", "");
}

TEST(JSONNative, Containers) {
	ObjectEnvironment env;
	// Untyped arrays stay plain; typed ones carry their element type.
	Array plain;
	plain.push_back(1);
	plain.push_back(u8("a"));
	EXPECT_EQ(text_of(JSON::from_native(plain)), "[\"i:1\",\"s:a\"]");
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(7);
	EXPECT_EQ(text_of(JSON::from_native(ints)), "{\"args\":[\"i:7\"],\"elem_type\":\"int\",\"type\":\"Array\"}");
	const Array ints_back = JSON::to_native(JSON::from_native(ints));
	EXPECT_TRUE(ints_back.is_typed());
	EXPECT_EQ(ints_back.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints_back, ints);

	// Dictionary keys keep their types.
	Dictionary d;
	d[1] = u8("one");
	d[u8("k")] = Vector2(1, 2);
	EXPECT_EQ(text_of(JSON::from_native(d)), "{\"args\":[\"i:1\",\"s:one\",\"s:k\",{\"args\":[1.0,2.0],\"type\":\"Vector2\"}],\"type\":\"Dictionary\"}");
	const Dictionary d_back = JSON::to_native(JSON::from_native(d));
	EXPECT_EQ(d_back.size(), 2);
	EXPECT_EQ(String(d_back[1]), u8("one"));
	EXPECT_EQ(Vector2(d_back[u8("k")]), Vector2(1, 2));

	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed[u8("x")] = 1.5;
	const Dictionary typed_back = JSON::to_native(JSON::from_native(typed));
	EXPECT_EQ(typed_back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed_back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));

	// A plain JSON array of numbers decodes to nils, one report each.
	ErrorCapture capture;
	const Array nils = JSON::to_native(JSON::parse_string("[1, 2]"));
	EXPECT_EQ(nils.size(), 2);
	EXPECT_EQ(nils[0].get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 2u);
	capture.clear();

	// Typed to a class: only with full objects.
	Array objects;
	objects.set_typed(Variant::OBJECT, "RefCounted", Variant());
	EXPECT_EQ(JSON::from_native(objects).get_type(), Variant::NIL);
	expect_report(capture, 0, "_encode_container_type", "Condition \"!p_full_objects\" is true. Returning: false", "");
	const Variant objects_native = JSON::from_native(objects, true);
	EXPECT_EQ(text_of(objects_native), "{\"args\":[],\"elem_type\":\"RefCounted\",\"type\":\"Array\"}");
	EXPECT_EQ(JSON::to_native(objects_native).get_type(), Variant::NIL);
	expect_report(capture, 1, "_decode_container_type", "Condition \"!p_allow_objects\" is true. Returning: false", "");
	const Array objects_back = JSON::to_native(objects_native, true);
	EXPECT_EQ(objects_back.get_typed_class_name(), StringName("RefCounted"));
}

TEST(JSONNative, DepthLimit) {
	ObjectEnvironment env;
	Array root;
	Array inner = root;
	for (int i = 0; i < 1026; i++) {
		Array next;
		inner.push_back(next);
		inner = next;
	}
	ErrorCapture capture;
	const Variant native = JSON::from_native(root);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_from_native", "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ret", "Variant is too deep. Bailing.");
	// The deepest array reached comes out empty.
	Array walk = native;
	int depth = 0;
	while (walk.size() == 1) {
		walk = walk[0];
		depth++;
	}
	EXPECT_EQ(depth, 1025);

	capture.clear();
	const Array decoded = JSON::to_native(native);
	EXPECT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_to_native", "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: Array()", "Variant is too deep. Bailing.");
}

TEST(JSONNative, ObjectsOnlyWhenAllowed) {
	// Script paths are looked up through the file layer.
	FileEnvironment env;
	ClassDB::register_class<Gadget>();
	Ref<Gadget> gadget;
	gadget.instantiate();
	gadget->size = 3;
	gadget->label = u8("lamp");

	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::from_native(gadget).get_type(), Variant::NIL);
		expect_report(capture, 0, "_from_native", "Condition \"!p_full_objects\" is true. Returning: Variant()", "");
	}

	const Dictionary native = JSON::from_native(gadget, true);
	EXPECT_EQ(String(native["type"]), u8("Gadget"));
	const Array props = native["props"];
	bool saw_size = false;
	bool saw_script = false;
	for (int i = 0; i < props.size(); i += 2) {
		if (String(props[i]) == u8("size")) {
			saw_size = true;
			EXPECT_EQ(String(props[i + 1]), u8("i:3"));
		}
		if (String(props[i]) == u8("script")) {
			// No script attached: null, and decoding attaches none.
			saw_script = true;
			EXPECT_EQ(props[i + 1].get_type(), Variant::NIL);
		}
	}
	EXPECT_TRUE(saw_size);
	EXPECT_TRUE(saw_script);

	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(native).get_type(), Variant::NIL);
		expect_report(capture, 0, "_to_native", "Condition \"!p_allow_objects\" is true. Returning: Variant()", "");
	}
	const Ref<Gadget> back = JSON::to_native(JSON::parse_string(JSON::stringify(native)), true);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->size, 3);
	EXPECT_EQ(back->label, u8("lamp"));
	EXPECT_TRUE(back->get_script().get_type() == Variant::NIL);

	// A script outside "res://" cannot be written; one inside can, and is
	// read back only where it exists as a script resource.
	Ref<TestScript> script;
	script.instantiate();
	script->set_path(u8("user://gadget.gd"));
	gadget->set_script(script);
	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::from_native(gadget, true).get_type(), Variant::NIL);
		expect_report(capture, 0, "_from_native", "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: Variant()", "Failed to encode a path to a custom script.");
	}
	script->set_path(u8("res://gadget.gd"));
	const Dictionary scripted = JSON::from_native(gadget, true);
	const Array scripted_props = scripted["props"];
	bool saw_path = false;
	for (int i = 0; i < scripted_props.size(); i += 2) {
		if (String(scripted_props[i]) == u8("script")) {
			saw_path = String(scripted_props[i + 1]) == u8("s:res://gadget.gd");
		}
	}
	EXPECT_TRUE(saw_path);
	{
		// Once the script has left that path, no script resource exists there.
		script->set_path(String());
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(scripted, true).get_type(), Variant::NIL);
		expect_report(capture, 0, "_to_native", "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: Variant()", "Invalid script path \"res://gadget.gd\".");
	}
	gadget->set_script(Variant());

	// A freed object encodes as nil without a report.
	Object *plain = memnew(Object);
	const Variant stale = plain;
	memdelete(plain);
	EXPECT_EQ(JSON::from_native(stale, true).get_type(), Variant::NIL);
}

// Hands out one script for every ".gd" path.
class ScriptLoader : public ResourceFormatLoader {
	QNCLASS(ScriptLoader, ResourceFormatLoader);

public:
	Ref<Script> script;
	int loads = 0;

	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("gd"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script"; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "gd" ? "Script" : ""; }
	bool exists(const String &p_path) const override { return true; }
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		loads++;
		if (r_error) {
			*r_error = OK;
		}
		return script;
	}
};

TEST(JSONNative, ScriptsComeThroughTheResourceLoaderFromResourcePathsOnly) {
	ResourceEnvironment env;
	ClassDB::register_class<Gadget>();
	Ref<TestScript> script;
	script.instantiate();
	Ref<ScriptLoader> loader;
	loader.instantiate();
	loader->script = script;
	ResourceLoader::add_resource_format_loader(loader);

	Dictionary native;
	native["type"] = "Gadget";
	Array props;
	props.push_back("script");
	props.push_back("s:res://gadget.gd");
	props.push_back("size");
	props.push_back("i:4");
	native["props"] = props;
	const Ref<Gadget> gadget = JSON::to_native(native, true);
	ASSERT_TRUE(gadget.is_valid());
	EXPECT_EQ(gadget->size, 4);
	EXPECT_EQ(Ref<Script>(gadget->get_script()), Ref<Script>(script));
	EXPECT_EQ(loader->loads, 1);

	// Only "res://" paths are looked up.
	props[1] = "s:user://gadget.gd";
	native["props"] = props;
	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(native, true).get_type(), Variant::NIL);
		expect_report(capture, 0, "_to_native", "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: Variant()", "Invalid script path \"user://gadget.gd\".");
	}
	EXPECT_EQ(loader->loads, 1);

	// A container typed with a script: the script is found the same way, and
	// its base class types the elements; only when objects are allowed.
	Dictionary typed;
	typed["type"] = "Array";
	typed["elem_type"] = "res://gadget.gd";
	typed["args"] = Array();
	const Array elements = JSON::to_native(typed, true);
	EXPECT_TRUE(elements.is_typed());
	EXPECT_EQ(elements.get_typed_builtin(), Variant::OBJECT);
	EXPECT_EQ(elements.get_typed_class_name(), StringName("Object"));
	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(typed).get_type(), Variant::NIL);
		expect_report(capture, 0, "_decode_container_type", "Condition \"!p_allow_objects\" is true. Returning: false", "");
	}
}

} // namespace test_json_native
