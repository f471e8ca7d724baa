#include "platform/linux/os_linux.h"

#include "core/base/thread.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace test_os_linux {

class OSLinuxTest : public testing::Test {
protected:
	OS_Linux *os = nullptr;

	void SetUp() override {
		os = memnew(OS_Linux);
		os->initialize();
	}
	void TearDown() override {
		os->finalize();
		os->finalize_core();
		memdelete(os);
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}
};

// Sets an environment variable for a scope and puts the old value back.
class EnvScope {
	std::string name;
	bool had = false;
	std::string old;

public:
	EnvScope(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *value = getenv(p_name);
		had = value != nullptr;
		if (had) {
			old = value;
		}
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
		tzset();
	}
	~EnvScope() {
		if (had) {
			setenv(name.c_str(), old.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
		tzset();
	}
};

// Puts p_fd in place of standard input for a scope.
class StdinScope {
	int saved;

public:
	explicit StdinScope(int p_fd) {
		saved = dup(STDIN_FILENO);
		dup2(p_fd, STDIN_FILENO);
		close(p_fd);
	}
	~StdinScope() {
		dup2(saved, STDIN_FILENO);
		close(saved);
	}
};

List<String> args(std::initializer_list<const char *> p_args) {
	List<String> list;
	for (const char *a : p_args) {
		list.push_back(String::from_utf8(a));
	}
	return list;
}

TEST_F(OSLinuxTest, ClockIsMonotonicAndSleepsAtLeastTheDelay) {
	const uint64_t before = os->get_ticks_usec();
	os->delay_usec(2000);
	const uint64_t after = os->get_ticks_usec();
	EXPECT_GE(after - before, 2000u);
	const uint64_t msec = os->get_ticks_msec();
	EXPECT_GE(msec, after / 1000);
	EXPECT_LE(msec, os->get_ticks_usec() / 1000);
}

TEST_F(OSLinuxTest, WallClock) {
	// The reading lies between two readings of the real-time clock taken
	// around it (time() would not do: it reads a coarser clock, which can
	// still show the previous second just after a second boundary).
	auto real_time_now = []() {
		struct timespec ts;
		clock_gettime(CLOCK_REALTIME, &ts);
		return double(ts.tv_sec) + double(ts.tv_nsec) / 1000000000.0;
	};
	const double before = real_time_now();
	const double unix_time = os->get_unix_time();
	const double after = real_time_now();
	EXPECT_GE(unix_time, before - 1e-6);
	EXPECT_LE(unix_time, after + 1e-6);
	EXPECT_GT(unix_time, 1.7e9); // Seconds since 1970, not a tick count.

	EnvScope tz("TZ", "XYZ-3");
	const OS::TimeZoneInfo zone = os->get_time_zone_info();
	EXPECT_EQ(zone.bias, 180);
	EXPECT_EQ(zone.name, "XYZ");

	// Local time three hours ahead of UTC, read within the same second.
	for (int attempt = 0; attempt < 3; attempt++) {
		const OS::DateTime utc = os->get_datetime(true);
		const OS::DateTime local = os->get_datetime(false);
		if (utc.second != local.second) {
			continue;
		}
		EXPECT_EQ((local.hour + 24 - utc.hour) % 24, 3);
		EXPECT_EQ(local.minute, utc.minute);
		EXPECT_FALSE(utc.dst);
		EXPECT_FALSE(local.dst);
		EXPECT_GE(utc.month, 1);
		EXPECT_LE(utc.month, 12);
		EXPECT_LE(utc.weekday, 6);
		EXPECT_GE(utc.year, 2024);
		break;
	}
}

TEST_F(OSLinuxTest, Environment) {
	const String name = "QUARN_TEST_ENVIRONMENT";
	os->unset_environment(name);
	EXPECT_FALSE(os->has_environment(name));
	EXPECT_EQ(os->get_environment(name), "");

	os->set_environment(name, String(U"caf\u00e9"));
	EXPECT_TRUE(os->has_environment(name));
	EXPECT_EQ(os->get_environment(name), String(U"caf\u00e9"));

	// Set to nothing still counts as set.
	os->set_environment(name, "");
	EXPECT_TRUE(os->has_environment(name));

	os->unset_environment(name);
	EXPECT_FALSE(os->has_environment(name));
}

TEST_F(OSLinuxTest, EnvironmentNamesMustBeValid) {
	ErrorCapture capture;
	begin_stderr_capture();
	os->set_environment("A=B", "x");
	os->set_environment("", "x");
	os->unset_environment("PATH=");
	end_stderr_capture();
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_EQ(capture.reports()[1].message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_FALSE(os->has_environment("A"));
	EXPECT_TRUE(os->has_environment("PATH"));
}

TEST_F(OSLinuxTest, LocaleFromTheEnvironment) {
	const struct {
		const char *lc_all;
		const char *expected;
	} cases[] = {
		{ "de_AT.UTF-8", "de_AT" },
		{ "sr_RS@latin", "sr_RS" },
		{ "pt_BR.UTF-8@euro", "pt_BR" },
		{ "fr", "fr" },
		{ "C", "en" },
		{ "POSIX", "en" },
		{ "C.UTF-8", "en" },
	};
	EnvScope messages("LC_MESSAGES", nullptr);
	EnvScope lang("LANG", "ja_JP.UTF-8");
	for (const auto &c : cases) {
		EnvScope all("LC_ALL", c.lc_all);
		EXPECT_EQ(os->get_locale(), c.expected) << c.lc_all;
	}
	// Unset or empty variables are skipped.
	EnvScope all("LC_ALL", "");
	EXPECT_EQ(os->get_locale(), "ja_JP");
	EXPECT_EQ(os->get_locale_language(), "ja");
}

TEST_F(OSLinuxTest, VersionIsTheKernelRelease) {
	struct utsname info;
	ASSERT_EQ(uname(&info), 0);
	EXPECT_EQ(os->get_version(), info.release);
	EXPECT_EQ(os->get_version_alias(), info.release);
}

TEST_F(OSLinuxTest, Entropy) {
	uint8_t buffer[64] = {};
	ASSERT_EQ(os->get_entropy(buffer, sizeof(buffer)), OK);
	int zeros = 0;
	for (uint8_t b : buffer) {
		zeros += b == 0;
	}
	EXPECT_LT(zeros, 16);
	EXPECT_EQ(os->get_entropy(buffer, 0), OK);
}

TEST_F(OSLinuxTest, StandardInputFromAPipe) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	const char text[] = "hello\r\nw\xc3\xb6rld\n\n";
	ASSERT_EQ(write(fds[1], text, sizeof(text) - 1), ssize_t(sizeof(text) - 1));
	close(fds[1]);
	StdinScope scope(fds[0]);
	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_PIPE);
	EXPECT_EQ(os->read_string_from_stdin(), String(U"hello\nw\u00f6rld"));
	// Nothing more to read.
	EXPECT_EQ(os->read_string_from_stdin(), "");
}

TEST_F(OSLinuxTest, StandardInputBufferFromAFile) {
	char path[] = "/tmp/quarn_stdin_XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	unlink(path);
	ASSERT_EQ(write(fd, "0123456789", 10), 10);
	lseek(fd, 0, SEEK_SET);
	StdinScope scope(fd);
	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_FILE);
	const Vector<uint8_t> bytes = os->read_buffer_from_stdin(100);
	ASSERT_EQ(bytes.size(), 10);
	EXPECT_EQ(bytes[0], '0');
	EXPECT_EQ(bytes[9], '9');
	EXPECT_TRUE(os->read_buffer_from_stdin(100).is_empty());
}

