// The image loader list: loaders tried in order by extension, fall-through on
// ERR_FILE_UNRECOGNIZED, the reports; extension loaders without an
// implementation; ".image" resource files behind "VOVA".

#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_test_support.h"
#include "core/object/class_db_test_support.h"
#include "test_support.h"

namespace test_image_loader {

// A loader for fixed extensions that answers a fixed result and, on OK,
// fills the image with one pixel of its marker value read from the file.
class FakeImageLoader : public ImageFormatLoader {
	QNCLASS(FakeImageLoader, ImageFormatLoader);

public:
	Vector<String> extensions;
	Error result = OK;
	int calls = 0;
	uint64_t position_seen = 0;

	Error load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags, float p_scale) override {
		calls++;
		position_seen = p_fileaccess->get_position();
		if (result == OK) {
			const uint8_t marker = p_fileaccess->get_8();
			p_image->set_data(1, 1, false, Image::FORMAT_L8, Vector<uint8_t>({ marker }));
		}
		return result;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
};

Ref<FakeImageLoader> make_loader(std::initializer_list<const char *> p_extensions, Error p_result = OK) {
	Ref<FakeImageLoader> loader;
	loader.instantiate();
	for (const char *e : p_extensions) {
		loader->extensions.push_back(e);
	}
	loader->result = p_result;
	return loader;
}

class ImageLoaderTest : public ::testing::Test {
protected:
	ResourceEnvironment env;
	void SetUp() override {
		ClassDB::register_class<Image>();
		ClassDB::register_abstract_class<ImageFormatLoader>();
		ClassDB::register_class<ImageFormatLoaderExtension>();
	}
	void TearDown() override { ImageLoader::cleanup(); }
	String file(const std::string &p_name, const std::string &p_bytes) {
		write_raw(env.get_files().path(p_name), p_bytes);
		return env.get_files().engine_path(p_name);
	}
};

TEST_F(ImageLoaderTest, LoadersAreTriedInOrderByExtension) {
	Ref<FakeImageLoader> first = make_loader({ "pic" }, ERR_FILE_UNRECOGNIZED);
	Ref<FakeImageLoader> second = make_loader({ "other", "PIC" });
	ImageLoader::add_image_format_loader(first);
	ImageLoader::add_image_format_loader(second);

	const String path = file("shot.Pic", "\x2a");
	Ref<Image> img;
	img.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, img), OK);
		// The first one's refusal is reported; the second is handed the same
		// file object, not rewound.
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), "");
		EXPECT_EQ(capture.last_error(), ("Error loading image: '" + to_std(path) + "'.").c_str());
	}
	EXPECT_EQ(first->calls, 1);
	EXPECT_EQ(second->calls, 1);
	EXPECT_EQ(img->get_pixel(0, 0).r, float(42 / 255.0));

	// Any other error ends the search at once.
	first->result = ERR_FILE_CORRUPT;
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(path, img), ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(second->calls, 1);

	List<String> extensions;
	ImageLoader::get_recognized_extensions(&extensions);
	EXPECT_EQ(extensions.size(), 3);
	EXPECT_EQ(ImageLoader::recognize("OTHER"), Ref<ImageFormatLoader>(second));
	EXPECT_TRUE(ImageLoader::recognize("png").is_null());

	// Nobody recognizes the extension: no report.
	{
		ErrorCapture capture;
		EXPECT_EQ(ImageLoader::load_image(file("x.png", "z"), img), ERR_FILE_UNRECOGNIZED);
		EXPECT_TRUE(capture.empty());
	}

	// One of two entries of the same loader goes.
	ImageLoader::add_image_format_loader(second);
	EXPECT_EQ(ImageLoader::get_loader_count(), 3);
	ImageLoader::remove_image_format_loader(second);
	EXPECT_EQ(ImageLoader::get_loader_count(), 2);
	ImageLoader::remove_image_format_loader(make_loader({ "pic" }));
	EXPECT_EQ(ImageLoader::get_loader_count(), 2);
	ImageLoader::cleanup();
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);
}

