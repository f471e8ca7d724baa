#include "core/string/locales.h"

#include "core/string/locale_tables.h"

HashMap<String, String> LocaleData::language_names;
Vector<LocaleData::DefaultScript> LocaleData::default_scripts;
HashMap<String, String> LocaleData::script_names;
HashMap<String, String> LocaleData::variant_languages;
HashMap<String, String> LocaleData::language_renames;
HashMap<String, HashSet<String>> LocaleData::language_scripts;
HashMap<String, String> LocaleData::country_names;
HashMap<String, String> LocaleData::country_renames;
HashMap<String, String> LocaleData::plural_rules_by_locale;
HashMap<String, int> LocaleData::number_system_by_locale;

namespace locales_local {

bool is_ascii_upper(char32_t p_char) {
	return p_char >= 'A' && p_char <= 'Z';
}

bool is_ascii_lower(char32_t p_char) {
	return p_char >= 'a' && p_char <= 'z';
}

// Four letters: a capital, then three small ones ("Latn").
bool has_script_shape(const String &p_code) {
	return p_code.length() == 4 && is_ascii_upper(p_code[0]) && is_ascii_lower(p_code[1]) && is_ascii_lower(p_code[2]) && is_ascii_lower(p_code[3]);
}

// Two capitals ("US").
bool has_country_shape(const String &p_code) {
	return p_code.length() == 2 && is_ascii_upper(p_code[0]) && is_ascii_upper(p_code[1]);
}

// Sets the variant when p_field, lower-cased, is a variant of the language.
void take_variant(LocaleParts &r_parts, const String &p_field) {
	const String variant = p_field.to_lower();
	const String *language = LocaleData::variant_languages.getptr(variant);
	if (language && *language == r_parts.language) {
		r_parts.variant = variant;
	}
}

Vector<String> keys_of(const HashMap<String, String> &p_map) {
	Vector<String> keys;
	for (const KeyValue<String, String> &E : p_map) {
		keys.push_back(E.key);
	}
	return keys;
}

const locale_tables::NumberSystemRow *number_system_of(const String &p_locale) {
	const int *row = LocaleData::number_system_by_locale.getptr(p_locale);
	return row ? &locale_tables::number_systems[*row] : nullptr;
}

} // namespace locales_local

/* LocaleComparisonCache */

bool LocaleComparisonCache::lookup(const String &p_key, int &r_score) const {
	MutexLock lock(mutex);
	const int *score = scores.getptr(p_key);
	if (!score) {
		return false;
	}
	r_score = *score;
	return true;
}

void LocaleComparisonCache::store(const String &p_key, int p_score) {
	MutexLock lock(mutex);
	scores.insert(p_key, p_score);
}

uint32_t LocaleComparisonCache::size() const {
	MutexLock lock(mutex);
	return scores.size();
}

/* Building the maps */

void LocaleData::build_locale_data() {
	namespace tables = locale_tables;

	language_names.clear();
	for (int i = 0; tables::languages[i][0]; i++) {
		language_names.insert(tables::languages[i][0], String::from_utf8(tables::languages[i][1]));
	}

	default_scripts = Vector<DefaultScript>();
	for (int i = 0; tables::default_scripts[i][0]; i++) {
		DefaultScript record;
		record.language = tables::default_scripts[i][0];
		record.script = tables::default_scripts[i][1];
		record.default_country = tables::default_scripts[i][2];
		for (const String &country : String(tables::default_scripts[i][3]).split(",")) {
			if (!country.is_empty()) {
				record.supported_countries.insert(country);
			}
		}
		default_scripts.push_back(record);
	}

	script_names.clear();
	for (int i = 0; tables::scripts[i][0]; i++) {
		script_names.insert(tables::scripts[i][1], String::from_utf8(tables::scripts[i][0]));
	}

	variant_languages.clear();
	for (int i = 0; tables::variants[i][0]; i++) {
		variant_languages.insert(tables::variants[i][0], tables::variants[i][1]);
	}

	language_renames.clear();
	for (int i = 0; tables::language_renames[i][0]; i++) {
		if (tables::language_renames[i][1][0] != '\0') {
			language_renames.insert(tables::language_renames[i][0], tables::language_renames[i][1]);
		}
	}

	language_scripts.clear();
	for (int i = 0; tables::language_scripts[i][0]; i++) {
		HashSet<String> &set = language_scripts[tables::language_scripts[i][0]];
		for (const String &script : String(tables::language_scripts[i][1]).split(" ")) {
			set.insert(script);
		}
	}

	country_names.clear();
	for (int i = 0; tables::countries[i][0]; i++) {
		country_names.insert(tables::countries[i][0], String::from_utf8(tables::countries[i][1]));
	}

	country_renames.clear();
	for (int i = 0; tables::country_renames[i][0]; i++) {
		if (tables::country_renames[i][1][0] != '\0') {
			country_renames.insert(tables::country_renames[i][0], tables::country_renames[i][1]);
		}
	}

	plural_rules_by_locale.clear();
	for (int i = 0; tables::plural_rules[i][0]; i++) {
		const String rule = tables::plural_rules[i][1];
		for (const String &locale : String(tables::plural_rules[i][0]).split(" ")) {
			plural_rules_by_locale.insert(locale, rule);
		}
	}

	number_system_by_locale.clear();
	for (int i = 0; tables::number_systems[i].locales; i++) {
		for (const String &locale : String(tables::number_systems[i].locales).split(" ")) {
			number_system_by_locale.insert(locale, i);
		}
	}
}

