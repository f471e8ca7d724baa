#include "core/math/color.h"
#include "core/string/ustring.h"

#include "core/math/ok_color.h"
#include "core/templates/hash_map.h"

namespace color_local {

// A table colour from its 8-bit channels 0xRRGGBB.
constexpr Color rgb8(uint32_t p_rgb, float p_alpha = 1.0f) {
	return Color(float((p_rgb >> 16) & 0xFF) / 255.0f, float((p_rgb >> 8) & 0xFF) / 255.0f, float(p_rgb & 0xFF) / 255.0f, p_alpha);
}

struct NamedColor {
	const char *name;
	Color color;
};

// The named colours, in alphabetical order with "_" before every letter.
// Constant-initialised: the table exists before any static initialiser runs.
constexpr NamedColor named_colors[] = {
	{ "ALICE_BLUE", rgb8(0xF0F8FF) },
	{ "ANTIQUE_WHITE", rgb8(0xFAEBD7) },
	{ "AQUA", rgb8(0x00FFFF) },
	{ "AQUAMARINE", rgb8(0x7FFFD4) },
	{ "AZURE", rgb8(0xF0FFFF) },
	{ "BEIGE", rgb8(0xF5F5DC) },
	{ "BISQUE", rgb8(0xFFE4C4) },
	{ "BLACK", rgb8(0x000000) },
	{ "BLANCHED_ALMOND", rgb8(0xFFEBCD) },
	{ "BLUE", rgb8(0x0000FF) },
	{ "BLUE_VIOLET", rgb8(0x8A2BE2) },
	{ "BROWN", rgb8(0xA52A2A) },
	{ "BURLYWOOD", rgb8(0xDEB887) },
	{ "CADET_BLUE", rgb8(0x5F9EA0) },
	{ "CHARTREUSE", rgb8(0x7FFF00) },
	{ "CHOCOLATE", rgb8(0xD2691E) },
	{ "CORAL", rgb8(0xFF7F50) },
	{ "CORNFLOWER_BLUE", rgb8(0x6495ED) },
	{ "CORNSILK", rgb8(0xFFF8DC) },
	{ "CRIMSON", rgb8(0xDC143C) },
	{ "CYAN", rgb8(0x00FFFF) },
	{ "DARK_BLUE", rgb8(0x00008B) },
	{ "DARK_CYAN", rgb8(0x008B8B) },
	{ "DARK_GOLDENROD", rgb8(0xB8860B) },
	{ "DARK_GRAY", rgb8(0xA9A9A9) },
	{ "DARK_GREEN", rgb8(0x006400) },
	{ "DARK_KHAKI", rgb8(0xBDB76B) },
	{ "DARK_MAGENTA", rgb8(0x8B008B) },
	{ "DARK_OLIVE_GREEN", rgb8(0x556B2F) },
	{ "DARK_ORANGE", rgb8(0xFF8C00) },
	{ "DARK_ORCHID", rgb8(0x9932CC) },
	{ "DARK_RED", rgb8(0x8B0000) },
	{ "DARK_SALMON", rgb8(0xE9967A) },
	{ "DARK_SEA_GREEN", rgb8(0x8FBC8F) },
	{ "DARK_SLATE_BLUE", rgb8(0x483D8B) },
	{ "DARK_SLATE_GRAY", rgb8(0x2F4F4F) },
	{ "DARK_TURQUOISE", rgb8(0x00CED1) },
	{ "DARK_VIOLET", rgb8(0x9400D3) },
	{ "DEEP_PINK", rgb8(0xFF1493) },
	{ "DEEP_SKY_BLUE", rgb8(0x00BFFF) },
	{ "DIM_GRAY", rgb8(0x696969) },
	{ "DODGER_BLUE", rgb8(0x1E90FF) },
	{ "FIREBRICK", rgb8(0xB22222) },
	{ "FLORAL_WHITE", rgb8(0xFFFAF0) },
	{ "FOREST_GREEN", rgb8(0x228B22) },
	{ "FUCHSIA", rgb8(0xFF00FF) },
	{ "GAINSBORO", rgb8(0xDCDCDC) },
	{ "GHOST_WHITE", rgb8(0xF8F8FF) },
	{ "GOLD", rgb8(0xFFD700) },
	{ "GOLDENROD", rgb8(0xDAA520) },
	{ "GRAY", rgb8(0xBEBEBE) },
	{ "GREEN", rgb8(0x00FF00) },
	{ "GREEN_YELLOW", rgb8(0xADFF2F) },
	{ "HONEYDEW", rgb8(0xF0FFF0) },
	{ "HOT_PINK", rgb8(0xFF69B4) },
	{ "INDIAN_RED", rgb8(0xCD5C5C) },
	{ "INDIGO", rgb8(0x4B0082) },
	{ "IVORY", rgb8(0xFFFFF0) },
	{ "KHAKI", rgb8(0xF0E68C) },
	{ "LAVENDER", rgb8(0xE6E6FA) },
	{ "LAVENDER_BLUSH", rgb8(0xFFF0F5) },
	{ "LAWN_GREEN", rgb8(0x7CFC00) },
	{ "LEMON_CHIFFON", rgb8(0xFFFACD) },
	{ "LIGHT_BLUE", rgb8(0xADD8E6) },
	{ "LIGHT_CORAL", rgb8(0xF08080) },
	{ "LIGHT_CYAN", rgb8(0xE0FFFF) },
	{ "LIGHT_GOLDENROD", rgb8(0xFAFAD2) },
	{ "LIGHT_GRAY", rgb8(0xD3D3D3) },
	{ "LIGHT_GREEN", rgb8(0x90EE90) },
	{ "LIGHT_PINK", rgb8(0xFFB6C1) },
	{ "LIGHT_SALMON", rgb8(0xFFA07A) },
	{ "LIGHT_SEA_GREEN", rgb8(0x20B2AA) },
	{ "LIGHT_SKY_BLUE", rgb8(0x87CEFA) },
	{ "LIGHT_SLATE_GRAY", rgb8(0x778899) },
	{ "LIGHT_STEEL_BLUE", rgb8(0xB0C4DE) },
	{ "LIGHT_YELLOW", rgb8(0xFFFFE0) },
	{ "LIME", rgb8(0x00FF00) },
	{ "LIME_GREEN", rgb8(0x32CD32) },
	{ "LINEN", rgb8(0xFAF0E6) },
	{ "MAGENTA", rgb8(0xFF00FF) },
	{ "MAROON", rgb8(0xB03060) },
	{ "MEDIUM_AQUAMARINE", rgb8(0x66CDAA) },
	{ "MEDIUM_BLUE", rgb8(0x0000CD) },
	{ "MEDIUM_ORCHID", rgb8(0xBA55D3) },
	{ "MEDIUM_PURPLE", rgb8(0x9370DB) },
	{ "MEDIUM_SEA_GREEN", rgb8(0x3CB371) },
	{ "MEDIUM_SLATE_BLUE", rgb8(0x7B68EE) },
	{ "MEDIUM_SPRING_GREEN", rgb8(0x00FA9A) },
	{ "MEDIUM_TURQUOISE", rgb8(0x48D1CC) },
	{ "MEDIUM_VIOLET_RED", rgb8(0xC71585) },
	{ "MIDNIGHT_BLUE", rgb8(0x191970) },
	{ "MINT_CREAM", rgb8(0xF5FFFA) },
	{ "MISTY_ROSE", rgb8(0xFFE4E1) },
	{ "MOCCASIN", rgb8(0xFFE4B5) },
	{ "NAVAJO_WHITE", rgb8(0xFFDEAD) },
	{ "NAVY_BLUE", rgb8(0x000080) },
	{ "OLD_LACE", rgb8(0xFDF5E6) },
	{ "OLIVE", rgb8(0x808000) },
	{ "OLIVE_DRAB", rgb8(0x6B8E23) },
	{ "ORANGE", rgb8(0xFFA500) },
	{ "ORANGE_RED", rgb8(0xFF4500) },
	{ "ORCHID", rgb8(0xDA70D6) },
	{ "PALE_GOLDENROD", rgb8(0xEEE8AA) },
	{ "PALE_GREEN", rgb8(0x98FB98) },
	{ "PALE_TURQUOISE", rgb8(0xAFEEEE) },
	{ "PALE_VIOLET_RED", rgb8(0xDB7093) },
	{ "PAPAYA_WHIP", rgb8(0xFFEFD5) },
	{ "PEACH_PUFF", rgb8(0xFFDAB9) },
	{ "PERU", rgb8(0xCD853F) },
	{ "PINK", rgb8(0xFFC0CB) },
	{ "PLUM", rgb8(0xDDA0DD) },
	{ "POWDER_BLUE", rgb8(0xB0E0E6) },
	{ "PURPLE", rgb8(0xA020F0) },
	{ "REBECCA_PURPLE", rgb8(0x663399) },
	{ "RED", rgb8(0xFF0000) },
	{ "ROSY_BROWN", rgb8(0xBC8F8F) },
	{ "ROYAL_BLUE", rgb8(0x4169E1) },
	{ "SADDLE_BROWN", rgb8(0x8B4513) },
	{ "SALMON", rgb8(0xFA8072) },
	{ "SANDY_BROWN", rgb8(0xF4A460) },
	{ "SEA_GREEN", rgb8(0x2E8B57) },
	{ "SEASHELL", rgb8(0xFFF5EE) },
	{ "SIENNA", rgb8(0xA0522D) },
	{ "SILVER", rgb8(0xC0C0C0) },
	{ "SKY_BLUE", rgb8(0x87CEEB) },
	{ "SLATE_BLUE", rgb8(0x6A5ACD) },
	{ "SLATE_GRAY", rgb8(0x708090) },
	{ "SNOW", rgb8(0xFFFAFA) },
	{ "SPRING_GREEN", rgb8(0x00FF7F) },
	{ "STEEL_BLUE", rgb8(0x4682B4) },
	{ "TAN", rgb8(0xD2B48C) },
	{ "TEAL", rgb8(0x008080) },
	{ "THISTLE", rgb8(0xD8BFD8) },
	{ "TOMATO", rgb8(0xFF6347) },
	{ "TRANSPARENT", rgb8(0xFFFFFF, 0.0f) },
	{ "TURQUOISE", rgb8(0x40E0D0) },
	{ "VIOLET", rgb8(0xEE82EE) },
	{ "WEB_GRAY", rgb8(0x808080) },
	{ "WEB_GREEN", rgb8(0x008000) },
	{ "WEB_MAROON", rgb8(0x800000) },
	{ "WEB_PURPLE", rgb8(0x800080) },
	{ "WHEAT", rgb8(0xF5DEB3) },
	{ "WHITE", rgb8(0xFFFFFF) },
	{ "WHITE_SMOKE", rgb8(0xF5F5F5) },
	{ "YELLOW", rgb8(0xFFFF00) },
	{ "YELLOW_GREEN", rgb8(0x9ACD32) },
};

constexpr int named_color_count = int(sizeof(named_colors) / sizeof(named_colors[0]));
static_assert(named_color_count == 146);

// Channel value scaled by p_scale, rounded half away from zero and
// truncated to an integer whose low bits the packers keep.
uint32_t pack_channel(float p_value, float p_scale) {
	return uint32_t(Math::float_to_int32(Math::round(p_value * p_scale)));
}

struct NameHasher {
	static uint32_t hash(const String &p_name) { return p_name.hash(); }
};

// Removes spaces, "-", "_", "'" and "." and converts to upper case.
String normalize_name(const String &p_name) {
	return p_name.remove_chars(" -_'.").to_upper();
}

// Index of each table name without its underscores. Built on first use;
// the initialisation of a function-local static is safe when several threads
// arrive at once.
const HashMap<String, int, NameHasher> &get_name_map() {
	static const HashMap<String, int, NameHasher> name_map = []() {
		HashMap<String, int, NameHasher> map;
		for (int i = 0; i < named_color_count; i++) {
			map.insert(normalize_name(named_colors[i].name), i);
		}
		return map;
	}();
	return name_map;
}

// A hexadecimal digit's value, or -1.
int parse_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	} else if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	} else if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// One channel of one digit (scaled by 1/15) or two digits (scaled by
// 1/255); negative when a digit is not hexadecimal.
float parse_channel(const char32_t *p_digits, bool p_short) {
	if (p_short) {
		const int v = parse_hex_digit(p_digits[0]);
		return v < 0 ? -1.0f : float(v) / 15.0f;
	}
	const int hi = parse_hex_digit(p_digits[0]);
	const int lo = parse_hex_digit(p_digits[1]);
	if (hi < 0 || lo < 0) {
		return -1.0f;
	}
	return float(hi * 16 + lo) / 255.0f;
}

