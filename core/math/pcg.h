#pragma once

// The PCG32 generator (XSH RR output on a 64-bit linear congruential state)
// as three functions on a two-word state. All arithmetic wraps.

#include "core/typedefs.h"

struct pcg32_random_t {
	uint64_t state = 0; // The linear congruential state.
	uint64_t inc = 0; // The stream increment; each step adds it with bit 0 set.
};

constexpr uint64_t PCG32_MULTIPLIER = 6364136223846793005ULL;

// One step: advances the state and returns the output of the old state.
constexpr uint32_t pcg32_random_r(pcg32_random_t *p_rng) {
	const uint64_t oldstate = p_rng->state;
	p_rng->state = oldstate * PCG32_MULTIPLIER + (p_rng->inc | 1);
	const uint32_t xorshifted = uint32_t(((oldstate >> 18u) ^ oldstate) >> 27u);
	const uint32_t rot = uint32_t(oldstate >> 59u);
	return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

// Seeds the generator: p_initstate picks the position, p_initseq the stream.
constexpr void pcg32_seed_r(pcg32_random_t *p_rng, uint64_t p_initstate, uint64_t p_initseq) {
	p_rng->state = 0U;
	p_rng->inc = (p_initseq << 1u) | 1u;
	pcg32_random_r(p_rng);
	p_rng->state += p_initstate;
	pcg32_random_r(p_rng);
}

// A uniform value in [0, p_bound) without modulo bias: outputs below
// (2^32 - p_bound) mod p_bound are rejected. p_bound must not be 0.
constexpr uint32_t pcg32_bounded_r(pcg32_random_t *p_rng, uint32_t p_bound) {
	const uint32_t threshold = (0u - p_bound) % p_bound;
	for (;;) {
		const uint32_t r = pcg32_random_r(p_rng);
		if (r >= threshold) {
			return r % p_bound;
		}
	}
}
