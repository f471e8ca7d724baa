#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// Case conversion of whole strings and the case styles built on word
// splitting. Everything goes through the engine's own case tables.

namespace ustring_case_local {

template <char32_t (*Map)(char32_t)>
String map_code_points(const String &p_src) {
	const int len = p_src.length();
	if (len == 0) {
		return p_src;
	}
	String ret;
	ERR_FAIL_COND_V(ret.resize_uninitialized(int64_t(len) + 1) != OK, p_src);
	char32_t *dst = ret.ptrw();
	const char32_t *src = p_src.get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = Map(src[i]);
	}
	dst[len] = 0;
	return ret;
}

enum WordStyle {
	STYLE_CAPITALIZED, // 'Hello World'
	STYLE_CAMEL, // 'helloWorld'
	STYLE_PASCAL, // 'HelloWorld'
};

// The words of split_into_words, trimmed, each with its first code point
// mapped by the style; runs of spaces count as one separator.
String join_words(const String &p_src, WordStyle p_style) {
	const String words = p_src.split_into_words().strip_edges();
	const int len = words.length();
	const char32_t *src = words.get_data();
	String ret;
	int field = 0;
	int field_start = 0;
	for (int i = 0; i <= len; i++) {
		if (i < len && src[i] != ' ') {
			continue;
		}
		if (i > field_start) {
			if (p_style == STYLE_CAPITALIZED && field > 0) {
				ret += U' ';
			}
			const char32_t first = src[field_start];
			const char32_t mapped = (p_style == STYLE_CAMEL && field == 0) ? lower_case_of(first) : upper_case_of(first);
			ret.append_code_points(&mapped, 1);
			ret.append_code_points(src + field_start + 1, i - field_start - 1);
		}
		field++;
		field_start = i + 1;
	}
	return ret;
}

bool is_word_separator(char32_t p_char) {
	return is_whitespace(p_char) || p_char == '_' || p_char == '-' || p_char == 0x2010 || p_char == 0x2011;
}

} // namespace ustring_case_local

char32_t String::char_to_upper(char32_t p_char) {
	return upper_case_of(p_char);
}

char32_t String::char_to_lower(char32_t p_char) {
	return lower_case_of(p_char);
}

String String::to_upper() const {
	return ustring_case_local::map_code_points<upper_case_of>(*this);
}

String String::to_lower() const {
	return ustring_case_local::map_code_points<lower_case_of>(*this);
}

bool String::has_no_upper_case() const {
	for (const char32_t *c = get_data(); *c; c++) {
		if (is_upper_case_letter(*c)) {
			return false;
		}
	}
	return true;
}

String String::split_into_words() const {
	const int len = length();
	if (len == 0) {
		return *this;
	}
	const char32_t *src = get_data();

	String ret;
	bool prev_upper = is_upper_case_letter(src[0]);
	bool prev_lower = is_lower_case_letter(src[0]);
	bool prev_digit = is_decimal_digit(src[0]);
	int start = 0;
	for (int i = 1; i < len; i++) {
		const bool cur_upper = is_upper_case_letter(src[i]);
		const bool cur_lower = is_lower_case_letter(src[i]);
		const bool cur_digit = is_decimal_digit(src[i]);
		const bool next_lower = i + 1 < len && is_lower_case_letter(src[i + 1]);

		const bool boundary = (prev_lower && cur_upper) || // 'aA'
							  ((prev_upper || prev_digit) && cur_upper && next_lower) || // 'ABc', '2Bc'
							  (prev_digit && cur_lower && next_lower) || // '2ab'
							  ((prev_upper || prev_lower) && cur_digit); // 'a2', 'A2'
		if (boundary) {
			ret.append_code_points(src + start, i - start);
			ret += U' ';
			start = i;
		}
		prev_upper = cur_upper;
		prev_lower = cur_lower;
		prev_digit = cur_digit;
	}
	ret.append_code_points(src + start, len - start);

	// Separators become spaces, and everything lower case.
	char32_t *w = ret.ptrw();
	const int ret_len = ret.length();
	for (int i = 0; i < ret_len; i++) {
		w[i] = ustring_case_local::is_word_separator(w[i]) ? U' ' : lower_case_of(w[i]);
	}
	return ret;
}

String String::capitalize() const {
	return ustring_case_local::join_words(*this, ustring_case_local::STYLE_CAPITALIZED);
}

String String::to_camel_case() const {
	return ustring_case_local::join_words(*this, ustring_case_local::STYLE_CAMEL);
}

String String::to_pascal_case() const {
	return ustring_case_local::join_words(*this, ustring_case_local::STYLE_PASCAL);
}

String String::to_snake_case() const {
	return split_into_words().replace_char(' ', '_');
}

String String::to_kebab_case() const {
	return split_into_words().replace_char(' ', '-');
}
