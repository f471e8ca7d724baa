#include "core/variant/variant_parser.h"

#include "core/io/file_test_support.h"
#include "core/io/resource.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_samples.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef VariantParser VP;

// One token as the tests see it: its kind and its value.
struct SeenToken {
	VP::TokenType type;
	Variant value;
};

// Every token of a text up to the end (or the first error), with the line
// counter at the end and the error text.
struct Tokens {
	std::vector<SeenToken> list;
	Error error = OK;
	String message;
	int line = 0;
};

Tokens tokenize(const String &p_text) {
	VP::StreamString stream(p_text);
	Tokens out;
	while (true) {
		VP::Token token;
		out.error = VP::get_token(&stream, token, out.line, out.message);
		out.list.push_back({ token.type, token.value });
		if (out.error != OK || token.type == VP::TK_EOF) {
			return out;
		}
	}
}

// The outcome of reading one value.
struct Parsed {
	Error error = OK;
	Variant value;
	String message;
	int line = 0;
};

Parsed parse_text(const String &p_text, bool p_allow_objects = true) {
	VP::StreamString stream(p_text);
	Parsed out;
	out.error = VP::parse(&stream, out.value, out.message, out.line, nullptr, p_allow_objects);
	return out;
}

// The text of a value written with the given compatibility flag.
String write_text(const Variant &p_value, bool p_compat = true) {
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, text, nullptr, nullptr, p_compat), OK);
	return text;
}

// Tokenizer

TEST(VariantParserTokens, PunctuationIdentifiersAndNumbers) {
	ObjectEnvironment environment;

	const Tokens t = tokenize("Vector2(1,2) {}[]:.= -inf _a1 007 -7 5e-3 5e3-2 1.5.3");
	const VP::TokenType expected_types[] = {
		VP::TK_IDENTIFIER, VP::TK_PAREN_OPEN, VP::TK_NUMBER, VP::TK_COMMA, VP::TK_NUMBER, VP::TK_PAREN_CLOSE,
		VP::TK_BRACE_OPEN, VP::TK_BRACE_CLOSE, VP::TK_BRACKET_OPEN, VP::TK_BRACKET_CLOSE, VP::TK_COLON, VP::TK_PERIOD, VP::TK_EQUAL,
		VP::TK_IDENTIFIER, VP::TK_IDENTIFIER, VP::TK_NUMBER, VP::TK_NUMBER, VP::TK_NUMBER, VP::TK_NUMBER, VP::TK_NUMBER,
		VP::TK_NUMBER, VP::TK_PERIOD, VP::TK_NUMBER, VP::TK_EOF
	};
	ASSERT_EQ(t.error, OK);
	ASSERT_EQ(t.list.size(), std::size(expected_types));
	for (size_t i = 0; i < t.list.size(); i++) {
		EXPECT_EQ(t.list[i].type, expected_types[i]) << "token " << i;
	}
	EXPECT_EQ(t.list[0].value, Variant("Vector2"));
	EXPECT_EQ(t.list[2].value, Variant(int64_t(1)));
	EXPECT_EQ(t.list[13].value, Variant("-inf"));
	EXPECT_EQ(t.list[14].value, Variant("_a1"));
	EXPECT_EQ(t.list[15].value, Variant(int64_t(7)));
	EXPECT_EQ(t.list[16].value, Variant(int64_t(-7)));
	EXPECT_EQ(t.list[17].value, Variant(0.005));
	EXPECT_EQ(t.list[18].value, Variant(5000.0)); // 5e3, then -2
	EXPECT_EQ(t.list[19].value, Variant(int64_t(-2)));
	EXPECT_EQ(t.list[20].value, Variant(1.5)); // 1.5 . 3
	EXPECT_EQ(t.list[22].value, Variant(int64_t(3)));
}

TEST(VariantParserTokens, NoHexadecimalOrLeadingDotNumbers) {
	ObjectEnvironment environment;

	const Tokens hex = tokenize("0x1F");
	ASSERT_EQ(hex.list.size(), 3u);
	EXPECT_EQ(hex.list[0].value, Variant(int64_t(0)));
	EXPECT_EQ(hex.list[1].type, VP::TK_IDENTIFIER);
	EXPECT_EQ(hex.list[1].value, Variant("x1F"));

	const Tokens dot = tokenize(".5");
	ASSERT_EQ(dot.list.size(), 3u);
	EXPECT_EQ(dot.list[0].type, VP::TK_PERIOD);
	EXPECT_EQ(dot.list[1].value, Variant(int64_t(5)));
}

TEST(VariantParserTokens, OverlongIntegersClampWithAReport) {
	ObjectEnvironment environment;

	ErrorCapture capture;
	const Tokens big = tokenize("99999999999999999999");
	EXPECT_EQ(big.list[0].value, Variant(std::numeric_limits<int64_t>::max()));
	const Tokens small = tokenize("-99999999999999999999");
	EXPECT_EQ(small.list[0].value, Variant(std::numeric_limits<int64_t>::min()));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot represent -99999999999999999999 as a 64-bit signed integer, since the value is too small.");
}

TEST(VariantParserTokens, EmptyInputAndCommentsCountLines) {
	ObjectEnvironment environment;

	for (const char *text : { "", "   \t\r", " ; just a comment", "\n\n;c1\n  ;c2\n\x01\x02" }) {
		const Tokens t = tokenize(text);
		EXPECT_EQ(t.error, OK);
		ASSERT_EQ(t.list.size(), 1u);
		EXPECT_EQ(t.list[0].type, VP::TK_EOF);
	}
	EXPECT_EQ(tokenize("\n\n;c1\n  ;c2\n\x01").line, 4);
}

