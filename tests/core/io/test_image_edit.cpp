// Image composition and geometry, pixel value operations and XPM decoding.

#include "core/io/image.h"

#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"

#include "test_support.h"
#include "tests/core/io/image_test_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace test_local_image_edit {

using image_test_tools::bytes_of;
using image_test_tools::make_bytes;
using image_test_tools::random_fill;

class ImageEditReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

// An L8 image whose pixel (x, y) holds 1 + x + 10 * y.
void number_pixels(Image &r_img) {
	uint8_t *w = r_img.ptrw();
	for (int y = 0; y < r_img.get_height(); y++) {
		for (int x = 0; x < r_img.get_width(); x++) {
			w[y * r_img.get_width() + x] = uint8_t(1 + x + 10 * y);
		}
	}
}

uint8_t at(const Image &p_img, int p_x, int p_y) {
	return p_img.ptr()[p_y * p_img.get_width() + p_x];
}

/* Blits and blends */

TEST_F(ImageEditReports, BlitClipsToBothImages) {
	Image src(4, 4, false, Image::FORMAT_L8);
	number_pixels(src);

	// A negative source x moves the destination point right and narrows.
	Image dst(4, 4, false, Image::FORMAT_L8);
	dst._blit_rect(&src, Rect2i(-2, 0, 4, 4), Vector2i(0, 0));
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(at(dst, x, y), x >= 2 ? at(src, x - 2, y) : 0) << x << "," << y;
		}
	}

	// A negative destination point shifts the source by as much.
	Image shifted(4, 4, false, Image::FORMAT_L8);
	shifted._blit_rect(&src, Rect2i(0, 0, 4, 4), Vector2i(-1, -1));
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(at(shifted, x, y), (x < 3 && y < 3) ? at(src, x + 1, y + 1) : 0) << x << "," << y;
		}
	}

	// Whole rows in one copy, and nothing for a rectangle outside.
	Image full(4, 4, false, Image::FORMAT_L8);
	full._blit_rect(&src, Rect2i(0, 1, 4, 2), Vector2i(0, 2));
	EXPECT_EQ(at(full, 3, 2), at(src, 3, 1));
	EXPECT_EQ(at(full, 0, 3), at(src, 0, 2));
	EXPECT_EQ(at(full, 0, 1), 0);
	full._blit_rect(&src, Rect2i(10, 10, 2, 2), Vector2i(0, 0));
	full._blit_rect(&src, Rect2i(0, 0, 2, 2), Vector2i(4, 0));
	full._blit_rect(&src, Rect2i(0x7fffff00, 0, 0x7fffffff, 2), Vector2i(-0x7fffffff, 0));
	EXPECT_TRUE(capture.empty());

	// Onto itself, overlapping: the pixels are read as they were.
	Image self(4, 4, false, Image::FORMAT_L8);
	number_pixels(self);
	self._blit_rect(&self, Rect2i(0, 0, 3, 3), Vector2i(1, 1));
	for (int y = 1; y < 4; y++) {
		for (int x = 1; x < 4; x++) {
			EXPECT_EQ(at(self, x, y), at(src, x - 1, y - 1));
		}
	}

	Image rgba(4, 4, false, Image::FORMAT_RGBA8);
	Image rgb(4, 4, false, Image::FORMAT_RGB8);
	rgba._blit_rect(&rgb, Rect2i(0, 0, 4, 4), Vector2i());
	EXPECT_EQ(capture.last_error(), "Condition \"format != p_src->format\" is true.");
	EXPECT_TRUE(rgba.is_invisible());
	Image empty;
	rgba._blit_rect(&empty, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.last_error(), "Condition \"srcdsize == 0\" is true.");
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	dxt._blit_rect(&dxt, Rect2i(0, 0, 4, 4), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blit_rect in compressed image formats.");
}

