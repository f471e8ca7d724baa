#pragma once

// Helpers shared by every test: catching and checking error reports,
// capturing what reaches the standard streams, approximate comparison, seeded
// random numbers, allocation-failure sweeps and threads started together.
//
// Test runs are strict: a report made while no ErrorCapture (and no capture of
// standard error) is alive fails the test that made it (tests/main.cpp).

#include "core/base/memory.h"
#include "core/error/error_macros.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Kept by tests/main.cpp. Reports are expected while a capture lives; a quiet
// one (ErrorCapture) also keeps them off the fallback printer unless standard
// error is being captured.
void begin_expected_reports(bool p_quiet);
void end_expected_reports(bool p_quiet);
// The reports made with no capture alive since the current test started, and
// the first of them; for a test whose body ends its process before the
// check at the end of the test.
int unexpected_report_count(std::string *r_first = nullptr);

} // namespace test_support

// Collects every error report made while it lives, from any thread, and keeps
// them off standard error. Reports reach handlers only once output is ready,
// so it sets the flag for its lifetime.
class ErrorCapture {
public:
	struct Report {
		std::string function;
		std::string file;
		int line = 0;
		std::string error;
		std::string message;
		ErrorReportKind kind = REPORT_ERROR;
	};

	ErrorCapture() {
		test_support::begin_expected_reports(true);
		previous_ready = is_output_ready();
		set_output_ready(true);
		node.callback = &ErrorCapture::handler;
		node.user_data = this;
		register_error_handler(&node);
	}
	~ErrorCapture() {
		unregister_error_handler(&node);
		set_output_ready(previous_ready);
		test_support::end_expected_reports(true);
	}
	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	const std::vector<Report> &reports() const { return list; }
	size_t count() const { return list.size(); }
	bool empty() const { return list.empty(); }
	void clear() { list.clear(); }
	// The error text of the last report ("" when none).
	std::string last_error() const { return list.empty() ? std::string() : list.back().error; }
	std::string last_message() const { return list.empty() ? std::string() : list.back().message; }

private:
	// Handlers run one at a time, under the global mutex.
	static void handler(void *p_user_data, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorReportKind p_kind) {
		ErrorCapture *self = static_cast<ErrorCapture *>(p_user_data);
		Report r;
		r.function = p_function ? p_function : "";
		r.file = p_file ? p_file : "";
		r.line = p_line;
		r.error = p_error ? p_error : "";
		r.message = p_message ? p_message : "";
		r.kind = p_kind;
		self->list.push_back(r);
	}

	ErrorHandlerNode node;
	std::vector<Report> list;
	bool previous_ready = false;
};

// Checks report p_index of a capture: its function, error text, message and
// kind. A failure is reported at the caller's line; returns whether all match.
inline bool expect_report(const ErrorCapture &p_capture, size_t p_index, const std::string &p_function, const std::string &p_error, const std::string &p_message, ErrorReportKind p_kind = REPORT_ERROR, const char *p_file = __builtin_FILE(), int p_line = __builtin_LINE()) {
	if (p_index >= p_capture.count()) {
		ADD_FAILURE_AT(p_file, p_line) << "no report " << p_index << ": " << p_capture.count() << " made";
		return false;
	}
	const ErrorCapture::Report &r = p_capture.reports()[p_index];
	if (r.function == p_function && r.error == p_error && r.message == p_message && r.kind == p_kind) {
		return true;
	}
	ADD_FAILURE_AT(p_file, p_line) << "report " << p_index << " differs\n"
								   << "  function: \"" << r.function << "\", expected \"" << p_function << "\"\n"
								   << "  error:    \"" << r.error << "\", expected \"" << p_error << "\"\n"
								   << "  message:  \"" << r.message << "\", expected \"" << p_message << "\"\n"
								   << "  kind:     " << int(r.kind) << ", expected " << int(p_kind);
	return false;
}

