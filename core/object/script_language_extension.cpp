#include "core/object/script_language_extension.h"

#include "core/object/class_db_bind.h"
#include "core/string/ustring_error.h"

void qnvirtual::report_missing(const Object *p_object, const char *p_method) {
	const String function = "_qnvirtual_" + String(p_method) + "_call";
	const String message = "Required virtual method " + String(p_object->get_qntype_name()) + "::" + String(p_method) + " must be overridden before calling.";
	report_error_string(function.utf8().get_data(), __FILE__, __LINE__, message);
}

namespace script_language_extension_local {

constexpr uint32_t PLAIN = METHOD_FLAG_VIRTUAL;
constexpr uint32_t CONST = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
constexpr uint32_t REQUIRED = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED;
constexpr uint32_t CONST_REQUIRED = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;

// The once-per-process flags of the missing-override reports.
#define QUARN_QNVIRTUAL_REPORTED(m_name) std::atomic<bool> reported##m_name { false };
namespace language {
QUARN_SCRIPT_LANGUAGE_EXTENSION_METHODS(QUARN_QNVIRTUAL_REPORTED)
} // namespace language
namespace script {
QUARN_SCRIPT_EXTENSION_METHODS(QUARN_QNVIRTUAL_REPORTED)
} // namespace script
#undef QUARN_QNVIRTUAL_REPORTED

// Appends each element of a typed array of dictionaries as a method
// description.
void append_methods(const TypedArray<Dictionary> &p_array, List<MethodInfo> *r_list) {
	for (int i = 0; i < p_array.size(); i++) {
		r_list->push_back(MethodInfo::from_dict(p_array[i]));
	}
}

} // namespace script_language_extension_local

using namespace script_language_extension_local;

// Runs the override call of m_name with the flags m_flags, the result
// pointer m_ret (nullptr for none) and the arguments that follow.
#define QNV_LANGUAGE(m_name, m_flags, m_ret, ...) \
	qnvirtual::call(const_cast<ScriptLanguageExtension *>(this), #m_name, _qnvirtual##m_name, m_flags, language::reported##m_name, m_ret, ##__VA_ARGS__)
#define QNV_SCRIPT(m_name, m_flags, m_ret, ...) \
	qnvirtual::call(const_cast<ScriptExtension *>(this), #m_name, _qnvirtual##m_name, m_flags, script::reported##m_name, m_ret, ##__VA_ARGS__)

/* ScriptLanguageExtension */

QUARN_VARIANT_ENUM(ScriptLanguageExtension::LookupResultType)
QUARN_VARIANT_ENUM(ScriptLanguageExtension::CodeCompletionLocation)
QUARN_VARIANT_ENUM(ScriptLanguageExtension::CodeCompletionKind)

void ScriptLanguageExtension::_bind_methods() {
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_SCRIPT_LOCATION);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_CONSTANT);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_PROPERTY);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_METHOD);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_SIGNAL);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ENUM);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_CLASS_ANNOTATION);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_CONSTANT);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_LOCAL_VARIABLE);
	QUARN_BIND_ENUM_CONSTANT(LOOKUP_RESULT_MAX);

	QUARN_BIND_ENUM_CONSTANT(LOCATION_LOCAL);
	QUARN_BIND_ENUM_CONSTANT(LOCATION_PARENT_MASK);
	QUARN_BIND_ENUM_CONSTANT(LOCATION_OTHER_USER_CODE);
	QUARN_BIND_ENUM_CONSTANT(LOCATION_OTHER);

	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CLASS);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FUNCTION);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_SIGNAL);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_VARIABLE);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MEMBER);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_ENUM);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_CONSTANT);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_NODE_PATH);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_FILE_PATH);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_PLAIN_TEXT);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_KEYWORD);
	QUARN_BIND_ENUM_CONSTANT(CODE_COMPLETION_KIND_MAX);
}

String ScriptLanguageExtension::get_name() const {
	String ret;
	QNV_LANGUAGE(_get_name, CONST_REQUIRED, &ret);
	return ret;
}

void ScriptLanguageExtension::init() {
	QNV_LANGUAGE(_init, REQUIRED, (void *)nullptr);
}

