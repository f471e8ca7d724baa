#include "core/object/script_language.h"

#include "core/config/settings_front.h"
#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_test_support.h"
#include "core/variant/callable_test_support.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_script_language {

std::vector<std::string> names_of(const List<StringName> &p_list) {
	std::vector<std::string> names;
	for (const StringName &name : p_list) {
		names.push_back(String(name).utf8().get_data());
	}
	return names;
}

// Leaves the registry as a test found it: no languages, not ready, no
// global classes, the calling thread outside the languages.
struct ScriptRegistryTest : public ::testing::Test {
	ObjectEnvironment environment;
	std::vector<TestLanguage *> languages;

	TestLanguage *make_language(const String &p_name, const String &p_type, const String &p_extension) {
		TestLanguage *language = memnew(TestLanguage);
		language->name = p_name;
		language->type = p_type;
		language->extension = p_extension;
		languages.push_back(language);
		return language;
	}

	void TearDown() override {
		ScriptRegistry::thread_exit();
		if (ScriptRegistry::are_languages_ready()) {
			ScriptRegistry::finish_languages();
		}
		while (ScriptRegistry::get_language_count() > 0) {
			ScriptRegistry::unregister_language(ScriptRegistry::get_language(0));
		}
		ScriptRegistry::global_classes_clear();
		for (TestLanguage *language : languages) {
			memdelete(language);
		}
	}
};

TEST_F(ScriptRegistryTest, HoldsAtMostSixteenLanguages) {
	for (int i = 0; i < ScriptRegistry::MAX_LANGUAGES; i++) {
		ASSERT_EQ(ScriptRegistry::register_language(make_language("L" + itos(i), "T" + itos(i), "e" + itos(i))), OK);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ScriptRegistry::register_language(make_language("L16", "T16", "e16")), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "register_language", "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE", "Script languages limit has been reach, cannot register more.");
		EXPECT_EQ(capture.reports()[0].file, "core/object/script_language.cpp");
	}
	EXPECT_EQ(ScriptRegistry::get_language_count(), 16);
	EXPECT_EQ(ScriptRegistry::get_language(15), languages[15]);

	ErrorCapture capture;
	EXPECT_EQ(ScriptRegistry::register_language(nullptr), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "register_language", "Parameter \"p_language\" is null.", "");
}

TEST_F(ScriptRegistryTest, RefusesADuplicateExtensionNameOrTypeInThatOrder) {
	ASSERT_EQ(ScriptRegistry::register_language(make_language("Alpha", "AlphaScript", "al")), OK);
	ASSERT_EQ(ScriptRegistry::register_language(make_language("Beta", "BetaScript", "be")), OK);

	struct Case {
		const char *name;
		const char *type;
		const char *extension;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		// The extension is compared first, against each language in order.
		{ "Beta", "BetaScript", "al", "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'al' is already registered." },
		{ "Alpha", "Other", "zz", "Condition \"other_language->get_name() == p_language->get_name()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with name 'Alpha' is already registered." },
		{ "Gamma", "BetaScript", "zz", "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with type 'BetaScript' is already registered." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_EQ(ScriptRegistry::register_language(make_language(c.name, c.type, c.extension)), ERR_ALREADY_EXISTS);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "register_language", c.condition, c.message);
	}
	EXPECT_EQ(ScriptRegistry::get_language_count(), 2);
	EXPECT_EQ(ScriptRegistry::get_language_for_extension("be"), languages[1]);
	EXPECT_EQ(ScriptRegistry::get_language_for_extension("BE"), nullptr);
}

