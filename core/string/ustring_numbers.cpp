#include "core/string/ustring.h"

#include "core/string/shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Numbers as text and back: integer and floating-point text, padding, byte
// sizes, parsing and the validity tests.

namespace ustring_numbers_local {

constexpr uint64_t INT64_MAX_DIV_10 = uint64_t(INT64_MAX) / 10; // 922337203685477580
constexpr uint64_t INT64_MIN_MAGNITUDE = uint64_t(INT64_MAX) + 1;

template <typename C>
constexpr bool is_digit(C p_char) {
	return p_char >= C('0') && p_char <= C('9');
}

// The value with its sign; a magnitude of 2^63 with a negative sign is the
// most negative value.
inline int64_t apply_sign(uint64_t p_magnitude, bool p_negative) {
	if (p_negative) {
		return p_magnitude == INT64_MIN_MAGNITUDE ? INT64_MIN : -int64_t(p_magnitude);
	}
	return int64_t(p_magnitude);
}

// True when adding p_digit to a decimal magnitude would leave the signed
// 64-bit range.
template <typename C>
inline bool decimal_overflows(uint64_t p_magnitude, C p_digit, bool p_negative) {
	return p_magnitude > INT64_MAX_DIV_10 || (p_magnitude == INT64_MAX_DIV_10 && p_digit > (p_negative ? C('8') : C('7')));
}

// One code point as it is, without validation (for reports).
inline String one_char(char32_t p_char) {
	String s;
	s.append_code_points(&p_char, 1);
	return s;
}

inline String overflow_message(const String &p_text, bool p_negative) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + (p_negative ? "too small." : "too large.");
}

// The text of a C string for a report: up to its NUL, and never more than
// p_len units when a length is given.
inline int bounded_length(const char *p_str, int p_len) {
	int len = 0;
	while ((p_len < 0 || len < p_len) && p_str[len]) {
		len++;
	}
	return len;
}
inline int bounded_length(const char16_t *p_str, int p_len) {
	int len = 0;
	while ((p_len < 0 || len < p_len) && p_str[len]) {
		len++;
	}
	return len;
}
inline int bounded_length(const char32_t *p_str, int p_len) {
	int len = 0;
	while ((p_len < 0 || len < p_len) && p_str[len]) {
		len++;
	}
	return len;
}

inline String text_of(const char *p_str, int p_len) {
	String text;
	text.append_latin1(Span<char>(p_str, bounded_length(p_str, p_len)));
	return text;
}
inline String text_of(const char16_t *p_str, int p_len) {
	return String::from_wchar(p_str, bounded_length(p_str, p_len));
}
inline String text_of(const char32_t *p_str, int p_len) {
	String text;
	text.append_utf32(Span<char32_t>(p_str, bounded_length(p_str, p_len)));
	return text;
}

// Decimal integer: digits accumulate, a '-' while the magnitude is still 0
// flips the sign, every other unit is skipped. With p_len -1 it reads up to
// the NUL; p_stop_at_dot ends it at the first '.'. p_text gives the text
// named in the overflow report.
template <typename C, typename TextFunc>
int64_t _to_int(const C *p_str, int p_len, bool p_stop_at_dot, const TextFunc &p_text) {
	uint64_t magnitude = 0;
	bool negative = false;
	for (int i = 0; p_len < 0 ? p_str[i] != 0 : i < p_len; i++) {
		const C c = p_str[i];
		if (p_stop_at_dot && c == C('.')) {
			break;
		}
		if (is_digit(c)) {
			const bool overflow = decimal_overflows(magnitude, c, negative);
			const int64_t clamped = negative ? INT64_MIN : INT64_MAX;
			ERR_FAIL_COND_V_MSG(overflow, clamped, overflow_message(p_text(), negative));
			magnitude = magnitude * 10 + uint64_t(c - C('0'));
		} else if (c == C('-') && magnitude == 0) {
			negative = !negative;
		}
	}
	return apply_sign(magnitude, negative);
}

