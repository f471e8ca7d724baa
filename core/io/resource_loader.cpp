// ResourceFormatLoader, the loader registry, the path queries and the load
// pipeline (remaps and the format-loader step of every load task).

#include "core/io/resource_loader.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_format_table.h"
#include "core/io/resource_text_items.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/locales.h"
#include "core/string/print_string.h"
#include "core/string/translation_hooks.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

QUARN_VARIANT_ENUM(ResourceFormatLoader::CacheMode)

/* ResourceFormatLoader */

void ResourceFormatLoader::_bind_methods() {
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	QUARN_BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

bool ResourceFormatLoader::_has_override(const StringName &p_method) const {
	ScriptInstance *instance = get_script_instance();
	return instance && instance->has_method(p_method);
}

namespace {

void append_string_array(const Variant &p_value, List<String> *r_list) {
	const PackedStringArray strings = p_value;
	for (const String &s : strings) {
		r_list->push_back(s);
	}
}

// The local form of a path that is neither relative nor a "uid://" text.
String localize_local_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("user://") || p_path.contains("://")) {
		return p_path.simplify_path();
	}
	const String resource_dir = FileSystemRoots::get().resource_path();
	const String path = p_path.replace("\\", "/").simplify_path();
	if (!resource_dir.is_empty() && path.begins_with(resource_dir + "/")) {
		return "res://" + path.substr(resource_dir.length() + 1);
	}
	return p_path;
}

