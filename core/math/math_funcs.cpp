#include "core/math/math_funcs.h"

#include "core/templates/hash_table_primes.h"

#include "core/error/error_macros.h"
#include "core/math/random_pcg.h"

namespace math_funcs_local {

// The generator behind the process-wide random functions. Its constructor is
// constexpr, so it is constant-initialised: it holds the default seed before
// any static initialiser can draw from it.
RandomPCG default_rand(RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC);

} // namespace math_funcs_local

double Math::ease(double p_x, double p_c) {
	if (p_x < 0) {
		p_x = 0;
	} else if (p_x > 1.0) {
		p_x = 1.0;
	}
	if (p_c > 0) {
		if (p_c < 1.0) {
			return 1.0 - std::pow(1.0 - p_x, 1.0 / p_c);
		} else {
			return std::pow(p_x, p_c);
		}
	} else if (p_c < 0) {
		// In and out, symmetric about x = 0.5.
		if (p_x < 0.5) {
			return std::pow(p_x * 2.0, -p_c) * 0.5;
		} else {
			return (1.0 - std::pow(1.0 - (p_x - 0.5) * 2.0, -p_c)) * 0.5 + 0.5;
		}
	} else {
		return 0; // No easing: a flat curve.
	}
}

int Math::step_decimals(double p_step) {
	static const int maxn = 10;
	static const double sd[maxn] = {
		0.9999, // Somehow compensate for floating point error.
		0.09999,
		0.009999,
		0.0009999,
		0.00009999,
		0.000009999,
		0.0000009999,
		0.00000009999,
		0.000000009999,
		0.0000000009999
	};

	const double abs = std::fabs(p_step);
	// The fractional part; std::trunc keeps steps beyond the 32-bit range defined.
	const double decs = abs - std::trunc(abs);
	for (int i = 0; i < maxn; i++) {
		if (decs >= sd[i]) {
			return i;
		}
	}
	return 0;
}

uint32_t Math::larger_prime(uint32_t p_val) {
	// The hash-table sizes, smallest first.
	for (int idx = 0; idx < HASH_TABLE_SIZE_MAX; idx++) {
		if (HASH_TABLE_SIZE_PRIMES[idx] > p_val) {
			return HASH_TABLE_SIZE_PRIMES[idx];
		}
	}
	// Past the largest size there is no larger one.
	report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"primes[idx] == 0\" is true. Returning: 0");
	return 0;
}

void Math::seed(uint64_t p_seed) {
	math_funcs_local::default_rand.seed(p_seed);
}

void Math::randomize() {
	math_funcs_local::default_rand.randomize();
}

uint32_t Math::rand() {
	return math_funcs_local::default_rand.rand();
}

double Math::randd() {
	return double(rand()) / 4294967295.0;
}

float Math::randf() {
	return float(rand()) / float(4294967295u);
}

double Math::randfn(double p_mean, double p_deviation) {
	return math_funcs_local::default_rand.randfn(p_mean, p_deviation);
}

double Math::random(double p_from, double p_to) {
	return math_funcs_local::default_rand.random(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
	return math_funcs_local::default_rand.random(p_from, p_to);
}

int Math::random(int p_from, int p_to) {
	return math_funcs_local::default_rand.random(p_from, p_to);
}

uint32_t Math::rand_from_seed(uint64_t *p_seed) {
	RandomPCG rng(*p_seed, RandomPCG::DEFAULT_INC);
	const uint32_t r = rng.rand();
	*p_seed = rng.get_seed();
	return r;
}