TEST(VariantParserTokens, Strings) {
	ObjectEnvironment environment;

	struct Case {
		const char32_t *text;
		const char32_t *value;
	};
	const Case cases[] = {
		{ U"\"plain\"", U"plain" },
		{ U"\"a\\tb\\nc\\\\d\\\"e\\'f\\ag\\vh\"", U"a\tb\nc\\d\"e'fagvh" },
		{ U"\"\\b\\f\\r\"", U"\b\f\r" },
		{ U"\"\\u00e9\"", U"\u00e9" },
		{ U"\"\\U01F600\"", U"\U0001F600" },
		{ U"\"\\ud83d\\ude00\"", U"\U0001F600" },
		{ U"\"two\nlines\"", U"two\nlines" },
		{ U"\"caf\u00e9 \U0001F600\"", U"caf\u00e9 \U0001F600" },
	};
	for (const Case &c : cases) {
		const Tokens t = tokenize(c.text);
		ASSERT_EQ(t.error, OK) << String(c.text).utf8().get_data();
		EXPECT_EQ(t.list[0].type, VP::TK_STRING);
		EXPECT_EQ(t.list[0].value, Variant(String(c.value)));
	}
	EXPECT_EQ(tokenize("\"two\nlines\"").line, 1);

	for (const char *text : { "&\"name\"", "@\"name\"" }) {
		const Tokens t = tokenize(text);
		EXPECT_EQ(t.list[0].type, VP::TK_STRING_NAME);
		EXPECT_EQ(t.list[0].value, Variant(StringName("name")));
		EXPECT_EQ(t.list[0].value.get_type(), Variant::STRING_NAME);
	}
}

TEST(VariantParserTokens, LexicalErrors) {
	ObjectEnvironment environment;

	struct Case {
		const char *text;
		const char *message;
		int line;
	};
	const Case cases[] = {
		{ "\"open", "Unterminated string", 0 },
		{ "\"a\nb", "Unterminated string", 1 },
		{ "\"ends in escape\\", "Unterminated string", 0 },
		{ "\"\\u12", "Unterminated string", 0 },
		{ "\"\\u12g4\"", "Malformed hex constant in string", 0 },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		{ "&x", "Expected '\"' after '&'", 0 },
		{ "@x", "Expected '\"' after '&'", 0 },
		{ "- 1", "Unexpected character", 0 },
		{ "+1", "Unexpected character", 0 },
		{ "\n\n\x7f", "Unexpected character", 2 },
		{ "\xc3\xa9", "Unexpected character", 0 },
	};
	for (const Case &c : cases) {
		const Tokens t = tokenize(String::from_utf8(c.text));
		EXPECT_EQ(t.error, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(t.list.back().type, VP::TK_ERROR) << c.text;
		EXPECT_EQ(t.message, c.message) << c.text;
		EXPECT_EQ(t.line, c.line) << c.text;
	}
}

TEST(VariantParserTokens, Colors) {
	ObjectEnvironment environment;

	const Tokens red = tokenize("#ff0000 #0f08");
	ASSERT_EQ(red.list.size(), 2u); // The second literal ends the input: EOF.
	EXPECT_EQ(red.list[0].type, VP::TK_COLOR);
	EXPECT_EQ(red.list[0].value, Variant(Color(1, 0, 0, 1)));
	EXPECT_EQ(red.list[1].type, VP::TK_EOF);

	const Tokens short_form = tokenize("#0f08)");
	const Color short_color = short_form.list[0].value;
	EXPECT_EQ(short_color.g, 1.0f);
	EXPECT_FLOAT_EQ(short_color.a, 8.0f / 15.0f);
	EXPECT_EQ(short_form.list[1].type, VP::TK_PAREN_CLOSE);

	ErrorCapture capture;
	const Tokens bad = tokenize("#12345 ");
	EXPECT_EQ(bad.list[0].type, VP::TK_COLOR);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Invalid color code: #12345.");
}

TEST(VariantParserTokens, StreamsWithoutReadAhead) {
	ObjectEnvironment environment;

	VP::StreamString stream("x = [1, \"two\"]", false);
	int line = 0;
	String error;
	VP::Tag tag;
	String assign;
	Variant value;
	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value), OK);
	EXPECT_EQ(assign, "x");
	EXPECT_EQ(value, Variant(Array({ int64_t(1), "two" })));
	EXPECT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value), ERR_FILE_EOF);
	EXPECT_TRUE(stream.is_eof());
	EXPECT_EQ(stream.get_char(), char32_t(0));
}

TEST(VariantParserTokens, SharedStreamKeepsThePushedBackCodePoint) {
	ObjectEnvironment environment;

	// A number ends at the parenthesis, which waits for the next read.
	VP::StreamString stream("12)");
	VP::Token token;
	int line = 0;
	String error;
	ASSERT_EQ(VP::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(stream.saved, char32_t(')'));
	ASSERT_EQ(VP::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.type, VP::TK_PAREN_CLOSE);
	// Punctuation leaves the value as it was.
	EXPECT_EQ(token.value, Variant(int64_t(12)));
}

// Values

TEST(VariantParserValues, KeywordsAndPlainValues) {
	ObjectEnvironment environment;

	EXPECT_EQ(parse_text("true").value, Variant(true));
	EXPECT_EQ(parse_text("false").value, Variant(false));
	EXPECT_EQ(parse_text("null").value.get_type(), Variant::NIL);
	EXPECT_EQ(parse_text("nil").value.get_type(), Variant::NIL);
	EXPECT_EQ(double(parse_text("inf").value), std::numeric_limits<double>::infinity());
	EXPECT_EQ(double(parse_text("-inf").value), -std::numeric_limits<double>::infinity());
	EXPECT_EQ(double(parse_text("inf_neg").value), -std::numeric_limits<double>::infinity());
	const double nan = double(parse_text("nan").value);
	uint64_t bits;
	memcpy(&bits, &nan, sizeof(bits));
	EXPECT_EQ(bits, 0x7FF8000000000000ull);
	EXPECT_EQ(parse_text("&\"n\"").value, Variant(StringName("n")));
	EXPECT_EQ(parse_text("#00ff00 ").value, Variant(Color(0, 1, 0, 1)));
	// As the very last thing in the input the literal is the end of input.
	EXPECT_EQ(parse_text("#00ff00").error, ERR_FILE_EOF);

	const Parsed empty = parse_text("  ; only a comment\n");
	EXPECT_EQ(empty.error, ERR_FILE_EOF);
	EXPECT_EQ(empty.line, 1);
}

TEST(VariantParserValues, Constructors) {
	ObjectEnvironment environment;

	struct Case {
		const char *text;
		Variant value;
	};
	Transform2D matrix32;
	matrix32.columns[2] = Vector2(5, 6);
	const Case cases[] = {
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1,2,3)", Vector3(1, 2, 3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 0, 0, 1, 5, 6)", matrix32 },
		{ "Matrix32(1, 0, 0, 1, 5, 6)", matrix32 },
		{ "Plane(0, 1, 0, 2)", Plane(0, 1, 0, 2) },
		{ "Quaternion(0, 0, 0, 1)", Quaternion() },
		{ "Quat(0, 0, 0, 1)", Quaternion() },
		{ "AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) },
		{ "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)", Transform3D(Basis(), Vector3(7, 8, 9)) },
		{ "Transform(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)", Transform3D(Basis(), Vector3(7, 8, 9)) },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)) },
		{ "Color(1, 0.5, 0, 1)", Color(1, 0.5f, 0, 1) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", RID() },
		{ "RID(42)", RID::from_uint64(42) },
		{ "RID(-1)", RID::from_uint64(~uint64_t(0)) },
	};
	for (const Case &c : cases) {
		const Parsed p = parse_text(c.text);
		ASSERT_EQ(p.error, OK) << c.text << ": " << p.message.utf8().get_data();
		EXPECT_EQ(p.value.get_type(), c.value.get_type()) << c.text;
		EXPECT_EQ(p.value, c.value) << c.text;
	}

	const Vector2 special = parse_text("Vector2(inf, nan)").value;
	EXPECT_EQ(special.x, std::numeric_limits<float>::infinity());
	EXPECT_TRUE(std::isnan(special.y));
	EXPECT_EQ(parse_text("Callable()").value.get_type(), Variant::CALLABLE);
	EXPECT_EQ(parse_text("Signal()").value.get_type(), Variant::SIGNAL);
}

