// The resource side of Image: references for the codec slots, the forms that
// give new images, the "data" property, duplication, loading from files and
// the script interface.

#include "core/io/image_bind.h"
#include "core/io/image_internal.h"

#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

Ref<Image> Image::_self_ref() const {
	if (is_referenced()) {
		return Ref<Image>(const_cast<Image *>(this));
	}
	Ref<Image> copy;
	copy.instantiate();
	copy->_copy_internals(*this);
	return copy;
}

/* Construction and assignment */

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	_copy_internals(**p_image);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	// The flag is taken even when the arguments are refused.
	image->mipmaps = p_use_mipmaps;
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->mipmaps = p_use_mipmaps;
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

Ref<Resource> Image::_duplicate(const DuplicationParams &p_params) const {
	Ref<Image> copy;
	copy.instantiate();
	copy->_copy_internals(*this);
	return copy;
}

/* The "data" property */

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];
	const Format ddformat = _format_from_name(dformat);
	ERR_FAIL_COND(ddformat == FORMAT_MAX);

	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

/* Forms that give new images */

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> img;
	img.instantiate();
	_get_region(p_region, **img);
	return img;
}

Ref<Image> Image::rgbe_to_srgb() const {
	Ref<Image> img;
	img.instantiate();
	if (!_rgbe_to_srgb(**img)) {
		return Ref<Image>();
	}
	return img;
}

Ref<Image> Image::get_mipmap_image(int p_mipmap) const {
	Ref<Image> img;
	img.instantiate();
	_get_mipmap_image(p_mipmap, **img);
	return img;
}

Error Image::generate_mipmap_roughness(int p_channel, const Ref<Image> &p_normal_map) {
	IMAGE_FAIL_COND_TEXT_V_MSG(p_normal_map.is_null(), "p_normal_map.is_null() || p_normal_map->is_empty()", ERR_INVALID_PARAMETER, "Must provide a valid normal map for roughness mipmaps");
	return _generate_mipmap_roughness(p_channel, p_normal_map.ptr());
}

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	const double inf = std::numeric_limits<double>::infinity();
	Dictionary result;
	result["max"] = inf;
	result["mean"] = inf;
	result["mean_squared"] = inf;
	result["root_mean_squared"] = inf;
	result["peak_snr"] = 0.0;
	ERR_FAIL_COND_V(p_compared_image.is_null(), result);

	Metrics metrics;
	if (!_compute_image_metrics(p_compared_image.ptr(), p_luma_metric, metrics)) {
		return Dictionary();
	}
	result["max"] = metrics.max;
	result["mean"] = metrics.mean;
	result["mean_squared"] = metrics.mean_squared;
	result["root_mean_squared"] = metrics.root_mean_squared;
	result["peak_snr"] = metrics.peak_snr;
	return result;
}

/* Composition with references */

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	_blit_rect(p_src.ptr(), p_src_rect, p_dest);
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	_blit_rect_mask(p_src.ptr(), p_mask.ptr(), p_src_rect, p_dest);
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	_blend_rect(p_src.ptr(), p_src_rect, p_dest);
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Vector2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	_blend_rect_mask(p_src.ptr(), p_mask.ptr(), p_src_rect, p_dest);
}

Image::Image3DValidateError Image::check_3d_image_stack(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	LocalVector<const Image *> images;
	images.resize(uint32_t(p_images.size()));
	for (int64_t i = 0; i < p_images.size(); i++) {
		images[uint32_t(i)] = p_images[i].ptr();
	}
	return _check_3d_image_stack(p_format, p_width, p_height, p_depth, p_mipmaps, images.ptr(), p_images.size());
}

/* Files */

Error Image::load(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	if (is_referenced()) {
		return ImageLoader::load_image(path, Ref<Image>(this));
	}
	// An image no reference holds (one on the stack) loads through a
	// stand-in, so the loader's reference cannot free it.
	Ref<Image> target = _self_ref();
	const Error err = ImageLoader::load_image(path, target);
	_copy_internals(**target);
	return err;
}

Ref<Image> Image::load_from_file(const String &p_path) {
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(ResourceUID::ensure_path(p_path), image);
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", err));
	}
	return image;
}

Error Image::_save_exr_compat(const String &p_path, bool p_grayscale) const {
	return save_exr(p_path, p_grayscale, false, -1.0);
}

Vector<uint8_t> Image::_save_exr_to_buffer_compat(bool p_grayscale) const {
	return save_exr_to_buffer(p_grayscale, false, -1.0);
}

/* Script interface */

