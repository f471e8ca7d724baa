#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/string/ustring_error.h"

#include <cstring>

namespace ip_address_local {

// The longest IPv4 text ("255.255.255.255") and the length from which a text
// is no longer read as IPv6.
constexpr int MAX_IPV4_TEXT = 15;
constexpr int MIN_NOT_IPV6_TEXT = 40;

int hex_digit_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return int(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return int(p_c - 'a') + 10;
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return int(p_c - 'A') + 10;
	}
	return -1;
}

void set_mapped_prefix(uint8_t *r_dst) {
	memset(r_dst, 0, 10);
	r_dst[10] = 0xFF;
	r_dst[11] = 0xFF;
}

// Which parser a text goes to: IPv4 unless it is short and has a colon.
bool is_ipv4_candidate(const String &p_string) {
	return p_string.length() >= MIN_NOT_IPV6_TEXT || p_string.find_char(':') == -1;
}

} // namespace ip_address_local

bool IPAddress::parse_ipv4(const String &p_string, int p_start, uint8_t *r_dst) {
	const int len = p_string.length();
	int part = 0;
	int octet = 0;
	bool digit_seen = false;
	for (int i = p_start; i < len; i++) {
		const char32_t c = p_string[i];
		if (c >= '0' && c <= '9') {
			octet = octet * 10 + int(c - '0');
			if (octet > 255) {
				return false;
			}
			digit_seen = true;
		} else if (c == '.') {
			if (!digit_seen || part >= 3) {
				return false;
			}
			r_dst[part++] = uint8_t(octet);
			octet = 0;
			digit_seen = false;
		} else {
			return false;
		}
	}
	if (!digit_seen) {
		return false;
	}
	r_dst[part] = uint8_t(octet);
	return part == 3;
}

bool IPAddress::parse_ipv6(const String &p_string, uint8_t *r_dst) {
	const int len = p_string.length();
	uint16_t groups[8] = {};
	int count = 0; // Groups read so far.
	int compress = -1; // Index of the group that follows "::".
	int i = 0;

	if (len >= 2 && p_string[0] == ':' && p_string[1] == ':') {
		// A leading "::" is a zero group of its own, compressed before it.
		compress = 0;
		groups[count++] = 0;
		i = 2;
	}

	while (i < len) {
		if (count >= 8) {
			return false; // A ninth group.
		}
		const int group_start = i;
		int value = 0;
		int digits = 0;
		while (i < len) {
			const char32_t c = p_string[i];
			const int v = ip_address_local::hex_digit_value(c);
			if (v < 0) {
				break;
			}
			if (digits == 4) {
				return false; // A fifth character in a group.
			}
			value = (value << 4) | v;
			digits++;
			i++;
		}
		if (i == len) {
			if (digits == 0) {
				break; // Only possible right after "::".
			}
			groups[count++] = uint16_t(value);
			break;
		}

		const char32_t c = p_string[i];
		if (c == '.') {
			// The dotted IPv4 tail of an IPv4-mapped address.
			if (count == 0 || groups[count - 1] != 0xFFFF) {
				return false;
			}
			if (compress == -1 && count != 6) {
				return false;
			}
			for (int j = 0; j < count - 1; j++) {
				if (groups[j] != 0) {
					return false;
				}
			}
			ip_address_local::set_mapped_prefix(r_dst);
			return parse_ipv4(p_string, group_start, r_dst + 12);
		}
		if (c != ':' || digits == 0) {
			return false; // A stray character, or a ':' that starts a group.
		}
		groups[count++] = uint16_t(value);
		i++;
		if (i < len && p_string[i] == ':') {
			if (compress != -1) {
				return false; // A second "::".
			}
			compress = count;
			i++;
		} else if (i == len) {
			return false; // A single ':' ends the text.
		}
		if (count == 8) {
			return false; // The eighth group must end the text.
		}
	}

	if (compress == -1) {
		if (count != 8) {
			return false;
		}
	} else {
		if (compress > 7) {
			return false;
		}
		if (compress < count && count < 8) {
			const int tail = count - compress;
			for (int j = tail - 1; j >= 0; j--) {
				groups[8 - tail + j] = groups[compress + j];
			}
			for (int j = compress; j < 8 - tail; j++) {
				groups[j] = 0;
			}
		}
	}

	for (int j = 0; j < 8; j++) {
		r_dst[j * 2] = uint8_t(groups[j] >> 8);
		r_dst[j * 2 + 1] = uint8_t(groups[j] & 0xFF);
	}
	return true;
}

bool IPAddress::is_valid_text(const String &p_string) {
	uint8_t bytes[16];
	if (ip_address_local::is_ipv4_candidate(p_string)) {
		if (p_string.length() > ip_address_local::MAX_IPV4_TEXT) {
			return false;
		}
		return parse_ipv4(p_string, 0, bytes);
	}
	return parse_ipv6(p_string, bytes);
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	for (int i = 0; i < 4; i++) {
		if (field32[i] != p_ip.field32[i]) {
			return false;
		}
	}
	return true;
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	ip_address_local::set_mapped_prefix(field8);
	memcpy(field8 + 12, p_ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	String text;
	if (is_ipv4()) {
		for (int i = 12; i < 16; i++) {
			if (i > 12) {
				text += ".";
			}
			text += String::num_int64(field8[i]);
		}
		return text;
	}
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			text += ":";
		}
		const uint16_t group = uint16_t((field8[i * 2] << 8) | field8[i * 2 + 1]);
		text += String::num_int64(group, 16);
	}
	return text;
}

IPAddress::IPAddress(const String &p_string) {
	clear();
	if (p_string == "*") {
		wildcard = true;
		return;
	}
	if (ip_address_local::is_ipv4_candidate(p_string)) {
		if (p_string.length() > ip_address_local::MAX_IPV4_TEXT) {
			ERR_PRINT("Invalid IP address.");
			return;
		}
		ip_address_local::set_mapped_prefix(field8);
		valid = parse_ipv4(p_string, 0, field8 + 12);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
		return;
	}
	valid = parse_ipv6(p_string, field8);
	ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_ipv6) {
	clear();
	valid = true;
	if (p_is_ipv6) {
		const uint32_t words[4] = { p_a, p_b, p_c, p_d };
		for (int i = 0; i < 4; i++) {
			field8[i * 4 + 0] = uint8_t(words[i] >> 24);
			field8[i * 4 + 1] = uint8_t(words[i] >> 16);
			field8[i * 4 + 2] = uint8_t(words[i] >> 8);
			field8[i * 4 + 3] = uint8_t(words[i]);
		}
		return;
	}
	ip_address_local::set_mapped_prefix(field8);
	field8[12] = uint8_t(p_a & 0xFF);
	field8[13] = uint8_t(p_b & 0xFF);
	field8[14] = uint8_t(p_c & 0xFF);
	field8[15] = uint8_t(p_d & 0xFF);
}

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_text(*this);
}