TEST(VariantParserValues, PackedArrays) {
	ObjectEnvironment environment;

	EXPECT_EQ(parse_text("PackedByteArray()").value, Variant(PackedByteArray()));
	EXPECT_EQ(parse_text("PackedByteArray(\"AQID\")").value, Variant(PackedByteArray({ 1, 2, 3 })));
	EXPECT_EQ(parse_text("PackedByteArray(1, 2, 3)").value, Variant(PackedByteArray({ 1, 2, 3 })));
	EXPECT_EQ(parse_text("PoolByteArray(256, 255)").value, Variant(PackedByteArray({ 0, 255 })));
	EXPECT_EQ(parse_text("ByteArray(\"\")").value, Variant(PackedByteArray()));
	EXPECT_EQ(parse_text("PackedInt32Array(1, -2, 3.9)").value, Variant(PackedInt32Array({ 1, -2, 3 })));
	EXPECT_EQ(parse_text("IntArray()").value, Variant(PackedInt32Array()));
	EXPECT_EQ(parse_text("PackedInt64Array(9223372036854775807, -1)").value, Variant(PackedInt64Array({ std::numeric_limits<int64_t>::max(), -1 })));
	EXPECT_EQ(parse_text("PackedFloat32Array(0.5, inf)").value, Variant(PackedFloat32Array({ 0.5f, std::numeric_limits<float>::infinity() })));
	EXPECT_EQ(parse_text("FloatArray(1)").value, Variant(PackedFloat32Array({ 1.0f })));
	EXPECT_EQ(parse_text("PackedFloat64Array(0.1)").value, Variant(PackedFloat64Array({ 0.1 })));
	EXPECT_EQ(parse_text("PackedStringArray(\"a\", \"b\",)").value, Variant(PackedStringArray({ "a", "b" })));
	EXPECT_EQ(parse_text("StringArray()").value, Variant(PackedStringArray()));
	EXPECT_EQ(parse_text("PackedVector2Array(1, 2, 3)").value, Variant(PackedVector2Array({ Vector2(1, 2) })));
	EXPECT_EQ(parse_text("Vector3Array(1, 2, 3, 4, 5, 6)").value, Variant(PackedVector3Array({ Vector3(1, 2, 3), Vector3(4, 5, 6) })));
	EXPECT_EQ(parse_text("PoolVector4Array(1, 2, 3, 4)").value, Variant(PackedVector4Array({ Vector4(1, 2, 3, 4) })));
	EXPECT_EQ(parse_text("ColorArray(1, 0, 0, 1, 0)").value, Variant(PackedColorArray({ Color(1, 0, 0, 1) })));
}

TEST(VariantParserValues, Containers) {
	ObjectEnvironment environment;

	EXPECT_EQ(parse_text("[]").value, Variant(Array()));
	EXPECT_EQ(parse_text("[1, \"a\", [2],]").value, Variant(Array({ int64_t(1), "a", Array({ int64_t(2) }) })));

	const Parsed d = parse_text("{ 1: \"x\", \"k\": [1, 2,], }");
	ASSERT_EQ(d.error, OK) << d.message.utf8().get_data();
	const Dictionary dict = d.value;
	EXPECT_EQ(dict.size(), 2);
	EXPECT_EQ(dict.get(int64_t(1), Variant()), Variant("x"));
	EXPECT_EQ(dict.get("k", Variant()), Variant(Array({ int64_t(1), int64_t(2) })));

	// A key given twice keeps the last value.
	const Dictionary twice = parse_text("{\"a\": 1, \"a\": 2}").value;
	EXPECT_EQ(twice.size(), 1);
	EXPECT_EQ(twice.get("a", Variant()), Variant(int64_t(2)));
}