TEST_F(ScriptRegistryTest, UnregisteringMovesTheLastLanguageIntoTheGap) {
	TestLanguage *first = make_language("A", "AS", "a");
	TestLanguage *second = make_language("B", "BS", "b");
	TestLanguage *third = make_language("C", "CS", "c");
	for (TestLanguage *language : { first, second, third }) {
		ASSERT_EQ(ScriptRegistry::register_language(language), OK);
	}
	EXPECT_EQ(ScriptRegistry::unregister_language(first), OK);
	EXPECT_EQ(ScriptRegistry::get_language_count(), 2);
	EXPECT_EQ(ScriptRegistry::get_language(0), third);
	EXPECT_EQ(ScriptRegistry::get_language(1), second);
	EXPECT_EQ(ScriptRegistry::unregister_language(first), ERR_DOES_NOT_EXIST);

	ErrorCapture capture;
	EXPECT_EQ(ScriptRegistry::get_language(2), nullptr);
	expect_report(capture, 0, "get_language", "Index p_idx = 2 is out of bounds (_language_count = 2).", "");
}

TEST_F(ScriptRegistryTest, LanguagesStartStopAndEnterThreadsAsAGroup) {
	TestLanguage *first = make_language("A", "AS", "a");
	first->push_frame("_ready", "res://a.tst", 3);
	ASSERT_EQ(ScriptRegistry::register_language(first), OK);

	// Before the start nothing runs, and a later call may try again.
	ScriptRegistry::thread_enter();
	EXPECT_EQ(first->thread_enter_count, 0);
	EXPECT_TRUE(ScriptRegistry::collect_script_backtraces().is_empty());
	EXPECT_FALSE(ScriptRegistry::are_languages_ready());

	ScriptRegistry::init_languages();
	EXPECT_TRUE(ScriptRegistry::are_languages_ready());
	EXPECT_EQ(first->init_count, 1);

	// A language registered while the others run starts at once.
	TestLanguage *second = make_language("B", "BS", "b");
	ASSERT_EQ(ScriptRegistry::register_language(second), OK);
	EXPECT_EQ(second->init_count, 1);

	ScriptRegistry::thread_enter();
	ScriptRegistry::thread_enter();
	EXPECT_EQ(first->thread_enter_count, 1);
	EXPECT_EQ(second->thread_enter_count, 1);

	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptRegistry::collect_script_backtraces();
	ASSERT_EQ(backtraces.size(), 2);
	EXPECT_EQ(backtraces[0]->get_language_name(), "A");
	EXPECT_EQ(backtraces[0]->get_frame_count(), 1);
	EXPECT_TRUE(backtraces[1]->is_empty());

	ScriptRegistry::thread_exit();
	ScriptRegistry::thread_exit();
	EXPECT_EQ(first->thread_exit_count, 1);

	ScriptRegistry::finish_languages();
	EXPECT_EQ(first->finish_count, 1);
	EXPECT_EQ(second->finish_count, 1);
	EXPECT_FALSE(ScriptRegistry::are_languages_ready());
	EXPECT_TRUE(ScriptRegistry::collect_script_backtraces().is_empty());
}

