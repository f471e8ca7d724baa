#pragma once

// Locale codes and the locale data behind them.
//
// A locale code is a language, then optionally a four-letter script, a
// two-letter country and a variant, joined by "_" (en, en_US, sr_Latn_RS,
// ca_ES_valencia). Codes may arrive with "-" (en-US) or with "@" extras
// (sr_RS@latin, ca_ES@valencia): parsing takes them apart and `standardize_locale`
// puts them back together in the standard form.
//
// Everything here works on the process-wide maps that `build_locale_data`
// fills once from the static tables of core/string/locale_tables.h. The maps
// exist, empty, from program start: until they are built every lookup finds
// nothing. Building writes them; afterwards they are only read, so lookups may
// run on any thread once the build has finished. The translation server builds
// them when it is created and answers its locale queries with these functions.

#include "core/base/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// A locale code taken apart. Each part may be empty.
struct LocaleParts {
	String language;
	String script;
	String country;
	String variant;
};

// The scores of `LocaleData::compare_locales`, keyed by the two codes joined
// with "|". The translation server owns one; entries are never removed.
// Resource loading on worker threads compares locales while the main thread
// does, so the map is guarded by a lock.
class LocaleComparisonCache {
	mutable BinaryMutex mutex;
	HashMap<String, int> scores;

public:
	// True, with the score in r_score, when p_key has one.
	bool lookup(const String &p_key, int &r_score) const;
	void store(const String &p_key, int p_score);
	uint32_t size() const;
};

class LocaleData {
public:
	// One row of the default scripts: the script a language is written in
	// within the listed countries, and the country to assume for it.
	struct DefaultScript {
		String language;
		String script;
		String default_country; // May be empty.
		HashSet<String> supported_countries;
	};

	// The process-wide maps, iterated in table order.
	static HashMap<String, String> language_names; // Code to English name.
	static Vector<DefaultScript> default_scripts;
	static HashMap<String, String> script_names; // Code to English name.
	static HashMap<String, String> variant_languages; // Variant to language.
	static HashMap<String, String> language_renames; // Old code to new.
	static HashMap<String, HashSet<String>> language_scripts; // Language to script codes.
	static HashMap<String, String> country_names; // Code to English name.
	static HashMap<String, String> country_renames; // Old code to new.
	static HashMap<String, String> plural_rules_by_locale; // Locale code to rule text.
	static HashMap<String, int> number_system_by_locale; // Locale code to number-system row.

	// Empties the maps and fills them again from the static tables.
	static void build_locale_data();

	// Takes a code apart. Letter tests are ASCII and case-sensitive; codes are
	// not re-cased. With p_add_defaults, a missing script (and then a missing
	// country) is filled in from the default scripts.
	static LocaleParts parse_locale(const String &p_locale, bool p_add_defaults);
	// The parts joined with "_", empty parts left out.
	static String standardize_locale(const String &p_locale, bool p_add_defaults = false);

	// How well locale p_locale_b serves when p_locale_a is wanted: 10 for the
	// same locale, 0 for another language, otherwise 5 plus one for each of
	// script, country and variant that both give and agree on, minus one for
	// each that both give and differ on. Scores are kept in r_cache.
	static int compare_locales(const String &p_locale_a, const String &p_locale_b, LocaleComparisonCache &r_cache);

	// "Language (Script), Country", with the parts the code has.
	static String get_locale_name(const String &p_locale);
	// The English name, or the code itself when it is not listed.
	static String get_language_name(const String &p_language);
	static String get_script_name(const String &p_script);
	static String get_country_name(const String &p_country);
	// Every listed code, in table order.
	static Vector<String> get_all_languages();
	static Vector<String> get_all_scripts();
	static Vector<String> get_all_countries();

	// The plural rule text of the locale (as passed, then its language and
	// country, then its language), or "" when there is none.
	static String get_plural_rules(const String &p_locale);

	// The number text in the locale's own digits, decimal separator and
	// exponent sign, for the locales listed with a number system (the code
	// is looked up as passed, not standardised). Other locales get the text
	// unchanged; an empty locale is reported.
	static String format_number(const String &p_string, const String &p_locale);
	// The reverse of `format_number`: the text in ASCII digits, "." and "e".
	static String parse_number(const String &p_string, const String &p_locale);
	// The percent sign of the locale's number system, "%" for other locales.
	static String get_percent_sign(const String &p_locale);

	// Whether the locale's language is written in p_script: the script of
	// the locale (defaults added), or one of the language's listed scripts.
	static bool locale_supports_script(const String &p_locale, const String &p_script);
};
