#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace test_ustring {

// The code points of a String, for readable comparisons.
std::u32string code_points(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

/* Storage and element access */

TEST(String, EmptyStringHasNoBuffer) {
	const String s;
	EXPECT_EQ(s.size(), 0);
	EXPECT_EQ(s.length(), 0);
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(s.ptr(), nullptr);
	ASSERT_NE(s.get_data(), nullptr);
	EXPECT_EQ(s.get_data()[0], U'\0');
	EXPECT_EQ(s[0], U'\0');
}

TEST(String, SizeCountsTheTerminator) {
	const String s = "abc";
	EXPECT_EQ(s.length(), 3);
	EXPECT_EQ(s.size(), 4);
	EXPECT_FALSE(s.is_empty());
	EXPECT_EQ(s[0], U'a');
	EXPECT_EQ(s[2], U'c');
	EXPECT_EQ(s[3], U'\0'); // the terminator
	EXPECT_EQ(s[4], U'\0'); // one past it: the static 0
	EXPECT_EQ(s.get(1), U'b');
}

TEST(String, BufferHoldingOnlyTheTerminatorIsEmpty) {
	String s;
	s.resize(1);
	EXPECT_EQ(s.size(), 1);
	EXPECT_EQ(s.length(), 0);
	EXPECT_TRUE(s.is_empty());
	EXPECT_TRUE(s == String());
	EXPECT_FALSE(s < String());
	EXPECT_TRUE(s < String("a"));
}

TEST(StringDeathTest, ReadingBeyondSizeIsFatal) {
	const String s = "abc";
	EXPECT_DEATH((void)s[5], "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 4\\)\\.");
	EXPECT_DEATH((void)s[-1], "FATAL: Index p_index = -1 is out of bounds");
}

TEST(String, UnicodeAtChecksAgainstLength) {
	const String s = "abc";
	EXPECT_EQ(s.unicode_at(2), U'c');
	ErrorCapture capture;
	EXPECT_EQ(s.unicode_at(3), U'\0');
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "unicode_at");
	EXPECT_EQ(capture.last_error(), "Index p_idx = 3 is out of bounds (length() = 3).");
	EXPECT_EQ(s.unicode_at(-1), U'\0');
	EXPECT_EQ(capture.last_error(), "Index p_idx = -1 is out of bounds (length() = 3).");
}

TEST(String, RemoveAt) {
	String s = "abcd";
	const String shared = s;
	s.remove_at(1);
	EXPECT_EQ(s, "acd");
	EXPECT_EQ(s.size(), 4);
	EXPECT_EQ(shared, "abcd");
	s.remove_at(2);
	EXPECT_EQ(s, "ac");

	ErrorCapture capture;
	s.remove_at(2); // the terminator is not a code point
	s.remove_at(-1);
	EXPECT_EQ(s, "ac");
	EXPECT_EQ(s.size(), 3);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "remove_at");
	EXPECT_EQ(capture.reports()[0].error, "Index p_index = 2 is out of bounds (prev_size = 2).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_index = -1 is out of bounds (prev_size = 2).");

	String empty;
	empty.remove_at(0);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_TRUE(empty.is_empty());
}

TEST(String, CopiesShareUntilWritten) {
	String a = "shared";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.set(0, U'S');
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a, "shared");
	EXPECT_EQ(b, "Shared");

	String c = a;
	c.ptrw()[1] = U'H';
	EXPECT_EQ(a, "shared");
	EXPECT_EQ(c, "sHared");

	String moved = std::move(c);
	EXPECT_EQ(moved, "sHared");
}

/* Construction */

TEST(String, FromCStringIsLatin1) {
	const String s = "caf\xe9\xff";
	EXPECT_EQ(code_points(s), std::u32string(U"caf\u00e9\u00ff"));
	// The literal is measured up to its first 0 byte.
	const String embedded = "ab\0cd";
	EXPECT_EQ(embedded.length(), 2);
	EXPECT_EQ(String(static_cast<const char *>(nullptr)).size(), 0);
	EXPECT_EQ(String("").size(), 0);
}

TEST(String, FromWideTexts) {
	EXPECT_EQ(code_points(String(U"a\u00e9\U0001F600")), std::u32string(U"a\u00e9\U0001F600"));
	EXPECT_TRUE(String(static_cast<const char32_t *>(nullptr)).is_empty());
	EXPECT_EQ(code_points(String::from_wchar(u"x\U0001F600y")), std::u32string(U"x\U0001F600y"));
	EXPECT_EQ(code_points(String::from_wchar(u"abcdef", 3)), std::u32string(U"abc"));
	EXPECT_EQ(code_points(String::from_utf8("\xc3\xa9t\xc3\xa9")), std::u32string(U"\u00e9t\u00e9"));
	EXPECT_EQ(code_points(String::from_utf8("\xc3\xa9t\xc3\xa9", 2)), std::u32string(U"\u00e9"));
}

