#include "core/io/logger.h"

#include "core/base/memory.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"

#include <cstdio>

bool Logger::flush_stdout_on_print = true;

bool Logger::is_enabled_for(bool p_err) {
	return p_err ? error_printing_enabled : line_printing_enabled;
}

void Logger::set_flush_on_print(bool p_flush) {
	flush_stdout_on_print = p_flush;
}

const char *Logger::kind_indent(ErrorReportKind p_type) {
	switch (p_type) {
		case REPORT_ERROR:
			return "   ";
		case REPORT_WARNING:
			return "     ";
		case REPORT_SCRIPT:
		case REPORT_SHADER:
			return "          ";
	}
	return "           ";
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorReportKind p_type, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces) {
	if (!is_enabled_for(true)) {
		return;
	}
	const char *text = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
	log_format_error("%s: %s\n", error_kind_name(p_type), text ? text : "");
	// Some reports carry no function name (shader errors); the line then
	// shows an empty name rather than nothing at all.
	log_format_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	if (p_script_backtraces) {
		for (const Ref<ScriptBacktrace> &backtrace : *p_script_backtraces) {
			if (backtrace.is_valid() && !backtrace->is_empty()) {
				log_format_error("%s\n", backtrace->format(3, 4).utf8().get_data());
			}
		}
	}
}

void Logger::log_format(const char *p_format, ...) {
	if (!is_enabled_for(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, false);
	va_end(argp);
}

void Logger::log_format_error(const char *p_format, ...) {
	if (!is_enabled_for(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_enabled_for(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vfprintf(stdout, p_format, p_list);
		if (flush_stdout_on_print) {
			fflush(stdout);
		}
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

Vector<Logger *> CompositeLogger::_snapshot() const {
	MutexLock guard(loggers_lock);
	return loggers;
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_enabled_for(p_err)) {
		return;
	}
	for (Logger *logger : _snapshot()) {
		// Each logger consumes its own copy of the arguments.
		va_list list_copy;
		va_copy(list_copy, p_list);
		logger->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorReportKind p_type, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces) {
	if (!is_enabled_for(true)) {
		return;
	}
	Vector<Ref<ScriptBacktrace>> collected;
	if (!p_script_backtraces) {
		collected = ScriptRegistry::collect_script_backtraces(false);
		p_script_backtraces = &collected;
	}
	for (Logger *logger : _snapshot()) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::append_logger(Logger *p_logger) {
	// A list some thread is walking stays as it is: the push copies it first.
	MutexLock guard(loggers_lock);
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (Logger *logger : loggers) {
		memdelete(logger);
	}
}

namespace logger_local {

// Whether p_text is a rotation's timestamp: "YYYY-MM-DDTHH.MM.SS".
bool is_backup_timestamp(const String &p_text) {
	static const char pattern[] = "0000-00-00T00.00.00";
	if (p_text.length() != int(sizeof(pattern) - 1)) {
		return false;
	}
	for (int i = 0; pattern[i]; i++) {
		const char32_t c = p_text[i];
		if (pattern[i] == '0' ? (c < '0' || c > '9') : c != char32_t(pattern[i])) {
			return false;
		}
	}
	return true;
}

} // namespace logger_local

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
}

void RotatedFileLogger::remove_old_backups() {
	const String stem = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();
	// With no stem, any dated file with the extension would pass for a
	// backup: leave the folder alone.
	if (stem.is_empty()) {
		return;
	}
	const String suffix = extension.is_empty() ? String() : "." + extension;

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	da->list_dir_begin();
	String name = da->get_next();
	RBSet<String> backups;
	while (!name.is_empty()) {
		// The log's stem, a timestamp, the log's extension, and nothing else.
		if (!da->current_is_dir() && name.begins_with(stem) && name.ends_with(suffix) && name.get_extension() == extension &&
				logger_local::is_backup_timestamp(name.substr(stem.length(), name.length() - stem.length() - suffix.length()))) {
			backups.insert(name);
		}
		name = da->get_next();
	}
	da->list_dir_end();

	if (int(backups.size()) >= max_files) {
		int to_remove = int(backups.size()) - max_files + 1;
		// Ascending order is oldest first: the dates have a fixed width.
		for (const String &backup : backups) {
			if (to_remove-- <= 0) {
				break;
			}
			da->remove(backup);
		}
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (!FileAccess::exists(base_path)) {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	} else if (max_files > 1) {
		const String timestamp = calendar::format_datetime(calendar::get_datetime_fields_from_system(false)).replace(":", ".");
		String backup_name = base_path.get_basename() + timestamp;
		const String extension = base_path.get_extension();
		if (!extension.is_empty()) {
			backup_name += "." + extension;
		}

		Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
		if (da.is_valid()) {
			da->copy(base_path, backup_name);
		}
		remove_old_backups();
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(file.is_null(), "Failed to open log file for writing: " + base_path);
	// The log outlives every object the engine tracks: keep it out of the
	// live-object registry.
	file->detach_from_database();
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_enabled_for(p_err) || file.is_null()) {
		return;
	}

	const int static_buffer_size = 512;
	char static_buf[static_buffer_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, static_buffer_size, p_format, p_list);
	if (len >= static_buffer_size) {
		buf = (char *)Memory::alloc_static(size_t(len) + 1);
		vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
	}
	va_end(list_copy);
	if (len > 0) {
		file->store_buffer((const uint8_t *)buf, uint64_t(len));
	}
	if (buf != static_buf) {
		Memory::free_static(buf);
	}

	if (p_err || flush_stdout_on_print) {
		// Errors reach the file at once, in case the engine stops next.
		file->flush();
	}
}
