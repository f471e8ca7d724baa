#include "drivers/png/resource_saver_png.h"

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/variant/vformat.h"
#include "drivers/png/png_driver_common.h"

namespace resource_saver_png_local {

// An image texture seen through its bound methods; null for any other
// resource.
class TextureView {
	Object *texture = nullptr;

public:
	explicit TextureView(const Ref<Resource> &p_resource) {
		if (p_resource.is_valid() && p_resource->is_class("ImageTexture")) {
			texture = p_resource.ptr();
		}
	}
	bool is_null() const { return texture == nullptr; }
	const TextureView *operator->() const { return this; }
	int get_width() const { return texture->call("get_width"); }
	Ref<Image> get_image() const { return texture->call("get_image"); }
};

} // namespace resource_saver_png_local

Error ResourceSaverPNG::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const resource_saver_png_local::TextureView texture(p_resource);
	ERR_FAIL_COND_V_MSG(texture.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
	ERR_FAIL_COND_V_MSG(!texture->get_width(), ERR_INVALID_PARAMETER, "Can't save empty texture as PNG.");
	return save_image(p_path, texture->get_image());
}

Error ResourceSaverPNG::save_image(const String &p_path, const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	Error err = p_img.is_null() ? ERR_INVALID_PARAMETER : PNGDriverCommon::image_to_png(p_img.ptr(), buffer);
	ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));

	file->store_buffer(buffer.ptr(), uint64_t(buffer.size()));
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image> &p_img) {
	Vector<uint8_t> buffer;
	const Error err = p_img.is_null() ? ERR_INVALID_PARAMETER : PNGDriverCommon::image_to_png(p_img.ptr(), buffer);
	ERR_FAIL_COND_V_MSG(err, Vector<uint8_t>(), "Can't convert image to PNG.");
	return buffer;
}

bool ResourceSaverPNG::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

void ResourceSaverPNG::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (recognize(p_resource)) {
		p_extensions->push_back("png");
	}
}

ResourceSaverPNG::ResourceSaverPNG() {
	Image::_png_saver_func = &ResourceSaverPNG::save_image;
	Image::_png_buffer_saver_func = &ResourceSaverPNG::save_image_to_buffer;
}
