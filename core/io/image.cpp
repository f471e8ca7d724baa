#include "core/io/image.h"
#include "core/io/image_internal.h"

#include <algorithm>

#include "core/config/settings_front.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/variant/vformat.h"

namespace image_local {

struct FormatInfo {
	const char *name;
	int pixel_bytes;
	int size_shift;
	int block;
};

// Indexed by Image::Format. Saved data names formats by these texts, and
// texture sizes elsewhere depend on the shifts: "RGBA5551" for RGB565, the
// "FORMAT_" prefix of the DXT5 RA-as-RG name and the shift 0 of ASTC 8x8 HDR
// are as they must stay.
const FormatInfo format_info[Image::FORMAT_MAX] = {
	{ "Lum8", 1, 0, 1 },
	{ "LumAlpha8", 2, 0, 1 },
	{ "Red8", 1, 0, 1 },
	{ "RedGreen", 2, 0, 1 },
	{ "RGB8", 3, 0, 1 },
	{ "RGBA8", 4, 0, 1 },
	{ "RGBA4444", 2, 0, 1 },
	{ "RGBA5551", 2, 0, 1 },
	{ "RFloat", 4, 0, 1 },
	{ "RGFloat", 8, 0, 1 },
	{ "RGBFloat", 12, 0, 1 },
	{ "RGBAFloat", 16, 0, 1 },
	{ "RHalf", 2, 0, 1 },
	{ "RGHalf", 4, 0, 1 },
	{ "RGBHalf", 6, 0, 1 },
	{ "RGBAHalf", 8, 0, 1 },
	{ "RGBE9995", 4, 0, 1 },
	{ "DXT1 RGB8", 1, 1, 4 },
	{ "DXT3 RGBA8", 1, 0, 4 },
	{ "DXT5 RGBA8", 1, 0, 4 },
	{ "RGTC Red8", 1, 1, 4 },
	{ "RGTC RedGreen8", 1, 0, 4 },
	{ "BPTC_RGBA", 1, 0, 4 },
	{ "BPTC_RGBF", 1, 0, 4 },
	{ "BPTC_RGBFU", 1, 0, 4 },
	{ "ETC", 1, 1, 4 },
	{ "ETC2_R11", 1, 1, 4 },
	{ "ETC2_R11S", 1, 1, 4 },
	{ "ETC2_RG11", 1, 0, 4 },
	{ "ETC2_RG11S", 1, 0, 4 },
	{ "ETC2_RGB8", 1, 1, 4 },
	{ "ETC2_RGBA8", 1, 0, 4 },
	{ "ETC2_RGB8A1", 1, 1, 4 },
	{ "ETC2_RA_AS_RG", 1, 0, 4 },
	{ "FORMAT_DXT5_RA_AS_RG", 1, 0, 4 },
	{ "ASTC_4x4", 1, 0, 4 },
	{ "ASTC_4x4_HDR", 1, 0, 4 },
	{ "ASTC_8x8", 1, 2, 8 },
	{ "ASTC_8x8_HDR", 1, 0, 8 },
	{ "R16", 2, 0, 1 },
	{ "RG16", 4, 0, 1 },
	{ "RGB16", 6, 0, 1 },
	{ "RGBA16", 8, 0, 1 },
	{ "R16Int", 2, 0, 1 },
	{ "RG16Int", 4, 0, 1 },
	{ "RGB16Int", 6, 0, 1 },
	{ "RGBA16Int", 8, 0, 1 },
};

inline bool valid_format(Image::Format p_format) {
	return p_format >= 0 && p_format < Image::FORMAT_MAX;
}

// Bytes of one level, in 64 bits: the dimensions rounded up to whole blocks.
inline int64_t level_size(int64_t p_width, int64_t p_height, Image::Format p_format) {
	const FormatInfo &info = format_info[p_format];
	const int64_t b = info.block;
	const int64_t w = p_width % b == 0 ? p_width : p_width + b - p_width % b;
	const int64_t h = p_height % b == 0 ? p_height : p_height + b - p_height % b;
	return (w * h * info.pixel_bytes) >> info.size_shift;
}

} // namespace image_local