TEST(String, AssignmentClearsFirst) {
	String s = "previous text";
	const String kept = s;
	s = "new";
	EXPECT_EQ(s, "new");
	s = U"\u20ac";
	EXPECT_EQ(code_points(s), std::u32string(U"\u20ac"));
	s = u"w\u00e9";
	EXPECT_EQ(code_points(s), std::u32string(U"w\u00e9"));
	s = static_cast<const char *>(nullptr);
	EXPECT_TRUE(s.is_empty());
	EXPECT_EQ(kept, "previous text");

	// Assigning a string's own text to it.
	String self = "self";
	self = self.get_data() + 1;
	EXPECT_EQ(self, "elf");
}

TEST(String, ChrValidatesItsCodePoint) {
	EXPECT_EQ(code_points(String::chr(U'a')), std::u32string(U"a"));
	EXPECT_EQ(code_points(String::chr(0x1F600)), std::u32string(U"\U0001F600"));

	PrintCapture capture;
	const String nul = String::chr(0);
	EXPECT_EQ(nul.length(), 1);
	EXPECT_EQ(nul[0], char32_t(0xfffd));
	EXPECT_EQ(String::chr(0xd800)[0], char32_t(0xfffd));
	EXPECT_EQ(String::chr(0x110000)[0], char32_t(0xfffd));
	const std::vector<std::string> expected = {
		critical_unicode_report("Unexpected NUL character"),
		critical_unicode_report("Unpaired surrogate (d800)"),
		critical_unicode_report("Invalid unicode codepoint (110000)"),
	};
	EXPECT_EQ(capture.errors(), expected);
}

/* Appending and concatenation */

TEST(String, AppendingToEmptySharesTheBuffer) {
	const String right = "right";
	String left;
	left += right;
	EXPECT_EQ(left.ptr(), right.ptr());

	String text = "text";
	const char32_t *before = text.ptr();
	text += String();
	EXPECT_EQ(text.ptr(), before);
	EXPECT_EQ(text, "text");
}

TEST(String, AppendingToItselfDoublesTheText) {
	String s = "ab";
	s += s;
	EXPECT_EQ(s, "abab");
	s += s;
	EXPECT_EQ(s, "abababab");

	// A slice of the string's own buffer.
	String t = "hello";
	t.append_code_points(t.ptr() + 1, 3);
	EXPECT_EQ(t, "helloell");
	String u = "xyz";
	u += u.get_data();
	EXPECT_EQ(u, "xyzxyz");
	u.append_utf32(Span<char32_t>(u.ptr() + 1, 2));
	EXPECT_EQ(u, "xyzxyzyz");
}

TEST(String, AppendingSharedTextLeavesTheOtherHolderAlone) {
	String a = "one";
	const String b = a;
	a += b;
	EXPECT_EQ(a, "oneone");
	EXPECT_EQ(b, "one");
}

TEST(String, ConcatenationForms) {
	const String s = "mid";
	EXPECT_EQ(s + String("dle"), "middle");
	EXPECT_EQ(s + "\xe9", String(U"mid\u00e9"));
	EXPECT_EQ(s + U'\u20ac', String(U"mid\u20ac"));
	EXPECT_EQ(s + U"\U0001F600", String(U"mid\U0001F600"));
	EXPECT_EQ(s + u"\U0001F600", String(U"mid\U0001F600"));
	EXPECT_EQ("<" + s, "<mid");
	EXPECT_EQ(U'\u00e9' + s, String(U"\u00e9mid"));
	EXPECT_EQ(u"\u00e9" + s, String(U"\u00e9mid"));
	EXPECT_EQ(s, "mid"); // "+" leaves its operands alone

	String t;
	t += "a";
	t += U'b';
	t += U"c";
	t += u"d";
	t += String("e");
	EXPECT_EQ(t, "abcde");
}

TEST(String, AppendingAnInvalidCodePointReplacesIt) {
	PrintCapture capture;
	String s = "a";
	s += char32_t(0xdfff);
	EXPECT_EQ(code_points(s), std::u32string(U"a\uFFFD"));
	ASSERT_EQ(capture.errors().size(), 1u);
	EXPECT_EQ(capture.errors()[0], critical_unicode_report("Unpaired surrogate (dfff)"));
}

/* Comparison */