// Two lower-case hexadecimal digits of a channel, clamped to 0..255.
void append_hex_channel(String &r_text, float p_value) {
	const float scaled = Math::round(p_value * 255.0f);
	const int v = scaled < 0 ? 0 : (scaled > 255 ? 255 : Math::float_to_int32(scaled));
	static const char hex_digits[] = "0123456789abcdef";
	r_text += char32_t(hex_digits[v >> 4]);
	r_text += char32_t(hex_digits[v & 0xF]);
}

} // namespace color_local

uint32_t Color::to_argb32() const {
	uint32_t c = color_local::pack_channel(a, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(r, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(b, 255.0f) & 0xFF;
	return c;
}

uint32_t Color::to_abgr32() const {
	uint32_t c = color_local::pack_channel(a, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(b, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(r, 255.0f) & 0xFF;
	return c;
}

uint32_t Color::to_rgba32() const {
	uint32_t c = color_local::pack_channel(r, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(g, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(b, 255.0f) & 0xFF;
	c <<= 8;
	c |= color_local::pack_channel(a, 255.0f) & 0xFF;
	return c;
}

uint64_t Color::to_abgr64() const {
	uint64_t c = color_local::pack_channel(a, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(b, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(r, 65535.0f) & 0xFFFF;
	return c;
}

uint64_t Color::to_argb64() const {
	uint64_t c = color_local::pack_channel(a, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(r, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(b, 65535.0f) & 0xFFFF;
	return c;
}

uint64_t Color::to_rgba64() const {
	uint64_t c = color_local::pack_channel(r, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(g, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(b, 65535.0f) & 0xFFFF;
	c <<= 16;
	c |= color_local::pack_channel(a, 65535.0f) & 0xFFFF;
	return c;
}

String Color::to_html(bool p_alpha) const {
	String txt;
	color_local::append_hex_channel(txt, r);
	color_local::append_hex_channel(txt, g);
	color_local::append_hex_channel(txt, b);
	if (p_alpha) {
		color_local::append_hex_channel(txt, a);
	}
	return txt;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}

float Color::get_h() const {
	float min = r < g ? r : g;
	min = min < b ? min : b;
	float max = r > g ? r : g;
	max = max > b ? max : b;

	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta; // between yellow and magenta
	} else if (g == max) {
		h = 2 + (b - r) / delta; // between cyan and yellow
	} else {
		h = 4 + (r - g) / delta; // between magenta and cyan
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float min = r < g ? r : g;
	min = min < b ? min : b;
	float max = r > g ? r : g;
	max = max > b ? max : b;

	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	float max = r > g ? r : g;
	max = max > b ? max : b;
	return max;
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;

	if (p_s == 0.0f) {
		// Achromatic (gray).
		r = g = b = p_v;
		return;
	}

	p_h *= 6.0f;
	p_h = Math::fmod(p_h, 6.0f);
	const int i = Math::float_to_int32(Math::floor(p_h));

	const float f = p_h - float(i);
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0: // Red is the dominant color.
			r = p_v;
			g = t;
			b = p;
			break;
		case 1: // Green is the dominant color.
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3: // Blue is the dominant color.
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default: // (5) Red is the dominant color; negative hues land here too.
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

namespace color_local {

// An Okhsl component as the readers give it: 0 for NaN, else clamped to 0..1.
float clamp_component(float p_value) {
	if (Math::is_nan(p_value)) {
		return 0.0f;
	}
	return p_value < 0.0f ? 0.0f : (p_value > 1.0f ? 1.0f : p_value);
}

} // namespace color_local

float Color::get_ok_hsl_h() const {
	return color_local::clamp_component(OkColor::srgb_to_okhsl({ r, g, b }).h);
}

float Color::get_ok_hsl_s() const {
	return color_local::clamp_component(OkColor::srgb_to_okhsl({ r, g, b }).s);
}

float Color::get_ok_hsl_l() const {
	return color_local::clamp_component(OkColor::srgb_to_okhsl({ r, g, b }).l);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	const OkColor::RGB rgb = OkColor::okhsl_to_srgb({ p_h, p_s, p_l });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

void Color::set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	const OkColor::RGB rgb = OkColor::okhsv_to_srgb({ p_h, p_s, p_v });
	*this = Color(rgb.r, rgb.g, rgb.b, p_alpha).clamp();
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
			r < p_min.r ? p_min.r : (r > p_max.r ? p_max.r : r),
			g < p_min.g ? p_min.g : (g > p_max.g ? p_max.g : g),
			b < p_min.b ? p_min.b : (b > p_max.b ? p_max.b : b),
			a < p_min.a ? p_min.a : (a > p_max.a ? p_max.a : a));
}

void Color::invert() {
	r = 1.0f - r;
	g = 1.0f - g;
	b = 1.0f - b;
}

Color Color::inverted() const {
	Color c = *this;
	c.invert();
	return c;
}

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return (r == p_color.r || (Math::is_nan(r) && Math::is_nan(p_color.r))) &&
		   (g == p_color.g || (Math::is_nan(g) && Math::is_nan(p_color.g))) &&
		   (b == p_color.b || (Math::is_nan(b) && Math::is_nan(p_color.b))) &&
		   (a == p_color.a || (Math::is_nan(a) && Math::is_nan(p_color.a)));
}

Color Color::hex(uint32_t p_hex) {
	const float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	const float r = (p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	const float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(float(p_r8) / 255.0f, float(p_g8) / 255.0f, float(p_b8) / 255.0f, float(p_a8) / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = p_rgbe & 0x1ff;
	const float g = (p_rgbe >> 9) & 0x1ff;
	const float b = (p_rgbe >> 18) & 0x1ff;
	const float e = (p_rgbe >> 27);
	const float m = Math::pow(2.0f, e - 15.0f - 9.0f);

	return Color(r * m, g * m, b * m, 1.0f);
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_ok_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}

	const char32_t *color = p_rgba.get_data();
	int len = p_rgba.length();
	if (color[0] == '#') {
		color++;
		len--;
	}

	// The length selects the form: 3 and 4 digits are shorthand, 4 and 8
	// carry alpha.
	bool alpha = false;
	bool is_shorthand = false;
	if (len == 8) {
		alpha = true;
	} else if (len == 6) {
		alpha = false;
	} else if (len == 4) {
		alpha = true;
		is_shorthand = true;
	} else if (len == 3) {
		alpha = false;
		is_shorthand = true;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const int step = is_shorthand ? 1 : 2;
	const float r = color_local::parse_channel(color, is_shorthand);
	const float g = color_local::parse_channel(color + step, is_shorthand);
	const float b = color_local::parse_channel(color + step * 2, is_shorthand);
	const float a = alpha ? color_local::parse_channel(color + step * 3, is_shorthand) : 1.0f;

	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	if (p_color.is_empty()) {
		return false;
	}

	const char32_t *color = p_color.get_data();
	int len = p_color.length();
	if (color[0] == '#') {
		color++;
		len--;
	}

	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (color_local::parse_hex_digit(color[i]) < 0) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

int Color::get_named_color_count() {
	return color_local::named_color_count;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), "");
	return color_local::named_colors[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return color_local::named_colors[p_idx].color;
}

int Color::find_named_color(const String &p_name) {
	const HashMap<String, int, color_local::NameHasher> &map = color_local::get_name_map();
	const int *idx = map.getptr(color_local::normalize_name(p_name));
	return idx ? *idx : -1;
}

Color Color::named(const String &p_name) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return color_local::named_colors[idx].color;
}

Color Color::named(const String &p_name, const Color &p_default) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return color_local::named_colors[idx].color;
}

Color::Color(const String &p_code) {
	if (html_is_valid(p_code)) {
		*this = html(p_code);
	} else {
		*this = named(p_code);
	}
}
