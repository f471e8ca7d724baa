#include "core/string/translation_server.h"

#include "core/config/settings_front.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/string/translation_hooks.h"
#include "core/variant/typed_array.h"

TranslationServer *TranslationServer::singleton = nullptr;
Object *(*TranslationServer::main_loop_hook)() = nullptr;

namespace translation_server_local {

String translate_hook(const StringName &p_domain, const StringName &p_message, const StringName &p_context) {
	return TranslationServer::get_singleton()->get_or_add_domain(p_domain)->translate(p_message, p_context);
}

String translate_plural_hook(const StringName &p_domain, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) {
	return TranslationServer::get_singleton()->get_or_add_domain(p_domain)->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String domain_locale_hook(const StringName &p_domain) {
	TranslationServer *server = TranslationServer::get_singleton();
	const String override_locale = server->get_or_add_domain(p_domain)->get_locale_override();
	return override_locale.is_empty() ? server->get_locale() : override_locale;
}

} // namespace translation_server_local

TranslationServer::TranslationServer() {
	singleton = this;
	main_domain.instantiate();
	LocaleData::build_locale_data();
	TranslationHooks::translate = &translation_server_local::translate_hook;
	TranslationHooks::translate_plural = &translation_server_local::translate_plural_hook;
	TranslationHooks::get_domain_locale = &translation_server_local::domain_locale_hook;
}

TranslationServer::~TranslationServer() {
	TranslationHooks::translate = nullptr;
	TranslationHooks::translate_plural = nullptr;
	TranslationHooks::get_domain_locale = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Locale */

void TranslationServer::_locale_changed() {
	ResourceLoader::reload_translation_remapped();
	Object *main_loop = main_loop_hook ? main_loop_hook() : nullptr;
	if (main_loop) {
		main_loop->notification(NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
	const String standardized = standardize_locale(p_locale);
	if (standardized == locale) {
		return;
	}
	locale = standardized;
	_locale_changed();
}

String TranslationServer::get_tool_locale() {
	String best_locale;
	int best = 0;
	for (const Ref<Translation> &t : main_domain->get_translation_set()) {
		const String have = t->get_locale();
		const int score = compare_locales(locale, have);
		if (score == 10) {
			return locale;
		}
		if (score > 0 && score >= best) {
			best = score;
			best_locale = have;
		}
	}
	return best > 0 ? best_locale : fallback;
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	return LocaleData::compare_locales(p_locale_a, p_locale_b, locale_comparison_cache);
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return LocaleData::standardize_locale(p_locale, p_add_defaults);
}

Vector<String> TranslationServer::get_all_languages() const {
	return LocaleData::get_all_languages();
}

String TranslationServer::get_language_name(const String &p_language) const {
	return LocaleData::get_language_name(p_language);
}

Vector<String> TranslationServer::get_all_scripts() const {
	return LocaleData::get_all_scripts();
}

String TranslationServer::get_script_name(const String &p_script) const {
	return LocaleData::get_script_name(p_script);
}

Vector<String> TranslationServer::get_all_countries() const {
	return LocaleData::get_all_countries();
}

String TranslationServer::get_country_name(const String &p_country) const {
	return LocaleData::get_country_name(p_country);
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	return LocaleData::get_locale_name(p_locale);
}

String TranslationServer::get_plural_rules(const String &p_locale) const {
	return LocaleData::get_plural_rules(p_locale);
}

String TranslationServer::format_number(const String &p_string, const String &p_locale) const {
	return LocaleData::format_number(p_string, p_locale);
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
	return LocaleData::get_percent_sign(p_locale);
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) const {
	return LocaleData::parse_number(p_string, p_locale);
}

bool TranslationServer::locale_supports_script(const String &p_locale, const String &p_script) const {
	return LocaleData::locale_supports_script(p_locale, p_script);
}

/* The main domain */

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

TypedArray<Translation> TranslationServer::get_translations() const {
	return main_domain->get_translations();
}

TypedArray<Translation> TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

void TranslationServer::clear() {
	main_domain->clear();
}

/* Domains */

bool TranslationServer::has_domain(const StringName &p_domain) const {
	return p_domain == StringName() || named_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	const Ref<TranslationDomain> *found = named_domains.getptr(p_domain);
	if (found) {
		if (found->is_valid()) {
			return *found;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> domain;
	domain.instantiate();
	named_domains[p_domain] = domain;
	return domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	named_domains.erase(p_domain);
}

/* Pseudolocalisation */

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_locale_changed();
}

void TranslationServer::reload_pseudolocalization() {
	using settings_front::read_setting_with_override;
	main_domain->set_pseudolocalization_accents_enabled(read_setting_with_override("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(read_setting_with_override("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(read_setting_with_override("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(read_setting_with_override("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(read_setting_with_override("internationalization/pseudolocalization/expansion_ratio", 0.0));
	main_domain->set_pseudolocalization_prefix(read_setting_with_override("internationalization/pseudolocalization/prefix", "["));
	main_domain->set_pseudolocalization_suffix(read_setting_with_override("internationalization/pseudolocalization/suffix", "]"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(read_setting_with_override("internationalization/pseudolocalization/skip_placeholders", true));
	_locale_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

/* Start-up */

void TranslationServer::setup_from_project_settings() {
	const String test = String(define_project_setting("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else if (OS::get_singleton()) {
		set_locale(OS::get_singleton()->get_locale());
	}
	fallback = define_project_setting("internationalization/locale/fallback", "en");

	main_domain->set_pseudolocalization_enabled(define_project_setting("internationalization/pseudolocalization/use_pseudolocalization", false));
	main_domain->set_pseudolocalization_accents_enabled(define_project_setting("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(define_project_setting("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(define_project_setting("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(define_project_setting("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(define_project_setting("internationalization/pseudolocalization/expansion_ratio", 0.0));
	main_domain->set_pseudolocalization_prefix(define_project_setting("internationalization/pseudolocalization/prefix", "["));
	main_domain->set_pseudolocalization_suffix(define_project_setting("internationalization/pseudolocalization/suffix", "]"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(define_project_setting("internationalization/pseudolocalization/skip_placeholders", true));
}

void TranslationServer::load_translation_list(const Ref<TranslationDomain> &p_domain) {
	ERR_FAIL_COND(p_domain.is_null());
	p_domain->clear();
	const String setting = "internationalization/locale/translations";
	if (!has_project_setting(setting)) {
		return;
	}
	const PackedStringArray paths = get_project_setting(setting);
	for (const String &path : paths) {
		const Ref<Translation> translation = ResourceLoader::load(path);
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method("set_locale", &TranslationServer::set_locale);
	ClassDB::bind_method("get_locale", &TranslationServer::get_locale);
	ClassDB::bind_method("get_tool_locale", &TranslationServer::get_tool_locale);
	ClassDB::bind_method("compare_locales", &TranslationServer::compare_locales);
	ClassDB::bind_method("standardize_locale", &TranslationServer::standardize_locale, false);
	ClassDB::bind_compatibility_method("standardize_locale", &TranslationServer::_standardize_locale_bind_compat);
	ClassDB::bind_method("get_all_languages", &TranslationServer::get_all_languages);
	ClassDB::bind_method("get_language_name", &TranslationServer::get_language_name);
	ClassDB::bind_method("get_all_scripts", &TranslationServer::get_all_scripts);
	ClassDB::bind_method("get_script_name", &TranslationServer::get_script_name);
	ClassDB::bind_method("get_all_countries", &TranslationServer::get_all_countries);
	ClassDB::bind_method("get_country_name", &TranslationServer::get_country_name);
	ClassDB::bind_method("get_locale_name", &TranslationServer::get_locale_name);
	ClassDB::bind_method("get_plural_rules", &TranslationServer::get_plural_rules);
	ClassDB::bind_method("translate", &TranslationServer::translate, StringName());
	ClassDB::bind_method("translate_plural", &TranslationServer::translate_plural, StringName());
	ClassDB::bind_method("add_translation", &TranslationServer::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationServer::remove_translation);
	ClassDB::bind_method("get_translation_object", &TranslationServer::get_translation_object);
	ClassDB::bind_method("get_translations", &TranslationServer::get_translations);
	ClassDB::bind_method("find_translations", &TranslationServer::find_translations);
	ClassDB::bind_method("has_translation_for_locale", &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method("has_translation", &TranslationServer::has_translation);
	ClassDB::bind_method("has_domain", &TranslationServer::has_domain);
	ClassDB::bind_method("get_or_add_domain", &TranslationServer::get_or_add_domain);
	ClassDB::bind_method("remove_domain", &TranslationServer::remove_domain);
	ClassDB::bind_method("clear", &TranslationServer::clear);
	ClassDB::bind_method("get_loaded_locales", &TranslationServer::get_loaded_locales);
	ClassDB::bind_method("format_number", &TranslationServer::format_number);
	ClassDB::bind_method("get_percent_sign", &TranslationServer::get_percent_sign);
	ClassDB::bind_method("parse_number", &TranslationServer::parse_number);
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method("reload_pseudolocalization", &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method("pseudolocalize", &TranslationServer::pseudolocalize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}
