#include "core/config/project_settings.h"
#include "core/string/translation_test_support.h"
#include "core/variant/typed_array.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace test_translation_server {

Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale(p_locale);
	for (const auto &m : p_messages) {
		t->add_message(m.first, String::from_utf8(m.second));
	}
	return t;
}

String utf32(const char32_t *p_text) {
	return String(p_text);
}

/* Domains */

TEST(TranslationDomain, ChoosesTheBestFittingLocale) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	Ref<TranslationDomain> domain = server->get_or_add_domain("game");
	Ref<Translation> fr = make_translation("fr", { { "Hello", "Bonjour (fr)" } });
	Ref<Translation> fr_ca = make_translation("fr_CA", { { "Hello", "Bonjour (fr_CA)" }, { "Car", "Char" } });
	domain->add_translation(fr);
	domain->add_translation(fr_ca);

	struct Case {
		const char *locale;
		const char *message;
		const char *expected;
	};
	const Case cases[] = {
		{ "fr_CA", "Hello", "Bonjour (fr_CA)" }, // exact
		{ "fr_BE", "Hello", "Bonjour (fr)" }, // 5 against 4
		{ "fr_BE", "Car", "Char" }, // fr lacks it
		{ "de", "Hello", "Hello" }, // no match, no fallback text
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.locale);
		server->set_locale(c.locale);
		EXPECT_EQ(String(domain->translate(c.message)), String::from_utf8(c.expected));
	}
	EXPECT_EQ(domain->get_translation_object("fr_BE"), fr);
	EXPECT_EQ(domain->get_translation_object("de"), Ref<Translation>());
	EXPECT_TRUE(domain->has_translation_for_locale("fr_BE", false));
	EXPECT_FALSE(domain->has_translation_for_locale("fr_BE", true));
	EXPECT_EQ(domain->find_translations("fr", false).size(), 2);
	EXPECT_EQ(domain->find_translations("fr", true).size(), 1);

	// A locale override wins over the server's locale.
	domain->set_locale_override("fr-CA");
	EXPECT_EQ(domain->get_locale_override(), "fr_CA");
	server->set_locale("de");
	EXPECT_EQ(domain->translate("Hello"), StringName("Bonjour (fr_CA)"));
	domain->set_locale_override("");
	EXPECT_EQ(domain->get_locale_override(), "");

	ErrorCapture capture;
	domain->add_translation(Ref<Translation>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Invalid translation provided.");
	EXPECT_EQ(domain->get_translations().size(), 2);
}

TEST(TranslationDomain, FallsBackAndHandlesPlurals) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	server->setup_from_project_settings();
	EXPECT_EQ(server->get_fallback_locale(), "en");
	server->set_locale("ja");
	Ref<TranslationDomain> domain = server->get_or_add_domain("d");
	domain->add_translation(make_translation("en", { { "colour", "color" } }));
	EXPECT_EQ(domain->translate("colour"), StringName("color"));
	EXPECT_EQ(domain->translate_plural("apple", "apples", 1), StringName("apple"));
	EXPECT_EQ(domain->translate_plural("apple", "apples", 0), StringName("apples"));

	domain->set_enabled(false);
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(domain->translate("colour"), StringName("colour"));
}

TEST(TranslationDomain, Pseudolocalizes) {
	TranslationEnvironment env;
	Ref<TranslationDomain> domain;
	domain.instantiate();
	EXPECT_EQ(String(domain->pseudolocalize("Hello")), utf32(U"[\u0124\u00E9\u0142\u0142\u00F4]"));
	EXPECT_EQ(domain->pseudolocalize(""), StringName(""));
	// Placeholders survive; "%" at the end and "%y" are ordinary text.
	EXPECT_EQ(String(domain->pseudolocalize("%s %d %y %")), utf32(U"[%s %d %\u00FD %]"));

	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_expansion_ratio(0.5f);
	EXPECT_EQ(String(domain->pseudolocalize("abcdefghij")), "[__abcdefghij__]");
	domain->set_pseudolocalization_expansion_ratio(0.0f);

	domain->set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(String(domain->pseudolocalize("Hello %s")), "[******%s]");
	domain->set_pseudolocalization_override_enabled(false);

	domain->set_pseudolocalization_double_vowels_enabled(true);
	EXPECT_EQ(String(domain->pseudolocalize("Aloe")), "[AAlooee]");
	domain->set_pseudolocalization_double_vowels_enabled(false);

	domain->set_pseudolocalization_fake_bidi_enabled(true);
	EXPECT_EQ(String(domain->pseudolocalize("ab\ncd")), utf32(U"[\u202Eab\u202C\n\u202Ecd\u202C]"));
	EXPECT_EQ(String(domain->pseudolocalize("a%sb")), utf32(U"[\u202Ea\u202C%s\u202Eb\u202C]"));

	// The flags apply to translate, never to plural texts.
	domain->set_pseudolocalization_fake_bidi_enabled(false);
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(domain->translate("x"), StringName("[x]"));
	EXPECT_EQ(domain->translate_plural("x", "xs", 2), StringName("xs"));
}