Image::ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_png_mem_unpacker_func = nullptr;
Image::ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_dds_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_exr_mem_loader_func = nullptr;
Image::ScalableImageMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;

Image::SavePNGFunc Image::_png_saver_func = nullptr;
Image::SavePNGBufferFunc Image::_png_buffer_saver_func = nullptr;
Image::SaveJPGFunc Image::_jpg_saver_func = nullptr;
Image::SaveJPGBufferFunc Image::_jpg_buffer_saver_func = nullptr;
Image::SaveEXRFunc Image::_exr_saver_func = nullptr;
Image::SaveEXRBufferFunc Image::_exr_buffer_saver_func = nullptr;
Image::SaveDDSFunc Image::_dds_saver_func = nullptr;
Image::SaveDDSBufferFunc Image::_dds_buffer_saver_func = nullptr;
Image::SaveWebPFunc Image::_webp_saver_func = nullptr;
Image::SaveWebPBufferFunc Image::_webp_buffer_saver_func = nullptr;

Image::ImageLosslessPackFunc Image::_lossless_packer_func = nullptr;
Image::ImageBytesUnpackFunc Image::_lossless_unpacker_func = nullptr;
Image::ImageLosslessPackFunc Image::_webp_lossless_packer_func = nullptr;
Image::ImageBytesUnpackFunc Image::_webp_lossless_unpacker_func = nullptr;
Vector<uint8_t> (*Image::_webp_lossy_packer_func)(const Ref<Image> &, float) = nullptr;
Image::ImageBytesUnpackFunc Image::_webp_lossy_unpacker_func = nullptr;
Ref<Image> (*Image::basis_universal_unpacker_ptr)(const uint8_t *, int) = nullptr;

void (*Image::_image_compress_bc_func)(Image *, Image::UsedChannels) = nullptr;
void (*Image::_image_compress_etc1_func)(Image *) = nullptr;
void (*Image::_image_compress_etc2_func)(Image *, Image::UsedChannels) = nullptr;
void (*Image::_image_compress_bptc_func)(Image *, Image::UsedChannels, uint32_t) = nullptr;
void (*Image::_image_compress_astc_func)(Image *, Image::ASTCFormat) = nullptr;
Error (*Image::_image_gpu_compress_bc_func)(Image *, Image::UsedChannels) = nullptr;
Error (*Image::_image_gpu_compress_bptc_func)(Image *, Image::UsedChannels, uint32_t) = nullptr;
void (*Image::_image_decompress_bc_func)(Image *) = nullptr;
void (*Image::_image_decompress_bptc_func)(Image *) = nullptr;
void (*Image::_image_decompress_etc1_func)(Image *) = nullptr;
void (*Image::_image_decompress_etc2_func)(Image *) = nullptr;
void (*Image::_image_decompress_astc_func)(Image *) = nullptr;

/* Format tables */

int Image::get_format_pixel_bytes(Format p_format) {
	return image_local::valid_format(p_format) ? image_local::format_info[p_format].pixel_bytes : 0;
}

int Image::get_format_size_shift(Format p_format) {
	return image_local::valid_format(p_format) ? image_local::format_info[p_format].size_shift : 0;
}

int Image::get_format_block_dimension(Format p_format) {
	return image_local::valid_format(p_format) ? image_local::format_info[p_format].block : 1;
}

void Image::get_format_min_dimensions(Format p_format, int &r_w, int &r_h) {
	r_w = get_format_block_dimension(p_format);
	r_h = r_w;
}

bool Image::is_format_compressed(Format p_format) {
	return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR;
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return image_local::format_info[p_format].name;
}

bool Image::format_has_alpha_channel(Format p_format) {
	switch (p_format) {
		case FORMAT_LA8:
		case FORMAT_RGBA8:
		case FORMAT_RGBA4444:
		case FORMAT_RGBAF:
		case FORMAT_RGBAH:
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I:
			return true;
		default:
			return false;
	}
}

