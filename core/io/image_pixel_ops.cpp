// Operations on pixel values that keep the geometry: brightness, contrast and
// saturation, the sRGB curve, alpha fix-ups, channel rearrangements and
// normal-map tools.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/color.h"
#include "core/math/math_funcs.h"

#include <algorithm>
#include <cmath>

namespace image_pixel_ops_local {

// Stretches a vector to unit length; a non-finite or zero vector becomes 0.
QUARN_FORCE_INLINE void normalize(float &r_x, float &r_y, float &r_z) {
	const float len2 = r_x * r_x + r_y * r_y + r_z * r_z;
	if (!Math::is_finite(r_x) || !Math::is_finite(r_y) || !Math::is_finite(r_z) || len2 == 0.0f) {
		r_x = r_y = r_z = 0.0f;
		return;
	}
	const float len = std::sqrt(len2);
	r_x /= len;
	r_y /= len;
	r_z /= len;
}

void apply_table(uint8_t *p_data, int64_t p_size, int p_pixel_size, const uint8_t *p_table) {
	for (int64_t i = 0; i < p_size; i += p_pixel_size) {
		p_data[i + 0] = p_table[p_data[i + 0]];
		p_data[i + 1] = p_table[p_data[i + 1]];
		p_data[i + 2] = p_table[p_data[i + 2]];
	}
}

} // namespace image_pixel_ops_local

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}

	uint8_t *w = data.ptrw();
	const int64_t count = data.size() / get_format_pixel_bytes(format);
	for (int64_t i = 0; i < count; i++) {
		Color c = _get_color_at_ofs(w, i);
		for (int k = 0; k < 3; k++) {
			float x = c[k] * p_brightness;
			c[k] = (x - 0.5f) * p_contrast + 0.5f;
		}
		const float center = (c.r + c.g + c.b) / 3.0f;
		for (int k = 0; k < 3; k++) {
			c[k] = (c[k] - center) * p_saturation + center;
		}
		_set_color_at_ofs(w, i, c);
	}
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_pixel_ops_local::apply_table(data.ptrw(), data.size(), get_format_pixel_bytes(format), image_internal::srgb_to_linear_table);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	image_pixel_ops_local::apply_table(data.ptrw(), data.size(), get_format_pixel_bytes(format), image_internal::linear_to_srgb_table);
}

bool Image::_rgbe_to_srgb(Image &r_image) const {
	if (data.is_empty()) {
		return false;
	}
	if (QUARN_UNLIKELY(format != FORMAT_RGBE9995)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
		return false;
	}

	Image new_image(width, height, false, FORMAT_RGB8);
	ERR_FAIL_COND_V(new_image.is_empty(), false);
	const uint8_t *src = data.ptr();
	uint8_t *dst = new_image.data.ptrw();
	const int64_t count = int64_t(width) * height;
	for (int64_t i = 0; i < count; i++) {
		Color c = _get_color_at_ofs(src, i);
		for (int k = 0; k < 3; k++) {
			const float v = c[k];
			c[k] = v < 0.0031308f ? float(12.92 * v) : float(1.055 * std::pow(v, 0.41666666f) - 0.055);
		}
		new_image._set_color_at_ofs(dst, i, c);
	}
	if (mipmaps && new_image.generate_mipmaps() != OK) {
		return false; // Out of memory, reported.
	}
	r_image._copy_internals(new_image);
	return true;
}

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *w = data.ptrw();
	const int64_t count = int64_t(width) * height;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *p = w + i * 4;
		const uint32_t a = p[3];
		p[0] = uint8_t((p[0] * a + 255) >> 8);
		p[1] = uint8_t((p[1] * a + 255) >> 8);
		p[2] = uint8_t((p[2] * a + 255) >> 8);
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}

	// All reads come from the pixels as they were.
	const Vector<uint8_t> dcopy = data;
	const uint8_t *src = dcopy.ptr();
	uint8_t *dst = data.ptrw();

	const uint32_t alpha_threshold = 20;
	const int max_radius = 4;
	for (int i = 0; i < height; i++) {
		for (int j = 0; j < width; j++) {
			const int64_t ofs = (int64_t(i) * width + j) * 4;
			if (src[ofs + 3] >= alpha_threshold) {
				continue;
			}
			int closest_dist = max_radius * max_radius * 2 + 1;
			int64_t closest = -1;
			const int from_y = std::max(0, i - max_radius);
			const int to_y = std::min(height - 1, i + max_radius);
			const int from_x = std::max(0, j - max_radius);
			const int to_x = std::min(width - 1, j + max_radius);
			for (int k = from_y; k <= to_y; k++) {
				for (int l = from_x; l <= to_x; l++) {
					const int dy = i - k;
					const int dx = j - l;
					const int dist = dy * dy + dx * dx;
					if (dist >= closest_dist) {
						continue;
					}
					const int64_t candidate = (int64_t(k) * width + l) * 4;
					if (src[candidate + 3] < alpha_threshold) {
						continue;
					}
					closest_dist = dist;
					closest = candidate;
				}
			}
			if (closest >= 0) {
				dst[ofs + 0] = src[closest + 0];
				dst[ofs + 1] = src[closest + 1];
				dst[ofs + 2] = src[closest + 2];
			}
		}
	}
}

