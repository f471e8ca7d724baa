#include "core/object/script_test_support.h"
#include "core/string/translation_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace test_translation {

Ref<Translation> make_translation(const char *p_locale) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	return t;
}

Vector<String> forms(std::initializer_list<const char *> p_forms) {
	Vector<String> list;
	for (const char *f : p_forms) {
		list.push_back(f);
	}
	return list;
}

TEST(Translation, StoresMessagesByContextAndSource) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("fr");
	EXPECT_EQ(t->get_message("Open"), StringName());
	EXPECT_EQ(t->get_plural_message("Open", "Opens", 2), StringName());

	t->add_message("Open", "Ouvrir");
	t->add_message("Open", "Ouvrez", "menu");
	EXPECT_EQ(t->get_message("Open"), StringName("Ouvrir"));
	EXPECT_EQ(t->get_message("Open", "menu"), StringName("Ouvrez"));
	EXPECT_EQ(t->get_message_count(), 2);

	// A plural list replaces the singular text under the same key, and the
	// other way round.
	t->add_plural_message("Open", forms({ "Ouvert", "Ouverts" }));
	EXPECT_EQ(t->get_translated_message_list().size(), 3);
	EXPECT_EQ(t->get_plural_message("Open", "ignored", 2), StringName("Ouverts"));
	t->add_message("Open", "Ouvrir");
	EXPECT_EQ(t->get_translated_message_list().size(), 2);

	List<StringName> messages;
	t->get_message_list(&messages);
	ASSERT_EQ(messages.size(), 2);
	EXPECT_EQ(String(messages.front()->get()), "Open");
	EXPECT_EQ(String(messages.back()->get()), String("menu") + String::chr(4) + "Open");

	t->erase_message("Open", "menu");
	t->erase_message("Absent");
	EXPECT_EQ(t->get_message_count(), 1);
}

TEST(Translation, PicksPluralFormsByTheRules) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("en");
	t->add_plural_message("file", forms({ "one file", "many files" }));
	t->add_plural_message("single", forms({ "only" }));
	EXPECT_EQ(t->get_plural_message("file", "files", 1), StringName("one file"));
	EXPECT_EQ(t->get_plural_message("file", "files", 0), StringName("many files"));
	EXPECT_EQ(t->get_plural_message("file", "files", 2), StringName("many files"));
	{
		ErrorCapture capture;
		EXPECT_EQ(t->get_plural_message("single", "singles", 2), StringName());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "Plural index returned or number of plural translations is not valid.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(t->get_plural_message("file", "files", -1), StringName());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_n < 0\" is true. Returning: StringName()");
	}
	{
		ErrorCapture capture;
		t->add_plural_message("empty", Vector<String>());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "Parameter vector p_plural_xlated_texts passed in is empty.");
		EXPECT_EQ(t->get_message_count(), 2);
	}
}

TEST(Translation, LocaleAndRuleOverride) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("pt-BR");
	EXPECT_EQ(t->get_locale(), "pt_BR");
	t->add_plural_message("x", forms({ "a", "b", "c" }));

	// Polish rules come with the locale...
	t->set_locale("pl");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(t->get_plural_message("x", "xs", 5), StringName("c"));
	// ...an override replaces them and survives a locale change...
	t->set_plural_rules_override("nplurals=2; plural=(n > 1);");
	t->set_locale("ru");
	EXPECT_EQ(t->get_plural_form_count(), 2);
	EXPECT_EQ(t->get_plural_message("x", "xs", 5), StringName("b"));
	// ...and one that does not parse falls back to the locale's.
	ErrorCapture capture;
	t->set_plural_rules_override("nplurals=2; plural=OS.get_name() == \"x\";");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(capture.count(), 1u);
	// An unknown locale falls back to the English rule.
	t->set_plural_rules_override("");
	t->set_locale("xx");
	EXPECT_EQ(t->get_plural_form_count(), 2);
	EXPECT_EQ(t->get_plural_message("x", "xs", 1), StringName("a"));
}

TEST(Translation, WarnsAboutIncompatibleKeys) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("en");
	ErrorCapture capture;
	t->add_message("", "empty");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_EQ(t->get_message(""), StringName("empty"));
	capture.clear();
	t->add_message(String("a") + String::chr(4) + "b", "x", String("c") + String::chr(4));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(Translation, MessagesPropertyRoundTrips) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("de");
	t->add_message("Yes", "Ja");
	t->add_message("Open", "Öffnen", "menu");
	t->add_plural_message("file", forms({ "Datei", "Dateien" }));

	const Dictionary stored = t->get("messages");
	ASSERT_EQ(stored.size(), 3);
	Ref<Translation> copy = make_translation("de");
	copy->set("messages", stored);
	EXPECT_EQ(copy->get_message("Open", "menu"), StringName("Öffnen"));
	EXPECT_EQ(copy->get_plural_message("file", "files", 2), StringName("Dateien"));
	EXPECT_EQ(copy->get("messages"), Variant(stored));

	// The older form, an empty form list, a short key and a wrong key type.
	Dictionary mixed;
	mixed["Old"] = "Alt";
	mixed[Array({ StringName(), StringName("None") })] = Array();
	mixed[Array({ StringName("only") })] = Array({ StringName("x") });
	mixed[5] = "five";
	ErrorCapture capture;
	copy->set("messages", mixed);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].message, "No translated strings for untranslated string 'None' with context ''.");
	EXPECT_EQ(capture.reports()[2].error, "Invalid key type in messages dictionary: int.");
	EXPECT_EQ(copy->get_message_count(), 1);
	EXPECT_EQ(copy->get_message("Old"), StringName("Alt"));
}

// A script's answer wins over the table; where the script does not
// implement the method, the table answers.
TEST(Translation, ScriptAnswersWinOverTheTable) {
	TranslationEnvironment env(false);
	Ref<Translation> t = make_translation("fr");
	t->add_message("Open", "Ouvrir");
	t->add_plural_message("file", forms({ "fichier", "fichiers" }));
	Ref<TestScript> script;
	script.instantiate();
	script->methods["_get_message"] = [](Object *, const Variant **p_args, int p_count, Callable::CallError &) {
		return Variant(StringName(String("script: ") + String(*p_args[0]) + " in " + String(*p_args[1])));
	};
	t->set_script(script);
	EXPECT_EQ(t->get_message("Open", "menu"), StringName("script: Open in menu"));
	EXPECT_EQ(t->get_plural_message("file", "files", 2), StringName("fichiers"));
	t->set_script(Variant());
	EXPECT_EQ(t->get_message("Open"), StringName("Ouvrir"));
}

} // namespace test_translation
