#include "core/math/math_funcs.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/callable_test_support.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

struct ArrayAlgorithmTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Callable less_than() {
	return make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) < int64_t(p_args[1])); });
}

// The integers of an array of integers, sorted: what a reordering must keep.
std::vector<int64_t> sorted_values(const Array &p_array) {
	std::vector<int64_t> values;
	for (const Variant &element : p_array) {
		values.push_back(int64_t(element));
	}
	std::sort(values.begin(), values.end());
	return values;
}

TEST_F(ArrayAlgorithmTest, BinarySearchGivesInsertionPositions) {
	const Array a = { 1, 2, 2, 3 };
	EXPECT_EQ(a.bsearch(2, true), 1);
	EXPECT_EQ(a.bsearch(2, false), 3);
	EXPECT_EQ(a.bsearch(0), 0);
	EXPECT_EQ(a.bsearch(4), 4);
	EXPECT_EQ(a.bsearch_custom(2, less_than(), true), 1);
	EXPECT_EQ(a.bsearch_custom(2, less_than(), false), 3);
	EXPECT_EQ(Array().bsearch(5), 0);
}

TEST_F(ArrayAlgorithmTest, SearchesAndTheirStarts) {
	const Array a = { "a", "b", "a", 1 };
	struct Case {
		int result;
		int expected;
	};
	const Case cases[] = {
		{ a.find("a"), 0 },
		{ a.find("a", 1), 2 },
		{ a.find("a", -1), -1 }, // A negative start finds nothing.
		{ a.find("a", 9), -1 },
		{ a.find(StringName("b")), 1 },
		{ a.find(1.0), -1 },
		{ a.rfind("a"), 2 },
		{ a.rfind("a", -1), 2 },
		{ a.rfind("a", -5), 2 }, // Still negative: from the last element.
		{ a.rfind("a", 1), 0 },
		{ a.rfind("z"), -1 },
		{ a.count("a"), 2 },
		{ a.count(StringName("a")), 2 },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
	}
	EXPECT_TRUE(a.has(StringName("b")));
	EXPECT_FALSE(a.has("z"));

	// A refused value: reported by count even on an empty array, silently -1
	// from find there.
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ErrorCapture capture;
	EXPECT_EQ(ints.find("x"), -1);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(ints.count("x"), 0);
	EXPECT_EQ(capture.last_error(), R"~(Condition "!_p->typed.validate(value, "count")" is true. Returning: 0)~");

	// Callable searches.
	const Array numbers = { 1, 4, 6, 3 };
	const Callable even = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) % 2 == 0); });
	EXPECT_EQ(numbers.find_custom(even), 1);
	EXPECT_EQ(numbers.find_custom(even, 2), 2);
	EXPECT_EQ(numbers.find_custom(even, -1), -1);
	EXPECT_EQ(numbers.rfind_custom(even), 2);
	EXPECT_EQ(numbers.rfind_custom(even, 1), 1);
	EXPECT_EQ(numbers.rfind_custom(even, -3), 1);
	EXPECT_EQ(numbers.rfind_custom(even, -4), -1);
	const Callable counting = make_test_callable([](const std::vector<Variant> &p_args) { return p_args[0]; });
	capture.clear();
	EXPECT_EQ(numbers.find_custom(counting), -1);
	expect_report(capture, 0, "find_custom", R"(Condition "res.get_type() != Variant::Type::BOOL" is true. Returning: ret)", "Error on method from 'find_custom': Return type of callable must be boolean.");
	capture.clear();
	EXPECT_EQ(numbers.rfind_custom(counting), -1);
	EXPECT_EQ(capture.last_message(), "Error on method from 'rfind_custom': Return type of callable must be boolean.");
}

