#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ustring_local {

constexpr char32_t replacement_char = 0xfffd;

bool is_surrogate(char32_t p_char) {
	return (p_char & 0xfffff800) == 0xd800;
}
bool is_lead_surrogate(char32_t p_char) {
	return (p_char & 0xfffffc00) == 0xd800;
}
bool is_trail_surrogate(char32_t p_char) {
	return (p_char & 0xfffffc00) == 0xdc00;
}
bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

// Prints a decoding problem on the error output. p_format is one of the
// fixed message texts, with %x (lower-case hexadecimal) and %d arguments.
void report_unicode_error(bool p_critical, const char *p_format, ...) __attribute__((format(printf, 2, 3)));

void report_unicode_error(bool p_critical, const char *p_format, ...) {
	char message[128];
	va_list args;
	va_start(args, p_format);
	vsnprintf(message, sizeof(message), p_format, args);
	va_end(args);

	String text;
	if (p_critical) {
		text = U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ";
	} else {
		text = "Unicode parsing error: ";
	}
	text += message;
	_print_error(text);
}

// Natural order over two terminated texts, from the leading-dot rule on.
signed char natural_compare(const char32_t *p_a, const char32_t *p_b, bool p_nocase) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;

	// A text starting with '.' sorts before any text that does not.
	while (*a == '.') {
		if (*b != '.') {
			return -1;
		}
		a++;
		b++;
		if (!*a && !*b) {
			return 0;
		}
		if (!*b) {
			return 1;
		}
		if (!*a) {
			return -1;
		}
	}
	if (*b == '.') {
		return 1;
	}

	while (*a) {
		if (!*b) {
			return 1;
		}
		if (is_digit(*a)) {
			if (!is_digit(*b)) {
				return -1;
			}
			// Compare the digit runs as numbers: leading zeros do not count,
			// then the longer run is the larger number.
			const char32_t *a_end = a;
			while (is_digit(*a_end)) {
				a_end++;
			}
			const char32_t *b_end = b;
			while (is_digit(*b_end)) {
				b_end++;
			}
			while (a < a_end && *a == '0') {
				a++;
			}
			while (b < b_end && *b == '0') {
				b++;
			}
			if (a_end - a < b_end - b) {
				return -1;
			}
			if (a_end - a > b_end - b) {
				return 1;
			}
			while (a < a_end) {
				if (*a < *b) {
					return -1;
				}
				if (*a > *b) {
					return 1;
				}
				a++;
				b++;
			}
		} else if (is_digit(*b)) {
			return 1;
		} else {
			if (p_nocase) {
				const int32_t c = int32_t(upper_case_of(*a));
				const int32_t d = int32_t(upper_case_of(*b));
				if (c < d) {
					return -1;
				}
				if (c > d) {
					return 1;
				}
			} else {
				if (*a < *b) {
					return -1;
				}
				if (*a > *b) {
					return 1;
				}
			}
			a++;
			b++;
		}
	}
	return *b ? -1 : 0;
}

// File-name order: texts starting with '.' first, then those starting with
// '_', then the rest; shared leading underscores are skipped.
signed char file_compare(const char32_t *p_a, const char32_t *p_b, bool p_nocase) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;
	while (true) {
		if (*a == '_') {
			if (!*b) {
				break;
			}
			if (*b == '_') {
				a++;
				b++;
				continue;
			}
			return *b == '.' ? 1 : -1;
		}
		if (!*a || *b != '_') {
			break;
		}
		return *a == '.' ? -1 : 1;
	}
	return natural_compare(a, b, p_nocase);
}

template <typename T>
uint32_t djb2_terminated(const T *p_str) {
	uint32_t h = HASH_DJB2_START;
	for (; *p_str; p_str++) {
		h = hash_djb2_one_32(uint32_t(std::make_unsigned_t<T>(*p_str)), h);
	}
	return h;
}

