#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_buffer.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <limits>

namespace variant_parser_local {

// What an identifier stands for in a value: a keyword value or a constructor.
enum IdentifierKind : int32_t {
	ID_NONE,
	ID_TRUE,
	ID_FALSE,
	ID_NULL,
	ID_INF,
	ID_INF_NEG,
	ID_NAN,
	ID_VECTOR2,
	ID_VECTOR2I,
	ID_RECT2,
	ID_RECT2I,
	ID_VECTOR3,
	ID_VECTOR3I,
	ID_VECTOR4,
	ID_VECTOR4I,
	ID_TRANSFORM2D,
	ID_PLANE,
	ID_QUATERNION,
	ID_AABB,
	ID_BASIS,
	ID_TRANSFORM3D,
	ID_PROJECTION,
	ID_COLOR,
	ID_NODE_PATH,
	ID_RID,
	ID_SIGNAL,
	ID_CALLABLE,
	ID_PACKED_BYTE_ARRAY,
	ID_PACKED_INT32_ARRAY,
	ID_PACKED_INT64_ARRAY,
	ID_PACKED_FLOAT32_ARRAY,
	ID_PACKED_FLOAT64_ARRAY,
	ID_PACKED_STRING_ARRAY,
	ID_PACKED_VECTOR2_ARRAY,
	ID_PACKED_VECTOR3_ARRAY,
	ID_PACKED_VECTOR4_ARRAY,
	ID_PACKED_COLOR_ARRAY,
	ID_ARRAY,
	ID_DICTIONARY,
	ID_OBJECT,
	ID_RESOURCE,
	ID_SUB_RESOURCE,
	ID_EXT_RESOURCE,
};

struct IdentifierName {
	const char *name;
	IdentifierKind kind;
};

// Every identifier the value reader knows, older names included.
constexpr IdentifierName identifier_names[] = {
	{ "true", ID_TRUE },
	{ "false", ID_FALSE },
	{ "null", ID_NULL },
	{ "nil", ID_NULL },
	{ "inf", ID_INF },
	{ "-inf", ID_INF_NEG },
	{ "inf_neg", ID_INF_NEG },
	{ "nan", ID_NAN },
	{ "Vector2", ID_VECTOR2 },
	{ "Vector2i", ID_VECTOR2I },
	{ "Rect2", ID_RECT2 },
	{ "Rect2i", ID_RECT2I },
	{ "Vector3", ID_VECTOR3 },
	{ "Vector3i", ID_VECTOR3I },
	{ "Vector4", ID_VECTOR4 },
	{ "Vector4i", ID_VECTOR4I },
	{ "Transform2D", ID_TRANSFORM2D },
	{ "Matrix32", ID_TRANSFORM2D },
	{ "Plane", ID_PLANE },
	{ "Quaternion", ID_QUATERNION },
	{ "Quat", ID_QUATERNION },
	{ "AABB", ID_AABB },
	{ "Rect3", ID_AABB },
	{ "Basis", ID_BASIS },
	{ "Matrix3", ID_BASIS },
	{ "Transform3D", ID_TRANSFORM3D },
	{ "Transform", ID_TRANSFORM3D },
	{ "Projection", ID_PROJECTION },
	{ "Color", ID_COLOR },
	{ "NodePath", ID_NODE_PATH },
	{ "RID", ID_RID },
	{ "Signal", ID_SIGNAL },
	{ "Callable", ID_CALLABLE },
	{ "PackedByteArray", ID_PACKED_BYTE_ARRAY },
	{ "PoolByteArray", ID_PACKED_BYTE_ARRAY },
	{ "ByteArray", ID_PACKED_BYTE_ARRAY },
	{ "PackedInt32Array", ID_PACKED_INT32_ARRAY },
	{ "PackedIntArray", ID_PACKED_INT32_ARRAY },
	{ "PoolIntArray", ID_PACKED_INT32_ARRAY },
	{ "IntArray", ID_PACKED_INT32_ARRAY },
	{ "PackedInt64Array", ID_PACKED_INT64_ARRAY },
	{ "PackedFloat32Array", ID_PACKED_FLOAT32_ARRAY },
	{ "PackedRealArray", ID_PACKED_FLOAT32_ARRAY },
	{ "PoolRealArray", ID_PACKED_FLOAT32_ARRAY },
	{ "FloatArray", ID_PACKED_FLOAT32_ARRAY },
	{ "PackedFloat64Array", ID_PACKED_FLOAT64_ARRAY },
	{ "PackedStringArray", ID_PACKED_STRING_ARRAY },
	{ "PoolStringArray", ID_PACKED_STRING_ARRAY },
	{ "StringArray", ID_PACKED_STRING_ARRAY },
	{ "PackedVector2Array", ID_PACKED_VECTOR2_ARRAY },
	{ "PoolVector2Array", ID_PACKED_VECTOR2_ARRAY },
	{ "Vector2Array", ID_PACKED_VECTOR2_ARRAY },
	{ "PackedVector3Array", ID_PACKED_VECTOR3_ARRAY },
	{ "PoolVector3Array", ID_PACKED_VECTOR3_ARRAY },
	{ "Vector3Array", ID_PACKED_VECTOR3_ARRAY },
	{ "PackedVector4Array", ID_PACKED_VECTOR4_ARRAY },
	{ "PoolVector4Array", ID_PACKED_VECTOR4_ARRAY },
	{ "Vector4Array", ID_PACKED_VECTOR4_ARRAY },
	{ "PackedColorArray", ID_PACKED_COLOR_ARRAY },
	{ "PoolColorArray", ID_PACKED_COLOR_ARRAY },
	{ "ColorArray", ID_PACKED_COLOR_ARRAY },
	{ "Array", ID_ARRAY },
	{ "Dictionary", ID_DICTIONARY },
	{ "Object", ID_OBJECT },
	{ "Resource", ID_RESOURCE },
	{ "SubResource", ID_SUB_RESOURCE },
	{ "ExtResource", ID_EXT_RESOURCE },
};

IdentifierKind find_identifier(const String &p_identifier) {
	// Built once, on first use; safe to reach from several threads.
	static const HashMap<String, IdentifierKind> kinds = []() {
		HashMap<String, IdentifierKind> map;
		for (const IdentifierName &entry : identifier_names) {
			map[String(entry.name)] = entry.kind;
		}
		return map;
	}();
	const IdentifierKind *found = kinds.getptr(p_identifier);
	return found ? *found : ID_NONE;
}

// The float of a keyword allowed among constructor numbers, if it is one.
bool keyword_float(const String &p_identifier, double &r_value) {
	switch (find_identifier(p_identifier)) {
		case ID_INF:
			r_value = std::numeric_limits<double>::infinity();
			return true;
		case ID_INF_NEG:
			r_value = -std::numeric_limits<double>::infinity();
			return true;
		case ID_NAN:
			r_value = std::numeric_limits<double>::quiet_NaN();
			return true;
		default:
			return false;
	}
}

constexpr bool is_ascii_letter(char32_t p_char) {
	return (p_char >= 'A' && p_char <= 'Z') || (p_char >= 'a' && p_char <= 'z');
}

constexpr uint32_t hex_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	return p_char - 'A' + 10;
}

Error lexical_error(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.type = VariantParser::TK_ERROR;
	return ERR_PARSE_ERROR;
}

