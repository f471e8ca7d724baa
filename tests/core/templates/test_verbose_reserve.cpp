#include "core/os/os_test_support.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_verbose_reserve {

const char *const SMALLER_CAPACITY = "reserve() called with a capacity smaller than the current size. This is likely a mistake.";

struct Case {
	const char *name;
	const char *function;
	// Fills a container with 10 elements and reserves p_capacity.
	std::function<void(uint32_t p_capacity)> reserve_below;
};

const Case cases[] = {
	{ "Vector", "reserve", [](uint32_t p_capacity) {
		 Vector<int> v;
		 v.resize(10);
		 v.reserve(p_capacity);
		 EXPECT_EQ(v.size(), 10);
	 } },
	{ "Vector exact", "reserve_exact", [](uint32_t p_capacity) {
		 Vector<int> v;
		 v.resize(10);
		 v.reserve_exact(p_capacity);
		 EXPECT_EQ(v.size(), 10);
	 } },
	{ "LocalVector", "reserve", [](uint32_t p_capacity) {
		 LocalVector<int> v;
		 v.resize(10);
		 v.reserve(p_capacity);
		 EXPECT_EQ(v.size(), 10u);
	 } },
	{ "HashMap", "reserve", [](uint32_t p_capacity) {
		 HashMap<int, int> m;
		 for (int i = 0; i < 10; i++) {
			 m.insert(i, i);
		 }
		 m.reserve(p_capacity);
		 EXPECT_EQ(m.size(), 10u);
	 } },
	{ "AHashMap", "reserve", [](uint32_t p_capacity) {
		 AHashMap<int, int> m;
		 for (int i = 0; i < 10; i++) {
			 m.insert(i, i);
		 }
		 m.reserve(p_capacity);
		 EXPECT_EQ(m.size(), 10u);
	 } },
};

// Reserving less than the current size changes nothing; the warning is
// given only with verbose output on, and never for a capacity that covers
// the size.
TEST(VerboseReserve, WarnsOnlyInVerboseModeBelowTheSize) {
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		c.reserve_below(3);
		EXPECT_TRUE(capture.empty()) << "without an operating-system object";

		TestOS os;
		os.record_output();
		c.reserve_below(3);
		EXPECT_TRUE(capture.empty()) << "verbose output off";

		os.set_verbose(true);
		c.reserve_below(10);
		EXPECT_TRUE(capture.empty()) << "capacity equal to the size";
		c.reserve_below(3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, c.function);
		EXPECT_EQ(capture.reports()[0].error, SMALLER_CAPACITY);
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	}
}

} // namespace test_verbose_reserve
