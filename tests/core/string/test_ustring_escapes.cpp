#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

namespace test_ustring_escapes {

String u8(const char *p_utf8) {
	return String::from_utf8(p_utf8);
}

TEST(StringEscapes, CEscapeAndUnescape) {
	const char *cases[][2] = {
		{ "tab\there", "tab\\there" },
		{ "say \"hi\"", "say \\\"hi\\\"" },
		{ "back\\slash", "back\\\\slash" },
		{ "it's", "it\\'s" },
		{ "\a\b\f\n\r\t\v", "\\a\\b\\f\\n\\r\\t\\v" },
		{ "\\n", "\\\\n" },
		{ "plain", "plain" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[1]);
		EXPECT_EQ(String(c[0]).c_escape(), c[1]);
	}
	// Round trips, except where an escaped backslash precedes a letter (below).
	for (const char *text : { "tab\there", "say \"hi\"", "back\\slash", "it's", "\a\b\f\n\r\t\v" }) {
		SCOPED_TRACE(text);
		EXPECT_EQ(String(text).c_escape().c_unescape(), text);
	}
	// The chain resolves "\\n" as a line feed before undoubling backslashes.
	EXPECT_EQ(String("a\\\\n").c_unescape(), "a\\\n");
	EXPECT_EQ(String("\\\\").c_unescape(), "\\");
	EXPECT_EQ(String("\\q").c_unescape(), "\\q");
}

TEST(StringEscapes, QuotesPropertyNamesAndJson) {
	EXPECT_EQ(String("a\\b\"c'").c_escape_quotes(), "a\\\\b\\\"c'");

	const char *names[][2] = {
		{ "key", "key" },
		{ "my key", "\"my key\"" },
		{ "a=b", "\"a=b\"" },
		{ "a;b", "\"a;b\"" },
		{ "arr[0]", "\"arr[0]\"" },
		{ "q\"uote", "\"q\\\"uote\"" },
		{ "path/with\\slash", "path/with\\slash" },
		{ "tab\t", "\"tab\t\"" },
		{ "", "" },
	};
	for (const auto &c : names) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).encode_property_name(), c[1]);
	}
	EXPECT_EQ(u8("é").encode_property_name(), u8("\"é\""));
	EXPECT_EQ(String("a\\b c").encode_property_name(), "\"a\\\\b c\"");

	const char *json[][2] = {
		{ "it's \a", "it's \a" },
		{ "\v", "\\v" },
		{ "\b\f\n\r\t", "\\b\\f\\n\\r\\t" },
		{ "\"\\\"", "\\\"\\\\\\\"" },
	};
	for (const auto &c : json) {
		SCOPED_TRACE(c[1]);
		EXPECT_EQ(String(c[0]).json_escape(), c[1]);
	}
}

TEST(StringEscapes, XmlEscapeAndUnescape) {
	EXPECT_EQ(String("a<b & \"c\"").xml_escape(), "a&lt;b &amp; \"c\"");
	EXPECT_EQ(String("a<b & \"c\"").xml_escape(true), "a&lt;b &amp; &quot;c&quot;");
	EXPECT_EQ(String("it's > &amp;").xml_escape(true), "it&apos;s &gt; &amp;amp;");

	const char *cases[][2] = {
		{ "&lt;&#65;&#x42;&amp;amp;", "<AB&amp;" },
		{ "&gt;&apos;&quot;", ">'\"" },
		{ "&#0;", "&#0;" },
		{ "&#x0;", "&#x0;" },
		{ "&#x;", "&#x;" },
		{ "&foo;", "&foo;" },
		{ "&lt", "&lt" },
		{ "&amp", "&amp" },
		{ "a&", "a&" },
		{ "&#x4G;", "&#x4G;" },
		{ "&#X41;", "&#X41;" },
		{ "&#x41", "&#x41" },
		{ "&#65", "&#65" },
		{ "&#6a;", "&#6a;" },
		{ "&#x0000000041;", "A" },
		{ "&#x100000041;", "&#x100000041;" },
		{ "&#4294967296;", "&#4294967296;" },
		{ "&#99999999999999999999999;", "&#99999999999999999999999;" },
		{ "&&lt;", "&<" },
		{ "x &amp; y", "x & y" },
		{ "no entities", "no entities" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).xml_unescape(), c[1]);
	}
	EXPECT_EQ(String("&#233;&#x1F600;").xml_unescape(), u8("é😀"));
	// Numeric entities are not checked against the Unicode range.
	const String beyond = String("&#x110000;").xml_unescape();
	ASSERT_EQ(beyond.length(), 1);
	EXPECT_EQ(beyond[0], char32_t(0x110000));
	// Round trip of the escaped form.
	const String text("<a href=\"x\">Tom & 'Jerry'</a>");
	EXPECT_EQ(text.xml_escape(true).xml_unescape(), text);
}