TEST_F(ImageEditReports, MaskedBlits) {
	Image src(3, 1, false, Image::FORMAT_RGBA8);
	src.fill(Color(1, 0, 0, 1));

	// A mask without alpha reads alpha 1: everything is copied.
	Image mask_rgb(3, 1, false, Image::FORMAT_RGB8);
	Image dst(3, 1, false, Image::FORMAT_RGBA8);
	dst._blit_rect_mask(&src, &mask_rgb, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(bytes_of(dst), bytes_of(src));

	Image mask(3, 1, false, Image::FORMAT_LA8);
	mask.set_pixel(1, 0, Color(0, 0, 0, 0.5f));
	Image dst2(3, 1, false, Image::FORMAT_RGBA8);
	dst2._blit_rect_mask(&src, &mask, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(dst2.get_pixel(0, 0).a, 0.0f);
	EXPECT_EQ(dst2.get_pixel(1, 0), Color(1, 0, 0, 1));
	EXPECT_TRUE(capture.empty());

	Image small_mask(2, 1, false, Image::FORMAT_L8);
	dst2._blit_rect_mask(&src, &small_mask, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Source image width is different from mask width.");

	// Block-compressed data is not addressed pixel by pixel.
	Image dxt(4, 4, false, Image::FORMAT_DXT5);
	Image dxt_src(4, 4, false, Image::FORMAT_DXT5);
	Image dxt_mask(4, 4, false, Image::FORMAT_RGBA8);
	dxt_mask.fill(Color(1, 1, 1, 1));
	dxt._blit_rect_mask(&dxt_src, &dxt_mask, Rect2i(0, 0, 4, 4), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blit_rect_mask in compressed image formats.");
	Image compressed_mask(3, 1, false, Image::FORMAT_DXT1);
	dst2._blit_rect_mask(&src, &compressed_mask, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blit_rect_mask with a compressed mask image.");
}

TEST_F(ImageEditReports, AlphaBlends) {
	Image src(3, 1, false, Image::FORMAT_RGBAF);
	src.set_pixel(0, 0, Color(1, 0, 0, 0.5f));
	src.set_pixel(1, 0, Color(1, 0, 0, 0.5f));
	src.set_pixel(2, 0, Color(1, 1, 1, 0));

	Image dst(3, 1, false, Image::FORMAT_RGBAF);
	dst.set_pixel(0, 0, Color(0, 0, 1, 1)); // opaque
	dst.set_pixel(1, 0, Color(0, 1, 0, 0)); // transparent
	dst.set_pixel(2, 0, Color(0.2f, 0.3f, 0.4f, 0.7f));
	dst._blend_rect(&src, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(dst.get_pixel(0, 0), Color(0.5f, 0, 0.5f, 1));
	EXPECT_EQ(dst.get_pixel(1, 0), Color(1, 0, 0, 0.5f));
	EXPECT_EQ(dst.get_pixel(2, 0), Color(0.2f, 0.3f, 0.4f, 0.7f));

	Image mask(3, 1, false, Image::FORMAT_LA8);
	mask.set_pixel(0, 0, Color(0, 0, 0, 1));
	Image dst2(3, 1, false, Image::FORMAT_RGBAF);
	dst2.fill(Color(0, 0, 1, 1));
	dst2._blend_rect_mask(&src, &mask, Rect2i(0, 0, 3, 1), Vector2i());
	EXPECT_EQ(dst2.get_pixel(0, 0), Color(0.5f, 0, 0.5f, 1));
	EXPECT_EQ(dst2.get_pixel(1, 0), Color(0, 0, 1, 1));
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageEditReports, RegionsAndCrops) {
	Image img(4, 4, true, Image::FORMAT_L8);
	number_pixels(img);
	Image region;
	img._get_region(Rect2i(1, 2, 2, 2), region);
	ASSERT_EQ(region.get_width(), 2);
	EXPECT_TRUE(region.has_mipmaps());
	EXPECT_EQ(at(region, 0, 0), at(img, 1, 2));
	EXPECT_EQ(at(region, 1, 1), at(img, 2, 3));
	// The new image's chain stays zero-filled.
	EXPECT_EQ(region.ptr()[4], 0);
	EXPECT_TRUE(capture.empty());

	Image none;
	img._get_region(Rect2i(0, 0, 0, 0), none);
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(capture.last_error(), "Condition \"dsize == 0\" is true.");

	// A crop pads with zero bytes and rebuilds the chain.
	capture.clear();
	Image grow(2, 2, true, Image::FORMAT_L8);
	grow.fill(Color(1, 1, 1, 1));
	grow.crop(3, 2);
	EXPECT_EQ(grow.get_width(), 3);
	EXPECT_EQ(bytes_of(grow), (std::vector<uint8_t> { 255, 255, 0, 255, 255, 0, 255 }));

	Image cut(8, 8, false, Image::FORMAT_L8);
	number_pixels(cut);
	cut.crop_from_point(10, 10, 5, 5);
	EXPECT_EQ(bytes_of(cut), std::vector<uint8_t>(25, 0));
	Image inner(8, 8, false, Image::FORMAT_L8);
	number_pixels(inner);
	inner.crop_from_point(6, 1, 3, 2);
	EXPECT_EQ(bytes_of(inner), (std::vector<uint8_t> { 17, 18, 0, 27, 28, 0 }));
	EXPECT_TRUE(capture.empty());

	const struct {
		int x, y, w, h;
		const char *message;
	} refusals[] = {
		{ -1, 0, 2, 2, "Start x position cannot be smaller than 0." },
		{ 0, -1, 2, 2, "Start y position cannot be smaller than 0." },
		{ 0, 0, 0, 2, "Width of image must be greater than 0." },
		{ 0, 0, 2, 0, "Height of image must be greater than 0." },
		{ 0x7fffffff, 0, 2, 2, "End x position cannot be greater than 16777216." },
		{ 0, 16777215, 2, 2, "End y position cannot be greater than 16777216." },
	};
	for (const auto &r : refusals) {
		inner.crop_from_point(r.x, r.y, r.w, r.h);
		EXPECT_EQ(capture.last_message(), r.message);
	}
	EXPECT_EQ(inner.get_width(), 3);
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	dxt.crop(2, 2);
	EXPECT_EQ(capture.last_message(), "Cannot crop in compressed image formats.");
}

/* Rotations and flips */

// The reference forms, pixel by pixel into a new buffer.
std::vector<uint8_t> rotated_reference(const Image &p_img, bool p_clockwise) {
	const int w = p_img.get_width();
	const int h = p_img.get_height();
	const int ps = Image::get_format_pixel_bytes(p_img.get_format());
	std::vector<uint8_t> out(size_t(w) * h * ps);
	for (int r = 0; r < w; r++) { // new rows
		for (int c = 0; c < h; c++) { // new columns
			const int sx = p_clockwise ? r : w - 1 - r;
			const int sy = p_clockwise ? h - 1 - c : c;
			memcpy(&out[(size_t(r) * h + c) * ps], p_img.ptr() + (size_t(sy) * w + sx) * ps, ps);
		}
	}
	return out;
}

TEST(ImageGeometry, RotateNinetyDegrees) {
	// Rows (a b c) and (d e f).
	Image img(3, 2, false, Image::FORMAT_L8);
	memcpy(img.ptrw(), "abcdef", 6);
	img.rotate_90(CLOCKWISE);
	ASSERT_EQ(img.get_width(), 2);
	ASSERT_EQ(img.get_height(), 3);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(img.ptr()), 6), "daebfc");
	Image ccw(3, 2, false, Image::FORMAT_L8);
	memcpy(ccw.ptrw(), "abcdef", 6);
	ccw.rotate_90(COUNTERCLOCKWISE);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(ccw.ptr()), 6), "cfbead");

	// Square and oblong sizes, one- and many-byte pixels, against the
	// plain form.
	const int sizes[][2] = { { 1, 1 }, { 1, 5 }, { 5, 1 }, { 4, 4 }, { 5, 5 }, { 7, 3 }, { 16, 9 }, { 6, 10 } };
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_RGBA8, Image::FORMAT_RGBAF }) {
		for (const auto &size : sizes) {
			for (ClockDirection direction : { CLOCKWISE, COUNTERCLOCKWISE }) {
				Image rotating(size[0], size[1], false, format);
				random_fill(rotating, uint32_t(size[0] * 100 + size[1]));
				const std::vector<uint8_t> expected = rotated_reference(rotating, direction == CLOCKWISE);
				rotating.rotate_90(direction);
				EXPECT_EQ(rotating.get_width(), size[1]);
				EXPECT_EQ(bytes_of(rotating), expected) << size[0] << "x" << size[1] << " " << direction;
			}
		}
	}

	// The chain is rebuilt for the new size.
	Image chained(8, 2, true, Image::FORMAT_RGB8);
	chained.rotate_90(CLOCKWISE);
	EXPECT_TRUE(chained.has_mipmaps());
	EXPECT_EQ(chained.get_data_size(), Image::get_image_data_size(2, 8, Image::FORMAT_RGB8, true));
}

