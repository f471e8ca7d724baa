#include "core/crypto/crypto_core.h"

#include "core/base/memory.h"
#include "core/base/os_hooks.h"
#include "core/string/ustring.h"

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

extern "C" int mbedtls_hardware_poll(void *p_data, unsigned char *p_output, size_t p_len, size_t *r_olen) {
	*r_olen = 0;
	const OSHooks *os = get_os_hooks();
	const Error err = os == nullptr ? ERR_UNCONFIGURED : os->get_entropy(p_output, int(p_len));
	ERR_FAIL_COND_V(err, MBEDTLS_ERR_ENTROPY_SOURCE_FAILED);
	*r_olen = p_len;
	return 0;
}

namespace crypto_core_local {

// A library context on the engine heap, initialised by p_init.
template <typename T>
T *make_context(void (*p_init)(T *)) {
	T *ctx = static_cast<T *>(memalloc(sizeof(T)));
	CRASH_COND(ctx == nullptr);
	p_init(ctx);
	return ctx;
}

template <typename T>
void free_context(void *p_ctx, void (*p_free)(T *)) {
	if (p_ctx) {
		p_free(static_cast<T *>(p_ctx));
		memfree(p_ctx);
	}
}

inline Error status(int p_ret) {
	return p_ret == 0 ? OK : FAILED;
}

} // namespace crypto_core_local

// RandomSource

CryptoCore::RandomSource::RandomSource() {
	mbedtls_entropy_context *pool = crypto_core_local::make_context(&mbedtls_entropy_init);
	// The operating system's entropy is the pool's only source.
	pool->source_count = 0;
	mbedtls_entropy_add_source(pool, &mbedtls_hardware_poll, nullptr, 32, MBEDTLS_ENTROPY_SOURCE_STRONG);
	entropy = pool;
	ctx = crypto_core_local::make_context(&mbedtls_ctr_drbg_init);
}

CryptoCore::RandomSource::~RandomSource() {
	crypto_core_local::free_context(ctx, &mbedtls_ctr_drbg_free);
	crypto_core_local::free_context(entropy, &mbedtls_entropy_free);
}

Error CryptoCore::RandomSource::init() {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_seed(static_cast<mbedtls_ctr_drbg_context *>(ctx), &mbedtls_entropy_func, entropy, nullptr, 0);
	ERR_FAIL_COND_V_MSG(ret, FAILED, " failed\n  ! mbedtls_ctr_drbg_seed returned an error " + itos(ret) + ".");
	return OK;
}

Error CryptoCore::RandomSource::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const int ret = mbedtls_ctr_drbg_random(ctx, r_buffer, p_bytes);
	ERR_FAIL_COND_V_MSG(ret, FAILED, " failed\n  ! mbedtls_ctr_drbg_seed returned an error " + itos(ret) + ".");
	return OK;
}

// Hashers

CryptoCore::MD5Hasher::MD5Hasher() {
	ctx = crypto_core_local::make_context(&mbedtls_md5_init);
}

CryptoCore::MD5Hasher::~MD5Hasher() {
	crypto_core_local::free_context(ctx, &mbedtls_md5_free);
}

Error CryptoCore::MD5Hasher::start() {
	return crypto_core_local::status(mbedtls_md5_starts_ret(static_cast<mbedtls_md5_context *>(ctx)));
}

Error CryptoCore::MD5Hasher::update(const uint8_t *p_src, size_t p_len) {
	return crypto_core_local::status(mbedtls_md5_update_ret(static_cast<mbedtls_md5_context *>(ctx), p_src, p_len));
}

Error CryptoCore::MD5Hasher::finish(unsigned char r_hash[16]) {
	return crypto_core_local::status(mbedtls_md5_finish_ret(static_cast<mbedtls_md5_context *>(ctx), r_hash));
}

CryptoCore::SHA1Hasher::SHA1Hasher() {
	ctx = crypto_core_local::make_context(&mbedtls_sha1_init);
}

CryptoCore::SHA1Hasher::~SHA1Hasher() {
	crypto_core_local::free_context(ctx, &mbedtls_sha1_free);
}

Error CryptoCore::SHA1Hasher::start() {
	return crypto_core_local::status(mbedtls_sha1_starts_ret(static_cast<mbedtls_sha1_context *>(ctx)));
}

