#pragma once

// The script languages and the scripts they run.
//
// ScriptLanguage is the interface of a script language: its name, file
// extension and type, its editing helpers, its debugger view of the running
// scripts and its profiler. Languages register with ScriptRegistry, the one
// process-wide table of at most MAX_LANGUAGES languages, which starts and
// stops them as a group, tells them about threads that start and end running
// script code, collects their backtraces for error reports and keeps the
// table of global script classes.
//
// A Script is a resource that holds a program in some script language and
// describes the class it declares: its base, methods, signals, properties
// with their defaults, constants and flags. Attaching a script to an object
// makes the script create a ScriptInstance for that object: the per-object
// state through which the object's property access, method calls,
// notifications and text reach the script. ScriptInstance is a plain
// interface, not an Object; the object owns it and deletes it when the object
// is deleted or the script is detached. PlaceHolderScriptInstance stands in
// for a script that does not run: it keeps the property values that differ
// from the script's defaults and never runs code.

#include "core/base/mutex.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

class Script;
class ScriptLanguage;
class ScriptInstance;
class ScriptBacktrace;
class PlaceHolderScriptInstance;

// The process-wide table of script languages and of global script classes.
// It has no instances; its state exists from static initialisation on.
class ScriptRegistry {
	friend class ScriptRegistryTestAccess;

public:
	static constexpr int MAX_LANGUAGES = 16;

	// One class with a global name, declared by a script.
	struct GlobalScriptClass {
		StringName language;
		String path;
		// Another global class or a native class.
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

private:
	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	static bool scripting_enabled;
	static bool reload_scripts_on_save;
	static HashMap<StringName, GlobalScriptClass> global_classes;
	static HashMap<StringName, Vector<StringName>> inheriters_cache;
	static bool inheriters_cache_dirty;

	static Mutex &_languages_lock();
	// The registered languages, each once, in registry order, copied under
	// the lock.
	static LocalVector<ScriptLanguage *> _unique_languages();
	// Adds the entries of a settings list that carry all six keys.
	static void _add_global_classes_from(const Array &p_list);

public:
	static Error register_language(ScriptLanguage *p_language);
	// ERR_DOES_NOT_EXIST when p_language is not registered. The last
	// language takes the place of the removed one.
	static Error unregister_language(const ScriptLanguage *p_language);
	static ScriptLanguage *get_language(int p_idx);
	// Read without the lock.
	static int get_language_count();
	// The first language whose extension is exactly p_extension; null when
	// none is.
	static ScriptLanguage *get_language_for_extension(const String &p_extension);
	static bool are_languages_ready();

	// Loads the global classes from the project settings, then initialises
	// every language.
	static void init_languages();
	// Finishes every language (dropping the script loggers of each first)
	// and clears the global classes.
	static void finish_languages();
	// Called with each language just before it finishes, while its objects
	// can still be freed; null for none.
	typedef void (*LanguageFinishingHook)(ScriptLanguage *p_language);
	static void set_language_finishing_hook(LanguageFinishingHook p_hook);

	// Run every language's thread hooks for the calling thread: once each,
	// and only while the languages are ready.
	static void thread_enter();
	static void thread_exit();

	// One backtrace per registered language, in registry order; empty while
	// the languages are not ready or once the program is exiting.
	static Vector<Ref<ScriptBacktrace>> collect_script_backtraces(bool p_include_variables = false);

	static void set_scripting_enabled(bool p_enabled);
	static bool is_scripting_enabled();
	static void set_reload_scripts_on_save(bool p_enable);
	static bool is_reload_scripts_on_save_enabled();

