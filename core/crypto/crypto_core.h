#pragma once

// Message digests over byte buffers. Each function writes the whole digest
// (16 bytes for MD5, 20 for SHA-1, 32 for SHA-256) to r_hash and returns OK,
// or FAILED when the digest could not be computed.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <cstddef>
#include <cstdint>

class CryptoCore {
public:
	static constexpr int MD5_SIZE = 16;
	static constexpr int SHA1_SIZE = 20;
	static constexpr int SHA256_SIZE = 32;

	static Error md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]);
};
