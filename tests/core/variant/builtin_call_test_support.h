#pragma once

// Calls built-in methods by name for the tests of the method registration
// sources.

#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <vector>

namespace builtin_call_test {

// Calls p_method on r_base through the checked call (the const form with
// p_const). Containers share their block, so r_base sees their changes.
inline Variant call(Variant &r_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error, bool p_const = false) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret;
	if (p_const) {
		r_base.call_const(p_method, pointers.data(), int(pointers.size()), ret, r_error);
	} else {
		r_base.callp(p_method, pointers.data(), int(pointers.size()), ret, r_error);
	}
	return ret;
}

// The same, expecting the call itself to succeed.
inline Variant call(Variant &r_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Callable::CallError error;
	const Variant ret = call(r_base, p_method, p_args, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

} // namespace builtin_call_test

// Calls a built-in method by name through the checked call, expecting it to
// succeed and to leave its receiver as it was; gives the result.
inline Variant call_builtin(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	Variant base = p_base;
	const Variant ret = builtin_call_test::call(base, p_method, p_args);
	EXPECT_EQ(base, p_base) << p_method << " changed its receiver";
	return ret;
}
