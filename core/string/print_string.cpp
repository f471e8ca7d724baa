#include "core/string/print_string.h"

#include "core/os/mutex.h"

#include <cstdio>

bool line_printing_enabled = true;
bool error_printing_enabled = true;

namespace print_string_local {

PrintHandlerNode *print_handler_list = nullptr;
thread_local bool is_printing = false;

void call_handlers(const String &p_string, bool p_error, bool p_rich) {
	lock_global_mutex();
	for (PrintHandlerNode *l = print_handler_list; l; l = l->next) {
		l->callback(l->user_data, p_string, p_error, p_rich);
	}
	unlock_global_mutex();
}

// Until the operating-system interface takes over console output, the text
// goes to the C streams in the same format it will use there.
void print_to_stream(const String &p_string, bool p_to_stderr, const char *p_format) {
	fprintf(p_to_stderr ? stderr : stdout, p_format, p_string.utf8().get_data());
}

} // namespace print_string_local

void add_print_handler(PrintHandlerNode *p_handler) {
	lock_global_mutex();
	p_handler->next = print_string_local::print_handler_list;
	print_string_local::print_handler_list = p_handler;
	unlock_global_mutex();
}

void remove_print_handler(const PrintHandlerNode *p_handler) {
	lock_global_mutex();
	PrintHandlerNode *prev = nullptr;
	PrintHandlerNode *l = print_string_local::print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_string_local::print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	unlock_global_mutex();

	ERR_FAIL_NULL(l);
}

void _print_fallback(const String &p_string, bool p_to_stderr, bool p_reentered) {
	FILE *stream = p_to_stderr ? stderr : stdout;
	if (p_reentered) {
		fprintf(stream, "While attempting to print an error, another error was printed:\n");
	}
	fprintf(stream, "%s\n", p_string.utf8().get_data());
}

void _print_line(const String &p_string) {
	if (!line_printing_enabled) {
		return;
	}
	if (!is_output_ready()) {
		_print_fallback(p_string, false, false);
		return;
	}
	if (print_string_local::is_printing) {
		_print_fallback(p_string, false, true);
		return;
	}
	print_string_local::is_printing = true;
	print_string_local::print_to_stream(p_string, false, "%s\n");
	print_string_local::call_handlers(p_string, false, false);
	print_string_local::is_printing = false;
}

void _print_error(const String &p_string) {
	if (!error_printing_enabled) {
		return;
	}
	if (!is_output_ready()) {
		_print_fallback(p_string, true, false);
		return;
	}
	if (print_string_local::is_printing) {
		_print_fallback(p_string, true, true);
		return;
	}
	print_string_local::is_printing = true;
	print_string_local::print_to_stream(p_string, true, "%s\n");
	print_string_local::call_handlers(p_string, true, false);
	print_string_local::is_printing = false;
}

void _print_raw(const String &p_string) {
	if (!is_output_ready()) {
		_print_fallback(p_string, false, false);
		return;
	}
	if (print_string_local::is_printing) {
		_print_fallback(p_string, true, true);
		return;
	}
	print_string_local::is_printing = true;
	print_string_local::print_to_stream(p_string, false, "%s");
	print_string_local::is_printing = false;
}
