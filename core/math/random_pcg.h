#pragma once

// RandomPCG: a PCG32 generator value that remembers the seed and increment it
// was seeded with, and turns its 32-bit stream into bounded integers, floats
// in [0, 1], ranges, normally distributed values and weighted choices.
// No locks: one instance serves one thread at a time.

#include "core/math/math_defs.h"
#include "core/math/pcg.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cmath>

class RandomPCG {
	pcg32_random_t pcg;
	uint64_t current_seed = 0; // The seed last given (or made by randomize).
	uint64_t current_inc = 0; // The increment argument last used for seeding.

public:
	static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
	static constexpr uint64_t DEFAULT_INC = 1442695040888963407ULL;

	constexpr RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC) :
			current_seed(p_seed), current_inc(p_inc) {
		pcg32_seed_r(&pcg, p_seed, p_inc);
	}

	// Restarts the stream for p_seed with the current increment.
	QUARN_FORCE_INLINE void seed(uint64_t p_seed) {
		current_seed = p_seed;
		pcg32_seed_r(&pcg, current_seed, current_inc);
	}
	QUARN_FORCE_INLINE uint64_t get_seed() const { return current_seed; }

	// Moves within the stream; the seed and increment stay.
	QUARN_FORCE_INLINE void set_state(uint64_t p_state) { pcg.state = p_state; }
	QUARN_FORCE_INLINE uint64_t get_state() const { return pcg.state; }

	// Seeds from the clock mixed with the current state.
	void randomize();

	QUARN_FORCE_INLINE uint32_t rand() { return pcg32_random_r(&pcg); }
	// Uniform in [0, p_bounds); p_bounds must not be 0.
	QUARN_FORCE_INLINE uint32_t rand(uint32_t p_bounds) { return pcg32_bounded_r(&pcg, p_bounds); }

	// Uniform in [0, 1]. The leading zero bits of a first output choose the
	// binary exponent and fresh outputs the significand, so small values keep
	// their full precision. Exactly 0 only when the first output is 0.
	double randd() {
		const uint32_t proto_exp_offset = rand();
		if (QUARN_UNLIKELY(proto_exp_offset == 0)) {
			return 0;
		}
		const uint64_t hi = rand();
		const uint64_t lo = rand();
		const uint64_t significand = (hi << 32) | lo | 0x8000000000000001ULL;
		return std::ldexp(double(significand), -64 - __builtin_clz(proto_exp_offset));
	}
	float randf() {
		const uint32_t proto_exp_offset = rand();
		if (QUARN_UNLIKELY(proto_exp_offset == 0)) {
			return 0;
		}
		const uint32_t significand = rand() | 0x80000001u;
		return std::ldexp(float(significand), -32 - __builtin_clz(proto_exp_offset));
	}

	// Normally distributed (Box-Muller). The first draw is kept away from 0,
	// so the result is finite for finite arguments.
	double randfn(double p_mean, double p_deviation);
	float randfn(float p_mean, float p_deviation);

	// Not validated: with p_from above p_to the result lies in [p_to, p_from].
	QUARN_FORCE_INLINE double random(double p_from, double p_to) { return (p_to - p_from) * randd() + p_from; }
	QUARN_FORCE_INLINE float random(float p_from, float p_to) { return (p_to - p_from) * randf() + p_from; }
	// Uniform over the closed range between the two, in either order; equal
	// limits return without drawing.
	int random(int p_from, int p_to);

	// An index chosen with probability proportional to its weight; -1 for an
	// empty array, a negative weight (both reported) or all weights 0.
	int64_t rand_weighted(const PackedFloat32Array &p_weights);
};
