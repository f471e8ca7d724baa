#include "core/string/ustring.h"

#include "core/string/char_utils.h"

#include <cstring>

// Searching inside a String. Positions are code-point indices; -1 means not
// found. C-text keys are compared byte by byte (as unsigned values) with the
// code points.

namespace ustring_search_local {

// A key given as String or as C text, read through one interface.
struct StringKey {
	const char32_t *text;
	int length;
	char32_t at(int p_index) const { return text[p_index]; }
};

struct CStringKey {
	const uint8_t *text;
	int length;
	char32_t at(int p_index) const { return text[p_index]; }
};

StringKey key_of(const String &p_str) {
	return { p_str.get_data(), p_str.length() };
}

CStringKey key_of(const char *p_str) {
	if (!p_str) {
		return { nullptr, 0 };
	}
	return { reinterpret_cast<const uint8_t *>(p_str), int(strlen(p_str)) };
}

struct Exact {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b; }
};

struct LowerCase {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b || lower_case_of(p_a) == lower_case_of(p_b); }
};

template <typename Cmp, typename Key>
bool matches_at(const char32_t *p_src, const Key &p_key) {
	for (int i = 0; i < p_key.length; i++) {
		if (!Cmp::equal(p_src[i], p_key.at(i))) {
			return false;
		}
	}
	return true;
}

// The start of a key search: a negative start counts back from the last
// place where the key fits. -1 when there is nowhere to look.
int key_search_start(int p_length, int p_key_length, int p_from) {
	if (p_key_length == 0) {
		return -1;
	}
	int64_t from = p_from;
	const int64_t last = int64_t(p_length) - p_key_length;
	if (from < 0) {
		from += last + 1;
	}
	if (from < 0 || from > last) {
		return -1;
	}
	return int(from);
}

template <typename Cmp, typename Key>
int find_key(const String &p_src, const Key &p_key, int p_from) {
	const int len = p_src.length();
	const int from = key_search_start(len, p_key.length, p_from);
	if (from < 0) {
		return -1;
	}
	const char32_t *src = p_src.get_data();
	const int last = len - p_key.length;
	for (int i = from; i <= last; i++) {
		if (matches_at<Cmp>(src + i, p_key)) {
			return i;
		}
	}
	return -1;
}

template <typename Cmp, typename Key>
int rfind_key(const String &p_src, const Key &p_key, int p_from) {
	const int from = key_search_start(p_src.length(), p_key.length, p_from);
	if (from < 0) {
		return -1;
	}
	const char32_t *src = p_src.get_data();
	for (int i = from; i >= 0; i--) {
		if (matches_at<Cmp>(src + i, p_key)) {
			return i;
		}
	}
	return -1;
}

// Non-overlapping occurrences of the key that lie wholly inside [from, to).
template <typename Cmp, typename Key>
int count_key(const String &p_src, const Key &p_key, int p_from, int p_to) {
	const int len = p_src.length();
	if (p_key.length == 0 || len < p_key.length || p_from < 0 || p_to < 0) {
		return 0;
	}
	int to = p_to;
	if (to == 0) {
		to = len;
	} else if (p_from >= to) {
		return 0;
	}
	if (to > len) {
		to = len;
	}
	const char32_t *src = p_src.get_data();
	int found = 0;
	int pos = p_from;
	while (pos <= to - p_key.length) {
		if (matches_at<Cmp>(src + pos, p_key)) {
			found++;
			pos += p_key.length;
		} else {
			pos++;
		}
	}
	return found;
}

template <typename Cmp>
bool is_subsequence(const String &p_sub, const String &p_of) {
	const int len = p_sub.length();
	if (len == 0) {
		return true;
	}
	if (len > p_of.length()) {
		return false;
	}
	const char32_t *sub = p_sub.get_data();
	const char32_t *of = p_of.get_data();
	int matched = 0;
	for (const char32_t *c = of; *c; c++) {
		if (Cmp::equal(*c, sub[matched])) {
			matched++;
			if (matched == len) {
				return true;
			}
		}
	}
	return false;
}