TEST_F(ScriptRegistryTest, GlobalClassesRefuseCyclesAndKeepTheirFirstFlags) {
	{
		ErrorCapture capture;
		ScriptRegistry::add_global_class("A", "A", "L", "res://a.tst", false, false);
		expect_report(capture, 0, "add_global_class", "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.", "Cyclic inheritance in script class.");
		EXPECT_FALSE(ScriptRegistry::is_global_class("A"));
	}
	ScriptRegistry::add_global_class("Mid", "Node", "L", "res://mid.tst", false, false);
	ScriptRegistry::add_global_class("Leaf", "Mid", "L", "res://leaf.tst", false, false);
	EXPECT_EQ(ScriptRegistry::get_global_class_native_base("Leaf"), StringName("Node"));
	{
		// Leaf's chain of bases ends in the native class named Node.
		ErrorCapture capture;
		ScriptRegistry::add_global_class("Node", "Leaf", "L", "res://node.tst", false, false);
		EXPECT_EQ(capture.last_message(), "Cyclic inheritance in script class.");
		EXPECT_FALSE(ScriptRegistry::is_global_class("Node"));
	}

	// The same base, path and language: the flags stay as they were.
	ScriptRegistry::add_global_class("Mid", "Node", "L", "res://mid.tst", true, true);
	EXPECT_FALSE(ScriptRegistry::is_global_class_abstract("Mid"));
	EXPECT_FALSE(ScriptRegistry::is_global_class_tool("Mid"));
	ScriptRegistry::add_global_class("Mid", "Node", "L", "res://moved.tst", true, true);
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("Mid"));
	EXPECT_EQ(ScriptRegistry::get_global_class_path("Mid"), "res://moved.tst");
	EXPECT_EQ(ScriptRegistry::get_global_class_language("Mid"), StringName("L"));
	EXPECT_EQ(ScriptRegistry::get_global_class_base("Leaf"), StringName("Mid"));

	ScriptRegistry::remove_global_class_by_path("res://leaf.tst");
	EXPECT_FALSE(ScriptRegistry::is_global_class("Leaf"));

	ErrorCapture capture;
	EXPECT_EQ(ScriptRegistry::get_global_class_language("Nope"), StringName());
	EXPECT_EQ(ScriptRegistry::get_global_class_path("Nope"), String());
	EXPECT_FALSE(ScriptRegistry::is_global_class_tool("Nope"));
	ASSERT_EQ(capture.count(), 3u);
	expect_report(capture, 0, "get_global_class_language", "Condition \"!global_classes.has(p_class)\" is true. Returning: StringName()", "");
	expect_report(capture, 1, "get_global_class_path", "Condition \"!global_classes.has(p_class)\" is true. Returning: String()", "");
	expect_report(capture, 2, "is_global_class_tool", "Condition \"!global_classes.has(p_class)\" is true. Returning: false", "");
}

TEST_F(ScriptRegistryTest, InheritersAreSortedByCodePointsAndListedDepthFirst) {
	ScriptRegistry::add_global_class("Zeta", "Node", "L", "res://z.tst", false, false);
	ScriptRegistry::add_global_class("alpha", "Node", "L", "res://a.tst", false, false);
	ScriptRegistry::add_global_class("Beta", "Node", "L", "res://b.tst", false, false);
	List<StringName> direct;
	ScriptRegistry::get_inheriters_list("Node", &direct);
	EXPECT_EQ(names_of(direct), (std::vector<std::string> { "Beta", "Zeta", "alpha" }));

	// A change after the first query is seen by the next one.
	ScriptRegistry::add_global_class("BetaChild", "Beta", "L", "res://bc.tst", false, false);
	ScriptRegistry::add_global_class("BetaChildChild", "BetaChild", "L", "res://bcc.tst", false, false);
	List<StringName> all;
	ScriptRegistry::get_indirect_inheriters_list("Node", &all);
	EXPECT_EQ(names_of(all), (std::vector<std::string> { "Beta", "BetaChild", "BetaChildChild", "Zeta", "alpha" }));

	LocalVector<StringName> list;
	list.push_back("kept");
	ScriptRegistry::get_global_class_list(list);
	ASSERT_EQ(list.size(), 6u);
	EXPECT_EQ(list[0], StringName("kept"));
	EXPECT_EQ(list[1], StringName("Beta"));
	EXPECT_EQ(list[5], StringName("alpha"));
}

// A settings store for the registry's reads and writes.
struct TestSettings {
	static Dictionary &values() {
		static Dictionary stored;
		return stored;
	}
	static Array &classes() {
		static Array stored;
		return stored;
	}
	static const ProjectSettingsAccess *access() {
		static ProjectSettingsAccess table;
		table.has_setting = [](const String &p_name) { return values().has(p_name); };
		table.get_setting = [](const String &p_name) { return values().get(p_name, Variant()); };
		table.clear_setting = [](const String &p_name) { values().erase(p_name); };
		table.get_global_class_list = []() { return classes(); };
		table.store_global_class_list = [](const Array &p_classes) { classes() = p_classes; };
		return &table;
	}
};

Dictionary class_entry(const String &p_class, const String &p_base, bool p_with_all_keys = true) {
	Dictionary d;
	d["class"] = p_class;
	d["language"] = "L";
	d["path"] = "res://" + p_class.to_lower() + ".tst";
	d["base"] = p_base;
	d["is_abstract"] = false;
	if (p_with_all_keys) {
		d["is_tool"] = true;
	}
	return d;
}

