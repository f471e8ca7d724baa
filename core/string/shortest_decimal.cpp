#include "core/string/shortest_decimal.h"

#include "core/typedefs.h"

#include <cstring>

// Grisu2 digit generation over 64-bit "diy" floating-point values, followed
// by the choice between plain and exponent notation.

namespace shortest_decimal_local {

// f * 2^e.
struct DiyFp {
	uint64_t f;
	int32_t e;
};

struct CachedPower {
	uint64_t f;
	int32_t e; // base-2 exponent: 10^k ~= f * 2^e
	int32_t k; // decimal exponent
};

// Normalized significands of 10^k, rounded to nearest, for k = -300 to 324 in
// steps of 8.
static const CachedPower cached_powers[] = {
	{ 0xAB70FE17C79AC6CA, -1060, -300 },
	{ 0xFF77B1FCBEBCDC4F, -1034, -292 },
	{ 0xBE5691EF416BD60C, -1007, -284 },
	{ 0x8DD01FAD907FFC3C, -980, -276 },
	{ 0xD3515C2831559A83, -954, -268 },
	{ 0x9D71AC8FADA6C9B5, -927, -260 },
	{ 0xEA9C227723EE8BCB, -901, -252 },
	{ 0xAECC49914078536D, -874, -244 },
	{ 0x823C12795DB6CE57, -847, -236 },
	{ 0xC21094364DFB5637, -821, -228 },
	{ 0x9096EA6F3848984F, -794, -220 },
	{ 0xD77485CB25823AC7, -768, -212 },
	{ 0xA086CFCD97BF97F4, -741, -204 },
	{ 0xEF340A98172AACE5, -715, -196 },
	{ 0xB23867FB2A35B28E, -688, -188 },
	{ 0x84C8D4DFD2C63F3B, -661, -180 },
	{ 0xC5DD44271AD3CDBA, -635, -172 },
	{ 0x936B9FCEBB25C996, -608, -164 },
	{ 0xDBAC6C247D62A584, -582, -156 },
	{ 0xA3AB66580D5FDAF6, -555, -148 },
	{ 0xF3E2F893DEC3F126, -529, -140 },
	{ 0xB5B5ADA8AAFF80B8, -502, -132 },
	{ 0x87625F056C7C4A8B, -475, -124 },
	{ 0xC9BCFF6034C13053, -449, -116 },
	{ 0x964E858C91BA2655, -422, -108 },
	{ 0xDFF9772470297EBD, -396, -100 },
	{ 0xA6DFBD9FB8E5B88F, -369, -92 },
	{ 0xF8A95FCF88747D94, -343, -84 },
	{ 0xB94470938FA89BCF, -316, -76 },
	{ 0x8A08F0F8BF0F156B, -289, -68 },
	{ 0xCDB02555653131B6, -263, -60 },
	{ 0x993FE2C6D07B7FAC, -236, -52 },
	{ 0xE45C10C42A2B3B06, -210, -44 },
	{ 0xAA242499697392D3, -183, -36 },
	{ 0xFD87B5F28300CA0E, -157, -28 },
	{ 0xBCE5086492111AEB, -130, -20 },
	{ 0x8CBCCC096F5088CC, -103, -12 },
	{ 0xD1B71758E219652C, -77, -4 },
	{ 0x9C40000000000000, -50, 4 },
	{ 0xE8D4A51000000000, -24, 12 },
	{ 0xAD78EBC5AC620000, 3, 20 },
	{ 0x813F3978F8940984, 30, 28 },
	{ 0xC097CE7BC90715B3, 56, 36 },
	{ 0x8F7E32CE7BEA5C70, 83, 44 },
	{ 0xD5D238A4ABE98068, 109, 52 },
	{ 0x9F4F2726179A2245, 136, 60 },
	{ 0xED63A231D4C4FB27, 162, 68 },
	{ 0xB0DE65388CC8ADA8, 189, 76 },
	{ 0x83C7088E1AAB65DB, 216, 84 },
	{ 0xC45D1DF942711D9A, 242, 92 },
	{ 0x924D692CA61BE758, 269, 100 },
	{ 0xDA01EE641A708DEA, 295, 108 },
	{ 0xA26DA3999AEF774A, 322, 116 },
	{ 0xF209787BB47D6B85, 348, 124 },
	{ 0xB454E4A179DD1877, 375, 132 },
	{ 0x865B86925B9BC5C2, 402, 140 },
	{ 0xC83553C5C8965D3D, 428, 148 },
	{ 0x952AB45CFA97A0B3, 455, 156 },
	{ 0xDE469FBD99A05FE3, 481, 164 },
	{ 0xA59BC234DB398C25, 508, 172 },
	{ 0xF6C69A72A3989F5C, 534, 180 },
	{ 0xB7DCBF5354E9BECE, 561, 188 },
	{ 0x88FCF317F22241E2, 588, 196 },
	{ 0xCC20CE9BD35C78A5, 614, 204 },
	{ 0x98165AF37B2153DF, 641, 212 },
	{ 0xE2A0B5DC971F303A, 667, 220 },
	{ 0xA8D9D1535CE3B396, 694, 228 },
	{ 0xFB9B7CD9A4A7443C, 720, 236 },
	{ 0xBB764C4CA7A44410, 747, 244 },
	{ 0x8BAB8EEFB6409C1A, 774, 252 },
	{ 0xD01FEF10A657842C, 800, 260 },
	{ 0x9B10A4E5E9913129, 827, 268 },
	{ 0xE7109BFBA19C0C9D, 853, 276 },
	{ 0xAC2820D9623BF429, 880, 284 },
	{ 0x80444B5E7AA7CF85, 907, 292 },
	{ 0xBF21E44003ACDD2D, 933, 300 },
	{ 0x8E679C2F5E44FF8F, 960, 308 },
	{ 0xD433179D9C8CB841, 986, 316 },
	{ 0x9E19DB92B4E31BA9, 1013, 324 },
};

constexpr int CACHED_POWERS_COUNT = sizeof(cached_powers) / sizeof(cached_powers[0]);
static_assert(CACHED_POWERS_COUNT == 79, "One cached power every 8 decimal exponents from -300 to 324.");

// Scaled upper boundaries have their exponent in [-60, -32].
constexpr int ALPHA = -60;

static const uint32_t powers_of_ten[10] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };

