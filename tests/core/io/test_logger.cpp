#include "core/io/logger.h"

#include "core/base/memory.h"
#include "core/io/file_test_support.h"
#include "core/object/object.h"
#include "core/string/print_string.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test_logger {

// Writes every piece it receives into a shared journal, tagged with its name
// and the kind of piece ("name:E:" for error pieces), and notes its deletion.
class JournalLogger : public Logger {
public:
	std::vector<std::string> *journal;
	std::string name;

	JournalLogger(std::vector<std::string> *p_journal, const std::string &p_name) :
			journal(p_journal), name(p_name) {}
	~JournalLogger() override { journal->push_back("~" + name); }

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char text[1024];
		vsnprintf(text, sizeof(text), p_format, p_list);
		journal->push_back(name + (p_err ? ":E:" : ":") + text);
	}
};

// Calls `logv` itself, past the switch tests of the format helpers.
void call_logv(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.logv(p_format, list, p_err);
	va_end(list);
}

// Restores both printing switches when a test is over.
struct SwitchGuard {
	~SwitchGuard() {
		line_printing_enabled = true;
		error_printing_enabled = true;
	}
};

TEST(Logger, KindIndentLinesTheLocationUpUnderTheText) {
	// The indentation plus "at: " is exactly as wide as the kind's name plus
	// ": ", for every kind.
	const ErrorReportKind kinds[] = { REPORT_ERROR, REPORT_WARNING, REPORT_SCRIPT, REPORT_SHADER, ErrorReportKind(9) };
	const size_t widths[] = { 3, 5, 10, 10, 11 };
	for (int i = 0; i < 5; i++) {
		const std::string indent = Logger::kind_indent(kinds[i]);
		EXPECT_EQ(indent, std::string(widths[i], ' ')) << "kind " << kinds[i];
		EXPECT_EQ(indent.size() + strlen("at: "), strlen(error_kind_name(kinds[i])) + strlen(": ")) << "kind " << kinds[i];
	}
}

TEST(Logger, IsEnabledForFollowsTheSwitchOfTheKind) {
	SwitchGuard guard;
	line_printing_enabled = false;
	EXPECT_FALSE(Logger::is_enabled_for(false));
	EXPECT_TRUE(Logger::is_enabled_for(true));
	line_printing_enabled = true;
	error_printing_enabled = false;
	EXPECT_TRUE(Logger::is_enabled_for(false));
	EXPECT_FALSE(Logger::is_enabled_for(true));
}

TEST(Logger, DefaultErrorRecordThroughStdLogger) {
	StdLogger logger;
	struct Case {
		const char *function;
		const char *code;
		const char *rationale;
		ErrorReportKind kind;
		const char *expected;
	} cases[] = {
		{ "f", "Something", "", REPORT_ERROR, "ERROR: Something\n   at: f (file:12)\n" },
		{ "f", "Something", nullptr, REPORT_ERROR, "ERROR: Something\n   at: f (file:12)\n" },
		// The message replaces the error text.
		{ "f", "Condition \"x\" is true.", "Explained", REPORT_ERROR, "ERROR: Explained\n   at: f (file:12)\n" },
		{ "g", "Careful", "", REPORT_WARNING, "WARNING: Careful\n   at: g (file:12)\n" },
		{ "h", "Bad call", "", REPORT_SCRIPT, "SCRIPT ERROR: Bad call\n   at: h (file:12)\n" },
		{ "f", "Odd", "", ErrorReportKind(7), "UNKNOWN ERROR: Odd\n   at: f (file:12)\n" },
		// Shader errors carry no function name.
		{ nullptr, "Compile failed", "", REPORT_SHADER, "SHADER ERROR: Compile failed\n   at:  (file:12)\n" },
	};
	for (const Case &c : cases) {
		begin_stderr_capture();
		begin_stdout_capture();
		logger.log_error(c.function, "file", 12, c.code, c.rationale, false, c.kind);
		const std::string out = end_stdout_capture();
		const std::string err = end_stderr_capture();
		EXPECT_EQ(err, c.expected);
		EXPECT_EQ(out, "");
	}
}

TEST(Logger, StdLoggerWritesEachKindToItsStreamWhileItsSwitchIsOn) {
	SwitchGuard guard;
	StdLogger logger;

	begin_stdout_capture();
	begin_stderr_capture();
	logger.log_format("line %d\n", 1);
	logger.log_format_error("error %s\n", "one");
	line_printing_enabled = false;
	logger.log_format("hidden\n");
	logger.log_format_error("error %s\n", "two");
	line_printing_enabled = true;
	error_printing_enabled = false;
	logger.log_format("line %d\n", 2);
	logger.log_format_error("hidden\n");
	logger.log_error("f", "file", 1, "hidden", "");
	std::string out = end_stdout_capture();
	std::string err = end_stderr_capture();

	EXPECT_EQ(out, "line 1\nline 2\n");
	EXPECT_EQ(err, "error one\nerror two\n");
}

