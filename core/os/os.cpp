#include "core/os/os.h"

#include "core/config/settings_front.h"

#include "core/base/memory.h"
#include "core/base/os_hooks.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/os/midi_driver.h"
#include "core/variant/dictionary.h"

#include <cstdio>
#include <thread>

OS *OS::singleton = nullptr;
OS::FramePacingSource OS::frame_pacing_source;

namespace os_local {

uint32_t engine_frame_delay_msec(const OS::FramePacingSource &p_source) {
	return p_source.get_frame_delay ? p_source.get_frame_delay() : 0;
}

int32_t engine_max_fps(const OS::FramePacingSource &p_source) {
	return p_source.get_max_fps ? p_source.get_max_fps() : 0;
}

// The writers and services that the code below the interface reaches through
// function pointers (core/error/error_macros.h, core/base/os_hooks.h).
void print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	OS::get_singleton()->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
}

void print_message(ErrorReportKind p_kind, const char *p_text) {
	OS::get_singleton()->printerr("%s: %s\n", error_kind_name(p_kind), p_text);
}

const ErrorOutput error_output = { &print_error, &print_message };

void print(const char *p_format, const char *p_text, bool p_to_stderr, bool p_rich) {
	OS *os = OS::get_singleton();
	if (p_to_stderr) {
		os->printerr(p_format, p_text);
	} else if (p_rich) {
		os->print_rich(p_format, p_text);
	} else {
		os->print(p_format, p_text);
	}
}

bool is_stdout_verbose() {
	return OS::get_singleton()->is_stdout_verbose();
}

double get_unix_time() {
	return OS::get_singleton()->get_unix_time();
}

uint64_t get_ticks_usec() {
	return OS::get_singleton()->get_ticks_usec();
}

Error get_entropy(uint8_t *r_buffer, int p_bytes) {
	return OS::get_singleton()->get_entropy(r_buffer, p_bytes);
}

const OSHooks hooks = { &print, &is_stdout_verbose, &get_unix_time, &get_ticks_usec, &get_entropy };

} // namespace os_local

OS *OS::get_singleton() {
	return singleton;
}

void OS::set_frame_pacing_source(const FramePacingSource &p_source) {
	frame_pacing_source = p_source;
}

uint64_t OS::get_ticks_msec() const {
	return get_ticks_usec() / 1000ULL;
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	if (!(p_err ? _stderr_enabled : _stdout_enabled) || !_logger) {
		return;
	}
	_logger->logv(p_format, p_list, p_err);
}

