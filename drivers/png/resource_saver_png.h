#pragma once

// Images written as PNG files and buffers.

#include "core/templates/vector.h"

class Image;

class ResourceSaverPNG {
public:
	// The image as PNG; empty after the report "Can't convert image to PNG.".
	static Vector<uint8_t> save_image_to_buffer(const Image &p_img);
};
