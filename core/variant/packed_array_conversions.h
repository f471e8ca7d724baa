#pragma once

// Conversions between the eleven array kinds (Array and the ten packed
// arrays), element by element, and the text form of a packed array.
//
// convert_from_variant<To> reads any array value as a To: an ARRAY or packed
// value is converted element by element (each element wrapped in a Variant
// of its own type and read back as To's element type); any other value gives
// an empty To. The result never shares storage with the source and always
// has the source's length: an element without a meaningful conversion takes
// the zero value (opaque black for colours).
//
// stringify_packed_array<T> prints "[", the elements' container texts joined
// by ", ", then "]".

#include "core/templates/vector.h"

class Array;
class String;
class Variant;

template <typename To>
To convert_from_variant(const Variant &p_variant);

template <typename To, typename From>
To convert_elements(const From &p_from);

template <typename T>
String stringify_packed_array(const Vector<T> &p_array, int p_recursion_count);
