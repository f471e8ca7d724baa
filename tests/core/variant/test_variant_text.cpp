#include "core/object/object_test_support.h"
#include "core/string/string_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TextCase {
	Variant value;
	const char *text;
};

TEST(VariantText, Scalars) {
	const TextCase cases[] = {
		{ Variant(), "<null>" },
		{ Variant(true), "true" },
		{ Variant(int64_t(-12)), "-12" },
		{ Variant(1.0), "1.0" },
		{ Variant(0.1), "0.1" },
		{ Variant(-2.5), "-2.5" },
		{ Variant(-0.0), "0.0" },
		{ Variant(1e20), "100000000000000000000.0" },
		{ Variant(std::nan("")), "nan" },
		{ Variant(-std::numeric_limits<double>::infinity()), "-inf" },
		{ Variant("plain"), "plain" },
		{ Variant(Vector2(0.5f, 1)), "(0.5, 1.0)" },
		{ Variant(Vector2i(1, -2)), "(1, -2)" },
		{ Variant(Quaternion()), "(0, 0, 0, 1)" },
		{ Variant(Plane(0, 1, 0, 0)), "[N: (0.0, 1.0, 0.0), D: 0]" },
		{ Variant(Color(1, 0, 0.5f, 1)), "(1.0, 0.0, 0.5, 1.0)" },
		{ Variant(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]" },
		{ Variant(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]" },
		{ Variant(RID::from_uint64(42)), "RID(42)" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(c.value.stringify(), c.text);
		EXPECT_EQ(String(c.value), c.text);
	}
}

TEST(VariantText, PrintLineJoinsTheTextFormsOfAnyValues) {
	ObjectEnvironment environment;
	Array array;
	array.push_back(1);
	array.push_back("two");
	PrintCapture capture;
	begin_stdout_capture();
	print_line("count", 3, 0.5, Vector2i(1, -2), array, Variant(), true);
	print_line(Vector2(1, 2));
	print_line(String("all"), "text", StringName("names"));
	const std::string out = end_stdout_capture();

	const char *expected[] = { "count 3 0.5 (1, -2) [1, \"two\"] <null> true", "(1.0, 2.0)", "all text names" };
	ASSERT_EQ(capture.lines().size(), 3u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(capture.lines()[i].text, expected[i]);
		EXPECT_FALSE(capture.lines()[i].error);
	}
	EXPECT_EQ(out, std::string(expected[0]) + "\n" + expected[1] + "\n" + expected[2] + "\n");

	EXPECT_EQ(_stringify_variants(Span<Variant>()), "");
	const Variant one[] = { Variant(7) };
	EXPECT_EQ(_stringify_variants(Span<Variant>(one, 1)), "7");
}

TEST(VariantText, Containers) {
	ObjectEnvironment environment;

	EXPECT_EQ(String(Variant(Dictionary())), "{  }");
	EXPECT_EQ(String(Variant(Array())), "[]");

	Dictionary d;
	d[Variant("a")] = Variant(StringName("b"));
	d[Variant(1)] = Variant(NodePath("x/y"));
	EXPECT_EQ(String(Variant(d)), "{ \"a\": &\"b\", 1: ^\"x/y\" }");

	// A name prints bare at top level and marked inside containers.
	EXPECT_EQ(String(Variant(StringName("n"))), "n");
	const Array strings = { Variant("say \"hi\""), Variant(StringName("n")) };
	EXPECT_EQ(String(Variant(strings)), "[\"say \\\"hi\\\"\", &\"n\"]");

	EXPECT_EQ(String(Variant(PackedInt32Array({ 1, -2, 3 }))), "[1, -2, 3]");
	EXPECT_EQ(String(Variant(PackedStringArray({ "line\nbreak", "it's" }))), "[\"line\\nbreak\", \"it\\'s\"]");
	EXPECT_EQ(String(Variant(PackedFloat32Array({ 0.1f }))), "[0.10000000149012]");
	EXPECT_EQ(String(Variant(PackedFloat64Array({ 0.1 }))), "[0.1]");
	EXPECT_EQ(String(Variant(PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }))), "[(1.0, 2.0), (3.0, 4.0)]");
	EXPECT_EQ(String(Variant(PackedColorArray({ Color(1, 0, 0, 1) }))), "[(1.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(String(Variant(PackedByteArray())), "[]");
}

TEST(VariantText, RecursionIsCutOff) {
	ObjectEnvironment environment;

	Array self;
	self.push_back(Variant(self));
	{
		ErrorCapture capture;
		const String text = Variant(self);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Maximum array recursion reached!");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"recursion_count > 100\" is true. Returning: \"[...]\"");
		EXPECT_EQ(capture.reports()[0].function, "stringify");
		// 101 levels of brackets around the cut-off text.
		EXPECT_TRUE(text.begins_with("[[[["));
		EXPECT_EQ(text.count("["), 101 + 1);
		EXPECT_TRUE(text.contains("[...]"));
	}
	self.clear();

	Dictionary dict;
	dict[Variant("me")] = Variant(dict);
	{
		ErrorCapture capture;
		const String text = Variant(dict);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Maximum dictionary recursion reached!");
		EXPECT_TRUE(text.contains("{ ... }"));
	}
	dict.clear();
}

TEST(VariantText, Objects) {
	ObjectEnvironment environment;

	EXPECT_EQ(String(Variant(static_cast<Object *>(nullptr))), "<Object#null>");

	Object *object = memnew(Object);
	const Variant v = object;
	EXPECT_EQ(String(v), "<Object#" + itos(int64_t(object->get_instance_id())) + ">");
	memdelete(object);
	EXPECT_EQ(String(v), "<Freed Object>");

	// A reference-counted object's id has bit 63 set: a negative number.
	Ref<RefCounted> ref;
	ref.instantiate();
	const String text = Variant(ref);
	EXPECT_TRUE(text.begins_with("<RefCounted#-"));
}

TEST(VariantText, CallErrors) {
	ObjectEnvironment environment;

	typedef Callable::CallError CE;
	CE error;
	error.error = CE::CALL_OK;
	EXPECT_EQ(Variant::get_call_error_text("foo", nullptr, 0, error), "Call OK");
	error.error = CE::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(Variant::get_call_error_text("foo", nullptr, 0, error), "'foo': Method not found");

	Object *object = memnew(Object);
	EXPECT_EQ(Variant::get_call_error_text(object, "foo", nullptr, 0, error), "'Object::foo': Method not found");
	memdelete(object);

	const Variant arg = "text";
	const Variant *args[] = { &arg };
	error.error = CE::CALL_ERROR_INVALID_ARGUMENT;
	error.argument = 0;
	error.expected = Variant::INT;
	EXPECT_EQ(Variant::get_call_error_text("m", args, 1, error), "'m': Cannot convert argument 1 from String to int");
	EXPECT_EQ(Variant::get_call_error_text("m", nullptr, 1, error), "'m': Cannot convert argument 1 from [missing argptr, type unknown] to int");
	error.error = CE::CALL_ERROR_TOO_FEW_ARGUMENTS;
	error.expected = 3;
	EXPECT_EQ(Variant::get_call_error_text("m", args, 1, error), "'m': Method expected 3 argument(s), but called with 1");
	error.error = CE::CALL_ERROR_INSTANCE_IS_NULL;
	EXPECT_EQ(Variant::get_call_error_text("m", nullptr, 0, error), "'m': Instance is null");
	error.error = CE::CALL_ERROR_METHOD_NOT_CONST;
	EXPECT_EQ(Variant::get_call_error_text("m", nullptr, 0, error), "'m': Method not const in const instance");
	error.error = CE::Error(42);
	EXPECT_EQ(Variant::get_call_error_text("m", nullptr, 0, error), "'m': ");
}

// A custom callable that drops its last two arguments, as an unbinding
// wrapper does.
class UnbindTwo : public CallableCustom {
public:
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "UnbindTwo"; }
	CompareEqualFunc get_compare_equal_func() const override { return equal; }
	CompareLessFunc get_compare_less_func() const override { return less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("target"); }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {}
	int get_unbound_arguments_count() const override { return 2; }
};

