// Image pixel codecs of every uncompressed format, half floats, fills,
// content queries, metrics and format conversion.

#include "core/io/image.h"

#include "core/math/color.h"
#include "core/math/half_float.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"

#include "test_support.h"
#include "tests/core/io/image_test_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace test_local_image_pixels {

using image_test_tools::bytes_of;
using image_test_tools::make_bytes;
using image_test_tools::random_fill;

class ImagePixelReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

uint16_t word16(const Image &p_img, int64_t p_byte) {
	uint16_t v;
	memcpy(&v, p_img.ptr() + p_byte, 2);
	return v;
}

uint32_t word32(const Image &p_img, int64_t p_byte) {
	uint32_t v;
	memcpy(&v, p_img.ptr() + p_byte, 4);
	return v;
}

::testing::AssertionResult near_color(const Color &p_a, const Color &p_b, float p_tolerance) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_a[i] - p_b[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << "(" << p_a.r << ", " << p_a.g << ", " << p_a.b << ", " << p_a.a << ") vs ("
												 << p_b.r << ", " << p_b.g << ", " << p_b.b << ", " << p_b.a << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(ImagePixels, DesignedEncodings) {
	Image rgba4444(1, 1, false, Image::FORMAT_RGBA4444);
	rgba4444.set_pixel(0, 0, Color(1, 0, 1, 0.5f));
	EXPECT_EQ(word16(rgba4444, 0), 0xF0F7);

	Image rgb565(1, 1, false, Image::FORMAT_RGB565);
	rgb565.set_pixel(0, 0, Color(1, 1, 1, 0));
	EXPECT_EQ(word16(rgb565, 0), 0xFFFF);
	EXPECT_EQ(rgb565.get_pixel(0, 0), Color(1, 1, 1, 1));

	Image rgbe(1, 1, false, Image::FORMAT_RGBE9995);
	rgbe.set_pixel(0, 0, Color(1, 1, 1, 0.5f));
	EXPECT_EQ(word32(rgbe, 0), 0x84020100u);
	EXPECT_EQ(rgbe.get_pixel(0, 0), Color(1, 1, 1, 1));

	Image rgba8(1, 1, false, Image::FORMAT_RGBA8);
	rgba8.set_pixel(0, 0, Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(rgba8.get_data()[0], 127);
	EXPECT_EQ(rgba8.get_data()[3], 255);
	EXPECT_EQ(rgba8.get_pixel(0, 0).r, float(127.0 / 255.0));

	Image rgb8(1, 1, false, Image::FORMAT_RGB8);
	rgb8.set_pixel(0, 0, Color(2, -1, 0.25f, 1));
	EXPECT_EQ(rgb8.get_data()[0], 255);
	EXPECT_EQ(rgb8.get_data()[1], 0);
	EXPECT_EQ(rgb8.get_data()[2], 63);

	// Luminance formats keep the largest of the three channels.
	Image l8(1, 1, false, Image::FORMAT_L8);
	l8.set_pixel(0, 0, Color(0.2f, 0.8f, 0.4f, 1));
	EXPECT_EQ(l8.get_data()[0], 204);

	Image r16i(1, 1, false, Image::FORMAT_R16I);
	r16i.set_pixel(0, 0, Color(70000.0f, 0, 0, 1));
	EXPECT_EQ(word16(r16i, 0), 65535);
	EXPECT_EQ(r16i.get_pixel(0, 0).r, 65535.0f);

	Image r16(1, 1, false, Image::FORMAT_R16);
	r16.set_pixel(0, 0, Color(1, 0, 0, 1));
	EXPECT_EQ(word16(r16, 0), 65535);
	EXPECT_EQ(r16.get_pixel(0, 0).r, 1.0f);

	// A NaN channel encodes as 0 in the integer formats.
	rgba8.set_pixel(0, 0, Color(std::numeric_limits<float>::quiet_NaN(), 1, 1, 1));
	EXPECT_EQ(rgba8.get_data()[0], 0);
}

TEST(ImagePixels, HalfFloatRules) {
	Image rh(1, 1, false, Image::FORMAT_RH);
	const struct {
		float in;
		float out;
	} cases[] = {
		{ 1e-5f, 0.0f },
		{ -1e-5f, 0.0f },
		{ 70000.0f, std::numeric_limits<float>::infinity() },
		{ -70000.0f, -std::numeric_limits<float>::infinity() },
		{ -2.5f, -2.5f },
		{ 65504.0f, 65504.0f },
		// Truncation: the bits below the half's mantissa are dropped.
		{ 1.0009765625f + 0.0004f, 1.0009765625f },
	};
	for (const auto &c : cases) {
		rh.set_pixel(0, 0, Color(c.in, 0, 0, 1));
		EXPECT_EQ(rh.get_pixel(0, 0).r, c.out) << c.in;
	}
	EXPECT_EQ(float_to_half(1.0f), 0x3C00);
	EXPECT_EQ(float_to_half(-0.0f), 0x0000);
	EXPECT_EQ(float_to_half(std::numeric_limits<float>::quiet_NaN()), 0x7FFF);
	EXPECT_EQ(float_to_half(-std::numeric_limits<float>::quiet_NaN()), 0xFFFF);
	EXPECT_EQ(half_to_float(0x0001), std::ldexp(1.0f, -24));

	// Every half value decodes exactly and encodes back to itself, except
	// that NaNs come back with all mantissa bits set and zeros and
	// subnormals come back as +0.
	for (uint32_t h = 0; h < 65536; h++) {
		const uint32_t sign = h & 0x8000;
		const uint32_t exponent = (h >> 10) & 0x1f;
		const uint32_t mantissa = h & 0x3ff;
		const float f = half_to_float(uint16_t(h));
		float expected;
		if (exponent == 31) {
			expected = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
		} else if (exponent == 0) {
			expected = std::ldexp(float(mantissa), -24);
		} else {
			expected = std::ldexp(float(1024 + mantissa), int(exponent) - 25);
		}
		if (sign) {
			expected = -expected;
		}
		if (std::isnan(expected)) {
			ASSERT_TRUE(std::isnan(f)) << h;
			ASSERT_EQ(float_to_half(f), sign | 0x7FFF) << h;
		} else {
			ASSERT_EQ(f, expected) << h;
			ASSERT_EQ(std::signbit(f), sign != 0) << h;
			ASSERT_EQ(float_to_half(f), exponent == 0 ? 0u : h) << h;
		}
	}
}

// Every uncompressed format stores what it can hold: its channels within
// its precision, 0 for a colour channel it lacks and 1 for a missing alpha.
TEST(ImagePixels, EveryFormatRoundTripsWithinItsPrecision) {
	struct Case {
		Image::Format format;
		int channels; // R, RG, RGB or RGBA
		bool grey;
		float tolerance;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, 3, true, 1.0f / 255 },
		{ Image::FORMAT_LA8, 4, true, 1.0f / 255 },
		{ Image::FORMAT_R8, 1, false, 1.0f / 255 },
		{ Image::FORMAT_RG8, 2, false, 1.0f / 255 },
		{ Image::FORMAT_RGB8, 3, false, 1.0f / 255 },
		{ Image::FORMAT_RGBA8, 4, false, 1.0f / 255 },
		{ Image::FORMAT_RGBA4444, 4, false, 1.0f / 15 },
		{ Image::FORMAT_RGB565, 3, false, 1.0f / 31 },
		{ Image::FORMAT_RF, 1, false, 0 },
		{ Image::FORMAT_RGF, 2, false, 0 },
		{ Image::FORMAT_RGBF, 3, false, 0 },
		{ Image::FORMAT_RGBAF, 4, false, 0 },
		{ Image::FORMAT_RH, 1, false, 1.0f / 1024 },
		{ Image::FORMAT_RGH, 2, false, 1.0f / 1024 },
		{ Image::FORMAT_RGBH, 3, false, 1.0f / 1024 },
		{ Image::FORMAT_RGBAH, 4, false, 1.0f / 1024 },
		{ Image::FORMAT_RGBE9995, 3, false, 1.0f / 256 },
		{ Image::FORMAT_R16, 1, false, 1.0f / 65535 },
		{ Image::FORMAT_RG16, 2, false, 1.0f / 65535 },
		{ Image::FORMAT_RGB16, 3, false, 1.0f / 65535 },
		{ Image::FORMAT_RGBA16, 4, false, 1.0f / 65535 },
		{ Image::FORMAT_R16I, 1, false, 0 },
		{ Image::FORMAT_RG16I, 2, false, 0 },
		{ Image::FORMAT_RGB16I, 3, false, 0 },
		{ Image::FORMAT_RGBA16I, 4, false, 0 },
	};
	TestRandom rng(11);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	std::uniform_int_distribution<int> word(0, 65535);
	for (const Case &c : cases) {
		const bool integer16 = c.format >= Image::FORMAT_R16I;
		Image img(5, 3, false, c.format);
		for (int i = 0; i < 64; i++) {
			Color in;
			for (int k = 0; k < 4; k++) {
				in[k] = integer16 ? float(word(rng.engine)) : unit(rng.engine);
			}
			if (c.grey) {
				in.g = in.b = in.r;
			}
			const int x = i % 5;
			const int y = (i / 5) % 3;
			img.set_pixel(x, y, in);
			Color expected = in;
			for (int k = c.channels; k < 3; k++) {
				expected[k] = 0.0f;
			}
			if (c.channels < 4) {
				expected.a = 1.0f;
			}
			ASSERT_TRUE(near_color(img.get_pixel(x, y), expected, c.tolerance)) << Image::get_format_name(c.format).utf8().get_data();
		}
	}
}

TEST_F(ImagePixelReports, PixelAccessChecksCoordinates) {
	Image img(3, 2, false, Image::FORMAT_RGBA8);
	img.fill(Color(0, 1, 0, 1));
	const Vector<uint8_t> before = img.get_data();
	const Vector2i outside[] = { Vector2i(-1, 0), Vector2i(3, 0), Vector2i(0, 2), Vector2i(0, -5), Vector2i(1 << 30, 1 << 30) };
	for (const Vector2i &p : outside) {
		capture.clear();
		EXPECT_EQ(img.get_pixelv(p), Color());
		img.set_pixelv(p, Color(1, 0, 0, 1));
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_NE(capture.last_error().find("Index p_"), std::string::npos);
	}
	EXPECT_TRUE(img.get_data() == before);

	capture.clear();
	Image empty;
	EXPECT_EQ(empty.get_pixel(0, 0), Color());
	empty.set_pixel(0, 0, Color());
	EXPECT_EQ(capture.count(), 2u);

	capture.clear();
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt.get_pixel(0, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last_message(), "Can't get_pixel() on compressed image, sorry.");
	dxt.set_pixel(0, 0, Color());
	EXPECT_EQ(capture.last_error(), "Method/function failed.");
	EXPECT_EQ(capture.last_message(), "Can't set_pixel() on compressed image, sorry.");
}

TEST_F(ImagePixelReports, FillAndFillRect) {
	// All 9 + 1 pixels of both levels.
	Image img(3, 3, true, Image::FORMAT_RGB8);
	img.fill(Color(1, 0, 0, 1));
	const Vector<uint8_t> data = img.get_data();
	ASSERT_EQ(data.size(), 30);
	for (int i = 0; i < 30; i += 3) {
		EXPECT_EQ(data[i], 255);
		EXPECT_EQ(data[i + 1], 0);
	}

	// Only the base level; a negative size is normalised, then clipped.
	Image rect(4, 4, true, Image::FORMAT_L8);
	rect.fill_rect(Rect2i(2, 2, -3, -3), Color(1, 1, 1, 1));
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(rect.get_data()[y * 4 + x], (x < 2 && y < 2) ? 255 : 0) << x << "," << y;
		}
	}
	for (int64_t i = 16; i < rect.get_data_size(); i++) {
		EXPECT_EQ(rect.get_data()[i], 0);
	}
	// Whole rows, and a rectangle entirely outside.
	rect.fill_rect(Rect2i(0, 3, 4, 1), Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(rect.get_data()[12], 127);
	EXPECT_EQ(rect.get_data()[15], 127);
	rect.fill_rect(Rect2i(10, 10, 2, 2), Color(0, 0, 0, 1));
	EXPECT_TRUE(capture.empty());

	Image dxt(4, 4, false, Image::FORMAT_DXT5);
	dxt.fill(Color());
	EXPECT_EQ(capture.last_message(), "Cannot fill in compressed image formats.");
	dxt.fill_rect(Rect2i(0, 0, 1, 1), Color());
	EXPECT_EQ(capture.last_message(), "Cannot fill rect in compressed image formats.");
	Image empty;
	capture.clear();
	empty.fill(Color());
	empty.fill_rect(Rect2i(0, 0, 1, 1), Color());
	EXPECT_TRUE(capture.empty());
}

