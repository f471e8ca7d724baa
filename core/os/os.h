#pragma once

// The operating-system interface: one process-wide object, built first by the
// platform's entry code and reached everywhere through `OS::get_singleton`.
// The base class holds what every platform shares (the logger chain, the
// command line, the printing switches, frame pacing, feature tags); what
// talks to the real system is pure here and provided by the platform class.

#include "core/error/error_list.h"
#include "core/io/remote_filesystem_client.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdarg>

class CompositeLogger;
class Dictionary;
class Logger;
class MainLoop;
class Mutex;
struct Rect2;
struct Vector2;

class OS {
public:
	typedef int64_t ProcessID;
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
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

	struct DateTime {
		int64_t year;
		int32_t month; // 1 to 12
		uint8_t day; // 1 to 31
		uint8_t weekday; // 0 is Sunday
		uint8_t hour;
		uint8_t minute;
		uint8_t second;
		bool dst; // daylight saving time in force
	};

	struct TimeZoneInfo {
		int32_t bias; // minutes east of UTC
		String name;
	};

	// Options of `open_dynamic_library`.
	struct DynamicLibraryOptions {
		bool add_library_directory = false;
		String *resolved_path = nullptr;
		bool load_temporary_copy = false;
		const Vector<String> *dependencies = nullptr;
	};

	// Where frame pacing reads the engine's extra delay per frame
	// (milliseconds) and its frame-rate cap (0 or less for none). Until the
	// engine object installs its readers, both read as 0.
	struct FramePacingSource {
		uint32_t (*get_frame_delay)() = nullptr;
		int32_t (*get_max_fps)() = nullptr;
	};

private:
	static OS *singleton;
	static FramePacingSource frame_pacing_source;

	bool platform_flag = false;

protected:
	// Start-up fills these in; their meaning is in the accessors below.
	friend class Main;

	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;

	bool low_processor_usage_mode = false;
	int32_t low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	int32_t _exit_code = 0;
	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	bool _writing_movie = false;

	CompositeLogger *_logger = nullptr;

	bool restart_on_exit = false;
	List<String> restart_commandline;

	// Mirrors a project served over the network (`setup_remote_filesystem`).
	RemoteFilesystemClient default_rfs;

	bool _use_benchmark = false;
	String _benchmark_file;

	HasServerFeatureCallback has_server_feature_callback = nullptr;
	bool _separate_thread_render = false;

	// Frame pacing: the tick (microseconds) at which the next frame may
	// begin. Used by the main thread only.
	uint64_t target_ticks = 0;

	// Hands a formatted text to the logger chain when its stream is on.
	void _logv(bool p_err, const char *p_format, va_list p_list);

public:
	static OS *get_singleton();

	// Installs the readers of the engine's frame delay and frame-rate cap.
	static void set_frame_pacing_source(const FramePacingSource &p_source);

	uint64_t get_ticks_msec() const;

