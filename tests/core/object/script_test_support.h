#pragma once

// A script, a script instance and a script language for the object-model
// tests. TestScript
// describes methods, signals and properties given to it and creates
// TestScriptInstances; a TestScriptInstance answers from its script's
// description, stores property values, runs the C++ functions given for its
// methods and records what reaches it. Both answer neutrally where nothing
// was given, so a test subclasses or fills in only what it looks at.
// TestLanguage has the name, type and extension given to it, counts the
// calls of its start, stop and thread hooks and reports the stack and
// variables a test gives it.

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
	// Answers is_placeholder_fallback_enabled.
	bool placeholder_fallback = false;
	HashMap<StringName, Variant> constants;
	// How many placeholders of the script were destroyed.
	int erased_placeholders = 0;
	// Answers get_language.
	ScriptLanguage *language = nullptr;
	// The keep-state flag of every reload.
	std::vector<bool> reloads;

	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { erased_placeholders++; }
	bool is_placeholder_fallback_enabled() const override { return placeholder_fallback; }
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &constant : constants) {
			(*p_constants)[constant.key] = constant.value;
		}
	}

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &p_script) const override { return false; }
	StringName get_instance_base_type() const override { return "Object"; }
	ScriptInstance *instance_create(Object *p_this) override;
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override {
		reloads.push_back(p_keep_state);
		return OK;
	}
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
	ScriptLanguage *get_language() const override { return language; }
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

class TestLanguage : public ScriptLanguage {
	QNCLASS(TestLanguage, ScriptLanguage);

public:
	String name = "TestLanguage";
	String type = "TestScript";
	String extension = "tst";
	int init_count = 0;
	int finish_count = 0;
	int thread_enter_count = 0;
	int thread_exit_count = 0;
	// The stack, innermost first, with each level's locals and members.
	Vector<StackInfo> stack;
	std::vector<std::vector<std::pair<String, Variant>>> locals;
	std::vector<std::vector<std::pair<String, Variant>>> members;
	std::vector<std::pair<String, Variant>> globals;

	String get_name() const override { return name; }
	void init() override { init_count++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finish_count++; }
	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &p_keyword) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	bool validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ValidationError> *r_errors, List<ValidationWarning> *r_warnings, HashSet<int> *r_safe_lines) const override { return true; }
	bool supports_builtin_mode() const override { return false; }
	int find_function(const String &p_function, const String &p_code) const override { return -1; }
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override { return String(); }
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override {}
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override {}
	void thread_enter() override { thread_enter_count++; }
	void thread_exit() override { thread_exit_count++; }
	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		_fill(locals, p_level, p_locals, p_values);
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		_fill(members, p_level, p_members, p_values);
	}
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) override {
		for (const std::pair<String, Variant> &variable : globals) {
			p_globals->push_back(variable.first);
			p_values->push_back(variable.second);
		}
	}
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	void get_public_functions(List<MethodInfo> *p_functions) const override {}
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override {}
	void get_public_annotations(List<MethodInfo> *p_annotations) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool p_enable) override {}
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return 0; }

	// Adds a stack level with no variables.
	void push_frame(const String &p_function, const String &p_file, int p_line) {
		StackInfo info;
		info.func = p_function;
		info.file = p_file;
		info.line = p_line;
		stack.push_back(info);
		locals.emplace_back();
		members.emplace_back();
	}

private:
	static void _fill(const std::vector<std::vector<std::pair<String, Variant>>> &p_levels, int p_level, List<String> *r_names, List<Variant> *r_values) {
		if (p_level < 0 || size_t(p_level) >= p_levels.size()) {
			return;
		}
		for (const std::pair<String, Variant> &variable : p_levels[p_level]) {
			r_names->push_back(variable.first);
			r_values->push_back(variable.second);
		}
	}
};
