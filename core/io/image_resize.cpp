// Resizing of the base level with nearest, bilinear, cubic, trilinear and
// Lanczos filtering, and rounding the size up to powers of two. Each kernel
// exists once per component kind and channel count.

#include "core/io/image.h"
#include "core/io/image_internal.h"

#include "core/math/half_float.h"
#include "core/math/math_funcs.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <cmath>

namespace image_resize_local {

using image_internal::COMPONENT_BYTE;
using image_internal::COMPONENT_FLOAT;
using image_internal::COMPONENT_HALF;
using image_internal::COMPONENT_U16;
using image_internal::ComponentKind;

template <ComponentKind K>
struct Component;

template <>
struct Component<COMPONENT_BYTE> {
	typedef uint8_t Type;
};
template <>
struct Component<COMPONENT_FLOAT> {
	typedef float Type;
};
template <>
struct Component<COMPONENT_HALF> {
	typedef uint16_t Type;
};
template <>
struct Component<COMPONENT_U16> {
	typedef uint16_t Type;
};

// A channel value as a float (halves decoded, integers converted).
template <ComponentKind K>
QUARN_FORCE_INLINE float to_float(typename Component<K>::Type p_value) {
	if constexpr (K == COMPONENT_HALF) {
		return half_to_float(p_value);
	} else {
		return float(p_value);
	}
}

// A weighted sum written back: integers rounded half to even and clamped,
// halves encoded, floats kept.
template <ComponentKind K>
QUARN_FORCE_INLINE typename Component<K>::Type from_sum(float p_sum) {
	if constexpr (K == COMPONENT_BYTE) {
		const float v = std::nearbyint(p_sum);
		return uint8_t(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
	} else if constexpr (K == COMPONENT_U16) {
		const float v = std::nearbyint(p_sum);
		return uint16_t(v > 0.0f ? (v < 65535.0f ? v : 65535.0f) : 0.0f);
	} else if constexpr (K == COMPONENT_HALF) {
		return float_to_half(p_sum);
	} else {
		return p_sum;
	}
}

template <ComponentKind K, int CC>
bool resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::Type T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const uint32_t src_yofs = uint32_t((double(i) + 0.5) * p_src_height / p_dst_height);
		const T *src_row = src + size_t(src_yofs) * p_src_width * CC;
		T *dst_row = dst + size_t(i) * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const uint32_t src_xofs = uint32_t((double(j) + 0.5) * p_src_width / p_dst_width);
			for (int c = 0; c < CC; c++) {
				dst_row[size_t(j) * CC + c] = src_row[size_t(src_xofs) * CC + c];
			}
		}
	}
	return true;
}

// Source neighbours and fraction of a destination coordinate, in 8-bit fixed
// point.
struct BilinearTap {
	uint32_t lo;
	uint32_t hi;
	uint32_t frac;
};

QUARN_FORCE_INLINE BilinearTap bilinear_tap(uint32_t p_dst, uint32_t p_src_size, uint32_t p_dst_size) {
	const uint32_t fp = uint32_t((double(p_dst) + 0.5) * p_src_size * 256 / p_dst_size);
	BilinearTap tap;
	tap.lo = fp < 128 ? 0 : (fp - 128) >> 8;
	tap.hi = std::min((fp + 128) >> 8, p_src_size - 1);
	const uint32_t f = fp & 255;
	tap.frac = f >= 128 ? f - 128 : f + 128;
	return tap;
}

