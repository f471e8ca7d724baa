#include "core/object/script_language_extension.h"

#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace test_script_language_extension {

// The implementations an extension class offers, by method name; each
// counts how often the class was asked for one.
struct ExtensionClass {
	ObjectQNExtension record;
	std::map<std::string, QNExtensionClassCallVirtual> methods;
	int lookups = 0;

	static QNExtensionClassCallVirtual lookup(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		ExtensionClass *self = static_cast<ExtensionClass *>(p_class_userdata);
		self->lookups++;
		const std::string name = String(*static_cast<const StringName *>(p_name)).utf8().get_data();
		const auto found = self->methods.find(name);
		return found == self->methods.end() ? nullptr : found->second;
	}

	ExtensionClass(const char *p_class, const char *p_parent) {
		record.class_name = p_class;
		record.parent_class_name = p_parent;
		record.class_userdata = this;
		record.get_virtual_callback = &ExtensionClass::lookup;
		record.create_qntype();
	}
	~ExtensionClass() { record.destroy_qntype(); }

	// Makes p_object an object of this class.
	void adopt(Object *p_object) {
		ObjectTestAccess::set_extension(p_object, &record, this);
		p_object->refresh_type_cache();
	}
	void release(Object *p_object) {
		ObjectTestAccess::set_extension(p_object, nullptr, nullptr);
		p_object->refresh_type_cache();
	}
};

// A script instance that answers the methods of its script for a language
// object.
struct ScriptedLanguage {
	Ref<TestScript> script;
	TestScriptInstance *instance = nullptr;

	void attach(Object *p_object) {
		if (script.is_null()) {
			script.instantiate();
		}
		instance = static_cast<TestScriptInstance *>(script->instance_create(p_object));
		p_object->set_script_instance(instance);
	}
	void answer(const char *p_method, const Variant &p_value) {
		script->methods[p_method] = [p_value](Object *, const Variant **, int, Callable::CallError &) { return p_value; };
	}
};

struct ScriptLanguageExtensionTest : public ::testing::Test {
	ObjectEnvironment environment;
	ScriptLanguageExtension *language = nullptr;
	ScriptedLanguage scripted;

	void SetUp() override {
		ScriptLanguageExtension::initialize_class();
		ScriptExtension::initialize_class();
		language = memnew(ScriptLanguageExtension);
	}
	void TearDown() override {
		memdelete(language);
		scripted.script.unref();
	}
};

TEST_F(ScriptLanguageExtensionTest, TheScriptInstanceWinsOverTheExtension) {
	ExtensionClass extension("ExtLanguage", "ScriptLanguageExtension");
	extension.methods["_get_name"] = [](QNExtensionClassInstancePtr, const QNExtensionConstTypePtr *, QNExtensionTypePtr r_ret) {
		*static_cast<String *>(r_ret) = "from extension";
	};
	extension.methods["_find_function"] = [](QNExtensionClassInstancePtr, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
		// The arguments arrive as their native forms.
		EXPECT_EQ(*static_cast<const String *>(p_args[0]), "f");
		*static_cast<int64_t *>(r_ret) = (int64_t(1) << 32) + 1;
	};
	extension.adopt(language);

	scripted.attach(language);
	scripted.answer("_get_name", "from script");
	EXPECT_EQ(language->get_name(), "from script");
	EXPECT_EQ(extension.lookups, 0);

	// Without the method in the script, the extension answers; it is asked
	// once per object and method.
	scripted.script->methods.erase("_get_name");
	EXPECT_EQ(language->get_name(), "from extension");
	EXPECT_EQ(language->get_name(), "from extension");
	EXPECT_EQ(extension.lookups, 1);
	EXPECT_EQ(language->find_function("f", "code"), 1);

	// The script's results are converted to the operation's types.
	scripted.answer("_find_function", "12");
	EXPECT_EQ(language->find_function("f", "code"), 12);
	scripted.answer("_get_reserved_words", Array { "if", "else" });
	EXPECT_EQ(language->get_reserved_words().size(), 2);
	language->set_script_instance(nullptr);
	extension.release(language);
}

