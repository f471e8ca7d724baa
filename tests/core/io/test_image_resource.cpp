// Image as a resource and as scripts see it: the bound interface in its
// order, calls by name, the "data" dictionary, duplication, the metrics
// dictionary and the forms that give new images.

#include "core/io/image.h"
#include "core/io/image_bind.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <cmath>
#include <limits>

namespace test_image_resource {

class ImageResource : public ::testing::Test {
protected:
	ObjectEnvironment env;
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
	}
};

Ref<Image> make_rgba(int p_width, int p_height, bool p_mipmaps = false) {
	Ref<Image> img = Image::create_empty(p_width, p_height, p_mipmaps, Image::FORMAT_RGBA8);
	uint8_t *w = img->ptrw();
	for (int64_t i = 0; i < img->get_data_size(); i++) {
		w[i] = uint8_t(i * 37 + 11);
	}
	return img;
}

TEST_F(ImageResource, BindsItsInterfaceInOrder) {
	EXPECT_EQ(ClassDB::get_parent_class("Image"), StringName("Resource"));
	EXPECT_TRUE(ClassDB::can_instantiate("Image"));
	const std::vector<std::string> expected = {
		"get_width", "get_height", "get_size", "has_mipmaps", "get_format", "get_data", "get_data_size",
		"convert", "get_mipmap_count", "get_mipmap_offset", "resize_to_po2", "resize", "shrink_x2",
		"crop", "flip_x", "flip_y", "generate_mipmaps", "clear_mipmaps", "create", "create_empty",
		"create_from_data", "set_data", "is_empty", "load", "load_from_file", "save_png",
		"save_png_to_buffer", "save_jpg", "save_jpg_to_buffer", "save_exr", "save_exr_to_buffer",
		"save_dds", "save_dds_to_buffer", "save_webp", "save_webp_to_buffer", "detect_alpha",
		"is_invisible", "detect_used_channels", "compress", "compress_from_channels", "decompress",
		"is_compressed", "rotate_90", "rotate_180", "fix_alpha_edges", "premultiply_alpha",
		"srgb_to_linear", "linear_to_srgb", "normal_map_to_xy", "rgbe_to_srgb",
		"bump_map_to_normal_map", "compute_image_metrics", "blit_rect", "blit_rect_mask",
		"blend_rect", "blend_rect_mask", "fill", "fill_rect", "get_used_rect", "get_region",
		"copy_from", "_set_data", "_get_data", "get_pixelv", "get_pixel", "set_pixelv", "set_pixel",
		"adjust_bcs", "load_png_from_buffer", "load_jpg_from_buffer", "load_webp_from_buffer",
		"load_tga_from_buffer", "load_bmp_from_buffer", "load_ktx_from_buffer", "load_dds_from_buffer",
		"load_exr_from_buffer", "load_svg_from_buffer", "load_svg_from_string"
	};
	EXPECT_EQ(bound_method_names("Image"), expected);

	expect_bound_constants({
			{ "Image", "MAX_WIDTH", 16777216, "" },
			{ "Image", "MAX_HEIGHT", 16777216, "" },
			{ "Image", "FORMAT_L8", 0, "Format" },
			{ "Image", "FORMAT_RGBA16I", 46, "Format" },
			{ "Image", "FORMAT_MAX", 47, "Format" },
			{ "Image", "INTERPOLATE_LANCZOS", 4, "Interpolation" },
			{ "Image", "ALPHA_BLEND", 2, "AlphaMode" },
			{ "Image", "COMPRESS_MAX", 5, "CompressMode" },
			{ "Image", "USED_CHANNELS_RGBA", 5, "UsedChannels" },
			{ "Image", "COMPRESS_SOURCE_NORMAL", 2, "CompressSource" },
			{ "Image", "ASTC_FORMAT_8x8", 1, "ASTCFormat" },
	});
	bool found = true;
	ClassDB::get_integer_constant("Image", "COMPRESS_SOURCE_MAX", &found);
	EXPECT_FALSE(found);

	EXPECT_EQ(ClassDB::get_method("Image", "resize")->get_default_arguments(), Vector<Variant>({ Variant(int64_t(Image::INTERPOLATE_BILINEAR)) }));
	EXPECT_EQ(ClassDB::get_method("Image", "save_exr")->get_default_arguments(), Vector<Variant>({ Variant(false), Variant(false), Variant(-1.0) }));
	EXPECT_EQ(ClassDB::get_method("Image", "save_webp")->get_default_arguments(), Vector<Variant>({ Variant(false), Variant(0.75) }));
	EXPECT_TRUE(ClassDB::get_method("Image", "create")->is_static());
	EXPECT_TRUE(ClassDB::get_method("Image", "get_width")->is_const());

	PropertyInfo data_property;
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Image", &properties, true);
	for (const PropertyInfo &info : properties) {
		if (info.name == StringName("data")) {
			data_property = info;
		}
	}
	EXPECT_EQ(data_property.type, Variant::DICTIONARY);
	EXPECT_EQ(data_property.usage, uint32_t(PROPERTY_USAGE_STORAGE));
}

