#include "core/core_bind_resources.h"

#include "core/object/class_db_bind.h"
#include "core/templates/list.h"
#include "core/variant/vformat.h"

namespace core_bind {

namespace core_bind_resources_local {

PackedStringArray to_packed(const List<String> &p_list) {
	PackedStringArray ret;
	for (const String &E : p_list) {
		ret.push_back(E);
	}
	return ret;
}

} // namespace core_bind_resources_local

using core_bind_resources_local::to_packed;

////// ResourceLoader //////

ResourceLoader *ResourceLoader::singleton = nullptr;

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads, ResourceFormatLoader::CacheMode(p_cache_mode));
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, const Array &p_progress) {
	if (ClassDB::is_default_array_argument(p_progress)) {
		return ThreadLoadStatus(::ResourceLoader::load_threaded_get_status(p_path));
	}
	float progress = 0;
	const ::ResourceLoader::ThreadLoadStatus status = ::ResourceLoader::load_threaded_get_status(p_path, &progress);
	// The array is a shared handle: the caller sees the change.
	Array r_progress = p_progress;
	r_progress.resize(1);
	r_progress[0] = progress;
	return ThreadLoadStatus(status);
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	Error error;
	return ::ResourceLoader::load_threaded_get(p_path, &error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	Error err = OK;
	Ref<Resource> ret = ::ResourceLoader::load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), &err);
	ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
	return ret;
}

PackedStringArray ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	List<String> exts;
	::ResourceLoader::get_recognized_extensions_for_type(p_type, &exts);
	return to_packed(exts);
}

void ResourceLoader::add_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader, bool p_at_front) {
	ERR_FAIL_REQUIRED(rp_format_loader);
	::ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>(rp_format_loader.ptr()), p_at_front);
}

void ResourceLoader::remove_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader) {
	ERR_FAIL_REQUIRED(rp_format_loader);
	::ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>(rp_format_loader.ptr()));
}

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
	::ResourceLoader::set_abort_on_missing_resources(p_abort);
}

PackedStringArray ResourceLoader::get_dependencies(const String &p_path) {
	List<String> deps;
	::ResourceLoader::get_dependencies(p_path, &deps, false);
	return to_packed(deps);
}

bool ResourceLoader::has_cached(const String &p_path) {
	return ResourcePathCache::contains(::ResourceLoader::resolve_local_path(p_path));
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
	return ResourcePathCache::lookup(::ResourceLoader::resolve_local_path(p_path));
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	return ::ResourceLoader::exists(p_path, p_type_hint);
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	return ::ResourceLoader::get_resource_uid(p_path);
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	return ::ResourceLoader::list_directory(p_directory);
}