Image::Format Image::_format_from_name(const String &p_name) {
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (p_name == image_local::format_info[i].name) {
			return Format(i);
		}
	}
	return FORMAT_MAX;
}

/* Sizes */

int64_t Image::_get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps, int *r_mm_width, int *r_mm_height) {
	// Only the walk needs a valid format; an invalid one measures nothing.
	if (!image_local::valid_format(p_format) || p_width <= 0 || p_height <= 0) {
		r_mipmaps = 0;
		return 0;
	}
	int w = p_width;
	int h = p_height;
	int64_t size = 0;
	int mm = 0;
	while (true) {
		size += image_local::level_size(w, h, p_format);
		if (p_mipmaps < 0 && w == 1 && h == 1) {
			break;
		}
		w = std::max(1, w >> 1);
		h = std::max(1, h >> 1);
		if (r_mm_width) {
			*r_mm_width = w;
		}
		if (r_mm_height) {
			*r_mm_height = h;
		}
		if (p_mipmaps >= 0 && mm == p_mipmaps) {
			break;
		}
		mm++;
	}
	r_mipmaps = mm;
	return size;
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
	int mm;
	_get_dst_image_size(p_width, p_height, p_format, mm, -1);
	return mm;
}

int64_t Image::get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1);
}

int64_t Image::get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h) {
	if (p_mipmap <= 0) {
		r_w = p_width;
		r_h = p_height;
		return 0;
	}
	int mm;
	return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1, &r_w, &r_h);
}

Vector2i Image::get_size() const {
	return Vector2i(width, height);
}

int Image::get_mipmap_count() const {
	return mipmaps ? get_image_required_mipmaps(width, height, format) : 0;
}

// Walks the chain of this image; each halved dimension is kept at or above
// the format's block edge, so compressed levels never report less than a
// block.
void Image::_get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int &r_width, int &r_height) const {
	int w = width;
	int h = height;
	int64_t ofs = 0;
	int min_w, min_h;
	get_format_min_dimensions(format, min_w, min_h);
	for (int i = 0; i < p_mipmap; i++) {
		ofs += image_local::level_size(w, h, format);
		w = std::max(min_w, w >> 1);
		h = std::max(min_h, h >> 1);
	}
	r_offset = ofs;
	r_width = w;
	r_height = h;
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t ofs;
	int w, h;
	_get_mipmap_offset_and_size(p_mipmap, ofs, w, h);
	return ofs;
}

void Image::get_mipmap_offset_and_length(int p_mipmap, int64_t &r_offset, int64_t &r_length) const {
	int w, h;
	get_mipmap_offset_length_and_size(p_mipmap, r_offset, r_length, w, h);
}

void Image::get_mipmap_offset_length_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_length, int &r_width, int &r_height) const {
	int64_t ofs;
	int w, h;
	_get_mipmap_offset_and_size(p_mipmap, ofs, w, h);
	int64_t ofs2;
	int w2, h2;
	_get_mipmap_offset_and_size(p_mipmap + 1, ofs2, w2, h2);
	r_offset = ofs;
	r_length = ofs2 - ofs;
	r_width = w;
	r_height = h;
}

/* Construction */

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT));
	// The product is formed in 64 bits, so 65536 x 65536 cannot wrap to 0.
	IMAGE_FAIL_COND_TEXT_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "p_width * p_height > MAX_PIXELS", vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format));

	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	Vector<uint8_t> new_data;
	const Error err = new_data.resize(size);
	ERR_FAIL_COND_MSG(err != OK, vformat("Cannot allocate %d bytes of Image data.", size));

	data = new_data;
	width = p_width;
	height = p_height;
	mipmaps = p_use_mipmaps;
	format = p_format;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT));
	IMAGE_FAIL_COND_TEXT_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "p_width * p_height > MAX_PIXELS", vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", p_format));

	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (QUARN_UNLIKELY(p_data.size() != size)) {
		String description_mipmaps;
		if (p_use_mipmaps) {
			const int num_mipmaps = get_image_required_mipmaps(p_width, p_height, p_format);
			if (num_mipmaps != 1) {
				description_mipmaps = vformat("with %d mipmaps", num_mipmaps);
			} else {
				description_mipmaps = "with 1 mipmap";
			}
		} else {
			description_mipmaps = "without mipmaps";
		}
		const String description = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_pixel_bytes(p_format), get_format_name(p_format) + " " + description_mipmaps);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", description, size, p_data.size()));
	}

	height = p_height;
	width = p_width;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