/* The server */

// Counts the notifications a main loop receives.
class NotifiedLoop : public Object {
	QNCLASS(NotifiedLoop, Object);

public:
	int translation_changes = 0;
	void _notification(int p_what) {
		if (p_what == TranslationServer::NOTIFICATION_TRANSLATION_CHANGED) {
			translation_changes++;
		}
	}
};

NotifiedLoop *current_loop = nullptr;

Object *get_loop() {
	return current_loop;
}

TEST(TranslationServer, SetsTheLocaleAndNotifiesOnChange) {
	TranslationEnvironment env;
	ClassDB::register_class<NotifiedLoop>();
	TranslationServer *server = env.get_server();
	NotifiedLoop *loop = memnew(NotifiedLoop);
	current_loop = loop;
	TranslationServer::main_loop_hook = &get_loop;

	server->set_locale("en-US");
	EXPECT_EQ(server->get_locale(), "en_US");
	EXPECT_EQ(loop->translation_changes, 1);
	server->set_locale("en_US");
	EXPECT_EQ(loop->translation_changes, 1);
	{
		ErrorCapture capture;
		server->set_locale("");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "Locale cannot be an empty string.");
		EXPECT_EQ(server->get_locale(), "en_US");
	}
	// Always notifies, even when nothing changed.
	server->set_pseudolocalization_enabled(false);
	EXPECT_EQ(loop->translation_changes, 2);
	server->reload_pseudolocalization();
	EXPECT_EQ(loop->translation_changes, 3);

	TranslationServer::main_loop_hook = nullptr;
	current_loop = nullptr;
	memdelete(loop);
}

TEST(TranslationServer, ToolLocale) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	server->setup_from_project_settings();
	server->set_locale("fr_FR");
	EXPECT_EQ(server->get_tool_locale(), "en");
	server->add_translation(make_translation("fr", {}));
	EXPECT_EQ(server->get_tool_locale(), "fr");
	server->set_locale("fr");
	EXPECT_EQ(server->get_tool_locale(), "fr");
	EXPECT_EQ(server->get_loaded_locales().size(), 1);
	server->clear();
	EXPECT_TRUE(server->get_translations().is_empty());
}

TEST(TranslationServer, Domains) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	EXPECT_TRUE(server->has_domain(StringName()));
	EXPECT_EQ(server->get_or_add_domain(StringName()), server->get_or_add_domain(StringName()));
	{
		ErrorCapture capture;
		server->remove_domain(StringName());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "Cannot remove main translation domain.");
	}
	EXPECT_FALSE(server->has_domain("plugin"));
	Ref<TranslationDomain> plugin = server->get_or_add_domain("plugin");
	EXPECT_EQ(server->get_or_add_domain("plugin"), plugin);
	plugin->set_enabled(false);
	server->remove_domain("plugin");
	EXPECT_FALSE(server->has_domain("plugin"));
	Ref<TranslationDomain> fresh = server->get_or_add_domain("plugin");
	EXPECT_NE(fresh, plugin);
	EXPECT_TRUE(fresh->is_enabled());
}

TEST(TranslationServer, TranslatesTheShorthandsAndObjects) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	server->set_locale("de");
	Ref<Translation> de = make_translation("de", { { "Yes", "Ja" } });
	de->add_plural_message("day", { "Tag", "Tage" });
	server->add_translation(de);
	EXPECT_EQ(translate_text("Yes"), "Ja");
	EXPECT_EQ(translate_text("No"), "No");
	EXPECT_EQ(translate_text_plural("day", "days", 3), "Tage");
	EXPECT_EQ(translate_text_plural("hour", "hours", 1), "hour");

	Object *object = memnew(Object);
	EXPECT_EQ(object->tr("Yes"), "Ja");
	object->set_translation_domain("other");
	EXPECT_EQ(object->tr("Yes"), "Yes");
	memdelete(object);
}

TEST(TranslationServer, StartUpSettings) {
	TranslationEnvironment env;
	TranslationServer *server = env.get_server();
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("internationalization/locale/test", "  fr  ");
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	server->setup_from_project_settings();
	EXPECT_EQ(server->get_locale(), "fr");
	EXPECT_EQ(server->pseudolocalize("a"), StringName(utf32(U"<<\u00E1]")));

	settings->set_setting("internationalization/locale/test", " ");
	server->set_locale("de");
	server->setup_from_project_settings();
	EXPECT_EQ(server->get_locale(), OS::get_singleton()->get_locale().is_empty() ? String("de") : server->standardize_locale(OS::get_singleton()->get_locale()));

	// The translation list: a missing file and a non-translation are skipped.
	PackedStringArray paths;
	paths.push_back(env.get_files().engine_path("missing.po"));
	settings->set_setting("internationalization/locale/translations", paths);
	{
		ErrorCapture capture;
		server->load_translation_list(server->get_or_add_domain(StringName()));
	}
	EXPECT_TRUE(server->get_translations().is_empty());
	memdelete(settings);
}

} // namespace test_translation_server
