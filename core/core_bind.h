#pragma once

// The script-facing faces of the core services. Scripts and native extensions
// see each class here under its plain name ("OS", "Logger", "Engine",
// "ClassDB"); the core classes of the same names stay what the engine itself
// calls. Each wrapper converts between script types and core types (packed
// string arrays and the core's lists, 32-bit script integers and the core's
// wider identifiers) and otherwise calls one core operation.

#include "core/base/mutex.h"
#include "core/input/input_enums.h"
#include "core/io/logger.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/required_ptr.h"
#include "core/object/type_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <atomic>

class MainLoop;
class ScriptBacktrace;
class ScriptLanguage;

namespace core_bind {

// The base of the loggers that scripts and native extensions write: every
// printed line reaches "_log_message", every error record "_log_error", once
// the logger is handed to `OS.add_logger`. Records arrive on the thread that
// printed them.
class Logger : public RefCounted {
	QNCLASS(Logger, RefCounted);

	// A native extension's overrides, looked up on first use (their absence
	// too). Loggers run on whichever thread prints, so the memory is atomic.
	std::atomic<void *> log_error_function { nullptr };
	std::atomic<void *> log_message_function { nullptr };

protected:
	static void _bind_methods();

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_error_type, const TypedArray<ScriptBacktrace> &p_script_backtraces);
	virtual void log_message(const String &p_message, bool p_error);
};

// The operating system as scripts see it: processes, environment, system
// information, directories, delays, standard streams, MIDI, permissions,
// randomness and the script loggers. Programs are always started with their
// argument vector as given, never through a shell.
class OS : public Object {
	QNCLASS(OS, Object);

public:
	// The member of the core logger chain that hands every line and error
	// record on to the script loggers. The chain owns it. The list is
	// guarded by its own lock; each record goes to a copy taken under the
	// lock, so loggers may be added or removed from any thread, also from
	// inside a logger's own handler.
	class LoggerBind : public ::Logger {
		friend class OS;

		mutable BinaryMutex lock;
		LocalVector<Ref<core_bind::Logger>> loggers;

		LocalVector<Ref<core_bind::Logger>> _snapshot() const;

	public:
		void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
		void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorReportKind p_type = REPORT_ERROR, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces = nullptr) override;

		int get_logger_count() const;