String ScriptLanguageExtension::get_type() const {
	String ret;
	QNV_LANGUAGE(_get_type, CONST_REQUIRED, &ret);
	return ret;
}

String ScriptLanguageExtension::get_extension() const {
	String ret;
	QNV_LANGUAGE(_get_extension, CONST_REQUIRED, &ret);
	return ret;
}

void ScriptLanguageExtension::finish() {
	QNV_LANGUAGE(_finish, REQUIRED, (void *)nullptr);
}

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	PackedStringArray ret;
	QNV_LANGUAGE(_get_reserved_words, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	bool ret = false;
	QNV_LANGUAGE(_is_control_flow_keyword, CONST_REQUIRED, &ret, p_keyword);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
	PackedStringArray ret;
	QNV_LANGUAGE(_get_comment_delimiters, CONST_REQUIRED, &ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
	PackedStringArray ret;
	QNV_LANGUAGE(_get_doc_comment_delimiters, CONST, &ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
	PackedStringArray ret;
	QNV_LANGUAGE(_get_string_delimiters, CONST_REQUIRED, &ret);
	return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<Script> ret;
	QNV_LANGUAGE(_make_template, CONST_REQUIRED, &ret, p_template, p_class_name, p_base_class_name);
	return ret;
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	TypedArray<Dictionary> ret;
	QNV_LANGUAGE(_get_built_in_templates, CONST_REQUIRED, &ret, p_object);
	Vector<ScriptTemplate> templates;
	for (int i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("inherit"));
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("description"));
		ERR_CONTINUE(!d.has("content"));
		ERR_CONTINUE(!d.has("id"));
		ERR_CONTINUE(!d.has("origin"));
		ScriptTemplate st;
		st.inherit = d["inherit"];
		st.name = d["name"];
		st.description = d["description"];
		st.content = d["content"];
		st.id = d["id"].operator int32_t();
		st.origin = d["origin"].operator int32_t();
		templates.push_back(st);
	}
	return templates;
}

