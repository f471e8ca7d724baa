// Mipmap generation and resizing, with Pillow as the judge of the nearest and
// bilinear filters where its definitions match.

#include "core/io/image.h"

#include "core/math/color.h"
#include "core/math/half_float.h"

#include "test_support.h"
#include "tests/core/io/image_test_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace test_local_image_resize {

using image_test_tools::bytes_of;
using image_test_tools::make_bytes;
using image_test_tools::random_fill;

class ImageResizeReports : public ::testing::Test {
protected:
	ErrorCapture capture;
};

std::vector<uint8_t> level_bytes(const Image &p_img, int p_level) {
	int64_t ofs, len;
	p_img.get_mipmap_offset_and_length(p_level, ofs, len);
	return std::vector<uint8_t>(p_img.ptr() + ofs, p_img.ptr() + ofs + len);
}

/* Mipmaps */

TEST_F(ImageResizeReports, MipmapChainsAverageWithHalvesUp) {
	Image rgba(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba.generate_mipmaps(), OK);
	EXPECT_EQ(rgba.get_data_size(), 84);
	EXPECT_TRUE(rgba.has_mipmaps());

	// 0, 0, 1, 1 gives 1; 0, 0, 0, 1 gives 0.
	Image halves = make_bytes(4, 2, Image::FORMAT_L8, { 0, 0, 0, 0, 1, 1, 0, 1 });
	halves.generate_mipmaps();
	EXPECT_EQ(level_bytes(halves, 1), (std::vector<uint8_t> { 1, 0 }));

	// The fifth column is dropped; a single row is read twice.
	Image row = make_bytes(5, 1, Image::FORMAT_L8, { 10, 20, 30, 40, 50 });
	row.generate_mipmaps();
	EXPECT_EQ(level_bytes(row, 1), (std::vector<uint8_t> { 15, 35 }));
	EXPECT_EQ(level_bytes(row, 2), (std::vector<uint8_t> { 25 }));

	Image column(1, 4, false, Image::FORMAT_L8);
	column.generate_mipmaps();
	EXPECT_EQ(column.get_mipmap_count(), 2);
	EXPECT_EQ(column.get_data_size(), 4 + 2 + 1);
	EXPECT_TRUE(capture.empty());

	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt.generate_mipmaps(), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last_message(), "Cannot generate mipmaps from compressed image formats.");
	EXPECT_EQ(Image().generate_mipmaps(), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.last_message(), "Cannot generate mipmaps with width or height equal to 0.");
}

TEST(ImageMipmaps, RenormalisedNormals) {
	struct Case {
		uint8_t in[3];
		uint8_t plain[3];
		uint8_t renormalized[3];
	};
	const Case cases[] = {
		// A tiny average vector is stretched along the diagonal.
		{ { 128, 128, 128 }, { 128, 128, 128 }, { 201, 201, 201 } },
		{ { 127, 127, 127 }, { 127, 127, 127 }, { 54, 54, 54 } },
		{ { 128, 128, 255 }, { 128, 128, 255 }, { 128, 128, 255 } },
	};
	for (const Case &c : cases) {
		for (bool renormalize : { false, true }) {
			Image img(2, 2, false, Image::FORMAT_RGB8);
			img.fill(Color(c.in[0] / 255.0f, c.in[1] / 255.0f, c.in[2] / 255.0f, 1));
			img.generate_mipmaps(renormalize);
			const uint8_t *expected = renormalize ? c.renormalized : c.plain;
			EXPECT_EQ(level_bytes(img, 1), (std::vector<uint8_t> { expected[0], expected[1], expected[2] })) << int(c.in[0]) << " " << renormalize;
		}
	}
	// The fourth channel is averaged and kept; the other groups renormalise too.
	Image rgba(2, 2, false, Image::FORMAT_RGBA8);
	rgba.fill(Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 10 / 255.0f));
	rgba.generate_mipmaps(true);
	EXPECT_EQ(level_bytes(rgba, 1), (std::vector<uint8_t> { 201, 201, 201, 10 }));
	Image half(2, 2, false, Image::FORMAT_RGBH);
	half.fill(Color(0.75f, 0.5f, 0.5f, 1));
	half.generate_mipmaps(true);
	int64_t ofs = half.get_mipmap_offset(1);
	uint16_t x;
	memcpy(&x, half.ptr() + ofs, 2);
	EXPECT_EQ(half_to_float(x), 1.0f);
}