TEST_F(ScriptLanguageExtensionTest, AMissingRequiredMethodIsReportedOncePerProcess) {
	ScriptLanguageExtension *other = memnew(ScriptLanguageExtension);
	ErrorCapture capture;
	EXPECT_EQ(language->get_name(), "");
	EXPECT_EQ(other->get_name(), "");
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_qnvirtual__get_name_call", "Required virtual method ScriptLanguageExtension::_get_name must be overridden before calling.", "");
	EXPECT_EQ(capture.reports()[0].file, "core/object/script_language_extension.cpp");
	memdelete(other);

	// Optional methods answer their defaults silently.
	capture.clear();
	EXPECT_TRUE(language->get_doc_comment_delimiters().is_empty());
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(capture.empty());

	// With nothing to indent it, the text stays.
	String code = "keep me";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "keep me");
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(ScriptLanguageExtensionTest, ValidateReadsItsDictionary) {
	scripted.attach(language);
	List<String> functions;
	List<ScriptLanguage::ValidationError> errors;
	List<ScriptLanguage::ValidationWarning> warnings;
	HashSet<int> safe_lines;

	Dictionary no_valid;
	no_valid["errors"] = Array { Dictionary() };
	scripted.answer("_validate", no_valid);
	EXPECT_FALSE(language->validate("code", "res://a", &functions, &errors, &warnings, &safe_lines));
	EXPECT_TRUE(errors.is_empty());

	Dictionary bad_error;
	bad_error["line"] = 1;
	bad_error["message"] = "no column";
	Dictionary good_error;
	good_error["line"] = 4;
	good_error["column"] = 2;
	good_error["message"] = "bad";
	Dictionary warning;
	warning["start_line"] = 1;
	warning["end_line"] = 2;
	warning["code"] = 7;
	warning["string_code"] = "UNUSED";
	warning["message"] = "unused";
	Dictionary result;
	result["valid"] = true;
	result["functions"] = PackedStringArray { "_ready" };
	result["errors"] = Array { bad_error, good_error };
	result["warnings"] = Array { warning };
	result["safe_lines"] = PackedInt32Array { 3, 5 };
	scripted.answer("_validate", result);
	ErrorCapture capture;
	EXPECT_TRUE(language->validate("code", "res://a", &functions, &errors, &warnings, &safe_lines));
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "validate", "Condition \"!err.has(\"column\")\" is true. Continuing.", "");
	ASSERT_EQ(errors.size(), 1);
	EXPECT_EQ(errors.front()->get().line, 4);
	EXPECT_EQ(errors.front()->get().path, "");
	ASSERT_EQ(warnings.size(), 1);
	EXPECT_EQ(warnings.front()->get().string_code, "UNUSED");
	EXPECT_EQ(functions.size(), 1);
	EXPECT_TRUE(safe_lines.has(5));

	// Outputs not asked for are left alone.
	EXPECT_TRUE(language->validate("code"));
	language->set_script_instance(nullptr);
}

