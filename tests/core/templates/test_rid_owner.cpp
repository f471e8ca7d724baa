#include "core/templates/rid_owner.h"

#include "core/string/string_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_rid_owner {

// Counts live instances and owns heap memory, so that a missed or doubled
// destruction shows in the count or under ASan.
struct Counted {
	static inline int alive = 0;
	std::string name;
	Counted() { alive++; }
	explicit Counted(const std::string &p_name) :
			name(p_name) { alive++; }
	Counted(const Counted &p_other) :
			name(p_other.name) { alive++; }
	~Counted() { alive--; }
};

struct Big {
	char bytes[208];
};

struct alignas(64) Wide {
	int value = 0;
};

uint32_t validator_of(const RID &p_rid) {
	return uint32_t(p_rid.get_id() >> 32);
}

// A report of the RID owner's header.
void expect_rid_report(const ErrorCapture &p_capture, size_t p_index, const char *p_function, const char *p_error, const char *p_message, const char *p_file = __builtin_FILE(), int p_line = __builtin_LINE()) {
	if (expect_report(p_capture, p_index, p_function, p_error, p_message, REPORT_ERROR, p_file, p_line)) {
		EXPECT_EQ(p_capture.reports()[p_index].file, "core/templates/rid_owner.h") << "called at line " << p_line;
	}
}

} // namespace test_rid_owner

TEST(RID, ValueFieldsAndOrder) {
	const RID null;
	EXPECT_TRUE(null.is_null());
	EXPECT_FALSE(null.is_valid());
	EXPECT_EQ(null.get_id(), 0u);

	const RID a = RID::from_uint64(0x0000000500000007ull);
	EXPECT_TRUE(a.is_valid());
	EXPECT_EQ(a.get_local_index(), 7u);
	EXPECT_EQ(a.get_id(), 0x0000000500000007ull);
	EXPECT_EQ(a, RID::from_uint64(0x0000000500000007ull));
	EXPECT_NE(a, null);

	// Order is that of the unsigned 64-bit values.
	const RID high = RID::from_uint64(0x8000000000000000ull);
	EXPECT_LT(a, high);
	EXPECT_GT(high, a);
	EXPECT_LE(a, a);
	EXPECT_GE(a, null);
}

TEST(RIDAlloc, SlotsPerChunkAndChunkLimit) {
	using namespace test_rid_owner;
	RID_Alloc<Big, true> big;
	EXPECT_EQ(big.get_elements_per_chunk(), 315u);
	EXPECT_EQ(big.get_max_chunks(), 833u);
	RID_Alloc<int *, true> pointers;
	EXPECT_EQ(pointers.get_elements_per_chunk(), 8192u);
	EXPECT_EQ(pointers.get_max_chunks(), 33u);
	RID_Alloc<char, true> bytes;
	EXPECT_EQ(bytes.get_elements_per_chunk(), 65536u);
	EXPECT_EQ(bytes.get_max_chunks(), 5u);
	// An element larger than the chunk target still gets one slot per chunk.
	RID_Alloc<Big> one(100);
	EXPECT_EQ(one.get_elements_per_chunk(), 1u);
	// The plain form has no chunk table until it needs one.
	EXPECT_EQ(one.get_max_chunks(), 0u);
	EXPECT_EQ(one.get_capacity(), 0u);
}

