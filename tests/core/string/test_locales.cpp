#include "core/string/locales.h"

#include "core/string/locale_tables.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_locales {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

std::vector<std::string> to_std(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(s.utf8().get_data());
	}
	return out;
}

String utf8(const char *p_text) {
	return String::from_utf8(p_text);
}

class Locales : public ::testing::Test {
protected:
	static void SetUpTestSuite() { LocaleData::build_locale_data(); }
};

struct CodeCase {
	const char *locale;
	const char *expected;
};

/* Parsing and standard form */

TEST_F(Locales, StandardizeWithoutDefaults) {
	const CodeCase cases[] = {
		{ "en-US", "en_US" },
		{ "no", "nb" },
		{ "in", "id" },
		{ "iw_IL", "he_IL" },
		{ "C", "en" },
		{ "en_UK", "en_GB" },
		{ "sq_KV", "sq_XK" },
		{ "sr_RS@latin", "sr_Latn_RS" },
		{ "uz_UZ@cyrillic", "uz_Cyrl_UZ" },
		{ "hi_IN@devanagari", "hi_Deva_IN" },
		{ "sr_RS@LATIN", "sr_Latn_RS" },
		{ "ca_ES@valencia", "ca_ES_valencia" },
		{ "ca_ES_VALENCIA", "ca_ES_valencia" },
		{ "es_ES_tradnl", "es_ES_tradnl" },
		{ "ca_Latn_ES_valencia", "ca_Latn_ES_valencia" },
		// A variant of another language is dropped.
		{ "de_DE@valencia", "de_DE" },
		{ "de_DE_valencia", "de_DE" },
		// Unlisted scripts are dropped.
		{ "en_Xyzw_US", "en_US" },
		{ "ja_Jpan_JP", "ja_JP" },
		// Case is not normalised: "us" is neither a script nor a country.
		{ "EN_us", "EN" },
		{ "en_us", "en" },
		// The script name in the extras wins and ends the scan.
		{ "ca_ES@latin;valencia", "ca_Latn_ES" },
		{ "ca_ES@valencia;latin", "ca_Latn_ES_valencia" },
		{ "ca_ES@;valencia", "ca_ES_valencia" },
		// Only the extras before the second "@" count.
		{ "sr_RS@x@latin", "sr_RS" },
		{ "en_Latn_US", "en_Latn_US" },
		{ "", "" },
		{ "_US", "_US" },
	};
	for (const CodeCase &c : cases) {
		EXPECT_EQ(LocaleData::standardize_locale(c.locale), String(c.expected)) << c.locale;
	}
}

TEST_F(Locales, StandardizeWithDefaults) {
	const CodeCase cases[] = {
		{ "zh", "zh_Hans_CN" },
		{ "zh_TW", "zh_Hant_TW" },
		{ "zh_SG", "zh_Hans_SG" },
		{ "zh_HK", "zh_Hant_HK" },
		{ "zh_Hant", "zh_Hant_TW" },
		{ "zh-Hant-HK", "zh_Hant_HK" },
		// No record of zh supports US: the script stays unknown.
		{ "zh_US", "zh_US" },
		{ "sr", "sr_Cyrl" },
		{ "sr_ME", "sr_Latn_ME" },
		{ "sr_RS@latin", "sr_Latn_RS" },
		{ "az_IR", "az_Arab_IR" },
		{ "az", "az_Latn" },
		{ "pa", "pa_Arab_PK" },
		{ "pa_IN", "pa_Guru_IN" },
		{ "pa_Guru", "pa_Guru_IN" },
		{ "uz_AF", "uz_Arab_AF" },
		{ "yue", "yue_Hans_CN" },
		{ "ff_SN", "ff_Latn_SN" },
		{ "en", "en" },
		{ "en_US", "en_US" },
	};
	for (const CodeCase &c : cases) {
		EXPECT_EQ(LocaleData::standardize_locale(c.locale, true), String(c.expected)) << c.locale;
	}
}

