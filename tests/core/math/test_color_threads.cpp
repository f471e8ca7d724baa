#include "core/math/color.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace test_local_color_threads {

TEST(ColorThreads, NameLookupFromSeveralThreadsAtOnce) {
	// The first lookups build the name map; they may come from any thread.
	std::vector<std::thread> threads;
	std::vector<int> found(8, -2);
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&found, i]() { found[i] = Color::find_named_color("Medium Sea Green"); });
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (int f : found) {
		EXPECT_EQ(f, Color::find_named_color("MEDIUM_SEA_GREEN"));
	}
}

} // namespace test_local_color_threads