// What a standard stream receives between begin and end, at the level of the
// file descriptor (so C stdio, C++ streams and the engine's printers alike).
// Captures of one stream do not nest. While standard error is captured,
// reports are expected and the fallback printer writes into the capture.
void begin_stdout_capture();
std::string end_stdout_capture();
void begin_stderr_capture();
std::string end_stderr_capture();

// Components of a value, compared one by one by near(): scalars here; the
// engine's math types in tests/core/math/math_test_support.h.
inline std::vector<double> test_components(double p_value) {
	return { p_value };
}

namespace test_support {
template <typename T>
struct Same {
	typedef T type;
};
} // namespace test_support

// Whether every component of p_a lies within p_tolerance of p_b's (a NaN
// component is never near).
template <typename T>
::testing::AssertionResult near(const T &p_a, const typename test_support::Same<T>::type &p_b, double p_tolerance = 1e-5) {
	const std::vector<double> a = test_components(p_a);
	const std::vector<double> b = test_components(p_b);
	bool close = a.size() == b.size();
	for (size_t i = 0; close && i < a.size(); i++) {
		close = std::fabs(a[i] - b[i]) <= p_tolerance;
	}
	if (close) {
		return ::testing::AssertionSuccess();
	}
	std::ostringstream text;
	text.precision(9);
	const auto list = [&text](const std::vector<double> &p_values) {
		text << "(";
		for (size_t i = 0; i < p_values.size(); i++) {
			text << (i ? ", " : "") << p_values[i];
		}
		text << ")";
	};
	list(a);
	text << " is not within " << p_tolerance << " of ";
	list(b);
	return ::testing::AssertionFailure() << text.str();
}

// Seeded random numbers: a seed gives the same sequence on every run and
// machine. The engine is public for the standard algorithms.
class TestRandom {
public:
	std::mt19937 engine;

	explicit TestRandom(uint32_t p_seed) :
			engine(p_seed) {}

	float uniform(float p_from, float p_to) { return std::uniform_real_distribution<float>(p_from, p_to)(engine); }
	double uniform_double(double p_from, double p_to) { return std::uniform_real_distribution<double>(p_from, p_to)(engine); }
	// An integer in [0, p_count).
	int below(int p_count) { return std::uniform_int_distribution<int>(0, p_count - 1)(engine); }
	// An integer in [p_from, p_to].
	int64_t between(int64_t p_from, int64_t p_to) { return std::uniform_int_distribution<int64_t>(p_from, p_to)(engine); }
	uint32_t bits() { return engine(); }
};

// While it lives, the p_nth allocation this thread makes fails as if the heap
// were exhausted (1 fails the next one). Sweep tests raise p_nth from 1 until
// an operation runs without reaching the failure.
class FailAllocation {
public:
	explicit FailAllocation(uint32_t p_nth) { Memory::fail_allocation_in(p_nth); }
	~FailAllocation() { Memory::fail_allocation_in(0); }
	FailAllocation(const FailAllocation &) = delete;
	FailAllocation &operator=(const FailAllocation &) = delete;

	// Whether the failing allocation has been reached.
	bool happened() const { return Memory::get_allocation_countdown() == 0; }
};

// Waits until p_flag is set.
inline void wait_until(const std::atomic<bool> &p_flag) {
	while (!p_flag.load(std::memory_order_acquire)) {
		std::this_thread::yield();
	}
}

// Runs p_body(index) on p_count threads at once: every thread waits until all
// have started, then they are let go together. Returns when all have finished.
template <typename Body>
void run_threads(int p_count, Body p_body) {
	std::atomic<int> started { 0 };
	std::atomic<bool> go { false };
	std::vector<std::thread> threads;
	threads.reserve(size_t(p_count));
	for (int i = 0; i < p_count; i++) {
		threads.emplace_back([&, i]() {
			started.fetch_add(1);
			wait_until(go);
			p_body(i);
		});
	}
	while (started.load() < p_count) {
		std::this_thread::yield();
	}
	go.store(true, std::memory_order_release);
	for (std::thread &thread : threads) {
		thread.join();
	}
}