/* Locale codes */

LocaleParts LocaleData::parse_locale(const String &p_locale, bool p_add_defaults) {
	using namespace locales_local;

	LocaleParts parts;

	// "-" is the same separator as "_".
	String code = p_locale;
	if (code.length() > 0) {
		char32_t *text = code.ptrw();
		for (int i = 0; i < code.length(); i++) {
			if (text[i] == '-') {
				text[i] = '_';
			}
		}
	}

	// The code proper, then the extras between the first and second "@".
	const int at = code.find_char('@');
	const String main_part = at < 0 ? code : code.substr(0, at);
	String extras;
	if (at >= 0) {
		const int second_at = code.find_char('@', at + 1);
		extras = code.substr(at + 1, second_at < 0 ? -1 : second_at - at - 1);
	}

	const Vector<String> elements = main_part.split("_");
	parts.language = elements[0];
	if (elements.size() >= 2) {
		if (has_script_shape(elements[1])) {
			parts.script = elements[1];
		} else if (has_country_shape(elements[1])) {
			parts.country = elements[1];
		}
	}
	if (elements.size() >= 3) {
		if (has_country_shape(elements[2])) {
			parts.country = elements[2];
		} else {
			take_variant(parts, elements[2]);
		}
	}
	if (elements.size() >= 4) {
		take_variant(parts, elements[3]);
	}

	// Extras: a script by name, or a variant of the language.
	if (!extras.is_empty()) {
		for (const String &field : extras.split(";")) {
			const String lower = field.to_lower();
			if (lower == "cyrillic") {
				parts.script = "Cyrl";
				break;
			} else if (lower == "latin") {
				parts.script = "Latn";
				break;
			} else if (lower == "devanagari") {
				parts.script = "Deva";
				break;
			}
			take_variant(parts, field);
		}
	}

	// Codes that changed.
	if (const String *renamed = language_renames.getptr(parts.language)) {
		parts.language = *renamed;
	}
	if (const String *renamed = country_renames.getptr(parts.country)) {
		parts.country = *renamed;
	}

	// Only listed scripts are kept.
	if (!script_names.has(parts.script)) {
		parts.script = String();
	}

	if (p_add_defaults) {
		if (parts.script.is_empty()) {
			for (const DefaultScript &record : default_scripts) {
				if (record.language == parts.language && (parts.country.is_empty() || record.supported_countries.has(parts.country))) {
					parts.script = record.script;
					break;
				}
			}
		}
		if (!parts.script.is_empty() && parts.country.is_empty()) {
			for (const DefaultScript &record : default_scripts) {
				if (record.language == parts.language && record.script == parts.script) {
					parts.country = record.default_country;
					break;
				}
			}
		}
	}

	return parts;
}

String LocaleData::standardize_locale(const String &p_locale, bool p_add_defaults) {
	const LocaleParts parts = parse_locale(p_locale, p_add_defaults);
	String result = parts.language;
	if (!parts.script.is_empty()) {
		result += "_" + parts.script;
	}
	if (!parts.country.is_empty()) {
		result += "_" + parts.country;
	}
	if (!parts.variant.is_empty()) {
		result += "_" + parts.variant;
	}
	return result;
}

