#pragma once

// A custom callable for the container and callable tests: it runs a C++
// function on the arguments, counts its calls and can be made to fail or to
// report an argument count. Two are equal only when they are the same object;
// they order by their tags.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>
#include <vector>

class TestCallable : public CallableCustom {
public:
	typedef std::function<Variant(const std::vector<Variant> &)> Function;

	Function function;
	int tag = 0;
	// Set: every call fails with this error.
	Callable::CallError::Error failure = Callable::CallError::CALL_OK;
	// Negative: the argument count is unknown.
	int argument_count = -1;
	mutable int calls = 0;
	// The arguments of every call, in order.
	mutable std::vector<std::vector<Variant>> received;

	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const TestCallable *>(p_a)->tag < static_cast<const TestCallable *>(p_b)->tag;
	}

	uint32_t hash() const override { return uint32_t(tag); }
	String get_as_text() const override { return "TestCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return equal; }
	CompareLessFunc get_compare_less_func() const override { return less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "test_function"; }
	ObjectID get_object() const override { return ObjectID(); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = argument_count >= 0;
		return r_is_valid ? argument_count : 0;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		calls++;
		std::vector<Variant> arguments;
		for (int i = 0; i < p_argcount; i++) {
			arguments.push_back(*p_arguments[i]);
		}
		received.push_back(arguments);
		if (failure != Callable::CallError::CALL_OK) {
			r_call_error.error = failure;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function ? function(arguments) : Variant();
	}

	explicit TestCallable(Function p_function = Function(), int p_tag = 0) :
			function(std::move(p_function)), tag(p_tag) {}
};

// A new callable over a new TestCallable; r_custom (when given) points at it
// for inspection while the callable lives.
inline Callable make_test_callable(TestCallable::Function p_function, TestCallable **r_custom = nullptr, int p_tag = 0) {
	TestCallable *custom = memnew(TestCallable(std::move(p_function), p_tag));
	if (r_custom) {
		*r_custom = custom;
	}
	return Callable(custom);
}