TEST(ImageMipmaps, HalvingPerFormatGroup) {
	// Each kernel of a 2 x 2 image whose four pixels hold 0.0, 0.25, 0.5 and
	// 1.0 (in each format's own way) gives its 1 x 1 level.
	const float values[4] = { 0.0f, 0.25f, 0.5f, 1.0f };
	struct Case {
		Image::Format format;
		float expected_r;
		float tolerance;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGBAF, 0.4375f, 0 },
		{ Image::FORMAT_RH, 0.4375f, 0 },
		{ Image::FORMAT_RGBE9995, 0.4375f, 0 },
		{ Image::FORMAT_RGBA16, 0.4375f, 1.0f / 65535 },
		// Fields of 4 bits: 0, 3, 7, 15 (truncated) → (0 + 0.2 + 0.4667 + 1) / 4 * 15 = 6.25 → 6.
		{ Image::FORMAT_RGBA4444, 6.0f / 15, 1e-6f },
		// 5 bits: 0, 7, 15, 31 → (0 + 7 + 15 + 31) / 4 = 13.25 → 13.
		{ Image::FORMAT_RGB565, 13.0f / 31, 1e-6f },
	};
	for (const Case &c : cases) {
		Image img(2, 2, false, c.format);
		for (int i = 0; i < 4; i++) {
			img.set_pixel(i % 2, i / 2, Color(values[i], 0, 0, 1));
		}
		ASSERT_EQ(img.generate_mipmaps(), OK);
		Image level;
		img._get_mipmap_image(1, level);
		ASSERT_EQ(level.get_width(), 1);
		EXPECT_NEAR(level.get_pixel(0, 0).r, c.expected_r, c.tolerance) << c.format;
	}
	// The integer formats are not normalised.
	Image ints(2, 2, false, Image::FORMAT_RG16I);
	const float ints_in[4] = { 1, 2, 3, 5 };
	for (int i = 0; i < 4; i++) {
		ints.set_pixel(i % 2, i / 2, Color(ints_in[i], 60000, 0, 1));
	}
	ints.generate_mipmaps();
	Image level;
	ints._get_mipmap_image(1, level);
	EXPECT_EQ(level.get_pixel(0, 0), Color(3, 60000, 0, 1));
}

TEST_F(ImageResizeReports, ShrinkAndClear) {
	// With mipmaps the chain's tail becomes the image, for any format.
	Image dxt(4, 4, true, Image::FORMAT_DXT1);
	dxt.shrink_x2();
	EXPECT_EQ(dxt.get_width(), 2);
	EXPECT_EQ(dxt.get_data_size(), 16);
	EXPECT_TRUE(dxt.has_mipmaps());

	Image rgba(4, 4, false, Image::FORMAT_RGBA8);
	random_fill(rgba, 1);
	rgba.generate_mipmaps();
	const std::vector<uint8_t> tail(rgba.ptr() + 64, rgba.ptr() + 84);
	rgba.shrink_x2();
	EXPECT_EQ(bytes_of(rgba), tail);

	Image odd(5, 5, false, Image::FORMAT_L8);
	odd.shrink_x2();
	EXPECT_EQ(odd.get_width(), 2);
	EXPECT_EQ(odd.get_data_size(), 4);
	EXPECT_TRUE(capture.empty());

	Image thin(1, 8, false, Image::FORMAT_L8);
	thin.shrink_x2();
	EXPECT_EQ(capture.last_error(), "Condition \"data.is_empty() || new_data.is_empty()\" is true.");
	EXPECT_EQ(thin.get_height(), 8);

	// A 1 x 1 image has no level to shrink to.
	capture.clear();
	Image one(1, 1, true, Image::FORMAT_L8);
	one.shrink_x2();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(one.get_data_size(), 1);

	Image cleared(4, 4, true, Image::FORMAT_RGBA8);
	cleared.clear_mipmaps();
	EXPECT_EQ(cleared.get_data_size(), 64);
	EXPECT_FALSE(cleared.has_mipmaps());
	cleared.clear_mipmaps();
	EXPECT_EQ(cleared.get_data_size(), 64);
}

