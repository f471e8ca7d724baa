#pragma once

// The engine's non-cryptographic hash functions: MurmurHash3 (x86, 32-bit)
// for raw data and floating-point values, djb2 for text, and Thomas Wang's
// 64-to-32-bit integer mix. Floating-point values are canonicalised first,
// so values that compare equal hash equal: both zeros hash as bits 0 and
// every NaN as the one canonical NaN.
//
// The one-step forms apply no final mix: callers chain several steps and
// apply hash_fmix32 where they want a mixed result.

#include "core/typedefs.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Seed of the MurmurHash3 helpers unless a caller passes another.
#define HASH_MURMUR3_SEED 0x7F07C65
// Initial value of a djb2 hash; each step is h = h * 33 + next.
#define HASH_DJB2_START 5381

#define HASH_CANONICAL_FLOAT_NAN 0x7FC00000u
#define HASH_CANONICAL_DOUBLE_NAN 0x7FF8000000000000ull

// The bits hashed for a float: 0 for either zero, the canonical NaN for any
// NaN, the value's own bits otherwise. Zero is tested first.
QUARN_FORCE_INLINE uint32_t hash_canonical_float_bits(float p_value) {
	if (p_value == 0.0f) {
		return 0;
	}
	if (__builtin_isnan(p_value)) {
		return HASH_CANONICAL_FLOAT_NAN;
	}
	uint32_t bits;
	std::memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

QUARN_FORCE_INLINE uint64_t hash_canonical_double_bits(double p_value) {
	if (p_value == 0.0) {
		return 0;
	}
	if (__builtin_isnan(p_value)) {
		return HASH_CANONICAL_DOUBLE_NAN;
	}
	uint64_t bits;
	std::memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

QUARN_FORCE_INLINE uint32_t hash_rotl32(uint32_t x, int8_t r) {
	return (x << r) | (x >> (32 - r));
}

// Thomas Wang's 64-to-32-bit integer hash.
QUARN_FORCE_INLINE uint32_t hash_uint64(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18);
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v * 65;
	v = v ^ (v >> 22);
	return uint32_t(v);
}

/* djb2 */

QUARN_FORCE_INLINE uint32_t hash_djb2_one_32(uint32_t p_in, uint32_t p_prev = HASH_DJB2_START) {
	return ((p_prev << 5) + p_prev) + p_in;
}

QUARN_FORCE_INLINE uint64_t hash_djb2_one_64(uint64_t p_in, uint64_t p_prev = HASH_DJB2_START) {
	return ((p_prev << 5) + p_prev) + p_in;
}

// djb2 over a NUL-terminated C string, its bytes taken as unsigned values.
QUARN_FORCE_INLINE uint32_t hash_djb2(const char *p_cstr) {
	const unsigned char *chr = reinterpret_cast<const unsigned char *>(p_cstr);
	uint32_t hash = HASH_DJB2_START;
	uint32_t c;
	while ((c = *chr++)) {
		hash = ((hash << 5) + hash) + c;
	}
	return hash;
}

// djb2 over exactly p_len bytes, continuing from p_prev.
QUARN_FORCE_INLINE uint32_t hash_djb2_buffer(const uint8_t *p_buff, size_t p_len, uint32_t p_prev = HASH_DJB2_START) {
	uint32_t hash = p_prev;
	for (size_t i = 0; i < p_len; i++) {
		hash = ((hash << 5) + hash) + p_buff[i];
	}
	return hash;
}

QUARN_FORCE_INLINE uint32_t hash_djb2_one_float(double p_in, uint32_t p_prev = HASH_DJB2_START) {
	return ((p_prev << 5) + p_prev) + hash_uint64(hash_canonical_double_bits(p_in));
}

QUARN_FORCE_INLINE uint64_t hash_djb2_one_float_64(double p_in, uint64_t p_prev = HASH_DJB2_START) {
	return ((p_prev << 5) + p_prev) + hash_canonical_double_bits(p_in);
}

/* MurmurHash3, x86 32-bit. */

// One block step, no final mix.
QUARN_FORCE_INLINE uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xcc9e2d51;
	p_in = hash_rotl32(p_in, 15);
	p_in *= 0x1b873593;

	p_seed ^= p_in;
	p_seed = hash_rotl32(p_seed, 13);
	p_seed = p_seed * 5 + 0xe6546b64;

	return p_seed;
}

// Two block steps: the low half, then the high half.
QUARN_FORCE_INLINE uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32(uint32_t(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_one_32(uint32_t(p_in >> 32), p_seed);
}

QUARN_FORCE_INLINE uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_32(hash_canonical_float_bits(p_in), p_seed);
}

QUARN_FORCE_INLINE uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_64(hash_canonical_double_bits(p_in), p_seed);
}

// The final mix.
QUARN_FORCE_INLINE uint32_t hash_fmix32(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85ebca6b;
	p_h ^= p_h >> 13;
	p_h *= 0xc2b2ae35;
	p_h ^= p_h >> 16;

	return p_h;
}

// Full MurmurHash3 of p_length bytes: blocks, tail, length and final mix.
uint32_t hash_murmur3_buffer(const void *p_key, size_t p_length, uint32_t p_seed = HASH_MURMUR3_SEED);

/* Defaults of the hash containers. */

// The hasher a hash container uses unless given one: integer keys (and enums)
// of up to 32 bits are mixed with hash_fmix32, 64-bit ones folded with
// hash_uint64; a key type with a `uint32_t hash() const` member is hashed by
// it, and pointers by their address. Other key types bring their own hasher,
// a struct with a static `uint32_t hash(const Key &)`.
struct HashMapHasherDefault {
	template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
	static QUARN_FORCE_INLINE uint32_t hash(const T p_key) {
		if constexpr (sizeof(T) > sizeof(uint32_t)) {
			return hash_uint64(static_cast<uint64_t>(p_key));
		} else {
			return hash_fmix32(static_cast<uint32_t>(p_key));
		}
	}

	template <typename T, std::enable_if_t<std::is_same_v<decltype(std::declval<const T &>().hash()), uint32_t>, int> = 0>
	static QUARN_FORCE_INLINE uint32_t hash(const T &p_key) {
		return p_key.hash();
	}

	// Pointers by their address.
	template <typename T>
	static QUARN_FORCE_INLINE uint32_t hash(const T *p_key) {
		return hash_uint64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p_key)));
	}
};

// Key equality of the hash containers: the key type's own ==.
template <typename T>
struct HashMapComparatorDefault {
	static QUARN_FORCE_INLINE bool compare(const T &p_lhs, const T &p_rhs) {
		return p_lhs == p_rhs;
	}
};
