#include "core/templates/hashfuncs.h"

uint32_t hash_murmur3_buffer(const void *p_key, size_t p_length, uint32_t p_seed) {
	const uint8_t *data = static_cast<const uint8_t *>(p_key);
	const size_t nblocks = p_length / 4;

	uint32_t h1 = p_seed;

	// Blocks, read as little-endian words at any alignment.
	for (size_t i = 0; i < nblocks; i++) {
		const uint8_t *block = data + i * 4;
		uint32_t k1 = uint32_t(block[0]) | (uint32_t(block[1]) << 8) | (uint32_t(block[2]) << 16) | (uint32_t(block[3]) << 24);
		h1 = hash_murmur3_one_32(k1, h1);
	}

	// Tail of 1 to 3 bytes: mixed into the state without the block's rotation.
	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
		case 3:
			k1 ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k1 ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k1 ^= tail[0];
			k1 *= 0xcc9e2d51;
			k1 = hash_rotl32(k1, 15);
			k1 *= 0x1b873593;
			h1 ^= k1;
	}

	// The length is mixed in modulo 2^32, as in the published form.
	h1 ^= uint32_t(p_length);
	return hash_fmix32(h1);
}
