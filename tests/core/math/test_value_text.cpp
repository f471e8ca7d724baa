#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace test_local_value_text {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct TextCase {
	const char *label;
	String text;
	const char *expected;
};

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

TEST(ValueText, TextForms) {
	const TextCase cases[] = {
		// Float vectors: whole numbers keep ".0", -0 prints as 0.0.
		{ "Vector2 whole", Vector2(1, 2), "(1.0, 2.0)" },
		{ "Vector2 negative zero", Vector2(-0.0f, 0.5f), "(0.0, 0.5)" },
		{ "Vector2 inf nan", Vector2(INF, NaN), "(inf, nan)" },
		{ "Vector2 -inf", Vector2(-INF, -0.0f), "(-inf, 0.0)" },
		{ "Vector2 fractions", Vector2(0.5f, -3.25f), "(0.5, -3.25)" },
		{ "Vector2 six decimals", Vector2(1.0f / 3.0f, -2.0f / 3.0f), "(0.333333, -0.666667)" },
		{ "Vector2 float noise hidden", Vector2(0.1f, 10.1f), "(0.1, 10.1)" },
		// Above 10 the decimals shrink with the magnitude: 6 - floor(log10).
		{ "Vector2 large", Vector2(123.456f, 12345.678f), "(123.456, 12345.68)" },
		{ "Vector2 large whole", Vector2(16777216.0f, -1e9f), "(16777216.0, -1000000000.0)" },
		{ "Vector2i", Vector2i(3, -4), "(3, -4)" },
		{ "Vector2i extremes", Vector2i(INT32_MIN, INT32_MAX), "(-2147483648, 2147483647)" },
		{ "Vector3", Vector3(1, 0.5f, -2), "(1.0, 0.5, -2.0)" },
		{ "Vector3 special", Vector3(NaN, -INF, 1e-7f), "(nan, -inf, 0.0)" },
		{ "Vector3i", Vector3i(1, -2, 3), "(1, -2, 3)" },
		{ "Vector4", Vector4(1, 0.25f, NaN, -INF), "(1.0, 0.25, nan, -inf)" },
		{ "Vector4i", Vector4i(1, -2, 3, 0), "(1, -2, 3, 0)" },
		// Rectangles: the vector texts behind labels.
		{ "Rect2i", Rect2i(1, 2, 3, 4), "[P: (1, 2), S: (3, 4)]" },
		{ "Rect2i negative size", Rect2i(-1, 0, -5, 7), "[P: (-1, 0), S: (-5, 7)]" },
		{ "Rect2", Rect2(0.5f, -1, 2, 3), "[P: (0.5, -1.0), S: (2.0, 3.0)]" },
		{ "Rect2 non-finite", Rect2(Vector2(INF, 0), Vector2(NaN, 1.0f / 3.0f)), "[P: (inf, 0.0), S: (nan, 0.333333)]" },
		// Colours: 4 decimals per channel, unclamped.
		{ "Color", Color(1, 0.5f, 0, 1), "(1.0, 0.5, 0.0, 1.0)" },
		{ "Color rounded", Color(0.2f, 0.123456f, 1.0f / 3.0f, 0.99999f), "(0.2, 0.1235, 0.3333, 1.0)" },
		{ "Color out of range", Color(2, -1, NaN, INF), "(2.0, -1.0, nan, inf)" },
		{ "Color default", Color(), "(0.0, 0.0, 0.0, 1.0)" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(utf8(c.text), c.expected) << c.label;
	}
}

TEST(ValueText, ConvertsImplicitly) {
	const String text = Vector2i(7, 8);
	EXPECT_EQ(utf8(text), "(7, 8)");
	EXPECT_EQ(utf8("at " + String(Vector3(0, 1, 2))), "at (0.0, 1.0, 2.0)");
}

} // namespace test_local_value_text
