// Image data model: format tables, level sizes and offsets, construction and
// validation, the 3-D stack check and the codec hook dispatch.

#include "core/io/image.h"

#include "core/math/color.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"

#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test_local_image {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class ImageReports : public ::testing::Test {
protected:
	// Images handed to the codec slots are objects of their own.
	ObjectEnvironment objects;
	ErrorCapture capture;

	bool reported(const std::string &p_text) const {
		for (const ErrorCapture::Report &r : capture.reports()) {
			if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
				return true;
			}
		}
		return false;
	}
};

TEST_F(ImageReports, FormatTableKeepsItsIrregularEntries) {
	EXPECT_EQ(utf8(Image::get_format_name(Image::FORMAT_RGB565)), "RGBA5551");
	EXPECT_EQ(utf8(Image::get_format_name(Image::FORMAT_DXT5_RA_AS_RG)), "FORMAT_DXT5_RA_AS_RG");
	EXPECT_EQ(Image::get_format_size_shift(Image::FORMAT_ASTC_8x8), 2);
	EXPECT_EQ(Image::get_format_size_shift(Image::FORMAT_ASTC_8x8_HDR), 0);
	EXPECT_EQ(Image::get_format_block_dimension(Image::FORMAT_ASTC_8x8_HDR), 8);
	EXPECT_EQ(Image::get_format_pixel_bytes(Image::FORMAT_RGBAF), 16);
	EXPECT_EQ(Image::get_format_pixel_bytes(Image::FORMAT_RGBA16I), 8);
	EXPECT_EQ(utf8(Image::get_format_name(Image::FORMAT_RGBA16I)), "RGBA16Int");
	EXPECT_TRUE(capture.empty());

	for (int f = 0; f < Image::FORMAT_MAX; f++) {
		EXPECT_EQ(Image::is_format_compressed(Image::Format(f)), f >= 17 && f <= 38) << f;
		EXPECT_EQ(Image::_format_from_name(Image::get_format_name(Image::Format(f))), f);
	}

	// Outside the table.
	EXPECT_EQ(Image::get_format_pixel_bytes(Image::FORMAT_MAX), 0);
	EXPECT_EQ(Image::get_format_size_shift(Image::Format(-1)), 0);
	EXPECT_TRUE(Image::get_format_name(Image::FORMAT_MAX).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last_error().find("p_format"), std::string::npos);
	EXPECT_NE(capture.last_error().find("FORMAT_MAX"), std::string::npos);
}

TEST(Image, FormatNamesAsSavedData) {
	EXPECT_EQ(Image::_format_from_name("RGBA5551"), Image::FORMAT_RGB565);
	EXPECT_EQ(Image::_format_from_name("DXT5_RA_AS_RG"), Image::FORMAT_MAX);
	EXPECT_EQ(Image::_format_from_name("FORMAT_DXT5_RA_AS_RG"), Image::FORMAT_DXT5_RA_AS_RG);
	EXPECT_EQ(Image::_format_from_name("rgba8"), Image::FORMAT_MAX);
}

