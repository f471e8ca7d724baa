#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_edit {

const char *const edit_file = "core/string/ustring_edit.cpp";

struct EditCase {
	String result;
	const char *expected;
};

// Results that need no report, compared with what they should be.
TEST(StringEdit, ResultsOfEveryEdit) {
	ErrorCapture capture;
	const EditCase cases[] = {
		{ String("abc").insert(1, "X"), "aXbc" },
		{ String("abc").insert(0, "X"), "Xabc" },
		{ String("abc").insert(99, "X"), "abcX" },
		{ String("abc").insert(-1, "X"), "abc" },
		{ String().insert(0, "X"), "X" },
		{ String("hello").erase(1, 2), "hlo" },
		{ String("hello").erase(1), "hllo" },
		{ String("hello").erase(3, 99), "hel" },
		{ String("hello").erase(3, 2147483647), "hel" },
		{ String("hello").erase(5), "hello" },
		{ String("hello").erase(0, 0), "hello" },
		{ String("hello").erase(0, 5), "" },
		{ String("ab").repeat(3), "ababab" },
		{ String("ab").repeat(1), "ab" },
		{ String("ab").repeat(0), "" },
		{ String().repeat(5), "" },
		{ String("abc").repeat(5), "abcabcabcabcabc" },
		{ String("7").lpad(3, "0"), "007" },
		{ String("7").lpad(3), "  7" },
		{ String("ab").rpad(5, "xy"), "abxyxyxy" }, // the pad is repeated whole
		{ String("abc").lpad(2), "abc" },
		{ String("abc").lpad(-2147483647 - 1), "abc" },
		{ String("abc").rpad(3, "-"), "abc" },
		{ String(" \t a b \n").strip_edges(), "a b" },
		{ String(" \t a b \n").strip_edges(false, true), " \t a b" },
		{ String(" \t a b \n").strip_edges(true, false), "a b \n" },
		{ String(" \t a b \n").strip_edges(false, false), " \t a b \n" },
		{ String(" \x01\x1f ").strip_edges(), "" },
		{ String(" \x01\x1f ").strip_edges(false, true), "" },
		{ String("\xA0"
				 "a\xA0")
						.strip_edges(),
				"\xA0"
				"a\xA0" }, // only 32 and below
		{ String("xxhixx").lstrip("x"), "hixx" },
		{ String("xxhixx").rstrip("x"), "xxhi" },
		{ String("xyhiyx").lstrip("yx"), "hiyx" },
		{ String("xxx").lstrip("x"), "" },
		{ String("hi").rstrip(""), "hi" },
		{ String("res://a").trim_prefix("res://"), "a" },
		{ String("res://a").trim_prefix(String("res://")), "a" },
		{ String("res://a").trim_prefix("user://"), "res://a" },
		{ String("res://").trim_prefix("res://"), "" },
		{ String("a.png").trim_suffix(".png"), "a" },
		{ String("a.png").trim_suffix(String(".png")), "a" },
		{ String("a.png").trim_suffix(".jpg"), "a.png" },
		{ String("ab").trim_suffix("xab"), "ab" },
		{ String("a\tb\nc").strip_escapes(), "abc" },
		{ String("a\x7f\x80").strip_escapes(), "a\x7f\x80" }, // 127 and above are kept
		{ String("a\n\nb").indent("  "), "  a\n\n  b" },
		{ String("a\nb\n").indent("> "), "> a\n> b\n" },
		{ String(" \n").indent("> "), ">  \n" }, // white space is text here
		{ String("a").indent(""), "a" },
		{ String("  a\n    b\n  c").dedent(), "a\n  b\nc" },
		{ String("\n  a\n").dedent(), "\na\n" },
		{ String("    a\n  b\n\tc").dedent(), "a\nb\n\tc" }, // shorter or different indentation
		{ String("  a\n   \n  b\n  ").dedent(), "a\n\nb\n" }, // white-space-only lines
		{ String("a\n  b").dedent(), "a\n  b" },
		{ String("\t\ta\r\n\t\tb").dedent(), "a\r\nb" },
		{ String("   ").dedent(), "" },
		{ String("abc").reverse(), "cba" },
		{ String("a").reverse(), "a" },
		{ String("x").quote(), "\"x\"" },
		{ String("x").quote("'"), "'x'" },
		{ String("'x'").strip_quotes(), "x" },
		{ String("\"x\"").strip_quotes(), "x" },
		{ String("\"\"").strip_quotes(), "" },
		{ String("\"x'").strip_quotes(), "\"x'" },
		{ String("\"").strip_quotes(), "\"" },
		{ String("a-b_c").remove_chars("-_"), "abc" },
		{ String("a-b_c").remove_chars(String("-_")), "abc" },
		{ String("a-b-c").remove_chars("-"), "abc" },
		{ String("a-b-c").remove_char('-'), "abc" },
		{ String("---").remove_char('-'), "" },
		{ String("abc").remove_char('x'), "abc" },
		{ String("abc").remove_char(0), "abc" },
		{ String("abc").remove_chars(""), "abc" },
		{ String("a-b_c").replace_chars("-_", ' '), "a b c" },
		{ String("a-b_c").replace_chars(String("-_"), ' '), "a b c" },
		{ String("a-b-c").replace_chars("-", '+'), "a+b+c" },
		{ String("a-b-c").replace_char('-', '+'), "a+b+c" },
		{ String("abc").replace_char(0, '+'), "abc" },
		{ String("aaa").replace("aa", "b"), "ba" },
		{ String("aaa").replace(String("aa"), String("b")), "ba" },
		{ String("abc").replace("", "x"), "abc" },
		{ String("a.b.c").replace(".", "::"), "a::b::c" },
		{ String("a.b.c").replace(".", ""), "abc" },
		{ String("aa").replace("a", "aa"), "aaaa" }, // replaced text is not searched again
		{ String("abab").replace("abab", ""), "" },
		{ String("ABab").replacen("ab", "x"), "xx" },
		{ String("ABab").replacen(String("aB"), String("x")), "xx" },
		{ String("ABab").replace("ab", "x"), "ABx" },
		{ String("a.b.c").replace_first(".", "/"), "a/b.c" },
		{ String("a.b.c").replace_first(String("."), String("/")), "a/b.c" },
		{ String("abc").replace_first("x", "/"), "abc" },
		{ String("abc").replace_first("", "/"), "abc" },
		{ String("abc").replace_first("abc", ""), "" },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].expected);
		EXPECT_EQ(cases[i].result, String(cases[i].expected));
	}
	EXPECT_TRUE(capture.empty());
}

