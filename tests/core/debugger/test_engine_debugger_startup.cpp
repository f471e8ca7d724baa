#include "core/debugger/engine_debugger.h"

#include "core/debugger/debugger_test_support.h"
#include "core/debugger/local_debugger.h"
#include "core/object/object_test_support.h"
#include "platform/linux/os_linux.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>

namespace engine_debugger_startup_test {

class DebuggerStartupTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTestOS *os = nullptr;
	DebuggerTablesScope *tables = nullptr;

	void SetUp() override {
		os = memnew(DebuggerTestOS);
		tables = new DebuggerTablesScope;
	}
	void TearDown() override {
		delete tables;
		memdelete(os);
	}
};

void steal_focus() {}

TEST_F(DebuggerStartupTest, LocalCreatesTheConsoleBackEndWithItsSettings) {
	Vector<String> breakpoints;
	breakpoints.push_back("res://a.qn:42");
	breakpoints.push_back("b.qn:");
	breakpoints.push_back("nocolon");
	breakpoints.push_back("res://c.qn:7");
	ErrorCapture capture;
	EngineDebugger::initialize("local://", true, true, breakpoints, &steal_focus);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_NE(dynamic_cast<LocalDebugger *>(EngineDebugger::get_singleton()), nullptr);
	EXPECT_EQ(os->interrupt_handlers, 1);
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));
	EXPECT_EQ(EngineDebugger::get_allow_focus_steal_fn(), &steal_focus);

	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(script_debugger->is_skipping_breakpoints());
	EXPECT_TRUE(script_debugger->is_ignoring_error_breaks());
	// Split at the last colon; the bad entry is reported and skipped.
	EXPECT_TRUE(script_debugger->is_breakpoint(42, "res://a.qn"));
	EXPECT_TRUE(script_debugger->is_breakpoint(0, "b.qn"));
	EXPECT_TRUE(script_debugger->is_breakpoint(7, "res://c.qn"));
	EXPECT_EQ(script_debugger->get_breakpoints().size(), 3u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Invalid breakpoint: 'nocolon', expected file:line format.");
}

TEST_F(DebuggerStartupTest, UrisThatMakeNoDebugger) {
	// An empty address, an address without a protocol, and the console's
	// protocol in capitals, which is an unknown protocol.
	struct Case {
		const char *uri;
		const char *message;
	};
	const Case cases[] = {
		{ "", "" },
		{ "127.0.0.1:6007", "" },
		{ "LOCAL://", "Invalid protocol: LOCAL://." },
		{ "udp://127.0.0.1:6007", "Invalid protocol: udp://." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EngineDebugger::initialize(c.uri, false, false, Vector<String>(), &steal_focus);
		EXPECT_FALSE(EngineDebugger::is_active()) << c.uri;
		EXPECT_EQ(capture.last_message(), c.message) << c.uri;
		EXPECT_EQ(EngineDebugger::get_allow_focus_steal_fn(), nullptr);
		EngineDebugger::deinitialize();
	}
	EXPECT_EQ(os->interrupt_handlers, 0);
}

TEST_F(DebuggerStartupTest, TheConsoleProfilerReportsWhenShutDownSwitchesItOff) {
	os->record_output();
	OutputReadyScope ready(true);
	EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
	EngineDebugger::get_singleton()->profiler_enable("scripts", true);
	os->output.clear();
	EngineDebugger::deinitialize();
	ASSERT_FALSE(os->output.empty());
	EXPECT_EQ(os->output[0].text, "ACCUMULATED: total: 0.0\n");
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_FALSE(EngineDebugger::has_profiler("scripts"));
}

TEST_F(DebuggerStartupTest, TheLinuxConsoleBreakOnlyRaisesTheFlag) {
	struct sigaction previous = {};
	sigaction(SIGINT, nullptr, &previous);
	OS_Linux *linux_os = os;
	linux_os->OS_Linux::install_debugger_interrupt_handler();
	ASSERT_EQ(raise(SIGINT), 0);
	sigaction(SIGINT, &previous, nullptr);

	EXPECT_TRUE(ScriptDebugger::is_console_break_pending());
	// The next script line takes it.
	ScriptDebugger script_debugger;
	EXPECT_TRUE(script_debugger.step_line(1, "res://a.qn"));
	EXPECT_FALSE(ScriptDebugger::is_console_break_pending());
	script_debugger.set_lines_left(-1);
}

} // namespace engine_debugger_startup_test