// djb2 over p_len units that may hold a terminator, stopping at the first
// one like djb2_terminated. Four units a step: h * 33^4 + c0 * 33^3 +
// c1 * 33^2 + c2 * 33 + c3 is the same sum as four single steps, with one
// multiplication on the critical path instead of four.
inline uint32_t djb2_bounded(const char32_t *p_str, int p_len) {
	uint32_t h = HASH_DJB2_START;
	int i = 0;
	for (; i + 4 <= p_len; i += 4) {
		const uint32_t c0 = p_str[i];
		const uint32_t c1 = p_str[i + 1];
		const uint32_t c2 = p_str[i + 2];
		const uint32_t c3 = p_str[i + 3];
		if (QUARN_UNLIKELY(c0 == 0 || c1 == 0 || c2 == 0 || c3 == 0)) {
			break;
		}
		h = h * (33u * 33u * 33u * 33u) + c0 * (33u * 33u * 33u) + c1 * (33u * 33u) + c2 * 33u + c3;
	}
	for (; i < p_len && p_str[i]; i++) {
		h = hash_djb2_one_32(uint32_t(p_str[i]), h);
	}
	return h;
}

template <typename T>
uint32_t djb2_counted(const T *p_str, int p_len) {
	uint32_t h = HASH_DJB2_START;
	for (int i = 0; i < p_len; i++) {
		h = hash_djb2_one_32(uint32_t(std::make_unsigned_t<T>(p_str[i])), h);
	}
	return h;
}

// The units as bytes, least significant byte first.
template <typename T>
PackedByteArray little_endian_bytes(const T *p_units, int p_count) {
	PackedByteArray out;
	if (p_count <= 0) {
		return out;
	}
	out.resize(int64_t(p_count) * int64_t(sizeof(T)));
	uint8_t *dst = out.ptrw();
	if constexpr (sizeof(T) == 1) {
		memcpy(dst, p_units, p_count);
	} else {
		for (int i = 0; i < p_count; i++) {
			const uint32_t unit = uint32_t(p_units[i]);
			for (size_t b = 0; b < sizeof(T); b++) {
				dst[i * sizeof(T) + b] = uint8_t(unit >> (8 * b));
			}
		}
	}
	return out;
}

// Compares code point by code point after mapping each through p_map; a
// shorter text that is a prefix of the other sorts first.
template <typename Map>
signed char compare_mapped(const String &p_a, const String &p_b, Map p_map) {
	if (p_a.is_empty()) {
		return p_b.is_empty() ? 0 : -1;
	}
	if (p_b.is_empty()) {
		return 1;
	}
	const char32_t *a = p_a.get_data();
	const char32_t *b = p_b.get_data();
	while (true) {
		if (!*a && !*b) {
			return 0;
		}
		if (!*a) {
			return -1;
		}
		if (!*b) {
			return 1;
		}
		const auto c = p_map(*a);
		const auto d = p_map(*b);
		if (c < d) {
			return -1;
		}
		if (c > d) {
			return 1;
		}
		a++;
		b++;
	}
}

} // namespace ustring_local

/*************************************************************************/
/*  Element access                                                       */
/*************************************************************************/

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return ptr()[p_idx];
}

void String::remove_at(int p_index) {
	// The terminator is not a code point: check against length() here, with
	// the buffer's own report texts, before the buffer removes anything.
	const int prev_size = length();
	if (QUARN_UNLIKELY(p_index < 0 || p_index >= prev_size)) {
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, prev_size, "p_index", "prev_size");
		return;
	}
	_cowdata.remove_at(p_index);
}

/*************************************************************************/
/*  Construction and assignment                                          */
/*************************************************************************/

String &String::operator=(const char *p_cstr) {
	resize(0);
	append_latin1(p_cstr);
	return *this;
}

String &String::operator=(const char32_t *p_str) {
	const char32_t *own = ptr();
	if (own && p_str >= own && p_str < own + size()) {
		// Releasing the buffer would free the text being assigned.
		String copy(p_str);
		*this = copy;
		return *this;
	}
	resize(0);
	append_utf32(p_str);
	return *this;
}

String &String::operator=(const char16_t *p_str) {
	resize(0);
	append_utf16(p_str);
	return *this;
}

String String::chr(char32_t p_char) {
	String s;
	s.append_utf32(Span<char32_t>(&p_char, 1));
	return s;
}

String String::from_utf8(const char *p_utf8, int p_len) {
	String s;
	s.append_utf8(p_utf8, p_len);
	return s;
}

