#include "core/extension/qnextension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/extension/qnextension.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "core/version.h"

namespace qnextension_library_loader_local {

bool os_has_feature(const String &p_feature) {
	return OS::get_singleton()->has_feature(p_feature);
}

// The feature tags of a key or file name: split at "." (empty pieces kept
// unless asked otherwise), each stripped of spaces and control characters.
Vector<String> split_tags(const String &p_text, bool p_allow_empty) {
	Vector<String> tags = p_text.split(".", p_allow_empty);
	for (int i = 0; i < tags.size(); i++) {
		tags.set(i, tags[i].strip_edges());
	}
	return tags;
}

bool all_tags_present(const Vector<String> &p_tags, QNExtensionLibraryLoader::HasFeature p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag)) {
			return false;
		}
	}
	return true;
}

String relative_to_config(const String &p_config_path, const String &p_path) {
	return p_path.is_relative_path() ? p_config_path.get_base_dir().path_join(p_path) : p_path;
}

// A version text of up to three dot-separated integers: each piece that is
// missing or negative keeps p_missing.
void read_version(const String &p_text, int32_t p_missing, int32_t r_version[3]) {
	r_version[0] = r_version[1] = r_version[2] = p_missing;
	const Vector<String> pieces = p_text.split(".");
	for (int i = 0; i < pieces.size() && i < 3; i++) {
		const int64_t value = pieces[i].to_int();
		if (value >= 0) {
			r_version[i] = int32_t(value);
		}
	}
}

// Compares a version with the engine's: negative when older, 0 when equal,
// positive when newer.
int compare_with_engine(const int32_t p_version[3]) {
	const int32_t engine[3] = { QUARN_VERSION_MAJOR, QUARN_VERSION_MINOR, QUARN_VERSION_PATCH };
	for (int i = 0; i < 3; i++) {
		if (p_version[i] != engine[i]) {
			return p_version[i] < engine[i] ? -1 : 1;
		}
	}
	return 0;
}

// A report whose error text is the message itself, with no condition.
void report_message_at(const char *p_function, int p_line, const String &p_text) {
	_report_error(p_function, __FILE__, p_line, p_text.utf8().get_data(), "");
}

} // namespace qnextension_library_loader_local

String QNExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, HasFeature p_has_feature) {
	using namespace qnextension_library_loader_local;
	if (p_config->has_section("libraries")) {
		String best_key;
		int best_count = 0;
		for (const String &key : p_config->get_section_keys("libraries")) {
			const Vector<String> tags = split_tags(key, true);
			if (all_tags_present(tags, p_has_feature) && tags.size() > best_count) {
				best_key = key;
				best_count = tags.size();
			}
		}
		if (best_count > 0) {
			return relative_to_config(p_path, String(p_config->get_value("libraries", best_key)));
		}
	}

	const String prefix_text = p_config->get_value("configuration", "autodetect_library_prefix", String());
	if (prefix_text.is_empty()) {
		return String();
	}
	const String prefix_path = relative_to_config(p_path, prefix_text);
	String folder;
	String file_prefix;
	if (DirAccess::exists(prefix_path)) {
		folder = prefix_path;
	} else if (DirAccess::exists(prefix_path.get_base_dir())) {
		folder = prefix_path.get_base_dir();
		file_prefix = prefix_path.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));
	}

	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));
	dir->list_dir_begin();
	String best_file;
	int best_count = 0;
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		if (dir->current_is_dir() || !name.begins_with(file_prefix)) {
			continue;
		}
		String tag_text = name.substr(file_prefix.length());
		const int dot = tag_text.rfind(".");
		if (dot >= 0) {
			tag_text = tag_text.substr(0, dot + 1);
		}
		const Vector<String> tags = split_tags(tag_text, false);
		if (all_tags_present(tags, p_has_feature) && tags.size() > best_count) {
			best_file = name;
			best_count = tags.size();
		}
	}
	dir->list_dir_end();
	return best_count > 0 ? folder.path_join(best_file) : String();
}

Vector<QNExtensionLibraryLoader::LibraryDependency> QNExtensionLibraryLoader::read_library_dependencies(const Ref<ConfigFile> &p_config, HasFeature p_has_feature, const String &p_path) {
	using namespace qnextension_library_loader_local;
	Vector<LibraryDependency> dependencies;
	if (!p_config->has_section("dependencies")) {
		return dependencies;
	}
	for (const String &key : p_config->get_section_keys("dependencies")) {
		const Vector<String> tags = split_tags(key, true);
		if (!all_tags_present(tags, p_has_feature)) {
			continue;
		}
		const Dictionary entries = p_config->get_value("dependencies", key);
		for (const KeyValue<Variant, Variant> &kv : entries) {
			LibraryDependency dependency;
			dependency.path = relative_to_config(p_path, String(kv.key));
			dependency.tags = tags;
			dependency.target = String(kv.value);
			dependencies.push_back(dependency);
		}
		break;
	}
	return dependencies;
}