TEST_F(ScriptRegistryTest, GlobalClassesComeFromAndGoBackToTheProjectSettings) {
	TestSettings::values().clear();
	Array legacy;
	legacy.push_back(class_entry("Old", "Node"));
	legacy.push_back(class_entry("Broken", "Node", false));
	TestSettings::values()["_global_script_classes"] = legacy;
	Array current;
	Dictionary with_icon = class_entry("New", "Old");
	with_icon["icon"] = "res://new.svg";
	current.push_back(with_icon);
	TestSettings::classes() = current;
	set_project_settings_access(TestSettings::access());

	ScriptRegistry::init_languages();
	EXPECT_TRUE(ScriptRegistry::is_global_class("Old"));
	EXPECT_TRUE(ScriptRegistry::is_global_class("New"));
	EXPECT_FALSE(ScriptRegistry::is_global_class("Broken"));
	EXPECT_TRUE(ScriptRegistry::is_global_class_tool("New"));
	EXPECT_FALSE(TestSettings::values().has("_global_script_classes"));

	ScriptRegistry::save_global_classes();
	const Array saved = TestSettings::classes();
	set_project_settings_access(nullptr);
	ASSERT_EQ(saved.size(), 2);
	const Dictionary first = saved[0];
	const Dictionary second = saved[1];
	EXPECT_EQ(String(first["class"]), "New");
	EXPECT_EQ(String(first["icon"]), "res://new.svg");
	EXPECT_EQ(String(second["class"]), "Old");
	EXPECT_EQ(String(second["icon"]), "");
	const Array keys = first.keys();
	ASSERT_EQ(keys.size(), 7);
	const char *order[] = { "class", "language", "path", "base", "icon", "is_abstract", "is_tool" };
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(String(keys[i]), order[i]);
	}
	ScriptRegistry::finish_languages();
	EXPECT_FALSE(ScriptRegistry::is_global_class("New"));
}

/* The language interface */

struct ScriptLanguageTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(ScriptLanguageTest, CompletionOptionsRankTheirMatches) {
	ScriptLanguage::CompletionOption option("Position", ScriptLanguage::CODE_COMPLETION_KIND_MEMBER);
	option.matches.push_back(Pair<int, int>(0, 3));
	const Array ranked = option.get_option_characteristics("pOs");
	EXPECT_EQ(ranked, (Array { 1, 0, 2, int(ScriptLanguage::LOCATION_OTHER), 0 }));
	EXPECT_EQ(option.get_option_cached_characteristics(), ranked);
	// Clean: asked again with other text, the cache answers.
	EXPECT_EQ(option.get_option_characteristics("x"), ranked);

	ScriptLanguage::CompletionOption local("a", ScriptLanguage::CODE_COMPLETION_KIND_VARIABLE, ScriptLanguage::LOCATION_LOCAL);
	{
		ErrorCapture capture;
		EXPECT_TRUE(local.get_option_cached_characteristics().is_empty());
		expect_report(capture, 0, "get_option_cached_characteristics", "Characteristics are not up to date.", "", REPORT_WARNING);
	}
	EXPECT_EQ(local.get_option_characteristics(""), (Array { 0 }));
	local.clear_characteristics();
	EXPECT_TRUE(local.get_option_cached_characteristics().is_empty());

	ScriptLanguage::CompletionOption plain;
	EXPECT_EQ(plain.kind, ScriptLanguage::CODE_COMPLETION_KIND_PLAIN_TEXT);
	EXPECT_EQ(plain.location, 1024);
	EXPECT_EQ(plain.font_color, Color(0, 0, 0, 1));
}