TEST_F(OSLinuxTest, ClosedStandardInputIsInvalid) {
	const int null_fd = open("/dev/null", O_RDONLY);
	ASSERT_GE(null_fd, 0);
	StdinScope scope(null_fd);
	// A character device that is no terminal.
	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_UNKNOWN);
	close(STDIN_FILENO);
	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_INVALID);
	EXPECT_EQ(os->read_string_from_stdin(), "");
}

TEST_F(OSLinuxTest, ExecuteCollectsOutputAndExitCode) {
	String output;
	int exit_code = -5;
	// The child's standard error stays ours unless asked for.
	begin_stderr_capture();
	const Error err = os->execute("/bin/sh", args({ "-c", "printf 'a b\\n'; printf 'tail'; echo hidden >&2; exit 3" }), &output, &exit_code);
	EXPECT_EQ(end_stderr_capture(), "hidden\n");
	ASSERT_EQ(err, OK);
	EXPECT_EQ(output, "a b\ntail");
	EXPECT_EQ(exit_code, 3);

	// Standard error joins the output when asked.
	output = String();
	ASSERT_EQ(os->execute("sh", args({ "-c", "echo out; echo err >&2" }), &output, nullptr, true), OK);
	EXPECT_EQ(output, "out\nerr\n");

	// An argument with spaces and quotes arrives as one argument.
	output = String();
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "printf '%s|' \"$@\"", "sh", "a b", "\"q\"", "" }), &output), OK);
	EXPECT_EQ(output, "a b|\"q\"||");

	// Without a pipe nothing is read; the exit code still arrives.
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "exit 0" }), nullptr, &exit_code), OK);
	EXPECT_EQ(exit_code, 0);
}

TEST_F(OSLinuxTest, ExecuteOutputLongerThanOneRead) {
	String output;
	Mutex lock;
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "i=0; while [ $i -lt 1000 ]; do echo 0123456789abcdef; i=$((i+1)); done; printf 'end'" }), &output, nullptr, false, &lock), OK);
	ASSERT_EQ(output.length(), 1000 * 17 + 3);
	EXPECT_TRUE(output.ends_with("0123456789abcdef\nend"));
}

// The lines "1\n" to "<p_last>\n", as seq prints them.
std::string numbered_lines(int p_last) {
	std::string lines;
	for (int i = 1; i <= p_last; i++) {
		lines += std::to_string(i);
		lines += '\n';
	}
	return lines;
}

