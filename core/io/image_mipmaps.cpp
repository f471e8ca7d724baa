// Mipmap chains: generation by halving with a box filter per format (with
// optional renormalisation of normal maps), clearing, shrinking, roughness
// from a normal map, and copying one level out.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/color.h"
#include "core/math/half_float.h"
#include "core/math/math_funcs.h"

#include <algorithm>
#include <cmath>

namespace image_mipmaps_local {

using image_internal::load;
using image_internal::store;

// The four source pixels of destination pixel (x, y): A, B on row 2y and C,
// D on row 2y + 1; a source of width or height 1 repeats its only column or
// row. A last odd column or row is not read.
struct Quad {
	int64_t a, b, c, d;
};

QUARN_FORCE_INLINE Quad quad_of(int p_x, int p_y, int p_src_width, int p_src_height) {
	const int64_t x0 = int64_t(p_x) * 2;
	const int64_t x1 = p_src_width == 1 ? x0 : x0 + 1;
	const int64_t y0 = int64_t(p_y) * 2;
	const int64_t y1 = p_src_height == 1 ? y0 : y0 + 1;
	return Quad { y0 * p_src_width + x0, y0 * p_src_width + x1, y1 * p_src_width + x0, y1 * p_src_width + x1 };
}

// Treats the first three channels as a normal stored as 0.5 * (n + 1) and
// stretches it to unit length.
QUARN_FORCE_INLINE void renormalize_vector(float *p_c) {
	float n[3];
	for (int i = 0; i < 3; i++) {
		n[i] = p_c[i] * 2.0f - 1.0f;
	}
	const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
	if (!Math::is_finite(n[0]) || !Math::is_finite(n[1]) || !Math::is_finite(n[2]) || len2 == 0.0f) {
		n[0] = n[1] = n[2] = 0.0f;
	} else {
		const float len = std::sqrt(len2);
		for (int i = 0; i < 3; i++) {
			n[i] /= len;
		}
	}
	for (int i = 0; i < 3; i++) {
		p_c[i] = (n[i] + 1.0f) * 0.5f;
	}
}

// Integers round half away from zero and clamp.
QUARN_FORCE_INLINE uint32_t round_clamp(float p_value, float p_max) {
	const float v = std::round(p_value);
	return uint32_t(v > 0.0f ? (v < p_max ? v : p_max) : 0.0f);
}

void renormalize_bytes(uint8_t *p_pixel) {
	float c[3];
	for (int i = 0; i < 3; i++) {
		c[i] = float(double(p_pixel[i]) / 255.0);
	}
	renormalize_vector(c);
	for (int i = 0; i < 3; i++) {
		p_pixel[i] = uint8_t(round_clamp(c[i] * 255.0f, 255.0f));
	}
}

void renormalize_u16(uint8_t *p_pixel) {
	float c[3];
	for (int i = 0; i < 3; i++) {
		c[i] = float(double(load<uint16_t>(p_pixel + i * 2)) / 65535.0);
	}
	renormalize_vector(c);
	for (int i = 0; i < 3; i++) {
		store<uint16_t>(p_pixel + i * 2, uint16_t(round_clamp(c[i] * 65535.0f, 65535.0f)));
	}
}

void renormalize_half(uint8_t *p_pixel) {
	float c[3];
	for (int i = 0; i < 3; i++) {
		c[i] = half_to_float(load<uint16_t>(p_pixel + i * 2));
	}
	renormalize_vector(c);
	for (int i = 0; i < 3; i++) {
		store<uint16_t>(p_pixel + i * 2, float_to_half(c[i]));
	}
}

void renormalize_float(uint8_t *p_pixel) {
	float c[3];
	for (int i = 0; i < 3; i++) {
		c[i] = load<float>(p_pixel + i * 4);
	}
	renormalize_vector(c);
	for (int i = 0; i < 3; i++) {
		store<float>(p_pixel + i * 4, c[i]);
	}
}

typedef void (*RenormalizeFunc)(uint8_t *);

// Renormalisation exists for the formats with at least three channels of
// bytes, floats, halves or 16-bit values.
RenormalizeFunc renormalizer_for(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8:
			return &renormalize_bytes;
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF:
			return &renormalize_float;
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH:
			return &renormalize_half;
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGB16I:
		case Image::FORMAT_RGBA16I:
			return &renormalize_u16;
		default:
			return nullptr;
	}
}