TEST(String, Equality) {
	const String s = "abc";
	EXPECT_TRUE(s == String("abc"));
	EXPECT_FALSE(s == String("abd"));
	EXPECT_FALSE(s == String("ab"));
	EXPECT_TRUE(s != String("abcd"));

	EXPECT_TRUE(s == "abc");
	EXPECT_TRUE("abc" == s);
	EXPECT_FALSE(s == "abcd");
	EXPECT_TRUE("ab" != s);
	EXPECT_TRUE(String() == "");

	EXPECT_TRUE(s == U"abc");
	EXPECT_FALSE(s == U"ab");
	EXPECT_TRUE(String() == static_cast<const char32_t *>(nullptr));

	const char32_t points[] = { U'a', U'b', U'c' };
	EXPECT_TRUE(s == Span<char32_t>(points, 3));
	EXPECT_FALSE(s == Span<char32_t>(points, 2));

	EXPECT_TRUE(s == u"abc");
	EXPECT_TRUE(u"abc" == s);
	EXPECT_TRUE(u"abd" != s);
	EXPECT_TRUE(String(U"\U0001F600") == u"\U0001F600");
}

TEST(String, CStringComparisonsTakeBytesAsLatin1) {
	const String e_acute = U"\u00e9";
	EXPECT_TRUE(e_acute == "\xe9");
	EXPECT_FALSE(e_acute < "\xe9");
	const String a_macron = U"\u0100";
	EXPECT_FALSE(a_macron == "\xe9");
	EXPECT_FALSE(a_macron < "\xe9");
	EXPECT_TRUE(String("a") < "\xe9");
}

TEST(String, Ordering) {
	const String empty;
	EXPECT_FALSE(empty < empty);
	EXPECT_TRUE(empty < String("a"));
	EXPECT_FALSE(String("a") < empty);
	EXPECT_TRUE(String("ab") < String("abc"));
	EXPECT_FALSE(String("abc") < String("ab"));
	EXPECT_TRUE(String("B") < String("a"));
	// Code points compare unsigned.
	EXPECT_TRUE(String("z") < String(U"\U0001F600"));

	EXPECT_TRUE(String("ab") < U"b");
	EXPECT_FALSE(empty < U"");
	EXPECT_TRUE(empty < "a");
	EXPECT_FALSE(empty < "");
	EXPECT_TRUE(String("ab") < "abc");
	EXPECT_TRUE(String("ab") < u"ac");
	EXPECT_FALSE(empty < u"");
	EXPECT_TRUE(empty < u"a");

	EXPECT_TRUE(String("a") <= String("a"));
	EXPECT_TRUE(String("a") <= String("b"));
	EXPECT_FALSE(String("b") <= String("a"));
	EXPECT_TRUE(String("b") > String("a"));
	EXPECT_TRUE(String("b") >= String("b"));
	EXPECT_FALSE(String("a") >= String("b"));

	EXPECT_LT(compare_char32_strings(U"a", U"b"), 0);
	EXPECT_EQ(compare_char32_strings(U"ab", U"ab"), 0);
	EXPECT_EQ(compare_char32_strings(U"\xffffffff", U"a"), int64_t(0xffffffff) - 'a');
}

struct ThreeWayCase {
	const char32_t *a;
	const char32_t *b;
	int casecmp;
	int nocasecmp;
	int natural;
	int naturalno;
	int file;
	int fileno;
};

// Expected results of the six three-way comparisons for A against B.
const ThreeWayCase three_way_cases[] = {
	// a, b, casecmp, nocasecmp, natural, naturalno, file, fileno
	{ U"", U"", 0, 0, 0, 0, 0, 0 },
	{ U"", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"a", U"", 1, 1, 1, 1, 1, 1 },
	{ U"abc", U"ABD", 1, -1, 1, -1, 1, -1 },
	{ U"ABC", U"abc", -1, 0, -1, 0, -1, 0 },
	{ U"abc", U"abcd", -1, -1, -1, -1, -1, -1 },
	{ U"\u00e9t\u00e9", U"\u00c9T\u00c9", 1, 0, 1, 0, 1, 0 },
	{ U"file2", U"file10", 1, 1, -1, -1, -1, -1 },
	{ U"file02", U"file2", -1, -1, 0, 0, 0, 0 },
	{ U"file002b", U"file2a", -1, -1, 1, 1, 1, 1 },
	{ U"a1", U"ab", -1, -1, -1, -1, -1, -1 },
	{ U"ab", U"a1", 1, 1, 1, 1, 1, 1 },
	{ U".b", U"a", -1, -1, -1, -1, -1, -1 },
	{ U"", U".a", -1, -1, 1, 1, 1, 1 },
	{ U".", U".", 0, 0, 0, 0, 0, 0 },
	{ U"..", U".", 1, 1, 1, 1, 1, 1 },
	{ U".", U"..", -1, -1, -1, -1, -1, -1 },
	{ U"_a", U"b", -1, 1, -1, 1, -1, -1 },
	{ U"b", U"_a", 1, -1, 1, -1, 1, 1 },
	{ U".a", U"_a", -1, -1, -1, -1, -1, -1 },
	{ U"_a", U".a", 1, 1, 1, 1, 1, 1 },
	{ U"__a", U"_b", -1, 1, -1, 1, -1, -1 },
	{ U"a_", U"a_", 0, 0, 0, 0, 0, 0 },
	{ U"_", U"", 1, 1, 1, 1, 1, 1 },
	{ U"x9", U"x10", 1, 1, -1, -1, -1, -1 },
	{ U"x10", U"x9", -1, -1, 1, 1, 1, 1 },
	{ U"x12y", U"x12z", -1, -1, -1, -1, -1, -1 },
	{ U"x000", U"x0", 1, 1, 0, 0, 0, 0 },
	{ U"Zeta", U"alpha", -1, 1, -1, 1, -1, 1 },
	{ U"\U0001F600", U"a", 1, 1, 1, 1, 1, 1 },
};

