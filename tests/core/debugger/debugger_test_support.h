#pragma once

// A back end for the debugger tests that records what reaches it, and the
// scope that installs it with a script debugger and leaves the debugger's
// tables empty afterwards.

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/script_test_support.h"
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

// A language whose profiler reports the records a test gives it and
// records the profiling switches it receives.
class ProfiledLanguage : public TestLanguage {
public:
	std::vector<ProfilingInfo> frame_records;
	std::vector<ProfilingInfo> accumulated_records;
	std::vector<std::string> calls;
	String error = "Breakpoint";

	String debug_get_error() const override { return error; }
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) override { return "eval(" + itos(p_level) + "," + p_expression + ")"; }
	void profiling_start() override { calls.push_back("start"); }
	void profiling_stop() override { calls.push_back("stop"); }
	void profiling_set_save_native_calls(bool p_enable) override { calls.push_back(p_enable ? "native:on" : "native:off"); }
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return copy(accumulated_records, p_info_arr, p_info_max); }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return copy(frame_records, p_info_arr, p_info_max); }

	static ProfilingInfo record(const char *p_signature, uint64_t p_calls, uint64_t p_total, uint64_t p_self) {
		ProfilingInfo info;
		info.signature = p_signature;
		info.call_count = p_calls;
		info.total_time = p_total;
		info.self_time = p_self;
		return info;
	}

private:
	static int copy(const std::vector<ProfilingInfo> &p_from, ProfilingInfo *p_to, int p_max) {
		int count = 0;
		for (const ProfilingInfo &info : p_from) {
			if (count == p_max) {
				break;
			}
			p_to[count++] = info;
		}
		return count;
	}
};
