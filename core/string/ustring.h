#pragma once

// String: the engine's text value, a copy-on-write buffer of 32-bit code
// points followed by one terminating 0. Copies share the buffer; the first
// write to a shared buffer makes a private copy. Positions are code-point
// indices in signed 32-bit integers.
//
// C strings given to String are Latin-1 (each byte is the code point of the
// same value); UTF-8 text goes through `from_utf8` / `append_utf8`, 16-bit
// wide text is UTF-16. Decoding never fails: what cannot be decoded becomes
// U+FFFD and is reported on the error output.
//
// CharString (8-bit) and Char16String (16-bit UTF-16) are the terminated byte
// strings handed to C interfaces, made by the encoders below.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstring>

/*************************************************************************/
/*  CharStringT                                                          */
/*************************************************************************/

// A terminated string of 8-bit (`CharString`) or 16-bit (`Char16String`)
// units. The empty string has no buffer; otherwise the buffer holds the text
// and one 0 unit, so size() is length() + 1.
template <typename T>
class CharStringT {
	friend class String;

	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	QUARN_FORCE_INLINE T *ptrw() { return _cowdata.ptrw(); }
	QUARN_FORCE_INLINE const T *ptr() const { return _cowdata.ptr(); }
	// Never null: an empty string gives a pointer to a static 0 unit.
	QUARN_FORCE_INLINE const T *get_data() const { return size() ? ptr() : &_null; }

	QUARN_FORCE_INLINE int64_t size() const { return _cowdata.size(); }
	QUARN_FORCE_INLINE int length() const {
		const int64_t s = size();
		return s ? int(s - 1) : 0;
	}
	QUARN_FORCE_INLINE bool is_empty() const { return length() == 0; }

	// The caller writes the terminator.
	QUARN_FORCE_INLINE Error resize(int64_t p_size) { return _cowdata.resize(p_size); }

	CharStringT() {}
	CharStringT(const CharStringT<T> &p_str) = default;
	CharStringT(CharStringT<T> &&p_str) = default;
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }

	CharStringT<T> &operator=(const CharStringT<T> &p_str) = default;
	CharStringT<T> &operator=(CharStringT<T> &&p_str) = default;
	CharStringT<T> &operator=(const T *p_cstr) {
		copy_from(p_cstr);
		return *this;
	}

	bool operator==(const CharStringT<T> &p_other) const {
		const int len = length();
		if (len != p_other.length()) {
			return false;
		}
		return len == 0 || memcmp(ptr(), p_other.ptr(), len * sizeof(T)) == 0;
	}
	QUARN_FORCE_INLINE bool operator!=(const CharStringT<T> &p_other) const { return !(*this == p_other); }

	// Key hash: h = h * 33 ^ unit, from 5381, over the text.
	uint32_t hash() const {
		uint32_t h = 5381;
		for (const T *c = get_data(); *c; c++) {
			h = (h * 33) ^ uint32_t(std::make_unsigned_t<T>(*c));
		}
		return h;
	}

protected:
	void copy_from(const T *p_cstr) {
		if (!p_cstr) {
			resize(0);
			return;
		}
		size_t len = 0;
		while (p_cstr[len]) {
			len++;
		}
		if (len == 0) {
			resize(0);
			return;
		}
		// Text from this string's own buffer: keep that buffer alive while
		// the resize moves the string.
		CharStringT<T> keep_source;
		const T *own = ptr();
		if (QUARN_UNLIKELY(own && p_cstr >= own && p_cstr < own + size())) {
			keep_source = *this;
		}
		Error err = resize(int64_t(len) + 1);
		ERR_FAIL_COND_MSG(err != OK, "Failed to copy C-string.");
		memcpy(ptrw(), p_cstr, (len + 1) * sizeof(T));
	}
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

/*************************************************************************/
/*  String                                                               */
/*************************************************************************/

class String;
class Variant;

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;
	static constexpr char32_t _replacement_char = 0xfffd;

	// Grows the buffer without clearing the new code points; callers write
	// them and the terminator.
	QUARN_FORCE_INLINE Error _resize_uninitialized(int64_t p_size) { return _cowdata.resize<false>(p_size); }

