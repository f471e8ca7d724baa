#include "core/core_bind.h"

#include "core/base/thread.h"
#include "core/config/engine.h"
#include "core/config/settings_front.h"
#include "core/io/file_access.h"
#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "core/object/overridable_method.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/keyboard.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

#include <cstdio>

namespace core_bind {

namespace core_bind_local {

List<String> to_list(const Vector<String> &p_strings) {
	List<String> list;
	for (const String &string : p_strings) {
		list.push_back(string);
	}
	return list;
}

Vector<String> to_vector(const List<String> &p_strings) {
	Vector<String> vector;
	vector.resize(p_strings.size());
	String *write = vector.ptrw();
	for (const String &string : p_strings) {
		*write++ = string;
	}
	return vector;
}

// The shapes of the two overridable logger methods, for the signature hash
// that finds a native extension's overrides.
MethodInfo log_error_shape() {
	MethodInfo info("_log_error");
	info.flags = METHOD_FLAG_VIRTUAL;
	info.arguments.push_back(PropertyInfo(Variant::STRING, "function"));
	info.arguments.push_back(PropertyInfo(Variant::STRING, "file"));
	info.arguments.push_back(PropertyInfo(Variant::INT, "line"));
	info.arguments.push_back(PropertyInfo(Variant::STRING, "code"));
	info.arguments.push_back(PropertyInfo(Variant::STRING, "rationale"));
	info.arguments.push_back(PropertyInfo(Variant::BOOL, "editor_notify"));
	info.arguments.push_back(PropertyInfo(Variant::INT, "error_type"));
	info.arguments.push_back(PropertyInfo(Variant::ARRAY, "script_backtraces", PROPERTY_HINT_ARRAY_TYPE, "ScriptBacktrace"));
	return info;
}

MethodInfo log_message_shape() {
	MethodInfo info("_log_message");
	info.flags = METHOD_FLAG_VIRTUAL;
	info.arguments.push_back(PropertyInfo(Variant::STRING, "message"));
	info.arguments.push_back(PropertyInfo(Variant::BOOL, "error"));
	return info;
}

// Calls a native extension's override through the object's remembered
// lookup, kept in an atomic since loggers run on any thread.
bool call_logger_extension(const Object *p_object, std::atomic<void *> &r_function, const StringName &p_name, const MethodInfo &p_shape, const void **p_args) {
	void *function = r_function.load(std::memory_order_acquire);
	const bool called = OverridableMethod::call_extension(p_object, function, p_name, p_shape.signature_hash(), p_args, nullptr);
	r_function.store(function, std::memory_order_release);
	return called;
}

PackedStringArray to_strings(const LocalVector<StringName> &p_names) {
	PackedStringArray strings;
	strings.resize(int(p_names.size()));
	String *write = strings.ptrw();
	for (const StringName &name : p_names) {
		*write++ = name;
	}
	return strings;
}

template <typename T>
PackedStringArray to_strings(const List<T> &p_names) {
	PackedStringArray strings;
	strings.resize(p_names.size());
	String *write = strings.ptrw();
	for (const T &name : p_names) {
		*write++ = name;
	}
	return strings;
}

} // namespace core_bind_local

/* Logger */

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_error_type, const TypedArray<ScriptBacktrace> &p_script_backtraces) {
	const String function = String::from_utf8(p_function ? p_function : "");
	const String file = String::from_utf8(p_file ? p_file : "");
	const String code = String::from_utf8(p_code ? p_code : "");
	const String rationale = String::from_utf8(p_rationale ? p_rationale : "");
	const StringName name("_log_error");

	const Variant args[8] = { function, file, p_line, code, rationale, p_editor_notify, int(p_error_type), p_script_backtraces };
	const Variant *arg_pointers[8] = { &args[0], &args[1], &args[2], &args[3], &args[4], &args[5], &args[6], &args[7] };
	Variant ret;
	if (OverridableMethod::call_script(this, name, arg_pointers, 8, ret) || !_get_extension()) {
		return;
	}
	const int64_t line = p_line;
	const uint8_t editor_notify = p_editor_notify ? 1 : 0;
	const int64_t error_type = p_error_type;
	const Array backtraces = p_script_backtraces;
	const void *native_args[8] = { &function, &file, &line, &code, &rationale, &editor_notify, &error_type, &backtraces };
	core_bind_local::call_logger_extension(this, log_error_function, name, core_bind_local::log_error_shape(), native_args);
}

void Logger::log_message(const String &p_message, bool p_error) {
	const StringName name("_log_message");
	const Variant args[2] = { p_message, p_error };
	const Variant *arg_pointers[2] = { &args[0], &args[1] };
	Variant ret;
	if (OverridableMethod::call_script(this, name, arg_pointers, 2, ret) || !_get_extension()) {
		return;
	}
	const uint8_t error = p_error ? 1 : 0;
	const void *native_args[2] = { &p_message, &error };
	core_bind_local::call_logger_extension(this, log_message_function, name, core_bind_local::log_message_shape(), native_args);
}

void Logger::_bind_methods() {
	QUARN_BIND_ENUM_CONSTANT(ERROR_TYPE_ERROR);
	QUARN_BIND_ENUM_CONSTANT(ERROR_TYPE_WARNING);
	QUARN_BIND_ENUM_CONSTANT(ERROR_TYPE_SCRIPT);
	QUARN_BIND_ENUM_CONSTANT(ERROR_TYPE_SHADER);
}

/* OS::LoggerBind */

LocalVector<Ref<core_bind::Logger>> OS::LoggerBind::_snapshot() const {
	MutexLock guard(lock);
	return loggers;
}

int OS::LoggerBind::get_logger_count() const {
	MutexLock guard(lock);
	return int(loggers.size());
}

