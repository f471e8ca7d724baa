#include "core/io/compression.h"

#include "core/templates/vector.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_compression_threads {

TEST(CompressionThreads, EveryModeFromSeveralThreadsAtOnce) {
	// Zstandard decodes share one cached context under a lock; the other
	// codecs keep their state on the stack. Every thread must get its own
	// data back.
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	const int thread_count = 6;
	std::vector<int> wrong(thread_count, 0);
	run_threads(thread_count, [&](int t) {
		std::vector<uint8_t> in(20000 + size_t(t) * 100);
		for (size_t i = 0; i < in.size(); i++) {
			in[i] = uint8_t((i * (t + 3)) % 251 + (i / 1000));
		}
		for (int round = 0; round < 20; round++) {
			const Compression::Mode mode = modes[(t + round) % 4];
			std::vector<uint8_t> packed(size_t(Compression::get_max_compressed_buffer_size(int64_t(in.size()), mode)));
			const int64_t size = Compression::compress(packed.data(), in.data(), int64_t(in.size()), mode);
			std::vector<uint8_t> out(in.size());
			if (size <= 0 || Compression::decompress(out.data(), int64_t(out.size()), packed.data(), size, mode) != int64_t(in.size()) || out != in) {
				wrong[t]++;
			}
			if (mode == Compression::MODE_GZIP) {
				Vector<uint8_t> dynamic;
				if (Compression::decompress_dynamic(&dynamic, -1, packed.data(), size, mode) != 0 || dynamic.size() != int64_t(in.size())) {
					wrong[t]++;
				}
			}
		}
	});
	for (int t = 0; t < thread_count; t++) {
		EXPECT_EQ(wrong[t], 0) << t;
	}
}

} // namespace test_compression_threads