TEST(StringEdit, CTextArgumentsAreLatin1) {
	EXPECT_EQ(String("caf\xE9").replace("\xE9", "e"), String("cafe"));
	EXPECT_EQ(String("cafe").replace_first("e", "\xE9"), String(U"caf\u00E9"));
	EXPECT_EQ(String(U"\u00C9t\u00E9").replacen("\xE9", "e"), String("ete")); // U+00C9 lowers to U+00E9
	EXPECT_EQ(String(U"a\u00E9b").remove_chars("\xE9x"), String("ab"));
	EXPECT_EQ(String("abc").replace(static_cast<const char *>(nullptr), "x"), String("abc"));
	EXPECT_EQ(String("abc").replace("b", static_cast<const char *>(nullptr)), String("ac"));
}

TEST(StringEdit, UnchangedResultsShareTheBuffer) {
	const String s = "hello";
	const String unchanged[] = {
		s.insert(-1, "x"),
		s.insert(2, ""),
		s.erase(5),
		s.erase(1, 0),
		s.repeat(1),
		s.lpad(3),
		s.rpad(5),
		s.strip_edges(),
		s.lstrip("x"),
		s.rstrip("x"),
		s.trim_prefix("x"),
		s.trim_prefix(""),
		s.trim_suffix(String("x")),
		s.strip_escapes(),
		s.remove_char('x'),
		s.remove_chars("xy"),
		s.replace_char('x', 'y'),
		s.replace_chars("xy", 'z'),
		s.replace("x", "y"),
		s.replacen(String("x"), String("y")),
		s.replace_first("x", "y"),
		s.strip_quotes(),
	};
	for (size_t i = 0; i < sizeof(unchanged) / sizeof(unchanged[0]); i++) {
		SCOPED_TRACE("case " + std::to_string(i));
		EXPECT_EQ(unchanged[i].ptr(), s.ptr());
	}
	const String one = "a";
	EXPECT_EQ(one.reverse().ptr(), one.ptr());
	EXPECT_NE(s.replace("l", "L").ptr(), s.ptr());
	EXPECT_EQ(s, String("hello")); // the source never changes
}

TEST(StringEdit, QuoteTests) {
	EXPECT_TRUE(String("\"x\"").is_in_quotes());
	EXPECT_TRUE(String("'x'").is_in_quotes());
	EXPECT_TRUE(String("''").is_in_quotes());
	EXPECT_FALSE(String("\"x'").is_in_quotes());
	EXPECT_FALSE(String("'x\"").is_in_quotes());
	EXPECT_FALSE(String("x").is_in_quotes());
	EXPECT_FALSE(String().is_in_quotes());
	// A lone quote mark opens and closes nothing.
	EXPECT_FALSE(String("\"").is_in_quotes());
	EXPECT_FALSE(String("'").is_in_quotes());
}