TEST_F(Locales, ParseGivesTheParts) {
	const LocaleParts parts = LocaleData::parse_locale("ca-Latn-ES@valencia", false);
	EXPECT_EQ(parts.language, String("ca"));
	EXPECT_EQ(parts.script, String("Latn"));
	EXPECT_EQ(parts.country, String("ES"));
	EXPECT_EQ(parts.variant, String("valencia"));

	const LocaleParts bare = LocaleData::parse_locale("fr", true);
	EXPECT_EQ(bare.language, String("fr"));
	EXPECT_TRUE(bare.script.is_empty());
	EXPECT_TRUE(bare.country.is_empty());
	EXPECT_TRUE(bare.variant.is_empty());
}

TEST_F(Locales, BuildingAgainGivesTheSameMaps) {
	LocaleData::build_locale_data();
	EXPECT_EQ(LocaleData::language_names.size(), 616u);
	EXPECT_EQ(LocaleData::default_scripts.size(), 18);
	EXPECT_EQ(LocaleData::script_names.size(), 191u);
	EXPECT_EQ(LocaleData::variant_languages.size(), 4u);
	EXPECT_EQ(LocaleData::language_renames.size(), 4u);
	EXPECT_EQ(LocaleData::language_scripts.size(), 614u);
	EXPECT_EQ(LocaleData::country_names.size(), 261u);
	EXPECT_EQ(LocaleData::country_renames.size(), 4u);
	EXPECT_EQ(LocaleData::number_system_by_locale.get("ff_Adlm_SN"), 8);
	EXPECT_EQ(LocaleData::number_system_by_locale.get("ar"), 0);
	EXPECT_EQ(LocaleData::standardize_locale("zh", true), String("zh_Hans_CN"));
}

/* Comparison */

