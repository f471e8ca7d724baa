#include "core/config/project_settings.h"

#include "core/config/settings_front.h"
#include "settings_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace project_settings_threads_test {

constexpr int READERS = 4;
constexpr int STORES = 500;

// Readers on other threads, cached and locked, while the main thread stores
// new values: every read is a value that was stored, values never go back,
// and once the stores end every reader sees the last one.
TEST(ProjectSettingsThreads, ReadersFollowStoresFromTheMainThread) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	ps->set_setting("threads/value", 0);
	static CachedProjectSetting<int> cached("threads/value", -1);

	std::atomic<bool> go { false };
	std::atomic<bool> stop { false };
	std::atomic<int> bad { 0 };
	std::vector<std::thread> readers;
	for (int t = 0; t < READERS; t++) {
		readers.emplace_back([&, t]() {
			wait_until(go);
			int last_cached = 0;
			int last_locked = 0;
			while (!stop.load()) {
				const int from_cache = cached.get();
				const int locked = ps->get_setting_with_override("threads/value");
				if (from_cache < last_cached || from_cache > STORES || locked < last_locked || locked > STORES) {
					bad.fetch_add(1);
				}
				last_cached = from_cache;
				last_locked = locked;
			}
			if (cached.get() != STORES) {
				bad.fetch_add(1);
			}
		});
	}
	go = true;
	for (int i = 1; i <= STORES; i++) {
		ps->set_setting("threads/value", i);
	}
	stop = true;
	for (std::thread &reader : readers) {
		reader.join();
	}
	EXPECT_EQ(bad.load(), 0);
	EXPECT_EQ(cached.get(), STORES);
	env.get_queue()->flush();
}

} // namespace project_settings_threads_test