TEST(StringEscapes, NodeNames) {
	EXPECT_EQ(String("a.b:c").validate_node_name(), "a_b_c");
	EXPECT_EQ(String("@x/y\"z%").validate_node_name(), "_x_y_z_");
	const String valid("Player 1");
	const String validated = valid.validate_node_name();
	EXPECT_EQ(validated, valid);
	EXPECT_EQ(validated.ptr(), valid.ptr()); // shared, not copied
	EXPECT_EQ(String::invalid_node_name_characters(), ". : @ / \" %");
	EXPECT_EQ(String::invalid_node_name_characters(true), ". : / \" %");
}

TEST(StringEscapes, FileNames) {
	const char *validate[][2] = {
		{ " a:b?.txt ", "a_b_.txt" },
		{ "a/b\\c*d\"e|f%g<h>i", "a_b_c_d_e_f_g_h_i" },
		{ "fine name.txt", "fine name.txt" },
		{ "", "" },
	};
	for (const auto &c : validate) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).validate_filename(), c[1]);
		EXPECT_TRUE(String(c[1]).is_empty() || String(c[1]).is_valid_filename());
	}
	const struct {
		const char *name;
		bool valid;
	} cases[] = {
		{ "a.txt", true },
		{ "a b.txt", true },
		{ " a.txt", false },
		{ "a.txt\n", false },
		{ "a/b", false },
		{ "a\\b", false },
		{ "a|b", false },
		{ "a<b>", false },
		{ "", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(String(c.name).is_valid_filename(), c.valid);
	}
}

TEST(StringEscapes, Identifiers) {
	const struct {
		const char *text;
		bool ascii;
		bool unicode;
		const char *to_ascii;
		const char *to_unicode;
	} cases[] = {
		{ "_a1", true, true, "_a1", "_a1" },
		{ "abc", true, true, "abc", "abc" },
		{ "1a", false, false, "_1a", "_1a" },
		{ "a-b", false, false, "a_b", "a_b" },
		{ "1a-b", false, false, "_1a_b", "_1a_b" },
		{ "", false, false, "_", "_" },
		{ u8"été", false, true, "_t_", u8"été" },
		{ u8"1x", false, false, "_1x", "_1x" },
		{ u8"x²", false, false, "x_", "x_" },
		{ u8"名前", false, true, "__", u8"名前" },
		{ u8"-é", false, false, "__", u8"__é" },
		{ "a b", false, false, "a_b", "a_b" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const String text = u8(c.text);
		EXPECT_EQ(text.is_valid_ascii_identifier(), c.ascii);
		EXPECT_EQ(text.is_valid_identifier(), c.ascii);
		EXPECT_EQ(text.is_valid_unicode_identifier(), c.unicode);
		EXPECT_EQ(text.to_ascii_identifier(), u8(c.to_ascii));
		EXPECT_EQ(text.to_unicode_identifier(), u8(c.to_unicode));
		EXPECT_TRUE(text.to_ascii_identifier().is_valid_ascii_identifier());
		EXPECT_TRUE(text.to_unicode_identifier().is_valid_unicode_identifier());
	}
}

} // namespace test_ustring_escapes
