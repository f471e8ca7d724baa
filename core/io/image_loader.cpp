#include "core/io/image_loader.h"

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/overridable_method.h"
#include "core/variant/vformat.h"

/* Format loaders */

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &e : extensions) {
		if (e.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	QUARN_BIND_BITFIELD_FLAG(FLAG_NONE);
	QUARN_BIND_BITFIELD_FLAG(FLAG_FORCE_LINEAR);
	QUARN_BIND_BITFIELD_FLAG(FLAG_CONVERT_COLORS);
}

namespace image_loader_local {

MethodInfo recognized_extensions_shape() {
	MethodInfo info("_get_recognized_extensions");
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(Variant::PACKED_STRING_ARRAY, String());
	return info;
}

MethodInfo load_image_shape() {
	MethodInfo info("_load_image");
	info.flags = METHOD_FLAG_VIRTUAL;
	info.return_value = type_property_info<Error>();
	info.arguments.push_back(PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image"));
	info.arguments.push_back(PropertyInfo(Variant::OBJECT, "fileaccess", PROPERTY_HINT_RESOURCE_TYPE, "FileAccess"));
	PropertyInfo flags = type_property_info<BitField<ImageFormatLoader::LoaderFlags>>();
	flags.name = "flags";
	info.arguments.push_back(flags);
	info.arguments.push_back(PropertyInfo(Variant::FLOAT, "scale"));
	return info;
}

} // namespace image_loader_local

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	const StringName name("_get_recognized_extensions");
	Variant ret;
	PackedStringArray extensions;
	if (OverridableMethod::call_script(this, name, nullptr, 0, ret)) {
		extensions = ret;
	} else if (!_get_extension() || !OverridableMethod::call_extension(this, get_recognized_extensions_function, name, image_loader_local::recognized_extensions_shape().signature_hash(), nullptr, &extensions)) {
		return;
	}
	for (const String &e : extensions) {
		p_extensions->push_back(e);
	}
}

Error ImageFormatLoaderExtension::load_image(const Ref<Image> &p_image, const Ref<FileAccess> &p_fileaccess, BitField<LoaderFlags> p_flags, float p_scale) {
	const StringName name("_load_image");
	const Variant script_args[4] = { p_image, p_fileaccess, int64_t(p_flags), double(p_scale) };
	const Variant *script_pointers[4] = { &script_args[0], &script_args[1], &script_args[2], &script_args[3] };
	Variant ret;
	if (OverridableMethod::call_script(this, name, script_pointers, 4, ret)) {
		return Error(int(ret));
	}
	const Object *image = p_image.ptr();
	const Object *file = p_fileaccess.ptr();
	const int64_t flags = int64_t(p_flags);
	const double scale = p_scale;
	const void *args[4] = { &image, &file, &flags, &scale };
	int64_t result = ERR_UNAVAILABLE;
	if (!_get_extension() || !OverridableMethod::call_extension(this, load_image_function, name, image_loader_local::load_image_shape().signature_hash(), args, &result)) {
		return ERR_UNAVAILABLE;
	}
	return Error(result);
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_image_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_image_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, image_loader_local::recognized_extensions_shape());
	ClassDB::add_virtual_method(cls, image_loader_local::load_image_shape());
	ClassDB::bind_method("add_format_loader", &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method("remove_format_loader", &ImageFormatLoaderExtension::remove_format_loader);
}

/* The list of loaders */

Vector<Ref<ImageFormatLoader>> ImageLoader::loader;

Error ImageLoader::load_image(const String &p_file, const Ref<Image> &p_image, const Ref<FileAccess> &p_custom, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");

	const String file = ResourceUID::ensure_path(p_file);
	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err;
		f = FileAccess::open(file, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", file));
	}

	const String extension = file.get_extension();
	for (int64_t i = 0; i < loader.size(); i++) {
		if (!loader[i]->recognize(extension)) {
			continue;
		}
		const Error err = loader[i]->load_image(p_image, f, p_flags, p_scale);
		if (err != OK) {
			ERR_PRINT(vformat("Error loading image: '%s'.", file));
		}
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	for (int64_t i = 0; i < loader.size(); i++) {
		loader[i]->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	for (int64_t i = 0; i < loader.size(); i++) {
		if (loader[i]->recognize(p_extension)) {
			return loader[i];
		}
	}
	return Ref<ImageFormatLoader>();
}

void ImageLoader::add_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	loader.push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	loader.erase(p_loader);
}

void ImageLoader::cleanup() {
	while (loader.size()) {
		remove_image_format_loader(loader[0]);
	}
}

/* ".image" resource files */

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	const bool unrecognized = header[0] != 'V' || header[1] != 'O' || header[2] != 'V' || header[3] != 'A';
	if (unrecognized) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	// The name's length is checked against the bytes left before anything
	// is allocated for it.
	const uint32_t name_length = f->get_32();
	const uint64_t position = f->get_position();
	const uint64_t length = f->get_length();
	if (f->eof_reached() || position > length || name_length > length - position) {
		if (r_error) {
			*r_error = ERR_FILE_CORRUPT;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("The format name in '%s' runs past the end of the file.", p_path));
	}
	const PackedByteArray name = f->get_buffer(int64_t(name_length));
	String extension;
	if (name_length > 0) {
		extension.append_utf8(reinterpret_cast<const char *>(name.ptr()), int(name.size()));
	}
	const Ref<ImageFormatLoader> format_loader = ImageLoader::recognize(extension);
	if (format_loader.is_null()) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();
	const Error err = format_loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