// Integer channels: (A + B + C + D + 2) >> 2.
template <typename T, int CC>
void halve_integer(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, RenormalizeFunc p_renormalize) {
	const int dst_w = std::max(1, p_width >> 1);
	const int dst_h = std::max(1, p_height >> 1);
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	for (int y = 0; y < dst_h; y++) {
		for (int x = 0; x < dst_w; x++) {
			const Quad q = quad_of(x, y, p_width, p_height);
			T *out = dst + (int64_t(y) * dst_w + x) * CC;
			for (int c = 0; c < CC; c++) {
				const uint32_t sum = uint32_t(src[q.a * CC + c]) + src[q.b * CC + c] + src[q.c * CC + c] + src[q.d * CC + c];
				out[c] = T((sum + 2) >> 2);
			}
			if (p_renormalize) {
				p_renormalize(reinterpret_cast<uint8_t *>(out));
			}
		}
	}
}

// Float channels: (((A + B) + C) + D) * 0.25 in single precision; halves
// through float.
template <bool HALF, int CC>
void halve_float(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, RenormalizeFunc p_renormalize) {
	typedef std::conditional_t<HALF, uint16_t, float> T;
	const int dst_w = std::max(1, p_width >> 1);
	const int dst_h = std::max(1, p_height >> 1);
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	auto value = [](T p_v) -> float {
		if constexpr (HALF) {
			return half_to_float(p_v);
		} else {
			return p_v;
		}
	};
	for (int y = 0; y < dst_h; y++) {
		for (int x = 0; x < dst_w; x++) {
			const Quad q = quad_of(x, y, p_width, p_height);
			T *out = dst + (int64_t(y) * dst_w + x) * CC;
			for (int c = 0; c < CC; c++) {
				const float sum = ((value(src[q.a * CC + c]) + value(src[q.b * CC + c])) + value(src[q.c * CC + c])) + value(src[q.d * CC + c]);
				if constexpr (HALF) {
					out[c] = float_to_half(sum * 0.25f);
				} else {
					out[c] = sum * 0.25f;
				}
			}
			if (p_renormalize) {
				p_renormalize(reinterpret_cast<uint8_t *>(out));
			}
		}
	}
}

// The packed 16-bit formats: each field decoded to a fraction, the four
// summed, averaged and scaled back, clamped and truncated.
template <bool RGB565>
void halve_packed(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dst_w = std::max(1, p_width >> 1);
	const int dst_h = std::max(1, p_height >> 1);
	constexpr int channels = RGB565 ? 3 : 4;
	constexpr int shifts[4] = { RGB565 ? 11 : 12, RGB565 ? 5 : 8, RGB565 ? 0 : 4, 0 };
	constexpr uint32_t masks[4] = { RGB565 ? 0x1fu : 0xfu, RGB565 ? 0x3fu : 0xfu, RGB565 ? 0x1fu : 0xfu, 0xfu };
	for (int y = 0; y < dst_h; y++) {
		for (int x = 0; x < dst_w; x++) {
			const Quad q = quad_of(x, y, p_width, p_height);
			const uint16_t px[4] = { load<uint16_t>(p_src + q.a * 2), load<uint16_t>(p_src + q.b * 2), load<uint16_t>(p_src + q.c * 2), load<uint16_t>(p_src + q.d * 2) };
			uint32_t packed = 0;
			for (int c = 0; c < channels; c++) {
				const double scale = double(masks[c]);
				float v[4];
				for (int k = 0; k < 4; k++) {
					v[k] = float(double((px[k] >> shifts[c]) & masks[c]) / scale);
				}
				const float sum = ((v[0] + v[1]) + v[2]) + v[3];
				double out = double(0.25f * sum) * scale;
				out = out > 0.0 ? (out < scale ? out : scale) : 0.0;
				packed |= uint32_t(out) << shifts[c];
			}
			store<uint16_t>(p_dst + (int64_t(y) * dst_w + x) * 2, uint16_t(packed));
		}
	}
}

void halve_rgbe9995(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dst_w = std::max(1, p_width >> 1);
	const int dst_h = std::max(1, p_height >> 1);
	for (int y = 0; y < dst_h; y++) {
		for (int x = 0; x < dst_w; x++) {
			const Quad q = quad_of(x, y, p_width, p_height);
			const Color a = Color::from_rgbe9995(load<uint32_t>(p_src + q.a * 4));
			const Color b = Color::from_rgbe9995(load<uint32_t>(p_src + q.b * 4));
			const Color c = Color::from_rgbe9995(load<uint32_t>(p_src + q.c * 4));
			const Color d = Color::from_rgbe9995(load<uint32_t>(p_src + q.d * 4));
			const float r = (((a.r + b.r) + c.r) + d.r) * 0.25f;
			const float g = (((a.g + b.g) + c.g) + d.g) * 0.25f;
			const float bl = (((a.b + b.b) + c.b) + d.b) * 0.25f;
			store<uint32_t>(p_dst + (int64_t(y) * dst_w + x) * 4, image_internal::encode_rgbe9995(r, g, bl));
		}
	}
}

