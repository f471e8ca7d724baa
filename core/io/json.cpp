#include "core/io/json.h"

#include "core/object/class_db_bind.h"
#include "core/string/ustring_error.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/packed_array_conversions.h"
#include "core/variant/vformat.h"

#include <atomic>
#include <cmath>

const char *JSON::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

namespace json_local {

// Set by the first NaN that `stringify` meets; every later one stays silent.
std::atomic<bool> nan_warned { false };

bool is_hex_digit(char32_t p_c) {
	return (p_c >= '0' && p_c <= '9') || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

uint32_t hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return uint32_t(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return uint32_t(p_c - 'a' + 10);
	}
	return uint32_t(p_c - 'A' + 10);
}

bool is_ascii_letter(char32_t p_c) {
	return (p_c >= 'A' && p_c <= 'Z') || (p_c >= 'a' && p_c <= 'z');
}

// Reads the four hexadecimal digits of a "\u" escape starting at p_str[r_index]
// (after the 'u'); leaves r_index on the last digit.
Error read_code_unit(const char32_t *p_str, int &r_index, uint32_t &r_unit, String &r_err_str) {
	r_unit = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[r_index + j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (!is_hex_digit(c)) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		r_unit = (r_unit << 4) | hex_value(c);
	}
	r_index += 3;
	return OK;
}

// The text of a float at display precision: about 15 significant digits,
// fixed-point, trailing zeros dropped (one kept after the point).
String display_float(double p_value) {
	int decimals = 14 - int(std::floor(std::log10(std::fabs(p_value))));
	if (decimals < 1) {
		decimals = 1;
	}
	return String::num(p_value, decimals);
}

// The shortest text that reads back as the same double, with ".0" added to
// a text that would otherwise read as an integer.
String full_float(double p_value) {
	String s = String::num_scientific(p_value);
	if (s.find_char('.') < 0 && s.find_char('e') < 0) {
		s += ".0";
	}
	return s;
}

void append_escaped(String &r_result, const String &p_text) {
	r_result += '"';
	const char32_t *c = p_text.get_data();
	const int len = p_text.length();
	int run = 0;
	char unit_escape[7] = { '\\', 'u', '0', '0', 0, 0, 0 };
	for (int i = 0; i < len; i++) {
		const char *escape = nullptr;
		switch (c[i]) {
			case '\\':
				escape = "\\\\";
				break;
			case '\b':
				escape = "\\b";
				break;
			case '\f':
				escape = "\\f";
				break;
			case '\n':
				escape = "\\n";
				break;
			case '\r':
				escape = "\\r";
				break;
			case '\t':
				escape = "\\t";
				break;
			case '"':
				escape = "\\\"";
				break;
			default:
				break;
		}
		if (!escape && c[i] < 0x20) {
			// The other control characters as \u00XX, which strict readers
			// require; the reader here takes them raw or escaped.
			static const char hex[] = "0123456789abcdef";
			unit_escape[4] = hex[(c[i] >> 4) & 0xf];
			unit_escape[5] = hex[c[i] & 0xf];
			escape = unit_escape;
		}
		if (escape) {
			if (i > run) {
				r_result.append_code_points(c + run, i - run);
			}
			r_result += escape;
			run = i + 1;
		}
	}
	if (len > run) {
		r_result.append_code_points(c + run, len - run);
	}
	r_result += '"';
}

} // namespace json_local

