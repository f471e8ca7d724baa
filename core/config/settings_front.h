#pragma once

// The front through which core code defines and reads project settings.
// Before the settings store exists every setting defined here answers its
// built-in default; once the store exists it holds them.
//
// Settings read often (every frame or every event) are read through a
// CachedProjectSetting at the call site: while nothing changed, a read costs
// one counter comparison and one spin-lock section, with no lookup and no
// lock of the store.
//
//     static CachedProjectSetting<int> drag_threshold("gui/common/drag_threshold", 10);
//     if (distance > drag_threshold.get()) { ... }

#include "core/base/spin_lock.h"
#include "core/object/property_info.h"

#include <atomic>

// Defines a setting (its description, default and flags) and returns its
// current value, feature overrides applied. A value already stored stays.
Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant define_project_setting(const String &p_name, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

class Array;

// What the settings store offers beyond the defined settings: stored values
// by name and the project's list of global script classes. The process-wide
// store installs it while it lives; with none installed there are no stored
// values and the class list is empty. Any entry may be null.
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

namespace settings_front {

// Advances whenever the settings store changes a value, and whenever a store
// becomes or stops being the process-wide one; never 0.
extern std::atomic<uint32_t> settings_generation;

// The setting with its feature overrides applied, or p_default when there is
// no store or the store has no such setting (without a report).
Variant read_setting_with_override(const StringName &p_name, const Variant &p_default);
// Whether the project adds the feature tag (its custom features).
bool has_custom_feature(const String &p_feature);

} // namespace settings_front

// A per-call-site cache of one setting, converted to T. It re-reads the
// setting only when the settings have changed since its last read.
template <typename T>
class CachedProjectSetting {
	const char *name;
	const T default_value;
	SpinLock lock;
	std::atomic<uint32_t> seen { 0 };
	T value;

public:
	T get() {
		const uint32_t current = settings_front::settings_generation.load(std::memory_order_acquire);
		lock.lock();
		if (seen.load(std::memory_order_relaxed) != current) {
			seen.store(current, std::memory_order_relaxed);
			value = settings_front::read_setting_with_override(StringName(name), default_value);
		}
		const T result = value;
		lock.unlock();
		return result;
	}

	CachedProjectSetting(const char *p_name, const T &p_default) :
			name(p_name), default_value(p_default), value(p_default) {}
	CachedProjectSetting(const CachedProjectSetting &) = delete;
	CachedProjectSetting &operator=(const CachedProjectSetting &) = delete;
};
