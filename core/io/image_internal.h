#pragma once

// Helpers shared by the image sources (core/io/image*.cpp); not for other
// code.

#include "core/error/error_macros.h"
#include "core/io/image.h"

#include <cstring>

// A failed check whose reported condition is given as text: for tests that
// are formed in 64 bits while the report names the plain expression.
#define IMAGE_FAIL_COND_TEXT_MSG(m_cond, m_text, m_msg)                                                 \
	if (QUARN_UNLIKELY(m_cond)) {                                                                       \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true.", m_msg); \
		return;                                                                                         \
	} else                                                                                              \
		((void)0)

#define IMAGE_FAIL_COND_TEXT_V(m_cond, m_text, m_retval)                                                                     \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                            \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true. Returning: " QUARN_STR(m_retval)); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

#define IMAGE_FAIL_COND_TEXT_V_MSG(m_cond, m_text, m_retval, m_msg)                                                                     \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                                       \
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true. Returning: " QUARN_STR(m_retval), m_msg); \
		return m_retval;                                                                                                                \
	} else                                                                                                                              \
		((void)0)

namespace image_internal {

// Unaligned little-endian loads and stores of one channel value.
template <typename T>
QUARN_FORCE_INLINE T load(const uint8_t *p_ptr) {
	T value;
	memcpy(&value, p_ptr, sizeof(T));
	return value;
}

template <typename T>
QUARN_FORCE_INLINE void store(uint8_t *p_ptr, T p_value) {
	memcpy(p_ptr, &p_value, sizeof(T));
}

// The group of an uncompressed format for the operations that work per
// channel value (resizing, halving).
enum ComponentKind {
	COMPONENT_BYTE,
	COMPONENT_FLOAT,
	COMPONENT_HALF,
	COMPONENT_U16,
	COMPONENT_NONE,
};

inline ComponentKind component_kind(Image::Format p_format) {
	if (p_format >= Image::FORMAT_L8 && p_format <= Image::FORMAT_RGBA8) {
		return COMPONENT_BYTE;
	}
	if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
		return COMPONENT_FLOAT;
	}
	if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH) {
		return COMPONENT_HALF;
	}
	if (p_format >= Image::FORMAT_R16 && p_format <= Image::FORMAT_RGBA16I) {
		return COMPONENT_U16;
	}
	return COMPONENT_NONE;
}

// Channels per pixel of a format of one of the groups above.
inline int component_count(Image::Format p_format) {
	const int bytes = Image::get_format_pixel_bytes(p_format);
	switch (component_kind(p_format)) {
		case COMPONENT_BYTE:
			return bytes;
		case COMPONENT_FLOAT:
			return bytes / 4;
		case COMPONENT_HALF:
		case COMPONENT_U16:
			return bytes / 2;
		default:
			return 0;
	}
}

// The sRGB transfer curve for 8-bit channels, in both directions
// (image_srgb_tables.gen.cpp).
extern const uint8_t srgb_to_linear_table[256];
extern const uint8_t linear_to_srgb_table[256];

// Encodes a colour into one RGBE9995 word (shared 5-bit exponent).
uint32_t encode_rgbe9995(float p_r, float p_g, float p_b);

} // namespace image_internal
