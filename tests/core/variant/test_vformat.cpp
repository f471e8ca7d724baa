#include "core/variant/vformat.h"

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/string_name_test_support.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace test_vformat {

struct Formatted {
	String text;
	bool error = false;
};

// Runs sprintf on p_format with the given values.
template <typename... A>
Formatted run(const char *p_format, const A &...p_values) {
	const Variant args[sizeof...(p_values) + 1] = { Variant(p_values)..., Variant() };
	Formatted result;
	result.error = false;
	result.text = String::from_utf8(p_format).sprintf(Span<Variant>(args, sizeof...(p_values)), &result.error);
	return result;
}

struct Case {
	Formatted got;
	const char *expected; // UTF-8
	bool error;
};

void check_cases(const Case *p_cases, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		SCOPED_TRACE("case " + std::to_string(i) + ": " + p_cases[i].expected);
		EXPECT_EQ(p_cases[i].got.text, String::from_utf8(p_cases[i].expected));
		EXPECT_EQ(p_cases[i].got.error, p_cases[i].error);
	}
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(StringSprintf, IntegerConversions) {
	ErrorCapture capture;
	const Case cases[] = {
		{ run("%d%%", 5), "5%", false },
		{ run("%5d|", 42), "   42|", false },
		{ run("%-5d|", 42), "42   |", false },
		{ run("%05d", -42), "-0042", false },
		{ run("%5d|", -42), "  -42|", false },
		{ run("%-6d|", -42), "-42   |", false },
		{ run("%+d", 3), "+3", false },
		{ run("%+d", 0), "+0", false },
		{ run("%+5d|", 42), "  +42|", false },
		{ run("%+05d", 42), "+0042", false },
		{ run("%-+5d|", 42), "+42  |", false },
		{ run("%2d", 12345), "12345", false },
		{ run("%x", 255), "ff", false },
		{ run("%X", 255), "FF", false },
		{ run("%o", 255), "377", false },
		{ run("%x", -255), "-ff", false },
		{ run("%08X", 48879), "0000BEEF", false },
		{ run("%ux", -1), "ffffffff", false },
		{ run("%uX", -2147483647 - 1), "80000000", false },
		{ run("%ux", -2147483649LL), "ffffffff7fffffff", false },
		{ run("%ud", -1), "18446744073709551615", false },
		{ run("%+ud", 7), "+7", false },
		{ run("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808", false },
		{ run("%x", std::numeric_limits<int64_t>::min()), "-8000000000000000", false },
		{ run("%d", std::numeric_limits<uint64_t>::max()), "-1", false },
		{ run("%d", uint8_t(200)), "200", false },
		// Floats are truncated toward zero as a Variant reads them: beyond
		// the range, and for NaN, the smallest 64-bit value.
		{ run("%d", 3.9), "3", false },
		{ run("%d", -3.9), "-3", false },
		{ run("%d", 1e300), "-9223372036854775808", false },
		{ run("%d", -inf), "-9223372036854775808", false },
		{ run("%d", nan), "-9223372036854775808", false },
		{ run("%d", true), "a number is required", true },
		{ run("%x", "5"), "a number is required", true },
		{ run("%d", Variant()), "a number is required", true },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

TEST(StringSprintf, FloatConversion) {
	ErrorCapture capture;
	const Case cases[] = {
		{ run("%.2f", 3.14159), "3.14", false },
		{ run("%f", 2.5), "2.500000", false },
		{ run("%08.3f", -3.5), "-003.500", false },
		{ run("%8.3f|", -3.5), "  -3.500|", false },
		{ run("%-8.2f|", 1.5), "1.50    |", false },
		{ run("%+.1f", 2.0), "+2.0", false },
		{ run("%.0f", 2.7), "3", false },
		{ run("%.f", 2.2), "2", false },
		{ run("%.3f", 0.1), "0.100", false },
		{ run("%f", 7), "7.000000", false },
		{ run("%f", -0.0), "-0.000000", false },
		{ run("%+f", -0.0), "-0.000000", false },
		{ run("%f", inf), "inf", false },
		{ run("%f", -inf), "-inf", false },
		{ run("%+f", inf), "+inf", false },
		{ run("%06f", inf), "   inf", false }, // infinities never pad with zeros
		{ run("%06f", -inf), "  -inf", false },
		{ run("%f", std::fabs(nan)), "nan", false },
		{ run("%.40f", 0.5), "0.5000000000000000000000000000000000000000", false },
		{ run("%f", 0.1f), "0.100000", false },
		{ run("%f", "1.5"), "a number is required", true },
		{ run("%f", Vector2(1, 2)), "a number is required", true },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

// Zeros pad a number on the left only: left-justified text pads with spaces
// whichever order the flags come in. Only '0' after '-' is warned about.
TEST(StringSprintf, ZeroFlagWithLeftJustify) {
	{
		ErrorCapture capture;
		const Formatted f = run("%-05d|", 42);
		EXPECT_EQ(f.text, "42   |");
		EXPECT_FALSE(f.error);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "'0' flag ignored with '-' flag in string format");
		EXPECT_EQ(capture.reports()[0].function, "sprintf");
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(run("%0-5d|", 42).text, "42   |");
		EXPECT_EQ(run("%0-+5d|", 42).text, "+42  |");
		EXPECT_EQ(run("%0-8.2f|", 1.5).text, "1.50    |");
		EXPECT_TRUE(capture.empty());
	}
}

TEST(StringSprintf, StringAndCharacterConversions) {
	StringNameTable names;
	ErrorCapture capture;
	const Case cases[] = {
		{ run("%s", true), "true", false },
		{ run("%s", false), "false", false },
		{ run("%-4s|", "ab"), "ab  |", false },
		{ run("%4s|", "ab"), "  ab|", false },
		{ run("%04s|", "ab"), "  ab|", false }, // no zeros, precision or sign for text
		{ run("%+.1s|", "abc"), "abc|", false },
		{ run("%s", String::from_utf8("h\xc3\xa9")), "h\xc3\xa9", false },
		{ run("%s", -12), "-12", false },
		{ run("%s", 1.0), "1.0", false },
		{ run("%s", 0.25f), "0.25", false },
		{ run("%s", Vector2(1, 2.5)), "(1.0, 2.5)", false },
		{ run("%s", Vector3i(1, -2, 3)), "(1, -2, 3)", false },
		{ run("%s", Vector4i(1, 2, 3, 4)), "(1, 2, 3, 4)", false },
		{ run("%s", StringName("name")), "name", false },
		{ run("%s", Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]", false },
		{ run("%s", Variant()), "<null>", false },
		{ run("%c", 65), "A", false },
		{ run("%c", 65.9), "A", false },
		{ run("%c", 0x1F600), "\xf0\x9f\x98\x80", false },
		{ run("%c", 0x10FFFF), "\xf4\x8f\xbf\xbf", false },
		// A String holds no 0 code point: 0 becomes U+FFFD, as String::chr
		// makes it.
		{ run("%c", 0), "\xef\xbf\xbd", false },
		{ run("%3c|", 65), "  A|", false },
		{ run("%-3c|", "z"), "z  |", false },
		{ run("%c", String::from_utf8("\xc3\xa9")), "\xc3\xa9", false },
		{ run("%c", "xy"), "%c requires number or single-character string", true },
		{ run("%c", ""), "%c requires number or single-character string", true },
		{ run("%c", StringName("x")), "%c requires number or single-character string", true },
		{ run("%c", true), "%c requires number or single-character string", true },
		{ run("%c", -1), "unsigned integer is lower than minimum", true },
		{ run("%c", 0xD800), "unsigned integer is invalid Unicode character", true },
		{ run("%c", 0xDFFF), "unsigned integer is invalid Unicode character", true },
		{ run("%c", 0x110000), "unsigned integer is greater than maximum", true },
		{ run("%c", 1e20), "unsigned integer is lower than minimum", true }, // out of the 32-bit range: the smallest value
		// The 32-bit conversion keeps the low 32 bits of an integer.
		{ run("%c", 0x100000041LL), "A", false },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

TEST(StringSprintf, StarAndPositionalArguments) {
	ErrorCapture capture;
	const Case cases[] = {
		{ run("%*d", 4, 7), "   7", false },
		{ run("%-*d|", 4, 7), "7   |", false },
		{ run("%.*f", 1, 2.26), "2.3", false },
		{ run("%*.*f|", 6, 2, 1.0), "  1.00|", false },
		{ run("%*d", 4.9, 7), "   7", false },
		{ run("%*d|", Vector2i(5, 5), 7), "7|", false }, // a vector stands for 0
		{ run("%*d", -3, 7), "7", false },
		{ run("%*d", "4", 7), "* wants number or vector", true },
		{ run("%*d", true, 7), "* wants number or vector", true },
		{ run("%*d", 4), "not enough arguments for format string", true },
		{ run("%2$s %1$s", "a", "b"), "b a", false },
		{ run("%1$s %1$s", "a"), "a a", false },
		{ run("%2$5d|%1$-3s|", "a", 7), "    7|a  |", false },
		{ run("%02$d|%1$d", 1, 7), "7|1", false }, // the width and the zeros before '$' are dropped
		{ run("%1$05d", -7), "-0007", false }, // zeros after '$' stay
		{ run("%$d", 7), "7", false }, // no index: '$' is ignored
		// An explicit index leaves the next argument where it is.
		{ run("%1$s %s", "a", "b"), "not all arguments converted during string formatting", true },
		{ run("%2$s", "a", "b"), "not all arguments converted during string formatting", true },
		{ run("%3$s", "a", "b"), "not enough arguments for format string", true },
		{ run("%99999999999$d", 1), "not enough arguments for format string", true },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

// Each error gives only its text: what was built before is dropped.
TEST(StringSprintf, ErrorsAndPlainText) {
	ErrorCapture capture;
	const Case cases[] = {
		{ run(""), "", false },
		{ run("no conversion"), "no conversion", false },
		{ run("100%%"), "100%", false },
		{ run("%5%|"), "%|", false },
		{ run("\xc3\xa9%s\xe2\x82\xac", String::from_utf8("\xc3\xbc")), "\xc3\xa9\xc3\xbc\xe2\x82\xac", false },
		{ run("ok %d", Variant()), "a number is required", true },
		{ run("% d", 5), "unsupported format character", true },
		{ run("%q", 5), "unsupported format character", true },
		{ run("x %d"), "not enough arguments for format string", true },
		{ run("%d", 1, 2), "not all arguments converted during string formatting", true },
		{ run("text", 1), "not all arguments converted during string formatting", true },
		{ run("abc%"), "incomplete format", true },
		{ run("abc%-5"), "incomplete format", true },
		{ run("%1.2.3f", 1.0), "too many decimal points in format", true },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

TEST(StringSprintf, ErrorFlag) {
	const Variant one[] = { Variant(1) };
	bool error = false;
	EXPECT_EQ(String("%d").sprintf(Span<Variant>(), &error), "not enough arguments for format string");
	EXPECT_TRUE(error);
	EXPECT_EQ(String("%d").sprintf(Span<Variant>(one, 1), &error), "1");
	EXPECT_FALSE(error);
	// The flag may be left out.
	EXPECT_EQ(String("%d!").sprintf(Span<Variant>(one, 1)), "1!");
	EXPECT_EQ(String("%").sprintf(Span<Variant>()), "incomplete format");
}

TEST(StringSprintf, ManyArguments) {
	Variant args[40];
	String format;
	String expected;
	for (int i = 0; i < 40; i++) {
		args[i] = i;
		format += "%d,";
		expected += itos(i) + ",";
	}
	bool error = true;
	EXPECT_EQ(format.sprintf(Span<Variant>(args, 40), &error), expected);
	EXPECT_FALSE(error);
	EXPECT_EQ(String("%40$d").sprintf(Span<Variant>(args, 40), &error), "not all arguments converted during string formatting");
	EXPECT_TRUE(error);
}

TEST(StringSprintf, VectorConversion) {
	ErrorCapture capture;
	const Case cases[] = {
		{ run("%v", Vector2i(1, 2)), "(1.000000, 2.000000)", false },
		{ run("%.1v", Vector3(1, 2, 3)), "(1.0, 2.0, 3.0)", false },
		{ run("%5.1v", Vector2(1, -2)), "(  1.0,  -2.0)", false },
		{ run("%+.0v", Vector4i(1, -2, 0, 4)), "(1, -2, 0, 4)", false }, // no sign on the others
		{ run("%.1v", Vector2(-0.0f, 0.5f)), "(0.0, 0.5)", false }, // a negative zero has none
		{ run("%-6.1v|", Vector2(1, 2)), "(1.0   , 2.0   )|", false },
		{ run("%06.1v", Vector2(-1, 2)), "(-001.0, 0002.0)", false },
		{ run("%v", 5), "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
		{ run("%v", "(1, 2)"), "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
	};
	check_cases(cases, std::size(cases));
	EXPECT_TRUE(capture.empty());
}

// Integers of every width and enumerations arrive as INT, floats widened to
// FLOAT, names as STRING_NAME; any value prints through %s.
TEST(Vformat, ArgumentKinds) {
	StringNameTable names;
	ErrorCapture capture;
	enum Colour { RED = 3 };
	enum class Size : uint8_t { LARGE = 200 };
	EXPECT_EQ(vformat("%d %d %d", RED, Size::LARGE, uint16_t(7)), "3 200 7");
	EXPECT_EQ(vformat("%s", 0.1f), "0.10000000149012");
	EXPECT_EQ(vformat("%s|%s", StringName("name"), Rect2i(1, 2, 3, 4)), "name|[P: (1, 2), S: (3, 4)]");
	EXPECT_EQ(vformat("%d", int64_t(-9223372036854775807LL - 1)), "-9223372036854775808");
	EXPECT_EQ(vformat("%x", uint64_t(0xFFFFFFFFFFFFFFFFull)), "-1");
	EXPECT_EQ(vformat("%s", Variant(Vector3i(1, 2, 3))), "(1, 2, 3)");
	EXPECT_TRUE(capture.empty());
}

TEST(Vformat, FillsTheFormat) {
	StringNameTable names;
	ErrorCapture capture;
	EXPECT_EQ(vformat("%s has %d items (%.1f%%)", StringName("box"), 3, 42.5f), "box has 3 items (42.5%)");
	EXPECT_EQ(vformat("100%%"), "100%");
	EXPECT_EQ(vformat("%s at %s", String("node"), Vector2i(1, 2)), "node at (1, 2)");
	EXPECT_TRUE(capture.empty());
}

TEST(Vformat, FormatErrorsAreReported) {
	struct ErrorCase {
		String result;
		const char *message;
	};
	ErrorCapture capture;
	const ErrorCase cases[] = {
		{ vformat("%d and %d", 1), "Formatting error in string \"%d and %d\": not enough arguments for format string." },
		{ vformat("%d", 1, 2), "Formatting error in string \"%d\": not all arguments converted during string formatting." },
		{ vformat("%c", -1), "Formatting error in string \"%c\": unsigned integer is lower than minimum." },
	};
	ASSERT_EQ(capture.count(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].message);
		EXPECT_EQ(cases[i].result, "");
		const ErrorCapture::Report &r = capture.reports()[i];
		EXPECT_EQ(r.function, "vformat");
		EXPECT_EQ(r.file, "core/variant/vformat.cpp");
		EXPECT_EQ(r.error, "Condition \"error\" is true. Returning: String()");
		EXPECT_EQ(r.message, cases[i].message);
		EXPECT_EQ(r.kind, REPORT_ERROR);
	}
}

} // namespace test_vformat
