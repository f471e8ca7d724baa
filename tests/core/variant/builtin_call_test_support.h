#pragma once

// Calls a built-in method by name through the checked call, expecting it to
// succeed and to leave its receiver as it was; gives the result.

#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <vector>

inline Variant call_builtin(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant base = p_base;
	Variant ret;
	Callable::CallError error;
	base.callp(p_method, pointers.data(), int(pointers.size()), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	EXPECT_EQ(base, p_base) << p_method << " changed its receiver";
	return ret;
}