void Image::_copy_internals(const Image &p_image) {
	format = p_image.format;
	width = p_image.width;
	height = p_image.height;
	mipmaps = p_image.mipmaps;
	data = p_image.data;
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	// The flag is taken even when the arguments are refused.
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Image::Image(const uint8_t *p_mem_png_jpg, int p_len) {
	if (_png_mem_loader_func) {
		copy_internals_from(_png_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _jpg_mem_loader_func) {
		copy_internals_from(_jpg_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _webp_mem_loader_func) {
		copy_internals_from(_webp_mem_loader_func(p_mem_png_jpg, p_len));
	}
}

/* Compression */

bool Image::is_compressed() const {
	return is_format_compressed(format);
}

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	return _compress_from_channels(p_mode, p_channels, p_astc_format, 0);
}

namespace image_local {

// "rendering/textures/vram_compression/compress_with_gpu", read on every
// compression; off while no settings store holds it.
bool compress_with_gpu() {
	static const StringName name("rendering/textures/vram_compression/compress_with_gpu");
	return bool(settings_front::read_setting_with_override(name, false));
}

} // namespace image_local

Error Image::_compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format, uint32_t p_extra) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	if (image_local::compress_with_gpu()) {
		if (p_mode == COMPRESS_S3TC && _image_gpu_compress_bc_func) {
			if (_image_gpu_compress_bc_func(this, p_channels) == OK) {
				return OK;
			}
		} else if (p_mode == COMPRESS_BPTC && format >= FORMAT_RF && format <= FORMAT_RGBE9995 && _image_gpu_compress_bptc_func) {
			if (_image_gpu_compress_bptc_func(this, p_channels, p_extra) == OK) {
				return OK;
			}
		}
	}

	switch (p_mode) {
		case COMPRESS_S3TC: {
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
		} break;
		case COMPRESS_ETC: {
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
		} break;
		case COMPRESS_ETC2: {
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
		} break;
		case COMPRESS_BPTC: {
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels, p_extra);
		} break;
		case COMPRESS_ASTC: {
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
		} break;
		case COMPRESS_MAX: {
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
		} break;
		default: {
		}
	}
	return OK;
}