TEST_F(ScriptLanguageTest, InterfaceDefaultsAndCoreTypeWords) {
	TestLanguage *language = memnew(TestLanguage);
	List<String> words;
	language->get_core_type_words(&words);
	ASSERT_EQ(words.size(), 34);
	EXPECT_EQ(words.front()->get(), "String");
	EXPECT_EQ(words.back()->get(), "PackedVector4Array");
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 0, 0), ERR_UNAVAILABLE);
	EXPECT_TRUE(language->can_make_function());
	bool force = false;
	String hint;
	EXPECT_EQ(language->complete_code("", "", nullptr, nullptr, force, hint), ERR_UNAVAILABLE);
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE"), 3);
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE")), "ScriptNameCasing");
	memdelete(language);
}

/* Scripts and instances */

struct ScriptTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(ScriptTest, BoundMethodsReachTheVirtuals) {
	Ref<TestScript> script;
	script.instantiate();
	script->defaults["speed"] = 3;
	script->properties.push_back(PropertyInfo(Variant::INT, "speed"));

	Callable::CallError ce;
	script->callp("reload", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(script->reloads.size(), 1u);
	EXPECT_FALSE(script->reloads[0]);

	EXPECT_EQ(int(script->call("get_property_default_value", StringName("speed"))), 3);
	EXPECT_EQ(script->call("get_property_default_value", StringName("other")).get_type(), Variant::NIL);
	const Array properties = script->call("get_script_property_list");
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(String(Dictionary(properties[0])["name"]), "speed");

	Object *object = memnew(Object);
	EXPECT_FALSE(bool(script->call("instance_has", object)));
	object->set_script(script);
	EXPECT_TRUE(script->instance_has(object));
	EXPECT_FALSE(script->instance_has(nullptr));
	memdelete(object);

	bool found = false;
	for (const PropertyInfo &info : [] { List<PropertyInfo> l; ClassDB::get_property_list("Script", &l, true); return l; }()) {
		if (info.name == "source_code") {
			found = true;
			EXPECT_EQ(info.usage, 0u);
		}
	}
	EXPECT_TRUE(found);
}

TEST_F(ScriptTest, ArgumentCountsComeFromTheFirstScriptThatDescribesTheMethod) {
	Ref<TestScript> base;
	base.instantiate();
	base->method_argument_counts["jump"] = 2;
	Ref<TestScript> script;
	script.instantiate();
	script->base = base;

	Object *object = memnew(Object);
	object->set_script(script);
	bool valid = false;
	EXPECT_EQ(object->get_script_instance()->get_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_script_instance()->get_method_argument_count("fly", &valid), 0);
	EXPECT_FALSE(valid);
	memdelete(object);
}

int debugger_active_calls = 0;
ScriptLanguage *break_language = nullptr;

TEST_F(ScriptTest, WithAnActiveDebuggerANewScriptSetsTheBreakLanguageLater) {
	MessageQueue queue;
	Script::DebuggerAccess access;
	access.is_active = [] {
		debugger_active_calls++;
		return true;
	};
	access.set_break_language = [](ScriptLanguage *p_language) { break_language = p_language; };
	Script::set_debugger_access(&access);
	TestLanguage *language = memnew(TestLanguage);
	{
		Ref<TestScript> script;
		script.instantiate();
		script->language = language;
		EXPECT_EQ(break_language, nullptr);
		queue.flush();
		EXPECT_EQ(break_language, language);
	}
	Script::set_debugger_access(nullptr);
	memdelete(language);
	break_language = nullptr;
}

/* Placeholder instances */

struct PlaceholderTest : public ::testing::Test {
	ObjectEnvironment environment;
	Ref<TestScript> script;
	Object *owner = nullptr;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		script.instantiate();
		script->defaults["speed"] = 3;
		script->constants["LIMIT"] = 9;
		script->methods["jump"] = [](Object *, const Variant **, int, Callable::CallError &) { return Variant(); };
		owner = memnew(Object);
		placeholder = memnew(PlaceHolderScriptInstance(nullptr, script, owner));
		owner->set_script_instance(placeholder);
	}
	void TearDown() override {
		memdelete(owner);
		EXPECT_EQ(script->erased_placeholders, 1);
	}
};

