#pragma once

// The cryptographic primitives the engine core needs, as thin wrappers over
// Mbed TLS: a random source, incremental and one-shot digests, an AES cipher
// and Base64. Every operation turns the library's status into an Error: OK,
// or FAILED on any library error.
//
// Contexts own their library state on the engine heap, are not copyable and
// carry no locks: each is used by one thread at a time. The one-shot digests
// and the Base64 functions keep no state.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <cstddef>
#include <cstdint>

class String;

class CryptoCore {
public:
	static constexpr int MD5_SIZE = 16;
	static constexpr int SHA1_SIZE = 20;
	static constexpr int SHA256_SIZE = 32;

	// Random bytes from a CTR-DRBG seeded from the operating system's
	// entropy. `init` once before drawing; one draw gives at most 1024 bytes.
	class RandomSource {
		void *entropy = nullptr;
		void *ctx = nullptr;

	public:
		RandomSource();
		~RandomSource();
		RandomSource(const RandomSource &) = delete;
		RandomSource &operator=(const RandomSource &) = delete;

		Error init();
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);
	};

	// Incremental digests: `start`, any number of `update`, then `finish`
	// writes the whole digest.
	class MD5Hasher {
		void *ctx = nullptr;

	public:
		MD5Hasher();
		~MD5Hasher();
		MD5Hasher(const MD5Hasher &) = delete;
		MD5Hasher &operator=(const MD5Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[16]);
	};

	class SHA1Hasher {
		void *ctx = nullptr;

	public:
		SHA1Hasher();
		~SHA1Hasher();
		SHA1Hasher(const SHA1Hasher &) = delete;
		SHA1Hasher &operator=(const SHA1Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[20]);
	};

	class SHA256Hasher {
		void *ctx = nullptr;

	public:
		SHA256Hasher();
		~SHA256Hasher();
		SHA256Hasher(const SHA256Hasher &) = delete;
		SHA256Hasher &operator=(const SHA256Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[32]);
	};

	// AES with one key schedule at a time (128, 192 or 256 bits). CBC and CFB
	// update the IV in place, so consecutive calls continue one stream; CFB
	// uses 128-bit segments and starts each call at segment offset 0, and
	// uses the encryption key schedule in both directions. Source and
	// destination may be the same buffer.
	class AESCipher {
		void *ctx = nullptr;

	public:
		AESCipher();
		~AESCipher();
		AESCipher(const AESCipher &) = delete;
		AESCipher &operator=(const AESCipher &) = delete;

		Error set_encryption_key(const uint8_t *p_key, int p_bits);
		Error set_decryption_key(const uint8_t *p_key, int p_bits);
		Error encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]);
		// p_length is a multiple of 16.
		Error encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error encrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
	};

	// Standard Base64 ("+" and "/", "=" padding). r_len receives the length
	// written; a destination too small, or text outside the alphabet when
	// decoding, gives FAILED. The encoder also writes a terminating 0, so
	// its destination needs one byte more than the text.
	static Error b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// The Base64 text of the bytes; empty on failure.
	static String b64_encode_to_string(const uint8_t *p_src, size_t p_src_len);

	// One-shot digests: the whole digest (16 bytes for MD5, 20 for SHA-1, 32
	// for SHA-256) is written to r_hash.
	static Error md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]);
};

// The entropy source of every RandomSource: fills p_output with p_len bytes
// from the operating system and sets *r_olen; returns 0, or -0x003C (a failed
// entropy source) when the operating system could not give them.
extern "C" int mbedtls_hardware_poll(void *p_data, unsigned char *p_output, size_t p_len, size_t *r_olen);