template <ComponentKind K, int CC>
bool resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::Type T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const BilinearTap ty = bilinear_tap(i, p_src_height, p_dst_height);
		const T *row0 = src + size_t(ty.lo) * p_src_width * CC;
		const T *row1 = src + size_t(ty.hi) * p_src_width * CC;
		T *dst_row = dst + size_t(i) * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const BilinearTap tx = bilinear_tap(j, p_src_width, p_dst_width);
			const size_t x0 = size_t(tx.lo) * CC;
			const size_t x1 = size_t(tx.hi) * CC;
			for (int c = 0; c < CC; c++) {
				if constexpr (K == COMPONENT_BYTE) {
					// Unsigned 32-bit arithmetic; only bits 8 to 15 are kept.
					const uint32_t p00 = uint32_t(row0[x0 + c]) << 8;
					const uint32_t p10 = uint32_t(row0[x1 + c]) << 8;
					const uint32_t p01 = uint32_t(row1[x0 + c]) << 8;
					const uint32_t p11 = uint32_t(row1[x1 + c]) << 8;
					const uint32_t top = p00 + (((p10 - p00) * tx.frac) >> 8);
					const uint32_t bottom = p01 + (((p11 - p01) * tx.frac) >> 8);
					const uint32_t r = top + (((bottom - top) * ty.frac) >> 8);
					dst_row[size_t(j) * CC + c] = uint8_t(r >> 8);
				} else {
					const float fx = float(tx.frac) * (1.0f / 256.0f);
					const float fy = float(ty.frac) * (1.0f / 256.0f);
					const float p00 = to_float<K>(row0[x0 + c]);
					const float p10 = to_float<K>(row0[x1 + c]);
					const float p01 = to_float<K>(row1[x0 + c]);
					const float p11 = to_float<K>(row1[x1 + c]);
					const float top = (p10 - p00) * fx + p00;
					const float bottom = (p11 - p01) * fx + p01;
					const float r = (bottom - top) * fy + top;
					if constexpr (K == COMPONENT_FLOAT) {
						dst_row[size_t(j) * CC + c] = r;
					} else if constexpr (K == COMPONENT_HALF) {
						dst_row[size_t(j) * CC + c] = float_to_half(r);
					} else {
						dst_row[size_t(j) * CC + c] = uint16_t(r);
					}
				}
			}
		}
	}
	return true;
}

// Cubic convolution with the parameter -0.5 (Catmull-Rom).
QUARN_FORCE_INLINE double cubic_weight(double p_x) {
	const double a = std::fabs(p_x);
	if (a <= 1.0) {
		return (1.5 * a - 2.5) * a * a + 1.0;
	}
	if (a < 2.0) {
		return ((-0.5 * a + 2.5) * a - 4.0) * a + 2.0;
	}
	return 0.0;
}

// Taps of one destination coordinate: source indices (clamped) and weights.
struct CubicTaps {
	int32_t index[4];
	double weight[4];
};

template <ComponentKind K, int CC>
bool resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::Type T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const double xfac = double(p_src_width) / p_dst_width;
	const double yfac = double(p_src_height) / p_dst_height;

	// The column taps are the same for every row.
	CubicTaps *columns = static_cast<CubicTaps *>(memalloc(sizeof(CubicTaps) * p_dst_width));
	ERR_FAIL_NULL_V(columns, false);
	for (uint32_t x = 0; x < p_dst_width; x++) {
		const double ox = (x + 0.5) * xfac - 0.5;
		// Truncated toward zero, not rounded down.
		const int32_t ox1 = int32_t(ox);
		const double dx = ox - ox1;
		for (int m = -1; m <= 2; m++) {
			columns[x].index[m + 1] = std::clamp(ox1 + m, 0, int32_t(p_src_width) - 1);
			columns[x].weight[m + 1] = cubic_weight(m - dx);
		}
	}

	for (uint32_t y = 0; y < p_dst_height; y++) {
		const double oy = (y + 0.5) * yfac - 0.5;
		const int32_t oy1 = int32_t(oy);
		const double dy = oy - oy1;
		CubicTaps rows;
		for (int n = -1; n <= 2; n++) {
			rows.index[n + 1] = std::clamp(oy1 + n, 0, int32_t(p_src_height) - 1);
			rows.weight[n + 1] = cubic_weight(dy - n);
		}
		T *dst_row = dst + size_t(y) * p_dst_width * CC;
		for (uint32_t x = 0; x < p_dst_width; x++) {
			const CubicTaps &col = columns[x];
			double sum[CC];
			for (int c = 0; c < CC; c++) {
				sum[c] = 0.0;
			}
			for (int n = 0; n < 4; n++) {
				const T *src_row = src + size_t(rows.index[n]) * p_src_width * CC;
				for (int m = 0; m < 4; m++) {
					const double k = col.weight[m] * rows.weight[n];
					const T *p = src_row + size_t(col.index[m]) * CC;
					for (int c = 0; c < CC; c++) {
						sum[c] += double(to_float<K>(p[c])) * k;
					}
				}
			}
			for (int c = 0; c < CC; c++) {
				dst_row[size_t(x) * CC + c] = from_sum<K>(float(sum[c]));
			}
		}
	}
	memfree(columns);
	return true;
}

