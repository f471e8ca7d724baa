// The global utility functions: the registry (order, signatures, hashes,
// call errors), the three call forms and the bodies' edges.

#include "core/math/random_pcg.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/object/object_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <pcg_random.hpp>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// A class the decoder may build.
class Token : public Object {
	QNCLASS(Token, Object);
};

class VariantUtilityTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;

	void SetUp() override { Variant::register_utility_functions(); }
	void TearDown() override { Variant::unregister_utility_functions(); }

	// Calls p_name by name with the given arguments.
	static Variant call(const char *p_name, std::vector<Variant> p_args, Callable::CallError *r_error = nullptr) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError error;
		Variant ret;
		Variant::call_utility_function(p_name, &ret, pointers.data(), int(pointers.size()), error);
		if (r_error) {
			*r_error = error;
		} else {
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
		}
		return ret;
	}
};

void expect_same(const Variant &p_actual, const Variant &p_expected, const char *p_what) {
	EXPECT_EQ(p_actual.get_type(), p_expected.get_type()) << p_what;
	EXPECT_TRUE(p_actual == p_expected) << p_what << ": " << p_actual.stringify().utf8().get_data() << " against " << p_expected.stringify().utf8().get_data();
}

TEST_F(VariantUtilityTest, RegistersTheFunctionsInOrder) {
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	ASSERT_EQ(names.size(), 114);
	std::vector<String> list;
	for (const StringName &name : names) {
		list.push_back(name);
	}
	EXPECT_EQ(list[0], "sin");
	EXPECT_EQ(list[1], "cos");
	EXPECT_EQ(list[3], "sinh");
	EXPECT_EQ(list[77], "pingpong");
	EXPECT_EQ(list[78], "randomize");
	EXPECT_EQ(list[86], "weakref");
	EXPECT_EQ(list[87], "typeof");
	EXPECT_EQ(list[98], "print_verbose");
	EXPECT_EQ(list[113], "is_same");

	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	EXPECT_EQ(Variant::get_utility_function_category("pingpong"), Variant::UTILITY_CATEGORY_MATH);
	EXPECT_EQ(Variant::get_utility_function_category("randomize"), Variant::UTILITY_CATEGORY_RANDOM);
	EXPECT_EQ(Variant::get_utility_function_category("rand_from_seed"), Variant::UTILITY_CATEGORY_RANDOM);
	EXPECT_EQ(Variant::get_utility_function_category("weakref"), Variant::UTILITY_CATEGORY_GENERAL);

	// Unregistering empties both the table and the order.
	Variant::unregister_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	Variant::register_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 114);
}

