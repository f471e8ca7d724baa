#include "core/string/ustring.h"

#include "core/templates/local_vector.h"

#include <climits>
#include <cstring>

// Editing: every function returns a changed copy and leaves the source as it
// is. When nothing changes the result shares the source's buffer. White space
// here is any code point of 32 or below.

namespace ustring_edit_local {

// The longest text a String holds: its buffer, terminator included, has at
// most INT_MAX elements.
constexpr int64_t max_length = INT_MAX - 1;

// Text given as String or as C text (each byte one code point), read through
// one interface.
struct StringText {
	const char32_t *text;
	int length;
	const String *string;
	char32_t at(int p_index) const { return text[p_index]; }
	// The form the searches take.
	const String &search_key() const { return *string; }
};

struct CStringText {
	const uint8_t *text;
	int length;
	const char *string;
	char32_t at(int p_index) const { return text[p_index]; }
	const char *search_key() const { return string; }
};

StringText text_of(const String &p_str) {
	return { p_str.get_data(), p_str.length(), &p_str };
}

CStringText text_of(const char *p_str) {
	if (!p_str) {
		return { nullptr, 0, "" };
	}
	return { reinterpret_cast<const uint8_t *>(p_str), int(strlen(p_str)), p_str };
}

template <typename Text>
bool contains_code_point(const Text &p_set, char32_t p_char) {
	for (int i = 0; i < p_set.length; i++) {
		if (p_set.at(i) == p_char) {
			return true;
		}
	}
	return false;
}

// Copies p_count code points of p_text (from p_from on) to p_dst.
template <typename Text>
void copy_text(char32_t *p_dst, const Text &p_text, int p_from, int p_count) {
	for (int i = 0; i < p_count; i++) {
		p_dst[i] = p_text.at(p_from + i);
	}
}

template <>
void copy_text<StringText>(char32_t *p_dst, const StringText &p_text, int p_from, int p_count) {
	if (p_count > 0) {
		memcpy(p_dst, p_text.text + p_from, sizeof(char32_t) * p_count);
	}
}

// A String of p_length code points (at most max_length), unset but terminated;
// false when it cannot be made (reported).
bool make_buffer(String &r_string, int64_t p_length) {
	if (p_length == 0) {
		r_string = String();
		return true;
	}
	ERR_FAIL_COND_V(r_string.resize_uninitialized(p_length + 1) != OK, false);
	r_string.ptrw()[p_length] = 0;
	return true;
}

template <typename Text>
String remove_chars_in(const String &p_src, const Text &p_set) {
	const int len = p_src.length();
	const char32_t *src = p_src.get_data();
	int first = 0;
	while (first < len && !contains_code_point(p_set, src[first])) {
		first++;
	}
	if (first == len) {
		return p_src;
	}
	String ret;
	if (!make_buffer(ret, len)) {
		return p_src;
	}
	char32_t *dst = ret.ptrw();
	memcpy(dst, src, sizeof(char32_t) * first);
	int written = first;
	for (int i = first + 1; i < len; i++) {
		if (!contains_code_point(p_set, src[i])) {
			dst[written++] = src[i];
		}
	}
	dst[written] = 0;
	ret.resize(written ? written + 1 : 0);
	return ret;
}

template <typename Text>
String _replace_chars_common(const String &p_src, const Text &p_keys, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_src, "`with` must not be the NUL character.");
	if (p_keys.length == 0) {
		return p_src;
	}
	if (p_keys.length == 1) {
		return p_src.replace_char(p_keys.at(0), p_with);
	}
	const int len = p_src.length();
	const char32_t *src = p_src.get_data();
	int first = 0;
	while (first < len && !contains_code_point(p_keys, src[first])) {
		first++;
	}
	if (first == len) {
		return p_src;
	}
	String ret = p_src;
	char32_t *dst = ret.ptrw();
	for (int i = first; i < len; i++) {
		if (contains_code_point(p_keys, dst[i])) {
			dst[i] = p_with;
		}
	}
	return ret;
}