bool loader_override_warned = false;

} // namespace

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	const Variant args_v[4] = { p_path, p_original_path, p_use_sub_threads, int(p_cache_mode) };
	const Variant *args[4] = { &args_v[0], &args_v[1], &args_v[2], &args_v[3] };
	bool called = false;
	const Variant ret = _call_override("_load", args, 4, called);
	if (!called) {
		if (!loader_override_warned) {
			loader_override_warned = true;
			ERR_PRINT("Required virtual method " + get_class() + "::_load must be overridden before calling.");
		}
		return Ref<Resource>();
	}
	if (ret.get_type() == Variant::INT) {
		if (r_error) {
			*r_error = Error(int(ret));
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(ret);
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	const Variant arg = p_path;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_exists", args, 1, called);
	return called ? bool(ret) : FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	bool called = false;
	const Variant ret = _call_override("_get_recognized_extensions", nullptr, 0, called);
	if (called) {
		append_string_array(ret, p_extensions);
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

// Extensions match the end of the path, case-insensitively, so a multi-part
// extension such as "tar.gz" works and "apng" is no "png".
bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	const Variant args_v[2] = { p_path, StringName(p_for_type) };
	const Variant *args[2] = { &args_v[0], &args_v[1] };
	bool called = false;
	const Variant ret = _call_override("_recognize_path", args, 2, called);
	if (called) {
		return ret;
	}
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &extension : extensions) {
		const String suffix = extension.begins_with(".") ? extension : "." + extension;
		if (p_path.length() >= suffix.length() && p_path.right(suffix.length()).to_upper() == suffix.to_upper()) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	const Variant arg = StringName(p_type);
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_handles_type", args, 1, called);
	return called && bool(ret);
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const Variant arg = p_path;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_get_classes_used", args, 1, called);
	if (called) {
		const PackedStringArray classes = ret;
		for (const String &c : classes) {
			r_classes->insert(StringName(c));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	const Variant arg = p_path;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_get_resource_type", args, 1, called);
	return called ? String(ret) : String();
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	const Variant arg = p_path;
	const Variant *args[1] = { &arg };
	bool called = false;
	const Variant ret = _call_override("_get_resource_script_class", args, 1, called);
	return called ? String(ret) : String();
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (has_custom_uid_support()) {
		const Variant arg = p_path;
		const Variant *args[1] = { &arg };
		bool called = false;
		const Variant ret = _call_override("_get_resource_uid", args, 1, called);
		return called ? int64_t(ret) : -1;
	}
	// The sidecar identifier file holds the identifier's text on its first
	// line.
	Ref<FileAccess> f = FileAccess::open(p_path + ".uid", FileAccess::READ);
	ResourceUID *uids = ResourceUID::get_singleton();
	if (f.is_null() || !uids) {
		return -1;
	}
	return uids->text_to_id(f->get_line());
}

bool ResourceFormatLoader::has_custom_uid_support() const {
	return _has_override("_get_resource_uid");
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const Variant args_v[2] = { p_path, p_add_types };
	const Variant *args[2] = { &args_v[0], &args_v[1] };
	bool called = false;
	const Variant ret = _call_override("_get_dependencies", args, 2, called);
	if (called) {
		append_string_array(ret, p_dependencies);
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const KeyValue<String, String> &entry : p_map) {
		renames[entry.key] = entry.value;
	}
	const Variant args_v[2] = { p_path, renames };
	const Variant *args[2] = { &args_v[0], &args_v[1] };
	bool called = false;
	const Variant ret = _call_override("_rename_dependencies", args, 2, called);
	return called ? Error(int(ret)) : OK;
}

/* Registry */

Ref<ResourceFormatLoader> ResourceLoader::loaders[MAX_LOADERS];
int32_t ResourceLoader::loader_count = 0;
HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
bool ResourceLoader::abort_on_missing_resources = true;
bool ResourceLoader::create_missing_resources = false;
ResourceLoader::LoadedHook ResourceLoader::loaded_hook = nullptr;
ResourceLoader::LoadErrorHook ResourceLoader::load_error_hook = nullptr;
ResourceLoader::DependencyErrorHook ResourceLoader::dependency_error_hook = nullptr;

SelfList<Resource>::List &ResourceLoader::_remapped_list() {
	static SelfList<Resource>::List list;
	return list;
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	resource_format_table::insert(loaders, loader_count, p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());
	const int32_t i = resource_format_table::find(loaders, loader_count, p_format_loader);
	ERR_FAIL_COND(i >= loader_count);
	resource_format_table::remove_at(loaders, loader_count, i);
}

Ref<ResourceFormatLoader> ResourceLoader::get_loader(int p_index) {
	ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
	return loaders[p_index];
}

void ResourceLoader::remove_all_loaders() {
	for (int i = MAX_LOADERS - 1; i >= 0; i--) {
		loaders[i].unref();
	}
	loader_count = 0;
}

Ref<ResourceFormatLoader> ResourceLoader::find_custom_loader_for_script(const String &p_script_path) {
	return resource_format_table::find_for_script(loaders, loader_count, p_script_path);
}

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	if (find_custom_loader_for_script(p_script_path).is_valid()) {
		return false;
	}
	Ref<Resource> res = load(p_script_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);
	Ref<Script> script = res;
	const StringName base = script->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(base, "ResourceFormatLoader");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_script_path));
	Object *obj = ClassDB::instantiate(base);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", base));
	Ref<ResourceFormatLoader> loader = Object::cast_to<ResourceFormatLoader>(obj);
	loader->set_script(script);
	add_resource_format_loader(loader);
	return true;
}

// A script class built on a native subclass of ResourceFormatLoader does
// not count: its native base must be the class itself.
void ResourceLoader::register_global_class_loaders() {
	LocalVector<StringName> classes;
	ScriptRegistry::get_global_class_list(classes);
	for (const StringName &name : classes) {
		if (ScriptRegistry::get_global_class_native_base(name) == StringName("ResourceFormatLoader")) {
			add_custom_resource_format_loader(ScriptRegistry::get_global_class_path(name));
		}
	}
}

void ResourceLoader::unregister_script_loaders() {
	for (const Ref<ResourceFormatLoader> &loader : resource_format_table::scripted(loaders, loader_count)) {
		remove_resource_format_loader(loader);
	}
}

/* Path-based queries */

String ResourceLoader::resolve_local_path(const String &p_path) {
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids) {
		const ResourceUID::ID id = uids->text_to_id(p_path);
		if (id != ResourceUID::INVALID_ID) {
			return uids->get_id_path(id);
		}
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	return localize_local_path(p_path);
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = resolve_local_path(p_path);
	if (ResourcePathCache::contains(local_path)) {
		return true;
	}
	const String path = _path_remap(local_path);
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path, p_type_hint) && loaders[i]->exists(path)) {
			return true;
		}
	}
	return false;
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = resolve_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String type = loaders[i]->get_resource_type(local_path);
		if (!type.is_empty()) {
			return type;
		}
	}
	return String();
}

