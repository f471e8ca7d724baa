#include "core/debugger/local_debugger.h"

#include "core/debugger/debugger_test_support.h"
#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/os/main_loop.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace local_debugger_test {

// Standard input replaced by a pipe that holds p_text and then ends, for
// the life of the object.
class PipedStdin {
	int saved = -1;

public:
	explicit PipedStdin(const std::string &p_text) {
		int fds[2];
		EXPECT_EQ(pipe(fds), 0);
		EXPECT_EQ(write(fds[1], p_text.data(), p_text.size()), ssize_t(p_text.size()));
		close(fds[1]);
		saved = dup(STDIN_FILENO);
		dup2(fds[0], STDIN_FILENO);
		close(fds[0]);
	}
	~PipedStdin() {
		dup2(saved, STDIN_FILENO);
		close(saved);
	}
	PipedStdin(const PipedStdin &) = delete;
	PipedStdin &operator=(const PipedStdin &) = delete;
};

// Stands for the scene tree: the console's quit calls its "quit".
class SceneTree : public MainLoop {
	QNCLASS(SceneTree, MainLoop);

protected:
	static void _bind_methods() {}
};

class LocalDebuggerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTestOS *os = nullptr;
	OutputReadyScope *ready = nullptr;
	DebuggerTablesScope *tables = nullptr;
	ProfiledLanguage *language = nullptr;
	LocalDebugger *debugger = nullptr;
	ScriptDebugger *script_debugger = nullptr;

	void SetUp() override {
		os = memnew(DebuggerTestOS);
		os->record_output();
		ready = new OutputReadyScope(true);
		tables = new DebuggerTablesScope;
		language = memnew(ProfiledLanguage);
		language->push_frame("_process", "res://player.qn", 12);
		language->push_frame("update", "res://world.qn", 40);
		ASSERT_EQ(ScriptRegistry::register_language(language), OK);
		EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
		debugger = static_cast<LocalDebugger *>(EngineDebugger::get_singleton());
		ASSERT_NE(debugger, nullptr);
		script_debugger = EngineDebugger::get_script_debugger();
		os->output.clear();
	}
	void TearDown() override {
		script_debugger->set_depth(-1);
		script_debugger->set_lines_left(-1);
		delete tables;
		ScriptRegistry::unregister_language(language);
		memdelete(language);
		delete ready;
		memdelete(os);
	}

	// Serves one break of the language with p_input on standard input and
	// gives what was printed, one piece per print.
	std::string run_break(const std::string &p_input, bool p_is_error = false) {
		PipedStdin input(p_input);
		os->output.clear();
		script_debugger->debug(language, true, p_is_error);
		return printed();
	}

	std::string printed() const {
		std::string text;
		for (const LoggedPiece &piece : os->output) {
			text += piece.text;
		}
		return text;
	}
};

const char *const BANNER =
		"\nDebugger Break, Reason: 'Breakpoint'\n"
		"*Frame 0 - res://player.qn:12 in function '_process'\n"
		"Enter \"help\" for assistance.\n";

TEST_F(LocalDebuggerTest, PipedCommandsAnswerAtThePrompt) {
	const std::string out = run_break("br res://a.qn:12\nfr 99\nfr -1\nbr\nc\n");
	EXPECT_EQ(out, std::string(BANNER) +
						   "debug> Added breakpoint at res://a.qn:12\n"
						   "debug> Error: Invalid frame.\n"
						   "debug> Error: Invalid frame.\n"
						   "debug> Breakpoint(s): 1\n\tres://a.qn:12\n"
						   "debug> ");
	EXPECT_TRUE(script_debugger->is_breakpoint(12, "res://a.qn"));
}

TEST_F(LocalDebuggerTest, CommandTable) {
	struct Case {
		const char *input;
		const char *printed;
	};
	const Case cases[] = {
		// The frame command takes any word that begins with "fr".
		{ "frame 1", "*Frame 1 - res://world.qn:40 in function 'update'\n" },
		{ "fr", "*Frame 0 - res://player.qn:12 in function '_process'\n" },
		{ "frx", "*Frame 0 - res://player.qn:12 in function '_process'\n" },
		{ "fr abc", "*Frame 0 - res://player.qn:12 in function '_process'\n" },
		{ "bt", "*Frame 0 - res://player.qn:12 in function '_process'\n Frame 1 - res://world.qn:40 in function 'update'\n" },
		{ "p", "Usage: print <expression>\n" },
		{ "print", "Usage: print <expression>\n" },
		{ "p a + b", "eval(0,a + b)\n" },
		{ "set", "\tvariable_prefix=\n" },
		{ "set nothing", "Error: Invalid set format. Use: set key=value\n" },
		{ "set color=red", "Error: Unknown option color\n" },
		{ "br", "No Breakpoints.\n" },
		{ "br res", "Error: Invalid breakpoint format. Expected [source:line]\n" },
		{ "br  res://a.qn:3", "Error: Invalid breakpoint format. Expected [source:line]\n" },
		{ "br :3", "" },
		{ "delete res://a.qn:7", "Removed breakpoint at res://a.qn:7\n" },
		{ "xyz", "Error: Invalid command, enter \"help\" for assistance.\n" },
		{ "   ", BANNER },
	};
	for (const Case &c : cases) {
		const std::string out = run_break(std::string(c.input) + "\nc\n");
		EXPECT_EQ(out, std::string(BANNER) + "debug> " + c.printed + "debug> ") << "command: " << c.input;
	}
	EXPECT_TRUE(script_debugger->get_breakpoints().is_empty());
}