void ResourceLoader::_bind_methods() {
	ClassDB::bind_method("load_threaded_request", &ResourceLoader::load_threaded_request, Variant(String()), Variant(false), Variant(CACHE_MODE_REUSE));
	ClassDB::bind_method("load_threaded_get_status", &ResourceLoader::load_threaded_get_status, Variant(ClassDB::get_default_array_argument()));
	ClassDB::bind_method("load_threaded_get", &ResourceLoader::load_threaded_get);

	ClassDB::bind_method("load", &ResourceLoader::load, Variant(String()), Variant(CACHE_MODE_REUSE));
	ClassDB::bind_method("get_recognized_extensions_for_type", &ResourceLoader::get_recognized_extensions_for_type);
	ClassDB::bind_method("add_resource_format_loader", &ResourceLoader::add_resource_format_loader, Variant(false));
	ClassDB::bind_method("remove_resource_format_loader", &ResourceLoader::remove_resource_format_loader);
	ClassDB::bind_method("set_abort_on_missing_resources", &ResourceLoader::set_abort_on_missing_resources);
	ClassDB::bind_method("get_dependencies", &ResourceLoader::get_dependencies);
	ClassDB::bind_method("has_cached", &ResourceLoader::has_cached);
	ClassDB::bind_method("get_cached_ref", &ResourceLoader::get_cached_ref);
	ClassDB::bind_method("exists", &ResourceLoader::exists, Variant(String()));
	ClassDB::bind_method("get_resource_uid", &ResourceLoader::get_resource_uid);
	ClassDB::bind_method("list_directory", &ResourceLoader::list_directory);

	QUARN_BIND_ENUM_CONSTANT(THREAD_LOAD_INVALID_RESOURCE);
	QUARN_BIND_ENUM_CONSTANT(THREAD_LOAD_IN_PROGRESS);
	QUARN_BIND_ENUM_CONSTANT(THREAD_LOAD_FAILED);
	QUARN_BIND_ENUM_CONSTANT(THREAD_LOAD_LOADED);

	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

ResourceLoader::ResourceLoader() {
	singleton = this;
}

ResourceLoader::~ResourceLoader() {
	// Never leave the accessor pointing at a deleted object.
	if (singleton == this) {
		singleton = nullptr;
	}
}

////// ResourceSaver //////

ResourceSaver *ResourceSaver::singleton = nullptr;

Error ResourceSaver::save(RequiredParam<Resource> rp_resource, const String &p_path, BitField<SaverFlags> p_flags) {
	// The core saver checks the resource, the path and the format itself.
	return ::ResourceSaver::save(Ref<Resource>(rp_resource.ptr()), p_path, uint32_t(int64_t(p_flags)));
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	return ::ResourceSaver::set_uid(p_path, p_uid);
}

PackedStringArray ResourceSaver::get_recognized_extensions(RequiredParam<Resource> rp_resource) {
	ERR_FAIL_REQUIRED_V(rp_resource, PackedStringArray());
	List<String> exts;
	::ResourceSaver::get_recognized_extensions(Ref<Resource>(rp_resource.ptr()), &exts);
	return to_packed(exts);
}

void ResourceSaver::add_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver, bool p_at_front) {
	ERR_FAIL_REQUIRED(rp_format_saver);
	::ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>(rp_format_saver.ptr()), p_at_front);
}

void ResourceSaver::remove_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver) {
	ERR_FAIL_REQUIRED(rp_format_saver);
	::ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>(rp_format_saver.ptr()));
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	return ::ResourceSaver::get_resource_id_for_path(p_path, p_generate);
}

void ResourceSaver::_bind_methods() {
	ClassDB::bind_method("save", &ResourceSaver::save, Variant(String()), Variant(int64_t(FLAG_NONE)));
	ClassDB::bind_method("set_uid", &ResourceSaver::set_uid);
	ClassDB::bind_method("get_recognized_extensions", &ResourceSaver::get_recognized_extensions);
	ClassDB::bind_method("add_resource_format_saver", &ResourceSaver::add_resource_format_saver, Variant(false));
	ClassDB::bind_method("remove_resource_format_saver", &ResourceSaver::remove_resource_format_saver);
	ClassDB::bind_method("get_resource_id_for_path", &ResourceSaver::get_resource_id_for_path, Variant(false));

	QUARN_BIND_BITFIELD_FLAG(FLAG_NONE);
	QUARN_BIND_BITFIELD_FLAG(FLAG_RELATIVE_PATHS);
	QUARN_BIND_BITFIELD_FLAG(FLAG_BUNDLE_RESOURCES);
	QUARN_BIND_BITFIELD_FLAG(FLAG_CHANGE_PATH);
	QUARN_BIND_BITFIELD_FLAG(FLAG_OMIT_EDITOR_PROPERTIES);
	QUARN_BIND_BITFIELD_FLAG(FLAG_SAVE_BIG_ENDIAN);
	QUARN_BIND_BITFIELD_FLAG(FLAG_COMPRESS);
	QUARN_BIND_BITFIELD_FLAG(FLAG_REPLACE_SUBRESOURCE_PATHS);
}

ResourceSaver::ResourceSaver() {
	singleton = this;
}

ResourceSaver::~ResourceSaver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace core_bind