	static bool is_global_class(const StringName &p_class);
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static void remove_global_class(const StringName &p_class);
	static void remove_global_class_by_path(const String &p_path);
	static void global_classes_clear();
	static StringName get_global_class_language(const StringName &p_class);
	static String get_global_class_path(const StringName &p_class);
	static StringName get_global_class_base(const StringName &p_class);
	// The native class at the root of the chain of bases.
	static StringName get_global_class_native_base(const StringName &p_class);
	static bool is_global_class_abstract(const StringName &p_class);
	static bool is_global_class_tool(const StringName &p_class);
	// Appends every global class name, sorted by code points.
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);
	// Appends the classes whose base is exactly p_base_type, sorted.
	static void get_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes);
	// Appends the direct and indirect inheriters, each followed by its own.
	static void get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes);
	// Writes the table to the project settings' global class list, keeping
	// the icons the list had.
	static void save_global_classes();
};

// The interface of a script language.
class ScriptLanguage : public Object {
	QNCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	// What a symbol looked up in code turned out to be.
	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	// Where a completion candidate is declared; lower is closer.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_KEYWORD,
		CODE_COMPLETION_KIND_MAX,
	};

	// One level of the call stack.
	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	// One profiled function; the times are in microseconds. The last time
	// is the one the debugger's profiler sends last.
	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
		uint64_t internal_time = 0;
	};

	struct ScriptTemplate {
		String inherit;
		String name;
		String description;
		String content;
		int id = 0;
		// Where the template comes from.
		int origin = 0;
	};

	// One error that validate found.
	struct ValidationError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	// One warning that validate found.
	struct ValidationWarning {
		int start_line = -1;
		int end_line = -1;
		int code = 0;
		// The warning's symbolic name.
		String string_code;
		String message;
	};

	struct SymbolLookupResult {
		LookupResultType type = LOOKUP_RESULT_SCRIPT_LOCATION;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		Ref<Script> script;
		String script_path;
		int location = -1;
	};

	// One code-completion candidate.
	struct CompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color = Color(0, 0, 0, 1);
		Ref<Resource> icon;
		Variant default_value;
		// Start index in display and length of each matched run.
		Vector<Pair<int, int>> matches;
		bool matches_dirty = true;
		int location = LOCATION_OTHER;

		// The ranking of the candidate against the typed text p_base, as
		// an integer array; lower sorts first. Cached until the matches
		// change.
		Array get_option_characteristics(const String &p_base);
		// The cached ranking; warns when the matches changed since.
		Array get_option_cached_characteristics() const;
		void clear_characteristics();

		CompletionOption();
		CompletionOption(const String &p_text, CodeCompletionKind p_kind, int p_location = LOCATION_OTHER, const String &p_insert_text = String());

	private:
		Array characteristics;
	};

	virtual String get_name() const = 0;
	virtual void init() = 0;
	// The name of the language's script type.
	virtual String get_type() const = 0;
	// The file extension of its scripts.
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	/* Editing */

	virtual Vector<String> get_reserved_words() const = 0;
	virtual bool is_control_flow_keyword(const String &p_keyword) const = 0;
	virtual Vector<String> get_comment_delimiters() const = 0;
	virtual Vector<String> get_doc_comment_delimiters() const = 0;
	virtual Vector<String> get_string_delimiters() const = 0;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const { return Ref<Script>(); }
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) { return Vector<ScriptTemplate>(); }
	virtual bool is_using_templates() { return false; }
	// Checks a script's text; each output that is given receives what was
	// found.
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ValidationError> *r_errors = nullptr, List<ValidationWarning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	virtual String validate_path(const String &p_path) const { return String(); }
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	// The line of a function in the code.
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_column) { return ERR_UNAVAILABLE; }
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionOption> *r_options, bool &r_force, String &r_call_hint) { return ERR_UNAVAILABLE; }
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) { return ERR_UNAVAILABLE; }
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) {}
	virtual void remove_named_global_constant(const StringName &p_name) {}

	/* Threads */

	// The calling thread may now run script code, or no longer will.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	/* Debugging */

	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	// Names and values, pairwise; -1 limits nothing.
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) { return nullptr; }
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	// The calling thread's stack, innermost call first.
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

	/* Reloading and public members */

	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	/* Profiling */

	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	// Fill at most p_info_max records; return how many were filled.
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	// Once per frame.
	virtual void frame() {}

	virtual bool handles_global_class_type(const String &p_type) const { return false; }
	// The global class that the script at p_path declares; each given
	// output receives what the language knows of it.
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const { return String(); }

	// The value types a script may name as types ("String", "Vector2", ...),
	// appended in their fixed order.
	void get_core_type_words(List<String> *p_core_type_words) const;
};