String String::from_wchar(const char16_t *p_string, int p_len) {
	String s;
	s.append_utf16(p_string, p_len);
	return s;
}

/*************************************************************************/
/*  Appending and concatenation                                          */
/*************************************************************************/

void String::append_code_points(const char32_t *p_str, int p_count) {
	if (p_count <= 0) {
		return;
	}
	// The source may lie in this string's own buffer, which the resize can
	// move: remember its offset instead of the pointer.
	const char32_t *own = ptr();
	const bool from_self = own && p_str >= own && p_str < own + size();
	const int64_t offset = from_self ? p_str - own : 0;

	const int old_length = length();
	ERR_FAIL_COND(_resize_uninitialized(int64_t(old_length) + p_count + 1) != OK);
	char32_t *dst = ptrw();
	const char32_t *src = from_self ? dst + offset : p_str;
	memmove(dst + old_length, src, sizeof(char32_t) * p_count);
	dst[old_length + p_count] = 0;
}

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Nothing to keep: share the other buffer.
		*this = p_str;
		return *this;
	}
	append_code_points(p_str.ptr(), p_str.length());
	return *this;
}

String &String::operator+=(const char *p_str) {
	append_latin1(p_str);
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(Span<char32_t>(&p_char, 1));
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	append_utf32(p_str);
	return *this;
}

String &String::operator+=(const char16_t *p_str) {
	*this += String::from_wchar(p_str);
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String String::operator+(const char32_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char16_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String res(p_chr);
	res += p_str;
	return res;
}

String operator+(const char16_t *p_chr, const String &p_str) {
	String res = String::from_wchar(p_chr);
	res += p_str;
	return res;
}

String operator+(char32_t p_chr, const String &p_str) {
	String res = String::chr(p_chr);
	res += p_str;
	return res;
}

/*************************************************************************/
/*  Comparison                                                           */
/*************************************************************************/

int64_t compare_char32_strings(const char32_t *p_left, const char32_t *p_right) {
	while (*p_left && *p_left == *p_right) {
		p_left++;
		p_right++;
	}
	return int64_t(*p_left) - int64_t(*p_right);
}

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_str.ptr(), sizeof(char32_t) * len) == 0;
}

bool String::operator==(const char *p_str) const {
	const size_t len = strlen(p_str);
	if (len != size_t(length())) {
		return false;
	}
	const char32_t *s = get_data();
	for (size_t i = 0; i < len; i++) {
		if (s[i] != char32_t(uint8_t(p_str[i]))) {
			return false;
		}
	}
	return true;
}

bool String::operator==(const char32_t *p_str) const {
	int len = 0;
	if (p_str) {
		while (p_str[len]) {
			len++;
		}
	}
	if (len != length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_str, sizeof(char32_t) * len) == 0;
}

bool String::operator==(const Span<char32_t> &p_span) const {
	const uint64_t len = p_span.size();
	if (len != uint64_t(length())) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_span.ptr(), sizeof(char32_t) * len) == 0;
}

