#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_case {

TEST(StringCase, UpperAndLowerMapEveryCodePoint) {
	EXPECT_EQ(String(U"stra\u00DFe").to_upper(), String(U"STRA\u00DFE")); // U+00DF has no simple upper case
	EXPECT_EQ(String(U"\u0130").to_lower(), String("i"));
	EXPECT_EQ(String(U"\u1E9E").to_lower(), String(U"\u00DF"));
	EXPECT_EQ(String(U"\u00FF\u0131\u017F\u03C2").to_upper(), String(U"\u0178IS\u03A3"));
	EXPECT_EQ(String(U"\U0001E922x").to_upper(), String(U"\U0001E900X")); // beyond U+FFFF
	EXPECT_EQ(String("MiXeD 123!").to_lower(), String("mixed 123!"));
	EXPECT_EQ(String("MiXeD 123!").to_upper(), String("MIXED 123!"));

	const String empty;
	EXPECT_TRUE(empty.to_upper().is_empty());
	EXPECT_TRUE(empty.to_lower().is_empty());
	const String unchanged = "abc";
	EXPECT_EQ(unchanged.to_lower(), unchanged);

	EXPECT_EQ(String::char_to_upper(U'\u00E9'), U'\u00C9');
	EXPECT_EQ(String::char_to_lower(U'\u01C5'), U'\u01C6');
	EXPECT_EQ(String::char_to_upper(U'\u00DF'), U'\u00DF');
}

TEST(StringCase, HasNoUpperCase) {
	EXPECT_TRUE(String().has_no_upper_case());
	EXPECT_TRUE(String("abc 123_!").has_no_upper_case());
	EXPECT_FALSE(String("abC").has_no_upper_case());
	EXPECT_FALSE(String(U"\u00C9t\u00E9").has_no_upper_case());
	EXPECT_FALSE(String(U"x\u2160").has_no_upper_case()); // Roman numeral one is Other_Uppercase
	EXPECT_TRUE(String(U"\u01C5").has_no_upper_case()); // title case is not upper case
}

struct StyleCase {
	const char *text;
	const char *words;
	const char *capitalized;
	const char *camel;
	const char *pascal;
	const char *snake;
	const char *kebab;
};

TEST(StringCase, CaseStyles) {
	const StyleCase cases[] = {
		{ "helloWorld", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "hello_world", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "Hello World", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "hello-world", "hello world", "Hello World", "helloWorld", "HelloWorld", "hello_world", "hello-world" },
		{ "ABCDef", "abc def", "Abc Def", "abcDef", "AbcDef", "abc_def", "abc-def" },
		{ "snake_case_text", "snake case text", "Snake Case Text", "snakeCaseText", "SnakeCaseText", "snake_case_text", "snake-case-text" },
		{ "version2", "version 2", "Version 2", "version2", "Version2", "version_2", "version-2" },
		{ "Node2D", "node 2d", "Node 2d", "node2d", "Node2d", "node_2d", "node-2d" },
		{ "2D", "2d", "2d", "2d", "2d", "2d", "2d" },
		{ "Vector2Bc", "vector 2 bc", "Vector 2 Bc", "vector2Bc", "Vector2Bc", "vector_2_bc", "vector-2-bc" },
		{ "2abc", "2 abc", "2 Abc", "2Abc", "2Abc", "2_abc", "2-abc" },
		{ "__init__", "  init  ", "Init", "init", "Init", "__init__", "--init--" },
		{ "__init", "  init", "Init", "init", "Init", "__init", "--init" },
		{ "a  b", "a  b", "A B", "aB", "AB", "a__b", "a--b" },
		{ "HTTPRequest", "http request", "Http Request", "httpRequest", "HttpRequest", "http_request", "http-request" },
		{ "a", "a", "A", "a", "A", "a", "a" },
		{ "A", "a", "A", "a", "A", "a", "a" },
		{ "", "", "", "", "", "", "" },
	};
	for (const StyleCase &c : cases) {
		SCOPED_TRACE(std::string("'") + c.text + "'");
		const String s = c.text;
		EXPECT_EQ(s.split_into_words(), String(c.words));
		EXPECT_EQ(s.capitalize(), String(c.capitalized));
		EXPECT_EQ(s.to_camel_case(), String(c.camel));
		EXPECT_EQ(s.to_pascal_case(), String(c.pascal));
		EXPECT_EQ(s.to_snake_case(), String(c.snake));
		EXPECT_EQ(s.to_kebab_case(), String(c.kebab));
	}
}

TEST(StringCase, WordSeparatorsBeyondAscii) {
	// Unicode white space, U+2010 and U+2011 separate words; letters outside
	// ASCII take part in the case boundaries.
	EXPECT_EQ(String(U"a\u3000b\u2010c\u2011d\u00A0e").split_into_words(), String("a b c d e"));
	EXPECT_EQ(String(U"\u00E9t\u00C9t\u00E9").capitalize(), String(U"\u00C9t \u00C9t\u00E9"));
	EXPECT_EQ(String(U"\u03C3\u03C3\u03A3\u03C3").to_pascal_case(), String(U"\u03A3\u03C3\u03A3\u03C3"));
	EXPECT_EQ(String("tab\tand\nline").to_snake_case(), String("tab_and_line"));
}

} // namespace test_ustring_case
