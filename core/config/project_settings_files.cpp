// The settings files ("project.binary", "project.quarn", the override files),
// the start-up search for the project, paths, packs, autoloads, groups, the
// caches and the script interface.

#include "core/config/project_settings.h"

#include "core/config/settings_front.h"
#include "core/io/compression.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db_bind.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

namespace project_settings_files_local {

const char *const SETTINGS_TEXT = "project.quarn";
const char *const SETTINGS_BINARY = "project.binary";
const char *const OVERRIDE_FILE = "override.cfg";

Ref<DirAccess> create_pack_dir_access() {
	return Ref<DirAccess>(memnew(DirAccessPack));
}

// Reads a 32-bit length and checks it against the bytes left in the file.
bool read_length(const Ref<FileAccess> &p_file, uint32_t &r_length) {
	const uint64_t left = p_file->get_length() - p_file->get_position();
	if (left < 4) {
		return false;
	}
	r_length = p_file->get_32();
	return uint64_t(r_length) <= left - 4;
}

} // namespace project_settings_files_local

/* Loading */

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	using namespace project_settings_files_local;

	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}

	uint8_t hdr[4] = {};
	const uint64_t header_read = f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG(header_read != 4 || (hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	uint32_t count = 0;
	// Every count and length is checked against the bytes left, so a damaged
	// file stops cleanly instead of being read past its end.
	ERR_FAIL_COND_V_MSG(!read_length(f, count), ERR_FILE_CORRUPT, vformat("Corrupted entry count in binary settings file '%s'.", p_path));

	Vector<uint8_t> buffer;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t key_length = 0;
		ERR_FAIL_COND_V_MSG(!read_length(f, key_length), ERR_FILE_CORRUPT, vformat("Corrupted key length in binary settings file '%s'.", p_path));
		buffer.resize(key_length);
		f->get_buffer(buffer.ptrw(), key_length);
		String key;
		key.append_utf8(reinterpret_cast<const char *>(buffer.ptr()), int(key_length));

		uint32_t value_length = 0;
		ERR_FAIL_COND_V_MSG(!read_length(f, value_length), ERR_FILE_CORRUPT, vformat("Corrupted value length of '%s' in binary settings file '%s'.", key, p_path));
		buffer.resize(value_length);
		f->get_buffer(buffer.ptrw(), value_length);

		Variant value;
		err = decode_variant(value, buffer.ptr(), int(value_length), nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		set(key, value);
	}
	return OK;
}

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream;
	stream.f = f;
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;
	int config_version = 0;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			upgrade_from_config_version(config_version);
			saved_time = FileAccess::get_modified_time(resource_root.path_join(project_settings_files_local::SETTINGS_TEXT));
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty()) {
				set(assign, value);
			} else {
				set(section + "/" + assign, value);
			}
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name;
		}
	}
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err != OK) {
		if (err != ERR_FILE_NOT_FOUND) {
			ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
		}
		return err;
	}

	// Projects made with versions 4.0 to 4.5 keep their skeleton parenting.
	const PackedStringArray features = get_setting("application/config/features", PackedStringArray());
	for (const String &feature : features) {
		if (!feature.contains(".")) {
			continue;
		}
		const PackedStringArray fields = feature.split(".");
		if (fields.size() != 2) {
			continue;
		}
		if (fields[0].to_int() == 4 && fields[1].to_int() <= 5) {
			set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
	return OK;
}

/* Saving */

Variant ProjectSettings::_saved_value(const String &p_name, const CustomValueMap &p_custom) {
	const Variant *custom = p_custom.getptr(p_name);
	return custom ? *custom : get(p_name);
}

Error ProjectSettings::save_custom(const String &p_path, const CustomValueMap &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	RBSet<NameOrder> save_list;
	if (p_merge_with_current) {
		MutexLock lock(settings_lock);
		for (const KeyValue<StringName, SettingRecord> &e : props) {
			const String name = e.key;
			if (p_custom.has(name)) {
				continue;
			}
			// Only what differs from the default; NaN counts as equal.
			if (e.value.value.hash_compare(e.value.initial)) {
				continue;
			}
			save_list.insert(NameOrder { name, e.value.order });
		}
	}
	for (const KeyValue<String, Variant> &e : p_custom) {
		int32_t order = NO_BUILTIN_ORDER_BASE;
		{
			MutexLock lock(settings_lock);
			const RBMap<StringName, SettingRecord>::Element *stored = props.find(e.key);
			if (stored) {
				order = stored->value().order;
			}
		}
		save_list.insert(NameOrder { e.key, order });
	}

	SectionMap sections;
	for (const NameOrder &entry : save_list) {
		const int slash = entry.name.find_char('/');
		const String section = slash == -1 ? String() : entry.name.substr(0, slash);
		const String key = slash == -1 ? entry.name : entry.name.substr(slash + 1);
		sections[section].push_back(key);
	}

	String features;
	for (int64_t i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		features += p_custom_features[i].strip_edges().remove_char('"');
	}

	if (p_path.ends_with(".quarn") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, sections, p_custom, features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, sections, p_custom, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

Error ProjectSettings::_save_settings_text(const String &p_file, const SectionMap &p_props, const CustomValueMap &p_custom, const String &p_custom_features) {
	ReplacingFileWriter writer;
	const Error err = writer.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.quarn - %s.", p_file));
	const Ref<FileAccess> &file = writer.get_file();

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");
	file->store_string("config_version=" + itos(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		file->store_string("custom_features=\"" + p_custom_features + "\"\n");
	}
	file->store_string("\n");

	bool first = true;
	for (const KeyValue<String, List<String>> &section : p_props) {
		if (!first) {
			file->store_string("\n");
		}
		first = false;
		if (!section.key.is_empty()) {
			file->store_string("[" + section.key + "]\n\n");
		}
		for (const String &key : section.value) {
			const String name = section.key.is_empty() ? key : section.key + "/" + key;
			String text;
			VariantWriter::write_to_string(_saved_value(name, p_custom), text, nullptr, nullptr, true);
			file->store_string(key.encode_property_name() + "=" + text + "\n");
		}
	}
	return writer.commit();
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const SectionMap &p_props, const CustomValueMap &p_custom, const String &p_custom_features) {
	ReplacingFileWriter writer;
	Error err = writer.open(p_file);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));
	const Ref<FileAccess> &file = writer.get_file();

	const uint8_t hdr[4] = { 'E', 'C', 'F', 'G' };
	file->store_buffer(hdr, 4);

	uint32_t count = 0;
	for (const KeyValue<String, List<String>> &section : p_props) {
		count += uint32_t(section.value.size());
	}

	Vector<uint8_t> buffer;
	if (!p_custom_features.is_empty()) {
		file->store_32(count + 1);
		file->store_pascal_string("_custom_features");
		int len = 0;
		err = encode_variant(p_custom_features, nullptr, len, false);
		ERR_FAIL_COND_V(err != OK, err);
		buffer.resize(len);
		err = encode_variant(p_custom_features, buffer.ptrw(), len, false);
		ERR_FAIL_COND_V(err != OK, err);
		file->store_32(uint32_t(len));
		file->store_buffer(buffer.ptr(), buffer.size());
	} else {
		file->store_32(count);
	}

	for (const KeyValue<String, List<String>> &section : p_props) {
		for (const String &key : section.value) {
			const String name = section.key.is_empty() ? key : section.key + "/" + key;
			file->store_pascal_string(name);
			const Variant value = _saved_value(name, p_custom);
			int len = 0;
			err = encode_variant(value, nullptr, len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			buffer.resize(len);
			err = encode_variant(value, buffer.ptrw(), len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			file->store_32(uint32_t(len));
			file->store_buffer(buffer.ptr(), buffer.size());
		}
	}
	return writer.commit();
}

Error ProjectSettings::save() {
	const String path = resource_root.path_join(project_settings_files_local::SETTINGS_TEXT);
	const Error err = save_custom(path);
	if (err == OK) {
		saved_time = FileAccess::get_modified_time(path);
	}
	return err;
}

/* Start-up */

bool ProjectSettings::_overrides_allowed(Error p_load, bool p_ignore_override) {
	return p_load == OK && !p_ignore_override && !bool(get_setting_with_override("application/config/disable_project_settings_override"));
}

void ProjectSettings::_load_override(const String &p_path) {
	// A missing or broken override file never fails the start-up.
	_load_settings_text(p_path);
}

bool ProjectSettings::_mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	return load_resource_pack(p_path, p_replace_files, int(p_offset), true);
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	using namespace project_settings_files_local;
	const String res_text = String("res://") + SETTINGS_TEXT;
	const String res_binary = String("res://") + SETTINGS_BINARY;

	// The platform's resource directory is this store's own root.
	if (!resource_root.is_empty()) {
		resource_root = resource_root.replace("\\", "/");
		if (resource_root.ends_with("/")) {
			resource_root = resource_root.substr(0, resource_root.length() - 1);
		}
	}

	if (!p_main_pack.is_empty()) {
		const bool ok = _mount_pack(p_main_pack, false, 0);
		ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));
		const Error err = _load_settings_text_or_binary(res_text, res_binary);
		if (_overrides_allowed(err, p_ignore_override)) {
			_load_override(p_main_pack.get_base_dir().path_join(OVERRIDE_FILE));
		}
		return err;
	}

	const OS *os = OS::get_singleton();
	const String exec_path = os ? os->get_executable_path() : String();
	bool found = false;
	if (!exec_path.is_empty()) {
		found = _mount_pack(exec_path, false, 0);
		const String exec_dir = exec_path.get_base_dir();
		const String exec_filename = exec_path.get_file();
		const String exec_basename = exec_filename.get_basename();
		if (!found) {
			const String candidates[] = {
				exec_dir.path_join(exec_basename + ".pck"),
				exec_dir.path_join(exec_filename + ".pck"),
				exec_basename + ".pck",
				exec_filename + ".pck",
			};
			for (const String &candidate : candidates) {
				if (_mount_pack(candidate, false, 0)) {
					found = true;
					break;
				}
			}
		}
		if (found) {
			const Error err = _load_settings_text_or_binary(res_text, res_binary);
			if (_overrides_allowed(err, p_ignore_override)) {
				_load_override(String("res://") + OVERRIDE_FILE);
				_load_override(exec_dir.path_join(OVERRIDE_FILE));
			}
			return err;
		}
	}

	if (!resource_root.is_empty()) {
		const Error err = _load_settings_text_or_binary(res_text, res_binary);
		if (_overrides_allowed(err, p_ignore_override)) {
			_load_override(String("res://") + OVERRIDE_FILE);
		}
		return err;
	}

	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	d->change_dir(p_path);
	String current_dir = d->get_current_dir(true);
	while (true) {
		resource_root = current_dir.replace("\\", "/");
		const Error err = _load_settings_text_or_binary(current_dir.path_join(SETTINGS_TEXT), current_dir.path_join(SETTINGS_BINARY));
		if (err == OK) {
			if (_overrides_allowed(err, p_ignore_override)) {
				_load_override(current_dir.path_join(OVERRIDE_FILE));
			}
			if (resource_root.ends_with("/")) {
				resource_root = resource_root.substr(0, resource_root.length() - 1);
			}
			return OK;
		}
		if (!p_upwards) {
			return err;
		}
		d->change_dir("..");
		const String parent = d->get_current_dir(true);
		if (parent == current_dir) {
			return err;
		}
		current_dir = parent;
	}
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	if (err == OK && !p_ignore_override) {
		if (!bool(get_setting_with_override("application/config/disable_project_settings_override"))) {
			const String custom_override = get_setting_with_override("application/config/project_settings_override");
			if (!custom_override.is_empty()) {
				_load_override(custom_override);
			}
		}
	}

	data_dir_name = bool(get_setting_with_override("application/config/use_hidden_project_data_directory")) ? "." + PROJECT_DATA_DIR_NAME_SUFFIX : PROJECT_DATA_DIR_NAME_SUFFIX;

	Compression::zstd_long_distance_matching = get_setting_with_override("compression/formats/zstd/long_distance_matching");
	Compression::zstd_compression_level = get_setting_with_override("compression/formats/zstd/compression_level");
	Compression::zstd_window_log_size = get_setting_with_override("compression/formats/zstd/window_log_size");
	Compression::zlib_compression_level = get_setting_with_override("compression/formats/zlib/compression_level");
	Compression::gzip_compression_level = get_setting_with_override("compression/formats/gzip/compression_level");

	read_scene_groups_cache();
	settings_loaded = err == OK;
	return err;
}

/* Paths and packs */

String ProjectSettings::get_data_path() const {
	return String("res://").path_join(data_dir_name);
}

String ProjectSettings::get_imported_path() const {
	return get_data_path().path_join("imported");
}

String ProjectSettings::get_class_cache_path() const {
	return get_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_groups_cache_path() const {
	return get_data_path().path_join("scene_groups_cache.cfg");
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.replace("\\", "/").simplify_path();
	if (resource_root.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_root))) {
		return path;
	}

	// A path that already names a scheme ("res://", "user://", ...).
	const int scheme_end = path.find("://");
	if (scheme_end > 0) {
		bool letters_and_digits = true;
		for (int i = 0; i < scheme_end; i++) {
			const char32_t c = path[i];
			if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
				letters_and_digits = false;
				break;
			}
		}
		if (letters_and_digits) {
			return path;
		}
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		const String current = dir->get_current_dir(true).replace("\\", "/").path_join("");
		const String root = resource_root.path_join("");
		if (!current.begins_with(root)) {
			return path;
		}
		return "res://" + current.substr(root.length());
	}

	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	return parent.ends_with("/") ? parent + path.substr(sep + 1) : parent + path.substr(sep);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	String path = p_path;
	if (path.begins_with("uid://")) {
		const FileSystemRoots &roots = FileSystemRoots::get();
		path = roots.uid_to_path ? roots.uid_to_path(path) : String();
		if (!path.begins_with("res://")) {
			return path;
		}
	}
	if (path.begins_with("res://")) {
		if (!resource_root.is_empty()) {
			return path.replace("res:/", resource_root);
		}
		return path.replace("res://", "");
	}
	if (path.begins_with("user://")) {
		const String data_dir = FileSystemRoots::get().user_data_dir();
		if (!data_dir.is_empty()) {
			return path.replace("user:/", data_dir);
		}
		return path.replace("user://", "");
	}
	return path;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackRegistry *packs = PackRegistry::get_singleton();
	if (packs == nullptr || packs->is_disabled()) {
		return false;
	}
	// The resource folder as a pack source is reserved for the step below.
	if (p_pack == "res://") {
		return false;
	}
	if (!p_main_pack && !pack_file_system_active && !resource_root.is_empty()) {
		// Listings of the project folder keep working beside the new pack.
		packs->add_source(memnew(PackedSourceDirectory));
		packs->mount_pack("res://", false, 0);
		DirAccess::set_create_func(DirAccess::ACCESS_RESOURCES, &project_settings_files_local::create_pack_dir_access);
		pack_file_system_active = true;
	}
	if (packs->mount_pack(p_pack, p_replace_files, uint64_t(p_offset)) != OK) {
		return false;
	}
	if (settings_loaded) {
		reload_global_classes();
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids) {
			uids->load_from_cache(false);
		}
	}
	if (!pack_file_system_active) {
		DirAccess::set_create_func(DirAccess::ACCESS_RESOURCES, &project_settings_files_local::create_pack_dir_access);
		pack_file_system_active = true;
	}
	return true;
}

