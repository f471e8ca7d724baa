#pragma once

// Helpers shared by the tests.

#include "core/base/memory.h"
#include "core/error/error_macros.h"

#include <string>
#include <vector>

// Collects every error report made while it lives. Reports reach handlers
// only once output is ready, so it sets the flag for its lifetime.
class ErrorCapture {
public:
	struct Report {
		std::string function;
		std::string file;
		int line = 0;
		std::string error;
		std::string message;
		ErrorReportKind kind = REPORT_ERROR;
	};

	ErrorCapture() {
		previous_ready = is_output_ready();
		set_output_ready(true);
		node.callback = &ErrorCapture::handler;
		node.user_data = this;
		register_error_handler(&node);
	}
	~ErrorCapture() {
		unregister_error_handler(&node);
		set_output_ready(previous_ready);
	}
	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	const std::vector<Report> &reports() const { return list; }
	size_t count() const { return list.size(); }
	bool empty() const { return list.empty(); }
	void clear() { list.clear(); }
	// The error text of the last report ("" when none).
	std::string last_error() const { return list.empty() ? std::string() : list.back().error; }
	std::string last_message() const { return list.empty() ? std::string() : list.back().message; }

private:
	static void handler(void *p_user_data, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
		ErrorCapture *self = static_cast<ErrorCapture *>(p_user_data);
		Report r;
		r.function = p_function ? p_function : "";
		r.file = p_file ? p_file : "";
		r.line = p_line;
		r.error = p_error ? p_error : "";
		r.message = p_message ? p_message : "";
		r.kind = p_kind;
		self->list.push_back(r);
	}

	ErrorHandlerNode node;
	std::vector<Report> list;
	bool previous_ready = false;
};

// While it lives, the p_nth allocation this thread makes fails as if the heap
// were exhausted (1 fails the next one). Sweep tests raise p_nth from 1 until
// an operation runs without reaching the failure.
class FailAllocation {
public:
	explicit FailAllocation(uint32_t p_nth) { Memory::fail_allocation_in(p_nth); }
	~FailAllocation() { Memory::fail_allocation_in(0); }
	FailAllocation(const FailAllocation &) = delete;
	FailAllocation &operator=(const FailAllocation &) = delete;

	// Whether the failing allocation has been reached.
	bool happened() const { return Memory::get_allocation_countdown() == 0; }
};
