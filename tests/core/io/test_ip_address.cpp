#include "core/io/ip_address.h"

#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

namespace test_ip_address {

std::string text(const IPAddress &p_ip) {
	return std::string(String(p_ip).utf8().get_data());
}

IPAddress from_variant(const Variant &p_value) {
	return p_value;
}

// Parses without a report expected; fails the test on one.
IPAddress parse_quiet(const char *p_text) {
	return IPAddress(String(p_text));
}

TEST(IPAddress, DefaultAndWildcard) {
	IPAddress none;
	EXPECT_FALSE(none.is_valid());
	EXPECT_FALSE(none.is_wildcard());
	EXPECT_EQ(text(none), "");
	EXPECT_FALSE(none == IPAddress()); // Invalid addresses are never equal.

	IPAddress any = parse_quiet("*");
	EXPECT_TRUE(any.is_wildcard());
	EXPECT_FALSE(any.is_valid());
	EXPECT_EQ(text(any), "*");
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(any.get_ipv6()[i], 0);
	}
	any.clear();
	EXPECT_FALSE(any.is_wildcard());
}

TEST(IPAddress, ValidTextsPrintBack) {
	struct Row {
		const char *in;
		const char *out;
		bool ipv4;
	};
	const Row rows[] = {
		{ "192.168.1.1", "192.168.1.1", true },
		{ "0.0.0.0", "0.0.0.0", true },
		{ "255.255.255.255", "255.255.255.255", true },
		{ "010.1.1.1", "10.1.1.1", true }, // Leading zeros are decimal.
		{ "::ffff:192.168.1.1", "192.168.1.1", true },
		{ "0:0:0:0:0:ffff:192.168.1.1", "192.168.1.1", true },
		{ "::ffff:c0a8:101", "192.168.1.1", true },
		{ "FE80::1", "fe80:0:0:0:0:0:0:1", false },
		{ "::1", "0:0:0:0:0:0:0:1", false },
		{ "::", "0:0:0:0:0:0:0:0", false },
		{ "1::", "1:0:0:0:0:0:0:0", false },
		{ "::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7", false },
		{ "1:2:3::4:5:6:7:8", "1:2:3:4:5:6:7:8", false },
		{ "1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0", false },
		{ "1:2::7:8", "1:2:0:0:0:0:7:8", false },
		{ "abcd:EF01:2345:6789:aBcD:ef01:2345:6789", "abcd:ef01:2345:6789:abcd:ef01:2345:6789", false },
		{ "2001:db8::", "2001:db8:0:0:0:0:0:0", false },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.in);
		const IPAddress ip = parse_quiet(row.in);
		ASSERT_TRUE(ip.is_valid());
		EXPECT_EQ(ip.is_ipv4(), row.ipv4);
		EXPECT_EQ(text(ip), row.out);
		EXPECT_TRUE(String(row.in).is_valid_ip_address());
		// Printing and parsing again gives the same value.
		EXPECT_TRUE(parse_quiet(row.out) == ip);
	}
	EXPECT_TRUE(parse_quiet("::ffff:192.168.1.1") == parse_quiet("0:0:0:0:0:ffff:192.168.1.1"));
}

TEST(IPAddress, BytesMatchTheSystemParser) {
	const char *texts[] = { "::1", "fe80::1:2", "2001:db8:85a3::8a2e:370:7334", "1::", "::ffff:10.0.0.1", "1:2:3:4:5:6:7:8", "::7:8" };
	for (const char *t : texts) {
		SCOPED_TRACE(t);
		uint8_t expected[16];
		ASSERT_EQ(inet_pton(AF_INET6, t, expected), 1);
		const IPAddress ip = parse_quiet(t);
		ASSERT_TRUE(ip.is_valid());
		EXPECT_EQ(memcmp(ip.get_ipv6(), expected, 16), 0);
	}
}

