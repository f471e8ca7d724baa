#include "core/variant/variant_builtin_registry.h"

#include "builtin_call_test_support.h"
#include "callable_test_support.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace variant_call_containers_test {

struct VariantCallContainersTest : public ::testing::Test {
	ObjectEnvironment environment;
};

using namespace builtin_call_test;

Variant call_on(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Variant base = p_base;
	return call(base, p_method, p_args);
}

/* Array */

TEST_F(VariantCallContainersTest, ArrayGetAndSetGuardTheirIndex) {
	Variant a = Array { 1, 2, 3 };
	EXPECT_EQ(call(a, "get", { 2 }), Variant(3));
	ErrorCapture capture;
	EXPECT_EQ(call(a, "get", { -1 }), Variant());
	expect_report(capture, 0, "func_Array_get", "Index p_index = -1 is out of bounds (p_instance->size() = 3).", "");
	call(a, "set", { 3, 9 });
	expect_report(capture, 1, "func_Array_set", "Index p_index = 3 is out of bounds (p_instance->size() = 3).", "");
	call(a, "set", { 0, 9 });
	EXPECT_EQ(Array(a), (Array { 9, 2, 3 }));
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(VariantCallContainersTest, ArrayInsertOutOfBoundsIsRefused) {
	Variant a = Array { 1, 2, 3 };
	EXPECT_EQ(call(a, "insert", { 3, 4 }), Variant(int64_t(OK)));
	EXPECT_EQ(call(a, "insert", { -1, 7 }), Variant(int64_t(OK)));
	EXPECT_EQ(Array(a), (Array { 1, 2, 3, 7, 4 }));
	ErrorCapture capture;
	EXPECT_EQ(call(a, "insert", { 6, 0 }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	expect_report(capture, 0, "insert", "Index p_pos = 6 is out of bounds (_p->array.size() + 1 = 6).", "The calculated index 6 is out of bounds (the array has 5 elements). Leaving the array untouched.");
	EXPECT_EQ(Array(a).size(), 5);
}

TEST_F(VariantCallContainersTest, ArraySliceCases) {
	const Array a = { 1, 2, 3 };
	const struct {
		std::vector<Variant> args;
		Array expected;
	} cases[] = {
		{ { -1 }, { 3 } },
		{ { 2, 0, -1 }, { 3, 2 } },
		{ { 0, -4, -1 }, { 1 } },
		{ { 1, 1 }, {} },
		{ { 0 }, { 1, 2, 3 } },
		{ { 0, 3, 2 }, { 1, 3 } },
		{ { 5 }, {} },
		{ { -10, 0, -1 }, {} },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Array(call_on(a, "slice", c.args)), c.expected) << "case " << (&c - cases);
	}
	ErrorCapture capture;
	EXPECT_EQ(Array(call_on(a, "slice", { 0, 3, 0 })), Array());
	expect_report(capture, 0, "slice", R"~(Condition "p_step == 0" is true. Returning: result)~", "Slice step cannot be zero.");
	EXPECT_EQ(Array(call_on(a, "slice", { 2, 0 })), Array());
	expect_report(capture, 1, "slice", R"~(Condition "p_step > 0 && begin > end" is true. Returning: result)~", "Slice step is positive, but bounds are decreasing.");
}

TEST_F(VariantCallContainersTest, ArrayFoldsOnEmptyAndShortArrays) {
	TestCallable *custom = nullptr;
	const Callable add = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) + int64_t(p_args[1])); }, &custom);
	EXPECT_EQ(call_on(Array(), "reduce", { add }), Variant());
	EXPECT_EQ(call_on(Array(), "reduce", { add, 0 }), Variant(0));
	EXPECT_EQ(call_on(Array { 5 }, "reduce", { add }), Variant(5));
	EXPECT_EQ(custom->calls, 0);
	EXPECT_EQ(call_on(Array { 1, 2, 3 }, "reduce", { add, 10 }), Variant(16));

	const Callable positive = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args[0]) > 0); });
	EXPECT_EQ(call_on(Array(), "all", { positive }), Variant(true));
	EXPECT_EQ(call_on(Array(), "any", { positive }), Variant(false));
	EXPECT_EQ(call_on(Array { 1, -1 }, "all", { positive }), Variant(false));
	EXPECT_EQ(call_on(Array { -1, 1 }, "any", { positive }), Variant(true));
	EXPECT_EQ(call_on(Array { -1, 2 }, "filter", { positive }), Variant(Array { 2 }));
}