void OS::LoggerBind::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!::Logger::is_enabled_for(p_err)) {
		return;
	}
	// Short lines are formatted without touching the heap.
	constexpr int STATIC_BUFFER_SIZE = 1024;
	char static_buffer[STATIC_BUFFER_SIZE] = {};
	char *buffer = static_buffer;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int length = vsnprintf(buffer, STATIC_BUFFER_SIZE, p_format, p_list);
	if (length >= STATIC_BUFFER_SIZE) {
		buffer = static_cast<char *>(Memory::alloc_static(size_t(length) + 1));
		vsnprintf(buffer, size_t(length) + 1, p_format, list_copy);
	}
	va_end(list_copy);

	const String text = length > 0 ? String::from_utf8(buffer, length) : String();
	if (buffer != static_buffer) {
		Memory::free_static(buffer);
	}
	if (length < 0) {
		return;
	}
	for (const Ref<core_bind::Logger> &logger : _snapshot()) {
		logger->log_message(text, p_err);
	}
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorReportKind p_type, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces) {
	if (!::Logger::is_enabled_for(true)) {
		return;
	}
	// Built once per record and shared by every logger.
	TypedArray<ScriptBacktrace> backtraces;
	if (p_script_backtraces) {
		backtraces.resize(p_script_backtraces->size());
		for (int i = 0; i < p_script_backtraces->size(); i++) {
			backtraces.set(i, (*p_script_backtraces)[i]);
		}
	}
	for (const Ref<core_bind::Logger> &logger : _snapshot()) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, core_bind::Logger::ErrorType(p_type), backtraces);
	}
}

OS::LoggerBind::~LoggerBind() {
	// The chain may go before the script-facing OS does.
	OS *os = OS::singleton;
	if (os) {
		MutexLock guard(os->logger_bind_lock);
		if (os->logger_bind == this) {
			os->logger_bind = nullptr;
		}
	}
	LocalVector<Ref<core_bind::Logger>> released;
	{
		MutexLock guard(lock);
		released = std::move(loggers);
		loggers.clear();
	}
}

/* OS */

OS *OS::singleton = nullptr;

OS *OS::get_singleton() {
	return singleton;
}

namespace core_bind_local {

void remove_loggers_of_language(ScriptLanguage *p_language) {
	if (OS::get_singleton()) {
		OS::get_singleton()->remove_loggers_of_language(p_language);
	}
}

} // namespace core_bind_local

OS::OS() {
	// A second instance (the registry's sample of the class) leaves the
	// singleton alone.
	if (!singleton) {
		singleton = this;
		ScriptRegistry::set_language_finishing_hook(&core_bind_local::remove_loggers_of_language);
	}
}

OS::~OS() {
	if (singleton == this) {
		ScriptRegistry::set_language_finishing_hook(nullptr);
		singleton = nullptr;
	}
	// Every script logger goes; the forwarder stays with the core chain.
	LocalVector<Ref<core_bind::Logger>> released;
	{
		MutexLock guard(logger_bind_lock);
		if (logger_bind) {
			MutexLock list_guard(logger_bind->lock);
			released = std::move(logger_bind->loggers);
			logger_bind->loggers.clear();
		}
	}
}

PackedStringArray OS::get_connected_midi_inputs() {
	return ::OS::get_singleton()->get_connected_midi_inputs();
}

void OS::open_midi_inputs() {
	::OS::get_singleton()->open_midi_inputs();
}

void OS::close_midi_inputs() {
	::OS::get_singleton()->close_midi_inputs();
}

int OS::execute(const String &p_path, const Vector<String> &p_arguments, Array p_output, bool p_read_stderr, bool p_open_console) {
	String pipe;
	int exitcode = 0;
	const Error err = ::OS::get_singleton()->execute(p_path, core_bind_local::to_list(p_arguments), &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
	if (!::ClassDB::is_default_array_argument(p_output)) {
		p_output.push_back(pipe);
	}
	return err != OK ? -1 : exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	return ::OS::get_singleton()->execute_with_pipe(p_path, core_bind_local::to_list(p_arguments), p_blocking);
}

int OS::create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console) {
	::OS::ProcessID pid = 0;
	const Error err = ::OS::get_singleton()->create_process(p_path, core_bind_local::to_list(p_arguments), &pid, p_open_console);
	return err != OK ? -1 : int(pid);
}

int OS::create_instance(const Vector<String> &p_arguments) {
	::OS::ProcessID pid = 0;
	const Error err = ::OS::get_singleton()->create_instance(core_bind_local::to_list(p_arguments), &pid);
	return err != OK ? -1 : int(pid);
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
	return ::OS::get_singleton()->open_with_program(p_program_path, core_bind_local::to_list(p_paths));
}

Error OS::kill(int p_pid) {
	return ::OS::get_singleton()->kill(::OS::ProcessID(p_pid));
}

bool OS::is_process_running(int p_pid) const {
	return ::OS::get_singleton()->is_process_running(::OS::ProcessID(p_pid));
}

int OS::get_process_exit_code(int p_pid) const {
	return ::OS::get_singleton()->get_process_exit_code(::OS::ProcessID(p_pid));
}

int OS::get_process_id() const {
	return ::OS::get_singleton()->get_process_id();
}

Error OS::shell_open(const String &p_uri) {
	if (p_uri.begins_with("res://")) {
		WARN_PRINT("Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_open()`.");
	} else if (p_uri.begins_with("user://")) {
		WARN_PRINT("Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_open()`.");
	}
	return ::OS::get_singleton()->shell_open(p_uri);
}

Error OS::shell_show_in_file_manager(const String &p_path, bool p_open_folder) {
	if (p_path.begins_with("res://")) {
		WARN_PRINT("Attempting to explore file path with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.");
	} else if (p_path.begins_with("user://")) {
		WARN_PRINT("Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.");
	}
	return ::OS::get_singleton()->shell_show_in_file_manager(p_path, p_open_folder);
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	::OS::get_singleton()->set_restart_on_exit(p_restart, core_bind_local::to_list(p_restart_arguments));
}

bool OS::is_restart_on_exit_set() const {
	return ::OS::get_singleton()->is_restart_on_exit_set();
}

Vector<String> OS::get_restart_on_exit_arguments() const {
	return core_bind_local::to_vector(::OS::get_singleton()->get_restart_on_exit_arguments());
}

void OS::alert(const String &p_alert, const String &p_title) {
	::OS::get_singleton()->alert(p_alert, p_title);
}

void OS::crash(const String &p_message) {
	CRASH_NOW_MSG(p_message);
}

bool OS::has_environment(const String &p_var) const {
	return ::OS::get_singleton()->has_environment(p_var);
}

String OS::get_environment(const String &p_var) const {
	return ::OS::get_singleton()->get_environment(p_var);
}

void OS::set_environment(const String &p_var, const String &p_value) const {
	::OS::get_singleton()->set_environment(p_var, p_value);
}

void OS::unset_environment(const String &p_var) const {
	::OS::get_singleton()->unset_environment(p_var);
}

Vector<String> OS::get_cmdline_args() {
	return core_bind_local::to_vector(::OS::get_singleton()->get_cmdline_args());
}