// Halves one level of an uncompressed format into the next.
void halve_level(Image::Format p_format, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, bool p_renormalize) {
	const RenormalizeFunc renormalize = p_renormalize ? renormalizer_for(p_format) : nullptr;
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			halve_integer<uint8_t, 1>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			halve_integer<uint8_t, 2>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGB8:
			halve_integer<uint8_t, 3>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBA8:
			halve_integer<uint8_t, 4>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBA4444:
			halve_packed<false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGB565:
			halve_packed<true>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RF:
			halve_float<false, 1>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGF:
			halve_float<false, 2>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGBF:
			halve_float<false, 3>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBAF:
			halve_float<false, 4>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RH:
			halve_float<true, 1>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGH:
			halve_float<true, 2>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGBH:
			halve_float<true, 3>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBAH:
			halve_float<true, 4>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBE9995:
			halve_rgbe9995(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_R16:
		case Image::FORMAT_R16I:
			halve_integer<uint16_t, 1>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RG16:
		case Image::FORMAT_RG16I:
			halve_integer<uint16_t, 2>(p_src, p_dst, p_width, p_height, nullptr);
			break;
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGB16I:
			halve_integer<uint16_t, 3>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_RGBA16I:
			halve_integer<uint16_t, 4>(p_src, p_dst, p_width, p_height, renormalize);
			break;
		default:
			break;
	}
}

} // namespace image_mipmaps_local

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	int mmcount;
	const int64_t size = _get_dst_image_size(width, height, format, mmcount);
	const Error err = data.resize(size);
	ERR_FAIL_COND_V(err != OK, err);

	uint8_t *wp = data.ptrw();
	int64_t prev_ofs = 0;
	int prev_w = width;
	int prev_h = height;
	for (int i = 1; i <= mmcount; i++) {
		int64_t ofs;
		int w, h;
		_get_mipmap_offset_and_size(i, ofs, w, h);
		image_mipmaps_local::halve_level(format, wp + prev_ofs, wp + ofs, prev_w, prev_h, p_renormalize);
		prev_ofs = ofs;
		prev_w = w;
		prev_h = h;
	}

	mipmaps = true;
	return OK;
}

void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	data.resize(get_image_data_size(width, height, format, false));
	mipmaps = false;
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());

	Vector<uint8_t> new_data;
	if (mipmaps) {
		// A 1 x 1 image has no level 1: the offset query reports it.
		const int64_t ofs = get_mipmap_offset(1);
		if (ofs < 0) {
			return;
		}
		new_data = data.slice(ofs, data.size());
		ERR_FAIL_COND(new_data.is_empty());
	} else {
		ERR_FAIL_COND(is_compressed());
		new_data.resize(int64_t(width / 2) * (height / 2) * get_format_pixel_bytes(format));
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		image_mipmaps_local::halve_level(format, data.ptr(), new_data.ptrw(), width, height, false);
	}

	width = std::max(width / 2, 1);
	height = std::max(height / 2, 1);
	data = new_data;
}

