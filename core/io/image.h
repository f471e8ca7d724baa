#pragma once

// Image: the engine's in-memory picture. One pixel format, a width and a
// height, a flag telling whether a full mipmap chain follows the base level,
// and one copy-on-write byte array holding the base level and then every
// mipmap level, tightly packed.
//
// Pixel (x, y) of an uncompressed level starts at byte
// (y * level width + x) * bytes per pixel; channels in the order of the
// format's name; multi-byte values little-endian. Block-compressed levels are
// opaque sequences of blocks.
//
// Every operation checks its input first, reports with a fixed text and leaves
// the image unchanged on failure. Writing operations first make the shared
// byte array unique. Sizes and offsets are 64-bit and are computed before any
// allocation.
//
// Codecs reach the image through the static hook slots below; an empty slot
// gives the operation's "not available" outcome.
//
// The sources: image.cpp (data model, sizes, construction, codec dispatch),
// image_pixels.cpp (pixel codecs, fill, channel detection, metrics),
// image_convert.cpp, image_resize.cpp, image_geometry.cpp (blits, crops,
// rotations), image_mipmaps.cpp, image_pixel_ops.cpp (value operations) and
// image_xpm.cpp.

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/math/math_defs.h"
#include "core/templates/vector.h"

class Dictionary;
struct Color;
struct Rect2i;
struct Vector2i;

class Image : public Resource {
	QNCLASS(Image, Resource);

public:
	enum {
		MAX_WIDTH = (1 << 24),
		MAX_HEIGHT = (1 << 24),
		MAX_PIXELS = 268435456,
	};

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_R16,
		FORMAT_RG16,
		FORMAT_RGB16,
		FORMAT_RGBA16,
		FORMAT_R16I,
		FORMAT_RG16I,
		FORMAT_RGB16I,
		FORMAT_RGBA16I,
		FORMAT_MAX
	};

	enum Interpolation {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum AlphaMode {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND
	};

	enum CompressMode {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum UsedChannels {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum CompressSource {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX, // the bound of the checks; not for scripts
	};

	enum ASTCFormat {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	// Results of the check of a 3-D texture's layer stack.
	enum Image3DValidateError {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	// What the metrics comparison finds (all channel differences on the 0 to
	// 255 scale).
	struct Metrics {
		double max = 0;
		double mean = 0;
		double mean_squared = 0;
		double root_mean_squared = 0;
		double peak_snr = 0;
	};

	/* Codec hook slots. A decoder gives a new image, or null on failure;
	 * a saver gets a reference to the image it saves. */

	typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int p_size);
	typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);
	typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
	typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
	typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
	typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale, bool p_flag, float p_value);
	typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale, bool p_flag, float p_value);
	typedef Error (*SaveDDSFunc)(const String &p_path, const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*SaveDDSBufferFunc)(const Ref<Image> &p_img);
	typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
	typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);
	typedef Vector<uint8_t> (*ImageLosslessPackFunc)(const Ref<Image> &p_img);
	typedef Ref<Image> (*ImageBytesUnpackFunc)(const Vector<uint8_t> &p_bytes);

	static ImageMemLoadFunc _png_mem_loader_func;
	static ImageMemLoadFunc _png_mem_unpacker_func;
	static ImageMemLoadFunc _jpg_mem_loader_func;
	static ImageMemLoadFunc _webp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _dds_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ImageMemLoadFunc _exr_mem_loader_func;
	static ScalableImageMemLoadFunc _svg_scalable_mem_loader_func;

	static SavePNGFunc _png_saver_func;
	static SavePNGBufferFunc _png_buffer_saver_func;
	static SaveJPGFunc _jpg_saver_func;
	static SaveJPGBufferFunc _jpg_buffer_saver_func;
	static SaveEXRFunc _exr_saver_func;
	static SaveEXRBufferFunc _exr_buffer_saver_func;
	static SaveDDSFunc _dds_saver_func;
	static SaveDDSBufferFunc _dds_buffer_saver_func;
	static SaveWebPFunc _webp_saver_func;
	static SaveWebPBufferFunc _webp_buffer_saver_func;

	static ImageLosslessPackFunc _lossless_packer_func;
	static ImageBytesUnpackFunc _lossless_unpacker_func;
	// The WebP packings and basis universal data: no codec fills these here.
	static ImageLosslessPackFunc _webp_lossless_packer_func;
	static ImageBytesUnpackFunc _webp_lossless_unpacker_func;
	static Vector<uint8_t> (*_webp_lossy_packer_func)(const Ref<Image> &p_img, float p_quality);
	static ImageBytesUnpackFunc _webp_lossy_unpacker_func;
	static Ref<Image> (*basis_universal_unpacker_ptr)(const uint8_t *p_data, int p_size);

	static void (*_image_compress_bc_func)(Image *, UsedChannels p_channels);
	static void (*_image_compress_etc1_func)(Image *);
	static void (*_image_compress_etc2_func)(Image *, UsedChannels p_channels);
	static void (*_image_compress_bptc_func)(Image *, UsedChannels p_channels, uint32_t p_extra);
	static void (*_image_compress_astc_func)(Image *, ASTCFormat p_format);
	static Error (*_image_gpu_compress_bc_func)(Image *, UsedChannels p_channels);
	static Error (*_image_gpu_compress_bptc_func)(Image *, UsedChannels p_channels, uint32_t p_extra);

	static void (*_image_decompress_bc_func)(Image *);
	static void (*_image_decompress_bptc_func)(Image *);
	static void (*_image_decompress_etc1_func)(Image *);
	static void (*_image_decompress_etc2_func)(Image *);
	static void (*_image_decompress_astc_func)(Image *);

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	// Unchecked pixel access by pixel index (not byte offset) into an
	// uncompressed level of this image's format.
	Color _get_color_at_ofs(const uint8_t *p_ptr, int64_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, int64_t p_ofs, const Color &p_color);

	void _get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int &r_width, int &r_height) const;
	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);
	// A reference to this image for the codec slots. An image that no
	// reference holds (one made on the stack) is handed over as a copy
	// sharing its data, so the slot's reference cannot free it.
	Ref<Image> _self_ref() const;

	// The earlier script forms of the EXR savers.
	Error _save_exr_compat(const String &p_path, bool p_grayscale) const;
	Vector<uint8_t> _save_exr_to_buffer_compat(bool p_grayscale) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();
	// A new image sharing this one's data until one of them writes.
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const override;