TEST_F(ArrayAlgorithmTest, Slices) {
	const Array a = { 0, 1, 2, 3, 4 };
	struct Case {
		int begin;
		int end;
		int step;
		Array expected;
	};
	const Case cases[] = {
		{ 0, 5, 1, { 0, 1, 2, 3, 4 } },
		{ 4, -6, -1, { 4, 3, 2, 1, 0 } },
		{ 1, 4, 1, { 1, 2, 3 } },
		{ 0, INT_MAX, 2, { 0, 2, 4 } },
		{ -2, INT_MAX, 1, { 3, 4 } },
		{ 4, 0, -2, { 4, 2 } },
		{ -1, -4, -1, { 4, 3, 2 } },
		{ 5, 9, 1, {} },
		{ -9, 0, -1, {} },
		{ 2, 2, 1, {} },
		{ -9, 2, 1, { 0, 1 } }, // The start is clamped.
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(a.slice(c.begin, c.end, c.step) == c.expected) << c.begin << ", " << c.end << ", " << c.step;
	}

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.assign(a);
	ErrorCapture capture;
	const Array zero_step = typed.slice(0, 5, 0);
	expect_report(capture, 0, "slice", R"(Condition "p_step == 0" is true. Returning: result)", "Slice step cannot be zero.");
	EXPECT_TRUE(zero_step.is_empty());
	EXPECT_TRUE(zero_step.is_same_typed(typed));
	capture.clear();
	EXPECT_TRUE(typed.slice(3, 1, 1).is_empty());
	expect_report(capture, 0, "slice", R"(Condition "p_step > 0 && begin > end" is true. Returning: result)", "Slice step is positive, but bounds are decreasing.");
	capture.clear();
	EXPECT_TRUE(typed.slice(1, 3, -1).is_empty());
	expect_report(capture, 0, "slice", R"(Condition "p_step < 0 && begin < end" is true. Returning: result)", "Slice step is negative, but bounds are increasing.");
	EXPECT_TRUE(typed.slice(1, 3).is_same_typed(typed));

	// A deep slice copies nested containers.
	Array inner = { 1 };
	const Array outer = { Variant(inner) };
	EXPECT_TRUE(Array(outer.slice(0, 1)[0]).is_same_instance(inner));
	EXPECT_FALSE(Array(outer.slice(0, 1, 1, true)[0]).is_same_instance(inner));
}

TEST_F(ArrayAlgorithmTest, Sorting) {
	Array a = { 5, 3.5, 1, 4, -2 };
	a.sort();
	EXPECT_TRUE(a == Array({ -2, 1, 3.5, 4, 5 }));

	TestRandom random(17);
	Array many;
	for (int i = 0; i < 200; i++) {
		many.push_back(random.between(-50, 50));
	}
	const std::vector<int64_t> expected = sorted_values(many);
	Array by_callable = many.duplicate();
	many.sort();
	by_callable.sort_custom(less_than());
	std::vector<int64_t> got;
	for (const Variant &element : many) {
		got.push_back(int64_t(element));
	}
	EXPECT_EQ(got, expected);
	EXPECT_TRUE(by_callable == many);

	// Values without an order between them: every element stays, silently.
	Array mixed;
	for (int i = 0; i < 100; i++) {
		mixed.push_back(i % 3 == 0 ? Variant(i) : (i % 3 == 1 ? Variant(String::num_int64(i)) : Variant(Array())));
	}
	mixed.sort();
	EXPECT_EQ(mixed.size(), 100);
	int ints = 0;
	for (const Variant &element : mixed) {
		ints += element.get_type() == Variant::INT ? 1 : 0;
	}
	EXPECT_EQ(ints, 34);
}

TEST_F(ArrayAlgorithmTest, InconsistentComparatorsLoseNothing) {
	TestRandom random(5);
	Array a;
	for (int i = 0; i < 100; i++) {
		a.push_back(random.between(0, 1000));
	}
	const std::vector<int64_t> before = sorted_values(a);
	const Callable always = make_test_callable([](const std::vector<Variant> &) { return Variant(true); });
	ErrorCapture capture;
	a.sort_custom(always);
	ASSERT_FALSE(capture.empty());
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.error, "bad comparison function; sorting will be broken");
	}
	EXPECT_EQ(sorted_values(a), before);

	// A comparator whose call fails is reported and counts as false.
	TestCallable *failing_custom = nullptr;
	const Callable failing = make_test_callable(nullptr, &failing_custom);
	failing_custom->failure = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	Array small = { 2, 1 };
	capture.clear();
	small.sort_custom(failing);
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.reports()[0].error, R"(Condition "err.error != Callable::CallError::CALL_OK" is true. Returning: false)");
	EXPECT_EQ(capture.reports()[0].message.rfind("Error calling compare method: ", 0), 0u);
	EXPECT_EQ(small.size(), 2);
}

TEST_F(ArrayAlgorithmTest, MinMaxAndShuffle) {
	const Array a = { 2, 1, 1.0, 3 };
	EXPECT_EQ(a.min().get_type(), Variant::INT); // The earliest of equals.
	EXPECT_EQ(int64_t(a.min()), 1);
	EXPECT_EQ(int64_t(a.max()), 3);
	EXPECT_EQ(Array({ 1, "a" }).min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().max().get_type(), Variant::NIL);

	Math::seed(3);
	Array shuffled = { 1, 2, 3, 4, 5, 6, 7, 8 };
	shuffled.shuffle();
	EXPECT_EQ(sorted_values(shuffled), sorted_values(Array({ 1, 2, 3, 4, 5, 6, 7, 8 })));
	EXPECT_TRUE(Array({ 1, 2, 3 }).has(Array({ 1, 2, 3 }).pick_random()));
}