// The most significant digits handed to the correctly rounding conversion.
// Any double lies within 767 significant digits of a rounding boundary, so
// digits beyond these only matter through whether one of them is not zero.
constexpr int STRTOD_MAX_DIGITS = 800;

// Skips an optional '-' and then an optional "0" + p_letter prefix (either
// case) at the start of a text of more than two code points.
const char32_t *skip_sign_and_prefix(const String &p_text, char32_t p_letter, bool &r_negative) {
	const char32_t *s = p_text.ptr();
	r_negative = s[0] == '-';
	if (r_negative) {
		s++;
	}
	if (p_text.length() > 2 && s[0] == '0' && (s[1] == p_letter || s[1] == p_letter - ('a' - 'A'))) {
		s += 2;
	}
	return s;
}

// A String of p_len ASCII characters (no NUL among them).
inline String ascii_string(const char *p_text, size_t p_len) {
	String s;
	s.resize_uninitialized(int64_t(p_len) + 1);
	char32_t *w = s.ptrw();
	for (size_t i = 0; i < p_len; i++) {
		w[i] = char32_t(uint8_t(p_text[i]));
	}
	w[p_len] = 0;
	return s;
}

// Decimal text of a magnitude with an optional '-', written straight into
// the String's units, two digits a step.
String decimal_text(uint64_t p_magnitude, bool p_negative) {
	static constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
										  "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
										  "8081828384858687888990919293949596979899";
	static constexpr uint64_t POWERS_OF_TEN[20] = { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
		10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
		10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
		100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull };
	// log10 from the bit length (1233 / 4096 is just above log10(2)), then
	// one comparison to correct it.
	const int estimate = ((64 - __builtin_clzll(p_magnitude | 1)) * 1233) >> 12;
	const int digits = estimate + 1 - ((p_magnitude | 1) < POWERS_OF_TEN[estimate] ? 1 : 0);
	const int length = digits + (p_negative ? 1 : 0);
	String s;
	s.resize_uninitialized(int64_t(length) + 1);
	char32_t *w = s.ptrw();
	w[length] = 0;
	char32_t *end = w + length;
	uint64_t rest = p_magnitude;
	while (rest >= 100) {
		const uint32_t pair = uint32_t(rest % 100) * 2;
		rest /= 100;
		*--end = char32_t(DIGIT_PAIRS[pair + 1]);
		*--end = char32_t(DIGIT_PAIRS[pair]);
	}
	if (rest >= 10) {
		const uint32_t pair = uint32_t(rest) * 2;
		*--end = char32_t(DIGIT_PAIRS[pair + 1]);
		*--end = char32_t(DIGIT_PAIRS[pair]);
	} else {
		*--end = char32_t('0' + rest);
	}
	if (p_negative) {
		w[0] = '-';
	}
	return s;
}

// Integer text in any base from 2 to 36, letters in the asked case.
template <typename T>
String integer_text(T p_num, int p_base, bool p_capitalize) {
	if (p_base == 10) {
		if constexpr (std::is_signed_v<T>) {
			return decimal_text(p_num < 0 ? 0 - uint64_t(p_num) : uint64_t(p_num), p_num < 0);
		} else {
			return decimal_text(uint64_t(p_num), false);
		}
	}
	char buffer[72];
	const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), p_num, p_base);
	if (p_capitalize && p_base > 10) {
		for (char *c = buffer; c < r.ptr; c++) {
			if (*c >= 'a' && *c <= 'z') {
				*c = char(*c - ('a' - 'A'));
			}
		}
	}
	return ascii_string(buffer, size_t(r.ptr - buffer));
}

// The longest run of number characters (digits, '.', 'e', 'E', '+', '-')
// that the short path of built_in_strtod reads; a longer run goes the long
// way.
constexpr int SHORT_NUMBER_TEXT = 120;

