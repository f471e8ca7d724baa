// Conversion between the uncompressed formats. Formats of one family of plain
// channel layouts convert by direct copies; every other pair goes through
// the colour decoding and encoding of the pixel codecs.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/color.h"
#include "core/variant/vformat.h"

#include <array>
#include <utility>

namespace image_convert_local {

// The 8-bit family, indexed by format (FORMAT_L8 to FORMAT_RGBA8): colour
// channels stored, grey, alpha stored.
struct ByteLayout {
	int colors;
	bool grey;
	bool alpha;
};

constexpr ByteLayout byte_layouts[6] = {
	{ 1, true, false }, // L8
	{ 1, true, true }, // LA8
	{ 1, false, false }, // R8
	{ 2, false, false }, // RG8
	{ 3, false, false }, // RGB8
	{ 3, false, true }, // RGBA8
};

// Through an (R, G, B, A) intermediate starting at (0, 0, 0, 255); grey
// destinations store the weighted luminance, whose weights add up to 65536.
template <int S, int D>
void convert_bytes(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count) {
	constexpr ByteLayout src = byte_layouts[S];
	constexpr ByteLayout dst = byte_layouts[D];
	constexpr int src_stride = src.colors + (src.alpha ? 1 : 0);
	constexpr int dst_stride = dst.colors + (dst.alpha ? 1 : 0);
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + i * src_stride;
		uint8_t *d = p_dst + i * dst_stride;
		uint8_t rgba[4] = { 0, 0, 0, 255 };
		if constexpr (src.grey) {
			rgba[0] = rgba[1] = rgba[2] = s[0];
		} else {
			for (int c = 0; c < src.colors; c++) {
				rgba[c] = s[c];
			}
		}
		if constexpr (src.alpha) {
			rgba[3] = s[src.colors];
		}
		if constexpr (dst.grey) {
			d[0] = uint8_t((13938u * rgba[0] + 46869u * rgba[1] + 4729u * rgba[2] + 32768u) >> 16);
		} else {
			for (int c = 0; c < dst.colors; c++) {
				d[c] = rgba[c];
			}
		}
		if constexpr (dst.alpha) {
			d[dst.colors] = rgba[3];
		}
	}
}

typedef void (*ByteConvertFunc)(const uint8_t *, uint8_t *, int64_t);

template <size_t... I>
constexpr auto make_byte_table(std::index_sequence<I...>) {
	return std::array<ByteConvertFunc, sizeof...(I)> { { &convert_bytes<int(I / 6), int(I % 6)>... } };
}

// The wide families: the source's channels in order up to the destination's
// count, then 0 for missing colour channels and the family's one for a
// missing alpha channel, all copied bit for bit.
template <typename T, int SC, int DC>
void convert_wide(const uint8_t *p_src, uint8_t *p_dst, int64_t p_count, T p_one) {
	for (int64_t i = 0; i < p_count; i++) {
		const uint8_t *s = p_src + i * SC * int64_t(sizeof(T));
		uint8_t *d = p_dst + i * DC * int64_t(sizeof(T));
		for (int c = 0; c < DC; c++) {
			T value;
			if (c < SC) {
				value = image_internal::load<T>(s + c * sizeof(T));
			} else {
				value = c == 3 ? p_one : T(0);
			}
			image_internal::store<T>(d + c * sizeof(T), value);
		}
	}
}

template <typename T>
using WideConvertFunc = void (*)(const uint8_t *, uint8_t *, int64_t, T);

template <typename T, size_t... I>
constexpr auto make_wide_table(std::index_sequence<I...>) {
	return std::array<WideConvertFunc<T>, sizeof...(I)> { { &convert_wide<T, int(I / 4) + 1, int(I % 4) + 1>... } };
}

