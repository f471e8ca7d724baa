#pragma once

// VariantCallable: a custom callable on a built-in method of a value that is
// not an object (a String's, a Vector2's, an Array's method...). It keeps its
// own copy of the value and calls the method on a fresh copy each time, so a
// method that changes its receiver never changes the stored value, except
// through storage the copies share (arrays, dictionaries, packed arrays).
//
// Its hash covers the value's contents and the method's signature hash at
// creation. Two of them are equal when their hashes, methods and values are
// equal; they order by hash.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

class VariantCallable : public CallableCustom {
	Variant value;
	StringName method;
	uint32_t hash_value = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	// The type name, "::" and the method name.
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	// Whether the value's type has the method.
	bool is_valid() const override;
	StringName get_method() const override;
	// The null id: the callable has no target object.
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VariantCallable(const Variant &p_value, const StringName &p_method);
};
