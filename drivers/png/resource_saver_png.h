#pragma once

// Images written as PNG files and buffers, and the saver that writes image
// textures as ".png" files. Making the saver installs the image class's PNG
// saving slots.
//
// The texture class lives above this layer: the saver recognizes it by class
// name and reaches its width and image through their bound methods.

#include "core/io/resource_saver.h"

class Image;

class ResourceSaverPNG : public ResourceFormatSaver {
public:
	static Error save_image(const String &p_path, const Ref<Image> &p_img);
	// The image as PNG; empty after the report "Can't convert image to PNG.".
	static Vector<uint8_t> save_image_to_buffer(const Ref<Image> &p_img);

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceSaverPNG();
};
