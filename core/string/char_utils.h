#pragma once

// Character classes and simple (one-to-one) case mapping of single code
// points. Everything here works from the engine's own Unicode tables and never
// consults the operating system's locale, so results are the same on every
// machine. All functions are pure and accept any 32-bit value: surrogates and
// values above U+10FFFF simply belong to no class and map to themselves.

#include "core/typedefs.h"

// One entry of a case-mapping table: a code point and the code point it maps
// to. Keys are signed so that lookups compare them as signed 32-bit integers.
struct CharCaseMapping {
	int32_t key;
	int32_t value;
};

// An inclusive range [start, end] of code points in a character-class table.
struct CharRange {
	char32_t start;
	char32_t end;
};

// The generated tables (core/string/char_tables.gen.cpp, made by
// tools/unicode/make_unicode_tables.py). Case tables are sorted by key with
// unique keys; range tables are sorted and disjoint.
namespace char_tables {
extern const char *const unicode_version;

extern const CharCaseMapping upper_case[];
extern const int upper_case_count;
extern const CharCaseMapping lower_case[];
extern const int lower_case_count;

extern const CharRange upper_case_letters[];
extern const int upper_case_letters_count;
extern const CharRange lower_case_letters[];
extern const int lower_case_letters_count;
extern const CharRange identifier_start[];
extern const int identifier_start_count;
extern const CharRange identifier_continue[];
extern const int identifier_continue_count;

// Bisection over a case table: the mapped value of p_char, or p_char itself
// when the table has no entry for it.
inline char32_t find_case_mapping(const CharCaseMapping *p_table, int p_count, char32_t p_char) {
	const int32_t c = static_cast<int32_t>(p_char);
	int low = 0;
	int high = p_count - 1;
	while (low <= high) {
		const int middle = (low + high) / 2;
		if (c < p_table[middle].key) {
			high = middle - 1;
		} else if (c > p_table[middle].key) {
			low = middle + 1;
		} else {
			return static_cast<char32_t>(p_table[middle].value);
		}
	}
	return p_char;
}

// Bisection over a range table: whether p_char lies in one of its ranges.
inline bool is_in_ranges(const CharRange *p_ranges, int p_count, char32_t p_char) {
	int low = 0;
	int high = p_count - 1;
	while (low <= high) {
		const int middle = (low + high) / 2;
		if (p_char < p_ranges[middle].start) {
			high = middle - 1;
		} else if (p_char <= p_ranges[middle].end) {
			return true;
		} else {
			low = middle + 1;
		}
	}
	return false;
}
} // namespace char_tables

// The simple upper-case mapping of p_char, or p_char itself when it has none
// (U+00DF, for instance, stays U+00DF).
inline char32_t upper_case_of(char32_t p_char) {
	if (p_char < 0x80) {
		// ASCII: the table maps exactly 'a' to 'z'.
		return (p_char >= 'a' && p_char <= 'z') ? p_char - ('a' - 'A') : p_char;
	}
	return char_tables::find_case_mapping(char_tables::upper_case, char_tables::upper_case_count, p_char);
}

// The simple lower-case mapping of p_char, or p_char itself when it has none.
inline char32_t lower_case_of(char32_t p_char) {
	if (p_char < 0x80) {
		// ASCII: the table maps exactly 'A' to 'Z'.
		return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
	}
	return char_tables::find_case_mapping(char_tables::lower_case, char_tables::lower_case_count, p_char);
}

// The Unicode Uppercase property (Lu plus Other_Uppercase).
inline bool is_upper_case_letter(char32_t p_char) {
	return char_tables::is_in_ranges(char_tables::upper_case_letters, char_tables::upper_case_letters_count, p_char);
}

// The Unicode Lowercase property (Ll plus Other_Lowercase).
inline bool is_lower_case_letter(char32_t p_char) {
	return char_tables::is_in_ranges(char_tables::lower_case_letters, char_tables::lower_case_letters_count, p_char);
}

// XID_Start, plus '_'.
inline bool is_identifier_start(char32_t p_char) {
	return char_tables::is_in_ranges(char_tables::identifier_start, char_tables::identifier_start_count, p_char);
}

// XID_Continue (which holds the digits and '_').
inline bool is_identifier_continue(char32_t p_char) {
	return char_tables::is_in_ranges(char_tables::identifier_continue, char_tables::identifier_continue_count, p_char);
}

// '0' to '9', 'A' to 'Z', 'a' to 'z' or '_'.
constexpr bool is_ascii_identifier_character(char32_t p_char) {
	return (p_char >= '0' && p_char <= '9') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= 'a' && p_char <= 'z') || p_char == '_';
}

// '0' to '9' only: no other script's digits.
constexpr bool is_decimal_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

// '0' to '9', 'A' to 'F' or 'a' to 'f'.
constexpr bool is_hexadecimal_digit(char32_t p_char) {
	return is_decimal_digit(p_char) || (p_char >= 'A' && p_char <= 'F') || (p_char >= 'a' && p_char <= 'f');
}

// Line feed, vertical tab, form feed, carriage return, next line (U+0085),
// line separator (U+2028) and paragraph separator (U+2029).
constexpr bool is_line_break(char32_t p_char) {
	return (p_char >= 0x000A && p_char <= 0x000D) || p_char == 0x0085 || p_char == 0x2028 || p_char == 0x2029;
}

// Tab to carriage return, space, next line, no-break space, the Ogham space
// mark, the general-punctuation spaces U+2000 to U+200B (zero width space
// included), the line and paragraph separators, the narrow no-break space,
// the medium mathematical space and the ideographic space. The byte order mark
// (U+FEFF) and the Mongolian vowel separator (U+180E) are not whitespace.
constexpr bool is_whitespace(char32_t p_char) {
	return (p_char >= 0x0009 && p_char <= 0x000D) || p_char == 0x0020 || p_char == 0x0085 || p_char == 0x00A0 || p_char == 0x1680 ||
		   (p_char >= 0x2000 && p_char <= 0x200B) || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x202F || p_char == 0x205F ||
		   p_char == 0x3000;
}

// The word-boundary test of editing: tab, space and the printable ASCII
// punctuation and symbols, except '_'. False for every other code point, line
// breaks and all non-ASCII code points included.
constexpr bool is_symbol(char32_t p_char) {
	return p_char == 0x0009 || (p_char >= 0x0020 && p_char <= 0x002F) || (p_char >= 0x003A && p_char <= 0x0040) ||
		   (p_char >= 0x005B && p_char <= 0x005E) || p_char == 0x0060 || (p_char >= 0x007B && p_char <= 0x007E);
}
