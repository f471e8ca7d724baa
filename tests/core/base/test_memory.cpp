#include "core/base/memory.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace test_memory {

struct Counted {
	static int constructed;
	static int destroyed;
	int value = 7;
	Counted() { constructed++; }
	~Counted() { destroyed++; }
};
int Counted::constructed = 0;
int Counted::destroyed = 0;

struct BaseA {
	virtual ~BaseA() {}
	int a = 1;
};
struct BaseB {
	virtual ~BaseB() {}
	int b = 2;
};
struct Derived : BaseA, BaseB {
	static int destroyed;
	~Derived() override { destroyed++; }
};
int Derived::destroyed = 0;

// A type that can refuse its own deletion, the way engine objects do.
struct Guarded {
	bool allow_delete = false;
	int initialized = 0;
};

} // namespace test_memory

// Hook overloads for the test type, found by argument-dependent lookup.
namespace test_memory {
inline void post_initialize_object(Guarded *p_obj) {
	p_obj->initialized++;
}
inline bool predelete_object(Guarded *p_obj) {
	return p_obj->allow_delete;
}
} // namespace test_memory

using namespace test_memory;

TEST(Memory, HeaderBlocks) {
	void *p = Memory::alloc_static(0, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_byte_count_ptr(p), 0u);

	// Grow far enough that the heap very likely moves the block.
	p = Memory::realloc_static(p, 1 << 20, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_byte_count_ptr(p), uint64_t(1 << 20));
	memset(p, 0xab, 1 << 20);

	ErrorCapture capture;
	EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr);
	EXPECT_TRUE(capture.empty());

	// A null block reallocates as an allocation.
	void *q = Memory::realloc_static(nullptr, 24, true);
	ASSERT_NE(q, nullptr);
	EXPECT_EQ(*Memory::get_byte_count_ptr(q), 24u);
	Memory::free_static(q, true);

	void *z = Memory::alloc_static_zero_filled(64, true);
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(*Memory::get_byte_count_ptr(z), 64u);
	for (int i = 0; i < 64; i++) {
		ASSERT_EQ(static_cast<uint8_t *>(z)[i], 0);
	}
	Memory::free_static(z, true);
	EXPECT_TRUE(capture.empty());
}

TEST(Memory, FreeNullReports) {
	ErrorCapture capture;
	Memory::free_static(nullptr);
	Memory::free_static(nullptr, true);
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.error, "Parameter \"p_ptr\" is null.");
		EXPECT_EQ(r.function, "free_static");
		EXPECT_EQ(r.file, "core/base/memory.cpp");
	}
}

TEST(Memory, UsageQueries) {
	void *p = memalloc(100);
	EXPECT_EQ(Memory::get_used_bytes(), 0u);
	EXPECT_EQ(Memory::get_peak_used_bytes(), 0u);
	EXPECT_EQ(Memory::get_available_bytes(), UINT64_MAX);
	EXPECT_EQ(static_cast<int64_t>(Memory::get_available_bytes()), -1);
	memfree(p);
}

TEST(Memory, AlignedBlocks) {
	for (size_t alignment : { 1, 2, 4, 16, 64, 4096 }) {
		void *p = Memory::aligned_alloc_static(100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
		memset(p, 0x5a, 100);
		p = Memory::aligned_realloc_static(p, 300, 100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
		for (int i = 0; i < 100; i++) {
			ASSERT_EQ(static_cast<uint8_t *>(p)[i], 0x5a);
		}
		Memory::aligned_free_static(p);
	}
	void *n = Memory::aligned_realloc_static(nullptr, 32, 0, 16);
	ASSERT_NE(n, nullptr);
	Memory::aligned_free_static(n);
}

TEST(Memory, CountedArrays) {
	ErrorCapture capture;
	EXPECT_EQ(memnew_arr(Counted, 0), nullptr);
	EXPECT_TRUE(capture.empty());

	Counted::constructed = Counted::destroyed = 0;
	Counted *arr = memnew_arr(Counted, 3);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(*Memory::get_element_count_ptr(arr), 3u);
	EXPECT_EQ(*Memory::get_byte_count_ptr(arr), 3 * sizeof(Counted));
	EXPECT_EQ(memarr_len(arr), 3u);
	EXPECT_EQ(Counted::constructed, 3);
	EXPECT_EQ(arr[2].value, 7);
	memdelete_arr(arr);
	EXPECT_EQ(Counted::destroyed, 3);

	int *ints = memnew_arr(int, 5);
	EXPECT_EQ(memarr_len(ints), 5u);
	memdelete_arr(ints);
}

TEST(Memory, ObjectsAndHooks) {
	Counted::constructed = Counted::destroyed = 0;
	Counted *c = memnew(Counted);
	EXPECT_EQ(Counted::constructed, 1);
	memdelete(c);
	EXPECT_EQ(Counted::destroyed, 1);

	// Deleting through the second base frees the whole most-derived block.
	Derived::destroyed = 0;
	BaseB *b = memnew(Derived);
	memdelete(b);
	EXPECT_EQ(Derived::destroyed, 1);

	Guarded *g = memnew(Guarded);
	EXPECT_EQ(g->initialized, 1);
	memdelete(g); // Cancelled: the object stays alive.
	EXPECT_EQ(g->initialized, 1);
	g->allow_delete = true;
	memdelete(g);

	Counted::destroyed = 0;
	Counted *ca = memnew_allocator(Counted, DefaultAllocator);
	memdelete_allocator(ca, DefaultAllocator);
	EXPECT_EQ(Counted::destroyed, 1);
}

// The test builds' failure countdown: the chosen allocation of this thread
// fails as the heap's would, reported and returning null, and a failed
// reallocation keeps the old block.
TEST(Memory, FailureCountdown) {
	ErrorCapture capture;
	void *kept = Memory::alloc_static(16);
	ASSERT_NE(kept, nullptr);
	memset(kept, 0x5a, 16);
	{
		FailAllocation fail(3);
		void *first = Memory::alloc_static(8);
		void *second = Memory::alloc_static_zero_filled(8, true);
		EXPECT_FALSE(fail.happened());
		EXPECT_EQ(Memory::realloc_static(kept, 1 << 16), nullptr);
		EXPECT_TRUE(fail.happened());
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr");
		// Allocations after the failure succeed again.
		void *third = Memory::alloc_static(8);
		EXPECT_NE(third, nullptr);
		Memory::free_static(first);
		Memory::free_static(second, true);
		Memory::free_static(third);
	}
	for (int i = 0; i < 16; i++) {
		ASSERT_EQ(static_cast<uint8_t *>(kept)[i], 0x5a);
	}
	Memory::free_static(kept);

	{
		FailAllocation fail(1);
		EXPECT_EQ(Memory::alloc_static(8), nullptr);
		EXPECT_EQ(capture.last_error(), "Parameter \"mem\" is null.");
		EXPECT_EQ(capture.reports().back().function, "alloc_static");
	}

	// Another thread's allocations do not count.
	{
		FailAllocation fail(1);
		void *other = nullptr;
		std::thread([&other] { other = Memory::alloc_static(8); }).join();
		EXPECT_NE(other, nullptr);
		EXPECT_FALSE(fail.happened());
		Memory::free_static(other);
	}
	EXPECT_EQ(Memory::get_allocation_countdown(), 0u);
}
