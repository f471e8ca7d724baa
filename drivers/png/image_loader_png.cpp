#include "drivers/png/image_loader_png.h"

#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"

Image *ImageLoaderPNG::load_mem_png(const uint8_t *p_png, int p_size) {
	Image *img = memnew(Image);
	const Error err = PNGDriverCommon::png_to_image(p_png, p_size < 0 ? 0 : size_t(p_size), false, img);
	if (QUARN_UNLIKELY(err)) {
		memdelete(img);
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err\" is true. Returning: Ref<Image>()");
		return nullptr;
	}
	return img;
}

Image *ImageLoaderPNG::unpack_mem_png(const uint8_t *p_png, int p_size) {
	if (QUARN_UNLIKELY(p_size < 4)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()");
		return nullptr;
	}
	if (QUARN_UNLIKELY(p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' ')) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' '\" is true. Returning: Ref<Image>()");
		return nullptr;
	}
	return load_mem_png(&p_png[4], p_size - 4);
}

Image *ImageLoaderPNG::lossless_unpack_png(const Vector<uint8_t> &p_data) {
	ERR_FAIL_COND_V(p_data.size() > INT32_MAX, nullptr);
	return unpack_mem_png(p_data.ptr(), int(p_data.size()));
}

Vector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Image &p_image) {
	Vector<uint8_t> out_buffer;
	out_buffer.push_back('P');
	out_buffer.push_back('N');
	out_buffer.push_back('G');
	out_buffer.push_back(' ');
	const Error err = PNGDriverCommon::image_to_png(&p_image, out_buffer);
	if (err) {
		ERR_FAIL_V(Vector<uint8_t>());
	}
	return out_buffer;
}