TEST_F(ImageEditReports, HalfTurnsAndFlips) {
	Image img(5, 3, false, Image::FORMAT_RGB8);
	random_fill(img, 8);
	const std::vector<uint8_t> original = bytes_of(img);
	img.rotate_180();
	for (int k = 0; k < 15; k++) {
		EXPECT_EQ(0, memcmp(img.ptr() + k * 3, &original[(14 - k) * 3], 3));
	}
	img.rotate_180();
	EXPECT_EQ(bytes_of(img), original);

	img.flip_x();
	EXPECT_EQ(0, memcmp(img.ptr(), &original[4 * 3], 3));
	img.flip_x();
	img.flip_y();
	EXPECT_EQ(0, memcmp(img.ptr(), &original[2 * 5 * 3], 15));
	img.flip_y();
	EXPECT_EQ(bytes_of(img), original);

	Image thin(1, 4, false, Image::FORMAT_L8);
	number_pixels(thin);
	const std::vector<uint8_t> thin_before = bytes_of(thin);
	thin.flip_x();
	EXPECT_EQ(bytes_of(thin), thin_before);
	Image empty;
	empty.flip_x();
	empty.flip_y();
	EXPECT_TRUE(capture.empty());

	empty.rotate_90(CLOCKWISE);
	EXPECT_EQ(capture.last_message(), "The Image width specified (0 pixels) must be greater than 0 pixels.");
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	dxt.rotate_180();
	EXPECT_EQ(capture.last_message(), "Cannot rotate in compressed image formats.");
	dxt.flip_y();
	EXPECT_EQ(capture.last_message(), "Cannot flip_y in compressed image formats.");
}

