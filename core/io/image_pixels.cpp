// Pixel decoding and encoding of every uncompressed format, fills, and the
// questions about an image's content (used rectangle, transparency, used
// channels, metrics).

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include <algorithm>

#include "core/math/color.h"
#include "core/math/half_float.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"

#include <limits>

namespace image_pixels_local {

// v * N in double precision, clamped to [0, N] and truncated; NaN gives 0.
QUARN_FORCE_INLINE uint32_t quantize(float p_value, double p_n) {
	const double x = double(p_value) * p_n;
	if (!(x > 0.0)) {
		return 0;
	}
	return x >= p_n ? uint32_t(p_n) : uint32_t(x);
}

QUARN_FORCE_INLINE uint8_t q255(float p_value) {
	return uint8_t(quantize(p_value, 255.0));
}

QUARN_FORCE_INLINE uint16_t q65535(float p_value) {
	return uint16_t(quantize(p_value, 65535.0));
}

// Unscaled 16-bit integers: clamped in single precision and truncated.
QUARN_FORCE_INLINE uint16_t i16(float p_value) {
	if (!(p_value > 0.0f)) {
		return 0;
	}
	return p_value >= 65535.0f ? uint16_t(65535) : uint16_t(p_value);
}

// Quotients of the small integer scales are formed in double precision.
QUARN_FORCE_INLINE float unit(uint32_t p_value, double p_n) {
	return float(double(p_value) / p_n);
}

QUARN_FORCE_INLINE float unit16(uint16_t p_value) {
	return float(p_value) / 65535.0f;
}

QUARN_FORCE_INLINE float load_half(const uint8_t *p_ptr) {
	return half_to_float(image_internal::load<uint16_t>(p_ptr));
}

QUARN_FORCE_INLINE void store_half(uint8_t *p_ptr, float p_value) {
	image_internal::store<uint16_t>(p_ptr, float_to_half(p_value));
}

QUARN_FORCE_INLINE uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

QUARN_FORCE_INLINE float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// Spreads the first p_unit bytes over p_count units by doubling copies.
void spread_by_doubling(uint8_t *p_dst, int64_t p_unit, int64_t p_count) {
	int64_t k = 1;
	while (2 * k <= p_count) {
		memcpy(p_dst + k * p_unit, p_dst, size_t(k * p_unit));
		k *= 2;
	}
	if (k < p_count) {
		memcpy(p_dst + k * p_unit, p_dst, size_t((p_count - k) * p_unit));
	}
}

} // namespace image_pixels_local

