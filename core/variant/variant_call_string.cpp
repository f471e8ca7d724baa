// The built-in methods of String and StringName. Each is bound to the String
// operation of the same name; every method but the static ones and "hash"
// is registered for String and at once for StringName, where it runs on the
// name's text, so both method lists keep one order.

#include "core/variant/variant_builtin_bind.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

namespace variant_call_string_local {

// A const String member for both text types, with the same defaults.
template <auto M>
void bind_text_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_method<BuiltinMember<M>>(Variant::STRING, p_name, p_defaults);
	bind_builtin_method<BuiltinStringNameMember<M>>(Variant::STRING_NAME, p_name, p_defaults);
}

#define QUARN_BIND_TEXT(m_name, ...) bind_text_method<&String::m_name>(#m_name, ##__VA_ARGS__)
// An overloaded operation: the String form is named by its signature.
#define QUARN_BIND_TEXT_OVERLOAD(m_name, m_signature, ...) bind_text_method<static_cast<m_signature>(&String::m_name)>(#m_name, ##__VA_ARGS__)

typedef String (String::*StringFromString)(const String &) const;
typedef String (String::*StringFromTwoStrings)(const String &, const String &) const;
typedef int (String::*IntFromStringInt)(const String &, int) const;
typedef int (String::*IntFromStringIntInt)(const String &, int, int) const;
typedef bool (String::*BoolFromString)(const String &) const;
typedef PackedStringArray (String::*SplitForm)(const String &, bool, int) const;

void register_comparison_and_editing_methods() {
	QUARN_BIND_TEXT(casecmp_to);
	QUARN_BIND_TEXT(nocasecmp_to);
	QUARN_BIND_TEXT(naturalcasecmp_to);
	QUARN_BIND_TEXT(naturalnocasecmp_to);
	QUARN_BIND_TEXT(filecasecmp_to);
	QUARN_BIND_TEXT(filenocasecmp_to);
	QUARN_BIND_TEXT(length);
	QUARN_BIND_TEXT(substr, { Variant(-1) });
	QUARN_BIND_TEXT_OVERLOAD(get_slice, String(String::*)(const String &, int) const);
	QUARN_BIND_TEXT(get_slicec);
	QUARN_BIND_TEXT_OVERLOAD(get_slice_count, int(String::*)(const String &) const);
	QUARN_BIND_TEXT_OVERLOAD(find, IntFromStringInt, { Variant(0) });
	QUARN_BIND_TEXT_OVERLOAD(findn, IntFromStringInt, { Variant(0) });
	QUARN_BIND_TEXT_OVERLOAD(count, IntFromStringIntInt, { Variant(0), Variant(0) });
	QUARN_BIND_TEXT_OVERLOAD(countn, IntFromStringIntInt, { Variant(0), Variant(0) });
	QUARN_BIND_TEXT_OVERLOAD(rfind, IntFromStringInt, { Variant(-1) });
	QUARN_BIND_TEXT_OVERLOAD(rfindn, IntFromStringInt, { Variant(-1) });
	QUARN_BIND_TEXT(match);
	QUARN_BIND_TEXT(matchn);
	QUARN_BIND_TEXT_OVERLOAD(begins_with, BoolFromString);
	QUARN_BIND_TEXT_OVERLOAD(ends_with, BoolFromString);
	QUARN_BIND_TEXT(is_subsequence_of);
	QUARN_BIND_TEXT(is_subsequence_ofn);
	QUARN_BIND_TEXT(bigrams);
	QUARN_BIND_TEXT(similarity);
	QUARN_BIND_TEXT(format, { Variant("{_}") });
	QUARN_BIND_TEXT_OVERLOAD(replace, StringFromTwoStrings);
	QUARN_BIND_TEXT_OVERLOAD(replacen, StringFromTwoStrings);
	QUARN_BIND_TEXT(replace_char);
	QUARN_BIND_TEXT_OVERLOAD(replace_chars, String(String::*)(const String &, char32_t) const);
	QUARN_BIND_TEXT(remove_char);
	QUARN_BIND_TEXT_OVERLOAD(remove_chars, StringFromString);
	QUARN_BIND_TEXT(repeat);
	QUARN_BIND_TEXT(reverse);
	QUARN_BIND_TEXT(insert);
	QUARN_BIND_TEXT(erase, { Variant(1) });
}