		~LoggerBind() override;
	};

	enum RenderingDriver {
		RENDERING_DRIVER_VULKAN,
		RENDERING_DRIVER_OPENGL3,
		RENDERING_DRIVER_D3D12,
		RENDERING_DRIVER_METAL,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

private:
	static OS *singleton;

	// `has_feature` answers already asked of the core, valid for one
	// generation of the project settings: a change of the project's custom
	// features starts a new one.
	mutable BinaryMutex feature_cache_lock;
	mutable HashMap<String, bool> feature_cache;
	mutable uint32_t feature_cache_generation = 0;

	// Guards `logger_bind` against adds and removes from several threads.
	BinaryMutex logger_bind_lock;
	LoggerBind *logger_bind = nullptr;

	friend class LoggerBind;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	String _read_string_from_stdin_compat() { return read_string_from_stdin(1024); }
	Dictionary _execute_with_pipe_compat(const String &p_path, const Vector<String> &p_arguments) { return execute_with_pipe(p_path, p_arguments, true); }

public:
	static OS *get_singleton();

	virtual PackedStringArray get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Processes and execution.
	// Appends the output, as one String, to p_output unless it is the
	// registry's shared default array. -1 when the program could not run.
	int execute(const String &p_path, const Vector<String> &p_arguments, Array p_output, bool p_read_stderr = false, bool p_open_console = false);
	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	// The new process id, or -1.
	int create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console = false);
	int create_instance(const Vector<String> &p_arguments);
	Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
	Error kill(int p_pid);
	bool is_process_running(int p_pid) const;
	int get_process_exit_code(int p_pid) const;
	int get_process_id() const;
	// A "res://" or "user://" address is warned about (the system cannot
	// open it) and still handed on unchanged.
	Error shell_open(const String &p_uri);
	Error shell_show_in_file_manager(const String &p_path, bool p_open_folder = true);
	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments = Vector<String>());
	bool is_restart_on_exit_set() const;
	Vector<String> get_restart_on_exit_arguments() const;
	void alert(const String &p_alert, const String &p_title = "Alert!");
	// Reports the message as a fatal error and ends the process at once.
	void crash(const String &p_message);

	// Environment and command line.
	bool has_environment(const String &p_var) const;
	String get_environment(const String &p_var) const;
	void set_environment(const String &p_var, const String &p_value) const;
	void unset_environment(const String &p_var) const;
	Vector<String> get_cmdline_args();
	Vector<String> get_cmdline_user_args();
	String get_executable_path() const;

	// System information.
	String get_name() const;
	String get_distribution_name() const;
	String get_version() const;
	String get_version_alias() const;
	String get_model_name() const;
	String get_unique_id() const;
	int get_processor_count() const;
	String get_processor_name() const;
	Vector<String> get_video_adapter_driver_info() const;
	String get_locale() const;
	String get_locale_language() const;
	Dictionary get_memory_info() const;
	uint64_t get_static_memory_usage() const;
	uint64_t get_static_memory_peak_usage() const;
	String get_system_ca_certificates();
	bool is_userfs_persistent() const;
	bool is_sandboxed() const;
	bool is_stdout_verbose() const;
	// The run-time is a release build.
	bool is_debug_build() const { return false; }
	// Asked of the core once per project-settings generation.
	bool has_feature(const String &p_feature) const;

	// System fonts.
	Vector<String> get_system_fonts() const;
	String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;

	// Directories and files.
	String get_user_data_dir() const;
	String get_config_dir() const;
	String get_data_dir() const;
	String get_cache_dir() const;
	String get_temp_dir() const;
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	Error move_to_trash(const String &p_path) const;
	void set_use_file_access_save_and_swap(bool p_enable);

	// Delays and main-loop pacing. A negative delay is refused.
	void delay_usec(int p_usec) const;
	void delay_msec(int p_msec) const;
	void set_low_processor_usage_mode(bool p_enabled);
	bool is_in_low_processor_usage_mode() const;
	void set_low_processor_usage_mode_sleep_usec(int p_usec);
	int get_low_processor_usage_mode_sleep_usec() const;
	void set_delta_smoothing(bool p_enabled);
	bool is_delta_smoothing_enabled() const;

	// Standard streams.
	String read_string_from_stdin(int64_t p_buffer_size = 1024);
	PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size = 1024);
	StdHandleType get_stdin_type() const;
	StdHandleType get_stdout_type() const;
	StdHandleType get_stderr_type() const;

	// Keys, threads, permissions and randomness.
	String get_keycode_string(Key p_code) const;
	bool is_keycode_unicode(char32_t p_unicode) const;
	Key find_keycode_from_string(const String &p_code) const;
	Error set_thread_name(const String &p_name);
	uint64_t get_thread_caller_id() const;
	// The id the core gives the main thread.
	uint64_t get_main_thread_id() const { return 1; }
	bool request_permission(const String &p_name);
	bool request_permissions();
	Vector<String> get_granted_permissions() const;
	void revoke_granted_permissions();
	// p_bytes random bytes; empty when the size is negative or the system
	// gives none.
	PackedByteArray get_entropy(int p_bytes);

	// Script loggers.
	void add_logger(RequiredParam<core_bind::Logger> rp_logger);
	void remove_logger(RequiredParam<core_bind::Logger> rp_logger);
	// Drops the loggers whose scripts belong to p_language, while it still
	// exists to free them.
	void remove_loggers_of_language(const ScriptLanguage *p_language);

	OS();
	~OS() override;
};

