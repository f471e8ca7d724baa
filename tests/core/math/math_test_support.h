#pragma once

// Helpers shared by the math tests: the components near() compares for each
// math type, and the one seeded random source with points.

#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "test_support.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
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

template <typename T>
Vector<T> points_of(std::initializer_list<T> p_points) {
	Vector<T> v;
	for (const T &p : p_points) {
		v.push_back(p);
	}
	return v;
}

// The shared random source with points: each within p_extent of the origin
// on every axis.
struct Rng : TestRandom {
	using TestRandom::TestRandom;
	float range(float p_from, float p_to) { return uniform(p_from, p_to); }
	Vector3 point(float p_extent) { return Vector3(range(-p_extent, p_extent), range(-p_extent, p_extent), range(-p_extent, p_extent)); }
};

} // namespace math_test_support

// The components near() compares (tests/test_support.h), one overload per
// math type.
inline std::vector<double> test_components(const Vector2 &p_v) {
	return { p_v.x, p_v.y };
}
inline std::vector<double> test_components(const Vector3 &p_v) {
	return { p_v.x, p_v.y, p_v.z };
}
inline std::vector<double> test_components(const Vector4 &p_v) {
	return { p_v.x, p_v.y, p_v.z, p_v.w };
}
inline std::vector<double> test_components(const Quaternion &p_q) {
	return { p_q.x, p_q.y, p_q.z, p_q.w };
}
inline std::vector<double> test_components(const Color &p_c) {
	return { p_c.r, p_c.g, p_c.b, p_c.a };
}
inline std::vector<double> test_components(const Plane &p_p) {
	return { p_p.normal.x, p_p.normal.y, p_p.normal.z, p_p.d };
}
inline std::vector<double> test_components(const Rect2 &p_r) {
	return { p_r.position.x, p_r.position.y, p_r.size.x, p_r.size.y };
}
inline std::vector<double> test_components(const AABB &p_b) {
	return { p_b.position.x, p_b.position.y, p_b.position.z, p_b.size.x, p_b.size.y, p_b.size.z };
}
inline std::vector<double> test_components(const Basis &p_b) {
	std::vector<double> c;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			c.push_back(p_b.rows[i][j]);
		}
	}
	return c;
}
inline std::vector<double> test_components(const Transform2D &p_t) {
	return { p_t[0].x, p_t[0].y, p_t[1].x, p_t[1].y, p_t[2].x, p_t[2].y };
}
inline std::vector<double> test_components(const Transform3D &p_t) {
	std::vector<double> c = test_components(p_t.basis);
	c.push_back(p_t.origin.x);
	c.push_back(p_t.origin.y);
	c.push_back(p_t.origin.z);
	return c;
}
