#include "core/error/error_macros.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

std::atomic<bool> output_ready { false };

bool is_output_ready() {
	return output_ready.load(std::memory_order_acquire);
}

void set_output_ready(bool p_ready) {
	output_ready.store(p_ready, std::memory_order_release);
}

namespace error_macros_local {

ErrorHandlerNode *error_handler_list = nullptr;
std::atomic<const ErrorOutput *> error_output { nullptr };

// Built on first use, so reports made while other static objects are being
// set up find it ready, and never destroyed, so reports made by static
// destructors at exit (pools listing what was never freed) still find it.
std::recursive_mutex &get_global_mutex() {
	alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
	static std::recursive_mutex *mutex = new (storage) std::recursive_mutex;
	return *mutex;
}
thread_local bool reporting_error = false;

#ifdef QUARN_TEST_HOOKS
std::atomic<ReportObserverFunc> report_observer { nullptr };
#endif

// Whether the fallback printer may write this report.
bool may_print_fallback(const char *p_function, const char *p_file, int p_line, const char *p_text, ErrorReportKind p_kind) {
#ifdef QUARN_TEST_HOOKS
	const ReportObserverFunc observer = report_observer.load(std::memory_order_acquire);
	if (observer) {
		return observer(p_function, p_file, p_line, p_text, p_kind);
	}
#endif
	return true;
}

} // namespace error_macros_local

#ifdef QUARN_TEST_HOOKS
void set_report_observer(ReportObserverFunc p_observer) {
	error_macros_local::report_observer.store(p_observer, std::memory_order_release);
}
#endif

void lock_global_mutex() {
	error_macros_local::get_global_mutex().lock();
}

void unlock_global_mutex() {
	error_macros_local::get_global_mutex().unlock();
}

void set_error_output(const ErrorOutput *p_output) {
	error_macros_local::error_output.store(p_output, std::memory_order_release);
}

const char *error_kind_name(ErrorReportKind p_kind) {
	switch (p_kind) {
		case REPORT_ERROR:
			return "ERROR";
		case REPORT_WARNING:
			return "WARNING";
		case REPORT_SCRIPT:
			return "SCRIPT ERROR";
		case REPORT_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

void register_error_handler(ErrorHandlerNode *p_handler) {
	// A handler registered twice ends up once, at the head.
	unregister_error_handler(p_handler);

	lock_global_mutex();
	p_handler->next = error_macros_local::error_handler_list;
	error_macros_local::error_handler_list = p_handler;
	unlock_global_mutex();
}

void unregister_error_handler(ErrorHandlerNode *p_handler) {
	lock_global_mutex();
	ErrorHandlerNode *prev = nullptr;
	ErrorHandlerNode *l = error_macros_local::error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_macros_local::error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	unlock_global_mutex();
}

void _print_error_fallback(const char *p_function, const char *p_file, int p_line, const char *p_error, ErrorReportKind p_kind, bool p_reentered) {
	if (p_reentered) {
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
	}
	fprintf(stderr, "%s: %s\n", error_kind_name(p_kind), p_error ? p_error : "");
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

void _report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	if (!p_error) {
		p_error = "";
	}
	if (!p_message) {
		p_message = "";
	}
	const char *text = p_message[0] ? p_message : p_error;
	const bool print_fallback = error_macros_local::may_print_fallback(p_function, p_file, p_line, text, p_kind);

	if (!is_output_ready()) {
		if (print_fallback) {
			_print_error_fallback(p_function, p_file, p_line, text, p_kind, false);
		}
		return;
	}
	if (error_macros_local::reporting_error) {
		if (print_fallback) {
			_print_error_fallback(p_function, p_file, p_line, text, p_kind, true);
		}
		return;
	}
	error_macros_local::reporting_error = true;

	// The operating-system interface hands the record to its logger chain,
	// which adds the script languages' backtraces to it.
	const ErrorOutput *output = error_macros_local::error_output.load(std::memory_order_acquire);
	if (output) {
		output->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
	} else if (print_fallback) {
		_print_error_fallback(p_function, p_file, p_line, text, p_kind, false);
	}

	lock_global_mutex();
	for (ErrorHandlerNode *l = error_macros_local::error_handler_list; l; l = l->next) {
		l->callback(l->user_data, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
	}
	unlock_global_mutex();

	error_macros_local::reporting_error = false;
}

void report_message(const char *p_message, ErrorReportKind p_kind) {
	const char *text = p_message ? p_message : "";
	const bool print_fallback = error_macros_local::may_print_fallback(nullptr, nullptr, 0, text, p_kind);

	if (!is_output_ready()) {
		if (print_fallback) {
			_print_error_fallback(nullptr, nullptr, 0, text, p_kind, false);
		}
		return;
	}
	if (error_macros_local::reporting_error) {
		if (print_fallback) {
			_print_error_fallback(nullptr, nullptr, 0, text, p_kind, true);
		}
		return;
	}
	error_macros_local::reporting_error = true;

	const ErrorOutput *output = error_macros_local::error_output.load(std::memory_order_acquire);
	if (output) {
		output->print_message(p_kind, text);
	} else if (print_fallback) {
		_print_error_fallback(nullptr, nullptr, 0, text, p_kind, false);
	}

	lock_global_mutex();
	for (ErrorHandlerNode *l = error_macros_local::error_handler_list; l; l = l->next) {
		l->callback(l->user_data, "", "", 0, text, "", false, p_kind);
	}
	unlock_global_mutex();

	error_macros_local::reporting_error = false;
}

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorReportKind p_kind) {
	_report_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_kind);
}

void report_error_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	_report_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_kind);
}

void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	char text[512];
	snprintf(text, sizeof(text), "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").",
			p_fatal ? "FATAL: " : "", p_index_str, p_index, p_size_str, p_size);
	_report_error(p_function, p_file, p_line, text, p_message, p_editor_notify, REPORT_ERROR);
}

void flush_stdout() {
	fflush(stdout);
}

void _err_crash() {
	flush_stdout();
	abort();
}
