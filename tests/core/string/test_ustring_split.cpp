#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_split {

// The elements of a list as UTF-8, for readable comparisons.
std::vector<std::string> texts(const PackedStringArray &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(s.utf8().get_data());
	}
	return out;
}

typedef std::vector<std::string> Texts;

TEST(StringSlice, Substr) {
	const String s = "hello";
	EXPECT_EQ(s.substr(1, 3), String("ell"));
	EXPECT_EQ(s.substr(1, 99), String("ello"));
	EXPECT_EQ(s.substr(1), String("ello"));
	EXPECT_EQ(s.substr(4), String("o"));
	EXPECT_EQ(s.substr(5), String());
	EXPECT_EQ(s.substr(-1), String());
	EXPECT_EQ(s.substr(0, 0), String());
	EXPECT_EQ(s.substr(0, -2), String());
	EXPECT_EQ(s.substr(2, 2147483647), String("llo"));
	EXPECT_EQ(String().substr(0), String());
}

TEST(StringSlice, WholeResultsShareTheBuffer) {
	const String s = "hello";
	EXPECT_EQ(s.substr(0).ptr(), s.ptr());
	EXPECT_EQ(s.substr(0, 99).ptr(), s.ptr());
	EXPECT_EQ(s.left(99).ptr(), s.ptr());
	EXPECT_EQ(s.right(5).ptr(), s.ptr());
	EXPECT_NE(s.substr(0, 4).ptr(), s.ptr());
	EXPECT_EQ(s.get_slice(",", 3).ptr(), s.ptr());
	EXPECT_EQ(s.split(",")[0].ptr(), s.ptr());

	const String parts[] = { "abc" };
	EXPECT_EQ(String(", ").join({ parts[0] }).ptr(), parts[0].ptr());
}

TEST(StringSlice, LeftAndRight) {
	const String s = "hello";
	EXPECT_EQ(s.left(2), String("he"));
	EXPECT_EQ(s.left(-2), String("hel"));
	EXPECT_EQ(s.left(99), String("hello"));
	EXPECT_EQ(s.left(0), String());
	EXPECT_EQ(s.left(-5), String());
	EXPECT_EQ(s.left(-99), String());
	EXPECT_EQ(s.right(2), String("lo"));
	EXPECT_EQ(s.right(-2), String("llo"));
	EXPECT_EQ(s.right(99), String("hello"));
	EXPECT_EQ(s.right(0), String());
	EXPECT_EQ(s.right(-99), String());
	EXPECT_EQ(String().left(-1), String());
	EXPECT_EQ(String().right(3), String());
}

struct SliceCase {
	const char *text;
	const char *splitter;
	int index;
	const char *expected;
};

TEST(StringSlice, GetSliceFields) {
	const SliceCase cases[] = {
		{ "a,b,c", ",", 0, "a" },
		{ "a,b,c", ",", 1, "b" },
		{ "a,b,c", ",", 2, "c" },
		{ "a,b,c", ",", 3, "" },
		{ "a,b,c", ",", -1, "" },
		{ "abc", ",", 7, "abc" }, // no splitter: the whole string, any index
		{ "a,,b", ",", 1, "" },
		{ "a,,b", ",", 2, "b" },
		{ "a, b, c", ", ", 2, "c" },
		{ ",a", ",", 0, "" },
		{ "a,", ",", 1, "" },
		{ "abc", "", 0, "" },
		{ "", ",", 0, "" },
	};
	for (const SliceCase &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.splitter + " #" + std::to_string(c.index));
		EXPECT_EQ(String(c.text).get_slice(String(c.splitter), c.index), String(c.expected));
		EXPECT_EQ(String(c.text).get_slice(c.splitter, c.index), String(c.expected));
	}
	EXPECT_EQ(String("abc").get_slice(static_cast<const char *>(nullptr), 0), String());
}

TEST(StringSlice, GetSlicecFields) {
	EXPECT_EQ(String("a,b").get_slicec(',', 0), String("a"));
	EXPECT_EQ(String("a,b").get_slicec(',', 1), String("b"));
	EXPECT_EQ(String("a,b").get_slicec(',', 2), String());
	EXPECT_EQ(String("abc").get_slicec(',', 0), String("abc"));
	EXPECT_EQ(String("abc").get_slicec(',', 1), String()); // no whole-string answer
	EXPECT_EQ(String("a,,b").get_slicec(',', 1), String());
	EXPECT_EQ(String("a,,b").get_slicec(',', 2), String("b"));
	EXPECT_EQ(String("a,b").get_slicec(',', -1), String());
	EXPECT_EQ(String().get_slicec(',', 0), String());
}