template <typename C>
constexpr bool is_number_char(C p_char) {
	return is_digit(p_char) || p_char == C('.') || p_char == C('e') || p_char == C('E') || p_char == C('+') || p_char == C('-');
}

// Copies the number characters at the start of p_str into r_text, one byte
// each, and returns how many there were, stopping at SHORT_NUMBER_TEXT.
// r_text holds SHORT_NUMBER_TEXT + 16 bytes. p_end, when given, is the end
// of the text (its NUL): units up to it may be read in blocks.
template <typename C>
int narrow_number_text(const C *p_str, const C *p_end, char *r_text) {
	int length = 0;
#if defined(__SSE2__)
	if constexpr (sizeof(C) == 4) {
		if (p_end != nullptr) {
			// Sixteen units a step: packed to bytes with saturation (a unit
			// past 255 becomes 255 or 0, neither of them a number character),
			// then classified together.
			const __m128i zero_char = _mm_set1_epi8('0');
			const __m128i nine = _mm_set1_epi8(9);
			const __m128i dot = _mm_set1_epi8('.');
			const __m128i small_e = _mm_set1_epi8('e');
			const __m128i capital_e = _mm_set1_epi8('E');
			const __m128i plus = _mm_set1_epi8('+');
			const __m128i minus = _mm_set1_epi8('-');
			while (length < SHORT_NUMBER_TEXT) {
				const C *block = p_str + length;
				const ptrdiff_t left = p_end - block;
				if (left <= 0) {
					break; // At the NUL.
				}
				// Four units from p_index on; past the end they read as NULs.
				const auto four = [block, left](ptrdiff_t p_index) {
					if (p_index + 4 <= left) {
						return _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + p_index));
					}
					if (p_index >= left) {
						return _mm_setzero_si128();
					}
					const auto unit = [block, left](ptrdiff_t p_at) { return p_at < left ? int(block[p_at]) : 0; };
					return _mm_set_epi32(unit(p_index + 3), unit(p_index + 2), unit(p_index + 1), unit(p_index));
				};
				const __m128i low = _mm_packs_epi32(four(0), four(4));
				const __m128i high = _mm_packs_epi32(four(8), four(12));
				const __m128i bytes = _mm_packus_epi16(low, high);
				const __m128i digit_value = _mm_sub_epi8(bytes, zero_char);
				__m128i accepted = _mm_cmpeq_epi8(_mm_min_epu8(digit_value, nine), digit_value);
				accepted = _mm_or_si128(accepted, _mm_cmpeq_epi8(bytes, dot));
				accepted = _mm_or_si128(accepted, _mm_cmpeq_epi8(bytes, small_e));
				accepted = _mm_or_si128(accepted, _mm_cmpeq_epi8(bytes, capital_e));
				accepted = _mm_or_si128(accepted, _mm_cmpeq_epi8(bytes, plus));
				accepted = _mm_or_si128(accepted, _mm_cmpeq_epi8(bytes, minus));
				_mm_storeu_si128(reinterpret_cast<__m128i *>(r_text + length), bytes);
				const uint32_t rejected = ~uint32_t(_mm_movemask_epi8(accepted)) & 0xFFFFu;
				if (rejected != 0) {
					length += __builtin_ctz(rejected);
					break;
				}
				length += 16;
			}
			return length < SHORT_NUMBER_TEXT ? length : SHORT_NUMBER_TEXT;
		}
	}
#endif
	while (length < SHORT_NUMBER_TEXT) {
		const C c = p_str[length];
		if (!is_number_char(c)) {
			break;
		}
		r_text[length++] = char(c);
	}
	return length;
}

// Decimal floating-point text; p_end, when given, is where the text ends.
template <typename C>
double built_in_strtod(const C *p_string, const C *p_end, const C **r_end);

} // namespace ustring_numbers_local

