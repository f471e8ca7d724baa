#include "core/string/print_string.h"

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

	testing::internal::CaptureStdout();
	_print_line(String(U"caf\u00e9"));
	_print_raw("raw");
	const std::string out = testing::internal::GetCapturedStdout();
	testing::internal::CaptureStderr();
	_print_error("bad");
	const std::string err = testing::internal::GetCapturedStderr();

	remove_print_handler(&recorder.node);
	// The fallback writes every text as one line, raw prints included.
	EXPECT_EQ(out, "caf\xc3\xa9\nraw\n");
	EXPECT_EQ(err, "bad\n");
	EXPECT_TRUE(recorder.calls.empty());
}

TEST(Print, DecodingReportBeforeOutputIsReady) {
	OutputReady ready(false);
	testing::internal::CaptureStderr();
	const String s = String::chr(0);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, critical_unicode_report("Unexpected NUL character") + "\n");
	EXPECT_EQ(s[0], char32_t(0xfffd));
}

TEST(Print, HandlersGetEveryLineNewestFirst) {
	OutputReady ready(true);
	Recorder first;
	Recorder second;
	add_print_handler(&first.node);
	add_print_handler(&second.node);

	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	_print_line("line");
	_print_error("error");
	_print_raw("raw");
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();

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
	testing::internal::CaptureStdout();
	_print_line("x");
	testing::internal::GetCapturedStdout();
	remove_print_handler(&a);
	remove_print_handler(&b);
	EXPECT_EQ(order, std::vector<std::string>({ "second", "first" }));
}

TEST(Print, SwitchesTurnLinesOff) {
	OutputReady ready(true);
	Recorder recorder;
	add_print_handler(&recorder.node);

	line_printing_enabled = false;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	_print_line("hidden");
	_print_raw("raw");
	_print_error("shown");
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	line_printing_enabled = true;
	EXPECT_EQ(out, "raw");
	EXPECT_EQ(err, "shown\n");
	EXPECT_EQ(recorder.calls, std::vector<std::string>({ "E:shown" }));

	error_printing_enabled = false;
	testing::internal::CaptureStderr();
	_print_error("hidden");
	err = testing::internal::GetCapturedStderr();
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
	testing::internal::CaptureStdout();
	_print_line("outer");
	const std::string out = testing::internal::GetCapturedStdout();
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
	testing::internal::CaptureStdout();
	print_line("a", String(U"\u00e9"), "c");
	print_line(String("alone"));
	print_line();
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(capture.lines().size(), 3u);
	EXPECT_EQ(capture.lines()[0].text, "a \xc3\xa9 c");
	EXPECT_FALSE(capture.lines()[0].error);
	EXPECT_EQ(capture.lines()[1].text, "alone");
	EXPECT_EQ(capture.lines()[2].text, "");
}

} // namespace test_print_string
