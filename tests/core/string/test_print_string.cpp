#include "core/string/print_string.h"

#include "core/os/os_test_support.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_print_string {

struct Recorder {
	std::vector<std::string> calls;
	PrintHandlerNode node;

	explicit Recorder(PrintHandlerFunc p_callback = &Recorder::record) {
		node.callback = p_callback;
		node.user_data = this;
	}
	static void record(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		static_cast<Recorder *>(p_self)->calls.push_back(std::string(p_error ? "E:" : "L:") + (p_rich ? "R:" : "") + p_string.utf8().get_data());
	}
};

// Sets output_ready for a scope and restores it.
struct OutputReady {
	bool previous;
	explicit OutputReady(bool p_ready) {
		previous = is_output_ready();
		set_output_ready(p_ready);
	}
	~OutputReady() { set_output_ready(previous); }
};

TEST(Print, BeforeOutputIsReadyGoesToTheCStreams) {
	OutputReady ready(false);
	Recorder recorder;
	add_print_handler(&recorder.node);

	begin_stdout_capture();
	_print_line(String(U"caf\u00e9"));
	_print_raw("raw");
	const std::string out = end_stdout_capture();
	begin_stderr_capture();
	_print_error("bad");
	const std::string err = end_stderr_capture();

	remove_print_handler(&recorder.node);
	// The fallback writes every text as one line, raw prints included.
	EXPECT_EQ(out, "caf\xc3\xa9\nraw\n");
	EXPECT_EQ(err, "bad\n");
	EXPECT_TRUE(recorder.calls.empty());
}

TEST(Print, DecodingReportBeforeOutputIsReady) {
	OutputReady ready(false);
	begin_stderr_capture();
	const String s = String::chr(0);
	const std::string err = end_stderr_capture();
	EXPECT_EQ(err, critical_unicode_report("Unexpected NUL character") + "\n");
	EXPECT_EQ(s[0], char32_t(0xfffd));
}

TEST(Print, HandlersGetEveryLineNewestFirst) {
	OutputReady ready(true);
	Recorder first;
	Recorder second;
	add_print_handler(&first.node);
	add_print_handler(&second.node);

	begin_stdout_capture();
	begin_stderr_capture();
	_print_line("line");
	_print_error("error");
	_print_raw("raw");
	const std::string out = end_stdout_capture();
	const std::string err = end_stderr_capture();

	remove_print_handler(&first.node);
	remove_print_handler(&second.node);

	EXPECT_EQ(out, "line\nraw");
	EXPECT_EQ(err, "error\n");
	const std::vector<std::string> expected = { "L:line", "E:error" };
	EXPECT_EQ(first.calls, expected);
	EXPECT_EQ(second.calls, expected);
}

std::vector<std::string> order;
void first_handler(void *, const String &, bool, bool) {
	order.push_back("first");
}
void second_handler(void *, const String &, bool, bool) {
	order.push_back("second");
}

TEST(Print, HandlerOrder) {
	OutputReady ready(true);
	PrintHandlerNode a;
	a.callback = &first_handler;
	PrintHandlerNode b;
	b.callback = &second_handler;
	add_print_handler(&a);
	add_print_handler(&b);
	begin_stdout_capture();
	_print_line("x");
	end_stdout_capture();
	remove_print_handler(&a);
	remove_print_handler(&b);
	EXPECT_EQ(order, std::vector<std::string>({ "second", "first" }));
}

TEST(Print, SwitchesTurnLinesOff) {
	OutputReady ready(true);
	Recorder recorder;
	add_print_handler(&recorder.node);

	line_printing_enabled = false;
	begin_stdout_capture();
	begin_stderr_capture();
	_print_line("hidden");
	_print_raw("raw");
	_print_error("shown");
	std::string out = end_stdout_capture();
	std::string err = end_stderr_capture();
	line_printing_enabled = true;
	EXPECT_EQ(out, "raw");
	EXPECT_EQ(err, "shown\n");
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "E:shown" }));

	error_printing_enabled = false;
	begin_stderr_capture();
	_print_error("hidden");
	err = end_stderr_capture();
	error_printing_enabled = true;
	EXPECT_EQ(err, "");
	EXPECT_EQ(recorder.calls.size(), 1u);

	remove_print_handler(&recorder.node);
}

void printing_handler(void *p_self, const String &p_string, bool p_error, bool p_rich) {
	Recorder::record(p_self, p_string, p_error, p_rich);
	_print_line("inner " + p_string);
}

