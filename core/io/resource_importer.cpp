#include "core/io/resource_importer.h"

#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_text_items.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

#include <utility>

/* ResourceImporter */

void ResourceImporter::_bind_methods() {
	QUARN_BIND_CONSTANT(IMPORT_ORDER_DEFAULT);
	QUARN_BIND_CONSTANT(IMPORT_ORDER_SCENE);
}

void ResourceImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) {
	ScriptInstance *instance = get_script_instance();
	if (!instance) {
		return;
	}
	const Variant arg = p_path;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	const Variant ret = instance->callp("_get_build_dependencies", args, 1, ce);
	if (ce.error == Callable::CallError::CALL_OK) {
		const PackedStringArray dependencies = ret;
		for (const String &dependency : dependencies) {
			r_dependencies->insert(dependency);
		}
	}
}

/* ResourceFormatImporter */

ResourceFormatImporter *ResourceFormatImporter::singleton = nullptr;

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// Reads the "[remap]" section. The first usable "path" key wins: "path"
// always, "path." + feature when the system has the feature. A load may fall
// back to a variant whose texture format the image module can decompress.
Error ResourceFormatImporter::_get_path_and_type(const String &p_path, ImportRecord &r_record, bool p_load, bool *r_valid) const {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	if (r_valid) {
		*r_valid = true;
	}
	int lines = 0;
	String error_text;
	bool path_found = false;
	String fallback_path;
	bool fallback_found = false;
	bool other_section = false;
	OS *os = OS::get_singleton();

	auto apply_fallback = [&]() {
		if (p_load && !path_found && fallback_found) {
			if (os && os->is_stdout_verbose()) {
				print_line(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, fallback_path));
			}
			r_record.path = fallback_path;
			return true;
		}
		return false;
	};

	err = resource_text_items::read(
			f, [&](const String &p_section, const String &p_key, const Variant &p_value) {
				if (p_key.is_empty()) {
					other_section = p_section != "remap";
					return !other_section;
				}
				if (!path_found && p_key.begins_with("path.") && r_record.path.is_empty()) {
					const String feature = p_key.get_slicec('.', 1);
					if (os && os->has_feature(feature)) {
						r_record.path = p_value;
						path_found = true;
					} else if (p_load && !fallback_found && Image::has_decompressor(feature)) {
						fallback_path = p_value;
						fallback_found = true;
					}
				} else if (!path_found && p_key == "path") {
					r_record.path = p_value;
					path_found = true;
				} else if (p_key == "type") {
					r_record.type = ClassDB::get_compatibility_remapped_class(String(p_value));
				} else if (p_key == "importer") {
					r_record.importer = p_value;
				} else if (p_key == "uid") {
					ResourceUID *uids = ResourceUID::get_singleton();
					r_record.uid = uids ? uids->text_to_id(p_value) : ResourceUID::INVALID_ID;
				} else if (p_key == "group_file") {
					r_record.group_file = p_value;
				} else if (p_key == "metadata") {
					r_record.metadata = p_value;
				} else if (p_key == "valid" && r_valid) {
					*r_valid = p_value;
				}
				return true;
			},
			lines, error_text);
	if (err != OK) {
		ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, lines, error_text));
		return err;
	}
	if (!other_section) {
		apply_fallback();
		return OK;
	}

	// Another section follows "[remap]".
	if (apply_fallback()) {
		return OK;
	}
	if (r_record.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_record.path.is_empty()) {
		return OK;
	}
	if (r_record.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	Ref<ResourceImporter> importer = importer_by_name(r_record.importer);
	if (importer.is_null() || !importer->output_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	ImportRecord record;
	const Error err = _get_path_and_type(p_path, record, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	return ResourceLoader::_load(record.path, p_path, record.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> local;
		importer->recognized_source_extensions(&local);
		for (const String &extension : local) {
			if (!found.has(extension)) {
				found.insert(extension);
				p_extensions->push_back(extension);
			}
		}
	}
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		const String produced = importer->produced_type();
		if (produced.is_empty() || !ClassDB::is_parent_class(produced, p_type)) {
			continue;
		}
		List<String> local;
		importer->recognized_source_extensions(&local);
		for (const String &extension : local) {
			if (!found.has(extension)) {
				found.insert(extension);
				p_extensions->push_back(extension);
			}
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) == OK) {
		ResourceLoader::get_classes_used(record.path, r_classes);
	}
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	ImportRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.type : String();
}

String ResourceFormatImporter::get_resource_script_class(const String &p_path) const {
	ImportRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? ResourceLoader::get_resource_script_class(record.path) : String();
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	ImportRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.uid : -1;
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) == OK) {
		ResourceLoader::get_dependencies(record.path, p_dependencies, p_add_types);
	}
}

bool ResourceFormatImporter::has_valid_import(const String &p_path) const {
	ImportRecord record;
	bool valid = true;
	_get_path_and_type(p_path, record, false, &valid);
	return valid;
}

int ResourceFormatImporter::get_file_import_order(const String &p_path) const {
	int order = 0;
	bool parallel = false;
	String name;
	get_import_info(p_path, order, parallel, name);
	return order;
}

String ResourceFormatImporter::get_import_group_path(const String &p_path) const {
	ImportRecord record;
	bool valid = true;
	_get_path_and_type(p_path, record, false, &valid);
	return valid ? record.group_file : String();
}