bool String::operator==(const char16_t *p_str) const {
	return *this == String::from_wchar(p_str);
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator==(const char16_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char16_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool String::operator<(const char32_t *p_str) const {
	if (is_empty()) {
		return p_str && p_str[0] != 0;
	}
	return compare_char32_strings(get_data(), p_str) < 0;
}

bool String::operator<(const String &p_str) const {
	return *this < p_str.get_data();
}

bool String::operator<(const char *p_str) const {
	if (is_empty()) {
		return p_str[0] != 0;
	}
	const char32_t *l = get_data();
	const uint8_t *r = reinterpret_cast<const uint8_t *>(p_str);
	while (*l && *l == char32_t(*r)) {
		l++;
		r++;
	}
	return int64_t(*l) - int64_t(*r) < 0;
}

bool String::operator<(const char16_t *p_str) const {
	if (is_empty()) {
		return p_str && p_str[0] != 0;
	}
	return *this < String::from_wchar(p_str);
}

signed char String::casecmp_to(const String &p_str) const {
	return ustring_local::compare_mapped(*this, p_str, [](char32_t p_char) { return p_char; });
}

signed char String::nocasecmp_to(const String &p_str) const {
	return ustring_local::compare_mapped(*this, p_str, [](char32_t p_char) { return int32_t(upper_case_of(p_char)); });
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return ustring_local::natural_compare(get_data(), p_str.get_data(), false);
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return ustring_local::natural_compare(get_data(), p_str.get_data(), true);
}

signed char String::filecasecmp_to(const String &p_str) const {
	return ustring_local::file_compare(get_data(), p_str.get_data(), false);
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return ustring_local::file_compare(get_data(), p_str.get_data(), true);
}

/*************************************************************************/
/*  Hashing                                                              */
/*************************************************************************/

uint32_t String::hash() const {
	return ustring_local::djb2_bounded(get_data(), length());
}

uint64_t String::hash64() const {
	uint64_t h = HASH_DJB2_START;
	for (const char32_t *c = get_data(); *c; c++) {
		h = hash_djb2_one_64(*c, h);
	}
	return h;
}

uint32_t String::hash(const char *p_cstr) {
	return ustring_local::djb2_terminated(p_cstr);
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	return ustring_local::djb2_counted(p_cstr, p_len);
}

uint32_t String::hash(const char16_t *p_cstr) {
	return ustring_local::djb2_terminated(p_cstr);
}

uint32_t String::hash(const char16_t *p_cstr, int p_len) {
	return ustring_local::djb2_counted(p_cstr, p_len);
}

uint32_t String::hash(const char32_t *p_cstr) {
	return ustring_local::djb2_terminated(p_cstr);
}

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	return ustring_local::djb2_counted(p_cstr, p_len);
}

/*************************************************************************/
/*  Decoders                                                             */
/*************************************************************************/

void String::append_latin1(const Span<char> &p_cstr) {
	if (p_cstr.is_empty()) {
		return;
	}
	const int old_length = length();
	const int64_t count = int64_t(p_cstr.size());
	ERR_FAIL_COND(_resize_uninitialized(old_length + count + 1) != OK);
	char32_t *dst = ptrw() + old_length;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr.ptr());
	for (int64_t i = 0; i < count; i++) {
		if (QUARN_UNLIKELY(src[i] == 0)) {
			ustring_local::report_unicode_error(true, "Unexpected NUL character");
			dst[i] = ustring_local::replacement_char;
		} else {
			dst[i] = src[i];
		}
	}
	dst[count] = 0;
}

void String::append_latin1(const char *p_cstr) {
	if (!p_cstr) {
		return;
	}
	append_latin1(Span<char>(p_cstr, strlen(p_cstr)));
}

Error String::append_ascii_span(const Span<char> &p_range) {
	if (p_range.is_empty()) {
		return OK;
	}
	const int old_length = length();
	const int64_t count = int64_t(p_range.size());
	ERR_FAIL_COND_V(_resize_uninitialized(old_length + count + 1) != OK, ERR_OUT_OF_MEMORY);
	char32_t *dst = ptrw() + old_length;
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_range.ptr());
	Error result = OK;
	for (int64_t i = 0; i < count; i++) {
		const uint8_t c = src[i];
		if (QUARN_UNLIKELY(c == 0)) {
			ustring_local::report_unicode_error(true, "Unexpected NUL character");
			dst[i] = ustring_local::replacement_char;
		} else if (QUARN_UNLIKELY(c > 0x7f)) {
			ustring_local::report_unicode_error(true, "Invalid ASCII codepoint (%x)", unsigned(c));
			dst[i] = ustring_local::replacement_char;
			result = ERR_INVALID_DATA;
		} else {
			dst[i] = c;
		}
	}
	dst[count] = 0;
	return result;
}

