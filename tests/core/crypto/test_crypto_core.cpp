#include "core/crypto/crypto_core.h"

#include "core/crypto/digest_tool.h"
#include "core/os/os_test_support.h"
#include "core/string/ustring.h"
#include "test_support.h"
#include "tool_support.h"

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

std::string hex(const std::string &p_bytes) {
	return hex(reinterpret_cast<const unsigned char *>(p_bytes.data()), int(p_bytes.size()));
}

std::string from_hex(const std::string &p_hex) {
	std::string out;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		out += char(std::stoi(p_hex.substr(i, 2), nullptr, 16));
	}
	return out;
}

const uint8_t *bytes(const std::string &p_s) {
	return reinterpret_cast<const uint8_t *>(p_s.data());
}

std::string random_string(size_t p_size, unsigned p_seed) {
	TestRandom rng(p_seed);
	std::string s(p_size, '\0');
	for (char &c : s) {
		c = char(rng.bits());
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

TEST(CryptoCore, PublishedDigestVectors) {
	unsigned char out[32];
	ASSERT_EQ(CryptoCore::sha256(bytes("abc"), 3, out), OK);
	EXPECT_EQ(hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	ASSERT_EQ(CryptoCore::md5(bytes(""), 0, out), OK);
	EXPECT_EQ(hex(out, 16), "d41d8cd98f00b204e9800998ecf8427e");
	ASSERT_EQ(CryptoCore::sha1(bytes("abc"), 3, out), OK);
	EXPECT_EQ(hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Feeds p_in in pieces of growing size and returns the digest.
template <typename H>
std::string incremental(H &r_hasher, const std::string &p_in, int p_size) {
	EXPECT_EQ(r_hasher.start(), OK);
	size_t at = 0;
	for (size_t piece = 0; at < p_in.size(); piece++) {
		const size_t n = std::min(piece, p_in.size() - at);
		EXPECT_EQ(r_hasher.update(bytes(p_in) + at, n), OK);
		at += n;
	}
	unsigned char out[32];
	EXPECT_EQ(r_hasher.finish(out), OK);
	return hex(out, p_size);
}

TEST(CryptoCore, IncrementalDigestsEqualOneShot) {
	CryptoCore::MD5Hasher md5;
	CryptoCore::SHA1Hasher sha1;
	CryptoCore::SHA256Hasher sha256;
	for (const std::string &in : inputs()) {
		unsigned char a[16], b[20], c[32];
		CryptoCore::md5(bytes(in), in.size(), a);
		CryptoCore::sha1(bytes(in), in.size(), b);
		CryptoCore::sha256(bytes(in), in.size(), c);
		// The same hasher serves again after each start.
		EXPECT_EQ(incremental(md5, in, 16), hex(a, 16)) << in.size();
		EXPECT_EQ(incremental(sha1, in, 20), hex(b, 20)) << in.size();
		EXPECT_EQ(incremental(sha256, in, 32), hex(c, 32)) << in.size();
	}

	unsigned char out[32];
	ASSERT_EQ(sha256.start(), OK);
	sha256.update(bytes("a"), 1);
	sha256.update(bytes("bc"), 2);
	ASSERT_EQ(sha256.finish(out), OK);
	EXPECT_EQ(hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoCore, AesBlockVectors) {
	// The example vectors of the AES standard.
	const std::string plain = from_hex("00112233445566778899aabbccddeeff");
	const std::string key = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
	const struct {
		int bits;
		const char *cipher;
	} cases[] = {
		{ 128, "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ 192, "dda97ca4864cdfe06eaf70a0ec0d7191" },
		{ 256, "8ea2b7ca516745bfeafc49904b496089" },
	};
	CryptoCore::AESCipher aes;
	for (const auto &c : cases) {
		uint8_t out[16], back[16];
		ASSERT_EQ(aes.set_encryption_key(bytes(key), c.bits), OK);
		ASSERT_EQ(aes.encrypt_ecb(bytes(plain), out), OK);
		EXPECT_EQ(hex(out, 16), c.cipher) << c.bits;
		ASSERT_EQ(aes.set_decryption_key(bytes(key), c.bits), OK);
		ASSERT_EQ(aes.decrypt_ecb(out, back), OK);
		EXPECT_EQ(hex(back, 16), hex(plain)) << c.bits;
	}
	for (int bits : { 0, 64, 100, 255, 512 }) {
		EXPECT_EQ(aes.set_encryption_key(bytes(key), bits), FAILED) << bits;
		EXPECT_EQ(aes.set_decryption_key(bytes(key), bits), FAILED) << bits;
	}
}

TEST(CryptoCore, AesStreamsContinueAcrossCalls) {
	const std::string key = random_string(32, 1);
	const std::string iv0 = random_string(16, 2);
	const std::string plain = random_string(32, 3);
	CryptoCore::AESCipher aes;
	ASSERT_EQ(aes.set_encryption_key(bytes(key), 256), OK);

	// CBC: 16 + 16 equals 32 at once, and the IV moves on.
	uint8_t iv[16], whole[32], split[32];
	memcpy(iv, iv0.data(), 16);
	ASSERT_EQ(aes.encrypt_cbc(32, iv, bytes(plain), whole), OK);
	memcpy(iv, iv0.data(), 16);
	aes.encrypt_cbc(16, iv, bytes(plain), split);
	aes.encrypt_cbc(16, iv, bytes(plain) + 16, split + 16);
	EXPECT_EQ(hex(split, 32), hex(whole, 32));
	EXPECT_EQ(hex(iv, 16), hex(whole + 16, 16));
	EXPECT_EQ(aes.encrypt_cbc(20, iv, bytes(plain), split), FAILED);

	// CFB: 16 + 1 equals 17 at once; 8 + 9 does not, as each call starts at
	// segment offset 0.
	uint8_t cfb17[17], cfb16_1[17], cfb8_9[17];
	memcpy(iv, iv0.data(), 16);
	aes.encrypt_cfb(17, iv, bytes(plain), cfb17);
	memcpy(iv, iv0.data(), 16);
	aes.encrypt_cfb(16, iv, bytes(plain), cfb16_1);
	aes.encrypt_cfb(1, iv, bytes(plain) + 16, cfb16_1 + 16);
	EXPECT_EQ(hex(cfb16_1, 17), hex(cfb17, 17));
	memcpy(iv, iv0.data(), 16);
	aes.encrypt_cfb(8, iv, bytes(plain), cfb8_9);
	aes.encrypt_cfb(9, iv, bytes(plain) + 8, cfb8_9 + 8);
	EXPECT_EQ(hex(cfb8_9, 8), hex(cfb17, 8));
	EXPECT_NE(hex(cfb8_9 + 8, 9), hex(cfb17 + 8, 9));

	// CFB decrypts with the encryption key schedule, in place.
	uint8_t buf[17];
	memcpy(buf, cfb17, 17);
	memcpy(iv, iv0.data(), 16);
	ASSERT_EQ(aes.decrypt_cfb(17, iv, buf, buf), OK);
	EXPECT_EQ(hex(buf, 17), hex(plain.substr(0, 17)));

	// CBC decrypts with the decryption schedule.
	ASSERT_EQ(aes.set_decryption_key(bytes(key), 256), OK);
	memcpy(iv, iv0.data(), 16);
	uint8_t back[32];
	ASSERT_EQ(aes.decrypt_cbc(32, iv, whole, back), OK);
	EXPECT_EQ(hex(back, 32), hex(plain));
}

TEST(CryptoCore, AesMatchesOpensslTool) {
	QUARN_SKIP_WITHOUT_TOOL("openssl");
	const std::string key = random_string(32, 4);
	const std::string iv0 = random_string(16, 5);
	CryptoCore::AESCipher aes;
	ASSERT_EQ(aes.set_encryption_key(bytes(key), 256), OK);
	for (size_t size : { 16, 17, 32, 100 }) {
		const std::string plain = random_string(size, unsigned(size));
		std::string ours(size, '\0');
		uint8_t iv[16];
		memcpy(iv, iv0.data(), 16);
		aes.encrypt_cfb(size, iv, bytes(plain), reinterpret_cast<uint8_t *>(&ours[0]));
		std::string theirs;
		ASSERT_TRUE(run_tool("openssl enc -aes-256-cfb -K " + hex(key) + " -iv " + hex(iv0) + " -nopad", plain, &theirs));
		EXPECT_EQ(hex(ours), hex(theirs)) << size;

		if (size % 16 == 0) {
			memcpy(iv, iv0.data(), 16);
			aes.encrypt_cbc(size, iv, bytes(plain), reinterpret_cast<uint8_t *>(&ours[0]));
			ASSERT_TRUE(run_tool("openssl enc -aes-256-cbc -K " + hex(key) + " -iv " + hex(iv0) + " -nopad", plain, &theirs));
			EXPECT_EQ(hex(ours), hex(theirs)) << size;
		}
	}
}

TEST(CryptoCore, Base64) {
	const struct {
		const char *plain;
		const char *text;
	} cases[] = {
		{ "", "" },
		{ "f", "Zg==" },
		{ "fo", "Zm8=" },
		{ "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" },
		{ "\xff\xfe\xfd", "//79" },
	};
	for (const auto &c : cases) {
		const std::string plain = c.plain;
		EXPECT_EQ(CryptoCore::b64_encode_to_string(bytes(plain), plain.size()), String(c.text));
		uint8_t out[16];
		size_t len = 99;
		ASSERT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, reinterpret_cast<const uint8_t *>(c.text), strlen(c.text)), OK);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(out), len), plain);
	}

	uint8_t out[16];
	size_t len = 0;
	EXPECT_EQ(CryptoCore::b64_decode(out, sizeof(out), &len, bytes("Zm9v!A=="), 8), FAILED);
	EXPECT_EQ(CryptoCore::b64_decode(out, 2, &len, bytes("Zm9v"), 4), FAILED);
	// The encoder writes a terminating 0 too.
	EXPECT_EQ(CryptoCore::b64_encode(out, 4, &len, bytes("foo"), 3), FAILED);
	EXPECT_EQ(CryptoCore::b64_encode(out, 5, &len, bytes("foo"), 3), OK);
	EXPECT_EQ(len, 4u);
}

TEST(CryptoCore, Base64MatchesSystemTool) {
	QUARN_SKIP_WITHOUT_TOOL("base64");
	for (size_t size : { 1, 2, 3, 100, 1000 }) {
		const std::string data = random_string(size, unsigned(size) + 10);
		std::string theirs;
		ASSERT_TRUE(run_tool("base64 -w0", data, &theirs));
		EXPECT_EQ(CryptoCore::b64_encode_to_string(bytes(data), data.size()), String(theirs.c_str())) << size;
	}
}

TEST(CryptoCore, RandomSourceDrawsFromTheOperatingSystem) {
	TestOS os;
	// The report below reaches the OS's logger chain too: keep it off the terminal.
	os.record_output();
	CryptoCore::RandomSource random;
	ASSERT_EQ(random.init(), OK);
	uint8_t a[32] = {}, b[32] = {};
	ASSERT_EQ(random.get_random_bytes(a, sizeof(a)), OK);
	ASSERT_EQ(random.get_random_bytes(b, sizeof(b)), OK);
	EXPECT_NE(hex(a, 32), hex(b, 32));
	EXPECT_NE(hex(a, 32), std::string(64, '0'));
	// The library's limit for one request.
	std::vector<uint8_t> big(1025);
	EXPECT_EQ(random.get_random_bytes(big.data(), 1024), OK);
	ErrorCapture capture;
	EXPECT_EQ(random.get_random_bytes(big.data(), 1025), FAILED);
	EXPECT_EQ(capture.last_message(), " failed\n  ! mbedtls_ctr_drbg_seed returned an error -54.");
}

TEST(CryptoCore, RandomSourceWithoutEntropyFails) {
	if (OS::get_singleton() != nullptr) {
		GTEST_SKIP() << "an operating-system object exists";
	}
	unsigned char out[8];
	size_t olen = 5;
	ErrorCapture capture;
	EXPECT_EQ(mbedtls_hardware_poll(nullptr, out, sizeof(out), &olen), -0x003C);
	EXPECT_EQ(olen, 0u);
	EXPECT_EQ(capture.last_error(), "Condition \"err\" is true. Returning: -0x003C");

	capture.clear();
	CryptoCore::RandomSource random;
	EXPECT_EQ(random.init(), FAILED);
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports().front().error, "Condition \"err\" is true. Returning: -0x003C");
	EXPECT_EQ(capture.last_error(), "Condition \"ret\" is true. Returning: FAILED");
	EXPECT_EQ(capture.last_message(), " failed\n  ! mbedtls_ctr_drbg_seed returned an error -52.");
}

} // namespace test_crypto_core