TEST_F(ImageReports, LevelSizesAndOffsets) {
	// 64 + 16 + 4 bytes; level 2 starts at 80; there is no level 3.
	Image rgba(4, 4, true, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba.get_data_size(), 84);
	EXPECT_EQ(rgba.get_mipmap_count(), 2);
	EXPECT_EQ(rgba.get_mipmap_offset(0), 0);
	EXPECT_EQ(rgba.get_mipmap_offset(1), 64);
	EXPECT_EQ(rgba.get_mipmap_offset(2), 80);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(rgba.get_mipmap_offset(3), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last_error().find("p_mipmap"), std::string::npos);
	EXPECT_NE(capture.last_error().find("get_mipmap_count() + 1"), std::string::npos);

	// Every DXT1 level is one 4 x 4 block of 8 bytes; the instance walk keeps
	// the block edge, the static one halves down to 1.
	Image dxt1(4, 4, true, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt1.get_data_size(), 24);
	int64_t ofs, len;
	int w, h;
	dxt1.get_mipmap_offset_length_and_size(2, ofs, len, w, h);
	EXPECT_EQ(ofs, 16);
	EXPECT_EQ(len, 8);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(Image::get_image_mipmap_offset_and_dimensions(4, 4, Image::FORMAT_DXT1, 2, w, h), 16);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(h, 1);

	struct Case {
		int width, height;
		Image::Format format;
		bool mipmaps;
		int64_t bytes;
	};
	const Case cases[] = {
		{ 1, 1, Image::FORMAT_RGBA8, true, 4 },
		{ 8, 8, Image::FORMAT_DXT1, false, 32 },
		{ 1, 1, Image::FORMAT_DXT5, false, 16 },
		{ 1, 1, Image::FORMAT_ASTC_8x8, false, 16 },
		{ 1, 1, Image::FORMAT_ASTC_8x8_HDR, false, 64 },
		{ 5, 3, Image::FORMAT_L8, true, 15 + 2 + 1 },
		{ 1, 4, Image::FORMAT_RGB8, true, 12 + 6 + 3 },
		{ 6, 6, Image::FORMAT_RGTC_R, false, (8 * 8) >> 1 },
		// 64-bit arithmetic: 16 * (4^15 - 1) / 3 bytes, and far past 2^32.
		{ 16384, 16384, Image::FORMAT_RGBAF, true, 5726623056LL },
		{ Image::MAX_WIDTH, Image::MAX_HEIGHT, Image::FORMAT_RGBAF, false, int64_t(1) << 52 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Image::get_image_data_size(c.width, c.height, c.format, c.mipmaps), c.bytes) << c.width << "x" << c.height << " format " << c.format;
	}
	EXPECT_EQ(Image::get_image_required_mipmaps(1, 1, Image::FORMAT_RGBA8), 0);
	EXPECT_EQ(Image::get_image_required_mipmaps(5, 3, Image::FORMAT_RGBA8), 2);
	EXPECT_EQ(Image::get_image_required_mipmaps(1, 4, Image::FORMAT_RGBA8), 2);
	EXPECT_EQ(Image::get_image_mipmap_offset(4, 4, Image::FORMAT_RGBA8, 0), 0);
	EXPECT_EQ(Image::get_image_mipmap_offset(4, 4, Image::FORMAT_RGBA8, 2), 80);

	// A limit past the end of the chain goes on with 1 x 1 levels.
	int mm, mm_w, mm_h;
	EXPECT_EQ(Image::_get_dst_image_size(2, 2, Image::FORMAT_L8, mm, 3, &mm_w, &mm_h), 4 + 1 + 1 + 1);
	EXPECT_EQ(mm, 3);
	EXPECT_EQ(mm_w, 1);
	EXPECT_EQ(mm_h, 1);
	EXPECT_TRUE(capture.count() == 1u);
}

