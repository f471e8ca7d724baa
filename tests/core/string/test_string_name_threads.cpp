#include "core/string/string_name.h"

#include "core/string/string_name_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace test_string_name_threads {

constexpr int THREADS = 8;

// A few texts, so that threads keep making and dropping the same entries,
// and two of them share a bucket (same full hash).
const char *const TEXTS[] = { "az", "bY", "position", "rotation", "scale", "visible", "name", "owner" };
constexpr int TEXT_COUNT = sizeof(TEXTS) / sizeof(TEXTS[0]);

} // namespace test_string_name_threads

TEST(StringNameThreads, ConcurrentCreationAndRelease) {
	using namespace test_string_name_threads;
	StringNameTable table;
	ErrorCapture capture;
	{
		std::atomic<int> failures { 0 };
		run_threads(THREADS, [&](int p_index) {
			const int t = p_index;
			uint32_t state = 12345u + uint32_t(t) * 7919u;
			std::vector<StringName> held;
			for (int round = 0; round < 4000; round++) {
				state = state * 1664525u + 1013904223u;
				const char *text = TEXTS[(state >> 8) % TEXT_COUNT];
				// Both constructors, and copies of what this thread holds.
				StringName name = (state & 1) ? StringName(text) : StringName(String(text));
				if (!(name == text) || name.hash() != String::hash(text)) {
					failures++;
				}
				for (const StringName &h : held) {
					// A text held here is found, never made twice.
					if (h == text && !(h == name)) {
						failures++;
					}
				}
				held.push_back(name);
				if (held.size() > 3) {
					held.erase(held.begin() + ((state >> 16) % held.size()));
				}
			}
		});
		EXPECT_EQ(failures.load(), 0);
	}
	// Every entry was released and unlinked.
	uint32_t entries = 1;
	EXPECT_EQ(StringNameTestAccess::check_table(&entries), "");
	EXPECT_EQ(entries, 0u);
	EXPECT_TRUE(capture.empty());
}

TEST(StringNameThreads, HeldNamesAreFoundFromEveryThread) {
	using namespace test_string_name_threads;
	StringNameTable table;
	{
		std::vector<StringName> held;
		for (const char *text : TEXTS) {
			held.push_back(StringName(text));
		}
		std::atomic<int> failures { 0 };
		run_threads(THREADS, [&](int p_index) {
			const int t = p_index;
			for (int round = 0; round < 2000; round++) {
				const int i = (round + t) % TEXT_COUNT;
				const StringName made = (round & 1) ? StringName(TEXTS[i]) : StringName(String(TEXTS[i]));
				const StringName copied = held[i];
				if (!(made == held[i]) || !(copied == held[i])) {
					failures++;
				}
			}
		});
		EXPECT_EQ(failures.load(), 0);
		for (const StringName &name : held) {
			EXPECT_EQ(StringNameTestAccess::refcount(name), 1u);
		}
	}
	uint32_t entries = 1;
	EXPECT_EQ(StringNameTestAccess::check_table(&entries), "");
	EXPECT_EQ(entries, 0u);
}

TEST(StringNameThreads, CopiesRaceTheLastRelease) {
	// Each thread holds its own reference to one entry, copies it and drops
	// the copies, then drops its own; the last of them frees the entry while
	// others may still be copying theirs or making the text anew.
	using namespace test_string_name_threads;
	StringNameTable table;
	ErrorCapture capture;
	for (int round = 0; round < 60; round++) {
		std::vector<StringName> own;
		{
			const StringName original("contested");
			for (int t = 0; t < THREADS; t++) {
				own.push_back(original);
			}
		}
		std::atomic<int> failures { 0 };
		run_threads(THREADS, [&](int p_index) {
			const int t = p_index;
			StringName mine = std::move(own[t]);
			for (int i = 0; i < 20; i++) {
				StringName copy = mine;
				if (!(copy == mine) || !(copy == "contested")) {
					failures++;
				}
			}
			mine.unref();
			const StringName fresh("contested");
			if (!(fresh == "contested") || StringNameTestAccess::refcount(fresh) == 0) {
				failures++;
			}
		});
		ASSERT_EQ(failures.load(), 0);
		uint32_t entries = 1;
		ASSERT_EQ(StringNameTestAccess::check_table(&entries), "");
		ASSERT_EQ(entries, 0u);
	}
	EXPECT_TRUE(capture.empty());
}