Error String::append_utf32(const Span<char32_t> &p_cstr) {
	if (p_cstr.is_empty()) {
		return OK;
	}
	// Text from this string's own buffer: a second reference keeps that
	// buffer alive while the resize moves the string to a new one.
	String keep_source;
	const char32_t *own = ptr();
	if (QUARN_UNLIKELY(own && p_cstr.ptr() >= own && p_cstr.ptr() < own + size())) {
		keep_source = *this;
	}
	const int old_length = length();
	const int64_t count = int64_t(p_cstr.size());
	ERR_FAIL_COND_V(_resize_uninitialized(old_length + count + 1) != OK, ERR_OUT_OF_MEMORY);
	char32_t *dst = ptrw() + old_length;
	const char32_t *src = p_cstr.ptr();
	Error result = OK;
	for (int64_t i = 0; i < count; i++) {
		const char32_t c = src[i];
		if (QUARN_UNLIKELY(c == 0)) {
			ustring_local::report_unicode_error(true, "Unexpected NUL character");
			dst[i] = ustring_local::replacement_char;
			result = ERR_PARSE_ERROR;
		} else if (QUARN_UNLIKELY(ustring_local::is_surrogate(c))) {
			ustring_local::report_unicode_error(true, "Unpaired surrogate (%x)", unsigned(c));
			dst[i] = ustring_local::replacement_char;
			result = ERR_PARSE_ERROR;
		} else if (QUARN_UNLIKELY(c > 0x10ffff)) {
			ustring_local::report_unicode_error(true, "Invalid unicode codepoint (%x)", unsigned(c));
			dst[i] = ustring_local::replacement_char;
			result = ERR_PARSE_ERROR;
		} else {
			dst[i] = c;
		}
	}
	dst[count] = 0;
	return result;
}

Error String::append_utf32(const char32_t *p_cstr) {
	if (!p_cstr) {
		return OK;
	}
	uint64_t len = 0;
	while (p_cstr[len]) {
		len++;
	}
	return append_utf32(Span<char32_t>(p_cstr, len));
}