TEST_F(ImageLoaderTest, BadTargetsAndMissingFiles) {
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("a.pic", Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_message(), "Can't load an image: invalid Image object.");

	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	const String missing = env.get_files().engine_path("missing.pic");
	EXPECT_EQ(ImageLoader::load_image(missing, img), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last_message(), ("Error opening file '" + to_std(missing) + "'.").c_str());

	EXPECT_EQ(img->load(missing), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(img->get_width(), 2);
	EXPECT_TRUE(Image::load_from_file(missing).is_null());
	EXPECT_EQ(capture.last_message(), "Failed to load image. Error " + std::to_string(int(ERR_FILE_NOT_FOUND)));

	// An image on the stack loads through a stand-in and keeps the result.
	ImageLoader::add_image_format_loader(make_loader({ "pic" }));
	Image local;
	EXPECT_EQ(local.load(file("ok.pic", "\x07")), OK);
	EXPECT_EQ(local.get_data(), Vector<uint8_t>({ 7 }));
}

TEST_F(ImageLoaderTest, ExtensionLoaderWithoutImplementation) {
	Ref<ImageFormatLoaderExtension> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(loader->load_image(img, Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0), ERR_UNAVAILABLE);

	// Registered by its bound method, and removed the same way.
	loader->call("add_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), 1);
	loader->call("remove_format_loader");
	EXPECT_EQ(ImageLoader::get_loader_count(), 0);

	expect_bound_constants({
			{ "ImageFormatLoader", "FLAG_NONE", 0, "LoaderFlags" },
			{ "ImageFormatLoader", "FLAG_FORCE_LINEAR", 1, "LoaderFlags" },
			{ "ImageFormatLoader", "FLAG_CONVERT_COLORS", 2, "LoaderFlags" },
	});
	EXPECT_EQ(ClassDB::get_parent_class("ImageFormatLoaderExtension"), StringName("ImageFormatLoader"));
}

std::string image_file(const std::string &p_extension, const std::string &p_payload) {
	std::string bytes = "VOVA";
	const uint32_t length = uint32_t(p_extension.size());
	bytes.append(reinterpret_cast<const char *>(&length), 4);
	return bytes + p_extension + p_payload;
}

TEST_F(ImageLoaderTest, ImageResourceFiles) {
	Ref<FakeImageLoader> pic = make_loader({ "pic" });
	ImageLoader::add_image_format_loader(pic);
	Ref<ResourceFormatLoaderImage> loader;
	loader.instantiate();

	Error err = FAILED;
	Ref<Image> img = loader->load(file("a.image", image_file("PIC", "\x63")), String(), &err);
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(pic->position_seen, 11u); // The image data starts after the name.
	EXPECT_EQ(img->get_data(), Vector<uint8_t>({ 0x63 }));

	// Through the resource loader as well.
	ResourceLoader::add_resource_format_loader(loader);
	Ref<Image> again = ResourceLoader::load(file("b.IMAGE", image_file("pic", "\x05")));
	ASSERT_TRUE(again.is_valid());
	EXPECT_EQ(again->get_data(), Vector<uint8_t>({ 5 }));
	again.unref();

	EXPECT_EQ(loader->get_resource_type("a.IMAGE"), "Image");
	EXPECT_EQ(loader->get_resource_type("a.png"), "");
	EXPECT_TRUE(loader->handles_type("Image"));
	EXPECT_FALSE(loader->handles_type("Resource"));

	ErrorCapture capture;
	const struct {
		const char *name;
		std::string bytes;
		Error error;
	} refused[] = {
		{ "magic", "VOVB" + image_file("pic", "x").substr(4), ERR_FILE_UNRECOGNIZED },
		{ "unknown format", image_file("gif", "x"), ERR_FILE_UNRECOGNIZED },
		{ "short", "VO", ERR_FILE_UNRECOGNIZED },
		{ "forged name length", std::string("VOVA\xff\xff\xff\xff", 8) + "pic", ERR_FILE_CORRUPT },
		{ "name past the end", std::string("VOVA\x04\x00\x00\x00", 8) + "pic", ERR_FILE_CORRUPT },
	};
	for (const auto &c : refused) {
		capture.clear();
		err = OK;
		EXPECT_TRUE(loader->load(file("bad.image", c.bytes), String(), &err).is_null()) << c.name;
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_FALSE(capture.empty()) << c.name;
	}
	capture.clear();
	pic->result = ERR_FILE_CORRUPT;
	EXPECT_TRUE(loader->load(file("c.image", image_file("pic", "x")), String(), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(loader->load(env.get_files().engine_path("none.image"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_TRUE(capture.empty());
}

} // namespace test_image_loader
