#pragma once

// A script and a script instance for the object-model tests. TestScript
// describes methods, signals and properties given to it and creates
// TestScriptInstances; a TestScriptInstance answers from its script's
// description, stores property values, runs the C++ functions given for its
// methods and records what reaches it. Both answer neutrally where nothing
// was given, so a test subclasses or fills in only what it looks at.

#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

#include <functional>
#include <string>
#include <vector>

class TestScript : public Script {
	QNCLASS(TestScript, Script);

public:
	typedef std::function<Variant(Object *, const Variant **, int, Callable::CallError &)> Method;

	// The script's methods by name, with their argument counts.
	HashMap<StringName, Method> methods;
	HashMap<StringName, int> method_argument_counts;
	HashSet<StringName> static_methods;
	List<MethodInfo> signals;
	// The script's properties, with their default values.
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> defaults;
	Ref<Script> base;
	bool abstract = false;
	bool instantiable = true;

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &p_script) const override { return false; }
	StringName get_instance_base_type() const override { return "Object"; }
	ScriptInstance *instance_create(Object *p_this) override;
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_script_method(const StringName &p_method) const override { return methods.has(p_method); }
	bool has_static_method(const StringName &p_method) const override { return static_methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const int *count = method_argument_counts.getptr(p_method);
		if (!count) {
			return MethodInfo();
		}
		MethodInfo info(p_method);
		for (int i = 0; i < *count; i++) {
			info.arguments.push_back(PropertyInfo(Variant::NIL, "arg" + itos(i)));
		}
		return info;
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override {
		for (const MethodInfo &signal : signals) {
			if (signal.name == String(p_signal)) {
				return true;
			}
		}
		return false;
	}
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const MethodInfo &signal : signals) {
			r_signals->push_back(signal);
		}
	}
	bool has_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (value) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, Method> &method : methods) {
			p_list->push_back(MethodInfo(method.key));
		}
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const PropertyInfo &property : properties) {
			p_list->push_back(property);
		}
	}
	Variant get_rpc_config() const override { return Variant(); }
};

class TestScriptInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<TestScript> script;
	HashMap<StringName, Variant> values;
	// Every notification, as "script:<what>" (with ":reversed" when so).
	std::vector<std::string> notifications;
	// Set: to_string answers it.
	String text;
	bool has_text = false;

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (script.is_null() || !script->defaults.has(p_name)) {
			return false;
		}
		values[p_name] = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = values.getptr(p_name);
		if (value) {
			r_ret = *value;
			return true;
		}
		const Variant *fallback = script.is_valid() ? script->defaults.getptr(p_name) : nullptr;
		if (fallback) {
			r_ret = *fallback;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		if (script.is_valid()) {
			script->get_script_property_list(p_properties);
		}
	}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		Variant value;
		const bool found = get(p_name, value);
		if (r_is_valid) {
			*r_is_valid = found;
		}
		return found ? value.get_type() : Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {
		if (script.is_valid()) {
			script->get_script_method_list(p_list);
		}
	}
	bool has_method(const StringName &p_method) const override { return script.is_valid() && script->has_script_method(p_method); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (script.is_valid()) {
			const TestScript::Method *method = script->methods.getptr(p_method);
			if (method) {
				r_error.error = Callable::CallError::CALL_OK;
				return (*method)(owner, p_args, p_argcount, r_error);
			}
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed) override {
		notifications.push_back("script:" + std::to_string(p_notification) + (p_reversed ? ":reversed" : ""));
	}
	String to_string(bool *r_valid) override {
		if (r_valid) {
			*r_valid = has_text;
		}
		return text;
	}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

inline ScriptInstance *TestScript::instance_create(Object *p_this) {
	TestScriptInstance *instance = memnew(TestScriptInstance);
	instance->owner = p_this;
	instance->script = Ref<TestScript>(this);
	return instance;
}