// The Lanczos window of radius 3, in single precision.
QUARN_FORCE_INLINE float lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	const float pi = 3.1415927f;
	const float xpi = p_x * pi;
	const float sinc = xpi == 0.0f ? 1.0f : std::sin(xpi) / xpi;
	const float x3pi = p_x / 3.0f * pi;
	if (x3pi == 0.0f) {
		return sinc;
	}
	return sinc * std::sin(x3pi) / x3pi;
}

template <ComponentKind K, int CC>
bool resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef typename Component<K>::Type T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);

	const float x_factor = float(p_src_width) / p_dst_width;
	const float x_scale = std::max(x_factor, 1.0f);
	const int32_t x_half = int32_t(3.0f * x_scale);
	const float y_factor = float(p_src_height) / p_dst_height;
	const float y_scale = std::max(y_factor, 1.0f);
	const int32_t y_half = int32_t(3.0f * y_scale);

	float *buffer = static_cast<float *>(memalloc(sizeof(float) * size_t(p_dst_width) * p_src_height * CC));
	ERR_FAIL_NULL_V(buffer, false);
	float *kernel = static_cast<float *>(memalloc(sizeof(float) * size_t(2 * std::max(x_half, y_half) + 1)));
	if (kernel == nullptr) {
		memfree(buffer);
		ERR_FAIL_NULL_V(kernel, false);
	}

	// Horizontal pass into the buffer.
	for (uint32_t x = 0; x < p_dst_width; x++) {
		const float center = (x + 0.5f) * x_factor;
		const int32_t start_x = std::max(int32_t(center) - x_half + 1, int32_t(0));
		const int32_t end_x = std::min(int32_t(center) + x_half, int32_t(p_src_width) - 1);
		for (int32_t k = start_x; k <= end_x; k++) {
			kernel[k - start_x] = lanczos_weight((k + 0.5f - center) / x_scale);
		}
		for (uint32_t r = 0; r < p_src_height; r++) {
			float sum[CC];
			for (int c = 0; c < CC; c++) {
				sum[c] = 0.0f;
			}
			float weight = 0.0f;
			const T *src_row = src + size_t(r) * p_src_width * CC;
			for (int32_t k = start_x; k <= end_x; k++) {
				const float w = kernel[k - start_x];
				weight += w;
				for (int c = 0; c < CC; c++) {
					sum[c] += to_float<K>(src_row[size_t(k) * CC + c]) * w;
				}
			}
			float *out = buffer + (size_t(r) * p_dst_width + x) * CC;
			for (int c = 0; c < CC; c++) {
				out[c] = sum[c] / weight;
			}
		}
	}

	// Vertical pass into the destination.
	for (uint32_t y = 0; y < p_dst_height; y++) {
		const float center = (y + 0.5f) * y_factor;
		const int32_t start_y = std::max(int32_t(center) - y_half + 1, int32_t(0));
		const int32_t end_y = std::min(int32_t(center) + y_half, int32_t(p_src_height) - 1);
		for (int32_t k = start_y; k <= end_y; k++) {
			kernel[k - start_y] = lanczos_weight((k + 0.5f - center) / y_scale);
		}
		T *dst_row = dst + size_t(y) * p_dst_width * CC;
		for (uint32_t x = 0; x < p_dst_width; x++) {
			float sum[CC];
			for (int c = 0; c < CC; c++) {
				sum[c] = 0.0f;
			}
			float weight = 0.0f;
			for (int32_t k = start_y; k <= end_y; k++) {
				const float w = kernel[k - start_y];
				weight += w;
				const float *in = buffer + (size_t(k) * p_dst_width + x) * CC;
				for (int c = 0; c < CC; c++) {
					sum[c] += in[c] * w;
				}
			}
			for (int c = 0; c < CC; c++) {
				dst_row[size_t(x) * CC + c] = from_sum<K>(sum[c] / weight);
			}
		}
	}

	memfree(kernel);
	memfree(buffer);
	return true;
}