/* Pixel value operations */

TEST_F(ImageEditReports, BrightnessContrastSaturation) {
	Image img(2, 2, true, Image::FORMAT_RGBA8);
	random_fill(img, 12);
	const std::vector<uint8_t> before = bytes_of(img);
	// Neutral settings keep every value up to the byte round trip, which
	// truncates: a value can come back one step lower.
	img.adjust_bcs(1, 1, 1);
	for (int64_t i = 0; i < img.get_data_size(); i++) {
		EXPECT_LE(before[i] - img.ptr()[i], (i % 4 == 3) ? 0 : 1) << i;
		EXPECT_GE(before[i] - img.ptr()[i], 0) << i;
	}

	img.adjust_bcs(1, 0, 1);
	for (int64_t i = 0; i < img.get_data_size(); i += 4) {
		EXPECT_EQ(img.ptr()[i], 127);
		EXPECT_EQ(img.ptr()[i + 2], 127);
		EXPECT_EQ(img.ptr()[i + 3], before[i + 3]);
	}

	Image f(1, 1, false, Image::FORMAT_RGBAF);
	f.set_pixel(0, 0, Color(1, 0, 0, 1));
	f.adjust_bcs(1, 1, 0);
	EXPECT_NEAR(f.get_pixel(0, 0).r, 1.0f / 3, 1e-6f);
	EXPECT_NEAR(f.get_pixel(0, 0).b, 1.0f / 3, 1e-6f);
	EXPECT_TRUE(capture.empty());

	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	dxt.adjust_bcs(1, 1, 1);
	EXPECT_EQ(capture.last_message(), "Cannot adjust_bcs in compressed image formats.");
}