void Image::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method("get_width", &Image::get_width);
	ClassDB::bind_method("get_height", &Image::get_height);
	ClassDB::bind_method("get_size", &Image::get_size);
	ClassDB::bind_method("has_mipmaps", &Image::has_mipmaps);
	ClassDB::bind_method("get_format", &Image::get_format);
	ClassDB::bind_method("get_data", &Image::get_data);
	ClassDB::bind_method("get_data_size", &Image::get_data_size);

	ClassDB::bind_method("convert", &Image::convert);

	ClassDB::bind_method("get_mipmap_count", &Image::get_mipmap_count);
	ClassDB::bind_method("get_mipmap_offset", &Image::get_mipmap_offset);

	ClassDB::bind_method("resize_to_po2", &Image::resize_to_po2, Variant(false), Variant(int64_t(INTERPOLATE_BILINEAR)));
	ClassDB::bind_method("resize", &Image::resize, Variant(int64_t(INTERPOLATE_BILINEAR)));
	ClassDB::bind_method("shrink_x2", &Image::shrink_x2);

	ClassDB::bind_method("crop", &Image::crop);
	ClassDB::bind_method("flip_x", &Image::flip_x);
	ClassDB::bind_method("flip_y", &Image::flip_y);
	ClassDB::bind_method("generate_mipmaps", &Image::generate_mipmaps, Variant(false));
	ClassDB::bind_method("clear_mipmaps", &Image::clear_mipmaps);

	ClassDB::bind_static_method(cls, "create", &Image::create_empty);
	ClassDB::bind_static_method(cls, "create_empty", &Image::create_empty);
	ClassDB::bind_static_method(cls, "create_from_data", &Image::create_from_data);
	ClassDB::bind_method("set_data", &Image::set_data);

	ClassDB::bind_method("is_empty", &Image::is_empty);

	ClassDB::bind_method("load", &Image::load);
	ClassDB::bind_static_method(cls, "load_from_file", &Image::load_from_file);
	ClassDB::bind_method("save_png", &Image::save_png);
	ClassDB::bind_method("save_png_to_buffer", &Image::save_png_to_buffer);
	ClassDB::bind_method("save_jpg", &Image::save_jpg, Variant(0.75));
	ClassDB::bind_method("save_jpg_to_buffer", &Image::save_jpg_to_buffer, Variant(0.75));
	ClassDB::bind_method("save_exr", &Image::save_exr, Variant(false), Variant(false), Variant(-1.0));
	ClassDB::bind_method("save_exr_to_buffer", &Image::save_exr_to_buffer, Variant(false), Variant(false), Variant(-1.0));
	ClassDB::bind_method("save_dds", &Image::save_dds);
	ClassDB::bind_method("save_dds_to_buffer", &Image::save_dds_to_buffer);
	ClassDB::bind_method("save_webp", &Image::save_webp, Variant(false), Variant(0.75));
	ClassDB::bind_method("save_webp_to_buffer", &Image::save_webp_to_buffer, Variant(false), Variant(0.75));

	ClassDB::bind_method("detect_alpha", &Image::detect_alpha);
	ClassDB::bind_method("is_invisible", &Image::is_invisible);

	ClassDB::bind_method("detect_used_channels", &Image::detect_used_channels, Variant(int64_t(COMPRESS_SOURCE_GENERIC)));
	ClassDB::bind_method("compress", &Image::compress, Variant(int64_t(COMPRESS_SOURCE_GENERIC)), Variant(int64_t(ASTC_FORMAT_4x4)));
	ClassDB::bind_method("compress_from_channels", &Image::compress_from_channels, Variant(int64_t(ASTC_FORMAT_4x4)));
	ClassDB::bind_method("decompress", &Image::decompress);
	ClassDB::bind_method("is_compressed", &Image::is_compressed);

	ClassDB::bind_method("rotate_90", &Image::rotate_90);
	ClassDB::bind_method("rotate_180", &Image::rotate_180);

	ClassDB::bind_method("fix_alpha_edges", &Image::fix_alpha_edges);
	ClassDB::bind_method("premultiply_alpha", &Image::premultiply_alpha);
	ClassDB::bind_method("srgb_to_linear", &Image::srgb_to_linear);
	ClassDB::bind_method("linear_to_srgb", &Image::linear_to_srgb);
	ClassDB::bind_method("normal_map_to_xy", &Image::normal_map_to_xy);
	ClassDB::bind_method("rgbe_to_srgb", &Image::rgbe_to_srgb);
	ClassDB::bind_method("bump_map_to_normal_map", &Image::bump_map_to_normal_map, Variant(1.0));

	ClassDB::bind_method("compute_image_metrics", &Image::compute_image_metrics);

	ClassDB::bind_method("blit_rect", &Image::blit_rect);
	ClassDB::bind_method("blit_rect_mask", &Image::blit_rect_mask);
	ClassDB::bind_method("blend_rect", &Image::blend_rect);
	ClassDB::bind_method("blend_rect_mask", &Image::blend_rect_mask);
	ClassDB::bind_method("fill", &Image::fill);
	ClassDB::bind_method("fill_rect", &Image::fill_rect);

	ClassDB::bind_method("get_used_rect", &Image::get_used_rect);
	ClassDB::bind_method("get_region", &Image::get_region);

	ClassDB::bind_method("copy_from", &Image::copy_internals_from);

	ClassDB::bind_method("_set_data", &Image::_set_data);
	ClassDB::bind_method("_get_data", &Image::_get_data);

	ClassDB::bind_method("get_pixelv", &Image::get_pixelv);
	ClassDB::bind_method("get_pixel", &Image::get_pixel);
	ClassDB::bind_method("set_pixelv", &Image::set_pixelv);
	ClassDB::bind_method("set_pixel", &Image::set_pixel);

	ClassDB::bind_method("adjust_bcs", &Image::adjust_bcs);

	ClassDB::bind_method("load_png_from_buffer", &Image::load_png_from_buffer);
	ClassDB::bind_method("load_jpg_from_buffer", &Image::load_jpg_from_buffer);
	ClassDB::bind_method("load_webp_from_buffer", &Image::load_webp_from_buffer);
	ClassDB::bind_method("load_tga_from_buffer", &Image::load_tga_from_buffer);
	ClassDB::bind_method("load_bmp_from_buffer", &Image::load_bmp_from_buffer);
	ClassDB::bind_method("load_ktx_from_buffer", &Image::load_ktx_from_buffer);
	ClassDB::bind_method("load_dds_from_buffer", &Image::load_dds_from_buffer);
	ClassDB::bind_method("load_exr_from_buffer", &Image::load_exr_from_buffer);

	ClassDB::bind_method("load_svg_from_buffer", &Image::load_svg_from_buffer, Variant(1.0));
	ClassDB::bind_method("load_svg_from_string", &Image::load_svg_from_string, Variant(1.0));

	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	QUARN_BIND_CONSTANT(MAX_WIDTH);
	QUARN_BIND_CONSTANT(MAX_HEIGHT);

	QUARN_BIND_ENUM_CONSTANT(FORMAT_L8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_LA8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_R8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RG8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGB8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBA8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBA4444);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGB565);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RF);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGF);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBF);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBAF);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RH);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGH);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBH);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBAH);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBE9995);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_DXT1);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_DXT3);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_DXT5);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGTC_R);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGTC_RG);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBA);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBF);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBFU);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_R11);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_R11S);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11S);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RGBA8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8A1);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ETC2_RA_AS_RG);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_DXT5_RA_AS_RG);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4_HDR);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8_HDR);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_R16);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RG16);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGB16);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBA16);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_R16I);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RG16I);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGB16I);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_RGBA16I);
	QUARN_BIND_ENUM_CONSTANT(FORMAT_MAX);

	QUARN_BIND_ENUM_CONSTANT(INTERPOLATE_NEAREST);
	QUARN_BIND_ENUM_CONSTANT(INTERPOLATE_BILINEAR);
	QUARN_BIND_ENUM_CONSTANT(INTERPOLATE_CUBIC);
	QUARN_BIND_ENUM_CONSTANT(INTERPOLATE_TRILINEAR);
	QUARN_BIND_ENUM_CONSTANT(INTERPOLATE_LANCZOS);

	QUARN_BIND_ENUM_CONSTANT(ALPHA_NONE);
	QUARN_BIND_ENUM_CONSTANT(ALPHA_BIT);
	QUARN_BIND_ENUM_CONSTANT(ALPHA_BLEND);

	QUARN_BIND_ENUM_CONSTANT(COMPRESS_S3TC);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_ETC);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_ETC2);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_BPTC);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_ASTC);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_MAX);

	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_L);
	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_LA);
	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_R);
	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_RG);
	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_RGB);
	QUARN_BIND_ENUM_CONSTANT(USED_CHANNELS_RGBA);

	QUARN_BIND_ENUM_CONSTANT(COMPRESS_SOURCE_GENERIC);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_SOURCE_SRGB);
	QUARN_BIND_ENUM_CONSTANT(COMPRESS_SOURCE_NORMAL);

	QUARN_BIND_ENUM_CONSTANT(ASTC_FORMAT_4x4);
	QUARN_BIND_ENUM_CONSTANT(ASTC_FORMAT_8x8);
}

void Image::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method("save_exr", &Image::_save_exr_compat, Variant(false));
	ClassDB::bind_compatibility_method("save_exr_to_buffer", &Image::_save_exr_to_buffer_compat, Variant(false));
}
