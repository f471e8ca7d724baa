#include "core/variant/variant_callable.h"

#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace variant_callable_test {

class Meter : public Object {
	QNCLASS(Meter, Object);

public:
	int reading = 3;
	int read() const { return reading; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("read", &Meter::read);
	}
};

struct VariantCallableTest : public ::testing::Test {
	ObjectEnvironment environment;
};

// A callable on a built-in method of p_value, with its construction report
// (the method is unknown to the value types until their method tables
// exist).
Callable make(const Variant &p_value, const StringName &p_method) {
	ErrorCapture capture;
	return Callable::create(p_value, p_method);
}

TEST_F(VariantCallableTest, CreateChoosesTheForm) {
	ErrorCapture capture;
	EXPECT_TRUE(Callable::create(Vector2(), StringName()).is_null());
	expect_report(capture, 0, "create", "Condition \"p_method == StringName()\" is true. Returning: Callable()", "Method argument to Callable::create method must be a non-empty string.");

	const Callable nil = Callable::create(Variant(), "run");
	EXPECT_TRUE(nil.is_standard());
	EXPECT_EQ(nil.get_object_id(), ObjectID());

	Meter *meter = memnew(Meter);
	const Callable on_object = Callable::create(meter, "read");
	EXPECT_TRUE(on_object.is_standard());
	EXPECT_EQ(on_object.get_object(), meter);
	EXPECT_EQ(on_object.call(), Variant(3));

	const Callable on_value = Callable::create(Vector2(1, 2), "length");
	EXPECT_TRUE(on_value.is_custom());
	EXPECT_EQ(on_value.get_method(), StringName("length"));
	EXPECT_EQ(String(on_value), "Vector2::length");
	EXPECT_EQ(on_value.get_object(), nullptr);
	EXPECT_EQ(on_value.get_object_id(), ObjectID());
	memdelete(meter);
}

TEST_F(VariantCallableTest, AMethodTheTypeLacksMakesAnInvalidCallable) {
	ErrorCapture capture;
	const Callable callable = Callable::create(String("abc"), "no_such_method");
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "get_builtin_method_hash", "Parameter \"method\" is null.", "");
	EXPECT_FALSE(callable.is_valid());
	bool valid = true;
	EXPECT_EQ(callable.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	Callable::CallError ce;
	Variant ret = "kept";
	callable.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ret, Variant());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(VariantCallableTest, EqualityNeedsEqualValuesAndMethods) {
	Array first;
	first.push_back(1);
	Array second;
	second.push_back(1);
	const Callable a = make(first, "size");
	const Callable b = make(second, "size");
	// Two arrays with the same contents: equal, and neither orders first.
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);

	// The hash is taken once: changing the shared array later keeps it.
	const uint32_t hash = a.hash();
	first.push_back(2);
	EXPECT_EQ(a.hash(), hash);

	// The methods' hashes collide here (neither is known to the type), yet
	// the callables name different methods: they are not equal.
	const Callable unknown = make(Vector2(1, 2), "no_such_method");
	const Callable other_unknown = make(Vector2(1, 2), "no_other_method");
	EXPECT_EQ(unknown.hash(), other_unknown.hash());
	EXPECT_NE(unknown, other_unknown);
	const Callable length = make(Vector2(1, 2), "length");
	EXPECT_NE(length, make(Vector2(1, 2), "normalized"));
	EXPECT_NE(make(Vector2(1, 2), "length"), make(Vector2(2, 1), "length"));
	EXPECT_EQ(make(Vector2(1, 2), "length"), length);
}

TEST_F(VariantCallableTest, CallsRunOnACopyOfTheValue) {
	Meter *meter = memnew(Meter);
	// Made directly on an object value: the call reaches the object's method.
	VariantCallable *custom = nullptr;
	{
		ErrorCapture capture;
		custom = memnew(VariantCallable(meter, "read"));
	}
	const Callable callable(custom);
	Callable::CallError ce;
	Variant ret;
	custom->call(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(3));

	// A value type that lacks the method: invalid method, result untouched.
	VariantCallable *on_int = nullptr;
	{
		ErrorCapture capture;
		on_int = memnew(VariantCallable(5, "read"));
	}
	const Callable int_callable(on_int);
	ret = "kept";
	on_int->call(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret, Variant("kept"));
	memdelete(meter);
}

} // namespace variant_callable_test