/* Numbers to text */

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return std::signbit(p_num) ? "-inf" : "inf";
	}

	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			// About 14 significant digits: fewer decimals for larger values.
			p_decimals -= int(std::floor(std::log10(abs_num)));
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}

	// The C library's "%.*lf" text (six decimals for "%lf"), as the standard
	// conversion gives it, cut to the 324 characters of the C buffer.
	char buffer[400];
	const std::to_chars_result printed = std::to_chars(buffer, buffer + sizeof(buffer), p_num, std::chars_format::fixed, p_decimals < 0 ? 6 : p_decimals);
	size_t len = size_t(printed.ptr - buffer);
	if (len > 324) {
		len = 324;
	}

	// Drop trailing zeros after the point, keeping one digit after it.
	if (memchr(buffer, '.', len)) {
		while (len > 0 && buffer[len - 1] == '0') {
			len--;
		}
		if (len > 0 && buffer[len - 1] == '.') {
			buffer[len++] = '0';
		}
	}
	return ustring_numbers_local::ascii_string(buffer, len);
}

String String::float_to_str(double p_num) {
	return num(p_num);
}

String String::num_int64(int64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	return ustring_numbers_local::integer_text(p_num, base, p_capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + itos(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));
	return ustring_numbers_local::integer_text(p_num, base, p_capitalize_hex);
}

String String::int_to_str(int64_t p_num) {
	return num_int64(p_num);
}

String String::uint_to_str(uint64_t p_num) {
	return num_uint64(p_num);
}