void OS::print(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorReportKind p_type) {
	if (!_stderr_enabled || !_logger) {
		return;
	}
	_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

void OS::add_logger(Logger *p_logger) {
	if (!_logger) {
		Vector<Logger *> loggers;
		loggers.push_back(p_logger);
		_logger = memnew(CompositeLogger(loggers));
	} else {
		_logger->append_logger(p_logger);
	}
}

void OS::set_logger(CompositeLogger *p_logger) {
	if (_logger) {
		memdelete(_logger);
	}
	_logger = p_logger;
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
	restart_on_exit = p_restart;
	restart_commandline = p_restart_arguments;
}

String OS::get_locale_language() const {
	return get_locale().left(3).remove_char('_');
}

bool OS::has_feature(const String &p_feature) {
	if (p_feature == get_identifier()) {
		return true;
	}
	if (p_feature == "movie") {
		return _writing_movie;
	}
	// This build: a 64-bit x86 release template with threads.
	static const char *const build_features[] = { "template", "template_release", "release", "single", "64", "x86_64", "x86", "threads" };
	for (const char *feature : build_features) {
		if (p_feature == feature) {
			return true;
		}
	}
	if (p_feature == "nothreads") {
		return false;
	}
	if (check_internal_feature_support(p_feature)) {
		return true;
	}
	if (has_server_feature_callback && has_server_feature_callback(p_feature)) {
		return true;
	}
	// Last, the project's own custom feature tags.
	return settings_front::has_custom_feature(p_feature);
}

String OS::make_safe_dir_name(const String &p_name, bool p_allow_paths) {
	String safe_dir_name = p_name;
	Vector<String> invalid_chars = String(": * ? \" < > |").split(" ");
	if (p_allow_paths) {
		invalid_chars.push_back("..");
		safe_dir_name = safe_dir_name.replace("\\", "/").replace("//", "/").strip_edges();
	} else {
		invalid_chars.push_back("/");
		invalid_chars.push_back("\\");
		safe_dir_name = safe_dir_name.strip_edges();
		if (safe_dir_name == ".") {
			safe_dir_name = "dot";
		} else if (safe_dir_name == "..") {
			safe_dir_name = "twodots";
		}
	}
	for (const String &invalid : invalid_chars) {
		safe_dir_name = safe_dir_name.replace(invalid, "-");
	}
	int end = safe_dir_name.length();
	while (end > 0 && safe_dir_name[end - 1] == '.') {
		end--;
	}
	return safe_dir_name.left(end);
}

String OS::get_user_data_dir() const {
	const String app_name = make_safe_dir_name(settings_front::read_setting_with_override("application/config/name", String()));
	if (app_name.is_empty()) {
		return get_user_data_dir_for(get_engine_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
	}
	if (bool(settings_front::read_setting_with_override("application/config/use_custom_user_dir", false))) {
		String custom_dir = make_safe_dir_name(settings_front::read_setting_with_override("application/config/custom_user_dir_name", String()), true);
		if (custom_dir.is_empty()) {
			custom_dir = app_name;
		}
		return get_user_data_dir_for(custom_dir);
	}
	return get_user_data_dir_for(get_engine_dir_name().path_join("app_userdata").path_join(app_name));
}

String OS::get_resource_dir() const {
	return FileSystemRoots::get().resource_path();
}

void OS::ensure_user_data_dir() {
	const String dd = get_user_data_dir();
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (da.is_null() || da->change_dir(dd) == OK) {
		return;
	}
	const Error err = da->make_dir_recursive(dd);
	ERR_FAIL_COND_MSG(err != OK, "Error attempting to create data dir: " + dd + ".");
}

void OS::create_recovery_mode_lock() {
	const String lock_path = get_user_data_dir().path_join(".recovery_mode_lock");
	// An empty file: it is closed again at once.
	Ref<FileAccess> lock_file = FileAccess::open(lock_path, FileAccess::WRITE);
}

void OS::remove_recovery_mode_lock() {
	DirAccess::remove_absolute(get_user_data_dir().path_join(".recovery_mode_lock"));
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	return Dictionary();
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
	p_path = p_path.trim_prefix("file://");
	if (!DirAccess::dir_exists_absolute(p_path)) {
		p_path = p_path.get_base_dir();
	}
	return shell_open("file://" + p_path);
}

Dictionary OS::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	return meminfo;
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path) {
	return default_rfs.synchronize(p_server_host, p_port, p_password, r_project_path);
}

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
	_execpath = p_execpath ? String::from_utf8(p_execpath) : String();
	_cmdline = p_args;
	_user_args = p_user_args;
}

Vector<String> OS::get_connected_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		return MIDIDriver::get_singleton()->get_connected_input_names();
	}
	Vector<String> list;
	ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
}

void OS::open_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->open();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

void OS::close_midi_inputs() {
	if (MIDIDriver::get_singleton()) {
		MIDIDriver::get_singleton()->close();
	} else {
		ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
	}
}

Rect2 OS::get_boot_image_rect(const Vector2 &p_window_size, const Vector2 &p_image_size) const {
	Rect2 rect;
	if (p_window_size.x > p_window_size.y) {
		rect.size.y = p_window_size.y;
		rect.size.x = p_window_size.y * p_image_size.x / p_image_size.y;
		rect.position.x = (p_window_size.x - rect.size.x) * 0.5f;
	} else {
		rect.size.x = p_window_size.x;
		rect.size.y = p_window_size.x * p_image_size.y / p_image_size.x;
		rect.position.y = (p_window_size.y - rect.size.y) * 0.5f;
	}
	return rect;
}