TEST(StringSlice, GetSliceCount) {
	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("a,b,c").get_slice_count(String(",")), 3);
	EXPECT_EQ(String("abc").get_slice_count(","), 1);
	EXPECT_EQ(String("a,,").get_slice_count(","), 3);
	EXPECT_EQ(String("aaaa").get_slice_count("aa"), 3); // non-overlapping
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);
	EXPECT_EQ(String("abc").get_slice_count(String()), 0);
	EXPECT_EQ(String("abc").get_slice_count(static_cast<const char *>(nullptr)), 0);
}

struct SplitCase {
	const char *text;
	const char *splitter;
	bool allow_empty;
	int maxsplit;
	Texts split;
	Texts rsplit;
};

TEST(StringSplit, SplitFromBothSides) {
	const SplitCase cases[] = {
		{ "a,,b", ",", true, 0, { "a", "", "b" }, { "a", "", "b" } },
		{ "a,,b", ",", false, 0, { "a", "b" }, { "a", "b" } },
		{ "abc", "", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "a", "bc" }, { "ab", "c" } },
		{ "", ",", true, 0, { "" }, { "" } },
		{ "", ",", false, 0, {}, {} },
		{ "", "", false, 0, {}, {} },
		{ "a,b,c", ",", true, 1, { "a", "b,c" }, { "a,b", "c" } },
		{ "a,b,c", ",", true, 2, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "a,b,c", ",", true, 5, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "a,b,c", ",", true, -1, { "a", "b", "c" }, { "a", "b", "c" } },
		{ ",a,", ",", true, 0, { "", "a", "" }, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" }, { "a" } },
		{ ",a,", ",", true, 1, { "", "a," }, { ",a", "" } },
		// Skipped empty fields do not count toward the limit.
		{ ",,a,b,c", ",", false, 1, { "a", "b,c" }, { ",,a,b", "c" } },
		{ "a,b,c,,", ",", false, 1, { "a", "b,c,," }, { "a,b", "c" } },
		{ "abc", ",", true, 0, { "abc" }, { "abc" } },
		{ "a::b::c", "::", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "a::b::c", "::", true, 1, { "a", "b::c" }, { "a::b", "c" } },
		{ "aaa", "aa", true, 0, { "", "a" }, { "a", "" } }, // found from its own side
		{ "a", "abc", false, 0, { "a" }, { "a" } },
	};
	for (const SplitCase &c : cases) {
		SCOPED_TRACE(std::string("'") + c.text + "' on '" + c.splitter + "' allow_empty " + std::to_string(c.allow_empty) + " maxsplit " + std::to_string(c.maxsplit));
		EXPECT_EQ(texts(String(c.text).split(String(c.splitter), c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(texts(String(c.text).split(c.splitter, c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(texts(String(c.text).rsplit(String(c.splitter), c.allow_empty, c.maxsplit)), c.rsplit);
		EXPECT_EQ(texts(String(c.text).rsplit(c.splitter, c.allow_empty, c.maxsplit)), c.rsplit);
	}
	EXPECT_EQ(texts(String("xy").split()), (Texts { "x", "y" })); // the default splitter is ""
}

TEST(StringSplit, SplitOnWhitespace) {
	EXPECT_EQ(texts(String("a b c ").split_on_whitespace(1)), (Texts { "a", "b c " }));
	EXPECT_EQ(texts(String("  a\tb\n\nc  ").split_on_whitespace()), (Texts { "a", "b", "c" }));
	EXPECT_EQ(texts(String("a b").split_on_whitespace(1)), (Texts { "a", "b" }));
	EXPECT_EQ(texts(String("a b").split_on_whitespace(5)), (Texts { "a", "b" }));
	// Only code points of 32 or below separate: U+00A0 belongs to the word.
	const Texts expected = { std::string("a\xC2\xA0") + "b", "c" };
	EXPECT_EQ(texts(String(U"a\u00A0b c").split_on_whitespace()), expected);
	EXPECT_TRUE(String().split_on_whitespace().is_empty());
	EXPECT_TRUE(String(" \t\n").split_on_whitespace().is_empty());
}

TEST(StringSplit, Join) {
	EXPECT_EQ(String(", ").join({ "a", "b", "c" }), String("a, b, c"));
	EXPECT_EQ(String(", ").join({}), String());
	EXPECT_EQ(String(", ").join({ "a" }), String("a"));
	EXPECT_EQ(String().join({ "a", "b" }), String("ab"));
	EXPECT_EQ(String("-").join({ "", "" }), String("-"));
	EXPECT_EQ(String().join({ "", "" }), String());
	EXPECT_EQ(String(U"\u2192").join({ U"\u00E9", "x" }), String(U"\u00E9\u2192x"));
	// Splitting and joining again gives the text back.
	const String text = "a,,b,c,";
	EXPECT_EQ(String(",").join(text.split(",")), text);
}

std::vector<double> doubles(const PackedFloat64Array &p_list) {
	return std::vector<double>(p_list.begin(), p_list.end());
}

std::vector<int32_t> ints(const PackedInt32Array &p_list) {
	return std::vector<int32_t>(p_list.begin(), p_list.end());
}

typedef std::vector<double> Doubles;
typedef std::vector<int32_t> Ints;

TEST(StringSplit, SplitFloats) {
	EXPECT_EQ(doubles(String("1.5, 2,,3").split_floats(",")), (Doubles { 1.5, 2, 0, 3 }));
	EXPECT_EQ(doubles(String("1.5, 2,,3").split_floats(",", false)), (Doubles { 1.5, 2, 3 }));
	EXPECT_EQ(doubles(String("1,2,").split_floats(",")), (Doubles { 1, 2, 0 }));
	EXPECT_EQ(doubles(String(",").split_floats(",")), (Doubles { 0, 0 }));
	EXPECT_EQ(doubles(String("-2.5e2 x 7").split_floats("x")), (Doubles { -250, 7 }));
	// An empty string gives no field even when empty fields are allowed.
	EXPECT_TRUE(String().split_floats(",").is_empty());
	EXPECT_TRUE(String().split_floats(",", false).is_empty());
	// An empty splitter is never found: the whole string is one field.
	EXPECT_EQ(doubles(String("1.25").split_floats("")), (Doubles { 1.25 }));
	// A field is read on its own, never into the next one.
	EXPECT_EQ(doubles(String("1.5.25").split_floats(".")), (Doubles { 1, 5, 25 }));
	EXPECT_EQ(doubles(String("2e3e4").split_floats("e")), (Doubles { 2, 3, 4 }));
	// The source is left as it was, and so is a copy sharing its buffer.
	const String text = "1;2;3";
	const String shared = text;
	text.split_floats(";");
	EXPECT_EQ(text, String("1;2;3"));
	EXPECT_EQ(shared, String("1;2;3"));
}

TEST(StringSplit, SplitFloatsAny) {
	const Vector<String> splitters = { ",", "::", ";" };
	EXPECT_EQ(doubles(String("1;2,3::4").split_floats_any(splitters)), (Doubles { 1, 2, 3, 4 }));
	EXPECT_EQ(doubles(String("1;;2,").split_floats_any(splitters)), (Doubles { 1, 0, 2, 0 }));
	EXPECT_EQ(doubles(String("1;;2,").split_floats_any(splitters, false)), (Doubles { 1, 2 }));
	EXPECT_TRUE(String().split_floats_any(splitters).is_empty());
	EXPECT_EQ(doubles(String("0.5").split_floats_any({})), (Doubles { 0.5 }));
	// The first splitter listed wins where two start at the same place.
	EXPECT_EQ(doubles(String("1.:2").split_floats_any({ ".", ".:" })), (Doubles { 1, 0 })); // fields "1" and ":2"
	EXPECT_EQ(doubles(String("1.:2").split_floats_any({ ".:", "." })), (Doubles { 1, 2 }));
	// An empty splitter in the list is never found (it would match
	// everywhere without moving on).
	EXPECT_EQ(doubles(String("1,2").split_floats_any({ "", "," })), (Doubles { 1, 2 }));
	EXPECT_EQ(doubles(String("1.5").split_floats_any({ "" })), (Doubles { 1.5 }));
}

TEST(StringSplit, SplitIntegers) {
	EXPECT_EQ(ints(String("1,2,x").split_integers(",")), (Ints { 1, 2, 0 }));
	EXPECT_EQ(ints(String("1,,-3").split_integers(",")), (Ints { 1, 0, -3 }));
	EXPECT_EQ(ints(String("1,,-3").split_integers(",", false)), (Ints { 1, -3 }));
	EXPECT_TRUE(String().split_integers(",").is_empty());
	EXPECT_EQ(ints(String("42").split_integers("")), (Ints { 42 }));
	// A field is read on its own: "1020" on "0" is "1", "2" and "".
	EXPECT_EQ(ints(String("1020").split_integers("0")), (Ints { 1, 2, 0 }));
	// The low 32 bits of the value are kept.
	EXPECT_EQ(ints(String("4294967297,-4294967297").split_integers(",")), (Ints { 1, -1 }));
	{
		// An overflow is reported and the value clamped (INT64_MAX: low bits -1).
		ErrorCapture capture;
		EXPECT_EQ(ints(String("7,99999999999999999999").split_integers(",")), (Ints { 7, -1 }));
		EXPECT_EQ(capture.count(), 1u);
	}

	EXPECT_EQ(ints(String("1 2;3").split_integers_any({ " ", ";" })), (Ints { 1, 2, 3 }));
	EXPECT_EQ(ints(String("1  2").split_integers_any({ " ", ";" }, false)), (Ints { 1, 2 }));
	EXPECT_EQ(ints(String("1,2").split_integers_any({ "", "," })), (Ints { 1, 2 }));
	EXPECT_TRUE(String().split_integers_any({ "," }).is_empty());
}

} // namespace test_ustring_split