// Reads a double-quoted string after its opening quote.
Error read_string(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &r_line, String &r_err_str, bool p_string_name) {
	constexpr const char *UNTERMINATED = "Unterminated string";
	constexpr const char *LEAD = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
	StringBuffer text;
	char32_t lead = 0;
	while (true) {
		const char32_t ch = p_stream->get_char();
		if (ch == 0) {
			return lexical_error(r_token, r_err_str, UNTERMINATED);
		}
		if (ch == '"') {
			if (lead) {
				return lexical_error(r_token, r_err_str, LEAD);
			}
			break;
		}
		if (ch != '\\') {
			if (lead) {
				return lexical_error(r_token, r_err_str, LEAD);
			}
			if (ch == '\n') {
				r_line++;
			}
			text += ch;
			continue;
		}

		const char32_t next = p_stream->get_char();
		if (next == 0) {
			return lexical_error(r_token, r_err_str, UNTERMINATED);
		}
		char32_t value = 0;
		switch (next) {
			case 'b':
				value = 8;
				break;
			case 't':
				value = 9;
				break;
			case 'n':
				value = 10;
				break;
			case 'f':
				value = 12;
				break;
			case 'r':
				value = 13;
				break;
			case 'u':
			case 'U': {
				const int digits = next == 'U' ? 6 : 4;
				for (int i = 0; i < digits; i++) {
					const char32_t c = p_stream->get_char();
					if (c == 0) {
						return lexical_error(r_token, r_err_str, UNTERMINATED);
					}
					if (!is_hexadecimal_digit(c)) {
						return lexical_error(r_token, r_err_str, "Malformed hex constant in string");
					}
					value = (value << 4) | hex_value(c);
				}
			} break;
			default:
				value = next;
				break;
		}

		if (value >= 0xD800 && value <= 0xDBFF) {
			if (lead) {
				return lexical_error(r_token, r_err_str, LEAD);
			}
			lead = value;
			continue;
		}
		if (value >= 0xDC00 && value <= 0xDFFF) {
			if (!lead) {
				return lexical_error(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
			}
			value = 0x10000 + ((lead - 0xD800) << 10) + (value - 0xDC00);
			lead = 0;
		} else if (lead) {
			return lexical_error(r_token, r_err_str, LEAD);
		}
		text += value;
	}

	String result = text.as_string();
	if (p_stream->is_utf8()) {
		// The code points are bytes of UTF-8 text; an escape above 255 cannot
		// stand for one and becomes a space.
		const CharString bytes = result.ascii(true);
		result = String();
		result.append_utf8(bytes.get_data(), bytes.length());
	}
	if (p_string_name) {
		r_token.type = VariantParser::TK_STRING_NAME;
		r_token.value = StringName(result);
	} else {
		r_token.type = VariantParser::TK_STRING;
		r_token.value = result;
	}
	return OK;
}

// Reads a number, an identifier or fails, from its first code point.
Error read_number_or_identifier(VariantParser::Stream *p_stream, VariantParser::Token &r_token, String &r_err_str, char32_t p_first) {
	StringBuffer text;
	char32_t c = p_first;
	if (c == '-') {
		text += '-';
		c = p_stream->get_char();
	}

	if (is_decimal_digit(c)) {
		enum {
			READING_INT,
			READING_DEC,
			READING_EXP,
			READING_DONE,
		} reading = READING_INT;
		bool is_float = false;
		bool exp_sign = false;
		bool exp_digit = false;
		while (true) {
			switch (reading) {
				case READING_INT:
					if (is_decimal_digit(c)) {
						// Stays.
					} else if (c == '.') {
						reading = READING_DEC;
						is_float = true;
					} else if (c == 'e' || c == 'E') {
						reading = READING_EXP;
						is_float = true;
					} else {
						reading = READING_DONE;
					}
					break;
				case READING_DEC:
					if (is_decimal_digit(c)) {
						// Stays.
					} else if (c == 'e' || c == 'E') {
						reading = READING_EXP;
					} else {
						reading = READING_DONE;
					}
					break;
				case READING_EXP:
					if (is_decimal_digit(c)) {
						exp_digit = true;
					} else if ((c == '-' || c == '+') && !exp_sign && !exp_digit) {
						exp_sign = true;
					} else {
						reading = READING_DONE;
					}
					break;
				case READING_DONE:
					break;
			}
			if (reading == READING_DONE) {
				break;
			}
			text += c;
			c = p_stream->get_char();
		}
		p_stream->saved = c;

		const String number = text.as_string();
		r_token.type = VariantParser::TK_NUMBER;
		if (is_float) {
			r_token.value = number.to_float();
		} else {
			r_token.value = String::to_int(number.get_data(), number.length());
		}
		return OK;
	}

	if (is_ascii_letter(c) || c == '_') {
		bool first = true;
		while (is_ascii_letter(c) || c == '_' || (!first && is_decimal_digit(c))) {
			text += c;
			c = p_stream->get_char();
			first = false;
		}
		p_stream->saved = c;
		r_token.type = VariantParser::TK_IDENTIFIER;
		r_token.value = text.as_string();
		return OK;
	}

	return lexical_error(r_token, r_err_str, "Unexpected character");
}

} // namespace variant_parser_local

/* Streams */

char32_t VariantParser::Stream::get_char() {
	while (true) {
		if (readahead_pointer < readahead_filled) {
			return readahead_buffer[readahead_pointer++];
		}
		readahead_filled = _read_buffer(readahead_buffer, readahead_enabled ? READAHEAD_SIZE : 1);
		if (readahead_filled == 0) {
			readahead_pointer = 1;
			eof = true;
			return 0;
		}
		readahead_pointer = 0;
	}
}

bool VariantParser::Stream::is_eof() const {
	if (readahead_enabled) {
		return eof;
	}
	return _is_eof();
}

VariantParser::StreamFile::StreamFile(bool p_readahead) {
	readahead_enabled = p_readahead;
}

VariantParser::StreamFile::~StreamFile() {}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_COND_V(f.is_null(), 0);
	// One refill reads the bytes of the whole read-ahead buffer at once.
	uint8_t bytes[READAHEAD_SIZE];
	const uint32_t count = p_num_chars < READAHEAD_SIZE ? p_num_chars : READAHEAD_SIZE;
	const uint64_t num_read = f->get_buffer(bytes, count);
	ERR_FAIL_COND_V(num_read == 0xffffffffffffffffULL, 0);
	for (uint64_t i = 0; i < num_read; i++) {
		p_buffer[i] = bytes[i];
	}
	return uint32_t(num_read);
}

bool VariantParser::StreamFile::_is_eof() const {
	return f.is_null() || f->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int32_t length = s.length();
	const int32_t available = pos < length ? length - pos : 0;
	if (available >= int32_t(p_num_chars)) {
		memcpy(p_buffer, s.get_data() + pos, p_num_chars * sizeof(char32_t));
		pos += p_num_chars;
		return p_num_chars;
	}
	if (available > 0) {
		memcpy(p_buffer, s.get_data() + pos, available * sizeof(char32_t));
		pos += available;
	} else {
		// A read that finds nothing moves past the end, so the end test
		// holds also without read-ahead.
		pos = length + 1;
	}
	p_buffer[available] = 0;
	return available;
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > s.length();
}

/* Tokens */

