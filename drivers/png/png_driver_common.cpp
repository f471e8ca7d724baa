#include "drivers/png/png_driver_common.h"

#include "core/io/image.h"
#include "core/string/ustring.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace png_driver_common_local {

// libpng sets the error bit (2) of the warning-or-error word on failure; a
// warning alone does not count.
bool check_error(const png_image &p_image) {
	return (p_image.warning_or_error & PNG_IMAGE_ERROR) != 0;
}

uint32_t read_be32(const uint8_t *p_ptr) {
	return (uint32_t(p_ptr[0]) << 24) | (uint32_t(p_ptr[1]) << 16) | (uint32_t(p_ptr[2]) << 8) | uint32_t(p_ptr[3]);
}

// What the IHDR chunk says, read from the bytes directly.
struct Header {
	uint64_t width = 0;
	uint64_t height = 0;
	uint64_t bit_depth = 0;
	uint64_t channels = 0;
	bool interlaced = false;
};

// False when the bytes do not start with a readable IHDR chunk (libpng,
// which has read them already, decides about such files).
bool read_header(const uint8_t *p_source, size_t p_size, Header &r_header) {
	static const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	if (p_size < 33 || memcmp(p_source, signature, 8) != 0 || memcmp(p_source + 12, "IHDR", 4) != 0) {
		return false;
	}
	r_header.width = read_be32(p_source + 16);
	r_header.height = read_be32(p_source + 20);
	r_header.bit_depth = p_source[24];
	switch (p_source[25]) {
		case 0: // grey
		case 3: // palette
			r_header.channels = 1;
			break;
		case 2:
			r_header.channels = 3;
			break;
		case 4:
			r_header.channels = 2;
			break;
		case 6:
			r_header.channels = 4;
			break;
		default:
			return false;
	}
	r_header.interlaced = p_source[28] != 0;
	return true;
}

// The most that deflate can expand: 258 bytes for each 2 bits of a match,
// about 1032 to 1, plus room for the stream's framing.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;
constexpr uint64_t DEFLATE_SLACK = 4096;

// True when the compressed image data of the file can hold the rows its
// header promises. Reads only inside p_source.
bool data_can_hold_rows(const uint8_t *p_source, size_t p_size, const Header &p_header) {
	// The fewest bytes the rows can take once inflated (interlaced files
	// take a little more).
	const uint64_t raw_bytes = p_header.height * ((p_header.width * p_header.channels * p_header.bit_depth + 7) / 8);

	uint64_t compressed = 0;
	size_t pos = 8;
	while (pos + 12 <= p_size) {
		const uint64_t length = read_be32(p_source + pos);
		const uint8_t *type = p_source + pos + 4;
		if (memcmp(type, "IDAT", 4) == 0) {
			compressed += std::min<uint64_t>(length, p_size - (pos + 8));
		} else if (memcmp(type, "IEND", 4) == 0) {
			break;
		}
		if (length > p_size - (pos + 12)) {
			break;
		}
		pos += 12 + size_t(length);
	}
	return raw_bytes <= compressed * DEFLATE_MAX_RATIO + DEFLATE_SLACK;
}

// libpng's simplified reader garbles interlaced files of 16-bit samples
// when it reduces them to 8 bits itself, while its 16-bit linear output of
// them is right. Those files are read linear (alpha premultiplied) and
// reduced here the way the reader reduces the others: alpha divided out and
// the colour encoded with the reader's sRGB gamma (2.2), which gives the
// bytes that the same pixels stored without interlacing decode to.
uint8_t srgb_byte(double p_linear) {
	const double v = std::pow(p_linear, 1.0 / 2.2);
	const double b = std::round(v * 255.0);
	return uint8_t(b > 0.0 ? (b < 255.0 ? b : 255.0) : 0.0);
}

void reduce_linear_16(const uint16_t *p_src, uint8_t *p_dst, uint64_t p_pixels, int p_channels, bool p_alpha) {
	const int colours = p_alpha ? p_channels - 1 : p_channels;
	for (uint64_t i = 0; i < p_pixels; i++) {
		const uint16_t *px = p_src + i * p_channels;
		uint8_t *out = p_dst + i * p_channels;
		const double alpha = p_alpha ? px[colours] / 65535.0 : 1.0;
		for (int c = 0; c < colours; c++) {
			out[c] = alpha > 0.0 ? srgb_byte(std::min(1.0, px[c] / 65535.0 / alpha)) : 0;
		}
		if (p_alpha) {
			out[colours] = uint8_t(std::round(alpha * 255.0));
		}
	}
}

} // namespace png_driver_common_local