TEST(VariantParserValues, Errors) {
	ObjectEnvironment environment;

	struct Case {
		const char *text;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector3(1)", ERR_PARSE_ERROR, "Expected 3 arguments for constructor" },
		{ "Color(1, 0, 0)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor" },
		{ "AABB()", ERR_PARSE_ERROR, "Expected 6 arguments for constructor" },
		{ "Basis(1)", ERR_PARSE_ERROR, "Expected 9 arguments for constructor" },
		{ "Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor" },
		{ "Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor" },
		{ "Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(\"1\", 2)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "Vector2 1, 2)", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "PackedByteArray(\"A!\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQID\" 1)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedByteArray(1, x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedByteArray(1; 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "PackedByteArray([])", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ "PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string" },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "PackedStringArray", ERR_PARSE_ERROR, "Expected '('" },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ "NodePath(\"a\"", ERR_PARSE_ERROR, "Expected ')'" },
		{ "RID(\"a\")", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ "RID(1 2)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Callable(1)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Signal", ERR_PARSE_ERROR, "Expected '('" },
		{ "Nothing", ERR_PARSE_ERROR, "Unexpected identifier 'Nothing'" },
		{ ")", ERR_PARSE_ERROR, "Expected value, got '')''" },
		{ "[,1]", ERR_PARSE_ERROR, "Expected value, got '',''" },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ "[1, 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "{1 2}", ERR_PARSE_ERROR, "Expected ':'" },
		{ "{1: 2 3}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "{1: 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ "[\"open", ERR_PARSE_ERROR, "Unterminated string" },
		{ "Vector2(1, \"open", ERR_PARSE_ERROR, "Unterminated string" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.error, c.error) << c.text;
		EXPECT_EQ(p.message, c.message) << c.text;
		EXPECT_EQ(p.value.get_type(), Variant::NIL) << c.text << ": the value is written only on success";
	}
}

TEST(VariantParserValues, NestingIsLimited) {
	ObjectEnvironment environment;

	// The innermost of 1025 nested arrays lies 1024 levels below the top.
	const auto nested = [](int p_levels, const char *p_open, const char *p_close) {
		String text;
		for (int i = 0; i < p_levels; i++) {
			text += p_open;
		}
		for (int i = 0; i < p_levels; i++) {
			text += p_close;
		}
		return text;
	};
	const Parsed deepest = parse_text(nested(Variant::MAX_RECURSION_DEPTH + 1, "[", "]"));
	EXPECT_EQ(deepest.error, OK);

	const Parsed too_deep = parse_text(nested(Variant::MAX_RECURSION_DEPTH + 2, "[", "]"));
	EXPECT_EQ(too_deep.error, ERR_PARSE_ERROR);
	EXPECT_EQ(too_deep.message, "Variant is too deep. Bailing.");

	// Far deeper text, unterminated and through dictionaries, fails the same way.
	String mixed;
	for (int i = 0; i < 100000; i++) {
		mixed += (i % 2) ? "{1:" : "[";
	}
	const Parsed far = parse_text(mixed);
	EXPECT_EQ(far.error, ERR_PARSE_ERROR);
	EXPECT_EQ(far.message, "Variant is too deep. Bailing.");
}

TEST(VariantParserValues, TypedContainers) {
	ObjectEnvironment environment;
	RefCounted::initialize_class(); // Registers the class and its parent.

	const Array ints = parse_text("Array[int]([1, 2.5])").value;
	EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(Variant(ints), Variant(Array({ int64_t(1), int64_t(2) })));
	EXPECT_EQ(ints[1].get_type(), Variant::INT);

	const Array unknown = parse_text("Array[NoSuchClass]([1])").value;
	EXPECT_FALSE(unknown.is_typed());
	EXPECT_EQ(unknown.size(), 1);

	const Array resources = parse_text("Array[Resource]([])").value;
	EXPECT_EQ(resources.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(resources.get_typed_class_name(), StringName("Resource"));
	const Array objects = parse_text("Array[RefCounted]([null])").value;
	EXPECT_EQ(objects.get_typed_class_name(), StringName("RefCounted"));

	const Dictionary typed = parse_text("Dictionary[String, int]({\"a\": 1.5})").value;
	EXPECT_EQ(typed.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed.get("a", Variant()), Variant(int64_t(1)));
	const Dictionary key_only = parse_text("Dictionary[Resource, Variant]({})").value;
	EXPECT_EQ(key_only.get_typed_key_class_name(), StringName("Resource"));
	EXPECT_FALSE(key_only.is_typed_value());
	EXPECT_FALSE(Dictionary(parse_text("Dictionary[Variant, Variant]({})").value).is_typed());

	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Array([1])", "Expected '['" },
		{ "Array[1]([1])", "Expected type identifier" },
		{ "Array[int)", "Expected ']'" },
		{ "Array[int][1]", "Expected '('" },
		{ "Array[int]((", "Expected '['" },
		{ "Array[int]([1]", "Expected ')'" },
		{ "Array[SubResource]([])", "Expected '('" },
		{ "Dictionary{}", "Expected '['" },
		{ "Dictionary[1, int]({})", "Expected type identifier for key" },
		{ "Dictionary[int int]({})", "Expected ',' after key type" },
		{ "Dictionary[int, 1]({})", "Expected type identifier for value" },
		{ "Dictionary[int, int)({})", "Expected ']'" },
		{ "Dictionary[int, int]{}", "Expected '('" },
		{ "Dictionary[int, int]([])", "Expected '{'" },
		{ "Dictionary[int, int]({}", "Expected ')'" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.error, ERR_PARSE_ERROR) << c.text;
		EXPECT_EQ(p.message, c.message) << c.text;
	}
}

TEST(VariantParserValues, ObjectsAndResources) {
	ObjectEnvironment environment;

	struct Case {
		const char *text;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource(\"res://a.tres\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a.tres with uid: " },
		{ "ExtResource(\"uid://abc\", \"res://a.tres\")", ERR_PARSE_ERROR, "Can't load resource at path: res://a.tres with uid: uid://abc" },
		{ "SubResource(\"uid://a\", \"uid://b\")", ERR_PARSE_ERROR, "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a\", \"res://b\")", ERR_PARSE_ERROR, "Two non-uid paths in one Resource reference" },
		{ "Resource(1)", ERR_PARSE_ERROR, "Expected string as argument for Resource()" },
		{ "Resource(\"res://a\", 1)", ERR_PARSE_ERROR, "Expected string in Resource reference" },
		{ "Resource \"res://a\"", ERR_PARSE_ERROR, "Expected '('" },
		{ "Object(1)", ERR_PARSE_ERROR, "Expected identifier with type of object" },
		{ "Object(NoSuchClass, \"a\": 1)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture; // The registry reports the unknown class.
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.error, c.error) << c.text;
		EXPECT_EQ(p.message, c.message) << c.text;
	}

	// Text from outside (str_to_var) may neither create objects nor load.
	for (const char *text : { "Object(Object, \"a\": 1)", "Resource(\"res://a.tres\")", "[ExtResource(\"1\")]", "Array[ExtResource(\"1\")]([])" }) {
		const Parsed p = parse_text(text, false);
		EXPECT_EQ(p.error, ERR_UNAUTHORIZED) << text;
	}
	EXPECT_EQ(parse_text("Object(Object, \"a\": 1)", false).message, "Objects can't be created here: objects are not allowed.");
	EXPECT_EQ(parse_text("Resource(\"res://a.tres\")", false).message, "Resources can't be loaded here: objects are not allowed.");
	// Naming the class alone loads nothing and stays allowed.
	EXPECT_EQ(parse_text("Array[Resource]([])", false).error, OK);
}

// Tags and assignment lines

struct TagRead {
	Error error = OK;
	VP::Tag tag;
	String message;
	int line = 0;
};

TagRead read_tag(const String &p_text, bool p_simple) {
	VP::StreamString stream(p_text);
	TagRead out;
	out.error = VP::parse_tag(&stream, out.line, out.message, out.tag, nullptr, p_simple);
	return out;
}

TEST(VariantParserTags, SimpleTags) {
	ObjectEnvironment environment;

	EXPECT_EQ(read_tag("[ my section ]", true).tag.name, "my section");
	EXPECT_EQ(read_tag("[a\\]b]", true).tag.name, "a\\]b");
	EXPECT_EQ(read_tag(String::from_utf8("[caf\xc3\xa9]"), true).tag.name, String::from_utf8("caf\xc3\xa9"));
	EXPECT_EQ(read_tag("", true).error, ERR_FILE_EOF);

	const TagRead open = read_tag("[never closed", true);
	EXPECT_EQ(open.error, ERR_PARSE_ERROR);
	EXPECT_EQ(open.message, "Unexpected EOF while parsing simple tag");
}

TEST(VariantParserTags, TokenTags) {
	ObjectEnvironment environment;

	TagRead node = read_tag("[node name=\"Root\" parent=\".\"]", false);
	ASSERT_EQ(node.error, OK);
	EXPECT_EQ(node.tag.name, "node");
	EXPECT_EQ(node.tag.fields.size(), 2u);
	EXPECT_EQ(node.tag.fields["name"], Variant("Root"));
	EXPECT_EQ(node.tag.fields["parent"], Variant("."));

	TagRead dotted = read_tag("[a.b:c x=1]", false);
	ASSERT_EQ(dotted.error, OK);
	EXPECT_EQ(dotted.tag.name, "a.b:c");
	EXPECT_EQ(dotted.tag.fields["x"], Variant(int64_t(1)));

	// A repeated field keeps its first place and takes the last value.
	const TagRead repeated = read_tag("[t a=1 b=2 a=3]", false);
	ASSERT_EQ(repeated.error, OK);
	ASSERT_EQ(repeated.tag.fields.size(), 2u);
	EXPECT_EQ(repeated.tag.fields.begin()->key, "a");
	EXPECT_EQ(repeated.tag.fields.begin()->value, Variant(int64_t(3)));

	struct Case {
		const char *text;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "node]", ERR_PARSE_ERROR, "Expected '['" },
		{ "[1]", ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[a x]", ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[a 1=2]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[a x=]", ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[a x=1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'a'" },
	};
	for (const Case &c : cases) {
		const TagRead t = read_tag(c.text, false);
		EXPECT_EQ(t.error, c.error) << c.text;
		EXPECT_EQ(t.message, c.message) << c.text;
	}
}

TEST(VariantParserTags, AssignmentLines) {
	ObjectEnvironment environment;

	VP::StreamString stream("; header\n[section]\nkey = 5\n\"quoted key\"=true\na b=1\n[ next ]\nlast=\"x\"");
	int line = 0;
	String error;
	VP::Tag tag;
	String assign;
	Variant value;

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(tag.name, "section");
	EXPECT_TRUE(assign.is_empty());

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(assign, "key");
	EXPECT_EQ(value, Variant(int64_t(5)));
	EXPECT_EQ(tag.name, "section"); // The tag names the current section.

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(assign, "quoted key");
	EXPECT_EQ(value, Variant(true));

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(assign, "ab");

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(tag.name, "next");
	EXPECT_TRUE(assign.is_empty());

	ASSERT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), OK);
	EXPECT_EQ(assign, "last");
	EXPECT_EQ(value, Variant("x"));
	EXPECT_EQ(line, 6);

	EXPECT_EQ(VP::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true), ERR_FILE_EOF);

	VP::StreamString bad_key("\"open");
	EXPECT_EQ(VP::parse_tag_assign_eof(&bad_key, line, error, tag, assign, value), ERR_PARSE_ERROR);
	EXPECT_EQ(error, "Unterminated string");

	VP::StreamString bad_value("k=\"open");
	EXPECT_EQ(VP::parse_tag_assign_eof(&bad_value, line, error, tag, assign, value), ERR_PARSE_ERROR);
	EXPECT_EQ(error, "Expected value, got 'ERROR'");

	VP::StreamString comment_to_end("; only a comment");
	EXPECT_EQ(VP::parse_tag_assign_eof(&comment_to_end, line, error, tag, assign, value), ERR_FILE_EOF);
}

