#include "core/math/math_funcs.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_local_math_funcs {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class MathFuncsReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

TEST(MathFuncs, IsEqualApproxScalesWithFirstArgument) {
	EXPECT_TRUE(Math::is_equal_approx(1e6, 1e6 + 5));
	EXPECT_TRUE(Math::is_equal_approx(1e6f, 1e6f + 5.0f));
	EXPECT_TRUE(Math::is_equal_approx(0.0, 0.000009));
	EXPECT_FALSE(Math::is_equal_approx(0.0, 0.00001));
	EXPECT_TRUE(Math::is_equal_approx(0.0f, 0.000009f));
	EXPECT_FALSE(Math::is_equal_approx(0.0f, 0.00001f));
	// Not symmetric: the tolerance comes from the first argument only.
	EXPECT_TRUE(Math::is_equal_approx(2e6, 2e6 - 15));
	EXPECT_FALSE(Math::is_equal_approx(10.0, 10.0 + 15));
	EXPECT_TRUE(Math::is_equal_approx(INF, INF));
	EXPECT_TRUE(Math::is_equal_approx(float(INF), float(INF)));
	EXPECT_FALSE(Math::is_equal_approx(INF, -INF));
	EXPECT_FALSE(Math::is_equal_approx(NaN, NaN));
	EXPECT_FALSE(Math::is_equal_approx(float(NaN), float(NaN)));
}

TEST(MathFuncs, FixedToleranceAndZeroTests) {
	EXPECT_TRUE(Math::is_equal_approx(1.0005f, 1.0f, float(UNIT_LENGTH_EPSILON)));
	EXPECT_FALSE(Math::is_equal_approx(1.002f, 1.0f, float(UNIT_LENGTH_EPSILON)));
	// No scaling with magnitude in the fixed form.
	EXPECT_FALSE(Math::is_equal_approx(1e6, 1e6 + 5, 1.0));
	EXPECT_TRUE(Math::is_zero_approx(0.000009));
	EXPECT_FALSE(Math::is_zero_approx(-0.00001f));
	EXPECT_FALSE(Math::is_zero_approx(NaN));
	EXPECT_TRUE(Math::is_finite(3.4028235e38f));
	EXPECT_FALSE(Math::is_finite(float(INF)));
	EXPECT_FALSE(Math::is_finite(NaN));
	EXPECT_EQ(Math::sign(NaN), 0.0);
	EXPECT_EQ(Math::sign(-0.0f), 0.0f);
	EXPECT_EQ(Math::sign(-3.0), -1.0);
}

TEST(MathFuncs, Snapped) {
	EXPECT_EQ(Math::snapped(7.3, 0), 7.3);
	EXPECT_EQ(Math::snapped(7.5, 5), 10.0);
	EXPECT_EQ(Math::snapped(-7.5, 5), -5.0);
	EXPECT_EQ(Math::snapped(0.26, 0.25), 0.25);
	EXPECT_TRUE(std::isnan(Math::snapped(7.0, NaN)));
}

TEST(MathFuncs, Ease) {
	EXPECT_EQ(Math::ease(0.25, 0), 0.0);
	EXPECT_EQ(Math::ease(0.25, NaN), 0.0);
	EXPECT_EQ(Math::ease(2, 2), 1.0); // x clamped to 1
	EXPECT_EQ(Math::ease(-1, 2), 0.0);
	EXPECT_EQ(Math::ease(0.5, -2), 0.5);
	EXPECT_DOUBLE_EQ(Math::ease(0.5, 1), 0.5); // linear
	EXPECT_DOUBLE_EQ(Math::ease(0.5, 2), 0.25); // ease in
	EXPECT_DOUBLE_EQ(Math::ease(0.5, 0.5), 0.75); // ease out: 1 - 0.5^2
	EXPECT_DOUBLE_EQ(Math::ease(0.25, -2), 0.125);
	EXPECT_DOUBLE_EQ(Math::ease(0.75, -2), 0.875);
}

