#include "core/error/error_list.h"
#include "core/error/error_macros.h"

#include "core/os/os_test_support.h"
#include "core/string/ustring.h"
#include "core/string/ustring_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_error_macros {

int fail_index(int p_index) {
	ERR_FAIL_INDEX_V(p_index, 3, -1);
	return p_index;
}

Error fail_cond(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return OK;
}

void fail_null(const int *p_node) {
	ERR_FAIL_NULL(p_node);
}

int fail_with_message() {
	ERR_FAIL_V_MSG(1, "Explained.");
}

int loop_reports() {
	int visited = 0;
	for (int i = 0; i < 4; i++) {
		ERR_CONTINUE(i == 1);
		ERR_BREAK(i == 3);
		visited++;
	}
	return visited;
}

void crash_index(int p_index) {
	CRASH_BAD_INDEX(p_index, 3);
}

void crash_cond(bool p_data) {
	CRASH_COND(!p_data);
}

struct HandlerOrder {
	static std::string calls;
	static void a(void *, const char *, const char *, int, const char *, const char *, bool, ErrorReportKind) { calls += "A"; }
	static void b(void *, const char *, const char *, int, const char *, const char *, bool, ErrorReportKind) { calls += "B"; }
};
std::string HandlerOrder::calls;

// A handler that itself reports: the inner report must go to the fallback.
void reentrant_handler(void *p_count, const char *, const char *, int, const char *, const char *, bool, ErrorReportKind) {
	++*static_cast<int *>(p_count);
	report_error("inner", "inner.cpp", 7, "Inner");
}

} // namespace test_error_macros

using namespace test_error_macros;

TEST(ErrorCodes, EveryCodeHasItsName) {
	ASSERT_EQ(ERR_MAX, 49);
	for (int i = 0; i < ERR_MAX; i++) {
		ASSERT_NE(error_display_names[i], nullptr) << i;
		EXPECT_GT(std::string(error_display_names[i]).size(), 0u) << i;
	}
	EXPECT_STREQ(error_display_names[OK], "OK");
	EXPECT_STREQ(error_display_names[ERR_FILE_BAD_DRIVE], "File: Bad drive");
	EXPECT_STREQ(error_display_names[ERR_CYCLIC_LINK], "Cyclic link detected");
	EXPECT_STREQ(error_display_names[48], "Printer on fire");
	EXPECT_EQ(ERR_PRINTER_ON_FIRE, 48);
}

TEST(ErrorReport, KindNames) {
	EXPECT_STREQ(error_kind_name(REPORT_ERROR), "ERROR");
	EXPECT_STREQ(error_kind_name(REPORT_WARNING), "WARNING");
	EXPECT_STREQ(error_kind_name(REPORT_SCRIPT), "SCRIPT ERROR");
	EXPECT_STREQ(error_kind_name(REPORT_SHADER), "SHADER ERROR");
	EXPECT_STREQ(error_kind_name(static_cast<ErrorReportKind>(7)), "UNKNOWN ERROR");
}

TEST(ErrorReport, BeforeOutputReadyGoesToStderrAndNoHandler) {
	ASSERT_FALSE(is_output_ready());
	int calls = 0;
	ErrorHandlerNode node;
	node.callback = [](void *p_ud, const char *, const char *, int, const char *, const char *, bool, ErrorReportKind) { ++*static_cast<int *>(p_ud); };
	node.user_data = &calls;
	register_error_handler(&node);

	begin_stderr_capture();
	report_error("f", "x", 12, "Something");
	std::string out = end_stderr_capture();
	EXPECT_EQ(out, "ERROR: Something\n   at: f (x:12)\n");
	EXPECT_EQ(calls, 0);

	begin_stderr_capture();
	_report_error("f", "x", 12, "Error text", "The message", false, static_cast<ErrorReportKind>(7));
	out = end_stderr_capture();
	EXPECT_EQ(out, "UNKNOWN ERROR: The message\n   at: f (x:12)\n");

	// No location: no "at:" line.
	begin_stderr_capture();
	_report_error(nullptr, "materials/sky.shader", 3, "Bad", nullptr, false, REPORT_SHADER);
	EXPECT_EQ(end_stderr_capture(), "SHADER ERROR: Bad\n");

	unregister_error_handler(&node);
}

