// Compression front end against the libraries called directly: Deflate and
// gzip against zlib at its default level (as `gzip -6`), Zstandard against
// libzstd at level 3 (as `zstd -3`), FastLZ against lz4. Throughput is in
// bytes of uncompressed data.

#include "bench/bench_pairs.h"
#include "core/io/compression.h"
#include "core/io/fastlz.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <random>
#include <vector>

namespace bench_compression {

constexpr int64_t SIZE = 1 << 20;

// Word soup with some noise: compresses to roughly a third.
const std::vector<uint8_t> &corpus() {
	static const std::vector<uint8_t> data = [] {
		std::mt19937 rng(42);
		const char *words[] = { "entity ", "transform ", "position ", "velocity ", "mesh ", "material ", "texture ", "{\n", "}\n", "= ", "0.5, ", "1.0, " };
		std::vector<uint8_t> b;
		while (int64_t(b.size()) < SIZE) {
			if (rng() % 8 == 0) {
				b.push_back(uint8_t(rng()));
			} else {
				const char *w = words[rng() % 12];
				b.insert(b.end(), w, w + strlen(w));
			}
		}
		b.resize(SIZE);
		return b;
	}();
	return data;
}

void front_compress(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> out(static_cast<size_t>(Compression::get_max_compressed_buffer_size(SIZE, p_mode)));
	int64_t size = 0;
	for (auto _ : state) {
		size = Compression::compress(out.data(), in.data(), SIZE, p_mode);
		benchmark::DoNotOptimize(size);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
	state.counters["ratio"] = double(size) / double(SIZE);
}

void front_decompress(benchmark::State &state, Compression::Mode p_mode) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> packed(static_cast<size_t>(Compression::get_max_compressed_buffer_size(SIZE, p_mode)));
	const int64_t size = Compression::compress(packed.data(), in.data(), SIZE, p_mode);
	std::vector<uint8_t> out(SIZE);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), SIZE, packed.data(), size, p_mode));
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void compress_fastlz(benchmark::State &state) {
	front_compress(state, Compression::MODE_FASTLZ);
}
void compress_deflate(benchmark::State &state) {
	front_compress(state, Compression::MODE_DEFLATE);
}
void compress_gzip(benchmark::State &state) {
	front_compress(state, Compression::MODE_GZIP);
}
void compress_zstd(benchmark::State &state) {
	front_compress(state, Compression::MODE_ZSTD);
}
void decompress_fastlz(benchmark::State &state) {
	front_decompress(state, Compression::MODE_FASTLZ);
}
void decompress_deflate(benchmark::State &state) {
	front_decompress(state, Compression::MODE_DEFLATE);
}
void decompress_gzip(benchmark::State &state) {
	front_decompress(state, Compression::MODE_GZIP);
}
void decompress_zstd(benchmark::State &state) {
	front_decompress(state, Compression::MODE_ZSTD);
}

