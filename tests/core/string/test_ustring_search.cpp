#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_search {

struct FindCase {
	const char *text;
	const char *key;
	int from;
	int expected;
};

// Each case is checked through the String key and the C-text key.
TEST(StringSearch, FindFromStartPositions) {
	const FindCase cases[] = {
		{ "abcb", "b", 0, 1 },
		{ "abcb", "b", 2, 3 },
		{ "abcb", "b", -1, 3 }, // the last place where "b" fits
		{ "abcb", "cb", -1, 2 },
		{ "abcb", "cb", -3, 2 }, // -3 + 3 = 0, then forward
		{ "abcb", "cb", -5, -1 }, // still negative
		{ "abcb", "b", 4, -1 }, // past the last place: not clamped
		{ "abcb", "cb", 3, -1 },
		{ "abcb", "abcb", 0, 0 },
		{ "abcb", "abcbx", 0, -1 },
		{ "abcb", "", 0, -1 },
		{ "", "", 0, -1 },
		{ "", "a", 0, -1 },
		{ "aXbXc", "bX", 0, 2 },
		{ "banana", "ana", 2, 3 },
	};
	for (const FindCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.key + " from " + std::to_string(c.from));
		EXPECT_EQ(String(c.text).find(String(c.key), c.from), c.expected);
		EXPECT_EQ(String(c.text).find(c.key, c.from), c.expected);
	}
}

TEST(StringSearch, RfindFromStartPositions) {
	const FindCase cases[] = {
		{ "abcb", "b", -1, 3 },
		{ "abcb", "b", 2, 1 },
		{ "abcb", "b", 0, -1 },
		{ "abcb", "cb", -1, 2 },
		{ "abcb", "ab", -1, 0 },
		{ "abcb", "b", 4, -1 }, // not clamped
		{ "abcb", "b", -5, -1 },
		{ "abcb", "", -1, -1 },
		{ "banana", "ana", -1, 3 },
		{ "banana", "ana", 2, 1 },
		{ "", "a", -1, -1 },
	};
	for (const FindCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.key + " from " + std::to_string(c.from));
		EXPECT_EQ(String(c.text).rfind(String(c.key), c.from), c.expected);
		EXPECT_EQ(String(c.text).rfind(c.key, c.from), c.expected);
	}
	EXPECT_EQ(String("abcb").rfind("b"), 3); // the default start is -1
}

TEST(StringSearch, CaseInsensitiveFindsCompareLowerCaseForms) {
	// Positions: "Stra\u00DFe" 0-5, "ABC" 7-9, "abc" 11-13, U+0130 at 15.
	const String s = U"Stra\u00DFe ABC abc \u0130";
	EXPECT_EQ(s.find("abc"), 11);
	EXPECT_EQ(s.findn("abc"), 7);
	EXPECT_EQ(s.findn(String("ABC"), 8), 11);
	EXPECT_EQ(s.rfindn("ABC"), 11);
	EXPECT_EQ(s.rfindn(String("abc"), 10), 7);
	EXPECT_EQ(s.findn(String(U"STRA\u1E9EE")), 0); // capital sharp s lowers to U+00DF
	EXPECT_EQ(s.findn(String("i")), 15); // U+0130 lowers to 'i'
	EXPECT_EQ(s.findn(String("ABC"), -1), -1); // -1 is position 13
	EXPECT_EQ(s.findn(String("ABC"), -5), 11); // -5 is position 9
	EXPECT_EQ(s.rfindn("ABC", -4), 7); // -4 is position 10, going down
	EXPECT_EQ(s.findn(""), -1);
	EXPECT_EQ(s.rfindn(""), -1);
	EXPECT_EQ(String("x").findn("X", 1), -1);
}

TEST(StringSearch, CTextKeysAreBytesComparedAsCodePoints) {
	const String s = U"caf\u00E9!";
	EXPECT_EQ(s.find("\xE9"), 3); // a byte 0xE9 matches U+00E9
	EXPECT_EQ(s.find("f\xE9"), 2);
	EXPECT_EQ(s.find(static_cast<const char *>(nullptr)), -1);
	EXPECT_TRUE(s.begins_with("caf\xE9"));
	EXPECT_TRUE(s.ends_with("\xE9!"));
}

