#include "core/io/logger.h"

#include "core/base/memory.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"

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

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!is_enabled_for(p_err)) {
		return;
	}
	for (Logger *logger : loggers) {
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
	for (Logger *logger : loggers) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::append_logger(Logger *p_logger) {
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (Logger *logger : loggers) {
		memdelete(logger);
	}
}
