#include "core/string/char_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace test_char_utils {

constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

// Values beyond the code space, including ones that are negative as signed
// 32-bit integers (the case tables compare signed).
const char32_t beyond_code_space[] = { 0x110000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF };

std::string hex(char32_t p_char) {
	char buffer[16];
	snprintf(buffer, sizeof(buffer), "U+%04X", static_cast<unsigned>(p_char));
	return buffer;
}

struct CaseCase {
	char32_t c;
	char32_t upper;
	char32_t lower;
};

TEST(CharUtils, CaseMappingOfRepresentativeCodePoints) {
	const CaseCase cases[] = {
		// ASCII.
		{ 'a', 'A', 'a' },
		{ 'z', 'Z', 'z' },
		{ 'A', 'A', 'a' },
		{ 'Z', 'Z', 'z' },
		{ '@', '@', '@' },
		{ '[', '[', '[' },
		{ '`', '`', '`' },
		{ '{', '{', '{' },
		{ '0', '0', '0' },
		{ '_', '_', '_' },
		{ 0x00, 0x00, 0x00 },
		{ 0x7F, 0x7F, 0x7F },
		// Latin-1 and Latin Extended.
		{ 0x00E9, 0x00C9, 0x00E9 },
		{ 0x00C9, 0x00C9, 0x00E9 },
		{ 0x00DF, 0x00DF, 0x00DF }, // sharp s has no one-to-one upper case
		{ 0x1E9E, 0x1E9E, 0x00DF }, // capital sharp s
		{ 0x00FF, 0x0178, 0x00FF },
		{ 0x0178, 0x0178, 0x00FF },
		{ 0x00B5, 0x039C, 0x00B5 }, // micro sign
		{ 0x00D7, 0x00D7, 0x00D7 }, // multiplication sign
		{ 0x00F7, 0x00F7, 0x00F7 },
		{ 0x00AA, 0x00AA, 0x00AA },
		{ 0x0130, 0x0130, 'i' }, // capital I with dot above
		{ 0x0131, 'I', 0x0131 }, // dotless i
		{ 0x017F, 'S', 0x017F }, // long s
		{ 0x01C4, 0x01C4, 0x01C6 },
		{ 0x01C5, 0x01C4, 0x01C6 }, // title-case digraph
		{ 0x01C6, 0x01C4, 0x01C6 },
		// Greek.
		{ 0x03B1, 0x0391, 0x03B1 },
		{ 0x0391, 0x0391, 0x03B1 },
		{ 0x03C2, 0x03A3, 0x03C2 }, // final sigma
		{ 0x03C3, 0x03A3, 0x03C3 },
		{ 0x03A3, 0x03A3, 0x03C3 },
		{ 0x0345, 0x0399, 0x0345 }, // combining ypogegrammeni
		{ 0x1F80, 0x1F88, 0x1F80 },
		{ 0x1F88, 0x1F88, 0x1F80 },
		// Cyrillic.
		{ 0x0430, 0x0410, 0x0430 },
		{ 0x0410, 0x0410, 0x0430 },
		{ 0x0451, 0x0401, 0x0451 },
		{ 0x0401, 0x0401, 0x0451 },
		{ 0x1C80, 0x0412, 0x1C80 }, // small rounded ve
		// Georgian: Mkhedruli letters upper-case to Mtavruli.
		{ 0x10D0, 0x1C90, 0x10D0 },
		{ 0x1C90, 0x1C90, 0x10D0 },
		{ 0x10A0, 0x10A0, 0x2D00 },
		{ 0x2D00, 0x10A0, 0x2D00 },
		// Deseret, above U+FFFF.
		{ 0x10400, 0x10400, 0x10428 },
		{ 0x10428, 0x10400, 0x10428 },
		// Adlam: the last keys of both tables.
		{ 0x1E921, 0x1E921, 0x1E943 },
		{ 0x1E943, 0x1E921, 0x1E943 },
		// Caseless scripts and symbols.
		{ 0x4E00, 0x4E00, 0x4E00 },
		{ 0x3042, 0x3042, 0x3042 },
		{ 0x20000, 0x20000, 0x20000 },
		{ 0x2160, 0x2160, 0x2170 }, // Roman numeral one
		{ 0x24B6, 0x24B6, 0x24D0 }, // circled capital A
		{ 0xFEFF, 0xFEFF, 0xFEFF },
		{ 0xFFFF, 0xFFFF, 0xFFFF },
		{ 0xE000, 0xE000, 0xE000 },
		// Surrogates.
		{ 0xD800, 0xD800, 0xD800 },
		{ 0xDBFF, 0xDBFF, 0xDBFF },
		{ 0xDC00, 0xDC00, 0xDC00 },
		{ 0xDFFF, 0xDFFF, 0xDFFF },
		// Added in Unicode 16.0.
		{ 0x0264, 0xA7CB, 0x0264 }, // ram's horn
		{ 0xA7CB, 0xA7CB, 0x0264 },
		{ 0x019B, 0xA7DC, 0x019B }, // lambda with stroke
		{ 0xA7DC, 0xA7DC, 0x019B },
		{ 0x1C89, 0x1C89, 0x1C8A }, // Cyrillic tje
		{ 0x1C8A, 0x1C89, 0x1C8A },
		{ 0x10D50, 0x10D50, 0x10D70 }, // Garay
		{ 0x10D70, 0x10D50, 0x10D70 },
		// Added in Unicode 17.0.
		{ 0x16EA0, 0x16EA0, 0x16EBB }, // Beria Erfe
		{ 0x16EBB, 0x16EA0, 0x16EBB },
	};
	for (const CaseCase &c : cases) {
		SCOPED_TRACE(hex(c.c));
		EXPECT_EQ(upper_case_of(c.c), c.upper);
		EXPECT_EQ(lower_case_of(c.c), c.lower);
	}
	for (char32_t c : beyond_code_space) {
		SCOPED_TRACE(hex(c));
		EXPECT_EQ(upper_case_of(c), c);
		EXPECT_EQ(lower_case_of(c), c);
	}
}

