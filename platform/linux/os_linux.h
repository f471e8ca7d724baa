#pragma once

// The operating-system interface on Linux, through POSIX calls. Console
// output keeps the base logger chain (the standard streams).

#include "core/base/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

class OS_Linux : public OS {
	// One process started by the engine: whether it still runs, and its exit
	// code once a query has seen it end (-1 before).
	struct ProcessInfo {
		bool is_running = true;
		int exit_code = -1;
	};

	MainLoop *main_loop = nullptr;

	// The origin of `get_ticks_usec`, on the monotonic clock.
	uint64_t ticks_start = 0;

	typedef HashMap<ProcessID, ProcessInfo> ProcessMap;

	// Processes started by `create_process`, and this process itself.
	ProcessMap *process_map = nullptr;
	mutable BinaryMutex process_map_lock;

	// Reaps the child when it has ended and records its code. Called with
	// the lock held.
	void _update_process(ProcessID p_pid, ProcessInfo &r_info) const;

public:
	void initialize() override;
	void initialize_input_devices() override;
	void set_main_loop(MainLoop *p_main_loop) override;
	void delete_main_loop() override;
	void finalize() override;
	void finalize_core() override;

	bool check_internal_feature_support(const String &p_feature) override;

	Vector<String> get_video_adapter_driver_info() const override;

	String read_string_from_stdin(int64_t p_buffer_size = 1024) override;
	PackedByteArray read_buffer_from_stdin(int64_t p_buffer_size = 1024) override;
	StdHandleType get_stdin_type() const override;
	StdHandleType get_stdout_type() const override;
	StdHandleType get_stderr_type() const override;

	Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
	// Ctrl+C then stops the running script at its next line instead of the
	// program.
	void install_debugger_interrupt_handler() override;

	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) override;
	// The program is started directly, never through a shell.
	Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true) override;
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	Error kill(const ProcessID &p_pid) override;
	int get_process_id() const override;
	bool is_process_running(const ProcessID &p_pid) const override;
	int get_process_exit_code(const ProcessID &p_pid) const override;

	// Through the desktop's "xdg-open", given the address as its argument.
	Error shell_open(const String &p_uri) override;

	bool has_environment(const String &p_var) const override;
	String get_environment(const String &p_var) const override;
	void set_environment(const String &p_var, const String &p_value) const override;
	void unset_environment(const String &p_var) const override;

	// Libraries through dlopen (RTLD_NOW | RTLD_LOCAL). The dependency list
	// is opened first, so the library finds them by their names.
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data = nullptr) override;
	Error close_dynamic_library(void *p_library_handle) override;
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false) override;

	String get_name() const override;
	String get_distribution_name() const override;
	String get_version() const override;

	MainLoop *get_main_loop() const override;

	DateTime get_datetime(bool p_utc = false) const override;
	TimeZoneInfo get_time_zone_info() const override;
	double get_unix_time() const override;

	void delay_usec(uint32_t p_usec) const override;
	uint64_t get_ticks_usec() const override;

	// From /proc/meminfo, and the calling thread's stack size.
	Dictionary get_memory_info() const override;
	String get_locale() const override;

	// Through iconv; "" names UTF-8, the system's own encoding here.
	String multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const override;
	PackedByteArray string_to_multibyte(const String &p_encoding, const String &p_string) const override;
	// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
	String get_data_dir() const override;
	String get_temp_dir() const override;
	String get_user_data_dir_for(const String &p_user_dir) const override;
	// The file offset of the executable's "pck" section; 0 without one.
	uint64_t get_embedded_pck_offset() const override;

	OS_Linux();
	~OS_Linux() override;
};
