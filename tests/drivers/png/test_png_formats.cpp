// PNG in the engine's registries: the format loader behind the image loader
// list and ".image" files, the saver of image textures, the image's PNG
// slots once the drivers are registered, and files written through them
// checked by pngcheck.

#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"

#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_test_support.h"
#include "core/math/color.h"
#include "test_support.h"
#include "tests/core/io/image_test_tools.h"

namespace test_png_formats {

// Stands in for the texture class the saver accepts: it is recognized by
// its class name and reached through its bound methods.
class ImageTexture : public Resource {
	QNCLASS(ImageTexture, Resource);

public:
	Ref<Image> image;
	int get_width() const { return image.is_valid() ? image->get_width() : 0; }
	Ref<Image> get_image() const { return image; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("get_width", &ImageTexture::get_width);
		ClassDB::bind_method("get_image", &ImageTexture::get_image);
	}
};

class PNGFormats : public ::testing::Test {
protected:
	ResourceEnvironment env;
	void SetUp() override {
		ClassDB::register_class<Image>();
		ClassDB::register_class<ImageTexture>();
		register_core_driver_types();
	}
	void TearDown() override {
		unregister_core_driver_types();
		ImageLoader::cleanup();
		// The slots stay filled once the codec exists; other tests expect
		// them empty.
		Image::_png_mem_loader_func = nullptr;
		Image::_png_mem_unpacker_func = nullptr;
		Image::_lossless_packer_func = nullptr;
		Image::_lossless_unpacker_func = nullptr;
		Image::_png_saver_func = nullptr;
		Image::_png_buffer_saver_func = nullptr;
	}
	std::string path(const std::string &p_name) { return env.get_files().path(p_name); }
	String engine_path(const std::string &p_name) { return env.get_files().engine_path(p_name); }
};

Ref<Image> sample(Image::Format p_format = Image::FORMAT_RGBA8) {
	Ref<Image> img = Image::create_empty(6, 5, false, p_format);
	image_test_tools::random_fill(**img, 99);
	return img;
}

TEST_F(PNGFormats, RegistrationInstallsTheLoaderSaverAndSlots) {
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 1);
	EXPECT_NE(Image::_png_mem_loader_func, nullptr);
	EXPECT_NE(Image::_png_saver_func, nullptr);
	EXPECT_NE(Image::_lossless_packer_func, nullptr);
	EXPECT_NE(Image::_lossless_unpacker_func, nullptr);
	EXPECT_EQ(Image::_jpg_mem_loader_func, nullptr);

	Ref<Image> img = sample();
	const String file = engine_path("shot.PNG");
	ASSERT_EQ(img->save_png(file), OK);
	if (tool_available("pngcheck")) {
		EXPECT_TRUE(run_tool("pngcheck -q '" + path("shot.PNG") + "'", "", nullptr));
	}

	// Extension matching ignores case; the loaded pixels are the saved ones.
	Ref<Image> back = Image::load_from_file(file);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_data(), img->get_data());
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);

	// The lossless packing round trip through the slots.
	const Ref<Image> unpacked = Image::_lossless_unpacker_func(Image::_lossless_packer_func(img));
	ASSERT_TRUE(unpacked.is_valid());
	EXPECT_EQ(unpacked->get_data(), img->get_data());

	// A byte buffer holding the PNG, then an empty one.
	Ref<Image> target;
	target.instantiate();
	EXPECT_EQ(target->load_png_from_buffer(img->save_png_to_buffer()), OK);
	EXPECT_EQ(target->get_data(), img->get_data());
	{
		ErrorCapture capture;
		EXPECT_EQ(target->save_jpg(engine_path("a.jpg")), ERR_UNAVAILABLE);
		EXPECT_TRUE(capture.empty());
	}

	unregister_core_driver_types();
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
}

TEST_F(PNGFormats, FilesThatAreNotPngAreCorrupt) {
	write_raw(path("fake.png"), "this is no PNG file at all");
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	ErrorCapture capture;
	EXPECT_EQ(img->load(engine_path("fake.png")), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last_error(), "Error loading image: '" + path("fake.png") + "'.");
	EXPECT_EQ(img->get_width(), 2);
}

TEST_F(PNGFormats, ImageResourceFileWrapsAPng) {
	Ref<Image> img = sample(Image::FORMAT_LA8);
	const Vector<uint8_t> png = img->save_png_to_buffer();
	std::string bytes("VOVA\x03\x00\x00\x00png", 11);
	bytes.append(reinterpret_cast<const char *>(png.ptr()), size_t(png.size()));
	write_raw(path("picture.image"), bytes);

	Ref<ResourceFormatLoaderImage> image_files;
	image_files.instantiate();
	ResourceLoader::add_resource_format_loader(image_files);
	Error err = FAILED;
	Ref<Image> loaded = ResourceLoader::load(engine_path("picture.image"), "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(loaded->get_data(), img->get_data());
}

TEST_F(PNGFormats, SavesImageTextures) {
	Ref<ImageTexture> texture;
	texture.instantiate();
	texture->image = sample(Image::FORMAT_RGB8);
	Ref<ResourceSaverPNG> saver;
	saver.instantiate();

	EXPECT_TRUE(saver->recognize(texture));
	EXPECT_FALSE(saver->recognize(texture->image));
	List<String> extensions;
	saver->get_recognized_extensions(texture, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "png");
	extensions.clear();
	saver->get_recognized_extensions(texture->image, &extensions);
	EXPECT_TRUE(extensions.is_empty());

	// Through the saver table, chosen by the ".png" path.
	ASSERT_EQ(ResourceSaver::save(texture, engine_path("t.png")), OK);
	if (tool_available("pngcheck")) {
		EXPECT_TRUE(run_tool("pngcheck -q '" + path("t.png") + "'", "", nullptr));
	}
	Ref<Image> back = Image::load_from_file(engine_path("t.png"));
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_data(), texture->image->get_data());

	ErrorCapture capture;
	texture->image.unref();
	EXPECT_EQ(saver->save(texture, engine_path("e.png")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Condition \"!texture->get_width()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.last_message(), "Can't save empty texture as PNG.");
	EXPECT_EQ(saver->save(sample(), engine_path("i.png")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_message(), "Can't save invalid texture as PNG.");
	EXPECT_FALSE(path_exists(path("e.png")));

	// A path that cannot be written.
	EXPECT_EQ(ResourceSaverPNG::save_image(engine_path("no/such/dir/x.png"), sample()), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last_message(), "Can't save PNG at path: '" + path("no/such/dir/x.png") + "'.");
}

} // namespace test_png_formats
