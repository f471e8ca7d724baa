#pragma once

// Scalar math: approximate comparisons, interpolation and rounding helpers,
// power-of-two and prime helpers, and the process-wide random functions.
//
// Float forms compute in single precision so that vector code stays in
// single precision; double forms in double precision. Nothing here
// allocates. The random functions share one global generator without a
// lock: call them from one thread at a time.

#include "core/math/math_defs.h"
#include "core/typedefs.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <type_traits>

namespace Math {

/* Wrappers of the C run-time functions, one per precision. */

QUARN_ALWAYS_INLINE double sin(double p_x) { return std::sin(p_x); }
QUARN_ALWAYS_INLINE float sin(float p_x) { return std::sin(p_x); }
QUARN_ALWAYS_INLINE double cos(double p_x) { return std::cos(p_x); }
QUARN_ALWAYS_INLINE float cos(float p_x) { return std::cos(p_x); }
QUARN_ALWAYS_INLINE double tan(double p_x) { return std::tan(p_x); }
QUARN_ALWAYS_INLINE float tan(float p_x) { return std::tan(p_x); }
QUARN_ALWAYS_INLINE double asin(double p_x) { return std::asin(p_x); }
QUARN_ALWAYS_INLINE float asin(float p_x) { return std::asin(p_x); }
QUARN_ALWAYS_INLINE double acos(double p_x) { return std::acos(p_x); }
QUARN_ALWAYS_INLINE float acos(float p_x) { return std::acos(p_x); }
QUARN_ALWAYS_INLINE double atan(double p_x) { return std::atan(p_x); }
QUARN_ALWAYS_INLINE float atan(float p_x) { return std::atan(p_x); }
QUARN_ALWAYS_INLINE double atan2(double p_y, double p_x) { return std::atan2(p_y, p_x); }
QUARN_ALWAYS_INLINE float atan2(float p_y, float p_x) { return std::atan2(p_y, p_x); }
QUARN_ALWAYS_INLINE double sqrt(double p_x) { return std::sqrt(p_x); }
QUARN_ALWAYS_INLINE float sqrt(float p_x) { return std::sqrt(p_x); }
QUARN_ALWAYS_INLINE double cbrt(double p_x) { return std::cbrt(p_x); }
QUARN_ALWAYS_INLINE float cbrt(float p_x) { return std::cbrt(p_x); }
QUARN_ALWAYS_INLINE double fmod(double p_x, double p_y) { return std::fmod(p_x, p_y); }
QUARN_ALWAYS_INLINE float fmod(float p_x, float p_y) { return std::fmod(p_x, p_y); }
QUARN_ALWAYS_INLINE double floor(double p_x) { return std::floor(p_x); }
QUARN_ALWAYS_INLINE float floor(float p_x) { return std::floor(p_x); }
QUARN_ALWAYS_INLINE double ceil(double p_x) { return std::ceil(p_x); }
QUARN_ALWAYS_INLINE float ceil(float p_x) { return std::ceil(p_x); }
// Rounds halves away from zero.
QUARN_ALWAYS_INLINE double round(double p_x) { return std::round(p_x); }
QUARN_ALWAYS_INLINE float round(float p_x) { return std::round(p_x); }
QUARN_ALWAYS_INLINE double trunc(double p_x) { return std::trunc(p_x); }
QUARN_ALWAYS_INLINE float trunc(float p_x) { return std::trunc(p_x); }
QUARN_ALWAYS_INLINE double pow(double p_x, double p_y) { return std::pow(p_x, p_y); }
QUARN_ALWAYS_INLINE float pow(float p_x, float p_y) { return std::pow(p_x, p_y); }
QUARN_ALWAYS_INLINE double log(double p_x) { return std::log(p_x); }
QUARN_ALWAYS_INLINE float log(float p_x) { return std::log(p_x); }
QUARN_ALWAYS_INLINE double exp(double p_x) { return std::exp(p_x); }
QUARN_ALWAYS_INLINE float exp(float p_x) { return std::exp(p_x); }
// Clears the sign bit: -0 gives +0, a NaN stays a NaN.
QUARN_ALWAYS_INLINE double abs(double p_x) { return std::fabs(p_x); }
QUARN_ALWAYS_INLINE float abs(float p_x) { return std::fabs(p_x); }
// Absolute value of an integer; the smallest value maps to itself.
QUARN_ALWAYS_INLINE int32_t abs(int32_t p_x) { return p_x < 0 ? int32_t(0u - uint32_t(p_x)) : p_x; }
QUARN_ALWAYS_INLINE int64_t abs(int64_t p_x) { return p_x < 0 ? int64_t(0ull - uint64_t(p_x)) : p_x; }

/* Classification */

QUARN_ALWAYS_INLINE bool is_nan(double p_x) { return std::isnan(p_x); }
QUARN_ALWAYS_INLINE bool is_nan(float p_x) { return std::isnan(p_x); }
QUARN_ALWAYS_INLINE bool is_inf(double p_x) { return std::isinf(p_x); }
QUARN_ALWAYS_INLINE bool is_inf(float p_x) { return std::isinf(p_x); }
// False for the infinities and NaN.
QUARN_ALWAYS_INLINE bool is_finite(double p_x) { return std::fabs(p_x) <= DOUBLE_MAX; }
QUARN_ALWAYS_INLINE bool is_finite(float p_x) { return std::fabs(p_x) <= FLOAT_MAX; }

// 1, -1 or 0; NaN gives 0.
QUARN_ALWAYS_INLINE double sign(double p_x) { return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0); }
QUARN_ALWAYS_INLINE float sign(float p_x) { return p_x > 0 ? 1.0f : (p_x < 0 ? -1.0f : 0.0f); }
QUARN_ALWAYS_INLINE int32_t sign(int32_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }
QUARN_ALWAYS_INLINE int64_t sign(int64_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }

/* Approximate comparisons */

// Exact equality first (equal infinities are equal); otherwise the
// difference must be below APPROX_EPSILON times |a|, and never below
// APPROX_EPSILON. The tolerance scales with the first argument only.
QUARN_ALWAYS_INLINE bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = APPROX_EPSILON * std::fabs(p_a);
	if (tolerance < APPROX_EPSILON) {
		tolerance = APPROX_EPSILON;
	}
	return std::fabs(p_a - p_b) < tolerance;
}

QUARN_ALWAYS_INLINE bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = float(APPROX_EPSILON) * std::fabs(p_a);
	if (tolerance < float(APPROX_EPSILON)) {
		tolerance = float(APPROX_EPSILON);
	}
	return std::fabs(p_a - p_b) < tolerance;
}

// With a fixed tolerance, not scaled.
QUARN_ALWAYS_INLINE bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	if (p_a == p_b) {
		return true;
	}
	return std::fabs(p_a - p_b) < p_tolerance;
}

QUARN_ALWAYS_INLINE bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	if (p_a == p_b) {
		return true;
	}
	return std::fabs(p_a - p_b) < p_tolerance;
}

QUARN_ALWAYS_INLINE bool is_zero_approx(double p_x) { return std::fabs(p_x) < APPROX_EPSILON; }
QUARN_ALWAYS_INLINE bool is_zero_approx(float p_x) { return std::fabs(p_x) < float(APPROX_EPSILON); }

/* Interpolation and rounding */

// Not clamped: weights outside [0, 1] extrapolate.
QUARN_ALWAYS_INLINE double lerp(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }
QUARN_ALWAYS_INLINE float lerp(float p_from, float p_to, float p_weight) { return p_from + (p_to - p_from) * p_weight; }

// The signed shortest turn from p_from to p_to.
QUARN_ALWAYS_INLINE double angle_difference(double p_from, double p_to) {
	const double difference = std::fmod(p_to - p_from, TAU);
	return std::fmod(2.0 * difference, TAU) - difference;
}
QUARN_ALWAYS_INLINE float angle_difference(float p_from, float p_to) {
	const float difference = std::fmod(p_to - p_from, float(TAU));
	return std::fmod(2.0f * difference, float(TAU)) - difference;
}

QUARN_ALWAYS_INLINE double lerp_angle(double p_from, double p_to, double p_weight) {
	return p_from + angle_difference(p_from, p_to) * p_weight;
}
QUARN_ALWAYS_INLINE float lerp_angle(float p_from, float p_to, float p_weight) {
	return p_from + angle_difference(p_from, p_to) * p_weight;
}

// The remainder with the sign of p_y; a zero result is always +0.
QUARN_ALWAYS_INLINE double fposmod(double p_x, double p_y) {
	double value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}
QUARN_ALWAYS_INLINE float fposmod(float p_x, float p_y) {
	float value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}