TEST(ImagePixels, UsedRectAndInvisibility) {
	Image clear(5, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(clear.get_used_rect(), Rect2i());
	EXPECT_TRUE(clear.is_invisible());
	clear.set_pixel(1, 2, Color(0, 0, 0, 0.01f));
	clear.set_pixel(3, 1, Color(0, 0, 0, 1));
	EXPECT_EQ(clear.get_used_rect(), Rect2i(1, 1, 3, 2));
	EXPECT_FALSE(clear.is_invisible());

	Image rgb(5, 4, false, Image::FORMAT_RGB8);
	EXPECT_EQ(rgb.get_used_rect(), Rect2i(0, 0, 5, 4));
	EXPECT_FALSE(rgb.is_invisible());
	Image rgba16(2, 2, false, Image::FORMAT_RGBA16);
	EXPECT_EQ(rgba16.get_used_rect(), Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(rgba16.is_invisible());

	// A negative zero alpha is still invisible.
	Image half(2, 1, false, Image::FORMAT_RGBAH);
	half.set_pixel(0, 0, Color(1, 1, 1, -0.0f));
	EXPECT_TRUE(half.is_invisible());
	half.set_pixel(1, 0, Color(1, 1, 1, 0.5f));
	EXPECT_FALSE(half.is_invisible());

	Image empty;
	EXPECT_TRUE(empty.is_invisible());
	EXPECT_EQ(empty.get_used_rect(), Rect2i());
}

TEST(ImagePixels, DetectAlpha) {
	EXPECT_EQ(make_bytes(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 1 }).detect_alpha(), Image::ALPHA_BIT);
	EXPECT_EQ(make_bytes(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 2 }).detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(make_bytes(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 254, 0, 0, 0, 255 }).detect_alpha(), Image::ALPHA_NONE);
	EXPECT_EQ(make_bytes(2, 1, Image::FORMAT_LA8, { 9, 128, 9, 255 }).detect_alpha(), Image::ALPHA_BLEND);
	Image rgbaf(1, 1, false, Image::FORMAT_RGBAF);
	EXPECT_EQ(rgbaf.detect_alpha(), Image::ALPHA_NONE);
	EXPECT_EQ(Image(4, 4, false, Image::FORMAT_DXT5).detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(Image().detect_alpha(), Image::ALPHA_NONE);
}

TEST_F(ImagePixelReports, DetectUsedChannels) {
	Image grey(2, 1, false, Image::FORMAT_RGBA8);
	grey.fill(Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(grey.detect_used_channels(), Image::USED_CHANNELS_L);
	grey.set_pixel(1, 0, Color(0.5f, 0.5f, 0.5f, 0.5f));
	EXPECT_EQ(grey.detect_used_channels(), Image::USED_CHANNELS_LA);

	Image red(2, 1, false, Image::FORMAT_RGBA8);
	red.fill(Color(1, 0, 0, 1));
	EXPECT_EQ(red.detect_used_channels(), Image::USED_CHANNELS_R);
	red.set_pixel(1, 0, Color(1, 1, 0, 1));
	EXPECT_EQ(red.detect_used_channels(), Image::USED_CHANNELS_RG);
	EXPECT_EQ(red.detect_used_channels(Image::COMPRESS_SOURCE_SRGB), Image::USED_CHANNELS_RGB);
	EXPECT_EQ(red.detect_used_channels(Image::COMPRESS_SOURCE_NORMAL), Image::USED_CHANNELS_RG);
	red.set_pixel(0, 0, Color(0.2f, 0.5f, 1, 0.5f));
	EXPECT_EQ(red.detect_used_channels(), Image::USED_CHANNELS_RGBA);

	Image rf(1, 1, false, Image::FORMAT_RF);
	EXPECT_EQ(rf.detect_used_channels(), Image::USED_CHANNELS_R);
	Image l8(1, 1, false, Image::FORMAT_L8);
	EXPECT_EQ(l8.detect_used_channels(), Image::USED_CHANNELS_L);
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(Image().detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.last_error(), "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA");
	EXPECT_EQ(Image(4, 4, false, Image::FORMAT_DXT1).detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.last_error(), "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");
}

TEST_F(ImagePixelReports, Metrics) {
	Image a(4, 4, false, Image::FORMAT_RGBA8);
	TestRandom rng(3);
	for (int i = 0; i < 64; i++) {
		a.ptrw()[i] = uint8_t(rng.bits());
	}
	Image::Metrics m;
	ASSERT_TRUE(a._compute_image_metrics(&a, false, m));
	EXPECT_EQ(m.max, 0);
	EXPECT_EQ(m.mean, 0);
	EXPECT_EQ(m.mean_squared, 0);
	EXPECT_EQ(m.root_mean_squared, 0);
	EXPECT_EQ(m.peak_snr, 1e10);

	// One channel of one pixel off by 10: max 10, sum 10 over 64 values.
	Image b;
	b._copy_internals(a);
	b.ptrw()[5] = uint8_t(a.ptr()[5] >= 128 ? a.ptr()[5] - 10 : a.ptr()[5] + 10);
	ASSERT_TRUE(a._compute_image_metrics(&b, false, m));
	EXPECT_EQ(m.max, 10);
	EXPECT_DOUBLE_EQ(m.mean, 10.0 / 64);
	EXPECT_DOUBLE_EQ(m.mean_squared, 100.0 / 64);
	EXPECT_DOUBLE_EQ(m.peak_snr, 20 * std::log10(255 / std::sqrt(100.0 / 64)));
	EXPECT_TRUE(capture.empty());

	// HDR: a float channel above 1 refuses the comparison; half formats are
	// refused before it.
	Image f(1, 1, false, Image::FORMAT_RGBAF);
	f.set_pixel(0, 0, Color(1.5f, 0, 0, 1));
	EXPECT_FALSE(f._compute_image_metrics(&f, false, m));
	EXPECT_EQ(capture.last_error(), "Condition \"color_a.r > 1.0f\" is true. Returning: Dictionary()");
	EXPECT_EQ(capture.last_message(), "Can't compare HDR colors.");

	Image h(1, 1, false, Image::FORMAT_RGBAH);
	EXPECT_TRUE(a._compute_image_metrics(&h, true, m));
	EXPECT_EQ(m.max, std::numeric_limits<double>::infinity());
	EXPECT_EQ(m.peak_snr, 0.0);
	EXPECT_EQ(capture.last_message(), "Metrics on HDR images are not supported.");
	EXPECT_NE(capture.last_error().find("source_image->get_format()"), std::string::npos);
}

/* Conversion */

TEST_F(ImagePixelReports, ConversionCases) {
	Image l8 = make_bytes(1, 1, Image::FORMAT_L8, { 200 });
	l8.convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(l8.get_data(), Vector<uint8_t>({ 200, 200, 200, 255 }));
	l8.convert(Image::FORMAT_L8);
	EXPECT_EQ(l8.get_data()[0], 200);

	// Pure red, green and blue as weighted luminance.
	Image rgb = make_bytes(3, 1, Image::FORMAT_RGB8, { 255, 0, 0, 0, 255, 0, 0, 0, 255 });
	rgb.convert(Image::FORMAT_L8);
	EXPECT_EQ(rgb.get_data(), Vector<uint8_t>({ 54, 182, 18 }));

	Image r8 = make_bytes(1, 1, Image::FORMAT_R8, { 255 });
	r8.convert(Image::FORMAT_LA8);
	EXPECT_EQ(r8.get_data(), Vector<uint8_t>({ 54, 255 }));

	Image rg8 = make_bytes(1, 1, Image::FORMAT_RG8, { 10, 20 });
	rg8.convert(Image::FORMAT_RGB8);
	EXPECT_EQ(rg8.get_data(), Vector<uint8_t>({ 10, 20, 0 }));

	Image rgf(1, 1, false, Image::FORMAT_RGF);
	rgf.set_pixel(0, 0, Color(0.5f, -2.0f, 0, 1));
	rgf.convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(rgf.get_pixel(0, 0), Color(0.5f, -2.0f, 0, 1));
	rgf.convert(Image::FORMAT_RF);
	EXPECT_EQ(rgf.get_pixel(0, 0), Color(0.5f, 0, 0, 1));

	Image rgh(1, 1, false, Image::FORMAT_RGH);
	rgh.convert(Image::FORMAT_RGBAH);
	EXPECT_EQ(word16(rgh, 6), 0x3C00);

	Image r16(1, 1, false, Image::FORMAT_R16);
	memcpy(r16.ptrw(), "\x39\x30", 2); // 12345
	r16.convert(Image::FORMAT_RGBA16);
	EXPECT_EQ(word16(r16, 0), 12345);
	EXPECT_EQ(word16(r16, 2), 0);
	EXPECT_EQ(word16(r16, 6), 65535);
	r16.convert(Image::FORMAT_R16);
	EXPECT_EQ(word16(r16, 0), 12345);

	Image r16i(1, 1, false, Image::FORMAT_R16I);
	r16i.convert(Image::FORMAT_RGBA16I);
	EXPECT_EQ(word16(r16i, 6), 1);

	// Across families the colours carry the values.
	Image rgb565 = make_bytes(1, 1, Image::FORMAT_RGB565, { 0xFF, 0xFF });
	rgb565.convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(rgb565.get_data(), Vector<uint8_t>({ 255, 255, 255, 255 }));
	Image with_alpha = make_bytes(1, 1, Image::FORMAT_RGBA8, { 255, 255, 255, 128 });
	with_alpha.convert(Image::FORMAT_RGBE9995);
	with_alpha.convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(with_alpha.get_data()[3], 255);
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImagePixelReports, ConversionKeepsLevelsAndSharedCopies) {
	Image img(4, 4, true, Image::FORMAT_L8);
	// Level values 10, 20 and 30.
	uint8_t *w = img.ptrw();
	memset(w, 10, 16);
	memset(w + 16, 20, 4);
	w[20] = 30;
	Image other;
	other._copy_internals(img);

	img.convert(Image::FORMAT_RGBA16);
	ASSERT_EQ(img.get_data_size(), 21 * 8);
	EXPECT_EQ(img.get_mipmap_count(), 2);
	const uint16_t expected[3] = { 10 * 257, 20 * 257, 30 * 257 };
	for (int level = 0; level < 3; level++) {
		const int64_t ofs = img.get_mipmap_offset(level);
		EXPECT_NEAR(word16(img, ofs), expected[level], 1) << level;
		EXPECT_EQ(word16(img, ofs + 6), 65535);
	}
	// The other holder keeps the old bytes and format.
	EXPECT_EQ(other.get_format(), Image::FORMAT_L8);
	EXPECT_EQ(other.get_data()[16], 20);
	EXPECT_TRUE(capture.empty());

	// Nothing happens for the same format or an empty image.
	img.convert(Image::FORMAT_RGBA16);
	Image empty;
	empty.convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(empty.get_format(), Image::FORMAT_L8);
	EXPECT_TRUE(capture.empty());

	Image rgba(4, 4, false, Image::FORMAT_RGBA8);
	rgba.convert(Image::FORMAT_DXT5);
	EXPECT_EQ(capture.last_error(), "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true.");
	EXPECT_EQ(capture.last_message(), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	rgba.convert(Image::FORMAT_MAX);
	EXPECT_EQ(capture.last_message(), "The Image format specified (47) is out of range. See Image's Format enum.");
	EXPECT_EQ(rgba.get_format(), Image::FORMAT_RGBA8);
}

// The direct copies of the wide families match what the colour path gives
// for values every format of the family holds exactly.
TEST(ImagePixels, DirectFamiliesAgreeWithTheColourPath) {
	const Image::Format families[][4] = {
		{ Image::FORMAT_RF, Image::FORMAT_RGF, Image::FORMAT_RGBF, Image::FORMAT_RGBAF },
		{ Image::FORMAT_RH, Image::FORMAT_RGH, Image::FORMAT_RGBH, Image::FORMAT_RGBAH },
		{ Image::FORMAT_R16I, Image::FORMAT_RG16I, Image::FORMAT_RGB16I, Image::FORMAT_RGBA16I },
	};
	for (const auto &family : families) {
		for (Image::Format from : family) {
			for (Image::Format to : family) {
				Image img(2, 1, false, from);
				img.set_pixel(0, 0, Color(3, 5, 7, 9));
				img.set_pixel(1, 0, Color(0, 1, 2, 4));
				Image via_colour(2, 1, false, to);
				for (int x = 0; x < 2; x++) {
					via_colour.set_pixel(x, 0, img.get_pixel(x, 0));
				}
				img.convert(to);
				EXPECT_TRUE(img.get_data() == via_colour.get_data()) << from << " -> " << to;
			}
		}
	}
}

TEST(ImagePixels, ConvertToUsedChannels) {
	Image img(2, 1, false, Image::FORMAT_RGBA8);
	img.fill(Color(1, 1, 0, 1));
	img.convert_to_used_channels();
	EXPECT_EQ(img.get_format(), Image::FORMAT_RG8);
	Image grey(2, 1, false, Image::FORMAT_RGBA8);
	grey.fill(Color(0.5f, 0.5f, 0.5f, 1));
	grey.convert_to_used_channels();
	EXPECT_EQ(grey.get_format(), Image::FORMAT_L8);
}

} // namespace test_local_image_pixels
