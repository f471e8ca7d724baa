#include "core/string/locales.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace test_locales_threads {

// Worker threads compare locales through one cache while others do the same,
// as threaded resource loading does beside the main thread.
TEST(LocaleComparisonCache, SharedBetweenThreads) {
	LocaleData::build_locale_data();

	const char *locales[] = { "en", "en_US", "en_GB", "fr", "fr_CA", "zh", "zh_TW", "zh_Hant", "sr_Latn", "sr_Cyrl_RS", "pt_BR", "pt-PT" };
	const int count = int(sizeof(locales) / sizeof(locales[0]));

	// The scores computed alone, with a cache of their own.
	std::vector<int> expected;
	{
		LocaleComparisonCache alone;
		for (int a = 0; a < count; a++) {
			for (int b = 0; b < count; b++) {
				expected.push_back(LocaleData::compare_locales(locales[a], locales[b], alone));
			}
		}
	}

	LocaleComparisonCache shared;
	std::atomic<int> mismatches { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 6; t++) {
		threads.emplace_back([&, t]() {
			for (int round = 0; round < 20; round++) {
				for (int i = 0; i < count * count; i++) {
					// Each thread walks the pairs from a different start.
					const int pair = (i + t * 17 + round) % (count * count);
					const int score = LocaleData::compare_locales(locales[pair / count], locales[pair % count], shared);
					if (score != expected[pair]) {
						mismatches++;
					}
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}

	EXPECT_EQ(mismatches.load(), 0);
	// One entry per ordered pair of different codes.
	EXPECT_EQ(shared.size(), uint32_t(count * (count - 1)));
}

} // namespace test_locales_threads
