#pragma once

// Image files: the format loaders that decode them, the process-wide list
// of those loaders (ImageLoader), and the resource loader for ".image" files,
// which wrap one image file of a registered format behind the magic "VOVA".
//
// The list takes no lock: it changes only while no image loads run (start-up,
// clean-up, extension initialisation).

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/type_info.h"

class Image;

class ImageFormatLoader : public RefCounted {
	QNCLASS(ImageFormatLoader, RefCounted);

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		// The data is linear: 16-bit PNG files without colour-space
		// information are not taken as sRGB.
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

protected:
	static void _bind_methods();

public:
	// Decodes the file's data from its current position into p_image.
	virtual Error load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	// Whether one of the loader's extensions equals p_extension, ignoring
	// case.
	bool recognize(const String &p_extension) const;
};

QUARN_VARIANT_ENUM(ImageFormatLoader::LoaderFlags)

// A loader written in a script or a native extension: its two operations
// call "_get_recognized_extensions" and "_load_image".
class ImageFormatLoaderExtension : public ImageFormatLoader {
	QNCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

	// The extension's implementations, resolved on first use.
	mutable void *get_recognized_extensions_function = nullptr;
	void *load_image_function = nullptr;

protected:
	static void _bind_methods();

public:
	Error load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();
};

class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> loader;

public:
	// Loads p_path (or p_custom, when given, from its current position) into
	// p_image through the first loader recognizing the extension that does
	// not answer ERR_FILE_UNRECOGNIZED.
	static Error load_image(const String &p_file, const Ref<Image> &p_image, const Ref<FileAccess> &p_custom = Ref<FileAccess>(), BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);

	static void get_recognized_extensions(List<String> *p_extensions);
	// The first loader recognizing p_extension, or null.
	static Ref<ImageFormatLoader> recognize(const String &p_extension);

	static void add_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
	// Removes the first occurrence; nothing when absent.
	static void remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
	static int get_loader_count() { return int(loader.size()); }
	static void cleanup();
};

// ".image" files: "VOVA", a pascal string naming the format's extension,
// then one image file of that format.
class ResourceFormatLoaderImage : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
