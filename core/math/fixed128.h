#pragma once

// A signed fixed-point number with 64 integer bits and 64 fraction bits, kept
// as a 128-bit two's-complement integer scaled by 2^64. Used where floating
// point rounding would break an exact test (in-sphere predicates) or an exact
// decimal snap (range steps).
//
// The value is hi + lo / 2^64: `hi` is the integer part rounded towards minus
// infinity, `lo` the fraction. -0.5 is hi = -1, lo = 2^63. Addition,
// subtraction, negation and multiplication wrap on overflow; division
// saturates.

#include "core/typedefs.h"

struct Fixed128 {
	uint64_t lo = 0;
	int64_t hi = 0;

	static Fixed128 from_double(double p_value);
	static double to_double(Fixed128 p_value);
	// Parses optional white space (tab, line feed, vertical tab, carriage
	// return, space), an optional sign, an optional "0x"/"0X" prefix for base
	// 16, integer digits and an optional "." with fraction digits. The fraction
	// is truncated to 64 bits. When r_end is given it receives the position
	// after the last character consumed.
	static Fixed128 from_string(const char *p_text, const char **r_end = nullptr);

	static Fixed128 negate(Fixed128 p_value);
	static Fixed128 add(Fixed128 p_a, Fixed128 p_b);
	static Fixed128 sub(Fixed128 p_a, Fixed128 p_b);
	// Rounds to nearest, ties away from zero.
	static Fixed128 mul(Fixed128 p_a, Fixed128 p_b);
	// Truncates towards zero. A zero divisor or a quotient out of range gives
	// the largest magnitude with the sign of the quotient (the smallest value
	// for a negative dividend over zero).
	static Fixed128 div(Fixed128 p_a, Fixed128 p_b);
	static int cmp(Fixed128 p_a, Fixed128 p_b);
	static Fixed128 floor(Fixed128 p_value);

	Fixed128 operator-() const { return negate(*this); }
	Fixed128 operator+(Fixed128 p_other) const { return add(*this, p_other); }
	Fixed128 operator-(Fixed128 p_other) const { return sub(*this, p_other); }
	Fixed128 operator*(Fixed128 p_other) const { return mul(*this, p_other); }
	Fixed128 operator/(Fixed128 p_other) const { return div(*this, p_other); }

	bool operator==(Fixed128 p_other) const { return hi == p_other.hi && lo == p_other.lo; }
	bool operator!=(Fixed128 p_other) const { return !(*this == p_other); }
	bool operator<(Fixed128 p_other) const { return cmp(*this, p_other) < 0; }
	bool operator<=(Fixed128 p_other) const { return cmp(*this, p_other) <= 0; }
	bool operator>(Fixed128 p_other) const { return cmp(*this, p_other) > 0; }
	bool operator>=(Fixed128 p_other) const { return cmp(*this, p_other) >= 0; }

	constexpr Fixed128() = default;
	Fixed128(double p_value) { *this = from_double(p_value); }
};
