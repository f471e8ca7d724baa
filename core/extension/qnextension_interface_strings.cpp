// The string and name entries of the interface table: engine strings built
// from C text in Latin-1, UTF-8, UTF-16 and UTF-32 (the wide forms are
// UTF-32 here, wchar_t being 32 bits), copied out in those encodings, read
// and written by code point, appended to and resized; names built from
// UTF-8. The constructing entries' destinations are raw memory.

#include "core/extension/qnextension_interface_entries.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/span.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(wchar_t) == sizeof(char32_t), "The wide string entries read and write UTF-32.");

namespace qnextension_interface_strings_local {

String *new_string(QNExtensionUninitializedStringPtr r_dest) {
	return memnew_placement(r_dest, String);
}

String *self(QNExtensionStringPtr p_self) {
	return static_cast<String *>(p_self);
}

const String *self(QNExtensionConstStringPtr p_self) {
	return static_cast<const String *>(p_self);
}

const char32_t *utf32(const wchar_t *p_text) {
	return reinterpret_cast<const char32_t *>(p_text);
}

// Code points up to the first 0, or at most p_length of them when it is not
// negative; a null text adds nothing.
void append_code_points(String *r_string, const char32_t *p_text, int64_t p_length) {
	if (p_text == nullptr) {
		return;
	}
	if (p_length < 0) {
		r_string->append_utf32(p_text);
		return;
	}
	int64_t count = 0;
	while (count < p_length && p_text[count] != 0) {
		count++;
	}
	r_string->append_utf32(Span<char32_t>(p_text, uint64_t(count)));
}

// Copies the first units of an encoded form into the caller's buffer (when
// it gave one) and answers the form's full length.
template <typename T>
int64_t copy_out(const T *p_units, int64_t p_count, T *r_text, int64_t p_max_write_length) {
	if (r_text != nullptr && p_max_write_length > 0) {
		memcpy(r_text, p_units, size_t(std::min(p_count, p_max_write_length)) * sizeof(T));
	}
	return p_count;
}

} // namespace qnextension_interface_strings_local