uint32_t image_internal::encode_rgbe9995(float p_r, float p_g, float p_b) {
	using namespace image_pixels_local;
	const float max_value = 65408.0f; // 511 * 128
	const float r = std::clamp(p_r, 0.0f, max_value);
	const float g = std::clamp(p_g, 0.0f, max_value);
	const float b = std::clamp(p_b, 0.0f, max_value);
	const float m = std::max(std::max(std::max(r, g), b), 1.0f / 65536.0f);

	// A power of two 15 above the largest value's, rounded up when its
	// mantissa is half way or more: adding it leaves each rounded 9-bit
	// mantissa in the low bits.
	const uint32_t scale_bits = (float_bits(m) + 0x07804000u) & 0x7f800000u;
	const float scale = bits_float(scale_bits);
	const uint32_t rs = float_bits(r + scale);
	const uint32_t gs = float_bits(g + scale);
	const uint32_t bs = float_bits(b + scale);
	return ((scale_bits << 4) + 0x10000000u) | (bs << 18) | (gs << 9) | (rs & 511u);
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, int64_t p_ofs) const {
	using namespace image_pixels_local;
	using image_internal::load;
	switch (format) {
		case FORMAT_L8: {
			const float l = unit(p_ptr[p_ofs], 255.0);
			return Color(l, l, l, 1);
		}
		case FORMAT_LA8: {
			const float l = unit(p_ptr[p_ofs * 2 + 0], 255.0);
			const float a = unit(p_ptr[p_ofs * 2 + 1], 255.0);
			return Color(l, l, l, a);
		}
		case FORMAT_R8: {
			return Color(unit(p_ptr[p_ofs], 255.0), 0, 0, 1);
		}
		case FORMAT_RG8: {
			return Color(unit(p_ptr[p_ofs * 2 + 0], 255.0), unit(p_ptr[p_ofs * 2 + 1], 255.0), 0, 1);
		}
		case FORMAT_RGB8: {
			const uint8_t *p = p_ptr + p_ofs * 3;
			return Color(unit(p[0], 255.0), unit(p[1], 255.0), unit(p[2], 255.0), 1);
		}
		case FORMAT_RGBA8: {
			const uint8_t *p = p_ptr + p_ofs * 4;
			return Color(unit(p[0], 255.0), unit(p[1], 255.0), unit(p[2], 255.0), unit(p[3], 255.0));
		}
		case FORMAT_RGBA4444: {
			const uint16_t u = load<uint16_t>(p_ptr + p_ofs * 2);
			return Color(unit((u >> 12) & 0xf, 15.0), unit((u >> 8) & 0xf, 15.0), unit((u >> 4) & 0xf, 15.0), unit(u & 0xf, 15.0));
		}
		case FORMAT_RGB565: {
			const uint16_t u = load<uint16_t>(p_ptr + p_ofs * 2);
			return Color(unit((u >> 11) & 0x1f, 31.0), unit((u >> 5) & 0x3f, 63.0), unit(u & 0x1f, 31.0), 1);
		}
		case FORMAT_RF: {
			return Color(load<float>(p_ptr + p_ofs * 4), 0, 0, 1);
		}
		case FORMAT_RGF: {
			const uint8_t *p = p_ptr + p_ofs * 8;
			return Color(load<float>(p), load<float>(p + 4), 0, 1);
		}
		case FORMAT_RGBF: {
			const uint8_t *p = p_ptr + p_ofs * 12;
			return Color(load<float>(p), load<float>(p + 4), load<float>(p + 8), 1);
		}
		case FORMAT_RGBAF: {
			const uint8_t *p = p_ptr + p_ofs * 16;
			return Color(load<float>(p), load<float>(p + 4), load<float>(p + 8), load<float>(p + 12));
		}
		case FORMAT_RH: {
			return Color(load_half(p_ptr + p_ofs * 2), 0, 0, 1);
		}
		case FORMAT_RGH: {
			const uint8_t *p = p_ptr + p_ofs * 4;
			return Color(load_half(p), load_half(p + 2), 0, 1);
		}
		case FORMAT_RGBH: {
			const uint8_t *p = p_ptr + p_ofs * 6;
			return Color(load_half(p), load_half(p + 2), load_half(p + 4), 1);
		}
		case FORMAT_RGBAH: {
			const uint8_t *p = p_ptr + p_ofs * 8;
			return Color(load_half(p), load_half(p + 2), load_half(p + 4), load_half(p + 6));
		}
		case FORMAT_RGBE9995: {
			return Color::from_rgbe9995(load<uint32_t>(p_ptr + p_ofs * 4));
		}
		case FORMAT_R16: {
			return Color(unit16(load<uint16_t>(p_ptr + p_ofs * 2)), 0, 0, 1);
		}
		case FORMAT_RG16: {
			const uint8_t *p = p_ptr + p_ofs * 4;
			return Color(unit16(load<uint16_t>(p)), unit16(load<uint16_t>(p + 2)), 0, 1);
		}
		case FORMAT_RGB16: {
			const uint8_t *p = p_ptr + p_ofs * 6;
			return Color(unit16(load<uint16_t>(p)), unit16(load<uint16_t>(p + 2)), unit16(load<uint16_t>(p + 4)), 1);
		}
		case FORMAT_RGBA16: {
			const uint8_t *p = p_ptr + p_ofs * 8;
			return Color(unit16(load<uint16_t>(p)), unit16(load<uint16_t>(p + 2)), unit16(load<uint16_t>(p + 4)), unit16(load<uint16_t>(p + 6)));
		}
		case FORMAT_R16I: {
			return Color(load<uint16_t>(p_ptr + p_ofs * 2), 0, 0, 1);
		}
		case FORMAT_RG16I: {
			const uint8_t *p = p_ptr + p_ofs * 4;
			return Color(load<uint16_t>(p), load<uint16_t>(p + 2), 0, 1);
		}
		case FORMAT_RGB16I: {
			const uint8_t *p = p_ptr + p_ofs * 6;
			return Color(load<uint16_t>(p), load<uint16_t>(p + 2), load<uint16_t>(p + 4), 1);
		}
		case FORMAT_RGBA16I: {
			const uint8_t *p = p_ptr + p_ofs * 8;
			return Color(load<uint16_t>(p), load<uint16_t>(p + 2), load<uint16_t>(p + 4), load<uint16_t>(p + 6));
		}
		default: {
			ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
		}
	}
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, int64_t p_ofs, const Color &p_color) {
	using namespace image_pixels_local;
	using image_internal::store;
	switch (format) {
		case FORMAT_L8: {
			p_ptr[p_ofs] = q255(std::max(std::max(p_color.r, p_color.g), p_color.b));
		} break;
		case FORMAT_LA8: {
			p_ptr[p_ofs * 2 + 0] = q255(std::max(std::max(p_color.r, p_color.g), p_color.b));
			p_ptr[p_ofs * 2 + 1] = q255(p_color.a);
		} break;
		case FORMAT_R8: {
			p_ptr[p_ofs] = q255(p_color.r);
		} break;
		case FORMAT_RG8: {
			p_ptr[p_ofs * 2 + 0] = q255(p_color.r);
			p_ptr[p_ofs * 2 + 1] = q255(p_color.g);
		} break;
		case FORMAT_RGB8: {
			uint8_t *p = p_ptr + p_ofs * 3;
			p[0] = q255(p_color.r);
			p[1] = q255(p_color.g);
			p[2] = q255(p_color.b);
		} break;
		case FORMAT_RGBA8: {
			uint8_t *p = p_ptr + p_ofs * 4;
			p[0] = q255(p_color.r);
			p[1] = q255(p_color.g);
			p[2] = q255(p_color.b);
			p[3] = q255(p_color.a);
		} break;
		case FORMAT_RGBA4444: {
			const uint32_t u = (quantize(p_color.r, 15.0) << 12) | (quantize(p_color.g, 15.0) << 8) | (quantize(p_color.b, 15.0) << 4) | quantize(p_color.a, 15.0);
			store<uint16_t>(p_ptr + p_ofs * 2, uint16_t(u));
		} break;
		case FORMAT_RGB565: {
			const uint32_t u = (quantize(p_color.r, 31.0) << 11) | (quantize(p_color.g, 63.0) << 5) | quantize(p_color.b, 31.0);
			store<uint16_t>(p_ptr + p_ofs * 2, uint16_t(u));
		} break;
		case FORMAT_RF: {
			store<float>(p_ptr + p_ofs * 4, p_color.r);
		} break;
		case FORMAT_RGF: {
			uint8_t *p = p_ptr + p_ofs * 8;
			store<float>(p, p_color.r);
			store<float>(p + 4, p_color.g);
		} break;
		case FORMAT_RGBF: {
			uint8_t *p = p_ptr + p_ofs * 12;
			store<float>(p, p_color.r);
			store<float>(p + 4, p_color.g);
			store<float>(p + 8, p_color.b);
		} break;
		case FORMAT_RGBAF: {
			uint8_t *p = p_ptr + p_ofs * 16;
			store<float>(p, p_color.r);
			store<float>(p + 4, p_color.g);
			store<float>(p + 8, p_color.b);
			store<float>(p + 12, p_color.a);
		} break;
		case FORMAT_RH: {
			store_half(p_ptr + p_ofs * 2, p_color.r);
		} break;
		case FORMAT_RGH: {
			uint8_t *p = p_ptr + p_ofs * 4;
			store_half(p, p_color.r);
			store_half(p + 2, p_color.g);
		} break;
		case FORMAT_RGBH: {
			uint8_t *p = p_ptr + p_ofs * 6;
			store_half(p, p_color.r);
			store_half(p + 2, p_color.g);
			store_half(p + 4, p_color.b);
		} break;
		case FORMAT_RGBAH: {
			uint8_t *p = p_ptr + p_ofs * 8;
			store_half(p, p_color.r);
			store_half(p + 2, p_color.g);
			store_half(p + 4, p_color.b);
			store_half(p + 6, p_color.a);
		} break;
		case FORMAT_RGBE9995: {
			store<uint32_t>(p_ptr + p_ofs * 4, image_internal::encode_rgbe9995(p_color.r, p_color.g, p_color.b));
		} break;
		case FORMAT_R16: {
			store<uint16_t>(p_ptr + p_ofs * 2, q65535(p_color.r));
		} break;
		case FORMAT_RG16: {
			uint8_t *p = p_ptr + p_ofs * 4;
			store<uint16_t>(p, q65535(p_color.r));
			store<uint16_t>(p + 2, q65535(p_color.g));
		} break;
		case FORMAT_RGB16: {
			uint8_t *p = p_ptr + p_ofs * 6;
			store<uint16_t>(p, q65535(p_color.r));
			store<uint16_t>(p + 2, q65535(p_color.g));
			store<uint16_t>(p + 4, q65535(p_color.b));
		} break;
		case FORMAT_RGBA16: {
			uint8_t *p = p_ptr + p_ofs * 8;
			store<uint16_t>(p, q65535(p_color.r));
			store<uint16_t>(p + 2, q65535(p_color.g));
			store<uint16_t>(p + 4, q65535(p_color.b));
			store<uint16_t>(p + 6, q65535(p_color.a));
		} break;
		case FORMAT_R16I: {
			store<uint16_t>(p_ptr + p_ofs * 2, i16(p_color.r));
		} break;
		case FORMAT_RG16I: {
			uint8_t *p = p_ptr + p_ofs * 4;
			store<uint16_t>(p, i16(p_color.r));
			store<uint16_t>(p + 2, i16(p_color.g));
		} break;
		case FORMAT_RGB16I: {
			uint8_t *p = p_ptr + p_ofs * 6;
			store<uint16_t>(p, i16(p_color.r));
			store<uint16_t>(p + 2, i16(p_color.g));
			store<uint16_t>(p + 4, i16(p_color.b));
		} break;
		case FORMAT_RGBA16I: {
			uint8_t *p = p_ptr + p_ofs * 8;
			store<uint16_t>(p, i16(p_color.r));
			store<uint16_t>(p + 2, i16(p_color.g));
			store<uint16_t>(p + 4, i16(p_color.b));
			store<uint16_t>(p + 6, i16(p_color.a));
		} break;
		default: {
			ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
		}
	}
}

