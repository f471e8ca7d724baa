#include "core/config/settings_front.h"

Variant define_project_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	return p_default;
}