inline DiyFp normalize(DiyFp p_v) {
	while (!(p_v.f & (uint64_t(1) << 63))) {
		p_v.f <<= 1;
		p_v.e--;
	}
	return p_v;
}

// The product rounded to its high 64 bits.
inline DiyFp multiply(const DiyFp &p_a, const DiyFp &p_b) {
	const unsigned __int128 product = (unsigned __int128)p_a.f * p_b.f + (uint64_t(1) << 63);
	return { uint64_t(product >> 64), p_a.e + p_b.e + 64 };
}

inline int decimal_digit_count(uint32_t p_n) {
	int count = 1;
	while (count < 10 && p_n >= powers_of_ten[count]) {
		count++;
	}
	return count;
}

// Moves the last digit down towards the value while that keeps it inside the
// boundaries and brings it closer.
inline void round_last_digit(char *p_digits, int p_length, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_k, uint64_t p_dist) {
	while (p_rest < p_dist && p_delta - p_rest >= p_ten_k && (p_rest + p_ten_k < p_dist || p_dist - p_rest > p_rest + p_ten_k - p_dist)) {
		p_digits[p_length - 1]--;
		p_rest += p_ten_k;
	}
}

// Writes the digits of v (given with its boundaries, all three normalized to
// the same exponent) into r_digits; returns their count and sets r_exponent
// so that the value is digits * 10^r_exponent.
int generate_digits(const DiyFp &p_v, const DiyFp &p_minus, const DiyFp &p_plus, char *r_digits, int &r_exponent) {
	// The cached power that brings the upper boundary's exponent into the
	// window: k = ceil((ALPHA - e - 1) * log10(2)).
	const int t = ALPHA - p_plus.e - 1;
	const int k = int(int64_t(t) * 78913 / (int64_t(1) << 18)) + (t > 0 ? 1 : 0);
	const CachedPower &cached = cached_powers[(k + 307) / 8];
	const DiyFp c = { cached.f, cached.e };
	int exponent = -cached.k;

	const DiyFp w = multiply(p_v, c);
	const DiyFp w_minus = multiply(p_minus, c);
	const DiyFp w_plus = multiply(p_plus, c);

	// Shrink the interval by one unit on each side for the rounding errors.
	const uint64_t upper = w_plus.f - 1;
	const uint64_t lower = w_minus.f + 1;
	uint64_t delta = upper - lower;
	uint64_t dist = upper - w.f;

	const int shift = -w_plus.e;
	const uint64_t one = uint64_t(1) << shift;
	uint32_t p1 = uint32_t(upper >> shift);
	uint64_t p2 = upper & (one - 1);

	int length = 0;
	int n = decimal_digit_count(p1);
	uint32_t pow = powers_of_ten[n - 1];

	// Integral digits.
	while (true) {
		const uint32_t digit = p1 / pow;
		p1 %= pow;
		r_digits[length++] = char('0' + digit);
		n--;
		const uint64_t rest = (uint64_t(p1) << shift) + p2;
		if (rest <= delta) {
			exponent += n;
			round_last_digit(r_digits, length, delta, rest, uint64_t(pow) << shift, dist);
			r_exponent = exponent;
			return length;
		}
		if (n == 0) {
			break;
		}
		pow /= 10;
	}

	// Fraction digits.
	int fraction_digits = 0;
	do {
		p2 *= 10;
		r_digits[length++] = char('0' + (p2 >> shift));
		p2 &= one - 1;
		delta *= 10;
		dist *= 10;
		fraction_digits++;
	} while (p2 > delta);
	exponent -= fraction_digits;
	round_last_digit(r_digits, length, delta, p2, one, dist);
	r_exponent = exponent;
	return length;
}

