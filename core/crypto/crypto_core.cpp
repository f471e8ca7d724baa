#include "core/crypto/crypto_core.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	return mbedtls_md5_ret(p_src, p_src_len, r_hash) == 0 ? OK : FAILED;
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	return mbedtls_sha1_ret(p_src, p_src_len, r_hash) == 0 ? OK : FAILED;
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	// 0: SHA-256, not SHA-224.
	return mbedtls_sha256_ret(p_src, p_src_len, r_hash, 0) == 0 ? OK : FAILED;
}
