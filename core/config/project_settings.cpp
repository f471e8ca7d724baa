#include "core/config/project_settings.h"

#include "core/config/settings_front.h"
#include "core/io/file_access.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

ProjectSettings *ProjectSettings::singleton = nullptr;
ProjectSettings::BuiltinInputActionsSource ProjectSettings::builtin_input_actions_source = nullptr;
const String ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX = "quarn";
const String ProjectSettings::EDITOR_OVERRIDE_PREFIX = "editor_overrides/";

namespace project_settings_local {

// The second "/"-field of a name: "autoload/Hud/x" gives "Hud".
StringName second_field(const String &p_name) {
	return StringName(p_name.get_slice("/", 1));
}

// Path services of the file layer, answered by the process-wide store.
bool roots_has_settings() {
	return ProjectSettings::get_singleton() != nullptr;
}
String roots_resource_path() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_path() : String();
}
String roots_globalize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->globalize_path(p_path) : p_path;
}

bool access_has(const String &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && settings->has_setting(p_name);
}
Variant access_get(const String &p_name) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_setting(p_name) : Variant();
}
void access_clear(const String &p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_name)) {
		settings->clear(p_name);
	}
}
Array access_class_list() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? Array(settings->get_global_class_list()) : Array();
}
void access_store_class_list(const Array &p_classes) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		settings->write_global_class_list(p_classes);
	}
}

const ProjectSettingsAccess *settings_access() {
	static const ProjectSettingsAccess access = { &access_has, &access_get, &access_clear, &access_class_list, &access_store_class_list };
	return &access;
}

void install_file_roots() {
	FileSystemRoots &roots = FileSystemRoots::get();
	roots.has_project_settings = &roots_has_settings;
	roots.get_resource_path = &roots_resource_path;
	roots.globalize_path = &roots_globalize;
}

void remove_file_roots() {
	FileSystemRoots &roots = FileSystemRoots::get();
	if (roots.has_project_settings == &roots_has_settings) {
		roots.has_project_settings = nullptr;
	}
	if (roots.get_resource_path == &roots_resource_path) {
		roots.get_resource_path = nullptr;
	}
	if (roots.globalize_path == &roots_globalize) {
		roots.globalize_path = nullptr;
	}
}

} // namespace project_settings_local

/* Storing and reading */

void ProjectSettings::_advance_version() {
	settings_version.fetch_add(1, std::memory_order_acq_rel);
	if (singleton == this) {
		settings_front::settings_generation.fetch_add(1, std::memory_order_acq_rel);
	}
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(settings_lock);
	const String name = p_name;

	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		if (name.begins_with("autoload/")) {
			const StringName autoload = project_settings_local::second_field(name);
			if (autoloads.has(autoload)) {
				remove_autoload(autoload);
			}
		} else if (name.begins_with("global_group/")) {
			const StringName group = project_settings_local::second_field(name);
			if (global_groups.has(group)) {
				remove_global_group(group);
			}
		}
	} else {
		RBMap<StringName, SettingRecord>::Element *existing = props.find(p_name);
		if (existing && existing->value().value == p_value) {
			return true;
		}

		if (name == "_custom_features") {
			const PackedStringArray features = String(p_value).split(",");
			for (const String &feature : features) {
				custom_features.insert(feature);
			}
			_advance_version();
			_queue_settings_changed(p_name);
			return true;
		}

		if (name.contains(".")) {
			const PackedStringArray parts = name.split(".");
			const StringName base = parts[0];
			LocalVector<Pair<StringName, StringName>> *pairs = override_index.getptr(base);
			if (pairs == nullptr) {
				pairs = &override_index.insert(base, LocalVector<Pair<StringName, StringName>>())->value;
			}
			for (int64_t i = 1; i < parts.size(); i++) {
				pairs->push_back(Pair<StringName, StringName>(StringName(parts[i].strip_edges()), p_name));
			}
		}

		if (existing) {
			existing->value().value = p_value;
		} else {
			SettingRecord record;
			record.order = next_user_order++;
			record.value = p_value;
			props.insert(p_name, record);
		}

		const bool prepend = name.begins_with("autoload_prepend/");
		if (prepend || name.begins_with("autoload/")) {
			AutoloadInfo autoload;
			autoload.name = project_settings_local::second_field(name);
			const String path = p_value;
			if (path.begins_with("*")) {
				autoload.as_singleton = true;
				autoload.path = path.substr(1).simplify_path();
			} else {
				autoload.path = path.simplify_path();
			}
			add_autoload(autoload, prepend);
		} else if (name.begins_with("global_group/")) {
			add_global_group(project_settings_local::second_field(name), p_value);
		}
	}

	_advance_version();
	_queue_settings_changed(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(settings_lock);
	const RBMap<StringName, SettingRecord>::Element *e = props.find(p_name);
	if (e == nullptr) {
		return false;
	}
	r_ret = e->value().value;
	return true;
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(settings_lock);
	return props.has(p_var);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(p_setting);
	}
	return p_default_value;
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexLock lock(settings_lock);
	const LocalVector<Pair<StringName, StringName>> *pairs = override_index.getptr(p_name);
	if (pairs) {
		OS *os = OS::get_singleton();
		for (const Pair<StringName, StringName> &pair : *pairs) {
			const String feature = pair.first;
			const bool present = os ? os->has_feature(feature) : has_custom_feature(feature);
			if (!present) {
				continue;
			}
			const RBMap<StringName, SettingRecord>::Element *e = props.find(pair.second);
			if (e) {
				return e->value().value;
			}
		}
	}
	const RBMap<StringName, SettingRecord>::Element *e = props.find(p_name);
	if (e == nullptr) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return e->value().value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	MutexLock lock(settings_lock);
	StringName chosen = p_name;
	const LocalVector<Pair<StringName, StringName>> *pairs = override_index.getptr(p_name);
	if (pairs) {
		for (const Pair<StringName, StringName> &pair : *pairs) {
			if (p_features.has(String(pair.first).to_lower()) && props.has(pair.second)) {
				chosen = pair.second;
				break;
			}
		}
	}
	const RBMap<StringName, SettingRecord>::Element *e = props.find(chosen);
	if (e == nullptr) {
		WARN_PRINT("Property not found: " + String(chosen));
		return Variant();
	}
	return e->value().value;
}

