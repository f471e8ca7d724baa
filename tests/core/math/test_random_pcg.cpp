#include "core/math/random_pcg.h"

#include "core/os/os_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_local_random_pcg {

class RandomPCGReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

Vector<float> weights(std::initializer_list<float> p_list) {
	Vector<float> v;
	for (float f : p_list) {
		v.push_back(f);
	}
	return v;
}

// Expected outputs come from tools/math/pcg32_reference.py, an independent
// port of the published generator; the first row is also the reference
// demo program's output.
TEST(RandomPCG, MatchesTheReferenceGenerator) {
	struct Case {
		uint64_t seed;
		uint64_t stream;
		uint32_t outputs[6];
	};
	const Case cases[] = {
		{ 42, 54, { 0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e } },
		{ 0, 0, { 0xe4c14788, 0x379c6516, 0x5c4ab3bb, 0x601d23e0, 0x1c382b8c, 0xd1faab16 } },
		{ RandomPCG::DEFAULT_SEED, RandomPCG::DEFAULT_INC, { 0xbc69701d, 0x9f0892b6, 0xf672bf5b, 0xfa9e12cc, 0x4189e841, 0xbc0d47be } },
	};
	for (const Case &c : cases) {
		RandomPCG rng(c.seed, c.stream);
		for (uint32_t expected : c.outputs) {
			EXPECT_EQ(rng.rand(), expected) << "seed " << c.seed;
		}
	}
	// A default-constructed generator is the default seed and increment.
	RandomPCG def;
	EXPECT_EQ(def.rand(), 0xbc69701du);

	// Bounded draws by rejection, also from the reference.
	RandomPCG bounded(42, 54);
	const uint32_t expected_small[] = { 3, 3, 2, 1, 1, 4, 5, 3 };
	for (uint32_t e : expected_small) {
		EXPECT_EQ(bounded.rand(6), e);
	}
	RandomPCG large(42, 54);
	const uint32_t expected_large[] = { 2707161783u, 2068313097u, 122475824u, 2211639955u };
	for (uint32_t e : expected_large) {
		EXPECT_EQ(large.rand(3000000000u), e);
	}
}

TEST(RandomPCG, SeedStateAndReplay) {
	RandomPCG a(1000, 7);
	RandomPCG b(1000, 7);
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(a.rand(), b.rand());
	}
	EXPECT_EQ(a.get_seed(), 1000u);

	// Re-seeding with the stored seed replays from the start, keeping the
	// increment the generator was made with.
	RandomPCG c(1000, 7);
	const uint32_t first = c.rand();
	c.rand();
	c.seed(c.get_seed());
	EXPECT_EQ(c.rand(), first);

	// A saved state resumes the sequence; the seed is untouched.
	const uint64_t state = c.get_state();
	const uint32_t next1 = c.rand();
	const uint32_t next2 = c.rand();
	c.set_state(state);
	EXPECT_EQ(c.rand(), next1);
	EXPECT_EQ(c.rand(), next2);
	EXPECT_EQ(c.get_seed(), 1000u);

	// Seed 0 with increment 0 is a valid stream (the increment becomes 1).
	RandomPCG zero(0, 0);
	EXPECT_NE(zero.rand(), zero.rand());
}

TEST(RandomPCG, RandomizeChangesTheSeed) {
	RandomPCG a;
	a.randomize();
	RandomPCG b;
	EXPECT_NE(a.get_seed(), RandomPCG::DEFAULT_SEED);
	// The stream restarts for the new seed with the current increment.
	RandomPCG c(a.get_seed(), RandomPCG::DEFAULT_INC);
	EXPECT_EQ(a.rand(), c.rand());
	(void)b;
}

// With an operating-system object, the seed comes from its clocks: the
// Unix time truncated to whole seconds plus the tick counter.
TEST(RandomPCG, RandomizeReadsTheOperatingSystemClocks) {
	struct FixedClockOS : TestOS {
		double get_unix_time() const override { return 1000.9; }
	} os;
	os.now = 5;
	RandomPCG r;
	const uint64_t state = r.get_state();
	r.randomize();
	EXPECT_EQ(r.get_seed(), (1000u + 5u) * state + RandomPCG::DEFAULT_INC);
}

TEST(RandomPCG, IntegerRange) {
	RandomPCG rng(5, 5);
	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.random(5, 5), 5);
	EXPECT_EQ(rng.get_state(), state); // no draw

	bool seen[7] = {};
	for (int i = 0; i < 2000; i++) {
		const int r = rng.random(3, -3);
		ASSERT_GE(r, -3);
		ASSERT_LE(r, 3);
		seen[r + 3] = true;
	}
	for (bool s : seen) {
		EXPECT_TRUE(s);
	}

	// The full 32-bit span takes one raw output, wrapping onto the low limit.
	RandomPCG full(9, 9);
	RandomPCG raw(9, 9);
	for (int i = 0; i < 10; i++) {
		const uint32_t r = raw.rand();
		EXPECT_EQ(full.random(INT32_MIN, INT32_MAX), int(uint32_t(INT32_MIN) + r));
	}
	EXPECT_EQ(full.get_state(), raw.get_state());
}