namespace qnextension_interface {

namespace sl = qnextension_interface_strings_local;

/* Building strings */

void string_new_with_latin1_chars(QNExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	sl::new_string(r_dest)->append_latin1(p_contents);
}

void string_new_with_utf8_chars(QNExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	sl::new_string(r_dest)->append_utf8(p_contents);
}

void string_new_with_utf16_chars(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	sl::new_string(r_dest)->append_utf16(p_contents);
}

void string_new_with_utf32_chars(QNExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	sl::append_code_points(sl::new_string(r_dest), p_contents, -1);
}

void string_new_with_wide_chars(QNExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	sl::append_code_points(sl::new_string(r_dest), sl::utf32(p_contents), -1);
}

void string_new_with_latin1_chars_and_len(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size) {
	String *dest = sl::new_string(r_dest);
	if (p_contents == nullptr) {
		return;
	}
	// A 0 byte ends the text early.
	const size_t length = p_size < 0 ? strlen(p_contents) : strnlen(p_contents, size_t(p_size));
	dest->append_latin1(Span<char>(p_contents, length));
}

void string_new_with_utf8_chars_and_len(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size) {
	sl::new_string(r_dest)->append_utf8(p_contents, int32_t(p_size));
}

int32_t string_new_with_utf8_chars_and_len2(QNExtensionUninitializedStringPtr r_dest, const char *p_contents, QNExtensionInt p_size) {
	return int32_t(sl::new_string(r_dest)->append_utf8(p_contents, int32_t(p_size)));
}

void string_new_with_utf16_chars_and_len(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, QNExtensionInt p_char_count) {
	sl::new_string(r_dest)->append_utf16(p_contents, int32_t(p_char_count));
}

int32_t string_new_with_utf16_chars_and_len2(QNExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, QNExtensionInt p_char_count, QNExtensionBool p_default_little_endian) {
	return int32_t(sl::new_string(r_dest)->append_utf16(p_contents, int32_t(p_char_count), p_default_little_endian != 0));
}

void string_new_with_utf32_chars_and_len(QNExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, QNExtensionInt p_char_count) {
	sl::append_code_points(sl::new_string(r_dest), p_contents, p_char_count);
}

void string_new_with_wide_chars_and_len(QNExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, QNExtensionInt p_char_count) {
	sl::append_code_points(sl::new_string(r_dest), sl::utf32(p_contents), p_char_count);
}

/* Copying strings out */

QNExtensionInt string_to_latin1_chars(QNExtensionConstStringPtr p_self, char *r_text, QNExtensionInt p_max_write_length) {
	const CharString latin1 = sl::self(p_self)->ascii(true);
	return sl::copy_out(latin1.get_data(), latin1.length(), r_text, p_max_write_length);
}

QNExtensionInt string_to_utf8_chars(QNExtensionConstStringPtr p_self, char *r_text, QNExtensionInt p_max_write_length) {
	const CharString utf8 = sl::self(p_self)->utf8();
	return sl::copy_out(utf8.get_data(), utf8.length(), r_text, p_max_write_length);
}

QNExtensionInt string_to_utf16_chars(QNExtensionConstStringPtr p_self, char16_t *r_text, QNExtensionInt p_max_write_length) {
	const Char16String utf16 = sl::self(p_self)->utf16();
	return sl::copy_out(utf16.get_data(), utf16.length(), r_text, p_max_write_length);
}

QNExtensionInt string_to_utf32_chars(QNExtensionConstStringPtr p_self, char32_t *r_text, QNExtensionInt p_max_write_length) {
	const String *self = sl::self(p_self);
	return sl::copy_out(self->get_data(), self->length(), r_text, p_max_write_length);
}

QNExtensionInt string_to_wide_chars(QNExtensionConstStringPtr p_self, wchar_t *r_text, QNExtensionInt p_max_write_length) {
	return string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
}

/* Code points in place */

char32_t *string_operator_index(QNExtensionStringPtr p_self, QNExtensionInt p_index) {
	String *self = sl::self(p_self);
	// The terminating 0 may be addressed; an empty string has no buffer.
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

const char32_t *string_operator_index_const(QNExtensionConstStringPtr p_self, QNExtensionInt p_index) {
	const String *self = sl::self(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptr() + p_index;
}

void string_operator_plus_eq_string(QNExtensionStringPtr p_self, QNExtensionConstStringPtr p_b) {
	*sl::self(p_self) += *sl::self(p_b);
}

void string_operator_plus_eq_char(QNExtensionStringPtr p_self, char32_t p_b) {
	*sl::self(p_self) += p_b;
}

void string_operator_plus_eq_cstr(QNExtensionStringPtr p_self, const char *p_b) {
	*sl::self(p_self) += p_b;
}

void string_operator_plus_eq_wcstr(QNExtensionStringPtr p_self, const wchar_t *p_b) {
	sl::append_code_points(sl::self(p_self), sl::utf32(p_b), -1);
}

void string_operator_plus_eq_c32str(QNExtensionStringPtr p_self, const char32_t *p_b) {
	sl::append_code_points(sl::self(p_self), p_b, -1);
}

int32_t string_resize(QNExtensionStringPtr p_self, QNExtensionInt p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	// The library writes the new code points and the terminator itself.
	return int32_t(sl::self(p_self)->resize_uninitialized(p_size));
}

/* Names */

void string_name_new_with_utf8_chars(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents) {
	String text;
	text.append_utf8(p_contents);
	memnew_placement(r_dest, StringName(text));
}

void string_name_new_with_utf8_chars_and_len(QNExtensionUninitializedStringNamePtr r_dest, const char *p_contents, QNExtensionInt p_size) {
	String text;
	text.append_utf8(p_contents, int32_t(p_size));
	memnew_placement(r_dest, StringName(text));
}

} // namespace qnextension_interface
