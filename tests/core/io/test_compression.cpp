#include "core/io/compression.h"

#include "core/templates/vector.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_compression {

typedef std::vector<uint8_t> Bytes;

const Compression::Mode ENCODING_MODES[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };

Bytes to_bytes(const std::string &p_s) {
	return Bytes(p_s.begin(), p_s.end());
}

std::string to_string(const Bytes &p_b) {
	return std::string(p_b.begin(), p_b.end());
}

Bytes to_bytes(const Vector<uint8_t> &p_v) {
	return Bytes(p_v.ptr(), p_v.ptr() + p_v.size());
}

Bytes compress(const Bytes &p_in, Compression::Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_in.size()), p_mode);
	EXPECT_GT(bound, 0);
	Bytes out(static_cast<size_t>(bound));
	const int64_t size = Compression::compress(out.data(), p_in.data(), int64_t(p_in.size()), p_mode);
	EXPECT_GT(size, 0);
	EXPECT_LE(size, bound);
	out.resize(size_t(size > 0 ? size : 0));
	return out;
}

// Decodes into a buffer of exactly p_size bytes; the result is cut to what
// the front end returned.
Bytes decompress(const Bytes &p_in, int64_t p_size, Compression::Mode p_mode, int64_t *r_ret = nullptr) {
	Bytes out(static_cast<size_t>(p_size));
	const int64_t ret = Compression::decompress(out.data(), p_size, p_in.data(), int64_t(p_in.size()), p_mode);
	if (r_ret) {
		*r_ret = ret;
	}
	out.resize(size_t(ret > 0 ? ret : 0));
	return out;
}

int decompress_dynamic(const Bytes &p_in, int64_t p_cap, Compression::Mode p_mode, Bytes *r_out) {
	Vector<uint8_t> out;
	out.resize(3); // emptied first
	const int ret = Compression::decompress_dynamic(&out, p_cap, p_in.data(), int64_t(p_in.size()), p_mode);
	*r_out = to_bytes(out);
	return ret;
}

Bytes sample(size_t p_size, unsigned p_seed = 1) {
	TestRandom rng(p_seed);
	const char *words[] = { "alpha ", "beta ", "gamma ", "delta ", "epsilon ", "\n", "zeta ", "eta " };
	Bytes b;
	while (b.size() < p_size) {
		if (rng.below(16) == 0) {
			b.push_back(uint8_t(rng.bits()));
		} else {
			const char *w = words[rng.below(8)];
			b.insert(b.end(), w, w + strlen(w));
		}
	}
	b.resize(p_size);
	return b;
}

// Restores the process-wide settings a test changes.
struct SettingsScope {
	bool ldm = Compression::zstd_long_distance_matching;
	int zstd_level = Compression::zstd_compression_level;
	int window = Compression::zstd_window_log_size;
	int zlib_level = Compression::zlib_compression_level;
	int gzip_level = Compression::gzip_compression_level;
	~SettingsScope() {
		Compression::zstd_long_distance_matching = ldm;
		Compression::zstd_compression_level = zstd_level;
		Compression::zstd_window_log_size = window;
		Compression::zlib_compression_level = zlib_level;
		Compression::gzip_compression_level = gzip_level;
	}
};

TEST(Compression, SettingsStartAtTheirDefaults) {
	EXPECT_FALSE(Compression::zstd_long_distance_matching);
	EXPECT_EQ(Compression::zstd_compression_level, 3);
	EXPECT_EQ(Compression::zstd_window_log_size, 27);
	EXPECT_EQ(Compression::zlib_compression_level, -1);
	EXPECT_EQ(Compression::gzip_compression_level, -1);
	EXPECT_EQ(Compression::dynamic_chunk_size, 16384);
}

TEST(Compression, EveryModeRoundTrips) {
	const Bytes inputs[] = { {}, to_bytes("a"), to_bytes("fifteen bytes!!"), to_bytes("sixteen bytes!!!"), sample(1000), sample(300000, 2) };
	for (Compression::Mode mode : ENCODING_MODES) {
		for (const Bytes &in : inputs) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << in.size() << " bytes");
			const Bytes packed = compress(in, mode);
			int64_t ret = 0;
			EXPECT_EQ(decompress(packed, int64_t(in.size()), mode, &ret), in);
			EXPECT_EQ(ret, int64_t(in.size()));
			if (in.size() > 1000) {
				EXPECT_LT(packed.size(), in.size() / 2);
			}
		}
	}
}