TEST_F(VariantCallContainersTest, ArraySearchesAndOrdering) {
	const Array sorted = { 1, 3, 3, 5 };
	EXPECT_EQ(call_on(sorted, "bsearch", { 3 }), Variant(1));
	EXPECT_EQ(call_on(sorted, "bsearch", { 3, false }), Variant(3));
	EXPECT_EQ(call_on(sorted, "find", { 3, -1 }), Variant(-1));
	EXPECT_EQ(call_on(sorted, "rfind", { 3 }), Variant(2));
	EXPECT_EQ(call_on(sorted, "rfind", { 1, -100 }), Variant(0));
	EXPECT_EQ(call_on(Array { StringName("a") }, "find", { String("a") }), Variant(0));
	EXPECT_EQ(call_on(Array { 1.0 }, "find", { 1 }), Variant(-1));
	EXPECT_EQ(call_on(Array { 2, 2.0 }, "max", {}).get_type(), Variant::INT);
	EXPECT_EQ(call_on(Array { 1, String("x") }, "max", {}), Variant());
	Variant a = Array { 3, 1, 2 };
	call(a, "sort");
	EXPECT_EQ(Array(a), (Array { 1, 2, 3 }));
	EXPECT_EQ(call(a, "pop_at", { -1 }), Variant(3));
	EXPECT_EQ(call(a, "duplicate"), Variant(Array { 1, 2 }));
}

TEST_F(VariantCallContainersTest, ArrayReadOnlyRefusesChanges) {
	Variant a = Array { 1, 2 };
	call(a, "make_read_only");
	EXPECT_EQ(call(a, "is_read_only"), Variant(true));
	ErrorCapture capture;
	const struct {
		const char *method;
		std::vector<Variant> args;
		Variant result;
	} cases[] = {
		{ "push_back", { 3 }, Variant() },
		{ "clear", {}, Variant() },
		{ "sort", {}, Variant() },
		{ "insert", { 0, 3 }, int64_t(ERR_LOCKED) },
		{ "resize", { 5 }, int64_t(ERR_LOCKED) },
		{ "pop_back", {}, Variant() },
		{ "set", { 0, 5 }, Variant() },
	};
	for (const auto &c : cases) {
		capture.clear();
		EXPECT_EQ(call(a, c.method, c.args), c.result) << c.method;
		EXPECT_EQ(capture.last_message(), "Array is in read-only state.") << c.method;
	}
	EXPECT_EQ(Array(a), (Array { 1, 2 }));
}

/* Dictionary */

TEST_F(VariantCallContainersTest, DictionaryGetOrAddAndGet) {
	Variant d = Dictionary();
	EXPECT_EQ(call(d, "get", { 1 }), Variant());
	EXPECT_EQ(call(d, "get", { 1, 7 }), Variant(7));
	EXPECT_EQ(call(d, "get_or_add", { 1 }), Variant());
	EXPECT_EQ(call(d, "size"), Variant(1));
	EXPECT_EQ(call(d, "get_or_add", { 1, 5 }), Variant());
	EXPECT_EQ(call(d, "set", { 2, 5 }), Variant(true));
	EXPECT_EQ(call(d, "find_key", { 5 }), Variant(2));
	EXPECT_EQ(call(d, "has_all", { Array() }), Variant(true));
	EXPECT_EQ(call(d, "erase", { 2 }), Variant(true));
	EXPECT_EQ(call(d, "keys"), Variant(Array { 1 }));
}