String ResourceLoader::get_resource_script_class(const String &p_path) {
	const String local_path = resolve_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String script_class = loaders[i]->get_resource_script_class(local_path);
		if (!script_class.is_empty()) {
			return script_class;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->find_id_for_path(resolve_local_path(p_path)) : ResourceUID::INVALID_ID;
}

bool ResourceLoader::needs_uid_file(const String &p_path) {
	const String local_path = resolve_local_path(p_path);
	if (FileAccess::exists(local_path + ".uid")) {
		return false;
	}
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return !loaders[i]->has_custom_uid_support();
		}
	}
	return false;
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = resolve_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(resolve_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path)) {
			loaders[i]->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

Error ResourceLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String path = _path_remap(resolve_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path)) {
			return loaders[i]->rename_dependencies(path, p_map);
		}
	}
	return OK;
}

ResourceFormatLoader *ResourceLoader::_first_loader_for(const String &p_path) {
	const String path = _path_remap(resolve_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(path)) {
			return loaders[i].ptr();
		}
	}
	return nullptr;
}

bool ResourceLoader::has_valid_import(const String &p_path) {
	ResourceFormatLoader *loader = _first_loader_for(p_path);
	return loader && loader->has_valid_import(p_path);
}

bool ResourceLoader::is_imported_file(const String &p_path) {
	ResourceFormatLoader *loader = _first_loader_for(p_path);
	return loader && loader->is_imported_file(p_path);
}

String ResourceLoader::get_import_group_path(const String &p_path) {
	ResourceFormatLoader *loader = _first_loader_for(p_path);
	return loader ? loader->get_import_group_path(p_path) : String();
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loaders[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null() || dir->list_dir_begin() != OK) {
		return PackedStringArray();
	}
	RBSet<String> names;
	for (String d = dir->get_next(); !d.is_empty(); d = dir->get_next()) {
		if (d == "." || d == "..") {
			continue;
		}
		if (dir->current_is_dir()) {
			names.insert(d + "/");
			continue;
		}
		if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
			d = d.substr(0, d.rfind("."));
		}
		if (d.ends_with(".qnc")) {
			d = d.substr(0, d.rfind(".")) + ".qn";
		}
		const String path = p_directory.path_join(d);
		for (int i = 0; i < loader_count; i++) {
			if (loaders[i]->recognize_path(path)) {
				names.insert(d);
				break;
			}
		}
	}
	dir->list_dir_end();
	PackedStringArray result;
	for (const String &name : names) {
		result.push_back(name);
	}
	return result;
}

/* Load pipeline */

namespace {

thread_local int load_nesting = 0;
thread_local HashMap<int, HashMap<String, Ref<Resource>>> outer_load_overrides;

LocaleComparisonCache &locale_cache() {
	static LocaleComparisonCache cache;
	return cache;
}

String current_locale() {
	if (TranslationHooks::get_domain_locale) {
		return TranslationHooks::get_domain_locale(StringName());
	}
	return OS::get_singleton() ? OS::get_singleton()->get_locale() : String("en");
}

bool loader_verbose() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}

} // namespace

int ResourceLoader::_get_load_nesting() {
	return load_nesting;
}

void ResourceLoader::_set_load_nesting(int p_nesting) {
	load_nesting = p_nesting;
}

bool ResourceLoader::is_inside_load() {
	return load_nesting > 0;
}