TEST_F(OSLinuxTest, ExecuteOutputAcrossManyReads) {
	struct Case {
		const char *name;
		const char *script;
		bool read_stderr;
		std::string expected;
		int exit_code;
	};
	const std::string x_run(10000, 'x');
	const Case cases[] = {
		// Hundreds of reads, each ending inside a line.
		{ "many lines", "seq 1 100000", false, numbered_lines(100000), 0 },
		// One line longer than two reads, then a last one without its end.
		{ "long line", "head -c 10000 /dev/zero | tr '\\0' x; printf '\\n\\303\\251nd'", false, x_run + "\n\xc3\xa9nd", 0 },
		// Standard error joins after the output, past many reads as well.
		{ "both streams", "seq 1 20000; seq 20001 40000 >&2", true, numbered_lines(40000), 0 },
		// Text decoding stops at a 0 byte; the bytes after it in the same
		// line are not text and the child still runs to its end.
		{ "zero byte", "printf 'ab\\000cd\\n'; exit 4", false, "ab", 4 },
	};
	for (const Case &c : cases) {
		// Without a lock the text goes straight into the output; with one it
		// is appended under the lock: both give the same text.
		for (const bool locked : { false, true }) {
			SCOPED_TRACE(std::string(c.name) + (locked ? " (locked)" : ""));
			String output;
			int exit_code = -1;
			Mutex lock;
			ASSERT_EQ(os->execute("/bin/sh", args({ "-c", c.script }), &output, &exit_code, c.read_stderr, locked ? &lock : nullptr), OK);
			EXPECT_EQ(std::string(output.utf8().get_data()), c.expected);
			EXPECT_EQ(exit_code, c.exit_code);
		}
	}
}

TEST_F(OSLinuxTest, ExecuteReportsAProgramThatCannotStart) {
	ErrorCapture capture;
	begin_stderr_capture();
	String output;
	EXPECT_EQ(os->execute("/nonexistent/program", args({ "x" }), &output), ERR_CANT_FORK);
	OS::ProcessID pid = -7;
	EXPECT_EQ(os->create_process("/nonexistent/program", List<String>(), &pid), ERR_CANT_FORK);
	end_stderr_capture();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"ret != 0\" is true. Returning: ERR_CANT_FORK");
	EXPECT_EQ(capture.reports()[0].message, "Could not create child process: /nonexistent/program x");
	EXPECT_EQ(capture.reports()[1].message, "Could not create child process: /nonexistent/program");
	EXPECT_EQ(pid, -7);
}

// Waits up to five seconds for the process to end.
bool wait_until_finished(OS_Linux *p_os, OS::ProcessID p_pid) {
	for (int i = 0; i < 500; i++) {
		if (!p_os->is_process_running(p_pid)) {
			return true;
		}
		p_os->delay_usec(10000);
	}
	return false;
}

TEST_F(OSLinuxTest, ProcessesStartedAndWatched) {
	EXPECT_EQ(os->get_process_id(), getpid());
	EXPECT_TRUE(os->is_process_running(os->get_process_id()));
	EXPECT_EQ(os->get_process_exit_code(os->get_process_id()), -1);

	OS::ProcessID pid = 0;
	ASSERT_EQ(os->create_process("/bin/sh", args({ "-c", "exit 7" }), &pid), OK);
	EXPECT_GT(pid, 0);
	ASSERT_TRUE(wait_until_finished(os, pid));
	EXPECT_EQ(os->get_process_exit_code(pid), 7);
	EXPECT_EQ(os->get_process_exit_code(pid), 7);
	EXPECT_FALSE(os->is_process_running(pid));
	// It has ended: there is nothing left to kill.
	EXPECT_EQ(os->kill(pid), FAILED);
	EXPECT_EQ(os->get_process_exit_code(pid), -1);

	// Never started by the engine.
	EXPECT_FALSE(os->is_process_running(999999999));
	EXPECT_EQ(os->get_process_exit_code(999999999), -1);
}

TEST_F(OSLinuxTest, KillEndsAndForgetsAProcess) {
	OS::ProcessID pid = 0;
	ASSERT_EQ(os->create_process("sleep", args({ "30" }), &pid), OK);
	EXPECT_TRUE(os->is_process_running(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), -1);
	EXPECT_EQ(os->kill(pid), OK);
	EXPECT_FALSE(os->is_process_running(pid));
	EXPECT_EQ(os->get_process_exit_code(pid), -1);
}

TEST_F(OSLinuxTest, CreateInstanceRunsTheExecutable) {
	os->set_cmdline("/bin/sh", List<String>(), List<String>());
	OS::ProcessID pid = 0;
	ASSERT_EQ(os->create_instance(args({ "-c", "exit 4" }), &pid), OK);
	ASSERT_TRUE(wait_until_finished(os, pid));
	EXPECT_EQ(os->get_process_exit_code(pid), 4);
}

} // namespace test_os_linux
