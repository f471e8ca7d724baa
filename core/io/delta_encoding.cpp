#include "core/io/delta_encoding.h"

#include "core/variant/vformat.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

namespace delta_encoding_local {

// The report of a failed Zstandard step: the step's text, the error's code
// and its text.
String zstd_message(const char *p_step, size_t p_result) {
	return vformat("%s Zstandard reported error code %d: \"%s\".", p_step, int64_t(ZSTD_getErrorCode(p_result)), ZSTD_getErrorName(p_result));
}

} // namespace delta_encoding_local

#define DELTA_ZSTD_CHECK(m_call, m_step, m_cleanup)                                                                          \
	{                                                                                                                        \
		const size_t zstd_result = (m_call);                                                                                 \
		if (ZSTD_isError(zstd_result)) {                                                                                     \
			m_cleanup;                                                                                                       \
			ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, delta_encoding_local::zstd_message(m_step, zstd_result)); \
		}                                                                                                                    \
	}

Error DeltaEncoding::encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level) {
	const size_t bound = ZSTD_compressBound(p_new_data.size());
	DELTA_ZSTD_CHECK(bound, "Failed to encode delta. Calculating compression bounds failed.", (void)0);

	ERR_FAIL_COND_V(r_delta.resize(int64_t(bound) + DELTA_HEADER_SIZE) != OK, ERR_OUT_OF_MEMORY);
	uint8_t *w = r_delta.ptrw();
	memcpy(w, DELTA_MAGIC, 4);
	w[4] = DELTA_VERSION_NUMBER;

	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ERR_FAIL_NULL_V_MSG(cctx, FAILED, "Failed to encode delta. Can't create a compression context.");
	DELTA_ZSTD_CHECK(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, p_compression_level), "Failed to encode delta. Setting compression level failed.", ZSTD_freeCCtx(cctx));
	DELTA_ZSTD_CHECK(ZSTD_CCtx_setPledgedSrcSize(cctx, p_new_data.size()), "Failed to encode delta. Setting pledged source size failed.", ZSTD_freeCCtx(cctx));
	DELTA_ZSTD_CHECK(ZSTD_CCtx_refPrefix(cctx, p_old_data.ptr(), p_old_data.size()), "Failed to encode delta. Setting prefix dictionary failed.", ZSTD_freeCCtx(cctx));
	DELTA_ZSTD_CHECK(ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1), "Failed to encode delta. Setting content size flag failed.", ZSTD_freeCCtx(cctx));
	DELTA_ZSTD_CHECK(ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1), "Failed to encode delta. Setting checksum flag failed.", ZSTD_freeCCtx(cctx));

	size_t written = 0;
	{
		const size_t zstd_result = ZSTD_compress2(cctx, r_delta.ptrw() + DELTA_HEADER_SIZE, size_t(r_delta.size()) - DELTA_HEADER_SIZE, p_new_data.ptr(), p_new_data.size());
		if (ZSTD_isError(zstd_result)) {
			ZSTD_freeCCtx(cctx);
			ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, delta_encoding_local::zstd_message("Failed to encode delta. Compression failed.", zstd_result));
		}
		written = zstd_result;
	}
	ZSTD_freeCCtx(cctx);
	r_delta.resize(int64_t(written) + DELTA_HEADER_SIZE);
	return OK;
}

Error DeltaEncoding::decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data) {
	ERR_FAIL_COND_V_MSG(p_delta.size() < DELTA_HEADER_SIZE, ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", int64_t(p_delta.size())));

	const uint8_t *magic = p_delta.ptr();
	ERR_FAIL_COND_V_MSG(memcmp(magic, DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");
	const uint8_t version = p_delta.ptr()[4];
	ERR_FAIL_COND_V_MSG(version != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", DELTA_VERSION_NUMBER, version));

	const uint8_t *frame = p_delta.ptr() + DELTA_HEADER_SIZE;
	const size_t frame_size = p_delta.size() - DELTA_HEADER_SIZE;
	const unsigned long long content_size = ZSTD_getFrameContentSize(frame, frame_size);
	ERR_FAIL_COND_V_MSG(content_size == ZSTD_CONTENTSIZE_UNKNOWN || content_size == ZSTD_CONTENTSIZE_ERROR, FAILED, "Failed to decode delta. Unable to find decompressed size.");
	// The size is the frame's own claim: one past what a byte vector can
	// hold is refused rather than tried.
	ERR_FAIL_COND_V_MSG(content_size > uint64_t(INT64_MAX) / 2, FAILED, "Failed to decode delta. Unable to find decompressed size.");

	ERR_FAIL_COND_V(r_new_data.resize(int64_t(content_size)) != OK, ERR_OUT_OF_MEMORY);

	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	ERR_FAIL_NULL_V_MSG(dctx, FAILED, "Failed to decode delta. Can't create a decompression context.");
	DELTA_ZSTD_CHECK(ZSTD_DCtx_refPrefix(dctx, p_old_data.ptr(), p_old_data.size()), "Failed to decode delta. Setting prefix dictionary failed.", ZSTD_freeDCtx(dctx));

	size_t zstd_result = ZSTD_decompressDCtx(dctx, r_new_data.ptrw(), size_t(r_new_data.size()), frame, frame_size);
	ZSTD_freeDCtx(dctx);
	ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, delta_encoding_local::zstd_message("Failed to decode delta. Decompression failed.", zstd_result));
	ERR_FAIL_COND_V(zstd_result != (size_t)r_new_data.size(), ERR_FILE_CORRUPT);
	return OK;
}