TEST(String, ThreeWayComparisons) {
	for (const ThreeWayCase &c : three_way_cases) {
		const String a = c.a;
		const String b = c.b;
		SCOPED_TRACE(std::string(a.utf8().get_data()) + " <=> " + b.utf8().get_data());
		EXPECT_EQ(a.casecmp_to(b), c.casecmp);
		EXPECT_EQ(a.nocasecmp_to(b), c.nocasecmp);
		EXPECT_EQ(a.naturalcasecmp_to(b), c.natural);
		EXPECT_EQ(a.naturalnocasecmp_to(b), c.naturalno);
		EXPECT_EQ(a.filecasecmp_to(b), c.file);
		EXPECT_EQ(a.filenocasecmp_to(b), c.fileno);
	}
}

TEST(String, SortingFileNames) {
	std::vector<String> names = { "img12.png", "Img2.png", "_hidden", "img1.png", ".config", "__init", "img10.png", "b", "A" };
	std::sort(names.begin(), names.end(), [](const String &a, const String &b) { return a.filenocasecmp_to(b) < 0; });
	const std::vector<String> expected = { ".config", "__init", "_hidden", "A", "b", "img1.png", "Img2.png", "img10.png", "img12.png" };
	EXPECT_EQ(names, expected);
}

/* Hashing */

TEST(String, Hashes) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u);
	EXPECT_EQ(String::hash("abc"), String("abc").hash());
	EXPECT_EQ(String::hash("abcdef", 3), String("abc").hash());
	EXPECT_EQ(String::hash(u"abc"), String("abc").hash());
	EXPECT_EQ(String::hash(u"abcdef", 3), String("abc").hash());
	EXPECT_EQ(String::hash(U"abc"), String("abc").hash());
	EXPECT_EQ(String::hash(U"abcdef", 3), String("abc").hash());
	// Bytes count as unsigned.
	EXPECT_EQ(String::hash("\xe9"), 5381u * 33 + 0xe9);
	EXPECT_EQ(String(U"\U0001F600").hash(), 5381u * 33 + 0x1F600);

	EXPECT_EQ(String().hash64(), 5381u);
	uint64_t h = 5381;
	for (char32_t c : std::u32string(U"a longer text that overflows 32 bits")) {
		h = h * 33 + c;
	}
	EXPECT_EQ(String("a longer text that overflows 32 bits").hash64(), h);
	EXPECT_EQ(uint32_t(h), String("a longer text that overflows 32 bits").hash());
}

// The hash of every length, with code points of every size, is the one-step
// djb2 sum up to the first NUL, also when a NUL sits inside the text.
TEST(String, HashIsTheStepwiseSumUpToTheFirstNul) {
	TestRandom rng(3);
	const char32_t samples[] = { U'a', U'Z', U'/', 0xe9, 0x3b1, 0x1F600, 0x10FFFF, 0 };
	for (int length = 0; length < 40; length++) {
		for (int nul_at = -1; nul_at < length; nul_at++) {
			std::u32string text;
			for (int i = 0; i < length; i++) {
				char32_t c = samples[rng.bits() % 7];
				text += i == nul_at ? char32_t(0) : c;
			}
			String s;
			s.append_code_points(text.data(), int(text.size()));
			uint32_t expected = 5381;
			for (char32_t c : text) {
				if (c == 0) {
					break;
				}
				expected = expected * 33 + uint32_t(c);
			}
			ASSERT_EQ(s.hash(), expected) << length << " " << nul_at;
		}
	}
}

} // namespace test_ustring
