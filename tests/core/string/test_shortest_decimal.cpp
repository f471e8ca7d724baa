#include "core/string/shortest_decimal.h"
#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace test_shortest_decimal {

std::string text_of(double p_value) {
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	const char *end = shortest_decimal_text(buffer, p_value);
	return std::string(static_cast<const char *>(buffer), end);
}

std::string text_of(float p_value) {
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	const char *end = shortest_decimal_text(buffer, p_value);
	return std::string(static_cast<const char *>(buffer), end);
}

// The significant digits of a number text, without leading or trailing zeros.
std::string significant_digits(const std::string &p_text) {
	std::string digits;
	for (char c : p_text) {
		if (c == 'e') {
			break;
		}
		if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
			digits += c;
		}
	}
	while (!digits.empty() && digits.back() == '0') {
		digits.pop_back();
	}
	return digits;
}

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

struct DoubleCase {
	double value;
	const char *text;
};

// Expected texts: the digits of Python's repr(float), laid out by this
// writer's notation rule (plain while the point is within 4 places left and
// 15 places right of the first digit, else d.ddde+XX).
TEST(ShortestDecimalText, DoublesMatchTheShortestDigits) {
	const DoubleCase cases[] = {
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ 1.0, "1" },
		{ 100.0, "100" },
		{ 0.1, "0.1" },
		{ -1.5, "-1.5" },
		{ 12.5, "12.5" },
		{ 0.5, "0.5" },
		{ 1e14, "100000000000000" },
		{ 1e15, "1e+15" },
		{ 1e16, "1e+16" },
		{ 1e21, "1e+21" },
		{ 1e22, "1e+22" },
		{ 1e100, "1e+100" },
		{ 1e308, "1e+308" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 0.000015, "1.5e-05" },
		{ 1e-5 * 3, "3.0000000000000004e-05" },
		{ 5e-324, "5e-324" },
		{ -5e-324, "-5e-324" },
		{ 5e-310, "5e-310" },
		{ 1.7976931348623157e308, "1.7976931348623157e+308" },
		{ 2.2250738585072014e-308, "2.2250738585072014e-308" },
		{ 2.225073858507201e-308, "2.225073858507201e-308" },
		{ -1e-300, "-1e-300" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ 2.0 / 3.0, "0.6666666666666666" },
		{ 3.141592653589793, "3.141592653589793" },
		{ 2.718281828459045, "2.718281828459045" },
		{ 0.3, "0.3" },
		{ 0.1 + 0.2, "0.30000000000000004" },
		{ 4.35, "4.35" },
		{ 0.07, "0.07" },
		{ 123456.789, "123456.789" },
		{ 123456789012345.6, "123456789012345.6" },
		{ 999999999999999.9, "999999999999999.9" },
		{ 1234567890123456.0, "1.234567890123456e+15" },
		{ 9007199254740992.0, "9.007199254740992e+15" },
	};
	for (const DoubleCase &c : cases) {
		EXPECT_EQ(text_of(c.value), c.text) << "value " << c.value;
	}
}

// 1e23 is the one value of the table whose shortest text lies exactly on the
// rounding boundary between two doubles (it reads back by ties-to-even). The
// writer keeps strictly inside the boundaries, so it gives the 16-digit text,
// which reads back as the same double all the same.
TEST(ShortestDecimalText, ValueOnTheRoundingBoundaryGetsTheInnerDigits) {
	EXPECT_EQ(text_of(1e23), "9.999999999999999e+22");
	EXPECT_EQ(std::strtod("9.999999999999999e+22", nullptr), 1e23);
}

struct FloatCase {
	float value;
	const char *text;
};

// Expected texts: the shortest digits that read back as the same float,
// computed in Python through a float32 round trip.
TEST(ShortestDecimalText, FloatsGetTheShortestDigitsAmongFloats) {
	const FloatCase cases[] = {
		{ 0.1f, "0.1" },
		{ 0.3f, "0.3" },
		{ 16777216.0f, "16777216" },
		{ 3.4028235e38f, "3.4028235e+38" },
		{ 1e-45f, "1e-45" },
		{ 1.17549435e-38f, "1.1754944e-38" },
		{ -0.0f, "-0" },
		{ 1.0f / 3.0f, "0.33333334" },
		{ 3.14159265f, "3.1415927" },
		{ 100.0f, "100" },
		{ 1e10f, "10000000000" },
		{ 7.038531e-26f, "7.038531e-26" },
		{ -2.5f, "-2.5" },
		{ 1.5e-5f, "1.5e-05" },
	};
	for (const FloatCase &c : cases) {
		EXPECT_EQ(text_of(c.value), c.text) << "value " << c.value;
	}
}

TEST(ShortestDecimalText, LongestTextsFitTheMinimumBuffer) {
	EXPECT_EQ(text_of(-2.2250738585072014e-308).size(), 24u);
	EXPECT_LE(text_of(-0.00012345678901234567).size(), size_t(SHORTEST_DECIMAL_TEXT_MIN_BUFFER));
	EXPECT_LE(text_of(-1.2345678901234567e-100).size(), size_t(SHORTEST_DECIMAL_TEXT_MIN_BUFFER));
}

