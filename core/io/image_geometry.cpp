// Copying and compositing rectangles between images, regions, crops,
// rotations and flips of the base level.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/variant/vformat.h"

#include <algorithm>

namespace image_geometry_local {

// A source rectangle and destination point clipped to both images, in 64
// bits so that no extreme rectangle can wrap.
struct Clip {
	int64_t src_x = 0;
	int64_t src_y = 0;
	int64_t dst_x = 0;
	int64_t dst_y = 0;
	int64_t width = 0;
	int64_t height = 0;
};

// False when nothing is left to copy.
bool clip_rect_to_images(const Rect2i &p_src_rect, const Vector2i &p_dest, int p_src_width, int p_src_height, int p_dst_width, int p_dst_height, Clip &r_clip) {
	int64_t x = p_src_rect.position.x;
	int64_t y = p_src_rect.position.y;
	int64_t w = p_src_rect.size.x;
	int64_t h = p_src_rect.size.y;
	int64_t dx = p_dest.x;
	int64_t dy = p_dest.y;
	if (x < 0) {
		dx -= x;
		w += x;
		x = 0;
	}
	if (y < 0) {
		dy -= y;
		h += y;
		y = 0;
	}
	if (dx < 0) {
		x -= dx;
		w += dx;
		dx = 0;
	}
	if (dy < 0) {
		y -= dy;
		h += dy;
		dy = 0;
	}
	r_clip.width = std::min(std::min(int64_t(p_src_width) - x, int64_t(p_dst_width) - dx), w);
	if (r_clip.width <= 0) {
		return false;
	}
	r_clip.height = std::min(std::min(int64_t(p_src_height) - y, int64_t(p_dst_height) - dy), h);
	if (r_clip.height <= 0) {
		return false;
	}
	r_clip.src_x = x;
	r_clip.src_y = y;
	r_clip.dst_x = dx;
	r_clip.dst_y = dy;
	return true;
}

// Swaps two whole pixels of p_size bytes.
QUARN_FORCE_INLINE void swap_pixel(uint8_t *p_a, uint8_t *p_b, int p_size) {
	uint8_t tmp[16];
	memcpy(tmp, p_a, p_size);
	memcpy(p_a, p_b, p_size);
	memcpy(p_b, tmp, p_size);
}

// Drops the chain, lets p_edit change the base level in place (given its
// pixels and the bytes per pixel), and rebuilds the chain when there was one.
template <typename F>
void edit_base_level(Image &r_image, F p_edit) {
	const bool used_mipmaps = r_image.has_mipmaps();
	if (used_mipmaps) {
		r_image.clear_mipmaps();
	}
	p_edit(r_image.ptrw(), Image::get_format_pixel_bytes(r_image.get_format()));
	if (used_mipmaps) {
		r_image.generate_mipmaps();
	}
}

} // namespace image_geometry_local

void Image::_blit_rect(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	image_geometry_local::Clip clip;
	if (!image_geometry_local::clip_rect_to_images(p_src_rect, p_dest, p_src->width, p_src->height, width, height, clip)) {
		return;
	}

	// Holding the source's array makes the write below copy ours first when
	// the two are shared (the source may be this very image), so overlapping
	// rectangles read the pixels as they were.
	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);
	const int64_t src_row = int64_t(p_src->width) * pixel_size;
	const int64_t dst_row = int64_t(width) * pixel_size;

	if (clip.width == p_src->width && clip.src_x == 0 && clip.dst_x == 0 && p_src->width == width) {
		memcpy(dst + clip.dst_y * dst_row, src + clip.src_y * src_row, size_t(clip.height * dst_row));
		return;
	}
	for (int64_t i = 0; i < clip.height; i++) {
		memcpy(dst + (clip.dst_y + i) * dst_row + clip.dst_x * pixel_size, src + (clip.src_y + i) * src_row + clip.src_x * pixel_size, size_t(clip.width * pixel_size));
	}
}