TEST_F(ScriptLanguageExtensionTest, CompleteCodeReadsOptionsForceAndHint) {
	scripted.attach(language);
	List<ScriptLanguage::CompletionOption> options;
	bool force = false;
	String hint = "untouched";

	scripted.answer("_complete_code", Dictionary());
	{
		ErrorCapture capture;
		EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
		EXPECT_TRUE(capture.empty());
	}

	Dictionary option;
	option["kind"] = int(ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
	option["display"] = "jump";
	option["insert_text"] = "jump(";
	option["font_color"] = Color(1, 0, 0);
	option["icon"] = Variant();
	option["default_value"] = 3;
	option["location"] = 0;
	option["matches"] = PackedInt32Array { 0, 2 };
	Dictionary odd = option.duplicate();
	odd["matches"] = PackedInt32Array { 0, 1, 2 };
	Dictionary result;
	result["result"] = int(OK);
	result["options"] = Array { odd, option };
	result["force"] = true;
	scripted.answer("_complete_code", result);
	{
		ErrorCapture capture;
		EXPECT_EQ(language->complete_code("c", "p", nullptr, &options, force, hint), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "complete_code", "Condition \"matches.size() & 1\" is true. Continuing.", "");
		expect_report(capture, 1, "complete_code", "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE", "");
	}
	// What was read before the failure stays.
	ASSERT_EQ(options.size(), 1);
	EXPECT_TRUE(force);
	EXPECT_EQ(hint, "untouched");
	const ScriptLanguage::CompletionOption &read = options.front()->get();
	EXPECT_EQ(read.insert_text, "jump(");
	EXPECT_EQ(read.matches.size(), 1);
	EXPECT_TRUE(read.matches_dirty);

	result["call_hint"] = "jump(height)";
	result["result"] = int(ERR_BUSY);
	EXPECT_EQ(language->complete_code("c", "p", nullptr, nullptr, force, hint), ERR_BUSY);
	EXPECT_EQ(hint, "jump(height)");
	language->set_script_instance(nullptr);
}

TEST_F(ScriptLanguageExtensionTest, LookupCodeNeedsResultAndType) {
	scripted.attach(language);
	ScriptLanguage::SymbolLookupResult found;
	found.class_name = "untouched";
	Dictionary result;
	result["result"] = int(OK);
	scripted.answer("_lookup_code", result);
	{
		ErrorCapture capture;
		EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, found), ERR_UNAVAILABLE);
		expect_report(capture, 0, "lookup_code", "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE", "");
		EXPECT_EQ(found.class_name, "untouched");
	}
	result["type"] = int(ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD);
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, found), OK);
	EXPECT_EQ(found.type, ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD);
	EXPECT_EQ(found.class_name, "");
	EXPECT_FALSE(found.is_deprecated);
	EXPECT_TRUE(found.script.is_null());
	EXPECT_EQ(found.location, -1);
	language->set_script_instance(nullptr);
}

TEST_F(ScriptLanguageExtensionTest, StackTemplatesConstantsAndGlobalClassNames) {
	scripted.attach(language);
	Dictionary frame;
	frame["file"] = "res://a.tst";
	frame["func"] = "_ready";
	frame["line"] = 8;
	Dictionary no_line = frame.duplicate();
	no_line.erase("line");
	scripted.answer("_debug_get_current_stack_info", Array { no_line, frame });
	{
		ErrorCapture capture;
		const Vector<ScriptLanguage::StackInfo> stack = language->debug_get_current_stack_info();
		expect_report(capture, 0, "debug_get_current_stack_info", "Condition \"!d.has(\"line\")\" is true. Continuing.", "");
		ASSERT_EQ(stack.size(), 1);
		EXPECT_EQ(stack[0].line, 8);
	}

	Dictionary constants;
	Dictionary pi;
	pi["name"] = "PI";
	pi["value"] = 3.5;
	constants[0] = pi;
	constants["stray"] = 1; // Not an index: never read, never added to.
	scripted.answer("_get_public_constants", constants);
	List<Pair<String, Variant>> pairs;
	{
		ErrorCapture capture;
		language->get_public_constants(&pairs);
		EXPECT_EQ(capture.count(), 1u); // Index 1 is missing.
	}
	ASSERT_EQ(pairs.size(), 1);
	EXPECT_EQ(pairs.front()->get().first, "PI");
	EXPECT_EQ(constants.size(), 2);

	Dictionary global;
	global["name"] = "Player";
	global["is_tool"] = true;
	scripted.answer("_get_global_class_name", global);
	String base = "kept";
	EXPECT_EQ(language->get_global_class_name("res://p.tst", &base), "Player");
	EXPECT_EQ(base, "kept");

	Dictionary locals;
	locals["locals"] = PackedStringArray { "a", "b" };
	locals["values"] = Array { 1 };
	scripted.answer("_debug_get_stack_level_locals", locals);
	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(names.size(), 2);
	EXPECT_EQ(values.size(), 1);
	language->set_script_instance(nullptr);
}