void register_case_split_and_path_methods() {
	QUARN_BIND_TEXT(capitalize);
	QUARN_BIND_TEXT(to_camel_case);
	QUARN_BIND_TEXT(to_pascal_case);
	QUARN_BIND_TEXT(to_snake_case);
	QUARN_BIND_TEXT(to_kebab_case);
	QUARN_BIND_TEXT_OVERLOAD(split, SplitForm, { Variant(String()), Variant(true), Variant(0) });
	QUARN_BIND_TEXT_OVERLOAD(rsplit, SplitForm, { Variant(String()), Variant(true), Variant(0) });
	QUARN_BIND_TEXT(split_floats, { Variant(true) });
	QUARN_BIND_TEXT(join);
	QUARN_BIND_TEXT(to_upper);
	QUARN_BIND_TEXT(to_lower);
	QUARN_BIND_TEXT(left);
	QUARN_BIND_TEXT(right);
	QUARN_BIND_TEXT(strip_edges, { Variant(true), Variant(true) });
	QUARN_BIND_TEXT(strip_escapes);
	QUARN_BIND_TEXT(lstrip);
	QUARN_BIND_TEXT(rstrip);
	QUARN_BIND_TEXT(get_extension);
	QUARN_BIND_TEXT(get_basename);
	QUARN_BIND_TEXT(path_join);
	QUARN_BIND_TEXT(unicode_at);
	QUARN_BIND_TEXT(indent);
	QUARN_BIND_TEXT(dedent);
	// StringName has its own hash, registered last.
	bind_builtin_method<BuiltinMember<static_cast<uint32_t (String::*)() const>(&String::hash)>>(Variant::STRING, "hash");
	QUARN_BIND_TEXT(md5_text);
	QUARN_BIND_TEXT(sha1_text);
	QUARN_BIND_TEXT(sha256_text);
	QUARN_BIND_TEXT(md5_buffer);
	QUARN_BIND_TEXT(sha1_buffer);
	QUARN_BIND_TEXT(sha256_buffer);
	QUARN_BIND_TEXT(is_empty);
	QUARN_BIND_TEXT(contains);
	QUARN_BIND_TEXT(containsn);
	QUARN_BIND_TEXT(is_absolute_path);
	QUARN_BIND_TEXT(is_relative_path);
	QUARN_BIND_TEXT(simplify_path);
	QUARN_BIND_TEXT(get_base_dir);
	QUARN_BIND_TEXT(get_file);
	QUARN_BIND_TEXT(xml_escape, { Variant(false) });
}

void register_escape_validation_and_conversion_methods() {
	QUARN_BIND_TEXT(xml_unescape);
	QUARN_BIND_TEXT(uri_encode);
	QUARN_BIND_TEXT(uri_decode);
	QUARN_BIND_TEXT(uri_file_decode);
	QUARN_BIND_TEXT(c_escape);
	QUARN_BIND_TEXT(c_unescape);
	QUARN_BIND_TEXT(json_escape);
	QUARN_BIND_TEXT(validate_node_name);
	QUARN_BIND_TEXT(validate_filename);
	QUARN_BIND_TEXT(is_valid_ascii_identifier);
	QUARN_BIND_TEXT(is_valid_unicode_identifier);
	QUARN_BIND_TEXT(is_valid_identifier);
	QUARN_BIND_TEXT(is_valid_int);
	QUARN_BIND_TEXT(is_valid_float);
	QUARN_BIND_TEXT(is_valid_hex_number, { Variant(false) });
	QUARN_BIND_TEXT(is_valid_html_color);
	QUARN_BIND_TEXT(is_valid_ip_address);
	QUARN_BIND_TEXT(is_valid_filename);
	QUARN_BIND_TEXT_OVERLOAD(to_int, int64_t(String::*)() const);
	QUARN_BIND_TEXT_OVERLOAD(to_float, double(String::*)() const);
	QUARN_BIND_TEXT(hex_to_int);
	QUARN_BIND_TEXT(bin_to_int);
	QUARN_BIND_TEXT(lpad, { Variant(" ") });
	QUARN_BIND_TEXT(rpad, { Variant(" ") });
	QUARN_BIND_TEXT(pad_decimals);
	QUARN_BIND_TEXT(pad_zeros);
	QUARN_BIND_TEXT_OVERLOAD(trim_prefix, StringFromString);
	QUARN_BIND_TEXT_OVERLOAD(trim_suffix, StringFromString);
	QUARN_BIND_TEXT(to_ascii_buffer);
	QUARN_BIND_TEXT(to_utf8_buffer);
	QUARN_BIND_TEXT(to_utf16_buffer);
	QUARN_BIND_TEXT(to_utf32_buffer);
	QUARN_BIND_TEXT(to_wchar_buffer);
	QUARN_BIND_TEXT(to_multibyte_char_buffer, { Variant(String()) });
	QUARN_BIND_TEXT(hex_decode);

	bind_builtin_method<BuiltinStatic<static_cast<String (*)(double)>(&String::num_scientific)>>(Variant::STRING, "num_scientific");
	bind_builtin_method<BuiltinStatic<&String::num>>(Variant::STRING, "num", { Variant(-1) });
	bind_builtin_method<BuiltinStatic<&String::num_int64>>(Variant::STRING, "num_int64", { Variant(10), Variant(false) });
	bind_builtin_method<BuiltinStatic<&String::num_uint64>>(Variant::STRING, "num_uint64", { Variant(10), Variant(false) });
	bind_builtin_method<BuiltinStatic<&String::chr>>(Variant::STRING, "chr");
	bind_builtin_method<BuiltinStatic<&String::humanize_size>>(Variant::STRING, "humanize_size");

	bind_builtin_method<BuiltinMember<&StringName::hash>>(Variant::STRING_NAME, "hash");
}

#undef QUARN_BIND_TEXT
#undef QUARN_BIND_TEXT_OVERLOAD

} // namespace variant_call_string_local

void register_string_builtin_methods() {
	using namespace variant_call_string_local;
	register_comparison_and_editing_methods();
	register_case_split_and_path_methods();
	register_escape_validation_and_conversion_methods();
}
