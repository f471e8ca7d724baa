#include "core/input/input.h"

#include "core/input/input_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace test_input_threads {

std::thread::id main_thread_id;

// Four threads send key events while the main thread flushes the buffer;
// every event is processed and dispatched once, on the flushing thread, and
// the state ends as the last events left it.
TEST(InputThreads, EventsFromWorkersFlushedOnTheMainThread) {
	InputSingletonEnvironment env;
	Input *input = env.get_input();
	InputMap *map = env.get_map();
	map->add_action("first");
	map->action_add_event("first", make_key(KEY_A));
	ASSERT_TRUE(input->is_using_accumulated_input());

	constexpr int THREADS = 4;
	constexpr int PRESSES = 300;
	const std::thread::id main_thread = std::this_thread::get_id();
	static std::atomic<int> off_main { 0 };
	off_main = 0;
	DispatchRecorder::on_event = [](const Ref<InputEvent> &) {
		if (std::this_thread::get_id() != main_thread_id) {
			off_main.fetch_add(1);
		}
	};
	main_thread_id = main_thread;

	std::atomic<int> finished { 0 };
	std::vector<std::thread> workers;
	for (int t = 0; t < THREADS; t++) {
		workers.emplace_back([&, t]() {
			const Key key = Key(KEY_A + t);
			for (int i = 0; i < PRESSES; i++) {
				input->parse_input_event(make_key(key, true));
				input->parse_input_event(make_key(key, false));
			}
			// The last word of each thread: its key stays held.
			input->parse_input_event(make_key(key, true));
			finished.fetch_add(1);
		});
	}
	while (finished.load() < THREADS) {
		input->flush_buffered_events();
		std::this_thread::yield();
	}
	for (std::thread &worker : workers) {
		worker.join();
	}
	input->flush_buffered_events();

	EXPECT_EQ(DispatchRecorder::entries.size(), size_t(THREADS * (2 * PRESSES + 1)));
	EXPECT_EQ(off_main.load(), 0);
	for (int t = 0; t < THREADS; t++) {
		EXPECT_TRUE(input->is_key_pressed(Key(KEY_A + t))) << t;
	}
	EXPECT_TRUE(input->is_action_pressed("first"));
}

} // namespace test_input_threads
