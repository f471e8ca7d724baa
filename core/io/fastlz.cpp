#include "core/io/fastlz.h"

#include <cstdint>
#include <cstring>

namespace fastlz_local {

constexpr int HASH_SIZE = 8192;
constexpr int HASH_MASK = HASH_SIZE - 1;
// The farthest a match may reach back: 8191 at level 1; at level 2 a
// distance beyond 8191 is coded with the far escape.
constexpr int MAX_NEAR_DISTANCE = 8191;
constexpr int MAX_FAR_DISTANCE = 73724;
// Level 1 cuts longer matches into pieces of this length.
constexpr int MAX_L1_PIECE = 262;

inline uint32_t hash_at(const uint8_t *p) {
	const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
	const uint32_t w = uint32_t(p[1]) | (uint32_t(p[2]) << 8);
	return (v ^ w ^ (v >> 3)) & HASH_MASK;
}

// Appends the length bytes of a level-2 match: one 255 per whole 255 of
// p_rest, then the remainder (0 to 254).
inline uint8_t *put_l2_length(uint8_t *op, int p_rest) {
	while (p_rest >= 255) {
		*op++ = 255;
		p_rest -= 255;
	}
	*op++ = uint8_t(p_rest);
	return op;
}

// A match of p_len bytes (at least 3) at p_distance, coded for the level.
template <int LEVEL>
uint8_t *put_match(uint8_t *op, int p_len, int p_distance) {
	int e = p_len - 2;
	const int d = p_distance - 1;
	if (LEVEL == 1) {
		while (e > MAX_L1_PIECE) {
			*op++ = uint8_t(224 + (d >> 8));
			*op++ = 253;
			*op++ = uint8_t(d & 255);
			e -= MAX_L1_PIECE;
		}
		if (e < 7) {
			*op++ = uint8_t((e << 5) + (d >> 8));
		} else {
			*op++ = uint8_t(224 + (d >> 8));
			*op++ = uint8_t(e - 7);
		}
		*op++ = uint8_t(d & 255);
		return op;
	}
	if (d < MAX_NEAR_DISTANCE) {
		if (e < 7) {
			*op++ = uint8_t((e << 5) + (d >> 8));
		} else {
			*op++ = uint8_t(224 + (d >> 8));
			op = put_l2_length(op, e - 7);
		}
		*op++ = uint8_t(d & 255);
		return op;
	}
	const int far = d - MAX_NEAR_DISTANCE;
	if (e < 7) {
		*op++ = uint8_t((e << 5) + 31);
	} else {
		*op++ = 255;
		op = put_l2_length(op, e - 7);
	}
	*op++ = 255;
	*op++ = uint8_t(far >> 8);
	*op++ = uint8_t(far & 255);
	return op;
}

template <int LEVEL>
int compress(const uint8_t *in, int n, uint8_t *out) {
	if (n <= 0) {
		return 0;
	}
	if (n < 4) {
		out[0] = uint8_t(n - 1);
		memcpy(out + 1, in, size_t(n));
		return n + 1;
	}

	uint32_t htab[HASH_SIZE] = {};
	uint8_t *op = out;
	// The header of the pending literal run, a placeholder until it is closed.
	uint8_t *header = op;
	*op++ = 31;
	*op++ = in[0];
	*op++ = in[1];
	int count = 2;
	int p = 2;
	const int max_distance = LEVEL == 1 ? MAX_NEAR_DISTANCE : MAX_FAR_DISTANCE;

	while (p < n - 13) {
		int distance = 0;
		int c = 0;
		bool match = false;
		if (LEVEL == 2 && in[p - 1] == in[p] && in[p] == in[p + 1] && in[p + 1] == in[p + 2]) {
			distance = 1;
			match = true;
		} else {
			const uint32_t h = hash_at(in + p);
			c = int(htab[h]);
			htab[h] = uint32_t(p);
			distance = p - c;
			if (distance >= 1 && distance <= max_distance && in[c] == in[p] && in[c + 1] == in[p + 1] && in[c + 2] == in[p + 2]) {
				match = LEVEL == 1 || distance < MAX_NEAR_DISTANCE || (in[c + 3] == in[p + 3] && in[c + 4] == in[p + 4]);
			}
		}
		if (!match) {
			*op++ = in[p++];
			if (++count == 32) {
				header = op;
				*op++ = 31;
				count = 0;
			}
			continue;
		}

		// s ends one past the first byte that differs (or at n - 2).
		int s;
		if (distance == 1) {
			s = p + 3;
			int r = p + 2;
			const uint8_t x = in[p + 2];
			while (s < n - 2 && in[r] == x) {
				s++;
				r++;
			}
		} else {
			const int skip = (LEVEL == 2 && distance >= MAX_NEAR_DISTANCE) ? 5 : 3;
			s = p + skip;
			int t = c + skip;
			bool differed = false;
			for (int k = 0; k < 8 && !differed; k++) {
				differed = in[s++] != in[t++];
			}
			while (!differed && s < n - 2) {
				differed = in[s++] != in[t++];
			}
		}
		const int len = s - p - 1;

		if (count > 0) {
			*header = uint8_t(count - 1);
		} else {
			op--; // the unused placeholder
		}
		op = put_match<LEVEL>(op, len, distance);

		htab[hash_at(in + p + len - 2)] = uint32_t(p + len - 2);
		htab[hash_at(in + p + len - 1)] = uint32_t(p + len - 1);
		header = op;
		*op++ = 31;
		count = 0;
		p += len;
	}

	while (p < n) {
		*op++ = in[p++];
		if (++count == 32) {
			header = op;
			*op++ = 31;
			count = 0;
		}
	}
	if (count > 0) {
		*header = uint8_t(count - 1);
	} else {
		op--;
	}
	if (LEVEL == 2) {
		out[0] |= 1 << 5;
	}
	return int(op - out);
}

template <int LEVEL>
int decompress(const uint8_t *in, int64_t n, uint8_t *out, int64_t m) {
	int64_t ip = 1;
	int64_t op = 0;
	uint32_t ctrl = in[0] & 31;
	while (true) {
		if (ctrl < 32) {
			const int64_t run = int64_t(ctrl) + 1;
			if (op + run > m || ip + run > n) {
				return 0;
			}
			if (op + 32 <= m && ip + 32 <= n) {
				// A fixed-size copy is cheaper; the bytes past the run are
				// inside both buffers and are overwritten later.
				memcpy(out + op, in + ip, 32);
			} else {
				memcpy(out + op, in + ip, size_t(run));
			}
			op += run;
			ip += run;
		} else {
			int64_t len = (ctrl >> 5) - 1;
			int64_t distance = int64_t(ctrl & 31) << 8;
			if (len == 6) {
				if (LEVEL == 1) {
					if (ip > n - 2) {
						return 0;
					}
					len += in[ip++];
				} else {
					uint8_t code;
					do {
						if (ip > n - 2) {
							return 0;
						}
						code = in[ip++];
						len += code;
					} while (code == 255);
				}
			}
			if (ip >= n) {
				return 0;
			}
			const uint8_t b = in[ip++];
			distance += b;
			if (LEVEL == 2 && b == 255 && (ctrl & 31) == 31) {
				if (ip >= n - 2) {
					return 0;
				}
				distance = ((int64_t(in[ip]) << 8) | in[ip + 1]) + MAX_NEAR_DISTANCE;
				ip += 2;
			}
			distance += 1;
			len += 3;
			const int64_t ref = op - distance;
			if (ref < 0 || op + len > m) {
				return 0;
			}
			if (distance >= 8 && op + len + 8 <= m) {
				// Eight bytes at a time: no step reads what it writes, and the
				// bytes written past the match lie inside the output and are
				// overwritten later.
				for (int64_t i = 0; i < len; i += 8) {
					uint64_t word;
					memcpy(&word, out + ref + i, 8);
					memcpy(out + op + i, &word, 8);
				}
			} else if (distance == 1) {
				memset(out + op, out[ref], size_t(len));
			} else if (distance >= len) {
				memcpy(out + op, out + ref, size_t(len));
			} else {
				// Overlapping: the copy repeats the last distance bytes.
				for (int64_t i = 0; i < len; i++) {
					out[op + i] = out[ref + i];
				}
			}
			op += len;
		}
		if (LEVEL == 1 ? ip > n - 2 : ip >= n) {
			break;
		}
		ctrl = in[ip++];
	}
	return int(op);
}

} // namespace fastlz_local

int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *out = static_cast<uint8_t *>(p_output);
	if (p_level == 1) {
		return fastlz_local::compress<1>(in, p_length, out);
	}
	if (p_level == 2) {
		return fastlz_local::compress<2>(in, p_length, out);
	}
	return 0;
}

int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_capacity) {
	if (p_length <= 0 || p_capacity < 0) {
		return 0;
	}
	const uint8_t *in = static_cast<const uint8_t *>(p_input);
	uint8_t *out = static_cast<uint8_t *>(p_output);
	switch ((in[0] >> 5) + 1) {
		case 1:
			return fastlz_local::decompress<1>(in, p_length, out, p_capacity);
		case 2:
			return fastlz_local::decompress<2>(in, p_length, out, p_capacity);
		default:
			return 0;
	}
}