Error QNExtensionLibraryLoader::parse_qnextension_file(const String &p_path) {
	using namespace qnextension_library_loader_local;
	const char *const function = "parse_qnextension_file";
	resource_path = p_path;
	// A second read on this loader keeps no icons of the first.
	class_icon_paths.clear();

	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	if (err != OK) {
		report_message_at(function, __LINE__, "Error loading QNExtension configuration file: '" + p_path + "'.");
		return err;
	}

	if (!config->has_section_key("configuration", "entry_symbol")) {
		report_message_at(function, __LINE__, "QNExtension configuration file must contain a \"configuration/entry_symbol\" key: '" + p_path + "'.");
		return ERR_INVALID_DATA;
	}
	entry_symbol = config->get_value("configuration", "entry_symbol");

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		report_message_at(function, __LINE__, "QNExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '" + p_path + "'.");
		return ERR_INVALID_DATA;
	}
	int32_t minimum[3];
	read_version(config->get_value("configuration", "compatibility_minimum"), 0, minimum);
	if (minimum[0] < 4 || (minimum[0] == 4 && minimum[1] == 0)) {
		report_message_at(function, __LINE__, vformat("QNExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum[0], minimum[1], minimum[2], p_path));
		return ERR_INVALID_DATA;
	}
	if (compare_with_engine(minimum) > 0) {
		report_message_at(function, __LINE__, vformat("QNExtension only compatible with Quarn version %d.%d.%d or later: %s, but your Quarn version is %d.%d.%d", minimum[0], minimum[1], minimum[2], p_path, QUARN_VERSION_MAJOR, QUARN_VERSION_MINOR, QUARN_VERSION_PATCH));
		return ERR_INVALID_DATA;
	}

	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		int32_t maximum[3];
		read_version(maximum_text, 9999, maximum);
		if (compare_with_engine(maximum) < 0) {
			report_message_at(function, __LINE__, vformat("QNExtension only compatible with Quarn version %s or earlier: %s, but your Quarn version is %d.%d.%d", maximum_text, p_path, QUARN_VERSION_MAJOR, QUARN_VERSION_MINOR, QUARN_VERSION_PATCH));
			return ERR_INVALID_DATA;
		}
	}

	library_path = find_extension_library(p_path, config, &os_has_feature);
	if (library_path.is_empty()) {
		const String os_arch = OS::get_singleton()->get_name().to_lower() + "." + Engine::get_singleton()->get_architecture_name();
		report_message_at(function, __LINE__, vformat("No QNExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
		return ERR_FILE_NOT_FOUND;
	}
	if (!library_path.is_resource_file_path() && !library_path.is_absolute_path()) {
		library_path = p_path.get_base_dir().path_join(library_path);
	}

	library_dependencies = read_library_dependencies(config, &os_has_feature, p_path);

	if (config->has_section("icons")) {
		for (const String &key : config->get_section_keys("icons")) {
			class_icon_paths[key] = relative_to_config(p_path, String(config->get_value("icons", key)));
		}
	}
	return OK;
}

Error QNExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_qnextension_file(p_path);
	if (err != OK) {
		return err;
	}

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String absolute_path = settings ? settings->globalize_path(library_path) : library_path;
	Vector<String> dependency_paths;
	for (int i = 0; i < library_dependencies.size(); i++) {
		LibraryDependency dependency = library_dependencies[i];
		if (settings) {
			dependency.path = settings->globalize_path(dependency.path);
			library_dependencies.set(i, dependency);
		}
		dependency_paths.push_back(dependency.path);
	}

	OS::DynamicLibraryOptions options;
	options.add_library_directory = true;
	options.resolved_path = &library_path;
	options.load_temporary_copy = false;
	options.dependencies = &dependency_paths;
	return OS::get_singleton()->open_dynamic_library(absolute_path, library, &options);
}

Error QNExtensionLibraryLoader::initialize(QNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<QNExtension> &p_extension, QNExtensionInitialization *r_initialization) {
	using namespace qnextension_library_loader_local;
	const char *const function = "initialize";
	HashMap<String, String> &extension_icons = p_extension->get_class_icon_paths_for_loader();
	for (const KeyValue<String, String> &kv : class_icon_paths) {
		extension_icons[kv.key] = kv.value;
	}

	void *entry_funcptr = nullptr;
	const Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library, entry_symbol, entry_funcptr, false);
	if (err != OK) {
		report_message_at(function, __LINE__, "QNExtension entry point '" + entry_symbol + "' not found in library " + library_path + ".");
		return err;
	}

	QNExtensionInitializationFunction initialization_function = reinterpret_cast<QNExtensionInitializationFunction>(entry_funcptr);
	if (!initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		report_message_at(function, __LINE__, "QNExtension initialization function '" + entry_symbol + "' returned an error.");
		return FAILED;
	}
	return OK;
}

void QNExtensionLibraryLoader::close_library() {
	OS::get_singleton()->close_dynamic_library(library);
	library = nullptr;
}

bool QNExtensionLibraryLoader::is_library_open() const {
	return library != nullptr;
}

bool QNExtensionLibraryLoader::has_library_changed() const {
	return false;
}

bool QNExtensionLibraryLoader::library_exists() const {
	return FileAccess::exists(resource_path);
}