struct UpperCase {
	static bool equal(char32_t p_a, char32_t p_b) { return p_a == p_b || upper_case_of(p_a) == upper_case_of(p_b); }
};

// Wildcard match of the whole text. Works without recursion: on a mismatch
// only the most recent '*' needs to take one more code point, because any
// longer run of an earlier '*' can be taken by the later one instead. Time is
// at most pattern length times text length.
template <typename Cmp>
bool wildcard_match(const String &p_pattern, const String &p_text) {
	const int plen = p_pattern.length();
	const int slen = p_text.length();
	if (plen == 0 || slen == 0) {
		return false;
	}
	const char32_t *pattern = p_pattern.get_data();
	const char32_t *text = p_text.get_data();

	int p = 0;
	int s = 0;
	int star = -1; // pattern index of the last '*' met
	int star_text = 0; // text index where that '*' run ends now
	while (s < slen) {
		if (p < plen && pattern[p] == '*') {
			star = p++;
			star_text = s;
			continue;
		}
		if (p < plen && (pattern[p] == '?' ? text[s] != '.' : Cmp::equal(pattern[p], text[s]))) {
			p++;
			s++;
			continue;
		}
		if (star < 0) {
			return false;
		}
		p = star + 1;
		s = ++star_text;
	}
	while (p < plen && pattern[p] == '*') {
		p++;
	}
	return p == plen;
}

} // namespace ustring_search_local

int String::find(const String &p_str, int p_from) const {
	using namespace ustring_search_local;
	if (p_str.length() == 1) {
		// One code point: a plain scan.
		const int from = key_search_start(length(), 1, p_from);
		return from < 0 ? -1 : find_char(p_str[0], from);
	}
	return find_key<Exact>(*this, key_of(p_str), p_from);
}

int String::find(const char *p_str, int p_from) const {
	using namespace ustring_search_local;
	const CStringKey key = key_of(p_str);
	if (key.length == 1) {
		const int from = key_search_start(length(), 1, p_from);
		return from < 0 ? -1 : find_char(key.at(0), from);
	}
	return find_key<Exact>(*this, key, p_from);
}

int String::findn(const String &p_str, int p_from) const {
	using namespace ustring_search_local;
	return find_key<LowerCase>(*this, key_of(p_str), p_from);
}

int String::findn(const char *p_str, int p_from) const {
	using namespace ustring_search_local;
	return find_key<LowerCase>(*this, key_of(p_str), p_from);
}

int String::rfind(const String &p_str, int p_from) const {
	using namespace ustring_search_local;
	return rfind_key<Exact>(*this, key_of(p_str), p_from);
}

int String::rfind(const char *p_str, int p_from) const {
	using namespace ustring_search_local;
	return rfind_key<Exact>(*this, key_of(p_str), p_from);
}

int String::rfindn(const String &p_str, int p_from) const {
	using namespace ustring_search_local;
	return rfind_key<LowerCase>(*this, key_of(p_str), p_from);
}

