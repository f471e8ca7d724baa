// The entry of the test programs: GoogleTest with a strict report check. A
// test that makes an error report while no capture expects it fails, so
// reports are either checked or a fault, and a passing run stays quiet.

#include "test_support.h"

#include "core/variant/variant.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace test_main {

std::atomic<int> expecting { 0 };
std::atomic<int> quiet { 0 };
std::atomic<int> stderr_captures { 0 };

// Reports nobody expected, since the current test started.
std::mutex unexpected_mutex;
int unexpected_count = 0;
std::string unexpected_first;

bool observe_report(const char *p_function, const char *p_file, int p_line, const char *p_text, ErrorReportKind p_kind) {
	if (expecting.load() > 0) {
		return quiet.load() == 0 || stderr_captures.load() > 0;
	}
	std::lock_guard<std::mutex> lock(unexpected_mutex);
	if (unexpected_count++ == 0) {
		unexpected_first = std::string(error_kind_name(p_kind)) + ": " + (p_text ? p_text : "");
		if (p_function && p_file) {
			unexpected_first += std::string(" at ") + p_function + " (" + p_file + ":" + std::to_string(p_line) + ")";
		}
	}
	return true; // Printed, to be seen next to the failure.
}

// One redirected standard stream.
struct StreamCapture {
	int fd;
	FILE *stream;
	int saved = -1;
	FILE *file = nullptr;

	void begin() {
		if (file != nullptr) {
			ADD_FAILURE() << "a capture of descriptor " << fd << " is already running";
			return;
		}
		fflush(stream);
		file = tmpfile();
		saved = dup(fd);
		dup2(fileno(file), fd);
	}

	std::string end() {
		if (file == nullptr) {
			return std::string();
		}
		fflush(stream);
		dup2(saved, fd);
		close(saved);
		std::string text;
		rewind(file);
		char buffer[4096];
		size_t read = 0;
		while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) {
			text.append(buffer, read);
		}
		fclose(file);
		file = nullptr;
		return text;
	}
};

StreamCapture stdout_capture { STDOUT_FILENO, stdout };
StreamCapture stderr_capture { STDERR_FILENO, stderr };

class StrictReports : public testing::EmptyTestEventListener {
	void OnTestStart(const testing::TestInfo &) override {
		std::lock_guard<std::mutex> lock(unexpected_mutex);
		unexpected_count = 0;
		unexpected_first.clear();
	}

	// Runs before the result printer's own end of test, so the failure is
	// counted and shown with the test.
	void OnTestEnd(const testing::TestInfo &) override {
		// A capture left open by a failed assertion would swallow the rest.
		if (stdout_capture.file != nullptr) {
			end_stdout_capture();
		}
		if (stderr_capture.file != nullptr) {
			end_stderr_capture();
		}
		int count = 0;
		std::string first;
		{
			std::lock_guard<std::mutex> lock(unexpected_mutex);
			count = unexpected_count;
			first = unexpected_first;
		}
		if (count > 0) {
			ADD_FAILURE() << count << " error report(s) made with no ErrorCapture alive; the first:\n"
						  << first;
		}
	}
};

} // namespace test_main

void test_support::begin_expected_reports(bool p_quiet) {
	test_main::expecting.fetch_add(1);
	if (p_quiet) {
		test_main::quiet.fetch_add(1);
	}
}

void test_support::end_expected_reports(bool p_quiet) {
	if (p_quiet) {
		test_main::quiet.fetch_sub(1);
	}
	test_main::expecting.fetch_sub(1);
}

int test_support::unexpected_report_count(std::string *r_first) {
	std::lock_guard<std::mutex> lock(test_main::unexpected_mutex);
	if (r_first) {
		*r_first = test_main::unexpected_first;
	}
	return test_main::unexpected_count;
}

void begin_stdout_capture() {
	test_main::stdout_capture.begin();
}

std::string end_stdout_capture() {
	return test_main::stdout_capture.end();
}

void begin_stderr_capture() {
	if (test_main::stderr_capture.file == nullptr) {
		test_support::begin_expected_reports(false);
		test_main::stderr_captures.fetch_add(1);
	}
	test_main::stderr_capture.begin();
}

std::string end_stderr_capture() {
	if (test_main::stderr_capture.file == nullptr) {
		return std::string();
	}
	std::string text = test_main::stderr_capture.end();
	test_main::stderr_captures.fetch_sub(1);
	test_support::end_expected_reports(false);
	return text;
}

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	set_report_observer(&test_main::observe_report);
	// Appended after the result printer: end-of-test events run in reverse.
	testing::UnitTest::GetInstance()->listeners().Append(new test_main::StrictReports);
	// The value-type tables that need no interned names (operators,
	// constructors, destructors), as start-up builds them. The tables keyed
	// by names (built-in methods, constants) live with the name table, which
	// each test sets up for itself (ObjectEnvironment builds them).
	Variant::setup_operator_tables();
	Variant::register_constructors();
	Variant::register_destructors();
	const int result = RUN_ALL_TESTS();
	Variant::clear_operator_tables();
	Variant::unregister_destructors();
	return result;
}
