#include "core/core_bind.h"

#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "core/string/print_string.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace test_core_bind_loggers_threads {

// Counts the lines it receives; may add or remove another logger from inside
// its handler.
class CountingLogger : public core_bind::Logger {
	QNCLASS(CountingLogger, core_bind::Logger);

public:
	std::atomic<int> lines { 0 };
	core_bind::OS *os_bind = nullptr;
	core_bind::Logger *toggled = nullptr;
	std::mutex toggle_lock;
	bool toggled_in = false;

	void log_message(const String &p_message, bool p_error) override {
		lines.fetch_add(1);
		if (toggled && os_bind) {
			// Changing the list while it is being walked.
			std::lock_guard<std::mutex> guard(toggle_lock);
			if (toggled_in) {
				os_bind->remove_logger(toggled);
			} else {
				os_bind->add_logger(toggled);
			}
			toggled_in = !toggled_in;
		}
	}
};

TEST(CoreBindLoggerThreads, LoggersComeAndGoWhileOtherThreadsPrint) {
	ObjectEnvironment env;
	TestOS *os = memnew(TestOS);
	// A quiet chain: nothing reaches the standard streams.
	os->set_logger(memnew(CompositeLogger(Vector<Logger *>())));
	core_bind::OS *os_bind = memnew(core_bind::OS);

	Ref<CountingLogger> resident;
	resident.instantiate();
	Ref<CountingLogger> toggled;
	toggled.instantiate();
	resident->os_bind = os_bind;
	resident->toggled = toggled.ptr();
	os_bind->add_logger(resident.ptr());

	constexpr int THREADS = 4;
	constexpr int ROUNDS = 200;
	{
		OutputReadyScope ready(true);
		run_threads(THREADS, [&](int t) {
			for (int i = 0; i < ROUNDS; i++) {
				Ref<CountingLogger> mine;
				mine.instantiate();
				os_bind->add_logger(mine.ptr());
				print_line("line " + itos(t) + " " + itos(i));
				os_bind->remove_logger(mine.ptr());
				EXPECT_GE(mine->lines.load(), 1);
			}
		});
	}
	EXPECT_EQ(resident->lines.load(), THREADS * ROUNDS);

	memdelete(os_bind);
	memdelete(os);
}

// Counts the pieces it receives into a counter it does not own.
class CountingCoreLogger : public ::Logger {
	std::atomic<int> *count;

public:
	explicit CountingCoreLogger(std::atomic<int> *p_count) :
			count(p_count) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override { count->fetch_add(1); }
};

TEST(CoreBindLoggerThreads, TheFirstScriptLoggerJoinsTheChainWhileOtherThreadsPrint) {
	ObjectEnvironment env;
	TestOS *os = memnew(TestOS);
	std::atomic<int> resident { 0 };
	Vector<::Logger *> loggers;
	loggers.push_back(memnew(CountingCoreLogger(&resident)));
	os->set_logger(memnew(CompositeLogger(loggers)));
	core_bind::OS *os_bind = memnew(core_bind::OS);

	constexpr int THREADS = 3;
	constexpr int ROUNDS = 200;
	std::atomic<int> appended { 0 };
	Ref<CountingLogger> script_logger;
	script_logger.instantiate();
	{
		OutputReadyScope ready(true);
		// THREADS printers, then one thread for each kind of logger that
		// joins while they print.
		run_threads(THREADS + 2, [&](int t) {
			if (t < THREADS) {
				for (int i = 0; i < ROUNDS; i++) {
					print_line("line " + itos(t) + " " + itos(i));
				}
			} else if (t == THREADS) {
				// The first script logger puts the script-facing forwarder
				// into the core chain; later ones come and go in the
				// forwarder's own list.
				for (int i = 0; i < ROUNDS / 4; i++) {
					os_bind->add_logger(script_logger.ptr());
					std::this_thread::yield();
					os_bind->remove_logger(script_logger.ptr());
				}
			} else {
				// Core loggers join the chain straight through the operating
				// system.
				for (int i = 0; i < 16; i++) {
					os->add_logger(memnew(CountingCoreLogger(&appended)));
					std::this_thread::yield();
				}
			}
		});
	}
	EXPECT_EQ(resident.load(), THREADS * ROUNDS);
	EXPECT_LE(script_logger->lines.load(), THREADS * ROUNDS);
	EXPECT_LE(appended.load(), 16 * THREADS * ROUNDS);

	memdelete(os_bind);
	memdelete(os);
}

} // namespace test_core_bind_loggers_threads