TEST(RIDAlloc, CreateLookUpAndFree) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	{
		RID_Alloc<Counted, true> alloc;
		const RID a = alloc.create_rid(Counted("a"));
		const RID b = alloc.create_rid();
		EXPECT_EQ(Counted::alive, 2);

		// The first handle of a fresh allocator has index 0.
		EXPECT_EQ(a.get_local_index(), 0u);
		EXPECT_EQ(b.get_local_index(), 1u);
		EXPECT_EQ(alloc.get_capacity(), alloc.get_elements_per_chunk());
		for (const RID &rid : { a, b }) {
			EXPECT_GE(validator_of(rid), 1u);
			EXPECT_LE(validator_of(rid), 0x7FFFFFFFu);
		}
		EXPECT_NE(validator_of(a), validator_of(b));

		ASSERT_NE(alloc.get_or_null(a), nullptr);
		EXPECT_EQ(alloc.get_or_null(a)->name, "a");
		EXPECT_EQ(alloc.get_or_null(b)->name, "");
		EXPECT_TRUE(alloc.owns(a));
		EXPECT_EQ(alloc.get_rid_count(), 2u);

		alloc.free(a);
		EXPECT_EQ(Counted::alive, 1);
		EXPECT_EQ(alloc.get_or_null(a), nullptr);
		EXPECT_FALSE(alloc.owns(a));
		EXPECT_EQ(alloc.get_rid_count(), 1u);
		alloc.free(b);
		EXPECT_EQ(Counted::alive, 0);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(RIDAlloc, ValidatorIsDrawnFromTheSharedCounter) {
	RID_Alloc<int> alloc;
	// Tests run one at a time, so nothing else draws between these.
	const uint64_t id = RID_AllocBase::next_id();
	EXPECT_EQ(RID_AllocBase::next_id(), id + 1);
	const RID rid = alloc.create_rid(5);
	EXPECT_EQ(test_rid_owner::validator_of(rid), uint32_t(1 + (id + 2) % 2147483647));
	alloc.free(rid);
}

TEST(RIDAlloc, NewChunksGetAscendingIndicesAndFreedSlotsAreReusedFirst) {
	for (bool thread_safe : { false, true }) {
		SCOPED_TRACE(thread_safe ? "thread-safe" : "plain");
		// Four slots per chunk.
		RID_Alloc<int64_t> plain(32);
		RID_Alloc<int64_t, true> locked(32);
		auto create = [&](int64_t p_value) { return thread_safe ? locked.create_rid(p_value) : plain.create_rid(p_value); };
		auto release = [&](const RID &p_rid) { thread_safe ? locked.free(p_rid) : plain.free(p_rid); };
		auto get = [&](const RID &p_rid) { return thread_safe ? locked.get_or_null(p_rid) : plain.get_or_null(p_rid); };

		std::vector<RID> rids;
		for (int64_t i = 0; i < 10; i++) {
			rids.push_back(create(i * 100));
			EXPECT_EQ(rids.back().get_local_index(), uint32_t(i));
		}
		EXPECT_EQ(thread_safe ? locked.get_capacity() : plain.get_capacity(), 12u);
		// Elements in earlier chunks stay where they are.
		for (int64_t i = 0; i < 10; i++) {
			ASSERT_NE(get(rids[i]), nullptr);
			EXPECT_EQ(*get(rids[i]), i * 100);
		}

		// Last in, first out.
		release(rids[2]);
		release(rids[7]);
		release(rids[5]);
		EXPECT_EQ(create(1).get_local_index(), 5u);
		EXPECT_EQ(create(2).get_local_index(), 7u);
		EXPECT_EQ(create(3).get_local_index(), 2u);
		EXPECT_EQ(create(4).get_local_index(), 10u);

		LocalVector<RID> owned;
		thread_safe ? locked.list_owned_rids(owned) : plain.list_owned_rids(owned);
		ASSERT_EQ(owned.size(), 11u);
		for (uint32_t i = 0; i < owned.size(); i++) {
			EXPECT_EQ(owned[i].get_local_index(), i);
			release(owned[i]);
		}
		EXPECT_EQ(thread_safe ? locked.get_rid_count() : plain.get_rid_count(), 0u);
	}
}

TEST(RIDAlloc, StaleHandleAfterFree) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Alloc<Counted> alloc;
	const RID a = alloc.create_rid(Counted("a"));
	alloc.free(a);
	const RID b = alloc.create_rid(Counted("b"));
	EXPECT_EQ(b.get_local_index(), a.get_local_index());
	EXPECT_NE(validator_of(b), validator_of(a));

	// The stale handle finds nothing, silently.
	EXPECT_EQ(alloc.get_or_null(a), nullptr);
	EXPECT_FALSE(alloc.owns(a));
	EXPECT_TRUE(capture.empty());

	// Freeing it is reported and leaves the new element alone.
	alloc.free(a);
	ASSERT_EQ(capture.count(), 1u);
	expect_rid_report(capture, 0, "free", "Method/function failed.", "");
	ASSERT_NE(alloc.get_or_null(b), nullptr);
	EXPECT_EQ(alloc.get_or_null(b)->name, "b");

	// So is freeing twice.
	alloc.free(b);
	alloc.free(b);
	ASSERT_EQ(capture.count(), 2u);
	expect_rid_report(capture, 1, "free", "Method/function failed.", "Attempted to free an uninitialized or invalid RID");
	EXPECT_EQ(Counted::alive, 0);
	EXPECT_EQ(alloc.get_rid_count(), 0u);
}