TEST_F(Locales, CompareLocales) {
	const struct {
		const char *a;
		const char *b;
		int score;
	} cases[] = {
		{ "en", "en", 10 },
		{ "en_US", "en-US", 10 },
		{ "en", "fr", 0 },
		{ "en_US", "en_GB", 4 },
		{ "en_US", "en", 5 },
		{ "en", "en_US", 5 },
		{ "zh_TW", "zh_Hant", 10 },
		{ "zh_TW", "zh_CN", 3 },
		{ "zh", "zh_CN", 10 },
		{ "sr_Latn", "sr_Cyrl_RS", 4 },
		{ "sr_RS", "sr_RS@latin", 5 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_ES_valencia", "ca_FR_valencia", 5 },
		{ "ca_ES_valencia", "ca_ES@valencia", 10 },
		{ "no", "nb_NO", 5 },
		{ "en", "", 0 },
	};
	LocaleComparisonCache cache;
	for (const auto &c : cases) {
		EXPECT_EQ(LocaleData::compare_locales(c.a, c.b, cache), c.score) << c.a << " / " << c.b;
	}
	// Asking again answers the same from the cache.
	const uint32_t cached = cache.size();
	for (const auto &c : cases) {
		EXPECT_EQ(LocaleData::compare_locales(c.a, c.b, cache), c.score) << c.a << " / " << c.b;
	}
	EXPECT_EQ(cache.size(), cached);
}

TEST_F(Locales, CompareLocalesCachesByPair) {
	LocaleComparisonCache cache;
	// Identical codes are answered without the cache.
	EXPECT_EQ(LocaleData::compare_locales("en_US", "en_US", cache), 10);
	EXPECT_EQ(cache.size(), 0u);

	EXPECT_EQ(LocaleData::compare_locales("en_US", "en_GB", cache), 4);
	int score = -1;
	ASSERT_TRUE(cache.lookup("en_US|en_GB", score));
	EXPECT_EQ(score, 4);
	EXPECT_FALSE(cache.lookup("en_GB|en_US", score));

	// A stored score is what later comparisons of the pair answer.
	cache.store("en|fr", 7);
	EXPECT_EQ(LocaleData::compare_locales("en", "fr", cache), 7);
}

/* Tables and names */

TEST_F(Locales, AllLanguages) {
	const std::vector<std::string> languages = to_std(LocaleData::get_all_languages());
	ASSERT_EQ(languages.size(), 616u);
	EXPECT_EQ(std::vector<std::string>(languages.begin(), languages.begin() + 4), (std::vector<std::string> { "aa", "ab", "ace", "ach" }));
	EXPECT_EQ(std::vector<std::string>(languages.end() - 3, languages.end()), (std::vector<std::string> { "zu", "zun", "zza" }));
	// nan keeps its first place, before naq; table order is kept (ayc before ay).
	const auto at = [&](const char *p_code) { return std::find(languages.begin(), languages.end(), p_code) - languages.begin(); };
	EXPECT_LT(at("nan"), at("naq"));
	EXPECT_EQ(at("nan") + 2, at("naq"));
	EXPECT_LT(at("ayc"), at("ay"));
	EXPECT_LT(at("gd"), at("gez"));
	EXPECT_EQ(at("gd"), at("gbz") + 1);
	// 617 table rows, one code twice.
	int rows = 0;
	while (locale_tables::languages[rows][0]) {
		rows++;
	}
	EXPECT_EQ(rows, 617);
}

TEST_F(Locales, AllScripts) {
	const std::vector<std::string> scripts = to_std(LocaleData::get_all_scripts());
	ASSERT_EQ(scripts.size(), 191u);
	EXPECT_EQ(std::vector<std::string>(scripts.begin(), scripts.begin() + 3), (std::vector<std::string> { "Adlm", "Afak", "Aghb" }));
	EXPECT_EQ(scripts.back(), "Zanb");
	for (const std::string &s : scripts) {
		EXPECT_EQ(s.size(), 4u) << s;
	}
	EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Jpan"), 0);
	EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Kore"), 0);
}

TEST_F(Locales, AllCountries) {
	const std::vector<std::string> countries = to_std(LocaleData::get_all_countries());
	ASSERT_EQ(countries.size(), 261u);
	EXPECT_EQ(std::vector<std::string>(countries.begin(), countries.begin() + 3), (std::vector<std::string> { "AC", "AD", "AE" }));
	EXPECT_EQ(countries.back(), "ZW");
	// Sorted by code, except that CQ follows CR.
	const size_t co = std::find(countries.begin(), countries.end(), "CO") - countries.begin();
	ASSERT_LT(co + 4, countries.size());
	EXPECT_EQ(std::vector<std::string>(countries.begin() + co, countries.begin() + co + 5), (std::vector<std::string> { "CO", "CP", "CR", "CQ", "CU" }));
	for (size_t i = 1; i < countries.size(); i++) {
		if (countries[i] == "CQ" || countries[i - 1] == "CQ") {
			continue;
		}
		EXPECT_LT(countries[i - 1], countries[i]);
	}
}

TEST_F(Locales, FixedNames) {
	const CodeCase languages[] = {
		{ "aa", "Afar" },
		{ "ab", "Abkhazian" },
		{ "ace", "Achinese" },
		{ "zh", "Chinese" },
		{ "en", "English" },
		{ "ja", "Japanese" },
		{ "he", "Hebrew" },
		{ "id", "Indonesian" },
		{ "nb", "Norwegian Bokm\xc3\xa5l" },
		{ "nan", "Min Nan Chinese" },
		{ "ase", "American Sign Language" },
		{ "tok", "Toki Pona" },
		{ "tlh", "Klingon" },
		{ "pr", "Pirate" },
		{ "yuw", "Papua New Guinea" },
		{ "sog", "Sogdien" },
		{ "zbl", "Blissymbols" },
		{ "gwi", "Gwich\xca\xbcin" },
		{ "mgo", "Meta\xca\xbc" },
		{ "mi", "M\xc4\x81ori" },
		{ "miq", "M\xc3\xadskito" },
		{ "pro", "Old Proven\xc3\xa7"
				 "al" },
		{ "vo", "Volap\xc3\xbck" },
		{ "vro", "V\xc3\xb5ro" },
		{ "zu", "Zulu" },
		{ "zun", "Zuni" },
		{ "zza", "Zaza" },
	};
	for (const CodeCase &c : languages) {
		EXPECT_EQ(LocaleData::get_language_name(c.locale), utf8(c.expected)) << c.locale;
	}
	const CodeCase scripts[] = {
		{ "Adlm", "Adlam" },
		{ "Afak", "Afaka" },
		{ "Aghb", "Caucasian Albanian" },
		{ "Arab", "Arabic" },
		{ "Cyrl", "Cyrillic" },
		{ "Deva", "Devanagari" },
		{ "Hani", "Han" },
		{ "Hans", "Simplified Han" },
		{ "Hant", "Traditional Han" },
		{ "Hira", "Hiragana" },
		{ "Kana", "Katakana" },
		{ "Latn", "Latin" },
		{ "Nshu", "N\xc3\xbcshu" },
		{ "Yiii", "Yi" },
		{ "Zanb", "Zanabazar Square" },
	};
	for (const CodeCase &c : scripts) {
		EXPECT_EQ(LocaleData::get_script_name(c.locale), utf8(c.expected)) << c.locale;
	}
	const CodeCase countries[] = {
		{ "AC", "Ascension Island" },
		{ "AN", "Netherlands Antilles" },
		{ "AX", "\xc3\x85land Islands" },
		{ "BL", "St. Barth\xc3\xa9lemy" },
		{ "CC", "Cocos (Keeling) Islands" },
		{ "CI", "C\xc3\xb4te d'Ivoire" },
		{ "CN", "China" },
		{ "CP", "Clipperton Island" },
		{ "CQ", "Island of Sark" },
		{ "CW", "Cura\xc3\xa7"
				"ao" },
		{ "DE", "Germany" },
		{ "DG", "Diego Garcia" },
		{ "EA", "Ceuta and Melilla" },
		{ "EU", "European Union" },
		{ "EZ", "Eurozone" },
		{ "FR", "France" },
		{ "FX", "France, Metropolitan" },
		{ "GB", "United Kingdom" },
		{ "IC", "Canary Islands" },
		{ "JP", "Japan" },
		{ "RE", "R\xc3\xa9union" },
		{ "SH", "St. Helena, Ascension and Tristan da Cunha" },
		{ "TA", "Tristan da Cunha" },
		{ "TW", "Taiwan" },
		{ "US", "United States of America" },
		{ "XK", "Kosovo" },
		{ "ZA", "South Africa" },
		{ "ZM", "Zambia" },
		{ "ZW", "Zimbabwe" },
	};
	for (const CodeCase &c : countries) {
		EXPECT_EQ(LocaleData::get_country_name(c.locale), utf8(c.expected)) << c.locale;
	}
}

TEST_F(Locales, NamesAreDecodedFromUtf8) {
	EXPECT_EQ(code_points(LocaleData::get_language_name("nb")), U"Norwegian Bokm\u00e5l");
	EXPECT_EQ(code_points(LocaleData::get_country_name("CI")), U"C\u00f4te d'Ivoire");
	EXPECT_EQ(code_points(LocaleData::get_language_name("gwi")), U"Gwich\u02bcin");
	// Every name is non-empty, valid text.
	for (const KeyValue<String, String> &E : LocaleData::language_names) {
		EXPECT_FALSE(E.value.is_empty()) << E.key.utf8().get_data();
		EXPECT_EQ(std::u32string(E.value.get_data()).find(U'\ufffd'), std::u32string::npos) << E.key.utf8().get_data();
	}
	for (const KeyValue<String, String> &E : LocaleData::country_names) {
		EXPECT_FALSE(E.value.is_empty()) << E.key.utf8().get_data();
	}
	for (const KeyValue<String, String> &E : LocaleData::script_names) {
		EXPECT_FALSE(E.value.is_empty()) << E.key.utf8().get_data();
	}
}

TEST_F(Locales, UnlistedCodesNameThemselves) {
	EXPECT_EQ(LocaleData::get_language_name("xx"), String("xx"));
	EXPECT_EQ(LocaleData::get_script_name("Xyzw"), String("Xyzw"));
	EXPECT_EQ(LocaleData::get_country_name("QQ"), String("QQ"));
	EXPECT_EQ(LocaleData::get_language_name(""), String(""));
}

TEST_F(Locales, LocaleName) {
	const CodeCase cases[] = {
		{ "zh_Hans_CN", "Chinese (Simplified Han), China" },
		{ "en_US", "English, United States of America" },
		{ "en-UK", "English, United Kingdom" },
		{ "sr_RS@latin", "Serbian (Latin), Serbia" },
		{ "ja", "Japanese" },
		{ "zh_Hant", "Chinese (Traditional Han)" },
		{ "ca_ES@valencia", "Catalan, Spain" },
		{ "xx_QQ", "xx, QQ" },
		{ "no", "Norwegian Bokm\xc3\xa5l" },
	};
	for (const CodeCase &c : cases) {
		EXPECT_EQ(LocaleData::get_locale_name(c.locale), utf8(c.expected)) << c.locale;
	}
}

/* Plural rules */

TEST_F(Locales, PluralRules) {
	const char *one_form = "nplurals=1; plural=0;";
	const char *not_one = "nplurals=2; plural=(n != 1);";
	const char *above_one = "nplurals=2; plural=(n > 1);";
	const char *slavic = "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
	const char *dual = "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);";
	const char *gaelic = "nplurals=4; plural=(n==1 || n==11 ? 0 : n==2 || n==12 ? 1 : (n>=3 && n<=10) || (n>=13 && n<=19) ? 2 : 3);";
	const CodeCase cases[] = {
		{ "pt_BR", above_one },
		{ "pt-BR", above_one },
		{ "pt_PT", not_one },
		{ "pt", not_one },
		{ "fr_CA", above_one },
		{ "ja", one_form },
		{ "root", one_form },
		{ "sr_Latn_RS", slavic },
		{ "gd", gaelic },
		{ "gd_GB", gaelic },
		// The code as passed comes first: iw has its own rule, while iw_IL is
		// parsed (iw becomes he).
		{ "iw", dual },
		{ "iw_IL", not_one },
		{ "xx", "" },
		{ "", "" },
	};
	for (const CodeCase &c : cases) {
		EXPECT_EQ(LocaleData::get_plural_rules(c.locale), String(c.expected)) << c.locale;
	}
}

/* Number systems */

TEST_F(Locales, FormatAndParseArabicDigits) {
	const String formatted = LocaleData::format_number("3.14e5", "ar");
	EXPECT_EQ(code_points(formatted), U"\u0663\u066b\u0661\u0664\u0627\u0633\u0665");
	EXPECT_EQ(LocaleData::parse_number(formatted, "ar"), String("3.14e5"));
	// Both exponent signs share one text in Arabic, so they come back as "e".
	EXPECT_EQ(code_points(LocaleData::format_number("1E-3", "ar")), U"\u0661\u0627\u0633-\u0663");
	EXPECT_EQ(LocaleData::parse_number(LocaleData::format_number("1E-3", "ar"), "ar"), String("1e-3"));
	// A grouping comma becomes a second decimal separator.
	EXPECT_EQ(code_points(LocaleData::format_number("1,234.5", "ar")), U"\u0661\u066b\u0662\u0663\u0664\u066b\u0665");
}

TEST_F(Locales, FormatNumberNeedsAListedLocale) {
	EXPECT_EQ(code_points(LocaleData::format_number("12", "ar_EG")), U"\u0661\u0662");
	// Codes are looked up as passed, not standardised.
	EXPECT_EQ(LocaleData::format_number("12", "ar-EG"), String("12"));
	EXPECT_EQ(LocaleData::format_number("1.5e3", "en"), String("1.5e3"));
	EXPECT_EQ(LocaleData::parse_number("1.5e3", "en"), String("1.5e3"));
}

TEST_F(Locales, OtherNumberSystems) {
	// Bengali digits keep "." and the Latin exponent signs.
	EXPECT_EQ(code_points(LocaleData::format_number("1.5E3", "bn")), U"\u09e7.\u09ebE\u09e9");
	EXPECT_EQ(LocaleData::parse_number(LocaleData::format_number("1.5E3", "bn"), "bn"), String("1.5E3"));
	// Persian digits with the Arabic separator and exponent.
	EXPECT_EQ(code_points(LocaleData::format_number("0.9", "fa")), U"\u06f0\u066b\u06f9");
	// Digits and the exponent sign beyond the 16-bit range.
	EXPECT_EQ(code_points(LocaleData::format_number("2.0", "ccp")), U"\U00011138.\U00011136");
	const String adlam = LocaleData::format_number("7e1", "ff");
	EXPECT_EQ(code_points(adlam), U"\U0001e957\U0001e909\U0001e951");
	EXPECT_EQ(LocaleData::parse_number(adlam, "ff"), String("7e1"));
	// Every system turns all ten digits into its own and back.
	for (const KeyValue<String, int> &E : LocaleData::number_system_by_locale) {
		const String formatted = LocaleData::format_number("0123456789", E.key);
		for (int i = 0; i < formatted.length(); i++) {
			EXPECT_EQ(formatted[i], locale_tables::number_systems[E.value].digits[i]) << E.key.utf8().get_data();
		}
		EXPECT_EQ(LocaleData::parse_number(formatted, E.key), String("0123456789")) << E.key.utf8().get_data();
	}
}

TEST_F(Locales, NumberOperationsReportAnEmptyLocale) {
	ErrorCapture capture;
	EXPECT_EQ(LocaleData::format_number("1.5", ""), String("1.5"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_locale.is_empty()\" is true. Returning: p_string");
	EXPECT_EQ(LocaleData::parse_number("1.5", ""), String("1.5"));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_locale.is_empty()\" is true. Returning: p_string");
	EXPECT_EQ(LocaleData::get_percent_sign(""), String("%"));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_locale.is_empty()\" is true. Returning: \"%\"");
}

