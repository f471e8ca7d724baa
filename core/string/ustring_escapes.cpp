#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// Escaping for the text formats the engine writes and reads, and the tests
// and repairs of names. The escapes are chains of whole-string replacements;
// their order matters (backslashes are doubled first and undoubled last).

namespace ustring_escapes_local {

const char32_t invalid_node_name_chars[] = { '.', ':', '@', '/', '"', '%' };
const char32_t invalid_filename_chars[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };

String control(char32_t p_char) {
	return String::chr(p_char);
}

bool is_hex_digit_value(char32_t p_char, uint32_t &r_value) {
	if (p_char >= '0' && p_char <= '9') {
		r_value = p_char - '0';
	} else if (p_char >= 'a' && p_char <= 'f') {
		r_value = p_char - 'a' + 10;
	} else if (p_char >= 'A' && p_char <= 'F') {
		r_value = p_char - 'A' + 10;
	} else {
		return false;
	}
	return true;
}

// Reads the entity starting at p_text[0] == '&', p_left code points being
// available. On success gives the code point and the entity's length.
bool read_entity(const char32_t *p_text, int p_left, char32_t &r_char, int &r_length) {
	if (p_left < 4) {
		return false;
	}
	if (p_text[1] == '#' && p_text[2] == 'x') {
		uint64_t value = 0;
		int significant = 0;
		for (int i = 3; i < p_left; i++) {
			if (p_text[i] == ';') {
				if (value == 0) {
					return false;
				}
				r_char = char32_t(value);
				r_length = i + 1;
				return true;
			}
			uint32_t digit;
			if (!is_hex_digit_value(p_text[i], digit)) {
				return false;
			}
			if (significant > 0 || digit != 0) {
				significant++;
				if (significant > 8) {
					return false;
				}
			}
			value = value * 16 + digit;
		}
		return false;
	}
	if (p_text[1] == '#') {
		int end = 2;
		while (end < p_left && is_decimal_digit(p_text[end])) {
			end++;
		}
		if (end == 2 || end >= p_left || p_text[end] != ';') {
			return false;
		}
		const int64_t value = String::to_int(p_text + 2, end - 2, true);
		if (value <= 0 || value >= int64_t(4294967296LL)) {
			return false;
		}
		r_char = char32_t(value);
		r_length = end + 1;
		return true;
	}
	static const struct {
		const char *text;
		char32_t value;
	} named[] = {
		{ "&lt;", '<' },
		{ "&gt;", '>' },
		{ "&amp;", '&' },
		{ "&apos;", '\'' },
		{ "&quot;", '"' },
	};
	for (const auto &entity : named) {
		const int len = int(strlen(entity.text));
		if (len > p_left) {
			continue;
		}
		bool same = true;
		for (int i = 0; i < len; i++) {
			if (p_text[i] != char32_t(uint8_t(entity.text[i]))) {
				same = false;
				break;
			}
		}
		if (same) {
			r_char = entity.value;
			r_length = len;
			return true;
		}
	}
	return false;
}

} // namespace ustring_escapes_local