TEST_F(ImageResource, CalledByName) {
	Object *obj = ClassDB::instantiate("Image");
	ASSERT_NE(obj, nullptr);
	Ref<Image> img(Object::cast_to<Image>(obj));
	img->call("set_data", 2, 1, false, int64_t(Image::FORMAT_RGB8), Variant(Vector<uint8_t>({ 1, 2, 3, 4, 5, 6 })));
	EXPECT_EQ(img->call("get_size"), Variant(Vector2i(2, 1)));
	img->call("set_pixel", 1, 0, Color(1, 0, 0.5, 1));
	EXPECT_EQ(img->call("get_pixelv", Vector2i(1, 0)), Variant(Color(1, 0, float(127 / 255.0), 1)));
	img->call("convert", int64_t(Image::FORMAT_RGBA8));
	EXPECT_EQ(img->call("get_format"), Variant(int64_t(Image::FORMAT_RGBA8)));
	img->call("resize", 4, 2, int64_t(Image::INTERPOLATE_NEAREST));
	EXPECT_EQ(img->get_width(), 4);

	// Statics through the class.
	Callable::CallError ce;
	const Variant args[4] = { 3, 3, true, int64_t(Image::FORMAT_L8) };
	const Variant *arg_ptrs[4] = { &args[0], &args[1], &args[2], &args[3] };
	const Variant made = ClassDB::get_method("Image", "create_empty")->call(nullptr, arg_ptrs, 4, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	Ref<Image> created = made;
	ASSERT_TRUE(created.is_valid());
	EXPECT_EQ(created->get_data_size(), 9 + 1);

	// The property stores and restores the whole image.
	Ref<Image> copy;
	copy.instantiate();
	bool valid = false;
	copy->set("data", img->get("data"), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(copy->get_data(), img->get_data());
	EXPECT_EQ(copy->get_size(), img->get_size());
}

TEST_F(ImageResource, DataDictionary) {
	Ref<Image> img = make_rgba(4, 4, true);
	const Dictionary d = img->_get_data();
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 5);
	const char *order[5] = { "width", "height", "format", "mipmaps", "data" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(String(keys[i]), String(order[i]));
	}
	EXPECT_EQ(d["format"], Variant("RGBA8"));
	EXPECT_EQ(PackedByteArray(d["data"]).size(), 84);

	Ref<Image> back;
	back.instantiate();
	back->_set_data(d);
	EXPECT_TRUE(back->has_mipmaps());
	EXPECT_EQ(back->get_data(), img->get_data());

	ErrorCapture capture;
	struct {
		const char *format;
		Image::Format expected;
	} names[] = {
		{ "RGBA5551", Image::FORMAT_RGB565 },
		{ "FORMAT_DXT5_RA_AS_RG", Image::FORMAT_DXT5_RA_AS_RG },
		{ "DXT1 RGB8", Image::FORMAT_DXT1 },
	};
	for (const auto &entry : names) {
		Dictionary e;
		e["width"] = 4;
		e["height"] = 4;
		e["format"] = entry.format;
		e["mipmaps"] = false;
		e["data"] = Vector<uint8_t>();
		PackedByteArray bytes;
		bytes.resize(Image::get_image_data_size(4, 4, entry.expected, false));
		e["data"] = bytes;
		Ref<Image> target;
		target.instantiate();
		target->_set_data(e);
		EXPECT_EQ(target->get_format(), entry.expected) << entry.format;
	}
	EXPECT_TRUE(capture.empty());

	Dictionary wrong = d.duplicate();
	wrong["format"] = "DXT5_RA_AS_RG";
	back->_set_data(wrong);
	EXPECT_EQ(capture.last_error(), "Condition \"ddformat == FORMAT_MAX\" is true.");
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);

	for (const char *key : { "width", "height", "format", "mipmaps", "data" }) {
		Dictionary missing = d.duplicate();
		missing.erase(key);
		back->_set_data(missing);
		EXPECT_EQ(capture.last_error(), "Condition \"!p_data.has(\"" + std::string(key) + "\")\" is true.");
	}
}