void OS::alert(const String &p_alert, const String &p_title) {
	fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

Error OS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS::open_with_program(const String &p_program_path, const List<String> &p_paths) {
	return create_process(p_program_path, p_paths, nullptr, false);
}

String OS::get_identifier() const {
	return get_name().to_lower();
}

namespace os_local {

// The part of the frame wait that the frame-rate cap and the low processor
// usage mode ask for, in microseconds.
uint64_t dynamic_frame_delay(const OS *p_os, bool p_can_draw, const OS::FramePacingSource &p_source) {
	uint64_t delay = 0;
	if (p_os->is_in_low_processor_usage_mode() || !p_can_draw) {
		// A negative sleep would otherwise turn into an endless wait.
		const int sleep_usec = p_os->get_low_processor_usage_mode_sleep_usec();
		delay = sleep_usec > 0 ? uint64_t(sleep_usec) : 0;
	}
	const int32_t max_fps = engine_max_fps(p_source);
	if (max_fps > 0) {
		const uint64_t frame_budget = 1000000 / uint64_t(max_fps);
		if (frame_budget > delay) {
			delay = frame_budget;
		}
	}
	return delay;
}

} // namespace os_local

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	const uint32_t frame_delay = os_local::engine_frame_delay_msec(frame_pacing_source);
	if (frame_delay) {
		// Extra delay asked for by the engine, on top of any frame-rate cap.
		delay_usec(frame_delay * 1000);
	}

	const uint64_t dynamic_delay = os_local::dynamic_frame_delay(this, p_can_draw, frame_pacing_source);
	if (dynamic_delay == 0) {
		return;
	}

	target_ticks += dynamic_delay;
	uint64_t current_ticks = get_ticks_usec();
	if (current_ticks < target_ticks) {
		delay_usec(uint32_t(target_ticks - current_ticks));
	}

	// Keep the schedule within one frame of the clock: a late frame shortens
	// the next wait by at most one frame instead of running several frames
	// back to back, and the target never runs far ahead.
	current_ticks = get_ticks_usec();
	const uint64_t lowest = current_ticks > dynamic_delay ? current_ticks - dynamic_delay : 0;
	if (target_ticks < lowest) {
		target_ticks = lowest;
	}
	if (target_ticks > current_ticks + dynamic_delay) {
		target_ticks = current_ticks + dynamic_delay;
	}
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
	const uint32_t frame_delay = os_local::engine_frame_delay_msec(frame_pacing_source);
	return uint64_t(frame_delay) * 1000 + os_local::dynamic_frame_delay(this, p_can_draw, frame_pacing_source);
}

uint64_t OS::get_static_memory_usage() const {
	return Memory::get_used_bytes();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return Memory::get_peak_used_bytes();
}

int OS::get_processor_count() const {
	static const int processor_count = [] {
		const unsigned int count = std::thread::hardware_concurrency();
		return count ? int(count) : 1;
	}();
	return processor_count;
}

String OS::get_platform_string(int p_id) const {
	switch (p_id) {
		case 0:
			return "Open in File Manager";
		case 1:
			return "Show in File Manager";
	}
	char message[96];
	snprintf(message, sizeof(message), "Couldn't find a string for platform string: %d.", p_id);
	ERR_FAIL_V_MSG("", message);
}

OS::OS() {
	singleton = this;
	set_error_output(&os_local::error_output);
	set_os_hooks(&os_local::hooks);

	Vector<Logger *> loggers;
	loggers.push_back(memnew(StdLogger));
	set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
	if (_logger) {
		memdelete(_logger);
		_logger = nullptr;
	}
	set_os_hooks(nullptr);
	set_error_output(nullptr);
	singleton = nullptr;
}

PackedByteArray String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	return os ? os->string_to_multibyte(p_encoding, *this) : PackedByteArray();
}