Error Image::_generate_mipmap_roughness(int p_channel, const Image *p_normal_map) {
	IMAGE_FAIL_COND_TEXT_V_MSG(p_normal_map->is_empty(), "p_normal_map.is_null() || p_normal_map->is_empty()", ERR_INVALID_PARAMETER, "Must provide a valid normal map for roughness mipmaps");
	// Every level is read and written pixel by pixel: the image must be
	// uncompressed and hold its whole chain.
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_INVALID_PARAMETER, "Cannot generate roughness mipmaps on compressed image formats.");
	ERR_FAIL_COND_V_MSG(data.size() < get_image_data_size(width, height, format, true), ERR_INVALID_PARAMETER, "The image must hold its mipmaps to generate roughness mipmaps.");

	Image nm;
	nm._copy_internals(*p_normal_map);
	if (nm.is_compressed()) {
		nm.decompress();
		ERR_FAIL_COND_V_MSG(nm.is_compressed(), ERR_INVALID_PARAMETER, "Cannot decompress the normal map for roughness mipmaps.");
	}

	const int nw = nm.width;
	const int nh = nm.height;
	const int64_t table_size = int64_t(nw) * nh;
	double *sat = static_cast<double *>(memalloc(size_t(table_size) * 3 * sizeof(double)));
	ERR_FAIL_NULL_V(sat, ERR_OUT_OF_MEMORY);

	const uint8_t *nm_ptr = nm.data.ptr();
	for (int y = 0; y < nh; y++) {
		double row[3] = { 0, 0, 0 };
		for (int x = 0; x < nw; x++) {
			const Color c = nm._get_color_at_ofs(nm_ptr, int64_t(y) * nw + x);
			const double nx = double(c.r) * 2.0 - 1.0;
			const double ny = double(c.g) * 2.0 - 1.0;
			const double nz = std::sqrt(std::max(0.0, 1.0 - (nx * nx + ny * ny)));
			row[0] += nx;
			row[1] += ny;
			row[2] += nz;
			double *entry = sat + (int64_t(y) * nw + x) * 3;
			for (int k = 0; k < 3; k++) {
				entry[k] = row[k] + (y > 0 ? entry[k - int64_t(nw) * 3] : 0.0);
			}
		}
	}

	auto at = [&](int64_t p_x, int64_t p_y, int p_k) -> double {
		return sat[(p_y * nw + p_x) * 3 + p_k];
	};

	const int mmcount = get_image_required_mipmaps(width, height, format);
	uint8_t *wp = data.ptrw();
	for (int i = 1; i <= mmcount; i++) {
		int64_t ofs;
		int w, h;
		_get_mipmap_offset_and_size(i, ofs, w, h);
		uint8_t *level = wp + ofs;
		for (int y = 0; y < h; y++) {
			const int64_t from_y = int64_t(y) * nh / h;
			// A normal map smaller than the level leaves boxes of one texel.
			const int64_t to_y = std::max(from_y, std::min((int64_t(y) + 1) * nh / h - 1, int64_t(nh) - 1));
			for (int x = 0; x < w; x++) {
				const int64_t from_x = int64_t(x) * nw / w;
				const int64_t to_x = std::max(from_x, std::min((int64_t(x) + 1) * nw / w - 1, int64_t(nw) - 1));
				const double size = double(to_x - from_x + 1) * double(to_y - from_y + 1);

				float avg[3];
				for (int k = 0; k < 3; k++) {
					double sum = at(to_x, to_y, k);
					if (from_x > 0) {
						sum -= at(from_x - 1, to_y, k);
					}
					if (from_y > 0) {
						sum -= at(to_x, from_y - 1, k);
					}
					if (from_x > 0 && from_y > 0) {
						sum += at(from_x - 1, from_y - 1, k);
					}
					avg[k] = float(sum / size);
				}
				const float r = std::sqrt(avg[0] * avg[0] + avg[1] * avg[1] + avg[2] * avg[2]);

				const int64_t pixel = int64_t(y) * w + x;
				Color c = _get_color_at_ofs(level, pixel);
				float roughness = 0;
				switch (p_channel) {
					case 0:
						roughness = c.r;
						break;
					case 1:
						roughness = c.g;
						break;
					case 2:
						roughness = c.b;
						break;
					case 3:
						roughness = c.a;
						break;
					case 4:
						roughness = std::max(std::max(c.r, c.g), c.b);
						break;
				}

				float variance = 0;
				if (r < 1.0f) {
					const float r2 = r * r;
					const float kappa = (3.0f * r - r * r2) / (1.0f - r2);
					variance = 0.25f / kappa;
				}
				const float threshold = 0.4f;
				roughness = std::sqrt(roughness * roughness + std::min(3.0f * variance, threshold * threshold));

				switch (p_channel) {
					case 0:
						c.r = roughness;
						break;
					case 1:
						c.g = roughness;
						break;
					case 2:
						c.b = roughness;
						break;
					case 3:
						c.a = roughness;
						break;
					case 4:
						c.r = c.g = c.b = roughness;
						break;
					default:
						continue;
				}
				_set_color_at_ofs(level, pixel, c);
			}
		}
	}
	memfree(sat);
	return OK;
}

void Image::_get_mipmap_image(int p_mipmap, Image &r_image) const {
	int64_t ofs, len;
	int w, h;
	get_mipmap_offset_length_and_size(p_mipmap, ofs, len, w, h);
	ERR_FAIL_COND(ofs < 0 || ofs + len > data.size());
	r_image.initialize_data(w, h, false, format, data.slice(ofs, ofs + len));
}