const char *VariantParser::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	using namespace variant_parser_local;

	while (true) {
		char32_t cchar;
		if (p_stream->saved) {
			cchar = p_stream->saved;
			p_stream->saved = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TK_EOF;
				return OK;
			}
		}

		switch (cchar) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '\n':
				r_line++;
				break;
			case '{':
				r_token.type = TK_BRACE_OPEN;
				return OK;
			case '}':
				r_token.type = TK_BRACE_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PAREN_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PAREN_CLOSE;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case '.':
				r_token.type = TK_PERIOD;
				return OK;
			case '=':
				r_token.type = TK_EQUAL;
				return OK;
			case ';': {
				// A comment runs to the end of the line.
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TK_EOF;
						return OK;
					}
					if (ch == '\n') {
						r_line++;
						break;
					}
				}
			} break;
			case '#': {
				StringBuffer color_text;
				color_text += '#';
				while (true) {
					const char32_t ch = p_stream->get_char();
					if (p_stream->is_eof()) {
						r_token.type = TK_EOF;
						return OK;
					}
					if (!is_hexadecimal_digit(ch)) {
						p_stream->saved = ch;
						break;
					}
					color_text += ch;
				}
				r_token.value = Color::html(color_text.as_string());
				r_token.type = TK_COLOR;
				return OK;
			}
			case '"':
				return read_string(p_stream, r_token, r_line, r_err_str, false);
			case '&':
			case '@': {
				if (p_stream->get_char() != '"') {
					return lexical_error(r_token, r_err_str, "Expected '\"' after '&'");
				}
				return read_string(p_stream, r_token, r_line, r_err_str, true);
			}
			default:
				if (cchar <= 32) {
					break; // Spaces and control characters.
				}
				return read_number_or_identifier(p_stream, r_token, r_err_str, cchar);
		}
	}
}

/* Values */

struct VariantParser::ParseState {
	Stream *stream;
	int &line;
	String &err_str;
	ResourceParser *res_parser;
	bool allow_objects;
	// The plain (not reference-counted) objects that Object(...) forms made,
	// in order. Nothing owns them until the value they sit in is handed
	// over, so a value that fails deletes those it made.
	LocalVector<ObjectID> plain_objects;

	// Deletes the plain objects made from index p_from on.
	void free_plain_objects(uint32_t p_from) {
		for (uint32_t i = p_from; i < plain_objects.size(); i++) {
			Object *obj = ObjectDB::get_instance(plain_objects[i]);
			if (obj) {
				memdelete(obj);
			}
		}
		plain_objects.resize(p_from);
	}

	Error get_token(Token &r_token) { return VariantParser::get_token(stream, r_token, line, err_str); }
	// Reads a token that must be of p_type; p_message names any other.
	Error expect(Token &r_token, TokenType p_type, const char *p_message) {
		Error err = get_token(r_token);
		if (err) {
			return err;
		}
		if (r_token.type != p_type) {
			return fail(p_message);
		}
		return OK;
	}
	Error fail(const String &p_message, Error p_error = ERR_PARSE_ERROR) {
		err_str = p_message;
		return p_error;
	}
};

namespace variant_parser_local {

typedef VariantParser::ParseState ParseState;
typedef VariantParser::Token Token;

// Reads "(" then numbers separated by commas then ")", handing each item to
// p_sink as a Variant (INT or FLOAT). p_item_error names a bad item. With
// p_first_item_read the "(" is behind and r_token holds the first item.
template <typename Sink>
Error read_number_list(ParseState &p_state, Token &r_token, const char *p_item_error, Sink &&p_sink, bool p_first_item_read = false) {
	Error err = OK;
	if (!p_first_item_read) {
		err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '(' in constructor");
		if (err) {
			return err;
		}
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
		if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
			return OK; // An empty list.
		}
	}

	while (true) {
		if (r_token.type == VariantParser::TK_NUMBER) {
			p_sink(r_token.value);
		} else {
			double keyword = 0.0;
			if (r_token.type != VariantParser::TK_IDENTIFIER || !keyword_float(r_token.value, keyword)) {
				return p_state.fail(p_item_error);
			}
			p_sink(Variant(keyword));
		}

		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
		if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
			return OK;
		}
		if (r_token.type != VariantParser::TK_COMMA) {
			return p_state.fail("Expected ',' or ')' in constructor");
		}
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
	}
}

constexpr const char *EXPECTED_FLOAT = "Expected float in constructor";

// The real components of a fixed-size constructor: exactly p_count values.
Error read_reals(ParseState &p_state, Token &r_token, real_t *r_values, int p_count) {
	int count = 0;
	Error err = read_number_list(p_state, r_token, EXPECTED_FLOAT, [&](const Variant &p_value) {
		if (count < p_count) {
			r_values[count] = real_t(p_value);
		}
		count++;
	});
	if (err) {
		return err;
	}
	if (count != p_count) {
		return p_state.fail("Expected " + itos(p_count) + " arguments for constructor");
	}
	return OK;
}

Error read_int32s(ParseState &p_state, Token &r_token, int32_t *r_values, int p_count) {
	int count = 0;
	Error err = read_number_list(p_state, r_token, EXPECTED_FLOAT, [&](const Variant &p_value) {
		if (count < p_count) {
			r_values[count] = int32_t(p_value);
		}
		count++;
	});
	if (err) {
		return err;
	}
	if (count != p_count) {
		return p_state.fail("Expected " + itos(p_count) + " arguments for constructor");
	}
	return OK;
}

// A packed array of numbers, each item converted to T.
template <typename T>
Error read_packed_numbers(ParseState &p_state, Token &r_token, Vector<T> &r_array) {
	return read_number_list(p_state, r_token, EXPECTED_FLOAT, [&](const Variant &p_value) { r_array.push_back(T(p_value)); });
}

// A packed array of vectors or colours: the reals taken p_group at a time
// (leftover values are dropped).
template <typename T, int p_group>
Error read_packed_groups(ParseState &p_state, Token &r_token, Vector<T> &r_array) {
	real_t group[p_group];
	int filled = 0;
	return read_number_list(p_state, r_token, EXPECTED_FLOAT, [&](const Variant &p_value) {
		group[filled++] = real_t(p_value);
		if (filled == p_group) {
			T element;
			for (int i = 0; i < p_group; i++) {
				element[i] = group[i];
			}
			r_array.push_back(element);
			filled = 0;
		}
	});
}

Error read_packed_bytes(ParseState &p_state, Token &r_token, Variant &r_value) {
	Error err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '(' in constructor");
	if (err) {
		return err;
	}
	err = p_state.get_token(r_token);
	if (err) {
		return err;
	}

	PackedByteArray bytes;
	if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
		r_value = bytes;
		return OK;
	}
	if (r_token.type == VariantParser::TK_STRING) {
		const String text = r_token.value;
		const int length = text.length();
		// The text as 8-bit characters; a code point beyond ASCII is never
		// Base64 and stays invalid.
		Vector<uint8_t> ascii;
		if (ascii.resize(length) != OK) {
			return p_state.fail("Invalid base64-encoded string");
		}
		uint8_t *ascii_w = ascii.ptrw();
		const char32_t *src = text.get_data();
		for (int i = 0; i < length; i++) {
			ascii_w[i] = src[i] < 128 ? uint8_t(src[i]) : uint8_t(0xFF);
		}
		if (bytes.resize(length / 4 * 3 + 1) != OK) {
			return p_state.fail("Invalid base64-encoded string");
		}
		size_t decoded = 0;
		if (CryptoCore::b64_decode(bytes.ptrw(), bytes.size(), &decoded, ascii.ptr(), length) != OK) {
			return p_state.fail("Invalid base64-encoded string");
		}
		bytes.resize(int64_t(decoded));
		err = p_state.expect(r_token, VariantParser::TK_PAREN_CLOSE, "Expected ')' in constructor");
		if (err) {
			return err;
		}
		r_value = bytes;
		return OK;
	}
	if (r_token.type == VariantParser::TK_NUMBER || r_token.type == VariantParser::TK_IDENTIFIER) {
		err = read_number_list(
				p_state, r_token, "Expected number in constructor", [&](const Variant &p_value) { bytes.push_back(uint8_t(p_value)); }, true);
		if (err) {
			return err;
		}
		r_value = bytes;
		return OK;
	}
	return p_state.fail("Expected base64 string, or list of numbers in constructor");
}