TEST_F(LocalDebuggerTest, TheFrameCommandMovesWhatTheListingsShow) {
	language->locals[0] = { { "speed", 3 } };
	language->locals[1] = { { "world", "big" } };
	language->members[1] = { { "gravity", 9.8 } };
	language->globals = { { "Game", "autoload" } };
	const std::string out = run_break("lv\nfr 1\nbt\nlv\nmv\ngv\np x\nc\n");
	EXPECT_EQ(out, std::string(BANNER) +
						   "debug> speed: 3\n"
						   "debug> *Frame 1 - res://world.qn:40 in function 'update'\n"
						   "debug>  Frame 0 - res://player.qn:12 in function '_process'\n*Frame 1 - res://world.qn:40 in function 'update'\n"
						   "debug> world: big\n"
						   "debug> gravity: 9.8\n"
						   "debug> Game: autoload\n"
						   "debug> eval(1,x)\n"
						   "debug> ");
}

TEST_F(LocalDebuggerTest, TheVariablePrefixSplitsValuesIntoPrefixedLines) {
	language->locals[0] = { { "text", "one\ntwo" } };
	const std::string out = run_break("lv\nset variable_prefix=>\nlv\nset variable_prefix=\\t| x\nset\nlv\nc\n");
	EXPECT_EQ(out, std::string(BANNER) +
						   "debug> text: one\ntwo\n"
						   "debug> "
						   "debug> text:\n>one\n>two\n"
						   // The value ends at the next space; "\t" becomes a tab.
						   "debug> "
						   "debug> \tvariable_prefix=\t|\n"
						   "debug> text:\n\t|one\n\t|two\n"
						   "debug> ");
}

TEST_F(LocalDebuggerTest, BreakpointsAreAddedListedAndDeleted) {
	run_break("br res://a.qn:12\nbr res://b.qn:12\nbr res://a.qn:30\ndelete res://a.qn:30\nc\n");
	EXPECT_TRUE(script_debugger->is_breakpoint(12, "res://a.qn"));
	EXPECT_TRUE(script_debugger->is_breakpoint(12, "res://b.qn"));
	EXPECT_FALSE(script_debugger->is_breakpoint(30, "res://a.qn"));
	// Two sources on one line count once and show one source.
	const std::string listing = run_break("br\nc\n");
	EXPECT_NE(listing.find("Breakpoint(s): 1\n\tres://"), std::string::npos) << listing;
	// "delete" alone removes every breakpoint silently.
	EXPECT_EQ(run_break("delete\nc\n"), std::string(BANNER) + "debug> debug> ");
	EXPECT_TRUE(script_debugger->get_breakpoints().is_empty());
}

TEST_F(LocalDebuggerTest, SteppingCommandsSetTheBreakingThreadsState) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = { { "s", -1, 1 }, { "step", -1, 1 }, { "n", 0, 1 }, { "next", 0, 1 }, { "o", 1, 1 }, { "out", 1, 1 } };
	for (const Case &c : cases) {
		script_debugger->set_depth(7);
		script_debugger->set_lines_left(7);
		const std::string out = run_break(std::string(c.command) + "\n");
		EXPECT_EQ(out, std::string(BANNER) + "debug> ") << c.command;
		EXPECT_EQ(script_debugger->get_depth(), c.depth) << c.command;
		EXPECT_EQ(script_debugger->get_lines_left(), c.lines_left) << c.command;
	}
}

TEST_F(LocalDebuggerTest, QuitAndTheEndOfInputClearBreakpointsAndStopStepping) {
	int quits = 0;
	// A script made while the debugger runs names its language as the
	// thread's break language, on the next flush.
	MessageQueue queue;
	Ref<TestScript> script;
	script.instantiate();
	script->language = language;
	script_debugger->set_break_language(nullptr);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(script_debugger->get_break_language(), language);
	script->methods["quit"] = [&quits](Object *, const Variant **, int, Callable::CallError &) {
		quits++;
		return Variant();
	};
	SceneTree *tree = memnew(SceneTree);
	tree->set_script(script);
	os->set_main_loop(tree);

	for (const char *input : { "q\n", "quit\n", "" }) {
		script_debugger->insert_breakpoint(3, "res://a.qn");
		script_debugger->set_lines_left(4);
		run_break(input);
		EXPECT_TRUE(script_debugger->get_breakpoints().is_empty()) << input;
		EXPECT_EQ(script_debugger->get_lines_left(), -1);
		EXPECT_EQ(script_debugger->get_depth(), -1);
	}
	EXPECT_EQ(quits, 3);
	os->delete_main_loop();
}