TEST_F(ImageResource, DuplicatesShareDataUntilOneWrites) {
	Ref<Image> img = make_rgba(3, 2);
	img->set_name("kept apart");
	Ref<Image> dup = img->duplicate();
	ASSERT_TRUE(dup.is_valid());
	EXPECT_NE(dup.ptr(), img.ptr());
	EXPECT_EQ(dup->ptr(), img->ptr()); // one array, shared
	dup->set_pixel(0, 0, Color(0, 0, 0, 0));
	EXPECT_NE(dup->ptr(), img->ptr());
	EXPECT_NE(img->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(dup->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(dup->get_size(), Vector2i(3, 2));
}

TEST_F(ImageResource, MetricsDictionary) {
	ErrorCapture capture;
	const double inf = std::numeric_limits<double>::infinity();
	Ref<Image> img = make_rgba(4, 4);
	const Dictionary self = img->compute_image_metrics(img, false);
	EXPECT_EQ(double(self["max"]), 0.0);
	EXPECT_EQ(double(self["mean"]), 0.0);
	EXPECT_EQ(double(self["root_mean_squared"]), 0.0);
	EXPECT_EQ(double(self["peak_snr"]), 1e10);

	const Dictionary null_result = img->compute_image_metrics(Ref<Image>(), false);
	EXPECT_EQ(capture.last_error(), "Condition \"p_compared_image.is_null()\" is true. Returning: result");
	EXPECT_EQ(double(null_result["max"]), inf);
	EXPECT_EQ(double(null_result["mean_squared"]), inf);
	EXPECT_EQ(double(null_result["peak_snr"]), 0.0);

	Ref<Image> hdr = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	hdr->set_pixel(0, 0, Color(1.5, 0, 0, 1));
	EXPECT_TRUE(hdr->compute_image_metrics(hdr, false).is_empty());
	EXPECT_EQ(capture.last_message(), "Can't compare HDR colors.");
}

TEST_F(ImageResource, FormsThatGiveNewImagesAndCheckReferences) {
	ErrorCapture capture;
	Ref<Image> img = make_rgba(4, 4);
	Ref<Image> region = img->get_region(Rect2i(1, 1, 2, 2));
	ASSERT_TRUE(region.is_valid());
	EXPECT_EQ(region->get_pixel(0, 0), img->get_pixel(1, 1));
	EXPECT_TRUE(capture.empty());

	img->blit_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blit_rect an image: invalid source Image object.");
	img->blit_rect_mask(img, Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	img->blend_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blend_rect an image: invalid source Image object.");
	img->blend_rect_mask(Ref<Image>(), img, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(capture.last_message(), "Cannot blend_rect_mask an image: invalid source Image object.");
	img->copy_internals_from(Ref<Image>());
	EXPECT_EQ(capture.last_message(), "Cannot copy image internals: invalid Image object.");
	EXPECT_EQ(img->generate_mipmap_roughness(0, Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Condition \"p_normal_map.is_null() || p_normal_map->is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");

	EXPECT_TRUE(img->rgbe_to_srgb().is_null());
	Ref<Image> rgbe = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(1, 1, 1));
	Ref<Image> srgb = rgbe->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);

	Ref<Image> chain = make_rgba(4, 4, true);
	Ref<Image> level = chain->get_mipmap_image(1);
	EXPECT_EQ(level->get_size(), Vector2i(2, 2));

	Vector<Ref<Image>> stack;
	stack.push_back(Image::create_empty(2, 2, false, Image::FORMAT_L8));
	EXPECT_EQ(Image::check_3d_image_stack(Image::FORMAT_L8, 2, 2, 1, false, stack), Image::VALIDATE_3D_OK);
	stack.push_back(Ref<Image>());
	EXPECT_EQ(Image::check_3d_image_stack(Image::FORMAT_L8, 2, 2, 2, false, stack), Image::VALIDATE_3D_EMPTY_IMAGE);

	// A creator with refused arguments still gives an image, empty.
	Ref<Image> refused = Image::create_from_data(2, 2, true, Image::FORMAT_RGBA8, Vector<uint8_t>({ 1 }));
	ASSERT_TRUE(refused.is_valid());
	EXPECT_TRUE(refused->is_empty());
	EXPECT_TRUE(refused->has_mipmaps());
}

} // namespace test_image_resource