// False when the kernel could not allocate its scratch space (reported).
typedef bool (*ResampleFunc)(const uint8_t *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);

template <ComponentKind K>
ResampleFunc pick_kernel(Image::Interpolation p_interpolation, int p_channels) {
#define IMAGE_RESAMPLE_BY_CHANNELS(m_kernel) \
	switch (p_channels) {                    \
		case 1:                              \
			return &m_kernel<K, 1>;          \
		case 2:                              \
			return &m_kernel<K, 2>;          \
		case 3:                              \
			return &m_kernel<K, 3>;          \
		case 4:                              \
			return &m_kernel<K, 4>;          \
		default:                             \
			return nullptr;                  \
	}
	switch (p_interpolation) {
		case Image::INTERPOLATE_NEAREST:
			IMAGE_RESAMPLE_BY_CHANNELS(resample_nearest)
		case Image::INTERPOLATE_BILINEAR:
		case Image::INTERPOLATE_TRILINEAR:
			IMAGE_RESAMPLE_BY_CHANNELS(resample_bilinear)
		case Image::INTERPOLATE_CUBIC:
			IMAGE_RESAMPLE_BY_CHANNELS(resample_cubic)
		case Image::INTERPOLATE_LANCZOS:
			IMAGE_RESAMPLE_BY_CHANNELS(resample_lanczos)
	}
#undef IMAGE_RESAMPLE_BY_CHANNELS
	return nullptr;
}

ResampleFunc kernel_for(Image::Format p_format, Image::Interpolation p_interpolation) {
	const int channels = image_internal::component_count(p_format);
	switch (image_internal::component_kind(p_format)) {
		case COMPONENT_BYTE:
			return pick_kernel<COMPONENT_BYTE>(p_interpolation, channels);
		case COMPONENT_FLOAT:
			return pick_kernel<COMPONENT_FLOAT>(p_interpolation, channels);
		case COMPONENT_HALF:
			return pick_kernel<COMPONENT_HALF>(p_interpolation, channels);
		case COMPONENT_U16:
			return pick_kernel<COMPONENT_U16>(p_interpolation, channels);
		default:
			return nullptr;
	}
}

