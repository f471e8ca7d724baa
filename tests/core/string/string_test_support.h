#pragma once

// Helpers shared by the String tests.

#include "core/string/print_string.h"

#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest print a String (as UTF-8) in failure messages.
inline void PrintTo(const String &p_string, std::ostream *p_stream) {
	*p_stream << '"' << p_string.utf8().get_data() << '"';
}

// Collects every line printed while it lives (through the print handlers).
// Handlers are only called once output is ready, so it sets the flag for its
// lifetime. Decoding reports arrive as error lines.
class PrintCapture {
public:
	struct Line {
		std::string text; // UTF-8
		bool error = false;
		bool rich = false;
	};

	PrintCapture() {
		previous_ready = is_output_ready();
		set_output_ready(true);
		node.callback = &PrintCapture::handler;
		node.user_data = this;
		add_print_handler(&node);
	}
	~PrintCapture() {
		remove_print_handler(&node);
		set_output_ready(previous_ready);
	}
	PrintCapture(const PrintCapture &) = delete;
	PrintCapture &operator=(const PrintCapture &) = delete;

	const std::vector<Line> &lines() const { return list; }
	// The texts of the error lines, in order.
	std::vector<std::string> errors() const {
		std::vector<std::string> out;
		for (const Line &l : list) {
			if (l.error) {
				out.push_back(l.text);
			}
		}
		return out;
	}
	void clear() { list.clear(); }

private:
	static void handler(void *p_user_data, const String &p_string, bool p_error, bool p_rich) {
		PrintCapture *self = static_cast<PrintCapture *>(p_user_data);
		self->list.push_back({ std::string(p_string.utf8().get_data()), p_error, p_rich });
	}

	PrintHandlerNode node;
	std::vector<Line> list;
	bool previous_ready = false;
};

// The two wordings of a decoding report, as UTF-8.
inline std::string critical_unicode_report(const std::string &p_message) {
	return "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): " + p_message;
}
inline std::string unicode_report(const std::string &p_message) {
	return "Unicode parsing error: " + p_message;
}