TEST_F(ImageEditReports, SrgbCurves) {
	Image img(256, 1, true, Image::FORMAT_RGBA8);
	for (int i = 0; i < 256; i++) {
		img.ptrw()[i * 4 + 0] = uint8_t(i);
		img.ptrw()[i * 4 + 1] = uint8_t(i);
		img.ptrw()[i * 4 + 2] = uint8_t(i);
		img.ptrw()[i * 4 + 3] = uint8_t(i);
	}
	const int64_t level1 = img.get_mipmap_offset(1);
	img.ptrw()[level1] = 128;
	Image linear;
	linear._copy_internals(img);
	linear.srgb_to_linear();
	const struct {
		int in, out;
	} to_linear[] = { { 0, 0 }, { 12, 0 }, { 13, 1 }, { 64, 13 }, { 128, 55 }, { 188, 128 }, { 254, 252 }, { 255, 255 } };
	for (const auto &c : to_linear) {
		EXPECT_EQ(linear.ptr()[c.in * 4], c.out) << c.in;
		EXPECT_EQ(linear.ptr()[c.in * 4 + 3], c.in);
	}
	Image srgb;
	srgb._copy_internals(img);
	srgb.linear_to_srgb();
	const struct {
		int in, out;
	} to_srgb[] = { { 0, 0 }, { 1, 12 }, { 2, 21 }, { 13, 63 }, { 64, 137 }, { 128, 187 }, { 254, 254 }, { 255, 255 } };
	for (const auto &c : to_srgb) {
		EXPECT_EQ(srgb.ptr()[c.in * 4 + 1], c.out) << c.in;
	}
	// The chain is converted too, and a round trip is lossy in the dark.
	EXPECT_EQ(srgb.ptr()[level1], 187);
	linear.linear_to_srgb();
	EXPECT_NE(bytes_of(linear), bytes_of(img));
	EXPECT_TRUE(capture.empty());

	Image empty;
	empty.srgb_to_linear();
	EXPECT_TRUE(capture.empty());
	Image f(1, 1, false, Image::FORMAT_RGBAF);
	f.srgb_to_linear();
	EXPECT_EQ(capture.last_error(), "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
}

TEST_F(ImageEditReports, AlphaFixUps) {
	Image img(3, 1, false, Image::FORMAT_RGBA8);
	memcpy(img.ptrw(), "\xff\xff\xff\x80\xff\x10\x20\x00\x11\x22\x33\xff", 12);
	img.premultiply_alpha();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t> { 128, 128, 128, 128, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0xff }));
	Image rgb(1, 1, false, Image::FORMAT_RGB8);
	rgb.fill(Color(1, 1, 1, 1));
	rgb.premultiply_alpha();
	EXPECT_EQ(rgb.ptr()[0], 255);

	// Transparent pixels take the colour of the nearest opaque pixel within
	// four pixels; their alpha stays.
	Image edges(10, 1, false, Image::FORMAT_RGBA8);
	edges.set_pixel(0, 0, Color(1, 0, 0, 1));
	edges.set_pixel(4, 0, Color(0, 0, 0, 10 / 255.0f));
	edges.fix_alpha_edges();
	EXPECT_EQ(edges.get_pixel(4, 0), Color(1, 0, 0, float(10 / 255.0)));
	EXPECT_EQ(edges.get_pixel(5, 0), Color(0, 0, 0, 0));
	Image clear(3, 3, false, Image::FORMAT_RGBA8);
	clear.fix_alpha_edges();
	EXPECT_TRUE(clear.is_invisible());
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageEditReports, ChannelRearrangements) {
	Image img(2, 1, false, Image::FORMAT_RGBA8);
	memcpy(img.ptrw(), "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
	img.convert_rgba8_to_bgra8();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t> { 3, 2, 1, 4, 7, 6, 5, 8 }));
	img.convert_rgba8_to_bgra8();
	img.convert_rg_to_ra_rgba8();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t> { 1, 0, 0, 2, 5, 0, 0, 6 }));
	img.convert_ra_rgba8_to_rg();
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t> { 1, 2, 0, 255, 5, 6, 0, 255 }));
	EXPECT_TRUE(capture.empty());

	Image rgb(1, 1, false, Image::FORMAT_RGB8);
	rgb.convert_rgba8_to_bgra8();
	EXPECT_EQ(capture.last_error(), "Condition \"format != FORMAT_RGBA8\" is true.");
	Image empty(1, 1, false, Image::FORMAT_RGBA8);
	empty.clear_data();
	Image really_empty;
	really_empty.convert_rg_to_ra_rgba8();
	EXPECT_EQ(capture.last_error(), "Condition \"format != FORMAT_RGBA8\" is true.");
}

