#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/string/translation_server.h"
#include "core/variant/typed_array.h"

namespace translation_domain_local {

String server_locale() {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_locale() : String("en");
}

String server_fallback() {
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_fallback_locale() : String();
}

int score(const String &p_wanted, const String &p_have) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (server) {
		return server->compare_locales(p_wanted, p_have);
	}
	static LocaleComparisonCache cache;
	return LocaleData::compare_locales(p_wanted, p_have, cache);
}

// The accented forms of A to Z, then of a to z.
const char32_t *const ACCENTED[52] = {
	U"\u00C5", U"\u00DF", U"\u00C7", U"\u00D0", U"\u00C9", U"F\u0301", U"\u011C", U"\u0124", U"\u0128",
	U"\u0134", U"\u0138", U"\u0141", U"\u1E3E", U"\u0439", U"\u00D6", U"\u1E54", U"Q\u0301", U"\u0158",
	U"\u015C", U"\u0166", U"\u0168", U"\u1E7C", U"\u0174", U"X\u0301", U"\u0178", U"\u017D",
	U"\u00E1", U"\u1E05", U"\u0107", U"d\u0301", U"\u00E9", U"f\u0301", U"\u01F5", U"h\u0300", U"\u00ED",
	U"\u01F0", U"\u1E31", U"\u0142", U"m\u0300", U"\u1F75", U"\u00F4", U"\u1E55", U"q\u0301", U"\u0155",
	U"\u0161", U"\u0167", U"\u00FC", U"\u1E7D", U"\u0175", U"x\u0301", U"\u00FD", U"\u017A"
};

bool is_vowel(char32_t p_c) {
	switch (p_c) {
		case 'a':
		case 'e':
		case 'i':
		case 'o':
		case 'u':
		case 'A':
		case 'E':
		case 'I':
		case 'O':
		case 'U':
			return true;
		default:
			return false;
	}
}

// The text that p_lookup finds in the translation that fits p_locale best:
// among those with a positive score, a later one of equal score wins, and a
// perfect score that has the text ends the search. Translations without the
// text take no part.
template <typename Lookup>
StringName find_best(const HashSet<Ref<Translation>> &p_translations, const String &p_locale, const Lookup &p_lookup) {
	StringName result;
	int best = 0;
	for (const Ref<Translation> &t : p_translations) {
		const int s = score(p_locale, t->get_locale());
		if (s > 0 && s >= best) {
			const StringName r = p_lookup(t);
			if (r != StringName()) {
				result = r;
				if (s == 10) {
					break;
				}
				best = s;
			}
		}
	}
	return result;
}

} // namespace translation_domain_local

/* Lookups */

String TranslationDomain::_get_locale() const {
	return locale_override.is_empty() ? translation_domain_local::server_locale() : locale_override;
}

StringName TranslationDomain::find_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	return translation_domain_local::find_best(translations, p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_message(p_message, p_context);
	});
}

StringName TranslationDomain::find_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return translation_domain_local::find_best(translations, p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
	});
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}
	StringName result = find_message(_get_locale(), p_message, p_context);
	if (result == StringName()) {
		const String fallback = translation_domain_local::server_fallback();
		if (fallback.length() >= 2) {
			result = find_message(fallback, p_message, p_context);
		}
	}
	const StringName text = result == StringName() ? p_message : result;
	return pseudolocalization_enabled ? pseudolocalize(text) : text;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const StringName untranslated = p_n == 1 ? p_message : p_message_plural;
	if (!enabled) {
		return untranslated;
	}
	StringName result = find_plural_message(_get_locale(), p_message, p_message_plural, p_n, p_context);
	if (result == StringName()) {
		const String fallback = translation_domain_local::server_fallback();
		if (fallback.length() >= 2) {
			result = find_plural_message(fallback, p_message, p_message_plural, p_n, p_context);
		}
	}
	// Plural texts are never pseudolocalised.
	return result == StringName() ? untranslated : result;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> best_translation;
	int best = 0;
	for (const Ref<Translation> &t : translations) {
		const int score = translation_domain_local::score(p_locale, t->get_locale());
		if (score > 0 && score >= best) {
			best_translation = t;
			best = score;
			if (score == 10) {
				break;
			}
		}
	}
	return best_translation;
}

/* The set of translations */

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

TypedArray<Translation> TranslationDomain::get_translations() const {
	TypedArray<Translation> list;
	for (const Ref<Translation> &t : translations) {
		list.push_back(t);
	}
	return list;
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	for (const Ref<Translation> &t : translations) {
		if (p_exact ? t->get_locale() == p_locale : translation_domain_local::score(p_locale, t->get_locale()) > 0) {
			return true;
		}
	}
	return false;
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
	return translations.has(p_translation);
}

TypedArray<Translation> TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	TypedArray<Translation> list;
	for (const Ref<Translation> &t : translations) {
		if (p_exact ? t->get_locale() == p_locale : translation_domain_local::score(p_locale, t->get_locale()) > 0) {
			list.push_back(t);
		}
	}
	return list;
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &t : translations) {
		const String locale = t->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	locale_override = p_locale.is_empty() ? p_locale : LocaleData::standardize_locale(p_locale);
}