Error String::append_utf8(const char *p_utf8, int p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);

	// A byte-order mark is only looked for when there can be three bytes.
	if (uint32_t(p_len) > 2 && src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
		src += 3;
		if (p_len > 0) {
			p_len -= 3;
		}
	}
	const int64_t count = p_len < 0 ? int64_t(strlen(reinterpret_cast<const char *>(src))) : int64_t(p_len);
	if (count == 0 || src[0] == 0) {
		return OK;
	}

	const int old_length = length();
	ERR_FAIL_COND_V(_resize_uninitialized(old_length + count + 1) != OK, ERR_OUT_OF_MEMORY);
	char32_t *dst = ptrw() + old_length;
	int64_t written = 0;
	Error result = OK;

	int64_t pos = 0;
	// Bytes past the count read as 0, which tells a sequence cut short.
	auto byte_at = [&](int64_t p_offset) -> uint8_t {
		return pos + p_offset < count ? src[pos + p_offset] : 0;
	};
	auto fail = [&](int64_t p_skip) {
		dst[written++] = ustring_local::replacement_char;
		result = ERR_INVALID_DATA;
		pos += p_skip;
	};

	while (pos < count && src[pos] != 0) {
		const uint8_t b1 = src[pos];
		if (b1 < 0x80) {
			dst[written++] = b1;
			pos += 1;
			// Most text is a run of ASCII: take it eight bytes at a time while
			// no byte has its top bit set and none is 0.
			constexpr uint64_t ones = 0x0101010101010101ULL;
			constexpr uint64_t highs = 0x8080808080808080ULL;
			while (count - pos >= 8) {
				uint64_t word;
				memcpy(&word, src + pos, 8);
				if ((word & highs) != 0 || ((word - ones) & ~word & highs) != 0) {
					break;
				}
				for (int i = 0; i < 8; i++) {
					dst[written + i] = src[pos + i];
				}
				written += 8;
				pos += 8;
			}
		} else if (b1 >= 0xc0 && b1 <= 0xdf) {
			const uint8_t b2 = byte_at(1);
			if (b2 == 0) {
				ustring_local::report_unicode_error(true, "Missing %x UTF-8 continuation byte", unsigned(b1));
				fail(1);
			} else if (b2 < 0x80 || b2 > 0xbf) {
				ustring_local::report_unicode_error(false, "Byte %x is not a correct continuation byte after %x", unsigned(b2), unsigned(b1));
				fail(1);
			} else {
				const char32_t c = (char32_t(b1 & 0x1f) << 6) | char32_t(b2 & 0x3f);
				if (c <= 0x7f) {
					ustring_local::report_unicode_error(false, "Overlong encoding (%x %x)", unsigned(b1), unsigned(b2));
					fail(1);
				} else {
					dst[written++] = c;
					pos += 2;
				}
			}
		} else if (b1 >= 0xe0 && b1 <= 0xf7) {
			// Three bytes from 0xe0, four from 0xf0. The second byte's range
			// excludes overlong forms, surrogates and values above U+10FFFF.
			const bool three_bytes = b1 <= 0xef;
			const uint8_t lo = b1 == 0xe0 ? 0xa0 : (b1 == 0xf0 ? 0x90 : 0x80);
			const uint8_t hi = b1 == 0xed ? 0x9f : (b1 == 0xf4 ? 0x8f : 0xbf);
			const uint8_t b2 = byte_at(1);
			if (b2 == 0) {
				ustring_local::report_unicode_error(true, "Missing %x UTF-8 continuation byte", unsigned(b1));
				fail(1);
				continue;
			}
			if (b2 < lo || b2 > hi) {
				ustring_local::report_unicode_error(false, "Byte %x is not a correct continuation byte after %x", unsigned(b2), unsigned(b1));
				fail(1);
				continue;
			}
			const uint8_t b3 = byte_at(2);
			if (b3 == 0) {
				ustring_local::report_unicode_error(true, "Missing %x %x UTF-8 continuation byte", unsigned(b1), unsigned(b2));
				fail(1);
				continue;
			}
			if (b3 < 0x80 || b3 > 0xbf) {
				ustring_local::report_unicode_error(false, "Byte %x is not a correct continuation byte after %x %x", unsigned(b3), unsigned(b1), unsigned(b2));
				fail(2);
				continue;
			}
			if (three_bytes) {
				dst[written++] = (char32_t(b1 & 0x0f) << 12) | (char32_t(b2 & 0x3f) << 6) | char32_t(b3 & 0x3f);
				pos += 3;
				continue;
			}
			const uint8_t b4 = byte_at(3);
			if (b4 == 0) {
				ustring_local::report_unicode_error(true, "Missing %x %x %x UTF-8 continuation byte", unsigned(b1), unsigned(b2), unsigned(b3));
				fail(1);
				continue;
			}
			if (b4 < 0x80 || b4 > 0xbf) {
				ustring_local::report_unicode_error(false, "Byte %x is not a correct continuation byte after %x %x %x", unsigned(b4), unsigned(b1), unsigned(b2), unsigned(b3));
				fail(3);
				continue;
			}
			const char32_t c = (char32_t(b1 & 0x07) << 18) | (char32_t(b2 & 0x3f) << 12) | (char32_t(b3 & 0x3f) << 6) | char32_t(b4 & 0x3f);
			if (c > 0x10ffff) {
				ustring_local::report_unicode_error(true, "Invalid unicode codepoint (%d)", int(c));
				fail(1);
				continue;
			}
			dst[written++] = c;
			pos += 4;
		} else {
			ustring_local::report_unicode_error(true, "Invalid UTF-8 leading byte (%x)", unsigned(b1));
			fail(1);
		}
	}

	dst[written] = 0;
	const int64_t new_length = old_length + written;
	_cowdata.resize(new_length ? new_length + 1 : 0);
	return result;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	// Units are read in the machine's (little-endian) order and swapped for
	// big-endian text.
	bool byteswap = !p_default_little_endian;
	const char16_t *src = p_utf16;
	if (p_len != 0) {
		if (src[0] == 0xfeff) {
			byteswap = false;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		} else if (src[0] == 0xfffe) {
			byteswap = true;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		}
	}
	int64_t units = 0;
	if (p_len < 0) {
		while (src[units]) {
			units++;
		}
	} else {
		while (units < p_len && src[units]) {
			units++;
		}
	}
	auto unit_at = [&](int64_t p_index) -> char32_t {
		const char16_t u = src[p_index];
		return byteswap ? char32_t(char16_t((u >> 8) | (u << 8))) : char32_t(u);
	};

	// First pass: count the code points and report unpaired surrogates.
	Error result = OK;
	int64_t count = 0;
	bool lead_pending = false;
	char32_t lead = 0;
	char32_t previous = 0;
	for (int64_t i = 0; i < units; i++) {
		const char32_t c = unit_at(i);
		if (ustring_local::is_lead_surrogate(c)) {
			if (lead_pending) {
				ustring_local::report_unicode_error(false, "Unpaired lead surrogate (%x [trail?] %x)", unsigned(lead), unsigned(c));
				result = ERR_PARSE_ERROR;
				count++;
			}
			lead_pending = true;
			lead = c;
		} else if (ustring_local::is_trail_surrogate(c)) {
			if (lead_pending) {
				lead_pending = false;
			} else {
				ustring_local::report_unicode_error(false, "Unpaired trail surrogate (%x [lead?] %x)", unsigned(previous), unsigned(c));
				result = ERR_PARSE_ERROR;
			}
			count++;
		} else {
			if (lead_pending) {
				ustring_local::report_unicode_error(false, "Unpaired lead surrogate (%x [trail?] %x)", unsigned(lead), unsigned(c));
				result = ERR_PARSE_ERROR;
				lead_pending = false;
				count++;
			}
			count++;
		}
		previous = c;
	}
	if (lead_pending) {
		ustring_local::report_unicode_error(false, "Unpaired lead surrogate (%x [eol])", unsigned(lead));
		result = ERR_PARSE_ERROR;
		count++;
	}

	if (count == 0) {
		return OK;
	}

	// Second pass: pairs become one code point, unpaired surrogates stay.
	const int old_length = length();
	ERR_FAIL_COND_V(_resize_uninitialized(old_length + count + 1) != OK, ERR_OUT_OF_MEMORY);
	char32_t *dst = ptrw() + old_length;
	int64_t written = 0;
	lead_pending = false;
	for (int64_t i = 0; i < units; i++) {
		const char32_t c = unit_at(i);
		if (ustring_local::is_lead_surrogate(c)) {
			if (lead_pending) {
				dst[written++] = lead;
			}
			lead_pending = true;
			lead = c;
		} else if (ustring_local::is_trail_surrogate(c) && lead_pending) {
			dst[written++] = 0x10000 + ((lead - 0xd800) << 10) + (c - 0xdc00);
			lead_pending = false;
		} else {
			if (lead_pending) {
				dst[written++] = lead;
				lead_pending = false;
			}
			dst[written++] = c;
		}
	}
	if (lead_pending) {
		dst[written++] = lead;
	}
	dst[written] = 0;
	return result;
}

