// Typed containers whose object slots require a script: the constraint, the
// containers' typing, and how the binary and text forms carry the script (by
// its resource path, loaded back through the resource loader).

#include "core/io/marshalls.h"
#include "core/io/resource_test_support.h"
#include "core/io/resource_uid.h"
#include "core/object/script_test_support.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A script that inherits from the scripts above it through `base`.
class ChainScript : public TestScript {
	QNCLASS(ChainScript, TestScript);

public:
	bool inherits_script(const Ref<Script> &p_script) const override {
		// Each script's base is held by the script below it.
		for (const Script *s = this; s; s = s->get_base_script().ptr()) {
			if (s == p_script.ptr()) {
				return true;
			}
		}
		return false;
	}
	StringName get_instance_base_type() const override { return "Object"; }
};

Ref<Script> make_script(const Ref<Script> &p_base = Ref<Script>()) {
	Ref<ChainScript> script;
	script.instantiate();
	script->base = p_base;
	return Ref<Script>(script.ptr());
}

// Loads ".qscript" files as scripts kept by path, and nothing for others.
class ScriptLoader : public TestLoader {
	QNCLASS(ScriptLoader, TestLoader);

public:
	HashMap<String, Ref<Script>> scripts;

	bool handles_type(const String &p_type) const override { return p_type == "Script" || TestLoader::handles_type(p_type); }
	bool exists(const String &p_path) const override { return scripts.has(p_path); }
};

// Resources and a loader of ".qscript" files that knows two scripts,
// "res://base.qscript" and "res://derived.qscript" (inheriting the first).
struct ScriptFiles {
	ResourceEnvironment environment;
	Ref<ScriptLoader> loader;
	Ref<Script> base;
	Ref<Script> derived;

	ScriptFiles() {
		loader.instantiate();
		loader->extensions.push_back("qscript");
		base = make_script();
		derived = make_script(base);
		loader->scripts["res://base.qscript"] = base;
		loader->scripts["res://derived.qscript"] = derived;
		loader->on_load = [this](const String &p_path, Error *r_error) -> Ref<Resource> {
			const Ref<Script> *script = loader->scripts.getptr(p_path);
			return script ? Ref<Resource>(script->ptr()) : Ref<Resource>();
		};
		ResourceLoader::add_resource_format_loader(loader);
	}
	~ScriptFiles() {
		loader->scripts.clear();
		loader->on_load = nullptr;
		base.unref();
		derived.unref();
		ResourceLoader::remove_resource_format_loader(loader);
	}
};

ContainerTypeValidate constraint(const Ref<Script> &p_script, const StringName &p_class = "Object") {
	ContainerTypeValidate validate;
	validate.type = Variant::OBJECT;
	validate.class_name = p_class;
	validate.script = p_script;
	validate.where = "TypedArray";
	return validate;
}

typedef std::vector<uint8_t> Bytes;

Bytes encode(const Variant &p_value, bool p_full_objects) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
	Bytes out(len > 0 ? size_t(len) : 0);
	EXPECT_EQ(encode_variant(p_value, out.data(), len, p_full_objects), OK);
	return out;
}

String to_text(const Variant &p_value) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, text), OK);
	return text;
}

Error parse(const String &p_text, Variant &r_value, String &r_error) {
	VariantParser::StreamString stream(p_text);
	int line = 0;
	return VariantParser::parse(&stream, r_value, r_error, line);
}

} // namespace

TEST(ContainerScripts, ObjectsMustCarryTheScriptOrOneInheritingIt) {
	ObjectEnvironment environment;
	const Ref<Script> base = make_script();
	const Ref<Script> derived = make_script(base);
	const Ref<Script> unrelated = make_script();
	const ContainerTypeValidate validate = constraint(base);

	Object *plain = memnew(Object);
	Object *with_base = memnew(Object);
	with_base->set_script(base);
	Object *with_derived = memnew(Object);
	with_derived->set_script(derived);
	Object *with_unrelated = memnew(Object);
	with_unrelated->set_script(unrelated);

	Variant value;
	EXPECT_TRUE(validate.validate(value, "set")) << "null";
	value = Variant(with_base);
	EXPECT_TRUE(validate.validate(value, "set"));
	value = Variant(with_derived);
	EXPECT_TRUE(validate.validate(value, "set"));
	for (Object *refused : { plain, with_unrelated }) {
		ErrorCapture capture;
		value = Variant(refused);
		EXPECT_FALSE(validate.validate(value, "push_back"));
		expect_report(capture, 0, "_internal_validate_object", "Method/function failed. Returning: false", "Attempted to push_back an object into a TypedArray, that does not inherit from 'ChainScript'.");
	}

	// A script constraint admits all of one with the same or an inheriting
	// script, never one without a script; the reverse of inheritance fails.
	EXPECT_TRUE(validate.accepts_all_of(constraint(base)));
	EXPECT_TRUE(validate.accepts_all_of(constraint(derived)));
	EXPECT_FALSE(validate.accepts_all_of(constraint(Ref<Script>())));
	EXPECT_FALSE(constraint(derived).accepts_all_of(validate));
	EXPECT_TRUE(constraint(Ref<Script>()).accepts_all_of(validate));
	EXPECT_FALSE(validate == constraint(derived));
	EXPECT_TRUE(validate == constraint(base));

	for (Object *object : { plain, with_base, with_derived, with_unrelated }) {
		memdelete(object);
	}
}

