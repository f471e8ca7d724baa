#pragma once

// The binding descriptions of the image enumerations, shared by every source
// that binds methods taking or giving them.

#include "core/io/image.h"
#include "core/object/type_info.h"

QUARN_VARIANT_ENUM(Image::Format)
QUARN_VARIANT_ENUM(Image::Interpolation)
QUARN_VARIANT_ENUM(Image::AlphaMode)
QUARN_VARIANT_ENUM(Image::CompressMode)
QUARN_VARIANT_ENUM(Image::UsedChannels)
QUARN_VARIANT_ENUM(Image::CompressSource)
QUARN_VARIANT_ENUM(Image::ASTCFormat)
QUARN_VARIANT_ENUM(ClockDirection)
