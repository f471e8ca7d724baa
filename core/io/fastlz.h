#pragma once

// FastLZ: a byte-oriented LZ77 coder with two levels. Level 1 reaches back
// 8192 bytes, level 2 up to 73727 and codes long runs more tightly; the level
// is kept in the top three bits of the first byte of the stream.
//
// The compressors never check the room they write to: the caller provides
// at least length + length * 6 / 100 bytes, and at least 66. The decoder
// checks every length it reads against the input and the output capacity.

// Level 1 for inputs below 65536 bytes, level 2 otherwise. Returns the
// compressed length.
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// p_level 1 or 2; any other level writes nothing and returns 0.
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Returns the decoded length, or 0 when the stream is malformed or would
// decode to more than p_capacity bytes.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_capacity);