TEST_F(ImageReports, ConstructionValidatesInOrder) {
	struct Case {
		int width, height;
		int format;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 4, Image::FORMAT_L8, "Condition \"p_width <= 0\" is true.", "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 4, -2, Image::FORMAT_L8, "Condition \"p_height <= 0\" is true.", "The Image height specified (-2 pixels) must be greater than 0 pixels." },
		{ Image::MAX_WIDTH + 1, 1, Image::FORMAT_L8, "Condition \"p_width > MAX_WIDTH\" is true.", "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, Image::MAX_HEIGHT + 1, Image::FORMAT_L8, "Condition \"p_height > MAX_HEIGHT\" is true.", "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		// The product is not allowed to wrap to 0.
		{ 65536, 65536, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, Image::FORMAT_MAX, "p_format", "The Image format specified (47) is out of range. See Image's Format enum." },
		{ 4, 4, -1, "p_format", "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Case &c : cases) {
		capture.clear();
		Image img(c.width, c.height, true, Image::Format(c.format));
		EXPECT_TRUE(img.is_empty());
		EXPECT_EQ(img.get_width(), 0);
		// The flag asked for is kept even when the arguments are refused.
		EXPECT_TRUE(img.has_mipmaps());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_NE(capture.last_error().find(c.condition), std::string::npos) << capture.last_error();
		EXPECT_EQ(capture.last_message(), c.message);
	}

	// 16384 x 16384 is within the limits (a format of a quarter byte per
	// pixel keeps the test light).
	capture.clear();
	Image big;
	big.initialize_data(16384, 16384, false, Image::FORMAT_ASTC_8x8);
	EXPECT_EQ(big.get_data_size(), 16384 * 16384 / 4);
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageReports, CopyingConstructionChecksTheDataSize) {
	Vector<uint8_t> short_data;
	short_data.resize(80);
	Image img(4, 4, true, Image::FORMAT_RGBA8, short_data);
	EXPECT_TRUE(img.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed.");
	EXPECT_EQ(capture.last_message(), "Expected Image data size of 4x4x4 (RGBA8 with 2 mipmaps) = 84 bytes, got 80 bytes instead.");

	capture.clear();
	Vector<uint8_t> odd;
	odd.resize(2);
	img.set_data(2, 1, true, Image::FORMAT_L8, odd);
	EXPECT_EQ(capture.last_message(), "Expected Image data size of 2x1x1 (Lum8 with 1 mipmap) = 3 bytes, got 2 bytes instead.");
	odd.resize(3);
	capture.clear();
	img.set_data(2, 2, false, Image::FORMAT_L8, odd);
	EXPECT_EQ(capture.last_message(), "Expected Image data size of 2x2x1 (Lum8 without mipmaps) = 4 bytes, got 3 bytes instead.");
	EXPECT_TRUE(img.is_empty());

	// The right size is taken and shared, not copied.
	Vector<uint8_t> good;
	good.resize(84);
	good.set(83, 7);
	capture.clear();
	img.set_data(4, 4, true, Image::FORMAT_RGBA8, good);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(img.ptr(), good.ptr());
	EXPECT_EQ(img.get_data()[83], 7);
}

TEST(Image, CopiesShareDataUntilOneWrites) {
	Image a(2, 2, false, Image::FORMAT_RGBA8);
	a.fill(Color(1, 0, 0, 1));
	Image b;
	b._copy_internals(a);
	EXPECT_EQ(a.ptr(), b.ptr());
	b.set_pixel(0, 0, Color(0, 0, 1, 1));
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a.get_pixel(0, 0).b, 0.0f);
	EXPECT_EQ(b.get_pixel(0, 0).b, 1.0f);
	EXPECT_EQ(b.get_size(), Vector2i(2, 2));
}

TEST(Image, ThreeDimensionalStackCheck) {
	// 4 x 4 x 2 with mipmaps: levels 4x4x2, 2x2x1, 1x1x1 take 2 + 1 + 1 images.
	Image l0a(4, 4, false, Image::FORMAT_RGBA8);
	Image l0b(4, 4, false, Image::FORMAT_RGBA8);
	Image l1(2, 2, false, Image::FORMAT_RGBA8);
	Image l2(1, 1, false, Image::FORMAT_RGBA8);
	Image extra(1, 1, false, Image::FORMAT_RGBA8);
	Image wrong_format(2, 2, false, Image::FORMAT_RGB8);
	Image wrong_size(3, 2, false, Image::FORMAT_RGBA8);
	Image with_mipmaps(2, 2, true, Image::FORMAT_RGBA8);
	Image empty;

	auto check = [](std::initializer_list<const Image *> p_images, bool p_mipmaps = true) {
		std::vector<const Image *> v(p_images);
		return Image::_check_3d_image_stack(Image::FORMAT_RGBA8, 4, 4, 2, p_mipmaps, v.data(), int64_t(v.size()));
	};
	EXPECT_EQ(check({ &l0a, &l0b, &l1, &l2 }), Image::VALIDATE_3D_OK);
	EXPECT_EQ(check({ &l0a, &l0b, &l1, &l2, &extra }), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(check({ &l0a, &l0b, &l1 }), Image::VALIDATE_3D_MISSING_IMAGES);
	EXPECT_EQ(check({ &l0a, &l0b, &empty, &l2 }), Image::VALIDATE_3D_EMPTY_IMAGE);
	EXPECT_EQ(check({ &l0a, nullptr, &l1, &l2 }), Image::VALIDATE_3D_EMPTY_IMAGE);
	EXPECT_EQ(check({ &l0a, &l0b, &wrong_format, &l2 }), Image::VALIDATE_3D_FORMAT_MISMATCH);
	EXPECT_EQ(check({ &l0a, &wrong_size, &l1, &l2 }), Image::VALIDATE_3D_SIZE_MISMATCH);
	EXPECT_EQ(check({ &l0a, &l0b, &with_mipmaps, &l2 }), Image::VALIDATE_3D_HAS_MIPMAPS);
	EXPECT_EQ(check({ &l0a, &l0b }, false), Image::VALIDATE_3D_OK);
	EXPECT_EQ(check({ &l0a, &l0b, &l1 }, false), Image::VALIDATE_3D_TOO_MANY_IMAGES);

	EXPECT_EQ(utf8(Image::get_3d_image_stack_error_text(Image::VALIDATE_3D_OK)), "Ok");
	EXPECT_EQ(utf8(Image::get_3d_image_stack_error_text(Image::VALIDATE_3D_HAS_MIPMAPS)), "Image has included mipmaps");
	EXPECT_EQ(utf8(Image::get_3d_image_stack_error_text(Image::VALIDATE_3D_TOO_MANY_IMAGES)), "Too many Images");
	EXPECT_TRUE(Image::get_3d_image_stack_error_text(Image::Image3DValidateError(99)).is_empty());
}

/* Codec hooks: in this build only PNG fills its slots, so every other codec
 * gives its "not available" outcome. */

TEST_F(ImageReports, CompressionWithoutCompressors) {
	Image img(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img.compress(Image::COMPRESS_S3TC), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last_error(), "Parameter \"_image_compress_bc_func\" is null.");
	const struct {
		Image::CompressMode mode;
		const char *text;
	} slots[] = {
		{ Image::COMPRESS_ETC, "Parameter \"_image_compress_etc1_func\" is null." },
		{ Image::COMPRESS_ETC2, "Parameter \"_image_compress_etc2_func\" is null." },
		{ Image::COMPRESS_BPTC, "Parameter \"_image_compress_bptc_func\" is null." },
		{ Image::COMPRESS_ASTC, "Parameter \"_image_compress_astc_func\" is null." },
	};
	for (const auto &s : slots) {
		EXPECT_EQ(img.compress(s.mode), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last_error(), s.text);
	}

	capture.clear();
	EXPECT_EQ(img.compress(Image::CompressMode(5)), ERR_INVALID_PARAMETER);
	EXPECT_NE(capture.last_error().find("p_mode"), std::string::npos);
	EXPECT_EQ(capture.last_message(), "Invalid compress mode.");
	EXPECT_EQ(img.compress(Image::COMPRESS_S3TC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_NE(capture.last_error().find("COMPRESS_SOURCE_MAX"), std::string::npos);
	EXPECT_EQ(capture.last_message(), "Invalid compress source.");

	EXPECT_EQ(img.compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_RGBA), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	capture.clear();
	EXPECT_EQ(img.compress_from_channels(Image::CompressMode(7), Image::USED_CHANNELS_RGBA), OK);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(img.get_format(), Image::FORMAT_RGBA8);

	Image empty;
	EXPECT_EQ(empty.compress(Image::COMPRESS_S3TC), ERR_INVALID_DATA);

	// No decompressor: every format, compressed or not, without a report.
	capture.clear();
	for (int f = 0; f < Image::FORMAT_MAX; f++) {
		Image any(4, 4, false, Image::Format(f));
		EXPECT_EQ(any.decompress(), ERR_UNAVAILABLE) << f;
	}
	EXPECT_TRUE(capture.empty());
	for (const char *tag : { "astc", "bptc", "etc2", "s3tc", "etc" }) {
		EXPECT_FALSE(Image::has_decompressor(tag)) << tag;
	}
}

namespace fake_codecs {

int calls = 0;
Image::UsedChannels last_channels = Image::USED_CHANNELS_L;

// A stand-in compressor: the image takes a compressed format of its size.
void compress_etc2(Image *p_image, Image::UsedChannels p_channels) {
	calls++;
	last_channels = p_channels;
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_ETC2_RGBA8);
}

void decompress_etc2(Image *p_image) {
	calls++;
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8);
}

Error save_jpg(const String &p_path, const Ref<Image> &p_image, float p_quality) {
	calls++;
	return p_quality == 0.5f && p_image->get_width() == 3 ? OK : FAILED;
}

} // namespace fake_codecs

TEST_F(ImageReports, FilledSlotsAreCalled) {
	Image::_image_compress_etc2_func = &fake_codecs::compress_etc2;
	Image::_image_decompress_etc2_func = &fake_codecs::decompress_etc2;
	Image::_jpg_saver_func = &fake_codecs::save_jpg;
	fake_codecs::calls = 0;

	Image img(3, 3, false, Image::FORMAT_RGB8);
	img.fill(Color(1, 0, 0, 1));
	EXPECT_EQ(img.compress(Image::COMPRESS_ETC2, Image::COMPRESS_SOURCE_GENERIC), OK);
	// The channels come from the detection of the source.
	EXPECT_EQ(fake_codecs::last_channels, Image::USED_CHANNELS_R);
	EXPECT_EQ(img.get_format(), Image::FORMAT_ETC2_RGBA8);
	EXPECT_TRUE(Image::has_decompressor("etc2"));
	EXPECT_EQ(img.decompress(), OK);
	EXPECT_EQ(img.get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img.save_jpg("x.jpg", 0.5f), OK);
	EXPECT_EQ(fake_codecs::calls, 3);
	EXPECT_TRUE(capture.empty());

	Image::_image_compress_etc2_func = nullptr;
	Image::_image_decompress_etc2_func = nullptr;
	Image::_jpg_saver_func = nullptr;
}

TEST_F(ImageReports, SavingWithoutCodecs) {
	Image img(2, 2, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img.save_jpg("a.jpg"), ERR_UNAVAILABLE);
	EXPECT_EQ(img.save_exr("a.exr"), ERR_UNAVAILABLE);
	EXPECT_EQ(img.save_dds("a.dds"), ERR_UNAVAILABLE);
	EXPECT_EQ(img.save_webp("a.webp"), ERR_UNAVAILABLE);
	EXPECT_TRUE(img.save_jpg_to_buffer().is_empty());
	EXPECT_TRUE(img.save_exr_to_buffer().is_empty());
	EXPECT_TRUE(img.save_dds_to_buffer().is_empty());
	// The missing slot is found before the quality is checked.
	EXPECT_TRUE(img.save_webp_to_buffer(true, 2.0f).is_empty());
	EXPECT_EQ(img.save_webp("a.webp", true, 2.0f), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageReports, LoadingWithoutCodecs) {
	Image img(2, 2, false, Image::FORMAT_RGBA8);
	Vector<uint8_t> bytes;
	EXPECT_EQ(img.load_png_from_buffer(bytes), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");

	bytes.push_back(1);
	EXPECT_EQ(img.load_jpg_from_buffer(bytes), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Parameter \"p_loader\" is null.");
	EXPECT_EQ(img.load_webp_from_buffer(bytes), ERR_INVALID_PARAMETER);

	const struct {
		Error (Image::*load)(const Vector<uint8_t> &);
		const char *slot;
		const char *message;
	} modules[] = {
		{ &Image::load_tga_from_buffer, "Parameter \"_tga_mem_loader_func\" is null.", "The TGA module isn't enabled. Recompile the Quarn editor or export template binary with the `module_tga_enabled=yes` SCons option." },
		{ &Image::load_bmp_from_buffer, "Parameter \"_bmp_mem_loader_func\" is null.", "The BMP module isn't enabled. Recompile the Quarn editor or export template binary with the `module_bmp_enabled=yes` SCons option." },
		{ &Image::load_dds_from_buffer, "Parameter \"_dds_mem_loader_func\" is null.", "The DDS module isn't enabled. Recompile the Quarn editor or export template binary with the `module_dds_enabled=yes` SCons option." },
		{ &Image::load_ktx_from_buffer, "Parameter \"_ktx_mem_loader_func\" is null.", "The KTX module isn't enabled. Recompile the Quarn editor or export template binary with the `module_ktx_enabled=yes` SCons option." },
		{ &Image::load_exr_from_buffer, "Parameter \"_exr_mem_loader_func\" is null.", "The TinyEXR module isn't enabled. Recompile the Quarn editor or export template binary with the `tinyexr_export_templates=yes` SCons option." },
	};
	for (const auto &m : modules) {
		EXPECT_EQ((img.*m.load)(bytes), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last_error(), m.slot);
		EXPECT_EQ(capture.last_message(), m.message);
	}
	EXPECT_EQ(img.load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last_error(), "Parameter \"_svg_scalable_mem_loader_func\" is null.");
	EXPECT_EQ(capture.last_message(), "The SVG module isn't enabled. Recompile the Quarn editor or export template binary with the `module_svg_enabled=yes` SCons option.");

	// Nothing was changed by the failures.
	EXPECT_EQ(img.get_width(), 2);
	EXPECT_EQ(img.get_format(), Image::FORMAT_RGBA8);

	// With no decoder at all, construction from encoded bytes stays empty.
	capture.clear();
	const uint8_t junk[4] = { 1, 2, 3, 4 };
	Image decoded(junk, 4);
	EXPECT_TRUE(decoded.is_empty());
	EXPECT_TRUE(capture.empty());
}

/* Running out of memory */

// An image with its own (unshared) copy of p_from's data.
void unique_copy(const Image &p_from, Image &r_to) {
	Vector<uint8_t> data = p_from.get_data();
	data.ptrw();
	r_to.initialize_data(p_from.get_width(), p_from.get_height(), p_from.has_mipmaps(), p_from.get_format(), data);
}

bool same(const Image &p_a, const Image &p_b) {
	return p_a.get_format() == p_b.get_format() && p_a.get_width() == p_b.get_width() && p_a.get_height() == p_b.get_height() && p_a.has_mipmaps() == p_b.has_mipmaps() && p_a.get_data() == p_b.get_data();
}

// Each operation with its n-th allocation failing, for n = 1, 2, ... until
// it runs through: the image is always either exactly as it was or the
// finished result, never a half-made one.
TEST_F(ImageReports, RunningOutOfMemoryLeavesTheImageWholeOrDone) {
	{
		// Images are objects: the object table grows here, not under the
		// failing allocations below, where the operations make their
		// temporary images.
		Image warm_up[16];
	}
	Image rgba(12, 7, true, Image::FORMAT_RGBA8);
	for (int64_t i = 0; i < rgba.get_data_size(); i++) {
		rgba.ptrw()[i] = uint8_t(i * 37);
	}
	Image packed(12, 7, true, Image::FORMAT_RGBA4444);
	for (int64_t i = 0; i < packed.get_data_size(); i++) {
		packed.ptrw()[i] = uint8_t(i * 11);
	}
	Image flat(12, 7, false, Image::FORMAT_RGB8);
	for (int64_t i = 0; i < flat.get_data_size(); i++) {
		flat.ptrw()[i] = uint8_t(i * 5);
	}
	const struct {
		const char *name;
		const Image *source;
		std::function<void(Image &)> run;
	} operations[] = {
		{ "convert", &rgba, [](Image &r_img) { r_img.convert(Image::FORMAT_RGBAF); } },
		{ "convert direct", &rgba, [](Image &r_img) { r_img.convert(Image::FORMAT_LA8); } },
		{ "resize nearest", &packed, [](Image &r_img) { r_img.resize(5, 9, Image::INTERPOLATE_NEAREST); } },
		{ "resize bilinear", &rgba, [](Image &r_img) { r_img.resize(30, 3, Image::INTERPOLATE_BILINEAR); } },
		{ "resize cubic", &packed, [](Image &r_img) { r_img.resize(20, 20, Image::INTERPOLATE_CUBIC); } },
		{ "resize trilinear", &rgba, [](Image &r_img) { r_img.resize(4, 2, Image::INTERPOLATE_TRILINEAR); } },
		{ "resize lanczos", &rgba, [](Image &r_img) { r_img.resize(7, 7, Image::INTERPOLATE_LANCZOS); } },
		{ "crop", &rgba, [](Image &r_img) { r_img.crop_from_point(2, 1, 20, 3); } },
		{ "mipmaps", &packed, [](Image &r_img) { r_img.clear_mipmaps(); r_img.generate_mipmaps(); } },
		{ "rotate", &flat, [](Image &r_img) { r_img.rotate_90(CLOCKWISE); } },
		{ "initialize", &rgba, [](Image &r_img) { r_img.initialize_data(9, 9, true, Image::FORMAT_RGBAH); } },
	};
	for (const auto &op : operations) {
		Image expected;
		unique_copy(*op.source, expected);
		op.run(expected);
		ASSERT_FALSE(same(expected, *op.source)) << op.name;
		bool finished = false;
		for (uint32_t n = 1; n < 200 && !finished; n++) {
			Image img;
			unique_copy(*op.source, img);
			if (std::string(op.name) == "mipmaps") {
				img.clear_mipmaps(); // shrinking happens before the countdown
			}
			{
				FailAllocation fail(n);
				op.run(img);
				finished = !fail.happened();
			}
			Image before;
			unique_copy(*op.source, before);
			if (std::string(op.name) == "mipmaps") {
				before.clear_mipmaps();
			}
			EXPECT_TRUE(same(img, before) || same(img, expected)) << op.name << " failing allocation " << n;
		}
		EXPECT_TRUE(finished) << op.name;
	}
}

} // namespace test_local_image