TEST_F(VariantUtilityTest, DescribesSignatures) {
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("cos"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), 1691721052u);
	EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
	EXPECT_EQ(Variant::get_utility_function_hash("posmod"), 3133453818u);
	{
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_utility_function_hash("nothing"), 0u);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Parameter \"bfi\" is null.");
	}

	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 1), Variant::INT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("type_convert", 1), Variant::INT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("lerp", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_return_type("instance_from_id"), Variant::OBJECT);
	EXPECT_EQ(Variant::get_utility_function_return_type("rid_from_int64"), Variant::RID);
	EXPECT_EQ(Variant::get_utility_function_return_type("rand_from_seed"), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(Variant::get_utility_function_return_type("str"), Variant::STRING);
	EXPECT_FALSE(Variant::has_utility_function_return_value("seed"));
	EXPECT_FALSE(Variant::has_utility_function_return_value("push_warning"));
	EXPECT_TRUE(Variant::has_utility_function_return_value("max"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("max"), 2);
	EXPECT_EQ(Variant::get_utility_function_argument_count("print"), 1);
	EXPECT_TRUE(Variant::is_utility_function_vararg("max"));
	EXPECT_FALSE(Variant::is_utility_function_vararg("maxi"));

	EXPECT_EQ(Variant::get_utility_function_argument_name("atan2", 0), "y");
	EXPECT_EQ(Variant::get_utility_function_argument_name("atan2", 1), "x");
	EXPECT_EQ(Variant::get_utility_function_argument_name("nothing", 0), "");
	{
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_utility_function_argument_name("sin", 1), "");
		EXPECT_EQ(Variant::get_utility_function_argument_name("print", 0), "");
		EXPECT_EQ(capture.count(), 2u);
	}

	const MethodInfo floor = Variant::get_utility_function_info("floor");
	EXPECT_EQ(floor.name, "floor");
	EXPECT_EQ(floor.return_value.type, Variant::NIL);
	EXPECT_TRUE(floor.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	ASSERT_EQ(floor.arguments.size(), 1);
	EXPECT_EQ(floor.arguments[0].name, "x");
	const MethodInfo print = Variant::get_utility_function_info("print");
	EXPECT_TRUE(print.flags & METHOD_FLAG_VARARG);
	EXPECT_FALSE(print.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	EXPECT_TRUE(print.arguments.is_empty());
	EXPECT_EQ(Variant::get_utility_function_info("nothing").name, "");
}

TEST_F(VariantUtilityTest, CallByNameChecksNameAndCount) {
	Callable::CallError error;
	error.argument = 7;
	error.expected = 7;
	Variant untouched = "kept";
	const Variant one = 1.0, two = 2.0;
	const Variant *args[] = { &one, &two };

	Variant::call_utility_function("nothing", &untouched, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);
	EXPECT_EQ(untouched, Variant("kept"));

	Variant::call_utility_function("sin", &untouched, args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	Variant::call_utility_function("sin", &untouched, args, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	EXPECT_EQ(untouched, Variant("kept"));

	// Arguments convert by their own rules: no type is refused.
	expect_same(call("sin", { "0.5" }), std::sin(0.5), "sin of a String");
	expect_same(call("sin", { Vector2(1, 2) }), 0.0, "sin of a Vector2");

	// The variable-argument bodies check their own minimum.
	call("max", { 1 }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	expect_same(call("str", {}, &error), String(), "str()");
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// A function without a result leaves the result storage alone.
	Variant::call_utility_function("seed", &untouched, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(untouched, Variant("kept"));
}

TEST_F(VariantUtilityTest, ValidatedAndPointerCalls) {
	const Variant half = 0.5;
	const Variant *args[] = { &half };
	Variant ret = "text";
	Variant::get_validated_utility_function("sin")(&ret, args, 1);
	expect_same(ret, std::sin(0.5), "validated sin into a String result");

	const double x = 0.5;
	const void *ptr_args[] = { &x };
	double result = 0;
	Variant::get_ptr_utility_function("sin")(&result, ptr_args, 1);
	EXPECT_EQ(result, std::sin(0.5));

	// lerp reads its weight as a Variant in the pointer form.
	const Variant from = 1, to = 3, weight = 0.5;
	const void *lerp_args[] = { &from, &to, &weight };
	Variant lerped;
	Variant::get_ptr_utility_function("lerp")(&lerped, lerp_args, 3);
	expect_same(lerped, 2.0, "lerp pointer call");

	// str of Variants gives a String; max gives a Variant.
	const Variant a = 1, b = "a", c = 2.5;
	const void *str_args[] = { &a, &b, &c };
	String text;
	Variant::get_ptr_utility_function("str")(&text, str_args, 3);
	EXPECT_EQ(text, "1a2.5");
	Variant biggest;
	Variant::get_ptr_utility_function("max")(&biggest, str_args + 2, 1);
	EXPECT_EQ(biggest.get_type(), Variant::NIL);

	// Enumeration arguments read the low 32 bits.
	const int64_t error_code = (int64_t(1) << 32) | 48;
	const void *error_args[] = { &error_code };
	String name;
	Variant::get_ptr_utility_function("error_string")(&name, error_args, 1);
	EXPECT_EQ(name, "Printer on fire");

	EXPECT_EQ(Variant::get_ptr_utility_function("nothing"), nullptr);
	EXPECT_EQ(Variant::get_validated_utility_function("nothing"), nullptr);
}

TEST_F(VariantUtilityTest, MathEdges) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "posmod", { -7, 3 }, 2 },
		{ "posmod", { 7, -3 }, -2 },
		{ "fposmod", { -7.0, 3.0 }, 2.0 },
		{ "pingpong", { -1, 3 }, 1.0 },
		{ "pingpong", { 5.0, 3.0 }, 1.0 },
		{ "pingpong", { 5.0, 0.0 }, 0.0 },
		{ "roundi", { -2.5 }, -3 },
		{ "roundi", { 2.5 }, 3 },
		{ "floorf", { -2.5 }, -3.0 },
		{ "absi", { -7 }, 7 },
		{ "wrapi", { -1, 0, 3 }, 2 },
		{ "wrapi", { 5, 2, 2 }, 2 },
		{ "wrapi", { 0, 3, 0 }, 3 },
		{ "wrapf", { -0.00000001, 0.0, 1.0 }, 0.0 },
		{ "wrapf", { 4.0, 1.0, 1.000001 }, 1.0 },
		{ "clampi", { 5, 10, 0 }, 10 },
		{ "clampi", { 15, 10, 0 }, 0 },
		{ "smoothstep", { 1.0, 1.0, 1.0 }, 0.0 },
		{ "smoothstep", { 1.0, 1.0, 1.5 }, 1.0 },
		{ "smoothstep", { 0.0, 2.0, 1.0 }, 0.5 },
		{ "asin", { 2.0 }, M_PI / 2 },
		{ "acos", { -2.0 }, M_PI },
		{ "acosh", { 0.5 }, 0.0 },
		{ "atanh", { 1.0 }, INFINITY },
		{ "atanh", { -3.0 }, -INFINITY },
		{ "is_equal_approx", { 0.000001, 0.0 }, true },
		{ "is_equal_approx", { 100000.0, 100000.5 }, true },
		{ "is_inf", { NAN }, false },
		{ "is_finite", { NAN }, false },
		{ "nearest_po2", { 0 }, 0 },
		{ "nearest_po2", { 5 }, 8 },
		{ "nearest_po2", { 8 }, 8 },
		{ "nearest_po2", { -3 }, 0 },
		{ "move_toward", { 0.0, 10.0, 3.0 }, 3.0 },
		{ "move_toward", { 0.0, 2.0, 3.0 }, 2.0 },
		{ "db_to_linear", { 0.0 }, 1.0 },
		{ "linear_to_db", { 0.0 }, -INFINITY },
		{ "snappedi", { 7.4, 2 }, 8 },
		{ "typeof", { 1.5 }, 3 },
		// Type-dependent maths.
		{ "max", { 2, 2.0 }, 2 },
		{ "max", { 2.0, 2 }, 2.0 },
		{ "max", { 1, 2.5, 2 }, 2.5 },
		{ "min", { 3, 1, 1.0 }, 1 },
		{ "clamp", { "b", "c", "d" }, "c" },
		{ "clamp", { 5, 0, 3.5 }, 3.5 },
		{ "clamp", { 2, 0, 3.5 }, 2 },
		{ "clamp", { Vector2(5, 5), Vector2(0, 0), Vector2(1, 9) }, Vector2(1, 9) },
		{ "wrap", { 5, 0, 3 }, 2 },
		{ "wrap", { 5.5, 0, 3 }, 2.5 },
		{ "wrap", { 5, 0, 3.0 }, 2.0 },
		{ "wrap", { int64_t(10000000000), 0, 3 }, 1 },
		{ "snapped", { 7, 2 }, 8 },
		{ "snapped", { 7.5, 2 }, 8 },
		{ "snapped", { 1, 0.5 }, 1.0 },
		{ "snapped", { 7, 0 }, 7 },
		{ "lerp", { 1, 3, 0.5 }, 2.0 },
		{ "floor", { 3 }, 3 },
		{ "floor", { -2.5 }, -3.0 },
		{ "round", { -2.5 }, -3.0 },
		{ "sign", { -0.0 }, 0.0 },
		{ "sign", { Vector2(-2, 0) }, Vector2(-1, 0) },
		{ "abs", { Vector2i(-3, 4) }, Vector2i(3, 4) },
		{ "ceil", { Vector3(0.5, 1.2, 2) }, Vector3(1, 2, 2) },
	};
	for (const Case &c : cases) {
		expect_same(call(c.name, c.args), c.expected, c.name);
	}

	ErrorCapture capture;
	expect_same(call("posmod", { 5, 0 }), 0, "posmod by zero");
	expect_report(capture, 0, "posmod", "Condition \"p_y == 0\" is true. Returning: 0", "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST_F(VariantUtilityTest, TypeDependentMathRefusals) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		int argument;
		Variant::Type expected;
		Variant result;
	};
	const String x_message = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
	const Case cases[] = {
		{ "wrap", { "5", 0, 3 }, 0, Variant::FLOAT, Variant() },
		{ "snapped", { Vector2(1, 1), 1 }, 1, Variant::VECTOR2, Variant() },
		{ "snapped", { "a", 1 }, 0, Variant::NIL, x_message },
		{ "snapped", { 1, "a" }, 1, Variant::NIL, "Argument \"step\" must be \"int\" or \"float\"." },
		{ "floor", { "1.5" }, 0, Variant::NIL, x_message },
		{ "lerp", { 1, 3.0, 0.5 }, 1, Variant::INT, Variant() },
		{ "lerp", { Vector2i(0, 0), Vector2i(2, 2), 0.5 }, 0, Variant::NIL, "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"." },
		{ "max", { 1, "a" }, 1, Variant::FLOAT, Variant() },
		{ "weakref", { 5 }, 0, Variant::OBJECT, Variant() },
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		expect_same(call(c.name, c.args, &error), c.result, c.name);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT) << c.name;
		EXPECT_EQ(error.argument, c.argument) << c.name;
		EXPECT_EQ(error.expected, c.expected) << c.name;
	}
}

TEST_F(VariantUtilityTest, RandomNumbers) {
	call("seed", { 42 });
	std::vector<Variant> first;
	for (int i = 0; i < 4; i++) {
		first.push_back(call("randi", {}));
		first.push_back(call("randf", {}));
		first.push_back(call("randi_range", { -5, 5 }));
		first.push_back(call("randfn", { 1.0, 2.0 }));
	}
	call("seed", { 42 });
	for (size_t i = 0; i < first.size(); i += 4) {
		expect_same(call("randi", {}), first[i], "randi");
		expect_same(call("randf", {}), first[i + 1], "randf");
		expect_same(call("randi_range", { -5, 5 }), first[i + 2], "randi_range");
		expect_same(call("randfn", { 1.0, 2.0 }), first[i + 3], "randfn");
	}

	// The upper bound's low 32 bits are 0, so the range is 0 to 0.
	expect_same(call("randi_range", { 0, int64_t(4294967296) }), 0, "randi_range beyond 32 bits");
	expect_same(call("randfn", { 3.5, 0.0 }), 3.5, "randfn without deviation");

	// rand_from_seed runs a generator of its own.
	call("seed", { 7 });
	const Variant expected_next = call("randi", {});
	call("seed", { 7 });
	const PackedInt64Array pair = call("rand_from_seed", { 99 });
	expect_same(call("randi", {}), expected_next, "global generator after rand_from_seed");
	ASSERT_EQ(pair.size(), 2);
	RandomPCG reference(99, RandomPCG::DEFAULT_INC);
	EXPECT_EQ(pair[0], int64_t(reference.rand()));
	EXPECT_EQ(pair[1], int64_t(reference.get_state()));
	expect_same(call("rand_from_seed", { 99 }), pair, "rand_from_seed again");
}

// The global generator and rand_from_seed against the reference PCG32 (XSH RR
// 64/32) seeded with the same seed and stream.
TEST_F(VariantUtilityTest, RandomNumbersMatchTheReferenceGenerator) {
	for (const int64_t seed : { int64_t(0), int64_t(42), int64_t(-1), int64_t(0x123456789abcdef) }) {
		SCOPED_TRACE(seed);
		// The reference takes the stream selector; ours seeds with it too.
		pcg32 reference(uint64_t(seed), RandomPCG::DEFAULT_INC);
		call("seed", { seed });
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ(int64_t(call("randi", {})), int64_t(reference()));
		}
		// Bounded draws reject the same outputs.
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ(int64_t(call("randi_range", { 10, 16 })), 10 + int64_t(reference(7u)));
		}

		// rand_from_seed: the first output, then the state after it (the last
		// field of the reference's text form: multiplier, increment, state).
		pcg32 fresh(uint64_t(seed), RandomPCG::DEFAULT_INC);
		const PackedInt64Array pair = call("rand_from_seed", { seed });
		ASSERT_EQ(pair.size(), 2);
		EXPECT_EQ(pair[0], int64_t(fresh()));
		std::stringstream text;
		text << fresh;
		uint64_t multiplier = 0, increment = 0, state = 0;
		text >> multiplier >> increment >> state;
		EXPECT_EQ(uint64_t(pair[1]), state);
		EXPECT_EQ(increment, (RandomPCG::DEFAULT_INC << 1) | 1);
	}
}

TEST_F(VariantUtilityTest, TypesAndText) {
	expect_same(call("typeof", { Variant() }), 0, "typeof null");
	expect_same(call("typeof", { Array() }), 28, "typeof array");
	expect_same(call("type_convert", { "12", 2 }), 12, "type_convert to int");
	expect_same(call("type_convert", { 3.9, 2 }), 3, "type_convert truncates");
	expect_same(call("type_convert", { 0, 1 }), false, "type_convert to bool");
	expect_same(call("type_convert", { "a", 1 }), true, "type_convert text to bool");
	expect_same(call("type_convert", { 5, 0 }), Variant(), "type_convert to nil");
	expect_same(call("type_convert", { Vector2i(1, 2), Variant::VECTOR2 }), Vector2(1, 2), "type_convert to Vector2");
	expect_same(call("type_string", { 2 }), "int", "type_string");
	expect_same(call("type_string", { 0 }), "Nil", "type_string of nil");
	expect_same(call("error_string", { 0 }), "OK", "error_string 0");
	expect_same(call("error_string", { 48 }), "Printer on fire", "error_string 48");
	expect_same(call("error_string", { 49 }), "(invalid error code)", "error_string 49");
	expect_same(call("error_string", { -1 }), "(invalid error code)", "error_string -1");
	expect_same(call("str", { 1, "a", 2.5 }), "1a2.5", "str");
	expect_same(call("str", { Variant() }), "<null>", "str of null");

	ErrorCapture capture;
	expect_same(call("type_convert", { 5, 39 }), 5, "type_convert to a bad type");
	expect_same(call("type_convert", { 5, -1 }), 5, "type_convert to a negative type");
	expect_same(call("type_string", { 39 }), "<invalid type>", "type_string of a bad type");
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].function, "type_convert");
	EXPECT_EQ(capture.reports()[0].message, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
	EXPECT_EQ(capture.reports()[2].function, "type_string");
	EXPECT_EQ(capture.reports()[2].message, "Invalid type argument to type_string(), use the TYPE_* constants.");
}