TEST(StringSearch, FindCharStartPositions) {
	const String s = "abca";
	EXPECT_EQ(s.find_char('a'), 0);
	EXPECT_EQ(s.find_char('a', 1), 3);
	EXPECT_EQ(s.find_char('a', -1), 3); // looks only at the last code point
	EXPECT_EQ(s.find_char('c', -1), -1);
	EXPECT_EQ(s.find_char('a', -4), 0);
	EXPECT_EQ(s.find_char('a', -5), -1);
	EXPECT_EQ(s.find_char('a', 4), -1);
	EXPECT_EQ(s.find_char('z'), -1);
	EXPECT_EQ(String().find_char(0), -1);

	EXPECT_EQ(s.rfind_char('a'), 3);
	EXPECT_EQ(s.rfind_char('a', 2), 0);
	EXPECT_EQ(s.rfind_char('b', -2), 1);
	EXPECT_EQ(s.rfind_char('a', 4), -1);
	EXPECT_EQ(s.rfind_char('a', -5), -1);
	EXPECT_EQ(String().rfind_char('a'), -1);
}

TEST(StringSearch, FindAnyTriesKeysInOrderAtEachPosition) {
	const String s = "x = a+=b";
	int key = -7;
	EXPECT_EQ(s.find_any({ "+=", "=" }, 0, &key), 2);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(s.find_any({ "+=", "=" }, 3, &key), 5);
	EXPECT_EQ(key, 0); // "+=" is tried first at position 5
	EXPECT_EQ(s.find_any({ "=", "+=" }, 5, &key), 5);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(s.find_any({ "b=" }, 0), -1); // does not fit at the end
	EXPECT_EQ(s.find_any({ "q", "" }, 4, &key), 4); // the empty key matches at once
	EXPECT_EQ(key, 1);

	key = -7;
	EXPECT_EQ(s.find_any({}, 0, &key), -1);
	EXPECT_EQ(s.find_any({ "=" }, -1, &key), -1);
	EXPECT_EQ(s.find_any({ "=" }, 8, &key), -1);
	EXPECT_EQ(String().find_any({ "" }, 0, &key), -1);
	EXPECT_EQ(key, -7); // untouched when nothing is found
}

struct CountCase {
	const char *text;
	const char *key;
	int from;
	int to;
	int expected;
};

TEST(StringSearch, CountNonOverlappingOccurrencesInRange) {
	const CountCase cases[] = {
		{ "aaaa", "aa", 0, 0, 2 },
		{ "aaaa", "a", 1, 3, 2 },
		{ "aaaa", "a", 3, 2, 0 },
		{ "aaaa", "a", -1, 0, 0 },
		{ "aaaa", "a", 0, -1, 0 },
		{ "aaaa", "a", 2, 0, 2 }, // a 'to' of 0 is the end
		{ "aaaa", "a", 4, 0, 0 },
		{ "aaaa", "a", 1, 99, 3 }, // a 'to' past the end is cut
		{ "aaaa", "", 0, 0, 0 },
		{ "a", "aa", 0, 0, 0 },
		{ "abcabc", "bc", 0, 5, 1 }, // the second "bc" crosses 'to'
		{ "abcabc", "bc", 0, 6, 2 },
		{ "", "a", 0, 0, 0 },
	};
	for (const CountCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.key + " in [" + std::to_string(c.from) + ", " + std::to_string(c.to) + ")");
		EXPECT_EQ(String(c.text).count(String(c.key), c.from, c.to), c.expected);
		EXPECT_EQ(String(c.text).count(c.key, c.from, c.to), c.expected);
		EXPECT_EQ(String(c.text).countn(String(c.key).to_upper(), c.from, c.to), c.expected);
	}
	EXPECT_EQ(String("AbaB").countn("ab"), 2);
	EXPECT_EQ(String("AbaB").count("ab"), 0);
}

TEST(StringSearch, ContainsIsFindFromTheStart) {
	const String s = "Hello";
	EXPECT_TRUE(s.contains("ell"));
	EXPECT_FALSE(s.contains("ELL"));
	EXPECT_TRUE(s.containsn("ELL"));
	EXPECT_FALSE(s.contains(""));
	EXPECT_FALSE(s.containsn(""));
	EXPECT_FALSE(String().contains("a"));
}