namespace special {

// The class registry as scripts see it: list, inspect and instantiate classes,
// read and write properties, and call static methods by class name.
class ClassDB : public Object {
	QNCLASS(ClassDB, Object);

protected:
	static void _bind_methods();

public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	// Sorted by the character codes of the names.
	PackedStringArray get_class_list() const;
	PackedStringArray get_inheriters_from_class(const StringName &p_class) const;
	StringName get_parent_class(const StringName &p_class) const;
	bool class_exists(const StringName &p_class) const;
	bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
	bool can_instantiate(const StringName &p_class) const;
	// A reference-counted object comes back as its only owner; any other
	// object belongs to the caller.
	Variant instantiate(const StringName &p_class) const;
	APIType class_get_api_type(const StringName &p_class) const;

	bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
	Dictionary class_get_signal(const StringName &p_class, const StringName &p_signal) const;
	TypedArray<Dictionary> class_get_signal_list(const StringName &p_class, bool p_no_inheritance = false) const;

	TypedArray<Dictionary> class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
	StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);
	StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
	Variant class_get_property(RequiredParam<Object> rp_object, const StringName &p_property) const;
	// ERR_UNAVAILABLE when no class of the object has the property,
	// ERR_INVALID_DATA when it cannot be set.
	Error class_set_property(RequiredParam<Object> rp_object, const StringName &p_property, const Variant &p_value) const;
	Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property) const;

	bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	int class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	TypedArray<Dictionary> class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
	// class, method, then the method's arguments.
	Variant class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error);

	PackedStringArray class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance = false) const;
	bool class_has_integer_constant(const StringName &p_class, const StringName &p_name) const;
	int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;

	bool class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	PackedStringArray class_get_enum_list(const StringName &p_class, bool p_no_inheritance = false) const;
	PackedStringArray class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	StringName class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	bool is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;

	bool is_class_enabled(const StringName &p_class) const;
};

} // namespace special

// The engine's global state as scripts see it: frame and physics rates, the
// time scale, frame counters, build records, named singletons and script
// languages. Singletons the engine registered itself cannot be removed here.
class Engine : public Object {
	QNCLASS(Engine, Object);

	static Engine *singleton;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton();

	void set_physics_ticks_per_second(int p_ips);
	int get_physics_ticks_per_second() const;
	void set_max_physics_steps_per_frame(int p_max_physics_steps);
	int get_max_physics_steps_per_frame() const;
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const;
	void set_max_fps(int p_fps);
	int get_max_fps() const;
	void set_time_scale(double p_scale);
	double get_time_scale();
	// The low 32 bits of the counter.
	int get_frames_drawn();
	double get_frames_per_second() const;
	uint64_t get_physics_frames() const;
	uint64_t get_process_frames() const;

	MainLoop *get_main_loop() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	TypedArray<Dictionary> get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	bool is_in_physics_frame() const;

	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	void register_singleton(const StringName &p_name, RequiredParam<Object> rp_instance);
	void unregister_singleton(const StringName &p_name);
	Vector<String> get_singleton_list() const;

	Error register_script_language(RequiredParam<ScriptLanguage> rp_language);
	Error unregister_script_language(RequiredParam<ScriptLanguage> rp_language);
	int get_script_language_count();
	ScriptLanguage *get_script_language(int p_index) const;
	TypedArray<ScriptBacktrace> capture_script_backtraces(bool p_include_variables = false) const;

	// This run-time has no editor.
	bool is_editor_hint() const { return false; }
	bool is_embedded_in_editor() const;
	String get_write_movie_path() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	Engine();
	~Engine() override;
};

} // namespace core_bind

QUARN_VARIANT_ENUM(core_bind::Logger::ErrorType)
QUARN_VARIANT_ENUM(core_bind::OS::RenderingDriver)
QUARN_VARIANT_ENUM(core_bind::OS::SystemDir)
QUARN_VARIANT_ENUM(core_bind::OS::StdHandleType)
QUARN_VARIANT_ENUM(core_bind::special::ClassDB::APIType)
