#pragma once

// Checks of what a class registers for scripts: the methods it binds itself
// and its integer constants with their enumerations.

#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The methods the class binds itself, in registration order.
inline std::vector<std::string> bound_method_names(const StringName &p_class) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(String(info.name).utf8().get_data());
	}
	return names;
}

struct BoundConstant {
	const char *class_name;
	const char *name;
	int64_t value;
	// Empty for a constant outside any enumeration.
	const char *enumeration;
};

inline void expect_bound_constants(std::initializer_list<BoundConstant> p_constants) {
	for (const BoundConstant &constant : p_constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant(constant.class_name, constant.name, &found), constant.value) << constant.name;
		EXPECT_TRUE(found) << constant.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum(constant.class_name, constant.name), StringName(constant.enumeration)) << constant.name;
	}
}
