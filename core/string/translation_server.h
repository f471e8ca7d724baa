#pragma once

// TranslationServer: the process-wide registry of locales and translations.
// It holds the current and the fallback locale, the unnamed main domain and
// the named domains, and answers the locale queries (standardising and
// comparing codes, naming languages, scripts and countries, formatting
// numbers) from the locale data of core/string/locales.h.
//
// The one instance is made by the engine's start-up code; while it lives,
// objects and the text shorthands translate through it (TranslationHooks).
// A locale change reloads the resources loaded through a translation remap
// and tells the main loop (NOTIFICATION_TRANSLATION_CHANGED).
//
// Threads: the server, its domains and their translations belong to the
// main thread.

#include "core/object/object.h"
#include "core/string/locales.h"
#include "core/string/translation_domain.h"

class TranslationServer : public Object {
	QNCLASS(TranslationServer, Object);

	static TranslationServer *singleton;

	String locale = "en";
	String fallback;
	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> named_domains;
	mutable LocaleComparisonCache locale_comparison_cache;

	// Reloads translation-remapped resources and tells the main loop.
	void _locale_changed();
	String _standardize_locale_bind_compat(const String &p_locale) const { return standardize_locale(p_locale); }

protected:
	static void _bind_methods();

public:
	// Sent to the main loop when the locale or pseudolocalisation changes.
	static constexpr int NOTIFICATION_TRANSLATION_CHANGED = 2010;
	// The main loop, once one runs; null before. The code that owns the
	// main loop installs it.
	static Object *(*main_loop_hook)();

	static TranslationServer *get_singleton() { return singleton; }

	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }
	String get_fallback_locale() const { return fallback; }
	// The locale of the engine's own texts: the current one when a
	// translation fits it exactly, else the best-fitting translation's,
	// else the fallback.
	String get_tool_locale();

	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;
	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
	Vector<String> get_all_languages() const;
	String get_language_name(const String &p_language) const;
	Vector<String> get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	Vector<String> get_all_countries() const;
	String get_country_name(const String &p_country) const;
	String get_locale_name(const String &p_locale) const;
	String get_plural_rules(const String &p_locale) const;
	String format_number(const String &p_string, const String &p_locale) const;
	String get_percent_sign(const String &p_locale) const;
	String parse_number(const String &p_string, const String &p_locale) const;
	bool locale_supports_script(const String &p_locale, const String &p_script) const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	TypedArray<Translation> get_translations() const;
	TypedArray<Translation> find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	Vector<String> get_loaded_locales() const;
	void clear();

	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	// Start-up: reads the locale and pseudolocalisation settings.
	void setup_from_project_settings();
	// Replaces the domain's translations with those the project lists.
	void load_translation_list(const Ref<TranslationDomain> &p_domain);

	TranslationServer();
	~TranslationServer();
};