TEST_F(VariantCallContainersTest, DictionaryMergedKeepsTypingAndTheReceiver) {
	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	typed[String("a")] = 1;
	Variant d = typed;
	const Dictionary other = { { String("a"), 2 }, { String("b"), 3 } };
	const Dictionary kept = call(d, "merged", { other });
	EXPECT_TRUE(kept.is_same_typed(typed));
	EXPECT_EQ(kept[String("a")], Variant(1));
	EXPECT_EQ(kept[String("b")], Variant(3));
	const Dictionary overwritten = call(d, "merged", { other, true });
	EXPECT_EQ(overwritten[String("a")], Variant(2));
	EXPECT_EQ(Dictionary(d).size(), 1);
}

TEST_F(VariantCallContainersTest, DictionarySortOrdersByKey) {
	Variant d = Dictionary { { 3, "c" }, { 1, "a" }, { 2, "b" } };
	call(d, "sort");
	EXPECT_EQ(call(d, "keys"), Variant(Array { 1, 2, 3 }));
	EXPECT_EQ(call(d, "values"), Variant(Array { "a", "b", "c" }));
}

TEST_F(VariantCallContainersTest, DictionaryRecursionLimitAndReadOnly) {
	Dictionary inner;
	Variant outer = inner;
	Dictionary chain = inner;
	for (int i = 0; i < 105; i++) {
		Dictionary next;
		chain[0] = next;
		chain = next;
	}
	ErrorCapture capture;
	call(outer, "hash");
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last_message(), "Max recursion reached");

	capture.clear();
	Variant d = Dictionary { { 1, 2 } };
	call(d, "make_read_only");
	EXPECT_EQ(call(d, "set", { 1, 3 }), Variant(false));
	expect_report(capture, 0, "set", R"~(Condition "_p->read_only" is true. Returning: false)~", "Dictionary is in read-only state.");
	call(d, "clear");
	EXPECT_EQ(capture.last_message(), "Dictionary is in read-only state.");
	EXPECT_EQ(call(d, "get", { 1 }), Variant(2));
}

/* Duplication of values */

TEST_F(VariantCallContainersTest, ShallowAndDeepDuplicates) {
	const Array inner = { 1 };
	const Dictionary inner_dictionary = { { 1, 2 } };
	const Variant source = Array { inner, inner_dictionary, 3 };

	const Array shallow = source.duplicate(false);
	EXPECT_EQ(shallow, Array(source));
	EXPECT_FALSE(shallow.is_same_instance(source));
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));

	for (const Variant &deep : { source.duplicate(true), source.duplicate_deep(0), source.duplicate_deep(2) }) {
		const Array copy = deep;
		EXPECT_EQ(copy, Array(source));
		EXPECT_FALSE(Array(copy[0]).is_same_instance(inner));
		EXPECT_FALSE(Dictionary(copy[1]).shares_block_with(inner_dictionary));
	}

	const Variant dictionary = Dictionary { { String("k"), inner } };
	const Dictionary shallow_dictionary = dictionary.duplicate();
	EXPECT_TRUE(Array(shallow_dictionary[String("k")]).is_same_instance(inner));
	const Dictionary deep_dictionary = dictionary.duplicate(true);
	EXPECT_FALSE(Array(deep_dictionary[String("k")]).is_same_instance(inner));
	EXPECT_EQ(deep_dictionary, Dictionary(dictionary));

	// Through the methods: duplicate_deep defaults to the internal mode.
	Variant a = source;
	const Array by_method = call(a, "duplicate_deep");
	EXPECT_FALSE(Array(by_method[0]).is_same_instance(inner));

	// Values without shared state copy as they are.
	for (const Variant &plain : { Variant("text"), Variant(Callable()), Variant(Signal()), Variant(Vector2(1, 2)) }) {
		EXPECT_EQ(plain.duplicate(true), plain);
	}
}

TEST_F(VariantCallContainersTest, AnInvalidDeepModeIsReported) {
	const Variant source = Array { 1 };
	ErrorCapture capture;
	for (int mode : { 3, -1 }) {
		capture.clear();
		EXPECT_EQ(source.duplicate_deep(mode), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "duplicate_deep");
		EXPECT_NE(capture.last_error().find("p_deep_subresources_mode"), std::string::npos);
		EXPECT_NE(capture.last_error().find("RESOURCE_DEEP_DUPLICATE_MAX"), std::string::npos);
	}
}

} // namespace variant_call_containers_test