Error Image::decompress() {
	void (*func)(Image *) = nullptr;
	if (format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) {
		func = _image_decompress_bc_func;
	} else if (format == FORMAT_DXT5_RA_AS_RG) {
		func = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		func = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		func = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		func = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		func = _image_decompress_astc_func;
	}
	if (func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	func(this);
	return OK;
}

bool Image::has_decompressor(const String &p_format_tag) {
	if (p_format_tag == "astc") {
		return _image_decompress_astc_func != nullptr;
	}
	if (p_format_tag == "bptc") {
		return _image_decompress_bptc_func != nullptr;
	}
	if (p_format_tag == "etc2") {
		return _image_decompress_etc2_func != nullptr;
	}
	if (p_format_tag == "s3tc") {
		return _image_decompress_bc_func != nullptr;
	}
	return false;
}

/* Saving through the codec slots */

Error Image::save_png(const String &p_path) const {
	if (_png_saver_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return _png_saver_func(p_path, _self_ref());
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (_png_buffer_saver_func == nullptr) {
		return Vector<uint8_t>();
	}
	return _png_buffer_saver_func(_self_ref());
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (_jpg_saver_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return _jpg_saver_func(p_path, _self_ref(), p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (_jpg_buffer_saver_func == nullptr) {
		return Vector<uint8_t>();
	}
	return _jpg_buffer_saver_func(_self_ref(), p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale, bool p_flag, float p_value) const {
	if (_exr_saver_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return _exr_saver_func(p_path, _self_ref(), p_grayscale, p_flag, p_value);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale, bool p_flag, float p_value) const {
	if (_exr_buffer_saver_func == nullptr) {
		return Vector<uint8_t>();
	}
	return _exr_buffer_saver_func(_self_ref(), p_grayscale, p_flag, p_value);
}

Error Image::save_dds(const String &p_path) const {
	if (_dds_saver_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return _dds_saver_func(p_path, _self_ref());
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	if (_dds_buffer_saver_func == nullptr) {
		return Vector<uint8_t>();
	}
	return _dds_buffer_saver_func(_self_ref());
}

Error Image::save_webp(const String &p_path, const bool p_lossy, const float p_quality) const {
	if (_webp_saver_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return _webp_saver_func(p_path, _self_ref(), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(const bool p_lossy, const float p_quality) const {
	if (_webp_buffer_saver_func == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	return _webp_buffer_saver_func(_self_ref(), p_lossy, p_quality);
}

/* Loading from encoded buffers */

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);
	// The slots take a 32-bit count.
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);

	const Ref<Image> image = p_loader(p_array.ptr(), int(buffer_size));
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "The TGA module isn't enabled. Recompile the Quarn editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, "The BMP module isn't enabled. Recompile the Quarn editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_dds_mem_loader_func, ERR_UNAVAILABLE, "The DDS module isn't enabled. Recompile the Quarn editor or export template binary with the `module_dds_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _dds_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, "The KTX module isn't enabled. Recompile the Quarn editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_exr_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_exr_mem_loader_func, ERR_UNAVAILABLE, "The TinyEXR module isn't enabled. Recompile the Quarn editor or export template binary with the `tinyexr_export_templates=yes` SCons option.");
	return _load_from_buffer(p_array, _exr_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Quarn editor or export template binary with the `module_svg_enabled=yes` SCons option.");

	const int64_t buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(buffer_size > INT32_MAX, ERR_INVALID_PARAMETER);

	const Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), int(buffer_size), p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);
	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	return load_svg_from_buffer(p_svg_str.to_utf8_buffer(), p_scale);
}

/* 3-D layer stacks */

Image::Image3DValidateError Image::_check_3d_image_stack(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Image *const *p_images, int64_t p_count) {
	int w = p_width;
	int h = p_height;
	int d = p_depth;
	int64_t arr_ofs = 0;

	while (true) {
		for (int i = 0; i < d; i++) {
			if (arr_ofs >= p_count) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Image *image = p_images[arr_ofs];
			arr_ofs++;
			if (image == nullptr || image->is_empty()) {
				return VALIDATE_3D_EMPTY_IMAGE;
			}
			if (image->get_format() != p_format) {
				return VALIDATE_3D_FORMAT_MISMATCH;
			}
			if (image->get_width() != w || image->get_height() != h) {
				return VALIDATE_3D_SIZE_MISMATCH;
			}
			if (image->has_mipmaps()) {
				return VALIDATE_3D_HAS_MIPMAPS;
			}
		}

		if (!p_mipmaps || (w == 1 && h == 1 && d == 1)) {
			break;
		}

		w = std::max(1, w >> 1);
		h = std::max(1, h >> 1);
		d = std::max(1, d >> 1);
	}

	if (arr_ofs != p_count) {
		return VALIDATE_3D_TOO_MANY_IMAGES;
	}
	return VALIDATE_3D_OK;
}

String Image::get_3d_image_stack_error_text(Image3DValidateError p_error) {
	switch (p_error) {
		case VALIDATE_3D_OK:
			return "Ok";
		case VALIDATE_3D_EMPTY_IMAGE:
			return "Empty Image found";
		case VALIDATE_3D_MISSING_IMAGES:
			return "Missing Images";
		case VALIDATE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case VALIDATE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case VALIDATE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case VALIDATE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}
