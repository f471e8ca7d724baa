#include "core/debugger/script_debugger.h"

#include "core/debugger/debugger_test_support.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace script_debugger_test {

class ScriptDebuggerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTablesScope tables;
	ScriptDebugger debugger;

	void SetUp() override {
		// Stepping state is per thread and outlives a debugger: start clean.
		debugger.set_lines_left(-1);
		debugger.set_depth(-1);
		debugger.set_break_language(nullptr);
	}
	void TearDown() override { SetUp(); }

	// Runs p_count lines and gives the 1-based numbers of those that broke.
	std::vector<int> run_lines(int p_count, const StringName &p_source = "res://a.qn") {
		std::vector<int> broke;
		for (int i = 1; i <= p_count; i++) {
			if (debugger.step_line(100 + i, p_source)) {
				broke.push_back(i);
			}
		}
		return broke;
	}
};

TEST_F(ScriptDebuggerTest, BreakpointLinesVanishWithTheirLastSource) {
	debugger.insert_breakpoint(10, "a");
	debugger.insert_breakpoint(10, "b");
	debugger.insert_breakpoint(10, "b");
	EXPECT_EQ(debugger.get_breakpoints()[10].size(), 2u);

	debugger.remove_breakpoint(10, "a");
	EXPECT_FALSE(debugger.is_breakpoint(10, "a"));
	EXPECT_TRUE(debugger.is_breakpoint(10, "b"));
	debugger.remove_breakpoint(10, "b");
	EXPECT_FALSE(debugger.get_breakpoints().has(10));
	// Removing what is not there changes nothing.
	debugger.remove_breakpoint(11, "a");
	debugger.remove_breakpoint(10, "a");
	EXPECT_TRUE(debugger.get_breakpoints().is_empty());

	// Sources compare as whole names.
	debugger.insert_breakpoint(3, "res://a.qn");
	EXPECT_FALSE(debugger.is_breakpoint(3, "a.qn"));
	EXPECT_FALSE(debugger.is_breakpoint(4, "res://a.qn"));
	debugger.clear_breakpoints();
	EXPECT_FALSE(debugger.is_breakpoint(3, "res://a.qn"));
}

TEST_F(ScriptDebuggerTest, SteppingCountsLinesOnlyAtDepthZeroOrLess) {
	struct Case {
		int lines_left;
		int depth;
		std::vector<int> breaks;
		int lines_left_after;
	};
	const Case cases[] = {
		{ 1, 0, { 1 }, 0 },
		{ 1, -1, { 1 }, 0 },
		{ 3, 0, { 3 }, 0 },
		{ 1, 1, {}, 1 },
		{ -1, -1, {}, -1 },
		{ 0, 0, {}, 0 },
	};
	for (const Case &c : cases) {
		debugger.set_lines_left(c.lines_left);
		debugger.set_depth(c.depth);
		EXPECT_EQ(run_lines(5), c.breaks) << c.lines_left << " lines at depth " << c.depth;
		EXPECT_EQ(debugger.get_lines_left(), c.lines_left_after);
	}
}

TEST_F(ScriptDebuggerTest, ABreakpointBreaksTheLineOfItsSource) {
	debugger.insert_breakpoint(103, "res://a.qn");
	EXPECT_EQ(run_lines(5), (std::vector<int> { 3 }));
	EXPECT_TRUE(run_lines(5, "res://b.qn").empty());
}

TEST_F(ScriptDebuggerTest, DebugRestoresTheOuterBreakLanguage) {
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	TestLanguage outer;
	TestLanguage inner;
	script_debugger->set_break_language(&outer);
	int depth = 0;
	back_end->on_debug = [&] {
		// A script evaluated at the prompt breaks again.
		if (depth++ == 0) {
			script_debugger->debug(&inner, false, true);
		}
	};
	script_debugger->debug(&inner, true, false);
	ASSERT_EQ(back_end->breaks.size(), 2u);
	EXPECT_EQ(back_end->breaks[0].language, &inner);
	EXPECT_TRUE(back_end->breaks[0].can_continue);
	EXPECT_FALSE(back_end->breaks[0].is_error_breakpoint);
	EXPECT_EQ(back_end->breaks[1].language, &inner);
	EXPECT_FALSE(back_end->breaks[1].can_continue);
	EXPECT_TRUE(back_end->breaks[1].is_error_breakpoint);
	EXPECT_EQ(script_debugger->get_break_language(), &outer);
	script_debugger->set_break_language(nullptr);
}

// Reads the backtrace from inside its send_error, as the remote back end does.
class BacktraceReader : public RecordingDebugger {
public:
	int seen = -1;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorReportKind p_type) override {
		RecordingDebugger::send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
		seen = get_script_debugger()->get_error_stack_info().size();
	}
};

TEST_F(ScriptDebuggerTest, SendErrorShowsTheBacktraceOnlyWhileItReports) {
	BacktraceReader *back_end = memnew(BacktraceReader);
	ScriptDebugger *script_debugger = EngineDebugger::get_script_debugger();
	Vector<ScriptLanguage::StackInfo> stack;
	ScriptLanguage::StackInfo frame;
	frame.file = "res://a.qn";
	frame.func = "_ready";
	frame.line = 7;
	stack.push_back(frame);
	stack.push_back(frame);

	script_debugger->send_error("f", "file.cpp", 3, "bad", "worse", false, REPORT_ERROR, stack);
	EXPECT_EQ(back_end->seen, 2);
	EXPECT_EQ(back_end->errors, (std::vector<std::string> { "f|file.cpp:3|bad|worse" }));
	EXPECT_TRUE(script_debugger->get_error_stack_info().is_empty());
}

} // namespace script_debugger_test
