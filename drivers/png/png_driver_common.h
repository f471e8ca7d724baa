#pragma once

// PNG decoding and encoding over libpng's simplified interface.

#include "core/error/error_list.h"
#include "core/templates/vector.h"

class Image;

namespace PNGDriverCommon {

// Decodes the PNG in p_source into p_image: grey, grey with alpha, RGB or
// RGBA at 8 bits per channel (palettes expanded, 16-bit samples reduced).
// Unless p_force_linear, 16-bit files without colour-space information are
// taken as sRGB. A header that promises more pixels than the image limits
// allow, or than the compressed data can hold, is refused before anything is
// allocated. p_image changes only on success.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Image *p_image);

// Appends p_image encoded as PNG to p_buffer, keeping the bytes already
// there. L8, LA8, RGB8 and RGBA8 are written as they are; other formats are
// converted first, to RGBA8 when they have an alpha channel or alpha content,
// else to RGB8. p_image itself is never changed.
Error image_to_png(const Image *p_image, Vector<uint8_t> &p_buffer);

} // namespace PNGDriverCommon