TEST_F(VariantUtilityTest, PrintsAndPushes) {
	// Before output is ready every text prints as a line; printraw's own
	// form shows only once it is.
	const bool was_ready = is_output_ready();
	set_output_ready(true);
	begin_stdout_capture();
	call("print", { "a", "b" });
	call("prints", { "a", "b" });
	call("printt", { "a", "b" });
	call("print", {});
	call("printraw", { "x" });
	call("print_verbose", { "hidden" });
	const std::string out = end_stdout_capture();
	set_output_ready(was_ready);
	EXPECT_EQ(out, "ab\na b\na\tb\n\nx");

	ErrorCapture capture;
	Callable::CallError error;
	call("push_error", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	EXPECT_TRUE(capture.empty());
	call("push_warning", { "low", 5 });
	call("push_error", { "bad" });
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "push_warning", "low5", "", REPORT_WARNING);
	expect_report(capture, 1, "push_error", "bad", "", REPORT_ERROR);
}

TEST_F(VariantUtilityTest, TextAndBytesRoundTrips) {
	Dictionary dictionary;
	dictionary["k"] = Vector3(1, 2, 3);
	Array array;
	array.push_back(1);
	array.push_back("two");
	array.push_back(dictionary);
	const Variant values[] = { 5, 2.5, "text", Vector2(1, 2), array };
	for (const Variant &value : values) {
		expect_same(call("bytes_to_var", { call("var_to_bytes", { value }) }), value, "bytes round trip");
		expect_same(call("str_to_var", { call("var_to_str", { value }) }), value, "text round trip");
	}
	{
		// The decoder reports the short input; the function adds nothing.
		ErrorCapture capture;
		expect_same(call("bytes_to_var", { PackedByteArray() }), Variant(), "empty bytes");
		EXPECT_EQ(capture.count(), 1u);
	}
	expect_same(call("str_to_var", { "" }), Variant(), "empty text");
	{
		ErrorCapture capture;
		expect_same(call("str_to_var", { "[1, 2" }), Variant(), "unterminated array");
	}

	// Object texts are refused: text from scripts builds no objects.
	{
		ErrorCapture capture;
		expect_same(call("str_to_var", { "Object(RefCounted,\"script\":null)" }), Variant(), "object text");
	}

	ClassDB::register_class<Token>();
	Token *token = memnew(Token);
	const PackedByteArray bytes = call("var_to_bytes_with_objects", { token });
	EXPECT_FALSE(bytes.is_empty());
	{
		ErrorCapture capture;
		expect_same(call("bytes_to_var", { bytes }), Variant(), "object bytes without objects");
		EXPECT_FALSE(capture.empty());
	}
	Object *copy = call("bytes_to_var_with_objects", { bytes }).get_validated_object();
	ASSERT_NE(Object::cast_to<Token>(copy), nullptr);
	EXPECT_NE(copy, token);
	memdelete(copy);
	memdelete(token);
}

