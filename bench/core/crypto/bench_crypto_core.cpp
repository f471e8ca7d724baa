// The crypto core against OpenSSL's libcrypto: MD5, SHA-256 and AES-256 in
// CFB mode over 1 KiB and 1 MiB buffers.

#include "bench/bench_pairs.h"
#include "core/crypto/crypto_core.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

namespace bench_crypto_core {

std::vector<uint8_t> make_buffer(int64_t p_size) {
	std::mt19937 rng(42);
	std::vector<uint8_t> buffer(static_cast<size_t>(p_size));
	for (uint8_t &b : buffer) {
		b = uint8_t(rng());
	}
	return buffer;
}

void md5(benchmark::State &state) {
	const std::vector<uint8_t> in = make_buffer(state.range(0));
	unsigned char out[16];
	for (auto _ : state) {
		benchmark::DoNotOptimize(CryptoCore::md5(in.data(), in.size(), out));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void sha256(benchmark::State &state) {
	const std::vector<uint8_t> in = make_buffer(state.range(0));
	unsigned char out[32];
	for (auto _ : state) {
		benchmark::DoNotOptimize(CryptoCore::sha256(in.data(), in.size(), out));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void aes256_cfb(benchmark::State &state) {
	const std::vector<uint8_t> in = make_buffer(state.range(0));
	std::vector<uint8_t> out(in.size());
	const std::vector<uint8_t> key = make_buffer(32);
	CryptoCore::AESCipher aes;
	aes.set_encryption_key(key.data(), 256);
	uint8_t iv[16] = {};
	for (auto _ : state) {
		benchmark::DoNotOptimize(aes.encrypt_cfb(in.size(), iv, in.data(), out.data()));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void openssl_digest(benchmark::State &state, const EVP_MD *p_md) {
	const std::vector<uint8_t> in = make_buffer(state.range(0));
	unsigned char out[EVP_MAX_MD_SIZE];
	unsigned int len = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(EVP_Digest(in.data(), in.size(), out, &len, p_md, nullptr));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

void openssl_md5(benchmark::State &state) {
	openssl_digest(state, EVP_md5());
}

void openssl_sha256(benchmark::State &state) {
	openssl_digest(state, EVP_sha256());
}

void openssl_aes256_cfb(benchmark::State &state) {
	const std::vector<uint8_t> in = make_buffer(state.range(0));
	std::vector<uint8_t> out(in.size());
	const std::vector<uint8_t> key = make_buffer(32);
	const uint8_t iv[16] = {};
	EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
	for (auto _ : state) {
		int len = 0;
		EVP_EncryptInit_ex(ctx, EVP_aes_256_cfb128(), nullptr, key.data(), iv);
		benchmark::DoNotOptimize(EVP_EncryptUpdate(ctx, out.data(), &len, in.data(), int(in.size())));
	}
	EVP_CIPHER_CTX_free(ctx);
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace bench_crypto_core

BENCHMARK(bench_crypto_core::md5)->Arg(1024)->Arg(1 << 20);
BENCHMARK(bench_crypto_core::openssl_md5)->Arg(1024)->Arg(1 << 20);
BENCHMARK(bench_crypto_core::sha256)->Arg(1024)->Arg(1 << 20);
BENCHMARK(bench_crypto_core::openssl_sha256)->Arg(1024)->Arg(1 << 20);
BENCHMARK(bench_crypto_core::aes256_cfb)->Arg(1024)->Arg(1 << 20);
BENCHMARK(bench_crypto_core::openssl_aes256_cfb)->Arg(1024)->Arg(1 << 20);

// OpenSSL uses the processor's SHA instructions where it has them; the
// engine's library does not.
QUARN_BENCH_PAIR(bench_crypto_core::md5, bench_crypto_core::openssl_md5, 1.5);
QUARN_BENCH_PAIR(bench_crypto_core::sha256, bench_crypto_core::openssl_sha256, 8.0);
QUARN_BENCH_PAIR(bench_crypto_core::aes256_cfb, bench_crypto_core::openssl_aes256_cfb, 1.5);

QUARN_BENCH_PAIRS_MAIN();