/* ScriptExtension */

TEST_F(ScriptLanguageExtensionTest, ScriptsForwardToTheirOverrides) {
	Ref<ScriptExtension> script;
	script.instantiate();
	ScriptedLanguage scripted_script;
	scripted_script.attach(script.ptr());
	scripted_script.answer("_has_method", true);
	EXPECT_TRUE(script->has_script_method("anything"));

	// Not an integer: the count comes from the method's description.
	Dictionary info;
	info["name"] = "jump";
	info["args"] = Array { Dictionary(), Dictionary() };
	scripted_script.answer("_get_method_info", info);
	scripted_script.answer("_get_script_method_argument_count", "3");
	bool valid = false;
	EXPECT_EQ(script->get_script_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);
	scripted_script.answer("_get_script_method_argument_count", 3);
	EXPECT_EQ(script->get_script_method_argument_count("jump", &valid), 3);

	// The later of two keys with one text wins.
	Dictionary constants;
	constants["SPEED"] = 1;
	constants[StringName("SPEED")] = 2;
	scripted_script.answer("_get_constants", constants);
	HashMap<StringName, Variant> map;
	script->get_constants(&map);
	ASSERT_EQ(map.size(), 1u);
	EXPECT_EQ(int(map["SPEED"]), 2);

	Object *not_a_language = memnew(Object);
	scripted_script.answer("_get_language", not_a_language);
	EXPECT_EQ(script->get_language(), nullptr);
	scripted_script.answer("_get_language", language);
	EXPECT_EQ(script->get_language(), language);
	memdelete(not_a_language);

	scripted_script.answer("_has_property_default_value", true);
	{
		ErrorCapture capture;
		Variant value = 5;
		EXPECT_TRUE(script->has_property_default_value("speed", value));
		EXPECT_EQ(value.get_type(), Variant::NIL);
		expect_report(capture, 0, "_qnvirtual__get_property_default_value_call", "Required virtual method ScriptExtension::_get_property_default_value must be overridden before calling.", "");
	}
	script->set_script_instance(nullptr);
	{
		ErrorCapture capture;
		const MethodInfo none = script->get_method_info("jump");
		EXPECT_EQ(none.name, "");
		EXPECT_EQ(none.flags, uint32_t(METHOD_FLAG_NORMAL));
		EXPECT_TRUE(none.arguments.is_empty());
		EXPECT_EQ(capture.count(), 1u);
	}
	scripted_script.script.unref();
}

/* ScriptInstanceExtension */

struct InstanceRecord {
	static inline int freed = 0;
	static inline int property_lists_freed = 0;
	static inline const QNExtensionPropertyInfo *freed_list = nullptr;

	StringName name = "speed";
	StringName empty_class;
	String empty_hint;
	QNExtensionPropertyInfo properties[1] = {};
};

struct ScriptInstanceExtensionTest : public ::testing::Test {
	ObjectEnvironment environment;
	QNExtensionScriptInstanceInfo3 info = {};
	InstanceRecord data;

	void SetUp() override {
		InstanceRecord::freed = 0;
		InstanceRecord::property_lists_freed = 0;
		InstanceRecord::freed_list = nullptr;
		data.properties[0].type = Variant::INT;
		data.properties[0].name = &data.name;
		data.properties[0].class_name = &data.empty_class;
		data.properties[0].hint_string = &data.empty_hint;
		data.properties[0].usage = PROPERTY_USAGE_DEFAULT;
	}
};

