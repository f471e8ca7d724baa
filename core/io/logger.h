#pragma once

// Loggers: where every printed line and every error record finally goes. The
// operating-system interface owns one CompositeLogger that passes each piece
// of text on to the loggers it holds (the standard streams, later the log
// file). Ordinary text arrives at `logv`, error records at `log_error`.

#include "core/base/mutex.h"
#include "core/error/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdarg>

class FileAccess;
class ScriptBacktrace;

class Logger {
protected:
	// Whether standard output (and the log file) is flushed after each
	// ordinary piece of text.
	static bool flush_stdout_on_print;

public:
	// Writes one formatted piece of text to this logger's destination.
	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
	// Writes one error record: the kind's name and the text (the message when
	// there is one, else the error text), then the location line, then every
	// given script backtrace that has frames, indented under the location.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorReportKind p_type = REPORT_ERROR, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces = nullptr);

	virtual ~Logger() {}

	// `logv` with is-error false, when line printing is on.
	void log_format(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	// `logv` with is-error true, when error printing is on.
	void log_format_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	// The printing switch for the kind of text: error printing for true,
	// line printing for false.
	static bool is_enabled_for(bool p_err);
	static void set_flush_on_print(bool p_flush);
	// The indentation of the line after a record's first line, so that the
	// text after "at: " lines up under the text after the kind's name.
	static const char *kind_indent(ErrorReportKind p_type);
};

// Writes ordinary text to standard output and errors to standard error.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
};

// Passes every piece of text and every error record on to each of its
// loggers, in the order they were added. It owns them and deletes them with
// itself.
//
// Any thread may log while another appends a logger. The list is shared
// copy-on-write: a piece goes to the loggers of the list as it stood when the
// piece arrived, and the lock is held only to take or replace that list,
// never while a logger runs, so a logger may itself log or append a logger.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;
	BinaryMutex loggers_lock;

	Vector<Logger *> _snapshot() const;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);
	~CompositeLogger() override;

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	// Without backtraces given, the record carries those of the registered
	// script languages.
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorReportKind p_type = REPORT_ERROR, const Vector<Ref<ScriptBacktrace>> *p_script_backtraces = nullptr) override;

	// Adds p_logger at the end of the chain and takes ownership of it.
	void append_logger(Logger *p_logger);
};

// Writes every piece of text to a log file, exactly as formatted. On creation
// it keeps the previous log as a backup named after the log with the local
// date and time of the rotation ("quarn2024-05-01T10.20.30.log" beside
// "quarn.log") and removes the oldest backups, so that at most `max_files`
// files exist, the new log included. Only names of that exact form count as
// backups: no other file in the folder is ever removed.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;
	Ref<FileAccess> file;

	void remove_old_backups();
	void rotate_file();

public:
	// A count of 0 or less is taken as 1: the log is overwritten, no backup.
	explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
};