/* Pseudolocalisation */

bool TranslationDomain::_is_placeholder(const String &p_text, int p_index) const {
	if (p_index >= p_text.length() - 1 || p_text[p_index] != '%') {
		return false;
	}
	switch (p_text[p_index + 1]) {
		case 's':
		case 'c':
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
			return true;
		default:
			return false;
	}
}

String TranslationDomain::_map_characters(const String &p_text, void (*p_write)(String &r_out, char32_t p_char)) const {
	String result;
	for (int i = 0; i < p_text.length(); i++) {
		if (pseudolocalization_skip_placeholders_enabled && _is_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
		} else {
			p_write(result, p_text[i]);
		}
	}
	return result;
}

String TranslationDomain::_override(const String &p_text) const {
	return _map_characters(p_text, [](String &r_out, char32_t p_char) { r_out += '*'; });
}

String TranslationDomain::_double_vowels(const String &p_text) const {
	return _map_characters(p_text, [](String &r_out, char32_t p_char) {
		r_out += p_char;
		if (translation_domain_local::is_vowel(p_char)) {
			r_out += p_char;
		}
	});
}

String TranslationDomain::_replace_with_accented(const String &p_text) const {
	return _map_characters(p_text, [](String &r_out, char32_t p_char) {
		if (p_char >= 'A' && p_char <= 'Z') {
			r_out += translation_domain_local::ACCENTED[p_char - 'A'];
		} else if (p_char >= 'a' && p_char <= 'z') {
			r_out += translation_domain_local::ACCENTED[26 + (p_char - 'a')];
		} else {
			r_out += p_char;
		}
	});
}

String TranslationDomain::_wrap_with_fake_bidi(const String &p_text) const {
	const char32_t override_mark = 0x202E;
	const char32_t pop_mark = 0x202C;
	String result;
	result += override_mark;
	for (int i = 0; i < p_text.length(); i++) {
		if (p_text[i] == '\n') {
			result += pop_mark;
			result += '\n';
			result += override_mark;
		} else if (pseudolocalization_skip_placeholders_enabled && _is_placeholder(p_text, i)) {
			result += pop_mark;
			result += p_text[i];
			result += p_text[i + 1];
			result += override_mark;
			i++;
		} else {
			result += p_text[i];
		}
	}
	result += pop_mark;
	return result;
}

String TranslationDomain::_add_padding(const String &p_text, int p_length) const {
	const int count = int(float(p_length) * pseudolocalization_expansion_ratio * 0.5f);
	const String filler = String("_").repeat(count);
	return pseudolocalization_prefix + filler + p_text + filler + pseudolocalization_suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	String message = p_message;
	if (message.is_empty()) {
		return p_message;
	}
	const int length = message.length();
	if (pseudolocalization_override_enabled) {
		message = _override(message);
	}
	if (pseudolocalization_double_vowels_enabled) {
		message = _double_vowels(message);
	}
	if (pseudolocalization_accents_enabled) {
		message = _replace_with_accented(message);
	}
	if (pseudolocalization_fake_bidi_enabled) {
		message = _wrap_with_fake_bidi(message);
	}
	return StringName(_add_padding(message, length));
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method("get_translation_object", &TranslationDomain::get_translation_object);
	ClassDB::bind_method("add_translation", &TranslationDomain::add_translation);
	ClassDB::bind_method("remove_translation", &TranslationDomain::remove_translation);
	ClassDB::bind_method("clear", &TranslationDomain::clear);
	ClassDB::bind_method("get_translations", &TranslationDomain::get_translations);
	ClassDB::bind_method("has_translation_for_locale", &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method("has_translation", &TranslationDomain::has_translation);
	ClassDB::bind_method("find_translations", &TranslationDomain::find_translations);
	ClassDB::bind_method("translate", &TranslationDomain::translate, StringName());
	ClassDB::bind_method("translate_plural", &TranslationDomain::translate_plural, StringName());
	ClassDB::bind_method("get_locale_override", &TranslationDomain::get_locale_override);
	ClassDB::bind_method("set_locale_override", &TranslationDomain::set_locale_override);
	ClassDB::bind_method("is_enabled", &TranslationDomain::is_enabled);
	ClassDB::bind_method("set_enabled", &TranslationDomain::set_enabled);
	ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method("is_pseudolocalization_accents_enabled", &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method("set_pseudolocalization_accents_enabled", &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method("is_pseudolocalization_double_vowels_enabled", &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("set_pseudolocalization_double_vowels_enabled", &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method("is_pseudolocalization_fake_bidi_enabled", &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("set_pseudolocalization_fake_bidi_enabled", &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method("is_pseudolocalization_override_enabled", &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method("set_pseudolocalization_override_enabled", &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method("is_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("set_pseudolocalization_skip_placeholders_enabled", &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method("get_pseudolocalization_expansion_ratio", &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("set_pseudolocalization_expansion_ratio", &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method("get_pseudolocalization_prefix", &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method("set_pseudolocalization_prefix", &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method("get_pseudolocalization_suffix", &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method("set_pseudolocalization_suffix", &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method("pseudolocalize", &TranslationDomain::pseudolocalize);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
