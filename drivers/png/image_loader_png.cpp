#include "drivers/png/image_loader_png.h"

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	Ref<Image> img;
	img.instantiate();
	const Error err = PNGDriverCommon::png_to_image(p_png, p_size < 0 ? 0 : size_t(p_size), false, img.ptr());
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Image> ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	ERR_FAIL_COND_V(p_size < 4, Ref<Image>());
	ERR_FAIL_COND_V(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ', Ref<Image>());
	return load_mem_png(&p_png[4], p_size - 4);
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, Ref<Image>());
	return unpack_mem_png(p_data.ptr(), int(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image> &p_image) {
	Vector<uint8_t> out_buffer;
	out_buffer.push_back('P');
	out_buffer.push_back('N');
	out_buffer.push_back('G');
	out_buffer.push_back(' ');
	const Error err = p_image.is_null() ? ERR_INVALID_PARAMETER : PNGDriverCommon::image_to_png(p_image.ptr(), out_buffer);
	if (err) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}

Error ImageLoaderPNG::load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags, float p_scale) {
	const uint64_t length = p_fileaccess->get_length();
	const uint64_t position = p_fileaccess->get_position();
	// The file's whole length is asked for; reading stops at its end.
	const uint64_t available = position < length ? length - position : 0;
	Vector<uint8_t> file_buffer;
	const Error err = file_buffer.resize(int64_t(available));
	if (err) {
		return err;
	}
	if (available > 0) {
		p_fileaccess->get_buffer(file_buffer.ptrw(), available);
	}
	return PNGDriverCommon::png_to_image(file_buffer.ptr(), size_t(file_buffer.size()), p_flags.has_flag(FLAG_FORCE_LINEAR), p_image.ptr());
}

void ImageLoaderPNG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("png");
}

ImageLoaderPNG::ImageLoaderPNG() {
	Image::_png_mem_loader_func = &ImageLoaderPNG::load_mem_png;
	Image::_png_mem_unpacker_func = &ImageLoaderPNG::unpack_mem_png;
	Image::_lossless_unpacker_func = &ImageLoaderPNG::lossless_unpack_png;
	Image::_lossless_packer_func = &ImageLoaderPNG::lossless_pack_png;
}
