#include "core/variant/variant_builtin_registry.h"

#include "core/object/object_test_support.h"
#include "core/variant/builtin_call_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace variant_call_vector_test {

struct VariantCallVectorTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	return call_builtin(p_base, p_method, p_args);
}

TEST_F(VariantCallVectorTest, MethodsGiveTheirOperationsResults) {
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const struct {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	} cases[] = {
		{ Vector2(0, 0), "normalized", {}, Vector2() },
		{ Vector2(inf, 1), "normalized", {}, Vector2() },
		{ Vector3(2, 2, 2), "direction_to", { Vector3(2, 2, 2) }, Vector3() },
		{ Vector2(1, 0), "is_normalized", {}, true },
		{ Vector2(1.01, 0), "is_normalized", {}, false },
		{ Vector2(0.3, 0.4), "limit_length", {}, Vector2(0.3, 0.4) },
		{ Vector2(), "limit_length", {}, Vector2() },
		{ Vector2(), "move_toward", { Vector2(10, 0), 3 }, Vector2(3, 0) },
		{ Vector2(), "move_toward", { Vector2(10, 0), 20 }, Vector2(10, 0) },
		{ Vector3(1, 1, 1), "max_axis_index", {}, 0 },
		{ Vector3(1, 1, 1), "min_axis_index", {}, 2 },
		{ Vector2(1, 1), "min_axis_index", {}, 1 },
		{ Vector4(1, 1, 1, 1), "min_axis_index", {}, 3 },
		{ Vector4i(1, 9, 9, 1), "max_axis_index", {}, 1 },
		{ Vector2(-1.5, 3), "posmod", { 2 }, Vector2(0.5, 1) },
		{ Vector2(1, -1), "posmod", { -2 }, Vector2(-1, -1) },
		{ Vector3(5, -5, 7), "posmodv", { Vector3(3, 3, -4) }, Vector3(2, 1, -1) },
		{ Vector2(1.26, -1.26), "snappedf", { 0.5 }, Vector2(1.5, -1.5) },
		{ Vector2(1.26, -1.26), "snappedf", { 0 }, Vector2(1.26, -1.26) },
		{ Vector2(0.5, -0.5), "round", {}, Vector2(1, -1) },
		{ Vector2(0.5, -0.5), "snappedf", { 1 }, Vector2(1, 0) },
		{ Vector2i(7, -7), "snappedi", { 2 }, Vector2i(8, -6) },
		{ Vector3i(7, -7, 0), "snapped", { Vector3i(2, 2, 0) }, Vector3i(8, -6, 0) },
		{ Vector2(1, 2), "orthogonal", {}, Vector2(2, -1) },
		{ Vector2(3, 4), "reflect", { Vector2(0, 1) }, Vector2(-3, 4) },
		{ Vector2(3, 4), "bounce", { Vector2(0, 1) }, Vector2(3, -4) },
		{ Vector2(3, 4), "slide", { Vector2(0, 1) }, Vector2(3, 0) },
		{ Vector2(3, 4), "project", { Vector2(2, 0) }, Vector2(3, 0) },
		{ Vector2i(3, 4), "length", {}, 5.0 },
		{ Vector2i(3, 4), "length_squared", {}, int64_t(25) },
		{ Vector3i(1, 2, 3), "distance_squared_to", { Vector3i(4, 6, 3) }, int64_t(25) },
		{ Vector4i(0, 0, 0, 0), "distance_to", { Vector4i(1, 1, 1, 1) }, 2.0 },
		{ Vector2i(1, 0), "aspect", {}, double(inf) },
		{ Vector3(1, 0, 0), "slerp", { Vector3(-1, 0, 0), 0.5 }, Vector3() },
		{ Vector2(), "slerp", { Vector2(4, 0), 0.5 }, Vector2(2, 0) },
		{ Vector2(9, 9), "cubic_interpolate_in_time", { Vector2(1, 1), Vector2(2, 4), Vector2(6, 8), 0.75, 0, 0, 0 }, Vector2(4, 6) },
		{ Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5, 0.5) },
		{ Vector3(0, 0, 1), "cross", { Vector3(1, 0, 0) }, Vector3(0, 1, 0) },
		{ Vector2(1, 0), "cross", { Vector2(0, 1) }, 1.0 },
		{ Vector3(1, 2, 3), "outer", { Vector3(1, 0, 2) }, Basis(1, 0, 2, 2, 0, 4, 3, 0, 6) },
		{ Vector3(0, 1, 0), "signed_angle_to", { Vector3(1, 0, 0), Vector3(0, 0, 1) }, -double(real_t(Math::PI / 2)) },
		{ Vector2(nan, -3), "sign", {}, Vector2(0, -1) },
		{ Vector2i(-5, 0), "sign", {}, Vector2i(-1, 0) },
		{ Vector2i(INT32_MIN, -3), "abs", {}, Vector2i(INT32_MIN, 3) },
		{ Vector4(2, -4, 0.5, 1), "inverse", {}, Vector4(0.5, -0.25, 2, 1) },
		{ Vector3(5, -5, 1), "clampf", { -1, 2 }, Vector3(2, -1, 1) },
		{ Vector4i(5, -5, 1, 9), "clamp", { Vector4i(0, 0, 0, 0), Vector4i(3, 3, 3, 3) }, Vector4i(3, 0, 1, 3) },
		{ Vector3i(5, -5, 1), "mini", { 0 }, Vector3i(0, -5, 0) },
		{ Vector4(5, -5, 1, 2), "maxf", { 1.5 }, Vector4(5, 1.5, 1.5, 2) },
		{ Vector2(100000, 0), "is_equal_approx", { Vector2(100000.5, 0) }, true },
		{ Vector2(0, 0), "is_equal_approx", { Vector2(0.00002, 0) }, false },
		{ Vector3(0.000001, 0, 0), "is_zero_approx", {}, true },
		{ Vector4(0, inf, 0, 0), "is_finite", {}, false },
		{ Vector3(1, 2, 3), "dot", { Vector3(4, 5, 6) }, 32.0 },
		{ Vector4(1, 2, 3, 4), "lerp", { Vector4(3, 4, 5, 6), 0.5 }, Vector4(2, 3, 4, 5) },
		{ Vector2(1.5, -1.5), "floor", {}, Vector2(1, -2) },
		{ Vector3(1.5, -1.5, 0), "ceil", {}, Vector3(2, -1, 0) },
		{ Vector2(0, 0), "bezier_interpolate", { Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), 0.5 }, Vector2(0.5, 0.75) },
		{ Vector2(0, 0), "bezier_derivative", { Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), 0.5 }, Vector2(1.5, 0) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(c.base, c.method, c.args), c.expected) << c.method << " on " << c.base.stringify().utf8().get_data();
	}
}

