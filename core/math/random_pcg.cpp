#include "core/math/random_pcg.h"

#include "core/base/os_hooks.h"
#include "core/math/math_funcs.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

namespace random_pcg_local {

// The clock readings that seed randomize(): the operating system's Unix time
// and tick counter, or the C++ clocks while there is no operating-system
// object (tools and tests that run without one).
const std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

double get_unix_time() {
	if (const OSHooks *os = get_os_hooks()) {
		return os->get_unix_time();
	}
	const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
	return std::chrono::duration<double>(since_epoch).count();
}

uint64_t get_ticks_usec() {
	if (const OSHooks *os = get_os_hooks()) {
		return os->get_ticks_usec();
	}
	const auto elapsed = std::chrono::steady_clock::now() - start_time;
	return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

} // namespace random_pcg_local

void RandomPCG::randomize() {
	const uint64_t unix_time = uint64_t(random_pcg_local::get_unix_time());
	seed((unix_time + random_pcg_local::get_ticks_usec()) * pcg.state + DEFAULT_INC);
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
	double u = randd();
	if (u < 0.00001) {
		u += 0.00001; // Keeps the logarithm finite.
	}
	const double v = randd();
	return p_mean + p_deviation * (Math::cos(Math::TAU * v) * Math::sqrt(-2.0 * Math::log(u)));
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
	float u = randf();
	if (double(u) < 0.00001) {
		u = float(double(u) + 0.00001); // Keeps the logarithm finite.
	}
	const float v = randf();
	const float c = Math::cos(float(Math::TAU) * v);
	const float l = Math::log(u);
	return float(double(p_mean) + double(p_deviation) * (double(c) * Math::sqrt(-2.0 * double(l))));
}

int RandomPCG::random(int p_from, int p_to) {
	if (p_from == p_to) {
		return p_from;
	}
	const int low = p_from < p_to ? p_from : p_to;
	const int high = p_from < p_to ? p_to : p_from;
	const uint32_t span = uint32_t(high) - uint32_t(low);
	// The full 32-bit span has no bound that fits in 32 bits: take a raw output.
	const uint32_t r = span == UINT32_MAX ? rand() : rand(span + 1);
	return int(uint32_t(low) + r);
}

int64_t RandomPCG::rand_weighted(const PackedFloat32Array &p_weights) {
	ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
	const int64_t weights_size = p_weights.size();
	const float *weights = p_weights.ptr();
	float weights_sum = 0.0f;
	for (int64_t i = 0; i < weights_size; ++i) {
		if (QUARN_UNLIKELY(weights[i] < 0.0)) {
			char message[160];
			snprintf(message, sizeof(message), "Weight array contains the negative value %f at index %" PRId64 ".", double(weights[i]), i);
			report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"weights[i] < 0.0\" is true. Returning: -1", message);
			return -1;
		}
		weights_sum += weights[i];
	}

	float remaining_distance = weights_sum * randf();
	for (int64_t i = 0; i < weights_size; ++i) {
		remaining_distance -= weights[i];
		if (remaining_distance < 0) {
			return i;
		}
	}

	// Rounding (or a sum of 0) can end the walk: take the last positive weight.
	for (int64_t i = weights_size - 1; i >= 0; --i) {
		if (weights[i] > 0) {
			return i;
		}
	}
	return -1;
}
