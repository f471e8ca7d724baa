#include "core/math/ok_color.h"

#include "core/math/math_defs.h"

#include <cfloat>
#include <cmath>

namespace ok_color_local {

// Constants of the toe that maps Oklab lightness to a perceptual lightness
// closer to CIELab's.
constexpr float k1 = 0.206f;
constexpr float k2 = 0.03f;
constexpr float k3 = (1.0f + k1) / (1.0f + k2);

struct LC {
	float L = 0;
	float C = 0;
};

// Saturation and its complement, as chroma over lightness and over
// (1 - lightness).
struct ST {
	float S = 0;
	float T = 0;
};

struct Cs {
	float C_0 = 0;
	float C_mid = 0;
	float C_max = 0;
};

float srgb_transfer_function(float p_a) {
	if (p_a <= 0.0031308f) {
		return 12.92f * p_a;
	}
	return 1.055f * float(std::pow(double(p_a), double(0.41666666f))) - 0.055f;
}

float srgb_transfer_function_inv(float p_a) {
	if (p_a > 0.04045f) {
		return std::pow((p_a + 0.055f) / 1.055f, 2.4f);
	}
	return p_a / 12.92f;
}

float toe(float p_x) {
	const float v = k3 * p_x - k1;
	return 0.5f * (v + std::sqrt(v * v + 4 * k2 * k3 * p_x));
}

float toe_inv(float p_x) {
	return (p_x * p_x + k1 * p_x) / (k3 * (p_x + k2));
}

// The largest saturation (chroma over lightness) inside the sRGB gamut for
// the hue direction (a, b), a unit vector: a polynomial fit refined by one
// Halley step on the channel that reaches zero first.
float compute_max_saturation(float p_a, float p_b) {
	float k0, kk1, kk2, kk3, kk4, wl, wm, ws;

	if (-1.8817033f * p_a - 0.8093649f * p_b > 1) {
		// Red goes below zero first.
		k0 = 1.1908628f;
		kk1 = 1.7657673f;
		kk2 = 0.5966264f;
		kk3 = 0.755152f;
		kk4 = 0.5677124f;
		wl = 4.0767417f;
		wm = -3.3077116f;
		ws = 0.23096994f;
	} else if (1.8144411f * p_a - 1.1944528f * p_b > 1) {
		// Green goes below zero first.
		k0 = 0.73956513f;
		kk1 = -0.45954403f;
		kk2 = 0.08285427f;
		kk3 = 0.1254107f;
		kk4 = 0.14503203f;
		wl = -1.268438f;
		wm = 2.6097574f;
		ws = -0.34131938f;
	} else {
		// Blue goes below zero first.
		k0 = 1.3573365f;
		kk1 = -0.00915799f;
		kk2 = -1.1513021f;
		kk3 = -0.50559604f;
		kk4 = 0.00692167f;
		wl = -0.0041960864f;
		wm = -0.7034186f;
		ws = 1.7076147f;
	}

	float S = k0 + kk1 * p_a + kk2 * p_b + kk3 * p_a * p_a + kk4 * p_a * p_b;

	const float k_l = 0.39633778f * p_a + 0.21580376f * p_b;
	const float k_m = -0.105561346f * p_a - 0.06385417f * p_b;
	const float k_s = -0.08948418f * p_a - 1.2914855f * p_b;

	{
		const float l_ = 1.0f + S * k_l;
		const float m_ = 1.0f + S * k_m;
		const float s_ = 1.0f + S * k_s;

		const float l = l_ * l_ * l_;
		const float m = m_ * m_ * m_;
		const float s = s_ * s_ * s_;

		const float l_dS = 3.0f * k_l * l_ * l_;
		const float m_dS = 3.0f * k_m * m_ * m_;
		const float s_dS = 3.0f * k_s * s_ * s_;

		const float l_dS2 = 6.0f * k_l * k_l * l_;
		const float m_dS2 = 6.0f * k_m * k_m * m_;
		const float s_dS2 = 6.0f * k_s * k_s * s_;

		const float f = wl * l + wm * m + ws * s;
		const float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
		const float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

		S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	}

	return S;
}

// The lightness and chroma of the most saturated in-gamut colour of a hue.
LC find_cusp(float p_a, float p_b) {
	const float S_cusp = compute_max_saturation(p_a, p_b);
	const OkColor::RGB rgb_at_max = OkColor::oklab_to_linear_srgb({ 1, S_cusp * p_a, S_cusp * p_b });
	const float L_cusp = std::cbrt(1.0f / std::fmax(std::fmax(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	const float C_cusp = L_cusp * S_cusp;
	return { L_cusp, C_cusp };
}

// The fraction t at which the line from (L0, 0) toward (L1, C1) leaves the
// gamut for the hue (a, b) with the given cusp.
float find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const LC &p_cusp) {
	float t;

	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.0f) {
		// The lower half: an exact intersection with the triangle's side.
		t = p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	} else {
		// The upper half: first the triangle's side, then one Halley step
		// toward the curved gamut boundary.
		t = p_cusp.C * (p_L0 - 1.0f) / (p_C1 * (p_cusp.L - 1.0f) + p_cusp.C * (p_L0 - p_L1));

		const float dL = p_L1 - p_L0;
		const float dC = p_C1;

		const float k_l = 0.39633778f * p_a + 0.21580376f * p_b;
		const float k_m = -0.105561346f * p_a - 0.06385417f * p_b;
		const float k_s = -0.08948418f * p_a - 1.2914855f * p_b;

		const float l_dt = dL + dC * k_l;
		const float m_dt = dL + dC * k_m;
		const float s_dt = dL + dC * k_s;

		const float L = p_L0 * (1.0f - t) + t * p_L1;
		const float C = t * p_C1;

		const float l_ = L + C * k_l;
		const float m_ = L + C * k_m;
		const float s_ = L + C * k_s;

		const float l = l_ * l_ * l_;
		const float m = m_ * m_ * m_;
		const float s = s_ * s_ * s_;

		const float ldt = 3 * l_dt * l_ * l_;
		const float mdt = 3 * m_dt * m_ * m_;
		const float sdt = 3 * s_dt * s_ * s_;

		const float ldt2 = 6 * l_dt * l_dt * l_;
		const float mdt2 = 6 * m_dt * m_dt * m_;
		const float sdt2 = 6 * s_dt * s_dt * s_;

		const float r = 4.0767417f * l - 3.3077116f * m + 0.23096994f * s - 1;
		const float r1 = 4.0767417f * ldt - 3.3077116f * mdt + 0.23096994f * sdt;
		const float r2 = 4.0767417f * ldt2 - 3.3077116f * mdt2 + 0.23096994f * sdt2;

		const float u_r = r1 / (r1 * r1 - 0.5f * r * r2);
		float t_r = -r * u_r;

		const float g = -1.268438f * l + 2.6097574f * m - 0.34131938f * s - 1;
		const float g1 = -1.268438f * ldt + 2.6097574f * mdt - 0.34131938f * sdt;
		const float g2 = -1.268438f * ldt2 + 2.6097574f * mdt2 - 0.34131938f * sdt2;

		const float u_g = g1 / (g1 * g1 - 0.5f * g * g2);
		float t_g = -g * u_g;

		const float b = -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s - 1;
		const float b1 = -0.0041960864f * ldt - 0.7034186f * mdt + 1.7076147f * sdt;
		const float b2 = -0.0041960864f * ldt2 - 0.7034186f * mdt2 + 1.7076147f * sdt2;

		const float u_b = b1 / (b1 * b1 - 0.5f * b * b2);
		float t_b = -b * u_b;

		t_r = u_r >= 0.0f ? t_r : FLT_MAX;
		t_g = u_g >= 0.0f ? t_g : FLT_MAX;
		t_b = u_b >= 0.0f ? t_b : FLT_MAX;

		t += std::fmin(t_r, std::fmin(t_g, t_b));
	}

	return t;
}

ST to_ST(const LC &p_cusp) {
	const float L = p_cusp.L;
	const float C = p_cusp.C;
	return { C / L, C / (1 - L) };
}

// A smooth approximation of the cusp's saturations, used for the middle of
// the Okhsl saturation range.
ST get_ST_mid(float p_a, float p_b) {
	const float S = 0.11516993f + 1.0f / (7.4477897f + 4.1590123f * p_b + p_a * (-2.1955736f + 1.751984f * p_b + p_a * (-2.1370494f - 10.02301f * p_b + p_a * (-4.2489457f + 5.387708f * p_b + 4.69891f * p_a))));
	const float T = 0.11239642f + 1.0f / (1.6132032f - 0.6812438f * p_b + p_a * (0.40370613f + 0.9014812f * p_b + p_a * (-0.27087942f + 0.6122399f * p_b + p_a * (0.00299215f - 0.45399567f * p_b - 0.14661872f * p_a))));
	return { S, T };
}

// The chroma at saturation 0 (a low-chroma estimate), at the middle, and the
// largest in-gamut chroma, for lightness L and hue (a, b).
Cs get_Cs(float p_L, float p_a, float p_b) {
	const LC cusp = find_cusp(p_a, p_b);

	const float C_max = find_gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	const ST ST_max = to_ST(cusp);

	// Scale so the estimates below meet the gamut boundary.
	const float k = C_max / std::fmin((p_L * ST_max.S), (1 - p_L) * ST_max.T);

	float C_mid;
	{
		const ST ST_mid = get_ST_mid(p_a, p_b);
		// A soft minimum of the two triangle sides.
		const float C_a = p_L * ST_mid.S;
		const float C_b = (1.0f - p_L) * ST_mid.T;
		C_mid = 0.9f * k * std::sqrt(std::sqrt(1.0f / (1.0f / (C_a * C_a * C_a * C_a) + 1.0f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// The same with fixed saturations, for a hue-independent start.
		const float C_a = p_L * 0.4f;
		const float C_b = (1.0f - p_L) * 0.8f;
		C_0 = std::sqrt(1.0f / (1.0f / (C_a * C_a) + 1.0f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

} // namespace ok_color_local

namespace OkColor {

Lab linear_srgb_to_oklab(const RGB &p_rgb) {
	const float l = 0.41222146f * p_rgb.r + 0.53633255f * p_rgb.g + 0.051445995f * p_rgb.b;
	const float m = 0.2119035f * p_rgb.r + 0.6806995f * p_rgb.g + 0.10739696f * p_rgb.b;
	const float s = 0.08830246f * p_rgb.r + 0.28171885f * p_rgb.g + 0.6299787f * p_rgb.b;

	const float l_ = std::cbrt(l);
	const float m_ = std::cbrt(m);
	const float s_ = std::cbrt(s);

	return {
		0.21045426f * l_ + 0.7936178f * m_ - 0.004072047f * s_,
		1.9779985f * l_ - 2.4285922f * m_ + 0.4505937f * s_,
		0.025904037f * l_ + 0.78277177f * m_ - 0.80867577f * s_,
	};
}

RGB oklab_to_linear_srgb(const Lab &p_lab) {
	const float l_ = p_lab.L + 0.39633778f * p_lab.a + 0.21580376f * p_lab.b;
	const float m_ = p_lab.L - 0.105561346f * p_lab.a - 0.06385417f * p_lab.b;
	const float s_ = p_lab.L - 0.08948418f * p_lab.a - 1.2914855f * p_lab.b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	return {
		4.0767417f * l - 3.3077116f * m + 0.23096994f * s,
		-1.268438f * l + 2.6097574f * m - 0.34131938f * s,
		-0.0041960864f * l - 0.7034186f * m + 1.7076147f * s,
	};
}

RGB okhsl_to_srgb(const HSL &p_hsl) {
	const float h = p_hsl.h;
	const float s = p_hsl.s;
	const float l = p_hsl.l;

	if (l == 1.0f) {
		return { 1.0f, 1.0f, 1.0f };
	} else if (l == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	float a_;
	float b_;
	sincosf(float(Math::TAU) * h, &b_, &a_);
	const float L = ok_color_local::toe_inv(l);

	const ok_color_local::Cs cs = ok_color_local::get_Cs(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float C, t, k_0, k_1, k_2;

	if (s < mid) {
		t = mid_inv * s;

		k_1 = mid * C_0;
		k_2 = (1.0f - k_1 / C_mid);

		C = t * k_1 / (1.0f - k_2 * t);
	} else {
		t = (s - mid) / (1 - mid);

		k_0 = C_mid;
		k_1 = (1.0f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		k_2 = (1.0f - (k_1) / (C_max - C_mid));

		C = k_0 + t * k_1 / (1.0f - k_2 * t);
	}

	const RGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		ok_color_local::srgb_transfer_function(rgb.r),
		ok_color_local::srgb_transfer_function(rgb.g),
		ok_color_local::srgb_transfer_function(rgb.b),
	};
}

HSL srgb_to_okhsl(const RGB &p_rgb) {
	if (p_rgb.r == 0.0f && p_rgb.g == 0.0f && p_rgb.b == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	const Lab lab = linear_srgb_to_oklab({ ok_color_local::srgb_transfer_function_inv(p_rgb.r),
			ok_color_local::srgb_transfer_function_inv(p_rgb.g),
			ok_color_local::srgb_transfer_function_inv(p_rgb.b) });

	const float C = std::sqrt(lab.a * lab.a + lab.b * lab.b);
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float L = lab.L;
	const float h = 0.5f + 0.5f * std::atan2(-lab.b, -lab.a) / float(Math::PI);

	const ok_color_local::Cs cs = ok_color_local::get_Cs(L, a_, b_);
	const float C_0 = cs.C_0;
	const float C_mid = cs.C_mid;
	const float C_max = cs.C_max;

	const float mid = 0.8f;
	const float mid_inv = 1.25f;

	float s;
	if (C < C_mid) {
		const float k_1 = mid * C_0;
		const float k_2 = (1.0f - k_1 / C_mid);

		const float t = C / (k_1 + k_2 * C);
		s = t * mid;
	} else {
		const float k_0 = C_mid;
		const float k_1 = (1.0f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		const float k_2 = (1.0f - (k_1) / (C_max - C_mid));

		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = mid + (1.0f - mid) * t;
	}

	const float l = ok_color_local::toe(L);
	return { h, s, l };
}

RGB okhsv_to_srgb(const HSV &p_hsv) {
	const float h = p_hsv.h;
	const float s = p_hsv.s;
	const float v = p_hsv.v;

	// The toe step below divides by the lightness, which is zero here.
	if (v == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	float a_;
	float b_;
	sincosf(float(Math::TAU) * h, &b_, &a_);

	const ok_color_local::LC cusp = ok_color_local::find_cusp(a_, b_);
	const ok_color_local::ST ST_max = ok_color_local::to_ST(cusp);
	const float S_max = ST_max.S;
	const float T_max = ST_max.T;
	const float S_0 = 0.5f;
	const float k = 1 - S_0 / S_max;

	// Lightness and chroma on the triangle of the hue's slice.
	const float L_v = 1 - s * S_0 / (S_0 + T_max - T_max * k * s);
	const float C_v = s * T_max * S_0 / (S_0 + T_max - T_max * k * s);

	float L = v * L_v;
	float C = v * C_v;

	// Compensate for the toe and for the curved top of the gamut.
	const float L_vt = ok_color_local::toe_inv(L_v);
	const float C_vt = C_v * L_vt / L_v;

	const float L_new = ok_color_local::toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	const RGB rgb_scale = oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	const float scale_L = std::cbrt(1.0f / std::fmax(std::fmax(rgb_scale.r, rgb_scale.g), std::fmax(rgb_scale.b, 0.0f)));

	L = L * scale_L;
	C = C * scale_L;

	const RGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		ok_color_local::srgb_transfer_function(rgb.r),
		ok_color_local::srgb_transfer_function(rgb.g),
		ok_color_local::srgb_transfer_function(rgb.b),
	};
}

} // namespace OkColor