// Runs the format loaders over a path: the step every load task runs.
Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
	load_nesting++;
	if (loader_verbose()) {
		print_line(vformat("Loading resource: %s remapped: %s", p_path, _path_remap(p_path)));
	}
	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count; i++) {
		if (!loaders[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loaders[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}
	outer_load_overrides.erase(load_nesting);
	load_nesting--;
	if (load_nesting == 0) {
		// Overrides asked for at the outermost level have no load of their
		// own to end with.
		outer_load_overrides.clear();
	}
	if (res.is_valid()) {
		return res;
	}
	if (loader_verbose()) {
		print_line(vformat("Failed loading resource: %s", p_path));
	}
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// A load asked for from inside a pool task runs as a pool task of its
	// own.
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const bool in_pool_task = pool && pool->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID;
	const LoadStartMode mode = in_pool_task ? LOAD_START_ONE_TASK : LOAD_START_CALLER_THREAD;
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, mode, p_cache_mode);
	if (token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return _load_finish(token, r_error);
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;
	if (const Vector<String> *entries = translation_remaps.getptr(p_path)) {
		const String locale = current_locale();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));
		int best_score = 0;
		for (const String &entry : *entries) {
			const int split = entry.rfind(":");
			if (split == -1) {
				continue;
			}
			const String entry_locale = entry.substr(split + 1).strip_edges();
			const int score = LocaleData::compare_locales(locale, entry_locale, locale_cache());
			if (score > 0 && score >= best_score) {
				new_path = entry.left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}
		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}
		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	if (ResourceUID::get_singleton()) {
		new_path = ResourceUID::ensure_path(new_path);
	}

	if (FileAccess::exists(new_path + ".remap")) {
		Error err = OK;
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ, &err);
		if (f.is_valid()) {
			// The first "path" key wins; reading goes on only from one item
			// of the "[remap]" header to the next.
			String remapped = new_path;
			int lines = 0;
			String error_text;
			err = resource_text_items::read(
					f, [&](const String &p_section, const String &p_key, const Variant &p_value) {
						if (p_key == "path") {
							remapped = p_value;
							return false;
						}
						return p_section == "remap";
					},
					lines, error_text);
			if (err != OK) {
				ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
			}
			new_path = remapped;
		}
	}
	return new_path;
}

void ResourceLoader::set_translation_remap(const String &p_path, const Vector<String> &p_entries) {
	translation_remaps[p_path] = p_entries;
}

void ResourceLoader::load_translation_remap_table() {
	// The remaps come from the project setting
	// "internationalization/locale/translation_remaps", read once the
	// settings store is part of the build; until then the table is filled
	// through set_translation_remap.
}

void ResourceLoader::clear_translation_remap_table() {
	translation_remaps.clear();
	MutexLock lock(ResourcePathCache::get_lock());
	while (_remapped_list().first()) {
		_remapped_list().remove(_remapped_list().first());
	}
}

void ResourceLoader::reload_translation_remapped() {
	List<Ref<Resource>> to_reload;
	{
		MutexLock lock(ResourcePathCache::get_lock());
		for (SelfList<Resource> *e = _remapped_list().first(); e; e = e->next()) {
			if (e->self()->reference()) {
				to_reload.push_back(Ref<Resource>(e->self()));
				e->self()->unreference();
			}
		}
	}
	for (Ref<Resource> &res : to_reload) {
		res->refresh_from_file();
	}
}

void ResourceLoader::report_load_error(const String &p_message) {
	if (load_error_hook && MessageQueue::get_main_singleton()) {
		const Variant arg = p_message;
		const Variant *args[1] = { &arg };
		MessageQueue::get_main_singleton()->push_callablep(make_static_method_callable(load_error_hook), args, 1);
	}
}

void ResourceLoader::report_missing_dependency(const String &p_path, const String &p_dependency, const String &p_type) {
	if (!dependency_error_hook) {
		return;
	}
	if (Thread::is_main_thread() || !MessageQueue::get_main_singleton()) {
		dependency_error_hook(p_path, p_dependency, p_type);
	} else {
		const Variant args_v[3] = { p_path, p_dependency, p_type };
		const Variant *args[3] = { &args_v[0], &args_v[1], &args_v[2] };
		MessageQueue::get_main_singleton()->push_callablep(make_static_method_callable(dependency_error_hook), args, 3);
	}
}

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_resource_type) {
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>());
	const String local_path = resolve_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = outer_load_overrides[load_nesting - 1];
	if (const Ref<Resource> *found = overrides.getptr(local_path)) {
		return *found;
	}
	Object *obj = ClassDB::instantiate(p_resource_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Resource *res = Object::cast_to<Resource>(obj);
	if (!res) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	Ref<Resource> ref(res);
	overrides[local_path] = ref;
	return ref;
}

Ref<Resource> ResourceLoader::get_outer_load_override(const String &p_local_path) {
	const HashMap<String, Ref<Resource>> *overrides = outer_load_overrides.getptr(load_nesting);
	if (!overrides) {
		return Ref<Resource>();
	}
	const Ref<Resource> *found = overrides->getptr(p_local_path);
	return found ? *found : Ref<Resource>();
}
