#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

namespace test_ustring_format {

TEST(TranslationShorthands, TextPassesThroughWithoutAServer) {
	EXPECT_EQ(translate_text("Hello"), "Hello");
	EXPECT_EQ(translate_text("Open", "menu"), "Open");
	EXPECT_EQ(translate_text_plural("file", "files", 0), "files");
	EXPECT_EQ(translate_text_plural("file", "files", 1), "file");
	EXPECT_EQ(translate_text_plural("file", "files", 2, "ctx"), "files");
	EXPECT_EQ(translate_text_plural("file", "files", -1), "files");
}

} // namespace test_ustring_format