bool ScriptLanguageExtension::is_using_templates() {
	bool ret = false;
	QNV_LANGUAGE(_is_using_templates, REQUIRED, &ret);
	return ret;
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ValidationError> *r_errors, List<ValidationWarning> *r_warnings, HashSet<int> *r_safe_lines) const {
	Dictionary ret;
	QNV_LANGUAGE(_validate, CONST_REQUIRED, &ret, p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr);
	if (!ret.has("valid")) {
		return false;
	}
	if (r_functions && ret.has("functions")) {
		const PackedStringArray functions = ret["functions"];
		for (int i = 0; i < functions.size(); i++) {
			r_functions->push_back(functions[i]);
		}
	}
	if (r_errors && ret.has("errors")) {
		const Array errors = ret["errors"];
		for (int i = 0; i < errors.size(); i++) {
			const Dictionary err = errors[i];
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ValidationError error;
			if (err.has("path")) {
				error.path = err["path"];
			}
			error.line = err["line"].operator int32_t();
			error.column = err["column"].operator int32_t();
			error.message = err["message"];
			r_errors->push_back(error);
		}
	}
	if (r_warnings && ret.has("warnings")) {
		const Array warnings = ret["warnings"];
		for (int i = 0; i < warnings.size(); i++) {
			const Dictionary warn = warnings[i];
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			ValidationWarning warning;
			warning.start_line = warn["start_line"].operator int32_t();
			warning.end_line = warn["end_line"].operator int32_t();
			warning.code = warn["code"].operator int32_t();
			warning.string_code = warn["string_code"];
			warning.message = warn["message"];
			r_warnings->push_back(warning);
		}
	}
	if (r_safe_lines && ret.has("safe_lines")) {
		const PackedInt32Array safe_lines = ret["safe_lines"];
		for (int i = 0; i < safe_lines.size(); i++) {
			r_safe_lines->insert(safe_lines[i]);
		}
	}
	return ret["valid"];
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	String ret;
	QNV_LANGUAGE(_validate_path, CONST_REQUIRED, &ret, p_path);
	return ret;
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	bool ret = false;
	QNV_LANGUAGE(_supports_builtin_mode, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptLanguageExtension::supports_documentation() const {
	bool ret = false;
	QNV_LANGUAGE(_supports_documentation, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	bool ret = false;
	QNV_LANGUAGE(_can_inherit_from_file, CONST_REQUIRED, &ret);
	return ret;
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	int ret = 0;
	QNV_LANGUAGE(_find_function, CONST_REQUIRED, &ret, p_function, p_code);
	return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String ret;
	QNV_LANGUAGE(_make_function, CONST_REQUIRED, &ret, p_class, p_name, p_args);
	return ret;
}

bool ScriptLanguageExtension::can_make_function() const {
	bool ret = false;
	QNV_LANGUAGE(_can_make_function, CONST_REQUIRED, &ret);
	return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_column) {
	Error ret = OK;
	QNV_LANGUAGE(_open_in_external_editor, REQUIRED, &ret, p_script, p_line, p_column);
	return ret;
}

bool ScriptLanguageExtension::overrides_external_editor() {
	bool ret = false;
	QNV_LANGUAGE(_overrides_external_editor, REQUIRED, &ret);
	return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	QNV_LANGUAGE(_preferred_file_name_casing, CONST, &ret);
	return ret;
}

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	QNV_LANGUAGE(_complete_code, CONST_REQUIRED, &ret, p_code, p_path, p_owner);
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options && ret.has("options")) {
		const Array options = ret["options"];
		for (int i = 0; i < options.size(); i++) {
			const Dictionary op = options[i];
			CompletionOption option;
			ERR_CONTINUE(!op.has("kind"));
			option.kind = CodeCompletionKind(op["kind"].operator int32_t());
			ERR_CONTINUE(!op.has("display"));
			option.display = op["display"];
			ERR_CONTINUE(!op.has("insert_text"));
			option.insert_text = op["insert_text"];
			ERR_CONTINUE(!op.has("font_color"));
			option.font_color = op["font_color"];
			ERR_CONTINUE(!op.has("icon"));
			option.icon = Ref<Resource>(Object::cast_to<Resource>(op["icon"].get_validated_object()));
			ERR_CONTINUE(!op.has("default_value"));
			option.default_value = op["default_value"];
			ERR_CONTINUE(!op.has("location"));
			option.location = op["location"].operator int32_t();
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int j = 0; j < matches.size(); j += 2) {
					option.matches.push_back(Pair<int, int>(matches[j], matches[j + 1]));
				}
			}
			option.matches_dirty = true;
			r_options->push_back(option);
		}
	}
	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(ret["result"].operator int32_t());
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) {
	Dictionary ret;
	QNV_LANGUAGE(_lookup_code, CONST_REQUIRED, &ret, p_code, p_symbol, p_path, p_owner);
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);

	r_result.type = LookupResultType(ret["type"].operator int32_t());
	r_result.class_name = ret.get("class_name", "");
	r_result.class_member = ret.get("class_member", "");
	r_result.description = ret.get("description", "");
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", "");
	r_result.is_experimental = ret.get("is_experimental", false);
	r_result.experimental_message = ret.get("experimental_message", "");
	r_result.doc_type = ret.get("doc_type", "");
	r_result.enumeration = ret.get("enumeration", "");
	r_result.is_bitfield = ret.get("is_bitfield", false);
	r_result.value = ret.get("value", "");
	r_result.script = Ref<Script>(Object::cast_to<Script>(ret.get("script", Variant()).get_validated_object()));
	r_result.script_path = ret.get("script_path", "");
	r_result.location = ret.get("location", -1).operator int32_t();
	return Error(ret["result"].operator int32_t());
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	// The text stays as it was unless an override answers.
	String ret = p_code;
	QNV_LANGUAGE(_auto_indent_code, CONST_REQUIRED, &ret, p_code, p_from_line, p_to_line);
	p_code = ret;
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	QNV_LANGUAGE(_add_global_constant, REQUIRED, (void *)nullptr, p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	QNV_LANGUAGE(_add_named_global_constant, REQUIRED, (void *)nullptr, p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	QNV_LANGUAGE(_remove_named_global_constant, REQUIRED, (void *)nullptr, p_name);
}

void ScriptLanguageExtension::thread_enter() {
	QNV_LANGUAGE(_thread_enter, REQUIRED, (void *)nullptr);
}

void ScriptLanguageExtension::thread_exit() {
	QNV_LANGUAGE(_thread_exit, REQUIRED, (void *)nullptr);
}

String ScriptLanguageExtension::debug_get_error() const {
	String ret;
	QNV_LANGUAGE(_debug_get_error, CONST_REQUIRED, &ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	int ret = 0;
	QNV_LANGUAGE(_debug_get_stack_level_count, CONST_REQUIRED, &ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	int ret = 0;
	QNV_LANGUAGE(_debug_get_stack_level_line, CONST_REQUIRED, &ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	String ret;
	QNV_LANGUAGE(_debug_get_stack_level_function, CONST_REQUIRED, &ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	String ret;
	QNV_LANGUAGE(_debug_get_stack_level_source, CONST_REQUIRED, &ret, p_level);
	return ret;
}

namespace script_language_extension_local {

// Reads names under p_names_key and values under "values" into the lists.
void read_variables(const Dictionary &p_ret, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (p_ret.is_empty()) {
		return;
	}
	if (r_names && p_ret.has(p_names_key)) {
		const PackedStringArray names = p_ret[p_names_key];
		for (int i = 0; i < names.size(); i++) {
			r_names->push_back(names[i]);
		}
	}
	if (r_values && p_ret.has("values")) {
		const Array values = p_ret["values"];
		for (int i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

} // namespace script_language_extension_local

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	QNV_LANGUAGE(_debug_get_stack_level_locals, REQUIRED, &ret, p_level, p_max_subitems, p_max_depth);
	read_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	QNV_LANGUAGE(_debug_get_stack_level_members, REQUIRED, &ret, p_level, p_max_subitems, p_max_depth);
	read_variables(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	void *ret = nullptr;
	QNV_LANGUAGE(_debug_get_stack_level_instance, REQUIRED, &ret, p_level);
	return static_cast<ScriptInstance *>(ret);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	QNV_LANGUAGE(_debug_get_globals, REQUIRED, &ret, p_max_subitems, p_max_depth);
	read_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	String ret;
	QNV_LANGUAGE(_debug_parse_stack_level_expression, REQUIRED, &ret, p_level, p_expression, p_max_subitems, p_max_depth);
	return ret;
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	TypedArray<Dictionary> ret;
	QNV_LANGUAGE(_debug_get_current_stack_info, REQUIRED, &ret);
	Vector<StackInfo> stack;
	for (int i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		StackInfo info;
		info.file = d["file"];
		info.func = d["func"];
		info.line = d["line"].operator int32_t();
		stack.push_back(info);
	}
	return stack;
}

void ScriptLanguageExtension::reload_all_scripts() {
	QNV_LANGUAGE(_reload_all_scripts, REQUIRED, (void *)nullptr);
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	QNV_LANGUAGE(_reload_scripts, REQUIRED, (void *)nullptr, p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	QNV_LANGUAGE(_reload_tool_script, REQUIRED, (void *)nullptr, p_script, p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	QNV_LANGUAGE(_get_recognized_extensions, CONST_REQUIRED, &ret);
	for (int i = 0; i < ret.size(); i++) {
		p_extensions->push_back(ret[i]);
	}
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	TypedArray<Dictionary> ret;
	QNV_LANGUAGE(_get_public_functions, CONST_REQUIRED, &ret);
	append_methods(ret, p_functions);
}

void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	Dictionary ret;
	QNV_LANGUAGE(_get_public_constants, CONST_REQUIRED, &ret);
	const int size = ret.size();
	for (int i = 0; i < size; i++) {
		// Read without adding an entry for a missing key.
		const Dictionary d = ret.get(i, Variant());
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back(Pair<String, Variant>(d["name"], d["value"]));
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	TypedArray<Dictionary> ret;
	QNV_LANGUAGE(_get_public_annotations, CONST_REQUIRED, &ret);
	append_methods(ret, p_annotations);
}

void ScriptLanguageExtension::profiling_start() {
	QNV_LANGUAGE(_profiling_start, REQUIRED, (void *)nullptr);
}

void ScriptLanguageExtension::profiling_stop() {
	QNV_LANGUAGE(_profiling_stop, REQUIRED, (void *)nullptr);
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	QNV_LANGUAGE(_profiling_set_save_native_calls, REQUIRED, (void *)nullptr, p_enable);
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	QNV_LANGUAGE(_profiling_get_accumulated_data, REQUIRED, &ret, p_info_arr, p_info_max);
	return ret;
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	QNV_LANGUAGE(_profiling_get_frame_data, REQUIRED, &ret, p_info_arr, p_info_max);
	return ret;
}

void ScriptLanguageExtension::frame() {
	QNV_LANGUAGE(_frame, REQUIRED, (void *)nullptr);
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	bool ret = false;
	QNV_LANGUAGE(_handles_global_class_type, CONST_REQUIRED, &ret, p_type);
	return ret;
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	QNV_LANGUAGE(_get_global_class_name, CONST_REQUIRED, &ret, p_path);
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"];
	}
	if (r_is_tool && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"];
	}
	return ret["name"];
}

/* ScriptExtension */

bool ScriptExtension::editor_can_reload_from_file() {
	bool ret = false;
	QNV_SCRIPT(_editor_can_reload_from_file, REQUIRED, &ret);
	return ret;
}

void ScriptExtension::placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	QNV_SCRIPT(_placeholder_erased, PLAIN, (void *)nullptr, (void *)p_placeholder);
}

bool ScriptExtension::can_instantiate() const {
	bool ret = false;
	QNV_SCRIPT(_can_instantiate, CONST_REQUIRED, &ret);
	return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
	Ref<Script> ret;
	QNV_SCRIPT(_get_base_script, CONST_REQUIRED, &ret);
	return ret;
}

StringName ScriptExtension::get_global_name() const {
	StringName ret;
	QNV_SCRIPT(_get_global_name, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	bool ret = false;
	QNV_SCRIPT(_inherits_script, CONST_REQUIRED, &ret, p_script);
	return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
	StringName ret;
	QNV_SCRIPT(_get_instance_base_type, CONST_REQUIRED, &ret);
	return ret;
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	void *ret = nullptr;
	QNV_SCRIPT(_instance_create, CONST_REQUIRED, &ret, p_this);
	return static_cast<ScriptInstance *>(ret);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	void *ret = nullptr;
	QNV_SCRIPT(_placeholder_instance_create, CONST_REQUIRED, &ret, p_this);
	return static_cast<PlaceHolderScriptInstance *>(ret);
}

bool ScriptExtension::has_source_code() const {
	bool ret = false;
	QNV_SCRIPT(_has_source_code, CONST_REQUIRED, &ret);
	return ret;
}

String ScriptExtension::get_source_code() const {
	String ret;
	QNV_SCRIPT(_get_source_code, CONST_REQUIRED, &ret);
	return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
	QNV_SCRIPT(_set_source_code, REQUIRED, (void *)nullptr, p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	Error ret = OK;
	QNV_SCRIPT(_reload, REQUIRED, &ret, p_keep_state);
	return ret;
}

bool ScriptExtension::has_script_method(const StringName &p_method) const {
	bool ret = false;
	QNV_SCRIPT(_has_method, CONST_REQUIRED, &ret, p_method);
	return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	bool ret = false;
	QNV_SCRIPT(_has_static_method, CONST_REQUIRED, &ret, p_method);
	return ret;
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	QNV_SCRIPT(_get_script_method_argument_count, CONST, &ret, p_method);
	if (ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return ret.operator int32_t();
	}
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	QNV_SCRIPT(_get_method_info, CONST_REQUIRED, &ret, p_method);
	return MethodInfo::from_dict(ret);
}

bool ScriptExtension::is_tool() const {
	bool ret = false;
	QNV_SCRIPT(_is_tool, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptExtension::is_valid() const {
	bool ret = false;
	QNV_SCRIPT(_is_valid, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptExtension::is_abstract() const {
	bool ret = false;
	QNV_SCRIPT(_is_abstract, CONST, &ret);
	return ret;
}

ScriptLanguage *ScriptExtension::get_language() const {
	ScriptLanguage *ret = nullptr;
	QNV_SCRIPT(_get_language, CONST_REQUIRED, &ret);
	return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	bool ret = false;
	QNV_SCRIPT(_has_script_signal, CONST_REQUIRED, &ret, p_signal);
	return ret;
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	TypedArray<Dictionary> ret;
	QNV_SCRIPT(_get_script_signal_list, CONST_REQUIRED, &ret);
	append_methods(ret, r_signals);
}

bool ScriptExtension::has_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has = false;
	QNV_SCRIPT(_has_property_default_value, CONST_REQUIRED, &has, p_property);
	if (!has) {
		return false;
	}
	Variant ret;
	QNV_SCRIPT(_get_property_default_value, CONST_REQUIRED, &ret, p_property);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	QNV_SCRIPT(_update_exports, REQUIRED, (void *)nullptr);
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	QNV_SCRIPT(_get_script_method_list, CONST_REQUIRED, &ret);
	append_methods(ret, p_list);
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	QNV_SCRIPT(_get_script_property_list, CONST_REQUIRED, &ret);
	for (int i = 0; i < ret.size(); i++) {
		p_list->push_back(PropertyInfo::from_dict(ret[i]));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	int ret = 0;
	QNV_SCRIPT(_get_member_line, CONST_REQUIRED, &ret, p_member);
	return ret;
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary ret;
	QNV_SCRIPT(_get_constants, CONST_REQUIRED, &ret);
	const Array keys = ret.keys();
	for (int i = 0; i < keys.size(); i++) {
		(*p_constants)[keys[i].operator StringName()] = ret[keys[i]];
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	TypedArray<StringName> ret;
	QNV_SCRIPT(_get_members, CONST_REQUIRED, &ret);
	for (int i = 0; i < ret.size(); i++) {
		p_members->insert(ret[i].operator StringName());
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	bool ret = false;
	QNV_SCRIPT(_is_placeholder_fallback_enabled, CONST_REQUIRED, &ret);
	return ret;
}

Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	QNV_SCRIPT(_get_rpc_config, CONST_REQUIRED, &ret);
	return ret;
}

/* ScriptInstanceExtension */

namespace script_language_extension_local {

void add_property_state(QNExtensionConstStringNamePtr p_name, QNExtensionConstVariantPtr p_value, void *p_userdata) {
	List<Pair<StringName, Variant>> *list = static_cast<List<Pair<StringName, Variant>> *>(p_userdata);
	list->push_back(Pair<StringName, Variant>(*static_cast<const StringName *>(p_name), *static_cast<const Variant *>(p_value)));
}

} // namespace script_language_extension_local

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	if (native_info->set_func) {
		return native_info->set_func(instance, &p_name, &p_value);
	}
	return false;
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	if (native_info->get_func) {
		return native_info->get_func(instance, &p_name, &r_ret);
	}
	return false;
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_list) const {
	if (!native_info->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const QNExtensionPropertyInfo *records = native_info->get_property_list_func(instance, &count);
	for (uint32_t i = 0; i < count; i++) {
		p_list->push_back(property_from_extension(records[i]));
	}
	if (native_info->free_property_list_func) {
		native_info->free_property_list_func(instance, records, count);
	} else if (legacy_info && legacy_info->free_property_list_func) {
		legacy_info->free_property_list_func(instance, records);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (!native_info->get_property_type_func) {
		return Variant::NIL;
	}
	QNExtensionBool valid = 0;
	const uint32_t type = native_info->get_property_type_func(instance, &p_name, &valid);
	if (r_is_valid) {
		*r_is_valid = valid != 0;
	}
	return Variant::Type(type);
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!native_info->validate_property_func) {
		return;
	}
	const StringName name = p_property.name;
	QNExtensionPropertyInfo record;
	record.type = uint32_t(p_property.type);
	record.name = &name;
	record.class_name = &p_property.class_name;
	record.hint = uint32_t(p_property.hint);
	record.hint_string = &p_property.hint_string;
	record.usage = p_property.usage;
	if (native_info->validate_property_func(instance, &record)) {
		p_property = property_from_extension(record);
	}
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	if (native_info->property_can_revert_func) {
		return native_info->property_can_revert_func(instance, &p_name);
	}
	return false;
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	if (native_info->property_get_revert_func) {
		return native_info->property_get_revert_func(instance, &p_name, &r_ret);
	}
	return false;
}

Object *ScriptInstanceExtension::get_owner() {
	if (native_info->get_owner_func) {
		return static_cast<Object *>(native_info->get_owner_func(instance));
	}
	return nullptr;
}

void ScriptInstanceExtension::get_property_state(List<Pair<StringName, Variant>> &p_list) {
	if (native_info->get_property_state_func) {
		native_info->get_property_state_func(instance, &add_property_state, &p_list);
	} else {
		ScriptInstance::get_property_state(p_list);
	}
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!native_info->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const QNExtensionMethodInfo *records = native_info->get_method_list_func(instance, &count);
	for (uint32_t i = 0; i < count; i++) {
		const QNExtensionMethodInfo &record = records[i];
		MethodInfo info;
		info.name = *static_cast<const StringName *>(record.name);
		info.return_value = property_from_extension(record.return_value);
		info.flags = record.flags;
		info.id = record.id;
		for (uint32_t j = 0; j < record.argument_count; j++) {
			info.arguments.push_back(property_from_extension(record.arguments[j]));
		}
		for (uint32_t j = 0; j < record.default_argument_count; j++) {
			info.default_arguments.push_back(*static_cast<const Variant *>(record.default_arguments[j]));
		}
		p_list->push_back(info);
	}
	if (native_info->free_method_list_func) {
		native_info->free_method_list_func(instance, records, count);
	} else if (legacy_info && legacy_info->free_method_list_func) {
		legacy_info->free_method_list_func(instance, records);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	if (native_info->has_method_func) {
		return native_info->has_method_func(instance, &p_method);
	}
	return false;
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (!native_info->get_method_argument_count_func) {
		return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
	}
	QNExtensionBool valid = 0;
	const int64_t count = native_info->get_method_argument_count_func(instance, &p_method, &valid);
	if (r_is_valid) {
		*r_is_valid = valid != 0;
	}
	return int32_t(uint32_t(uint64_t(count)));
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (!native_info->call_func) {
		// Without a call entry nothing answers: a caller that preset success
		// must not take the nil result for a call that ran.
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return ret;
	}
	QNExtensionCallError error;
	error.error = r_error.error;
	error.argument = r_error.argument;
	error.expected = r_error.expected;
	native_info->call_func(instance, &p_method, reinterpret_cast<const QNExtensionConstVariantPtr *>(p_args), p_argcount, &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (native_info->notification_func) {
		native_info->notification_func(instance, p_notification, p_reversed);
	} else if (legacy_info && legacy_info->notification_func) {
		legacy_info->notification_func(instance, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	if (!native_info->to_string_func) {
		return String();
	}
	QNExtensionBool valid = 0;
	String ret;
	native_info->to_string_func(instance, &valid, &ret);
	if (r_valid) {
		*r_valid = valid != 0;
	}
	return ret;
}

void ScriptInstanceExtension::refcount_incremented() {
	if (native_info->refcount_incremented_func) {
		native_info->refcount_incremented_func(instance);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	if (native_info->refcount_decremented_func) {
		return native_info->refcount_decremented_func(instance);
	}
	return false;
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	Ref<Script> script;
	if (native_info->get_script_func) {
		Script *object = static_cast<Script *>(static_cast<Object *>(native_info->get_script_func(instance)));
		if (object) {
			script = Ref<Script>(object);
		}
	}
	return script;
}

bool ScriptInstanceExtension::is_placeholder() const {
	if (native_info->is_placeholder_func) {
		return native_info->is_placeholder_func(instance);
	}
	return false;
}

void ScriptInstanceExtension::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (!native_info->set_fallback_func) {
		return;
	}
	const bool handled = native_info->set_fallback_func(instance, &p_name, &p_value);
	if (r_valid) {
		*r_valid = handled;
	}
}

Variant ScriptInstanceExtension::property_get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (!native_info->get_fallback_func) {
		return ret;
	}
	const bool handled = native_info->get_fallback_func(instance, &p_name, &ret);
	if (r_valid) {
		*r_valid = handled;
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	if (native_info->get_language_func) {
		return static_cast<ScriptLanguage *>(native_info->get_language_func(instance));
	}
	return nullptr;
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (native_info->free_func) {
		native_info->free_func(instance);
	}
	if (free_native_info) {
		memdelete(const_cast<QNExtensionScriptInstanceInfo3 *>(native_info));
	}
	if (legacy_info) {
		memdelete(legacy_info);
	}
}
