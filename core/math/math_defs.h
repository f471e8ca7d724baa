#pragma once

// Definitions shared by the math value types: the component type, the
// comparison tolerances and the common constants.

#include "core/typedefs.h"

// The floating-point component type of the math value types.
typedef float real_t;

// Tolerance of the approximate comparisons (Math::is_equal_approx,
// Math::is_zero_approx) and the default tolerance of geometric tests. Float
// code uses the value rounded to single precision.
constexpr double APPROX_EPSILON = 0.00001;
// The same tolerance for squared lengths.
constexpr double APPROX_EPSILON_SQUARED = 0.0000000001;
// Allowed distance of a squared length from 1 in the is-normalized tests.
constexpr double UNIT_LENGTH_EPSILON = 0.001;

namespace Math {

constexpr double SQRT2 = 1.4142135623730950488016887242;
constexpr double SQRT12 = 0.7071067811865475244008443621048490;
constexpr double LN2 = 0.6931471805599453094172321215;
constexpr double PI = 3.1415926535897932384626433833;
constexpr double TAU = 6.2831853071795864769252867666;
constexpr double E = 2.7182818284590452353602874714;

// The largest finite float, the bound of the single-precision finiteness test.
constexpr float FLOAT_MAX = 3.40282346638528859811704183484516925440e+38f;
constexpr double DOUBLE_MAX = 1.79769313486231570814527423731704357e+308;

} // namespace Math

// The sides of a rectangle, in the order of the global SIDE_ constants.
enum Side {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

// Winding of the three points a plane is built from.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};