TEST(RIDAlloc, NullAndOutOfRangeHandles) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Alloc<int, true> alloc;
	EXPECT_EQ(alloc.get_or_null(RID()), nullptr);
	EXPECT_FALSE(alloc.owns(RID()));
	const RID live = alloc.create_rid(1);
	EXPECT_EQ(alloc.get_or_null(RID()), nullptr);
	EXPECT_FALSE(alloc.owns(RID()));
	const RID beyond = RID::from_uint64(uint64_t(validator_of(live)) << 32 | 70000);
	EXPECT_EQ(alloc.get_or_null(beyond), nullptr);
	EXPECT_FALSE(alloc.owns(beyond));
	EXPECT_TRUE(capture.empty());

	alloc.free(beyond);
	ASSERT_EQ(capture.count(), 1u);
	expect_rid_report(capture, 0, "free", "Method/function failed.", "");

	alloc.initialize_rid(RID());
	ASSERT_EQ(capture.count(), 2u);
	expect_rid_report(capture, 1, "initialize_rid", "Parameter \"mem\" is null.", "");
	alloc.free(live);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(RIDAlloc, HandleReservedButNeverInitialised) {
	using namespace test_rid_owner;
	PrintCapture prints;
	ErrorCapture capture;
	{
		RID_Alloc<Counted> alloc;
		const RID constructed = alloc.create_rid(Counted("kept"));
		const RID reserved = alloc._allocate_rid();
		EXPECT_EQ(Counted::alive, 1);
		EXPECT_EQ(alloc.get_rid_count(), 2u);

		EXPECT_EQ(alloc.get_or_null(reserved), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		expect_rid_report(capture, 0, "get_or_null", "Method/function failed. Returning: nullptr", "Attempting to use an uninitialized RID");

		EXPECT_TRUE(alloc.owns(reserved));

		// Listed as the handle that was issued.
		LocalVector<RID> owned;
		alloc.list_owned_rids(owned);
		ASSERT_EQ(owned.size(), 2u);
		EXPECT_EQ(owned[0], constructed);
		EXPECT_EQ(owned[1], reserved);

		alloc.free(reserved);
		ASSERT_EQ(capture.count(), 2u);
		expect_rid_report(capture, 1, "free", "Method/function failed.", "Attempted to free an uninitialized or invalid RID");
		EXPECT_EQ(alloc.get_rid_count(), 2u);
	}
	// Both count as leaked; only the constructed one is destroyed.
	ASSERT_EQ(prints.errors().size(), 1u);
	EXPECT_EQ(prints.errors()[0], "ERROR: 2 RID allocations of type 'test_rid_owner::Counted' were leaked at exit.");
	EXPECT_EQ(Counted::alive, 0);
}

TEST(RIDAlloc, InitialisingTwiceOrWithTheWrongHandle) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Alloc<Counted> alloc;
	const RID rid = alloc._allocate_rid();
	alloc.initialize_rid(rid, Counted("first"));
	EXPECT_TRUE(capture.empty());

	alloc.initialize_rid(rid, Counted("second"));
	ASSERT_EQ(capture.count(), 2u);
	expect_rid_report(capture, 0, "get_or_null", "Method/function failed. Returning: nullptr", "Initializing already initialized RID");
	expect_rid_report(capture, 1, "initialize_rid", "Parameter \"mem\" is null.", "");
	EXPECT_EQ(alloc.get_or_null(rid)->name, "first");
	EXPECT_EQ(Counted::alive, 1);
	capture.clear();

	// A reserved slot under a handle with another validator.
	const RID reserved = alloc._allocate_rid();
	const uint32_t other = validator_of(reserved) == 1 ? 2 : validator_of(reserved) - 1;
	const RID wrong = RID::from_uint64(uint64_t(other) << 32 | reserved.get_local_index());
	alloc.initialize_rid(wrong);
	ASSERT_EQ(capture.count(), 2u);
	expect_rid_report(capture, 0, "get_or_null", "Method/function failed. Returning: nullptr", "Attempting to initialize the wrong RID");
	expect_rid_report(capture, 1, "initialize_rid", "Parameter \"mem\" is null.", "");
	EXPECT_EQ(Counted::alive, 1);
	capture.clear();

	alloc.initialize_rid(reserved);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(Counted::alive, 2);
	alloc.free(rid);
	alloc.free(reserved);
	EXPECT_EQ(Counted::alive, 0);
}