Vector<String> OS::get_cmdline_user_args() {
	return core_bind_local::to_vector(::OS::get_singleton()->get_cmdline_user_args());
}

String OS::get_executable_path() const {
	return ::OS::get_singleton()->get_executable_path();
}

String OS::get_name() const {
	return ::OS::get_singleton()->get_name();
}

String OS::get_distribution_name() const {
	return ::OS::get_singleton()->get_distribution_name();
}

String OS::get_version() const {
	return ::OS::get_singleton()->get_version();
}

String OS::get_version_alias() const {
	return ::OS::get_singleton()->get_version_alias();
}

String OS::get_model_name() const {
	return ::OS::get_singleton()->get_model_name();
}

String OS::get_unique_id() const {
	return ::OS::get_singleton()->get_unique_id();
}

int OS::get_processor_count() const {
	return ::OS::get_singleton()->get_processor_count();
}

String OS::get_processor_name() const {
	return ::OS::get_singleton()->get_processor_name();
}

Vector<String> OS::get_video_adapter_driver_info() const {
	return ::OS::get_singleton()->get_video_adapter_driver_info();
}

String OS::get_locale() const {
	return ::OS::get_singleton()->get_locale();
}

String OS::get_locale_language() const {
	return ::OS::get_singleton()->get_locale_language();
}

Dictionary OS::get_memory_info() const {
	return ::OS::get_singleton()->get_memory_info();
}

uint64_t OS::get_static_memory_usage() const {
	return ::OS::get_singleton()->get_static_memory_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return ::OS::get_singleton()->get_static_memory_peak_usage();
}

String OS::get_system_ca_certificates() {
	return ::OS::get_singleton()->get_system_ca_certificates();
}

bool OS::is_userfs_persistent() const {
	return ::OS::get_singleton()->is_userfs_persistent();
}

bool OS::is_sandboxed() const {
	return ::OS::get_singleton()->is_sandboxed();
}

bool OS::is_stdout_verbose() const {
	return ::OS::get_singleton()->is_stdout_verbose();
}

bool OS::has_feature(const String &p_feature) const {
	// The settings' generation moves whenever a setting, the project's
	// custom features among them, changes: the answers asked before are
	// dropped then.
	const uint32_t generation = settings_front::settings_generation.load(std::memory_order_acquire);
	{
		MutexLock guard(feature_cache_lock);
		if (feature_cache_generation != generation) {
			feature_cache.clear();
			feature_cache_generation = generation;
		}
		const bool *cached = feature_cache.getptr(p_feature);
		if (cached) {
			return *cached;
		}
	}
	// Asked without the lock: the core reads the project settings.
	const bool answer = ::OS::get_singleton()->has_feature(p_feature);
	MutexLock guard(feature_cache_lock);
	if (feature_cache_generation == generation) {
		feature_cache.insert(p_feature, answer);
	}
	return answer;
}

Vector<String> OS::get_system_fonts() const {
	return ::OS::get_singleton()->get_system_fonts();
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path(p_font_name, p_weight, p_stretch, p_italic);
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path_for_text(p_font_name, p_text, p_locale, p_script, p_weight, p_stretch, p_italic);
}

String OS::get_user_data_dir() const {
	return ::OS::get_singleton()->get_user_data_dir();
}

String OS::get_config_dir() const {
	return ::OS::get_singleton()->get_config_dir();
}

String OS::get_data_dir() const {
	return ::OS::get_singleton()->get_data_dir();
}

String OS::get_cache_dir() const {
	return ::OS::get_singleton()->get_cache_dir();
}

String OS::get_temp_dir() const {
	return ::OS::get_singleton()->get_temp_dir();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	return ::OS::get_singleton()->get_system_dir(::OS::SystemDir(p_dir), p_shared_storage);
}

Error OS::move_to_trash(const String &p_path) const {
	return ::OS::get_singleton()->move_to_trash(p_path);
}

void OS::set_use_file_access_save_and_swap(bool p_enable) {
	FileAccess::set_backup_save(p_enable);
}

void OS::delay_usec(int p_usec) const {
	ERR_FAIL_COND_MSG(p_usec < 0, vformat("Can't sleep for %d microseconds. The delay provided must be greater than or equal to 0 microseconds.", p_usec));
	::OS::get_singleton()->delay_usec(uint32_t(p_usec));
}

void OS::delay_msec(int p_msec) const {
	ERR_FAIL_COND_MSG(p_msec < 0, vformat("Can't sleep for %d milliseconds. The delay provided must be greater than or equal to 0 milliseconds.", p_msec));
	// Delays beyond the 32-bit microsecond count (about 71 minutes) are cut
	// to the longest one it holds rather than wrapped to a short one.
	const uint64_t usec = uint64_t(p_msec) * 1000;
	::OS::get_singleton()->delay_usec(usec > UINT32_MAX ? UINT32_MAX : uint32_t(usec));
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
	::OS::get_singleton()->set_low_processor_usage_mode(p_enabled);
}

bool OS::is_in_low_processor_usage_mode() const {
	return ::OS::get_singleton()->is_in_low_processor_usage_mode();
}

void OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
	::OS::get_singleton()->set_low_processor_usage_mode_sleep_usec(p_usec);
}

int OS::get_low_processor_usage_mode_sleep_usec() const {
	return ::OS::get_singleton()->get_low_processor_usage_mode_sleep_usec();
}

void OS::set_delta_smoothing(bool p_enabled) {
	::OS::get_singleton()->set_delta_smoothing(p_enabled);
}

bool OS::is_delta_smoothing_enabled() const {
	return ::OS::get_singleton()->is_delta_smoothing_enabled();
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_string_from_stdin(p_buffer_size);
}

PackedByteArray OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_buffer_from_stdin(p_buffer_size);
}

OS::StdHandleType OS::get_stdin_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdin_type());
}

OS::StdHandleType OS::get_stdout_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdout_type());
}

OS::StdHandleType OS::get_stderr_type() const {
	return StdHandleType(::OS::get_singleton()->get_stderr_type());
}

String OS::get_keycode_string(Key p_code) const {
	return ::get_keycode_string(p_code);
}

bool OS::is_keycode_unicode(char32_t p_unicode) const {
	return ::is_keycode_unicode(p_unicode);
}

Key OS::find_keycode_from_string(const String &p_code) const {
	return ::find_keycode_from_string(p_code);
}

Error OS::set_thread_name(const String &p_name) {
	return ::Thread::set_name(p_name);
}

uint64_t OS::get_thread_caller_id() const {
	return ::Thread::get_caller_id();
}

