// The PNG codec: files made by ImageMagick decode as designed; written files
// pass pngcheck and read back in Pillow; the lossless packing; the image
// hooks; headers that promise too much; and damaged files of every kind
// are refused or load cleanly.

#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"

#include "core/io/image.h"
#include "core/math/color.h"

#include "core/object/object_test_support.h"
#include "test_support.h"
#include "tests/core/io/image_test_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace test_local_png {

using namespace image_test_tools;

class PNGReports : public ::testing::Test {
protected:
	// Images handed to the codec slots are objects of their own.
	ObjectEnvironment objects;
	ErrorCapture capture;
};

Error decode(const std::vector<uint8_t> &p_png, Image &r_image, bool p_force_linear = false) {
	return PNGDriverCommon::png_to_image(p_png.data(), p_png.size(), p_force_linear, &r_image);
}

std::vector<uint8_t> encode(const Image &p_image) {
	Vector<uint8_t> buffer;
	EXPECT_EQ(PNGDriverCommon::image_to_png(&p_image, buffer), OK);
	return image_test_tools::to_std(buffer);
}

// A chunk with its length and CRC, for hand-made files.
void append_chunk(std::vector<uint8_t> &r_png, const char *p_type, const std::vector<uint8_t> &p_data) {
	auto be32 = [&](uint32_t p_v) {
		for (int s = 24; s >= 0; s -= 8) {
			r_png.push_back(uint8_t(p_v >> s));
		}
	};
	be32(uint32_t(p_data.size()));
	const size_t start = r_png.size();
	r_png.insert(r_png.end(), p_type, p_type + 4);
	r_png.insert(r_png.end(), p_data.begin(), p_data.end());
	uint32_t crc = 0xffffffffu;
	for (size_t i = start; i < r_png.size(); i++) {
		crc ^= r_png[i];
		for (int k = 0; k < 8; k++) {
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
		}
	}
	be32(~crc);
}

std::vector<uint8_t> hand_made_png(uint32_t p_width, uint32_t p_height, size_t p_idat_bytes) {
	std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	std::vector<uint8_t> ihdr;
	for (uint32_t v : { p_width, p_height }) {
		for (int s = 24; s >= 0; s -= 8) {
			ihdr.push_back(uint8_t(v >> s));
		}
	}
	ihdr.insert(ihdr.end(), { 8, 6, 0, 0, 0 }); // 8-bit RGBA
	append_chunk(png, "IHDR", ihdr);
	std::vector<uint8_t> idat = { 0x78, 0x9c };
	idat.resize(p_idat_bytes, 0);
	append_chunk(png, "IDAT", idat);
	append_chunk(png, "IEND", {});
	return png;
}