TEST(Compression, FastLZBoundsAndShortData) {
	struct {
		int64_t size;
		int64_t bound;
	} bounds[] = { { 0, 66 }, { 50, 66 }, { 1000, 1060 }, { 10000, 10600 }, { 2147483647, 2276332665LL } };
	for (auto b : bounds) {
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(b.size, Compression::MODE_FASTLZ), b.bound) << b.size;
	}

	// An empty source compresses as 16 zero bytes.
	uint8_t packed[66];
	const int64_t size = Compression::compress(packed, nullptr, 0, Compression::MODE_FASTLZ);
	ASSERT_GT(size, 0);
	uint8_t out[16];
	memset(out, 0xAA, sizeof(out));
	EXPECT_EQ(Compression::decompress(out, 0, packed, size, Compression::MODE_FASTLZ), 0);
	EXPECT_EQ(Compression::decompress(out, 5, packed, size, Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(Bytes(out, out + 5), Bytes(5, 0));
	EXPECT_EQ(out[5], 0xAA);

	// Malformed data gives 0, at any output size.
	const uint8_t junk[] = { 0x40, 1, 2, 3 };
	EXPECT_EQ(Compression::decompress(out, 16, junk, 4, Compression::MODE_FASTLZ), 0);
	EXPECT_EQ(Compression::decompress(out, 5, junk, 4, Compression::MODE_FASTLZ), 0);
}

TEST(Compression, RefusalsAreReported) {
	ErrorCapture capture;
	uint8_t buf[64] = {};

	EXPECT_EQ(Compression::compress(buf, buf, 10, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Only brotli decompression is supported.");
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(capture.last_message(), "Only brotli decompression is supported.");

	for (int mode : { 5, -1, 100 }) {
		capture.clear();
		EXPECT_EQ(Compression::compress(buf, buf, 10, Compression::Mode(mode)), -1);
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::Mode(mode)), -1);
		EXPECT_EQ(Compression::decompress(buf, 10, buf, 10, Compression::Mode(mode)), -1);
		ASSERT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: -1");
	}

	capture.clear();
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(2147483648LL, Compression::MODE_FASTLZ), -1);
	EXPECT_EQ(capture.last_error(), "Condition \"p_src_size > 2147483647\" is true. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
	EXPECT_EQ(Compression::compress(buf, buf, 2147483648LL, Compression::MODE_GZIP), -1);
	EXPECT_EQ(capture.last_message(), "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
	EXPECT_EQ(Compression::decompress(buf, 2147483648LL, buf, 10, Compression::MODE_FASTLZ), -1);
	EXPECT_EQ(capture.last_error(), "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
	EXPECT_EQ(Compression::decompress(buf, 2147483648LL, buf, 10, Compression::MODE_DEFLATE), -1);
	EXPECT_EQ(capture.last_message(), "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
}

TEST(Compression, BadStreamsFail) {
	const Bytes in = sample(5000);
	ErrorCapture capture;
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const Bytes packed = compress(in, mode);
		int64_t ret = 0;
		// Room for less than the whole stream: inflate stops short of its end.
		decompress(packed, int64_t(in.size()) - 1, mode, &ret);
		EXPECT_EQ(ret, -1);
		EXPECT_EQ(capture.last_error(), "Condition \"err != 1\" is true. Returning: -1");
		decompress(Bytes(packed.begin(), packed.end() - 10), int64_t(in.size()), mode, &ret);
		EXPECT_EQ(ret, -1);
		Bytes forged = packed;
		forged[forged.size() / 2] ^= 0x55;
		decompress(forged, int64_t(in.size()), mode, &ret);
		EXPECT_EQ(ret, -1);
	}

	const Bytes zstd = compress(in, Compression::MODE_ZSTD);
	int64_t ret = 0;
	decompress(Bytes(zstd.begin(), zstd.end() - 5), int64_t(in.size()), Compression::MODE_ZSTD, &ret);
	EXPECT_LT(ret, 0);
	decompress(zstd, int64_t(in.size()) - 1, Compression::MODE_ZSTD, &ret);
	EXPECT_LT(ret, 0);

	capture.clear();
	decompress(to_bytes("not brotli at all"), 100, Compression::MODE_BROTLI, &ret);
	EXPECT_EQ(ret, -1);
	EXPECT_EQ(capture.last_error(), "Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1");
}

TEST(Compression, SettingsReachTheCodecs) {
	SettingsScope restore;
	const Bytes in = sample(100000, 9);

	Compression::zlib_compression_level = 1;
	const Bytes fast = compress(in, Compression::MODE_DEFLATE);
	Compression::zlib_compression_level = 9;
	const Bytes best = compress(in, Compression::MODE_DEFLATE);
	EXPECT_NE(fast, best);
	EXPECT_EQ(decompress(best, int64_t(in.size()), Compression::MODE_DEFLATE), in);

	Compression::gzip_compression_level = 0; // stored blocks
	EXPECT_GT(compress(in, Compression::MODE_GZIP).size(), in.size());

	// Long-distance matching with a smaller window: the decoder is remade
	// with the new window limit.
	const Bytes before = compress(in, Compression::MODE_ZSTD);
	EXPECT_EQ(decompress(before, int64_t(in.size()), Compression::MODE_ZSTD), in);
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 20;
	Compression::zstd_compression_level = 19;
	const Bytes ldm = compress(in, Compression::MODE_ZSTD);
	EXPECT_NE(ldm, before);
	EXPECT_EQ(decompress(ldm, int64_t(in.size()), Compression::MODE_ZSTD), in);
	EXPECT_EQ(decompress(before, int64_t(in.size()), Compression::MODE_ZSTD), in);
}

TEST(Compression, LongDistanceMatchingReachesPastTheDefaultWindow) {
	SettingsScope restore;
	// 3 MiB of noise seen twice: beyond the default window of level 3.
	TestRandom rng(12);
	Bytes in(3 << 20);
	for (uint8_t &b : in) {
		b = uint8_t(rng.bits());
	}
	in.insert(in.end(), in.begin(), in.end());

	const Bytes plain = compress(in, Compression::MODE_ZSTD);
	EXPECT_GT(plain.size(), in.size() * 9 / 10);
	Compression::zstd_long_distance_matching = true;
	Compression::zstd_window_log_size = 23;
	const Bytes ldm = compress(in, Compression::MODE_ZSTD);
	EXPECT_LT(ldm.size(), in.size() * 6 / 10);
	EXPECT_EQ(decompress(ldm, int64_t(in.size()), Compression::MODE_ZSTD), in);
}

TEST(Compression, DynamicDecompression) {
	const Bytes in = sample(40000, 4);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		SCOPED_TRACE(testing::Message() << "mode " << mode);
		const Bytes packed = compress(in, mode);
		Bytes out;
		EXPECT_EQ(decompress_dynamic(packed, -1, mode, &out), 0);
		EXPECT_EQ(out, in);
		EXPECT_EQ(decompress_dynamic(packed, int64_t(in.size()), mode, &out), 0);
		EXPECT_EQ(out, in);
		EXPECT_EQ(decompress_dynamic(packed, int64_t(in.size()) - 1, mode, &out), -5);
		EXPECT_TRUE(out.empty());
		EXPECT_EQ(decompress_dynamic(packed, 100, mode, &out), -5);
		EXPECT_TRUE(out.empty());

		// Bytes after the end of the stream are ignored.
		Bytes junk = packed;
		for (int i = 0; i < 100; i++) {
			junk.push_back(uint8_t(i * 7));
		}
		EXPECT_EQ(decompress_dynamic(junk, -1, mode, &out), 0);
		EXPECT_EQ(out, in);

		// A truncated stream and a damaged one fail and leave nothing.
		ErrorCapture capture;
		EXPECT_LT(decompress_dynamic(Bytes(packed.begin(), packed.end() - 20), -1, mode, &out), 0);
		EXPECT_TRUE(out.empty());
		Bytes forged = packed;
		forged[20] ^= 0xFF;
		forged[21] ^= 0xFF;
		EXPECT_LT(decompress_dynamic(forged, -1, mode, &out), 0);
		EXPECT_TRUE(out.empty());
	}

	ErrorCapture capture;
	Bytes out;
	for (Compression::Mode mode : { Compression::MODE_ZSTD, Compression::MODE_FASTLZ }) {
		EXPECT_EQ(decompress_dynamic(compress(in, mode), -1, mode, &out), -1);
		EXPECT_EQ(capture.last_error(), "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)");
		EXPECT_EQ(capture.last_message(), "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
		EXPECT_TRUE(out.empty());
	}
	EXPECT_EQ(decompress_dynamic({}, -1, Compression::MODE_GZIP, &out), -3);
	EXPECT_EQ(capture.last_error(), "Condition \"p_src_size <= 0\" is true. Returning: (-3)");

	capture.clear();
	EXPECT_EQ(decompress_dynamic(to_bytes("this is not a zlib stream"), -1, Compression::MODE_DEFLATE, &out), -3);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
}

TEST(Compression, DynamicDecompressionSurvivesFailedAllocations) {
	const Bytes in = sample(50000, 10);
	const Bytes packed = compress(in, Compression::MODE_GZIP);
	int failed = 0;
	for (uint32_t nth = 1; nth < 100; nth++) {
		ErrorCapture capture;
		FailAllocation fail(nth);
		Vector<uint8_t> out;
		const int ret = Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(packed.size()), Compression::MODE_GZIP);
		if (!fail.happened()) {
			EXPECT_EQ(ret, 0);
			EXPECT_EQ(to_bytes(out), in);
			break;
		}
		EXPECT_EQ(ret, -4) << nth;
		EXPECT_TRUE(out.is_empty()) << nth;
		failed++;
	}
	EXPECT_GE(failed, 4); // one growth step per 16384 bytes
}

// What the outside tools produce and accept.

TEST(Compression, GzipToolReadsAndWritesOurStreams) {
	QUARN_SKIP_WITHOUT_TOOL("gzip");
	const Bytes in = sample(70000, 5);
	std::string out;
	ASSERT_TRUE(run_tool("gzip -dc", to_string(compress(in, Compression::MODE_GZIP)), &out));
	EXPECT_EQ(to_bytes(out), in);

	std::string packed;
	ASSERT_TRUE(run_tool("gzip -6 -c", to_string(in), &packed));
	EXPECT_EQ(decompress(to_bytes(packed), int64_t(in.size()), Compression::MODE_GZIP), in);
	Bytes dynamic;
	// A file of two gzip members: the second is ignored.
	EXPECT_EQ(decompress_dynamic(to_bytes(packed + packed), -1, Compression::MODE_GZIP, &dynamic), 0);
	EXPECT_EQ(dynamic, in);
	// Bytes that are no gzip at all after the file: ignored the same way.
	dynamic.clear();
	EXPECT_EQ(decompress_dynamic(to_bytes(packed + "junk after the stream"), -1, Compression::MODE_GZIP, &dynamic), 0);
	EXPECT_EQ(dynamic, in);
}

TEST(Compression, ZstdToolReadsAndWritesOurStreams) {
	QUARN_SKIP_WITHOUT_TOOL("zstd");
	const Bytes in = sample(70000, 6);
	std::string out;
	ASSERT_TRUE(run_tool("zstd -d -q -c", to_string(compress(in, Compression::MODE_ZSTD)), &out));
	EXPECT_EQ(to_bytes(out), in);

	std::string packed;
	ASSERT_TRUE(run_tool("zstd -19 -q -c", to_string(in), &packed));
	EXPECT_EQ(decompress(to_bytes(packed), int64_t(in.size()), Compression::MODE_ZSTD), in);
}

TEST(Compression, DeflateStreamsMatchPythonZlib) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	const Bytes in = sample(20000, 7);
	std::string out;
	ASSERT_TRUE(run_tool("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'", to_string(compress(in, Compression::MODE_DEFLATE)), &out));
	EXPECT_EQ(to_bytes(out), in);

	std::string packed;
	ASSERT_TRUE(run_tool("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))'", to_string(in), &packed));
	EXPECT_EQ(decompress(to_bytes(packed), int64_t(in.size()), Compression::MODE_DEFLATE), in);
}

TEST(Compression, BrotliToolStreamsDecode) {
	QUARN_SKIP_WITHOUT_TOOL("brotli");
	const Bytes in = sample(100000, 8);
	std::string packed;
	ASSERT_TRUE(run_tool("brotli -c", to_string(in), &packed));
	const Bytes stream = to_bytes(packed);

	int64_t ret = 0;
	EXPECT_EQ(decompress(stream, int64_t(in.size()), Compression::MODE_BROTLI, &ret), in);
	EXPECT_EQ(ret, int64_t(in.size()));

	Bytes out;
	EXPECT_EQ(decompress_dynamic(stream, -1, Compression::MODE_BROTLI, &out), 0);
	EXPECT_EQ(out, in);
	EXPECT_EQ(decompress_dynamic(stream, int64_t(in.size()), Compression::MODE_BROTLI, &out), 0);
	EXPECT_EQ(out, in);
	EXPECT_EQ(decompress_dynamic(stream, int64_t(in.size()) - 1, Compression::MODE_BROTLI, &out), -5);
	EXPECT_TRUE(out.empty());

	// Every truncation stops with an error instead of growing the output.
	ErrorCapture capture;
	for (size_t cut = 1; cut < stream.size(); cut += 1 + cut / 4) {
		const Bytes part(stream.begin(), stream.begin() + long(cut));
		EXPECT_EQ(decompress_dynamic(part, -1, Compression::MODE_BROTLI, &out), -3) << cut;
		EXPECT_TRUE(out.empty());
		decompress(part, int64_t(in.size()), Compression::MODE_BROTLI, &ret);
		EXPECT_EQ(ret, -1);
	}
	Bytes forged = stream;
	forged[forged.size() / 3] ^= 0x5A;
	const int forged_ret = decompress_dynamic(forged, -1, Compression::MODE_BROTLI, &out);
	if (forged_ret != 0) {
		EXPECT_EQ(forged_ret, -3);
		EXPECT_TRUE(out.empty());
	}
}

} // namespace test_compression
