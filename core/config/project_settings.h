#pragma once

// ProjectSettings: every project setting of the running program, one table
// from a slash-separated name ("application/run/main_scene") to a record with
// the current value, the default, an order and a few flags. Subsystems
// declare built-in settings with define_project_setting (settings_front.h);
// the settings files and override files replace values; engine code reads a
// setting with get_setting_with_override, which applies feature overrides
// stored under the base name, a full stop and a feature tag
// ("x.pc" overrides "x" when the feature "pc" is present).
//
// One default-constructed instance is the process-wide singleton; the
// constructor taking a path makes a private instance that reads one settings
// file. The table is guarded by one recursive lock, `settings_lock`; changes
// are announced once per flush of the call queue by "settings_changed".

#include "core/base/mutex.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

#include <atomic>

class ProjectSettings : public Object {
	QNCLASS(ProjectSettings, Object);

public:
	static constexpr int CONFIG_VERSION = 5;
	// Settings created by a store start at this order; built-in settings
	// take the orders 0, 1, 2 ... of their first declaration.
	static constexpr int32_t USER_ORDER_BASE = 65536;
	// The order of a saved custom value that names no stored setting.
	static constexpr int32_t NO_BUILTIN_ORDER_BASE = 268435455;

	// Fills the built-in input actions, in order: each entry name with its
	// default events. The input map installs it while it lives.
	typedef void (*BuiltinInputActionsSource)(List<Pair<String, Array>> *r_actions);

	static const String PROJECT_DATA_DIR_NAME_SUFFIX;
	static const String EDITOR_OVERRIDE_PREFIX;

	typedef HashMap<String, Variant> CustomValueMap;

	struct AutoloadInfo {
		StringName name;
		String path;
		bool as_singleton = false;
	};

private:
	struct SettingRecord {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial;
		bool restart_if_changed = false;
	};

	// The setting order: ascending order, equal orders by name.
	struct NameOrder {
		String name;
		int32_t order = 0;
		bool operator<(const NameOrder &p_other) const { return order == p_other.order ? name < p_other.name : order < p_other.order; }
	};

	typedef RBMap<String, List<String>> SectionMap;

	static ProjectSettings *singleton;
	static BuiltinInputActionsSource builtin_input_actions_source;

	mutable Mutex settings_lock;
	bool change_pending = false;
	std::atomic<uint32_t> settings_version { 1 };
	HashSet<StringName> changed_names;
	// The names whose emission of "settings_changed" runs now.
	HashSet<StringName> emitting_names;
	bool emitting = false;
	int32_t next_user_order = USER_ORDER_BASE;
	int32_t next_builtin_order = 0;
	uint64_t saved_time = 0;
	RBMap<StringName, SettingRecord> props;
	String resource_root;
	HashMap<StringName, PropertyInfo> custom_property_info;
	bool pack_file_system_active = false;
	bool settings_loaded = false;
	List<String> builtin_input_actions;
	HashSet<String> custom_features;
	HashMap<StringName, LocalVector<Pair<StringName, StringName>>> override_index;
	LocalVector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;
	Array global_class_list;
	bool global_class_list_loaded = false;
	String data_dir_name;

	void _declare_builtin_settings();
	void _queue_settings_changed(const StringName &p_name);
	void _advance_version();

	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error _save_settings_text(const String &p_file, const SectionMap &p_props, const CustomValueMap &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const SectionMap &p_props, const CustomValueMap &p_custom, const String &p_custom_features);
	Variant _saved_value(const String &p_name, const CustomValueMap &p_custom);
	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override);
	void _load_override(const String &p_path);
	bool _overrides_allowed(Error p_load, bool p_ignore_override);
	bool _mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset);

	Error _save_bind();
	Error _save_custom_bind(const String &p_path);
	bool _load_resource_pack_bind(const String &p_pack, bool p_replace_files, int p_offset);
	void _add_property_info_bind(const Dictionary &p_info);
	TypedArray<Dictionary> _get_global_class_list_bind();

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

public:
	static ProjectSettings *get_singleton() { return singleton; }
	// The version of the singleton's table, read by cached readers.
	uint32_t get_settings_version() const { return settings_version.load(std::memory_order_acquire); }

	/* The store */

	bool has_setting(const String &p_var) const;
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting_with_override(const StringName &p_name) const;
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;

	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;
	void set_order(const String &p_name, int p_order);
	int get_order(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	bool is_builtin_setting(const String &p_name) const;
	void clear(const String &p_name);

	void emit_settings_changed();
	PackedStringArray get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;

	bool has_custom_feature(const String &p_feature) const;
	void upgrade_from_config_version(int p_from_version);
	static void set_builtin_input_actions_source(BuiltinInputActionsSource p_source) { builtin_input_actions_source = p_source; }
	// Declares "input/<name>" for each built-in input action, with a
	// dictionary of deadzone 0.5 and the default events; nothing without a
	// source of built-in actions.
	void define_builtin_input_actions();
	const List<String> &get_builtin_input_actions() const { return builtin_input_actions; }
	Error load_custom(const String &p_path);
	void add_hidden_prefix(const String &p_prefix);

	void set_editor_override(const String &p_name, const Variant &p_value);
	Variant get_editor_override(const String &p_name) const;
	bool has_editor_override(const String &p_name) const;

	bool is_settings_loaded() const { return settings_loaded; }
	bool is_pack_file_system_active() const { return pack_file_system_active; }
	uint64_t get_last_saved_time() const { return saved_time; }

	/* Property information */

	void set_custom_property_info(const PropertyInfo &p_info);
	const HashMap<StringName, PropertyInfo> &get_custom_property_info() const { return custom_property_info; }

	/* Files and start-up */

	Error save();
	Error save_custom(const String &p_path = String(), const CustomValueMap &p_custom = CustomValueMap(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);
	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);

	/* Paths and packs */

	String get_resource_path() const { return resource_root; }
	String get_data_dir_name() const { return data_dir_name; }
	String get_data_path() const;
	String get_imported_path() const;
	String get_class_cache_path() const;
	String get_groups_cache_path() const;
	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0, bool p_main_pack = false);

	/* Autoloads, groups and caches */

	void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const;
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }
	void resolve_autoload_paths();

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const;
	const HashMap<StringName, String> &get_global_groups() const { return global_groups; }

	TypedArray<Dictionary> get_global_class_list();
	void reload_global_classes();
	void write_global_class_list(const Array &p_classes);

	void set_scene_groups_cache_entry(const StringName &p_path, const HashSet<StringName> &p_cache);
	void erase_scene_groups_cache_entry(const StringName &p_path);
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }
	void read_scene_groups_cache();
	void write_scene_groups_cache();

	// The process-wide store with the core built-in settings; a second one
	// while a singleton exists is refused with a report and holds nothing.
	ProjectSettings();
	// A private instance holding the settings of one file.
	explicit ProjectSettings(const String &p_path);
	~ProjectSettings();
};
