#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_encodings {

std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

// Report texts: C for the critical wording, N for the plain one.
std::string C(const std::string &p_message) {
	return critical_unicode_report(p_message);
}
std::string N(const std::string &p_message) {
	return unicode_report(p_message);
}

/* Decoding UTF-8 */

struct Utf8Case {
	std::string bytes;
	int count; // -1: up to the first 0 byte
	std::u32string expected;
	Error result;
	std::vector<std::string> reports;
};

const char32_t R = 0xfffd;

TEST(StringUtf8, DecodingRepairsAndReports) {
	const std::vector<Utf8Case> cases = {
		{ "abc", -1, U"abc", OK, {} },
		{ "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", -1, U"\u00e9\u20ac\U0001F600", OK, {} },
		// Byte-order mark: skipped with count -1 or above 2, not looked for with 2.
		{ "\xef\xbb\xbf"
		  "a",
				-1, U"a", OK, {} },
		{ "\xef\xbb\xbf", 3, U"", OK, {} },
		{ "\xef\xbb\xbf", 2, { R, R }, ERR_INVALID_DATA, { C("Missing ef bb UTF-8 continuation byte"), C("Invalid UTF-8 leading byte (bb)") } },
		// Two-byte sequences.
		{ "\xc0\x80", -1, { R, R }, ERR_INVALID_DATA, { N("Overlong encoding (c0 80)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xc1\xbf", -1, { R, R }, ERR_INVALID_DATA, { N("Overlong encoding (c1 bf)"), C("Invalid UTF-8 leading byte (bf)") } },
		{ "\xc3", -1, { R }, ERR_INVALID_DATA, { C("Missing c3 UTF-8 continuation byte") } },
		{ "\xc3\xa9", 1, { R }, ERR_INVALID_DATA, { C("Missing c3 UTF-8 continuation byte") } },
		{ "\xc3"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after c3") } },
		// Three-byte sequences.
		{ "\xed\xa0\x80", -1, { R, R, R }, ERR_INVALID_DATA, { N("Byte a0 is not a correct continuation byte after ed"), C("Invalid UTF-8 leading byte (a0)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xe0\x80\x80", -1, { R, R, R }, ERR_INVALID_DATA, { N("Byte 80 is not a correct continuation byte after e0"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xe0\xa0\x80", -1, U"\u0800", OK, {} },
		{ "\xed\x9f\xbf", -1, U"\ud7ff", OK, {} },
		{ "\xe2", -1, { R }, ERR_INVALID_DATA, { C("Missing e2 UTF-8 continuation byte") } },
		{ "\xe2\x82", 2, { R, R }, ERR_INVALID_DATA, { C("Missing e2 82 UTF-8 continuation byte"), C("Invalid UTF-8 leading byte (82)") } },
		{ "\xe2\x82\xac", 2, { R, R }, ERR_INVALID_DATA, { C("Missing e2 82 UTF-8 continuation byte"), C("Invalid UTF-8 leading byte (82)") } },
		{ "\xe2"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after e2") } },
		{ "\xe2\x82"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after e2 82") } },
		// Four-byte sequences.
		{ "\xf4\x8f\xbf\xbf", -1, U"\U0010FFFF", OK, {} },
		{ "\xf4\x90\x80\x80", -1, { R, R, R, R }, ERR_INVALID_DATA, { N("Byte 90 is not a correct continuation byte after f4"), C("Invalid UTF-8 leading byte (90)"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xf0\x80\x80\x80", -1, { R, R, R, R }, ERR_INVALID_DATA, { N("Byte 80 is not a correct continuation byte after f0"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xf5\x80\x80\x80", -1, { R, R, R, R }, ERR_INVALID_DATA, { C("Invalid unicode codepoint (1310720)"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)"), C("Invalid UTF-8 leading byte (80)") } },
		{ "\xf0", -1, { R }, ERR_INVALID_DATA, { C("Missing f0 UTF-8 continuation byte") } },
		{ "\xf0\x9f", -1, { R, R }, ERR_INVALID_DATA, { C("Missing f0 9f UTF-8 continuation byte"), C("Invalid UTF-8 leading byte (9f)") } },
		{ "\xf0\x9f\x98", -1, { R, R, R }, ERR_INVALID_DATA, { C("Missing f0 9f 98 UTF-8 continuation byte"), C("Invalid UTF-8 leading byte (9f)"), C("Invalid UTF-8 leading byte (98)") } },
		{ "\xf0"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after f0") } },
		{ "\xf0\x9f"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after f0 9f") } },
		{ "\xf0\x9f\x98"
		  "A",
				-1, { R, U'A' }, ERR_INVALID_DATA, { N("Byte 41 is not a correct continuation byte after f0 9f 98") } },
		// Bytes that never start a sequence.
		{ "\x80"
		  "a",
				-1, { R, U'a' }, ERR_INVALID_DATA, { C("Invalid UTF-8 leading byte (80)") } },
		{ "\xf8\xff", -1, { R, R }, ERR_INVALID_DATA, { C("Invalid UTF-8 leading byte (f8)"), C("Invalid UTF-8 leading byte (ff)") } },
		// A 0 byte inside the count stops the decoding.
		{ std::string("a\0b", 3), 3, U"a", OK, {} },
		// Long ASCII runs, taken several bytes at a time: a 0 byte, a
		// multi-byte sequence, a stray byte or the count inside a later block
		// still ends the run at that very byte.
		{ std::string("abcdefghijklmn\0pq", 18), 18, U"abcdefghijklmn", OK, {} },
		{ std::string("abcdefgh\0", 9), 9, U"abcdefgh", OK, {} },
		{ "abcdefghijk\xc3\xa9lmnopqrstuvwxyz", -1, U"abcdefghijk\u00e9lmnopqrstuvwxyz", OK, {} },
		{ "abcdefghijklmnopq\x80r", -1, { U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o', U'p', U'q', R, U'r' }, ERR_INVALID_DATA, { C("Invalid UTF-8 leading byte (80)") } },
		{ "abcdefghijklmnopqrstuvwxyz", 11, U"abcdefghijk", OK, {} },
		{ "0123456789abcdef0123456789abcdef\n", -1, U"0123456789abcdef0123456789abcdef\n", OK, {} },
		{ "", -1, U"", OK, {} },
		{ "abc", 0, U"", OK, {} },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Utf8Case &c = cases[i];
		SCOPED_TRACE(i);
		PrintCapture capture;
		String s;
		EXPECT_EQ(s.append_utf8(c.bytes.data(), c.count), c.result);
		EXPECT_EQ(code_points(s), c.expected);
		// Sized to what was decoded: the terminator follows the last code point.
		EXPECT_EQ(s.size(), c.expected.empty() ? 0 : int64_t(c.expected.size()) + 1);
		EXPECT_EQ(capture.errors(), c.reports);
	}
}

TEST(StringUtf8, AppendsToExistingText) {
	String s = "x";
	const String shared = s;
	EXPECT_EQ(s.append_utf8("\xc3\xa9y"), OK);
	EXPECT_EQ(code_points(s), std::u32string(U"x\u00e9y"));
	EXPECT_EQ(s.size(), 4);
	EXPECT_EQ(shared, "x");

	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(s), std::u32string(U"x\u00e9y"));
}

/* Decoding UTF-16 */

struct Utf16Case {
	std::u16string units;
	int count;
	bool little_endian;
	std::u32string expected;
	Error result;
	std::vector<std::string> reports;
};

TEST(StringUtf16, DecodingKeepsUnpairedSurrogates) {
	const std::vector<Utf16Case> cases = {
		{ u"\xd83d\xde00", -1, true, U"\U0001F600", OK, {} },
		{ { 0xd83d, 0x41 }, -1, true, { 0xd83d, U'A' }, ERR_PARSE_ERROR, { N("Unpaired lead surrogate (d83d [trail?] 41)") } },
		{ { 0xde00 }, -1, true, { 0xde00 }, ERR_PARSE_ERROR, { N("Unpaired trail surrogate (0 [lead?] de00)") } },
		{ { 0x41, 0xde00 }, -1, true, { U'A', 0xde00 }, ERR_PARSE_ERROR, { N("Unpaired trail surrogate (41 [lead?] de00)") } },
		{ { 0x41, 0xd83d }, -1, true, { U'A', 0xd83d }, ERR_PARSE_ERROR, { N("Unpaired lead surrogate (d83d [eol])") } },
		{ { 0xd83d, 0xd83d, 0xde00 }, -1, true, { 0xd83d, 0x1F600 }, ERR_PARSE_ERROR, { N("Unpaired lead surrogate (d83d [trail?] d83d)") } },
		// A pair cut by the count.
		{ u"\xd83d\xde00", 1, true, { 0xd83d }, ERR_PARSE_ERROR, { N("Unpaired lead surrogate (d83d [eol])") } },
		// Byte order: a mark decides, else the default flag.
		{ { 0xfffe, 0x4100 }, -1, true, U"A", OK, {} },
		{ { 0xfffe, 0x4100 }, -1, false, U"A", OK, {} },
		{ { 0xfeff, 0x41 }, -1, false, U"A", OK, {} },
		{ { 0xfeff, 0x41 }, 2, true, U"A", OK, {} },
		{ { 0x4100, 0x4200 }, -1, false, U"AB", OK, {} },
		{ { 0x3dd8, 0x00de }, -1, false, U"\U0001F600", OK, {} },
		{ { 0x3dd8, 0x4100 }, -1, false, { 0xd83d, U'A' }, ERR_PARSE_ERROR, { N("Unpaired lead surrogate (d83d [trail?] 41)") } },
		// A mark in the middle is text.
		{ { 0x41, 0xfeff }, -1, true, U"A\ufeff", OK, {} },
		// Counts and 0 units.
		{ { 0x61, 0, 0x62 }, 3, true, U"a", OK, {} },
		{ u"abc", 2, true, U"ab", OK, {} },
		{ u"abc", 0, true, U"", OK, {} },
		{ { 0xfeff }, 1, true, U"", OK, {} },
		{ u"", -1, true, U"", OK, {} },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Utf16Case &c = cases[i];
		SCOPED_TRACE(i);
		PrintCapture capture;
		String s;
		EXPECT_EQ(s.append_utf16(c.units.c_str(), c.count, c.little_endian), c.result);
		EXPECT_EQ(code_points(s), c.expected);
		EXPECT_EQ(capture.errors(), c.reports);
	}
}

TEST(StringUtf16, AppendingEmptyTextChangesNothing) {
	String s = "kept";
	const char32_t *before = s.ptr();
	EXPECT_EQ(s.append_utf16(u""), OK);
	EXPECT_EQ(s.append_utf16(u"abc", 0), OK);
	EXPECT_EQ(s.ptr(), before);
	EXPECT_EQ(s, "kept");
	EXPECT_EQ(s.append_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s, "kept");
	EXPECT_EQ(s.append_utf16(u"!"), OK);
	EXPECT_EQ(s, "kept!");
}

/* UTF-32, Latin-1 and ASCII */

TEST(StringUtf32, ReplacesInvalidValuesWithoutStopping) {
	PrintCapture capture;
	const char32_t values[] = { U'a', 0, 0xd800, 0xdfff, 0x110000, 0xffffffff, 0x10ffff, U'z' };
	String s;
	EXPECT_EQ(s.append_utf32(Span<char32_t>(values, 8)), ERR_PARSE_ERROR);
	EXPECT_EQ(code_points(s), std::u32string({ U'a', R, R, R, R, R, 0x10ffff, U'z' }));
	const std::vector<std::string> expected = {
		C("Unexpected NUL character"),
		C("Unpaired surrogate (d800)"),
		C("Unpaired surrogate (dfff)"),
		C("Invalid unicode codepoint (110000)"),
		C("Invalid unicode codepoint (ffffffff)"),
	};
	EXPECT_EQ(capture.errors(), expected);

	String t = "x";
	EXPECT_EQ(t.append_utf32(Span<char32_t>()), OK);
	EXPECT_EQ(t.append_utf32(static_cast<const char32_t *>(nullptr)), OK);
	EXPECT_EQ(t.append_utf32(U"\u00e9"), OK);
	EXPECT_EQ(code_points(t), std::u32string(U"x\u00e9"));
}

TEST(StringLatin1, EveryByteIsACodePoint) {
	PrintCapture capture;
	String s;
	s.append_latin1(Span<char>("a\0\xff", 3));
	EXPECT_EQ(code_points(s), std::u32string({ U'a', R, 0xff }));
	EXPECT_EQ(capture.errors(), std::vector<std::string> { C("Unexpected NUL character") });

	s.append_latin1(static_cast<const char *>(nullptr));
	s.append_latin1("\x80");
	EXPECT_EQ(code_points(s), std::u32string({ U'a', R, 0xff, 0x80 }));
}

TEST(StringAscii, HighBytesAreInvalid) {
	PrintCapture capture;
	String s;
	EXPECT_EQ(s.append_ascii_span(Span<char>("a\0b", 3)), OK);
	EXPECT_EQ(s.append_ascii_span(Span<char>("c\x80\xff", 3)), ERR_INVALID_DATA);
	EXPECT_EQ(code_points(s), std::u32string({ U'a', R, U'b', U'c', R, R }));
	const std::vector<std::string> expected = {
		C("Unexpected NUL character"),
		C("Invalid ASCII codepoint (80)"),
		C("Invalid ASCII codepoint (ff)"),
	};
	EXPECT_EQ(capture.errors(), expected);
	EXPECT_EQ(s.append_ascii_span(Span<char>()), OK);
}

/* Encoders */

// A one-code-point string holding any 32-bit value, written directly.
String raw(char32_t p_value) {
	String s = "?";
	s.set(0, p_value);
	return s;
}

std::vector<uint8_t> bytes_of(const CharString &p_str) {
	const uint8_t *d = reinterpret_cast<const uint8_t *>(p_str.get_data());
	return std::vector<uint8_t>(d, d + p_str.length());
}

TEST(StringUtf8, EncodingWidthsAndReports) {
	struct Case {
		char32_t value;
		std::vector<uint8_t> bytes;
		std::vector<std::string> reports;
	};
	const std::vector<Case> cases = {
		{ 0x7f, { 0x7f }, {} },
		{ 0x80, { 0xc2, 0x80 }, {} },
		{ 0x10ffff, { 0xf4, 0x8f, 0xbf, 0xbf }, {} },
		{ 0xd800, { 0xed, 0xa0, 0x80 }, {} },
		{ 0x110000, { 0xf4, 0x90, 0x80, 0x80 }, {} },
		{ 0x1fffff, { 0xf7, 0xbf, 0xbf, 0xbf }, {} },
		{ 0x200000, { 0xf8, 0x88, 0x80, 0x80, 0x80 }, { N("Invalid unicode codepoint (200000)") } },
		{ 0x4000000, { 0xfc, 0x84, 0x80, 0x80, 0x80, 0x80 }, { N("Invalid unicode codepoint (4000000)") } },
		{ 0x7fffffff, { 0xfd, 0xbf, 0xbf, 0xbf, 0xbf, 0xbf }, { N("Invalid unicode codepoint (7fffffff)") } },
		{ 0x80000000, { 0xef, 0xbf, 0xbd }, { C("Invalid unicode codepoint (80000000), cannot represent as UTF-8"), C("Non scalar value (80000000)") } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		PrintCapture capture;
		Vector<uint8_t> widths;
		const CharString cs = raw(c.value).utf8(&widths);
		EXPECT_EQ(bytes_of(cs), c.bytes);
		EXPECT_EQ(cs.get_data()[cs.length()], 0);
		ASSERT_EQ(widths.size(), 1);
		EXPECT_EQ(widths[0], c.value > 0x7fffffff ? 3 : c.bytes.size());
		EXPECT_EQ(capture.errors(), c.reports);
	}
}

TEST(StringUtf8, LengthMap) {
	Vector<uint8_t> widths;
	const CharString cs = String(U"a\u00e9\u20ac\U0001F600").utf8(&widths);
	EXPECT_EQ(cs.length(), 10);
	ASSERT_EQ(widths.size(), 4);
	EXPECT_EQ(widths[0], 1);
	EXPECT_EQ(widths[1], 2);
	EXPECT_EQ(widths[2], 3);
	EXPECT_EQ(widths[3], 4);

	// An empty string leaves the map as it was.
	EXPECT_EQ(String().utf8(&widths).length(), 0);
	EXPECT_EQ(widths.size(), 4);
}

TEST(StringEncoders, EmptyStringGivesEmptyResults) {
	const String empty;
	const CharString u8 = empty.utf8();
	EXPECT_EQ(u8.length(), 0);
	EXPECT_EQ(u8.size(), 0);
	EXPECT_STREQ(u8.get_data(), "");
	EXPECT_EQ(empty.utf16().size(), 0);
	EXPECT_EQ(empty.utf16().get_data()[0], 0);
	EXPECT_EQ(empty.ascii().size(), 0);
	EXPECT_TRUE(empty.to_ascii_buffer().is_empty());
	EXPECT_TRUE(empty.to_utf8_buffer().is_empty());
	EXPECT_TRUE(empty.to_utf16_buffer().is_empty());
	EXPECT_TRUE(empty.to_wchar_buffer().is_empty());
	EXPECT_TRUE(empty.to_utf32_buffer().is_empty());
	EXPECT_TRUE(empty.has_only_scalar_values());
}

TEST(StringUtf16, Encoding) {
	{
		PrintCapture capture;
		const Char16String cs = raw(0x110000).utf16();
		ASSERT_EQ(cs.length(), 1);
		EXPECT_EQ(cs.get_data()[0], 0xfffd);
		EXPECT_EQ(cs.get_data()[1], 0);
		EXPECT_EQ(capture.errors(), std::vector<std::string> { C("Invalid unicode codepoint (110000), cannot represent as UTF-16") });
	}
	{
		PrintCapture capture;
		const Char16String cs = raw(0xdc00).utf16();
		ASSERT_EQ(cs.length(), 1);
		EXPECT_EQ(cs.get_data()[0], 0xdc00);
		EXPECT_EQ(capture.errors(), std::vector<std::string> { N("Unpaired surrogate (dc00)") });
	}
	const Char16String pair = String(U"a\U0001F600").utf16();
	EXPECT_EQ(std::u16string(pair.get_data(), pair.length()), std::u16string(u"a\U0001F600"));
	EXPECT_EQ(pair.size(), 4);
}

TEST(StringAscii, Encoding) {
	PrintCapture capture;
	const String s = U"a\u00e9\u0100";
	EXPECT_EQ(bytes_of(s.ascii()), std::vector<uint8_t>({ 'a', 0x20, 0x20 }));
	EXPECT_EQ(bytes_of(s.ascii(true)), std::vector<uint8_t>({ 'a', 0xe9, 0x20 }));
	const std::vector<std::string> expected = {
		N("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"),
		N("Invalid unicode codepoint (100), cannot represent as ASCII/Latin-1"),
		N("Invalid unicode codepoint (100), cannot represent as ASCII/Latin-1"),
	};
	EXPECT_EQ(capture.errors(), expected);

	const Vector<uint8_t> buffer = String("ab").to_ascii_buffer();
	ASSERT_EQ(buffer.size(), 2);
	EXPECT_EQ(buffer[0], 'a');
	EXPECT_EQ(buffer[1], 'b');
}

TEST(StringEncoders, ByteBuffers) {
	const String s = U"\u00e9\U0001F600";
	const std::vector<uint8_t> utf8 = { 0xc3, 0xa9, 0xf0, 0x9f, 0x98, 0x80 };
	const std::vector<uint8_t> utf16 = { 0xe9, 0x00, 0x3d, 0xd8, 0x00, 0xde };
	const std::vector<uint8_t> utf32 = { 0xe9, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x01, 0x00 };
	auto as_std = [](const Vector<uint8_t> &p_vec) { return std::vector<uint8_t>(p_vec.ptr(), p_vec.ptr() + p_vec.size()); };
	EXPECT_EQ(as_std(s.to_utf8_buffer()), utf8);
	EXPECT_EQ(as_std(s.to_utf16_buffer()), utf16);
	EXPECT_EQ(as_std(s.to_wchar_buffer()), utf16);
	EXPECT_EQ(as_std(s.to_utf32_buffer()), utf32);
	// The UTF-32 buffer holds the code points as stored, without validation.
	PrintCapture capture;
	EXPECT_EQ(as_std(raw(0xd800).to_utf32_buffer()), std::vector<uint8_t>({ 0x00, 0xd8, 0x00, 0x00 }));
	EXPECT_TRUE(capture.errors().empty());
}

TEST(StringEncoders, ScalarValues) {
	EXPECT_TRUE(String(U"a\ud7ff\ue000\U0010FFFF").has_only_scalar_values());
	EXPECT_FALSE(raw(0xd800).has_only_scalar_values());
	EXPECT_FALSE(raw(0xdfff).has_only_scalar_values());
	EXPECT_FALSE(raw(0x110000).has_only_scalar_values());
}

/* Round trips against Python's codecs */

struct CorpusEntry {
	std::u32string text;
	std::vector<uint8_t> utf8;
	std::u16string utf16;
};

// Generated by tools/string/make_codec_corpus.py from Python's utf-8,
// utf-16-le and utf-32-le codecs.
const CorpusEntry codec_corpus[] = {
	{
			{ 0x48, 0x65, 0x6c, 0x6c, 0x6f, 0x2c, 0x20, 0x77, 0x6f, 0x72, 0x6c, 0x64, 0x21 },
			{ 0x48, 0x65, 0x6c, 0x6c, 0x6f, 0x2c, 0x20, 0x77, 0x6f, 0x72, 0x6c, 0x64, 0x21 },
			{ 0x48, 0x65, 0x6c, 0x6c, 0x6f, 0x2c, 0x20, 0x77, 0x6f, 0x72, 0x6c, 0x64, 0x21 },
	},
	{
			{ 0x1, 0x7f },
			{ 0x01, 0x7f },
			{ 0x1, 0x7f },
	},
	{
			{ 0x80, 0xa0, 0xe9, 0xff },
			{ 0xc2, 0x80, 0xc2, 0xa0, 0xc3, 0xa9, 0xc3, 0xbf },
			{ 0x80, 0xa0, 0xe9, 0xff },
	},
	{
			{ 0x100, 0x7ff },
			{ 0xc4, 0x80, 0xdf, 0xbf },
			{ 0x100, 0x7ff },
	},
	{
			{ 0x800, 0x20ac, 0xd7ff },
			{ 0xe0, 0xa0, 0x80, 0xe2, 0x82, 0xac, 0xed, 0x9f, 0xbf },
			{ 0x800, 0x20ac, 0xd7ff },
	},
	{
			{ 0xe000, 0xfeff, 0xfffd, 0xffff },
			{ 0xee, 0x80, 0x80, 0xef, 0xbb, 0xbf, 0xef, 0xbf, 0xbd, 0xef, 0xbf, 0xbf },
			{ 0xe000, 0xfeff, 0xfffd, 0xffff },
	},
	{
			{ 0x10000, 0x1f600, 0x10ffff },
			{ 0xf0, 0x90, 0x80, 0x80, 0xf0, 0x9f, 0x98, 0x80, 0xf4, 0x8f, 0xbf, 0xbf },
			{ 0xd800, 0xdc00, 0xd83d, 0xde00, 0xdbff, 0xdfff },
	},
	{
			{ 0x61, 0xe9, 0x20ac, 0x1f600, 0x7a },
			{ 0x61, 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80, 0x7a },
			{ 0x61, 0xe9, 0x20ac, 0xd83d, 0xde00, 0x7a },
	},
	{
			{ 0x65e5, 0x672c, 0x8a9e },
			{ 0xe6, 0x97, 0xa5, 0xe6, 0x9c, 0xac, 0xe8, 0xaa, 0x9e },
			{ 0x65e5, 0x672c, 0x8a9e },
	},
	{
			{ 0x645, 0x631, 0x62d, 0x628, 0x627 },
			{ 0xd9, 0x85, 0xd8, 0xb1, 0xd8, 0xad, 0xd8, 0xa8, 0xd8, 0xa7 },
			{ 0x645, 0x631, 0x62d, 0x628, 0x627 },
	},
	{
			{ 0x65, 0x301, 0x928, 0x93f },
			{ 0x65, 0xcc, 0x81, 0xe0, 0xa4, 0xa8, 0xe0, 0xa4, 0xbf },
			{ 0x65, 0x301, 0x928, 0x93f },
	},
	{
			{ 0x1f468, 0x200d, 0x1f469, 0x200d, 0x1f467 },
			{ 0xf0, 0x9f, 0x91, 0xa8, 0xe2, 0x80, 0x8d, 0xf0, 0x9f, 0x91, 0xa9, 0xe2, 0x80, 0x8d, 0xf0, 0x9f, 0x91, 0xa7 },
			{ 0xd83d, 0xdc68, 0x200d, 0xd83d, 0xdc69, 0x200d, 0xd83d, 0xdc67 },
	},
	{
			{ 0x1d11e, 0x2a6d6 },
			{ 0xf0, 0x9d, 0x84, 0x9e, 0xf0, 0xaa, 0x9b, 0x96 },
			{ 0xd834, 0xdd1e, 0xd869, 0xded6 },
	},
};

TEST(StringEncoders, RoundTripsMatchPythonCodecs) {
	for (const CorpusEntry &entry : codec_corpus) {
		PrintCapture capture;
		const String text = entry.text.c_str();
		SCOPED_TRACE(text.utf8().get_data());
		ASSERT_EQ(code_points(text), entry.text);

		EXPECT_EQ(bytes_of(text.utf8()), entry.utf8);
		const Char16String u16 = text.utf16();
		EXPECT_EQ(std::u16string(u16.get_data(), u16.length()), entry.utf16);
		const Vector<uint8_t> u32 = text.to_utf32_buffer();
		ASSERT_EQ(u32.size(), int64_t(entry.text.size() * 4));
		EXPECT_EQ(memcmp(u32.ptr(), entry.text.data(), u32.size()), 0);

		String from8;
		EXPECT_EQ(from8.append_utf8(reinterpret_cast<const char *>(entry.utf8.data()), int(entry.utf8.size())), OK);
		EXPECT_EQ(from8, text);
		EXPECT_EQ(String::from_utf8(std::string(entry.utf8.begin(), entry.utf8.end()).c_str()), text);
		String from16;
		EXPECT_EQ(from16.append_utf16(entry.utf16.data(), int(entry.utf16.size())), OK);
		EXPECT_EQ(from16, text);
		EXPECT_EQ(String::from_wchar(entry.utf16.c_str()), text);

		EXPECT_TRUE(capture.errors().empty());
	}
}

/* Appending when memory runs out */

const char append_latin1_text[] = "xyz\xe9";
const char32_t append_utf32_text[] = U"xyz\u00e9";
const char append_utf8_text[] = "xyz\xc3\xa9";
const char16_t append_utf16_text[] = u"xyz\u00e9";

// Every decoder asks for its room before writing: when that fails the string
// keeps its text (empty or not, shared or not) and the failure is reported.
TEST(StringAppend, FailedGrowthLeavesTheStringUnchanged) {
	const struct {
		const char *name;
		Error expected;
		Error (*append)(String &);
	} appenders[] = {
		{ "latin1 span", OK, [](String &s) { s.append_latin1(Span<char>(append_latin1_text, 4)); return OK; } },
		{ "latin1 text", OK, [](String &s) { s.append_latin1(append_latin1_text); return OK; } },
		{ "ascii span", ERR_OUT_OF_MEMORY, [](String &s) { return s.append_ascii_span(Span<char>(append_latin1_text, 3)); } },
		{ "utf32 span", ERR_OUT_OF_MEMORY, [](String &s) { return s.append_utf32(Span<char32_t>(append_utf32_text, 4)); } },
		{ "utf8", ERR_OUT_OF_MEMORY, [](String &s) { return s.append_utf8(append_utf8_text); } },
		{ "utf16", ERR_OUT_OF_MEMORY, [](String &s) { return s.append_utf16(append_utf16_text); } },
		{ "code points", OK, [](String &s) { s.append_code_points(append_utf32_text, 4); return OK; } },
	};
	for (const auto &appender : appenders) {
		for (const char *start : { "", "ab" }) {
			String reference(start);
			appender.append(reference);
			ASSERT_GT(reference.length(), int(strlen(start))) << appender.name;
			for (bool shared : { false, true }) {
				String text(start);
				const String other = shared ? text : String();
				ErrorCapture capture;
				Error result = OK;
				{
					FailAllocation fail(1);
					result = appender.append(text);
					EXPECT_TRUE(fail.happened()) << appender.name;
				}
				EXPECT_EQ(result, appender.expected) << appender.name;
				EXPECT_EQ(text, String(start)) << appender.name << " from \"" << start << "\"";
				EXPECT_FALSE(capture.empty()) << appender.name;
				// With the memory back, the same call appends.
				capture.clear();
				appender.append(text);
				EXPECT_EQ(text, reference) << appender.name;
				EXPECT_TRUE(capture.empty()) << appender.name;
			}
		}
	}
}

} // namespace test_ustring_encodings