TEST(Print, HandlerThatPrintsDoesNotRecurse) {
	OutputReady ready(true);
	Recorder recorder(&printing_handler);
	add_print_handler(&recorder.node);
	begin_stdout_capture();
	_print_line("outer");
	const std::string out = end_stdout_capture();
	remove_print_handler(&recorder.node);

	EXPECT_EQ(out, "outer\nWhile attempting to print an error, another error was printed:\ninner outer\n");
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:outer" }));
}

TEST(Print, RemovingAnUnknownHandlerIsReported) {
	PrintHandlerNode stranger;
	ErrorCapture capture;
	remove_print_handler(&stranger);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "remove_print_handler");
	EXPECT_EQ(capture.last_error(), "Parameter \"l\" is null.");
}

TEST(Print, PrintLineJoinsWithSpaces) {
	PrintCapture capture;
	begin_stdout_capture();
	print_line("a", String(U"\u00e9"), "c");
	print_line(String("alone"));
	print_line();
	end_stdout_capture();
	ASSERT_EQ(capture.lines().size(), 3u);
	EXPECT_EQ(capture.lines()[0].text, "a \xc3\xa9 c");
	EXPECT_FALSE(capture.lines()[0].error);
	EXPECT_EQ(capture.lines()[1].text, "alone");
	EXPECT_EQ(capture.lines()[2].text, "");
}

// With an operating-system object, lines go through its logger chain.
class PrintThroughOS : public testing::Test {
protected:
	TestOS *os = nullptr;
	OutputReady *ready = nullptr;
	Recorder recorder;

	void SetUp() override {
		os = memnew(TestOS);
		os->record_output();
		ready = new OutputReady(true);
		add_print_handler(&recorder.node);
	}
	void TearDown() override {
		remove_print_handler(&recorder.node);
		delete ready;
		memdelete(os);
		line_printing_enabled = true;
		error_printing_enabled = true;
	}
};

TEST_F(PrintThroughOS, LinesErrorsAndRawTextReachTheLoggers) {
	_print_line(String(U"caf\u00e9"));
	_print_error("bad");
	_print_raw("raw");
	const std::vector<LoggedPiece> expected = {
		{ "caf\xc3\xa9\n", false },
		{ "bad\n", true },
		{ "raw", false },
	};
	EXPECT_EQ(os->output, expected);
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:caf\xc3\xa9", "E:bad" }));
}

TEST_F(PrintThroughOS, RichLineIsConvertedForTheConsoleOnly) {
	_print_rich("[b]Hi[/b]");
	ASSERT_EQ(os->output.size(), 1u);
	EXPECT_EQ(os->output[0].text, "\x1b[1mHi\x1b[22m\x1b[0m\n");
	EXPECT_FALSE(os->output[0].error);
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:R:[b]Hi[/b]" }));
}

TEST_F(PrintThroughOS, RichTextConversion) {
	const struct {
		const char *text;
		const char *expected;
	} cases[] = {
		{ "", "" },
		{ "plain", "plain" },
		{ "[i]a[/i][u]b[/u][s]c[/s]", "\x1b[3ma\x1b[23m\x1b[4mb\x1b[24m\x1b[9mc\x1b[29m" },
		{ "[code]x[/code]", "\x1b[2mx\x1b[22m" },
		{ "[indent]x[/indent]", "    x" },
		{ "[url]link[/url]", "link" },
		{ "[center]x[/center]", "\n\t\t\tx" },
		{ "[right]x[/right]", "\n\t\t\t\t\t\tx" },
		// Malformed tags stay as text.
		{ "a[x]b", "a[x]b" },
		{ "a[b", "a[b" },
		{ "a]b", "a]b" },
		{ "[]", "[]" },
		{ "[[b]x", "[\x1b[1mx" },
		{ "[B]x", "[B]x" },
		{ "[url=http://x]y[/url]", "[url=http://x]y" },
		// Colours by name.
		{ "[color=red]r[/color]", "\x1b[91mr\x1b[39m" },
		{ "[bgcolor=lime]g[/bgcolor]", "\x1b[102mg\x1b[49m" },
		{ "[fgcolor=red]x[/fgcolor]", "\x1b[91;101mx\x1b[39;49m" },
		{ "[color=green][bgcolor=black]x", "\x1b[92m\x1b[40mx" },
		{ "[color=pink]x", "\x1b[38;5;218mx" },
		{ "[bgcolor=purple]x", "\x1b[48;5;98mx" },
		{ "[fgcolor=orange]x", "\x1b[38;5;208;48;5;208mx" },
		{ "[color=gray][color=white][color=cyan][color=magenta][color=blue][color=yellow]", "\x1b[90m\x1b[97m\x1b[96m\x1b[95m\x1b[94m\x1b[93m" },
		{ "caf\xc3\xa9 [b]\xe2\x82\xac", "caf\xc3\xa9 \x1b[1m\xe2\x82\xac" },
		// Other colours as 24-bit RGB; what is no colour gives black.
		{ "[color=#ff8000]x", "\x1b[38;2;255;128;0mx" },
		{ "[bgcolor=#0000ff]x", "\x1b[48;2;0;0;255mx" },
		{ "[fgcolor=ff800080]x", "\x1b[38;2;255;128;0;48;2;255;128;0mx" },
		{ "[color=no such colour]x", "\x1b[38;2;0;0;0mx" },
		{ "[color=]x", "\x1b[38;2;0;0;0mx" },
		{ "[color=RED]x", "\x1b[38;2;255;0;0mx" },
	};
	for (const auto &c : cases) {
		os->output.clear();
		_print_rich(String::from_utf8(c.text));
		ASSERT_EQ(os->output.size(), 1u) << c.text;
		EXPECT_EQ(os->output[0].text, std::string(c.expected) + "\x1b[0m\n") << c.text;
	}
}

