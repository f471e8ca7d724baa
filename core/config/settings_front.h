#pragma once

// The front through which core code defines and reads project settings.
// The settings store is not part of the build yet, so every setting defined
// here answers its built-in default; the store takes this front over when it
// is added.

#include "core/object/property_info.h"

// Defines a setting (its description, default and flags) and returns its
// current value.
Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

class Array;

// What the settings store offers beyond the defined settings: stored values
// by name and the project's list of global script classes. The store
// installs it when it starts; with none installed there are no stored values
// and the class list is empty. Any entry may be null.
struct ProjectSettingsAccess {
	bool (*has_setting)(const String &p_name) = nullptr;
	Variant (*get_setting)(const String &p_name) = nullptr;
	// Removes a stored value.
	void (*clear_setting)(const String &p_name) = nullptr;
	// The global script classes, as dictionaries.
	Array (*get_global_class_list)() = nullptr;
	void (*store_global_class_list)(const Array &p_classes) = nullptr;
};

// p_access must outlive its installation; nullptr removes it.
void set_project_settings_access(const ProjectSettingsAccess *p_access);

bool has_project_setting(const String &p_name);
// Nil when there is no stored value.
Variant get_project_setting(const String &p_name);
void clear_project_setting(const String &p_name);
Array get_project_global_class_list();
void store_project_global_class_list(const Array &p_classes);