// Writer

TEST(VariantWriterText, Floats) {
	ObjectEnvironment environment;

	struct Case {
		double value;
		const char *compat;
		const char *plain;
	};
	const Case cases[] = {
		{ 1.0, "1.0", "1.0" },
		{ 0.5, "0.5", "0.5" },
		{ -0.0, "0.0", "0.0" },
		{ 0.1, "0.1", "0.1" },
		{ double(0.3f), "0.3", "0.3" },
		{ 1e16, "1e+16", "1e+16" },
		{ 1e-5, "1e-05", "1e-05" },
		{ 123.25, "123.25", "123.25" },
		{ 1e14, "100000000000000.0", "100000000000000.0" },
		{ 0.001, "0.001", "0.001" },
		{ std::nan(""), "nan", "nan" },
		{ std::numeric_limits<double>::infinity(), "inf", "inf" },
		{ -std::numeric_limits<double>::infinity(), "inf_neg", "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(write_text(c.value, true), c.compat) << c.value;
		EXPECT_EQ(write_text(c.value, false), c.plain) << c.value;
	}
	// The 32-bit 0.3 reads back as the 64-bit 0.3.
	EXPECT_EQ(parse_text(write_text(double(0.3f))).value, Variant(0.3));
}

TEST(VariantWriterText, Values) {
	ObjectEnvironment environment;

	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "null" },
		{ true, "true" },
		{ int64_t(-12), "-12" },
		{ "line\nwith \"quote\" and \\", "\"line\nwith \\\"quote\\\" and \\\\\"" },
		{ Vector2(1, 2), "Vector2(1, 2)" },
		{ Vector2i(1, -2), "Vector2i(1, -2)" },
		{ Vector3(0.1f, 0, -0.0f), "Vector3(0.1, 0, 0)" },
		{ Rect2(1, 2, 3, 4.5f), "Rect2(1, 2, 3, 4.5)" },
		{ Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ Transform2D(), "Transform2D(1, 0, 0, 1, 0, 0)" },
		{ Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)" },
		{ Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ Plane(0, 1, 0, 2), "Plane(0, 1, 0, 2)" },
		{ Quaternion(), "Quaternion(0, 0, 0, 1)" },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ Transform3D(Basis(), Vector3(7, 8, 9)), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)" },
		{ Projection(), "Projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)" },
		{ Color(1, 0.5f, 0, 1), "Color(1, 0.5, 0, 1)" },
		{ StringName("a\nb\"\a\v"), "&\"a\\nb\\\"\\a\\v\"" },
		{ NodePath("a/b:c"), "NodePath(\"a/b:c\")" },
		{ RID(), "RID()" },
		{ RID::from_uint64(42), "RID(42)" },
		{ Callable(), "Callable()" },
		{ Signal(), "Signal()" },
		{ Array(), "[]" },
		{ Array({ int64_t(1), "a", Array() }), "[1, \"a\", []]" },
		{ Array(Array({ int64_t(1), int64_t(2) }), Variant::INT, StringName(), Variant()), "Array[int]([1, 2])" },
		{ Array(Array(), Variant::PACKED_VECTOR4_ARRAY, StringName(), Variant()), "Array[PackedVector4Array]([])" },
		{ Dictionary(), "{}" },
		{ PackedByteArray(), "PackedByteArray()" },
		{ PackedInt32Array({ 1, -2 }), "PackedInt32Array(1, -2)" },
		{ PackedInt64Array({ std::numeric_limits<int64_t>::min() }), "PackedInt64Array(-9223372036854775808)" },
		{ PackedFloat32Array({ 1.0f, 0.1f }), "PackedFloat32Array(1, 0.1)" },
		{ PackedFloat64Array({ 1.0, 0.1 }), "PackedFloat64Array(1, 0.1)" },
		{ PackedStringArray({ "a\tb", "" }), "PackedStringArray(\"a\\tb\", \"\")" },
		{ PackedStringArray(), "PackedStringArray()" },
		{ PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), "PackedVector3Array(1, 2, 3)" },
		{ PackedColorArray({ Color(1, 0, 0, 1) }), "PackedColorArray(1, 0, 0, 1)" },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), "PackedVector4Array(1, 2, 3, 4)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(write_text(c.value), c.text) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}

	// Both byte-array forms.
	const PackedByteArray bytes = { 1, 2, 3 };
	EXPECT_EQ(write_text(bytes, true), "PackedByteArray(1, 2, 3)");
	EXPECT_EQ(write_text(bytes, false), "PackedByteArray(\"AQID\")");
	EXPECT_EQ(write_text(PackedByteArray(), false), "PackedByteArray()");
}

