#include "core/config/settings_front.h"

#include "core/config/project_settings.h"
#include "core/variant/array.h"

namespace settings_front {

std::atomic<uint32_t> settings_generation { 1 };

Variant read_setting_with_override(const StringName &p_name, const Variant &p_default) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_name)) {
		return p_default;
	}
	return settings->get_setting_with_override(p_name);
}

bool has_custom_feature(const String &p_feature) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings != nullptr && settings->has_custom_feature(p_feature);
}

} // namespace settings_front

Variant define_project_setting(const String &p_name, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr) {
		return p_default;
	}
	if (!settings->has_setting(p_name)) {
		settings->set(p_name, p_default);
	}
	const Variant ret = settings->get_setting_with_override(p_name);
	settings->set_initial_value(p_name, p_default);
	settings->set_builtin_order(p_name);
	settings->set_as_basic(p_name, p_basic);
	settings->set_restart_if_changed(p_name, p_restart_if_changed);
	settings->set_ignore_value_in_docs(p_name, p_ignore_value_in_docs);
	settings->set_as_internal(p_name, p_internal);
	return ret;
}

Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = define_project_setting(String(p_info.name), p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		settings->set_custom_property_info(p_info);
	}
	return ret;
}

namespace settings_front_local {
std::atomic<const ProjectSettingsAccess *> access { nullptr };
} // namespace settings_front_local

void set_project_settings_access(const ProjectSettingsAccess *p_access) {
	settings_front_local::access.store(p_access, std::memory_order_release);
}

bool has_project_setting(const String &p_name) {
	const ProjectSettingsAccess *access = settings_front_local::access.load(std::memory_order_acquire);
	return access && access->has_setting && access->has_setting(p_name);
}

Variant get_project_setting(const String &p_name) {
	const ProjectSettingsAccess *access = settings_front_local::access.load(std::memory_order_acquire);
	return (access && access->get_setting) ? access->get_setting(p_name) : Variant();
}

void clear_project_setting(const String &p_name) {
	const ProjectSettingsAccess *access = settings_front_local::access.load(std::memory_order_acquire);
	if (access && access->clear_setting) {
		access->clear_setting(p_name);
	}
}

Array get_project_global_class_list() {
	const ProjectSettingsAccess *access = settings_front_local::access.load(std::memory_order_acquire);
	return (access && access->get_global_class_list) ? access->get_global_class_list() : Array();
}

void store_project_global_class_list(const Array &p_classes) {
	const ProjectSettingsAccess *access = settings_front_local::access.load(std::memory_order_acquire);
	if (access && access->store_global_class_list) {
		access->store_global_class_list(p_classes);
	}
}
