#include "core/string/ustring.h"

#include "core/templates/local_vector.h"

// Paths and URLs. Both '/' and '\' separate path components when a path is
// taken apart; the functions that build paths write '/'.

namespace ustring_paths_local {

bool is_ascii_alphanumeric(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9');
}

// The position of the last '/' or '\', -1 when there is none.
int last_separator(const String &p_path) {
	const int slash = p_path.rfind_char('/');
	const int backslash = p_path.rfind_char('\\');
	return slash > backslash ? slash : backslash;
}

// Whether p_char, a byte of an escape, may start or end one: a decimal digit,
// an upper-case ASCII letter or a lower-case hexadecimal letter.
bool is_escape_character(char p_char) {
	return (p_char >= '0' && p_char <= '9') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= 'a' && p_char <= 'f');
}

// Reads the hexadecimal digits of the two bytes (either case), stopping at
// the first byte that is not one.
uint8_t read_escape_value(const char *p_digits) {
	uint8_t value = 0;
	for (int i = 0; i < 2; i++) {
		const char c = p_digits[i];
		int digit;
		if (c >= '0' && c <= '9') {
			digit = c - '0';
		} else if (c >= 'A' && c <= 'F') {
			digit = c - 'A' + 10;
		} else if (c >= 'a' && c <= 'f') {
			digit = c - 'a' + 10;
		} else {
			break;
		}
		value = uint8_t(value * 16 + digit);
	}
	return value;
}

String decode_uri(const String &p_uri, bool p_plus_is_space) {
	const CharString src = p_uri.utf8();
	const char *bytes = src.get_data();
	const int len = src.length();
	LocalVector<char> out;
	out.reserve(len);
	int i = 0;
	while (i < len) {
		const char c = bytes[i];
		if (c == '%' && i + 2 < len) {
			if (!is_escape_character(bytes[i + 1])) {
				// Not an escape: the '%' stays and the next byte is read as usual.
				out.push_back(c);
				i++;
				continue;
			}
			if (!is_escape_character(bytes[i + 2])) {
				i++;
				continue;
			}
			out.push_back(char(read_escape_value(bytes + i + 1)));
			i += 3;
			continue;
		}
		if (c == '+' && p_plus_is_space) {
			out.push_back(' ');
		} else {
			out.push_back(c);
		}
		i++;
	}
	String result;
	if (out.size()) {
		result.append_utf8(out.ptr(), int(out.size()));
	}
	return result;
}

} // namespace ustring_paths_local

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_absolute_path() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = get_data()[0];
	if (first == '/' || first == '\\') {
		return true;
	}
	if (len == 1) {
		return false;
	}
	return find(":/") != -1 || find(":\\") != -1;
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_resource_file_path() const {
	return begins_with("res://") && find("::") == -1;
}

String String::get_base_dir() const {
	int end = 0;
	const int scheme = find("://");
	if (scheme != -1) {
		end = scheme + 3;
	} else {
		int drive = find(":/");
		if (drive == -1) {
			drive = find(":\\");
		}
		if (drive != -1) {
			end = drive + 2;
		} else {
			int share_end = -1;
			if (is_network_share_path()) {
				int server_end = find("/", 2);
				if (server_end == -1) {
					server_end = find("\\", 2);
				}
				if (server_end != -1) {
					share_end = find("/", server_end + 1);
					if (share_end == -1) {
						share_end = find("\\", server_end + 1);
					}
				}
			}
			if (share_end != -1) {
				end = share_end + 1;
			} else if (begins_with("/")) {
				end = 1;
			}
		}
	}

	const String root = substr(0, end);
	const String rest = substr(end);
	const int sep = ustring_paths_local::last_separator(rest);
	if (sep == -1) {
		return root;
	}
	return root + rest.substr(0, sep);
}