TEST(VariantWriterText, DictionaryKeysInStringLikeOrder) {
	ObjectEnvironment environment;

	Dictionary d;
	d["b"] = int64_t(2);
	d[StringName("a")] = Vector2(1, 2);
	d[int64_t(1)] = Dictionary();
	EXPECT_EQ(write_text(d), "{\n1: {},\n&\"a\": Vector2(1, 2),\n\"b\": 2\n}");

	Dictionary nested;
	nested["inner"] = d;
	EXPECT_EQ(write_text(nested), "{\n\"inner\": {\n1: {},\n&\"a\": Vector2(1, 2),\n\"b\": 2\n}\n}");
}

TEST(VariantWriterText, TypedDictionaries) {
	ObjectEnvironment environment;

	Dictionary keys_typed;
	keys_typed.set_typed(ContainerElementType(Variant::INT), ContainerElementType());
	keys_typed[int64_t(2)] = "b";
	EXPECT_EQ(write_text(keys_typed), "Dictionary[int, Variant]({\n2: \"b\"\n})");

	Dictionary both;
	both.set_typed(ContainerElementType(Variant::STRING), ContainerElementType(Variant::OBJECT, "Node"));
	EXPECT_EQ(write_text(both), "Dictionary[String, Node]({})");

	// Typing survives the round trip.
	Dictionary values_typed;
	values_typed.set_typed(ContainerElementType(), ContainerElementType(Variant::FLOAT));
	values_typed["x"] = 1.5;
	const Dictionary back = parse_text(write_text(values_typed)).value;
	EXPECT_FALSE(back.is_typed_key());
	EXPECT_EQ(back.get_typed_value_builtin(), uint32_t(Variant::FLOAT));
	EXPECT_EQ(back.get("x", Variant()), Variant(1.5));
}

TEST(VariantWriterText, SelfContainingArrayIsCutOff) {
	ObjectEnvironment environment;

	Array a;
	a.push_back(a);
	String text;
	{
		ErrorCapture capture;
		text = write_text(a);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "write", "Max recursion reached", "");
	}
	String expected;
	for (int i = 0; i < 101; i++) {
		expected += "[";
	}
	expected += "[]";
	for (int i = 0; i < 101; i++) {
		expected += "]";
	}
	EXPECT_EQ(text, expected);
	a.clear(); // Break the cycle.
}

TEST(VariantWriterText, FreedObjectIsNull) {
	ObjectEnvironment environment;

	Object *object = memnew(Object);
	const Variant value = object;
	memdelete(object);
	EXPECT_EQ(write_text(value), "null");
	EXPECT_EQ(write_text(Variant(static_cast<Object *>(nullptr))), "null");
}

