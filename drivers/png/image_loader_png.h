#pragma once

// The PNG format loader, and the PNG decoders that the image class reaches
// through its hook slots: plain PNG from memory, and the lossless packing
// ("PNG " followed by a PNG file) that other resources embed images in.
// Making the loader installs those slots.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
public:
	// A new image decoded from a PNG file in memory, or null after a report.
	static Ref<Image> load_mem_png(const uint8_t *p_png, int p_size);
	// The same for bytes that begin with "PNG ".
	static Ref<Image> unpack_mem_png(const uint8_t *p_png, int p_size);
	static Ref<Image> lossless_unpack_png(const Vector<uint8_t> &p_data);
	// "PNG " followed by the image as PNG; empty after a report.
	static Vector<uint8_t> lossless_pack_png(const Ref<Image> &p_image);

	// Reads the rest of the file from its position; FLAG_FORCE_LINEAR keeps
	// 16-bit files without colour-space information linear.
	Error load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderPNG();
};
