#pragma once

// The forms of the script interfaces that a native extension supplies.
//
// ScriptLanguageExtension and ScriptExtension have no logic of their own:
// each ScriptLanguage or Script operation forwards to an overridable method
// named after it with a leading underscore ("_get_name" for get_name). The
// override call asks the object's script instance first, on every call; then
// the object's extension class, once per object and method (the answer, a
// handle or none, stays in the object's slot for the method); a required
// method that neither implements is reported once per process, and the
// operation answers its neutral value. Structured results come back as
// dictionaries and arrays with fixed keys.
//
// ScriptInstanceExtension is the script instance an extension makes: every
// operation calls one entry of the extension's instance record with the
// extension's data for the instance.

#include "core/object/object_extension.h"
#include "core/object/script_language.h"
#include "core/object/type_info.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qnvirtual {

// The slot value of a method the extension class does not implement.
inline void *none_marker() {
	return reinterpret_cast<void *>(~uintptr_t(0));
}

// Reports a required method that nothing implements.
void report_missing(const Object *p_object, const char *p_method);

template <typename T>
struct IsTypedArray : std::false_type {};
template <typename T>
struct IsTypedArray<TypedArray<T>> : std::true_type {};

// The two forms of an argument: the Variant a script instance receives and
// the native value an extension class receives; and its description.
template <typename T, typename = void>
struct Arg {
	typedef T Native;
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
	static Native to_native(const T &p_value) { return p_value; }
	static PropertyInfo info() { return type_property_info<T>(); }
	static int32_t metadata() { return 0; }
};

template <>
struct Arg<int> {
	typedef int64_t Native;
	static Variant to_variant(int p_value) { return Variant(int64_t(p_value)); }
	static Native to_native(int p_value) { return p_value; }
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	// A 32-bit signed integer.
	static int32_t metadata() { return 3; }
};

template <>
struct Arg<bool> {
	typedef uint8_t Native;
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static Native to_native(bool p_value) { return p_value ? 1 : 0; }
	static PropertyInfo info() { return PropertyInfo(Variant::BOOL, String()); }
	static int32_t metadata() { return 0; }
};

template <>
struct Arg<Object *> {
	typedef Object *Native;
	static Variant to_variant(Object *p_value) { return Variant(p_value); }
	static Native to_native(Object *p_value) { return p_value; }
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, "Object"); }
	static int32_t metadata() { return 0; }
};

template <>
struct Arg<Ref<Script>> {
	typedef Ref<Script> Native;
	static Variant to_variant(const Ref<Script> &p_value) { return Variant(p_value.ptr()); }
	static Native to_native(const Ref<Script> &p_value) { return p_value; }
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Script"); }
	static int32_t metadata() { return 0; }
};

// Raw pointers: an integer holding the address.
template <typename T>
struct Arg<T *, std::enable_if_t<!std::is_base_of_v<Object, T>>> {
	typedef T *Native;
	static Variant to_variant(T *p_value) { return Variant(uint64_t(uintptr_t(p_value))); }
	static Native to_native(T *p_value) { return p_value; }
	static PropertyInfo info() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, std::is_same_v<T, ScriptLanguage::ProfilingInfo> ? "ScriptLanguageExtensionProfilingInfo" : "void");
	}
	static int32_t metadata() { return 0; }
};

// The result forms: the conversion of a script instance's Variant, the native
// holder an extension class writes (with its initial value) and its
// conversion, and the description.
template <typename R, typename = void>
struct Ret {
	typedef R Native;
	static R from_variant(const Variant &p_value) { return p_value.operator R(); }
	static Native initial() { return Native(); }
	static R from_native(const Native &p_value) { return p_value; }
	static PropertyInfo info() { return type_property_info<R>(); }
	static int32_t metadata() { return 0; }
};

template <>
struct Ret<Variant> {
	typedef Variant Native;
	static Variant from_variant(const Variant &p_value) { return p_value; }
	static Native initial() { return Variant(); }
	static Variant from_native(const Native &p_value) { return p_value; }
	static PropertyInfo info() { return type_property_info<Variant>(); }
	static int32_t metadata() { return 0; }
};

template <>
struct Ret<bool> {
	typedef uint8_t Native;
	static bool from_variant(const Variant &p_value) { return p_value.operator bool(); }
	static Native initial() { return 0; }
	static bool from_native(Native p_value) { return p_value != 0; }
	static PropertyInfo info() { return PropertyInfo(Variant::BOOL, String()); }
	static int32_t metadata() { return 0; }
};