// Fixtures drawn by ImageMagick, decoded by us and by Pillow.
TEST(PNG, DecodesFilesOfEveryColourType) {
	const char *convert = imagemagick_convert();
	if (convert == nullptr) {
		GTEST_SKIP() << "ImageMagick (imagemagick) is not installed";
	}
	TempDir dir;
	ASSERT_TRUE(dir.ok());
	struct Case {
		const char *name;
		const char *arguments;
		Image::Format format;
	};
	const Case cases[] = {
		{ "rgba16", "-size 3x2 xc:'srgba(255,0,0,0.5)' -fill 'srgba(10,200,30,1)' -draw 'point 1,1' -depth 16 PNG64:", Image::FORMAT_RGBA8 },
		{ "palette_trns", "-size 3x1 xc:red -fill blue -draw 'point 1,0' -fill lime -draw 'point 2,0' -transparent blue PNG8:", Image::FORMAT_RGBA8 },
		{ "palette", "-size 3x1 xc:red -fill blue -draw 'point 1,0' PNG8:", Image::FORMAT_RGB8 },
		{ "grey_trns", "-size 3x1 xc:'gray(40%)' -fill black -draw 'point 1,0' -transparent black -define png:color-type=0 ", Image::FORMAT_LA8 },
		{ "grey", "-size 2x1 xc:'gray(40%)' -strip -define png:color-type=0 -define png:bit-depth=8 ", Image::FORMAT_L8 },
		{ "grey_alpha", "-size 2x1 xc:'graya(40%,0.5)' -strip -define png:color-type=4 ", Image::FORMAT_LA8 },
		{ "grey1", "-size 9x1 xc:white -fill black -draw 'point 1,0' -strip -define png:bit-depth=1 -define png:color-type=0 ", Image::FORMAT_L8 },
		{ "interlaced", "-size 11x7 plasma:fractal -depth 8 -interlace PNG -strip -define png:color-type=2 ", Image::FORMAT_RGB8 },
	};
	for (const Case &c : cases) {
		const std::string file = dir.path(std::string(c.name) + ".png");
		const std::string command = std::string(convert) + " " + c.arguments + "'" + file + "'";
		std::string out;
		ASSERT_TRUE(run_tool(command, "", &out)) << command;
	}

	std::ostringstream program;
	program << "from PIL import Image\n";
	for (const Case &c : cases) {
		// Pillow's RGBA bytes of each file, as the second judge.
		program << "open('" << dir.path(std::string(c.name) + ".rgba") << "', 'wb').write(Image.open('" << dir.path(std::string(c.name) + ".png") << "').convert('RGBA').tobytes())\n";
	}
	bool pillow = pillow_python() != nullptr;
	if (pillow) {
		bool ok = false;
		const std::string output = run_pillow(dir, program.str(), ok);
		ASSERT_TRUE(ok) << output;
	}

	for (const Case &c : cases) {
		const std::vector<uint8_t> png = read_file(dir.path(std::string(c.name) + ".png"));
		Image img;
		ASSERT_EQ(decode(png, img), OK) << c.name;
		EXPECT_EQ(img.get_format(), c.format) << c.name;
		EXPECT_FALSE(img.has_mipmaps());
		if (!pillow) {
			continue;
		}
		// Compare as RGBA; 16-bit samples may round differently by one.
		img.convert(Image::FORMAT_RGBA8);
		const std::vector<uint8_t> reference = read_file(dir.path(std::string(c.name) + ".rgba"));
		ASSERT_EQ(reference.size(), size_t(img.get_data_size())) << c.name;
		const int tolerance = std::string(c.name) == "rgba16" ? 1 : 0;
		for (size_t i = 0; i < reference.size(); i++) {
			ASSERT_LE(std::abs(int(reference[i]) - int(img.ptr()[i])), tolerance) << c.name << " byte " << i;
		}
	}
}

// Interlaced files of 16-bit samples decode to the bytes the same pixels
// give without interlacing.
TEST(PNG, InterlacedSixteenBitFiles) {
	const char *convert = imagemagick_convert();
	if (convert == nullptr) {
		GTEST_SKIP() << "ImageMagick (imagemagick) is not installed";
	}
	TempDir dir;
	const struct {
		const char *name;
		const char *draw;
		const char *type;
		Image::Format format;
	} cases[] = {
		{ "grey", "-colorspace gray", "-define png:color-type=0", Image::FORMAT_L8 },
		{ "grey_alpha", "-colorspace gray -alpha set -channel A -fx 'u.r' +channel", "-define png:color-type=4", Image::FORMAT_LA8 },
		{ "rgb", "", "-define png:color-type=2", Image::FORMAT_RGB8 },
		{ "rgba", "-alpha set -channel A -fx '0.2 + u.g / 2' +channel", "-define png:color-type=6", Image::FORMAT_RGBA8 },
	};
	for (const auto &c : cases) {
		const std::string interlaced = dir.path(std::string(c.name) + "_i.png");
		const std::string plain = dir.path(std::string(c.name) + ".png");
		std::string out;
		ASSERT_TRUE(run_tool(std::string(convert) + " -seed 7 -size 9x6 plasma:fractal -depth 16 " + c.draw + " -strip " + c.type + " -interlace PNG '" + interlaced + "'", "", &out)) << c.name;
		ASSERT_TRUE(run_tool(std::string(convert) + " '" + interlaced + "' -depth 16 " + c.type + " -interlace none '" + plain + "'", "", &out)) << c.name;
		Image a, b;
		ASSERT_EQ(decode(read_file(interlaced), a), OK) << c.name;
		ASSERT_EQ(decode(read_file(plain), b), OK) << c.name;
		EXPECT_EQ(a.get_format(), c.format) << c.name;
		ASSERT_EQ(a.get_data_size(), b.get_data_size()) << c.name;
		// The gamma curve may round a value the other way; the colour of a
		// barely opaque RGBA pixel passes through premultiplied values and
		// may move a little further.
		const bool rgba = c.format == Image::FORMAT_RGBA8;
		for (int64_t i = 0; i < a.get_data_size(); i++) {
			const bool translucent_colour = rgba && i % 4 != 3 && a.ptr()[i - i % 4 + 3] < 255;
			ASSERT_LE(std::abs(int(a.ptr()[i]) - int(b.ptr()[i])), translucent_colour ? 3 : 1) << c.name << " byte " << i;
		}
	}
}