TEST(RIDAlloc, ForgedHandleWithTheHighestValidatorOnAFreeSlot) {
	// A free slot reads 0xFFFFFFFF, which without its top bit looks like the
	// validator 0x7FFFFFFF. A handle carrying that validator must still not
	// own, initialise or free the free slot.
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Alloc<Counted, true> alloc;
	const RID live = alloc.create_rid(Counted("live"));
	const RID forged = RID::from_uint64(0x7FFFFFFFull << 32 | 5);

	EXPECT_FALSE(alloc.owns(forged));
	EXPECT_EQ(alloc.get_or_null(forged), nullptr);
	EXPECT_TRUE(capture.empty());

	alloc.initialize_rid(forged, Counted("forged"));
	ASSERT_EQ(capture.count(), 2u);
	expect_rid_report(capture, 0, "get_or_null", "Method/function failed. Returning: nullptr", "Attempting to initialize the wrong RID");
	EXPECT_EQ(Counted::alive, 1);
	EXPECT_FALSE(alloc.owns(forged));

	alloc.free(forged);
	ASSERT_EQ(capture.count(), 3u);
	expect_rid_report(capture, 2, "free", "Method/function failed.", "Attempted to free an uninitialized or invalid RID");
	EXPECT_EQ(alloc.get_rid_count(), 1u);

	LocalVector<RID> owned;
	alloc.list_owned_rids(owned);
	ASSERT_EQ(owned.size(), 1u);
	EXPECT_EQ(owned[0], live);
	alloc.free(live);
	EXPECT_EQ(Counted::alive, 0);
}

