#pragma once

// IPAddress: one IPv4 or IPv6 address as a plain value. The 16 bytes are in
// network order (most significant first); an IPv4 address is stored in its
// IPv4-mapped form (::ffff:a.b.c.d). Besides the address it carries whether
// it holds a usable address (`valid`) and whether it stands for any address
// (`wildcard`, the "*" of binds on every interface; never valid, all zero).
//
// Two addresses are equal only when both are valid and their bytes match.

#include "core/string/ustring.h"

class IPAddress {
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

public:
	// Reads an IPv4 text ("a.b.c.d", decimal octets 0 to 255) from p_start
	// to the end of p_string into four bytes. Writes as it goes.
	static bool parse_ipv4(const String &p_string, int p_start, uint8_t *r_dst);
	// Reads an IPv6 text (groups of up to four hexadecimal digits, one "::",
	// the IPv4-mapped dotted tail) into sixteen bytes. Writes as it goes.
	static bool parse_ipv6(const String &p_string, uint8_t *r_dst);
	// Whether the text parses as an address the way the text constructor
	// reads it; "*" is not an address here. Reports nothing.
	static bool is_valid_text(const String &p_string);

	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	void clear();
	bool is_wildcard() const { return wildcard; }
	bool is_valid() const { return valid; }
	// Bytes 0 to 9 zero and bytes 10 and 11 0xFF; `valid` is not looked at.
	bool is_ipv4() const;
	// Bytes 12 to 15. Reports when the address is not IPv4, and still
	// returns them.
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);

	const uint8_t *get_ipv6() const { return field8; }
	void set_ipv6(const uint8_t *p_buf);

	// "*" for the wildcard, "" when not valid, dotted decimal for IPv4,
	// otherwise eight lower-case hexadecimal groups without compression.
	operator String() const;

	// Parses the text; "*" gives the wildcard. A text that does not parse
	// is reported and leaves the value not valid.
	IPAddress(const String &p_string);
	IPAddress(const char *p_string) :
			IPAddress(String(p_string)) {}
	// Four 32-bit words of an IPv6 address (most significant byte first),
	// or the low bytes of a, b, c and d as IPv4 octets.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_ipv6 = false);
	IPAddress() { clear(); }
};