// second = second * (1 - weight) + first * weight, per channel value in its
// own type, with the weight as an 8-bit fraction.
void blend_levels(Image::Format p_format, const uint8_t *p_first, uint8_t *p_second, int64_t p_bytes, uint32_t p_alpha) {
	switch (image_internal::component_kind(p_format)) {
		case COMPONENT_BYTE: {
			for (int64_t i = 0; i < p_bytes; i++) {
				p_second[i] = uint8_t((p_second[i] * (256 - p_alpha) + p_first[i] * p_alpha) >> 8);
			}
		} break;
		case COMPONENT_U16: {
			for (int64_t i = 0; i < p_bytes; i += 2) {
				const uint32_t a = image_internal::load<uint16_t>(p_first + i);
				const uint32_t b = image_internal::load<uint16_t>(p_second + i);
				image_internal::store<uint16_t>(p_second + i, uint16_t((b * (256 - p_alpha) + a * p_alpha) >> 8));
			}
		} break;
		case COMPONENT_HALF: {
			const float w = float(p_alpha) / 256.0f;
			for (int64_t i = 0; i < p_bytes; i += 2) {
				const float a = half_to_float(image_internal::load<uint16_t>(p_first + i));
				const float b = half_to_float(image_internal::load<uint16_t>(p_second + i));
				image_internal::store<uint16_t>(p_second + i, float_to_half(b * (1.0f - w) + a * w));
			}
		} break;
		case COMPONENT_FLOAT: {
			const float w = float(p_alpha) / 256.0f;
			for (int64_t i = 0; i < p_bytes; i += 4) {
				const float a = image_internal::load<float>(p_first + i);
				const float b = image_internal::load<float>(p_second + i);
				image_internal::store<float>(p_second + i, b * (1.0f - w) + a * w);
			}
		} break;
		default:
			break;
	}
}

} // namespace image_resize_local

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	using namespace image_resize_local;
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	IMAGE_FAIL_COND_TEXT_MSG(int64_t(p_width) * p_height > MAX_PIXELS, "p_width * p_height > MAX_PIXELS", vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));
	// Any other value would run no kernel and leave a zeroed image.
	ERR_FAIL_INDEX_MSG(p_interpolation, INTERPOLATE_LANCZOS + 1, "Invalid interpolation mode.");

	if (p_width == width && p_height == height) {
		return;
	}

	// Every step works on new images; a step that runs out of memory (and
	// reports) gives the image back as it came.
	Image original;
	original._copy_internals(*this);
	const Format format_on_entry = format;
	if (format == FORMAT_RGBA4444 || format == FORMAT_RGB565) {
		convert(FORMAT_RGBA8);
	} else if (format == FORMAT_RGBE9995) {
		convert(FORMAT_RGBH);
	}
	if (is_format_compressed(format) || format == FORMAT_RGBA4444 || format == FORMAT_RGB565 || format == FORMAT_RGBE9995) {
		_copy_internals(original);
		return;
	}

	Image dst(p_width, p_height, false, format);
	if (dst.is_empty()) {
		_copy_internals(original);
		return;
	}

	bool mipmap_aware = false;
	int mip1 = 0;
	int mip2 = 0;
	float mip1_weight = 0.0f;
	Image dst2;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float avg_scale = (float(p_width) / width + float(p_height) / height) * 0.5f;
		if (avg_scale < 1.0f) {
			mipmap_aware = true;
			const float level = Math::log(1.0f / avg_scale) / 0.6931472f;
			const int count = get_mipmap_count();
			mip1 = std::clamp(int(Math::floor(level)), 0, count);
			mip2 = std::clamp(int(Math::ceil(level)), 0, count);
			mip1_weight = 1.0f - (level - mip1);
			if (mip1 != mip2) {
				dst2.initialize_data(p_width, p_height, false, format);
				if (dst2.is_empty()) {
					_copy_internals(original);
					return;
				}
			}
		}
	}

	const bool used_mipmaps = mipmaps;
	const ResampleFunc kernel = kernel_for(format, p_interpolation);
	const uint8_t *src = data.ptr();
	uint8_t *dst_ptr = dst.data.ptrw();

	bool done;
	if (!mipmap_aware) {
		done = kernel(src, dst_ptr, width, height, p_width, p_height);
	} else {
		int64_t ofs;
		int level_w, level_h;
		_get_mipmap_offset_and_size(mip1, ofs, level_w, level_h);
		done = kernel(src + ofs, dst_ptr, level_w, level_h, p_width, p_height);
		if (done && mip1 != mip2) {
			_get_mipmap_offset_and_size(mip2, ofs, level_w, level_h);
			uint8_t *dst2_ptr = dst2.data.ptrw();
			done = kernel(src + ofs, dst2_ptr, level_w, level_h, p_width, p_height);
			const uint32_t alpha = std::min(uint32_t(uint16_t(mip1_weight * 256.0f)), 256u);
			blend_levels(format, dst_ptr, dst2_ptr, int64_t(p_width) * p_height * get_format_pixel_bytes(format), alpha);
			dst._copy_internals(dst2);
		}
	}
	if (done && used_mipmaps) {
		done = dst.generate_mipmaps() == OK;
	}
	if (!done) {
		_copy_internals(original);
		return;
	}
	_copy_internals(dst);

	if (format != format_on_entry) {
		convert(format_on_entry);
		if (format != format_on_entry) {
			_copy_internals(original);
		}
	}
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");

	int w = int(next_power_of_2(uint32_t(width)));
	int h = int(next_power_of_2(uint32_t(height)));
	if (p_square) {
		w = h = std::max(w, h);
	}
	if (w == width && h == height) {
		return;
	}
	resize(w, h, p_interpolation);
}