void Image::convert_rg_to_ra_rgba8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t size = data.size();
	for (int64_t i = 0; i < size; i += 4) {
		w[i + 3] = w[i + 1];
		w[i + 1] = 0;
		w[i + 2] = 0;
	}
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t size = data.size();
	for (int64_t i = 0; i < size; i += 4) {
		w[i + 1] = w[i + 3];
		w[i + 2] = 0;
		w[i + 3] = 255;
	}
}

void Image::convert_rgba8_to_bgra8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t size = data.size();
	for (int64_t i = 0; i < size; i += 4) {
		const uint8_t r = w[i + 0];
		w[i + 0] = w[i + 2];
		w[i + 2] = r;
	}
}

void Image::bump_map_to_normal_map(float p_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);

	const uint8_t *rp = data.ptr();
	ERR_FAIL_NULL(rp);

	Image result(width, height, false, FORMAT_RGBA8);
	ERR_FAIL_COND(result.is_empty());
	uint8_t *write_ptr = result.data.ptrw();
	const float *read_ptr = reinterpret_cast<const float *>(rp);

	for (int ty = 0; ty < height; ty++) {
		const int py = ty + 1 < height ? ty + 1 : 0;
		for (int tx = 0; tx < width; tx++) {
			const int px = tx + 1 < width ? tx + 1 : 0;
			const float here = read_ptr[int64_t(ty) * width + tx];
			const float to_right = read_ptr[int64_t(ty) * width + px];
			const float to_below = read_ptr[int64_t(py) * width + tx];
			// The cross product of (1, 0, d) with (0, 1, e), products by zero
			// kept so that a non-finite slope gives a non-finite normal.
			const float d = (to_right - here) * p_scale;
			const float e = (here - to_below) * p_scale;
			float nx = 0.0f * e - d * 1.0f;
			float ny = d * 0.0f - 1.0f * e;
			float nz = 1.0f * 1.0f - 0.0f * 0.0f;
			image_pixel_ops_local::normalize(nx, ny, nz);
			uint8_t *out = write_ptr + (int64_t(ty) * width + tx) * 4;
			out[0] = uint8_t(nx * 127.5 + 127.5);
			out[1] = uint8_t(ny * 127.5 + 127.5);
			out[2] = uint8_t(nz * 127.5 + 127.5);
			out[3] = 255;
		}
	}

	_copy_internals(result);
}

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	// A compressed image was refused by the conversion.
	if (format != FORMAT_RGBA8) {
		return;
	}
	if (!data.is_empty()) {
		uint8_t *w = data.ptrw();
		const int64_t size = data.size();
		for (int64_t i = 0; i < size; i += 4) {
			w[i + 3] = w[i + 0];
			w[i + 0] = w[i + 1];
			w[i + 2] = w[i + 1];
		}
	}
	convert(FORMAT_LA8);
}

void Image::normalize_normal_map() {
	// Dropping the chain of an image whose pixels cannot be rewritten would
	// lose it.
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot normalize normal maps in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	const bool used_mipmaps = mipmaps;
	if (used_mipmaps) {
		clear_mipmaps();
	}

	uint8_t *w = data.ptrw();
	const int64_t count = int64_t(width) * height;
	for (int64_t i = 0; i < count; i++) {
		Color c = _get_color_at_ofs(w, i);
		float nx = float(c.r * 2.0 - 1.0);
		float ny = float(c.g * 2.0 - 1.0);
		float nz = float(c.b * 2.0 - 1.0);
		image_pixel_ops_local::normalize(nx, ny, nz);
		c.r = nx * 0.5f + 0.5f;
		c.g = ny * 0.5f + 0.5f;
		c.b = nz * 0.5f + 0.5f;
		_set_color_at_ofs(w, i, c);
	}

	if (used_mipmaps) {
		generate_mipmaps(true);
	}
}

void Image::clear_data() {
	if (data.is_empty()) {
		return;
	}
	memset(data.ptrw(), 0, size_t(data.size()));
}
