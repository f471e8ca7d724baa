#include "core/math/color.h"
#include "core/math/ok_color.h"
#include "core/string/ustring.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace test_local_color {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class ColorReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

::testing::AssertionResult near(const Color &p_a, const Color &p_b, float p_tolerance = 1e-6f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_a[i] - p_b[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << "(" << p_a.r << ", " << p_a.g << ", " << p_a.b << ", " << p_a.a << ") vs ("
												 << p_b.r << ", " << p_b.g << ", " << p_b.b << ", " << p_b.a << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

TEST(Color, PackingIntoIntegers) {
	const Color c(1, 0.5f, 0, 1);
	EXPECT_EQ(c.to_rgba32(), 0xFF8000FFu);
	EXPECT_EQ(c.to_argb32(), 0xFFFF8000u);
	EXPECT_EQ(c.to_abgr32(), 0xFF0080FFu);
	EXPECT_EQ(c.to_rgba64(), 0xFFFF8000'0000FFFFull);
	EXPECT_EQ(c.to_argb64(), 0xFFFFFFFF'80000000ull);
	EXPECT_EQ(c.to_abgr64(), 0xFFFF0000'8000FFFFull);
	// Not clamped: 1.5 packs as 383 & 0xFF, -0.1 as -26 & 0xFF.
	EXPECT_EQ(Color(1.5f, 0, 0, 1).to_rgba32() >> 24, 0x7Fu);
	EXPECT_EQ(Color(-0.1f, 0, 0, 1).to_rgba32() >> 24, 0xE6u);
	EXPECT_EQ(Color(NaN, 0, 0, 1).to_rgba32(), 0x000000FFu);

	EXPECT_EQ(Color::hex(0xFF8000FF), Color(1, 128 / 255.0f, 0, 1));
	EXPECT_EQ(Color::hex64(0xFFFF8000'0000FFFFull), Color(1, 0x8000 / 65535.0f, 0, 1));
	EXPECT_EQ(Color::from_rgba8(255, 0, 510), Color(1, 0, 2, 1));
	// Exponent 15 and mantissa 256 in every channel: 256 * 2^-9.
	const uint32_t rgbe = (15u << 27) | (256u << 18) | (256u << 9) | 256u;
	EXPECT_EQ(Color::from_rgbe9995(rgbe), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(Color, HsvModel) {
	const Color c(0.2f, 0.4f, 0.8f);
	EXPECT_NEAR(c.get_h(), 220 / 360.0f, 1e-6f);
	EXPECT_NEAR(c.get_s(), 0.75f, 1e-6f);
	EXPECT_FLOAT_EQ(c.get_v(), 0.8f);
	EXPECT_EQ(Color(0.5f, 0.5f, 0.5f).get_h(), 0.0f);
	EXPECT_EQ(Color(0, 0, 0).get_s(), 0.0f);
	EXPECT_NEAR(Color(1, 0, 0.5f).get_h(), 1 - 1 / 12.0f, 1e-6f); // negative, wrapped

	EXPECT_TRUE(near(Color::from_hsv(220 / 360.0f, 0.75f, 0.8f, 0.5f), Color(0.2f, 0.4f, 0.8f, 0.5f), 1e-6f));
	EXPECT_TRUE(near(Color::from_hsv(0.3f, 0, 0.4f), Color(0.4f, 0.4f, 0.4f)));
	// Each sector of the hue circle.
	EXPECT_TRUE(near(Color::from_hsv(0, 1, 1), Color(1, 0, 0)));
	EXPECT_TRUE(near(Color::from_hsv(1 / 6.0f, 1, 1), Color(1, 1, 0), 1e-6f));
	EXPECT_TRUE(near(Color::from_hsv(2 / 6.0f, 1, 1), Color(0, 1, 0), 1e-6f));
	EXPECT_TRUE(near(Color::from_hsv(3 / 6.0f, 1, 1), Color(0, 1, 1), 1e-6f));
	EXPECT_TRUE(near(Color::from_hsv(4 / 6.0f, 1, 1), Color(0, 0, 1), 1e-6f));
	EXPECT_TRUE(near(Color::from_hsv(5 / 6.0f, 1, 1), Color(1, 0, 1), 1e-6f));
	// A negative hue lands in the last sector's formula.
	EXPECT_TRUE(near(Color::from_hsv(-0.1f, 1, 1), Color(1, 0, 0.6f), 1e-6f));
	// Round trip.
	const Color back = Color::from_hsv(c.get_h(), c.get_s(), c.get_v());
	EXPECT_TRUE(near(back, c, 1e-6f));
}

TEST(Color, OtherOperations) {
	EXPECT_EQ(Color(2, -1, 0.5f, 3).clamp(), Color(1, 0, 0.5f, 1));
	EXPECT_EQ(Color(0.1f, 0.9f, 0.5f, 0.5f).clamp(Color(0.2f, 0.2f, 0.2f, 0.2f), Color(0.8f, 0.8f, 0.8f, 0.8f)), Color(0.2f, 0.8f, 0.5f, 0.5f));
	EXPECT_TRUE(near(Color(0.25f, 0.5f, 1, 0.3f).inverted(), Color(0.75f, 0.5f, 0, 0.3f)));
	EXPECT_TRUE(near(Color(0, 0, 0, 0).lerp(Color(1, 0.5f, 0.25f, 1), 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f)));
	EXPECT_TRUE(near(Color(1, 0.5f, 0, 0.7f).darkened(0.5f), Color(0.5f, 0.25f, 0, 0.7f)));
	EXPECT_TRUE(near(Color(1, 0.5f, 0, 0.7f).lightened(0.5f), Color(1, 0.75f, 0.5f, 0.7f)));
	EXPECT_EQ(Color(1, 1, 1, 0).blend(Color(1, 1, 1, 0)), Color(0, 0, 0, 0));
	EXPECT_TRUE(near(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1)));
	EXPECT_TRUE(near(Color(0, 0, 0, 1).blend(Color(1, 1, 1, 1)), Color(1, 1, 1, 1)));
	EXPECT_FLOAT_EQ(Color(1, 1, 1).get_luminance(), 1.0f);
	EXPECT_FLOAT_EQ(Color(0, 1, 0).get_luminance(), 0.7152f);

	// sRGB and linear: both branches, round trip, alpha untouched.
	EXPECT_TRUE(near(Color(0.5f, 0.02f, 1, 0.3f).srgb_to_linear(), Color(0.21404114f, 0.02f / 12.92f, 1, 0.3f), 1e-6f));
	EXPECT_TRUE(near(Color(0.21404114f, 0.001f, 1, 0.3f).linear_to_srgb(), Color(0.5f, 0.01292f, 1, 0.3f), 1e-6f));
	const Color original(0.1f, 0.6f, 0.9f, 0.4f);
	EXPECT_TRUE(near(original.srgb_to_linear().linear_to_srgb(), original, 1e-6f));

	EXPECT_TRUE(Color(1e6f, 0, 0, 1).is_equal_approx(Color(1e6f + 5, 0, 0, 1)));
	EXPECT_FALSE(Color(0, 0, 0, 1).is_equal_approx(Color(0, 0, 0.00001f, 1)));
	EXPECT_FALSE(Color(NaN, 0, 0, 1) == Color(NaN, 0, 0, 1));
	EXPECT_TRUE(Color(NaN, 0, 0, 1).is_same(Color(NaN, 0, 0, 1)));
	EXPECT_TRUE(Color(0.1f, 0.2f, 0.3f, 0.4f) < Color(0.1f, 0.2f, 0.3f, 0.5f));
	EXPECT_TRUE(Color(0.1f, 0.2f, 0.3f, 0.9f) < Color(0.1f, 0.3f, 0, 0));
	EXPECT_FALSE(Color(0.2f, 0, 0, 0) < Color(0.1f, 1, 1, 1));

	EXPECT_EQ(Color(0.5f, 0.25f, 1, 0.5f) + Color(0.5f, 0.25f, 0, 0.5f), Color(1, 0.5f, 1, 1));
	EXPECT_EQ(Color(0.5f, 0.25f, 1, 0.5f) * Color(2, 2, 0, 2), Color(1, 0.5f, 0, 1));
	EXPECT_EQ(Color(0.5f, 0.25f, 1, 0.5f) * 2, Color(1, 0.5f, 2, 1));
	EXPECT_EQ(Color(0.5f, 0.25f, 1, 0.5f) / 2, Color(0.25f, 0.125f, 0.5f, 0.25f));
	EXPECT_EQ(Color(), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
}

TEST_F(ColorReports, HtmlCodes) {
	EXPECT_EQ(Color::html("#F00"), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::html("f008"), Color(1, 0, 0, 8 / 15.0f));
	EXPECT_EQ(Color::html("#ff000080"), Color(1, 0, 0, 128 / 255.0f));
	EXPECT_EQ(Color::html("12aBcD"), Color(0x12 / 255.0f, 0xAB / 255.0f, 0xCD / 255.0f, 1));
	EXPECT_EQ(Color::html(""), Color(0, 0, 0, 1));
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(Color::html("#12345"), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last_message(), "Invalid color code: #12345.");
	EXPECT_EQ(capture.reports()[0].function, "html");
	EXPECT_NE(capture.reports()[0].file.find("core/math/color"), std::string::npos);

	EXPECT_EQ(Color::html("#"), Color(0, 0, 0, 1));
	EXPECT_EQ(capture.last_message(), "Invalid color code: #.");

	// The first bad channel reports its own condition.
	const char *codes[] = { "#fg0000", "#00z000", "#0000-0", "#000000xx", "#ff0g" };
	const char *conditions[] = { "r", "g", "b", "a", "a" };
	for (int i = 0; i < 5; i++) {
		capture.clear();
		EXPECT_EQ(Color::html(codes[i]), Color(0, 0, 0, 1));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), std::string("Condition \"") + conditions[i] + " < 0.0f\" is true. Returning: Color()");
		EXPECT_EQ(capture.last_message(), std::string("Invalid color code: ") + codes[i] + ".");
	}

	capture.clear();
	EXPECT_TRUE(Color::html_is_valid("#F00"));
	EXPECT_TRUE(Color::html_is_valid("ff000080"));
	EXPECT_TRUE(Color::html_is_valid("AbCd"));
	EXPECT_FALSE(Color::html_is_valid(""));
	EXPECT_FALSE(Color::html_is_valid("#"));
	EXPECT_FALSE(Color::html_is_valid("#fg0000"));
	EXPECT_FALSE(Color::html_is_valid("#12345"));
	EXPECT_FALSE(Color::html_is_valid("##F00"));
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(utf8(Color(1, 0.5f, 0, 1).to_html()), "ff8000ff");
	EXPECT_EQ(utf8(Color(1, 0.5f, 0, 1).to_html(false)), "ff8000");
	EXPECT_EQ(utf8(Color(1.2f, -0.5f, NaN, 0.2f).to_html()), "ff000033");
	EXPECT_EQ(utf8(Color(0.0f, 0.003f, 0.0019f, 1).to_html()), "000100ff"); // 0.765 up, 0.48 down
	// Every two-digit code survives the round trip.
	for (uint32_t v = 0; v < 256; v++) {
		const Color c = Color::hex((v << 24) | (v << 16) | (255 - v) << 8 | v);
		ASSERT_EQ(Color::html(c.to_html()), c);
	}
}

TEST_F(ColorReports, NamedColors) {
	EXPECT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(utf8(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(utf8(Color::get_named_color_name(145)), "YELLOW_GREEN");
	EXPECT_EQ(Color::get_named_color(0).to_rgba32(), 0xF0F8FFFFu);
	EXPECT_EQ(Color::get_named_color(145).to_rgba32(), 0x9ACD32FFu);
	EXPECT_TRUE(capture.empty());

	// The table's order: "_" sorts before every letter.
	for (int i = 1; i < Color::get_named_color_count(); i++) {
		std::string prev = utf8(Color::get_named_color_name(i - 1));
		std::string cur = utf8(Color::get_named_color_name(i));
		std::replace(prev.begin(), prev.end(), '_', ' ');
		std::replace(cur.begin(), cur.end(), '_', ' ');
		EXPECT_LT(prev, cur);
	}
	const int transparent = Color::find_named_color("TRANSPARENT");
	ASSERT_GE(transparent, 0);
	EXPECT_EQ(Color::get_named_color(transparent), Color(1, 1, 1, 0));
	EXPECT_LT(Color::find_named_color("SEA_GREEN"), Color::find_named_color("SEASHELL"));
	EXPECT_EQ(Color::named("aqua"), Color::named("CYAN"));
	EXPECT_EQ(Color::named("green").to_rgba32(), 0x00FF00FFu);
	EXPECT_EQ(Color::named("web green").to_rgba32(), 0x008000FFu);

	EXPECT_EQ(Color::get_named_color(146), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.reports()[0].function, "get_named_color");
	EXPECT_EQ(utf8(Color::get_named_color_name(-1)), "");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.reports()[1].function, "get_named_color_name");
}

TEST_F(ColorReports, NameLookup) {
	const int alice = Color::find_named_color("ALICE_BLUE");
	EXPECT_EQ(alice, 0);
	EXPECT_EQ(Color::find_named_color("alice blue"), alice);
	EXPECT_EQ(Color::find_named_color("Alice-Blue"), alice);
	EXPECT_EQ(Color::find_named_color("aliceblue"), alice);
	EXPECT_EQ(Color::find_named_color("a.l'i_c e"), -1);
	EXPECT_EQ(Color::find_named_color("Rebecca.Purple"), Color::find_named_color("REBECCA_PURPLE"));
	EXPECT_EQ(Color::find_named_color(""), -1);
	EXPECT_EQ(Color::find_named_color("not a colour"), -1);
	EXPECT_EQ(Color::named("Dark Slate Gray"), Color::named("DARK_SLATE_GRAY"));
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(Color::named("mauve"), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last_message(), "Invalid color name: mauve.");
	EXPECT_EQ(capture.reports()[0].function, "named");

	capture.clear();
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_EQ(Color::named("mauve", fallback), fallback);
	EXPECT_EQ(Color::from_string("#fg0000", fallback), fallback); // not a code: a name
	EXPECT_EQ(Color::from_string("#f00", fallback), Color(1, 0, 0, 1));
	EXPECT_EQ(Color::from_string("navy blue", fallback).to_rgba32(), 0x000080FFu);
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(Color(String("#00ff00")), Color(0, 1, 0, 1));
	EXPECT_EQ(Color(String("red")), Color(1, 0, 0, 1));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(Color(String("#12345")), Color(0, 0, 0, 1)); // not a code, nor a name
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Invalid color name: #12345.");
}

TEST_F(ColorReports, NameWithStraySurrogate) {
	// A stray surrogate kept in a name neither matches nor makes the
	// lookup itself report.
	const String stray = String::from_wchar(u"red\xd800");
	capture.clear();
	EXPECT_EQ(Color::find_named_color(stray), -1);
	EXPECT_TRUE(capture.empty());
}

TEST(Color, EveryNamedColorPacksBackToItsCode) {
	struct Entry {
		const char *name;
		uint32_t rgba;
	};
	// A sample across the table; all rows come from one generator, so the
	// sample catches a wrong scale or channel order.
	const Entry entries[] = {
		{ "ANTIQUE_WHITE", 0xFAEBD7FF },
		{ "BLUE_VIOLET", 0x8A2BE2FF },
		{ "DARK_ORANGE", 0xFF8C00FF },
		{ "GRAY", 0xBEBEBEFF },
		{ "LIGHT_SLATE_GRAY", 0x778899FF },
		{ "MAROON", 0xB03060FF },
		{ "PURPLE", 0xA020F0FF },
		{ "TRANSPARENT", 0xFFFFFF00 },
		{ "WEB_MAROON", 0x800000FF },
		{ "WEB_PURPLE", 0x800080FF },
	};
	for (const Entry &e : entries) {
		EXPECT_EQ(Color::named(e.name).to_rgba32(), e.rgba) << e.name;
	}
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const Color c = Color::get_named_color(i);
		EXPECT_EQ(Color::hex(c.to_rgba32()), c) << utf8(Color::get_named_color_name(i));
	}
}

// Expected values from tools/math/ok_color_reference.mjs (the culori library).
TEST(Color, OkhslAgainstReference) {
	struct Case {
		float in[3];
		float out[3];
	};
	const Case to_okhsl[] = {
		{ { 1, 0, 0 }, { 0.0812052230f, 1.0f, 0.568084656f } },
		{ { 0, 1, 0 }, { 0.395820403f, 1.0f, 0.844528971f } },
		{ { 0, 0, 1 }, { 0.733477841f, 1.0f, 0.366565339f } },
		{ { 0.2f, 0.4f, 0.6f }, { 0.695647382f, 0.617065274f, 0.420358208f } },
		{ { 0.9f, 0.7f, 0.1f }, { 0.241970438f, 0.947363029f, 0.755623253f } },
		{ { 0.05f, 0.02f, 0.3f }, { 0.759845531f, 0.972950937f, 0.105191206f } },
		{ { 0.5f, 0.5f, 0.25f }, { 0.302204284f, 0.570962238f, 0.517049399f } },
		{ { 1, 0.5f, 0 }, { 0.146599257f, 1.0f, 0.687435655f } },
	};
	for (const Case &c : to_okhsl) {
		const Color color(c.in[0], c.in[1], c.in[2]);
		EXPECT_NEAR(color.get_ok_hsl_h(), c.out[0], 2e-4f) << c.in[0] << " " << c.in[1] << " " << c.in[2];
		EXPECT_NEAR(color.get_ok_hsl_s(), c.out[1], 2e-4f) << c.in[0] << " " << c.in[1] << " " << c.in[2];
		EXPECT_NEAR(color.get_ok_hsl_l(), c.out[2], 2e-4f) << c.in[0] << " " << c.in[1] << " " << c.in[2];
		// And back, for these in-gamut colours.
		const Color back = Color::from_ok_hsl(color.get_ok_hsl_h(), color.get_ok_hsl_s(), color.get_ok_hsl_l());
		EXPECT_TRUE(near(back, color, 2e-4f)) << c.in[0] << " " << c.in[1] << " " << c.in[2];
	}

	const Case from_okhsl[] = {
		{ { 0.1f, 0.5f, 0.5f }, { 0.655882181f, 0.382695536f, 0.308681024f } },
		{ { 0.6f, 0.9f, 0.3f }, { 0.0329585658f, 0.307289975f, 0.362683358f } },
		{ { 0.33f, 0.2f, 0.8f }, { 0.770163597f, 0.790578829f, 0.711594265f } },
		{ { 0.95f, 1.0f, 0.6f }, { 0.968747137f, 0.0000861000209f, 0.750909307f } },
		{ { 0.5f, 0.79f, 0.45f }, { 0.144605338f, 0.477949120f, 0.424176535f } },
	};
	for (const Case &c : from_okhsl) {
		const Color color = Color::from_ok_hsl(c.in[0], c.in[1], c.in[2], 0.5f);
		EXPECT_TRUE(near(color, Color(c.out[0], c.out[1], c.out[2], 0.5f), 2e-4f)) << c.in[0] << " " << c.in[1] << " " << c.in[2];
	}
}

TEST(Color, OkhsvAgainstReference) {
	struct Case {
		float in[3];
		float out[3];
	};
	const Case from_okhsv[] = {
		{ { 0.1f, 0.5f, 0.5f }, { 0.479576160f, 0.285187544f, 0.232352273f } },
		{ { 0.6f, 0.9f, 0.3f }, { 0.0271838858f, 0.242534919f, 0.287328085f } },
		{ { 0.33f, 0.2f, 0.8f }, { 0.737183386f, 0.778987660f, 0.605816494f } },
		{ { 0.95f, 1.0f, 1.0f }, { 1.0f, 0.0000925436618f, 0.775512036f } },
		{ { 0.7f, 0.0f, 0.5f }, { 0.466180791f, 0.466180791f, 0.466180791f } },
	};
	for (const Case &c : from_okhsv) {
		const Color color = Color::from_ok_hsv(c.in[0], c.in[1], c.in[2], 0.25f);
		EXPECT_TRUE(near(color, Color(c.out[0], c.out[1], c.out[2], 0.25f), 2e-4f)) << c.in[0] << " " << c.in[1] << " " << c.in[2];
	}
	// Value 0 is black, not NaN, for any hue and saturation.
	for (float h : { 0.0f, 0.3f, 0.9f }) {
		for (float s : { 0.0f, 0.5f, 1.0f }) {
			EXPECT_EQ(Color::from_ok_hsv(h, s, 0, 0.5f), Color(0, 0, 0, 0.5f));
		}
	}
}

TEST(Color, OklabAgainstReference) {
	const OkColor::Lab white = OkColor::linear_srgb_to_oklab({ 1, 1, 1 });
	EXPECT_NEAR(white.L, 1.0f, 1e-4f);
	EXPECT_NEAR(white.a, 0.0f, 1e-4f);
	EXPECT_NEAR(white.b, 0.0f, 1e-4f);
	const OkColor::Lab red = OkColor::linear_srgb_to_oklab({ 1, 0, 0 });
	EXPECT_NEAR(red.L, 0.627955364f, 1e-4f);
	EXPECT_NEAR(red.a, 0.224863068f, 1e-4f);
	EXPECT_NEAR(red.b, 0.125846277f, 1e-4f);
	const OkColor::Lab mid = OkColor::linear_srgb_to_oklab({ 0.2f, 0.4f, 0.6f });
	EXPECT_NEAR(mid.L, 0.716240621f, 1e-4f);
	EXPECT_NEAR(mid.a, -0.0341639625f, 1e-4f);
	EXPECT_NEAR(mid.b, -0.0610064493f, 1e-4f);
	const OkColor::RGB back = OkColor::oklab_to_linear_srgb(mid);
	EXPECT_NEAR(back.r, 0.2f, 1e-5f);
	EXPECT_NEAR(back.g, 0.4f, 1e-5f);
	EXPECT_NEAR(back.b, 0.6f, 1e-5f);
}

TEST(Color, OkhslEdges) {
	for (float h : { 0.0f, 0.4f, 0.8f }) {
		for (float s : { 0.0f, 0.5f, 1.0f }) {
			EXPECT_EQ(Color::from_ok_hsl(h, s, 1), Color(1, 1, 1, 1));
			EXPECT_EQ(Color::from_ok_hsl(h, s, 0), Color(0, 0, 0, 1));
		}
	}
	const OkColor::HSL black = OkColor::srgb_to_okhsl({ 0, 0, 0 });
	EXPECT_EQ(black.h, 0.0f);
	EXPECT_EQ(black.s, 0.0f);
	EXPECT_EQ(black.l, 0.0f);
	const OkColor::HSL white = OkColor::srgb_to_okhsl({ 1, 1, 1 });
	EXPECT_NEAR(white.l, 1.0f, 1e-4f);
	// The readers turn a grey's undefined hue and saturation into 0.
	const Color grey(0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(std::isnan(grey.get_ok_hsl_h()));
	EXPECT_NEAR(grey.get_ok_hsl_s(), 0.0f, 1e-3f);
	EXPECT_NEAR(Color(1, 1, 1).get_ok_hsl_l(), 1.0f, 1e-4f);
	// The setter clamps all four channels.
	const Color clamped = Color::from_ok_hsl(0.95f, 1.0f, 0.6f, 3.0f);
	EXPECT_EQ(clamped.a, 1.0f);
	EXPECT_GE(clamped.g, 0.0f);
}

} // namespace test_local_color