bool OS::request_permission(const String &p_name) {
	return ::OS::get_singleton()->request_permission(p_name);
}

bool OS::request_permissions() {
	return ::OS::get_singleton()->request_permissions();
}

Vector<String> OS::get_granted_permissions() const {
	return ::OS::get_singleton()->get_granted_permissions();
}

void OS::revoke_granted_permissions() {
	::OS::get_singleton()->revoke_granted_permissions();
}

PackedByteArray OS::get_entropy(int p_bytes) {
	PackedByteArray buffer;
	// A negative size is refused (and reported) by the resize.
	if (buffer.resize(p_bytes) != OK) {
		return PackedByteArray();
	}
	const Error err = ::OS::get_singleton()->get_entropy(buffer.ptrw(), p_bytes);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return buffer;
}

void OS::add_logger(RequiredParam<core_bind::Logger> rp_logger) {
	ERR_FAIL_REQUIRED(rp_logger);
	bool already_added = false;
	{
		MutexLock guard(logger_bind_lock);
		if (!logger_bind) {
			logger_bind = memnew(LoggerBind);
			::OS::get_singleton()->add_logger(logger_bind);
		}
		MutexLock list_guard(logger_bind->lock);
		already_added = logger_bind->loggers.find(Ref<core_bind::Logger>(rp_logger.ptr())) != -1;
		if (!already_added) {
			logger_bind->loggers.push_back(Ref<core_bind::Logger>(rp_logger.ptr()));
		}
	}
	// Reported once the locks are free: the report reaches the loggers.
	if (already_added) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"logger_bind->loggers.find(p_logger) != -1\" is true.", "Could not add logger, as it has already been added.");
	}
}

void OS::remove_logger(RequiredParam<core_bind::Logger> rp_logger) {
	ERR_FAIL_REQUIRED(rp_logger);
	Ref<core_bind::Logger> removed;
	{
		MutexLock guard(logger_bind_lock);
		if (logger_bind) {
			MutexLock list_guard(logger_bind->lock);
			const int64_t index = logger_bind->loggers.find(Ref<core_bind::Logger>(rp_logger.ptr()));
			if (index != -1) {
				removed = logger_bind->loggers[index];
				logger_bind->loggers.remove_at(index);
			}
		}
	}
	if (removed.is_null()) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added.");
	}
}

void OS::remove_loggers_of_language(const ScriptLanguage *p_language) {
	LocalVector<Ref<core_bind::Logger>> removed;
	MutexLock guard(logger_bind_lock);
	if (!logger_bind) {
		return;
	}
	MutexLock list_guard(logger_bind->lock);
	for (uint32_t i = 0; i < logger_bind->loggers.size();) {
		const Ref<core_bind::Logger> &logger = logger_bind->loggers[i];
		ScriptInstance *instance = logger.is_valid() ? logger->get_script_instance() : nullptr;
		if (instance && instance->get_language() == p_language) {
			removed.push_back(logger);
			logger_bind->loggers.remove_at(i);
		} else {
			i++;
		}
	}
}