public:
	enum {
		npos = -1,
	};

	/* Element access and storage */

	QUARN_FORCE_INLINE char32_t *ptrw() { return _cowdata.ptrw(); }
	QUARN_FORCE_INLINE const char32_t *ptr() const { return _cowdata.ptr(); }
	// Never null: an empty string gives a pointer to a static 0.
	QUARN_FORCE_INLINE const char32_t *get_data() const { return size() ? ptr() : &_null; }

	// The buffer's element count, terminator included (0 without buffer).
	QUARN_FORCE_INLINE int64_t size() const { return _cowdata.size(); }
	QUARN_FORCE_INLINE int length() const {
		const int64_t s = size();
		return s ? int(s - 1) : 0;
	}
	QUARN_FORCE_INLINE bool is_empty() const { return length() == 0; }

	// Counts the terminator: a text of length L needs resize(L + 1), and the
	// caller writes the terminator. New code points are 0.
	QUARN_FORCE_INLINE Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	// As resize, but new code points are left unset (the caller writes them).
	QUARN_FORCE_INLINE Error resize_uninitialized(int64_t p_size) { return _resize_uninitialized(p_size); }

	QUARN_FORCE_INLINE char32_t get(int p_index) const { return _cowdata.get(p_index); }
	QUARN_FORCE_INLINE void set(int p_index, char32_t p_elem) { _cowdata.set(p_index, p_elem); }

	// Index size() reads a static 0 (one past the terminator); any index
	// outside [0, size()] is fatal.
	QUARN_FORCE_INLINE const char32_t &operator[](int p_index) const {
		if (QUARN_UNLIKELY(p_index == size())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	// The code point at p_idx, or 0 with an index report.
	char32_t unicode_at(int p_idx) const;
	// Removes the code point at p_idx; out of range is reported and ignored.
	void remove_at(int p_index);

	/* Construction and assignment */

	String() {}
	String(const String &p_str) = default;
	String(String &&p_str) = default;
	// Latin-1 up to the first 0 byte; null gives the empty string.
	String(const char *p_cstr) { append_latin1(p_cstr); }
	// Validated UTF-32 up to the first 0; null gives the empty string.
	String(const char32_t *p_str) { append_utf32(p_str); }

	String &operator=(const String &p_str) = default;
	String &operator=(String &&p_str) = default;
	String &operator=(const char *p_cstr);
	String &operator=(const char32_t *p_str);
	String &operator=(const char16_t *p_str);

	// One code point, validated: 0, a surrogate or a value of 0x110000 or
	// more gives U+FFFD with a report.
	static String chr(char32_t p_char);
	// UTF-8, p_len bytes or up to the first 0 when p_len is -1.
	static String from_utf8(const char *p_utf8, int p_len = -1);
	// UTF-16 wide text (little-endian unless a byte-order mark says
	// otherwise), p_len units or up to the first 0 when p_len is -1.
	static String from_wchar(const char16_t *p_string, int p_len = -1);

	/* Appending and concatenation */

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(char32_t p_char);
	String &operator+=(const char32_t *p_str);
	String &operator+=(const char16_t *p_str);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(char32_t p_char) const;
	String operator+(const char32_t *p_str) const;
	String operator+(const char16_t *p_str) const;

	// Appends p_count code points as they are (no validation): the text of
	// another String or a slice of one. p_str may point into this string.
	// Without room for them it reports and leaves the string as it was.
	void append_code_points(const char32_t *p_str, int p_count);

	/* Comparison */

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }
	// p_str must not be null.
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	bool operator==(const Span<char32_t> &p_span) const;
	bool operator!=(const Span<char32_t> &p_span) const { return !(*this == p_span); }
	bool operator==(const char16_t *p_str) const;
	bool operator!=(const char16_t *p_str) const { return !(*this == p_str); }

	bool operator<(const String &p_str) const;
	bool operator<(const char32_t *p_str) const;
	// p_str must not be null.
	bool operator<(const char *p_str) const;
	bool operator<(const char16_t *p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	// Three-way comparisons: -1, 0 or 1 for this string against p_str.
	// Code-point order.
	signed char casecmp_to(const String &p_str) const;
	// Code-point order of the upper-case mappings.
	signed char nocasecmp_to(const String &p_str) const;
	// Natural order: digit runs compare as numbers, digits before other
	// characters, leading dots first.
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	// File-name order: '.' first, then '_', then natural order.
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	/* Hashing */

	// djb2 (h = h * 33 + c, from 5381) over the code points.
	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const char16_t *p_cstr);
	static uint32_t hash(const char16_t *p_cstr, int p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int p_len);

	// Digests of the UTF-8 bytes of the text (ustring_digest.cpp): lower-case
	// hexadecimal text, or the raw 16, 20 or 32 bytes.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	PackedByteArray md5_buffer() const;
	PackedByteArray sha1_buffer() const;
	PackedByteArray sha256_buffer() const;

	/* Decoders: they append to this string */

	// When the room for the new text cannot be had, each reports it and
	// leaves the string as it was (those returning Error: ERR_OUT_OF_MEMORY).

	// Each byte becomes the code point of the same value; a 0 byte becomes
	// U+FFFD with a report.
	void append_latin1(const Span<char> &p_cstr);
	// Up to the first 0 byte; null adds nothing.
	void append_latin1(const char *p_cstr);
	// Bytes of 0x80 or more become U+FFFD: ERR_INVALID_DATA.
	Error append_ascii_span(const Span<char> &p_range);
	// Every code point of the span; 0, surrogates and values of 0x110000 or
	// more become U+FFFD: ERR_PARSE_ERROR.
	Error append_utf32(const Span<char32_t> &p_cstr);
	// Up to the first 0; null adds nothing.
	Error append_utf32(const char32_t *p_cstr);
	// p_len bytes (or up to the first 0 when -1), stopping at a 0 byte; an
	// optional byte-order mark is skipped. Repairs give ERR_INVALID_DATA.
	Error append_utf8(const char *p_utf8, int p_len = -1);
	// p_len units (or up to the first 0 when -1), stopping at a 0 unit. A
	// byte-order mark chooses the byte order, else p_default_little_endian.
	// Unpaired surrogates stay in the text: ERR_PARSE_ERROR.
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);

	/* Encoders */

	// UTF-8. r_ch_length_map, when given, receives each character's width.
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16String utf16() const;
	// One byte per code point; what does not fit becomes a space (reported).
	CharString ascii(bool p_allow_extended = false) const;

	PackedByteArray to_ascii_buffer() const;
	PackedByteArray to_utf8_buffer() const;
	PackedByteArray to_utf16_buffer() const;
	PackedByteArray to_wchar_buffer() const;
	// The text in a multibyte encoding named for the OS layer ("" for the
	// system's own); defined with OS.
	PackedByteArray to_multibyte_char_buffer(const String &p_encoding = String()) const;
	PackedByteArray to_utf32_buffer() const;

	// True when every code point is a Unicode scalar value.
	bool has_only_scalar_values() const;

	/* Case conversion and case styles (ustring_case.cpp) */

	static char32_t char_to_upper(char32_t p_char);
	static char32_t char_to_lower(char32_t p_char);
	// Every code point through its simple case mapping.
	String to_upper() const;
	String to_lower() const;
	// True when no code point is an upper-case letter (true when empty).
	bool has_no_upper_case() const;
	// Lower-case words separated by single spaces: a boundary falls between
	// a lower-case letter and a capital ('aA'), before the last capital of a
	// run followed by a lower-case letter ('ABc'), between a digit and a
	// lower-case pair ('2ab') and between a letter and a digit ('a2').
	// White space, '_', '-', U+2010 and U+2011 become spaces.
	String split_into_words() const;
	String capitalize() const; // 'helloWorld' -> 'Hello World'
	String to_camel_case() const; // 'hello_world' -> 'helloWorld'
	String to_pascal_case() const; // 'hello_world' -> 'HelloWorld'
	String to_snake_case() const; // 'helloWorld' -> 'hello_world'
	String to_kebab_case() const; // 'helloWorld' -> 'hello-world'

	/* Searching and matching (ustring_search.cpp) */

	// Key searches. A negative start counts back from the last place where
	// the key still fits (-1 is that place); a start that is still negative,
	// or one past that place, finds nothing, and so does an empty key. C-text
	// keys are compared byte by byte with the code points. The 'n' forms
	// compare lower-case mappings.
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	// A negative start counts from the end (-1 is the last code point).
	int find_char(char32_t p_char, int p_from = 0) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	// The first position at or after p_from where any of the keys occurs
	// (keys tried in list order at each position); r_key receives the index
	// of the key found. -1 when none occurs.
	int find_any(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	// Non-overlapping occurrences inside [p_from, p_to); a p_to of 0 means
	// the end of the string.
	int count(const String &p_str, int p_from = 0, int p_to = 0) const;
	int count(const char *p_str, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_str, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_str, int p_from = 0, int p_to = 0) const;
	bool contains(const String &p_str) const;
	bool containsn(const String &p_str) const;
	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool is_wrapped_in(const String &p_wrapper) const;
	// Wildcard match of the whole string: '*' matches any run, '?' any one
	// code point but '.'. An empty pattern or string never matches. matchn
	// compares upper-case mappings.
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;
	// Whether this string's code points occur in p_string in order.
	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	// Bigram (Sorensen-Dice) similarity, from 0 to 1.
	float similarity(const String &p_string) const;
	// Every substring of two code points, in order.
	PackedStringArray bigrams() const;

	/* Slicing and splitting (ustring_split.cpp) */

	// p_chars of -1 means to the end. A result covering the whole string
	// shares its buffer.
	String substr(int p_from, int p_chars = -1) const;
	// A negative count is taken from the length: left(-2) drops the last two.
	String left(int p_len) const;
	String right(int p_len) const;
	// Field p_slice between occurrences of p_splitter; the whole string when
	// the splitter does not occur.
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	// An empty splitter makes every code point a field. With p_maxsplit above
	// 0 the list holds at most p_maxsplit + 1 elements, the last one the rest
	// of the string (for rsplit: the first one, counting from the right).
	PackedStringArray split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	PackedStringArray split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	PackedStringArray rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	PackedStringArray rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	// Words are runs of code points above 32.
	PackedStringArray split_on_whitespace(int p_maxsplit = 0) const;
	// Numbers between splitters (an empty splitter is never found, so it
	// leaves one field). An empty string gives an empty list; an empty field
	// reads as 0 and is kept only when p_allow_empty is set. The `_any` forms
	// split on whichever of p_splitters occurs first. Integers keep the low
	// 32 bits of the 64-bit value read.
	PackedFloat64Array split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	PackedFloat64Array split_floats_any(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	PackedInt32Array split_integers(const String &p_splitter, bool p_allow_empty = true) const;
	PackedInt32Array split_integers_any(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	// The parts with this string between them.
	String join(const Vector<String> &p_parts) const;

	/* Editing and replacing (ustring_edit.cpp) */

	// p_at_pos is clamped to the length; a negative one changes nothing.
	String insert(int p_at_pos, const String &p_string) const;
	String erase(int p_position, int p_chars = 1) const;
	String repeat(int p_count) const;
	// The pad is repeated whole once per missing code point.
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	// White space here is any code point of 32 or below.
	String strip_edges(bool p_left = true, bool p_right = true) const;
	// Removes code points found in p_chars from one end.
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	// Drops every code point below 32.
	String strip_escapes() const;
	// Prefixes every line that is not empty.
	String indent(const String &p_prefix) const;
	// Removes the indentation of the first line with text from every line.
	String dedent() const;
	String reverse() const;
	String quote(const String &p_quotechar = "\"") const;
	bool is_in_quotes() const;
	String strip_quotes() const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	// Every occurrence, left to right; replaced text is not searched again.
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	// As replace, finding the key case-insensitively.
	String replacen(const String &p_key, const String &p_with) const;
	String replacen(const char *p_key, const char *p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	// Each line (split at '\n', empty ones kept) as "%4d | %s" with its
	// number from 1: '   1 | x\n   2 | y'.
	String numbered_lines() const;

	/* Numbers as text and back (ustring_numbers.cpp) */

	// Fixed-point text of p_num with p_decimals decimals (-1: 14, fewer
	// above 10 so that about 14 significant digits show; at most 32).
	// Trailing zeros after the point are dropped, keeping one: 2.0 is "2.0".
	// "nan", "inf" and "-inf" for the special values.
	static String num(double p_num, int p_decimals = -1);
	static String float_to_str(double p_num);
	// p_num in base p_base (2 to 36; another base is reported and gives ""),
	// digits above 9 as letters, upper case when p_capitalize_hex is set.
	static String num_int64(int64_t p_num, int base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int base = 10, bool p_capitalize_hex = false);
	static String int_to_str(int64_t p_num);
	static String uint_to_str(uint64_t p_num);
	// The text used when values are printed: integral values as integers
	// (with ".0" when p_trailing is set), others with about 14 (double) or 6
	// (float) significant digits.
	static String num_auto(double p_num, bool p_trailing = true);
	static String num_auto(float p_num, bool p_trailing = true);
	// num_auto with ".0" kept on integral values.
	static String num_real(double p_num, bool p_trailing = true) { return num_auto(p_num, p_trailing); }
	// A short text that reads back as exactly the same value: "0.1", "100",
	// "1e+20", "1.5e-05", "-0". The float form gives the float's own digits.
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	// Characters of the base-10 text of p_num, the minus sign included.
	static int decimal_length(int64_t p_num);
	// Lower-case hexadecimal, two characters per byte.
	static String hex_from_bytes(const uint8_t *p_bytes, int p_count);
	static String hex_from_md5_digest(const uint8_t *p_md5);
	// "1024 B", "1.50 KiB", ... "16.00 EiB" (units of 1024).
	static String humanize_size(uint64_t p_size);

	// Pads the integer part with leading zeros to p_digits digits.
	String pad_zeros(int p_digits) const;
	// Cuts (no rounding) or pads with zeros to p_digits decimals; 0 or less
	// drops the decimal point and the decimals.
	String pad_decimals(int p_digits) const;

	// Decimal integer up to the first '.': digits accumulate, a '-' before
	// the first non-zero digit flips the sign, anything else is skipped.
	// Values outside 64 bits are reported and clamped.
	int64_t to_int() const;
	// The same over a C string: up to the NUL or the first '.' when p_len is
	// -1, else exactly p_len units (where '.' is skipped like any other).
	static int64_t to_int(const char *p_str, int p_len = -1);
	static int64_t to_int(const char16_t *p_str, int p_len = -1);
	// Skips anything before an optional sign or the first digit, then reads
	// digits up to the first non-digit, the NUL or p_len units. Out-of-range
	// values are clamped, and reported unless p_clamp is set.
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	// Decimal floating-point text (see built_in_strtod); 0 for "".
	double to_float() const;
	static double to_float(const char *p_str, const char **r_end = nullptr);
	static double to_float(const char16_t *p_str, const char16_t **r_end = nullptr);
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	// Reads [whitespace][sign]digits[.digits][(e|E)[sign]digits], whitespace
	// being tab, line feed and space; no infinities, NaN or hexadecimal. The
	// value is correctly rounded. A decimal exponent beyond +-511 is reported
	// and taken as +-511. r_end, when given, receives the first unit not
	// used (the very start when there is no digit). Defined for char,
	// char16_t and char32_t.
	template <typename C>
	static double built_in_strtod(const C *p_string, const C **r_end = nullptr);
	// Optional '-', optional "0x"/"0X", hexadecimal digits; an invalid
	// character is reported and gives 0, overflow is reported and clamped.
	int64_t hex_to_int() const;
	// Optional '-', optional "0b"/"0B", binary digits; any other character
	// gives 0, overflow is reported and clamped.
	int64_t bin_to_int() const;
	// Pairs of hexadecimal digits to bytes; odd length or a non-digit is
	// reported and gives an empty vector.
	PackedByteArray hex_decode() const;

	bool is_valid_int() const;
	bool is_valid_float() const;
	bool is_valid_hex_number(bool p_with_prefix = false) const;
	// Optional '-', then digits with at most one '.'.
	bool is_decimal_text() const;

	/* Paths and URLs (ustring_paths.cpp) */

	// Path components: '/' and '\' both separate. The root of a path is a
	// scheme ("res://"), a drive ("C:/"), a network share ("//server/share/")
	// or a leading '/'.
	String get_base_dir() const;
	// The text after the last separator; the whole string when there is none.
	String get_file() const;
	// The extension is after the last '.' of the last component.
	String get_basename() const;
	String get_extension() const;
	// Whether the lower-cased extension equals p_ext.
	bool extension_is(const char *p_ext) const;
	// This, '/' and p_file (no '/' added when either side already has one).
	String path_join(const String &p_file) const;
	// Resolves '.', '..' and repeated separators below the root; '\' becomes
	// '/' after the root. '..' cannot climb above an absolute root, except
	// under "res://" where it stays.
	String simplify_path() const;
	bool is_absolute_path() const;
	bool is_relative_path() const;
	// Begins with "//" or "\\".
	bool is_network_share_path() const;
	// A "res://" path that names no sub-resource ("::").
	bool is_resource_file_path() const;
	// The relative path from this directory to directory p_path, ending in
	// '/' ("./" for the same directory); p_path as given when the two have
	// different roots.
	String relative_path_to(const String &p_path) const;
	// The same, for the file p_path.
	String relative_path_to_file(const String &p_path) const;
	// Splits a URL: scheme (lower case, with its "://"), host (lower case,
	// without brackets), port (0 when absent), path (from the first '/') and
	// fragment (after '#'). ERR_INVALID_PARAMETER for a bad host or port.
	Error split_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;
	// Percent-encodes every UTF-8 byte but ASCII letters, digits and "_-.~".
	String uri_encode() const;
	// Resolves percent escapes (hexadecimal digits in either case); '+'
	// becomes a space in uri_decode and stays in uri_file_decode.
	String uri_decode() const;
	String uri_file_decode() const;

	/* Escapes and name validation (ustring_escapes.cpp) */

	// C string-literal escapes: '\\', BEL, BS, FF, LF, CR, TAB, VT and both
	// quotes. c_unescape resolves them in a fixed order, "\\\\" last.
	String c_escape() const;
	String c_unescape() const;
	// Escapes only '\\' and '"'.
	String c_escape_quotes() const;
	// The name as it is, or in double quotes (c_escape_quotes applied) when
	// it holds a code point outside 33 to 126 or one of '"', ';', '=', '[',
	// ']'.
	String encode_property_name() const;
	// Escapes for a JSON string literal.
	String json_escape() const;
	// '&', '<' and '>' as entities; with p_escape_quotes also both quotes.
	String xml_escape(bool p_escape_quotes = false) const;
	// Resolves the five named entities and numeric ones ("&#65;", "&#x41;");
	// anything else stays as written.
	String xml_unescape() const;
	// Node names: each of ". : @ / \" %" becomes '_'.
	String validate_node_name() const;
	// Those characters separated by spaces; p_allow_internal leaves out '@'.
	static String invalid_node_name_characters(bool p_allow_internal = false);
	// File names: edges stripped, each of ": / \\ ? * \" | % < >" becomes '_'.
	String validate_filename() const;
	bool is_valid_filename() const;
	// Not empty, no leading digit, only ASCII letters, digits and '_'.
	bool is_valid_ascii_identifier() const;
	bool is_valid_identifier() const;
	// Not empty, an identifier-start code point followed by
	// identifier-continue code points.
	bool is_valid_unicode_identifier() const;
	// Made valid: "_" for the empty string, '_' in front of a bad first code
	// point, every other bad code point replaced by '_'.
	String to_ascii_identifier() const;
	String to_unicode_identifier() const;
	// An IPv4 or IPv6 address text as IPAddress reads it ("*" is not one).
	// Defined with the address parsers in core/io/ip_address.cpp.
	bool is_valid_ip_address() const;
	// An HTML colour code as Color reads it; defined with Color.
	bool is_valid_html_color() const;

	/* Formatting */

	// This string as a printf-like template over p_values (defined with
	// Variant, in core/variant/vformat.cpp):
	//   %[flags][width][.precision]conversion  or  %N$...  for argument N
	//   flags: '+' sign on non-negative numbers, '-' left-justify, '0' pad
	//   with zeros, 'u' unsigned; '*' takes the width or precision from the
	//   next argument. Conversions: d o x X (integers), f (float, 6 decimals
	//   by default), s (text), c (character), v (vector), %% (a '%').
	// On success r_error (when given) is cleared; on a format error it is
	// set and the result is only the error text, such as "not enough
	// arguments for format string".
	String sprintf(const Span<Variant> &p_values, bool *r_error = nullptr) const;
	// This string with its placeholders replaced by the values of an Array
	// (by index, or "[key, value]" pairs), a Dictionary (by key) or an
	// Object (by property name); "_" in p_placeholder stands for the key.
	// A pattern without "_" takes the Array's values in order, one
	// occurrence each. Any other type is reported and gives this string.
	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;
};

bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator==(const char16_t *p_chr, const String &p_str);
bool operator!=(const char16_t *p_chr, const String &p_str);

String operator+(const char *p_chr, const String &p_str);
String operator+(const char16_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

// Returns the difference of the first two code points that differ (as
// unsigned values), or 0 when the texts are equal.
int64_t compare_char32_strings(const char32_t *p_left, const char32_t *p_right);

// The translation shorthands for user-visible text, through the translation
// server's main domain. Without a server, translate_text gives the text back
// and translate_text_plural the text for a count of 1 and the plural text for
// any other count.
String translate_text(const String &p_text, const String &p_context = "");
String translate_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context = "");

// Decimal text of a signed integer.
inline String itos(int64_t p_val) {
	return String::int_to_str(p_val);
}

// The String forms of the error reports.
#include "core/string/ustring_error.h"
