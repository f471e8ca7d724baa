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

// The corners of a rectangle, clockwise from the top left.
enum Corner {
	CORNER_TOP_LEFT,
	CORNER_TOP_RIGHT,
	CORNER_BOTTOM_RIGHT,
	CORNER_BOTTOM_LEFT,
};

enum Orientation {
	HORIZONTAL,
	VERTICAL,
};

enum HorizontalAlignment {
	HORIZONTAL_ALIGNMENT_LEFT,
	HORIZONTAL_ALIGNMENT_CENTER,
	HORIZONTAL_ALIGNMENT_RIGHT,
	HORIZONTAL_ALIGNMENT_FILL,
};

enum VerticalAlignment {
	VERTICAL_ALIGNMENT_TOP,
	VERTICAL_ALIGNMENT_CENTER,
	VERTICAL_ALIGNMENT_BOTTOM,
	VERTICAL_ALIGNMENT_FILL,
};

// Where an object sits in a line of text: two fields, the object's own
// reference line in bits 0 and 1 and the text's reference line in bits 2 and
// 3. The combined names join the two.
enum InlineAlignment {
	// The object's line.
	INLINE_ALIGNMENT_TOP_TO = 0b0000,
	INLINE_ALIGNMENT_CENTER_TO = 0b0001,
	INLINE_ALIGNMENT_BASELINE_TO = 0b0011,
	INLINE_ALIGNMENT_BOTTOM_TO = 0b0010,
	// The text's line.
	INLINE_ALIGNMENT_TO_TOP = 0b0000,
	INLINE_ALIGNMENT_TO_CENTER = 0b0100,
	INLINE_ALIGNMENT_TO_BASELINE = 0b1000,
	INLINE_ALIGNMENT_TO_BOTTOM = 0b1100,
	// Both at once.
	INLINE_ALIGNMENT_TOP = INLINE_ALIGNMENT_TOP_TO | INLINE_ALIGNMENT_TO_TOP,
	INLINE_ALIGNMENT_CENTER = INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER,
	INLINE_ALIGNMENT_BOTTOM = INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM,
	// The masks of the two fields.
	INLINE_ALIGNMENT_IMAGE_MASK = 0b0011,
	INLINE_ALIGNMENT_TEXT_MASK = 0b1100,
};