TEST(StringEdit, StripEscapesReplacesUnpairedSurrogates) {
	const char16_t text[] = { u'a', 0xD800, u'\t', u'b', 0 };
	String s;
	{
		PrintCapture quiet;
		s = String::from_wchar(text); // the decoder keeps the unpaired surrogate
	}
	ASSERT_EQ(s.length(), 4);
	PrintCapture prints;
	EXPECT_EQ(s.strip_escapes(), String(U"a\uFFFDb"));
	EXPECT_EQ(prints.errors(), std::vector<std::string> { critical_unicode_report("Unpaired surrogate (d800)") });
}

struct ReportCase {
	String result;
	const char *expected_result;
	const char *function;
	const char *error;
	const char *message;
};

TEST(StringEdit, RefusedEditsReportAndReturn) {
	ErrorCapture capture;
	const String s = "hello";
	const ReportCase cases[] = {
		{ s.erase(-1, 2), "", "erase", "Condition \"p_position < 0\" is true. Returning: \"\"",
				"Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." },
		{ s.erase(1, -3), "", "erase", "Condition \"p_chars < 0\" is true. Returning: \"\"",
				"Invalid character count for `String.erase()`: -3. Character count must be positive or zero." },
		{ s.erase(-2147483647 - 1, -1), "", "erase", "Condition \"p_position < 0\" is true. Returning: \"\"",
				"Invalid starting position for `String.erase()`: -2147483648. Starting position must be positive or zero." },
		{ s.repeat(-1), "", "repeat", "Condition \"p_count < 0\" is true. Returning: \"\"",
				"Parameter count should be a positive number." },
		{ s.replace_char('l', 0), "hello", "replace_char", "Condition \"p_with == 0\" is true. Returning: *this",
				"`with` must not be the NUL character." },
		{ s.replace_chars("lo", 0), "hello", "_replace_chars_common", "Condition \"p_with == 0\" is true. Returning: p_src",
				"`with` must not be the NUL character." },
		{ s.replace_chars(String("l"), 0), "hello", "_replace_chars_common", "Condition \"p_with == 0\" is true. Returning: p_src",
				"`with` must not be the NUL character." },
		// Refused even when there is nothing to replace.
		{ s.replace_chars("", 0), "hello", "_replace_chars_common", "Condition \"p_with == 0\" is true. Returning: p_src",
				"`with` must not be the NUL character." },
		{ String().replace_char('l', 0), "", "replace_char", "Condition \"p_with == 0\" is true. Returning: *this",
				"`with` must not be the NUL character." },
	};
	const size_t count = sizeof(cases) / sizeof(cases[0]);
	ASSERT_EQ(capture.count(), count);
	for (size_t i = 0; i < count; i++) {
		SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].message);
		const ErrorCapture::Report &r = capture.reports()[i];
		EXPECT_EQ(cases[i].result, String(cases[i].expected_result));
		EXPECT_EQ(r.function, cases[i].function);
		EXPECT_EQ(r.file, edit_file);
		EXPECT_EQ(r.error, cases[i].error);
		EXPECT_EQ(r.message, cases[i].message);
		EXPECT_EQ(r.kind, REPORT_ERROR);
	}
}

TEST(StringEdit, ResultsTooLongForAStringAreRefused) {
	ErrorCapture capture;
	EXPECT_EQ(String("abcd").repeat(1 << 30), String());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "repeat");
	EXPECT_EQ(capture.last_error(), "Condition \"total > ustring_edit_local::max_length\" is true. Returning: \"\"");

	capture.clear();
	EXPECT_EQ(String("x").lpad(2147483647, "ab"), String("x"));
	EXPECT_EQ(capture.count(), 1u);
}

TEST(StringEdit, LongRepeatsFillEveryBlock) {
	// Doubling blocks with a cut last block.
	const String r = String("abc").repeat(1000);
	ASSERT_EQ(r.length(), 3000);
	EXPECT_EQ(r.count("abc"), 1000);
	EXPECT_TRUE(r.ends_with("cabc"));
	EXPECT_EQ(String("xy").repeat(7), String("xyxyxyxyxyxyxy"));
}

TEST(StringEdit, NumberedLines) {
	ErrorCapture capture;
	EXPECT_EQ(String("x\ny").numbered_lines(), "   1 | x\n   2 | y");
	EXPECT_EQ(String("a\n\nb\n").numbered_lines(), "   1 | a\n   2 | \n   3 | b\n   4 | ");
	EXPECT_EQ(String().numbered_lines(), "   1 | ");
	EXPECT_EQ(String("100%\r").numbered_lines(), "   1 | 100%\r");

	// Numbers wider than four digits push the bar along.
	const String many = String("z\n").repeat(10000) + "end";
	const PackedStringArray lines = many.numbered_lines().split("\n");
	ASSERT_EQ(lines.size(), 10001);
	EXPECT_EQ(lines[9998], "9999 | z");
	EXPECT_EQ(lines[10000], "10001 | end");
	EXPECT_TRUE(capture.empty());
}

} // namespace test_ustring_edit