int LocaleData::compare_locales(const String &p_locale_a, const String &p_locale_b, LocaleComparisonCache &r_cache) {
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const String key = p_locale_a + "|" + p_locale_b;
	int score = 0;
	if (r_cache.lookup(key, score)) {
		return score;
	}

	const LocaleParts a = parse_locale(p_locale_a, true);
	const LocaleParts b = parse_locale(p_locale_b, true);
	if (a.language == b.language && a.script == b.script && a.country == b.country && a.variant == b.variant) {
		score = 10;
	} else if (a.language != b.language) {
		score = 0;
	} else {
		score = 5;
		const String *sides[3][2] = {
			{ &a.script, &b.script },
			{ &a.country, &b.country },
			{ &a.variant, &b.variant },
		};
		for (const auto &side : sides) {
			if (!side[0]->is_empty() && !side[1]->is_empty()) {
				score += (*side[0] == *side[1]) ? 1 : -1;
			}
		}
	}

	r_cache.store(key, score);
	return score;
}

/* Names */

String LocaleData::get_locale_name(const String &p_locale) {
	using namespace locales_local;

	const Vector<String> elements = standardize_locale(p_locale).split("_");
	String script;
	String country;
	if (elements.size() >= 2) {
		if (has_script_shape(elements[1])) {
			script = elements[1];
		}
		if (has_country_shape(elements[1])) {
			country = elements[1];
		}
	}
	if (elements.size() >= 3 && has_country_shape(elements[2])) {
		country = elements[2];
	}

	String name = get_language_name(elements[0]);
	if (!script.is_empty()) {
		name += " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name += ", " + get_country_name(country);
	}
	return name;
}

String LocaleData::get_language_name(const String &p_language) {
	const String *name = language_names.getptr(p_language);
	return name ? *name : p_language;
}

String LocaleData::get_script_name(const String &p_script) {
	const String *name = script_names.getptr(p_script);
	return name ? *name : p_script;
}

String LocaleData::get_country_name(const String &p_country) {
	const String *name = country_names.getptr(p_country);
	return name ? *name : p_country;
}

Vector<String> LocaleData::get_all_languages() {
	return locales_local::keys_of(language_names);
}

Vector<String> LocaleData::get_all_scripts() {
	return locales_local::keys_of(script_names);
}

Vector<String> LocaleData::get_all_countries() {
	return locales_local::keys_of(country_names);
}

/* Plural rules */

String LocaleData::get_plural_rules(const String &p_locale) {
	const String *rule = plural_rules_by_locale.getptr(p_locale);
	if (rule) {
		return *rule;
	}

	const LocaleParts parts = parse_locale(p_locale, false);
	if (!parts.country.is_empty()) {
		rule = plural_rules_by_locale.getptr(parts.language + "_" + parts.country);
		if (rule) {
			return *rule;
		}
	}
	rule = plural_rules_by_locale.getptr(parts.language);
	return rule ? *rule : String();
}

/* Number systems */

String LocaleData::format_number(const String &p_string, const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);

	const locale_tables::NumberSystemRow *system = locales_local::number_system_of(p_locale);
	if (!system) {
		return p_string;
	}

	String result = p_string.replace("e", String(system->exponent_lower));
	result = result.replace("E", String(system->exponent_upper));

	const int length = result.length();
	if (length == 0) {
		return result;
	}
	char32_t *text = result.ptrw();
	for (int i = 0; i < length; i++) {
		if (text[i] >= '0' && text[i] <= '9') {
			text[i] = system->digits[text[i] - '0'];
		} else if (text[i] == '.' || text[i] == ',') {
			text[i] = system->digits[10];
		}
	}
	return result;
}

String LocaleData::parse_number(const String &p_string, const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);

	const locale_tables::NumberSystemRow *system = locales_local::number_system_of(p_locale);
	if (!system) {
		return p_string;
	}

	String result = p_string.replace(String(system->exponent_lower), "e");
	result = result.replace(String(system->exponent_upper), "E");

	const int length = result.length();
	if (length == 0) {
		return result;
	}
	char32_t *text = result.ptrw();
	for (int i = 0; i < length; i++) {
		if (text[i] == system->digits[10]) {
			text[i] = '.';
			continue;
		}
		for (int digit = 0; digit < 10; digit++) {
			if (text[i] == system->digits[digit]) {
				text[i] = char32_t('0' + digit);
				break;
			}
		}
	}
	return result;
}

String LocaleData::get_percent_sign(const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");

	const locale_tables::NumberSystemRow *system = locales_local::number_system_of(p_locale);
	return system ? String(system->percent_sign) : String("%");
}

/* Scripts */

bool LocaleData::locale_supports_script(const String &p_locale, const String &p_script) {
	const LocaleParts parts = parse_locale(p_locale, true);
	if (parts.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = language_scripts.getptr(parts.language);
	return scripts && scripts->has(p_script);
}
