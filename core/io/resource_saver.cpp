#include "core/io/resource_saver.h"

#include "core/io/resource_format_table.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/vformat.h"

/* ResourceFormatSaver */

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const Variant args_v[3] = { p_resource, p_path, int64_t(p_flags) };
	const Variant *args[3] = { &args_v[0], &args_v[1], &args_v[2] };
	bool called = false;
	const Variant ret = _call_override("_save", args, 3, called);
	return called ? Error(int(ret)) : ERR_METHOD_NOT_FOUND;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	const Variant args_v[2] = { p_path, p_uid };
	const Variant *args[2] = { &args_v[0], &args_v[1] };
	bool called = false;
	const Variant ret = _call_override("_set_uid", args, 2, called);
	return called ? Error(int(ret)) : ERR_FILE_UNRECOGNIZED;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	const Variant arg = p_resource;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_recognize", args, 1, called);
	return called && bool(ret);
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const Variant arg = p_resource;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_get_recognized_extensions", args, 1, called);
	if (called) {
		const PackedStringArray extensions = ret;
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

// Only the last extension of the path counts, without its dot.
bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	const Variant args_v[2] = { p_resource, p_path };
	const Variant *args[2] = { &args_v[0], &args_v[1] };
	bool called = false;
	const Variant ret = _call_override("_recognize_path", args, 2, called);
	if (called) {
		return ret;
	}
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &e : extensions) {
		if (e.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

/* ResourceSaver */

Ref<ResourceFormatSaver> ResourceSaver::savers[MAX_SAVERS];
int32_t ResourceSaver::saver_count = 0;
ResourceSaver::SavedHook ResourceSaver::saved_hook = nullptr;
ResourceSaver::ResourceIdProvider ResourceSaver::id_provider = nullptr;

// A failed attempt with FLAG_CHANGE_PATH gives the resource its previous path
// back before the next saver is tried, so a failed save leaves it as it was.
Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	const String path = p_path.is_empty() ? p_resource->get_path() : p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		if (!savers[i]->recognize(p_resource) || !savers[i]->recognize_path(p_resource, path)) {
			continue;
		}
		const String old_path = p_resource->get_path();
		const String local_path = ResourceLoader::resolve_local_path(path);
		if (p_flags & FLAG_CHANGE_PATH) {
			p_resource->set_path(local_path);
		}
		err = savers[i]->save(p_resource, path, p_flags);
		if (p_flags & FLAG_CHANGE_PATH) {
			p_resource->set_path(old_path);
		}
		if (err == OK) {
			if (saved_hook && path.begins_with("res://")) {
				saved_hook(p_resource, path);
			}
			return OK;
		}
	}
	return err;
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");
	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		err = savers[i]->set_uid(p_path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int i = 0; i < saver_count; i++) {
		savers[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);
	resource_format_table::insert(savers, saver_count, p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	const int32_t i = resource_format_table::find(savers, saver_count, p_format_saver);
	ERR_FAIL_COND(i >= saver_count);
	resource_format_table::remove_at(savers, saver_count, i);
}

Ref<ResourceFormatSaver> ResourceSaver::get_saver(int p_index) {
	ERR_FAIL_INDEX_V(p_index, saver_count, Ref<ResourceFormatSaver>());
	return savers[p_index];
}

void ResourceSaver::remove_all_savers() {
	for (int i = MAX_SAVERS - 1; i >= 0; i--) {
		savers[i].unref();
	}
	saver_count = 0;
}

Ref<ResourceFormatSaver> ResourceSaver::find_custom_saver_for_script(const String &p_script_path) {
	return resource_format_table::find_for_script(savers, saver_count, p_script_path);
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	if (find_custom_saver_for_script(p_script_path).is_valid()) {
		return false;
	}
	Ref<Resource> res = ResourceLoader::load(p_script_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);
	Ref<Script> script = res;
	const StringName base = script->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(base, "ResourceFormatSaver");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_script_path));
	Object *obj = ClassDB::instantiate(base);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", base));
	Ref<ResourceFormatSaver> saver = Object::cast_to<ResourceFormatSaver>(obj);
	saver->set_script(script);
	add_resource_format_saver(saver);
	return true;
}

void ResourceSaver::register_global_class_savers() {
	LocalVector<StringName> classes;
	ScriptRegistry::get_global_class_list(classes);
	for (const StringName &name : classes) {
		if (ScriptRegistry::get_global_class_native_base(name) == StringName("ResourceFormatSaver")) {
			add_custom_resource_format_saver(ScriptRegistry::get_global_class_path(name));
		}
	}
}

void ResourceSaver::unregister_script_savers() {
	for (const Ref<ResourceFormatSaver> &saver : resource_format_table::scripted(savers, saver_count)) {
		remove_resource_format_saver(saver);
	}
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	return id_provider ? id_provider(p_path, p_generate) : -1;
}