template <typename Text>
String _replace_common(const String &p_src, const Text &p_key, const Text &p_with, bool p_case_insensitive, bool p_first_only = false) {
	const int key_len = p_key.length;
	if (key_len == 0 || p_src.is_empty()) {
		return p_src;
	}

	// Every occurrence (only the first with p_first_only), left to right; a
	// search starts after the previous hit, so occurrences never overlap.
	LocalVector<int> found;
	int pos = 0;
	while (true) {
		pos = p_case_insensitive ? p_src.findn(p_key.search_key(), pos) : p_src.find(p_key.search_key(), pos);
		if (pos < 0) {
			break;
		}
		ERR_FAIL_COND_V_MSG(int64_t(pos) + key_len > 2147483647, p_src, "Key length too long");
		found.push_back(pos);
		if (p_first_only) {
			break;
		}
		pos += key_len;
	}
	if (found.size() == 0) {
		return p_src;
	}

	const int len = p_src.length();
	const int with_len = p_with.length;
	const int64_t new_len = int64_t(len) + (int64_t(with_len) - key_len) * int64_t(found.size());
	ERR_FAIL_COND_V(new_len > max_length, p_src);
	String ret;
	if (!make_buffer(ret, new_len)) {
		return p_src;
	}
	if (new_len == 0) {
		return ret;
	}
	char32_t *dst = ret.ptrw();
	const char32_t *src = p_src.get_data();
	int from = 0;
	for (uint32_t i = 0; i < found.size(); i++) {
		const int stretch = found[i] - from;
		memcpy(dst, src + from, sizeof(char32_t) * stretch);
		dst += stretch;
		copy_text(dst, p_with, 0, with_len);
		dst += with_len;
		from = found[i] + key_len;
	}
	memcpy(dst, src + from, sizeof(char32_t) * (len - from));
	return ret;
}

} // namespace ustring_edit_local

String String::insert(int p_at_pos, const String &p_string) const {
	if (p_string.is_empty() || p_at_pos < 0) {
		return *this;
	}
	const int len = length();
	const int pos = p_at_pos > len ? len : p_at_pos;
	const int insert_len = p_string.length();
	const int64_t total = int64_t(len) + insert_len;
	ERR_FAIL_COND_V(total > ustring_edit_local::max_length, *this);
	String ret;
	if (!ustring_edit_local::make_buffer(ret, total)) {
		return *this;
	}
	char32_t *dst = ret.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, sizeof(char32_t) * pos);
	memcpy(dst + pos, p_string.get_data(), sizeof(char32_t) * insert_len);
	memcpy(dst + pos + insert_len, src + pos, sizeof(char32_t) * (len - pos));
	return ret;
}

String String::erase(int p_position, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_position < 0, "", "Invalid starting position for `String.erase()`: " + itos(p_position) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", "Invalid character count for `String.erase()`: " + itos(p_chars) + ". Character count must be positive or zero.");
	const int len = length();
	if (p_chars == 0 || p_position >= len) {
		return *this;
	}
	if (int64_t(p_position) + p_chars >= len) {
		return left(p_position);
	}
	return left(p_position) + substr(p_position + p_chars);
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0 || is_empty()) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int len = length();
	const int64_t total = int64_t(len) * p_count;
	ERR_FAIL_COND_V(total > ustring_edit_local::max_length, "");
	String ret;
	if (!ustring_edit_local::make_buffer(ret, total)) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	memcpy(dst, get_data(), sizeof(char32_t) * len);
	// Copy what is filled onto the rest, doubling the block each time.
	int64_t filled = len;
	while (filled < total) {
		const int64_t block = filled < total - filled ? filled : total - filled;
		memcpy(dst + filled, dst, sizeof(char32_t) * block);
		filled += block;
	}
	return ret;
}

String String::lpad(int p_min_length, const String &p_character) const {
	const int64_t missing = int64_t(p_min_length) - length();
	if (missing <= 0) {
		return *this;
	}
	return p_character.repeat(int(missing)) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int64_t missing = int64_t(p_min_length) - length();
	if (missing <= 0) {
		return *this;
	}
	return *this + p_character.repeat(int(missing));
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int begin = 0;
	int end = len;
	if (p_left) {
		while (begin < len && src[begin] <= 32) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && src[end - 1] <= 32) {
			end--;
		}
	}
	if (begin == 0 && end == len) {
		return *this;
	}
	return substr(begin, end - begin);
}

String String::lstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *src = get_data();
	int begin = 0;
	while (begin < len && p_chars.find_char(src[begin]) != -1) {
		begin++;
	}
	return begin == 0 ? *this : substr(begin);
}

String String::rstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *src = get_data();
	int end = len;
	while (end > 0 && p_chars.find_char(src[end - 1]) != -1) {
		end--;
	}
	return end == len ? *this : left(end);
}

String String::trim_prefix(const String &p_prefix) const {
	return begins_with(p_prefix) ? substr(p_prefix.length()) : *this;
}

String String::trim_prefix(const char *p_prefix) const {
	return begins_with(p_prefix) ? substr(int(strlen(p_prefix))) : *this;
}

String String::trim_suffix(const String &p_suffix) const {
	return ends_with(p_suffix) ? left(length() - p_suffix.length()) : *this;
}

String String::trim_suffix(const char *p_suffix) const {
	return ends_with(p_suffix) ? left(length() - int(strlen(p_suffix))) : *this;
}