QUARN_ALWAYS_INLINE double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return 0.5 *
		   ((p_from * 2.0) +
				   (p_to - p_pre) * p_weight +
				   (2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * (p_weight * p_weight) +
				   (3.0 * p_from - p_pre - 3.0 * p_to + p_post) * (p_weight * p_weight * p_weight));
}
QUARN_ALWAYS_INLINE float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	return 0.5f *
		   ((p_from * 2.0f) +
				   (p_to - p_pre) * p_weight +
				   (2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) +
				   (3.0f * p_from - p_pre - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// Cubic interpolation for keys that are not evenly spaced in time; each
// division by a zero span falls back to a fixed weight.
template <typename T>
QUARN_ALWAYS_INLINE T cubic_interpolate_in_time_templated(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = p_weight * p_to_t;
	const T a1 = lerp(p_pre, p_from, p_pre_t == 0 ? T(0) : (t - p_pre_t) / -p_pre_t);
	const T a2 = lerp(p_from, p_to, p_to_t == 0 ? T(0.5) : t / p_to_t);
	const T a3 = lerp(p_to, p_post, p_post_t == p_to_t ? T(1) : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = lerp(a1, a2, p_to_t == p_pre_t ? T(0) : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = lerp(a2, a3, p_post_t == 0 ? T(1) : t / p_post_t);
	return lerp(b1, b2, p_to_t == 0 ? T(0.5) : t / p_to_t);
}

QUARN_ALWAYS_INLINE double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	return cubic_interpolate_in_time_templated<double>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}
QUARN_ALWAYS_INLINE float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t) {
	return cubic_interpolate_in_time_templated<float>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

QUARN_ALWAYS_INLINE double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double omt = 1.0 - p_t;
	const double omt2 = omt * omt;
	const double omt3 = omt2 * omt;
	const double t2 = p_t * p_t;
	const double t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0 + p_control_2 * omt * t2 * 3.0 + p_end * t3;
}
QUARN_ALWAYS_INLINE float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float omt = 1.0f - p_t;
	const float omt2 = omt * omt;
	const float omt3 = omt2 * omt;
	const float t2 = p_t * p_t;
	const float t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0f + p_control_2 * omt * t2 * 3.0f + p_end * t3;
}

QUARN_ALWAYS_INLINE double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double omt = 1.0 - p_t;
	const double omt2 = omt * omt;
	const double t2 = p_t * p_t;
	return (p_control_1 - p_start) * 3.0 * omt2 + (p_control_2 - p_control_1) * 6.0 * omt * p_t + (p_end - p_control_2) * 3.0 * t2;
}
QUARN_ALWAYS_INLINE float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float omt = 1.0f - p_t;
	const float omt2 = omt * omt;
	const float t2 = p_t * p_t;
	return (p_control_1 - p_start) * 3.0f * omt2 + (p_control_2 - p_control_1) * 6.0f * omt * p_t + (p_end - p_control_2) * 3.0f * t2;
}

