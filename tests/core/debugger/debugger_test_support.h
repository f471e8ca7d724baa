#pragma once

// A back end for the debugger tests that records what reaches it, and the
// scope that installs it with a script debugger and leaves the debugger's
// tables empty afterwards.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/os_test_support.h"

#include <functional>
#include <string>
#include <vector>

class RecordingDebugger : public EngineDebugger {
public:
	struct Message {
		std::string name;
		Array data;
	};
	struct Break {
		bool can_continue = false;
		bool is_error_breakpoint = false;
		ScriptLanguage *language = nullptr;
	};

	std::vector<bool> polls;
	std::vector<Message> messages;
	std::vector<std::string> errors;
	std::vector<Break> breaks;
	// Runs inside `debug`, after the break is recorded.
	std::function<void()> on_debug;
	// Runs inside `poll_events`, after the poll is recorded.
	std::function<void(bool)> on_poll;

	// Becomes the back end, with a new script debugger.
	RecordingDebugger() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}

	void poll_events(bool p_is_idle) override {
		polls.push_back(p_is_idle);
		if (on_poll) {
			on_poll(p_is_idle);
		}
	}
	void send_message(const String &p_msg, const Array &p_data) override { messages.push_back({ p_msg.utf8().get_data(), p_data }); }
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) override {
		errors.push_back((p_func + "|" + p_file + ":" + itos(p_line) + "|" + p_err + "|" + p_descr).utf8().get_data());
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		breaks.push_back({ p_can_continue, p_is_error_breakpoint, get_script_debugger()->get_break_language() });
		if (on_debug) {
			on_debug();
		}
	}

	// The names of the messages sent, in order.
	std::vector<std::string> message_names() const {
		std::vector<std::string> names;
		for (const Message &message : messages) {
			names.push_back(message.name);
		}
		return names;
	}
};

// Empties the debugger's tables (and destroys any back end) when it ends.
struct DebuggerTablesScope {
	DebuggerTablesScope() = default;
	DebuggerTablesScope(const DebuggerTablesScope &) = delete;
	DebuggerTablesScope &operator=(const DebuggerTablesScope &) = delete;
	~DebuggerTablesScope() { EngineDebugger::deinitialize(); }
};

// The test operating system, counting console break handlers instead of
// installing one in the test process.
class DebuggerTestOS : public TestOS {
public:
	int interrupt_handlers = 0;
	void install_debugger_interrupt_handler() override { interrupt_handlers++; }
};