TEST_F(ImageEditReports, NormalMapTools) {
	// A constant height field is flat; the edges wrap (a 1 x 1 field is its
	// own neighbour).
	for (int size : { 1, 4 }) {
		Image bump(size, size, true, Image::FORMAT_L8);
		bump.fill(Color(0.3f, 0.3f, 0.3f, 1));
		bump.bump_map_to_normal_map();
		EXPECT_EQ(bump.get_format(), Image::FORMAT_RGBA8);
		EXPECT_FALSE(bump.has_mipmaps());
		for (int64_t i = 0; i < bump.get_data_size(); i += 4) {
			EXPECT_EQ(bump.ptr()[i], 127);
			EXPECT_EQ(bump.ptr()[i + 1], 127);
			EXPECT_EQ(bump.ptr()[i + 2], 255);
			EXPECT_EQ(bump.ptr()[i + 3], 255);
		}
	}
	// A slope rising to the right tilts the normal to the left.
	Image ramp(2, 1, false, Image::FORMAT_RF);
	ramp.set_pixel(0, 0, Color(0, 0, 0, 1));
	ramp.set_pixel(1, 0, Color(1, 0, 0, 1));
	ramp.bump_map_to_normal_map(1.0f);
	EXPECT_EQ(ramp.ptr()[0], uint8_t(-std::sqrt(0.5) * 127.5 + 127.5));
	EXPECT_EQ(ramp.ptr()[2], uint8_t(std::sqrt(0.5f) * 127.5 + 127.5));

	Image xy(1, 1, false, Image::FORMAT_RGBA8);
	memcpy(xy.ptrw(), "\x0a\xc8\x1e\xff", 4);
	xy.normal_map_to_xy();
	EXPECT_EQ(xy.get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(bytes_of(xy), (std::vector<uint8_t> { 200, 10 }));

	Image n(1, 1, true, Image::FORMAT_RGBF);
	n.fill(Color(1, 1, 0.5f, 1));
	n.normalize_normal_map();
	const Color c = n.get_pixel(0, 0);
	const float len = std::sqrt(0.5f);
	EXPECT_NEAR(c.r, len * 0.5f + 0.5f, 1e-6f);
	EXPECT_NEAR(c.b, 0.5f, 1e-6f);
	EXPECT_TRUE(n.has_mipmaps());
	EXPECT_TRUE(capture.empty());

	// Compressed data is left alone, its chain included.
	Image dxt(8, 8, true, Image::FORMAT_DXT1);
	const int64_t size = dxt.get_data_size();
	dxt.normalize_normal_map();
	EXPECT_EQ(dxt.get_data_size(), size);
	EXPECT_TRUE(dxt.has_mipmaps());
	dxt.normal_map_to_xy();
	EXPECT_EQ(dxt.get_format(), Image::FORMAT_DXT1);
	dxt.bump_map_to_normal_map();
	EXPECT_EQ(capture.last_error(), "Condition \"is_compressed()\" is true.");
}

TEST_F(ImageEditReports, SharedExponentToSrgb) {
	Image hdr(2, 1, true, Image::FORMAT_RGBE9995);
	hdr.set_pixel(0, 0, Color(1, 0.5f, 0, 1));
	hdr.set_pixel(1, 0, Color(4, 0.001f, 0.25f, 1));
	const std::vector<uint8_t> before = bytes_of(hdr);
	Image srgb;
	ASSERT_TRUE(hdr._rgbe_to_srgb(srgb));
	EXPECT_EQ(bytes_of(hdr), before);
	EXPECT_EQ(srgb.get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(srgb.has_mipmaps());
	EXPECT_EQ(srgb.get_width(), 2);
	EXPECT_EQ(srgb.ptr()[0], 255);
	EXPECT_EQ(srgb.ptr()[1], uint8_t((1.055 * std::pow(0.5f, 0.41666666f) - 0.055) * 255));
	EXPECT_EQ(srgb.ptr()[3], 255); // clamped
	EXPECT_TRUE(capture.empty());

	Image rgb(1, 1, false, Image::FORMAT_RGB8);
	Image none;
	EXPECT_FALSE(rgb._rgbe_to_srgb(none));
	EXPECT_EQ(capture.last_error(), "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
	EXPECT_TRUE(none.is_empty());
}

/* XPM */

TEST_F(ImageEditReports, XpmPictures) {
	static const char *const two[] = {
		"2 1 2 1",
		"a c #FF0000",
		"b\tc\t#00ff00",
		"ab",
	};
	Image img(two);
	ASSERT_EQ(img.get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(bytes_of(img), (std::vector<uint8_t> { 255, 0, 0, 0, 255, 0 }));

	// The key colour FF00FF is transparent.
	static const char *const keyed[] = {
		"3 1 2 2",
		".. c #FF00FF",
		"## c #F",
		"..####",
	};
	Image transparent(keyed);
	ASSERT_EQ(transparent.get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(bytes_of(transparent), (std::vector<uint8_t> { 0, 0, 0, 0, 240, 0, 0, 255, 240, 0, 0, 255 }));
	EXPECT_TRUE(capture.empty());

	// A colour given by name defines nothing; using its key stops the rows.
	static const char *const named[] = {
		"1 2 2 1",
		"a c red",
		"b c #0000FF",
		"b",
		"a",
	};
	Image partial(named);
	EXPECT_EQ(capture.last_error(), "Parameter \"colorptr\" is null.");
	EXPECT_EQ(bytes_of(partial), (std::vector<uint8_t> { 0, 0, 255, 0, 0, 0 }));

	capture.clear();
	static const char *const wide_keys[] = { "1 1 1 6", "aaaaaa c #000000", "aaaaaa" };
	Image refused(wide_keys);
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(capture.last_error(), "Condition \"pixelchars > 5\" is true.");
}

// Nothing outside the lines given is read, whatever the header claims.
TEST_F(ImageEditReports, XpmReadsStayInsideTheLines) {
	static const char *const few_lines[] = { "2 3 1 1", "a c #112233", "aa" };
	Image short_array(few_lines);
	ASSERT_EQ(short_array.get_height(), 3);
	EXPECT_EQ(short_array.ptr()[0], 0x11);
	EXPECT_EQ(short_array.ptr()[3 * 2], 0);

	static const char *const short_row[] = { "4 1 1 2", "ab c #FFFFFF", "abab" };
	Image short_pixels(short_row);
	EXPECT_EQ(capture.last_message(), "An XPM pixel row is shorter than the picture's width.");
	EXPECT_EQ(short_pixels.ptr()[0], 0);

	static const char *const short_key[] = { "1 1 1 3", "a", "aaa" };
	Image short_colour(short_key);
	EXPECT_EQ(capture.last_message(), "An XPM colour line is shorter than its key.");
	EXPECT_TRUE(short_colour.is_empty());

	static const char *const no_colours[] = { "1 1 0 1", "a" };
	Image empty_table(no_colours);
	EXPECT_EQ(capture.last_message(), "An XPM picture needs at least one colour.");

	static const char *const header_only[] = { "1 1 5 1" };
	Image header(header_only);
	EXPECT_TRUE(header.is_empty());

	static const char *const huge[] = { "40000 1 1 1", "a c #000000", "a" };
	Image too_wide(huge);
	EXPECT_EQ(capture.last_error(), "Condition \"size_width > 32767\" is true.");

	static const char *const zero[] = { "0 1 1 1", "a c #000000", "" };
	Image zero_width(zero);
	EXPECT_EQ(capture.last_message(), "The Image width specified (0 pixels) must be greater than 0 pixels.");
	EXPECT_TRUE(zero_width.is_empty());
}

} // namespace test_local_image_edit