// The nearest multiple of p_step, halves rounded up; a zero step returns
// the value unchanged (a NaN step gives NaN).
QUARN_ALWAYS_INLINE double snapped(double p_value, double p_step) {
	if (p_step != 0) {
		p_value = std::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

// Easing curve over x clamped to [0, 1]: curve in (0, 1) eases out, curve
// >= 1 eases in (1 is linear), a negative curve eases in and out
// symmetrically; curve 0 (or NaN) gives 0.
double ease(double p_x, double p_c);

// The number of decimal places down to the step's first non-zero decimal
// digit (0 to 9).
int step_decimals(double p_step);

// As step_decimals, but 16 for steps below 1e-13 (negative steps included).
QUARN_ALWAYS_INLINE int range_step_decimals(double p_step) {
	if (p_step < 0.0000000000001) {
		return 16; // Show the full precision.
	}
	return step_decimals(p_step);
}

// Truncates toward zero to a 32-bit integer, saturating at the type's limits;
// NaN gives 0.
QUARN_ALWAYS_INLINE int32_t float_to_int32(double p_x) {
	if (!(p_x > -2147483649.0)) {
		return std::isnan(p_x) ? 0 : INT32_MIN;
	}
	if (p_x >= 2147483648.0) {
		return INT32_MAX;
	}
	return int32_t(p_x);
}

/* Integer helpers */

// x - 1 smeared right and incremented: the smallest power of two at or
// above x for positive values. Unsigned 0 wraps to 0; every signed value at
// or below 0 gives 0.
template <typename T>
QUARN_ALWAYS_INLINE T nearest_power_of_2_templated(T p_x) {
	if constexpr (std::is_signed_v<T>) {
		if (p_x <= 0) {
			return 0;
		}
	}
	using U = std::make_unsigned_t<T>;
	U x = U(p_x);
	--x;
	// The number of shifts depends on the type's width.
	for (size_t i = 1; i <= sizeof(T) * 4; i *= 2) {
		x |= x >> i;
	}
	return T(U(x + 1));
}

/* Wrapping integer arithmetic of the integer value types. */

QUARN_ALWAYS_INLINE constexpr int32_t wrapping_add(int32_t p_a, int32_t p_b) { return int32_t(uint32_t(p_a) + uint32_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int32_t wrapping_sub(int32_t p_a, int32_t p_b) { return int32_t(uint32_t(p_a) - uint32_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int32_t wrapping_mul(int32_t p_a, int32_t p_b) { return int32_t(uint32_t(p_a) * uint32_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int32_t wrapping_neg(int32_t p_a) { return int32_t(0u - uint32_t(p_a)); }
// Truncating division; INT32_MIN / -1 wraps to INT32_MIN.
QUARN_ALWAYS_INLINE constexpr int32_t wrapping_div(int32_t p_a, int32_t p_b) { return p_b == -1 ? wrapping_neg(p_a) : p_a / p_b; }
// Remainder with the sign of the dividend; anything % -1 is 0.
QUARN_ALWAYS_INLINE constexpr int32_t wrapping_rem(int32_t p_a, int32_t p_b) { return p_b == -1 ? 0 : p_a % p_b; }
// The square of a 32-bit value in 64 bits (exact).
QUARN_ALWAYS_INLINE constexpr int64_t square64(int32_t p_a) { return int64_t(p_a) * int64_t(p_a); }
// A sum of 64-bit values, wrapping.
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_add64(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) + uint64_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_sub64(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) - uint64_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_mul64(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) * uint64_t(p_b)); }
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_neg64(int64_t p_a) { return int64_t(uint64_t(0) - uint64_t(p_a)); }
// Truncating division; INT64_MIN / -1 wraps to INT64_MIN.
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_div64(int64_t p_a, int64_t p_b) { return p_b == -1 ? wrapping_neg64(p_a) : p_a / p_b; }
// Remainder with the sign of the dividend; anything % -1 is 0.
QUARN_ALWAYS_INLINE constexpr int64_t wrapping_rem64(int64_t p_a, int64_t p_b) { return p_b == -1 ? 0 : p_a % p_b; }

// Truncation of a double toward zero as the processor does it: a NaN or a
// value outside the 64-bit range gives INT64_MIN.
inline int64_t truncate_to_int64(double p_value) {
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return INT64_MIN;
	}
	return int64_t(p_value);
}

// The first prime of the hash-table size list strictly greater than p_val;
// past the last one an error is reported and 0 returned.
uint32_t larger_prime(uint32_t p_val);

/* The process-wide random functions, all on one global generator. */

// Stores p_seed as the generator's seed and restarts its stream.
void seed(uint64_t p_seed);
// Seeds the generator from the clock.
void randomize();
// The next 32-bit output.
uint32_t rand();
// rand() / 4294967295.0: both 0 and 1 can occur.
double randd();
// rand() as a float times 2^-32; 1.0 can occur through the rounding.
float randf();
// A normally distributed value.
double randfn(double p_mean, double p_deviation);
double random(double p_from, double p_to);
float random(float p_from, float p_to);
// Uniform over the closed range between the two, in either order.
int random(int p_from, int p_to);

// One output of a generator seeded with *p_seed, without touching the global
// generator. *p_seed is written back and keeps its value, so equal seeds give
// equal results.
uint32_t rand_from_seed(uint64_t *p_seed);

} // namespace Math

// The smallest power of two at or above x; 0 for 0, and values above 2^31
// wrap to 0.
QUARN_ALWAYS_INLINE uint32_t next_power_of_2(uint32_t p_x) {
	if (p_x == 0) {
		return 0;
	}
	--p_x;
	p_x |= p_x >> 1;
	p_x |= p_x >> 2;
	p_x |= p_x >> 4;
	p_x |= p_x >> 8;
	p_x |= p_x >> 16;
	return ++p_x;
}

// The i with 1 << i == p_bits, or -1 when p_bits is not a power of two.
QUARN_ALWAYS_INLINE int get_shift_from_power_of_2(uint32_t p_bits) {
	for (unsigned int i = 0; i < 32; i++) {
		if (p_bits == (1u << i)) {
			return int(i);
		}
	}
	return -1;
}