TEST_F(PrintThroughOS, LinePrintingSwitchSilencesLinesAndRichLines) {
	line_printing_enabled = false;
	_print_line("hidden");
	_print_rich("[b]hidden[/b]");
	_print_error("shown");
	EXPECT_EQ(os->output, std::vector<LoggedPiece>({ { "shown\n", true } }));
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "E:shown" }));
}

TEST_F(PrintThroughOS, OSStreamSwitchesStopTheConsoleButNotTheHandlers) {
	os->set_stdout_enabled(false);
	os->set_stderr_enabled(false);
	_print_line("line");
	_print_rich("rich");
	_print_error("error");
	EXPECT_TRUE(os->output.empty());
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:line", "L:R:rich", "E:error" }));
}

void rich_printing_handler(void *p_self, const String &p_string, bool p_error, bool p_rich) {
	Recorder::record(p_self, p_string, p_error, p_rich);
	_print_rich("[b]inner[/b]");
}

TEST(PrintRich, HandlerThatPrintsRichGetsTheReentryLine) {
	OutputReady ready(true);
	Recorder recorder(&rich_printing_handler);
	add_print_handler(&recorder.node);
	begin_stdout_capture();
	_print_line("outer");
	const std::string out = end_stdout_capture();
	remove_print_handler(&recorder.node);

	EXPECT_EQ(out, "outer\nWhile attempting to print an error, another error was printed:\n\x1b[1minner\x1b[22m\x1b[0m\n");
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:outer" }));
}

TEST(PrintRich, BeforeOutputIsReadyTheConvertedTextGoesToStandardOutput) {
	OutputReady ready(false);
	Recorder recorder;
	add_print_handler(&recorder.node);
	begin_stdout_capture();
	_print_rich("[u]x[/u]");
	const std::string out = end_stdout_capture();
	remove_print_handler(&recorder.node);
	EXPECT_EQ(out, "\x1b[4mx\x1b[24m\x1b[0m\n");
	EXPECT_TRUE(recorder.calls.empty());
}

// Prints from inside the logger chain.
class PrintingLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override {
		_print_line("from the logger");
	}
};

TEST_F(PrintThroughOS, PrintFromTheLoggerChainDoesNotRecurse) {
	os->add_logger(memnew(PrintingLogger));
	begin_stdout_capture();
	_print_line("outer");
	const std::string out = end_stdout_capture();
	EXPECT_EQ(out, "While attempting to print an error, another error was printed:\nfrom the logger\n");
	EXPECT_EQ(os->output, std::vector<LoggedPiece>({ { "outer\n", false } }));
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "L:outer" }));
}

TEST(PrintVerbose, OnlyWithVerboseOutput) {
	EXPECT_FALSE(verbose_printing_enabled());
	TestOS os;
	os.record_output();
	OutputReady ready(true);
	int built = 0;
	auto text = [&built]() {
		built++;
		return String("detail");
	};
	print_verbose(text());
	EXPECT_FALSE(verbose_printing_enabled());
	EXPECT_EQ(built, 0);
	EXPECT_TRUE(os.output.empty());

	os.set_verbose(true);
	EXPECT_TRUE(verbose_printing_enabled());
	print_verbose(text());
	EXPECT_EQ(built, 1);
	EXPECT_EQ(os.output, std::vector<LoggedPiece>({ { "detail\n", false } }));
}

} // namespace test_print_string