public:
	/* Format tables */

	static int get_format_pixel_bytes(Format p_format);
	static int get_format_size_shift(Format p_format);
	static int get_format_block_dimension(Format p_format);
	static void get_format_min_dimensions(Format p_format, int &r_w, int &r_h);
	static bool is_format_compressed(Format p_format);
	static String get_format_name(Format p_format);
	// True for the uncompressed formats that carry an alpha channel.
	static bool format_has_alpha_channel(Format p_format);

	/* Sizes of levels and chains (64-bit, never wrapping) */

	// Sums the byte sizes of levels 0 to p_mipmaps (all levels down to 1 x 1
	// when p_mipmaps is negative); r_mipmaps gets the number of halvings and
	// r_mm_width and r_mm_height the dimensions of the level after the last.
	static int64_t _get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1, int *r_mm_width = nullptr, int *r_mm_height = nullptr);
	static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
	static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
	static int64_t get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h);

	/* Queries */

	int get_width() const { return width; }
	int get_height() const { return height; }
	Vector2i get_size() const;
	bool has_mipmaps() const { return mipmaps; }
	Format get_format() const { return format; }
	bool is_empty() const { return data.is_empty(); }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	int get_mipmap_count() const;
	int64_t get_mipmap_offset(int p_mipmap) const;
	void get_mipmap_offset_and_length(int p_mipmap, int64_t &r_offset, int64_t &r_length) const;
	void get_mipmap_offset_length_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_length, int &r_width, int &r_height) const;

	// Raw access; the writable form first makes the data unique.
	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }

	/* Construction and assignment */

	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// An XPM picture given as its lines, p_line_count of them.
	void initialize_data(const char *const *p_xpm, int64_t p_line_count);
	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Format, size, flag and the shared data of p_image.
	void _copy_internals(const Image &p_image);
	// The same from a reference, which must not be null (bound as
	// "copy_from").
	void copy_internals_from(const Ref<Image> &p_image);
	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// The "data" property: width, height, format name, mipmaps flag and
	// bytes.
	Dictionary _get_data() const;
	void _set_data(const Dictionary &p_data);
	// The format whose display name is p_name; FORMAT_MAX for none.
	static Format _format_from_name(const String &p_name);

	Image() {}
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Decodes an encoded picture (PNG, then JPEG, then WebP through their
	// slots); stays empty when none decodes it.
	Image(const uint8_t *p_mem_png_jpg, int p_len);
	// An XPM picture held as an array of lines in the source.
	template <size_t N>
	explicit Image(const char *const (&p_xpm)[N]) {
		initialize_data(p_xpm, int64_t(N));
	}
	Image(const Image &) = delete;
	Image &operator=(const Image &) = delete;

	/* Pixels */

	// The script-facing forms check the coordinates against the base level.
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Vector2i &p_point) const;
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Vector2i &p_point, const Color &p_color);

	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	Rect2i get_used_rect() const;
	bool is_invisible() const;
	AlphaMode detect_alpha() const;
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	// The metrics against another image (not null). False when a channel of
	// either image exceeds 1 (the comparison is refused); true otherwise, with
	// the prepared values (infinities, peak 0) when an earlier check failed.
	bool _compute_image_metrics(const Image *p_compared_image, bool p_luma_metric, Metrics &r_metrics) const;
	// The script form: a dictionary of "max", "mean", "mean_squared",
	// "root_mean_squared" and "peak_snr"; empty when the comparison is
	// refused.
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

	/* Conversion */

	void convert(Format p_new_format);
	void convert_to_used_channels();

	/* Compression and codecs */

	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error _compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format, uint32_t p_extra);
	Error decompress();
	bool is_compressed() const;
	static bool has_decompressor(const String &p_format_tag);

	Error save_png(const String &p_path) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false, bool p_flag = false, float p_value = -1.0) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false, bool p_flag = false, float p_value = -1.0) const;
	Error save_dds(const String &p_path) const;
	Vector<uint8_t> save_dds_to_buffer() const;
	Error save_webp(const String &p_path, const bool p_lossy = false, const float p_quality = 0.75) const;
	Vector<uint8_t> save_webp_to_buffer(const bool p_lossy = false, const float p_quality = 0.75) const;

	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);

	// A file through the image format loaders ("uid://" paths resolved).
	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);

	/* Resizing */

	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);

	/* Mipmaps */

	Error generate_mipmaps(bool p_renormalize = false);
	void clear_mipmaps();
	void shrink_x2();
	// Raises the roughness in the mipmap levels by the spread of the normals
	// of p_normal_map (not null) under each texel.
	Error _generate_mipmap_roughness(int p_channel, const Image *p_normal_map);
	Error generate_mipmap_roughness(int p_channel, const Ref<Image> &p_normal_map);
	// Level p_mipmap (an existing one) alone, into r_image.
	void _get_mipmap_image(int p_mipmap, Image &r_image) const;
	Ref<Image> get_mipmap_image(int p_mipmap) const;

	/* Composition and geometry. The forms with a leading underscore take
	 * images that are known to exist. */

	void _blit_rect(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void _blit_rect_mask(const Image *p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void _blend_rect(const Image *p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void _blend_rect_mask(const Image *p_src, const Image *p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest);
	// The rectangle as a new image in r_image (empty when the size is refused).
	void _get_region(const Rect2i &p_region, Image &r_image) const;
	Ref<Image> get_region(const Rect2i &p_region) const;
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void crop(int p_width, int p_height);
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();

	/* Pixel value operations */

	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void srgb_to_linear();
	void linear_to_srgb();
	// The sRGB form of an RGBE9995 image as a new RGB8 image in r_image;
	// false (r_image untouched) for an empty image or another format.
	bool _rgbe_to_srgb(Image &r_image) const;
	// The same as a new image; null after a report.
	Ref<Image> rgbe_to_srgb() const;
	void premultiply_alpha();
	void fix_alpha_edges();
	void convert_rg_to_ra_rgba8();
	void convert_ra_rgba8_to_rg();
	void convert_rgba8_to_bgra8();
	void bump_map_to_normal_map(float p_scale = 1.0);
	void normal_map_to_xy();
	void normalize_normal_map();
	void clear_data();

	/* 3-D layer stacks */

	// p_images holds p_count layers, level by level (entries may be null).
	static Image3DValidateError _check_3d_image_stack(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Image *const *p_images, int64_t p_count);
	static Image3DValidateError check_3d_image_stack(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_image_stack_error_text(Image3DValidateError p_error);
};