TEST_F(PlaceholderTest, KeepsOnlyValuesThatDifferFromTheDefaults) {
	Variant value;
	// The default, with nothing stored: nothing stored, handled.
	EXPECT_TRUE(placeholder->set("speed", 3));
	EXPECT_EQ(placeholder->get_property_type("speed"), Variant::NIL);
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 3);
	// Another value is stored, and the default erases it again.
	EXPECT_TRUE(placeholder->set("speed", 5));
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(placeholder->set("speed", 3.0));
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	// No default and nothing stored: not handled.
	EXPECT_FALSE(placeholder->set("unknown", 1));
	EXPECT_FALSE(placeholder->get("unknown", value));

	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(placeholder->callp("jump", nullptr, 0, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	ce.error = Callable::CallError::CALL_OK;
	placeholder->call_const("jump", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_TRUE(placeholder->has_method("jump"));
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_owner(), owner);
	EXPECT_EQ(placeholder->get_script(), Ref<Script>(script));
	EXPECT_EQ(placeholder->get_rpc_config().get_type(), Variant::NIL);
}

TEST_F(PlaceholderTest, WithFallbackOnlyTheFallbackStores) {
	script->placeholder_fallback = true;
	Variant value;
	EXPECT_FALSE(placeholder->set("speed", 5));
	EXPECT_FALSE(placeholder->get("speed", value));
	EXPECT_FALSE(placeholder->has_method("jump"));

	Object *node_like = memnew(Object);
	bool valid = true;
	placeholder->property_set_fallback("extra", 7, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("extra", 8, nullptr);
	placeholder->property_set_fallback("target", node_like, nullptr);
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.front()->get().name, "extra");
	EXPECT_EQ(list.front()->get().usage, 4098u);
	EXPECT_EQ(list.front()->get().hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(list.back()->get().type, Variant::OBJECT);

	EXPECT_EQ(int(placeholder->property_get_fallback("extra", &valid)), 8);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(placeholder->property_get_fallback("LIMIT", &valid)), 0);
	EXPECT_FALSE(valid); // Constants arrive with the first update.
	EXPECT_TRUE(placeholder->get("extra", value));
	EXPECT_EQ(int(value), 8);
	placeholder->property_set_fallback("target", Variant(), nullptr);
	memdelete(node_like);
}

TEST_F(PlaceholderTest, UpdateKeepsReplacesAndDropsStoredValues) {
	script->defaults["name"] = "none";
	script->defaults["kept"] = 1;
	ASSERT_TRUE(placeholder->set("speed", 5));
	ASSERT_TRUE(placeholder->set("name", "x"));
	ASSERT_TRUE(placeholder->set("kept", 2));
	script->defaults["kept"] = 2; // The new export's default equals the stored value.
	TestCallable *counter = nullptr;
	owner->connect("property_list_changed", make_test_callable(nullptr, &counter));

	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
	properties.push_back(PropertyInfo(Variant::INT, "speed"));
	properties.push_back(PropertyInfo(Variant::INT, "name"));
	properties.push_back(PropertyInfo(Variant::INT, "kept"));
	HashMap<StringName, Variant> values;
	values["speed"] = 11;
	values["name"] = 12;
	values["kept"] = 13;
	placeholder->update(properties, values);

	Variant value;
	// Same type: kept. Type changed: replaced. Equal to the default: dropped.
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 5);
	EXPECT_TRUE(placeholder->get("name", value));
	EXPECT_EQ(int(value), 12);
	EXPECT_EQ(placeholder->get_property_type("kept"), Variant::NIL);
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.size(), 4);
	EXPECT_EQ(counter->calls, 1);
	// The constants come with the update; a stored value still wins.
	EXPECT_EQ(placeholder->get_property_type("LIMIT"), Variant::INT);
	script->constants["speed"] = 0;
	placeholder->update(properties, values);
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 5);

	// A property that disappears takes its value with it.
	properties.clear();
	placeholder->update(properties, HashMap<StringName, Variant>());
	EXPECT_EQ(placeholder->get_property_type("name"), Variant::NIL);
}

} // namespace test_script_language
