#include "core/math/easing_equations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_local_easing_equations {

// Values of every curve at b = 2, c = 3, d = 2 for t = 0, 0.3, 0.75, 1, 1.5
// and 1.9, computed in double precision by tools/math/easing_reference.py
// from the published formulas.
const double reference_times[6] = { 0.0, 0.3, 0.75, 1.0, 1.5, 1.9 };
const double reference[Easing::TRANSITION_COUNT][Easing::EASE_COUNT][6] = {
	{
			{ 2, 2.45, 3.125, 3.5, 4.25, 4.85 },
			{ 2, 2.45, 3.125, 3.5, 4.25, 4.85 },
			{ 2, 2.45, 3.125, 3.5, 4.25, 4.85 },
			{ 2, 2.45, 3.125, 3.5, 4.25, 4.85 },
	},
	{
			{ 2, 2.08289024, 2.50559116, 2.87867966, 3.8519497, 4.76462271 },
			{ 2, 2.70033609, 3.6667107, 4.12132034, 4.7716386, 4.990752 },
			{ 2, 2.16349021, 2.92597485, 3.5, 4.56066017, 4.98153251 },
			{ 2, 2.68098575, 3.3858193, 3.5, 3.93933983, 4.7653483 },
	},
	{
			{ 2, 2.00022781, 2.02224731, 2.09375, 2.71191406, 4.32134281 },
			{ 2, 3.66888406, 4.71389771, 4.90625, 4.99707031, 4.99999906 },
			{ 2, 2.003645, 2.35595703, 3.5, 4.953125, 4.999985 },
			{ 2, 3.247895, 3.49853516, 3.5, 3.546875, 4.385735 },
	},
	{
			{ 2, 2.00151875, 2.05932617, 2.1875, 2.94921875, 4.44351875 },
			{ 2, 3.43398125, 4.54223633, 4.8125, 4.98828125, 4.99998125 },
			{ 2, 2.01215, 2.47460938, 3.5, 4.90625, 4.99985 },
			{ 2, 3.13985, 3.49414062, 3.5, 3.59375, 4.48415 },
	},
	{
			{ 2, 2.0675, 2.421875, 2.75, 3.6875, 4.7075 },
			{ 2, 2.8325, 3.828125, 4.25, 4.8125, 4.9925 },
			{ 2, 2.135, 2.84375, 3.5, 4.625, 4.985 },
			{ 2, 2.765, 3.40625, 3.5, 3.875, 4.715 },
	},
	{
			{ 2, 2.00528641, 2.03641702, 2.09075, 2.52733009, 4.11832034 },
			{ 2, 3.94127917, 4.77980069, 4.90915625, 4.98641061, 4.99885265 },
			{ 2, 2.01021875, 2.26366504, 3.50075, 4.95460156, 4.99856885 },
			{ 2, 3.3138125, 3.49320531, 3.5, 3.545375, 4.2485 },
	},
	{
			{ 2, 2.0041432, 2.03413614, 1.953125, 2.26516504, 3.06066017 },
			{ 2, 6.06066017, 5, 5.046875, 5.01657282, 4.9979284 },
			{ 2, 1.98898798, 1.75082637, 3.5, 4.96409167, 4.99707031 },
			{ 2, 3.3125, 3.50828641, 3.5, 3.4765625, 3.125 },
	},
	{
			{ 2, 2.010125, 2.15820312, 2.375, 3.265625, 4.572125 },
			{ 2, 3.157625, 4.26757812, 4.625, 4.953125, 4.999625 },
			{ 2, 2.0405, 2.6328125, 3.5, 4.8125, 4.9985 },
			{ 2, 2.9855, 3.4765625, 3.5, 3.6875, 4.5935 },
	},
	{
			{ 2, 2.03394201, 2.21892557, 2.40192379, 3.01568652, 4.0632503 },
			{ 2, 3.58034806, 4.34187425, 4.59807621, 4.90473751, 4.99624765 },
			{ 2, 2.0690912, 2.50784326, 3.5, 4.79903811, 4.99248116 },
			{ 2, 3.07121426, 3.45236875, 3.5, 3.70096189, 4.34616516 },
	},
	{
			{ 2, 2.16453125, 2.60644531, 2.703125, 3.58203125, 4.94328125 },
			{ 2, 2.51046875, 4.90917969, 4.296875, 4.91796875, 4.95359375 },
			{ 2, 2.1040625, 2.79101562, 3.5, 4.6484375, 4.9821875 },
			{ 2, 3.0209375, 3.45898438, 3.5, 3.8515625, 4.8865625 },
	},
	{
			{ 2, 1.91249685, 1.70954434, 1.7369075, 2.54777094, 4.34177361 },
			{ 2, 3.7108512, 5.01534277, 5.2630925, 5.19240969, 5.01174876 },
			{ 2, 1.79528105, 2.08544878, 3.5, 5.29904553, 5.03353128 },
			{ 2, 3.36069839, 3.59620484, 3.5, 3.36845375, 4.38675803 },
	},
	{
			{ 2, 2.04533315, 1.77859694, 1.84695259, 3.00998987, 4.4985806 },
			{ 2, 3.32463555, 4.68009581, 5.15304741, 4.95903542, 5.02384918 },
			{ 2, 1.96688004, 2.50499494, 3.5, 5.0765237, 5.00632722 },
			{ 2, 3.14212985, 3.47951771, 3.5, 3.4234763, 4.53068504 },
	},
};