/* Autoloads and global groups */

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_front_insert) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
	} else {
		autoloads[p_autoload.name] = p_autoload;
	}
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

bool ProjectSettings::has_autoload(const StringName &p_autoload) const {
	return autoloads.has(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::resolve_autoload_paths() {
	const FileSystemRoots &roots = FileSystemRoots::get();
	for (KeyValue<StringName, AutoloadInfo> &e : autoloads) {
		if (e.value.path.begins_with("uid://") && roots.uid_to_path) {
			const String path = roots.uid_to_path(e.value.path);
			if (!path.is_empty()) {
				e.value.path = path;
			}
		}
	}
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

bool ProjectSettings::has_global_group(const StringName &p_name) const {
	return global_groups.has(p_name);
}

/* Caches */

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cf;
		cf.instantiate();
		if (cf->load(get_class_cache_path()) == OK) {
			global_class_list = cf->get_value("", "list", Array());
		} else {
			ERR_PRINT("Could not load global script cache.");
		}
		global_class_list_loaded = true;
	}
	return TypedArray<Dictionary>(global_class_list);
}

TypedArray<Dictionary> ProjectSettings::_get_global_class_list_bind() {
	return get_global_class_list();
}

void ProjectSettings::reload_global_classes() {
	global_class_list_loaded = false;
	const Array classes = get_global_class_list();
	for (int64_t i = 0; i < classes.size(); i++) {
		const Dictionary entry = classes[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		ScriptRegistry::add_global_class(entry["class"], entry["base"], entry["language"], entry["path"], entry["is_abstract"], entry["is_tool"]);
	}
}

void ProjectSettings::write_global_class_list(const Array &p_classes) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("", "list", p_classes);
	cf->save(get_class_cache_path());
	global_class_list = p_classes;
}

void ProjectSettings::set_scene_groups_cache_entry(const StringName &p_path, const HashSet<StringName> &p_cache) {
	scene_groups_cache[p_path] = p_cache;
}

void ProjectSettings::erase_scene_groups_cache_entry(const StringName &p_path) {
	scene_groups_cache.erase(p_path);
}

void ProjectSettings::read_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(get_groups_cache_path()) != OK) {
		return;
	}
	for (const String &scene : cf->get_sections()) {
		const Array groups = cf->get_value(scene, "groups", Array());
		HashSet<StringName> names;
		for (int64_t i = 0; i < groups.size(); i++) {
			names.insert(groups[i]);
		}
		set_scene_groups_cache_entry(scene, names);
	}
}