String String::strip_escapes() const {
	const int len = length();
	const char32_t *src = get_data();
	bool changes = false;
	for (int i = 0; i < len && !changes; i++) {
		changes = src[i] < 32;
	}
	if (!changes && has_only_scalar_values()) {
		return *this;
	}
	// Kept code points go through the validated append, so what is not a
	// scalar value (an unpaired surrogate) becomes U+FFFD with a report.
	String ret;
	int run_start = 0;
	for (int i = 0; i <= len; i++) {
		if (i == len || src[i] < 32) {
			if (i > run_start) {
				ret.append_utf32(Span<char32_t>(src + run_start, uint64_t(i - run_start)));
			}
			run_start = i + 1;
		}
	}
	return ret;
}

String String::indent(const String &p_prefix) const {
	if (p_prefix.is_empty() || is_empty()) {
		return *this;
	}
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	int line_start = 0;
	for (int i = 0; i < len; i++) {
		if (src[i] != '\n') {
			continue;
		}
		if (i > line_start) {
			ret += p_prefix;
		}
		ret.append_code_points(src + line_start, i - line_start + 1);
		line_start = i + 1;
	}
	if (line_start < len) {
		ret += p_prefix;
		ret.append_code_points(src + line_start, len - line_start);
	}
	return ret;
}

String String::dedent() const {
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	// The indentation of the first line with text, once it is known.
	int reference_start = 0;
	int reference_len = -1;
	int line_start = 0;
	bool has_text = false;
	int text_start = -1; // where this line's kept text begins
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				ret.append_code_points(src + text_start, i - text_start);
			}
			ret += U'\n';
			has_text = false;
			line_start = i + 1;
			text_start = -1;
			continue;
		}
		if (has_text) {
			continue;
		}
		if (reference_len < 0) {
			if (c > 32) {
				// The first line with text: it loses exactly its indentation.
				reference_start = line_start;
				reference_len = i - line_start;
				text_start = i;
				has_text = true;
			}
			continue;
		}
		// A later line loses the code points that equal the reference
		// indentation position by position.
		if (text_start < 0) {
			const int column = i - line_start;
			if (column >= reference_len || c != src[reference_start + column]) {
				text_start = i;
			}
		}
		if (c > 32) {
			has_text = true;
		}
	}
	if (has_text) {
		ret.append_code_points(src + text_start, len - text_start);
	}
	return ret;
}

String String::reverse() const {
	const int len = length();
	if (len <= 1) {
		return *this;
	}
	String ret;
	if (!ustring_edit_local::make_buffer(ret, len)) {
		return *this;
	}
	char32_t *dst = ret.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	return ret;
}

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

bool String::is_in_quotes() const {
	// A lone quote mark is not a quoted text.
	const int len = length();
	if (len < 2) {
		return false;
	}
	const char32_t first = ptr()[0];
	return (first == '"' || first == '\'') && ptr()[len - 1] == first;
}

String String::strip_quotes() const {
	return is_in_quotes() ? substr(1, length() - 2) : *this;
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0 || is_empty()) {
		return *this;
	}
	const char32_t set[1] = { p_what };
	return ustring_edit_local::remove_chars_in(*this, ustring_edit_local::StringText { set, 1, nullptr });
}

String String::remove_chars(const String &p_chars) const {
	const int set_len = p_chars.length();
	if (set_len == 0) {
		return *this;
	}
	if (set_len == 1) {
		return remove_char(p_chars[0]);
	}
	return ustring_edit_local::remove_chars_in(*this, ustring_edit_local::text_of(p_chars));
}

String String::remove_chars(const char *p_chars) const {
	const ustring_edit_local::CStringText set = ustring_edit_local::text_of(p_chars);
	if (set.length == 0) {
		return *this;
	}
	if (set.length == 1) {
		return remove_char(set.at(0));
	}
	return ustring_edit_local::remove_chars_in(*this, set);
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0 || is_empty()) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first < 0) {
		return *this;
	}
	String ret = *this;
	char32_t *dst = ret.ptrw();
	const int len = length();
	for (int i = first; i < len; i++) {
		if (dst[i] == p_key) {
			dst[i] = p_with;
		}
	}
	return ret;
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return ustring_edit_local::_replace_chars_common(*this, ustring_edit_local::text_of(p_keys), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return ustring_edit_local::_replace_chars_common(*this, ustring_edit_local::text_of(p_keys), p_with);
}

String String::replace(const String &p_key, const String &p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), true);
}

String String::replacen(const char *p_key, const char *p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), false, true);
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return ustring_edit_local::_replace_common(*this, ustring_edit_local::text_of(p_key), ustring_edit_local::text_of(p_with), false, true);
}

String String::numbered_lines() const {
	const PackedStringArray lines = split("\n");
	String result;
	for (int i = 0; i < lines.size(); i++) {
		if (i > 0) {
			result += U'\n';
		}
		result += itos(i + 1).lpad(4) + " | " + lines[i];
	}
	return result;
}