TEST(Logger, StdLoggerWritesLongTextWhole) {
	StdLogger logger;
	const std::string line(600, 'x');
	begin_stdout_capture();
	logger.log_format("%s\n", line.c_str());
	EXPECT_EQ(end_stdout_capture(), line + "\n");
}

TEST(CompositeLogger, PassesEveryPieceToEachLoggerInOrder) {
	std::vector<std::string> journal;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(JournalLogger(&journal, "a")));
	CompositeLogger *composite = memnew(CompositeLogger(loggers));
	composite->append_logger(memnew(JournalLogger(&journal, "b")));

	// Each logger formats its own copy of the arguments.
	composite->log_format("%s=%d\n", "x", 42);
	composite->log_format_error("%s\n", "bad");
	composite->log_error("f", "file", 7, "Something", "", false, REPORT_WARNING);
	memdelete(composite);

	const std::vector<std::string> expected = {
		"a:x=42\n",
		"b:x=42\n",
		"a:E:bad\n",
		"b:E:bad\n",
		// The whole record goes to one logger, then to the next.
		"a:E:WARNING: Something\n",
		"a:E:   at: f (file:7)\n",
		"b:E:WARNING: Something\n",
		"b:E:   at: f (file:7)\n",
		// Deleting the composite deletes its loggers, in order.
		"~a",
		"~b",
	};
	EXPECT_EQ(journal, expected);
}

TEST(CompositeLogger, CallsNoLoggerWhenTheSwitchOfTheKindIsOff) {
	SwitchGuard guard;
	std::vector<std::string> journal;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(JournalLogger(&journal, "a")));
	CompositeLogger composite(loggers);

	error_printing_enabled = false;
	call_logv(composite, true, "error\n");
	composite.log_error("f", "file", 1, "Something", "");
	composite.log_format("line\n");
	error_printing_enabled = true;
	line_printing_enabled = false;
	call_logv(composite, false, "line\n");
	composite.log_format_error("error\n");
	line_printing_enabled = true;

	EXPECT_EQ(journal, std::vector<std::string>({ "a:line\n", "a:E:error\n" }));
}

// On its first piece, logs through the composite that holds it and appends
// another logger to it, both from inside its own `logv`.
class ReenteringLogger : public JournalLogger {
public:
	CompositeLogger *composite = nullptr;
	bool reentered = false;

	using JournalLogger::JournalLogger;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		JournalLogger::logv(p_format, p_list, p_err);
		if (!reentered) {
			reentered = true;
			composite->append_logger(memnew(JournalLogger(journal, "late")));
			composite->log_format("nested\n");
		}
	}
};

TEST(CompositeLogger, ALoggerMayLogAndAppendFromInsideItsOwnLogging) {
	std::vector<std::string> journal;
	ReenteringLogger *reentering = memnew(ReenteringLogger(&journal, "r"));
	Vector<Logger *> loggers;
	loggers.push_back(reentering);
	loggers.push_back(memnew(JournalLogger(&journal, "b")));
	CompositeLogger *composite = memnew(CompositeLogger(loggers));
	reentering->composite = composite;

	composite->log_format("outer\n");
	composite->log_format("after\n");
	memdelete(composite);

	const std::vector<std::string> expected = {
		"r:outer\n",
		// The nested piece already reaches the appended logger ...
		"r:nested\n",
		"b:nested\n",
		"late:nested\n",
		// ... while the piece that was under way keeps the list it started
		// with.
		"b:outer\n",
		"r:after\n",
		"b:after\n",
		"late:after\n",
		"~r",
		"~b",
		"~late",
	};
	EXPECT_EQ(journal, expected);
}

