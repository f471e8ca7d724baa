#pragma once

// The capacities of the open-addressing hash tables (HashMap, HashSet) and the
// division-free remainder that maps a hash to its home slot.
//
// A table's capacity is always one of these primes; growth moves to the next
// one. Each prime p has a precomputed inverse floor(2^64 / p) + 1, which lets
// fastmod() compute n mod p for any 32-bit n with two multiplications
// (Lemire, Kaser and Kurz, "Faster remainder by direct computation").

#include "core/typedefs.h"

inline constexpr int HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t HASH_TABLE_SIZE_PRIMES[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

inline constexpr uint64_t HASH_TABLE_SIZE_PRIMES_INV[HASH_TABLE_SIZE_MAX] = {
	0x3333333333333334,
	0x13B13B13B13B13B2,
	0x0B21642C8590B217,
	0x0572620AE4C415CA,
	0x02A3A0FD5C5F02A4,
	0x015390948F40FEAD,
	0x00A87917088E262C,
	0x005538ED06533998,
	0x002A791D5DBD4DD0,
	0x001548EACC5E1E6F,
	0x000AA78F20EBBB3F,
	0x00055538E425E9E1,
	0x0002AA31DC80F3D5,
	0x0001554C72025D46,
	0x0000AAA4E3C04A29,
	0x00005554C71D5ED0,
	0x00002AA9F8E672EB,
	0x00001555538E390A,
	0x00000AAAA871C793,
	0x00000555541C720F,
	0x000002AAAA4E38F1,
	0x00000155554C71C8,
	0x000000AAAAA238E4,
	0x000000555554C71D,
	0x0000002AAAAA071D,
	0x000000155555338F,
	0x0000000AAAAAA872,
	0x0000000555554B72,
	0x00000002AAAAAA88,
};

namespace hash_table_primes_check {
constexpr bool inverses_match() {
	for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		if (HASH_TABLE_SIZE_PRIMES_INV[i] != UINT64_MAX / HASH_TABLE_SIZE_PRIMES[i] + 1) {
			return false;
		}
	}
	return true;
}
static_assert(inverses_match(), "Every inverse must be floor(2^64 / p) + 1.");
} // namespace hash_table_primes_check

// n mod p, where p_c is the inverse of p (from HASH_TABLE_SIZE_PRIMES_INV):
// the low 64 bits of c * n hold the fraction n / p, and multiplying that by p
// leaves the remainder in the high 64 bits of the 128-bit product.
QUARN_FORCE_INLINE uint32_t fastmod(const uint32_t p_n, const uint64_t p_c, const uint32_t p_d) {
	const uint64_t lowbits = p_c * p_n;
	return static_cast<uint32_t>((static_cast<unsigned __int128>(lowbits) * p_d) >> 64);
}
