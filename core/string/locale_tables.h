#pragma once

// The static locale tables: constant rows of UTF-8 C strings, each table
// closed by a row whose first string is null. The locale data
// (core/string/locales.h) builds its maps from them once per process.
//
// The four large tables (languages, scripts, countries, language scripts) are
// generated into core/string/locale_names.gen.cpp by
// tools/locales/make_locale_tables.py; the small ones are in
// core/string/locale_tables.cpp.

#include "core/typedefs.h"

namespace locale_tables {

// Language code, English name. "nan" stands twice.
extern const char *const languages[][2];
// English name, script code (the name comes first).
extern const char *const scripts[][2];
// Country code, English name.
extern const char *const countries[][2];
// Language code, its script codes separated by single spaces. "nan" stands
// twice.
extern const char *const language_scripts[][2];

// Language, script, default country (may be empty), supported countries
// separated by ",".
extern const char *const default_scripts[][4];
// Variant, the language it belongs to.
extern const char *const variants[][2];
// Old code, new code.
extern const char *const language_renames[][2];
extern const char *const country_renames[][2];
// Locale codes separated by spaces, the plural rule text.
extern const char *const plural_rules[][2];

// A number system: the locales that use it (codes separated by spaces), then
// 32-bit code-point texts. The first string of the closing row is null.
struct NumberSystemRow {
	const char *locales;
	// The digits 0 to 9, then the decimal separator.
	const char32_t *digits;
	const char32_t *percent_sign;
	const char32_t *exponent_lower;
	const char32_t *exponent_upper;
};
extern const NumberSystemRow number_systems[];

} // namespace locale_tables