TEST(PNG, SixteenBitFilesWithoutColourSpaceAreSrgbUnlessLinearIsAsked) {
	const char *convert = imagemagick_convert();
	if (convert == nullptr) {
		GTEST_SKIP() << "ImageMagick (imagemagick) is not installed";
	}
	TempDir dir;
	const std::string file = dir.path("g16.png");
	ASSERT_TRUE(run_tool(std::string(convert) + " -size 2x1 xc:'gray(50%)' -depth 16 -strip -define png:color-type=0 '" + file + "'", "", nullptr));
	const std::vector<uint8_t> png = read_file(file);
	Image srgb, linear;
	ASSERT_EQ(decode(png, srgb), OK);
	ASSERT_EQ(decode(png, linear, true), OK);
	EXPECT_NEAR(srgb.ptr()[0], 128, 1);
	// Taken as linear light, half intensity is about 188 in sRGB.
	EXPECT_NEAR(linear.ptr()[0], 188, 2);
}

TEST_F(PNGReports, WrittenFilesPassPngcheckAndReadBackInPillow) {
	TempDir dir;
	ASSERT_TRUE(dir.ok());
	struct Case {
		const char *name;
		Image::Format format;
		const char *mode; // what the file holds
		Image::Format as; // our image as those bytes
	};
	const Case cases[] = {
		{ "l8", Image::FORMAT_L8, "L", Image::FORMAT_L8 },
		{ "la8", Image::FORMAT_LA8, "LA", Image::FORMAT_LA8 },
		{ "rgb8", Image::FORMAT_RGB8, "RGB", Image::FORMAT_RGB8 },
		{ "rgba8", Image::FORMAT_RGBA8, "RGBA", Image::FORMAT_RGBA8 },
		{ "opaque", Image::FORMAT_RGBA8, "RGBA", Image::FORMAT_RGBA8 },
		// Formats with an alpha channel keep it.
		{ "rgba4444", Image::FORMAT_RGBA4444, "RGBA", Image::FORMAT_RGBA8 },
		{ "rgbah", Image::FORMAT_RGBAH, "RGBA", Image::FORMAT_RGBA8 },
		{ "rgbaf", Image::FORMAT_RGBAF, "RGBA", Image::FORMAT_RGBA8 },
		{ "rgba16", Image::FORMAT_RGBA16, "RGBA", Image::FORMAT_RGBA8 },
		{ "r8", Image::FORMAT_R8, "RGB", Image::FORMAT_RGB8 },
		{ "rgbe", Image::FORMAT_RGBE9995, "RGB", Image::FORMAT_RGB8 },
	};
	std::ostringstream program;
	program << "from PIL import Image\n";
	std::vector<std::vector<uint8_t>> expected;
	for (const Case &c : cases) {
		Image img(13, 5, true, c.format);
		TestRandom rng(uint32_t(c.format) + 1);
		std::uniform_real_distribution<float> unit(0.0f, 1.0f);
		for (int y = 0; y < 5; y++) {
			for (int x = 0; x < 13; x++) {
				img.set_pixel(x, y, Color(unit(rng.engine), unit(rng.engine), unit(rng.engine), std::string(c.name) == "opaque" ? 1.0f : unit(rng.engine)));
			}
		}
		const std::vector<uint8_t> before = bytes_of(img);
		const std::vector<uint8_t> png = encode(img);
		ASSERT_FALSE(png.empty()) << c.name;
		EXPECT_EQ(bytes_of(img), before) << "the caller's image is never changed";
		write_file(dir.path(std::string(c.name) + ".png"), png.data(), png.size());

		// Our own decoder reads the same bytes back.
		Image back;
		ASSERT_EQ(decode(png, back), OK);
		EXPECT_EQ(back.get_format(), c.as) << c.name;
		Image reference;
		reference._copy_internals(img);
		reference.clear_mipmaps();
		reference.convert(c.as);
		EXPECT_EQ(bytes_of(back), bytes_of(reference)) << c.name;
		expected.push_back(bytes_of(reference));

		program << "im = Image.open('" << dir.path(std::string(c.name) + ".png") << "')\n"
				<< "print(im.mode, im.size[0], im.size[1], im.tobytes().hex())\n";
	}
	EXPECT_TRUE(capture.empty());

	if (tool_available("pngcheck")) {
		for (const Case &c : cases) {
			std::string out;
			EXPECT_TRUE(run_tool("pngcheck '" + dir.path(std::string(c.name) + ".png") + "'", "", &out)) << out;
		}
	}
	if (pillow_python() == nullptr) {
		GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
	}
	bool ok = false;
	std::istringstream lines(run_pillow(dir, program.str(), ok));
	ASSERT_TRUE(ok);
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		std::string mode, hex;
		int w = 0, h = 0;
		lines >> mode >> w >> h >> hex;
		EXPECT_EQ(mode, cases[i].mode) << cases[i].name;
		EXPECT_EQ(w, 13);
		EXPECT_EQ(h, 5);
		std::string expected_hex;
		char buffer[3];
		for (uint8_t b : expected[i]) {
			snprintf(buffer, sizeof(buffer), "%02x", b);
			expected_hex += buffer;
		}
		EXPECT_EQ(hex, expected_hex) << cases[i].name;
	}
}