TEST_F(VariantUtilityTest, ObjectsAndIdentity) {
	Object *object = memnew(Object);
	const Variant held = object;
	expect_same(call("is_instance_valid", { held }), true, "live object");
	expect_same(call("is_instance_id_valid", { int64_t(object->get_instance_id()) }), true, "live id");
	EXPECT_EQ(call("instance_from_id", { int64_t(object->get_instance_id()) }).get_validated_object(), object);
	const Ref<WeakRef> weak = call("weakref", { held });
	ASSERT_TRUE(weak.is_valid());
	EXPECT_EQ(weak->get_ref().get_validated_object(), object);
	memdelete(object);
	expect_same(call("is_instance_valid", { held }), false, "freed object");
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	const Ref<WeakRef> of_freed = call("weakref", { held });
	ASSERT_TRUE(of_freed.is_valid());
	EXPECT_EQ(of_freed->get_ref().get_type(), Variant::NIL);
	const Ref<WeakRef> empty = call("weakref", { Variant() });
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);
	expect_same(call("is_instance_valid", { Variant() }), false, "null");
	expect_same(call("is_instance_valid", { 5 }), false, "int");

	const int64_t first = call("rid_allocate_id", {});
	const int64_t second = call("rid_allocate_id", {});
	EXPECT_GT(second, first);
	expect_same(call("rid_from_int64", { int64_t(-1) }), RID::from_uint64(UINT64_MAX), "rid_from_int64");

	Array array;
	array.push_back(1);
	Array other = array.duplicate();
	expect_same(call("is_same", { array, other }), false, "two arrays");
	expect_same(call("is_same", { array, array }), true, "one array");
	expect_same(call("is_same", { 1, 1 }), true, "equal ints");
	const int64_t hash = call("hash", { "abc" });
	EXPECT_GE(hash, 0);
	EXPECT_LE(hash, int64_t(UINT32_MAX));
}

} // namespace
