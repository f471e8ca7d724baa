#pragma once

// Helpers shared by the math tests.

#include "core/math/vector3.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace math_test_support {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

inline std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

inline glm::dvec3 to_glm(const Vector3 &p_v) {
	return glm::dvec3(p_v.x, p_v.y, p_v.z);
}

inline std::string text(const Vector3 &p_v) {
	std::ostringstream s;
	s << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")";
	return s.str();
}

inline ::testing::AssertionResult near(const Vector3 &p_a, const Vector3 &p_b, real_t p_tolerance = 1e-5f) {
	if ((p_a - p_b).length() <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_a) << " is not near " << text(p_b);
}

template <typename T>
Vector<T> points_of(std::initializer_list<T> p_points) {
	Vector<T> v;
	for (const T &p : p_points) {
		v.push_back(p);
	}
	return v;
}

// Seeded random numbers and points.
struct Rng {
	std::mt19937 engine;
	explicit Rng(uint32_t p_seed) :
			engine(p_seed) {}
	float range(float p_from, float p_to) { return std::uniform_real_distribution<float>(p_from, p_to)(engine); }
	Vector3 point(float p_extent) { return Vector3(range(-p_extent, p_extent), range(-p_extent, p_extent), range(-p_extent, p_extent)); }
};

} // namespace math_test_support