/* The rotating log file */

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string &p_dir) {
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(p_dir)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

// Backups are named "<stem><local date>T<time with dots>.<extension>".
bool is_new_backup(const std::string &p_name, const std::string &p_stem, const std::string &p_extension) {
	if (p_name.size() != p_stem.size() + 19 + p_extension.size() || p_name.compare(0, p_stem.size(), p_stem) != 0) {
		return false;
	}
	return p_name[p_stem.size() + 10] == 'T' && p_name[p_stem.size() + 13] == '.' && p_name.compare(p_name.size() - p_extension.size(), p_extension.size(), p_extension) == 0 && p_name.compare(p_stem.size(), 4, "2020") > 0;
}

void call_logv_file(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.logv(p_format, list, p_err);
	va_end(list);
}

TEST(RotatedFileLogger, KeepsTheNewestBackupsAndNoOtherFile) {
	FileEnvironment env;
	const std::string dir = env.path("logs");
	ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
	ASSERT_TRUE(write_raw(dir + "/game.log", "previous run\n"));
	for (int day = 1; day <= 6; day++) {
		ASSERT_TRUE(write_raw(dir + "/game2020-01-0" + std::to_string(day) + "T10.00.00.log", "old"));
	}
	// Files that only look like backups stay: another extension, a name that
	// is not stem + date, a directory, and a file of another program.
	ASSERT_TRUE(write_raw(dir + "/game2020-01-01T10.00.00.txt", "keep"));
	ASSERT_TRUE(write_raw(dir + "/game-notes.log", "keep"));
	ASSERT_TRUE(write_raw(dir + "/game2020-01-01T10.00.00x.log", "keep"));
	ASSERT_EQ(mkdir((dir + "/game2019-01-01T10.00.00.log").c_str(), 0700), 0);
	ASSERT_TRUE(write_raw(dir + "/notes.txt", "keep"));

	const int objects = ObjectDB::get_object_count();
	{
		RotatedFileLogger logger(String::from_utf8((dir + "/game.log").c_str()), 5);
		// The open log is not one of the tracked objects.
		EXPECT_EQ(ObjectDB::get_object_count(), objects);
		call_logv_file(logger, false, "%s %d\n", "frame", 7);
	}

	std::vector<std::string> expected = { "game-notes.log", "game.log", "game2019-01-01T10.00.00.log", "game2020-01-01T10.00.00.txt", "game2020-01-01T10.00.00x.log", "game2020-01-04T10.00.00.log", "game2020-01-05T10.00.00.log", "game2020-01-06T10.00.00.log", "notes.txt" };
	std::vector<std::string> names = names_in(dir);
	// The copy of the previous log, dated now, is the newest backup.
	std::string copy;
	for (auto it = names.begin(); it != names.end(); ++it) {
		if (is_new_backup(*it, "game", ".log")) {
			copy = *it;
			names.erase(it);
			break;
		}
	}
	ASSERT_FALSE(copy.empty());
	EXPECT_EQ(read_raw(dir + "/" + copy), "previous run\n");
	EXPECT_EQ(names, expected);
	EXPECT_EQ(read_raw(dir + "/game.log"), "frame 7\n");
}

TEST(RotatedFileLogger, OneFileOverwritesTheLogAndMissingFoldersAreMade) {
	FileEnvironment env;
	ASSERT_TRUE(write_raw(env.path("solo.log"), "previous"));
	{
		RotatedFileLogger logger(env.engine_path("solo.log"), 1);
	}
	EXPECT_EQ(names_in(env.dir()), std::vector<std::string> { "solo.log" });
	EXPECT_EQ(read_raw(env.path("solo.log")), "");

	// A count below 1 counts as 1.
	{
		RotatedFileLogger logger(env.engine_path("solo.log"), -3);
	}
	EXPECT_EQ(names_in(env.dir()), std::vector<std::string> { "solo.log" });

	{
		RotatedFileLogger logger(env.engine_path("a/b/deep.log"), 3);
		call_logv_file(logger, true, "%s\n", "made");
	}
	EXPECT_EQ(read_raw(env.path("a/b/deep.log")), "made\n");
}

TEST(RotatedFileLogger, WritesLongPiecesWholeAndOnlyWhileTheSwitchIsOn) {
	FileEnvironment env;
	SwitchGuard guard;
	const std::string long_text(600, 'x');
	{
		RotatedFileLogger logger(env.engine_path("out.log"));
		call_logv_file(logger, false, "[%s]\n", long_text.c_str());
		line_printing_enabled = false;
		call_logv_file(logger, false, "%s\n", "hidden line");
		call_logv_file(logger, true, "%s\n", "shown error");
		error_printing_enabled = false;
		call_logv_file(logger, true, "%s\n", "hidden error");
	}
	EXPECT_EQ(read_raw(env.path("out.log")), "[" + long_text + "]\nshown error\n");
}

TEST(RotatedFileLogger, ReportsALogItCannotOpenAndThenWritesNothing) {
	FileEnvironment env;
	ASSERT_TRUE(write_raw(env.path("plain"), "a file, not a folder"));
	const String path = env.engine_path("plain/x.log");
	ErrorCapture capture;
	RotatedFileLogger logger(path);
	expect_report(capture, 0, "rotate_file", "Condition \"file.is_null()\" is true.", "Failed to open log file for writing: " + to_std(path));
	call_logv_file(logger, true, "%s\n", "lost");
	EXPECT_EQ(read_raw(env.path("plain")), "a file, not a folder");
}

TEST(RotatedFileLogger, AnEmptyStemRemovesNothing) {
	FileEnvironment env;
	ASSERT_TRUE(write_raw(env.path(".log"), "previous"));
	ASSERT_TRUE(write_raw(env.path("2020-01-01T10.00.00.log"), "not ours to remove"));
	{
		RotatedFileLogger logger(env.engine_path(".log"), 1);
	}
	{
		RotatedFileLogger logger(env.engine_path(".log"), 2);
	}
	EXPECT_EQ(read_raw(env.path("2020-01-01T10.00.00.log")), "not ours to remove");
}

} // namespace test_logger