struct ClassCase {
	char32_t c;
	bool upper;
	bool lower;
	bool start;
	bool cont;
};

TEST(CharUtils, LetterAndIdentifierClassesOfRepresentativeCodePoints) {
	const ClassCase cases[] = {
		// ASCII.
		{ 'A', true, false, true, true },
		{ 'Z', true, false, true, true },
		{ 'a', false, true, true, true },
		{ 'z', false, true, true, true },
		{ '0', false, false, false, true },
		{ '9', false, false, false, true },
		{ '_', false, false, true, true },
		{ '$', false, false, false, false },
		{ ' ', false, false, false, false },
		{ '@', false, false, false, false },
		{ '[', false, false, false, false },
		{ '`', false, false, false, false },
		{ '{', false, false, false, false },
		{ 0x00, false, false, false, false },
		{ 0x7F, false, false, false, false },
		// Latin-1.
		{ 0x00AA, false, true, true, true }, // feminine ordinal: Other_Lowercase
		{ 0x00B5, false, true, true, true },
		{ 0x00B7, false, false, false, true }, // middle dot continues only
		{ 0x00C0, true, false, true, true },
		{ 0x00D7, false, false, false, false },
		{ 0x00DF, false, true, true, true },
		{ 0x00F7, false, false, false, false },
		{ 0x01C5, false, false, true, true }, // title case is neither
		{ 0x0295, false, false, true, true }, // no longer lower-case in 17.0
		// Greek, Cyrillic, Georgian.
		{ 0x0391, true, false, true, true },
		{ 0x03C2, false, true, true, true },
		{ 0x0345, false, true, false, true }, // combining mark, Other_Lowercase
		{ 0x0410, true, false, true, true },
		{ 0x0430, false, true, true, true },
		{ 0x10D0, false, true, true, true },
		{ 0x1C90, true, false, true, true },
		{ 0x10FC, false, true, true, true }, // modifier letter, Other_Lowercase
		// Other_Uppercase and Other_Lowercase symbols.
		{ 0x2160, true, false, true, true }, // Roman numeral one
		{ 0x2170, false, true, true, true },
		{ 0x24B6, true, false, false, false }, // circled capital A
		{ 0x24D0, false, true, false, false },
		// Digits and joiners.
		{ 0x0660, false, false, false, true }, // Arabic-Indic zero
		{ 0x200C, false, false, false, true }, // zero width non-joiner
		{ 0x200D, false, false, false, true },
		// CJK.
		{ 0x3400, false, false, true, true },
		{ 0x4E00, false, false, true, true },
		{ 0x3042, false, false, true, true },
		{ 0x20000, false, false, true, true },
		{ 0x323B0, false, false, true, true }, // Extension J, Unicode 17.0
		{ 0x33479, false, false, true, true },
		{ 0x3347A, false, false, false, false },
		// Deseret and Adlam.
		{ 0x10400, true, false, true, true },
		{ 0x10428, false, true, true, true },
		{ 0x1E900, true, false, true, true },
		{ 0x1E943, false, true, true, true },
		// Unicode 16.0 and 17.0 letters.
		{ 0xA7CB, true, false, true, true },
		{ 0x1C8A, false, true, true, true },
		{ 0x10D50, true, false, true, true },
		{ 0x10D70, false, true, true, true },
		{ 0x16EA0, true, false, true, true },
		{ 0x16EBB, false, true, true, true },
		// Neither letters nor identifier characters.
		{ 0x2028, false, false, false, false },
		{ 0xFEFF, false, false, false, false },
		{ 0xE000, false, false, false, false },
		{ 0xFFFD, false, false, false, false },
		{ 0xFFFF, false, false, false, false },
		{ 0x10FFFF, false, false, false, false },
		{ 0xD800, false, false, false, false },
		{ 0xDBFF, false, false, false, false },
		{ 0xDC00, false, false, false, false },
		{ 0xDFFF, false, false, false, false },
	};
	for (const ClassCase &c : cases) {
		SCOPED_TRACE(hex(c.c));
		EXPECT_EQ(is_upper_case_letter(c.c), c.upper);
		EXPECT_EQ(is_lower_case_letter(c.c), c.lower);
		EXPECT_EQ(is_identifier_start(c.c), c.start);
		EXPECT_EQ(is_identifier_continue(c.c), c.cont);
	}
	for (char32_t c : beyond_code_space) {
		SCOPED_TRACE(hex(c));
		EXPECT_FALSE(is_upper_case_letter(c));
		EXPECT_FALSE(is_lower_case_letter(c));
		EXPECT_FALSE(is_identifier_start(c));
		EXPECT_FALSE(is_identifier_continue(c));
	}
}

