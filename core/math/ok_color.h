#pragma once

// The Oklab perceptual colour space and its two cylindrical models, Okhsl
// and Okhsv, with their conversions to and from sRGB. Values are triples of
// 32-bit floats; hues are in turns (0 to 1).

#include "core/typedefs.h"

namespace OkColor {

struct Lab {
	float L = 0;
	float a = 0;
	float b = 0;
};

struct RGB {
	float r = 0;
	float g = 0;
	float b = 0;
};

struct HSL {
	float h = 0;
	float s = 0;
	float l = 0;
};

struct HSV {
	float h = 0;
	float s = 0;
	float v = 0;
};

Lab linear_srgb_to_oklab(const RGB &p_rgb);
RGB oklab_to_linear_srgb(const Lab &p_lab);

// Encoded sRGB to Okhsl. Black gives (0, 0, 0); a grey has no hue and gives
// NaN hue and saturation.
HSL srgb_to_okhsl(const RGB &p_rgb);
// Okhsl to encoded sRGB; lightness 1 is white and 0 black, whatever the rest.
RGB okhsl_to_srgb(const HSL &p_hsl);
// Okhsv to encoded sRGB; value 0 is black, whatever the rest.
RGB okhsv_to_srgb(const HSV &p_hsv);

} // namespace OkColor
