#include "core/string/ustring.h"

#include <climits>
#include <cstring>

// Slicing, splitting and joining. A result that covers the whole string
// shares its buffer; any other result is a fresh copy.

namespace ustring_split_local {

bool is_empty_splitter(const char *p_splitter) {
	return !p_splitter || !p_splitter[0];
}

int splitter_length(const String &p_splitter) {
	return p_splitter.length();
}

int splitter_length(const char *p_splitter) {
	return p_splitter ? int(strlen(p_splitter)) : 0;
}

// The first (p_from_right: the last) p_len code points; a negative p_len is
// taken from the length.
String edge(const String &p_src, int p_len, bool p_from_right) {
	const int len = p_src.length();
	int count = p_len;
	if (count < 0) {
		count = len + count;
	}
	if (len == 0 || count <= 0) {
		return String();
	}
	if (count >= len) {
		return p_src;
	}
	String s;
	s.append_code_points(p_src.ptr() + (p_from_right ? len - count : 0), count);
	return s;
}

template <typename Splitter>
String get_slice(const String &p_src, const Splitter &p_splitter, int p_slice) {
	const int splitter_len = splitter_length(p_splitter);
	if (p_src.is_empty() || splitter_len == 0 || p_slice < 0) {
		return String();
	}
	int pos = p_src.find(p_splitter);
	if (pos == -1) {
		return p_src;
	}
	const int len = p_src.length();
	int field_start = 0;
	int field = 0;
	while (true) {
		if (pos == -1) {
			pos = len;
		}
		if (field == p_slice) {
			return p_src.substr(field_start, pos - field_start);
		}
		if (pos == len) {
			return String();
		}
		field++;
		field_start = pos + splitter_len;
		pos = p_src.find(p_splitter, field_start);
	}
}

template <typename Splitter>
int get_slice_count(const String &p_src, const Splitter &p_splitter) {
	const int splitter_len = splitter_length(p_splitter);
	if (p_src.is_empty() || splitter_len == 0) {
		return 0;
	}
	int pos = 0;
	int slices = 1;
	while ((pos = p_src.find(p_splitter, pos)) >= 0) {
		slices++;
		pos += splitter_len;
	}
	return slices;
}

template <typename Splitter>
PackedStringArray split(const String &p_src, const Splitter &p_splitter, bool p_allow_empty, int p_maxsplit) {
	PackedStringArray ret;
	if (p_src.is_empty()) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int len = p_src.length();
	const int splitter_len = splitter_length(p_splitter);
	int from = 0;
	while (true) {
		int end;
		if (splitter_len == 0) {
			// Every code point is a field of its own.
			end = from + 1;
		} else {
			end = p_src.find(p_splitter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
				// The limit is reached: the rest is the last element.
				ret.push_back(p_src.substr(from));
				break;
			}
			ret.push_back(p_src.substr(from, end - from));
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

template <typename Splitter>
PackedStringArray rsplit(const String &p_src, const Splitter &p_splitter, bool p_allow_empty, int p_maxsplit) {
	PackedStringArray ret;
	if (p_src.is_empty()) {
		// As split does.
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int splitter_len = splitter_length(p_splitter);
	int end = p_src.length();
	while (true) {
		if (end < splitter_len || (p_maxsplit > 0 && ret.size() >= p_maxsplit)) {
			// No room for another splitter, or the limit is reached: the rest
			// is the first element.
			if (p_allow_empty || end > 0) {
				ret.push_back(p_src.substr(0, end));
			}
			break;
		}
		int left_edge;
		if (splitter_len == 0) {
			left_edge = end - 1;
			if (end == 1) {
				ret.push_back(p_src.substr(0, end));
				break;
			}
		} else {
			left_edge = p_src.rfind(p_splitter, end - splitter_len);
			if (left_edge < 0) {
				ret.push_back(p_src.substr(0, end));
				break;
			}
		}
		const int field_start = left_edge + splitter_len;
		if (p_allow_empty || field_start < end) {
			ret.push_back(p_src.substr(field_start, end - field_start));
		}
		end = left_edge;
	}
	ret.reverse();
	return ret;
}

// Finds the next splitter at or after p_from: its position (or -1) and its
// length. The single-splitter form never finds an empty splitter; the list
// form leaves empty splitters out (see non_empty_splitters).
struct OneSplitter {
	const String &splitter;

	int find(const String &p_src, int p_from, int &r_length) const {
		r_length = splitter.length();
		return p_src.find(splitter, p_from);
	}
};

struct AnySplitter {
	const Vector<String> &splitters;

	int find(const String &p_src, int p_from, int &r_length) const {
		int key = 0;
		const int pos = p_src.find_any(splitters, p_from, &key);
		r_length = pos < 0 ? 0 : splitters[key].length();
		return pos;
	}
};

// An empty splitter would match everywhere without moving on.
Vector<String> non_empty_splitters(const Vector<String> &p_splitters) {
	Vector<String> ret;
	for (const String &splitter : p_splitters) {
		if (!splitter.is_empty()) {
			ret.push_back(splitter);
		}
	}
	return ret;
}

// Calls p_field(start, end) for every field, as split does without a
// maximum.
template <typename Finder, typename FieldFn>
void for_each_field(const String &p_src, const Finder &p_finder, bool p_allow_empty, FieldFn p_field) {
	const int len = p_src.length();
	if (len == 0) {
		return;
	}
	int from = 0;
	while (true) {
		int splitter_len = 0;
		int end = p_finder.find(p_src, from, splitter_len);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			p_field(from, end);
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
}

template <typename Finder>
PackedFloat64Array split_floats(const String &p_src, const Finder &p_finder, bool p_allow_empty) {
	PackedFloat64Array ret;
	if (p_src.is_empty()) {
		return ret;
	}
	// The code point after each field is set to 0 while the field is read,
	// so the parser never runs into the next field.
	String work = p_src;
	char32_t *text = work.ptrw();
	for_each_field(p_src, p_finder, p_allow_empty, [&](int p_start, int p_end) {
		const char32_t saved = text[p_end];
		text[p_end] = 0;
		ret.push_back(String::built_in_strtod<char32_t>(text + p_start));
		text[p_end] = saved;
	});
	return ret;
}

template <typename Finder>
PackedInt32Array split_integers(const String &p_src, const Finder &p_finder, bool p_allow_empty) {
	PackedInt32Array ret;
	const char32_t *text = p_src.get_data();
	for_each_field(p_src, p_finder, p_allow_empty, [&](int p_start, int p_end) {
		ret.push_back(int32_t(String::to_int(text + p_start, p_end - p_start)));
	});
	return ret;
}

} // namespace ustring_split_local

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	int64_t count = p_chars;
	if (count == -1) {
		count = int64_t(len) - p_from;
	}
	if (len == 0 || p_from < 0 || p_from >= len || count <= 0) {
		return String();
	}
	if (p_from + count > len) {
		count = len - p_from;
	}
	if (p_from == 0 && count >= len) {
		return *this;
	}
	String s;
	s.append_code_points(ptr() + p_from, int(count));
	return s;
}

String String::left(int p_len) const {
	return ustring_split_local::edge(*this, p_len, false);
}

String String::right(int p_len) const {
	return ustring_split_local::edge(*this, p_len, true);
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return ustring_split_local::get_slice(*this, p_splitter, p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	if (ustring_split_local::is_empty_splitter(p_splitter)) {
		return String();
	}
	return ustring_split_local::get_slice(*this, p_splitter, p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	const int len = length();
	if (len == 0 || p_slice < 0) {
		return String();
	}
	const char32_t *src = ptr();
	int field = 0;
	int field_start = 0;
	for (int i = 0; i <= len; i++) {
		if (i == len || src[i] == p_splitter) {
			if (field == p_slice) {
				return substr(field_start, i - field_start);
			}
			field++;
			field_start = i + 1;
		}
	}
	return String();
}

int String::get_slice_count(const String &p_splitter) const {
	return ustring_split_local::get_slice_count(*this, p_splitter);
}

int String::get_slice_count(const char *p_splitter) const {
	if (ustring_split_local::is_empty_splitter(p_splitter)) {
		return 0;
	}
	return ustring_split_local::get_slice_count(*this, p_splitter);
}

PackedStringArray String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return ustring_split_local::split(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return ustring_split_local::split(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return ustring_split_local::rsplit(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return ustring_split_local::rsplit(*this, p_splitter, p_allow_empty, p_maxsplit);
}

PackedStringArray String::split_on_whitespace(int p_maxsplit) const {
	PackedStringArray ret;
	const int len = length();
	const char32_t *src = get_data();
	int word_start = -1;
	for (int i = 0; i <= len; i++) {
		if (i < len && src[i] > 32) {
			if (word_start < 0) {
				word_start = i;
			}
			continue;
		}
		if (word_start < 0) {
			continue;
		}
		if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
			// The limit is reached: the rest, trailing white space included.
			ret.push_back(substr(word_start));
			break;
		}
		ret.push_back(substr(word_start, i - word_start));
		word_start = -1;
	}
	return ret;
}

PackedFloat64Array String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	return ustring_split_local::split_floats(*this, ustring_split_local::OneSplitter { p_splitter }, p_allow_empty);
}

PackedFloat64Array String::split_floats_any(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> splitters = ustring_split_local::non_empty_splitters(p_splitters);
	return ustring_split_local::split_floats(*this, ustring_split_local::AnySplitter { splitters }, p_allow_empty);
}

PackedInt32Array String::split_integers(const String &p_splitter, bool p_allow_empty) const {
	return ustring_split_local::split_integers(*this, ustring_split_local::OneSplitter { p_splitter }, p_allow_empty);
}

PackedInt32Array String::split_integers_any(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const Vector<String> splitters = ustring_split_local::non_empty_splitters(p_splitters);
	return ustring_split_local::split_integers(*this, ustring_split_local::AnySplitter { splitters }, p_allow_empty);
}

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const String *parts = p_parts.ptr();
	const int separator_len = length();
	int64_t total = int64_t(separator_len) * (count - 1);
	for (int64_t i = 0; i < count; i++) {
		total += parts[i].length();
	}
	// The buffer, terminator included, holds at most INT_MAX elements.
	const int64_t max_length = INT_MAX - 1;
	ERR_FAIL_COND_V(total > max_length, String());
	if (total == 0) {
		return String();
	}

	String ret;
	ERR_FAIL_COND_V(ret.resize_uninitialized(total + 1) != OK, String());
	char32_t *dst = ret.ptrw();
	const char32_t *separator = get_data();
	memcpy(dst, parts[0].get_data(), sizeof(char32_t) * parts[0].length());
	dst += parts[0].length();
	for (int64_t i = 1; i < count; i++) {
		memcpy(dst, separator, sizeof(char32_t) * separator_len);
		dst += separator_len;
		const int part_len = parts[i].length();
		memcpy(dst, parts[i].get_data(), sizeof(char32_t) * part_len);
		dst += part_len;
	}
	*dst = 0;
	return ret;
}
