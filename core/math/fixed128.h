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

	QUARN_FORCE_INLINE Fixed128 operator-() const { return negate(*this); }
	QUARN_FORCE_INLINE Fixed128 operator+(Fixed128 p_other) const { return add(*this, p_other); }
	QUARN_FORCE_INLINE Fixed128 operator-(Fixed128 p_other) const { return sub(*this, p_other); }
	QUARN_FORCE_INLINE Fixed128 operator*(Fixed128 p_other) const { return mul(*this, p_other); }
	Fixed128 operator/(Fixed128 p_other) const { return div(*this, p_other); }

	bool operator==(Fixed128 p_other) const { return hi == p_other.hi && lo == p_other.lo; }
	bool operator!=(Fixed128 p_other) const { return !(*this == p_other); }
	QUARN_FORCE_INLINE bool operator<(Fixed128 p_other) const { return cmp(*this, p_other) < 0; }
	bool operator<=(Fixed128 p_other) const { return cmp(*this, p_other) <= 0; }
	bool operator>(Fixed128 p_other) const { return cmp(*this, p_other) > 0; }
	bool operator>=(Fixed128 p_other) const { return cmp(*this, p_other) >= 0; }

	constexpr Fixed128() = default;
	QUARN_FORCE_INLINE Fixed128(double p_value) { *this = from_double(p_value); }

private:
	typedef unsigned __int128 Bits;

	static Bits _bits(Fixed128 p_value) { return (Bits(uint64_t(p_value.hi)) << 64) | p_value.lo; }
	static Fixed128 _from_bits(Bits p_bits) {
		Fixed128 r;
		r.lo = uint64_t(p_bits);
		r.hi = int64_t(uint64_t(p_bits >> 64));
		return r;
	}
};

// The arithmetic the in-sphere tests run on is inline: these are called tens
// of millions of times by one tetrahedralization.

QUARN_FORCE_INLINE Fixed128 Fixed128::from_double(double p_value) {
	if (__builtin_isnan(p_value)) {
		return Fixed128();
	}
	if (p_value < -0x1p63) {
		return _from_bits(Bits(1) << 127); // The smallest value.
	}
	if (p_value >= 0x1p63) {
		return _from_bits((Bits(1) << 127) - 1); // The largest value.
	}
	const double m = __builtin_fabs(p_value);
	// m is at most 2^63 here (exactly 2^63 for -2^63), which an unsigned
	// integer part holds; negating it below gives the smallest value.
	const uint64_t int_part = uint64_t(m);
	Fixed128 r;
	r.hi = int64_t(int_part);
	r.lo = uint64_t((m - double(int_part)) * 0x1p64);
	return p_value < 0 ? negate(r) : r;
}

inline double Fixed128::to_double(Fixed128 p_value) {
	const bool negative = p_value.hi < 0;
	if (negative) {
		p_value = negate(p_value);
	}
	const double r = double(p_value.lo) * 0x1p-64 + double(uint64_t(p_value.hi));
	return negative ? -r : r;
}

QUARN_FORCE_INLINE Fixed128 Fixed128::negate(Fixed128 p_value) {
	return _from_bits(Bits(0) - _bits(p_value));
}

QUARN_FORCE_INLINE Fixed128 Fixed128::add(Fixed128 p_a, Fixed128 p_b) {
	return _from_bits(_bits(p_a) + _bits(p_b));
}

QUARN_FORCE_INLINE Fixed128 Fixed128::sub(Fixed128 p_a, Fixed128 p_b) {
	return _from_bits(_bits(p_a) - _bits(p_b));
}

QUARN_FORCE_INLINE Fixed128 Fixed128::mul(Fixed128 p_a, Fixed128 p_b) {
	const bool negative = (p_a.hi < 0) != (p_b.hi < 0);
	const Bits a = p_a.hi < 0 ? Bits(0) - _bits(p_a) : _bits(p_a);
	const Bits b = p_b.hi < 0 ? Bits(0) - _bits(p_b) : _bits(p_b);
	const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64);
	const uint64_t b0 = uint64_t(b), b1 = uint64_t(b >> 64);

	// Full 256-bit product as words w0..w3; the result is w2:w1, rounded by
	// the top bit of w0. Bits above w2 are dropped.
	const Bits p00 = Bits(a0) * b0;
	const Bits p01 = Bits(a0) * b1;
	const Bits p10 = Bits(a1) * b0;
	const uint64_t w0 = uint64_t(p00);
	const Bits mid = Bits(uint64_t(p00 >> 64)) + uint64_t(p01) + uint64_t(p10);
	// Only the low word of the upper half is kept, so a1 * b1 counts by its
	// low 64 bits alone.
	const uint64_t w2 = a1 * b1 + uint64_t(p01 >> 64) + uint64_t(p10 >> 64) + uint64_t(mid >> 64);
	const Bits result = ((Bits(w2) << 64) | uint64_t(mid)) + (w0 >> 63);
	const Bits bits = negative ? Bits(0) - result : result;
	return _from_bits(bits);
}

QUARN_FORCE_INLINE int Fixed128::cmp(Fixed128 p_a, Fixed128 p_b) {
	if (p_a.hi != p_b.hi) {
		return p_a.hi < p_b.hi ? -1 : 1;
	}
	if (p_a.lo != p_b.lo) {
		return p_a.lo < p_b.lo ? -1 : 1;
	}
	return 0;
}
