#pragma once

// The script view of the resource loader and saver: two singletons with no
// state of their own that forward to the static ResourceLoader and
// ResourceSaver, giving scripts nameable enumerations, packed string arrays
// for lists, progress through an array argument, checks of required object
// arguments and a report when a synchronous load fails.

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/object.h"
#include "core/object/required_ptr.h"
#include "core/object/type_info.h"
#include "core/variant/array.h"

namespace core_bind {

class ResourceLoader : public Object {
	QNCLASS(ResourceLoader, Object);

	static ResourceLoader *singleton;

protected:
	static void _bind_methods();

public:
	// The core's load status values, unchanged.
	enum ThreadLoadStatus : int32_t {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	// The core's cache modes, unchanged.
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	static ResourceLoader *get_singleton() { return singleton; }

	Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// Fills p_progress with one float unless it is the registry's shared
	// default array (no array passed).
	ThreadLoadStatus load_threaded_get_status(const String &p_path, const Array &p_progress);
	Ref<Resource> load_threaded_get(const String &p_path);

	Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = CACHE_MODE_REUSE);
	PackedStringArray get_recognized_extensions_for_type(const String &p_type);
	void add_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader, bool p_at_front = false);
	void remove_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader);
	void set_abort_on_missing_resources(bool p_abort);
	PackedStringArray get_dependencies(const String &p_path);
	bool has_cached(const String &p_path);
	Ref<Resource> get_cached_ref(const String &p_path);
	bool exists(const String &p_path, const String &p_type_hint = String());
	int64_t get_resource_uid(const String &p_path);
	PackedStringArray list_directory(const String &p_directory);

	ResourceLoader();
	~ResourceLoader();
};

class ResourceSaver : public Object {
	QNCLASS(ResourceSaver, Object);

	static ResourceSaver *singleton;

protected:
	static void _bind_methods();

public:
	// The core saver's flags, unchanged.
	enum SaverFlags : int32_t {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static ResourceSaver *get_singleton() { return singleton; }

	Error save(RequiredParam<Resource> rp_resource, const String &p_path = String(), BitField<SaverFlags> p_flags = FLAG_NONE);
	Error set_uid(const String &p_path, int64_t p_uid);
	PackedStringArray get_recognized_extensions(RequiredParam<Resource> rp_resource);
	void add_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver, bool p_at_front = false);
	void remove_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver);
	int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	ResourceSaver();
	~ResourceSaver();
};

} // namespace core_bind

QUARN_VARIANT_ENUM(core_bind::ResourceLoader::ThreadLoadStatus)
QUARN_VARIANT_ENUM(core_bind::ResourceLoader::CacheMode)
QUARN_VARIANT_ENUM(core_bind::ResourceSaver::SaverFlags)
