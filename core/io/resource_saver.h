#pragma once

// Resource saving: format savers and the ResourceSaver registry.
//
// A ResourceFormatSaver writes resources of some classes into one file
// format; scripts implement one by overriding the "_"-prefixed methods.
// ResourceSaver holds up to 64 of them in priority order: saving asks them in
// turn, and the first that accepts both the resource and the target path and
// succeeds ends the save.

#include "core/io/resource.h"

class ResourceFormatSaver : public RefCounted {
	QNCLASS(ResourceFormatSaver, RefCounted);

protected:
	Variant _call_override(const StringName &p_method, const Variant **p_args, int p_argcount, bool &r_called) const { return call_script_override(this, p_method, p_args, p_argcount, r_called); }

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	ResourceFormatSaver() {}
};

class ResourceSaver {
public:
	enum SaverFlags : uint32_t {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static constexpr int MAX_SAVERS = 64;

	typedef void (*SavedHook)(const Ref<Resource> &p_resource, const String &p_path);
	typedef int64_t (*ResourceIdProvider)(const String &p_path, bool p_generate);

private:
	static Ref<ResourceFormatSaver> savers[MAX_SAVERS];
	static int32_t saver_count;
	static SavedHook saved_hook;
	static ResourceIdProvider id_provider;

public:
	static Error save(const Ref<Resource> &p_resource, const String &p_path = String(), uint32_t p_flags = FLAG_NONE);
	// Writes a new identifier into an existing saved file.
	static Error set_uid(const String &p_path, int64_t p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);

	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	static bool add_custom_resource_format_saver(const String &p_script_path);
	// Every global script class whose native base is ResourceFormatSaver.
	static void register_global_class_savers();
	static void unregister_script_savers();
	static Ref<ResourceFormatSaver> find_custom_saver_for_script(const String &p_script_path);
	static int get_saver_count() { return saver_count; }
	static Ref<ResourceFormatSaver> get_saver(int p_index);
	static void remove_all_savers();

	// -1 unless an identifier provider is installed.
	static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);
	static void set_saved_hook(SavedHook p_hook) { saved_hook = p_hook; }
	static void set_resource_id_provider(ResourceIdProvider p_provider) { id_provider = p_provider; }
};
