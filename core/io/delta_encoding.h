#pragma once

// Binary deltas: the new form of a file compressed with Zstandard, with the
// old form as a referenced prefix, behind a five-byte header (the magic
// "QNDL" and the version byte 1). The frame records the content size and
// carries a content checksum, so decoding with other old data fails.

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

#include <cstdint>

namespace DeltaEncoding {

constexpr uint8_t DELTA_MAGIC[4] = { 'Q', 'N', 'D', 'L' };
constexpr uint8_t DELTA_VERSION_NUMBER = 1;
constexpr int DELTA_HEADER_SIZE = 5;

Error encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level = 19);
Error decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data);

} // namespace DeltaEncoding