void OS::_bind_methods() {
	::ClassDB::bind_method("get_entropy", &OS::get_entropy);
	::ClassDB::bind_method("get_system_ca_certificates", &OS::get_system_ca_certificates);
	::ClassDB::bind_method("get_connected_midi_inputs", &OS::get_connected_midi_inputs);
	::ClassDB::bind_method("open_midi_inputs", &OS::open_midi_inputs);
	::ClassDB::bind_method("close_midi_inputs", &OS::close_midi_inputs);

	::ClassDB::bind_method("alert", &OS::alert, Variant("Alert!"));
	::ClassDB::bind_method("crash", &OS::crash);

	::ClassDB::bind_method("set_low_processor_usage_mode", &OS::set_low_processor_usage_mode);
	::ClassDB::bind_method("is_in_low_processor_usage_mode", &OS::is_in_low_processor_usage_mode);
	::ClassDB::bind_method("set_low_processor_usage_mode_sleep_usec", &OS::set_low_processor_usage_mode_sleep_usec);
	::ClassDB::bind_method("get_low_processor_usage_mode_sleep_usec", &OS::get_low_processor_usage_mode_sleep_usec);
	::ClassDB::bind_method("set_delta_smoothing", &OS::set_delta_smoothing);
	::ClassDB::bind_method("is_delta_smoothing_enabled", &OS::is_delta_smoothing_enabled);

	::ClassDB::bind_method("get_processor_count", &OS::get_processor_count);
	::ClassDB::bind_method("get_processor_name", &OS::get_processor_name);

	::ClassDB::bind_method("get_system_fonts", &OS::get_system_fonts);
	::ClassDB::bind_method("get_system_font_path", &OS::get_system_font_path, Variant(400), Variant(100), Variant(false));
	::ClassDB::bind_method("get_system_font_path_for_text", &OS::get_system_font_path_for_text, Variant(String()), Variant(String()), Variant(400), Variant(100), Variant(false));
	::ClassDB::bind_method("get_executable_path", &OS::get_executable_path);

	::ClassDB::bind_method("read_string_from_stdin", &OS::read_string_from_stdin, Variant(int64_t(1024)));
	::ClassDB::bind_method("read_buffer_from_stdin", &OS::read_buffer_from_stdin, Variant(int64_t(1024)));
	::ClassDB::bind_method("get_stdin_type", &OS::get_stdin_type);
	::ClassDB::bind_method("get_stdout_type", &OS::get_stdout_type);
	::ClassDB::bind_method("get_stderr_type", &OS::get_stderr_type);

	::ClassDB::bind_method("execute", &OS::execute, Variant(::ClassDB::get_default_array_argument()), Variant(false), Variant(false));
	::ClassDB::bind_method("execute_with_pipe", &OS::execute_with_pipe, Variant(true));
	::ClassDB::bind_method("create_process", &OS::create_process, Variant(false));
	::ClassDB::bind_method("create_instance", &OS::create_instance);
	::ClassDB::bind_method("open_with_program", &OS::open_with_program);
	::ClassDB::bind_method("kill", &OS::kill);
	::ClassDB::bind_method("shell_open", &OS::shell_open);
	::ClassDB::bind_method("shell_show_in_file_manager", &OS::shell_show_in_file_manager, Variant(true));
	::ClassDB::bind_method("is_process_running", &OS::is_process_running);
	::ClassDB::bind_method("get_process_exit_code", &OS::get_process_exit_code);
	::ClassDB::bind_method("get_process_id", &OS::get_process_id);

	::ClassDB::bind_method("has_environment", &OS::has_environment);
	::ClassDB::bind_method("get_environment", &OS::get_environment);
	::ClassDB::bind_method("set_environment", &OS::set_environment);
	::ClassDB::bind_method("unset_environment", &OS::unset_environment);

	::ClassDB::bind_method("get_name", &OS::get_name);
	::ClassDB::bind_method("get_distribution_name", &OS::get_distribution_name);
	::ClassDB::bind_method("get_version", &OS::get_version);
	::ClassDB::bind_method("get_version_alias", &OS::get_version_alias);
	::ClassDB::bind_method("get_cmdline_args", &OS::get_cmdline_args);
	::ClassDB::bind_method("get_cmdline_user_args", &OS::get_cmdline_user_args);

	::ClassDB::bind_method("get_video_adapter_driver_info", &OS::get_video_adapter_driver_info);

	::ClassDB::bind_method("set_restart_on_exit", &OS::set_restart_on_exit, Variant(Vector<String>()));
	::ClassDB::bind_method("is_restart_on_exit_set", &OS::is_restart_on_exit_set);
	::ClassDB::bind_method("get_restart_on_exit_arguments", &OS::get_restart_on_exit_arguments);

	::ClassDB::bind_method("delay_usec", &OS::delay_usec);
	::ClassDB::bind_method("delay_msec", &OS::delay_msec);
	::ClassDB::bind_method("get_locale", &OS::get_locale);
	::ClassDB::bind_method("get_locale_language", &OS::get_locale_language);
	::ClassDB::bind_method("get_model_name", &OS::get_model_name);

	::ClassDB::bind_method("is_userfs_persistent", &OS::is_userfs_persistent);
	::ClassDB::bind_method("is_stdout_verbose", &OS::is_stdout_verbose);

	::ClassDB::bind_method("is_debug_build", &OS::is_debug_build);

	::ClassDB::bind_method("get_static_memory_usage", &OS::get_static_memory_usage);
	::ClassDB::bind_method("get_static_memory_peak_usage", &OS::get_static_memory_peak_usage);
	::ClassDB::bind_method("get_memory_info", &OS::get_memory_info);

	::ClassDB::bind_method("move_to_trash", &OS::move_to_trash);
	::ClassDB::bind_method("get_user_data_dir", &OS::get_user_data_dir);
	::ClassDB::bind_method("get_system_dir", &OS::get_system_dir, Variant(true));
	::ClassDB::bind_method("get_config_dir", &OS::get_config_dir);
	::ClassDB::bind_method("get_data_dir", &OS::get_data_dir);
	::ClassDB::bind_method("get_cache_dir", &OS::get_cache_dir);
	::ClassDB::bind_method("get_temp_dir", &OS::get_temp_dir);
	::ClassDB::bind_method("get_unique_id", &OS::get_unique_id);

	::ClassDB::bind_method("get_keycode_string", &OS::get_keycode_string);
	::ClassDB::bind_method("is_keycode_unicode", &OS::is_keycode_unicode);
	::ClassDB::bind_method("find_keycode_from_string", &OS::find_keycode_from_string);

	::ClassDB::bind_method("set_use_file_access_save_and_swap", &OS::set_use_file_access_save_and_swap);

	::ClassDB::bind_method("set_thread_name", &OS::set_thread_name);
	::ClassDB::bind_method("get_thread_caller_id", &OS::get_thread_caller_id);
	::ClassDB::bind_method("get_main_thread_id", &OS::get_main_thread_id);

	::ClassDB::bind_method("has_feature", &OS::has_feature);
	::ClassDB::bind_method("is_sandboxed", &OS::is_sandboxed);

	::ClassDB::bind_method("request_permission", &OS::request_permission);
	::ClassDB::bind_method("request_permissions", &OS::request_permissions);
	::ClassDB::bind_method("get_granted_permissions", &OS::get_granted_permissions);
	::ClassDB::bind_method("revoke_granted_permissions", &OS::revoke_granted_permissions);

	::ClassDB::bind_method("add_logger", &OS::add_logger);
	::ClassDB::bind_method("remove_logger", &OS::remove_logger);

	const StringName cls = get_class_static();
	::ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "low_processor_usage_mode"), "set_low_processor_usage_mode", "is_in_low_processor_usage_mode");
	::ClassDB::add_property(cls, PropertyInfo(Variant::INT, "low_processor_usage_mode_sleep_usec"), "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec");
	::ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "delta_smoothing"), "set_delta_smoothing", "is_delta_smoothing_enabled");
	::ClassDB::set_property_default(cls, "low_processor_usage_mode", false);
	::ClassDB::set_property_default(cls, "low_processor_usage_mode_sleep_usec", 6900);

	QUARN_BIND_ENUM_CONSTANT(RENDERING_DRIVER_VULKAN);
	QUARN_BIND_ENUM_CONSTANT(RENDERING_DRIVER_OPENGL3);
	QUARN_BIND_ENUM_CONSTANT(RENDERING_DRIVER_D3D12);
	QUARN_BIND_ENUM_CONSTANT(RENDERING_DRIVER_METAL);

	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_DESKTOP);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_DCIM);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_DOCUMENTS);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_DOWNLOADS);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_MOVIES);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_MUSIC);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_PICTURES);
	QUARN_BIND_ENUM_CONSTANT(SYSTEM_DIR_RINGTONES);

	QUARN_BIND_ENUM_CONSTANT(STD_HANDLE_INVALID);
	QUARN_BIND_ENUM_CONSTANT(STD_HANDLE_CONSOLE);
	QUARN_BIND_ENUM_CONSTANT(STD_HANDLE_FILE);
	QUARN_BIND_ENUM_CONSTANT(STD_HANDLE_PIPE);
	QUARN_BIND_ENUM_CONSTANT(STD_HANDLE_UNKNOWN);
}

void OS::_bind_compatibility_methods() {
	// Older method hashes: the stdin readers without a default size, the
	// string reader without an argument, and the piped run without the
	// blocking flag.
	::ClassDB::bind_compatibility_method("read_string_from_stdin", &OS::read_string_from_stdin);
	::ClassDB::bind_compatibility_method("read_buffer_from_stdin", &OS::read_buffer_from_stdin);
	::ClassDB::bind_compatibility_method("read_string_from_stdin", &OS::_read_string_from_stdin_compat);
	::ClassDB::bind_compatibility_method("execute_with_pipe", &OS::_execute_with_pipe_compat);
}