// The value is 0.d1d2...dk * 10^point, with point = k + exponent.
char *format_digits(char *p_out, const char *p_digits, int p_count, int p_exponent) {
	const int point = p_count + p_exponent;
	if (p_count <= point && point <= 15) {
		// Integral: the digits and point - count zeros, no decimal point.
		memcpy(p_out, p_digits, p_count);
		p_out += p_count;
		for (int i = p_count; i < point; i++) {
			*p_out++ = '0';
		}
		return p_out;
	}
	if (0 < point && point <= 15) {
		memcpy(p_out, p_digits, point);
		p_out += point;
		*p_out++ = '.';
		memcpy(p_out, p_digits + point, p_count - point);
		return p_out + (p_count - point);
	}
	if (-4 < point && point <= 0) {
		*p_out++ = '0';
		*p_out++ = '.';
		for (int i = point; i < 0; i++) {
			*p_out++ = '0';
		}
		memcpy(p_out, p_digits, p_count);
		return p_out + p_count;
	}
	// Exponent form: d[.ddd]e+XX.
	*p_out++ = p_digits[0];
	if (p_count > 1) {
		*p_out++ = '.';
		memcpy(p_out, p_digits + 1, p_count - 1);
		p_out += p_count - 1;
	}
	*p_out++ = 'e';
	int e = point - 1;
	if (e < 0) {
		*p_out++ = '-';
		e = -e;
	} else {
		*p_out++ = '+';
	}
	if (e >= 100) {
		*p_out++ = char('0' + e / 100);
		e %= 100;
	}
	*p_out++ = char('0' + e / 10);
	*p_out++ = char('0' + e % 10);
	return p_out;
}

// Splits the stored fields of a binary floating-point value into v and its
// boundaries, then generates and formats the digits.
char *write_value(char *p_buffer, bool p_negative, uint64_t p_fraction, uint32_t p_biased_exponent, int p_fraction_bits, int p_exponent_bias) {
	char *out = p_buffer;
	if (p_negative) {
		*out++ = '-';
	}
	if (p_fraction == 0 && p_biased_exponent == 0) {
		*out++ = '0';
		return out;
	}

	// Exponent of the lowest significand bit of the subnormals (and of the
	// smallest normal binade).
	const int denormal_exponent = 1 - p_exponent_bias - p_fraction_bits;
	DiyFp v;
	if (p_biased_exponent != 0) {
		v = { p_fraction + (uint64_t(1) << p_fraction_bits), int32_t(int(p_biased_exponent) - 1 + denormal_exponent) };
	} else {
		v = { p_fraction, int32_t(denormal_exponent) };
	}

	// The boundaries lie halfway to the neighbouring values.
	const DiyFp plus = normalize({ (v.f << 1) + 1, v.e - 1 });
	DiyFp minus;
	if (p_fraction == 0 && p_biased_exponent > 1) {
		// A power of two: the lower neighbour is closer.
		minus = { (v.f << 2) - 1, v.e - 2 };
	} else {
		minus = { (v.f << 1) - 1, v.e - 1 };
	}
	minus.f <<= minus.e - plus.e;
	minus.e = plus.e;
	v = normalize(v);

	char digits[24];
	int exponent = 0;
	const int count = generate_digits(v, minus, plus, digits, exponent);
	return format_digits(out, digits, count, exponent);
}

} // namespace shortest_decimal_local

char *shortest_decimal_text(char *p_buffer, double p_value) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return shortest_decimal_local::write_value(p_buffer, (bits >> 63) != 0, bits & ((uint64_t(1) << 52) - 1), uint32_t((bits >> 52) & 0x7ff), 52, 1023);
}

char *shortest_decimal_text(char *p_buffer, float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return shortest_decimal_local::write_value(p_buffer, (bits >> 31) != 0, bits & ((uint32_t(1) << 23) - 1), (bits >> 23) & 0xff, 23, 127);
}