TEST(RIDAlloc, ElementLimitOfTheThreadSafeForm) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Alloc<Big, true> alloc;
	alloc.set_description("Big");
	std::vector<RID> rids;
	rids.reserve(262395);
	for (uint32_t i = 0; i < 262395; i++) {
		rids.push_back(alloc.create_rid());
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(rids.back().get_local_index(), 262394u);
	EXPECT_EQ(alloc.get_capacity(), 833u * 315u);

	EXPECT_EQ(alloc._allocate_rid(), RID());
	ASSERT_EQ(capture.count(), 1u);
	expect_rid_report(capture, 0, "_allocate_rid", "Method/function failed. Returning: RID()", "Element limit for RID of type 'Big' reached.");
	EXPECT_EQ(alloc.get_rid_count(), 262395u);

	// One free makes room again.
	alloc.free(rids[1000]);
	const RID again = alloc.create_rid();
	EXPECT_EQ(again.get_local_index(), 1000u);
	rids[1000] = again;
	EXPECT_EQ(capture.count(), 1u);

	for (const RID &rid : rids) {
		alloc.free(rid);
	}
	EXPECT_EQ(alloc.get_rid_count(), 0u);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(RIDAlloc, ElementLimitWithoutDescriptionAndThePlainFormHasNone) {
	ErrorCapture capture;
	// 4 slots per chunk, at most 5 elements: 2 chunks, so 8 handles.
	RID_Alloc<int64_t, true> locked(32, 5);
	EXPECT_EQ(locked.get_max_chunks(), 2u);
	std::vector<RID> rids;
	for (int i = 0; i < 8; i++) {
		rids.push_back(locked.create_rid(i));
	}
	locked.initialize_rid(RID()); // A failed allocation's handle cannot be initialised.
	capture.clear();
	EXPECT_EQ(locked.create_rid(8), RID());
	ASSERT_EQ(capture.count(), 2u);
	test_rid_owner::expect_rid_report(capture, 0, "_allocate_rid", "Method/function failed. Returning: RID()", "Element limit reached.");
	test_rid_owner::expect_rid_report(capture, 1, "initialize_rid", "Parameter \"mem\" is null.", "");
	EXPECT_EQ(locked.get_capacity(), 8u);
	for (const RID &rid : rids) {
		locked.free(rid);
	}

	capture.clear();
	RID_Alloc<int64_t> plain(32, 5);
	rids.clear();
	for (int i = 0; i < 100; i++) {
		rids.push_back(plain.create_rid(i));
	}
	EXPECT_EQ(*plain.get_or_null(rids[99]), 99);
	EXPECT_EQ(plain.get_capacity(), 100u);
	for (const RID &rid : rids) {
		plain.free(rid);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(RIDAlloc, LeakReportAtDestruction) {
	using namespace test_rid_owner;
	{
		PrintCapture prints;
		ErrorCapture capture;
		{
			RID_Alloc<Counted> alloc;
			alloc.set_description("Thing");
			for (int i = 0; i < 5; i++) {
				const RID rid = alloc.create_rid(Counted(std::string(40, 'x')));
				if (i % 2 == 1) {
					alloc.free(rid);
				}
			}
			EXPECT_EQ(Counted::alive, 3);
		}
		ASSERT_EQ(prints.errors().size(), 1u);
		EXPECT_EQ(prints.errors()[0], "ERROR: 3 RID allocations of type 'Thing' were leaked at exit.");
		EXPECT_EQ(Counted::alive, 0); // The leaked elements are destroyed.
		EXPECT_TRUE(capture.empty());
	}
	{
		// Without a description the type is named as the language spells it.
		PrintCapture prints;
		ErrorCapture capture;
		{
			RID_Alloc<std::vector<Counted>, true> alloc;
			alloc.create_rid();
		}
		{
			RID_PtrOwner<Counted> owner;
			Counted outside;
			owner.make_rid(&outside);
		}
		ASSERT_EQ(prints.errors().size(), 2u);
		EXPECT_EQ(prints.errors()[0], "ERROR: 1 RID allocations of type 'std::vector<test_rid_owner::Counted, std::allocator<test_rid_owner::Counted> >' were leaked at exit.");
		EXPECT_EQ(prints.errors()[1], "ERROR: 1 RID allocations of type 'test_rid_owner::Counted*' were leaked at exit.");
	}
	{
		// Nothing is said when everything was freed, or with reporting off.
		PrintCapture prints;
		ErrorCapture capture;
		{
			RID_Alloc<int> alloc;
			alloc.free(alloc.create_rid(1));
		}
		set_leak_reporting_enabled(false);
		{
			RID_Alloc<Counted> alloc;
			alloc.create_rid();
		}
		set_leak_reporting_enabled(true);
		EXPECT_TRUE(prints.errors().empty());
		EXPECT_EQ(Counted::alive, 0);
	}
}

TEST(RIDAlloc, OverAlignedElements) {
	using test_rid_owner::Wide;
	RID_Alloc<Wide> alloc(256);
	std::vector<RID> rids;
	for (int i = 0; i < 20; i++) {
		rids.push_back(alloc.create_rid(Wide { i }));
	}
	for (int i = 0; i < 20; i++) {
		Wide *w = alloc.get_or_null(rids[i]);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
		EXPECT_EQ(w->value, i);
		alloc.free(rids[i]);
	}
}

TEST(RIDOwners, ValueAndPointerOwners) {
	using namespace test_rid_owner;
	ErrorCapture capture;
	RID_Owner<Counted, true> values;
	const RID a = values.make_rid(Counted("a"));
	const RID b = values.allocate_rid();
	EXPECT_TRUE(values.owns(b));
	values.initialize_rid(b, Counted("b"));
	EXPECT_EQ(values.get_or_null(a)->name, "a");
	EXPECT_EQ(values.get_or_null(b)->name, "b");
	EXPECT_EQ(values.get_rid_count(), 2u);
	values.free(a);
	values.free(b);

	Counted x("x");
	Counted y("y");
	RID_PtrOwner<Counted> pointers;
	const RID px = pointers.make_rid(&x);
	const RID py = pointers.allocate_rid();
	pointers.initialize_rid(py, &y);
	EXPECT_EQ(pointers.get_or_null(px), &x);
	EXPECT_EQ(pointers.get_or_null(py), &y);
	EXPECT_EQ(pointers.get_or_null(RID()), nullptr);
	pointers.free(px);
	EXPECT_EQ(pointers.get_or_null(px), nullptr);
	EXPECT_FALSE(pointers.owns(px));
	LocalVector<RID> owned;
	pointers.list_owned_rids(owned);
	ASSERT_EQ(owned.size(), 1u);
	EXPECT_EQ(owned[0], py);
	pointers.free(py);
	// The pointed-to objects are not the owner's.
	EXPECT_EQ(x.name, "x");
	EXPECT_EQ(Counted::alive, 2);
	EXPECT_TRUE(capture.empty());
}