TEST(ErrorReport, HandlersNewestFirstAndRegisteredOnce) {
	ErrorHandlerNode a, b;
	a.callback = &HandlerOrder::a;
	b.callback = &HandlerOrder::b;
	register_error_handler(&a);
	register_error_handler(&b);
	register_error_handler(&b); // Twice: still one entry, at the head.
	{
		ErrorCapture capture;
		HandlerOrder::calls.clear();
		begin_stderr_capture();
		report_error("f", "x", 1, "E");
		end_stderr_capture();
		// The capture registered last, so it runs before B and A.
		EXPECT_EQ(HandlerOrder::calls, "BA");
		EXPECT_EQ(capture.count(), 1u);
	}
	unregister_error_handler(&a);
	unregister_error_handler(&b);
	ErrorHandlerNode never;
	never.callback = &HandlerOrder::a;
	unregister_error_handler(&never); // Never registered: nothing changes.

	ErrorCapture capture;
	HandlerOrder::calls.clear();
	begin_stderr_capture();
	report_error("f", "x", 1, "E");
	end_stderr_capture();
	EXPECT_EQ(HandlerOrder::calls, "");
}

TEST(ErrorReport, HandlersReceiveTextAndMessageAsGiven) {
	ErrorCapture capture;
	begin_stderr_capture();
	_report_error("func", "core/a.cpp", 5, "Condition \"x\" is true.", "Why it failed.", true, REPORT_WARNING);
	std::string out = end_stderr_capture();
	EXPECT_EQ(out, "WARNING: Why it failed.\n   at: func (core/a.cpp:5)\n");
	ASSERT_EQ(capture.count(), 1u);
	const ErrorCapture::Report &r = capture.reports()[0];
	EXPECT_EQ(r.function, "func");
	EXPECT_EQ(r.file, "core/a.cpp");
	EXPECT_EQ(r.line, 5);
	EXPECT_EQ(r.error, "Condition \"x\" is true.");
	EXPECT_EQ(r.message, "Why it failed.");
	EXPECT_EQ(r.kind, REPORT_WARNING);
}

TEST(ErrorReport, ReportInsideHandlerGoesToFallback) {
	int calls = 0;
	ErrorCapture capture;
	ErrorHandlerNode node;
	node.callback = &reentrant_handler;
	node.user_data = &calls;
	register_error_handler(&node);

	begin_stderr_capture();
	report_error("outer", "outer.cpp", 3, "Outer");
	std::string out = end_stderr_capture();
	unregister_error_handler(&node);

	EXPECT_EQ(calls, 1);
	EXPECT_EQ(out,
			"ERROR: Outer\n   at: outer (outer.cpp:3)\n"
			"While attempting to print an error, another error was printed:\n"
			"ERROR: Inner\n   at: inner (inner.cpp:7)\n");
	// The inner report reached no handler.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Outer");
}