TEST_F(LocalDebuggerTest, FinishRunsSilentlyUntilTheCallerBreaks) {
	EXPECT_EQ(run_break("fin\n"), std::string(BANNER) + "debug> ");
	EXPECT_EQ(script_debugger->get_depth(), 0);
	EXPECT_EQ(script_debugger->get_lines_left(), 1);

	// Still in "_process": the break passes without a word.
	EXPECT_EQ(run_break(""), "");
	EXPECT_EQ(script_debugger->get_lines_left(), 1);

	// A line of the caller: the full banner again.
	language->stack.remove_at(0);
	language->locals.erase(language->locals.begin());
	language->members.erase(language->members.begin());
	const std::string out = run_break("c\n");
	EXPECT_EQ(out,
			"\nDebugger Break, Reason: 'Breakpoint'\n"
			"*Frame 0 - res://world.qn:40 in function 'update'\n"
			"Enter \"help\" for assistance.\n"
			"debug> ");
	// With one function on the whole stack there is nothing to finish.
	EXPECT_NE(run_break("finish\nc\n").find("Error: Reached last frame.\n"), std::string::npos);
}

TEST_F(LocalDebuggerTest, IgnoredErrorBreaksPrintNothing) {
	script_debugger->set_ignore_error_breaks(true);
	EXPECT_EQ(run_break("c\n", true), "");
	EXPECT_EQ(run_break("c\n", false), std::string(BANNER) + "debug> ");
}

TEST_F(LocalDebuggerTest, HelpListsTheCommands) {
	const std::string out = run_break("h\nc\n");
	EXPECT_NE(out.find("Built-In Debugger command list:\n\n\tc,continue\t\t Continue execution.\n"), std::string::npos);
	EXPECT_NE(out.find("\tq,quit\t\t\t Quit application.\ndebug> "), std::string::npos);
}

TEST_F(LocalDebuggerTest, ConsoleErrorsGoToTheErrorReport) {
	ErrorCapture capture;
	debugger->send_error("ready", "res://a.qn", 4, "bad", "worse", false, REPORT_SCRIPT);
	ASSERT_TRUE(expect_report(capture, 0, "ready", "bad", "worse", REPORT_SCRIPT));
	EXPECT_EQ(capture.reports()[0].file, "res://a.qn");
	// Messages for a tool are dropped.
	const size_t printed_pieces = os->output.size();
	debugger->send_message("x", Array());
	EXPECT_EQ(os->output.size(), printed_pieces);
}

TEST_F(LocalDebuggerTest, TheScriptsProfilerPrintsAtMostOnceASecond) {
	language->frame_records = { ProfiledLanguage::record("a.qn::slow", 2, 300000, 200000), ProfiledLanguage::record("a.qn::fast", 5, 500000, 100000) };
	language->accumulated_records = { ProfiledLanguage::record("a.qn::all", 1, 1000000, 500000) };
	debugger->profiler_enable("scripts", true);
	EXPECT_EQ(printed(), "BEGIN PROFILING\n");
	EXPECT_EQ(language->calls, (std::vector<std::string> { "start" }));

	os->output.clear();
	os->now += 999999;
	debugger->iteration(600000, 0, 0, 0.0);
	EXPECT_EQ(printed(), "");
	os->now += 1;
	debugger->iteration(600000, 0, 0, 0.0);
	EXPECT_EQ(printed(),
			"FRAME: total: 0.6 script: 0.3/50 %\n"
			"0:a.qn::fast\n"
			"\ttotal: 0.5/83 % \tself: 0.1/16 % tcalls: 5\n"
			"1:a.qn::slow\n"
			"\ttotal: 0.3/50 % \tself: 0.2/33 % tcalls: 2\n");
	os->output.clear();
	os->now += 500000;
	debugger->iteration(600000, 0, 0, 0.0);
	EXPECT_EQ(printed(), "");

	// Switching off prints the accumulated report at once.
	debugger->profiler_enable("scripts", false);
	EXPECT_EQ(printed(),
			"ACCUMULATED: total: 0.5\n"
			"0:a.qn::all\n"
			"\ttotal: 1.0/200 % \tself: 0.5/100 % tcalls: 1\n");
	EXPECT_EQ(language->calls, (std::vector<std::string> { "start", "stop" }));
}

TEST_F(LocalDebuggerTest, AZeroReferenceTotalPrintsZeroPercent) {
	language->frame_records = { ProfiledLanguage::record("f", 1, 10, 0) };
	debugger->profiler_enable("scripts", true);
	os->output.clear();
	os->now += 1000000;
	debugger->iteration(0, 0, 0, 0.0);
	EXPECT_EQ(printed(), "FRAME: total: 0.0 script: 0.0/0 %\n0:f\n\ttotal: 0.00001/0 % \tself: 0.0/0 % tcalls: 1\n");
	debugger->profiler_enable("scripts", false);
}

} // namespace local_debugger_test