// Growing the output in steps, for data of unknown decoded size.
void decompress_dynamic_gzip(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> packed(static_cast<size_t>(Compression::get_max_compressed_buffer_size(SIZE, Compression::MODE_GZIP)));
	const int64_t size = Compression::compress(packed.data(), in.data(), SIZE, Compression::MODE_GZIP);
	for (auto _ : state) {
		Vector<uint8_t> out;
		benchmark::DoNotOptimize(Compression::decompress_dynamic(&out, -1, packed.data(), size, Compression::MODE_GZIP));
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

// The libraries called directly.

void zlib_compress_gzip6(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> out(SIZE * 2);
	uLong size = 0;
	for (auto _ : state) {
		z_stream strm = {};
		deflateInit2(&strm, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
		strm.next_in = const_cast<Bytef *>(in.data());
		strm.avail_in = uInt(SIZE);
		strm.next_out = out.data();
		strm.avail_out = uInt(out.size());
		deflate(&strm, Z_FINISH);
		size = strm.total_out;
		deflateEnd(&strm);
		benchmark::DoNotOptimize(size);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
	state.counters["ratio"] = double(size) / double(SIZE);
}

void zlib_decompress_gzip(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> packed(SIZE * 2);
	z_stream c = {};
	deflateInit2(&c, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
	c.next_in = const_cast<Bytef *>(in.data());
	c.avail_in = uInt(SIZE);
	c.next_out = packed.data();
	c.avail_out = uInt(packed.size());
	deflate(&c, Z_FINISH);
	const uLong size = c.total_out;
	deflateEnd(&c);
	std::vector<uint8_t> out(SIZE);
	for (auto _ : state) {
		z_stream strm = {};
		inflateInit2(&strm, 31);
		strm.next_in = packed.data();
		strm.avail_in = uInt(size);
		strm.next_out = out.data();
		strm.avail_out = uInt(SIZE);
		benchmark::DoNotOptimize(inflate(&strm, Z_FINISH));
		inflateEnd(&strm);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void zstd_compress3(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> out(ZSTD_compressBound(SIZE));
	size_t size = 0;
	for (auto _ : state) {
		size = ZSTD_compress(out.data(), out.size(), in.data(), SIZE, 3);
		benchmark::DoNotOptimize(size);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
	state.counters["ratio"] = double(size) / double(SIZE);
}

void zstd_decompress(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> packed(ZSTD_compressBound(SIZE));
	const size_t size = ZSTD_compress(packed.data(), packed.size(), in.data(), SIZE, 3);
	std::vector<uint8_t> out(SIZE);
	ZSTD_DCtx *ctx = ZSTD_createDCtx();
	for (auto _ : state) {
		benchmark::DoNotOptimize(ZSTD_decompressDCtx(ctx, out.data(), SIZE, packed.data(), size));
	}
	ZSTD_freeDCtx(ctx);
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void fastlz_compress_level1(benchmark::State &state) {
	const int level = 1;
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> out(SIZE * 2);
	int size = 0;
	for (auto _ : state) {
		size = fastlz_compress_level(level, in.data(), int(SIZE), out.data());
		benchmark::DoNotOptimize(size);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
	state.counters["ratio"] = double(size) / double(SIZE);
}

void fastlz_decompress_level1(benchmark::State &state) {
	const int level = 1;
	const std::vector<uint8_t> &in = corpus();
	std::vector<uint8_t> packed(SIZE * 2);
	const int size = fastlz_compress_level(level, in.data(), int(SIZE), packed.data());
	std::vector<uint8_t> out(SIZE);
	for (auto _ : state) {
		benchmark::DoNotOptimize(fastlz_decompress(packed.data(), size, out.data(), int(SIZE)));
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

void lz4_compress(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<char> out(static_cast<size_t>(LZ4_compressBound(int(SIZE))));
	int size = 0;
	for (auto _ : state) {
		size = LZ4_compress_default(reinterpret_cast<const char *>(in.data()), out.data(), int(SIZE), int(out.size()));
		benchmark::DoNotOptimize(size);
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
	state.counters["ratio"] = double(size) / double(SIZE);
}

void lz4_decompress(benchmark::State &state) {
	const std::vector<uint8_t> &in = corpus();
	std::vector<char> packed(static_cast<size_t>(LZ4_compressBound(int(SIZE))));
	const int size = LZ4_compress_default(reinterpret_cast<const char *>(in.data()), packed.data(), int(SIZE), int(packed.size()));
	std::vector<char> out(SIZE);
	for (auto _ : state) {
		benchmark::DoNotOptimize(LZ4_decompress_safe(packed.data(), out.data(), size, int(SIZE)));
	}
	state.SetBytesProcessed(state.iterations() * SIZE);
}

} // namespace bench_compression

BENCHMARK(bench_compression::compress_fastlz);
BENCHMARK(bench_compression::compress_deflate);
BENCHMARK(bench_compression::compress_gzip);
BENCHMARK(bench_compression::compress_zstd);
BENCHMARK(bench_compression::decompress_fastlz);
BENCHMARK(bench_compression::decompress_deflate);
BENCHMARK(bench_compression::decompress_gzip);
BENCHMARK(bench_compression::decompress_zstd);
BENCHMARK(bench_compression::decompress_dynamic_gzip);
BENCHMARK(bench_compression::zlib_compress_gzip6);
BENCHMARK(bench_compression::zlib_decompress_gzip);
BENCHMARK(bench_compression::zstd_compress3);
BENCHMARK(bench_compression::zstd_decompress);
BENCHMARK(bench_compression::fastlz_compress_level1);
BENCHMARK(bench_compression::fastlz_decompress_level1);
BENCHMARK(bench_compression::lz4_compress);
BENCHMARK(bench_compression::lz4_decompress);

QUARN_BENCH_PAIR(bench_compression::compress_gzip, bench_compression::zlib_compress_gzip6, 1.2);
QUARN_BENCH_PAIR(bench_compression::decompress_gzip, bench_compression::zlib_decompress_gzip, 1.2);
QUARN_BENCH_PAIR(bench_compression::decompress_dynamic_gzip, bench_compression::zlib_decompress_gzip, 1.5);
QUARN_BENCH_PAIR(bench_compression::compress_zstd, bench_compression::zstd_compress3, 1.2);
QUARN_BENCH_PAIR(bench_compression::decompress_zstd, bench_compression::zstd_decompress, 1.3);
QUARN_BENCH_PAIR(bench_compression::compress_fastlz, bench_compression::lz4_compress, 2.5);
QUARN_BENCH_PAIR(bench_compression::decompress_fastlz, bench_compression::lz4_decompress, 4.0);

QUARN_BENCH_PAIRS_MAIN();
