#include "core/string/node_path.h"

#include "core/string/string_name_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace test_node_path_threads {

constexpr int THREADS = 8;

struct Expected {
	StringName names;
	StringName subnames;
	uint32_t hash = 0;
	String text;
};

} // namespace test_node_path_threads

TEST(NodePathThreads, LazyCachesAreFilledOnceForAllReaders) {
	using namespace test_node_path_threads;
	StringNameTable table;
	ErrorCapture capture;
	{
		// Fresh blocks whose caches are empty when the threads start; every
		// thread reads every block, in different orders, so first fills race.
		constexpr int PATHS = 300;
		std::vector<NodePath> paths;
		std::vector<Expected> expected;
		for (int i = 0; i < PATHS; i++) {
			const std::string n = std::to_string(i);
			const bool absolute = i % 3 == 0;
			const String names = String("root/Level") + n.c_str() + "/Enemy";
			const String subnames = String("position:") + n.c_str();
			const String text = (absolute ? String("/") : String()) + names + ":" + subnames;
			paths.push_back(NodePath(text));
			const NodePath reference(text);
			expected.push_back({ StringName(names), StringName(subnames), reference.hash(), text });
		}

		std::atomic<int> failures { 0 };
		run_threads(THREADS, [&](int p_index) {
			const int t = p_index;
			for (int k = 0; k < PATHS; k++) {
				const int i = (t % 2) ? PATHS - 1 - k : (k * 7 + t) % PATHS;
				const NodePath &shared = paths[i];
				const NodePath copy = shared; // copies share the block
				bool ok = true;
				switch ((k + t) % 3) {
					case 0:
						ok = copy.hash() == expected[i].hash && shared.get_concatenated_names() == expected[i].names;
						break;
					case 1:
						ok = shared.get_concatenated_subnames() == expected[i].subnames && String(copy) == expected[i].text;
						break;
					default:
						ok = String(shared) == expected[i].text && copy.hash() == expected[i].hash;
						break;
				}
				ok = ok && copy == shared && !(copy == paths[(i + 1) % PATHS]);
				if (!ok) {
					failures++;
				}
			}
		});
		EXPECT_EQ(failures.load(), 0);
		for (int i = 0; i < PATHS; i++) {
			EXPECT_EQ(paths[i].get_concatenated_names(), expected[i].names);
			EXPECT_EQ(paths[i].hash(), expected[i].hash);
		}
	}
	EXPECT_TRUE(capture.empty());
}

TEST(NodePathThreads, CopiesAndReleasesFromManyThreads) {
	// Threads copy one path, read it and drop the copies; each also drops a
	// reference of its own, so the block is freed by whichever thread is last.
	using namespace test_node_path_threads;
	StringNameTable table;
	for (int round = 0; round < 40; round++) {
		std::vector<NodePath> own;
		{
			const NodePath original(String("/root/Main/Player:position:x"));
			for (int t = 0; t < THREADS; t++) {
				own.push_back(original);
			}
		}
		std::atomic<int> failures { 0 };
		run_threads(THREADS, [&](int p_index) {
			const int t = p_index;
			NodePath mine = std::move(own[t]);
			for (int i = 0; i < 10; i++) {
				NodePath copy = mine;
				if (copy.get_name_count() != 3 || copy.get_subname(1) != "x" || copy.get_concatenated_subnames() != "position:x") {
					failures++;
				}
			}
			NodePath simplified = mine.simplified(); // a private block
			simplified.prepend_period();
			if (String(simplified) != "/./root/Main/Player:position:x") {
				failures++;
			}
		});
		ASSERT_EQ(failures.load(), 0);
	}
}
