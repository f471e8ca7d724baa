#pragma once

// RandomNumberGenerator: a reference-counted holder of one RandomPCG, for
// scripts and for nodes that want a stream of their own. A new generator
// starts from a clock-derived seed. No locks: one thread at a time.

#include "core/math/random_pcg.h"
#include "core/object/ref_counted.h"

class RandomNumberGenerator : public RefCounted {
	QNCLASS(RandomNumberGenerator, RefCounted);

protected:
	RandomPCG rand;

	static void _bind_methods();

public:
	QUARN_FORCE_INLINE void set_seed(uint64_t p_seed) { rand.seed(p_seed); }
	QUARN_FORCE_INLINE uint64_t get_seed() { return rand.get_seed(); }

	// Moves within the stream; get_seed still answers the old seed.
	QUARN_FORCE_INLINE void set_state(uint64_t p_state) { rand.set_state(p_state); }
	QUARN_FORCE_INLINE uint64_t get_state() const { return rand.get_state(); }

	QUARN_FORCE_INLINE void randomize() { rand.randomize(); }

	QUARN_FORCE_INLINE uint32_t randi() { return rand.rand(); }
	QUARN_FORCE_INLINE real_t randf() { return rand.randf(); }
	QUARN_FORCE_INLINE real_t randf_range(real_t p_from, real_t p_to) { return rand.random(p_from, p_to); }
	QUARN_FORCE_INLINE real_t randfn(real_t p_mean = 0.0, real_t p_deviation = 1.0) { return rand.randfn(p_mean, p_deviation); }
	QUARN_FORCE_INLINE int randi_range(int p_from, int p_to) { return rand.random(p_from, p_to); }
	QUARN_FORCE_INLINE int64_t rand_weighted(const PackedFloat32Array &p_weights) { return rand.rand_weighted(p_weights); }

	RandomNumberGenerator() { rand.randomize(); }
};
