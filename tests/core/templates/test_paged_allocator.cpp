#include "core/templates/paged_allocator.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace test_paged_allocator {

struct Plain {
	int a;
	double b;
	char c[8];
};

struct Tracked {
	static inline int alive = 0;
	int value = 0;
	std::string name;
	Tracked() { alive++; }
	Tracked(int p_value, const std::string &p_name) :
			value(p_value), name(p_name) { alive++; }
	~Tracked() { alive--; }
};

template <typename T>
struct Box {
	T item;
};

// Pages that a test leaks on purpose are not leak-checked.
struct LeakCheckOff {
#if defined(__SANITIZE_ADDRESS__)
	__lsan::ScopedDisabler disabler;
#endif
};

} // namespace test_paged_allocator

TEST(PagedAllocator, FreshPageIsHandedOutFromItsLastElement) {
	PagedAllocator<int> pool;
	EXPECT_EQ(pool.get_page_size(), 4096u);
	EXPECT_EQ(pool.get_page_shift(), 12u);
	EXPECT_EQ(pool.get_page_mask(), 4095u);

	std::vector<int *> taken;
	for (int i = 0; i < 4096; i++) {
		taken.push_back(pool.alloc());
	}
	// The first is element 4095 of the page, then 4094, ... down to element 0.
	for (int i = 1; i < 4096; i++) {
		ASSERT_EQ(taken[i], taken[0] - i);
	}
	EXPECT_EQ(pool.get_pages_allocated(), 1u);
	EXPECT_EQ(pool.get_allocs_available(), 0u);

	int *next_page = pool.alloc();
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	EXPECT_EQ(pool.get_allocs_available(), 4095u);
	EXPECT_EQ(std::set<int *>(taken.begin(), taken.end()).count(next_page), 0u);

	for (int *p : taken) {
		pool.free(p);
	}
	pool.free(next_page);
	EXPECT_EQ(pool.get_allocs_available(), 8192u);
}

TEST(PagedAllocator, FreedBlockIsReusedFirst) {
	PagedAllocator<test_paged_allocator::Tracked> pool(16);
	test_paged_allocator::Tracked *a = pool.alloc(7, "seven");
	EXPECT_EQ(a->value, 7);
	EXPECT_EQ(a->name, "seven");
	EXPECT_EQ(test_paged_allocator::Tracked::alive, 1);
	pool.free(a);
	EXPECT_EQ(test_paged_allocator::Tracked::alive, 0); // The destructor ran.

	test_paged_allocator::Tracked *b = pool.alloc();
	EXPECT_EQ(b, a);
	EXPECT_EQ(b->value, 0);
	EXPECT_TRUE(b->name.empty());

	// Last in, first out across several blocks.
	test_paged_allocator::Tracked *c = pool.alloc();
	test_paged_allocator::Tracked *d = pool.alloc();
	pool.free(c);
	pool.free(d);
	EXPECT_EQ(pool.alloc(), d);
	EXPECT_EQ(pool.alloc(), c);
	pool.free(b);
	pool.free(c);
	pool.free(d);
	EXPECT_EQ(test_paged_allocator::Tracked::alive, 0);
}

TEST(PagedAllocator, PlainRecordsComeBackZeroFilled) {
	PagedAllocator<test_paged_allocator::Plain> pool(4);
	test_paged_allocator::Plain *p = pool.alloc();
	memset(p, 0xAB, sizeof(*p));
	pool.free(p);
	test_paged_allocator::Plain *q = pool.alloc();
	ASSERT_EQ(q, p);
	EXPECT_EQ(q->a, 0);
	EXPECT_EQ(q->b, 0.0);
	EXPECT_EQ(q->c[7], 0);
	pool.free(q);
}

TEST(PagedAllocator, ConfigureRoundsToAPowerOfTwo) {
	struct Case {
		uint32_t requested;
		uint32_t size;
		uint32_t mask;
		uint32_t shift;
	} cases[] = {
		{ 1000, 1024, 1023, 10 },
		{ 1024, 1024, 1023, 10 },
		{ 1025, 2048, 2047, 11 },
		{ 1, 1, 0, 0 },
		{ 2, 2, 1, 1 },
		{ 3, 4, 3, 2 },
		{ 0x80000000u, 0x80000000u, 0x7FFFFFFFu, 31 },
	};
	for (const Case &c : cases) {
		PagedAllocator<int> pool;
		pool.configure(c.requested);
		EXPECT_EQ(pool.get_page_size(), c.size) << c.requested;
		EXPECT_EQ(pool.get_page_mask(), c.mask) << c.requested;
		EXPECT_EQ(pool.get_page_shift(), c.shift) << c.requested;
	}

	// A page of one element: every allocation adds a page.
	PagedAllocator<int> single(1);
	int *x = single.alloc();
	int *y = single.alloc();
	EXPECT_NE(x, y);
	EXPECT_EQ(single.get_pages_allocated(), 2u);
	single.free(x);
	single.free(y);
	EXPECT_EQ(single.alloc(), y);
	single.free(y);
}