/* Records */

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	// A container of its own, so later changes of the value do not reach it.
	props[p_name].initial = p_value.duplicate();
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	props[p_name].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	props[p_name].internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	props[p_name].restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	// Documentation is not part of this program: the flag is not kept.
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, "Request for nonexistent project setting: '" + p_name + "'.");
	return false;
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	props[p_name].order = p_order;
}

int ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, "Request for nonexistent project setting: '" + p_name + "'.");
	return props.find(p_name)->value().order;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
	SettingRecord &record = props[p_name];
	if (record.order >= USER_ORDER_BASE) {
		record.order = next_builtin_order++;
	}
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	// Unknown settings count as built-in, so nothing offers to remove them.
	ERR_FAIL_COND_V_MSG(!props.has(p_name), true, "Request for nonexistent project setting: '" + p_name + "'.");
	return props.find(p_name)->value().order < USER_ORDER_BASE;
}

void ProjectSettings::clear(const String &p_name) {
	{
		MutexLock lock(settings_lock);
		ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
		props.erase(p_name);
	}
	_queue_settings_changed(p_name);
}

/* Change notification */

void ProjectSettings::_queue_settings_changed(const StringName &p_name) {
	MutexLock lock(settings_lock);
	changed_names.insert(p_name);
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue == nullptr || change_pending) {
		return;
	}
	change_pending = true;
	if (queue->push_callablep(make_method_callable(this, &ProjectSettings::emit_settings_changed), nullptr, 0) != OK) {
		// The queue could not take the call; the next change tries again.
		change_pending = false;
	}
}

void ProjectSettings::emit_settings_changed() {
	{
		MutexLock lock(settings_lock);
		if (!change_pending) {
			return;
		}
		change_pending = false;
		// The names of this emission are swapped out first, so names that a
		// handler stores go into the next emission instead of being lost.
		emitting_names = changed_names;
		changed_names.clear();
		emitting = true;
	}
	emit_signal(StringName("settings_changed"));
	MutexLock lock(settings_lock);
	emitting = false;
	emitting_names.clear();
}

