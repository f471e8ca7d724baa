#pragma once

// The tween easing curves: twelve transition families, each with an in,
// out, in-out and out-in form. Every function takes t (elapsed time), b
// (start value), c (total change) and d (duration) and runs from b at t = 0
// toward b + c at t = d; nothing is clamped. d must not be 0 (the tween
// runner handles a zero duration before it gets here).
//
// Arithmetic is single precision except where a double constant, a sine or
// a cosine is involved: that part is evaluated in double precision and the
// result rounded to single precision.

#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"

namespace Easing {

typedef real_t (*EaseFunc)(real_t t, real_t b, real_t c, real_t d);

namespace Linear {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return c * t / d + b;
}
} // namespace Linear

namespace Sine {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return real_t(-c * std::cos(t / d * (Math::PI / 2)) + c + b);
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	return real_t(c * std::sin(t / d * (Math::PI / 2)) + b);
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	return real_t(-h * (std::cos(Math::PI * t / d) - 1) + b);
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Sine

namespace Quint {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return c * Math::pow(t / d, 5.0f) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	return c * (Math::pow(t / d - 1, 5.0f) + 1) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return h * Math::pow(s, 5.0f) + b;
	}
	return h * (Math::pow(s - 2, 5.0f) + 2) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Quint

namespace Quart {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return c * Math::pow(t / d, 4.0f) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	return -c * (Math::pow(t / d - 1, 4.0f) - 1) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return h * Math::pow(s, 4.0f) + b;
	}
	return -h * (Math::pow(s - 2, 4.0f) - 2) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Quart

namespace Quad {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	return c * (u * u) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	return -c * u * (u - 2) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return h * (s * s) + b;
	}
	return -h * ((s - 1) * (s - 3) - 1) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Quad

namespace Expo {
// The 0.001 terms pull the curve onto its ends; the ends themselves are
// exact where the tests below catch them.
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	if (t == 0) {
		return b;
	}
	return real_t(double(c * Math::pow(2.0f, 10 * (t / d - 1)) + b) - double(c) * 0.001);
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	if (t == d) {
		return b + c;
	}
	return real_t(double(c) * 1.001 * double(1 - Math::pow(2.0f, -10 * (t / d))) + b);
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	if (t == 0) {
		return b;
	}
	if (t == d) {
		return b + c;
	}
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return real_t(double(h * Math::pow(2.0f, 10 * (s - 1)) + b) - double(c) * 0.0005);
	}
	return real_t(double(h) * 1.0005 * double(2 - Math::pow(2.0f, -10 * (s - 1))) + b);
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Expo

namespace Elastic {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	if (t == 0) {
		return b;
	}
	const real_t u = t / d;
	if (u == 1) {
		return b + c;
	}
	const real_t p = d * 0.3f;
	const real_t s = p / 4;
	const real_t v = u - 1;
	const real_t post_fix = c * Math::pow(2.0f, 10 * v);
	return real_t(-(post_fix * std::sin((v * d - s) * Math::TAU / p)) + b);
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	if (t == 0) {
		return b;
	}
	const real_t u = t / d;
	if (u == 1) {
		return b + c;
	}
	const real_t p = d * 0.3f;
	const real_t s = p / 4;
	const real_t post_fix = c * Math::pow(2.0f, -10 * u);
	return real_t(post_fix * std::sin((u * d - s) * Math::TAU / p) + c + b);
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	if (t == 0) {
		return b;
	}
	const real_t s2 = t / (d / 2);
	if (s2 == 2) {
		return b + c;
	}
	const real_t p = d * (0.3f * 1.5f);
	const real_t q = p / 4;
	const real_t v = s2 - 1;
	if (s2 < 1) {
		const real_t post_fix = c * Math::pow(2.0f, 10 * v);
		return real_t(-0.5 * (post_fix * std::sin((v * d - q) * Math::TAU / p)) + b);
	}
	const real_t post_fix = c * Math::pow(2.0f, -10 * v);
	return real_t(post_fix * std::sin((v * d - q) * Math::TAU / p) * 0.5 + c + b);
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Elastic

namespace Cubic {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	return c * (u * u * u) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t w = t / d - 1;
	return c * (w * w * w + 1) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return h * (s * s * s) + b;
	}
	const real_t w = s - 2;
	return h * (w * w * w + 2) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Cubic

namespace Circ {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	return -c * (Math::sqrt(1 - u * u) - 1) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t w = t / d - 1;
	return c * Math::sqrt(1 - w * w) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	const real_t s = t / (d / 2);
	if (s < 1) {
		return -h * (Math::sqrt(1 - s * s) - 1) + b;
	}
	const real_t w = s - 2;
	return h * (Math::sqrt(1 - w * w) + 1) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Circ

namespace Bounce {
inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	if (u < (1 / 2.75f)) {
		return c * (7.5625f * u * u) + b;
	}
	if (u < (2 / 2.75f)) {
		const real_t w = u - (1.5f / 2.75f);
		return c * (7.5625f * w * w + 0.75f) + b;
	}
	if (double(u) < (2.5 / 2.75)) {
		const real_t w = u - (2.25f / 2.75f);
		return c * (7.5625f * w * w + 0.9375f) + b;
	}
	const real_t w = u - (2.625f / 2.75f);
	return c * (7.5625f * w * w + 0.984375f) + b;
}

inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return c - out(d - t, 0, c, d) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return in(t * 2, b, h, d);
	}
	return out(t * 2 - d, b + h, h, d);
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Bounce

namespace Back {
inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	const real_t s = 1.70158f;
	const real_t u = t / d;
	return c * (u * u) * ((s + 1) * u - s) + b;
}

inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t s = 1.70158f;
	const real_t v = t / d - 1;
	return c * (v * v * ((s + 1) * v + s) + 1) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t s = 1.70158f * 1.525f;
	const real_t h = c / 2;
	const real_t u = t / (d / 2);
	if (u < 1) {
		return h * (u * u * ((s + 1) * u - s)) + b;
	}
	const real_t w = u - 2;
	return h * (w * w * ((s + 1) * w + s) + 2) + b;
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Back

namespace Spring {
inline real_t out(real_t t, real_t b, real_t c, real_t d) {
	const real_t u = t / d;
	const real_t r = 1 - u;
	const double ud = u;
	const real_t f = real_t((std::sin(ud * Math::PI * (0.2 + 2.5 * ud * ud * ud)) * double(Math::pow(r, 2.2f)) + ud) * (1.0 + 1.2 * double(r)));
	return c * f + b;
}

inline real_t in(real_t t, real_t b, real_t c, real_t d) {
	return c - out(d - t, 0, c, d) + b;
}

inline real_t in_out(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return in(t * 2, b, h, d);
	}
	return out(t * 2 - d, b + h, h, d);
}

inline real_t out_in(real_t t, real_t b, real_t c, real_t d) {
	const real_t h = c / 2;
	if (t < d / 2) {
		return out(t * 2, b, h, d);
	}
	return in(t * 2 - d, b + h, h, d);
}
} // namespace Spring

// The curves by transition (rows: linear, sine, quint, quart, quad, expo,
// elastic, cubic, circ, bounce, back, spring) and ease (columns: in, out,
// in-out, out-in). The linear row holds one function in all four columns.
constexpr int TRANSITION_COUNT = 12;
constexpr int EASE_COUNT = 4;
extern const EaseFunc table[TRANSITION_COUNT][EASE_COUNT];

} // namespace Easing
