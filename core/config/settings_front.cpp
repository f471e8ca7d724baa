#include "core/config/settings_front.h"

Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	return p_default;
}

#include "core/variant/array.h"

#include <atomic>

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