Color Image::get_pixel(int p_x, int p_y) const {
	if (is_compressed()) {
		ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
	}
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	return _get_color_at_ofs(data.ptr(), int64_t(p_y) * width + p_x);
}

Color Image::get_pixelv(const Vector2i &p_point) const {
	return get_pixel(p_point.x, p_point.y);
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	if (is_compressed()) {
		ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	_set_color_at_ofs(data.ptrw(), int64_t(p_y) * width + p_x, p_color);
}

void Image::set_pixelv(const Vector2i &p_point, const Color &p_color) {
	set_pixel(p_point.x, p_point.y, p_color);
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");

	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);
	const int64_t pixel_count = data.size() / pixel_size;
	_set_color_at_ofs(dst, 0, p_color);
	image_pixels_local::spread_by_doubling(dst, pixel_size, pixel_count);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

	const Rect2i r = Rect2i(0, 0, width, height).intersection(p_rect.abs());
	if (!r.has_area()) {
		return;
	}

	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);
	const int64_t row_bytes = int64_t(width) * pixel_size;
	uint8_t *corner = dst + int64_t(r.position.y) * row_bytes + int64_t(r.position.x) * pixel_size;
	_set_color_at_ofs(corner, 0, p_color);

	if (r.size.x == width) {
		// Whole rows: one contiguous run.
		image_pixels_local::spread_by_doubling(corner, pixel_size, int64_t(r.size.x) * r.size.y);
	} else {
		image_pixels_local::spread_by_doubling(corner, pixel_size, r.size.x);
		const int64_t rect_row_bytes = int64_t(r.size.x) * pixel_size;
		for (int y = 1; y < r.size.y; y++) {
			memcpy(corner + y * row_bytes, corner, size_t(rect_row_bytes));
		}
	}
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty()) {
		return Rect2i();
	}

	const uint8_t *src = data.ptr();
	int minx = 0xffffff, miny = 0xffffff;
	int maxx = -1, maxy = -1;
	for (int j = 0; j < height; j++) {
		for (int i = 0; i < width; i++) {
			if (!(_get_color_at_ofs(src, int64_t(j) * width + i).a > 0)) {
				continue;
			}
			minx = std::min(i, minx);
			maxx = std::max(i, maxx);
			miny = std::min(j, miny);
			maxy = std::max(j, maxy);
		}
	}
	if (maxx == -1) {
		return Rect2i();
	}
	return Rect2i(minx, miny, maxx - minx + 1, maxy - miny + 1);
}