TEST(ErrorReport, CheckPhrases) {
	ErrorCapture capture;
	begin_stderr_capture();

	EXPECT_EQ(fail_index(5), -1);
	EXPECT_EQ(capture.last_error(), "Index p_index = 5 is out of bounds (3 = 3).");
	EXPECT_EQ(fail_index(-1), -1);
	EXPECT_EQ(capture.last_error(), "Index p_index = -1 is out of bounds (3 = 3).");
	EXPECT_EQ(fail_index(2), 2);

	EXPECT_EQ(fail_cond(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports().back().function, "fail_cond");
	EXPECT_EQ(capture.reports().back().file, "tests/core/error/test_error_macros.cpp");

	fail_null(nullptr);
	EXPECT_EQ(capture.last_error(), "Parameter \"p_node\" is null.");

	EXPECT_EQ(fail_with_message(), 1);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: 1");
	EXPECT_EQ(capture.last_message(), "Explained.");

	size_t before = capture.count();
	EXPECT_EQ(loop_reports(), 2);
	ASSERT_EQ(capture.count(), before + 2);
	EXPECT_EQ(capture.reports()[before].error, "Condition \"i == 1\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[before + 1].error, "Condition \"i == 3\" is true. Breaking.");

	end_stderr_capture();
}

TEST(ErrorReport, IndexReportText) {
	ErrorCapture capture;
	begin_stderr_capture();
	report_index_error("f", "x", 1, 5, 3, "p_index", "size()");
	EXPECT_EQ(capture.last_error(), "Index p_index = 5 is out of bounds (size() = 3).");
	report_index_error("f", "x", 1, 5, 3, "p_index", "size()", "", false, true);
	EXPECT_EQ(capture.last_error(), "FATAL: Index p_index = 5 is out of bounds (size() = 3).");
	EXPECT_EQ(capture.reports().back().kind, REPORT_ERROR);
	end_stderr_capture();
}

namespace test_error_macros {

// Each check counts how often its operands were read.
int index_reads = 0;
int size_reads = 0;

int64_t read_index(int64_t p_value) {
	index_reads++;
	return p_value;
}

uint32_t read_size(uint32_t p_value) {
	size_reads++;
	return p_value;
}

bool fail_index(int64_t p_index, uint32_t p_size) {
	ERR_FAIL_INDEX_V(read_index(p_index), read_size(p_size), false);
	return true;
}

bool fail_unsigned_index(uint64_t p_index, uint32_t p_size) {
	ERR_FAIL_UNSIGNED_INDEX_V(uint64_t(read_index(int64_t(p_index))), read_size(p_size), false);
	return true;
}

// A check is one statement: an `else` after it belongs to the caller's `if`.
int else_after_check(bool p_outer, int p_value) {
	if (p_outer) {
		ERR_FAIL_COND_V(p_value < 0, -1);
	} else {
		return 2;
	}
	return 1;
}

} // namespace test_error_macros

// Index checks read their operands once, whether they pass or fail, and the
// report shows the values read.
TEST(ErrorReport, IndexChecksReadTheirOperandsOnce) {
	using namespace test_error_macros;
	ErrorCapture capture;
	const struct {
		int64_t index;
		uint32_t size;
		bool passes;
	} cases[] = { { 0, 3, true }, { 2, 3, true }, { 3, 3, false }, { -1, 3, false }, { 0, 0, false } };
	for (const auto &c : cases) {
		index_reads = size_reads = 0;
		EXPECT_EQ(fail_index(c.index, c.size), c.passes) << c.index << " of " << c.size;
		EXPECT_EQ(index_reads, 1);
		EXPECT_EQ(size_reads, 1);
		if (c.index >= 0) {
			index_reads = size_reads = 0;
			EXPECT_EQ(fail_unsigned_index(uint64_t(c.index), c.size), c.passes) << c.index << " of " << c.size;
			EXPECT_EQ(index_reads, 1);
			EXPECT_EQ(size_reads, 1);
		}
	}
	expect_report(capture, 0, "fail_index", "Index read_index(p_index) = 3 is out of bounds (read_size(p_size) = 3).", "");
	expect_report(capture, 2, "fail_index", "Index read_index(p_index) = -1 is out of bounds (read_size(p_size) = 3).", "");
}

TEST(ErrorReport, ChecksAreSingleStatements) {
	ErrorCapture capture;
	EXPECT_EQ(test_error_macros::else_after_check(false, 5), 2);
	EXPECT_EQ(test_error_macros::else_after_check(true, 5), 1);
	EXPECT_EQ(test_error_macros::else_after_check(true, -5), -1);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ErrorReportDeathTest, FatalFormsAbort) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(crash_index(5), "FATAL: Index p_index = 5 is out of bounds \\(3 = 3\\)\\.");
	EXPECT_DEATH(crash_cond(false), "FATAL: Condition \"!p_data\" is true\\.");
}

namespace test_error_macros {

// Reports from inside the logger chain.
class ReportingLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override {
		report_error("logger", "logger.cpp", 4, "From the logger");
	}
};

void message_reporting_handler(void *p_count, const char *, const char *, int, const char *, const char *, bool, ErrorReportKind) {
	++*static_cast<int *>(p_count);
	report_message("Inner message", REPORT_WARNING);
}

} // namespace test_error_macros

namespace test_error_macros {

std::string output_log;

void record_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
	output_log += std::string("output:") + p_error + ";";
}

void record_message(ErrorReportKind p_kind, const char *p_text) {
	output_log += std::string("output:") + error_kind_name(p_kind) + ":" + p_text + ";";
}

void record_handler(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorReportKind) {
	output_log += std::string("handler:") + p_error + ";";
}

} // namespace test_error_macros

// An installed output gets each report before the handlers; once it is taken
// away, reports fall back to standard error again.
TEST(ErrorReport, InstalledOutputComesBeforeTheHandlers) {
	using namespace test_error_macros;
	const ErrorOutput output = { &record_error, &record_message };
	ErrorHandlerNode node;
	node.callback = &record_handler;
	ErrorCapture capture;
	register_error_handler(&node);
	set_error_output(&output);
	output_log.clear();
	report_error("f", "x", 1, "First");
	report_message("Second", REPORT_WARNING);
	EXPECT_EQ(output_log, "output:First;handler:First;output:WARNING:Second;handler:Second;");

	set_error_output(nullptr);
	output_log.clear();
	begin_stderr_capture();
	report_error("f", "x", 1, "Third");
	EXPECT_EQ(end_stderr_capture(), "ERROR: Third\n   at: f (x:1)\n");
	EXPECT_EQ(output_log, "handler:Third;");
	unregister_error_handler(&node);
	EXPECT_EQ(capture.count(), 3u);
}