TEST_F(PNGReports, EncodingAppendsAndRefusesWhatItCannotWrite) {
	Image img(3, 2, false, Image::FORMAT_RGB8);
	random_fill(img, 7);
	Vector<uint8_t> buffer;
	for (int i = 0; i < 10; i++) {
		buffer.push_back(uint8_t(i));
	}
	ASSERT_EQ(PNGDriverCommon::image_to_png(&img, buffer), OK);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(buffer[i], i);
	}
	Image back;
	ASSERT_EQ(PNGDriverCommon::png_to_image(buffer.ptr() + 10, size_t(buffer.size() - 10), false, &back), OK);
	EXPECT_EQ(bytes_of(back), bytes_of(img));
	EXPECT_TRUE(capture.empty());

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_TRUE(ResourceSaverPNG::save_image_to_buffer(empty).is_empty());
	EXPECT_EQ(capture.last_message(), "Can't convert image to PNG.");

	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	Vector<uint8_t> out;
	EXPECT_EQ(PNGDriverCommon::image_to_png(&dxt, out), FAILED);
	EXPECT_EQ(capture.last_error(), "Condition \"source_image->is_compressed()\" is true. Returning: FAILED");
}

TEST_F(PNGReports, LosslessPacking) {
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 }) {
		Ref<Image> img = Image::create_empty(7, 3, false, format);
		random_fill(**img, uint32_t(format));
		const Vector<uint8_t> packed = ImageLoaderPNG::lossless_pack_png(img);
		ASSERT_GT(packed.size(), 4);
		EXPECT_EQ(memcmp(packed.ptr(), "PNG ", 4), 0);
		Ref<Image> back = ImageLoaderPNG::lossless_unpack_png(packed);
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_format(), format);
		EXPECT_EQ(back->get_width(), 7);
		EXPECT_EQ(bytes_of(**back), bytes_of(**img));
	}
	EXPECT_TRUE(capture.empty());

	const uint8_t three[3] = { 'P', 'N', 'G' };
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(three, 3).is_null());
	EXPECT_EQ(capture.last_error(), "Condition \"p_size < 4\" is true. Returning: Ref<Image>()");

	Image img(2, 2, false, Image::FORMAT_L8);
	const std::vector<uint8_t> png = encode(img);
	std::vector<uint8_t> no_space = { 'P', 'N', 'G' };
	no_space.insert(no_space.end(), png.begin(), png.end());
	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(no_space.data(), int(no_space.size())).is_null());
	EXPECT_NE(capture.last_error().find("p_png[3] != ' '"), std::string::npos);

	EXPECT_TRUE(ImageLoaderPNG::lossless_pack_png(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)).is_empty());
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Vector<uint8_t>()");
}