// First format of the direct family of p_format, or FORMAT_MAX for none.
Image::Format family_base(Image::Format p_format) {
	if (p_format >= Image::FORMAT_L8 && p_format <= Image::FORMAT_RGBA8) {
		return Image::FORMAT_L8;
	}
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		return Image::FORMAT_RF;
	}
	if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		return Image::FORMAT_RH;
	}
	if (p_format >= Image::FORMAT_R16 && p_format <= Image::FORMAT_RGBA16) {
		return Image::FORMAT_R16;
	}
	if (p_format >= Image::FORMAT_R16I && p_format <= Image::FORMAT_RGBA16I) {
		return Image::FORMAT_R16I;
	}
	return Image::FORMAT_MAX;
}

} // namespace image_convert_local

void Image::convert(Format p_new_format) {
	using namespace image_convert_local;
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_new_format));
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	if (data.is_empty() || p_new_format == format) {
		return;
	}

	Image new_img(width, height, mipmaps, p_new_format);
	ERR_FAIL_COND(new_img.is_empty());

	const int mipmap_count = get_mipmap_count();
	const uint8_t *src = data.ptr();
	uint8_t *dst = new_img.data.ptrw();
	const Format base = family_base(format);

	if (base != FORMAT_MAX && base == family_base(p_new_format)) {
		static constexpr auto byte_table = make_byte_table(std::make_index_sequence<36>());
		static constexpr auto float_table = make_wide_table<float>(std::make_index_sequence<16>());
		static constexpr auto u16_table = make_wide_table<uint16_t>(std::make_index_sequence<16>());

		const int from = format - base;
		const int to = p_new_format - base;
		for (int level = 0; level <= mipmap_count; level++) {
			int64_t src_ofs, src_len;
			int w, h;
			get_mipmap_offset_length_and_size(level, src_ofs, src_len, w, h);
			const int64_t dst_ofs = new_img.get_mipmap_offset(level);
			const int64_t count = int64_t(w) * h;
			switch (base) {
				case FORMAT_L8:
					byte_table[from * 6 + to](src + src_ofs, dst + dst_ofs, count);
					break;
				case FORMAT_RF:
					float_table[from * 4 + to](src + src_ofs, dst + dst_ofs, count, 1.0f);
					break;
				case FORMAT_RH:
					u16_table[from * 4 + to](src + src_ofs, dst + dst_ofs, count, uint16_t(0x3c00));
					break;
				case FORMAT_R16:
					u16_table[from * 4 + to](src + src_ofs, dst + dst_ofs, count, uint16_t(65535));
					break;
				default:
					u16_table[from * 4 + to](src + src_ofs, dst + dst_ofs, count, uint16_t(1));
					break;
			}
		}
	} else {
		for (int level = 0; level <= mipmap_count; level++) {
			int64_t src_ofs, src_len;
			int w, h;
			get_mipmap_offset_length_and_size(level, src_ofs, src_len, w, h);
			const int64_t dst_ofs = new_img.get_mipmap_offset(level);
			// The codecs address pixels by index, so each level gets its own
			// base pointer.
			const uint8_t *level_src = src + src_ofs;
			uint8_t *level_dst = dst + dst_ofs;
			const int64_t count = int64_t(w) * h;
			for (int64_t i = 0; i < count; i++) {
				new_img._set_color_at_ofs(level_dst, i, _get_color_at_ofs(level_src, i));
			}
		}
	}

	_copy_internals(new_img);
}

void Image::convert_to_used_channels() {
	switch (detect_used_channels(COMPRESS_SOURCE_GENERIC)) {
		case USED_CHANNELS_L:
			convert(FORMAT_L8);
			break;
		case USED_CHANNELS_LA:
			convert(FORMAT_LA8);
			break;
		case USED_CHANNELS_R:
			convert(FORMAT_R8);
			break;
		case USED_CHANNELS_RG:
			convert(FORMAT_RG8);
			break;
		case USED_CHANNELS_RGB:
			convert(FORMAT_RGB8);
			break;
		case USED_CHANNELS_RGBA:
			convert(FORMAT_RGBA8);
			break;
	}
}
