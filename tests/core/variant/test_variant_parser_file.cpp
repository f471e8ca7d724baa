#include "core/variant/variant_parser.h"

#include "core/io/file_test_support.h"
#include "core/variant/array.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef VariantParser VP;

// A file stream over p_bytes written to the scratch directory.
struct FileText {
	VP::StreamFile stream;

	FileText(const FileEnvironment &p_env, const std::string &p_bytes, bool p_readahead = true) :
			stream(p_readahead) {
		EXPECT_TRUE(write_raw(p_env.path("text.cfg"), p_bytes));
		stream.f = FileAccess::open(p_env.engine_path("text.cfg"), FileAccess::READ);
		EXPECT_TRUE(stream.f.is_valid());
	}
};

Variant read_value(const FileEnvironment &p_env, const std::string &p_bytes, Error p_expected = OK) {
	FileText file(p_env, p_bytes);
	Variant value;
	String error;
	int line = 0;
	EXPECT_EQ(VP::parse(&file.stream, value, error, line), p_expected) << p_bytes << ": " << to_std(error);
	return value;
}

TEST(VariantParserFile, StringsAreUtf8Bytes) {
	FileEnvironment env;

	EXPECT_EQ(read_value(env, "\"caf\xc3\xa9\""), Variant(String(U"caf\u00e9")));
	// Escapes stand for bytes of the UTF-8 text.
	EXPECT_EQ(read_value(env, "\"\\u00c3\\u00a9\""), Variant(String(U"\u00e9")));
	EXPECT_EQ(read_value(env, "&\"n\xc3\xa9\""), Variant(StringName(String(U"n\u00e9"))));
	// A byte-order mark opening a string is dropped.
	EXPECT_EQ(read_value(env, "\"\xef\xbb\xbfx\""), Variant("x"));

	// One lone byte is not UTF-8: it is replaced, with a report.
	{
		ErrorCapture capture;
		EXPECT_EQ(read_value(env, "\"\\u00e9\""), Variant(String(U"\ufffd")));
	}
	// An escape above 255 stands for no byte: a space, with a report.
	{
		ErrorCapture capture;
		EXPECT_EQ(read_value(env, "\"a\\u0100b\""), Variant("a b"));
	}
}

TEST(VariantParserFile, NulEndsTheInput) {
	FileEnvironment env;

	const std::string text("[1, 2]\0[3]", 10);
	FileText file(env, text);
	Variant value;
	String error;
	int line = 0;
	ASSERT_EQ(VP::parse(&file.stream, value, error, line), OK);
	EXPECT_EQ(value, Variant(Array({ int64_t(1), int64_t(2) })));
	EXPECT_EQ(VP::parse(&file.stream, value, error, line), ERR_FILE_EOF);
}

TEST(VariantParserFile, SettingsFileWithAndWithoutReadAhead) {
	FileEnvironment env;

	const std::string text = "; comment\n[caf\xc3\xa9 section]\nkey=\"v\xc3\xa9\"\nlist=[1,\n2]\n[node name=\"x\"]\n";
	for (const bool readahead : { true, false }) {
		FileText file(env, text, readahead);
		int line = 0;
		String error;
		VP::Tag tag;
		String assign;
		Variant value;
		ASSERT_EQ(VP::parse_tag_assign_eof(&file.stream, line, error, tag, assign, value, nullptr, true), OK);
		EXPECT_EQ(tag.name, String(U"caf\u00e9 section"));
		ASSERT_EQ(VP::parse_tag_assign_eof(&file.stream, line, error, tag, assign, value, nullptr, true), OK);
		EXPECT_EQ(assign, "key");
		EXPECT_EQ(value, Variant(String(U"v\u00e9")));
		ASSERT_EQ(VP::parse_tag_assign_eof(&file.stream, line, error, tag, assign, value, nullptr, true), OK);
		EXPECT_EQ(assign, "list");
		EXPECT_EQ(value, Variant(Array({ int64_t(1), int64_t(2) })));
		// The scene format reads its headers in token mode.
		ASSERT_EQ(VP::parse_tag_assign_eof(&file.stream, line, error, tag, assign, value, nullptr, false), OK);
		EXPECT_EQ(tag.name, "node");
		EXPECT_EQ(tag.fields["name"], Variant("x"));
		EXPECT_EQ(VP::parse_tag_assign_eof(&file.stream, line, error, tag, assign, value, nullptr, true), ERR_FILE_EOF);
		EXPECT_EQ(line, 6);
	}
}

TEST(VariantParserFile, LongFilesCrossTheReadAheadBuffer) {
	FileEnvironment env;

	// Strings and numbers that straddle the 2048-code-point refills.
	std::string text = "[";
	for (int i = 0; i < 2000; i++) {
		text += "\"item " + std::to_string(i) + "\", " + std::to_string(i * 3) + ", ";
	}
	text += "]";
	const Array array = read_value(env, text);
	ASSERT_EQ(array.size(), 4000);
	EXPECT_EQ(array[3998], Variant("item 1999"));
	EXPECT_EQ(array[3999], Variant(int64_t(5997)));
}

} // namespace