// The image's PNG slots, filled as the loader and saver fill them.
TEST_F(PNGReports, ImageHooks) {
	Image::_png_mem_loader_func = &ImageLoaderPNG::load_mem_png;
	Image::_png_buffer_saver_func = &ResourceSaverPNG::save_image_to_buffer;

	Image img(5, 4, false, Image::FORMAT_RGBA8);
	random_fill(img, 3);
	const Vector<uint8_t> png = img.save_png_to_buffer();
	ASSERT_FALSE(png.is_empty());

	Image loaded(1, 1, false, Image::FORMAT_L8);
	EXPECT_EQ(loaded.load_png_from_buffer(png), OK);
	EXPECT_EQ(bytes_of(loaded), bytes_of(img));
	Image constructed(png.ptr(), int(png.size()));
	EXPECT_EQ(bytes_of(constructed), bytes_of(img));
	EXPECT_TRUE(capture.empty());

	// Bytes that are not a PNG: the image stays as it was.
	Vector<uint8_t> junk;
	for (int i = 0; i < 40; i++) {
		junk.push_back(uint8_t(i * 7));
	}
	EXPECT_EQ(loaded.load_png_from_buffer(junk), ERR_PARSE_ERROR);
	EXPECT_EQ(capture.last_error(), "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR");
	EXPECT_EQ(bytes_of(loaded), bytes_of(img));

	capture.clear();
	Image from_junk(junk.ptr(), int(junk.size()));
	EXPECT_TRUE(from_junk.is_empty());
	EXPECT_EQ(capture.last_message(), "Cannot copy image internals: invalid Image object.");

	Image::_png_mem_loader_func = nullptr;
	Image::_png_buffer_saver_func = nullptr;
}

// A header that promises more than the file or an image can hold is refused
// before the pixels are allocated.
TEST_F(PNGReports, HeadersThatPromiseTooMuch) {
	Image img(1, 1, false, Image::FORMAT_L8);
	// 16000 x 16000 RGBA would take about 1 GB; 30 bytes of data cannot hold
	// it.
	EXPECT_EQ(decode(hand_made_png(16000, 16000, 30), img), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last_message(), "The PNG header promises more image data than the file holds.");
	// Past the image limits.
	EXPECT_EQ(decode(hand_made_png(20000, 20000, 30), img), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last_message(), "The PNG image is larger than an Image can be.");
	EXPECT_EQ(img.get_width(), 1);

	// A small header with too little data is left to libpng, which refuses
	// it cleanly too.
	capture.clear();
	EXPECT_EQ(decode(hand_made_png(4, 4, 3), img), ERR_FILE_CORRUPT);
	EXPECT_FALSE(capture.empty());
	EXPECT_EQ(img.get_width(), 1);
}