int String::rfindn(const char *p_str, int p_from) const {
	using namespace ustring_search_local;
	return rfind_key<LowerCase>(*this, key_of(p_str), p_from);
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	int from = p_from;
	if (from < 0) {
		from += len;
	}
	if (from < 0 || from >= len) {
		return -1;
	}
	const char32_t *src = ptr();
	for (int i = from; i < len; i++) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	int from = p_from;
	if (from < 0) {
		from += len;
	}
	if (from < 0 || from >= len) {
		return -1;
	}
	const char32_t *src = ptr();
	for (int i = from; i >= 0; i--) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::find_any(const Vector<String> &p_keys, int p_from, int *r_key) const {
	const int len = length();
	const int64_t key_count = p_keys.size();
	if (p_from < 0 || key_count == 0 || len == 0) {
		return -1;
	}
	const char32_t *src = ptr();
	const String *keys = p_keys.ptr();
	for (int i = p_from; i < len; i++) {
		for (int64_t k = 0; k < key_count; k++) {
			const int key_len = keys[k].length();
			if (int64_t(i) + key_len > len) {
				continue;
			}
			if (memcmp(src + i, keys[k].get_data(), sizeof(char32_t) * key_len) == 0) {
				if (r_key) {
					*r_key = int(k);
				}
				return i;
			}
		}
	}
	return -1;
}

int String::count(const String &p_str, int p_from, int p_to) const {
	using namespace ustring_search_local;
	return count_key<Exact>(*this, key_of(p_str), p_from, p_to);
}

int String::count(const char *p_str, int p_from, int p_to) const {
	using namespace ustring_search_local;
	return count_key<Exact>(*this, key_of(p_str), p_from, p_to);
}

int String::countn(const String &p_str, int p_from, int p_to) const {
	using namespace ustring_search_local;
	return count_key<LowerCase>(*this, key_of(p_str), p_from, p_to);
}

int String::countn(const char *p_str, int p_from, int p_to) const {
	using namespace ustring_search_local;
	return count_key<LowerCase>(*this, key_of(p_str), p_from, p_to);
}

bool String::contains(const String &p_str) const {
	return find(p_str) != -1;
}

bool String::containsn(const String &p_str) const {
	return findn(p_str) != -1;
}

bool String::begins_with(const String &p_string) const {
	const int l = p_string.length();
	if (l > length()) {
		return false;
	}
	return l == 0 || memcmp(ptr(), p_string.ptr(), sizeof(char32_t) * l) == 0;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const uint8_t *key = reinterpret_cast<const uint8_t *>(p_string);
	const char32_t *src = get_data();
	int i = 0;
	// The terminator of this string stops the walk by not matching.
	while (key[i] && src[i] == char32_t(key[i])) {
		i++;
	}
	return key[i] == 0;
}

bool String::ends_with(const String &p_string) const {
	const int l = p_string.length();
	const int len = length();
	if (l > len) {
		return false;
	}
	return l == 0 || memcmp(ptr() + len - l, p_string.ptr(), sizeof(char32_t) * l) == 0;
}

bool String::ends_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const size_t l = strlen(p_string);
	const int len = length();
	if (l > size_t(len)) {
		return false;
	}
	const uint8_t *key = reinterpret_cast<const uint8_t *>(p_string);
	const char32_t *src = get_data() + (len - int(l));
	for (size_t i = 0; i < l; i++) {
		if (src[i] != char32_t(key[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_wrapped_in(const String &p_wrapper) const {
	return begins_with(p_wrapper) && ends_with(p_wrapper);
}

bool String::match(const String &p_wildcard) const {
	return ustring_search_local::wildcard_match<ustring_search_local::Exact>(p_wildcard, *this);
}

bool String::matchn(const String &p_wildcard) const {
	return ustring_search_local::wildcard_match<ustring_search_local::UpperCase>(p_wildcard, *this);
}

bool String::is_subsequence_of(const String &p_string) const {
	return ustring_search_local::is_subsequence<ustring_search_local::Exact>(*this, p_string);
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return ustring_search_local::is_subsequence<ustring_search_local::LowerCase>(*this, p_string);
}

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	const int len = length();
	const int other_len = p_string.length();
	if (len < 2 || other_len < 2) {
		return 0.0f;
	}
	const char32_t *a = ptr();
	const char32_t *b = p_string.ptr();
	const int bigrams = len - 1;
	const int other_bigrams = other_len - 1;
	int matches = 0;
	for (int i = 0; i < bigrams; i++) {
		for (int j = 0; j < other_bigrams; j++) {
			if (a[i] == b[j] && a[i + 1] == b[j + 1]) {
				matches++;
				break;
			}
		}
	}
	return (2.0f * float(matches)) / (float(bigrams) + float(other_bigrams));
}

PackedStringArray String::bigrams() const {
	PackedStringArray b;
	const int len = length();
	if (len < 2) {
		return b;
	}
	b.resize(len - 1);
	String *w = b.ptrw();
	for (int i = 0; i < len - 1; i++) {
		w[i] = substr(i, 2);
	}
	return b;
}