TEST_F(ArrayAlgorithmTest, FoldsAndDerivedArrays) {
	const Array a = { 1, 2, 3 };
	TestCallable *adder = nullptr;
	const Callable add = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) + int64_t(p_args[1])); }, &adder);
	EXPECT_EQ(int64_t(a.reduce(add, Variant())), 6);
	EXPECT_EQ(adder->calls, 2);
	EXPECT_EQ(int64_t(a.reduce(add, 10)), 16);
	EXPECT_EQ(adder->calls, 5);
	EXPECT_EQ(Array().reduce(add, Variant()).get_type(), Variant::NIL);

	const Callable odd = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) % 2 == 1); });
	const Callable doubled = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) * 2); });
	EXPECT_TRUE(a.filter(odd) == Array({ 1, 3 }));
	EXPECT_TRUE(a.map(doubled) == Array({ 2, 4, 6 }));
	EXPECT_TRUE(a.any(odd));
	EXPECT_FALSE(a.all(odd));
	EXPECT_FALSE(Array().any(odd));
	EXPECT_TRUE(Array().all(odd));

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.assign(a);
	EXPECT_TRUE(typed.filter(odd).is_same_typed(typed));
	EXPECT_FALSE(typed.map(doubled).is_typed());

	// A failing call stops the operation with its report.
	TestCallable *failing_custom = nullptr;
	const Callable failing = make_test_callable(nullptr, &failing_custom);
	failing_custom->failure = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	ErrorCapture capture;
	const Array filtered = typed.filter(failing);
	EXPECT_TRUE(filtered.is_empty());
	EXPECT_FALSE(filtered.is_typed());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: Array()");
	EXPECT_EQ(capture.last_message().rfind("Error calling method from 'filter': ", 0), 0u);
	struct Case {
		const char *name;
		std::function<void()> run;
	};
	const Case cases[] = {
		{ "map", [&]() { EXPECT_TRUE(a.map(failing).is_empty()); } },
		{ "reduce", [&]() { EXPECT_EQ(a.reduce(failing, 0).get_type(), Variant::NIL); } },
		{ "any", [&]() { EXPECT_FALSE(a.any(failing)); } },
		{ "all", [&]() { EXPECT_FALSE(a.all(failing)); } },
		{ "find_custom", [&]() { EXPECT_EQ(a.find_custom(failing), -1); } },
		{ "rfind_custom", [&]() { EXPECT_EQ(a.rfind_custom(failing), -1); } },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.run();
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.last_message().rfind("Error calling method from '" + std::string(c.name) + "': ", 0), 0u) << capture.last_message();
	}

	// A callable that empties the array while it runs ends the walk.
	Array shrinking = { 1, 2, 3 };
	const Callable clear = make_test_callable([&shrinking](const std::vector<Variant> &) {
		shrinking.clear();
		return Variant(true);
	});
	EXPECT_TRUE(shrinking.filter(clear) == Array({ 1 }));
}

TEST_F(ArrayAlgorithmTest, ComparisonAndHashing) {
	EXPECT_TRUE(Array({ 1, 2 }) < Array({ 1, 3 }));
	EXPECT_TRUE(Array({ 1 }) < Array({ 1, 0 }));
	EXPECT_TRUE(Array({ 1 }) < Array({ "a" })); // INT's tag is below STRING's.
	EXPECT_FALSE(Array({ 1, 3 }) < Array({ 1, 2 }));
	EXPECT_TRUE(Array({ 1, 3 }) > Array({ 1, 2 }));
	EXPECT_TRUE(Array({ 1 }) <= Array({ 1 }));
	EXPECT_TRUE(Array({ 1 }) >= Array({ 1 }));

	EXPECT_EQ(Array().hash(), hash_fmix32(0x4516F40E));
	EXPECT_EQ(Array({ 1, "x" }).hash(), Array({ 1, "x" }).hash());
	EXPECT_NE(Array({ 1, 2 }).hash(), Array({ 2, 1 }).hash());

	// Arrays that contain themselves stop at the depth limit.
	Array a;
	a.push_back(a);
	Array b;
	b.push_back(b);
	EXPECT_TRUE(a == a);
	ErrorCapture capture;
	EXPECT_TRUE(a == b);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Max recursion reached");
	capture.clear();
	a.hash();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Max recursion reached");
	capture.clear();
	const Array copy = a.duplicate(true);
	EXPECT_EQ(copy.size(), 1);
	EXPECT_EQ(capture.last_error(), "Max recursion reached");
	a.clear(); // Breaks the cycles, so the blocks are freed.
	b.clear();
}

} // namespace
