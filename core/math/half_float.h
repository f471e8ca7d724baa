#pragma once

// IEEE 754 binary16 ("half") values and 32-bit floats, converted through
// their bit fields. Images store half-float pixels with these, and typed file
// access reads and writes them.

#include "core/typedefs.h"

#include <cstring>

// Exact: subnormals are normalised, infinities and NaNs keep their sign and
// mantissa bits (moved to the top of the float's mantissa).
inline float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000u) << 16;
	uint32_t exponent = (p_half >> 10) & 0x1fu;
	uint32_t mantissa = p_half & 0x3ffu;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: shift the mantissa up until its leading bit becomes
			// the implicit one, lowering the exponent as it goes.
			int32_t e = 1;
			while ((mantissa & 0x400u) == 0) {
				mantissa <<= 1;
				e--;
			}
			mantissa &= 0x3ffu;
			bits = sign | (uint32_t(e + 112) << 23) | (mantissa << 13);
		}
	} else if (exponent == 31) {
		bits = sign | 0x7f800000u | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float result;
	memcpy(&result, &bits, sizeof(result));
	return result;
}

// Truncating: a NaN gives exponent 31 with every mantissa bit set (the sign
// kept); magnitudes of 65536 and more give the signed infinity; magnitudes
// below 2^-14 give +0 (no half subnormals, the sign dropped); everything else
// keeps the top 10 mantissa bits.
inline uint16_t float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
	const uint32_t exponent = (bits >> 23) & 0xffu;
	const uint32_t mantissa = bits & 0x7fffffu;
	if (exponent == 0xffu && mantissa != 0) {
		return uint16_t(sign | 0x7fffu);
	}
	if (exponent >= 143) {
		return uint16_t(sign | 0x7c00u);
	}
	if (exponent <= 112) {
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}