TEST(MathFuncs, StepDecimals) {
	struct Case {
		double step;
		int decimals;
	};
	const Case cases[] = {
		{ 0.25, 1 },
		{ 0.0005, 4 },
		{ 1.0, 0 },
		{ 1.5, 1 },
		{ -0.05, 2 },
		{ 0.1, 1 },
		{ 0.001, 3 },
		{ 0.00000000001, 0 }, // below the last threshold
		{ 12345.001, 3 },
		{ 3000000000.5, 1 }, // beyond the 32-bit range
		{ INF, 0 },
		{ NaN, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.decimals) << c.step;
	}
	EXPECT_EQ(Math::range_step_decimals(0), 16);
	EXPECT_EQ(Math::range_step_decimals(-1), 16);
	EXPECT_EQ(Math::range_step_decimals(0.01), 2);
}

TEST(MathFuncs, Fposmod) {
	EXPECT_EQ(Math::fposmod(-1.0, 3.0), 2.0);
	EXPECT_EQ(Math::fposmod(1.0, -3.0), -2.0);
	EXPECT_EQ(Math::fposmod(7.5, 2.0), 1.5);
	const double z = Math::fposmod(-3.0, 3.0);
	EXPECT_EQ(z, 0.0);
	EXPECT_FALSE(std::signbit(z));
	const float zf = Math::fposmod(-3.0f, 3.0f);
	EXPECT_EQ(zf, 0.0f);
	EXPECT_FALSE(std::signbit(zf));
	EXPECT_TRUE(std::isnan(Math::fposmod(1.0, 0.0)));
}

TEST(MathFuncs, AngleHelpers) {
	EXPECT_NEAR(Math::angle_difference(0.0, Math::PI * 1.5), -Math::PI * 0.5, 1e-12);
	EXPECT_NEAR(Math::angle_difference(Math::PI * 1.5, 0.0), Math::PI * 0.5, 1e-12);
	EXPECT_NEAR(Math::angle_difference(0.1f, 0.3f), 0.2f, 1e-6f);
	// The short way round through 0.
	EXPECT_NEAR(Math::lerp_angle(-0.1, Math::TAU - 0.1 + 0.2, 0.5), 0.0, 1e-12);
	EXPECT_EQ(Math::lerp(2.0, 4.0, 1.5), 5.0); // not clamped
}

TEST(MathFuncs, InterpolationFormulas) {
	// Cubic through the four points of a straight line stays on it.
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate(1.0, 2.0, 0.0, 3.0, 0.5), 1.5);
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate(1.0, 2.0, 0.0, 3.0, 0.0), 1.0);
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate(1.0, 2.0, 0.0, 3.0, 1.0), 2.0);
	// Evenly spaced keys in time give the plain cubic's end points.
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate_in_time(1.0, 2.0, 0.0, 3.0, 0.0, 1.0, -1.0, 2.0), 1.0);
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate_in_time(1.0, 2.0, 0.0, 3.0, 1.0, 1.0, -1.0, 2.0), 2.0);
	EXPECT_DOUBLE_EQ(Math::cubic_interpolate_in_time(1.0, 2.0, 0.0, 3.0, 0.5, 1.0, -1.0, 2.0), 1.5);
	// Zero spans take the fixed weights instead of dividing by zero.
	const double guarded = Math::cubic_interpolate_in_time(1.0, 2.0, 0.0, 3.0, 0.5, 0.0, 0.0, 0.0);
	EXPECT_FALSE(std::isnan(guarded));
	EXPECT_DOUBLE_EQ(guarded, 1.5);
	EXPECT_FALSE(std::isnan(Math::cubic_interpolate_in_time(1.0f, 2.0f, 0.0f, 3.0f, 0.5f, 1.0f, 0.0f, 1.0f)));

	EXPECT_DOUBLE_EQ(Math::bezier_interpolate(0.0, 1.0, 2.0, 3.0, 0.5), 1.5);
	EXPECT_DOUBLE_EQ(Math::bezier_interpolate(0.0, 0.0, 1.0, 1.0, 0.5), 0.5);
	EXPECT_DOUBLE_EQ(Math::bezier_derivative(0.0, 1.0, 2.0, 3.0, 0.25), 3.0);
	EXPECT_DOUBLE_EQ(Math::bezier_derivative(0.0, 0.0, 1.0, 1.0, 0.0), 0.0);
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(0.0f, 0.0f, 1.0f, 1.0f, 0.5f), 0.5f);
}