TEST(StringSearch, PrefixAndSuffixTests) {
	const String s = "abc";
	EXPECT_TRUE(s.begins_with(String()));
	EXPECT_TRUE(s.begins_with(""));
	EXPECT_TRUE(s.begins_with(String("ab")));
	EXPECT_TRUE(s.begins_with("abc"));
	EXPECT_FALSE(s.begins_with("abcd"));
	EXPECT_FALSE(s.begins_with(String("abcd")));
	EXPECT_FALSE(s.begins_with("b"));
	EXPECT_FALSE(s.begins_with(static_cast<const char *>(nullptr)));

	EXPECT_TRUE(String().begins_with(""));
	EXPECT_TRUE(String().begins_with(String()));
	EXPECT_FALSE(String().begins_with("a"));

	EXPECT_TRUE(s.ends_with(String()));
	EXPECT_TRUE(s.ends_with(""));
	EXPECT_TRUE(s.ends_with("bc"));
	EXPECT_TRUE(s.ends_with(String("abc")));
	EXPECT_FALSE(s.ends_with("zabc"));
	EXPECT_FALSE(s.ends_with(String("b")));
	EXPECT_FALSE(s.ends_with(static_cast<const char *>(nullptr)));
	EXPECT_FALSE(String().ends_with("a"));

	EXPECT_TRUE(String("'x'").is_wrapped_in("'"));
	EXPECT_TRUE(String("**b**").is_wrapped_in("**"));
	EXPECT_FALSE(String("**b*").is_wrapped_in("**"));
	EXPECT_TRUE(String("x").is_wrapped_in(""));
}

struct MatchCase {
	const char *text;
	const char *pattern;
	bool match;
	bool matchn;
};

TEST(StringSearch, WildcardMatching) {
	const MatchCase cases[] = {
		{ "icon.png", "*.png", true, true },
		{ "icon.PNG", "*.png", false, true },
		{ "abc", "a?c", true, true },
		{ "a.c", "a?c", false, false }, // '?' never takes a '.'
		{ ".a", "?a", false, false },
		{ "a.c", "a*c", true, true }, // '*' does
		{ "a", "a*", true, true },
		{ "a", "*a", true, true },
		{ "a", "**", true, true },
		{ "", "*", false, false },
		{ "a", "", false, false },
		{ "", "", false, false },
		{ "abc", "ABC", false, true },
		{ "abc", "A*", false, true },
		{ "abc", "ab", false, false }, // the whole text must match
		{ "ab", "abc", false, false },
		{ "abcbc", "a*bc", true, true }, // needs the '*' to take "bc" first
		{ "abcbd", "a*bc", false, false },
		{ "mississippi", "m*iss*pi", true, true },
		{ "mississippi", "m*iss*ppx", false, false },
		{ "a*b", "a*b", true, true },
		{ "stra\xDF"
		  "e",
				"STRA?E", false, true },
	};
	for (const MatchCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
		EXPECT_EQ(String(c.text).match(c.pattern), c.match);
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn);
	}
}

TEST(StringSearch, WildcardMatchingOfLongTextsStaysCheap) {
	// A pattern of many stars against a long text that almost matches: a
	// search that tries every split of the stars would never end, and one
	// that recurses per code point would run out of stack.
	String text = String("a").repeat(200000);
	String pattern = String("*a").repeat(20) + "b";
	EXPECT_FALSE(text.match(pattern));
	EXPECT_TRUE((text + "b").match(pattern));
	EXPECT_TRUE(text.match("*"));
	EXPECT_TRUE(text.matchn(String("*A?")));
}

TEST(StringSearch, Subsequences) {
	EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));
	EXPECT_TRUE(String().is_subsequence_of(""));
	EXPECT_TRUE(String().is_subsequence_of("x"));
	EXPECT_FALSE(String("abcdef").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("abcde").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aa").is_subsequence_of("a"));
	EXPECT_TRUE(String("aa").is_subsequence_of("bab a"));
}

TEST(StringSearch, Similarity) {
	EXPECT_FLOAT_EQ(String("abc").similarity("abc"), 1.0f);
	EXPECT_FLOAT_EQ(String().similarity(""), 1.0f);
	EXPECT_FLOAT_EQ(String("abc").similarity("a"), 0.0f);
	EXPECT_FLOAT_EQ(String("a").similarity("abc"), 0.0f);
	EXPECT_FLOAT_EQ(String("ab").similarity("ab c"), 0.5f); // 1 match, 1 + 3 bigrams
	EXPECT_FLOAT_EQ(String("abc").similarity("xyz"), 0.0f);
	EXPECT_FLOAT_EQ(String("abc").similarity("ABC"), 0.0f);
	// A bigram of the other string may be counted again: "aa", "aa" against
	// "aa" gives two matches over 2 + 1 bigrams, a score above 1.
	EXPECT_FLOAT_EQ(String("aaa").similarity("aa"), 4.0f / 3.0f);
	EXPECT_FLOAT_EQ(String("night").similarity("nacht"), 2.0f * 1.0f / 8.0f);
}

TEST(StringSearch, Bigrams) {
	const PackedStringArray b = String("abc").bigrams();
	ASSERT_EQ(b.size(), 2);
	EXPECT_EQ(b[0], String("ab"));
	EXPECT_EQ(b[1], String("bc"));
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());
}

} // namespace test_ustring_search