// The case tables hold the Unicode 17.0 simple mappings: their sizes, their
// order, and a lookup of every code point agrees with a plain scan.
TEST(CharUtils, CaseTablesMatchTheirContents) {
	EXPECT_STREQ(char_tables::unicode_version, "17.0.0");

	struct TableCase {
		const char *name;
		const CharCaseMapping *table;
		int count;
		char32_t (*lookup)(char32_t);
		int expected_count;
		int32_t expected_last_key;
	};
	const TableCase tables[] = {
		{ "upper", char_tables::upper_case, char_tables::upper_case_count, upper_case_of, 1505, 0x1E943 },
		{ "lower", char_tables::lower_case, char_tables::lower_case_count, lower_case_of, 1488, 0x1E921 },
	};
	for (const TableCase &t : tables) {
		SCOPED_TRACE(t.name);
		ASSERT_EQ(t.count, t.expected_count);
		EXPECT_EQ(t.table[t.count - 1].key, t.expected_last_key);

		std::vector<char32_t> expected(LAST_CODE_POINT + 1);
		for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
			expected[c] = c;
		}
		int above_bmp = 0;
		for (int i = 0; i < t.count; i++) {
			if (i > 0) {
				EXPECT_LT(t.table[i - 1].key, t.table[i].key) << "at entry " << i;
			}
			ASSERT_GE(t.table[i].key, 0);
			ASSERT_LE(t.table[i].key, static_cast<int32_t>(LAST_CODE_POINT));
			EXPECT_NE(t.table[i].key, t.table[i].value);
			expected[t.table[i].key] = static_cast<char32_t>(t.table[i].value);
			above_bmp += t.table[i].key > 0xFFFF ? 1 : 0;
		}
		EXPECT_EQ(above_bmp, 307);

		int mismatches = 0;
		for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
			if (t.lookup(c) != expected[c]) {
				if (++mismatches <= 10) {
					ADD_FAILURE() << hex(c) << " maps to " << hex(t.lookup(c)) << ", expected " << hex(expected[c]);
				}
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

// The class tables hold the Unicode 17.0 ranges: their sizes, their first
// ranges, their order, and a lookup of every code point agrees with a plain
// scan.
TEST(CharUtils, ClassTablesMatchTheirContents) {
	struct TableCase {
		const char *name;
		const CharRange *ranges;
		int count;
		bool (*lookup)(char32_t);
		int expected_count;
		std::vector<std::pair<char32_t, char32_t>> expected_first;
	};
	const TableCase tables[] = {
		{ "upper-case letters", char_tables::upper_case_letters, char_tables::upper_case_letters_count, is_upper_case_letter, 660,
				{ { 0x41, 0x5A }, { 0xC0, 0xD6 }, { 0xD8, 0xDE }, { 0x100, 0x100 } } },
		{ "lower-case letters", char_tables::lower_case_letters, char_tables::lower_case_letters_count, is_lower_case_letter, 677,
				{ { 0x61, 0x7A }, { 0xAA, 0xAA }, { 0xB5, 0xB5 }, { 0xBA, 0xBA }, { 0xDF, 0xF6 } } },
		{ "identifier start", char_tables::identifier_start, char_tables::identifier_start_count, is_identifier_start, 692,
				{ { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A }, { 0xAA, 0xAA } } },
		{ "identifier continue", char_tables::identifier_continue, char_tables::identifier_continue_count, is_identifier_continue, 806,
				{ { 0x30, 0x39 }, { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A } } },
	};
	for (const TableCase &t : tables) {
		SCOPED_TRACE(t.name);
		ASSERT_EQ(t.count, t.expected_count);
		for (size_t i = 0; i < t.expected_first.size(); i++) {
			EXPECT_EQ(t.ranges[i].start, t.expected_first[i].first) << "range " << i;
			EXPECT_EQ(t.ranges[i].end, t.expected_first[i].second) << "range " << i;
		}

		std::vector<bool> expected(LAST_CODE_POINT + 1, false);
		for (int i = 0; i < t.count; i++) {
			ASSERT_LE(t.ranges[i].start, t.ranges[i].end) << "range " << i;
			ASSERT_LE(t.ranges[i].end, LAST_CODE_POINT) << "range " << i;
			if (i > 0) {
				// Sorted, disjoint and apart: touching ranges would be one.
				EXPECT_LT(t.ranges[i - 1].end + 1, t.ranges[i].start) << "range " << i;
			}
			for (char32_t c = t.ranges[i].start; c <= t.ranges[i].end; c++) {
				expected[c] = true;
			}
		}

		int mismatches = 0;
		for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
			if (t.lookup(c) != expected[c]) {
				if (++mismatches <= 10) {
					ADD_FAILURE() << hex(c) << " classified " << t.lookup(c) << ", expected " << expected[c];
				}
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

// Every code point that starts an identifier also continues one, apart from
// '_' whose start membership the engine adds itself (and XID_Continue holds
// it anyway).
TEST(CharUtils, IdentifierStartImpliesContinue) {
	int violations = 0;
	for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
		if (is_identifier_start(c) && !is_identifier_continue(c)) {
			if (++violations <= 10) {
				ADD_FAILURE() << hex(c);
			}
		}
	}
	EXPECT_EQ(violations, 0);
}

// The fixed classes: each accepts exactly the listed code points, in the whole
// code space and beyond it.
TEST(CharUtils, FixedClassesAcceptExactlyTheirCodePoints) {
	using Ranges = std::vector<std::pair<char32_t, char32_t>>;
	struct ClassCase {
		const char *name;
		bool (*test)(char32_t);
		Ranges accepted;
	};
	const ClassCase classes[] = {
		{ "is_ascii_identifier_character", is_ascii_identifier_character,
				{ { '0', '9' }, { 'A', 'Z' }, { '_', '_' }, { 'a', 'z' } } },
		{ "is_decimal_digit", is_decimal_digit, { { '0', '9' } } },
		{ "is_hexadecimal_digit", is_hexadecimal_digit, { { '0', '9' }, { 'A', 'F' }, { 'a', 'f' } } },
		{ "is_line_break", is_line_break, { { 0x0A, 0x0D }, { 0x85, 0x85 }, { 0x2028, 0x2029 } } },
		{ "is_whitespace", is_whitespace,
				{ { 0x09, 0x0D }, { 0x20, 0x20 }, { 0x85, 0x85 }, { 0xA0, 0xA0 }, { 0x1680, 0x1680 }, { 0x2000, 0x200B },
						{ 0x2028, 0x2029 }, { 0x202F, 0x202F }, { 0x205F, 0x205F }, { 0x3000, 0x3000 } } },
		{ "is_symbol", is_symbol,
				{ { 0x09, 0x09 }, { 0x20, 0x2F }, { 0x3A, 0x40 }, { 0x5B, 0x5E }, { 0x60, 0x60 }, { 0x7B, 0x7E } } },
	};
	for (const ClassCase &k : classes) {
		SCOPED_TRACE(k.name);
		std::vector<char32_t> expected;
		for (const std::pair<char32_t, char32_t> &r : k.accepted) {
			for (char32_t c = r.first; c <= r.second; c++) {
				expected.push_back(c);
			}
		}
		std::vector<char32_t> accepted;
		for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
			if (k.test(c)) {
				accepted.push_back(c);
			}
		}
		for (char32_t c : beyond_code_space) {
			EXPECT_FALSE(k.test(c)) << hex(c);
		}
		EXPECT_EQ(accepted, expected);
	}
}

TEST(CharUtils, FixedClassEdgeCases) {
	EXPECT_TRUE(is_whitespace(0x200B)); // zero width space
	EXPECT_FALSE(is_whitespace(0xFEFF)); // byte order mark
	EXPECT_FALSE(is_whitespace(0x180E)); // Mongolian vowel separator
	EXPECT_FALSE(is_line_break(0x09));

	// is_symbol is the word-boundary test: 33 code points, none of them '_'.
	for (char32_t c : { U' ', U'\t', U'$', U':', U'`', U'~' }) {
		EXPECT_TRUE(is_symbol(c)) << hex(c);
	}
	for (char32_t c : { U'_', U'\n', char32_t(0x7F), char32_t(0xA0), U'a', U'Z', U'0', U'9', char32_t(0xE9) }) {
		EXPECT_FALSE(is_symbol(c)) << hex(c);
	}
	int symbols = 0;
	for (char32_t c = 0; c < 0x80; c++) {
		symbols += is_symbol(c) ? 1 : 0;
	}
	EXPECT_EQ(symbols, 33);

	EXPECT_FALSE(is_decimal_digit(0x0660)); // Arabic-Indic zero
	EXPECT_FALSE(is_hexadecimal_digit(0xFF21)); // fullwidth A
	EXPECT_FALSE(is_ascii_identifier_character(0x00E9));

	// The fixed classes are usable in constant expressions.
	static_assert(is_symbol('$') && !is_symbol('_'), "");
	static_assert(is_whitespace(0x3000) && !is_whitespace(0xFEFF), "");
}

} // namespace test_char_utils