template <>
struct Ret<int> {
	typedef int64_t Native;
	static int from_variant(const Variant &p_value) { return p_value.operator int32_t(); }
	static Native initial() { return 0; }
	// The low 32 bits.
	static int from_native(Native p_value) { return int32_t(uint32_t(uint64_t(p_value))); }
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String()); }
	static int32_t metadata() { return 3; }
};

// Enumerations (Error, ScriptNameCasing).
template <typename E>
struct Ret<E, std::enable_if_t<std::is_enum_v<E>>> {
	typedef int64_t Native;
	static E from_variant(const Variant &p_value) { return E(int32_t(uint32_t(uint64_t(p_value.operator int64_t())))); }
	static Native initial() { return 0; }
	static E from_native(Native p_value) { return E(int32_t(uint32_t(uint64_t(p_value)))); }
	static PropertyInfo info() { return type_property_info<E>(); }
	static int32_t metadata() { return 0; }
};

template <>
struct Ret<Dictionary> {
	typedef Dictionary Native;
	static Dictionary from_variant(const Variant &p_value) { return p_value.get_type() == Variant::DICTIONARY ? p_value.operator Dictionary() : Dictionary(); }
	static Native initial() { return Dictionary(); }
	static Dictionary from_native(const Native &p_value) { return p_value; }
	static PropertyInfo info() { return PropertyInfo(Variant::DICTIONARY, String()); }
	static int32_t metadata() { return 0; }
};

template <typename T>
struct Ret<TypedArray<T>> {
	typedef Array Native;
	static TypedArray<T> from_variant(const Variant &p_value) { return TypedArray<T>(p_value.operator Array()); }
	static Native initial() { return Array(); }
	static TypedArray<T> from_native(const Native &p_value) { return TypedArray<T>(p_value); }
	static PropertyInfo info() { return type_property_info<TypedArray<T>>(); }
	static int32_t metadata() { return 0; }
};

template <>
struct Ret<Ref<Script>> {
	typedef Object *Native;
	static Ref<Script> from_variant(const Variant &p_value) { return Ref<Script>(Object::cast_to<Script>(p_value.get_validated_object())); }
	static Native initial() { return nullptr; }
	// A reference is taken to whatever the slot holds.
	static Ref<Script> from_native(Native p_value) {
		Ref<Script> result;
		if (p_value) {
			result = Ref<Script>(static_cast<Script *>(p_value));
		}
		return result;
	}
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Script"); }
	static int32_t metadata() { return 0; }
};

// The language of a script: an object that is a ScriptLanguage.
template <>
struct Ret<ScriptLanguage *> {
	typedef Object *Native;
	static ScriptLanguage *from_variant(const Variant &p_value) { return Object::cast_to<ScriptLanguage>(p_value.get_validated_object()); }
	static Native initial() { return nullptr; }
	static ScriptLanguage *from_native(Native p_value) { return static_cast<ScriptLanguage *>(p_value); }
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, "ScriptLanguage"); }
	static int32_t metadata() { return 0; }
};

// Raw pointers.
template <typename T>
struct Ret<T *, std::enable_if_t<!std::is_base_of_v<Object, T>>> {
	typedef T *Native;
	static T *from_variant(const Variant &p_value) { return reinterpret_cast<T *>(uintptr_t(p_value.operator uint64_t())); }
	static Native initial() { return nullptr; }
	static T *from_native(Native p_value) { return p_value; }
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "void"); }
	static int32_t metadata() { return 0; }
};

template <typename Tuple, size_t... Is>
void fill_pointers(Tuple &p_natives, const void **r_pointers, std::index_sequence<Is...>) {
	((r_pointers[Is] = &std::get<Is>(p_natives)), ...);
}