Variant ResourceFormatImporter::get_import_metadata(const String &p_path) const {
	ImportRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.metadata : Variant();
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	ImportRecord record;
	return _get_path_and_type(p_path, record, false) == OK ? record.path : String();
}

void ResourceFormatImporter::get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		return;
	}
	int lines = 0;
	String error_text;
	err = resource_text_items::read(
			f, [&](const String &p_section, const String &p_key, const Variant &p_value) {
				if (p_key.is_empty()) {
					return p_section == "remap";
				}
				if (p_key.begins_with("path.") || p_key == "path") {
					r_paths->push_back(p_value);
				}
				return true;
			},
			lines, error_text);
	if (err != OK) {
		ERR_PRINT(vformat("ResourceFormatImporter::get_internal_resource_path_list - %s.import:%d error: %s.", p_path, lines, error_text));
	}
}

Error ResourceFormatImporter::read_import_summary(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_group_file) const {
	ImportRecord record;
	const Error err = _get_path_and_type(p_path, record, false);
	if (err != OK) {
		r_type = StringName();
		r_uid = -1;
		r_group_file = String();
		return err;
	}
	r_type = record.type;
	r_uid = record.uid;
	r_group_file = record.group_file;
	return OK;
}

String ResourceFormatImporter::make_import_base_path(const String &p_for_file) {
	// The project data directory as the project settings make it by default
	// (hidden); the settings store sits above this layer.
	const String data_dir = "res://.quarn";
	return data_dir.path_join("imported").path_join(p_for_file.get_file() + "-" + p_for_file.md5_text());
}

void ResourceFormatImporter::add_importer(const Ref<ResourceImporter> &p_importer, bool p_first) {
	ERR_FAIL_COND(p_importer.is_null());
	if (p_first) {
		importers.insert(0, p_importer);
	} else {
		importers.push_back(p_importer);
	}
}

Ref<ResourceImporter> ResourceFormatImporter::importer_by_name(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->importer_name() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

Ref<ResourceImporter> ResourceFormatImporter::importer_for_file(const String &p_file) const {
	Ref<ResourceImporter> best;
	float best_priority = 0.0f;
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> extensions;
		importer->recognized_source_extensions(&extensions);
		for (const String &extension : extensions) {
			if (p_file.right(extension.length()).nocasecmp_to(extension) == 0 && importer->priority() > best_priority) {
				best = importer;
				best_priority = importer->priority();
				break;
			}
		}
	}
	return best;
}

void ResourceFormatImporter::importers_for_file(const String &p_file, List<Ref<ResourceImporter>> *r_importers) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> extensions;
		importer->recognized_source_extensions(&extensions);
		for (const String &extension : extensions) {
			if (p_file.right(extension.length()).nocasecmp_to(extension) == 0) {
				r_importers->push_back(importer);
				break;
			}
		}
	}
}

void ResourceFormatImporter::list_importers(List<Ref<ResourceImporter>> *r_importers) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		r_importers->push_back(importer);
	}
}

bool ResourceFormatImporter::check_import_settings(const String &p_path) const {
	ImportRecord record;
	bool valid = true;
	_get_path_and_type(p_path, record, false, &valid);
	if (!valid) {
		return false;
	}
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->importer_name() == record.importer && !importer->settings_valid(p_path, record.metadata)) {
			return false;
		}
	}
	return true;
}

Error ResourceFormatImporter::get_import_info(const String &p_path, int &r_order, bool &r_parallel, String &r_importer_name) const {
	r_order = 0;
	r_parallel = false;
	r_importer_name = String();
	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportRecord record;
		if (_get_path_and_type(p_path, record, false) == OK) {
			importer = importer_by_name(record.importer);
		}
	} else {
		importer = importer_for_file(p_path);
	}
	if (importer.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	r_order = importer->import_order();
	r_importer_name = importer->importer_name();
	r_parallel = importer->can_import_in_parallel();
	return OK;
}

void ResourceFormatImporter::collect_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) {
	if (!exists(p_path)) {
		return;
	}
	List<Ref<ResourceImporter>> found;
	importers_for_file(p_path, &found);
	for (const Ref<ResourceImporter> &importer : found) {
		importer->get_build_dependencies(p_path, r_dependencies);
	}
}

String ResourceFormatImporter::importers_fingerprint() const {
	LocalVector<Ref<ResourceImporter>> sorted = importers;
	for (uint32_t i = 1; i < sorted.size(); i++) {
		for (uint32_t j = i; j > 0 && sorted[j]->importer_name() < sorted[j - 1]->importer_name(); j--) {
			std::swap(sorted[j], sorted[j - 1]);
		}
	}
	String text;
	for (const Ref<ResourceImporter> &importer : sorted) {
		text += ":" + importer->importer_name() + ":" + importer->settings_fingerprint();
	}
	return text.md5_text();
}

/* ResourceFormatImporterSaver */

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V(uids, ERR_UNCONFIGURED);
	const String import_path = p_path + ".import";
	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(import_path);
	if (err != OK) {
		return err;
	}
	config->set_value("remap", "uid", uids->id_to_text(p_uid));
	return config->save(import_path);
}

/* ResourceLoader's import-path resolution */

String ResourceLoader::resolve_import_path(const String &p_path) {
	ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
	if (importer && importer->recognize_path(p_path)) {
		return importer->get_internal_resource_path(p_path);
	}
	return p_path;
}