TEST(VariantText, CallableErrors) {
	ObjectEnvironment environment;

	const Callable callable(memnew(UnbindTwo));
	const Variant arg = 1;
	const Variant *args[] = { &arg, &arg, &arg };
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(Variant::get_callable_error_text(callable, args, 1, error), "Callable unbinds 2 arguments, but called with 1");
	EXPECT_EQ(Variant::get_callable_error_text(callable, args, 3, error), "'target': Method not found");
}

TEST(VariantText, BuiltinCallErrorReports) {
	typedef Callable::CallError CE;
	ErrorCapture capture;
	CE error;
	error.error = CE::CALL_ERROR_INVALID_ARGUMENT;
	error.argument = 1;
	error.expected = Variant::FLOAT;
	_variant_call_error(Variant(1), "lerp", error);
	error.error = CE::CALL_ERROR_INVALID_METHOD;
	_variant_call_error(Variant(1), "nope", error);
	error.error = CE::CALL_ERROR_TOO_MANY_ARGUMENTS;
	_variant_call_error(Variant(1), "abs", error);
	error.error = CE::CALL_ERROR_TOO_FEW_ARGUMENTS;
	_variant_call_error(Variant(1), "abs", error);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Invalid type for argument #1, expected 'float'.");
	EXPECT_EQ(capture.reports()[1].error, "Invalid method 'nope' for type 'int'.");
	EXPECT_EQ(capture.reports()[2].error, "Too many arguments for method 'abs'");
	EXPECT_EQ(capture.reports()[0].function, "_variant_call_error");
}

} // namespace
