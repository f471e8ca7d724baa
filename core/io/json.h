#pragma once

// JSON: reads JSON text into values and writes values as JSON text. A parsed
// document is a resource, so it loads from and saves to ".json" files (see
// json_resource_format.h). Scripts parse with an object (`parse`, then
// `get_data` or the error line and message) or with the static
// `parse_string`, and write with the static `stringify`.
//
// The reader is slightly lenient: a comma before a closing bracket or brace
// is accepted and raw control characters may stand inside strings. Every
// number reads as a 64-bit float, integers included. The writer gives compact
// or indented text, keys sorted or in insertion order, floats at display or
// full precision, and replaces a container met again inside itself.
//
// `from_native` and `to_native` carry every engine value through that plain
// JSON tree: numbers and text become prefixed strings ("i:5", "f:0.5",
// "s:abc"), compound values dictionaries with "type" and "args". Objects, and
// containers typed with a class or script, cross only when the caller allows.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class JSON : public Resource {
	QNCLASS(JSON, Resource);

public:
	enum TokenType : int32_t {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_NUMBER,
		TK_COLON,
		TK_COMMA,
		TK_EOF,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

private:
	// The display names of the token kinds, as messages quote them.
	static const char *tk_name[TK_MAX];

	String text;
	Variant data;
	String err_str;
	int32_t err_line = 0;

	static Error _get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str);
	static Error _parse_value(Variant &r_value, Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _parse_array(Array &r_array, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _parse_object(Dictionary &r_object, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line);

	static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<const void *> &r_markers, bool p_full_precision);

	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);
	// The object forms, apart from the walk above (the pointer is unused).
	static QUARN_NO_INLINE Variant _from_native(const Object *, const Variant &p_variant, bool p_full_objects, int p_depth);
	static QUARN_NO_INLINE Variant _to_native(const Object *, const Dictionary &p_dict, bool p_allow_objects, int p_depth);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_json_string, bool p_keep_text = false);
	String get_parsed_text() const;

	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	static Variant parse_string(const String &p_json_string);

	Variant get_data() const { return data; }
	void set_data(const Variant &p_data);
	int get_error_line() const { return err_line; }
	String get_error_message() const { return err_str; }

	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);
};
