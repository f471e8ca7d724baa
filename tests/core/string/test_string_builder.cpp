#include "core/string/string_buffer.h"
#include "core/string/string_builder.h"
#include "core/string/ustring.h"

#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_string_builder {

/* CharString and Char16String */

TEST(CharString, CopiedFromACString) {
	const CharString cs = "bytes";
	EXPECT_EQ(cs.length(), 5);
	EXPECT_EQ(cs.size(), 6);
	EXPECT_FALSE(cs.is_empty());
	EXPECT_STREQ(cs.get_data(), "bytes");

	const CharString empty = "";
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.size(), 0);
	ASSERT_NE(empty.get_data(), nullptr);
	EXPECT_STREQ(empty.get_data(), "");
	EXPECT_EQ(CharString(static_cast<const char *>(nullptr)).size(), 0);

	// Assignment releases the old text.
	CharString assigned = "old";
	const CharString kept = assigned;
	assigned = "";
	EXPECT_EQ(assigned.size(), 0);
	assigned = "new text";
	EXPECT_STREQ(assigned.get_data(), "new text");
	EXPECT_STREQ(kept.get_data(), "old");

	// Its own text, shrunk far enough to move the buffer.
	CharString self = "a text long enough to shrink its buffer";
	self = self.get_data() + 36;
	EXPECT_STREQ(self.get_data(), "fer");
}

TEST(CharString, CopiesShareUntilWritten) {
	CharString a = "abc";
	CharString b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.ptrw()[0] = 'x';
	EXPECT_STREQ(a.get_data(), "abc");
	EXPECT_STREQ(b.get_data(), "xbc");

	CharString grown;
	ASSERT_EQ(grown.resize(3), OK);
	grown.ptrw()[0] = 'h';
	grown.ptrw()[1] = 'i';
	grown.ptrw()[2] = 0;
	EXPECT_EQ(grown.length(), 2);
	EXPECT_STREQ(grown.get_data(), "hi");
}

TEST(CharString, EqualityAndHash) {
	EXPECT_TRUE(CharString("abc") == CharString("abc"));
	EXPECT_FALSE(CharString("abc") == CharString("abd"));
	EXPECT_TRUE(CharString("abc") != CharString("ab"));
	EXPECT_TRUE(CharString() == CharString(""));

	// h = h * 33 ^ byte, from 5381, bytes unsigned.
	EXPECT_EQ(CharString().hash(), 5381u);
	EXPECT_EQ(CharString("a").hash(), (5381u * 33) ^ 'a');
	EXPECT_EQ(CharString("\xe9").hash(), (5381u * 33) ^ 0xe9);
	EXPECT_EQ(CharString("ab").hash(), (((5381u * 33) ^ 'a') * 33) ^ 'b');
}

TEST(Char16String, TerminatedUtf16) {
	const Char16String ws = u"wide \U0001F600";
	EXPECT_EQ(ws.length(), 7);
	EXPECT_EQ(ws.size(), 8);
	EXPECT_EQ(std::u16string(ws.get_data()), std::u16string(u"wide \U0001F600"));
	EXPECT_TRUE(ws == String(U"wide \U0001F600").utf16());
	EXPECT_EQ(Char16String().get_data()[0], 0);
	EXPECT_EQ(Char16String(u"ab").hash(), (((5381u * 33) ^ 'a') * 33) ^ 'b');
}

/* StringBuilder */

TEST(StringBuilder, JoinsPiecesInOrder) {
	StringBuilder sb;
	sb.append(String("ab")).append("cd").append(String("ef"));
	EXPECT_EQ(sb.as_string(), "abcdef");
	// Joining leaves the builder as it was.
	EXPECT_EQ(sb.as_string(), "abcdef");
	sb.append(String(U"\U0001F600"));
	sb.append("\xe9");
	EXPECT_EQ(sb.as_string(), String(U"abcdef\U0001F600\u00e9"));
}

TEST(StringBuilder, EmptyPieces) {
	StringBuilder only_empty_strings;
	only_empty_strings.append(String()).append(String(""));
	EXPECT_TRUE(only_empty_strings.as_string().is_empty());
	EXPECT_EQ(only_empty_strings.as_string().size(), 0);

	StringBuilder empty_c_string;
	empty_c_string.append("");
	EXPECT_TRUE(empty_c_string.as_string().is_empty());

	StringBuilder mixed;
	mixed.append("").append(String("x")).append("").append(String()).append("y");
	EXPECT_EQ(mixed.as_string(), "xy");

	EXPECT_TRUE(StringBuilder().as_string().is_empty());
}

TEST(StringBuilder, HoldsItsStrings) {
	StringBuilder sb;
	{
		String temporary = "gone";
		sb.append(temporary);
		temporary = "changed";
	}
	EXPECT_EQ(sb.as_string(), "gone");

	// A larger mix, against plain concatenation.
	StringBuilder many;
	String expected;
	for (int i = 0; i < 200; i++) {
		if (i % 3 == 0) {
			many.append("c-string ");
			expected += "c-string ";
		} else {
			const String piece = String::chr(U'A' + (i % 26)) + U"\u20ac ";
			many.append(piece);
			expected += piece;
		}
	}
	EXPECT_EQ(many.as_string(), expected);
	EXPECT_EQ(many.as_string().size(), int64_t(expected.length()) + 1);
}

/* StringBuffer */

TEST(StringBuffer, GrowsPastItsInlinePart) {
	StringBuffer buffer;
	EXPECT_TRUE(buffer.is_empty());
	EXPECT_TRUE(buffer.as_string().is_empty());

	String expected;
	for (int i = 0; i < 300; i++) {
		const char32_t c = i % 2 ? char32_t(0x1F600 + i) : char32_t('a' + i % 26);
		buffer += c;
		expected += c;
		if (i == 63 || i == 64 || i == 299) {
			EXPECT_EQ(buffer.length(), i + 1);
			EXPECT_EQ(buffer.as_string(), expected);
		}
	}
	const String text = buffer.as_string();
	EXPECT_EQ(text.size(), 301);

	buffer.clear();
	EXPECT_TRUE(buffer.as_string().is_empty());
	buffer.append('x').append('y');
	EXPECT_EQ(buffer.as_string(), "xy");
	EXPECT_EQ(text, expected);
}

} // namespace test_string_builder