void Image::_blit_rect_mask(const Image *p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	// Pixels are addressed one by one: block-compressed data cannot be.
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect_mask in compressed image formats.");
	ERR_FAIL_COND_MSG(p_mask->is_compressed(), "Cannot blit_rect_mask with a compressed mask image.");

	image_geometry_local::Clip clip;
	if (!image_geometry_local::clip_rect_to_images(p_src_rect, p_dest, p_src->width, p_src->height, width, height, clip)) {
		return;
	}

	const Vector<uint8_t> src_data = p_src->data;
	const Vector<uint8_t> mask_data = p_mask->data;
	const uint8_t *src = src_data.ptr();
	const uint8_t *mask = mask_data.ptr();
	uint8_t *dst = data.ptrw();
	const int64_t pixel_size = get_format_pixel_bytes(format);

	for (int64_t i = 0; i < clip.height; i++) {
		for (int64_t j = 0; j < clip.width; j++) {
			const int64_t src_x = clip.src_x + j;
			const int64_t src_y = clip.src_y + i;
			const float mask_alpha = p_mask->_get_color_at_ofs(mask, src_y * p_mask->width + src_x).a;
			if (mask_alpha == 0.0f) {
				continue;
			}
			const int64_t dst_x = clip.dst_x + j;
			const int64_t dst_y = clip.dst_y + i;
			memcpy(dst + (dst_y * width + dst_x) * pixel_size, src + (src_y * p_src->width + src_x) * pixel_size, size_t(pixel_size));
		}
	}
}

void Image::_blend_rect(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);

	image_geometry_local::Clip clip;
	if (!image_geometry_local::clip_rect_to_images(p_src_rect, p_dest, p_src->width, p_src->height, width, height, clip)) {
		return;
	}

	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *src = src_data.ptr();
	uint8_t *dst = data.ptrw();

	for (int64_t i = 0; i < clip.height; i++) {
		for (int64_t j = 0; j < clip.width; j++) {
			const Color sc = p_src->_get_color_at_ofs(src, (clip.src_y + i) * p_src->width + clip.src_x + j);
			if (sc.a == 0.0f) {
				continue;
			}
			const int64_t dst_ofs = (clip.dst_y + i) * width + clip.dst_x + j;
			const Color dc = _get_color_at_ofs(dst, dst_ofs);
			_set_color_at_ofs(dst, dst_ofs, dc.blend(sc));
		}
	}
}

void Image::_blend_rect_mask(const Image *p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);

	image_geometry_local::Clip clip;
	if (!image_geometry_local::clip_rect_to_images(p_src_rect, p_dest, p_src->width, p_src->height, width, height, clip)) {
		return;
	}

	const Vector<uint8_t> src_data = p_src->data;
	const Vector<uint8_t> mask_data = p_mask->data;
	const uint8_t *src = src_data.ptr();
	const uint8_t *mask = mask_data.ptr();
	uint8_t *dst = data.ptrw();

	for (int64_t i = 0; i < clip.height; i++) {
		for (int64_t j = 0; j < clip.width; j++) {
			const int64_t src_ofs = (clip.src_y + i) * p_src->width + clip.src_x + j;
			if (p_mask->_get_color_at_ofs(mask, src_ofs).a == 0.0f) {
				continue;
			}
			const Color sc = p_src->_get_color_at_ofs(src, src_ofs);
			if (sc.a == 0.0f) {
				continue;
			}
			const int64_t dst_ofs = (clip.dst_y + i) * width + clip.dst_x + j;
			const Color dc = _get_color_at_ofs(dst, dst_ofs);
			_set_color_at_ofs(dst, dst_ofs, dc.blend(sc));
		}
	}
}

void Image::_get_region(const Rect2i &p_region, Image &r_image) const {
	r_image.initialize_data(p_region.size.x, p_region.size.y, mipmaps, format);
	r_image._blit_rect(this, p_region, Vector2i(0, 0));
}

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	IMAGE_FAIL_COND_TEXT_MSG(int64_t(p_x) + p_width > MAX_WIDTH, "p_x + p_width > MAX_WIDTH", vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	IMAGE_FAIL_COND_TEXT_MSG(int64_t(p_y) + p_height > MAX_HEIGHT, "p_y + p_height > MAX_HEIGHT", vformat("End y position cannot be greater than %d.", MAX_HEIGHT));

	if (p_width == width && p_height == height && p_x == 0 && p_y == 0) {
		return;
	}

	Image dst(p_width, p_height, false, format);
	ERR_FAIL_COND(dst.is_empty());
	const int64_t pixel_size = get_format_pixel_bytes(format);
	const uint8_t *r = data.ptr();
	uint8_t *w = dst.data.ptrw();
	// Pixels outside this image stay zero, so a crop can also pad.
	if (!data.is_empty() && p_x < width) {
		const int64_t copy_width = std::min(int64_t(width) - p_x, int64_t(p_width));
		for (int64_t y = 0; y < p_height && p_y + y < height; y++) {
			memcpy(w + y * p_width * pixel_size, r + ((p_y + y) * width + p_x) * pixel_size, size_t(copy_width * pixel_size));
		}
	}

	if (mipmaps && dst.generate_mipmaps() != OK) {
		return; // Out of memory, reported.
	}
	_copy_internals(dst);
}