TEST(ContainerScripts, ContainersTakeAScriptOnlyBesideAClassName) {
	ObjectEnvironment environment;
	const Ref<Script> script = make_script();

	Array array;
	{
		ErrorCapture capture;
		array.set_typed(Variant::OBJECT, StringName(), script);
		expect_report(capture, 0, "set_typed", "Condition \"script.is_valid() && p_class_name == StringName()\" is true.", "Script class can only be set together with base class name");
	}
	EXPECT_FALSE(array.is_typed());
	array.set_typed(Variant::OBJECT, "Object", script);
	EXPECT_EQ(array.get_typed_script().get_validated_object(), script.ptr());
	EXPECT_EQ(array.get_element_type().script, script);
	Array other;
	other.set_typed(Variant::OBJECT, "Object", Variant());
	EXPECT_FALSE(array.is_same_typed(other));
	EXPECT_EQ(other.get_typed_script().get_type(), Variant::OBJECT);
	EXPECT_EQ(other.get_typed_script().get_validated_object(), nullptr);
	// A slice keeps the script.
	EXPECT_EQ(array.slice(0).get_element_type().script, script);

	Dictionary dictionary;
	{
		ErrorCapture capture;
		dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, StringName(), script);
		expect_report(capture, 0, "set_typed", "Condition \"value_script.is_valid() && p_value_class_name == StringName()\" is true.", "Script class can only be set together with base class name.");
	}
	EXPECT_FALSE(dictionary.is_typed());
	dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::OBJECT, "Object", script);
	EXPECT_EQ(dictionary.get_typed_key_script().get_type(), Variant::NIL);
	EXPECT_EQ(dictionary.get_typed_value_script().get_validated_object(), script.ptr());
	EXPECT_EQ(dictionary.values().get_element_type().script, script);
}

TEST(ContainerScripts, BinaryFormCarriesTheScriptPath) {
	ScriptFiles files;
	Array array;
	array.set_typed(Variant::OBJECT, "Object", files.loader->scripts["res://derived.qscript"]);
	ASSERT_TRUE(files.derived->get_path().is_empty());
	{
		// A script without a resource path can't travel with full objects.
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(array, nullptr, len, true), ERR_UNAVAILABLE);
		expect_report(capture, 0, "_encode_container_type", "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: ERR_UNAVAILABLE", "Failed to encode a path to a custom script for a container type.");
	}
	files.derived->set_path("res://derived.qscript");

	// Full objects: kind 3 and the path; without: kind 2 and the stand-in.
	const Bytes full = encode(array, true);
	const Bytes expected_full = { 0x1c, 0x00, 0x03, 0x00, 0x15, 0x00, 0x00, 0x00, 'r', 'e', 's', ':', '/', '/', 'd', 'e', 'r', 'i', 'v', 'e', 'd', '.', 'q', 's', 'c', 'r', 'i', 'p', 't', 0, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(full, expected_full);
	const Bytes plain = encode(array, false);
	ASSERT_GE(plain.size(), 4u);
	EXPECT_EQ(read_u32_le(plain.data()), 0x0002001Cu);

	// Back: the script is loaded by its path and its base type names the class.
	Variant back;
	int used = 0;
	ASSERT_EQ(decode_variant(back, full.data(), int(full.size()), &used, true), OK);
	EXPECT_EQ(used, int(full.size()));
	const Array typed = back;
	EXPECT_EQ(typed.get_element_type().script, files.derived);
	EXPECT_EQ(typed.get_typed_class_name(), StringName("Object"));

	// A path no loader knows, one outside the project, and one whose load
	// gives nothing.
	files.loader->scripts["res://empty.qscript"] = Ref<Script>();
	const String invalid_path = "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA";
	struct Case {
		const char *path;
		String condition;
		const char *message;
	};
	const Case cases[] = {
		{ "res://none.qscript", invalid_path, "Invalid script path \"res://none.qscript\"." },
		{ "user://base.qscript", invalid_path, "Invalid script path \"user://base.qscript\"." },
		{ "res://empty.qscript", "Condition \"r_type.script.is_null()\" is true. Returning: ERR_INVALID_DATA", "Can't load script at path \"res://empty.qscript\"." },
	};
	for (const Case &c : cases) {
		// An empty array typed by the script at the path.
		const CharString path = String(c.path).utf8();
		Bytes bytes = { 0x1c, 0x00, 0x03, 0x00, uint8_t(path.length()), 0, 0, 0 };
		bytes.insert(bytes.end(), path.get_data(), path.get_data() + path.length());
		bytes.resize((bytes.size() + 3) / 4 * 4 + 4, 0);
		ErrorCapture capture;
		EXPECT_EQ(decode_variant(back, bytes.data(), int(bytes.size()), &used, true), ERR_INVALID_DATA) << c.path;
		ASSERT_GE(capture.count(), 1u) << c.path;
		EXPECT_EQ(capture.reports().back().error, c.condition.utf8().get_data());
		EXPECT_EQ(capture.reports().back().message, c.message);
	}
	files.derived->set_path(String());
}

