#pragma once

// Console printing: one line to standard output, one line to standard error,
// a raw text, or a rich line whose BBCode tags become ANSI terminal
// sequences. Lines go through the operating-system interface, whose loggers
// write the console and the log file, and then to the registered print
// handlers. Until start-up sets `output_ready` (and again once shutdown clears
// it) the text goes straight to the C run-time's standard streams and no
// handler is called.

#include "core/base/verbose.h"
#include "core/string/ustring.h"

#include <type_traits>

typedef void (*PrintHandlerFunc)(void *p_user_data, const String &p_string, bool p_error, bool p_rich);

// One registered print handler. The caller owns the node; registration only
// links it into the list.
struct PrintHandlerNode {
	PrintHandlerFunc callback = nullptr;
	void *user_data = nullptr;
	PrintHandlerNode *next = nullptr;
};

// Links p_handler at the head of the list (most recently added is called
// first).
void add_print_handler(PrintHandlerNode *p_handler);
// Unlinks p_handler; one that is not registered is reported.
void remove_print_handler(const PrintHandlerNode *p_handler);

// When false, `_print_line` and `_print_rich` print nothing.
extern bool line_printing_enabled;
// When false, `_print_error` prints nothing.
extern bool error_printing_enabled;

// Writes p_string and a line end, as UTF-8, to standard error (p_to_stderr)
// or standard output, first the re-entry line when p_reentered.
void _print_fallback(const String &p_string, bool p_to_stderr, bool p_reentered);

void _print_line(const String &p_string);
// One line with its BBCode tags turned into ANSI sequences; the handlers
// receive the text as given, with the rich flag set.
void _print_rich(const String &p_string);
void _print_error(const String &p_string);
// The text exactly, without a line end; no handler is called.
void _print_raw(const String &p_string);

// A line printed only with verbose output on; the text is not even built
// otherwise.
#define print_verbose(m_text)             \
	if (true) {                           \
		if (verbose_printing_enabled()) { \
			print_line(m_text);           \
		}                                 \
	} else                                \
		((void)0)

// Prints its arguments, each given as or converted to String, joined by
// single spaces (no argument prints an empty line). Values of other types
// print through their `Variant` text form, with the form of `print_line` that
// `core/variant/variant.h` declares.
inline void print_line() {
	_print_line(String());
}
template <typename... Args, std::enable_if_t<(std::is_constructible_v<String, const Args &> && ...), int> = 0>
void print_line(const String &p_first, const Args &...p_rest) {
	String text = p_first;
	((text += " ", text += String(p_rest)), ...);
	_print_line(text);
}
