#include "core/object/script_language.h"

/* Script */

Script::Script() {
	_add_ancestry(ANCESTRY_SCRIPT);
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info == MethodInfo()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return int(info.arguments.size());
}

/* ScriptInstance */

void ScriptInstance::get_property_state(List<Pair<StringName, Variant>> &r_state) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.usage & PROPERTY_USAGE_STORAGE) {
			Variant value;
			if (get(property.name, value)) {
				r_state.push_back(Pair<StringName, Variant>(property.name, value));
			}
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Ref<Script> script = get_script();
	while (script.is_valid()) {
		bool valid = false;
		const int count = script->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		script = script->get_base_script();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

Variant ScriptInstance::get_rpc_config() const {
	Ref<Script> script = get_script();
	return script.is_valid() ? script->get_rpc_config() : Variant();
}