bool Image::is_invisible() const {
	const int64_t len = get_image_data_size(width, height, format, false);
	if (len == 0 || data.size() < len) {
		return true;
	}
	const uint8_t *src = data.ptr();
	const int64_t pixels = int64_t(width) * height;
	using image_internal::load;

	switch (format) {
		case FORMAT_LA8: {
			for (int64_t i = 0; i < pixels; i++) {
				if (src[i * 2 + 1] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA8: {
			for (int64_t i = 0; i < pixels; i++) {
				if (src[i * 4 + 3] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA4444: {
			for (int64_t i = 0; i < pixels; i++) {
				if ((load<uint16_t>(src + i * 2) & 0x0f) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAF: {
			for (int64_t i = 0; i < pixels; i++) {
				if (load<float>(src + i * 16 + 12) != 0.0f) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAH: {
			for (int64_t i = 0; i < pixels; i++) {
				// Either signed zero.
				if ((load<uint16_t>(src + i * 8 + 6) & 0x7fff) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I: {
			for (int64_t i = 0; i < pixels; i++) {
				if (load<uint16_t>(src + i * 8 + 6) != 0) {
					return false;
				}
			}
		} break;
		default: {
			return false;
		}
	}
	return true;
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_RGBA8 || format == FORMAT_LA8) {
		const int stride = format == FORMAT_RGBA8 ? 4 : 2;
		const int64_t pixels = int64_t(width) * height;
		const uint8_t *src = data.ptr();
		bool bit = false;
		for (int64_t i = 0; i < pixels; i++) {
			const uint8_t a = src[i * stride + stride - 1];
			if (a < 2) {
				bit = true;
			} else if (a < 254) {
				return ALPHA_BLEND;
			}
		}
		return bit ? ALPHA_BIT : ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	return ALPHA_NONE;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);

	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH || format == FORMAT_R16 || format == FORMAT_R16I) {
		return USED_CHANNELS_R;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}

	const bool four_channels = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;
	bool r = false, g = false, b = false, a = false, c = false;
	const uint8_t *src = data.ptr();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		const Color col = _get_color_at_ofs(src, i);
		if (double(col.r) > 0.001) {
			r = true;
		}
		if (double(col.g) > 0.001) {
			g = true;
		}
		if (double(col.b) > 0.001) {
			b = true;
		}
		if (double(col.a) < 0.999) {
			a = true;
		}
		if (!(col.r == col.b) || !(col.r == col.g)) {
			c = true;
		}
		if (r && g && b && c) {
			if (four_channels) {
				if (a) {
					return USED_CHANNELS_RGBA;
				}
			} else {
				break;
			}
		}
	}

	if (!c) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (a) {
		return USED_CHANNELS_RGBA;
	}
	if (b || p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	if (g) {
		return USED_CHANNELS_RG;
	}
	return USED_CHANNELS_R;
}

bool Image::_compute_image_metrics(const Image *p_compared_image, bool p_luma_metric, Metrics &r_metrics) const {
	const double inf = std::numeric_limits<double>::infinity();
	r_metrics.max = inf;
	r_metrics.mean = inf;
	r_metrics.mean_squared = inf;
	r_metrics.root_mean_squared = inf;
	r_metrics.peak_snr = 0.0;

	Image compared_image;
	compared_image._copy_internals(*this);
	Image source_image;
	source_image._copy_internals(*p_compared_image);

	if (compared_image.is_compressed()) {
		const Error err = compared_image.decompress();
		if (err != OK) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != OK\" is true. Returning: result");
			return true;
		}
	}
	if (source_image.is_compressed()) {
		const Error err = source_image.decompress();
		if (err != OK) {
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != OK\" is true. Returning: result");
			return true;
		}
	}
	if (compared_image.get_format() >= FORMAT_RH && compared_image.get_format() <= FORMAT_RGBE9995) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"(compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result", "Metrics on HDR images are not supported.");
		return true;
	}
	if (source_image.get_format() >= FORMAT_RH && source_image.get_format() <= FORMAT_RGBE9995) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result", "Metrics on HDR images are not supported.");
		return true;
	}

	const int w = std::min(compared_image.width, source_image.width);
	const int h = std::min(compared_image.height, source_image.height);
	const uint8_t *data_a = compared_image.data.ptr();
	const uint8_t *data_b = source_image.data.ptr();

	static const char *const over_a[4] = {
		"Condition \"color_a.r > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_a.g > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_a.b > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_a.a > 1.0f\" is true. Returning: Dictionary()",
	};
	static const char *const over_b[4] = {
		"Condition \"color_b.r > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_b.g > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_b.b > 1.0f\" is true. Returning: Dictionary()",
		"Condition \"color_b.a > 1.0f\" is true. Returning: Dictionary()",
	};

	double histogram[256] = {};
	auto to8 = [](float p_value) -> uint32_t {
		const float v = Math::round(p_value * 255.0f);
		return uint32_t(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
	};

	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color color_a = compared_image._get_color_at_ofs(data_a, int64_t(y) * compared_image.width + x);
			const Color color_b = source_image._get_color_at_ofs(data_b, int64_t(y) * source_image.width + x);
			const int channels = p_luma_metric ? 1 : 4;
			for (int c = 0; c < channels; c++) {
				if (color_a[c] > 1.0f) {
					report_error_msg(FUNCTION_STR, __FILE__, __LINE__, over_a[c], "Can't compare HDR colors.");
					return false;
				}
				if (color_b[c] > 1.0f) {
					report_error_msg(FUNCTION_STR, __FILE__, __LINE__, over_b[c], "Can't compare HDR colors.");
					return false;
				}
				if (!p_luma_metric) {
					const int64_t diff = int64_t(to8(color_a[c])) - int64_t(to8(color_b[c]));
					histogram[diff < 0 ? -diff : diff] += 1;
				}
			}
			if (p_luma_metric) {
				const uint32_t luma_a = (13938u * to8(color_a.r) + 46869u * to8(color_a.g) + 4729u * to8(color_a.b) + 32768u) >> 16;
				const uint32_t luma_b = (13938u * to8(color_b.r) + 46869u * to8(color_b.g) + 4729u * to8(color_b.b) + 32768u) >> 16;
				histogram[luma_a > luma_b ? luma_a - luma_b : luma_b - luma_a] += 1;
			}
		}
	}

	double image_metric_max = 0;
	double image_metric_sum = 0;
	double image_metric_sum2 = 0;
	for (int i = 0; i < 256; i++) {
		if (histogram[i] != 0) {
			image_metric_max = i;
		}
		image_metric_sum += i * histogram[i];
		image_metric_sum2 += double(i) * i * histogram[i];
	}

	const double total = double(w) * h * 4;
	const double mean = total > 0 ? std::clamp(image_metric_sum / total, 0.0, 255.0) : 0.0;
	const double mean_squared = total > 0 ? std::clamp(image_metric_sum2 / total, 0.0, 65025.0) : 0.0;
	const double root_mean_squared = Math::sqrt(mean_squared);
	r_metrics.max = image_metric_max;
	r_metrics.mean = mean;
	r_metrics.mean_squared = mean_squared;
	r_metrics.root_mean_squared = root_mean_squared;
	r_metrics.peak_snr = root_mean_squared == 0 ? 1e10 : std::clamp(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);
	return true;
}