TEST_F(VariantCallVectorTest, SignsOfZeroAndStaticMethods) {
	// posmod adds a positive zero; abs clears the sign bit.
	const Vector2 mod = call(Vector2(-2, 0), "posmod", { 2 });
	EXPECT_FALSE(std::signbit(mod.x));
	const Vector3 abs = call(Vector3(-0.0f, 1, 1), "abs", {});
	EXPECT_FALSE(std::signbit(abs.x));
	EXPECT_EQ(call(Vector2(), "from_angle", { 0.0 }), Variant(Vector2(1, 0)));
	EXPECT_EQ(call(Vector3(), "octahedron_decode", { Vector2(0.5, 0.5) }), Variant(Vector3(0, 0, 1)));
}

/* The golden table */

// The Variant::Type enumerators without their prefix, in order.
const char *const TYPE_NAMES[Variant::VARIANT_MAX] = {
	"NIL", "BOOL", "INT", "FLOAT", "STRING", "VECTOR2", "VECTOR2I", "RECT2", "RECT2I", "VECTOR3",
	"VECTOR3I", "TRANSFORM2D", "VECTOR4", "VECTOR4I", "PLANE", "QUATERNION", "AABB", "BASIS", "TRANSFORM3D", "PROJECTION",
	"COLOR", "STRING_NAME", "NODE_PATH", "RID", "OBJECT", "CALLABLE", "SIGNAL", "DICTIONARY", "ARRAY", "PACKED_BYTE_ARRAY",
	"PACKED_INT32_ARRAY", "PACKED_INT64_ARRAY", "PACKED_FLOAT32_ARRAY", "PACKED_FLOAT64_ARRAY", "PACKED_STRING_ARRAY", "PACKED_VECTOR2_ARRAY", "PACKED_VECTOR3_ARRAY", "PACKED_COLOR_ARRAY", "PACKED_VECTOR4_ARRAY"
};

