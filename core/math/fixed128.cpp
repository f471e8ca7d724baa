#include "core/math/fixed128.h"

#include <cmath>

namespace fixed128_local {

typedef unsigned __int128 u128;

// The character that separates integer and fraction digits in parsed text.
char decimal_separator = '.';

const uint64_t SIGN_BIT = uint64_t(1) << 63;

inline u128 to_bits(Fixed128 p_value) {
	return (u128(uint64_t(p_value.hi)) << 64) | p_value.lo;
}

inline Fixed128 from_bits(u128 p_bits) {
	Fixed128 r;
	r.lo = uint64_t(p_bits);
	r.hi = int64_t(uint64_t(p_bits >> 64));
	return r;
}

inline Fixed128 largest() {
	return from_bits((u128(1) << 127) - 1);
}

inline Fixed128 smallest() {
	return from_bits(u128(1) << 127);
}

// The magnitude of a value as an unsigned 128-bit number (the smallest value
// gives 2^127).
inline u128 magnitude(Fixed128 p_value) {
	u128 bits = to_bits(p_value);
	return p_value.hi < 0 ? u128(0) - bits : bits;
}

inline uint64_t low64(u128 p_value) {
	return uint64_t(p_value);
}

inline uint64_t high64(u128 p_value) {
	return uint64_t(p_value >> 64);
}

// Index of the highest set bit; the value must not be zero.
inline int highest_bit(u128 p_value) {
	uint64_t h = high64(p_value);
	if (h) {
		return 127 - __builtin_clzll(h);
	}
	return 63 - __builtin_clzll(low64(p_value));
}

// One digit step of the long division: divides the three words (u2, u1, u0),
// whose top two words are below the normalised divisor (d1, d0), by it. Returns
// the 64-bit quotient digit and leaves the remainder in r_rem.
inline uint64_t divide_step(uint64_t p_u2, uint64_t p_u1, uint64_t p_u0, uint64_t p_d1, uint64_t p_d0, u128 &r_rem) {
	// Estimate from the top words; with the divisor normalised the estimate
	// is never too small and at most two too large.
	u128 top = (u128(p_u2) << 64) | p_u1;
	uint64_t q;
	if (p_u2 >= p_d1) {
		q = ~uint64_t(0);
	} else {
		q = uint64_t(top / p_d1);
	}

	// Trial product q * (d1, d0) as three words.
	u128 p0 = u128(q) * p_d0;
	u128 p1 = u128(q) * p_d1;
	u128 mid = u128(high64(p0)) + low64(p1);
	uint64_t t0 = low64(p0);
	uint64_t t1 = low64(mid);
	uint64_t t2 = high64(p1) + high64(mid);

	// Correct downwards while the trial product exceeds the dividend.
	while (t2 > p_u2 || (t2 == p_u2 && (t1 > p_u1 || (t1 == p_u1 && t0 > p_u0)))) {
		q--;
		u128 low = (u128(t1) << 64) | t0;
		u128 d = (u128(p_d1) << 64) | p_d0;
		if (low < d) {
			t2--;
		}
		low -= d;
		t1 = high64(low);
		t0 = low64(low);
	}

	// Remainder: dividend minus trial product; it fits in two words.
	u128 u_low = (u128(p_u1) << 64) | p_u0;
	u128 t_low = (u128(t1) << 64) | t0;
	r_rem = u_low - t_low;
	return q;
}

} // namespace fixed128_local

Fixed128 Fixed128::from_string(const char *p_text, const char **r_end) {
	using namespace fixed128_local;
	const char *c = p_text;
	while (*c == '\t' || *c == '\n' || *c == '\v' || *c == '\r' || *c == ' ') {
		c++;
	}
	bool negative = false;
	if (*c == '-') {
		negative = true;
		c++;
	} else if (*c == '+') {
		c++;
	}
	unsigned base = 10;
	if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
		base = 16;
		c += 2;
	}

	auto digit_value = [base](char p_char) -> int {
		int v;
		if (p_char >= '0' && p_char <= '9') {
			v = p_char - '0';
		} else if (p_char >= 'a' && p_char <= 'f') {
			v = p_char - 'a' + 10;
		} else if (p_char >= 'A' && p_char <= 'F') {
			v = p_char - 'A' + 10;
		} else {
			return -1;
		}
		return unsigned(v) < base ? v : -1;
	};

	uint64_t int_part = 0;
	for (int d = digit_value(*c); d >= 0; d = digit_value(*c)) {
		int_part = int_part * base + unsigned(d); // Wraps on overflow.
		c++;
	}

	uint64_t frac = 0;
	if (*c == decimal_separator) {
		c++;
		const char *first = c;
		while (digit_value(*c) >= 0) {
			c++;
		}
		// From the last digit to the first, so that each division truncates
		// only once and no scaling error builds up.
		for (const char *d = c; d > first;) {
			d--;
			frac = uint64_t(((u128(unsigned(digit_value(*d))) << 64) | frac) / base);
		}
	}

	Fixed128 r;
	r.hi = int64_t(int_part);
	r.lo = frac;
	if (negative) {
		r = negate(r);
	}
	if (r_end) {
		*r_end = c;
	}
	return r;
}

Fixed128 Fixed128::div(Fixed128 p_a, Fixed128 p_b) {
	using namespace fixed128_local;
	bool negative_dividend = p_a.hi < 0;
	u128 a = magnitude(p_a);
	u128 b = magnitude(p_b);
	if (b == 0) {
		return negative_dividend ? smallest() : largest();
	}
	bool negative = negative_dividend != (p_b.hi < 0);

	// The quotient is floor(a * 2^64 / b). It needs more than 128 bits when
	// a >= b * 2^64, which only a divisor below 1 allows; a magnitude past
	// the signed range saturates too (2^127 is representable only as the
	// negative smallest value).
	bool overflow = high64(b) == 0 && high64(a) >= low64(b);
	u128 q = 0;
	if (!overflow) {
		// Normalise so that the divisor's top bit is set; the dividend
		// spills into a third word. With a < b * 2^64 it fits in 192 bits.
		int shift = 127 - highest_bit(b);
		u128 d = b << shift;
		uint64_t n0, n1, n2;
		if (shift == 0) {
			n0 = low64(a);
			n1 = high64(a);
			n2 = 0;
		} else if (shift < 64) {
			n0 = low64(a) << shift;
			n1 = (high64(a) << shift) | (low64(a) >> (64 - shift));
			n2 = high64(a) >> (64 - shift);
		} else {
			u128 s = a << (shift - 64); // Fits: a < b * 2^64 with b < 2^64.
			n0 = 0;
			n1 = low64(s);
			n2 = high64(s);
		}
		// The dividend is (n2, n1, n0, 0): two quotient digits, high first.
		u128 rem;
		uint64_t q1 = divide_step(n2, n1, n0, high64(d), low64(d), rem);
		uint64_t q0 = divide_step(high64(rem), low64(rem), 0, high64(d), low64(d), rem);
		q = (u128(q1) << 64) | q0;
		const u128 limit = u128(1) << 127;
		overflow = q > limit || (q == limit && !negative);
	}
	Fixed128 r = overflow ? largest() : from_bits(q);
	return negative ? negate(r) : r;
}

Fixed128 Fixed128::floor(Fixed128 p_value) {
	p_value.lo = 0;
	return p_value;
}