String String::get_file() const {
	const int sep = ustring_paths_local::last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_basename() const {
	const int dot = rfind_char('.');
	if (dot == -1 || dot < ustring_paths_local::last_separator(*this)) {
		return *this;
	}
	return substr(0, dot);
}

String String::get_extension() const {
	const int dot = rfind_char('.');
	if (dot == -1 || dot < ustring_paths_local::last_separator(*this)) {
		return String();
	}
	return substr(dot + 1);
}

bool String::extension_is(const char *p_ext) const {
	ERR_FAIL_NULL_V(p_ext, false);
	return get_extension().to_lower() == p_ext;
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (get_data()[length() - 1] == '/' || (!p_file.is_empty() && p_file.get_data()[0] == '/')) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::simplify_path() const {
	String root;
	String rest = *this;
	const char32_t *text = get_data();

	const int scheme = find("://");
	bool scheme_root = false;
	if (scheme > 0) {
		scheme_root = true;
		for (int i = 0; i < scheme; i++) {
			if (!ustring_paths_local::is_ascii_alphanumeric(text[i])) {
				scheme_root = false;
				break;
			}
		}
	}
	if (scheme_root) {
		root = substr(0, scheme + 3);
	} else if (is_network_share_path()) {
		root = substr(0, 2);
	} else if (begins_with("/") || begins_with("\\")) {
		root = substr(0, 1);
	} else {
		int drive = find(":/");
		if (drive == -1) {
			drive = find(":\\");
		}
		if (drive != -1) {
			const int slash = find_char('/');
			if (slash == -1 || slash > drive) {
				root = substr(0, drive + 2);
			}
		}
	}
	rest = substr(root.length());

	rest = rest.replace("\\", "/");
	while (rest.contains("//")) {
		rest = rest.replace("//", "/");
	}

	PackedStringArray fields = rest.split("/", false);
	const bool climb_stops_at_root = is_absolute_path() && !begins_with("res://");
	int64_t i = 0;
	while (i < fields.size()) {
		const String &field = fields[i];
		if (field == ".") {
			fields.remove_at(i);
		} else if (field == "..") {
			if (i == 0) {
				if (climb_stops_at_root) {
					fields.remove_at(i);
				} else {
					i++;
				}
			} else if (fields[i - 1] != "..") {
				fields.remove_at(i);
				fields.remove_at(i - 1);
				i--;
			} else {
				i++;
			}
		} else {
			i++;
		}
	}

	return root + String("/").join(fields);
}

String String::relative_path_to(const String &p_path) const {
	String src = replace("\\", "/");
	String dst = p_path.replace("\\", "/");
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (!src.begins_with("/") || !dst.begins_with("/")) {
		// Drive letters and other first components must agree.
		const String src_first = src.get_slicec('/', 0);
		const String dst_first = dst.get_slicec('/', 0);
		if (src_first != dst_first) {
			return p_path;
		}
		src = src.substr(src_first.length());
		dst = dst.substr(dst_first.length());
	}

	// Without its leading and trailing '/'; a bare root has no fields.
	const String src_inner = src.length() > 2 ? src.substr(1, src.length() - 2) : String();
	const String dst_inner = dst.length() > 2 ? dst.substr(1, dst.length() - 2) : String();
	const PackedStringArray src_fields = src_inner.is_empty() ? PackedStringArray() : src_inner.split("/");
	const PackedStringArray dst_fields = dst_inner.is_empty() ? PackedStringArray() : dst_inner.split("/");

	int64_t common = 0;
	while (common < src_fields.size() && common < dst_fields.size() && src_fields[common] == dst_fields[common]) {
		common++;
	}

	String result;
	for (int64_t i = common; i < src_fields.size(); i++) {
		result += "../";
	}
	for (int64_t i = common; i < dst_fields.size(); i++) {
		result += dst_fields[i] + "/";
	}
	if (result.is_empty()) {
		result = "./";
	}
	return result;
}

String String::relative_path_to_file(const String &p_path) const {
	const String src = replace("\\", "/");
	const String dst = p_path.replace("\\", "/");
	const String dst_dir = dst.get_base_dir();
	const String relative = src.relative_path_to(dst_dir);
	if (relative == dst_dir) {
		return p_path;
	}
	return relative + dst.get_file();
}

Error String::split_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String work = *this;

	const int scheme_end = work.find("://");
	if (scheme_end != -1) {
		bool valid = true;
		const char32_t *text = work.get_data();
		for (int i = 0; i < scheme_end; i++) {
			const char32_t c = text[i];
			if (!ustring_paths_local::is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.') {
				valid = false;
				break;
			}
		}
		if (valid) {
			r_scheme = work.substr(0, scheme_end + 3).to_lower();
			work = work.substr(scheme_end + 3);
		}
	}

	const int hash = work.find_char('#');
	if (hash != -1) {
		r_fragment = work.substr(hash + 1);
		work = work.substr(0, hash);
	}

	const int slash = work.find_char('/');
	if (slash != -1) {
		r_path = work.substr(slash);
		work = work.substr(0, slash);
	}

	const int at = work.find_char('@');
	if (at != -1) {
		work = work.substr(at + 1);
	}

	String rest;
	if (work.begins_with("[")) {
		const int close = work.rfind_char(']');
		if (close == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = work.substr(1, close - 1);
		rest = work.substr(close + 1);
	} else {
		if (work.count(":") > 1) {
			return ERR_INVALID_PARAMETER;
		}
		const int colon = work.rfind_char(':');
		if (colon == -1) {
			r_host = work;
		} else {
			r_host = work.substr(0, colon);
			rest = work.substr(colon);
		}
	}

	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (rest.begins_with(":")) {
		const String port = rest.substr(1);
		if (!port.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		const int64_t value = port.to_int();
		r_port = int(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
		if (value < 1 || value > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	return OK;
}

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharString bytes = utf8();
	const char *text = bytes.get_data();
	String result;
	for (int i = 0; i < bytes.length(); i++) {
		const uint8_t c = uint8_t(text[i]);
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '~') {
			result += char32_t(c);
		} else {
			result += char32_t('%');
			result += char32_t(hex[c >> 4]);
			result += char32_t(hex[c & 15]);
		}
	}
	return result;
}

String String::uri_decode() const {
	return ustring_paths_local::decode_uri(*this, true);
}

String String::uri_file_decode() const {
	return ustring_paths_local::decode_uri(*this, false);
}
