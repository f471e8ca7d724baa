#include "drivers/png/resource_saver_png.h"

#include "core/io/image.h"
#include "drivers/png/png_driver_common.h"

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Image &p_img) {
	Vector<uint8_t> buffer;
	const Error err = PNGDriverCommon::image_to_png(&p_img, buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}