const char *transition_names[Easing::TRANSITION_COUNT] = {
	"linear", "sine", "quint", "quart", "quad", "expo", "elastic", "cubic", "circ", "bounce", "back", "spring"
};

TEST(EasingEquations, MatchTheReferenceFormulas) {
	for (int trans = 0; trans < Easing::TRANSITION_COUNT; trans++) {
		for (int ease = 0; ease < Easing::EASE_COUNT; ease++) {
			for (int i = 0; i < 6; i++) {
				const float value = Easing::table[trans][ease](float(reference_times[i]), 2, 3, 2);
				EXPECT_NEAR(value, reference[trans][ease][i], 2e-5)
						<< transition_names[trans] << " ease " << ease << " t " << reference_times[i];
			}
		}
	}
}

TEST(EasingEquations, EndPoints) {
	const float b = 10;
	const float c = -4;
	const float d = 0.5f;
	for (int trans = 0; trans < Easing::TRANSITION_COUNT; trans++) {
		for (int ease = 0; ease < Easing::EASE_COUNT; ease++) {
			Easing::EaseFunc f = Easing::table[trans][ease];
			EXPECT_NEAR(f(0, b, c, d), b, 1e-5) << transition_names[trans] << " ease " << ease;
			if (trans == 5 && (ease == 0 || ease == 3)) {
				continue; // expo in ends at b + 0.999 c (below), and out-in with it
			}
			EXPECT_NEAR(f(d, b, c, d), b + c, 1e-5) << transition_names[trans] << " ease " << ease;
			// Out-in reaches the middle exactly through its in form at time 0.
			if (ease == 3 && trans != 0) {
				EXPECT_NEAR(f(d / 2, b, c, d), b + c / 2, 1e-6) << transition_names[trans];
			}
		}
	}
}

TEST(EasingEquations, DocumentedValues) {
	using namespace Easing;
	// The linear row is one function.
	for (int ease = 0; ease < EASE_COUNT; ease++) {
		EXPECT_EQ(table[0][ease], &Linear::in);
	}
	EXPECT_EQ(Linear::in(1, 2, 3, 2), 2 + 1.5f);

	// Exact ends of expo and elastic.
	EXPECT_EQ(Expo::in(0, 2, 3, 2), 2.0f);
	EXPECT_NEAR(Expo::in(2, 2, 3, 2), 2 + 0.999 * 3, 1e-6);
	EXPECT_EQ(Expo::out(2, 2, 3, 2), 5.0f);
	EXPECT_EQ(Expo::in_out(0, 2, 3, 2), 2.0f);
	EXPECT_EQ(Expo::in_out(2, 2, 3, 2), 5.0f);
	EXPECT_NEAR(Expo::in(1, 0, 1, 2), 0.03025, 1e-7); // 2^-5 - 0.001
	EXPECT_EQ(Elastic::in(0, 2, 3, 2), 2.0f);
	EXPECT_EQ(Elastic::in(2, 2, 3, 2), 5.0f);
	EXPECT_EQ(Elastic::out(0, 2, 3, 2), 2.0f);
	EXPECT_EQ(Elastic::out(2, 2, 3, 2), 5.0f);
	EXPECT_EQ(Elastic::in_out(2, 2, 3, 2), 5.0f);

	// Back dips below the start and overshoots the end by about 10 %.
	EXPECT_NEAR(Back::in(0.5f, 0, 1, 1), -0.0877, 1e-4);
	EXPECT_NEAR(Back::out(0.5f, 0, 1, 1), 1.0877, 1e-4);
	float lowest = 0;
	for (int i = 0; i <= 100; i++) {
		lowest = std::fmin(lowest, Back::in(i / 100.0f, 0, 1, 1));
	}
	EXPECT_NEAR(lowest, -0.1, 0.005);

	EXPECT_NEAR(Bounce::out(1, 0, 1, 1), 1.0, 1e-6);
	EXPECT_NEAR(Bounce::in(0, 2, 3, 2), 2.0f, 1e-6);
	EXPECT_EQ(Spring::out(1, 2, 3, 1), 5.0f);
	EXPECT_EQ(Spring::in(0, 2, 3, 1), 2.0f);

	// Time is not clamped.
	EXPECT_EQ(Quad::in(4, 1, 2, 2), 1 + 4 * 2.0f);
}

} // namespace test_local_easing_equations