TEST(ContainerScripts, WholeObjectsGetTheirScriptBack) {
	ScriptFiles files;
	files.base->set_path("res://base.qscript");
	Ref<TestResource> resource;
	resource.instantiate();
	resource->set_script(files.base);
	const Bytes bytes = encode(Variant(resource), true);

	Variant back;
	ASSERT_EQ(decode_variant(back, bytes.data(), int(bytes.size()), nullptr, true), OK);
	const Ref<TestResource> copy = back;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, resource);
	EXPECT_EQ(copy->get_script().get_validated_object(), files.base.ptr());
}

TEST(ContainerScripts, TextFormNamesTheScriptByItsResource) {
	ScriptFiles files;
	files.base->set_path("res://base.qscript");

	Variant value;
	String error;
	ASSERT_EQ(parse("Array[Resource(\"res://base.qscript\")]([null])", value, error), OK) << error.utf8().get_data();
	Array array = value;
	EXPECT_EQ(array.get_element_type().script, files.base);
	EXPECT_EQ(array.get_typed_class_name(), StringName("Object"));
	EXPECT_EQ(to_text(array), "Array[Resource(\"res://base.qscript\")]([null])");

	// Dictionary slots, and a script that has no path: reported, and the
	// class name written in its place.
	Dictionary dictionary;
	dictionary.set_typed(Variant::OBJECT, "Object", files.derived, Variant::OBJECT, "Object", files.base);
	{
		ErrorCapture capture;
		EXPECT_EQ(to_text(dictionary), "Dictionary[Object, Resource(\"res://base.qscript\")]({})");
		expect_report(capture, 0, "type_text", "Failed to encode a path to a custom script for a dictionary key type.", "");
	}

	// With an identifier known for the path, references name both; either
	// one loads the resource.
	ResourceUID *uids = memnew(ResourceUID);
	uids->path_lookup_enabled = true;
	uids->add_id(34, "res://base.qscript");
	EXPECT_EQ(to_text(Variant(files.base)), "Resource(\"uid://ba\", \"res://base.qscript\")");
	ASSERT_EQ(parse("Resource(\"uid://ba\")", value, error), OK) << error.utf8().get_data();
	EXPECT_EQ(value.get_validated_object(), files.base.ptr());
	ASSERT_EQ(parse("Resource(\"uid://zz\", \"res://base.qscript\")", value, error), OK) << error.utf8().get_data();
	EXPECT_EQ(value.get_validated_object(), files.base.ptr());
	value = Variant();
	memdelete(uids);

	{
		ErrorCapture capture;
		EXPECT_EQ(parse("Resource(\"res://missing.qscript\")", value, error), ERR_PARSE_ERROR);
		EXPECT_EQ(error, "Can't load resource at path: res://missing.qscript with uid: ");
	}
	EXPECT_EQ(parse("Resource(\"res://base.qscript\" 3", value, error), ERR_PARSE_ERROR);
	EXPECT_EQ(error, "Expected ')'");
	array = Array();
}