TEST_F(ImageResizeReports, RoughnessFromNormals) {
	// A flat normal map: every texel's average normal has length 1, so the
	// roughness stays.
	Image flat(8, 8, false, Image::FORMAT_RGB8);
	flat.fill(Color(0.5f, 0.5f, 1, 1));
	Image rough(8, 8, false, Image::FORMAT_RGBA8);
	random_fill(rough, 5);
	rough.generate_mipmaps();
	const std::vector<uint8_t> before = bytes_of(rough);
	ASSERT_EQ(rough._generate_mipmap_roughness(0, &flat), OK);
	EXPECT_EQ(bytes_of(rough), before);

	// A noisy one raises the coarse levels, by at most sqrt(v^2 + 0.16) - v.
	Image noisy(8, 8, false, Image::FORMAT_RGB8);
	random_fill(noisy, 9);
	ASSERT_EQ(rough._generate_mipmap_roughness(4, &noisy), OK);
	bool raised = false;
	for (int level = 1; level <= rough.get_mipmap_count(); level++) {
		int64_t ofs, len;
		rough.get_mipmap_offset_and_length(level, ofs, len);
		for (int64_t i = 0; i < len; i += 4) {
			const float v = std::max(std::max(before[ofs + i], before[ofs + i + 1]), before[ofs + i + 2]) / 255.0f;
			const float limit = std::sqrt(v * v + 0.16f);
			for (int k = 0; k < 3; k++) {
				const float after = rough.ptr()[ofs + i + k] / 255.0f;
				EXPECT_LE(after, limit + 1.0f / 255);
				raised = raised || rough.ptr()[ofs + i + k] != before[ofs + i + k];
			}
		}
	}
	EXPECT_TRUE(raised);
	// A map smaller than a level leaves boxes of one texel: nothing outside
	// the table is read.
	Image tiny(1, 1, false, Image::FORMAT_RGB8);
	tiny.fill(Color(0.2f, 0.9f, 0, 1));
	EXPECT_EQ(rough._generate_mipmap_roughness(1, &tiny), OK);
	EXPECT_TRUE(capture.empty());

	// Refusals: an empty map, an image without its chain, compressed data.
	Image empty;
	EXPECT_EQ(rough._generate_mipmap_roughness(0, &empty), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_message(), "Must provide a valid normal map for roughness mipmaps");
	Image no_chain(8, 8, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(no_chain._generate_mipmap_roughness(0, &flat), ERR_INVALID_PARAMETER);
	Image compressed(8, 8, true, Image::FORMAT_DXT5);
	EXPECT_EQ(compressed._generate_mipmap_roughness(0, &flat), ERR_INVALID_PARAMETER);
	Image compressed_map(8, 8, false, Image::FORMAT_DXT1);
	EXPECT_EQ(rough._generate_mipmap_roughness(0, &compressed_map), ERR_INVALID_PARAMETER);
}

/* Resizing */

TEST_F(ImageResizeReports, ResizeDesignedValues) {
	Image bilinear = make_bytes(2, 1, Image::FORMAT_L8, { 0, 255 });
	bilinear.resize(4, 1, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(bytes_of(bilinear), (std::vector<uint8_t> { 0, 63, 191, 255 }));

	Image nearest = make_bytes(4, 1, Image::FORMAT_L8, { 10, 20, 30, 40 });
	nearest.resize(2, 1, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(bytes_of(nearest), (std::vector<uint8_t> { 20, 40 }));
	nearest.resize(4, 1, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(bytes_of(nearest), (std::vector<uint8_t> { 20, 20, 40, 40 }));

	// Cubic enlarging: the first row and column truncate toward zero and
	// their weights sum to 1.0234375.
	Image cubic(4, 4, false, Image::FORMAT_L8);
	cubic.fill(Color(100 / 255.0f, 0, 0, 1));
	cubic.resize(8, 8, Image::INTERPOLATE_CUBIC);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const int expected = (x == 0 && y == 0) ? 105 : (x == 0 || y == 0) ? 102
																			   : 100;
			EXPECT_EQ(cubic.ptr()[y * 8 + x], expected) << x << "," << y;
		}
	}
	// Cubic clamps overshoot at hard edges.
	Image edge = make_bytes(4, 1, Image::FORMAT_L8, { 0, 0, 255, 255 });
	edge.resize(16, 1, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(edge.ptr()[0], 0);
	EXPECT_EQ(edge.ptr()[15], 255);
	EXPECT_TRUE(capture.empty());
}

TEST(ImageResize, UniformImagesStayUniform) {
	// Lanczos divides each window by its weight sum; cubic does when
	// shrinking. Every component kind and channel count.
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8, Image::FORMAT_RF, Image::FORMAT_RGBAF, Image::FORMAT_RH, Image::FORMAT_RGBAH, Image::FORMAT_R16, Image::FORMAT_RGB16, Image::FORMAT_RGBA16I };
	const Color colour(0.5f, 0.25f, 0.75f, 1.0f);
	for (Image::Format format : formats) {
		for (Image::Interpolation interpolation : { Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR, Image::INTERPOLATE_CUBIC, Image::INTERPOLATE_TRILINEAR, Image::INTERPOLATE_LANCZOS }) {
			Image img(13, 9, false, format);
			img.fill(colour);
			const Color stored = img.get_pixel(0, 0);
			const int new_width = interpolation == Image::INTERPOLATE_CUBIC ? 5 : 30;
			img.resize(new_width, 4, interpolation);
			ASSERT_EQ(img.get_width(), new_width);
			ASSERT_EQ(img.get_format(), format);
			for (int y = 0; y < 4; y++) {
				for (int x = 0; x < new_width; x++) {
					const Color c = img.get_pixel(x, y);
					for (int k = 0; k < 4; k++) {
						ASSERT_NEAR(c[k], stored[k], format == Image::FORMAT_RGBA16I ? 1.0f : 1.0f / 255) << format << " " << interpolation;
					}
				}
			}
		}
	}
}

TEST(ImageResize, PackedAndSharedExponentFormatsComeBack) {
	Image packed(4, 4, false, Image::FORMAT_RGBA4444);
	packed.fill(Color(1, 0, 1, 0.5f));
	packed.resize(8, 8);
	EXPECT_EQ(packed.get_format(), Image::FORMAT_RGBA4444);
	uint16_t word;
	memcpy(&word, packed.ptr(), 2);
	EXPECT_EQ(word, 0xF0F7);

	Image rgbe(4, 4, true, Image::FORMAT_RGBE9995);
	rgbe.fill(Color(2, 1, 0.5f, 1));
	rgbe.resize(2, 2, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(rgbe.get_format(), Image::FORMAT_RGBE9995);
	EXPECT_TRUE(rgbe.has_mipmaps());
	EXPECT_EQ(rgbe.get_data_size(), Image::get_image_data_size(2, 2, Image::FORMAT_RGBE9995, true));
	EXPECT_EQ(rgbe.get_pixel(1, 1), Color(2, 1, 0.5f, 1));
}

TEST(ImageResize, TrilinearPicksAndBlendsLevels) {
	Image src(256, 256, false, Image::FORMAT_RGBA8);
	random_fill(src, 21);
	src.generate_mipmaps();

	// Without mipmaps trilinear is bilinear.
	Image plain(64, 48, false, Image::FORMAT_RGB8);
	random_fill(plain, 2);
	Image a, b;
	a._copy_internals(plain);
	b._copy_internals(plain);
	a.resize(20, 30, Image::INTERPOLATE_TRILINEAR);
	b.resize(20, 30, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(bytes_of(a), bytes_of(b));

	// Down to 64 x 64: level 2 exactly, scaled to its own size.
	Image level2;
	src._get_mipmap_image(2, level2);
	Image tri;
	tri._copy_internals(src);
	tri.resize(64, 64, Image::INTERPOLATE_TRILINEAR);
	level2.resize(64, 64, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(level_bytes(tri, 0), bytes_of(level2));

	// Down to 100 x 100: levels 1 and 2 scaled and blended with alpha 164.
	Image l1, l2;
	src._get_mipmap_image(1, l1);
	src._get_mipmap_image(2, l2);
	l1.resize(100, 100, Image::INTERPOLATE_BILINEAR);
	l2.resize(100, 100, Image::INTERPOLATE_BILINEAR);
	Image blended;
	blended._copy_internals(src);
	blended.resize(100, 100, Image::INTERPOLATE_TRILINEAR);
	ASSERT_TRUE(blended.has_mipmaps());
	const std::vector<uint8_t> got = level_bytes(blended, 0);
	ASSERT_EQ(got.size(), size_t(100 * 100 * 4));
	for (size_t i = 0; i < got.size(); i++) {
		const uint32_t expected = (uint32_t(l2.ptr()[i]) * (256 - 164) + uint32_t(l1.ptr()[i]) * 164) >> 8;
		ASSERT_EQ(got[i], expected) << i;
	}
}

TEST_F(ImageResizeReports, ResizeRefusals) {
	Image img(4, 4, true, Image::FORMAT_RGBA8);
	random_fill(img, 4);
	const std::vector<uint8_t> before = bytes_of(img);
	struct Case {
		int width, height;
		int interpolation;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 4, 1, "Image width must be greater than 0." },
		{ 4, -1, 1, "Image height must be greater than 0." },
		{ Image::MAX_WIDTH + 1, 1, 1, "Image width cannot be greater than 16777216 pixels." },
		{ 1, Image::MAX_HEIGHT + 1, 1, "Image height cannot be greater than 16777216 pixels." },
		{ 20000, 20000, 1, "Too many pixels for image, maximum is 268435456 pixels." },
		// An interpolation outside the five is refused, not a zeroed image.
		{ 8, 8, 5, "Invalid interpolation mode." },
		{ 8, 8, -1, "Invalid interpolation mode." },
	};
	for (const Case &c : cases) {
		capture.clear();
		img.resize(c.width, c.height, Image::Interpolation(c.interpolation));
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last_message(), c.message);
		EXPECT_EQ(bytes_of(img), before);
	}
	EXPECT_EQ(capture.last_error().find("p_interpolation") != std::string::npos, true);

	capture.clear();
	Image empty;
	empty.resize(2, 2);
	EXPECT_EQ(capture.last_message(), "Cannot resize image before creating it, use set_data() first.");
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	dxt.resize(8, 8);
	EXPECT_EQ(capture.last_message(), "Cannot resize in compressed image formats.");
	dxt.resize_to_po2();
	EXPECT_EQ(capture.last_message(), "Cannot resize in compressed image formats.");

	// The same size changes nothing, not even a packed format's pixels.
	capture.clear();
	img.resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(bytes_of(img), before);
	EXPECT_TRUE(capture.empty());
}

TEST(ImageResize, PowersOfTwo) {
	Image img(100, 30, false, Image::FORMAT_L8);
	img.resize_to_po2();
	EXPECT_EQ(img.get_width(), 128);
	EXPECT_EQ(img.get_height(), 32);
	Image square(100, 30, false, Image::FORMAT_L8);
	square.resize_to_po2(true, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(square.get_width(), 128);
	EXPECT_EQ(square.get_height(), 128);
	Image same(64, 64, false, Image::FORMAT_L8);
	const uint8_t *before = same.ptr();
	same.resize_to_po2();
	EXPECT_EQ(same.ptr(), before);
}

// Pillow's nearest filter and its bilinear filter when enlarging (where it
// has no antialiasing support to widen) are the same definitions: centres
// of pixels mapped onto each other, edges clamped. Nearest agrees exactly;
// bilinear works in 8-bit fixed point and truncates twice where Pillow
// rounds, so it may lie up to two steps apart.
TEST(ImageResize, AgreesWithPillow) {
	using namespace image_test_tools;
	if (pillow_python() == nullptr) {
		GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
	}
	TempDir dir;
	ASSERT_TRUE(dir.ok());

	struct Case {
		Image::Format format;
		const char *mode;
		int src_w, src_h, dst_w, dst_h;
		Image::Interpolation interpolation;
		const char *filter;
		int tolerance;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, "RGBA", 37, 23, 16, 9, Image::INTERPOLATE_NEAREST, "NEAREST", 0 },
		{ Image::FORMAT_L8, "L", 17, 13, 61, 40, Image::INTERPOLATE_NEAREST, "NEAREST", 0 },
		{ Image::FORMAT_RGB8, "RGB", 16, 12, 47, 29, Image::INTERPOLATE_BILINEAR, "BILINEAR", 2 },
		{ Image::FORMAT_L8, "L", 9, 7, 64, 64, Image::INTERPOLATE_BILINEAR, "BILINEAR", 2 },
	};
	std::ostringstream program;
	program << "from PIL import Image\n";
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case &c = cases[i];
		Image img(c.src_w, c.src_h, false, c.format);
		random_fill(img, uint32_t(100 + i));
		write_file(dir.path("in" + std::to_string(i)), img.ptr(), size_t(img.get_data_size()));
		program << "src = Image.frombytes('" << c.mode << "', (" << c.src_w << ", " << c.src_h << "), open('" << dir.path("in" + std::to_string(i)) << "', 'rb').read())\n"
				<< "open('" << dir.path("out" + std::to_string(i)) << "', 'wb').write(src.resize((" << c.dst_w << ", " << c.dst_h << "), Image.Resampling." << c.filter << ").tobytes())\n";
	}
	bool ok = false;
	const std::string output = run_pillow(dir, program.str(), ok);
	ASSERT_TRUE(ok) << output;

	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case &c = cases[i];
		Image img(c.src_w, c.src_h, false, c.format);
		random_fill(img, uint32_t(100 + i));
		img.resize(c.dst_w, c.dst_h, c.interpolation);
		const std::vector<uint8_t> reference = read_file(dir.path("out" + std::to_string(i)));
		ASSERT_EQ(reference.size(), size_t(img.get_data_size())) << i;
		int worst = 0;
		for (size_t k = 0; k < reference.size(); k++) {
			worst = std::max(worst, std::abs(int(reference[k]) - int(img.ptr()[k])));
		}
		EXPECT_LE(worst, c.tolerance) << "case " << i << " (" << c.filter << ")";
	}
}

} // namespace test_local_image_resize