TEST(MathFuncs, PowersOfTwo) {
	EXPECT_EQ(next_power_of_2(0), 0u);
	EXPECT_EQ(next_power_of_2(1), 1u);
	EXPECT_EQ(next_power_of_2(5), 8u);
	EXPECT_EQ(next_power_of_2(64), 64u);
	EXPECT_EQ(next_power_of_2(2147483648u), 2147483648u);
	EXPECT_EQ(next_power_of_2(2147483649u), 0u);

	EXPECT_EQ(Math::nearest_power_of_2_templated(0u), 0u);
	EXPECT_EQ(Math::nearest_power_of_2_templated(0), 0);
	EXPECT_EQ(Math::nearest_power_of_2_templated(-5), 0);
	EXPECT_EQ(Math::nearest_power_of_2_templated(INT32_MIN), 0);
	EXPECT_EQ(Math::nearest_power_of_2_templated(100), 128);
	EXPECT_EQ(Math::nearest_power_of_2_templated(uint64_t(1) << 40 | 1), uint64_t(1) << 41);
	EXPECT_EQ(Math::nearest_power_of_2_templated(uint64_t(0)), uint64_t(0));

	EXPECT_EQ(get_shift_from_power_of_2(6), -1);
	EXPECT_EQ(get_shift_from_power_of_2(0), -1);
	EXPECT_EQ(get_shift_from_power_of_2(1), 0);
	EXPECT_EQ(get_shift_from_power_of_2(1u << 31), 31);
}

TEST_F(MathFuncsReports, LargerPrime) {
	EXPECT_EQ(Math::larger_prime(0), 5u);
	EXPECT_EQ(Math::larger_prime(5), 13u);
	EXPECT_EQ(Math::larger_prime(24592), 24593u);
	EXPECT_EQ(Math::larger_prime(1610612740), 1610612741u);
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(Math::larger_prime(1610612741), 0u);
	ASSERT_EQ(capture.count(), 1u);
	const ErrorCapture::Report &r = capture.reports()[0];
	EXPECT_EQ(r.error, "Condition \"primes[idx] == 0\" is true. Returning: 0");
	EXPECT_EQ(r.function, "larger_prime");
	EXPECT_NE(r.file.find("core/math/math_funcs"), std::string::npos);

	EXPECT_EQ(Math::larger_prime(UINT32_MAX), 0u);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(MathFuncs, FloatToInt32) {
	EXPECT_EQ(Math::float_to_int32(-2.7), -2);
	EXPECT_EQ(Math::float_to_int32(2.7f), 2);
	EXPECT_EQ(Math::float_to_int32(NaN), 0);
	EXPECT_EQ(Math::float_to_int32(1e20), INT32_MAX);
	EXPECT_EQ(Math::float_to_int32(-1e20), INT32_MIN);
	EXPECT_EQ(Math::float_to_int32(-2147483648.9), INT32_MIN);
}

TEST(MathFuncs, GlobalRandomFunctions) {
	Math::seed(1234);
	const uint32_t a = Math::rand();
	const double b = Math::randd();
	Math::seed(1234);
	EXPECT_EQ(Math::rand(), a);
	EXPECT_EQ(Math::randd(), b);

	for (int i = 0; i < 1000; i++) {
		const double d = Math::randd();
		EXPECT_GE(d, 0.0);
		EXPECT_LE(d, 1.0);
		const float f = Math::randf();
		EXPECT_GE(f, 0.0f);
		EXPECT_LE(f, 1.0f);
		const int r = Math::random(7, 3);
		EXPECT_GE(r, 3);
		EXPECT_LE(r, 7);
		const double fn = Math::randfn(0.0, 1.0);
		EXPECT_TRUE(std::isfinite(fn));
	}

	// Equal limits return without drawing.
	Math::seed(99);
	const uint32_t expected = Math::rand();
	Math::seed(99);
	EXPECT_EQ(Math::random(5, 5), 5);
	EXPECT_EQ(Math::rand(), expected);
}

TEST(MathFuncs, RandFromSeedLeavesTheSeedAndTheGlobalGenerator) {
	Math::seed(7);
	const uint32_t global_next = Math::rand();
	Math::seed(7);

	uint64_t seed = 42;
	const uint32_t first = Math::rand_from_seed(&seed);
	EXPECT_EQ(seed, 42u);
	EXPECT_EQ(Math::rand_from_seed(&seed), first);
	// The first output of the default-increment stream for seed 42.
	uint64_t other = 43;
	EXPECT_NE(Math::rand_from_seed(&other), first);

	EXPECT_EQ(Math::rand(), global_next);
}

} // namespace test_local_math_funcs