/* ClassDB */

namespace special {

PackedStringArray ClassDB::get_class_list() const {
	LocalVector<StringName> classes;
	::ClassDB::get_class_list(classes);
	PackedStringArray names = core_bind_local::to_strings(classes);
	// By character codes, whatever order the registry keeps.
	names.sort();
	return names;
}

PackedStringArray ClassDB::get_inheriters_from_class(const StringName &p_class) const {
	LocalVector<StringName> classes;
	::ClassDB::get_inheriters_from_class(p_class, classes);
	return core_bind_local::to_strings(classes);
}

StringName ClassDB::get_parent_class(const StringName &p_class) const {
	return ::ClassDB::get_parent_class(p_class);
}

bool ClassDB::class_exists(const StringName &p_class) const {
	return ::ClassDB::class_exists(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
	return ::ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDB::can_instantiate(const StringName &p_class) const {
	return ::ClassDB::can_instantiate(p_class);
}

Variant ClassDB::instantiate(const StringName &p_class) const {
	Object *object = ::ClassDB::instantiate(p_class);
	if (!object) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted) {
		// The value becomes the object's only owner once the temporary
		// reference goes.
		const Ref<RefCounted> reference(counted);
		return Variant(reference);
	}
	return Variant(object);
}

ClassDB::APIType ClassDB::class_get_api_type(const StringName &p_class) const {
	return APIType(::ClassDB::get_api_type(p_class));
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
	return ::ClassDB::has_signal(p_class, p_signal, false);
}

Dictionary ClassDB::class_get_signal(const StringName &p_class, const StringName &p_signal) const {
	MethodInfo signal;
	if (::ClassDB::get_signal(p_class, p_signal, &signal)) {
		return signal.operator Dictionary();
	}
	return Dictionary();
}

TypedArray<Dictionary> ClassDB::class_get_signal_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> signals;
	::ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
	return convert_method_list(&signals);
}

TypedArray<Dictionary> ClassDB::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
	List<PropertyInfo> properties;
	::ClassDB::get_property_list(p_class, &properties, p_no_inheritance);
	return convert_property_list(&properties);
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_getter(p_class, p_property);
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_setter(p_class, p_property);
}

Variant ClassDB::class_get_property(RequiredParam<Object> rp_object, const StringName &p_property) const {
	ERR_FAIL_REQUIRED_V(rp_object, Variant());
	Variant value;
	::ClassDB::get_property(rp_object.ptr(), p_property, value);
	return value;
}

Error ClassDB::class_set_property(RequiredParam<Object> rp_object, const StringName &p_property, const Variant &p_value) const {
	ERR_FAIL_REQUIRED_V(rp_object, ERR_INVALID_PARAMETER);
	bool valid = false;
	if (!::ClassDB::set_property(rp_object.ptr(), p_property, p_value, &valid)) {
		return ERR_UNAVAILABLE;
	}
	return valid ? OK : ERR_INVALID_DATA;
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property) const {
	bool valid = false;
	const Variant value = ::ClassDB::get_property_default_value(p_class, p_property, &valid);
	return valid ? value : Variant();
}

bool ClassDB::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

int ClassDB::class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::get_method_argument_count(p_class, p_method, nullptr, p_no_inheritance);
}

TypedArray<Dictionary> ClassDB::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> methods;
	::ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
	return convert_method_list(&methods);
}

Variant ClassDB::class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
	if (p_argcount < 2) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		return Variant();
	}
	for (int i = 0; i < 2; i++) {
		const Variant::Type type = p_arguments[i]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			return Variant();
		}
	}
	const StringName class_name = *p_arguments[0];
	const StringName method = *p_arguments[1];
	const MethodBind *bind = ::ClassDB::get_method(class_name, method);
	ERR_FAIL_NULL_V_MSG(bind, Variant(), "Cannot find static method.");
	if (!bind->is_static()) {
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL", "Method is not static.");
		return Variant();
	}
	return bind->call(nullptr, p_arguments + 2, p_argcount - 2, r_call_error);
}

PackedStringArray ClassDB::class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance) const {
	List<String> constants;
	::ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
	return core_bind_local::to_strings(constants);
}

bool ClassDB::class_has_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	::ClassDB::get_integer_constant(p_class, p_name, &found);
	return found;
}

int64_t ClassDB::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	const int64_t value = ::ClassDB::get_integer_constant(p_class, p_name, &found);
	ERR_FAIL_COND_V(!found, 0);
	return value;
}

bool ClassDB::class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

PackedStringArray ClassDB::class_get_enum_list(const StringName &p_class, bool p_no_inheritance) const {
	List<StringName> enums;
	::ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
	return core_bind_local::to_strings(enums);
}

PackedStringArray ClassDB::class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	List<StringName> constants;
	::ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
	return core_bind_local::to_strings(constants);
}

StringName ClassDB::class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

bool ClassDB::is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	return ::ClassDB::is_enum_bitfield(p_class, p_enum, p_no_inheritance);
}

bool ClassDB::is_class_enabled(const StringName &p_class) const {
	return ::ClassDB::is_class_enabled(p_class);
}