TEST(IPAddress, InvalidTextsReport) {
	struct Row {
		const char *in;
		const char *message_prefix; // "Invalid IPv4 address: " or "Invalid IPv6 address: "
	};
	const Row rows[] = {
		{ "", "Invalid IPv4 address: " },
		{ "256.1.1.1", "Invalid IPv4 address: " },
		{ "1.2.3", "Invalid IPv4 address: " },
		{ "1.2.3.4.", "Invalid IPv4 address: " },
		{ "1..2.3", "Invalid IPv4 address: " },
		{ "1.2.3.4.5", "Invalid IPv4 address: " },
		{ "-1.2.3.4", "Invalid IPv4 address: " },
		{ "1.2.3.a", "Invalid IPv4 address: " },
		{ " 1.2.3.4", "Invalid IPv4 address: " },
		{ "1::2::3", "Invalid IPv6 address: " },
		{ "12345::", "Invalid IPv6 address: " },
		{ ":1::", "Invalid IPv6 address: " },
		{ "1:", "Invalid IPv6 address: " },
		{ "1:2:3:4:5:6:7:8:9", "Invalid IPv6 address: " },
		{ "1:2:3:4:5:6:7", "Invalid IPv6 address: " },
		{ "1:2:3:4:5:6:7:8::", "Invalid IPv6 address: " },
		{ "1:::2", "Invalid IPv6 address: " },
		{ "::1.2.3.4", "Invalid IPv6 address: " },
		{ "1::ffff:1.2.3.4", "Invalid IPv6 address: " },
		{ "0:0:0:0:ffff:1.2.3.4", "Invalid IPv6 address: " },
		{ "::ffff:1.2.3", "Invalid IPv6 address: " },
		{ "::ffff:1234.1.1.1", "Invalid IPv6 address: " },
		{ "1.2.3.4:", "Invalid IPv6 address: " },
		{ "fe80::1%eth0", "Invalid IPv6 address: " },
		{ "fe80:: 1", "Invalid IPv6 address: " },
		{ "g::1", "Invalid IPv6 address: " },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.in);
		ErrorCapture capture;
		const IPAddress ip = IPAddress(String(row.in));
		EXPECT_FALSE(ip.is_valid());
		EXPECT_FALSE(ip.is_wildcard());
		EXPECT_EQ(text(ip), "");
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "IPAddress", "Condition \"!valid\" is true.", std::string(row.message_prefix) + row.in);
		EXPECT_FALSE(String(row.in).is_valid_ip_address());
	}
	EXPECT_FALSE(String("*").is_valid_ip_address());
}

TEST(IPAddress, LongTextsAreIPv4Candidates) {
	{
		// 40 characters of groups and colons: too long for IPv6, so IPv4.
		const String long_text = "1111:2222:3333:4444:5555:6666:7777:8888:";
		ASSERT_EQ(long_text.length(), 40);
		ErrorCapture capture;
		EXPECT_FALSE(IPAddress(long_text).is_valid());
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "IPAddress", "Invalid IP address.", "");
		EXPECT_FALSE(long_text.is_valid_ip_address());
	}
	{
		ErrorCapture capture;
		EXPECT_FALSE(IPAddress(String("1234567890123456")).is_valid());
		expect_report(capture, 0, "IPAddress", "Invalid IP address.", "");
	}
}

TEST(IPAddress, NumericConstructionAndViews) {
	const IPAddress v4(10, 20, 30, 0x1FF);
	EXPECT_TRUE(v4.is_valid());
	EXPECT_TRUE(v4.is_ipv4());
	EXPECT_EQ(text(v4), "10.20.30.255"); // Only the low byte is kept.

	const IPAddress v6(0x20010db8, 0, 0, 1, true);
	EXPECT_FALSE(v6.is_ipv4());
	EXPECT_EQ(text(v6), "2001:db8:0:0:0:0:0:1");
	EXPECT_EQ(v6.get_ipv6()[0], 0x20);
	EXPECT_EQ(v6.get_ipv6()[15], 1);

	IPAddress copy;
	copy.set_ipv6(v6.get_ipv6());
	EXPECT_TRUE(copy == v6);
	copy.set_ipv4(v4.get_ipv4());
	EXPECT_TRUE(copy == v4);
	EXPECT_TRUE(copy != v6);

	ErrorCapture capture;
	const uint8_t *tail = v6.get_ipv4();
	EXPECT_EQ(tail, v6.get_ipv6() + 12);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "get_ipv4", "Condition \"!is_ipv4()\" is true. Returning: &(field8[12])", "IPv4 requested, but current IP is IPv6.");
}

TEST(IPAddress, VariantConversions) {
	const Variant as_text = IPAddress(String("::ffff:1.2.3.4"));
	EXPECT_EQ(as_text.get_type(), Variant::STRING);
	EXPECT_EQ(String(as_text), "1.2.3.4");

	PackedByteArray bytes;
	bytes.push_back(127);
	bytes.push_back(0);
	bytes.push_back(0);
	bytes.push_back(1);
	EXPECT_EQ(text(from_variant(bytes)), "127.0.0.1");

	PackedFloat64Array floats;
	floats.push_back(8);
	floats.push_back(8.9);
	floats.push_back(4);
	floats.push_back(4);
	EXPECT_EQ(text(from_variant(floats)), "8.8.4.4");

	EXPECT_EQ(text(from_variant(String("fe80::1"))), "fe80:0:0:0:0:0:0:1");
	EXPECT_TRUE(from_variant(String("*")).is_wildcard());

	// Three numbers are no address: the array's text is parsed and fails.
	PackedInt32Array three;
	three.push_back(1);
	three.push_back(2);
	three.push_back(3);
	ErrorCapture capture;
	EXPECT_FALSE(from_variant(three).is_valid());
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_ip_address