void Image::crop(int p_width, int p_height) {
	crop_from_point(0, 0, p_width, p_height);
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const int64_t w = width;
	const int64_t h = height;
	const bool clockwise = p_direction == CLOCKWISE;
	// A bit per position, for the cycles of an oblong rotation; taken before
	// anything changes.
	uint64_t *bits = nullptr;
	if (w != h) {
		bits = static_cast<uint64_t *>(memalloc_zeroed(size_t((w * h + 63) / 64) * sizeof(uint64_t)));
		ERR_FAIL_NULL(bits);
	}

	image_geometry_local::edit_base_level(*this, [&](uint8_t *px, int ps) {
		if (w == h) {
			// Four positions at a time, through one temporary pixel.
			uint8_t tmp[16];
			auto at = [&](int64_t p_x, int64_t p_y) { return px + (p_y * w + p_x) * ps; };
			for (int64_t i = 0; i < w / 2; i++) {
				for (int64_t j = 0; j < (w + 1) / 2; j++) {
					// The ring (j, i) -> (w-1-i, j) -> (w-1-j, w-1-i) -> (i, w-1-j).
					uint8_t *p0 = at(j, i);
					uint8_t *p1 = at(w - 1 - i, j);
					uint8_t *p2 = at(w - 1 - j, w - 1 - i);
					uint8_t *p3 = at(i, w - 1 - j);
					memcpy(tmp, p0, ps);
					if (clockwise) {
						// The new pixel at p0 is the old one at p3.
						memcpy(p0, p3, ps);
						memcpy(p3, p2, ps);
						memcpy(p2, p1, ps);
						memcpy(p1, tmp, ps);
					} else {
						memcpy(p0, p1, ps);
						memcpy(p1, p2, ps);
						memcpy(p2, p3, ps);
						memcpy(p3, tmp, ps);
					}
				}
			}
		} else {
			// The new image is h wide and w high. Destination index d takes the
			// old pixel at source(d); the permutation is applied by following its
			// cycles through one temporary pixel, with a bit per position to
			// know which have been placed.
			const int64_t count = w * h;
			auto source_of = [&](int64_t p_dst) -> int64_t {
				const int64_t r = p_dst / h; // new row
				const int64_t c = p_dst % h; // new column
				return clockwise ? (h - 1 - c) * w + r : c * w + (w - 1 - r);
			};
			uint8_t tmp[16];
			for (int64_t start = 0; start < count; start++) {
				if (bits[start >> 6] & (uint64_t(1) << (start & 63))) {
					continue;
				}
				memcpy(tmp, px + start * ps, ps);
				int64_t d = start;
				while (true) {
					bits[d >> 6] |= uint64_t(1) << (d & 63);
					const int64_t s = source_of(d);
					if (s == start) {
						memcpy(px + d * ps, tmp, ps);
						break;
					}
					memcpy(px + d * ps, px + s * ps, ps);
					d = s;
				}
			}
			memfree(bits);
			std::swap(width, height);
		}
	});
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const int64_t count = int64_t(width) * height;
	image_geometry_local::edit_base_level(*this, [count](uint8_t *p_px, int p_ps) {
		for (int64_t k = 0; k < count / 2; k++) {
			image_geometry_local::swap_pixel(p_px + k * p_ps, p_px + (count - 1 - k) * p_ps, p_ps);
		}
	});
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	const int64_t w = width;
	const int64_t h = height;
	image_geometry_local::edit_base_level(*this, [w, h](uint8_t *p_px, int p_ps) {
		for (int64_t y = 0; y < h; y++) {
			uint8_t *row = p_px + y * w * p_ps;
			for (int64_t x = 0; x < w / 2; x++) {
				image_geometry_local::swap_pixel(row + x * p_ps, row + (w - 1 - x) * p_ps, p_ps);
			}
		}
	});
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");
	if (data.is_empty()) {
		return;
	}
	const int64_t w = width;
	const int64_t h = height;
	image_geometry_local::edit_base_level(*this, [w, h](uint8_t *p_px, int p_ps) {
		for (int64_t y = 0; y < h / 2; y++) {
			uint8_t *top = p_px + y * w * p_ps;
			uint8_t *bottom = p_px + (h - 1 - y) * w * p_ps;
			for (int64_t x = 0; x < w; x++) {
				image_geometry_local::swap_pixel(top + x * p_ps, bottom + x * p_ps, p_ps);
			}
		}
	});
}