// Every value the writer writes reads back to an equal value.
TEST(VariantWriterText, RoundTripOfEveryType) {
	ObjectEnvironment environment;

	std::vector<Variant> values = variant_samples();
	for (const Variant &value : { Variant(1e300), Variant(-std::numeric_limits<double>::infinity()), Variant(std::numeric_limits<double>::infinity()), Variant(RID()), Variant(Callable()), Variant(Signal()) }) {
		values.push_back(value);
	}
	bool seen[Variant::VARIANT_MAX] = {};
	for (const Variant &value : values) {
		seen[value.get_type()] = true;
		for (const bool compat : { true, false }) {
			const String text = write_text(value, compat);
			const Parsed back = parse_text(text);
			ASSERT_EQ(back.error, OK) << text.utf8().get_data() << ": " << back.message.utf8().get_data();
			EXPECT_EQ(back.value.get_type(), value.get_type()) << text.utf8().get_data();
			EXPECT_TRUE(back.value.hash_compare(value)) << text.utf8().get_data() << " read back as " << back.value.stringify().utf8().get_data();
		}
	}
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_TRUE(seen[t] || t == Variant::OBJECT) << Variant::get_type_name(Variant::Type(t)).utf8().get_data();
	}

	// The escapes of bell and vertical tab read back as the letters.
	EXPECT_EQ(parse_text(write_text(StringName("\a\v"))).value, Variant(StringName("av")));
	EXPECT_EQ(parse_text(write_text(PackedStringArray({ "\a" }))).value, Variant(PackedStringArray({ "a" })));
	// A NaN reads back as a NaN.
	EXPECT_TRUE(std::isnan(double(parse_text(write_text(std::nan(""))).value)));
}

} // namespace

namespace variant_parser_test {

// A plain object and a reference-counted one, each with stored properties.
class Lamp : public Object {
	QNCLASS(Lamp, Object);

public:
	int64_t brightness = 0;
	String note;
	void set_brightness(int64_t p_value) { brightness = p_value; }
	int64_t get_brightness() const { return brightness; }
	void set_note(const String &p_note) { note = p_note; }
	String get_note() const { return note; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_brightness", &Lamp::set_brightness);
		ClassDB::bind_method("get_brightness", &Lamp::get_brightness);
		ClassDB::bind_method("set_note", &Lamp::set_note);
		ClassDB::bind_method("get_note", &Lamp::get_note);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "brightness"), "set_brightness", "get_brightness");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "note"), "set_note", "get_note");
	}
};

class Bulb : public RefCounted {
	QNCLASS(Bulb, RefCounted);

public:
	Variant watts;
	void set_watts(const Variant &p_watts) { watts = p_watts; }
	Variant get_watts() const { return watts; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_watts", &Bulb::set_watts);
		ClassDB::bind_method("get_watts", &Bulb::get_watts);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "watts"), "set_watts", "get_watts");
	}
};

class Fixture : public Object {
	QNCLASS(Fixture, Object);
};

struct LampClasses {
	LampClasses() {
		ClassDB::register_class<Lamp>();
		ClassDB::register_class<Bulb>();
		ClassDB::register_abstract_class<Fixture>();
	}
};

TEST(VariantParserObjects, ObjectForm) {
	ObjectEnvironment environment;
	LampClasses classes;

	// Properties are set in order; unknown ones are ignored.
	const Parsed lamp = parse_text("Object(Lamp, \"brightness\": 7, \"note\": \"hi\", \"unknown\": 1)");
	ASSERT_EQ(lamp.error, OK) << lamp.message.utf8().get_data();
	Lamp *made = Object::cast_to<Lamp>(lamp.value.get_validated_object());
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->brightness, 7);
	EXPECT_EQ(made->note, "hi");
	memdelete(made);

	// A reference-counted object, a trailing comma, a nested object.
	const Parsed bulb = parse_text("Object(Bulb,\"watts\":Object(Bulb,\"watts\":[1, 2],),)");
	ASSERT_EQ(bulb.error, OK) << bulb.message.utf8().get_data();
	const Ref<Bulb> outer = bulb.value;
	ASSERT_TRUE(outer.is_valid());
	const Ref<Bulb> inner = outer->watts;
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->watts, Variant(Array({ 1, 2 })));

	// Failures after the object was made free it (the environment checks).
	struct Case {
		const char *text;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "Object(Lamp)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(Bulb)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(Lamp, 1: 2)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(Lamp, \"note\" 2)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(Lamp, \"note\": 1 \"brightness\": 2)", ERR_PARSE_ERROR, "Expected ',' or ')' after property value" },
		{ "Object(Lamp, \"note\": )", ERR_PARSE_ERROR, "Expected value, got '')''" },
		{ "Object(Bulb, \"watts\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(Lamp, \"brightness\": 1,", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object Lamp", ERR_PARSE_ERROR, "Expected '('" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse_text(c.text);
		EXPECT_EQ(p.error, c.error) << c.text;
		EXPECT_EQ(p.message, c.message) << c.text;
	}

	// Plain objects read for a value that fails further on go with it; those
	// of the tag fields read before a failing one stay with the tag.
	EXPECT_EQ(parse_text("[Object(Lamp, \"brightness\": 1), Object(Lamp, \"note\": 2 3)]").error, ERR_PARSE_ERROR);
	VP::StreamString tag_stream("[node a=Object(Lamp, \"brightness\": 4) b=[Object(Lamp, \"brightness\": 5), )]");
	VP::Tag tag;
	String tag_error;
	int tag_line = 0;
	EXPECT_EQ(VP::parse_tag(&tag_stream, tag_line, tag_error, tag), ERR_PARSE_ERROR);
	Lamp *field = Object::cast_to<Lamp>(tag.fields["a"].get_validated_object());
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->brightness, 4);
	memdelete(field);

	// A class the registry knows but can't create.
	ErrorCapture capture;
	const Parsed fixture = parse_text("Object(Fixture, \"a\": 1)");
	EXPECT_EQ(fixture.error, ERR_PARSE_ERROR);
	EXPECT_EQ(fixture.message, "Can't instantiate Object() of type 'Fixture'");
	EXPECT_FALSE(capture.empty());
}