Error JSON::_get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str) {
	// A one-character token without a value.
	auto punctuation = [&](TokenType p_type) {
		r_token.type = p_type;
		r_token.value = Variant();
		r_index++;
		return OK;
	};
	while (p_len > 0) {
		const char32_t c = p_str[r_index];
		switch (c) {
			case '\n': {
				r_line++;
				r_index++;
				break;
			}
			case 0: {
				r_token.type = TK_EOF;
				r_token.value = Variant();
				return OK;
			}
			case '{':
				return punctuation(TK_CURLY_BRACKET_OPEN);
			case '}':
				return punctuation(TK_CURLY_BRACKET_CLOSE);
			case '[':
				return punctuation(TK_BRACKET_OPEN);
			case ']':
				return punctuation(TK_BRACKET_CLOSE);
			case ':':
				return punctuation(TK_COLON);
			case ',':
				return punctuation(TK_COMMA);
			case '"': {
				r_index++;
				String str;
				while (true) {
					const char32_t s = p_str[r_index];
					if (s == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					} else if (s == '"') {
						r_index++;
						break;
					} else if (s == '\\') {
						r_index++;
						const char32_t next = p_str[r_index];
						if (next == 0) {
							r_err_str = "Unterminated string";
							return ERR_PARSE_ERROR;
						}
						char32_t res = 0;
						switch (next) {
							case 'b':
								res = 8;
								break;
							case 't':
								res = 9;
								break;
							case 'n':
								res = 10;
								break;
							case 'f':
								res = 12;
								break;
							case 'r':
								res = 13;
								break;
							case '"':
							case '/':
							case '\\':
								res = next;
								break;
							case 'u': {
								r_index++;
								uint32_t lead = 0;
								Error err = json_local::read_code_unit(p_str, r_index, lead, r_err_str);
								if (err != OK) {
									return err;
								}
								if (lead >= 0xD800 && lead <= 0xDBFF) {
									if (p_str[r_index + 1] != '\\' || p_str[r_index + 2] != 'u') {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									r_index += 3;
									uint32_t trail = 0;
									err = json_local::read_code_unit(p_str, r_index, trail, r_err_str);
									if (err != OK) {
										return err;
									}
									if (trail < 0xDC00 || trail > 0xDFFF) {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									res = char32_t(0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00));
								} else if (lead >= 0xDC00 && lead <= 0xDFFF) {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
									return ERR_PARSE_ERROR;
								} else {
									res = char32_t(lead);
								}
							} break;
							default: {
								r_err_str = "Invalid escape sequence";
								return ERR_PARSE_ERROR;
							}
						}
						// A NUL from "\u0000" becomes U+FFFD, with the append's own report.
						str += res;
						r_index++;
					} else {
						// A run of plain code points goes in at once.
						int end = r_index;
						while (p_str[end] != 0 && p_str[end] != '"' && p_str[end] != '\\') {
							if (p_str[end] == '\n') {
								r_line++;
							}
							end++;
						}
						str.append_code_points(p_str + r_index, end - r_index);
						r_index = end;
					}
				}
				r_token.type = TK_STRING;
				r_token.value = str;
				return OK;
			}
			default: {
				if (c <= 32) {
					r_index++;
					break;
				}
				if (c == '-' || (c >= '0' && c <= '9')) {
					const char32_t *start = p_str + r_index;
					const char32_t *end = start;
					double value = String::to_float(start, &end);
					if (end == start) {
						// No digit: a lone sign reads as zero and stays in place.
						value = c == '-' ? -0.0 : 0.0;
					}
					r_index += int(end - start);
					r_token.type = TK_NUMBER;
					r_token.value = value;
					return OK;
				}
				if (json_local::is_ascii_letter(c)) {
					int end = r_index;
					while (json_local::is_ascii_letter(p_str[end])) {
						end++;
					}
					String id;
					id.append_code_points(p_str + r_index, end - r_index);
					r_index = end;
					r_token.type = TK_IDENTIFIER;
					r_token.value = id;
					return OK;
				}
				r_err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
			}
		}
	}
	r_err_str = "Unknown error getting token";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_value(Variant &r_value, Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case TK_CURLY_BRACKET_OPEN: {
			Dictionary d;
			const Error err = _parse_object(d, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			const Error err = _parse_array(a, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_IDENTIFIER: {
			const String id = p_token.value;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null") {
				r_value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TK_NUMBER:
		case TK_STRING: {
			r_value = p_token.value;
			return OK;
		}
		default: {
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[p_token.type]));
			return ERR_PARSE_ERROR;
		}
	}
}

Error JSON::_parse_array(Array &r_array, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;

	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		Variant v;
		err = _parse_value(v, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}

	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &r_object, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	enum ObjectState {
		STATE_KEY,
		STATE_VALUE,
		STATE_COMMA,
	};
	ObjectState state = STATE_KEY;
	String key;
	Token token;

	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		switch (state) {
			case STATE_KEY: {
				if (token.type == TK_CURLY_BRACKET_CLOSE) {
					return OK;
				}
				if (token.type != TK_STRING) {
					r_err_str = "Expected key";
					return ERR_PARSE_ERROR;
				}
				key = token.value;
				err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				if (token.type != TK_COLON) {
					r_err_str = "Expected ':'";
					return ERR_PARSE_ERROR;
				}
				state = STATE_VALUE;
			} break;
			case STATE_VALUE: {
				Variant v;
				err = _parse_value(v, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
				if (err != OK) {
					return err;
				}
				r_object[key] = v;
				state = STATE_COMMA;
			} break;
			case STATE_COMMA: {
				if (token.type == TK_CURLY_BRACKET_CLOSE) {
					return OK;
				}
				if (token.type != TK_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				state = STATE_KEY;
			} break;
		}
	}

	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_json.get_data();
	int index = 0;
	const int len = p_json.length();
	Token token;
	r_err_line = 0;

	Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}

	err = _parse_value(r_ret, token, str, index, len, r_err_line, 0, r_err_str);

	// Whitespace may follow the value; any further token may not.
	if (err == OK && index < len) {
		err = _get_token(str, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TK_EOF) {
			r_err_str = "Expected 'EOF'";
			r_ret = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	return err;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	const Error err = _parse_string(p_json_string, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
	}
	if (p_keep_text) {
		text = p_json_string;
	}
	return err;
}

String JSON::get_parsed_text() const {
	return text;
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text = String();
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	const Error error = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<const void *> &r_markers, bool p_full_precision) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_result += "null";
			return;
		case Variant::BOOL:
			r_result += bool(p_var) ? "true" : "false";
			return;
		case Variant::INT:
			r_result += String::num_int64(int64_t(p_var));
			return;
		case Variant::FLOAT: {
			const double num = p_var;

			// Zero of either sign, the infinities (as numbers that overflow on
			// reading back) and NaN (no JSON form: null) first.
			if (num == 0.0) {
				r_result += "0.0";
				return;
			}
			if (std::isinf(num)) {
				r_result += num < 0 ? "-1e99999" : "1e99999";
				return;
			}
			if (std::isnan(num)) {
				if (!json_local::nan_warned.exchange(true)) {
					WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
				}
				r_result += "null";
				return;
			}
			r_result += p_full_precision ? json_local::full_float(num) : json_local::display_float(num);
			return;
		}
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			// A packed array is written through a new Array of its elements.
			const Array a = p_var;
			const void *identity = a.identity();
			if (r_markers.has(identity)) {
				r_result += "\"[...]\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (a.is_empty()) {
				r_result += "[]";
				return;
			}

			r_result += '[';
			r_result += end_statement;
			r_markers.insert(identity);

			bool first = true;
			for (int i = 0; i < a.size(); i++) {
				if (first) {
					first = false;
				} else {
					r_result += ',';
					r_result += end_statement;
				}
				for (int j = 0; j <= p_cur_indent; j++) {
					r_result += p_indent;
				}
				_stringify(r_result, a[i], p_indent, p_cur_indent + 1, p_sort_keys, r_markers, p_full_precision);
			}
			r_result += end_statement;
			for (int j = 0; j < p_cur_indent; j++) {
				r_result += p_indent;
			}
			r_result += ']';
			r_markers.erase(identity);
			return;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_var;
			const void *identity = d.identity();
			if (r_markers.has(identity)) {
				r_result += "\"{...}\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (d.is_empty()) {
				r_result += "{}";
				return;
			}

			r_result += '{';
			r_result += end_statement;
			r_markers.insert(identity);

			LocalVector<Variant> keys = d.get_key_list();
			if (p_sort_keys && keys.size() > 1) {
				SortArray<Variant, StringLikeVariantOrder> sorter;
				sorter.sort(keys.ptr(), keys.size());
			}

			bool first = true;
			for (const Variant &key : keys) {
				if (first) {
					first = false;
				} else {
					r_result += ',';
					r_result += end_statement;
				}
				for (int j = 0; j <= p_cur_indent; j++) {
					r_result += p_indent;
				}
				json_local::append_escaped(r_result, String(key));
				r_result += colon;
				_stringify(r_result, d[key], p_indent, p_cur_indent + 1, p_sort_keys, r_markers, p_full_precision);
			}
			r_result += end_statement;
			for (int j = 0; j < p_cur_indent; j++) {
				r_result += p_indent;
			}
			r_result += '}';
			r_markers.erase(identity);
			return;
		}
		default:
			json_local::append_escaped(r_result, String(p_var));
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<const void *> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", "stringify", &JSON::stringify, Variant(String()), Variant(true), Variant(false));
	ClassDB::bind_static_method("JSON", "parse_string", &JSON::parse_string);
	ClassDB::bind_method("parse", &JSON::parse, Variant(false));

	ClassDB::bind_method("get_data", &JSON::get_data);
	ClassDB::bind_method("set_data", &JSON::set_data);
	ClassDB::bind_method("get_parsed_text", &JSON::get_parsed_text);
	ClassDB::bind_method("get_error_line", &JSON::get_error_line);
	ClassDB::bind_method("get_error_message", &JSON::get_error_message);

	ClassDB::bind_static_method("JSON", "from_native", &JSON::from_native, Variant(false));
	ClassDB::bind_static_method("JSON", "to_native", &JSON::to_native, Variant(false));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}