TEST(RandomPCG, FloatsStayInTheUnitInterval) {
	RandomPCG rng(77, 3);
	double sum = 0;
	for (int i = 0; i < 20000; i++) {
		const double d = rng.randd();
		ASSERT_GE(d, 0.0);
		ASSERT_LE(d, 1.0);
		sum += d;
		const float f = rng.randf();
		ASSERT_GE(f, 0.0f);
		ASSERT_LE(f, 1.0f);
		const float rf = rng.random(2.0f, -2.0f);
		ASSERT_GE(rf, -2.0f);
		ASSERT_LE(rf, 2.0f);
	}
	EXPECT_NEAR(sum / 20000, 0.5, 0.02);
}

TEST(RandomPCG, FloatsFromBits) {
	// The first output gives the exponent (its leading zeros), the next ones
	// the significand with its top and bottom bits set.
	RandomPCG rng(42, 54);
	RandomPCG raw(42, 54);
	const uint32_t e = raw.rand();
	const uint64_t hi = raw.rand();
	const uint64_t lo = raw.rand();
	const uint64_t m = (hi << 32) | lo | 0x8000000000000001ULL;
	EXPECT_EQ(rng.randd(), std::ldexp(double(m), -64 - __builtin_clz(e)));

	const uint32_t ef = raw.rand();
	const uint32_t mf = raw.rand() | 0x80000001u;
	EXPECT_EQ(rng.randf(), std::ldexp(float(mf), -32 - __builtin_clz(ef)));
}

TEST(RandomPCG, NormalDistributionIsAlwaysFinite) {
	// State 0 with increment 1 gives a first output of 0: the draw that would
	// make the logarithm infinite.
	RandomPCG zero_first(0, 0);
	zero_first.set_state(0);
	RandomPCG probe = zero_first;
	EXPECT_EQ(probe.rand(), 0u);
	EXPECT_TRUE(std::isfinite(zero_first.randfn(0.0, 1.0)));
	zero_first.set_state(0);
	EXPECT_TRUE(std::isfinite(zero_first.randfn(0.0f, 1.0f)));

	RandomPCG rng(11, 11);
	double sum = 0;
	double sum_sq = 0;
	const int n = 20000;
	for (int i = 0; i < n; i++) {
		const double v = rng.randfn(3.0, 2.0);
		ASSERT_TRUE(std::isfinite(v));
		sum += v;
		sum_sq += v * v;
		ASSERT_TRUE(std::isfinite(rng.randfn(0.0f, 1.0f)));
	}
	const double mean = sum / n;
	EXPECT_NEAR(mean, 3.0, 0.1);
	EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 2.0, 0.1);
}

TEST_F(RandomPCGReports, WeightedChoice) {
	RandomPCG rng(3, 3);
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(rng.rand_weighted(weights({ 0, 0, 1 })), 2);
		ASSERT_EQ(rng.rand_weighted(weights({ 5 })), 0);
		const int64_t r = rng.rand_weighted(weights({ 1, 0, 1 }));
		ASSERT_TRUE(r == 0 || r == 2);
	}
	EXPECT_EQ(rng.rand_weighted(weights({ 0, 0 })), -1);
	EXPECT_TRUE(capture.empty());

	int counts[2] = {};
	for (int i = 0; i < 4000; i++) {
		counts[rng.rand_weighted(weights({ 1, 3 }))]++;
	}
	EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.05);
}

TEST_F(RandomPCGReports, WeightedChoiceRefusals) {
	RandomPCG rng;
	EXPECT_EQ(rng.rand_weighted(Vector<float>()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_weights.is_empty()\" is true. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Weights array is empty.");
	EXPECT_EQ(capture.reports()[0].function, "rand_weighted");
	EXPECT_NE(capture.reports()[0].file.find("core/math/random_pcg"), std::string::npos);

	const uint64_t state = rng.get_state();
	EXPECT_EQ(rng.rand_weighted(weights({ 1, -1 })), -1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"weights[i] < 0.0\" is true. Returning: -1");
	EXPECT_EQ(capture.last_message(), "Weight array contains the negative value -1.000000 at index 1.");
	EXPECT_EQ(rng.get_state(), state); // refused before drawing
}

TEST(RandomPCG, WeightedChoiceEndsOnTheLastPositiveWeight) {
	// From this state (increment 1) the first output has its top bit set and
	// the second is 0xFFFFFFFF, so randf() rounds to exactly 1.0; the walk
	// then ends with remaining at 0 and the last positive weight is chosen.
	RandomPCG rng(0, 0);
	rng.set_state(0xebaeb60000000000ULL);
	RandomPCG probe = rng;
	ASSERT_EQ(probe.randf(), 1.0f);
	EXPECT_EQ(rng.rand_weighted(weights({ 1, 1, 0 })), 1);
}

} // namespace test_local_random_pcg