Error PNGDriverCommon::png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Image *p_image) {
	using namespace png_driver_common_local;
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	bool success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	ERR_FAIL_COND_V_MSG(check_error(png_img), ERR_FILE_CORRUPT, png_img.message);
	ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

	// 8-bit channels in RGBA order, palettes expanded.
	png_img.format &= ~(PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST | PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP);
	Image::Format dest_format;
	switch (png_img.format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			break;
		default:
			png_image_free(&png_img);
			ERR_PRINT("Unsupported png format.");
			return ERR_UNAVAILABLE;
	}

	if (!p_force_linear) {
		// 16-bit files without gamma or sRGB information are sRGB-encoded.
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	// Nothing is allocated for a header that promises too much.
	const uint64_t width = png_img.width;
	const uint64_t height = png_img.height;
	if (width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || width * height > Image::MAX_PIXELS) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "The PNG image is larger than an Image can be.");
	}
	Header header;
	const bool has_header = read_header(p_source, p_size, header);
	if (has_header && !data_can_hold_rows(p_source, p_size, header)) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "The PNG header promises more image data than the file holds.");
	}

	const uint64_t stride = PNG_IMAGE_ROW_STRIDE(png_img);
	Vector<uint8_t> buffer;
	Error err = buffer.resize(int64_t(stride * height));
	if (err != OK) {
		png_image_free(&png_img);
		return err;
	}

	if (has_header && header.interlaced && header.bit_depth == 16) {
		const int channels = int(PNG_IMAGE_PIXEL_CHANNELS(png_img.format));
		const bool alpha = (png_img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
		png_img.format |= PNG_FORMAT_FLAG_LINEAR;
		Vector<uint16_t> wide;
		err = wide.resize(int64_t(stride * height));
		if (err != OK) {
			png_image_free(&png_img);
			return err;
		}
		success = png_image_finish_read(&png_img, nullptr, wide.ptrw(), png_int_32(stride), nullptr);
		ERR_FAIL_COND_V_MSG(check_error(png_img), ERR_FILE_CORRUPT, png_img.message);
		ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);
		reduce_linear_16(wide.ptr(), buffer.ptrw(), width * height, channels, alpha);
	} else {
		success = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), png_int_32(stride), nullptr);
		ERR_FAIL_COND_V_MSG(check_error(png_img), ERR_FILE_CORRUPT, png_img.message);
		ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);
	}

	p_image->set_data(int(width), int(height), false, dest_format, buffer);
	return OK;
}

Error PNGDriverCommon::image_to_png(const Image *p_image, Vector<uint8_t> &p_buffer) {
	using namespace png_driver_common_local;
	Image source_image;
	source_image._copy_internals(*p_image);

	if (source_image.is_compressed()) {
		source_image.decompress();
	}
	if (QUARN_UNLIKELY(source_image.is_compressed())) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"source_image->is_compressed()\" is true. Returning: FAILED");
		return FAILED;
	}

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = uint32_t(source_image.get_width());
	png_img.height = uint32_t(source_image.get_height());

	switch (source_image.get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			// Formats with an alpha channel keep it, whatever its content.
			if (Image::format_has_alpha_channel(source_image.get_format()) || source_image.detect_alpha() != Image::ALPHA_NONE) {
				source_image.convert(Image::FORMAT_RGBA8);
				png_img.format = PNG_FORMAT_RGBA;
				// A conversion that ran out of memory has reported.
				ERR_FAIL_COND_V(source_image.get_format() != Image::FORMAT_RGBA8, ERR_OUT_OF_MEMORY);
			} else {
				source_image.convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
				ERR_FAIL_COND_V(source_image.get_format() != Image::FORMAT_RGB8, ERR_OUT_OF_MEMORY);
			}
	}

	const Vector<uint8_t> image_data = source_image.get_data();
	const uint8_t *reader = image_data.ptr();

	// libpng's upper bound of the encoded size; written again only when it
	// proves too small.
	size_t png_size_estimate = PNG_IMAGE_PNG_SIZE_MAX(png_img);
	size_t compressed_size = png_size_estimate;
	const int64_t buffer_offset = p_buffer.size();
	Error err = p_buffer.resize(buffer_offset + int64_t(png_size_estimate));
	ERR_FAIL_COND_V(err, err);

	uint8_t *writer = p_buffer.ptrw();
	bool success = png_image_write_to_memory(&png_img, writer + buffer_offset, &compressed_size, 0, reader, 0, nullptr);
	ERR_FAIL_COND_V_MSG(check_error(png_img), FAILED, png_img.message);
	if (!success) {
		// The estimate was too small when libpng asks for more.
		ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		err = p_buffer.resize(buffer_offset + int64_t(compressed_size));
		ERR_FAIL_COND_V(err, err);
		writer = p_buffer.ptrw();
		success = png_image_write_to_memory(&png_img, writer + buffer_offset, &compressed_size, 0, reader, 0, nullptr);
		ERR_FAIL_COND_V_MSG(check_error(png_img), FAILED, png_img.message);
		ERR_FAIL_COND_V(!success, FAILED);
	}

	p_buffer.resize(buffer_offset + int64_t(compressed_size));
	return OK;
}
