#pragma once

// The front through which core code defines and reads project settings.
// The settings store is not part of the build yet, so every setting defined
// here answers its built-in default; the store takes this front over when it
// is added.

#include "core/object/property_info.h"

// Defines a setting (its description, default and flags) and returns its
// current value.
Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