TEST_F(Locales, PercentSign) {
	EXPECT_EQ(code_points(LocaleData::get_percent_sign("fa")), U"\u066a");
	EXPECT_EQ(code_points(LocaleData::get_percent_sign("ar_SA")), U"\u066a");
	EXPECT_EQ(LocaleData::get_percent_sign("en"), String("%"));
	EXPECT_EQ(LocaleData::get_percent_sign("bn"), String("%"));
}

/* Scripts of a locale */

TEST_F(Locales, LocaleSupportsScript) {
	const struct {
		const char *locale;
		const char *script;
		bool supported;
	} cases[] = {
		{ "ja", "Hira", true },
		{ "ja", "Kana", true },
		// Jpan is no known script code, but the language's list has it.
		{ "ja", "Jpan", true },
		{ "en", "Latn", true },
		{ "en", "Cyrl", false },
		{ "nan", "Latn", true },
		{ "nan", "Hant", true },
		{ "sr", "Latn", true },
		{ "sr_RS@latin", "Latn", true },
		// The default script of the locale counts.
		{ "uz_AF", "Arab", true },
		{ "zh_TW", "Hant", true },
		{ "ase", "Latn", false },
		{ "xx", "Latn", false },
		{ "no", "Latn", true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(LocaleData::locale_supports_script(c.locale, c.script), c.supported) << c.locale << " " << c.script;
	}
}

} // namespace test_locales