TEST(ErrorReportThroughOS, RecordGoesToTheLoggerChainThenTheHandlers) {
	TestOS os;
	os.record_output();
	ErrorCapture capture;
	_report_error("func", "core/a.cpp", 5, "Condition \"x\" is true.", "Why it failed.", false, REPORT_WARNING);
	report_error("f", "b.cpp", 9, "Plain");

	const std::vector<LoggedPiece> expected = {
		{ "WARNING: Why it failed.\n", true },
		{ "   at: func (core/a.cpp:5)\n", true },
		{ "ERROR: Plain\n", true },
		{ "   at: f (b.cpp:9)\n", true },
	};
	EXPECT_EQ(os.output, expected);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"x\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Why it failed.");
}

TEST(ErrorReportThroughOS, StandardErrorOffStillReachesTheHandlers) {
	TestOS os;
	os.record_output();
	os.set_stderr_enabled(false);
	ErrorCapture capture;
	begin_stderr_capture();
	report_error("f", "b.cpp", 9, "Quiet");
	EXPECT_EQ(end_stderr_capture(), "");
	EXPECT_TRUE(os.output.empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(ErrorReportThroughOS, DefaultChainWritesStandardError) {
	TestOS os;
	ErrorCapture capture;
	begin_stderr_capture();
	report_error("f", "b.cpp", 9, "Something");
	EXPECT_EQ(end_stderr_capture(), "ERROR: Something\n   at: f (b.cpp:9)\n");
}

TEST(ErrorReportThroughOS, ReportFromTheLoggerChainGoesToTheFallback) {
	TestOS os;
	os.record_output();
	os.add_logger(memnew(ReportingLogger));
	ErrorCapture capture;
	begin_stderr_capture();
	report_error("outer", "outer.cpp", 3, "Outer");
	const std::string err = end_stderr_capture();

	// Once per piece of the outer record.
	const std::string inner = "While attempting to print an error, another error was printed:\n"
							  "ERROR: From the logger\n   at: logger (logger.cpp:4)\n";
	EXPECT_EQ(err, inner + inner);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Outer");
}

TEST(ReportMessage, BeforeOutputReadyGoesToStandardErrorWithoutLocation) {
	ASSERT_FALSE(is_output_ready());
	begin_stderr_capture();
	report_message(String(U"caf\u00e9 closed"), REPORT_WARNING);
	EXPECT_EQ(end_stderr_capture(), "WARNING: caf\xc3\xa9 closed\n");
}

TEST(ReportMessage, ThroughOSAndHandlers) {
	ErrorCapture capture;
	{
		// Without an operating-system object: the fallback printer.
		begin_stderr_capture();
		report_message("No OS yet");
		EXPECT_EQ(end_stderr_capture(), "ERROR: No OS yet\n");
	}
	TestOS os;
	os.record_output();
	report_message("Shader failed", REPORT_SHADER);
	EXPECT_EQ(os.output, std::vector<LoggedPiece>({ { "SHADER ERROR: Shader failed\n", true } }));

	ASSERT_EQ(capture.count(), 2u);
	const ErrorCapture::Report &r = capture.reports()[1];
	EXPECT_EQ(r.function, "");
	EXPECT_EQ(r.file, "");
	EXPECT_EQ(r.line, 0);
	EXPECT_EQ(r.error, "Shader failed");
	EXPECT_EQ(r.message, "");
	EXPECT_EQ(r.kind, REPORT_SHADER);
}

TEST(ReportMessage, ReportInsideHandlerGoesToFallback) {
	TestOS os;
	os.record_output();
	int calls = 0;
	ErrorCapture capture;
	ErrorHandlerNode node;
	node.callback = &message_reporting_handler;
	node.user_data = &calls;
	register_error_handler(&node);

	begin_stderr_capture();
	report_message("Outer message");
	const std::string err = end_stderr_capture();
	unregister_error_handler(&node);

	EXPECT_EQ(calls, 1);
	EXPECT_EQ(err, "While attempting to print an error, another error was printed:\nWARNING: Inner message\n");
	EXPECT_EQ(os.output, std::vector<LoggedPiece>({ { "ERROR: Outer message\n", true } }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Outer message");
}
