#pragma once

// The PNG decoders that the image class reaches through its hook slots:
// plain PNG from memory, and the lossless packing ("PNG " followed by a PNG
// file) that other resources embed images in.

#include "core/templates/vector.h"

class Image;

class ImageLoaderPNG {
public:
	// A new image decoded from a PNG file in memory (the caller owns it), or
	// null after a report.
	static Image *load_mem_png(const uint8_t *p_png, int p_size);
	// The same for bytes that begin with "PNG ".
	static Image *unpack_mem_png(const uint8_t *p_png, int p_size);
	static Image *lossless_unpack_png(const Vector<uint8_t> &p_data);
	// "PNG " followed by the image as PNG; empty after a report.
	static Vector<uint8_t> lossless_pack_png(const Image &p_image);
};