String String::num_auto(double p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	// Integral values within the 64-bit range print as integers.
	if (p_num >= -9223372036854775808.0 && p_num < 9223372036854775808.0) {
		const int64_t integer = int64_t(p_num);
		if (double(integer) == p_num) {
			return p_trailing ? int_to_str(integer) + ".0" : int_to_str(integer);
		}
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(p_num, decimals);
}

String String::num_auto(float p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	if (p_num >= -9223372036854775808.0f && p_num < 9223372036854775808.0f) {
		const int64_t integer = int64_t(p_num);
		if (double(integer) == double(p_num)) {
			return p_trailing ? int_to_str(integer) + ".0" : int_to_str(integer);
		}
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return num(double(p_num), decimals);
}

String String::num_scientific(double p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	const char *end = shortest_decimal_text(buffer, p_num);
	return ustring_numbers_local::ascii_string(buffer, size_t(end - buffer));
}

String String::num_scientific(float p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	const char *end = shortest_decimal_text(buffer, p_num);
	return ustring_numbers_local::ascii_string(buffer, size_t(end - buffer));
}

int String::decimal_length(int64_t p_num) {
	int length = 1;
	if (p_num < 0) {
		length++;
	}
	// The largest value stands in for the most negative one.
	uint64_t magnitude = p_num == INT64_MIN ? uint64_t(INT64_MAX) : uint64_t(p_num < 0 ? -p_num : p_num);
	while (magnitude > 9) {
		magnitude /= 10;
		length++;
	}
	return length;
}

String String::hex_from_bytes(const uint8_t *p_bytes, int p_count) {
	static const char hex[] = "0123456789abcdef";
	ERR_FAIL_COND_V(p_count < 0, String());
	if (p_count == 0) {
		return String();
	}
	ERR_FAIL_NULL_V(p_bytes, String());

	String s;
	s.resize_uninitialized(int64_t(p_count) * 2 + 1);
	char32_t *c = s.ptrw();
	for (int i = 0; i < p_count; i++) {
		c[i * 2] = char32_t(hex[p_bytes[i] >> 4]);
		c[i * 2 + 1] = char32_t(hex[p_bytes[i] & 0xf]);
	}
	c[int64_t(p_count) * 2] = 0;
	return s;
}

String String::hex_from_md5_digest(const uint8_t *p_md5) {
	return hex_from_bytes(p_md5, 16);
}

String String::humanize_size(uint64_t p_size) {
	static const char *units[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };

	int unit = 0;
	uint64_t divisor = 1;
	// The index test comes first: 1024 times the last divisor is beyond 64 bits.
	while (unit < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		unit++;
	}

	const String unit_name = translate_text(units[unit]);
	if (unit == 0) {
		return uint_to_str(p_size) + " " + unit_name;
	}
	const uint64_t quotient = p_size / divisor;
	const int digits = quotient < 100 ? 2 : (quotient < 1024 ? 1 : 0);
	return num(double(p_size) / double(divisor)).pad_decimals(digits) + " " + unit_name;
}

String String::pad_zeros(int p_digits) const {
	const int len = length();
	const char32_t *s = get_data();

	int end = 0;
	while (end < len && s[end] != '.') {
		end++;
	}
	if (end == 0) {
		return *this;
	}

	int begin = 0;
	while (begin < end && !ustring_numbers_local::is_digit(s[begin])) {
		begin++;
	}
	if (p_digits <= end - begin) {
		return *this;
	}

	const int zeros = p_digits - (end - begin);
	String padded;
	padded.resize_uninitialized(int64_t(len) + zeros + 1);
	char32_t *w = padded.ptrw();
	memcpy(w, s, begin * sizeof(char32_t));
	for (int i = 0; i < zeros; i++) {
		w[begin + i] = '0';
	}
	memcpy(w + begin + zeros, s + begin, (len - begin) * sizeof(char32_t));
	w[len + zeros] = 0;
	return padded;
}

String String::pad_decimals(int p_digits) const {
	const int len = length();
	const char32_t *s = get_data();

	int dot = 0;
	while (dot < len && s[dot] != '.') {
		dot++;
	}

	String result = *this;
	if (dot == len) {
		if (p_digits <= 0) {
			return *this;
		}
		result += U'.';
	} else if (p_digits <= 0) {
		result = String();
		result.append_code_points(s, dot);
		return result;
	}

	const int decimals = result.length() - (dot + 1);
	if (decimals > p_digits) {
		String cut;
		cut.append_code_points(result.get_data(), dot + 1 + p_digits);
		return cut;
	}
	for (int i = decimals; i < p_digits; i++) {
		result += U'0';
	}
	return result;
}

/* Text to numbers */

int64_t String::to_int() const {
	const char32_t *text = get_data();
	const int len = length();
	// The common text, an optional '-' and up to 18 digits, cannot overflow
	// and reads the same through the general loop: it is read directly.
	const int first = (len > 0 && text[0] == '-') ? 1 : 0;
	if (len > first && len - first <= 18) {
		uint64_t magnitude = 0;
		bool all_digits = true;
		for (int i = first; i < len; i++) {
			const uint32_t digit = uint32_t(text[i]) - uint32_t('0');
			all_digits &= digit <= 9;
			magnitude = magnitude * 10 + digit;
		}
		if (all_digits) {
			return first ? -int64_t(magnitude) : int64_t(magnitude);
		}
	}
	return ustring_numbers_local::_to_int(text, len, true, [this]() { return *this; });
}

int64_t String::to_int(const char *p_str, int p_len) {
	if (!p_str) {
		return 0;
	}
	return ustring_numbers_local::_to_int(p_str, p_len, p_len < 0, [p_str, p_len]() { return ustring_numbers_local::text_of(p_str, p_len); });
}

int64_t String::to_int(const char16_t *p_str, int p_len) {
	if (!p_str) {
		return 0;
	}
	return ustring_numbers_local::_to_int(p_str, p_len, p_len < 0, [p_str, p_len]() { return ustring_numbers_local::text_of(p_str, p_len); });
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	using ustring_numbers_local::is_digit;

	if (!p_str || p_len == 0 || p_str[0] == 0) {
		return 0;
	}

	uint64_t magnitude = 0;
	bool negative = false;
	bool reading_number = false;
	for (int i = 0; (p_len < 0 || i < p_len) && p_str[i] != 0; i++) {
		const char32_t c = p_str[i];
		if (!reading_number) {
			// Everything before the sign or the first digit is skipped.
			if (c == '-') {
				negative = true;
				reading_number = true;
				continue;
			}
			if (c == '+') {
				reading_number = true;
				continue;
			}
			if (!is_digit(c)) {
				continue;
			}
			reading_number = true;
		}
		if (!is_digit(c)) {
			break;
		}
		if (ustring_numbers_local::decimal_overflows(magnitude, c, negative)) {
			if (p_clamp) {
				return negative ? INT64_MIN : INT64_MAX;
			}
			const int64_t clamped = negative ? INT64_MIN : INT64_MAX;
			ERR_FAIL_V_MSG(clamped, ustring_numbers_local::overflow_message(ustring_numbers_local::text_of(p_str, p_len), negative));
		}
		magnitude = magnitude * 10 + uint64_t(c - '0');
	}
	return ustring_numbers_local::apply_sign(magnitude, negative);
}

template <typename C>
double String::built_in_strtod(const C *p_string, const C **r_end) {
	return ustring_numbers_local::built_in_strtod<C>(p_string, nullptr, r_end);
}

template <typename C>
double ustring_numbers_local::built_in_strtod(const C *p_string, const C *p_end, const C **r_end) {
	if (!p_string) {
		return 0.0;
	}

	const C *p = p_string;
	while (*p == C(' ') || *p == C('\t') || *p == C('\n')) {
		p++;
	}

	bool negative = false;
	if (*p == C('-')) {
		negative = true;
		p++;
	} else if (*p == C('+')) {
		p++;
	}

	// Most texts are short: the standard conversion reads them as they stand
	// (this syntax is its syntax once the sign is off) and rounds the same
	// way. A zero, a value out of range or a long text takes the long way,
	// which also reports exponents past the limit.
	{
		char text[SHORT_NUMBER_TEXT + 16];
		const int length = narrow_number_text(p, p_end, text);
		if (length < SHORT_NUMBER_TEXT && length > 0 && (is_digit(text[0]) || (length > 1 && text[0] == '.' && is_digit(text[1])))) {
			double value = 0.0;
			const std::from_chars_result result = std::from_chars(text, text + length, value);
			if (result.ec == std::errc() && value != 0.0) {
				if (r_end) {
					*r_end = p + (result.ptr - text);
				}
				return negative ? -value : value;
			}
		}
	}

	// Mantissa: digits with at most one point.
	const C *mantissa = p;
	int64_t size = 0;
	int64_t point = -1;
	for (;; p++) {
		if (is_digit(*p)) {
			size++;
		} else if (*p == C('.') && point < 0) {
			point = size;
		} else {
			break;
		}
	}
	const C *mantissa_end = p;
	if (size == 0) {
		if (r_end) {
			*r_end = p_string;
		}
		return negative ? -0.0 : 0.0;
	}
	if (point < 0) {
		point = size;
	}

	// The decimal exponent as if only the first 18 digits were the mantissa
	// and the rest were cut off: the range check is made on it.
	int64_t exponent = size > 18 ? point - 18 : point - size;

	if (*p == C('e') || *p == C('E')) {
		const C *q = p + 1;
		bool exponent_negative = false;
		if (*q == C('-')) {
			exponent_negative = true;
			q++;
		} else if (*q == C('+')) {
			q++;
		}
		if (is_digit(*q)) {
			// Long exponents saturate: anything this large is clamped below.
			int64_t value = 0;
			for (; is_digit(*q); q++) {
				if (value < 1000000000) {
					value = value * 10 + int64_t(*q - C('0'));
				}
			}
			exponent += exponent_negative ? -value : value;
			p = q;
		}
		// Without a digit the marker is not part of the number.
	}
	if (r_end) {
		*r_end = p;
	}

	if (exponent > 511 || exponent < -511) {
		WARN_PRINT("Exponent too high");
		exponent = exponent > 0 ? 511 : -511;
	}

	// The value is every mantissa digit as an integer times
	// 10^(exponent - digits beyond the 18th), correctly rounded: the digits go
	// to the standard conversion, the most significant ones first.
	char buffer[STRTOD_MAX_DIGITS + 32];
	int kept = 0;
	int64_t dropped = 0;
	bool sticky = false;
	for (const C *d = mantissa; d < mantissa_end; d++) {
		if (*d == C('.')) {
			continue;
		}
		if (kept == 0 && *d == C('0')) {
			continue; // Leading zeros.
		}
		if (kept < STRTOD_MAX_DIGITS) {
			buffer[kept++] = char(*d);
		} else {
			dropped++;
			sticky = sticky || *d != C('0');
		}
	}
	if (kept == 0) {
		return negative ? -0.0 : 0.0;
	}
	int64_t decimal_exponent = exponent - (size > 18 ? size - 18 : 0) + dropped;
	if (sticky) {
		// One more non-zero digit keeps the digits cut off on the right side
		// of every rounding boundary.
		buffer[kept++] = '1';
		decimal_exponent--;
	}

	// value = 0.d1d2... * 10^magnitude_exponent
	const int64_t magnitude_exponent = decimal_exponent + kept;
	double value;
	if (magnitude_exponent > 310) {
		value = INFINITY;
	} else if (magnitude_exponent < -324) {
		value = 0.0;
	} else {
		// The exponent goes after the digits: 'e', an optional '-', decimal
		// digits.
		char *e = buffer + kept;
		*e++ = 'e';
		uint64_t magnitude = uint64_t(decimal_exponent < 0 ? -decimal_exponent : decimal_exponent);
		if (decimal_exponent < 0) {
			*e++ = '-';
		}
		char digits[24];
		int count = 0;
		do {
			digits[count++] = char('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude);
		while (count) {
			*e++ = digits[--count];
		}
		const std::from_chars_result result = std::from_chars(buffer, e, value);
		if (result.ec == std::errc::result_out_of_range) {
			value = magnitude_exponent > 0 ? INFINITY : 0.0;
		} else if (result.ec != std::errc()) {
			value = 0.0; // Not reached: the text is well formed.
		}
	}
	return negative ? -value : value;
}

template double String::built_in_strtod<char>(const char *p_string, const char **r_end);
template double String::built_in_strtod<char16_t>(const char16_t *p_string, const char16_t **r_end);
template double String::built_in_strtod<char32_t>(const char32_t *p_string, const char32_t **r_end);

double String::to_float() const {
	if (is_empty()) {
		return 0;
	}
	const char32_t *text = get_data();
	return ustring_numbers_local::built_in_strtod<char32_t>(text, text + length(), nullptr);
}

double String::to_float(const char *p_str, const char **r_end) {
	return built_in_strtod<char>(p_str, r_end);
}

double String::to_float(const char16_t *p_str, const char16_t **r_end) {
	return built_in_strtod<char16_t>(p_str, r_end);
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return built_in_strtod<char32_t>(p_str, r_end);
}

int64_t String::hex_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *end = ptr() + len;
	bool negative = false;
	const char32_t *s = ustring_numbers_local::skip_sign_and_prefix(*this, 'x', negative);

	constexpr uint64_t limit = uint64_t(INT64_MAX) >> 4; // 2^59 - 1
	uint64_t hex = 0;
	for (; s < end; s++) {
		const char32_t original = *s;
		const char32_t c = (original >= 'A' && original <= 'Z') ? original + ('a' - 'A') : original;
		uint64_t digit;
		if (c >= '0' && c <= '9') {
			digit = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			digit = c - 'a' + 10;
		} else {
			ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + ustring_numbers_local::one_char(original) + "\" (U+" + num_uint64(original, 16, true).pad_zeros(4) + ") in string \"" + *this + "\".");
		}
		// A negative value may reach 2^63 (the most negative value) only
		// through a final 0 digit.
		const bool overflow = hex > limit && (!negative || hex != limit + 1 || c != '0');
		const int64_t clamped = negative ? INT64_MIN : INT64_MAX;
		ERR_FAIL_COND_V_MSG(overflow, clamped, ustring_numbers_local::overflow_message(*this, negative));
		hex = hex * 16 + digit;
	}
	return ustring_numbers_local::apply_sign(hex, negative);
}

int64_t String::bin_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	const char32_t *end = ptr() + len;
	bool negative = false;
	const char32_t *s = ustring_numbers_local::skip_sign_and_prefix(*this, 'b', negative);

	constexpr uint64_t limit = uint64_t(INT64_MAX) >> 1; // 2^62 - 1
	uint64_t binary = 0;
	for (; s < end; s++) {
		const char32_t c = *s;
		if (c != '0' && c != '1') {
			return 0;
		}
		const bool overflow = binary > limit && (!negative || binary != limit + 1 || c != '0');
		const int64_t clamped = negative ? INT64_MIN : INT64_MAX;
		ERR_FAIL_COND_V_MSG(overflow, clamped, ustring_numbers_local::overflow_message(*this, negative));
		binary = binary * 2 + (c - '0');
	}
	return ustring_numbers_local::apply_sign(binary, negative);
}

PackedByteArray String::hex_decode() const {
	const int len = length();
	ERR_FAIL_COND_V_MSG(len % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");

	PackedByteArray out;
	if (len == 0) {
		return out;
	}
	out.resize(len / 2);
	uint8_t *w = out.ptrw();
	const char32_t *s = ptr();
	for (int i = 0; i < len; i++) {
		const char32_t c = s[i];
		uint8_t digit;
		if (c >= '0' && c <= '9') {
			digit = uint8_t(c - '0');
		} else if (c >= 'a' && c <= 'f') {
			digit = uint8_t(c - 'a' + 10);
		} else if (c >= 'A' && c <= 'F') {
			digit = uint8_t(c - 'A' + 10);
		} else {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + ustring_numbers_local::one_char(c) + "\" at index " + itos(i) + ".");
		}
		if (i % 2 == 0) {
			w[i / 2] = uint8_t(digit << 4);
		} else {
			w[i / 2] |= digit;
		}
	}
	return out;
}

/* Validity tests */

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = ptr();
	int from = 0;
	if (len != 1 && (s[0] == '+' || s[0] == '-')) {
		from++;
	}
	for (int i = from; i < len; i++) {
		if (!ustring_numbers_local::is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = ptr();
	int from = 0;
	if (len != 1 && (s[0] == '+' || s[0] == '-')) {
		from++;
	}
	if (p_with_prefix) {
		if (len < 3) {
			return false;
		}
		if (s[from] != '0' || s[from + 1] != 'x') {
			return false;
		}
		from += 2;
		if (from >= len) {
			return false; // The prefix alone.
		}
	}
	for (int i = from; i < len; i++) {
		const char32_t c = s[i];
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = ptr();
	int from = 0;
	if (s[0] == '+' || s[0] == '-') {
		from++;
	}

	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_digits_found = false;
	bool digits_found = false;
	for (int i = from; i < len; i++) {
		const char32_t c = s[i];
		if (ustring_numbers_local::is_digit(c)) {
			if (exponent_found) {
				exponent_digits_found = true;
			} else {
				digits_found = true;
			}
		} else if (digits_found && !exponent_found && (c == 'e' || c == 'E')) {
			exponent_found = true;
		} else if (!period_found && !exponent_found && c == '.') {
			period_found = true;
		} else if ((c == '-' || c == '+') && exponent_found && !exponent_digits_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	return digits_found;
}

bool String::is_decimal_text() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = ptr();
	int from = s[0] == '-' ? 1 : 0;
	bool period_found = false;
	for (int i = from; i < len; i++) {
		if (s[i] == '.') {
			if (period_found) {
				return false;
			}
			period_found = true;
		} else if (!ustring_numbers_local::is_digit(s[i])) {
			return false;
		}
	}
	return true;
}
