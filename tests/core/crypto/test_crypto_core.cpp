#include "core/crypto/crypto_core.h"

#include "core/crypto/digest_tool.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_crypto_core {

std::string hex(const unsigned char *p_bytes, int p_count) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (int i = 0; i < p_count; i++) {
		s += digits[p_bytes[i] >> 4];
		s += digits[p_bytes[i] & 15];
	}
	return s;
}

std::vector<std::string> inputs() {
	std::string all_bytes;
	for (int i = 0; i < 256; i++) {
		all_bytes += char(i);
	}
	return {
		"",
		"abc",
		"The quick brown fox jumps over the lazy dog",
		std::string("nul\0inside", 10),
		all_bytes,
		std::string(1000, 'a'), // several blocks
	};
}

TEST(CryptoCore, DigestsMatchSystemTools) {
	for (const std::string &in : inputs()) {
		const uint8_t *p = reinterpret_cast<const uint8_t *>(in.data());
		unsigned char md5[16], sha1[20], sha256[32];
		ASSERT_EQ(CryptoCore::md5(p, in.size(), md5), OK);
		ASSERT_EQ(CryptoCore::sha1(p, in.size(), sha1), OK);
		ASSERT_EQ(CryptoCore::sha256(p, in.size(), sha256), OK);
		EXPECT_EQ(hex(md5, 16), digest_with_tool("md5sum", in)) << in.size();
		EXPECT_EQ(hex(sha1, 20), digest_with_tool("sha1sum", in)) << in.size();
		EXPECT_EQ(hex(sha256, 32), digest_with_tool("sha256sum", in)) << in.size();
	}
}

TEST(CryptoCore, NullSourceWithZeroLengthIsTheEmptyDigest) {
	unsigned char md5[16];
	ASSERT_EQ(CryptoCore::md5(nullptr, 0, md5), OK);
	EXPECT_EQ(hex(md5, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(CryptoCore, NullPointersWithDataAreRefused) {
	ErrorCapture capture;
	unsigned char out[32];
	EXPECT_EQ(CryptoCore::sha256(nullptr, 4, out), ERR_INVALID_PARAMETER);
	const uint8_t byte = 1;
	EXPECT_EQ(CryptoCore::sha1(&byte, 1, nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
}

} // namespace test_crypto_core