	// Ordinary text through the logger chain, when standard output is on.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// Error text through the logger chain, when standard error is on.
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// An error record through the logger chain, when standard error is on.
	void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorReportKind p_type = REPORT_ERROR);

	// Adds p_logger to the chain, which takes ownership of it.
	void add_logger(Logger *p_logger);
	// Replaces the whole chain (the old one is deleted) and takes ownership
	// of p_logger.
	void set_logger(CompositeLogger *p_logger);

	bool is_stdout_verbose() const { return _verbose_stdout; }
	bool is_stdout_debug() const { return _debug_stdout; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }
	bool is_writing_movie() const { return _writing_movie; }

	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return restart_commandline; }

	void set_use_benchmark(bool p_use_benchmark) { _use_benchmark = p_use_benchmark; }
	bool is_use_benchmark_set() const { return _use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { _benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return _benchmark_file; }

	void set_has_server_feature_callback(HasServerFeatureCallback p_callback) { has_server_feature_callback = p_callback; }

	// The language part of `get_locale`: its first three characters without
	// any "_" ("en_US" gives "en").
	String get_locale_language() const;
	// Whether the command-or-control modifier is shown as the meta key.
	bool uses_meta_for_command() const { return false; }

	bool has_feature(const String &p_feature);

	// p_name made usable as a directory name: characters that file systems
	// refuse become "-", trailing dots go. With p_allow_paths, "/" separates
	// directories; without, it is refused too.
	static String make_safe_dir_name(const String &p_name, bool p_allow_paths = false);

	// Creates the user data directory with its missing parents, unless it
	// exists already.
	void ensure_user_data_dir();
	// The empty file ".recovery_mode_lock" in the user data directory: there
	// while the engine runs, removed by an orderly shutdown, so that a start
	// finding it knows the last run ended abnormally.
	void create_recovery_mode_lock();
	void remove_recovery_mode_lock();

	/* Virtual operations, in slot order */

	virtual void initialize() = 0;
	virtual void initialize_input_devices() = 0;
	// The main loop is the OS object's to delete.
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;

	// p_execpath is UTF-8.
	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);

	virtual bool check_internal_feature_support(const String &p_feature) = 0;

	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual int get_user_gpu_preference() const { return 0; }

	virtual String read_string_from_stdin(int64_t p_buffer_size = 1024) = 0;
	virtual PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size = 1024) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }

	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	virtual String get_system_ca_certificates() { return String(); }

	// The MIDI driver's inputs; without a driver these report that MIDI input
	// is not supported.
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Where a boot image of p_image_size goes in a window of p_window_size:
	// scaled to cover the window's shorter side, centred along the longer.
	virtual Rect2 get_boot_image_rect(const Vector2 &p_window_size, const Vector2 &p_image_size) const;

	// Writes "title: text" to standard error.
	virtual void alert(const String &p_alert, const String &p_title);

	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data = nullptr) { return ERR_UNAVAILABLE; }
	virtual Error close_dynamic_library(void *p_library_handle) { return ERR_UNAVAILABLE; }
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) { return ERR_UNAVAILABLE; }

	virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return low_processor_usage_mode_sleep_usec; }

	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return String(); }
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const { return Vector<String>(); }

	virtual String get_executable_path() const { return _execpath; }

	// Runs a program to its end. r_pipe, when given, receives its standard
	// output (and standard error with p_read_stderr), appended under
	// p_pipe_mutex when one is given.
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	// Starts a program with its standard streams on pipes: "stdio" (reads its
	// output, writes its input), "stderr" (reads its errors) and "pid". Empty
	// when the pipes or the process cannot be made.
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	// Starts a program and returns at once.
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	// -1 while the process runs or when its code is unknown.
	virtual int get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void process_section_hook() {}

	virtual Error shell_open(const String &p_uri) { return ERR_UNAVAILABLE; }
	// Opens the folder that holds p_path (p_path itself when it is a folder)
	// through `shell_open`.
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
	virtual Error set_cwd(const String &p_cwd) { return ERR_CANT_OPEN; }
	virtual String get_cwd() const { return "."; }

	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	virtual void load_shell_environment() const {}

	virtual String get_name() const = 0;
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }
	// Whether the platform's command key (the one command-or-control
	// stands for) is Meta; else it is Ctrl.
	virtual bool meta_is_command_key() const { return false; }
	// Asks a handheld device to vibrate; nothing on a desktop.
	virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0f) {}

	virtual MainLoop *get_main_loop() const = 0;

	virtual void benchmark_measure_begin(const String &p_context, const String &p_what) {}

	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	virtual double get_unix_time() const { return 0.0; }

	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Waits, once per frame, as long as the frame-rate cap, the low processor
	// usage mode and the engine's extra frame delay ask. p_wake_for_events
	// lets a platform with a display wait for input instead of sleeping.
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events = false);
	// The wait `add_frame_delay` would aim for, in microseconds.
	virtual uint64_t get_frame_delay(bool p_can_draw) const;
	// Monotonic microseconds.
	virtual uint64_t get_ticks_usec() const = 0;

	virtual bool is_userfs_persistent() const { return true; }
	virtual void set_platform_flag() { platform_flag = true; }
	virtual bool get_platform_flag() const { return platform_flag; }

	virtual String multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const { return String(); }
	virtual PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const { return PackedByteArray(); }

	virtual void disable_crash_handler() {}
	virtual bool is_crash_handler_disabled() const { return false; }
	virtual void install_debugger_interrupt_handler() {}

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	// "physical", "free", "available" and "stack", in bytes; -1 where unknown.
	virtual Dictionary get_memory_info() const;

	virtual String get_locale() const { return "en"; }
	virtual uint64_t get_embedded_pck_offset() const { return 0; }

	virtual String get_engine_dir_name() const { return "quarn"; }
	virtual String get_data_dir() const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_temp_dir() const { return "."; }
	virtual String get_platform_dir() const { return "."; }
	virtual String get_platform_icon_path() const { return String(); }
	virtual String get_platform_empty_path() const { return String(); }
	virtual String get_user_data_dir_for(const String &p_user_dir) const { return "."; }
	// Where "user://" lies: below the platform's data root, named after the
	// project ("quarn/app_userdata/<name>") or by the custom user directory.
	virtual String get_user_data_dir() const;
	// The project's resource folder ("res://").
	virtual String get_resource_dir() const;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const { return "."; }
	virtual String expand_home_path(const String &p_path) const { return p_path; }
	virtual Error move_to_trash(const String &p_path) { return FAILED; }

	virtual int get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int p_code) { _exit_code = p_code; }

	// The logical processor count, asked of the system once per process.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }
	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) { return true; }
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}
	virtual void permission_section_hook_a() {}
	virtual void permission_section_hook_b() {}

	virtual void benchmark_measure_end(const String &p_context, const String &p_what) {}

	// Mirrors the project served at p_server_host into the local cache;
	// r_project_path becomes the folder that holds it.
	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);
	virtual int get_preferred_texture_format() const { return 0; }
	virtual void load_platform_extensions() {}

	// 0: "Open in File Manager", 1: "Show in File Manager".
	virtual String get_platform_string(int p_id) const;

	OS();
	virtual ~OS();

	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;
};