String String::c_escape() const {
	using ustring_escapes_local::control;
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace(control(7), "\\a");
	escaped = escaped.replace(control(8), "\\b");
	escaped = escaped.replace(control(12), "\\f");
	escaped = escaped.replace(control('\n'), "\\n");
	escaped = escaped.replace(control('\r'), "\\r");
	escaped = escaped.replace(control('\t'), "\\t");
	escaped = escaped.replace(control(11), "\\v");
	escaped = escaped.replace("'", "\\'");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_unescape() const {
	using ustring_escapes_local::control;
	String unescaped = *this;
	unescaped = unescaped.replace("\\a", control(7));
	unescaped = unescaped.replace("\\b", control(8));
	unescaped = unescaped.replace("\\f", control(12));
	unescaped = unescaped.replace("\\n", control('\n'));
	unescaped = unescaped.replace("\\r", control('\r'));
	unescaped = unescaped.replace("\\t", control('\t'));
	unescaped = unescaped.replace("\\v", control(11));
	unescaped = unescaped.replace("\\'", "'");
	unescaped = unescaped.replace("\\\"", "\"");
	unescaped = unescaped.replace("\\\\", "\\");
	return unescaped;
}

String String::c_escape_quotes() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::encode_property_name() const {
	const char32_t *text = get_data();
	for (int i = 0; i < length(); i++) {
		const char32_t c = text[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + c_escape_quotes() + "\"";
		}
	}
	return *this;
}

String String::json_escape() const {
	using ustring_escapes_local::control;
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace(control(8), "\\b");
	escaped = escaped.replace(control(12), "\\f");
	escaped = escaped.replace(control('\n'), "\\n");
	escaped = escaped.replace(control('\r'), "\\r");
	escaped = escaped.replace(control('\t'), "\\t");
	escaped = escaped.replace(control(11), "\\v");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
	String escaped = *this;
	escaped = escaped.replace("&", "&amp;");
	escaped = escaped.replace("<", "&lt;");
	escaped = escaped.replace(">", "&gt;");
	if (p_escape_quotes) {
		escaped = escaped.replace("'", "&apos;");
		escaped = escaped.replace("\"", "&quot;");
	}
	return escaped;
}

String String::xml_unescape() const {
	const char32_t *text = get_data();
	const int len = length();
	if (find_char('&') == -1) {
		return *this;
	}
	String result;
	int copied_from = 0;
	int i = 0;
	while (i < len) {
		char32_t value;
		int entity_length;
		if (text[i] == '&' && ustring_escapes_local::read_entity(text + i, len - i, value, entity_length)) {
			result.append_code_points(text + copied_from, i - copied_from);
			result.append_code_points(&value, 1);
			i += entity_length;
			copied_from = i;
		} else {
			i++;
		}
	}
	result.append_code_points(text + copied_from, len - copied_from);
	return result;
}

String String::validate_node_name() const {
	String name = *this;
	for (char32_t c : ustring_escapes_local::invalid_node_name_chars) {
		name = name.replace_char(c, '_');
	}
	return name;
}

String String::invalid_node_name_characters(bool p_allow_internal) {
	String result;
	for (char32_t c : ustring_escapes_local::invalid_node_name_chars) {
		if (p_allow_internal && c == '@') {
			continue;
		}
		if (!result.is_empty()) {
			result += char32_t(' ');
		}
		result += c;
	}
	return result;
}

String String::validate_filename() const {
	String name = strip_edges();
	for (char32_t c : ustring_escapes_local::invalid_filename_chars) {
		name = name.replace_char(c, '_');
	}
	return name;
}

bool String::is_valid_filename() const {
	if (strip_edges() != *this || is_empty()) {
		return false;
	}
	for (char32_t c : ustring_escapes_local::invalid_filename_chars) {
		if (find_char(c) != -1) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_ascii_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = get_data();
	if (is_decimal_digit(text[0])) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_character(text[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_identifier() const {
	return is_valid_ascii_identifier();
}

bool String::is_valid_unicode_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = get_data();
	if (!is_identifier_start(text[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!is_identifier_continue(text[i])) {
			return false;
		}
	}
	return true;
}

String String::to_ascii_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_decimal_digit(get_data()[0]) ? "_" + *this : *this;
	const int len = result.length();
	for (int i = 0; i < len; i++) {
		if (!is_ascii_identifier_character(result[i])) {
			result.set(i, '_');
		}
	}
	return result;
}

String String::to_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_identifier_start(get_data()[0]) ? *this : "_" + *this;
	const int len = result.length();
	for (int i = 0; i < len; i++) {
		if (!is_identifier_continue(result[i])) {
			result.set(i, '_');
		}
	}
	return result;
}
