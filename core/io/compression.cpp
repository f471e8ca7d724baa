#include "core/io/compression.h"

#include "core/base/memory.h"
#include "core/base/mutex.h"
#include "core/io/fastlz.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <climits>
#include <cstring>

bool Compression::zstd_long_distance_matching = false;
int Compression::zstd_compression_level = 3;
int Compression::zstd_window_log_size = 27;
int Compression::zlib_compression_level = Z_DEFAULT_COMPRESSION;
int Compression::gzip_compression_level = Z_DEFAULT_COMPRESSION;

namespace compression_local {

constexpr int64_t MAX_INT_SIZE = 2147483647;

const char *const FASTLZ_COMPRESS_LIMIT =
		"Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const ZLIB_COMPRESS_LIMIT =
		"Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const FASTLZ_DECOMPRESS_LIMIT =
		"Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const ZLIB_DECOMPRESS_LIMIT =
		"Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const BROTLI_ENCODE_UNSUPPORTED =
		"Only brotli decompression is supported.";

// zlib's allocation hooks on the engine allocator.
voidpf zlib_alloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	const uint64_t bytes = uint64_t(p_items) * uint64_t(p_size);
	return Memory::alloc_static_zero_filled(size_t(bytes));
}

void zlib_free(voidpf p_opaque, voidpf p_address) {
	Memory::free_static(p_address);
}

void use_engine_allocator(z_stream &r_strm) {
	r_strm.zalloc = zlib_alloc;
	r_strm.zfree = zlib_free;
	r_strm.opaque = Z_NULL;
}

int window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_DEFLATE ? 15 : 15 + 16;
}

// A deflate stream on the engine allocator: window bits 15 (zlib wrapper) or
// 31 (gzip wrapper), memory level 8, the default strategy.
bool begin_deflate(z_stream &r_strm, int p_level, Compression::Mode p_mode) {
	use_engine_allocator(r_strm);
	return deflateInit2(&r_strm, p_level, Z_DEFLATED, window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// The one Zstandard decoding context, and the settings it was made with.
struct ZstdDecoderCache {
	BinaryMutex mutex;
	ZSTD_DCtx *context = nullptr;
	bool long_distance_matching = false;
	int window_log_size = 0;
};

// Made on first use and kept until the process exits.
ZstdDecoderCache &zstd_decoder_cache() {
	static ZstdDecoderCache cache;
	return cache;
}

} // namespace compression_local

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (uint32_t(p_mode)) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, compression_local::BROTLI_ENCODE_UNSUPPORTED);
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, compression_local::FASTLZ_COMPRESS_LIMIT);
			if (p_src_size < 16) {
				// Short sources are padded with zeros to 16 bytes.
				uint8_t src[16] = {};
				if (p_src_size > 0) {
					memcpy(src, p_src, size_t(p_src_size));
				}
				return fastlz_compress(src, 16, p_dst);
			}
			return fastlz_compress(p_src, int(p_src_size), p_dst);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, compression_local::ZLIB_COMPRESS_LIMIT);
			const int level = p_mode == MODE_DEFLATE ? zlib_compression_level : gzip_compression_level;
			z_stream strm = {};
			if (!compression_local::begin_deflate(strm, level, p_mode)) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			strm.avail_in = uInt(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(bound);
			strm.next_out = p_dst;
			deflate(&strm, Z_FINISH);
			const int64_t written = int64_t(bound) - int64_t(strm.avail_out);
			deflateEnd(&strm);
			return written;
		} break;
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			if (cctx == nullptr) {
				return -1;
			}
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_compression_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			// The parameters above apply to this call (the simple one-shot
			// call would set them aside).
			const size_t ret = ZSTD_compress2(cctx, p_dst, ZSTD_compressBound(size_t(p_src_size)), p_src, size_t(p_src_size));
			ZSTD_freeCCtx(cctx);
			return int64_t(ret);
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (uint32_t(p_mode)) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, compression_local::BROTLI_ENCODE_UNSUPPORTED);
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, compression_local::FASTLZ_COMPRESS_LIMIT);
			// Kept in 64 bits: near 2 GiB the bound no longer fits 32.
			const int64_t bound = p_src_size + p_src_size * 6 / 100;
			return bound < 66 ? 66 : bound;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, compression_local::ZLIB_COMPRESS_LIMIT);
			z_stream strm = {};
			if (!compression_local::begin_deflate(strm, Z_DEFAULT_COMPRESSION, p_mode)) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			deflateEnd(&strm);
			return int64_t(bound);
		} break;
		case MODE_ZSTD: {
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_dst_max_size < 0 || p_src_size < 0, -1);
	switch (uint32_t(p_mode)) {
		case MODE_BROTLI: {
			size_t decoded = size_t(p_dst_max_size);
			const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &decoded, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int64_t(decoded);
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, compression_local::FASTLZ_DECOMPRESS_LIMIT);
			// No valid stream is longer than its bound for 2 GiB of output.
			const int src_size = int(p_src_size > compression_local::MAX_INT_SIZE ? compression_local::MAX_INT_SIZE : p_src_size);
			if (p_dst_max_size >= 16) {
				return fastlz_decompress(p_src, src_size, p_dst, int(p_dst_max_size));
			}
			// Short data was padded to 16 bytes when it was compressed.
			uint8_t dst[16] = {};
			const int decoded = fastlz_decompress(p_src, src_size, dst, 16);
			const int64_t result = decoded < p_dst_max_size ? decoded : p_dst_max_size;
			if (result > 0) {
				memcpy(p_dst, dst, size_t(result));
			}
			return result;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, compression_local::ZLIB_DECOMPRESS_LIMIT);
			z_stream strm = {};
			compression_local::use_engine_allocator(strm);
			int err = inflateInit2(&strm, compression_local::window_bits(p_mode));
			ERR_FAIL_COND_V(err != Z_OK, -1);
			strm.avail_in = uInt(p_src_size > UINT_MAX ? UINT_MAX : p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			// zlib refuses a null output even with no room: an empty stream
			// still decodes into nothing.
			uint8_t no_room = 0;
			strm.avail_out = uInt(p_dst_max_size);
			strm.next_out = p_dst ? p_dst : &no_room;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != Z_STREAM_END, -1);
			return total;
		} break;
		case MODE_ZSTD: {
			compression_local::ZstdDecoderCache &cache = compression_local::zstd_decoder_cache();
			MutexLock lock(cache.mutex);
			if (cache.context == nullptr || cache.long_distance_matching != zstd_long_distance_matching || cache.window_log_size != zstd_window_log_size) {
				if (cache.context) {
					ZSTD_freeDCtx(cache.context);
				}
				cache.context = ZSTD_createDCtx();
				if (cache.context == nullptr) {
					return -1;
				}
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(cache.context, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				cache.long_distance_matching = zstd_long_distance_matching;
				cache.window_log_size = zstd_window_log_size;
			}
			return int64_t(ZSTD_decompressDCtx(cache.context, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size)));
		} break;
	}
	ERR_FAIL_V(-1);
}