// The override call of the method p_name with the flags of its description
// (METHOD_FLAG_VIRTUAL, with METHOD_FLAG_CONST and
// METHOD_FLAG_VIRTUAL_REQUIRED as marked). r_ret keeps its value when nothing
// implements the method.
template <typename R, typename... P>
void call(Object *p_self, const char *p_name, void *&r_slot, uint32_t p_flags, std::atomic<bool> &r_reported, R *r_ret, const P &...p_args) {
	constexpr int COUNT = int(sizeof...(P));
	const StringName name(p_name);

	ScriptInstance *instance = p_self->get_script_instance();
	if (instance) {
		const Variant values[COUNT + 1] = { Arg<P>::to_variant(p_args)..., Variant() };
		const Variant *pointers[COUNT + 1];
		for (int i = 0; i < COUNT; i++) {
			pointers[i] = &values[i];
		}
		Callable::CallError ce;
		const Variant ret = instance->callp(name, COUNT ? pointers : nullptr, COUNT, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if constexpr (!std::is_void_v<R>) {
				*r_ret = Ret<R>::from_variant(ret);
			}
			return;
		}
	}

	const ObjectQNExtension *extension = p_self->_get_extension();
	if (extension) {
		if (r_slot == nullptr) {
			MethodInfo info(p_name);
			info.flags = p_flags;
			if constexpr (!std::is_void_v<R>) {
				info.return_value = Ret<R>::info();
				info.return_metadata = Ret<R>::metadata();
			}
			(info.arguments.push_back(Arg<P>::info()), ...);
			(info.argument_metadata.push_back(Arg<P>::metadata()), ...);
			p_self->_qnvirtual_resolve(info.signature_hash(), r_slot, name, false);
		}
		if (r_slot != none_marker()) {
			std::tuple<typename Arg<P>::Native...> natives { Arg<P>::to_native(p_args)... };
			const void *pointers[COUNT + 1] = {};
			fill_pointers(natives, pointers, std::index_sequence_for<P...>());
			const QNExtensionConstTypePtr *arguments = COUNT ? pointers : nullptr;
			if constexpr (std::is_void_v<R>) {
				if (extension->call_virtual_callback) {
					extension->call_virtual_callback(p_self->_get_extension_instance(), &name, r_slot, arguments, nullptr);
				} else {
					reinterpret_cast<QNExtensionClassCallVirtual>(r_slot)(p_self->_get_extension_instance(), arguments, nullptr);
				}
			} else {
				typename Ret<R>::Native holder = Ret<R>::initial();
				if (extension->call_virtual_callback) {
					extension->call_virtual_callback(p_self->_get_extension_instance(), &name, r_slot, arguments, &holder);
				} else {
					reinterpret_cast<QNExtensionClassCallVirtual>(r_slot)(p_self->_get_extension_instance(), arguments, &holder);
				}
				*r_ret = Ret<R>::from_native(holder);
			}
			return;
		}
	}

	if ((p_flags & METHOD_FLAG_VIRTUAL_REQUIRED) && !r_reported.exchange(true)) {
		report_missing(p_self, p_name);
	}
}

} // namespace qnvirtual

// The overridable methods of ScriptLanguageExtension, in operation order.
#define QUARN_SCRIPT_LANGUAGE_EXTENSION_METHODS(X) \
	X(_get_name)                                   \
	X(_init)                                       \
	X(_get_type)                                   \
	X(_get_extension)                              \
	X(_finish)                                     \
	X(_get_reserved_words)                         \
	X(_is_control_flow_keyword)                    \
	X(_get_comment_delimiters)                     \
	X(_get_doc_comment_delimiters)                 \
	X(_get_string_delimiters)                      \
	X(_make_template)                              \
	X(_get_built_in_templates)                     \
	X(_is_using_templates)                         \
	X(_validate)                                   \
	X(_validate_path)                              \
	X(_supports_builtin_mode)                      \
	X(_supports_documentation)                     \
	X(_can_inherit_from_file)                      \
	X(_find_function)                              \
	X(_make_function)                              \
	X(_can_make_function)                          \
	X(_open_in_external_editor)                    \
	X(_overrides_external_editor)                  \
	X(_preferred_file_name_casing)                 \
	X(_complete_code)                              \
	X(_lookup_code)                                \
	X(_auto_indent_code)                           \
	X(_add_global_constant)                        \
	X(_add_named_global_constant)                  \
	X(_remove_named_global_constant)               \
	X(_thread_enter)                               \
	X(_thread_exit)                                \
	X(_debug_get_error)                            \
	X(_debug_get_stack_level_count)                \
	X(_debug_get_stack_level_line)                 \
	X(_debug_get_stack_level_function)             \
	X(_debug_get_stack_level_source)               \
	X(_debug_get_stack_level_locals)               \
	X(_debug_get_stack_level_members)              \
	X(_debug_get_stack_level_instance)             \
	X(_debug_get_globals)                          \
	X(_debug_parse_stack_level_expression)         \
	X(_debug_get_current_stack_info)               \
	X(_reload_all_scripts)                         \
	X(_reload_scripts)                             \
	X(_reload_tool_script)                         \
	X(_get_recognized_extensions)                  \
	X(_get_public_functions)                       \
	X(_get_public_constants)                       \
	X(_get_public_annotations)                     \
	X(_profiling_start)                            \
	X(_profiling_stop)                             \
	X(_profiling_set_save_native_calls)            \
	X(_profiling_get_accumulated_data)             \
	X(_profiling_get_frame_data)                   \
	X(_frame)                                      \
	X(_handles_global_class_type)                  \
	X(_get_global_class_name)

