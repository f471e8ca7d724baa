#include "core/string/ustring.h"

#include "core/crypto/digest_tool.h"
#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_digest {

// UTF-8 texts: empty, ASCII, Latin-1 range, CJK and a character outside the
// basic plane.
const char *const texts[] = {
	"",
	"abc",
	"\xc3\xa9",
	"Gr\xc3\xbc\xc3\x9f"
	"e, \xe4\xb8\x96\xe7\x95\x8c \xf0\x9f\x98\x80!",
	"line\nbreak\ttab",
};

TEST(StringDigest, TextFormsMatchSystemToolsOverUtf8Bytes) {
	for (const char *t : texts) {
		const String s = String::from_utf8(t);
		EXPECT_EQ(s.md5_text(), String(digest_with_tool("md5sum", t).c_str())) << t;
		EXPECT_EQ(s.sha1_text(), String(digest_with_tool("sha1sum", t).c_str())) << t;
		EXPECT_EQ(s.sha256_text(), String(digest_with_tool("sha256sum", t).c_str())) << t;
	}
}

TEST(StringDigest, KnownValues) {
	EXPECT_EQ(String("abc").md5_text(), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(String("abc").sha1_text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
	EXPECT_EQ(String("abc").sha256_text(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	// The code point U+00E9 is hashed as its two UTF-8 bytes, not as one byte.
	EXPECT_EQ(String::from_utf8("\xc3\xa9").md5_text(), String(digest_with_tool("md5sum", "\xc3\xa9").c_str()));
	EXPECT_NE(String::from_utf8("\xc3\xa9").md5_text(), String(digest_with_tool("md5sum", "\xe9").c_str()));
}

TEST(StringDigest, BufferFormsHoldTheRawBytes) {
	for (const char *t : texts) {
		const String s = String::from_utf8(t);
		const Vector<uint8_t> md5 = s.md5_buffer();
		const Vector<uint8_t> sha1 = s.sha1_buffer();
		const Vector<uint8_t> sha256 = s.sha256_buffer();
		ASSERT_EQ(md5.size(), 16);
		ASSERT_EQ(sha1.size(), 20);
		ASSERT_EQ(sha256.size(), 32);
		EXPECT_EQ(String::hex_from_bytes(md5.ptr(), 16), s.md5_text());
		EXPECT_EQ(String::hex_from_bytes(sha1.ptr(), 20), s.sha1_text());
		EXPECT_EQ(String::hex_from_bytes(sha256.ptr(), 32), s.sha256_text());
	}
}

} // namespace test_ustring_digest
