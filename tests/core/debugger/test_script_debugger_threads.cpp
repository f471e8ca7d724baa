#include "core/debugger/script_debugger.h"

#include "core/object/object_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace script_debugger_threads_test {

TEST(ScriptDebuggerThreads, AConsoleBreakReachesTheNextLineOfTheScriptThread) {
	ObjectEnvironment environment;
	ScriptDebugger debugger;
	debugger.set_lines_left(-1);
	debugger.set_depth(-1);
	const auto run_lines = [&](int p_count) {
		std::vector<int> broke;
		for (int i = 1; i <= p_count; i++) {
			if (debugger.step_line(100 + i, "res://a.qn")) {
				broke.push_back(i);
			}
		}
		return broke;
	};
	EXPECT_TRUE(run_lines(2).empty());
	// Raised elsewhere (the signal handler), applied by the line hook.
	std::thread([] { ScriptDebugger::request_console_break(); }).join();
	EXPECT_TRUE(ScriptDebugger::is_console_break_pending());
	EXPECT_EQ(run_lines(3), (std::vector<int> { 1 }));
	EXPECT_FALSE(ScriptDebugger::is_console_break_pending());
	EXPECT_EQ(debugger.get_depth(), -1);
	debugger.set_lines_left(-1);
}

TEST(ScriptDebuggerThreads, SteppingStateBelongsToEachThread) {
	ObjectEnvironment environment;
	ScriptDebugger debugger;
	debugger.set_depth(5);
	debugger.set_lines_left(2);
	int other_depth = 0;
	int other_lines = 0;
	std::thread([&] {
		other_depth = debugger.get_depth();
		other_lines = debugger.get_lines_left();
		debugger.set_depth(9);
	}).join();
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(debugger.get_depth(), 5);
	debugger.set_depth(-1);
	debugger.set_lines_left(-1);
}

// Scripts on two threads step and break on their own.
TEST(ScriptDebuggerThreads, TwoScriptThreadsStepIndependently) {
	ObjectEnvironment environment;
	ScriptDebugger debugger;
	debugger.insert_breakpoint(7, "res://shared.qn");
	int breaks[2] = { 0, 0 };
	std::thread threads[2];
	for (int t = 0; t < 2; t++) {
		threads[t] = std::thread([&debugger, &breaks, t] {
			debugger.set_depth(0);
			debugger.set_lines_left(t == 0 ? 3 : 5);
			for (int line = 1; line <= 10; line++) {
				breaks[t] += debugger.step_line(line, "res://shared.qn") ? line * 100 : 0;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	// Each stops where its own count runs out, and both at the breakpoint.
	EXPECT_EQ(breaks[0], 300 + 700);
	EXPECT_EQ(breaks[1], 500 + 700);
}

} // namespace script_debugger_threads_test
