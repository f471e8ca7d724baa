#include "core/string/print_string.h"

#include "core/base/mutex.h"
#include "core/base/os_hooks.h"
#include "core/math/color.h"

#include <cstdio>
#include <cstring>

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

// Writes through the operating-system interface; when there is none (only
// code that sets `output_ready` by hand runs without one) the text goes to
// the C streams in the same format.
void print_to_os(const String &p_string, bool p_to_stderr, bool p_rich, const char *p_format) {
	const CharString text = p_string.utf8();
	const OSHooks *os = get_os_hooks();
	if (!os) {
		fprintf(p_to_stderr ? stderr : stdout, p_format, text.get_data());
	} else {
		os->print(p_format, text.get_data(), p_to_stderr, p_rich);
	}
}

#define PRINT_ESC "\x1b"

// The colour names of rich text with their foreground and background codes.
struct NamedColor {
	const char *name;
	const char *foreground;
	const char *background;
};

const NamedColor named_colors[] = {
	{ "black", "30", "40" },
	{ "red", "91", "101" },
	{ "green", "92", "102" },
	{ "lime", "92", "102" },
	{ "yellow", "93", "103" },
	{ "blue", "94", "104" },
	{ "magenta", "95", "105" },
	{ "pink", "38;5;218", "48;5;218" },
	{ "purple", "38;5;98", "48;5;98" },
	{ "cyan", "96", "106" },
	{ "white", "97", "107" },
	{ "orange", "38;5;208", "48;5;208" },
	{ "gray", "90", "100" },
};

// The plain tags and what each becomes.
struct SimpleTag {
	const char *tag;
	const char *replacement;
};

const SimpleTag simple_tags[] = {
	{ "b", PRINT_ESC "[1m" },
	{ "/b", PRINT_ESC "[22m" },
	{ "i", PRINT_ESC "[3m" },
	{ "/i", PRINT_ESC "[23m" },
	{ "u", PRINT_ESC "[4m" },
	{ "/u", PRINT_ESC "[24m" },
	{ "s", PRINT_ESC "[9m" },
	{ "/s", PRINT_ESC "[29m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "code", PRINT_ESC "[2m" },
	{ "/code", PRINT_ESC "[22m" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
	{ "/color", PRINT_ESC "[39m" },
	{ "/bgcolor", PRINT_ESC "[49m" },
	{ "/fgcolor", PRINT_ESC "[39;49m" },
};

enum ColorTarget {
	COLOR_FOREGROUND,
	COLOR_BACKGROUND,
	COLOR_BOTH,
};

// Appends the sequence that sets p_value as the colour of p_target: a colour
// name of the console's palette, or any other colour (a colour code or
// name) as 24-bit RGB; a value that is no colour gives black.
void append_color(String &r_out, const String &p_value, ColorTarget p_target) {
	for (const NamedColor &color : named_colors) {
		if (p_value != color.name) {
			continue;
		}
		r_out += PRINT_ESC "[";
		switch (p_target) {
			case COLOR_FOREGROUND:
				r_out += color.foreground;
				break;
			case COLOR_BACKGROUND:
				r_out += color.background;
				break;
			case COLOR_BOTH:
				r_out += color.foreground;
				r_out += ";";
				r_out += color.background;
				break;
		}
		r_out += "m";
		return;
	}

	const Color color = Color::from_string(p_value, Color(0, 0, 0, 1));
	// Each channel scaled to 0-255, the fraction dropped.
	const int r = int(color.r * 255.0f);
	const int g = int(color.g * 255.0f);
	const int b = int(color.b * 255.0f);
	char sequence[64];
	switch (p_target) {
		case COLOR_FOREGROUND:
			snprintf(sequence, sizeof(sequence), PRINT_ESC "[38;2;%d;%d;%dm", r, g, b);
			break;
		case COLOR_BACKGROUND:
			snprintf(sequence, sizeof(sequence), PRINT_ESC "[48;2;%d;%d;%dm", r, g, b);
			break;
		case COLOR_BOTH:
			snprintf(sequence, sizeof(sequence), PRINT_ESC "[38;2;%d;%d;%d;48;2;%d;%d;%dm", r, g, b, r, g, b);
			break;
	}
	r_out += sequence;
}

// Appends the replacement of p_tag; false when the tag is not one of ours.
bool append_tag(String &r_out, const String &p_tag) {
	for (const SimpleTag &simple : simple_tags) {
		if (p_tag == simple.tag) {
			r_out += simple.replacement;
			return true;
		}
	}
	static const struct {
		const char *prefix;
		ColorTarget target;
	} color_tags[] = {
		{ "color=", COLOR_FOREGROUND },
		{ "bgcolor=", COLOR_BACKGROUND },
		{ "fgcolor=", COLOR_BOTH },
	};
	for (const auto &color_tag : color_tags) {
		if (p_tag.begins_with(color_tag.prefix)) {
			append_color(r_out, p_tag.substr(int(strlen(color_tag.prefix))), color_tag.target);
			return true;
		}
	}
	return false;
}

// The ANSI form of a text with BBCode tags. Malformed tags are copied as
// text: an unmatched "[" with the rest of the text, or an unknown tag one
// character at a time.
String bbcode_to_ansi(const String &p_string) {
	String out;
	const char32_t *text = p_string.get_data();
	const int length = p_string.length();
	int pos = 0;
	while (pos <= length) {
		int brk_pos = p_string.find_char('[', pos);
		if (brk_pos < 0) {
			brk_pos = length;
		}
		if (brk_pos == length) {
			out.append_code_points(text + pos, length - pos);
			break;
		}
		const int brk_end = p_string.find_char(']', brk_pos + 1);
		if (brk_end < 0) {
			out.append_code_points(text + pos, length - pos);
			break;
		}
		out.append_code_points(text + pos, brk_pos - pos);
		pos = brk_end + 1;
		if (!append_tag(out, p_string.substr(brk_pos + 1, brk_end - brk_pos - 1))) {
			out += "[";
			pos = brk_pos + 1;
		}
	}
	out += PRINT_ESC "[0m";
	return out;
}

#undef PRINT_ESC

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
	print_string_local::print_to_os(p_string, false, false, "%s\n");
	print_string_local::call_handlers(p_string, false, false);
	print_string_local::is_printing = false;
}

void _print_rich(const String &p_string) {
	if (!line_printing_enabled) {
		return;
	}
	const String out = print_string_local::bbcode_to_ansi(p_string);
	if (!is_output_ready()) {
		_print_fallback(out, false, false);
		return;
	}
	if (print_string_local::is_printing) {
		_print_fallback(out, false, true);
		return;
	}
	print_string_local::is_printing = true;
	print_string_local::print_to_os(out, false, true, "%s\n");
	print_string_local::call_handlers(p_string, false, true);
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
	print_string_local::print_to_os(p_string, true, false, "%s\n");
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
	print_string_local::print_to_os(p_string, false, false, "%s");
	print_string_local::is_printing = false;
}