void ClassDB::_bind_methods() {
	::ClassDB::bind_method("get_class_list", &ClassDB::get_class_list);
	::ClassDB::bind_method("get_inheriters_from_class", &ClassDB::get_inheriters_from_class);
	::ClassDB::bind_method("get_parent_class", &ClassDB::get_parent_class);
	::ClassDB::bind_method("class_exists", &ClassDB::class_exists);
	::ClassDB::bind_method("is_parent_class", &ClassDB::is_parent_class);
	::ClassDB::bind_method("can_instantiate", &ClassDB::can_instantiate);
	::ClassDB::bind_method("instantiate", &ClassDB::instantiate);
	::ClassDB::bind_method("class_get_api_type", &ClassDB::class_get_api_type);
	::ClassDB::bind_method("class_has_signal", &ClassDB::class_has_signal);
	::ClassDB::bind_method("class_get_signal", &ClassDB::class_get_signal);
	::ClassDB::bind_method("class_get_signal_list", &ClassDB::class_get_signal_list, Variant(false));
	::ClassDB::bind_method("class_get_property_list", &ClassDB::class_get_property_list, Variant(false));
	::ClassDB::bind_method("class_get_property_getter", &ClassDB::class_get_property_getter);
	::ClassDB::bind_method("class_get_property_setter", &ClassDB::class_get_property_setter);
	::ClassDB::bind_method("class_get_property", &ClassDB::class_get_property);
	::ClassDB::bind_method("class_set_property", &ClassDB::class_set_property);
	::ClassDB::bind_method("class_get_property_default_value", &ClassDB::class_get_property_default_value);
	::ClassDB::bind_method("class_has_method", &ClassDB::class_has_method, Variant(false));
	::ClassDB::bind_method("class_get_method_argument_count", &ClassDB::class_get_method_argument_count, Variant(false));
	::ClassDB::bind_method("class_get_method_list", &ClassDB::class_get_method_list, Variant(false));

	MethodInfo call_static("class_call_static");
	call_static.flags = METHOD_FLAG_NORMAL;
	call_static.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "class"));
	call_static.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
	::ClassDB::bind_vararg_method("class_call_static", &ClassDB::class_call_static, call_static, Vector<Variant>(), true);

	::ClassDB::bind_method("class_get_integer_constant_list", &ClassDB::class_get_integer_constant_list, Variant(false));
	::ClassDB::bind_method("class_has_integer_constant", &ClassDB::class_has_integer_constant);
	::ClassDB::bind_method("class_get_integer_constant", &ClassDB::class_get_integer_constant);
	::ClassDB::bind_method("class_has_enum", &ClassDB::class_has_enum, Variant(false));
	::ClassDB::bind_method("class_get_enum_list", &ClassDB::class_get_enum_list, Variant(false));
	::ClassDB::bind_method("class_get_enum_constants", &ClassDB::class_get_enum_constants, Variant(false));
	::ClassDB::bind_method("class_get_integer_constant_enum", &ClassDB::class_get_integer_constant_enum, Variant(false));
	::ClassDB::bind_method("is_class_enum_bitfield", &ClassDB::is_class_enum_bitfield, Variant(false));
	::ClassDB::bind_method("is_class_enabled", &ClassDB::is_class_enabled);

	QUARN_BIND_ENUM_CONSTANT(API_CORE);
	QUARN_BIND_ENUM_CONSTANT(API_EDITOR);
	QUARN_BIND_ENUM_CONSTANT(API_EXTENSION);
	QUARN_BIND_ENUM_CONSTANT(API_EDITOR_EXTENSION);
	QUARN_BIND_ENUM_CONSTANT(API_NONE);
}

} // namespace special

/* Engine */

Engine *Engine::singleton = nullptr;

Engine *Engine::get_singleton() {
	return singleton;
}

