#include "core/io/logger.h"

#include "core/base/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace test_logger_threads {

// Counts the pieces it receives into a counter it does not own.
class CountingLogger : public Logger {
	std::atomic<int> *count;

public:
	explicit CountingLogger(std::atomic<int> *p_count) :
			count(p_count) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char text[64];
		vsnprintf(text, sizeof(text), p_format, p_list);
		count->fetch_add(1);
	}
};

TEST(CompositeLoggerThreads, LoggersAreAppendedWhileOtherThreadsLog) {
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 300;
	constexpr int APPENDED = 64;

	std::atomic<int> resident { 0 };
	std::vector<std::atomic<int>> appended(APPENDED);
	Vector<Logger *> loggers;
	loggers.push_back(memnew(CountingLogger(&resident)));
	CompositeLogger *composite = memnew(CompositeLogger(loggers));

	std::atomic<bool> go { false };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			while (!go.load()) {
			}
			for (int i = 0; i < ROUNDS; i++) {
				if (i % 2) {
					composite->log_format("line %d %d\n", t, i);
				} else {
					composite->log_format_error("error %d %d\n", t, i);
				}
			}
		});
	}
	// Every append grows the list the logging threads are walking.
	threads.emplace_back([&]() {
		while (!go.load()) {
		}
		for (int i = 0; i < APPENDED; i++) {
			composite->append_logger(memnew(CountingLogger(&appended[i])));
			std::this_thread::yield();
		}
	});
	go.store(true);
	for (std::thread &thread : threads) {
		thread.join();
	}

	EXPECT_EQ(resident.load(), THREADS * ROUNDS);
	// A logger sees no piece twice; one appended before a piece started sees
	// it, so the counts never grow along the list.
	for (int i = 0; i < APPENDED; i++) {
		EXPECT_LE(appended[i].load(), THREADS * ROUNDS) << "logger " << i;
		if (i > 0) {
			EXPECT_LE(appended[i].load(), appended[i - 1].load()) << "logger " << i;
		}
	}

	// Every logger is in the list once the appending is over.
	composite->log_format("last\n");
	EXPECT_EQ(resident.load(), THREADS * ROUNDS + 1);
	EXPECT_GE(appended[APPENDED - 1].load(), 1);
	memdelete(composite);
}

} // namespace test_logger_threads
