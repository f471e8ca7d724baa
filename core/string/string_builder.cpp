#include "core/string/string_builder.h"

#include <cstring>

StringBuilder &StringBuilder::append(const String &p_string) {
	if (p_string.is_empty()) {
		return *this;
	}
	string_pieces.push_back(p_string);
	piece_order.push_back(-1);
	total_length += p_string.length();
	return *this;
}

StringBuilder &StringBuilder::append(const char *p_cstring) {
	const int32_t len = int32_t(strlen(p_cstring));
	c_string_pieces.push_back(p_cstring);
	piece_order.push_back(len);
	total_length += len;
	return *this;
}

String StringBuilder::as_string() const {
	if (total_length == 0) {
		return String();
	}

	String result;
	result.resize_uninitialized(int64_t(total_length) + 1);
	char32_t *dst = result.ptrw();

	uint32_t string_index = 0;
	uint32_t c_string_index = 0;
	for (uint32_t i = 0; i < piece_order.size(); i++) {
		const int32_t piece = piece_order[i];
		if (piece == -1) {
			const String &s = string_pieces[string_index++];
			const int len = s.length();
			memcpy(dst, s.ptr(), sizeof(char32_t) * len);
			dst += len;
		} else {
			// C strings are Latin-1: each byte is the code point of its value.
			const uint8_t *src = reinterpret_cast<const uint8_t *>(c_string_pieces[c_string_index++]);
			for (int32_t j = 0; j < piece; j++) {
				*dst++ = src[j];
			}
		}
	}
	*dst = 0;
	return result;
}
