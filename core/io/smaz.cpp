#include "core/io/smaz.h"

#include "core/io/smaz_tables.h"

#include <cstdint>
#include <cstring>

namespace smaz_local {

// Writes the pending verbatim bytes: 254 and the byte for one, 255, the count
// minus one and the bytes for more. False when they do not fit.
bool flush_verbatim(const uint8_t *p_verb, int p_verb_len, uint8_t *&r_out, int &r_room) {
	const int needed = p_verb_len == 1 ? 2 : p_verb_len + 2;
	if (needed > r_room) {
		return false;
	}
	if (p_verb_len == 1) {
		*r_out++ = 254;
		*r_out++ = p_verb[0];
	} else {
		*r_out++ = 255;
		*r_out++ = uint8_t(p_verb_len - 1);
		memcpy(r_out, p_verb, size_t(p_verb_len));
		r_out += p_verb_len;
	}
	r_room -= needed;
	return true;
}

// The code of the codebook string equal to the p_len bytes at p_in, searched
// in the given lookup slot; -1 when there is none.
int find_code(unsigned int p_hash, const uint8_t *p_in, int p_len) {
	const uint8_t *slot = smaz_tables::lookup_data + smaz_tables::lookup_offset[p_hash % smaz_tables::LOOKUP_SLOTS];
	while (*slot) {
		const int length = slot[0];
		if (length == p_len && memcmp(slot + 1, p_in, size_t(p_len)) == 0) {
			return slot[length + 1];
		}
		slot += length + 2;
	}
	return -1;
}

} // namespace smaz_local

int smaz_compress(const char *p_in, int p_in_len, char *p_out, int p_out_len) {
	const uint8_t *in = reinterpret_cast<const uint8_t *>(p_in);
	uint8_t *out = reinterpret_cast<uint8_t *>(p_out);
	int room = p_out_len;
	int left = p_in_len;
	uint8_t verb[256];
	int verb_len = 0;
	unsigned int h3 = 0;

	while (left > 0) {
		const unsigned int h1 = unsigned(in[0]) << 3;
		const unsigned int h2 = left > 1 ? h1 + in[1] : h1;
		if (left > 2) {
			h3 = h2 ^ in[2];
		}
		bool flushed = false;
		int code = -1;
		int j = left < 7 ? left : 7;
		for (; j > 0; j--) {
			code = smaz_local::find_code(j == 1 ? h1 : (j == 2 ? h2 : h3), in, j);
			if (code >= 0) {
				break;
			}
		}
		if (code >= 0) {
			// The pending verbatim bytes go first, then the code.
			const int flush_len = verb_len == 0 ? 0 : (verb_len == 1 ? 2 : verb_len + 2);
			if (flush_len + 1 > room) {
				return p_out_len + 1;
			}
			if (verb_len > 0) {
				smaz_local::flush_verbatim(verb, verb_len, out, room);
				verb_len = 0;
				flushed = true;
			}
			*out++ = uint8_t(code);
			room--;
			in += j;
			left -= j;
		} else {
			verb[verb_len++] = *in++;
			left--;
		}
		if (!flushed && (verb_len == 256 || (verb_len > 0 && left == 0))) {
			if (!smaz_local::flush_verbatim(verb, verb_len, out, room)) {
				return p_out_len + 1;
			}
			verb_len = 0;
		}
	}
	return p_out_len - room;
}

int smaz_decompress(const char *p_in, int p_in_len, char *p_out, int p_out_len) {
	const uint8_t *in = reinterpret_cast<const uint8_t *>(p_in);
	char *out = p_out;
	int left = p_in_len;
	int room = p_out_len;

	while (left > 0) {
		const uint8_t c = in[0];
		if (c == 254) {
			if (left < 2 || room < 1) {
				return p_out_len + 1;
			}
			*out++ = char(in[1]);
			room--;
			in += 2;
			left -= 2;
		} else if (c == 255) {
			if (left < 2) {
				return p_out_len + 1;
			}
			const int count = int(in[1]) + 1;
			if (left < count + 2 || room < count) {
				return p_out_len + 1;
			}
			memcpy(out, in + 2, size_t(count));
			out += count;
			room -= count;
			in += count + 2;
			left -= count + 2;
		} else {
			const int length = smaz_tables::codebook_length[c];
			if (room < length) {
				return p_out_len + 1;
			}
			memcpy(out, smaz_tables::codebook[c], size_t(length));
			out += length;
			room -= length;
			in++;
			left--;
		}
	}
	return p_out_len - room;
}