int Compression::decompress_dynamic(Vector<uint8_t> *r_dst, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_NULL_V(r_dst, Z_ERRNO);
	r_dst->resize(0);
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

	if (p_mode == MODE_BROTLI) {
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		ERR_FAIL_NULL_V(state, Z_DATA_ERROR);
		r_dst->resize(0);

		size_t avail_in = size_t(p_src_size);
		const uint8_t *next_in = p_src;
		size_t mark = 0;
		size_t total_out = 0;
		BrotliDecoderResult res;
		do {
			if (r_dst->resize(int64_t(mark) + dynamic_chunk_size) != OK) {
				BrotliDecoderDestroyInstance(state);
				r_dst->resize(0);
				return Z_MEM_ERROR;
			}
			size_t avail_out = dynamic_chunk_size;
			uint8_t *next_out = r_dst->ptrw() + mark;
			res = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, &total_out);
			if (res == BROTLI_DECODER_RESULT_ERROR) {
				WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
				BrotliDecoderDestroyInstance(state);
				r_dst->resize(0);
				return Z_DATA_ERROR;
			}
			if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
				// The whole source was given: the stream ends early.
				WARN_PRINT("Brotli stream is truncated.");
				BrotliDecoderDestroyInstance(state);
				r_dst->resize(0);
				return Z_DATA_ERROR;
			}
			mark += dynamic_chunk_size - avail_out;
			if (p_max_dst_size >= 0 && total_out > uint64_t(p_max_dst_size)) {
				BrotliDecoderDestroyInstance(state);
				r_dst->resize(0);
				return Z_BUF_ERROR;
			}
		} while (res != BROTLI_DECODER_RESULT_SUCCESS);

		BrotliDecoderDestroyInstance(state);
		if (uint64_t(r_dst->size()) > total_out && r_dst->resize(int64_t(total_out)) != OK) {
			r_dst->resize(0);
			return Z_MEM_ERROR;
		}
		return Z_OK;
	}

	ERR_FAIL_COND_V_MSG(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");

	z_stream strm = {};
	int err = inflateInit2(&strm, compression_local::window_bits(p_mode));
	ERR_FAIL_COND_V(err != Z_OK, -1);
	r_dst->resize(0);

	// zlib counts input in 32-bit units: a larger source is fed in pieces.
	const uint8_t *next_in = p_src;
	int64_t left_in = p_src_size;
	auto feed = [&]() {
		if (strm.avail_in == 0 && left_in > 0) {
			const uInt piece = uInt(left_in > UINT_MAX ? UINT_MAX : left_in);
			strm.next_in = const_cast<Bytef *>(next_in);
			strm.avail_in = piece;
			next_in += piece;
			left_in -= piece;
		}
	};
	feed();

	int64_t mark = 0;
	do {
		if (r_dst->resize(mark + dynamic_chunk_size) != OK) {
			inflateEnd(&strm);
			r_dst->resize(0);
			return Z_MEM_ERROR;
		}
		strm.next_out = r_dst->ptrw() + mark;
		strm.avail_out = dynamic_chunk_size;
		do {
			err = inflate(&strm, Z_SYNC_FLUSH);
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			if (err == Z_STREAM_ERROR || err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_BUF_ERROR) {
				if (strm.msg) {
					WARN_PRINT(strm.msg);
				}
				inflateEnd(&strm);
				r_dst->resize(0);
				return err;
			}
			feed();
		} while (strm.avail_out > 0 && strm.avail_in > 0 && err != Z_STREAM_END);
		mark = int64_t(strm.total_out);
		if (p_max_dst_size >= 0 && int64_t(strm.total_out) > p_max_dst_size) {
			inflateEnd(&strm);
			r_dst->resize(0);
			return Z_BUF_ERROR;
		}
	} while (err != Z_STREAM_END);

	const int64_t total = int64_t(strm.total_out);
	inflateEnd(&strm);
	if (r_dst->size() > total && r_dst->resize(total) != OK) {
		r_dst->resize(0);
		return Z_MEM_ERROR;
	}
	return Z_OK;
}