// Every source that binds or overrides a method taking the casing sees its
// type description.
QUARN_VARIANT_ENUM(ScriptLanguage::ScriptNameCasing)

class Script : public Resource {
	QNCLASS_ANCESTRAL(Script, Resource, Object::ANCESTRY_SCRIPT);

	void _set_debugger_break_language();

protected:
	void _notification(int p_what);
	static void _bind_methods();

	// The script-bound forms whose results differ from the engine-side ones.
	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	Variant _get_rpc_config_bind() const;

public:
	// What a script asks of the engine debugger; the debugger installs it.
	// With none installed the debugger counts as inactive.
	struct DebuggerAccess {
		// Whether the engine debugger and its script debugger both exist.
		bool (*is_active)() = nullptr;
		// Sets the calling thread's break language of the script debugger.
		void (*set_break_language)(ScriptLanguage *p_language) = nullptr;
	};
	// p_access must outlive its installation; nullptr removes it.
	static void set_debugger_access(const DebuggerAccess *p_access);

	virtual String get_class_name_for_saving() const override { return "Script"; }
	virtual bool editor_can_reload_from_file() override { return false; }

	// A placeholder instance of this script is being destroyed.
	virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}

	virtual bool can_instantiate() const = 0;
	virtual Ref<Script> get_base_script() const = 0;
	virtual StringName get_global_name() const = 0;
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	// The native class that instances of the script extend.
	virtual StringName get_instance_base_type() const = 0;
	// Creates the script's instance for p_this (the language owns the way).
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) { return nullptr; }

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual bool has_script_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const { return false; }
	// The argument count of the method's description; r_is_valid false when
	// the script does not describe it.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;
	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
	// Writes the declared default of p_property to r_value; false when the
	// script declares none.
	virtual bool has_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;
	virtual int get_member_line(const StringName &p_member) const { return -1; }
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) {}
	virtual void get_members(HashSet<StringName> *p_members) {}
	virtual bool is_placeholder_fallback_enabled() const { return false; }
	virtual Variant get_rpc_config() const = 0;

	// Whether p_this has this very script attached.
	bool instance_has(const Object *p_this) const;

	Script();
};

class ScriptInstance {
public:
	// Both return whether the script handled the property.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual Object *get_owner() { return nullptr; }
	// The name and value of every stored property.
	virtual void get_property_state(List<Pair<StringName, Variant>> &r_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// The count that the script, or the first of its bases that describes
	// the method, gives; r_is_valid false when none does.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// Calls the script from a const context; the default is callp.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Delivers a notification; p_reversed tells the order the object uses.
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The script's text for its object; r_valid false when it has none.
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}
	// The owner's reference count went up (to 1 or 2).
	virtual void refcount_incremented() {}
	// The owner's reference count went down (to 1 or 0); false keeps a
	// last-reference owner alive.
	virtual bool refcount_decremented() { return true; }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder() const { return false; }
	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
	}
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	virtual Variant get_rpc_config() const;
	virtual ScriptLanguage *get_language() = 0;

	// Calls a method with the given values; the call error is dropped.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		VariantArgs<VarArgs...> args(p_args...);
		Callable::CallError ce;
		return callp(p_method, args.get(), args.COUNT, ce);
	}

	virtual ~ScriptInstance() {}
};

// Stands in for a script that does not run: it keeps the property values that
// differ from the script's defaults (and, with the script's fallback on, any
// value set), answers property queries from them and never runs code.
class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	// Always the invalid-method error.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override {}

	Ref<Script> get_script() const override { return script; }
	bool is_placeholder() const override { return true; }
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;
	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return language; }

	// Takes a fresh export: the property list becomes p_properties, stored
	// values whose property disappeared or that equal the script's default
	// are dropped, and values whose property is new or changed its type are
	// taken from p_values.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
