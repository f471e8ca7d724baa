#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace test_ustring_numbers {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

uint64_t bits_of(double p_value) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

double double_from_bits(uint64_t p_bits) {
	double value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// Checks the one report a call made: function, source, error text, message.
void expect_single_report(const ErrorCapture &p_capture, const char *p_function, const std::string &p_error, const std::string &p_message, ErrorReportKind p_kind = REPORT_ERROR, const char *p_file = __builtin_FILE(), int p_line = __builtin_LINE()) {
	EXPECT_EQ(p_capture.count(), 1u) << "called at line " << p_line;
	if (expect_report(p_capture, 0, p_function, p_error, p_message, p_kind, p_file, p_line)) {
		const std::string &file = p_capture.reports()[0].file;
		EXPECT_NE(file.find("core/string/ustring"), std::string::npos) << file << ", called at line " << p_line;
	}
}

/* num */

struct NumCase {
	double value;
	int decimals;
	const char *text;
};

// Expected texts from Python's '%.*f' (the C library's rounding of the exact
// binary value), trimmed as the function trims.
TEST(StringNum, DecimalsRoundingAndTrimming) {
	const NumCase cases[] = {
		{ 2.0, -1, "2.0" },
		{ 1.0, -1, "1.0" },
		{ 0.1, -1, "0.1" },
		{ -0.0, -1, "-0.0" },
		{ 1.5, 3, "1.5" },
		{ 2.0, 0, "2" },
		{ 3.14159, 2, "3.14" },
		{ 2.675, 2, "2.67" }, // 2.675 is 2.67499999... in binary
		{ 0.5, 0, "0" }, // ties go to even
		{ 1.5, 0, "2" },
		{ 2.5, 0, "2" },
		{ 99.999, 1, "100.0" },
		{ -1234.5678, 2, "-1234.57" },
		{ 123.456, -1, "123.456" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 12345.678, -1, "12345.678" },
		{ 1e-20, -1, "0.0" },
		// From 1e15 up the automatic count is negative: six decimals.
		{ 1e15, -1, "1000000000000000.0" },
		{ 1234567890123456.7, -1, "1234567890123456.75" },
		{ 1e22, -1, "10000000000000000000000.0" },
		{ 1.23456789e20, -1, "123456788999999995904.0" },
		// At most 32 decimals.
		{ 0.1, 32, "0.10000000000000000555111512312578" },
		{ 0.1, 40, "0.10000000000000000555111512312578" },
	};
	for (const NumCase &c : cases) {
		EXPECT_EQ(String::num(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
	}
	EXPECT_EQ(String::float_to_str(0.25), "0.25");
}

// The text is the C library's "%.*lf" (or "%lf") text, trimmed: checked
// against snprintf on values of every magnitude and every decimal count.
TEST(StringNum, MatchesTheCLibraryOnRandomValues) {
	std::mt19937_64 rng(17);
	for (int i = 0; i < 20000; i++) {
		double value;
		if (i % 2) {
			const uint64_t bits = rng();
			memcpy(&value, &bits, sizeof(value));
			if (!std::isfinite(value)) {
				continue;
			}
		} else {
			value = double(int64_t(rng() % 2000000001) - 1000000000) / double(1 + rng() % 100000);
		}
		const int decimals = int(rng() % 35) - 1;
		int used = decimals;
		if (used < 0) {
			used = 14;
			if (std::fabs(value) > 10) {
				used -= int(std::floor(std::log10(std::fabs(value))));
			}
		}
		used = used > 32 ? 32 : used;
		char buffer[325];
		if (used < 0) {
			snprintf(buffer, sizeof(buffer), "%lf", value);
		} else {
			snprintf(buffer, sizeof(buffer), "%.*lf", used, value);
		}
		std::string expected = buffer;
		if (expected.find('.') != std::string::npos) {
			while (!expected.empty() && expected.back() == '0') {
				expected.pop_back();
			}
			if (!expected.empty() && expected.back() == '.') {
				expected += '0';
			}
		}
		ASSERT_EQ(String::num(value, decimals), String(expected.c_str())) << value << " with " << decimals;
	}
}

TEST(StringNum, SpecialValues) {
	EXPECT_EQ(String::num(NaN), "nan");
	EXPECT_EQ(String::num(INFINITY), "inf");
	EXPECT_EQ(String::num(-INFINITY), "-inf");
	EXPECT_EQ(String::num(-INFINITY, 5), "-inf");
}

TEST(StringNum, LargestMagnitudeFitsTheBuffer) {
	const std::string largest = "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0";
	EXPECT_EQ(String::num(1.7976931348623157e308), String(largest.c_str()));
	EXPECT_EQ(String::num(-1.7976931348623157e308), String(("-" + largest).c_str()));
	// With 32 decimals the text is cut at 324 characters; such values have
	// no fraction, so only zeros are lost.
	EXPECT_EQ(String::num(-1.7976931348623157e308, 32), String(("-" + largest).c_str()));
}

/* Integers */

TEST(StringNumInt64, ExactTexts) {
	EXPECT_EQ(String::num_int64(0), "0");
	EXPECT_EQ(String::num_int64(-7), "-7");
	EXPECT_EQ(String::num_int64(INT64_MIN), "-9223372036854775808");
	EXPECT_EQ(String::num_int64(INT64_MAX), "9223372036854775807");
	EXPECT_EQ(String::num_int64(255, 16), "ff");
	EXPECT_EQ(String::num_int64(255, 16, true), "FF");
	EXPECT_EQ(String::num_int64(-255, 16, true), "-FF");
	EXPECT_EQ(String::num_int64(5, 2), "101");
	EXPECT_EQ(String::num_int64(35, 36), "z");
	EXPECT_EQ(String::num_int64(36, 36, true), "10");
	EXPECT_EQ(String::num_int64(INT64_MIN, 2), "-1000000000000000000000000000000000000000000000000000000000000000");
	EXPECT_EQ(String::num_int64(INT64_MIN, 16), "-8000000000000000");
	EXPECT_EQ(String::num_int64(INT64_MIN, 36), "-1y2p0ij32e8e8");
	EXPECT_EQ(String::num_uint64(UINT64_MAX), "18446744073709551615");
	EXPECT_EQ(String::num_uint64(UINT64_MAX, 16, true), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(String::num_uint64(UINT64_MAX, 36), "3w5e11264sgsf");
	EXPECT_EQ(String::num_uint64(0, 2), "0");
	EXPECT_EQ(String::int_to_str(-42), "-42");
	EXPECT_EQ(String::uint_to_str(42), "42");
	EXPECT_EQ(itos(-1), "-1");
}

// Decimal texts at every digit count: each side of every power of ten.
TEST(StringNumInt64, DecimalTextsAtEveryLength) {
	uint64_t power = 1;
	for (int digits = 1; digits <= 20; digits++) {
		for (const uint64_t v : { power - 1, power, power + 1, power * 9 / 10 * 10 + 9 }) {
			EXPECT_EQ(String::num_uint64(v), std::to_string(v).c_str()) << v;
			if (v <= uint64_t(INT64_MAX)) {
				EXPECT_EQ(String::num_int64(int64_t(v)), std::to_string(int64_t(v)).c_str()) << v;
				EXPECT_EQ(String::num_int64(-int64_t(v)), std::to_string(-int64_t(v)).c_str()) << v;
			}
		}
		power = digits < 20 ? power * 10 : power;
	}
	EXPECT_EQ(String::num_int64(INT64_MIN + 1), "-9223372036854775807");
	EXPECT_EQ(String::num_uint64(UINT64_MAX - 1), "18446744073709551614");
}

// Every base, both letter cases, judged by the C library's strtoll/strtoull.
TEST(StringNumInt64, EveryBaseReadsBackThroughTheCLibrary) {
	std::mt19937_64 rng(11);
	std::vector<int64_t> values = { 0, 1, -1, 35, -36, 1295, INT64_MAX, INT64_MIN, INT64_MIN + 1 };
	for (int i = 0; i < 40; i++) {
		values.push_back(int64_t(rng()) >> (i % 60));
	}
	for (int base = 2; base <= 36; base++) {
		for (int64_t v : values) {
			for (bool upper : { false, true }) {
				const String s = String::num_int64(v, base, upper);
				const CharString text = s.ascii();
				for (const char *c = text.get_data(); *c; c++) {
					if (*c >= 'a' && *c <= 'z') {
						ASSERT_FALSE(upper) << text.get_data();
					} else if (*c >= 'A' && *c <= 'Z') {
						ASSERT_TRUE(upper) << text.get_data();
					}
				}
				errno = 0;
				char *end = nullptr;
				ASSERT_EQ(strtoll(text.get_data(), &end, base), v) << text.get_data() << " base " << base;
				ASSERT_EQ(*end, 0);
				ASSERT_EQ(errno, 0);

				const uint64_t u = uint64_t(v);
				const CharString utext = String::num_uint64(u, base, upper).ascii();
				ASSERT_EQ(strtoull(utext.get_data(), &end, base), u) << utext.get_data() << " base " << base;
				ASSERT_EQ(*end, 0);
			}
		}
	}
}

TEST(StringNumInt64, UnsupportedBaseIsReported) {
	{
		ErrorCapture capture;
		EXPECT_EQ(String::num_int64(5, 1), "");
		expect_single_report(capture, "num_int64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", "Cannot convert to base 1, since the value is less than 2.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String::num_int64(5, 37), "");
		expect_single_report(capture, "num_int64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", "Cannot convert to base 37, since the value is greater than 36.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String::num_uint64(5, -3), "");
		expect_single_report(capture, "num_uint64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", "Cannot convert to base -3, since the value is less than 2.");
	}
}

TEST(StringNumbers, DecimalLength) {
	const struct {
		int64_t value;
		int length;
	} cases[] = {
		{ 0, 1 }, { 9, 1 }, { 10, 2 }, { -1, 2 }, { -9, 2 }, { -10, 3 }, { 999999, 6 }, { 1000000, 7 }, { INT64_MAX, 19 }, { INT64_MIN, 20 }
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String::decimal_length(c.value), c.length) << c.value;
		EXPECT_EQ(String::decimal_length(c.value), String::num_int64(c.value).length()) << c.value;
	}
}

TEST(StringNumbers, HexFromBytes) {
	const uint8_t bytes[] = { 0x00, 0x0f, 0xa0, 0xff, 0x5c };
	EXPECT_EQ(String::hex_from_bytes(bytes, 5), "000fa0ff5c");
	EXPECT_EQ(String::hex_from_bytes(bytes, 0), "");
	const uint8_t digest[16] = { 0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e };
	EXPECT_EQ(String::hex_from_md5_digest(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

/* num_auto */

TEST(StringNumAuto, DoubleForm) {
	EXPECT_EQ(String::num_auto(3.0, false), "3");
	EXPECT_EQ(String::num_auto(3.0, true), "3.0");
	EXPECT_EQ(String::num_auto(-3.0, false), "-3");
	EXPECT_EQ(String::num_auto(0.5), "0.5");
	EXPECT_EQ(String::num_auto(-2.5), "-2.5");
	EXPECT_EQ(String::num_auto(1.0 / 3.0), "0.33333333333333");
	EXPECT_EQ(String::num_auto(-123.456), "-123.456");
	// The most negative 64-bit value is in range; 2^63 and above are not.
	EXPECT_EQ(String::num_auto(-9223372036854775808.0, false), "-9223372036854775808");
	EXPECT_EQ(String::num_auto(9223372036854775808.0, false), "9223372036854775808.0");
	EXPECT_EQ(String::num_auto(1e20, false), "100000000000000000000.0");
	EXPECT_EQ(String::num_auto(NaN), "nan");
	EXPECT_EQ(String::num_auto(-INFINITY), "-inf");
	EXPECT_EQ(String::num_real(2.0), "2.0");
	EXPECT_EQ(String::num_real(0.1), "0.1");
}

TEST(StringNumAuto, FloatFormShowsSixDigits) {
	EXPECT_EQ(String::num_auto(0.1f), "0.1");
	EXPECT_EQ(String::num_auto(3.0f, false), "3");
	EXPECT_EQ(String::num_auto(3.0f, true), "3.0");
	EXPECT_EQ(String::num_auto(1.0f / 3.0f), "0.333333");
	EXPECT_EQ(String::num_auto(123.456f), "123.456");
	EXPECT_EQ(String::num_auto(-2.75e-5f), "-0.000028");
	EXPECT_EQ(String::num_auto(1e20f), "100000002004087734272.0");
	EXPECT_EQ(String::num_auto(std::numeric_limits<float>::infinity()), "inf");
}

/* Padding and sizes */

TEST(StringNumbers, PadZeros) {
	const struct {
		const char *text;
		int digits;
		const char *padded;
	} cases[] = {
		{ "-5.2", 3, "-005.2" },
		{ "12345", 3, "12345" },
		{ ".5", 2, ".5" },
		{ "5", 3, "005" },
		{ "12.5", 4, "0012.5" },
		{ "", 3, "" },
		{ "-.5", 2, "-00.5" },
		{ "abc", 2, "abc00" }, // no digit: the zeros go where the integer part ends
		{ "7", 0, "7" },
		{ "7", -2, "7" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).pad_zeros(c.digits), c.padded) << c.text << " " << c.digits;
	}
}

TEST(StringNumbers, PadDecimals) {
	const struct {
		const char *text;
		int digits;
		const char *padded;
	} cases[] = {
		{ "1.2345", 2, "1.23" }, // cut, not rounded
		{ "1.2", 3, "1.200" },
		{ "7", 2, "7.00" },
		{ "3", 0, "3" },
		{ "3", -1, "3" },
		{ "3.14", 0, "3" },
		{ "-1.5", -1, "-1" },
		{ "3.", 2, "3.00" },
		{ "1.25", 2, "1.25" },
		{ "", 2, ".00" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).pad_decimals(c.digits), c.padded) << c.text << " " << c.digits;
	}
}

TEST(StringNumbers, HumanizeSize) {
	const struct {
		uint64_t bytes;
		const char *text;
	} cases[] = {
		{ 0, "0 B" },
		{ 1, "1 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 2047, "1.99 KiB" }, // 1.999: cut, not rounded
		{ 153600, "150.0 KiB" },
		{ 1048064, "1023.5 KiB" },
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ 1293942, "1.23 MiB" },
		{ 10485760, "10.00 MiB" },
		{ uint64_t(5) << 30, "5.00 GiB" },
		{ uint64_t(3) << 40, "3.00 TiB" },
		{ uint64_t(1) << 60, "1024 PiB" },
		{ (uint64_t(1) << 60) + 1, "1.00 EiB" },
		{ UINT64_MAX, "16.00 EiB" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String::humanize_size(c.bytes), c.text) << c.bytes;
	}
}

/* Integer parsing */

struct IntCase {
	const char *text;
	int64_t value;
};

TEST(StringToInt, DigitsSignsAndSkippedCharacters) {
	const IntCase cases[] = {
		{ "", 0 },
		{ "0", 0 },
		{ "42", 42 },
		{ "-42", -42 },
		{ "+42", 42 },
		{ "  7 ", 7 },
		{ "12abc3", 123 },
		{ "--5", 5 },
		{ "-0-5", 5 },
		{ "5-", 5 },
		{ "-5-", -5 },
		{ "1.9", 1 },
		{ "-1.9", -1 },
		{ ".9", 0 },
		{ "-", 0 },
		{ "abc", 0 },
		{ "1 000 000", 1000000 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "-9223372036854775807", -INT64_MAX },
		{ "00000000000000000000000000042", 42 },
		{ "999999999999999999", 999999999999999999 },
		{ "-999999999999999999", -999999999999999999 },
		{ "1000000000000000000", 1000000000000000000 },
		{ "12\u00b53", 123 },
		{ "1\u06632", 12 }, // digits of other scripts are skipped too
		{ "-\u00b57", -7 },
	};
	ErrorCapture capture;
	for (const IntCase &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
		EXPECT_EQ(String::to_int(c.text), c.value) << c.text;
		const Char16String wide = String(c.text).utf16();
		EXPECT_EQ(String::to_int(wide.get_data()), c.value) << c.text;
	}
	EXPECT_TRUE(capture.empty());
}

TEST(StringToInt, LengthFormReadsExactlyThatManyUnits) {
	EXPECT_EQ(String::to_int("12.5", 4), 125); // the '.' is skipped like any other
	EXPECT_EQ(String::to_int("12.5", 2), 12);
	EXPECT_EQ(String::to_int("123456", 3), 123);
	EXPECT_EQ(String::to_int("123456", 0), 0);
	EXPECT_EQ(String::to_int(u"-98.7", 5), -987);
	EXPECT_EQ(String::to_int(u"-98.7", -1), -98);
	const char with_nul[] = { '1', '\0', '2', '\0' };
	EXPECT_EQ(String::to_int(with_nul, 3), 12);
	EXPECT_EQ(String::to_int(static_cast<const char *>(nullptr)), 0);
}

struct OverflowCase {
	const char *text;
	int64_t value;
	const char *message;
};

TEST(StringToInt, OverflowIsReportedAndClamped) {
	const OverflowCase cases[] = {
		{ "9223372036854775808", INT64_MAX, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." },
		{ "9999999999999999999", INT64_MAX, "Cannot represent 9999999999999999999 as a 64-bit signed integer, since the value is too large." },
		{ "-9223372036854775809", INT64_MIN, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small." },
		{ "x99999999999999999999.5", INT64_MAX, "Cannot represent x99999999999999999999.5 as a 64-bit signed integer, since the value is too large." },
	};
	for (const OverflowCase &c : cases) {
		SCOPED_TRACE(c.text);
		{
			ErrorCapture capture;
			EXPECT_EQ(String(c.text).to_int(), c.value);
			expect_single_report(capture, "_to_int", "Condition \"overflow\" is true. Returning: clamped", c.message);
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(String::to_int(c.text), c.value);
			expect_single_report(capture, "_to_int", "Condition \"overflow\" is true. Returning: clamped", c.message);
		}
		{
			ErrorCapture capture;
			const Char16String wide = String(c.text).utf16();
			EXPECT_EQ(String::to_int(wide.get_data()), c.value);
			expect_single_report(capture, "_to_int", "Condition \"overflow\" is true. Returning: clamped", c.message);
		}
	}
}

TEST(StringToInt, OverflowReportOfTheLengthFormNamesOnlyThoseUnits) {
	// The text is never read past the given length, even without a NUL.
	const char digits[20] = { '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9' };
	ErrorCapture capture;
	EXPECT_EQ(String::to_int(digits, 20), INT64_MAX);
	expect_single_report(capture, "_to_int", "Condition \"overflow\" is true. Returning: clamped", "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
}

TEST(StringToInt, Char32FormReadsOneSignedNumber) {
	const struct {
		const char32_t *text;
		int len;
		int64_t value;
	} cases[] = {
		{ U"", -1, 0 },
		{ U"\0"
		  U"12",
				3, 0 },
		{ U"x-12", -1, -12 },
		{ U"abc", -1, 0 },
		{ U"+7", -1, 7 },
		{ U"12 34", -1, 12 },
		{ U"--5", -1, 0 }, // the second '-' ends the number
		{ U"a1b2", -1, 1 },
		{ U"123456", 3, 123 },
		{ U"123456", 0, 0 },
		{ U"9223372036854775807", -1, INT64_MAX },
		{ U"-9223372036854775808", -1, INT64_MIN },
	};
	ErrorCapture capture;
	for (const auto &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.value) << String(c.text).utf8().get_data();
	}
	EXPECT_TRUE(capture.empty());
}

TEST(StringToInt, Char32FormClampsAndReportsUnlessAskedToClamp) {
	{
		ErrorCapture capture;
		EXPECT_EQ(String::to_int(U"99999999999999999999", -1, true), INT64_MAX);
		EXPECT_EQ(String::to_int(U"-99999999999999999999", -1, true), INT64_MIN);
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String::to_int(U"v 9223372036854775808 w"), INT64_MAX);
		expect_single_report(capture, "to_int", "Method/function failed. Returning: clamped", "Cannot represent v 9223372036854775808 w as a 64-bit signed integer, since the value is too large.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String::to_int(U"-92233720368547758090000", 21), INT64_MIN);
		expect_single_report(capture, "to_int", "Method/function failed. Returning: clamped", "Cannot represent -92233720368547758090 as a 64-bit signed integer, since the value is too small.");
	}
}

TEST(StringHexToInt, Values) {
	const IntCase cases[] = {
		{ "", 0 },
		{ "0", 0 },
		{ "ff", 255 },
		{ "0xff", 255 },
		{ "0XFF", 255 },
		{ "0xDeadBeef", 0xdeadbeef },
		{ "-0x10", -16 },
		{ "-10", -16 },
		{ "-", 0 },
		{ "-0x", 0 }, // the prefix alone after a sign
		{ "0x7fffffffffffffff", INT64_MAX },
		{ "-0x8000000000000000", INT64_MIN },
		{ "-0x7fffffffffffffff", -INT64_MAX },
		{ "000000000000000000000001", 1 },
	};
	ErrorCapture capture;
	for (const IntCase &c : cases) {
		EXPECT_EQ(String(c.text).hex_to_int(), c.value) << c.text;
	}
	EXPECT_TRUE(capture.empty());
}

TEST(StringHexToInt, InvalidCharacterIsReported) {
	const struct {
		String text;
		const char *message;
	} cases[] = {
		{ "0x", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
		{ "0xg1", "Invalid hexadecimal notation character \"g\" (U+0067) in string \"0xg1\"." },
		{ "12 ", "Invalid hexadecimal notation character \" \" (U+0020) in string \"12 \"." },
		{ "+1", "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\"." },
		{ String(U"1\u20ac"), "Invalid hexadecimal notation character \"\xe2\x82\xac\" (U+20AC) in string \"1\xe2\x82\xac\"." },
		{ String(U"\U0001F600"), "Invalid hexadecimal notation character \"\xf0\x9f\x98\x80\" (U+1F600) in string \"\xf0\x9f\x98\x80\"." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_EQ(c.text.hex_to_int(), 0);
		expect_single_report(capture, "hex_to_int", "Method/function failed. Returning: 0", c.message);
	}
}

TEST(StringHexToInt, OverflowIsReportedAndClamped) {
	const OverflowCase cases[] = {
		{ "0x8000000000000000", INT64_MAX, "Cannot represent 0x8000000000000000 as a 64-bit signed integer, since the value is too large." },
		{ "10000000000000000", INT64_MAX, "Cannot represent 10000000000000000 as a 64-bit signed integer, since the value is too large." },
		{ "-0x8000000000000001", INT64_MIN, "Cannot represent -0x8000000000000001 as a 64-bit signed integer, since the value is too small." },
		{ "-0x80000000000000000", INT64_MIN, "Cannot represent -0x80000000000000000 as a 64-bit signed integer, since the value is too small." },
		{ "-0x9000000000000000", INT64_MIN, "Cannot represent -0x9000000000000000 as a 64-bit signed integer, since the value is too small." },
	};
	for (const OverflowCase &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).hex_to_int(), c.value);
		expect_single_report(capture, "hex_to_int", "Condition \"overflow\" is true. Returning: clamped", c.message);
	}
}

TEST(StringBinToInt, ValuesOverflowAndInvalidText) {
	const std::string ones63(63, '1');
	const std::string zeros61(61, '0');
	const std::string zeros63(63, '0');
	const struct {
		std::string text;
		int64_t value;
	} cases[] = {
		{ "", 0 },
		{ "0b101", 5 },
		{ "0B11", 3 },
		{ "101", 5 },
		{ "-0b11", -3 },
		{ "102", 0 }, // any other character: 0, no report
		{ "0b", 0 },
		{ "0b12", 0 },
		{ "0b" + ones63, INT64_MAX },
		{ "-0b1" + zeros63, INT64_MIN },
		{ "-0b1" + zeros61 + "1", -(int64_t(1) << 62) - 1 },
	};
	{
		ErrorCapture capture;
		for (const auto &c : cases) {
			EXPECT_EQ(String(c.text.c_str()).bin_to_int(), c.value) << c.text;
		}
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		const std::string text = "0b1" + zeros63;
		EXPECT_EQ(String(text.c_str()).bin_to_int(), INT64_MAX);
		expect_single_report(capture, "bin_to_int", "Condition \"overflow\" is true. Returning: clamped", "Cannot represent " + text + " as a 64-bit signed integer, since the value is too large.");
	}
	{
		ErrorCapture capture;
		const std::string text = "-0b1" + zeros63 + "0";
		EXPECT_EQ(String(text.c_str()).bin_to_int(), INT64_MIN);
		expect_single_report(capture, "bin_to_int", "Condition \"overflow\" is true. Returning: clamped", "Cannot represent " + text + " as a 64-bit signed integer, since the value is too small.");
	}
	{
		// 2^63 reached through a final 1: too small.
		ErrorCapture capture;
		const std::string text = "-0b" + ones63 + "1";
		EXPECT_EQ(String(text.c_str()).bin_to_int(), INT64_MIN);
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(StringHexDecode, BytesAndReports) {
	{
		ErrorCapture capture;
		const Vector<uint8_t> bytes = String("0aFf").hex_decode();
		ASSERT_EQ(bytes.size(), 2);
		EXPECT_EQ(bytes[0], 10);
		EXPECT_EQ(bytes[1], 255);
		EXPECT_EQ(String("").hex_decode().size(), 0);
		const Vector<uint8_t> all = String("00017f80fe").hex_decode();
		ASSERT_EQ(all.size(), 5);
		EXPECT_EQ(all[2], 0x7f);
		EXPECT_EQ(all[3], 0x80);
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String("abc").hex_decode().size(), 0);
		expect_single_report(capture, "hex_decode", "Condition \"len % 2 != 0\" is true. Returning: Vector<uint8_t>()", "Hexadecimal string of uneven length.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String("zz").hex_decode().size(), 0);
		expect_single_report(capture, "hex_decode", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"z\" at index 0.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(String("0z").hex_decode().size(), 0);
		expect_single_report(capture, "hex_decode", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"z\" at index 1.");
	}
}

/* Floating-point parsing */

struct FloatCase {
	const char *text;
	double value;
	int end; // units used
};

TEST(StringToFloat, SyntaxValuesAndEnd) {
	const FloatCase cases[] = {
		{ "", 0.0, 0 },
		{ "abc", 0.0, 0 },
		{ " -1.5e3", -1500.0, 7 },
		{ "1.5e", 1.5, 3 }, // no exponent digits: the marker is not used
		{ "1.5e+", 1.5, 3 },
		{ "1e-+5", 1.0, 1 },
		{ "1e+5x", 100000.0, 4 },
		{ "2E2", 200.0, 3 },
		{ "\t\n 5", 5.0, 4 },
		{ "\r5", 0.0, 0 }, // only tab, line feed and space are skipped
		{ "  ", 0.0, 0 },
		{ "5.", 5.0, 2 },
		{ ".5", 0.5, 2 },
		{ "-.5", -0.5, 3 },
		{ ".", 0.0, 0 },
		{ "+.e5", 0.0, 0 },
		{ "1.2.3", 1.2, 3 },
		{ "0x10", 0.0, 1 },
		{ "1,5", 1.0, 1 },
		{ "inf", 0.0, 0 },
		{ "nan", 0.0, 0 },
		{ "+7", 7.0, 2 },
		{ "00012", 12.0, 5 },
		{ "1e0010", 1e10, 6 },
		{ "123456789012345678901234567890", 1.2345678901234568e29, 30 },
		{ "0.000000000000000000000000000001", 1e-30, 32 },
	};
	ErrorCapture capture;
	for (const FloatCase &c : cases) {
		SCOPED_TRACE(c.text);
		const char *end = nullptr;
		EXPECT_EQ(bits_of(String::to_float(c.text, &end)), bits_of(c.value));
		EXPECT_EQ(end - c.text, c.end);

		const String s(c.text);
		EXPECT_EQ(bits_of(s.to_float()), bits_of(c.value));
		const char32_t *end32 = nullptr;
		EXPECT_EQ(bits_of(String::to_float(s.get_data(), &end32)), bits_of(c.value));
		EXPECT_EQ(end32 - s.get_data(), c.end);
		const Char16String wide = s.utf16();
		const char16_t *end16 = nullptr;
		EXPECT_EQ(bits_of(String::to_float(wide.get_data(), &end16)), bits_of(c.value));
		EXPECT_EQ(end16 - wide.get_data(), c.end);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(StringToFloat, SignOnlyGivesNegativeZeroAndTheStart) {
	const char *text = "  -";
	const char *end = nullptr;
	const double v = String::to_float(text, &end);
	EXPECT_EQ(v, 0.0);
	EXPECT_TRUE(std::signbit(v));
	EXPECT_EQ(end, text);
	EXPECT_TRUE(std::signbit(String("-0.0").to_float()));
	EXPECT_TRUE(std::signbit(String("-0e5").to_float()));
}

TEST(StringToFloat, ExponentBeyond511IsReportedAndClamped) {
	const struct {
		const char *text;
		double value;
	} cases[] = {
		{ "1e999", INFINITY },
		{ "-1e999", -INFINITY },
		{ "1e-999", 0.0 },
		{ "1e512", INFINITY },
		{ "1e99999999999999999999", INFINITY },
		{ "0.0000000000000000000000000000001e-500", 0.0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(bits_of(String(c.text).to_float()), bits_of(c.value));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Exponent too high");
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
		EXPECT_EQ(capture.reports()[0].function, "built_in_strtod");
	}
	{
		// Beyond 18 digits the check counts from the 18th digit: 10^600
		// written out has 583 digits past it.
		ErrorCapture capture;
		EXPECT_EQ(String(("1" + std::string(600, '0')).c_str()).to_float(), INFINITY);
		EXPECT_EQ(capture.count(), 1u);
	}
	ErrorCapture capture;
	EXPECT_EQ(String(("1" + std::string(520, '0') + "e-500").c_str()).to_float(), 1e20);
	EXPECT_EQ(String("1e308").to_float(), 1e308);
	EXPECT_EQ(String("1e511").to_float(), INFINITY);
	EXPECT_EQ(String("1e-511").to_float(), 0.0);
	EXPECT_EQ(String("1e-320").to_float(), 1e-320);
	EXPECT_EQ(String("1e400e").to_float(), INFINITY);
	EXPECT_TRUE(capture.empty());
}

// The limits that a scaled-by-powers-of-ten reading loses.
TEST(StringToFloat, LimitsAreCorrectlyRounded) {
	const struct {
		const char *text;
		double value;
	} cases[] = {
		{ "2.2250738585072014e-308", std::numeric_limits<double>::min() },
		{ "2.225073858507201e-308", std::nextafter(std::numeric_limits<double>::min(), 0.0) },
		{ "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
		{ "5e-324", std::numeric_limits<double>::denorm_min() },
		{ "3e-324", std::numeric_limits<double>::denorm_min() },
		{ "2.4703282292062328e-324", std::numeric_limits<double>::denorm_min() },
		{ "2.4703282292062327e-324", 0.0 }, // below half the smallest subnormal
		{ "1e-324", 0.0 },
		{ "1.7976931348623157e308", std::numeric_limits<double>::max() },
		{ "1.7976931348623158e308", std::numeric_limits<double>::max() },
		{ "1.7976931348623159e308", INFINITY },
		{ "0.1", 0.1 },
		{ "1e23", 1e23 },
		{ "9007199254740993", 9007199254740992.0 }, // the midpoint: ties to even
		{ "9007199254740995", 9007199254740996.0 },
		{ "0.30000000000000004", 0.1 + 0.2 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(bits_of(String(c.text).to_float()), bits_of(c.value)) << c.text;
		EXPECT_EQ(bits_of(String::to_float(c.text)), bits_of(c.value)) << c.text;
	}
}

TEST(StringToFloat, LongMantissasRoundOnEveryDigit) {
	// 2^53 + 1 is the midpoint between two doubles: a single non-zero digit
	// a thousand places on decides the rounding.
	const std::string zeros(1000, '0');
	EXPECT_EQ(String(("9007199254740993." + zeros).c_str()).to_float(), 9007199254740992.0);
	EXPECT_EQ(String(("9007199254740993." + zeros + "1").c_str()).to_float(), 9007199254740994.0);
	EXPECT_EQ(String(("9007199254740993" + zeros + "e-1000").c_str()).to_float(), 9007199254740992.0);
	EXPECT_EQ(String(("9007199254740993" + zeros + "1e-1001").c_str()).to_float(), 9007199254740994.0);
	EXPECT_EQ(String(("0." + std::string(300, '0') + "15e300").c_str()).to_float(), 0.15);
	EXPECT_EQ(String(("1" + zeros + "e-1000").c_str()).to_float(), 1.0);
}

// Every shortest text reads back as the double it was written from: the
// standard library's shortest texts in both notations and this engine's own.
TEST(StringToFloat, ShortestTextsOfRandomDoublesReadBackExactly) {
	std::mt19937_64 rng(5489);
	for (int i = 0; i < 200000; i++) {
		// Random bit patterns, and half the time values of ordinary size.
		double value = double_from_bits(rng());
		if (i % 2) {
			value = std::ldexp(double(rng() >> 11), int(rng() % 80) - 93);
		}
		if (!std::isfinite(value)) {
			continue;
		}
		char text[64];
		char *end = std::to_chars(text, text + sizeof(text) - 1, value).ptr;
		*end = 0;
		ASSERT_EQ(bits_of(String::to_float(text)), bits_of(value)) << text;
		end = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::scientific).ptr;
		*end = 0;
		ASSERT_EQ(bits_of(String::to_float(text)), bits_of(value)) << text;

		const String own = String::num_scientific(value);
		ASSERT_EQ(bits_of(own.to_float()), bits_of(value)) << own.utf8().get_data();
	}
	// The subnormal and normal limits and their neighbours.
	const double limits[] = { std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), std::numeric_limits<double>::max() };
	for (double limit : limits) {
		for (double v : { limit, std::nextafter(limit, 0.0), std::nextafter(limit, INFINITY), -limit }) {
			if (!std::isfinite(v) || v == 0.0) {
				continue;
			}
			const String own = String::num_scientific(v);
			ASSERT_EQ(bits_of(own.to_float()), bits_of(v)) << own.utf8().get_data();
		}
	}
}

// Random digit strings, many longer than 17 digits, against the standard
// library's correctly rounded conversion.
TEST(StringToFloat, RandomDigitStringsMatchTheStandardConversion) {
	std::mt19937_64 rng(99);
	for (int i = 0; i < 100000; i++) {
		std::string text;
		const int digits = 1 + int(rng() % 40);
		const int point = int(rng() % (digits + 1));
		for (int d = 0; d < digits; d++) {
			if (d == point) {
				text += '.';
			}
			text += char('0' + rng() % 10);
		}
		text += 'e';
		text += std::to_string(int(rng() % 700) - 350);
		double expected = 0;
		const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), expected);
		if (r.ec == std::errc::result_out_of_range) {
			continue;
		}
		ASSERT_EQ(bits_of(String::to_float(text.c_str())), bits_of(expected)) << text;
	}
}

// Whole texts: white space, a sign, the number and what follows it. The value
// and the end are those of the number alone.
TEST(StringToFloat, RandomTextsGiveTheNumbersValueAndEnd) {
	std::mt19937_64 rng(23);
	const char *spaces[] = { "", " ", "\t\n " };
	const char *signs[] = { "", "-", "+" };
	const char *tails[] = { "", "x", "e", "e+", ".", "-3", "E5x" };
	for (int i = 0; i < 20000; i++) {
		std::string number;
		const int digits = 1 + int(rng() % 25);
		const int point = int(rng() % (digits + 2)) - 1;
		for (int d = 0; d < digits; d++) {
			if (d == point) {
				number += '.';
			}
			number += char('0' + (rng() % 4 == 0 ? 0 : rng() % 10));
		}
		if (rng() % 2) {
			number += rng() % 2 ? 'e' : 'E';
			number += rng() % 3 == 0 ? "-" : (rng() % 2 ? "+" : "");
			number += std::to_string(rng() % 330);
		}
		const std::string sign = signs[rng() % 3];
		const std::string tail = tails[rng() % 7];
		// A tail that would extend the number is left out.
		const bool has_exponent = number.find_first_of("eE") != std::string::npos;
		if ((tail == "." && number.find('.') == std::string::npos && !has_exponent) || (tail == "E5x" && !has_exponent)) {
			continue;
		}
		const std::string prefix = std::string(spaces[rng() % 3]) + sign;
		const std::string text = prefix + number + tail;

		double expected = 0;
		const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), expected);
		if (r.ec == std::errc::result_out_of_range || r.ptr != number.data() + number.size()) {
			continue;
		}
		if (sign == "-") {
			expected = -expected;
		}
		const char *end = nullptr;
		ASSERT_EQ(bits_of(String::to_float(text.c_str(), &end)), bits_of(expected)) << text;
		ASSERT_EQ(end - text.c_str(), ptrdiff_t(prefix.size() + number.size())) << text;
		ASSERT_EQ(bits_of(String(text.c_str()).to_float()), bits_of(expected)) << text;
	}
}

// The String form reads its text in blocks: numbers of every length end at
// a block edge or inside a block, followed by the end or by a character
// outside ASCII, and read as the unit-by-unit form reads them.
TEST(StringToFloat, StringFormEndsTheNumberWhereThePointerFormDoes) {
	const char32_t followers[] = { 0, U'x', 0xB5, 0x130, 0x2212, 0x660, 0x1F600 };
	ErrorCapture capture;
	for (int length = 1; length <= 40; length++) {
		std::u32string number;
		for (int i = 0; i < length; i++) {
			number += (length >= 3 && i == length / 3) ? U'.' : char32_t(U'1' + i % 9);
		}
		for (const char32_t follower : followers) {
			std::u32string text = U"-" + number;
			if (follower) {
				text += follower;
				text += U"25";
			}
			const String s(text.c_str());
			const double expected = String::to_float(text.c_str());
			ASSERT_EQ(bits_of(s.to_float()), bits_of(expected)) << length << " " << uint32_t(follower);
			ASSERT_NE(expected, 0.0);
		}
	}
	// 120 number characters and more take the long way; fewer do not.
	for (int length = 115; length <= 125; length++) {
		const std::u32string text = U"3." + std::u32string(size_t(length - 2), U'7');
		ASSERT_EQ(bits_of(String(text.c_str()).to_float()), bits_of(String::to_float(text.c_str()))) << length;
	}
	EXPECT_TRUE(capture.empty());
}

/* Validity tests */

TEST(StringValidity, IsValidInt) {
	const struct {
		const char *text;
		bool valid;
	} cases[] = {
		{ "0", true },
		{ "123", true },
		{ "-5", true },
		{ "+5", true },
		{ "0005", true },
		{ "", false },
		{ "-", false },
		{ "+", false },
		{ "--5", false },
		{ "5-", false },
		{ "1.0", false },
		{ " 1", false },
		{ "1e5", false },
		{ "0x1", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.valid) << c.text;
	}
}

TEST(StringValidity, IsValidFloat) {
	const struct {
		const char *text;
		bool valid;
	} cases[] = {
		{ "1e5", true },
		{ "-1.5E-3", true },
		{ "1e", true },
		{ ".5", true },
		{ "5.", true },
		{ "+5", true },
		{ "1.5e+3", true },
		{ "0", true },
		{ "1.e5", true },
		{ "", false },
		{ ".", false },
		{ "-", false },
		{ "1.2.3", false },
		{ "e5", false },
		{ "1e5.5", false },
		{ "1e+-5", false },
		{ "inf", false },
		{ "nan", false },
		{ "1e5e5", false },
		{ " 1", false },
		{ "1-", false },
		{ "+-1", false },
		{ "1,5", false },
		{ "0x1", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_float(), c.valid) << c.text;
	}
}

TEST(StringValidity, IsValidHexNumber) {
	const struct {
		const char *text;
		bool prefix;
		bool valid;
	} cases[] = {
		{ "ff", false, true },
		{ "DEADbeef", false, true },
		{ "-a", false, true },
		{ "+0", false, true },
		{ "0", false, true },
		{ "", false, false },
		{ "-", false, false },
		{ "g", false, false },
		{ "0xff", false, false },
		{ "1 ", false, false },
		{ "0xff", true, true },
		{ "-0x1", true, true },
		{ "+0xA", true, true },
		{ "ff", true, false },
		{ "0x", true, false },
		{ "-0x", true, false },
		{ "0Xff", true, false },
		{ "0", true, false },
		{ "0xg", true, false },
		{ "x1", true, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_hex_number(c.prefix), c.valid) << c.text << " " << c.prefix;
	}
}

TEST(StringValidity, IsDecimalText) {
	const struct {
		const char *text;
		bool valid;
	} cases[] = {
		{ "12", true },
		{ "-12.5", true },
		{ ".5", true },
		{ "5.", true },
		{ "-", true },
		{ ".", true },
		{ "-.", true },
		{ "", false },
		{ "+1", false },
		{ "1.2.3", false },
		{ "1e5", false },
		{ "--1", false },
		{ "1-", false },
		{ " 1", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(String(c.text).is_decimal_text(), c.valid) << c.text;
	}
}

} // namespace test_ustring_numbers
