#pragma once

// Resource loading: format loaders and the ResourceLoader registry, the load
// pipeline (path remaps, cache modes) and the load tasks that run every load,
// on the calling thread or on the worker pool.
//
// A ResourceFormatLoader knows some file formats: which paths it recognizes,
// what type a file holds, its dependencies, and how to turn it into a
// Resource. Scripts implement one by overriding the "_"-prefixed methods.
// ResourceLoader holds up to 64 of them in priority order; the first that
// recognizes a path wins.
//
// Every load is a load task (resource_loader_tasks.cpp describes the state
// machine): threads asking for one path share one task and one resource.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class ResourceFormatLoader : public RefCounted {
	QNCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode : int32_t {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

protected:
	static void _bind_methods();
	// Calls the attached script's override; r_called tells whether it ran.
	Variant _call_override(const StringName &p_method, const Variant **p_args, int p_argcount, bool &r_called) const { return call_script_override(this, p_method, p_args, p_argcount, r_called); }
	bool _has_override(const StringName &p_method) const;

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	// -1 when the file has no identifier.
	virtual int64_t get_resource_uid(const String &p_path) const;
	virtual bool has_custom_uid_support() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	virtual bool has_valid_import(const String &p_path) const { return true; }
	virtual bool is_imported_file(const String &p_path) const { return false; }
	virtual int get_file_import_order(const String &p_path) const { return 0; }
	virtual String get_import_group_path(const String &p_path) const { return String(); }

	ResourceFormatLoader() {}
};

class ResourceLoader {
public:
	enum ThreadLoadStatus : int32_t {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum LoadStartMode : int32_t {
		LOAD_START_CALLER_THREAD,
		LOAD_START_ONE_TASK,
		LOAD_START_DISTRIBUTED,
	};

	static constexpr int MAX_LOADERS = 64;

	struct LoadTask;

	// Holding a counted reference keeps a load task alive; the last holder
	// releases the task.
	class LoadToken : public RefCounted {
		QNCLASS(LoadToken, RefCounted);

	public:
		String local_path;
		LoadTask *task_if_unregistered = nullptr;

		void release_task();
		~LoadToken();
	};

	typedef void (*LoadedHook)(const Ref<Resource> &p_resource, const String &p_local_path);
	typedef void (*LoadErrorHook)(const String &p_message);
	typedef void (*DependencyErrorHook)(const String &p_path, const String &p_dependency, const String &p_type);

private:
	static Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	static int32_t loader_count;

	static HashMap<String, Vector<String>> translation_remaps;
	static bool abort_on_missing_resources;
	static bool create_missing_resources;
	static LoadedHook loaded_hook;
	static LoadErrorHook load_error_hook;
	static DependencyErrorHook dependency_error_hook;

	friend class Resource;
	friend struct ResourceLoaderTestAccess;
	// The translation-remapped resources; changed under the cache lock.
	static SelfList<Resource>::List &_remapped_list();

	// The first loader that recognizes the local, remapped form of a path.
	static ResourceFormatLoader *_first_loader_for(const String &p_path);
	static void _run_load_task(void *p_task);
	static Ref<Resource> _load_complete_inner(LoadToken &p_token, Error *r_error);
	static float _task_progress(const String &p_local_path);
	static bool _pump_for_progress();

public:
	/* Registry */

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static bool add_custom_resource_format_loader(const String &p_script_path);
	// Every global script class whose native base is ResourceFormatLoader.
	static void register_global_class_loaders();
	static void unregister_script_loaders();
	static Ref<ResourceFormatLoader> find_custom_loader_for_script(const String &p_script_path);
	static int get_loader_count() { return loader_count; }
	static Ref<ResourceFormatLoader> get_loader(int p_index);
	// Empties the table (engine clean-up).
	static void remove_all_loaders();

	/* Path-based queries */

	static String resolve_local_path(const String &p_path);
	static bool exists(const String &p_path, const String &p_type_hint = String());
	static String get_resource_type(const String &p_path);
	static String get_resource_script_class(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static bool needs_uid_file(const String &p_path);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	static bool has_valid_import(const String &p_path);
	static bool is_imported_file(const String &p_path);
	static String get_import_group_path(const String &p_path);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static PackedStringArray list_directory(const String &p_directory);

	/* Load pipeline */

	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String path_remap(const String &p_path) { return _path_remap(p_path); }
	static String resolve_import_path(const String &p_path);

	static void load_translation_remap_table();
	static void set_translation_remap(const String &p_path, const Vector<String> &p_entries);
	static void clear_translation_remap_table();
	static void reload_translation_remapped();

	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resources = p_abort; }
	static bool get_abort_on_missing_resources() { return abort_on_missing_resources; }
	static void set_create_missing_resources(bool p_create) { create_missing_resources = p_create; }
	static bool is_creating_missing_resources() { return create_missing_resources; }
	static void set_loaded_hook(LoadedHook p_hook) { loaded_hook = p_hook; }
	static void set_load_error_hook(LoadErrorHook p_hook) { load_error_hook = p_hook; }
	static void set_dependency_error_hook(DependencyErrorHook p_hook) { dependency_error_hook = p_hook; }
	static void report_load_error(const String &p_message);
	static void report_missing_dependency(const String &p_path, const String &p_dependency, const String &p_type);

	static bool is_inside_load();
	// The calling thread's number of active _load calls; a thread that
	// waits for pool work runs at 0 meanwhile.
	static int _get_load_nesting();
	static void _set_load_nesting(int p_nesting);
	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_resource_type);
	static Ref<Resource> get_outer_load_override(const String &p_local_path);

	/* Load tasks */

	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadStartMode p_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	static Ref<Resource> _load_finish(const Ref<LoadToken> &p_token, Error *r_error = nullptr);
	static void clear_load_tasks();
	static bool is_clearing_load_tasks();

	/* Threaded requests */

	static Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);
	static void set_main_thread_blocked(bool p_blocked);
	// Installed by the rendering server: lets a renderer on the main thread
	// do the work a load may wait for. Returns false when it did nothing.
	static bool (*sync_hook)();

	static void defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void defer_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void defer_changed_emit(Resource *p_source);
};