/*************************************************************************/
/*  Encoders                                                             */
/*************************************************************************/

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int l = length();
	if (!l) {
		return CharString();
	}
	const char32_t *d = ptr();

	uint8_t *map = nullptr;
	if (r_ch_length_map) {
		r_ch_length_map->resize(l);
		map = r_ch_length_map->ptrw();
	}

	// First pass: the width of every character.
	int64_t total = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		uint8_t width;
		if (c < 0x80) {
			width = 1;
		} else if (c < 0x800) {
			width = 2;
		} else if (c < 0x10000) {
			width = 3;
		} else if (c <= 0x1fffff) {
			width = 4;
		} else if (c <= 0x3ffffff) {
			width = 5;
			ustring_local::report_unicode_error(false, "Invalid unicode codepoint (%x)", unsigned(c));
		} else if (c <= 0x7fffffff) {
			width = 6;
			ustring_local::report_unicode_error(false, "Invalid unicode codepoint (%x)", unsigned(c));
		} else {
			width = 3;
			ustring_local::report_unicode_error(true, "Invalid unicode codepoint (%x), cannot represent as UTF-8", unsigned(c));
		}
		total += width;
		if (map) {
			map[i] = width;
		}
	}

	CharString utf8s;
	utf8s.resize(total + 1);
	uint8_t *cdst = reinterpret_cast<uint8_t *>(utf8s.ptrw());

	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c < 0x80) {
			*cdst++ = uint8_t(c);
		} else if (c < 0x800) {
			*cdst++ = uint8_t(0xc0 | (c >> 6));
			*cdst++ = uint8_t(0x80 | (c & 0x3f));
		} else if (c < 0x10000) {
			*cdst++ = uint8_t(0xe0 | (c >> 12));
			*cdst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
			*cdst++ = uint8_t(0x80 | (c & 0x3f));
		} else if (c <= 0x1fffff) {
			*cdst++ = uint8_t(0xf0 | (c >> 18));
			*cdst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
			*cdst++ = uint8_t(0x80 | (c & 0x3f));
		} else if (c <= 0x3ffffff) {
			*cdst++ = uint8_t(0xf8 | (c >> 24));
			*cdst++ = uint8_t(0x80 | ((c >> 18) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
			*cdst++ = uint8_t(0x80 | (c & 0x3f));
		} else if (c <= 0x7fffffff) {
			*cdst++ = uint8_t(0xfc | (c >> 30));
			*cdst++ = uint8_t(0x80 | ((c >> 24) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 18) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 12) & 0x3f));
			*cdst++ = uint8_t(0x80 | ((c >> 6) & 0x3f));
			*cdst++ = uint8_t(0x80 | (c & 0x3f));
		} else {
			ustring_local::report_unicode_error(true, "Non scalar value (%x)", unsigned(c));
			*cdst++ = 0xef;
			*cdst++ = 0xbf;
			*cdst++ = 0xbd;
		}
	}
	*cdst = 0;
	return utf8s;
}

