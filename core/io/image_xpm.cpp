// Images from XPM pictures held as arrays of lines: a header, the colour
// table and the pixel rows. Every read stays inside the lines given.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/color.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <cstring>

namespace image_xpm_local {

QUARN_FORCE_INLINE bool is_blank(char p_c) {
	return p_c == ' ' || p_c == '\t';
}

QUARN_FORCE_INLINE int hex_value(char p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return p_c - 'A' + 10;
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	return -1;
}

String key_of(const char *p_chars, int p_count) {
	String key;
	key.append_latin1(Span<char>(p_chars, p_count));
	return key;
}

} // namespace image_xpm_local

void Image::initialize_data(const char *const *p_xpm, int64_t p_line_count) {
	using namespace image_xpm_local;
	ERR_FAIL_NULL(p_xpm);

	int size_width = 0;
	int size_height = 0;
	int pixelchars = 0;
	int colormap_size = 0;
	bool has_alpha = false;

	enum Status {
		READING_HEADER,
		READING_COLORS,
		READING_PIXELS,
		DONE
	};
	Status status = READING_HEADER;
	HashMap<String, Color> colormap;
	uint8_t *data_write = nullptr;

	for (int64_t line = 0; line < p_line_count && status != DONE; line++) {
		const char *line_ptr = p_xpm[line];
		ERR_FAIL_NULL_MSG(line_ptr, "An XPM line is missing.");
		const int64_t line_len = int64_t(strlen(line_ptr));

		switch (status) {
			case READING_HEADER: {
				const String line_str = String(line_ptr).replace("\t", " ");
				size_width = int(line_str.get_slicec(' ', 0).to_int());
				size_height = int(line_str.get_slicec(' ', 1).to_int());
				colormap_size = int(line_str.get_slicec(' ', 2).to_int());
				pixelchars = int(line_str.get_slicec(' ', 3).to_int());
				ERR_FAIL_COND(colormap_size > 32766);
				ERR_FAIL_COND(pixelchars > 5);
				ERR_FAIL_COND(size_width > 32767);
				ERR_FAIL_COND(size_height > 32767);
				// Keys of no characters, or a table of no colours, describe
				// nothing that can be read.
				ERR_FAIL_COND_MSG(pixelchars < 1, "An XPM picture needs at least one character per pixel.");
				ERR_FAIL_COND_MSG(colormap_size < 1, "An XPM picture needs at least one colour.");
				status = READING_COLORS;
			} break;
			case READING_COLORS: {
				ERR_FAIL_COND_MSG(line_len < pixelchars, "An XPM colour line is shorter than its key.");
				const String key = key_of(line_ptr, pixelchars);
				const char *p = line_ptr + pixelchars;
				while (is_blank(*p)) {
					p++;
				}
				if (*p == 'c') {
					p++;
					while (is_blank(*p)) {
						p++;
					}
					if (*p == '#') {
						p++;
						uint8_t col_r = 0;
						uint8_t col_g = 0;
						uint8_t col_b = 0;
						for (int i = 0; i < 6; i++) {
							const int v = hex_value(p[i]);
							if (v < 0) {
								break;
							}
							switch (i) {
								case 0:
									col_r = uint8_t(v << 4);
									break;
								case 1:
									col_r |= uint8_t(v);
									break;
								case 2:
									col_g = uint8_t(v << 4);
									break;
								case 3:
									col_g |= uint8_t(v);
									break;
								case 4:
									col_b = uint8_t(v << 4);
									break;
								case 5:
									col_b |= uint8_t(v);
									break;
							}
						}
						// FF00FF is the transparent key colour.
						if (col_r == 255 && col_g == 0 && col_b == 255) {
							colormap[key] = Color(0, 0, 0, 0);
							has_alpha = true;
						} else {
							colormap[key] = Color(float(col_r / 255.0), float(col_g / 255.0), float(col_b / 255.0), 1);
						}
					}
				}
				if (line == colormap_size) {
					initialize_data(size_width, size_height, false, has_alpha ? FORMAT_RGBA8 : FORMAT_RGB8);
					if (is_empty()) {
						return; // The size was refused and reported.
					}
					data_write = data.ptrw();
					status = READING_PIXELS;
				}
			} break;
			case READING_PIXELS: {
				const int y = int(line - colormap_size - 1);
				ERR_FAIL_COND_MSG(line_len < int64_t(size_width) * pixelchars, "An XPM pixel row is shorter than the picture's width.");
				const int channels = has_alpha ? 4 : 3;
				for (int x = 0; x < size_width; x++) {
					const String key = key_of(line_ptr + int64_t(x) * pixelchars, pixelchars);
					const Color *colorptr = colormap.getptr(key);
					ERR_FAIL_NULL(colorptr);
					uint8_t *pixel = data_write + (int64_t(y) * size_width + x) * channels;
					for (int c = 0; c < channels; c++) {
						const float v = (*colorptr)[c] * 255.0f;
						pixel[c] = uint8_t(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
					}
				}
				if (y + 1 == size_height) {
					status = DONE;
				}
			} break;
			case DONE:
				break;
		}
	}
}