Error read_packed_strings(ParseState &p_state, Token &r_token, Variant &r_value) {
	Error err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	PackedStringArray strings;
	while (true) {
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
		if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
			break;
		}
		if (r_token.type != VariantParser::TK_STRING) {
			return p_state.fail("Expected string");
		}
		strings.push_back(r_token.value);
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
		if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
			break;
		}
		if (r_token.type != VariantParser::TK_COMMA) {
			return p_state.fail("Expected ',' or ')'");
		}
	}
	r_value = strings;
	return OK;
}

// "(" then ")" exactly.
Error read_empty_arguments(ParseState &p_state, Token &r_token) {
	Error err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, VariantParser::TK_PAREN_CLOSE, "Expected ')'");
	if (err) {
		return err;
	}
	return OK;
}

Error read_node_path(ParseState &p_state, Token &r_token, Variant &r_value) {
	Error err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, VariantParser::TK_STRING, "Expected string as argument for NodePath()");
	if (err) {
		return err;
	}
	const NodePath path = NodePath(String(r_token.value));
	err = p_state.expect(r_token, VariantParser::TK_PAREN_CLOSE, "Expected ')'");
	if (err) {
		return err;
	}
	r_value = path;
	return OK;
}

Error read_rid(ParseState &p_state, Token &r_token, Variant &r_value) {
	Error err = p_state.expect(r_token, VariantParser::TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	err = p_state.get_token(r_token);
	if (err) {
		return err;
	}
	if (r_token.type == VariantParser::TK_PAREN_CLOSE) {
		r_value = RID();
		return OK;
	}
	if (r_token.type != VariantParser::TK_NUMBER) {
		return p_state.fail("Expected number as argument or ')'");
	}
	const uint64_t id = uint64_t(r_token.value);
	err = p_state.expect(r_token, VariantParser::TK_PAREN_CLOSE, "Expected ')'");
	if (err) {
		return err;
	}
	r_value = RID::from_uint64(id);
	return OK;
}

// The constructors of values made of numbers.
Error read_math_value(IdentifierKind p_kind, ParseState &p_state, Token &r_token, Variant &r_value) {
	real_t r[16];
	int32_t i[4];
	Error err = OK;
	switch (p_kind) {
		case ID_VECTOR2:
			err = read_reals(p_state, r_token, r, 2);
			if (!err) {
				r_value = Vector2(r[0], r[1]);
			}
			break;
		case ID_VECTOR2I:
			err = read_int32s(p_state, r_token, i, 2);
			if (!err) {
				r_value = Vector2i(i[0], i[1]);
			}
			break;
		case ID_RECT2:
			err = read_reals(p_state, r_token, r, 4);
			if (!err) {
				r_value = Rect2(r[0], r[1], r[2], r[3]);
			}
			break;
		case ID_RECT2I:
			err = read_int32s(p_state, r_token, i, 4);
			if (!err) {
				r_value = Rect2i(i[0], i[1], i[2], i[3]);
			}
			break;
		case ID_VECTOR3:
			err = read_reals(p_state, r_token, r, 3);
			if (!err) {
				r_value = Vector3(r[0], r[1], r[2]);
			}
			break;
		case ID_VECTOR3I:
			err = read_int32s(p_state, r_token, i, 3);
			if (!err) {
				r_value = Vector3i(i[0], i[1], i[2]);
			}
			break;
		case ID_VECTOR4:
			err = read_reals(p_state, r_token, r, 4);
			if (!err) {
				r_value = Vector4(r[0], r[1], r[2], r[3]);
			}
			break;
		case ID_VECTOR4I:
			err = read_int32s(p_state, r_token, i, 4);
			if (!err) {
				r_value = Vector4i(i[0], i[1], i[2], i[3]);
			}
			break;
		case ID_TRANSFORM2D:
			err = read_reals(p_state, r_token, r, 6);
			if (!err) {
				Transform2D m;
				m.columns[0] = Vector2(r[0], r[1]);
				m.columns[1] = Vector2(r[2], r[3]);
				m.columns[2] = Vector2(r[4], r[5]);
				r_value = m;
			}
			break;
		case ID_PLANE:
			err = read_reals(p_state, r_token, r, 4);
			if (!err) {
				r_value = Plane(r[0], r[1], r[2], r[3]);
			}
			break;
		case ID_QUATERNION:
			err = read_reals(p_state, r_token, r, 4);
			if (!err) {
				r_value = Quaternion(r[0], r[1], r[2], r[3]);
			}
			break;
		case ID_AABB:
			err = read_reals(p_state, r_token, r, 6);
			if (!err) {
				r_value = AABB(Vector3(r[0], r[1], r[2]), Vector3(r[3], r[4], r[5]));
			}
			break;
		case ID_BASIS:
			err = read_reals(p_state, r_token, r, 9);
			if (!err) {
				r_value = Basis(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
			}
			break;
		case ID_TRANSFORM3D:
			err = read_reals(p_state, r_token, r, 12);
			if (!err) {
				r_value = Transform3D(Basis(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]), Vector3(r[9], r[10], r[11]));
			}
			break;
		case ID_PROJECTION:
			err = read_reals(p_state, r_token, r, 16);
			if (!err) {
				r_value = Projection(Vector4(r[0], r[1], r[2], r[3]), Vector4(r[4], r[5], r[6], r[7]), Vector4(r[8], r[9], r[10], r[11]), Vector4(r[12], r[13], r[14], r[15]));
			}
			break;
		case ID_COLOR:
			err = read_reals(p_state, r_token, r, 4);
			if (!err) {
				r_value = Color(r[0], r[1], r[2], r[3]);
			}
			break;
		default:
			err = ERR_BUG;
			break;
	}
	return err;
}

// The constructors of packed arrays.
Error read_packed_value(IdentifierKind p_kind, ParseState &p_state, Token &r_token, Variant &r_value) {
	switch (p_kind) {
		case ID_PACKED_BYTE_ARRAY:
			return read_packed_bytes(p_state, r_token, r_value);
		case ID_PACKED_STRING_ARRAY:
			return read_packed_strings(p_state, r_token, r_value);
		case ID_PACKED_INT32_ARRAY: {
			PackedInt32Array array;
			Error err = read_packed_numbers(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_INT64_ARRAY: {
			PackedInt64Array array;
			Error err = read_packed_numbers(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_FLOAT32_ARRAY: {
			PackedFloat32Array array;
			Error err = read_packed_numbers(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_FLOAT64_ARRAY: {
			PackedFloat64Array array;
			Error err = read_packed_numbers(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_VECTOR2_ARRAY: {
			PackedVector2Array array;
			Error err = read_packed_groups<Vector2, 2>(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_VECTOR3_ARRAY: {
			PackedVector3Array array;
			Error err = read_packed_groups<Vector3, 3>(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_VECTOR4_ARRAY: {
			PackedVector4Array array;
			Error err = read_packed_groups<Vector4, 4>(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		case ID_PACKED_COLOR_ARRAY: {
			PackedColorArray array;
			Error err = read_packed_groups<Color, 4>(p_state, r_token, array);
			if (!err) {
				r_value = array;
			}
			return err;
		}
		default:
			return ERR_BUG;
	}
}

} // namespace variant_parser_local

Error VariantParser::_parse_value(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		return p_state.fail("Variant is too deep. Bailing.");
	}

	switch (r_token.type) {
		case TK_BRACE_OPEN: {
			Dictionary d;
			Error err = _parse_dictionary(d, p_state, p_depth);
			if (err) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			Error err = _parse_array(a, p_state, p_depth);
			if (err) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TK_IDENTIFIER:
			return _parse_identifier_value(r_token, r_value, p_state, p_depth);
		case TK_NUMBER:
		case TK_STRING:
		case TK_STRING_NAME:
		case TK_COLOR:
			r_value = r_token.value;
			return OK;
		default:
			return p_state.fail(vformat("Expected value, got '%s'", String(tk_name[r_token.type])));
	}
}

Error VariantParser::_parse_identifier_value(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth) {
	using namespace variant_parser_local;

	const String id = r_token.value;
	const IdentifierKind kind = find_identifier(id);
	switch (kind) {
		case ID_TRUE:
			r_value = true;
			return OK;
		case ID_FALSE:
			r_value = false;
			return OK;
		case ID_NULL:
			r_value = Variant();
			return OK;
		case ID_INF:
			r_value = std::numeric_limits<double>::infinity();
			return OK;
		case ID_INF_NEG:
			r_value = -std::numeric_limits<double>::infinity();
			return OK;
		case ID_NAN:
			r_value = std::numeric_limits<double>::quiet_NaN();
			return OK;
		case ID_NODE_PATH:
			return read_node_path(p_state, r_token, r_value);
		case ID_RID:
			return read_rid(p_state, r_token, r_value);
		case ID_SIGNAL: {
			Error err = read_empty_arguments(p_state, r_token);
			if (!err) {
				r_value = Signal();
			}
			return err;
		}
		case ID_CALLABLE: {
			Error err = read_empty_arguments(p_state, r_token);
			if (!err) {
				r_value = Callable();
			}
			return err;
		}
		case ID_NONE:
			return p_state.fail(vformat("Unexpected identifier '%s'", id));
		case ID_ARRAY:
			return _parse_typed_array(r_token, r_value, p_state, p_depth);
		case ID_DICTIONARY:
			return _parse_typed_dictionary(r_token, r_value, p_state, p_depth);
		case ID_OBJECT:
			return _parse_object(r_token, r_value, p_state, p_depth);
		case ID_RESOURCE:
		case ID_SUB_RESOURCE:
		case ID_EXT_RESOURCE:
			return _parse_resource(id, r_token, r_value, p_state);
		default:
			break;
	}
	if (kind >= ID_PACKED_BYTE_ARRAY && kind <= ID_PACKED_COLOR_ARRAY) {
		return read_packed_value(kind, p_state, r_token, r_value);
	}
	return read_math_value(kind, p_state, r_token, r_value);
}

Error VariantParser::_parse_array(Array &r_array, ParseState &p_state, int p_depth) {
	Token token;
	bool need_comma = false;
	while (true) {
		if (p_state.stream->is_eof()) {
			return p_state.fail("Unexpected EOF while parsing array", ERR_FILE_CORRUPT);
		}
		Error err = p_state.get_token(token);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return p_state.fail("Expected ','");
			}
			need_comma = false;
			continue;
		}
		Variant v;
		err = _parse_value(token, v, p_state, p_depth + 1);
		if (err) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}
}

Error VariantParser::_parse_dictionary(Dictionary &r_dictionary, ParseState &p_state, int p_depth) {
	bool at_key = true;
	bool need_comma = false;
	Variant key;
	Token token;
	while (true) {
		if (p_state.stream->is_eof()) {
			return p_state.fail("Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT);
		}
		if (at_key) {
			Error err = p_state.get_token(token);
			if (err != OK) {
				return err;
			}
			if (token.type == TK_BRACE_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TK_COMMA) {
					return p_state.fail("Expected '}' or ','");
				}
				need_comma = false;
				continue;
			}
			err = _parse_value(token, key, p_state, p_depth + 1);
			if (err) {
				return err;
			}
			err = p_state.get_token(token);
			if (err != OK) {
				return err;
			}
			if (token.type != TK_COLON) {
				return p_state.fail("Expected ':'");
			}
			at_key = false;
		} else {
			Error err = p_state.get_token(token);
			if (err != OK) {
				return err;
			}
			Variant v;
			err = _parse_value(token, v, p_state, p_depth + 1);
			if (err && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			r_dictionary[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::_parse_resource(const String &p_kind, Token &r_token, Variant &r_value, ParseState &p_state) {
	Error err = p_state.expect(r_token, TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	if (!p_state.allow_objects) {
		return p_state.fail("Resources can't be loaded here: objects are not allowed.", ERR_UNAUTHORIZED);
	}

	// The caller's own reading of the reference, when it has one.
	if (p_state.res_parser) {
		const String &kind = p_kind;
		ParseResourceFunc func = p_state.res_parser->resource_func;
		if (kind == "ExtResource") {
			func = p_state.res_parser->ext_resource_func;
		} else if (kind == "SubResource") {
			func = p_state.res_parser->sub_resource_func;
		}
		if (func) {
			Ref<Resource> res;
			err = func(p_state.res_parser->userdata, p_state.stream, res, p_state.line, p_state.err_str);
			// A missing external resource still gives its (null) value.
			const bool tolerated = kind == "ExtResource" && (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN || err == ERR_CANT_OPEN);
			if (err && !tolerated) {
				return err;
			}
			r_value = Variant(static_cast<const Object *>(res.ptr()));
			return OK;
		}
	}

	// The path, the "uid://" text, or both in either order.
	err = p_state.expect(r_token, TK_STRING, "Expected string as argument for Resource()");
	if (err) {
		return err;
	}
	String path = r_token.value;
	String uid;
	if (path.begins_with("uid://")) {
		uid = path;
		path = String();
	}
	err = p_state.get_token(r_token);
	if (err) {
		return err;
	}
	if (r_token.type == TK_COMMA) {
		err = p_state.expect(r_token, TK_STRING, "Expected string in Resource reference");
		if (err) {
			return err;
		}
		const String second = r_token.value;
		if (second.begins_with("uid://")) {
			if (!uid.is_empty()) {
				return p_state.fail("Two uid:// paths in one Resource reference");
			}
			uid = second;
		} else {
			if (!path.is_empty()) {
				return p_state.fail("Two non-uid paths in one Resource reference");
			}
			path = second;
		}
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
	}

	// The identifier first, when the registry knows it; then the path.
	Ref<Resource> resource;
	ResourceUID *uids = ResourceUID::get_singleton();
	if (!uid.is_empty() && uids) {
		const ResourceUID::ID id = uids->text_to_id(uid);
		if (id != ResourceUID::INVALID_ID && uids->has_id(id)) {
			const String uid_path = uids->get_id_path(id);
			if (!uid_path.is_empty()) {
				resource = ResourceLoader::load(uid_path);
			}
		}
	}
	if (resource.is_null() && !path.is_empty()) {
		resource = ResourceLoader::load(path);
	}
	if (resource.is_null()) {
		return p_state.fail("Can't load resource at path: " + path + " with uid: " + uid);
	}
	if (r_token.type != TK_PAREN_CLOSE) {
		return p_state.fail("Expected ')'");
	}
	r_value = Variant(static_cast<const Object *>(resource.ptr()));
	return OK;
}

// Reads the type named by r_token; r_token then holds the token after it.
Error VariantParser::_parse_container_type(Token &r_token, ContainerElementType &r_type, ParseState &p_state) {
	r_type = ContainerElementType();
	const String name = r_token.value;

	const Variant::Type builtin = Variant::get_type_by_name(name);
	if (builtin != Variant::NIL && builtin != Variant::VARIANT_MAX) {
		r_type.type = builtin;
		return p_state.get_token(r_token);
	}
	if (name == "Resource" || name == "SubResource" || name == "ExtResource") {
		Variant resource;
		Error err = _parse_resource(name, r_token, resource, p_state);
		if (err == ERR_PARSE_ERROR && name == "Resource" && p_state.err_str == "Expected '('") {
			// "Resource" alone names the class: the token read after it
			// belongs to the form around it.
			p_state.err_str = String();
			r_type.type = Variant::OBJECT;
			r_type.class_name = "Resource";
			return OK;
		}
		if (err) {
			return err;
		}
		const Ref<Script> script = resource;
		if (script.is_valid() && script->is_valid()) {
			r_type.type = Variant::OBJECT;
			r_type.class_name = script->get_instance_base_type();
			r_type.script = script;
		}
		return p_state.get_token(r_token);
	}
	if (ClassDB::class_exists(name)) {
		r_type.type = Variant::OBJECT;
		r_type.class_name = name;
	}
	return p_state.get_token(r_token);
}

Error VariantParser::_parse_typed_array(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth) {
	Error err = p_state.expect(r_token, TK_BRACKET_OPEN, "Expected '['");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_IDENTIFIER, "Expected type identifier");
	if (err) {
		return err;
	}
	ContainerElementType type;
	err = _parse_container_type(r_token, type, p_state);
	if (err) {
		return err;
	}
	if (r_token.type != TK_BRACKET_CLOSE) {
		return p_state.fail("Expected ']'");
	}
	err = p_state.expect(r_token, TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_BRACKET_OPEN, "Expected '['");
	if (err) {
		return err;
	}
	Array values;
	err = _parse_array(values, p_state, p_depth);
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_PAREN_CLOSE, "Expected ')'");
	if (err) {
		return err;
	}

	Array array;
	if (type.type != Variant::NIL) {
		array.set_typed(type);
	}
	array.assign(values);
	r_value = array;
	return OK;
}

Error VariantParser::_parse_typed_dictionary(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth) {
	Error err = p_state.expect(r_token, TK_BRACKET_OPEN, "Expected '['");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_IDENTIFIER, "Expected type identifier for key");
	if (err) {
		return err;
	}
	ContainerElementType key_type;
	err = _parse_container_type(r_token, key_type, p_state);
	if (err) {
		return err;
	}
	if (r_token.type != TK_COMMA) {
		return p_state.fail("Expected ',' after key type");
	}
	err = p_state.expect(r_token, TK_IDENTIFIER, "Expected type identifier for value");
	if (err) {
		return err;
	}
	ContainerElementType value_type;
	err = _parse_container_type(r_token, value_type, p_state);
	if (err) {
		return err;
	}
	if (r_token.type != TK_BRACKET_CLOSE) {
		return p_state.fail("Expected ']'");
	}
	err = p_state.expect(r_token, TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_BRACE_OPEN, "Expected '{'");
	if (err) {
		return err;
	}
	Dictionary values;
	err = _parse_dictionary(values, p_state, p_depth);
	if (err) {
		return err;
	}
	err = p_state.expect(r_token, TK_PAREN_CLOSE, "Expected ')'");
	if (err) {
		return err;
	}

	Dictionary dictionary;
	if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
		dictionary.set_typed(key_type, value_type);
	}
	dictionary.assign(values);
	r_value = dictionary;
	return OK;
}

Error VariantParser::_parse_object(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth) {
	Error err = p_state.expect(r_token, TK_PAREN_OPEN, "Expected '('");
	if (err) {
		return err;
	}
	if (!p_state.allow_objects) {
		return p_state.fail("Objects can't be created here: objects are not allowed.", ERR_UNAUTHORIZED);
	}
	err = p_state.expect(r_token, TK_IDENTIFIER, "Expected identifier with type of object");
	if (err) {
		return err;
	}
	const String type = r_token.value;
	Object *obj = ClassDB::instantiate(type);
	if (!obj) {
		return p_state.fail(vformat("Can't instantiate Object() of type '%s'", type));
	}
	// Held from here on: a reference-counted object through the value, which
	// frees it when the form fails; a plain one is freed with the value it
	// was read for when that fails.
	const Variant holder = obj;
	if (!obj->has_ancestry(Object::ANCESTRY_REF_COUNTED)) {
		p_state.plain_objects.push_back(obj->get_instance_id());
	}
	err = _parse_object_properties(r_token, obj, p_state, p_depth);
	if (err) {
		return err;
	}
	r_value = holder;
	return OK;
}

// The "name": value entries of an object form up to its closing
// parenthesis; a trailing comma is accepted.
Error VariantParser::_parse_object_properties(Token &r_token, Object *p_object, ParseState &p_state, int p_depth) {
	Error err = p_state.expect(r_token, TK_COMMA, "Expected ',' after object type");
	if (err) {
		return err;
	}
	bool at_key = true;
	bool need_comma = false;
	StringName key;
	while (true) {
		if (p_state.stream->is_eof()) {
			return p_state.fail("Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT);
		}
		err = p_state.get_token(r_token);
		if (err) {
			return err;
		}
		if (at_key) {
			if (r_token.type == TK_PAREN_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (r_token.type != TK_COMMA) {
					return p_state.fail("Expected ',' or ')' after property value");
				}
				need_comma = false;
				continue;
			}
			if (r_token.type != TK_STRING) {
				return p_state.fail("Expected property name as string");
			}
			key = String(r_token.value);
			err = p_state.expect(r_token, TK_COLON, "Expected ':'");
			if (err) {
				return err;
			}
			at_key = false;
		} else {
			Variant v;
			err = _parse_value(r_token, v, p_state, p_depth + 1);
			if (err) {
				return err;
			}
			// Properties the object doesn't have are ignored.
			p_object->set(key, v);
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects) {
	ParseState state { p_stream, r_line, r_err_str, p_res_parser, p_allow_objects, {} };
	Error err = _parse_value(r_token, r_value, state, 0);
	if (err) {
		state.free_plain_objects(0);
	}
	return err;
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceParser *p_res_parser, bool p_allow_objects) {
	Token token;
	Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err) {
		return err;
	}
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	return parse_value(token, r_ret, p_stream, r_line, r_err_str, p_res_parser, p_allow_objects);
}

/* Tags */

Error VariantParser::_parse_tag(Token &r_token, Tag &r_tag, ParseState &p_state, bool p_simple_tag) {
	r_tag.fields.clear();

	if (p_simple_tag) {
		r_tag.name = String();
		Stream *stream = p_state.stream;
		const bool utf8 = stream->is_utf8();
		LocalVector<char> bytes;
		StringBuffer text;
		char32_t previous = 0;
		while (true) {
			const char32_t c = stream->get_char();
			if (stream->is_eof()) {
				return p_state.fail("Unexpected EOF while parsing simple tag");
			}
			if (c == ']' && previous != '\\') {
				break;
			}
			if (utf8) {
				bytes.push_back(char(c));
			} else {
				text += c;
			}
			previous = c;
		}
		String name;
		if (utf8) {
			name.append_utf8(bytes.ptr(), int(bytes.size()));
		} else {
			name = text.as_string();
		}
		r_tag.name = name.strip_edges();
		return OK;
	}

	// The tokenizer's codes are not looked at here: a lexical error shows
	// as the message about the token that was expected.
	p_state.get_token(r_token);
	if (r_token.type != TK_IDENTIFIER) {
		return p_state.fail("Expected identifier (tag name)");
	}
	r_tag.name = r_token.value;
	bool name_continues = true;
	while (true) {
		if (p_state.stream->is_eof()) {
			return p_state.fail(vformat("Unexpected EOF while parsing tag '%s'", r_tag.name), ERR_FILE_CORRUPT);
		}
		p_state.get_token(r_token);
		if (r_token.type == TK_BRACKET_CLOSE) {
			return OK;
		}
		if (name_continues && r_token.type == TK_PERIOD) {
			r_tag.name += ".";
			p_state.get_token(r_token);
		} else if (name_continues && r_token.type == TK_COLON) {
			r_tag.name += ":";
			p_state.get_token(r_token);
		} else {
			name_continues = false;
		}
		if (r_token.type != TK_IDENTIFIER) {
			return p_state.fail("Expected identifier");
		}
		const String id = r_token.value;
		if (name_continues) {
			r_tag.name += id;
			continue;
		}
		p_state.get_token(r_token);
		if (r_token.type != TK_EQUAL) {
			return p_state.fail("Expected '=' after identifier");
		}
		p_state.get_token(r_token);
		Variant value;
		const uint32_t objects_before = p_state.plain_objects.size();
		Error err = _parse_value(r_token, value, p_state, 0);
		if (err) {
			p_state.free_plain_objects(objects_before);
			return err;
		}
		r_tag.fields[id] = value;
	}
}

Error VariantParser::parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag) {
	ParseState state { p_stream, r_line, r_err_str, p_res_parser, true, {} };
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.type != TK_BRACKET_OPEN) {
		return state.fail("Expected '['");
	}
	return _parse_tag(token, r_tag, state, p_simple_tag);
}

Error VariantParser::parse_tag_assign_eof(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag) {
	r_assign = String();
	String what;
	while (true) {
		char32_t c;
		if (p_stream->saved) {
			c = p_stream->saved;
			p_stream->saved = 0;
		} else {
			c = p_stream->get_char();
		}
		if (p_stream->is_eof()) {
			return ERR_FILE_EOF;
		}

		if (c == ';') {
			while (true) {
				const char32_t ch = p_stream->get_char();
				if (p_stream->is_eof()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					r_line++;
					break;
				}
			}
			continue;
		}
		if (c == '[' && what.is_empty()) {
			p_stream->saved = '[';
			return parse_tag(p_stream, r_line, r_err_str, r_tag, p_res_parser, p_simple_tag);
		}
		if (c > 32) {
			if (c == '"') {
				p_stream->saved = '"';
				Token tk;
				Error err = get_token(p_stream, tk, r_line, r_err_str);
				if (err) {
					return err;
				}
				if (tk.type != TK_STRING) {
					r_err_str = "Error reading quoted string";
					return ERR_INVALID_DATA;
				}
				what = tk.value;
			} else if (c != '=') {
				what += c;
			} else {
				r_assign = what;
				Token token;
				get_token(p_stream, token, r_line, r_err_str);
				return parse_value(token, r_value, p_stream, r_line, r_err_str, p_res_parser);
			}
		} else if (c == '\n') {
			r_line++;
		}
	}
}

/* Writer */

namespace variant_writer_local {

// The text of a float: the shortest digits of the 32-bit float when the value
// is exact in 32 bits, else those of the 64-bit value.
String rtos_fix(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat && p_value == -std::numeric_limits<double>::infinity()) {
		return "inf_neg";
	}
	const float single = float(p_value);
	if (double(single) == p_value) {
		return String::num_scientific(single);
	}
	return String::num_scientific(p_value);
}

// The given reals joined with ", ".
String join_reals(const real_t *p_values, int p_count, bool p_compat) {
	String text;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += rtos_fix(p_values[i], p_compat);
	}
	return text;
}

String constructor(const char *p_name, const String &p_arguments) {
	return String(p_name) + "(" + p_arguments + ")";
}

// The packed array of numbers or of flat components, p_width per element.
template <typename T, int p_width, typename Text>
String packed_text(const char *p_name, const Vector<T> &p_array, Text p_text) {
	String text = String(p_name) + "(";
	const T *ptr = p_array.ptr();
	const int64_t size = p_array.size();
	for (int64_t i = 0; i < size; i++) {
		for (int j = 0; j < p_width; j++) {
			if (i > 0 || j > 0) {
				text += ", ";
			}
			text += p_text(ptr[i], j);
		}
	}
	text += ")";
	return text;
}

Error string_sink(void *p_ud, const String &p_string) {
	*static_cast<String *>(p_ud) += p_string;
	return OK;
}

constexpr int MAX_WRITE_RECURSION = 100;

// Dictionary entries by their keys in string-like order.
struct KeyOrder {
	bool operator()(const KeyValue<Variant, Variant> *p_a, const KeyValue<Variant, Variant> *p_b) const {
		return Variant::string_like_less(p_a->key, p_b->key);
	}
};

// The text that stands for a resource: the caller's reference text, else a
// reference to the file the resource was loaded from; empty when it has
// neither (it is then written with its properties).
String resource_reference_text(const Ref<Resource> &p_resource, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud) {
	if (p_resource.is_null()) {
		return String();
	}
	if (p_encode_res_func) {
		const String text = p_encode_res_func(p_encode_res_ud, p_resource);
		if (!text.is_empty()) {
			return text;
		}
	}
	const String path = p_resource->get_path();
	if (!path.is_resource_file_path()) {
		return String();
	}
	const ResourceUID *uids = ResourceUID::get_singleton();
	const ResourceUID::ID id = uids ? uids->find_id_for_path(path) : ResourceUID::INVALID_ID;
	if (id != ResourceUID::INVALID_ID) {
		return "Resource(\"" + uids->id_to_text(id) + "\", \"" + path.c_escape_quotes() + "\")";
	}
	return "Resource(\"" + path.c_escape_quotes() + "\")";
}

// The type of a typed container's slot: a reference to its script, else its
// class, else its built-in type's name ("Variant" for an untyped dictionary
// slot). p_slot names the slot in the report of a script without a path.
String type_text(const ContainerElementType &p_type, bool p_dictionary, const char *p_slot, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud) {
	if (p_type.script.is_valid()) {
		const String reference = resource_reference_text(p_type.script, p_encode_res_func, p_encode_res_ud);
		if (!reference.is_empty()) {
			return reference;
		}
		ERR_PRINT(vformat("Failed to encode a path to a custom script for %s.", String(p_slot)));
		return p_type.class_name;
	}
	if (!p_type.class_name.is_empty()) {
		return p_type.class_name;
	}
	if (p_type.type == Variant::NIL && p_dictionary) {
		return "Variant";
	}
	return Variant::get_type_name(p_type.type);
}

void write_dictionary_body(const Dictionary &dict, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	const auto store = [&](const String &p_text) { p_store_string_func(p_store_string_ud, p_text); };
	const auto write_nested = [&](const Variant &p_value) {
		VariantWriter::write(p_value, p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
	};
	// The entries in key order, without copying them.
	LocalVector<const KeyValue<Variant, Variant> *> entries;
	entries.reserve(uint32_t(dict.size()));
	for (const KeyValue<Variant, Variant> &entry : dict) {
		entries.push_back(&entry);
	}
	entries.sort_custom<KeyOrder>();
	if (entries.is_empty()) {
		store("{}");
		return;
	}
	store("{\n");
	for (uint32_t i = 0; i < entries.size(); i++) {
		write_nested(entries[i]->key);
		store(": ");
		write_nested(entries[i]->value);
		store(i + 1 < entries.size() ? ",\n" : "\n");
	}
	store("}");
}

} // namespace variant_writer_local

Error VariantWriter::write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	using namespace variant_writer_local;

	const auto store = [&](const String &p_text) { p_store_string_func(p_store_string_ud, p_text); };
	const auto write_nested = [&](const Variant &p_value) {
		write(p_value, p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
	};

	switch (p_variant.get_type()) {
		case Variant::NIL:
			store("null");
			break;
		case Variant::BOOL:
			store(bool(p_variant) ? "true" : "false");
			break;
		case Variant::INT:
			store(itos(int64_t(p_variant)));
			break;
		case Variant::FLOAT: {
			String text = rtos_fix(double(p_variant), p_compat);
			if (text != "inf" && text != "-inf" && text != "nan" && text.find_char('.') < 0 && text.find_char('e') < 0 && text.find_char('E') < 0) {
				text += ".0";
			}
			store(text);
		} break;
		case Variant::STRING:
			store("\"" + String(p_variant).c_escape_quotes() + "\"");
			break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			const real_t values[] = { v.x, v.y };
			store(constructor("Vector2", join_reals(values, 2, p_compat)));
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			store("Vector2i(" + itos(v.x) + ", " + itos(v.y) + ")");
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			const real_t values[] = { r.position.x, r.position.y, r.size.x, r.size.y };
			store(constructor("Rect2", join_reals(values, 4, p_compat)));
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			store("Rect2i(" + itos(r.position.x) + ", " + itos(r.position.y) + ", " + itos(r.size.x) + ", " + itos(r.size.y) + ")");
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			const real_t values[] = { v.x, v.y, v.z };
			store(constructor("Vector3", join_reals(values, 3, p_compat)));
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			store("Vector3i(" + itos(v.x) + ", " + itos(v.y) + ", " + itos(v.z) + ")");
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D m = p_variant;
			const real_t values[] = { m.columns[0].x, m.columns[0].y, m.columns[1].x, m.columns[1].y, m.columns[2].x, m.columns[2].y };
			store(constructor("Transform2D", join_reals(values, 6, p_compat)));
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			const real_t values[] = { v.x, v.y, v.z, v.w };
			store(constructor("Vector4", join_reals(values, 4, p_compat)));
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			store("Vector4i(" + itos(v.x) + ", " + itos(v.y) + ", " + itos(v.z) + ", " + itos(v.w) + ")");
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			const real_t values[] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			store(constructor("Plane", join_reals(values, 4, p_compat)));
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			const real_t values[] = { q.x, q.y, q.z, q.w };
			store(constructor("Quaternion", join_reals(values, 4, p_compat)));
		} break;
		case Variant::AABB: {
			const AABB b = p_variant;
			const real_t values[] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			store(constructor("AABB", join_reals(values, 6, p_compat)));
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			real_t values[9];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					values[i * 3 + j] = b.rows[i][j];
				}
			}
			store(constructor("Basis", join_reals(values, 9, p_compat)));
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			real_t values[12];
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					values[i * 3 + j] = t.basis.rows[i][j];
				}
			}
			values[9] = t.origin.x;
			values[10] = t.origin.y;
			values[11] = t.origin.z;
			store(constructor("Transform3D", join_reals(values, 12, p_compat)));
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			real_t values[16];
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					values[i * 4 + j] = p.columns[i][j];
				}
			}
			store(constructor("Projection", join_reals(values, 16, p_compat)));
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			const real_t values[] = { c.r, c.g, c.b, c.a };
			store(constructor("Color", join_reals(values, 4, p_compat)));
		} break;
		case Variant::STRING_NAME:
			store("&\"" + String(StringName(p_variant)).c_escape() + "\"");
			break;
		case Variant::NODE_PATH:
			store("NodePath(\"" + String(NodePath(p_variant)).c_escape() + "\")");
			break;
		case Variant::RID: {
			const RID rid = p_variant;
			// The id as a signed number reads back to the same 64 bits.
			store(rid.get_id() == 0 ? String("RID()") : "RID(" + itos(int64_t(rid.get_id())) + ")");
		} break;
		case Variant::OBJECT: {
			if (p_recursion_count > MAX_WRITE_RECURSION) {
				ERR_PRINT("Max recursion reached");
				store("null");
				break;
			}
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				store("null");
				break;
			}
			if (obj->has_ancestry(Object::ANCESTRY_RESOURCE)) {
				const String reference = resource_reference_text(Ref<Resource>(p_variant), p_encode_res_func, p_encode_res_ud);
				if (!reference.is_empty()) {
					store(reference);
					break;
				}
			}
			// The object with its stored properties.
			store("Object(" + obj->get_class() + ",");
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			bool first = true;
			for (const PropertyInfo &property : properties) {
				if (!(property.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				if (!first) {
					store(",");
				}
				first = false;
				store("\"" + property.name + "\":");
				write_nested(obj->get(property.name));
			}
			store(")\n");
		} break;
		case Variant::CALLABLE:
			store("Callable()");
			break;
		case Variant::SIGNAL:
			store("Signal()");
			break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			const ContainerElementType key_type = dict.get_key_type();
			const ContainerElementType value_type = dict.get_value_type();
			const bool typed = key_type.type != Variant::NIL || value_type.type != Variant::NIL;
			if (typed) {
				store("Dictionary[" + type_text(key_type, true, "a dictionary key type", p_encode_res_func, p_encode_res_ud) + ", " + type_text(value_type, true, "a dictionary value type", p_encode_res_func, p_encode_res_ud) + "](");
			}
			if (p_recursion_count > MAX_WRITE_RECURSION) {
				ERR_PRINT("Max recursion reached");
				store("{}");
			} else {
				write_dictionary_body(dict, p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count, p_compat);
			}
			if (typed) {
				store(")");
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			const ContainerElementType element_type = array.get_element_type();
			const bool typed = element_type.type != Variant::NIL;
			if (typed) {
				store("Array[" + type_text(element_type, false, "an array type", p_encode_res_func, p_encode_res_ud) + "](");
			}
			if (p_recursion_count > MAX_WRITE_RECURSION) {
				ERR_PRINT("Max recursion reached");
				store("[]");
			} else {
				store("[");
				const int size = array.size();
				for (int i = 0; i < size; i++) {
					if (i > 0) {
						store(", ");
					}
					write_nested(array[i]);
				}
				store("]");
			}
			if (typed) {
				store(")");
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray bytes = p_variant;
			if (p_compat) {
				store(packed_text<uint8_t, 1>("PackedByteArray", bytes, [](uint8_t p_byte, int) { return itos(p_byte); }));
			} else if (bytes.is_empty()) {
				store("PackedByteArray()");
			} else {
				store("PackedByteArray(\"" + CryptoCore::b64_encode_to_string(bytes.ptr(), size_t(bytes.size())) + "\")");
			}
		} break;
		case Variant::PACKED_INT32_ARRAY:
			store(packed_text<int32_t, 1>("PackedInt32Array", PackedInt32Array(p_variant), [](int32_t p_value, int) { return itos(p_value); }));
			break;
		case Variant::PACKED_INT64_ARRAY:
			store(packed_text<int64_t, 1>("PackedInt64Array", PackedInt64Array(p_variant), [](int64_t p_value, int) { return itos(p_value); }));
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			store(packed_text<float, 1>("PackedFloat32Array", PackedFloat32Array(p_variant), [&](float p_value, int) { return rtos_fix(p_value, p_compat); }));
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			store(packed_text<double, 1>("PackedFloat64Array", PackedFloat64Array(p_variant), [&](double p_value, int) { return rtos_fix(p_value, p_compat); }));
			break;
		case Variant::PACKED_STRING_ARRAY:
			store(packed_text<String, 1>("PackedStringArray", PackedStringArray(p_variant), [](const String &p_value, int) { return "\"" + p_value.c_escape() + "\""; }));
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			store(packed_text<Vector2, 2>("PackedVector2Array", PackedVector2Array(p_variant), [&](const Vector2 &p_value, int p_axis) { return rtos_fix(p_value[p_axis], p_compat); }));
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			store(packed_text<Vector3, 3>("PackedVector3Array", PackedVector3Array(p_variant), [&](const Vector3 &p_value, int p_axis) { return rtos_fix(p_value[p_axis], p_compat); }));
			break;
		case Variant::PACKED_COLOR_ARRAY:
			store(packed_text<Color, 4>("PackedColorArray", PackedColorArray(p_variant), [&](const Color &p_value, int p_axis) { return rtos_fix(p_value[p_axis], p_compat); }));
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			store(packed_text<Vector4, 4>("PackedVector4Array", PackedVector4Array(p_variant), [&](const Vector4 &p_value, int p_axis) { return rtos_fix(p_value[p_axis], p_compat); }));
			break;
		default:
			ERR_PRINT("Unknown variant type");
			return ERR_BUG;
	}
	return OK;
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	return write(p_variant, variant_writer_local::string_sink, &r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}
