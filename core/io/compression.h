#pragma once

// Compression: one front end over the engine's byte codecs. A mode number
// picks the codec; files and callers store these numbers, so they never
// change. Brotli is decoded only.
//
// Sizes are signed 64-bit byte counts and must not be negative; buffers are
// owned by the caller.

#include "core/typedefs.h"

template <typename T>
class Vector;

class Compression {
public:
	enum Mode : int32_t {
		MODE_FASTLZ = 0,
		MODE_DEFLATE = 1,
		MODE_ZSTD = 2,
		MODE_GZIP = 3,
		MODE_BROTLI = 4,
	};

	// Process-wide settings, at their built-in defaults until project
	// settings copy theirs in during start-up.
	static bool zstd_long_distance_matching;
	static int zstd_compression_level;
	static int zstd_window_log_size;
	// -1 is zlib's default level.
	static int zlib_compression_level;
	static int gzip_compression_level;

	// The step by which dynamic decompression grows its output.
	static constexpr int dynamic_chunk_size = 16384;

	// Compresses p_src_size bytes into p_dst, which holds at least
	// get_max_compressed_buffer_size(p_src_size, p_mode) bytes. Returns the
	// compressed size, or a negative value on failure.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// The worst-case compressed size of p_src_size bytes, or -1.
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// Decodes a whole stream into p_dst, which holds p_dst_max_size bytes,
	// the expected decoded size. Returns the decoded size, or a negative
	// value on failure (FastLZ: 0 for malformed data).
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);

	// Decodes a stream of unknown decoded size into r_dst, which it empties
	// first; p_max_dst_size caps the decoded size (negative: no cap). Deflate,
	// gzip and Brotli only. Returns 0, or a zlib-style code: -1 unsupported
	// or no decoder, -2 stream error, -3 data error, -4 out of memory, -5
	// buffer error or cap exceeded; r_dst is then empty.
	static int decompress_dynamic(Vector<uint8_t> *r_dst, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