// Every text must read back as the very same double; the digits are judged
// against the standard library's shortest conversion. The writer's digits are
// not always the shortest: it keeps a safety margin of one unit of its 64-bit
// arithmetic, which in about one case in a thousand costs it a digit or picks
// a neighbouring last digit.
TEST(ShortestDecimalText, RandomDoublesReadBackExactly) {
	std::mt19937_64 rng(20240611);
	int checked = 0;
	int same_digits = 0;
	for (int i = 0; i < 300000; i++) {
		const double value = double_from_bits(rng());
		if (!std::isfinite(value)) {
			continue;
		}
		checked++;
		const std::string text = text_of(value);
		double back = 0;
		const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), back);
		ASSERT_EQ(r.ec, std::errc()) << text;
		ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
		ASSERT_EQ(bits_of(back), bits_of(value)) << text;

		char shortest[64];
		char *end = std::to_chars(shortest, shortest + sizeof(shortest), value, std::chars_format::scientific).ptr;
		*end = 0;
		if (significant_digits(text) == significant_digits(shortest)) {
			same_digits++;
		}
	}
	EXPECT_GT(same_digits, checked - checked / 200) << same_digits << " of " << checked;
}

TEST(ShortestDecimalText, LimitsAndBinadeEdgesReadBackExactly) {
	std::vector<double> values = {
		std::numeric_limits<double>::denorm_min(),
		std::numeric_limits<double>::min(),
		std::nextafter(std::numeric_limits<double>::min(), 0.0),
		std::nextafter(std::numeric_limits<double>::min(), 1.0),
		std::numeric_limits<double>::max(),
		std::nextafter(std::numeric_limits<double>::max(), 0.0),
	};
	// Powers of two (where the lower neighbour is closer) and their
	// neighbours, across the whole range.
	for (int e = -1074; e <= 1023; e++) {
		const double p = std::ldexp(1.0, e);
		values.push_back(p);
		values.push_back(std::nextafter(p, 0.0));
		values.push_back(std::nextafter(p, INFINITY));
	}
	// The lowest subnormals.
	for (uint64_t bits = 1; bits < 2000; bits++) {
		values.push_back(double_from_bits(bits));
	}
	for (double v : values) {
		for (double value : { v, -v }) {
			const std::string text = text_of(value);
			double back = 0;
			std::from_chars(text.data(), text.data() + text.size(), back);
			ASSERT_EQ(bits_of(back), bits_of(value)) << text;
		}
	}
}

TEST(ShortestDecimalText, FloatsReadBackExactlyAsFloats) {
	// A stride through every float bit pattern.
	for (uint64_t pattern = 0; pattern < (uint64_t(1) << 32); pattern += 65521) {
		const uint32_t bits = uint32_t(pattern);
		float value;
		memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		const std::string text = text_of(value);
		float back = 0;
		std::from_chars(text.data(), text.data() + text.size(), back);
		uint32_t back_bits;
		memcpy(&back_bits, &back, sizeof(back_bits));
		ASSERT_EQ(back_bits, bits) << text;

		char shortest[64];
		char *end = std::to_chars(shortest, shortest + sizeof(shortest), value, std::chars_format::scientific).ptr;
		*end = 0;
		ASSERT_GE(significant_digits(text).size(), significant_digits(shortest).size()) << text;
	}
}

/* The String form */

TEST(StringNumScientific, SpecialValuesAndShortestText) {
	EXPECT_EQ(String::num_scientific(1e20), "1e+20");
	EXPECT_EQ(String::num_scientific(0.0001), "0.0001");
	EXPECT_EQ(String::num_scientific(0.00001), "1e-05");
	EXPECT_EQ(String::num_scientific(100.0), "100");
	EXPECT_EQ(String::num_scientific(-0.0), "-0");
	EXPECT_EQ(String::num_scientific(0.1), "0.1");
	EXPECT_EQ(String::num_scientific(std::numeric_limits<double>::quiet_NaN()), "nan");
	EXPECT_EQ(String::num_scientific(INFINITY), "inf");
	EXPECT_EQ(String::num_scientific(-INFINITY), "-inf");
	EXPECT_EQ(String::num_scientific(5e-324), "5e-324");
}

TEST(StringNumScientific, FloatFormWritesTheFloatsOwnDigits) {
	EXPECT_EQ(String::num_scientific(0.1f), "0.1");
	EXPECT_EQ(String::num_scientific(double(0.1f)), "0.10000000149011612");
	EXPECT_EQ(String::num_scientific(16777216.0f), "16777216");
	EXPECT_EQ(String::num_scientific(std::numeric_limits<float>::quiet_NaN()), "nan");
	EXPECT_EQ(String::num_scientific(-std::numeric_limits<float>::infinity()), "-inf");
}

} // namespace test_shortest_decimal