void ProjectSettings::write_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	for (const KeyValue<StringName, HashSet<StringName>> &e : scene_groups_cache) {
		if (e.value.is_empty()) {
			continue;
		}
		Array groups;
		for (const StringName &group : e.value) {
			groups.push_back(group);
		}
		cf->set_value(e.key, "groups", groups);
	}
	cf->save(get_groups_cache_path());
}

/* Script interface */

Error ProjectSettings::_save_bind() {
	return save();
}

Error ProjectSettings::_save_custom_bind(const String &p_path) {
	return save_custom(p_path);
}

bool ProjectSettings::_load_resource_pack_bind(const String &p_pack, bool p_replace_files, int p_offset) {
	return load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method("has_setting", &ProjectSettings::has_setting);
	ClassDB::bind_method("set_setting", &ProjectSettings::set_setting);
	ClassDB::bind_method("get_setting", &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method("get_setting_with_override", &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method("get_global_class_list", &ProjectSettings::_get_global_class_list_bind);
	ClassDB::bind_method("get_setting_with_override_and_custom_features", &ProjectSettings::get_setting_with_override_and_custom_features);
	ClassDB::bind_method("set_order", &ProjectSettings::set_order);
	ClassDB::bind_method("get_order", &ProjectSettings::get_order);
	ClassDB::bind_method("set_initial_value", &ProjectSettings::set_initial_value);
	ClassDB::bind_method("set_as_basic", &ProjectSettings::set_as_basic);
	ClassDB::bind_method("set_as_internal", &ProjectSettings::set_as_internal);
	ClassDB::bind_method("add_property_info", &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method("set_restart_if_changed", &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method("clear", &ProjectSettings::clear);
	ClassDB::bind_method("localize_path", &ProjectSettings::localize_path);
	ClassDB::bind_method("globalize_path", &ProjectSettings::globalize_path);
	ClassDB::bind_method("save", &ProjectSettings::_save_bind);
	ClassDB::bind_method("load_resource_pack", &ProjectSettings::_load_resource_pack_bind, Variant(true), Variant(0));
	ClassDB::bind_method("save_custom", &ProjectSettings::_save_custom_bind);
	ClassDB::bind_method("get_changed_settings", &ProjectSettings::get_changed_settings);
	ClassDB::bind_method("check_changed_settings_in_group", &ProjectSettings::check_changed_settings_in_group);
	ClassDB::add_signal(get_class_static(), MethodInfo("settings_changed"));
}
