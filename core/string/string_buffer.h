#pragma once

// StringBuffer: a growable code-point buffer for text built one code point at
// a time (parsers, tokenizers). The first 64 code points stay inline; beyond
// that the text moves to a heap String. Code points are stored as given.

#include "core/string/ustring.h"

class StringBuffer {
	static constexpr int SHORT_BUFFER_SIZE = 64;

	char32_t short_buffer[SHORT_BUFFER_SIZE];
	// Heap storage once the text outgrows short_buffer; its size is the
	// capacity, not the length.
	String buffer;
	int string_length = 0;

public:
	StringBuffer &append(char32_t p_char) {
		if (string_length < SHORT_BUFFER_SIZE && buffer.is_empty()) {
			short_buffer[string_length++] = p_char;
			return *this;
		}
		if (string_length >= buffer.size()) {
			const int64_t capacity = int64_t(string_length) * 2;
			const bool was_inline = buffer.is_empty();
			buffer.resize_uninitialized(capacity);
			if (was_inline) {
				memcpy(buffer.ptrw(), short_buffer, sizeof(char32_t) * string_length);
			}
		}
		buffer.ptrw()[string_length++] = p_char;
		return *this;
	}
	StringBuffer &operator+=(char32_t p_char) { return append(p_char); }

	QUARN_FORCE_INLINE int length() const { return string_length; }
	QUARN_FORCE_INLINE bool is_empty() const { return string_length == 0; }

	// Empties the buffer; heap storage is kept for reuse.
	void clear() { string_length = 0; }

	String as_string() const {
		String s;
		s.append_code_points(buffer.is_empty() ? short_buffer : buffer.ptr(), string_length);
		return s;
	}
};