Error CryptoCore::SHA1Hasher::update(const uint8_t *p_src, size_t p_len) {
	return crypto_core_local::status(mbedtls_sha1_update_ret(static_cast<mbedtls_sha1_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA1Hasher::finish(unsigned char r_hash[20]) {
	return crypto_core_local::status(mbedtls_sha1_finish_ret(static_cast<mbedtls_sha1_context *>(ctx), r_hash));
}

CryptoCore::SHA256Hasher::SHA256Hasher() {
	ctx = crypto_core_local::make_context(&mbedtls_sha256_init);
}

CryptoCore::SHA256Hasher::~SHA256Hasher() {
	crypto_core_local::free_context(ctx, &mbedtls_sha256_free);
}

Error CryptoCore::SHA256Hasher::start() {
	// 0: SHA-256, not SHA-224.
	return crypto_core_local::status(mbedtls_sha256_starts_ret(static_cast<mbedtls_sha256_context *>(ctx), 0));
}

Error CryptoCore::SHA256Hasher::update(const uint8_t *p_src, size_t p_len) {
	return crypto_core_local::status(mbedtls_sha256_update_ret(static_cast<mbedtls_sha256_context *>(ctx), p_src, p_len));
}

Error CryptoCore::SHA256Hasher::finish(unsigned char r_hash[32]) {
	return crypto_core_local::status(mbedtls_sha256_finish_ret(static_cast<mbedtls_sha256_context *>(ctx), r_hash));
}

// AESCipher

CryptoCore::AESCipher::AESCipher() {
	ctx = crypto_core_local::make_context(&mbedtls_aes_init);
}

CryptoCore::AESCipher::~AESCipher() {
	crypto_core_local::free_context(ctx, &mbedtls_aes_free);
}

Error CryptoCore::AESCipher::set_encryption_key(const uint8_t *p_key, int p_bits) {
	return crypto_core_local::status(mbedtls_aes_setkey_enc(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESCipher::set_decryption_key(const uint8_t *p_key, int p_bits) {
	return crypto_core_local::status(mbedtls_aes_setkey_dec(static_cast<mbedtls_aes_context *>(ctx), p_key, unsigned(p_bits)));
}

Error CryptoCore::AESCipher::encrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return crypto_core_local::status(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESCipher::decrypt_ecb(const uint8_t p_src[16], uint8_t r_dst[16]) {
	return crypto_core_local::status(mbedtls_aes_crypt_ecb(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESCipher::encrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return crypto_core_local::status(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESCipher::decrypt_cbc(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	return crypto_core_local::status(mbedtls_aes_crypt_cbc(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst));
}

Error CryptoCore::AESCipher::encrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0; // Each call starts at segment offset 0.
	return crypto_core_local::status(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_ENCRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

Error CryptoCore::AESCipher::decrypt_cfb(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_off = 0;
	return crypto_core_local::status(mbedtls_aes_crypt_cfb128(static_cast<mbedtls_aes_context *>(ctx), MBEDTLS_AES_DECRYPT, p_length, &iv_off, r_iv, p_src, r_dst));
}

// Base64

Error CryptoCore::b64_encode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	return crypto_core_local::status(mbedtls_base64_encode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	return crypto_core_local::status(mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len));
}

String CryptoCore::b64_encode_to_string(const uint8_t *p_src, size_t p_src_len) {
	const size_t room = p_src_len / 3 * 4 + 5;
	uint8_t *text = static_cast<uint8_t *>(memalloc(room));
	ERR_FAIL_NULL_V(text, String());
	size_t len = 0;
	String result;
	if (b64_encode(text, room, &len, p_src, p_src_len) == OK) {
		text[len] = 0;
		result = String(reinterpret_cast<const char *>(text));
	}
	memfree(text);
	return result;
}

// One-shot digests

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	return crypto_core_local::status(mbedtls_md5_ret(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	return crypto_core_local::status(mbedtls_sha1_ret(p_src, p_src_len, r_hash));
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]) {
	ERR_FAIL_COND_V(p_src == nullptr && p_src_len > 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(r_hash, ERR_INVALID_PARAMETER);
	// 0: SHA-256, not SHA-224.
	return crypto_core_local::status(mbedtls_sha256_ret(p_src, p_src_len, r_hash, 0));
}