TEST(PagedAllocator, MisconfigurationIsReportedAndIgnored) {
	ErrorCapture capture;

	PagedAllocator<int> pool(64);
	pool.configure(0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"p_page_size == 0\" is true.");
	EXPECT_EQ(capture.reports().back().function, "configure");
	EXPECT_EQ(capture.reports().back().file, "core/templates/paged_allocator.h");
	EXPECT_EQ(pool.get_page_size(), 64u);

	int *p = pool.alloc();
	pool.configure(128);
	EXPECT_EQ(capture.last_error(), "Condition \"page_pool != nullptr\" is true.");
	EXPECT_EQ(pool.get_page_size(), 64u);
	pool.free(p);

	// The thread-safe form does not stay locked after a refused call.
	PagedAllocator<int, true> safe(8);
	int *q = safe.alloc();
	safe.configure(16);
	EXPECT_EQ(capture.last_error(), "Condition \"page_pool != nullptr\" is true.");
	safe.configure(0);
	int *r = safe.alloc();
	EXPECT_NE(q, r);
	safe.free(q);
	safe.free(r);
	EXPECT_EQ(safe.get_page_size(), 8u);
}

TEST(PagedAllocator, ResetFreesPagesOnlyWhenNothingIsInUse) {
	ErrorCapture capture;

	PagedAllocator<int> pool(4);
	std::vector<int *> taken;
	for (int i = 0; i < 6; i++) {
		taken.push_back(pool.alloc());
	}
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	pool.reset();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"allocs_available < pages_allocated * page_size\" is true.");
	EXPECT_EQ(capture.reports().back().function, "_reset");
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	*taken[5] = 5; // Still usable memory.

	for (int *p : taken) {
		pool.free(p);
	}
	pool.reset();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(pool.get_pages_allocated(), 0u);
	EXPECT_EQ(pool.get_allocs_available(), 0u);
	EXPECT_EQ(pool.get_page_size(), 4u); // The page size stays.

	pool.configure(8); // Allowed again: no page exists.
	EXPECT_EQ(pool.get_page_size(), 8u);
	int *p = pool.alloc();
	EXPECT_EQ(pool.get_allocs_available(), 7u);
	pool.free(p);
}

TEST(PagedAllocator, DestructionReportsElementsStillInUse) {
	ErrorCapture capture;
	{
		[[maybe_unused]] test_paged_allocator::LeakCheckOff leak_check_off;
		PagedAllocator<test_paged_allocator::Box<int>> pool(8);
		pool.alloc();
		pool.free(pool.alloc());
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Pages in use exist at exit in PagedAllocator: test_paged_allocator::Box<int>");
	EXPECT_EQ(capture.reports().back().function, "~PagedAllocator");
	EXPECT_EQ(capture.reports().back().file, "core/templates/paged_allocator.h");
	EXPECT_EQ(capture.reports().back().kind, REPORT_ERROR);

	{
		[[maybe_unused]] test_paged_allocator::LeakCheckOff leak_check_off;
		PagedAllocator<test_paged_allocator::Tracked, true> pool;
		pool.alloc();
	}
	EXPECT_EQ(capture.last_error(), "Pages in use exist at exit in PagedAllocator: test_paged_allocator::Tracked");
	test_paged_allocator::Tracked::alive = 0;

	// Everything returned: the pages go without a report.
	capture.clear();
	{
		PagedAllocator<std::string> pool(2);
		std::string *a = pool.alloc("a");
		std::string *b = pool.alloc("b");
		std::string *c = pool.alloc("c");
		pool.free(b);
		pool.free(a);
		pool.free(c);
	}
	EXPECT_TRUE(capture.empty());

	// With leak reporting off nothing is said, and the pages are still kept.
	set_leak_reporting_enabled(false);
	{
		[[maybe_unused]] test_paged_allocator::LeakCheckOff leak_check_off;
		PagedAllocator<int> pool;
		pool.alloc();
	}
	set_leak_reporting_enabled(true);
	EXPECT_TRUE(capture.empty());
}