int type_of(const std::string &p_name) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (p_name == TYPE_NAMES[i]) {
			return i;
		}
	}
	return -1;
}

std::string parameter_text(Variant::Type p_type) {
	return p_type == Variant::NIL ? "ANY" : TYPE_NAMES[p_type];
}

std::vector<std::string> split(const std::string &p_text, char p_separator) {
	std::vector<std::string> parts;
	std::stringstream stream(p_text);
	std::string part;
	while (std::getline(stream, part, p_separator)) {
		parts.push_back(part);
	}
	return parts;
}

// One method as the golden table writes it, read from the registry.
std::vector<std::string> registry_row(Variant::Type p_type, const StringName &p_name) {
	std::string parameters;
	const int count = Variant::get_builtin_method_argument_count(p_type, p_name);
	for (int i = 0; i < count; i++) {
		parameters += (i ? "," : "") + parameter_text(Variant::get_builtin_method_argument_type(p_type, p_name, i));
	}
	std::string result = "none";
	if (Variant::has_builtin_method_return_value(p_type, p_name)) {
		const Variant::Type type = Variant::get_builtin_method_return_type(p_type, p_name);
		result = type == Variant::NIL ? "any" : TYPE_NAMES[type];
	}
	std::vector<std::string> flags;
	if (Variant::is_builtin_method_const(p_type, p_name)) {
		flags.push_back("const");
	}
	if (Variant::is_builtin_method_static(p_type, p_name)) {
		flags.push_back("static");
	}
	if (Variant::is_builtin_method_vararg(p_type, p_name)) {
		flags.push_back("vararg");
	}
	std::string flag_text;
	for (const std::string &flag : flags) {
		flag_text += (flag_text.empty() ? "" : "+") + flag;
	}
	std::string defaults;
	for (const Variant &value : Variant::get_builtin_method_default_arguments(p_type, p_name)) {
		defaults += (defaults.empty() ? "" : ";") + std::string(TYPE_NAMES[value.get_type()]) + ":" + value.stringify().utf8().get_data();
	}
	return {
		TYPE_NAMES[p_type],
		String(p_name).utf8().get_data(),
		parameters.empty() ? "-" : parameters,
		result,
		flag_text.empty() ? "-" : flag_text,
		defaults.empty() ? "-" : defaults,
		std::to_string(Variant::get_builtin_method_hash(p_type, p_name)),
	};
}

TEST_F(VariantCallVectorTest, TheRegistryMatchesTheGoldenTable) {
	std::ifstream file(QUARN_TESTS_DIR "/core/variant/data/builtin_methods.txt");
	ASSERT_TRUE(file.good());
	std::vector<std::vector<std::string>> expected[Variant::VARIANT_MAX];
	std::string line;
	while (std::getline(file, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		const std::vector<std::string> fields = split(line, '\t');
		ASSERT_EQ(fields.size(), 7u) << line;
		const int type = type_of(fields[0]);
		ASSERT_GE(type, 0) << line;
		expected[type].push_back(fields);
	}

	// Every type's methods, in order; a type the table lacks has none.
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		SCOPED_TRACE(TYPE_NAMES[type]);
		List<StringName> names;
		Variant::get_builtin_method_list(Variant::Type(type), &names);
		ASSERT_EQ(size_t(names.size()), expected[type].size());
		size_t i = 0;
		for (const StringName &name : names) {
			EXPECT_EQ(registry_row(Variant::Type(type), name), expected[type][i]);
			i++;
		}
	}
}

} // namespace variant_call_vector_test