TEST_F(ScriptInstanceExtensionTest, AbsentEntriesGiveTheDefaults) {
	info.free_func = [](QNExtensionScriptInstanceDataPtr) { InstanceRecord::freed++; };
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(&info, &data));
	EXPECT_FALSE(instance->refcount_decremented());
	EXPECT_FALSE(instance->set("speed", 1));
	bool valid = true;
	EXPECT_EQ(instance->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_script(), Ref<Script>());
	EXPECT_EQ(instance->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);

	// Without a call entry the call is an invalid method, not a success.
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(instance->callp("jump", nullptr, 0, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	memdelete(instance);
	EXPECT_EQ(InstanceRecord::freed, 1);
}

TEST_F(ScriptInstanceExtensionTest, ListsComeBackToTheExtension) {
	info.get_property_list_func = [](QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) -> const QNExtensionPropertyInfo * {
		*r_count = 1;
		return static_cast<InstanceRecord *>(p_instance)->properties;
	};
	info.get_method_list_func = [](QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) -> const QNExtensionMethodInfo * {
		static QNExtensionMethodInfo method = {};
		static const StringName name = "jump";
		method.name = &name;
		method.return_value = static_cast<InstanceRecord *>(p_instance)->properties[0];
		method.argument_count = 1;
		method.arguments = static_cast<InstanceRecord *>(p_instance)->properties;
		method.default_argument_count = 0;
		method.default_arguments = nullptr;
		*r_count = 1;
		return &method;
	};
	QNExtensionScriptInstanceLegacyInfo *legacy = memnew(QNExtensionScriptInstanceLegacyInfo);
	*legacy = {};
	legacy->free_property_list_func = [](QNExtensionScriptInstanceDataPtr, const QNExtensionPropertyInfo *p_list) {
		InstanceRecord::property_lists_freed++;
		InstanceRecord::freed_list = p_list;
	};
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(&info, &data));
	instance->legacy_info = legacy;

	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(properties.front()->get().name, "speed");
	EXPECT_EQ(properties.front()->get().type, Variant::INT);
	EXPECT_EQ(InstanceRecord::property_lists_freed, 1);
	EXPECT_EQ(InstanceRecord::freed_list, data.properties);

	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(methods.front()->get().name, "jump");
	EXPECT_EQ(methods.front()->get().arguments.size(), 1);
	EXPECT_TRUE(methods.front()->get().default_arguments.is_empty());
	memdelete(instance);
}

TEST_F(ScriptInstanceExtensionTest, ValidatePropertyCopiesBackOnlyWhenChanged) {
	info.validate_property_func = [](QNExtensionScriptInstanceDataPtr p_instance, QNExtensionPropertyInfo *p_property) -> QNExtensionBool {
		static const StringName renamed = "renamed";
		p_property->name = &renamed;
		p_property->usage = 0;
		return static_cast<InstanceRecord *>(p_instance)->empty_hint == "accept";
	};
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(&info, &data));
	PropertyInfo property(Variant::INT, "speed");
	instance->validate_property(property);
	EXPECT_EQ(property.name, "speed");
	EXPECT_EQ(property.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	data.empty_hint = "accept";
	instance->validate_property(property);
	EXPECT_EQ(property.name, "renamed");
	EXPECT_EQ(property.usage, 0u);
	memdelete(instance);
}

TEST_F(ScriptInstanceExtensionTest, PropertyStateUsesTheAdderOrTheBaseBehaviour) {
	info.get_property_list_func = [](QNExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) -> const QNExtensionPropertyInfo * {
		*r_count = 1;
		return static_cast<InstanceRecord *>(p_instance)->properties;
	};
	info.get_func = [](QNExtensionScriptInstanceDataPtr, QNExtensionConstStringNamePtr, QNExtensionVariantPtr r_ret) -> QNExtensionBool {
		*static_cast<Variant *>(r_ret) = 4;
		return true;
	};
	ScriptInstanceExtension *instance = memnew(ScriptInstanceExtension(&info, &data));
	List<Pair<StringName, Variant>> state;
	instance->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(int(state.front()->get().second), 4);

	info.get_property_state_func = [](QNExtensionScriptInstanceDataPtr, QNExtensionScriptInstancePropertyStateAdd p_add, void *p_userdata) {
		const StringName name = "other";
		const Variant value = 9;
		p_add(&name, &value, p_userdata);
	};
	state.clear();
	instance->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().first, StringName("other"));
	memdelete(instance);
}

} // namespace test_script_language_extension