PackedStringArray ProjectSettings::get_changed_settings() const {
	MutexLock lock(settings_lock);
	PackedStringArray names;
	for (const StringName &name : emitting ? emitting_names : changed_names) {
		names.push_back(name);
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	MutexLock lock(settings_lock);
	for (const StringName &name : emitting ? emitting_names : changed_names) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

/* Features, upgrades, input actions, private instances */

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	MutexLock lock(settings_lock);
	return custom_features.has(p_feature);
}

void ProjectSettings::upgrade_from_config_version(int p_from_version) {
	if (p_from_version <= 3) {
		MutexLock lock(settings_lock);
		for (KeyValue<StringName, SettingRecord> &e : props) {
			if (!String(e.key).begins_with("input/") || e.value.value.get_type() != Variant::ARRAY) {
				continue;
			}
			Dictionary action;
			action["deadzone"] = Variant(0.5);
			action["events"] = e.value.value;
			e.value.value = action;
		}
	} else if (p_from_version <= 6) {
		if (has_setting("application/boot_splash/fullsize")) {
			const bool fullsize = get_setting("application/boot_splash/fullsize");
			set_setting("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			set_setting("application/boot_splash/fullsize", Variant());
		}
	}
}

void ProjectSettings::define_builtin_input_actions() {
	if (!builtin_input_actions_source) {
		return;
	}
	List<Pair<String, Array>> actions;
	builtin_input_actions_source(&actions);
	for (const Pair<String, Array> &action : actions) {
		Dictionary value;
		value["deadzone"] = Variant(0.5f);
		value["events"] = action.second;
		const String name = "input/" + action.first;
		define_project_setting(name, value);
		builtin_input_actions.push_back(name);
	}
}

Error ProjectSettings::load_custom(const String &p_path) {
	if (p_path.ends_with(".binary")) {
		return _load_settings_binary(p_path);
	}
	return _load_settings_text(p_path);
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

void ProjectSettings::set_editor_override(const String &p_name, const Variant &p_value) {
	set_setting(EDITOR_OVERRIDE_PREFIX + p_name, p_value);
}

Variant ProjectSettings::get_editor_override(const String &p_name) const {
	return get_setting(EDITOR_OVERRIDE_PREFIX + p_name);
}

bool ProjectSettings::has_editor_override(const String &p_name) const {
	return has_setting(EDITOR_OVERRIDE_PREFIX + p_name);
}

/* Property list and revert values */

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(settings_lock);

	struct Entry {
		StringName name;
		Variant::Type type = Variant::NIL;
		int32_t order = 0;
		uint32_t usage = 0;
		bool operator<(const Entry &p_other) const { return order == p_other.order ? String(name) < String(p_other.name) : order < p_other.order; }
	};
	LocalVector<Entry> main_entries;
	HashMap<StringName, LocalVector<Entry>> override_groups;

	for (const KeyValue<StringName, SettingRecord> &e : props) {
		const String name = e.key;
		Entry entry;
		entry.name = e.key;
		entry.type = e.value.value.get_type();
		entry.order = e.value.order;
		bool hidden = e.value.internal;
		for (const String &prefix : hidden_prefixes) {
			if (name.begins_with(prefix)) {
				hidden = true;
				break;
			}
		}
		entry.usage = hidden ? PROPERTY_USAGE_STORAGE : PROPERTY_USAGE_DEFAULT;
		if (e.value.internal) {
			entry.usage |= PROPERTY_USAGE_INTERNAL;
		}
		if (e.value.basic) {
			entry.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (e.value.restart_if_changed) {
			entry.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}

		const int dot = name.rfind_char('.');
		if (dot != -1) {
			const StringName base = name.substr(0, dot);
			if (props.has(base)) {
				LocalVector<Entry> *group = override_groups.getptr(base);
				if (group == nullptr) {
					group = &override_groups.insert(base, LocalVector<Entry>())->value;
				}
				group->push_back(entry);
				continue;
			}
		}
		main_entries.push_back(entry);
	}

	main_entries.sort();

	const auto make_info = [this](const Entry &p_entry, const StringName &p_base) {
		const PropertyInfo *custom = custom_property_info.getptr(p_entry.name);
		if (custom == nullptr && p_base != StringName()) {
			custom = custom_property_info.getptr(p_base);
		}
		PropertyInfo info = custom ? *custom : PropertyInfo(p_entry.type, p_entry.name);
		info.name = p_entry.name;
		info.usage = p_entry.usage;
		return info;
	};

	for (const Entry &entry : main_entries) {
		p_list->push_back(make_info(entry, StringName()));
		const LocalVector<Entry> *group = override_groups.getptr(entry.name);
		if (group) {
			for (const Entry &override_entry : *group) {
				p_list->push_back(make_info(override_entry, entry.name));
			}
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	return props.has(p_name) && !String(p_name).begins_with(EDITOR_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const RBMap<StringName, SettingRecord>::Element *e = props.find(p_name);
	if (e == nullptr) {
		return false;
	}
	r_property = e->value().initial.duplicate();
	return true;
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_info[prop_name] = p_info;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");
	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	PropertyInfo pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	const int64_t type = p_info["type"];
	ERR_FAIL_INDEX(type, Variant::VARIANT_MAX);
	pinfo.type = Variant::Type(type);
	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(int(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}
	set_custom_property_info(pinfo);
}

/* Life */

ProjectSettings::ProjectSettings() {
	// A script may ask the class registry for another store: it gets an
	// empty one, and the running program keeps its singleton.
	ERR_FAIL_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	settings_front::settings_generation.fetch_add(1, std::memory_order_acq_rel);
	project_settings_local::install_file_roots();
	set_project_settings_access(project_settings_local::settings_access());
	_declare_builtin_settings();
}

ProjectSettings::ProjectSettings(const String &p_path) {
	if (load_custom(p_path) == OK) {
		resource_root = p_path.get_base_dir();
		settings_loaded = true;
	}
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
		settings_front::settings_generation.fetch_add(1, std::memory_order_acq_rel);
		project_settings_local::remove_file_roots();
		set_project_settings_access(nullptr);
	}
}
