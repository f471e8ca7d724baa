#pragma once

// Color: four 32-bit float channels (r, g, b, a), nominally 0 to 1 but
// clamped only by the operations that say so. Converts to and from packed
// integers, HTML hexadecimal codes, HSV, the perceptual Okhsl and Okhsv
// models, and between sRGB and linear encodings; the 146 named colours are
// reached by index and by name.

#include "core/math/math_funcs.h"
#include "core/typedefs.h"

class String;

struct [[nodiscard]] Color {
	float r = 0;
	float g = 0;
	float b = 0;
	float a = 1;

	// Component by index: 0 is r up to 3 for a.
	QUARN_FORCE_INLINE float &operator[](int p_idx) {
		return p_idx == 0 ? r : (p_idx == 1 ? g : (p_idx == 2 ? b : a));
	}
	QUARN_FORCE_INLINE const float &operator[](int p_idx) const {
		return p_idx == 0 ? r : (p_idx == 1 ? g : (p_idx == 2 ? b : a));
	}

	/* Packing into integers. Each channel is scaled, rounded half away from
	 * zero and truncated to its low 8 (or 16) bits, without clamping. */

	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	// Lower-case hexadecimal "rrggbb" or "rrggbbaa", without "#"; channels
	// are clamped to 0..255.
	String to_html(bool p_alpha = true) const;
	// "(r, g, b, a)", each channel with up to 4 decimals.
	operator String() const;

	/* HSV and the perceptual models */

	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// Okhsl components: a NaN component reads as 0, others are clamped to 0..1.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	// Sets the colour and clamps all four channels to 0..1.
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	void set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	/* Other operations */

	// Per channel: p_min below it, else p_max above it, else the channel.
	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	// Inverts r, g and b; alpha stays.
	void invert();
	Color inverted() const;

	float get_luminance() const {
		return 0.2126f * r + 0.7152f * g + 0.0722f * b;
	}

	// Per channel, alpha included; not clamped.
	Color lerp(const Color &p_to, float p_weight) const {
		Color res = *this;
		res.r = Math::lerp(res.r, p_to.r, p_weight);
		res.g = Math::lerp(res.g, p_to.g, p_weight);
		res.b = Math::lerp(res.b, p_to.b, p_weight);
		res.a = Math::lerp(res.a, p_to.a, p_weight);
		return res;
	}

	Color darkened(float p_amount) const {
		Color res = *this;
		res.r = res.r * (1.0f - p_amount);
		res.g = res.g * (1.0f - p_amount);
		res.b = res.b * (1.0f - p_amount);
		return res;
	}

	Color lightened(float p_amount) const {
		Color res = *this;
		res.r = res.r + (1.0f - res.r) * p_amount;
		res.g = res.g + (1.0f - res.g) * p_amount;
		res.b = res.b + (1.0f - res.b) * p_amount;
		return res;
	}

	// p_over composited on top of this colour.
	Color blend(const Color &p_over) const {
		Color res;
		const float sa = 1.0f - p_over.a;
		res.a = a * sa + p_over.a;
		if (res.a == 0) {
			return Color(0, 0, 0, 0);
		}
		res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
		res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
		res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
		return res;
	}

	Color srgb_to_linear() const {
		return Color(
				r < 0.04045f ? r * (1.0f / 12.92f) : Math::pow((r + 0.055f) * (1.0f / 1.055f), 2.4f),
				g < 0.04045f ? g * (1.0f / 12.92f) : Math::pow((g + 0.055f) * (1.0f / 1.055f), 2.4f),
				b < 0.04045f ? b * (1.0f / 12.92f) : Math::pow((b + 0.055f) * (1.0f / 1.055f), 2.4f),
				a);
	}

	Color linear_to_srgb() const {
		return Color(
				r < 0.0031308f ? 12.92f * r : 1.055f * Math::pow(r, 0.41666666f) - 0.055f,
				g < 0.0031308f ? 12.92f * g : 1.055f * Math::pow(g, 0.41666666f) - 0.055f,
				b < 0.0031308f ? 12.92f * b : 1.055f * Math::pow(b, 0.41666666f) - 0.055f,
				a);
	}

	// Per channel approximate equality; the tolerance scales with this
	// colour's channels.
	bool is_equal_approx(const Color &p_color) const;
	// Each channel equal or both NaN: identity, for hashing.
	bool is_same(const Color &p_color) const;

	/* Construction from integers and codes */

	static Color hex(uint32_t p_hex);
	static Color hex64(uint64_t p_hex);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	// Three 9-bit mantissas with a shared 5-bit exponent; alpha 1.
	static Color from_rgbe9995(uint32_t p_rgbe);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// A "#"-optional code of 3, 4, 6 or 8 hexadecimal digits (rgb, rgba,
	// rrggbb, rrggbbaa). An empty text gives opaque black; a bad code is
	// reported and gives opaque black.
	static Color html(const String &p_rgba);
	// True for a code that html() accepts, never reporting.
	static bool html_is_valid(const String &p_color);
	// An HTML code, else a named colour, else p_default; never reports.
	static Color from_string(const String &p_string, const Color &p_default);

	/* Named colours */

	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);
	// The index of a colour name, ignoring case, spaces, "-", "_", "'" and
	// "."; -1 when there is none.
	static int find_named_color(const String &p_name);
	// Reports a name that is not in the table and gives opaque black.
	static Color named(const String &p_name);
	static Color named(const String &p_name, const Color &p_default);

	/* Operators */

	// Exact: NaN is never equal.
	constexpr bool operator==(const Color &p_color) const {
		return (r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a);
	}
	constexpr bool operator!=(const Color &p_color) const {
		return (r != p_color.r || g != p_color.g || b != p_color.b || a != p_color.a);
	}
	// Lexicographic on r, g, b, then a.
	constexpr bool operator<(const Color &p_color) const {
		if (r == p_color.r) {
			if (g == p_color.g) {
				if (b == p_color.b) {
					return (a < p_color.a);
				}
				return (b < p_color.b);
			}
			return g < p_color.g;
		}
		return r < p_color.r;
	}

	constexpr Color operator+(const Color &p_color) const {
		return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a);
	}
	constexpr Color operator-(const Color &p_color) const {
		return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a);
	}
	constexpr Color operator*(const Color &p_color) const {
		return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a);
	}
	constexpr Color operator/(const Color &p_color) const {
		return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a);
	}
	// The complement of every channel, alpha included: (1 - r, 1 - g, 1 - b,
	// 1 - a).
	constexpr Color operator-() const {
		return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a);
	}
	constexpr Color operator*(float p_scalar) const {
		return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar);
	}
	constexpr Color operator/(float p_scalar) const {
		return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar);
	}

	constexpr Color() :
			r(0), g(0), b(0), a(1) {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	// Opaque.
	constexpr Color(float p_r, float p_g, float p_b) :
			r(p_r), g(p_g), b(p_b), a(1) {}
	// An HTML code or a colour name (a name not in the table is reported);
	// opaque black otherwise.
	Color(const String &p_code);
};