// Out of memory at any allocation: decoding gives an error and leaves the
// target alone, encoding gives an error; nothing is read or written amiss.
TEST_F(PNGReports, RunningOutOfMemory) {
	{
		// Images are objects: the object table grows here, not under the
		// failing allocations below.
		Image warm_up[16];
	}
	Image img(9, 4, true, Image::FORMAT_RGBAH);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 9; x++) {
			img.set_pixel(x, y, Color(x / 9.0f, y / 4.0f, 0.5f, (x + y) / 13.0f));
		}
	}
	const std::vector<uint8_t> png = encode(img);
	ASSERT_FALSE(png.empty());
	bool encoded = false;
	bool decoded = false;
	for (uint32_t n = 1; n < 100 && !(encoded && decoded); n++) {
		Vector<uint8_t> out;
		Image target(1, 1, false, Image::FORMAT_L8);
		Error encode_err, decode_err;
		{
			FailAllocation fail(n);
			encode_err = PNGDriverCommon::image_to_png(&img, out);
			encoded = !fail.happened();
		}
		{
			FailAllocation fail(n);
			decode_err = decode(png, target);
			decoded = !fail.happened();
		}
		if (encode_err == OK) {
			EXPECT_EQ(image_test_tools::to_std(out), png) << n;
		}
		if (decode_err == OK) {
			EXPECT_EQ(target.get_format(), Image::FORMAT_RGBA8);
		} else {
			EXPECT_EQ(target.get_width(), 1) << n;
		}
	}
	EXPECT_TRUE(encoded && decoded);
}

// Every prefix and many random mutations of a few files: each one is
// refused or decodes to a consistent image; the sanitizers watch the rest.
TEST_F(PNGReports, DamagedFilesAreRefusedOrLoadCleanly) {
	std::vector<std::vector<uint8_t>> files;
	Image rgba(8, 6, false, Image::FORMAT_RGBA8);
	random_fill(rgba, 1);
	files.push_back(encode(rgba));
	Image grey(9, 5, false, Image::FORMAT_L8);
	grey.fill(Color(0.3f, 0.3f, 0.3f, 1));
	files.push_back(encode(grey));

	const char *convert = imagemagick_convert();
	TempDir dir;
	if (convert != nullptr && dir.ok()) {
		const char *made[] = {
			"-size 8x8 plasma:fractal -strip PNG8:",
			"-size 6x6 xc:'gray(30%)' -depth 16 -interlace PNG -strip -define png:color-type=4 ",
		};
		int n = 0;
		for (const char *arguments : made) {
			const std::string file = dir.path("made" + std::to_string(n++) + ".png");
			if (run_tool(std::string(convert) + " " + arguments + "'" + file + "'", "", nullptr)) {
				files.push_back(read_file(file));
			}
		}
	}

	TestRandom rng(1234);
	int loaded = 0;
	int refused = 0;
	auto attempt = [&](const std::vector<uint8_t> &p_bytes) {
		Image img;
		if (decode(p_bytes, img) == OK) {
			loaded++;
			EXPECT_EQ(img.get_data_size(), Image::get_image_data_size(img.get_width(), img.get_height(), img.get_format(), false));
		} else {
			refused++;
			EXPECT_TRUE(img.is_empty());
		}
	};
	for (const std::vector<uint8_t> &file : files) {
		for (size_t len = 0; len < file.size(); len++) {
			attempt(std::vector<uint8_t>(file.begin(), file.begin() + len));
		}
		for (int i = 0; i < 200; i++) {
			std::vector<uint8_t> mutated = file;
			const int changes = 1 + int(rng.bits() % 4);
			for (int k = 0; k < changes; k++) {
				const size_t pos = rng.bits() % mutated.size();
				switch (rng.bits() % 3) {
					case 0:
						mutated[pos] = uint8_t(rng.bits());
						break;
					case 1:
						mutated[pos] ^= uint8_t(1u << (rng.bits() % 8));
						break;
					default:
						mutated.erase(mutated.begin() + long(pos));
						break;
				}
			}
			attempt(mutated);
		}
	}
	EXPECT_GT(loaded, 0);
	EXPECT_GT(refused, 0);
}

} // namespace test_local_png