Char16String String::utf16() const {
	const int l = length();
	if (!l) {
		return Char16String();
	}
	const char32_t *d = ptr();

	int64_t units = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c > 0xffff && c <= 0x10ffff) {
			units += 2;
		} else {
			if (c > 0x10ffff) {
				ustring_local::report_unicode_error(true, "Invalid unicode codepoint (%x), cannot represent as UTF-16", unsigned(c));
			} else if (ustring_local::is_surrogate(c)) {
				ustring_local::report_unicode_error(false, "Unpaired surrogate (%x)", unsigned(c));
			}
			units += 1;
		}
	}

	Char16String utf16s;
	utf16s.resize(units + 1);
	char16_t *cdst = utf16s.ptrw();
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c > 0xffff && c <= 0x10ffff) {
			*cdst++ = char16_t(0xd800 + ((c - 0x10000) >> 10));
			*cdst++ = char16_t(0xdc00 + (c & 0x3ff));
		} else if (c > 0x10ffff) {
			*cdst++ = 0xfffd;
		} else {
			*cdst++ = char16_t(c);
		}
	}
	*cdst = 0;
	return utf16s;
}

CharString String::ascii(bool p_allow_extended) const {
	const int l = length();
	if (!l) {
		return CharString();
	}
	const char32_t *d = ptr();
	const char32_t limit = p_allow_extended ? 0x100 : 0x80;

	CharString cs;
	cs.resize(int64_t(l) + 1);
	char *cdst = cs.ptrw();
	for (int i = 0; i < l; i++) {
		const char32_t c = d[i];
		if (c < limit) {
			cdst[i] = char(uint8_t(c));
		} else {
			ustring_local::report_unicode_error(false, "Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", unsigned(c));
			cdst[i] = 0x20;
		}
	}
	cdst[l] = 0;
	return cs;
}

PackedByteArray String::to_ascii_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharString cs = ascii();
	return ustring_local::little_endian_bytes(cs.get_data(), cs.length());
}

PackedByteArray String::to_utf8_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharString cs = utf8();
	return ustring_local::little_endian_bytes(cs.get_data(), cs.length());
}

PackedByteArray String::to_utf16_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const Char16String cs = utf16();
	return ustring_local::little_endian_bytes(cs.get_data(), cs.length());
}

PackedByteArray String::to_wchar_buffer() const {
	// Wide characters are UTF-16 units here.
	return to_utf16_buffer();
}

PackedByteArray String::to_utf32_buffer() const {
	return ustring_local::little_endian_bytes(get_data(), length());
}

bool String::has_only_scalar_values() const {
	const int l = length();
	const char32_t *d = get_data();
	for (int i = 0; i < l; i++) {
		const char32_t c = d[i];
		if (ustring_local::is_surrogate(c) || c > 0x10ffff) {
			return false;
		}
	}
	return true;
}