Engine::Engine() {
	if (!singleton) {
		singleton = this;
	}
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::set_physics_ticks_per_second(int p_ips) {
	::Engine::get_singleton()->set_physics_ticks_per_second(p_ips);
}

int Engine::get_physics_ticks_per_second() const {
	return ::Engine::get_singleton()->get_physics_ticks_per_second();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	::Engine::get_singleton()->set_max_physics_steps_per_frame(p_max_physics_steps);
}

int Engine::get_max_physics_steps_per_frame() const {
	return ::Engine::get_singleton()->get_max_physics_steps_per_frame();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	::Engine::get_singleton()->set_physics_jitter_fix(p_threshold);
}

double Engine::get_physics_jitter_fix() const {
	return ::Engine::get_singleton()->get_physics_jitter_fix();
}

double Engine::get_physics_interpolation_fraction() const {
	return ::Engine::get_singleton()->get_physics_interpolation_fraction();
}

void Engine::set_max_fps(int p_fps) {
	::Engine::get_singleton()->set_max_fps(p_fps);
}

int Engine::get_max_fps() const {
	return ::Engine::get_singleton()->get_max_fps();
}

void Engine::set_time_scale(double p_scale) {
	::Engine::get_singleton()->set_time_scale(p_scale);
}

double Engine::get_time_scale() {
	return ::Engine::get_singleton()->get_time_scale();
}

int Engine::get_frames_drawn() {
	return int(uint32_t(::Engine::get_singleton()->get_frames_drawn()));
}

double Engine::get_frames_per_second() const {
	return ::Engine::get_singleton()->get_frames_per_second();
}

uint64_t Engine::get_physics_frames() const {
	return ::Engine::get_singleton()->get_physics_frames();
}

uint64_t Engine::get_process_frames() const {
	return ::Engine::get_singleton()->get_process_frames();
}

MainLoop *Engine::get_main_loop() const {
	return ::OS::get_singleton()->get_main_loop();
}

Dictionary Engine::get_version_info() const {
	return ::Engine::get_singleton()->get_version_info();
}

Dictionary Engine::get_author_info() const {
	return ::Engine::get_singleton()->get_author_info();
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	return ::Engine::get_singleton()->get_copyright_info();
}

Dictionary Engine::get_donor_info() const {
	return ::Engine::get_singleton()->get_donor_info();
}

Dictionary Engine::get_license_info() const {
	return ::Engine::get_singleton()->get_license_info();
}

String Engine::get_license_text() const {
	return ::Engine::get_singleton()->get_license_text();
}

String Engine::get_architecture_name() const {
	return ::Engine::get_singleton()->get_architecture_name();
}

bool Engine::is_in_physics_frame() const {
	return ::Engine::get_singleton()->is_in_physics_frame();
}

bool Engine::has_singleton(const StringName &p_name) const {
	return ::Engine::get_singleton()->has_singleton(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	return ::Engine::get_singleton()->get_singleton_object(p_name);
}

void Engine::register_singleton(const StringName &p_name, RequiredParam<Object> rp_instance) {
	ERR_FAIL_REQUIRED(rp_instance);
	ERR_FAIL_COND_MSG(has_singleton(p_name), vformat("Singleton already registered: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!String(p_name).is_valid_ascii_identifier(), vformat("Singleton name is not a valid identifier: '%s'.", p_name));
	::Engine::Singleton record(p_name, rp_instance.ptr(), p_name);
	record.user_created = true;
	::Engine::get_singleton()->add_singleton(record);
}

void Engine::unregister_singleton(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!has_singleton(p_name), vformat("Attempt to remove unregistered singleton: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!::Engine::get_singleton()->is_singleton_user_created(p_name), vformat("Attempt to remove non-user created singleton: '%s'.", String(p_name)));
	::Engine::get_singleton()->remove_singleton(p_name);
}

Vector<String> Engine::get_singleton_list() const {
	List<::Engine::Singleton> singletons;
	::Engine::get_singleton()->list_singletons(&singletons);
	Vector<String> names;
	for (const ::Engine::Singleton &singleton_record : singletons) {
		names.push_back(singleton_record.name);
	}
	return names;
}

Error Engine::register_script_language(RequiredParam<ScriptLanguage> rp_language) {
	ERR_FAIL_REQUIRED_V(rp_language, ERR_INVALID_PARAMETER);
	return ScriptRegistry::register_language(rp_language.ptr());
}

Error Engine::unregister_script_language(RequiredParam<ScriptLanguage> rp_language) {
	ERR_FAIL_REQUIRED_V(rp_language, ERR_INVALID_PARAMETER);
	return ScriptRegistry::unregister_language(rp_language.ptr());
}

int Engine::get_script_language_count() {
	return ScriptRegistry::get_language_count();
}

ScriptLanguage *Engine::get_script_language(int p_index) const {
	return ScriptRegistry::get_language(p_index);
}

TypedArray<ScriptBacktrace> Engine::capture_script_backtraces(bool p_include_variables) const {
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptRegistry::collect_script_backtraces(p_include_variables);
	TypedArray<ScriptBacktrace> result;
	result.resize(backtraces.size());
	for (int i = 0; i < backtraces.size(); i++) {
		result.set(i, backtraces[i]);
	}
	return result;
}

bool Engine::is_embedded_in_editor() const {
	return ::Engine::get_singleton()->is_embedded_in_editor();
}

String Engine::get_write_movie_path() const {
	return ::Engine::get_singleton()->get_write_movie_path();
}

void Engine::set_print_to_stdout(bool p_enabled) {
	::Engine::get_singleton()->set_print_to_stdout(p_enabled);
}

bool Engine::is_printing_to_stdout() const {
	return ::Engine::get_singleton()->is_printing_to_stdout();
}

void Engine::set_print_error_messages(bool p_enabled) {
	::Engine::get_singleton()->set_print_error_messages(p_enabled);
}

bool Engine::is_printing_error_messages() const {
	return ::Engine::get_singleton()->is_printing_error_messages();
}

void Engine::_bind_methods() {
	::ClassDB::bind_method("set_physics_ticks_per_second", &Engine::set_physics_ticks_per_second);
	::ClassDB::bind_method("get_physics_ticks_per_second", &Engine::get_physics_ticks_per_second);
	::ClassDB::bind_method("set_max_physics_steps_per_frame", &Engine::set_max_physics_steps_per_frame);
	::ClassDB::bind_method("get_max_physics_steps_per_frame", &Engine::get_max_physics_steps_per_frame);
	::ClassDB::bind_method("set_physics_jitter_fix", &Engine::set_physics_jitter_fix);
	::ClassDB::bind_method("get_physics_jitter_fix", &Engine::get_physics_jitter_fix);
	::ClassDB::bind_method("get_physics_interpolation_fraction", &Engine::get_physics_interpolation_fraction);
	::ClassDB::bind_method("set_max_fps", &Engine::set_max_fps);
	::ClassDB::bind_method("get_max_fps", &Engine::get_max_fps);
	::ClassDB::bind_method("set_time_scale", &Engine::set_time_scale);
	::ClassDB::bind_method("get_time_scale", &Engine::get_time_scale);
	::ClassDB::bind_method("get_frames_drawn", &Engine::get_frames_drawn);
	::ClassDB::bind_method("get_frames_per_second", &Engine::get_frames_per_second);
	::ClassDB::bind_method("get_physics_frames", &Engine::get_physics_frames);
	::ClassDB::bind_method("get_process_frames", &Engine::get_process_frames);
	::ClassDB::bind_method("get_main_loop", &Engine::get_main_loop);
	::ClassDB::bind_method("get_version_info", &Engine::get_version_info);
	::ClassDB::bind_method("get_author_info", &Engine::get_author_info);
	::ClassDB::bind_method("get_copyright_info", &Engine::get_copyright_info);
	::ClassDB::bind_method("get_donor_info", &Engine::get_donor_info);
	::ClassDB::bind_method("get_license_info", &Engine::get_license_info);
	::ClassDB::bind_method("get_license_text", &Engine::get_license_text);
	::ClassDB::bind_method("get_architecture_name", &Engine::get_architecture_name);
	::ClassDB::bind_method("is_in_physics_frame", &Engine::is_in_physics_frame);
	::ClassDB::bind_method("has_singleton", &Engine::has_singleton);
	::ClassDB::bind_method("get_singleton", &Engine::get_singleton_object);
	::ClassDB::bind_method("register_singleton", &Engine::register_singleton);
	::ClassDB::bind_method("unregister_singleton", &Engine::unregister_singleton);
	::ClassDB::bind_method("get_singleton_list", &Engine::get_singleton_list);
	::ClassDB::bind_method("register_script_language", &Engine::register_script_language);
	::ClassDB::bind_method("unregister_script_language", &Engine::unregister_script_language);
	::ClassDB::bind_method("get_script_language_count", &Engine::get_script_language_count);
	::ClassDB::bind_method("get_script_language", &Engine::get_script_language);
	::ClassDB::bind_method("capture_script_backtraces", &Engine::capture_script_backtraces, Variant(false));
	::ClassDB::bind_method("is_editor_hint", &Engine::is_editor_hint);
	::ClassDB::bind_method("is_embedded_in_editor", &Engine::is_embedded_in_editor);
	::ClassDB::bind_method("get_write_movie_path", &Engine::get_write_movie_path);
	::ClassDB::bind_method("set_print_to_stdout", &Engine::set_print_to_stdout);
	::ClassDB::bind_method("is_printing_to_stdout", &Engine::is_printing_to_stdout);
	::ClassDB::bind_method("set_print_error_messages", &Engine::set_print_error_messages);
	::ClassDB::bind_method("is_printing_error_messages", &Engine::is_printing_error_messages);

	const StringName cls = get_class_static();
	::ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "print_error_messages"), "set_print_error_messages", "is_printing_error_messages");
	::ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "print_to_stdout"), "set_print_to_stdout", "is_printing_to_stdout");
	::ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physics_ticks_per_second"), "set_physics_ticks_per_second", "get_physics_ticks_per_second");
	::ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_physics_steps_per_frame"), "set_max_physics_steps_per_frame", "get_max_physics_steps_per_frame");
	::ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_fps"), "set_max_fps", "get_max_fps");
	::ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "time_scale"), "set_time_scale", "get_time_scale");
	::ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "physics_jitter_fix"), "set_physics_jitter_fix", "get_physics_jitter_fix");
}

} // namespace core_bind