TEST(VariantParserObjects, WrittenObjectsReadBack) {
	ObjectEnvironment environment;
	LampClasses classes;

	Lamp *lamp = memnew(Lamp);
	lamp->brightness = 3;
	lamp->note = "a \"b\"";
	const String text = write_text(Variant(lamp));
	EXPECT_EQ(text, "Object(Lamp,\"brightness\":3,\"note\":\"a \\\"b\\\"\",\"script\":null)\n");
	const Parsed back = parse_text(text);
	ASSERT_EQ(back.error, OK) << back.message.utf8().get_data();
	Lamp *copy = Object::cast_to<Lamp>(back.value.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, lamp);
	EXPECT_EQ(copy->brightness, 3);
	EXPECT_EQ(copy->note, lamp->note);
	memdelete(copy);
	memdelete(lamp);

	// Nested in containers, past the writer's own line feed.
	Ref<Bulb> bulb;
	bulb.instantiate();
	bulb->watts = Dictionary({ { "w", 60 } });
	const Array holder({ bulb, 2 });
	const String nested = write_text(holder);
	EXPECT_EQ(nested, "[Object(Bulb,\"watts\":{\n\"w\": 60\n},\"script\":null)\n, 2]");
	const Parsed nested_back = parse_text(nested);
	ASSERT_EQ(nested_back.error, OK) << nested_back.message.utf8().get_data();
	const Ref<Bulb> bulb_back = Array(nested_back.value)[0];
	ASSERT_TRUE(bulb_back.is_valid());
	EXPECT_EQ(bulb_back->watts, bulb->watts);
	bulb->watts = Variant();
}

String encode_as_sub_resource(void *p_ud, const Ref<Resource> &p_resource) {
	return *static_cast<String *>(p_ud);
}

TEST(VariantParserObjects, ResourcesInTheWriter) {
	ObjectEnvironment environment;

	Ref<Resource> res;
	res.instantiate();
	// No path: the resource is written with its properties.
	const String embedded = write_text(res);
	EXPECT_TRUE(embedded.begins_with("Object(Resource,")) << embedded.utf8().get_data();
	EXPECT_TRUE(embedded.ends_with(")\n")) << embedded.utf8().get_data();
	// A sub-resource path is no file path either.
	res->set_path("res://scene.tscn::1");
	EXPECT_TRUE(write_text(res).begins_with("Object(Resource,"));

	// A file path: a reference to it; the caller's reference text first.
	res->set_path("res://a \"b\".tres");
	EXPECT_EQ(write_text(res), "Resource(\"res://a \\\"b\\\".tres\")");
	String reference = "SubResource(\"x\")";
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(Array({ res }), text, &encode_as_sub_resource, &reference), OK);
	EXPECT_EQ(text, "[SubResource(\"x\")]");
	// An empty reference text falls back to the path.
	reference = String();
	ASSERT_EQ(VariantWriter::write_to_string(res, text, &encode_as_sub_resource, &reference), OK);
	EXPECT_EQ(text, "Resource(\"res://a \\\"b\\\".tres\")");
}

// The caller's reading of resource references: it reads the arguments and
// the closing parenthesis itself and answers with the resource.
struct ReferenceReader {
	Error answer = OK;
	int calls = 0;
};

Error read_reference(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	ReferenceReader *self = static_cast<ReferenceReader *>(p_self);
	self->calls++;
	VP::Token token;
	VP::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VP::TK_STRING) {
		r_err_str = "Expected the resource's id";
		return ERR_PARSE_ERROR;
	}
	const String id = token.value;
	VP::get_token(p_stream, token, r_line, r_err_str);
	if (token.type != VP::TK_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	if (self->answer != OK) {
		r_err_str = "missing " + id;
		return self->answer;
	}
	r_res.instantiate();
	r_res->set_path("res://" + id + ".tres");
	return OK;
}

TEST(VariantParserObjects, ResourceParserCallbacks) {
	// Loading by path looks the file up first: the file layer must exist
	// even when this test runs alone.
	FileEnvironment environment;

	ReferenceReader reader;
	VP::ResourceParser parser;
	parser.userdata = &reader;
	parser.ext_resource_func = &read_reference;
	parser.sub_resource_func = &read_reference;
	const auto read = [&](const char *p_text) {
		VP::StreamString stream(p_text);
		Parsed out;
		out.error = VP::parse(&stream, out.value, out.message, out.line, &parser);
		return out;
	};

	const Parsed ext = read("[ExtResource(\"1\"), SubResource(\"2\")]");
	ASSERT_EQ(ext.error, OK) << ext.message.utf8().get_data();
	EXPECT_EQ(reader.calls, 2);
	const Array values = ext.value;
	ASSERT_EQ(values.size(), 2);
	EXPECT_EQ(Ref<Resource>(values[0])->get_path(), "res://1.tres");
	EXPECT_EQ(Ref<Resource>(values[1])->get_path(), "res://2.tres");

	// A missing external resource still gives its (null) value; a missing
	// sub-resource fails.
	reader.answer = ERR_FILE_NOT_FOUND;
	const Parsed missing = read("ExtResource(\"3\")");
	EXPECT_EQ(missing.error, OK);
	EXPECT_EQ(missing.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(missing.value.get_validated_object(), nullptr);
	const Parsed missing_sub = read("SubResource(\"3\")");
	EXPECT_EQ(missing_sub.error, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(missing_sub.message, "missing 3");
	reader.answer = ERR_PARSE_ERROR;
	EXPECT_EQ(read("ExtResource(\"3\")").error, ERR_PARSE_ERROR);

	// Without its callback "Resource" is read as a path, which no loader
	// takes here; and nothing reaches a callback when objects are not allowed.
	reader.calls = 0;
	{
		ErrorCapture capture;
		EXPECT_EQ(read("Resource(\"res://a.tres\")").message, "Can't load resource at path: res://a.tres with uid: ");
		expect_report(capture, 0, "_load", "Method/function failed. Returning: Ref<Resource>()", "No loader found for resource: res://a.tres (expected type: unknown)");
	}
	VP::StreamString stream("ExtResource(\"1\")");
	Parsed refused;
	refused.error = VP::parse(&stream, refused.value, refused.message, refused.line, &parser, false);
	EXPECT_EQ(refused.error, ERR_UNAUTHORIZED);
	EXPECT_EQ(reader.calls, 0);
}

} // namespace variant_parser_test