#define QUARN_QNVIRTUAL_SLOT(m_name) mutable void *_qnvirtual##m_name = nullptr;

class ScriptLanguageExtension : public ScriptLanguage {
	QNCLASS(ScriptLanguageExtension, ScriptLanguage);

	QUARN_SCRIPT_LANGUAGE_EXTENSION_METHODS(QUARN_QNVIRTUAL_SLOT)

protected:
	static void _bind_methods();

public:
	String get_name() const override;
	void init() override;
	String get_type() const override;
	String get_extension() const override;
	void finish() override;

	Vector<String> get_reserved_words() const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	Vector<String> get_comment_delimiters() const override;
	Vector<String> get_doc_comment_delimiters() const override;
	Vector<String> get_string_delimiters() const override;
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ValidationError> *r_errors = nullptr, List<ValidationWarning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override;
	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	bool can_make_function() const override;
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_column) override;
	bool overrides_external_editor() override;
	ScriptNameCasing preferred_file_name_casing() const override;
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) override;
	// Keeps the text when nothing implements the override.
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;

	void thread_enter() override;
	void thread_exit() override;

	String debug_get_error() const override;
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override;

	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;

	void frame() override;
	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;
};

// The overridable methods of ScriptExtension, in operation order.
#define QUARN_SCRIPT_EXTENSION_METHODS(X) \
	X(_editor_can_reload_from_file)       \
	X(_placeholder_erased)                \
	X(_can_instantiate)                   \
	X(_get_base_script)                   \
	X(_get_global_name)                   \
	X(_inherits_script)                   \
	X(_get_instance_base_type)            \
	X(_instance_create)                   \
	X(_placeholder_instance_create)       \
	X(_has_source_code)                   \
	X(_get_source_code)                   \
	X(_set_source_code)                   \
	X(_reload)                            \
	X(_has_method)                        \
	X(_has_static_method)                 \
	X(_get_script_method_argument_count)  \
	X(_get_method_info)                   \
	X(_is_tool)                           \
	X(_is_valid)                          \
	X(_is_abstract)                       \
	X(_get_language)                      \
	X(_has_script_signal)                 \
	X(_get_script_signal_list)            \
	X(_has_property_default_value)        \
	X(_get_property_default_value)        \
	X(_update_exports)                    \
	X(_get_script_method_list)            \
	X(_get_script_property_list)          \
	X(_get_member_line)                   \
	X(_get_constants)                     \
	X(_get_members)                       \
	X(_is_placeholder_fallback_enabled)   \
	X(_get_rpc_config)

class ScriptExtension : public Script {
	QNCLASS(ScriptExtension, Script);

	QUARN_SCRIPT_EXTENSION_METHODS(QUARN_QNVIRTUAL_SLOT)

protected:
	static void _bind_methods() {}

public:
	bool editor_can_reload_from_file() override;
	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;
	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_script_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override;
	bool is_valid() const override;
	bool is_abstract() const override;
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool has_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	int get_member_line(const StringName &p_member) const override;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;
	bool is_placeholder_fallback_enabled() const override;
	Variant get_rpc_config() const override;
};

// The script instance a native extension makes: each operation calls one
// entry of the extension's instance record with the instance data.
class ScriptInstanceExtension : public ScriptInstance {
public:
	const QNExtensionScriptInstanceInfo3 *native_info;
	// The record was made by the engine from an older layout and is freed
	// with the instance, as is the legacy record.
	bool free_native_info = false;
	QNExtensionScriptInstanceLegacyInfo *legacy_info = nullptr;
	QNExtensionScriptInstanceDataPtr instance = nullptr;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_list) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;
	Object *get_owner() override;
	void get_property_state(List<Pair<StringName, Variant>> &p_list) override;
	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;
	void refcount_incremented() override;
	bool refcount_decremented() override;
	Ref<Script> get_script() const override;
	bool is_placeholder() const override;
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid) override;
	ScriptLanguage *get_language() override;

	// A record of the current layout, which the extension keeps alive.
	ScriptInstanceExtension(const QNExtensionScriptInstanceInfo3 *p_info, QNExtensionScriptInstanceDataPtr p_instance) :
			native_info(p_info), instance(p_instance) {}
	~ScriptInstanceExtension() override;
};
