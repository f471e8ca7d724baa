#pragma once

// FormatArg: one value handed to `String::sprintf`, seen through its kind and
// the conversions the format conversions read (integer, float, text and
// vector). It keeps its own copy of the value, so an array of them may
// outlive the expressions they were made from.
//
// vformat: fills a format with C++ values through `String::sprintf`. A
// format error is reported (function "vformat") and gives an empty String.
//
//     vformat("%s has %d items", name, count)

#include "core/math/math_defs.h"
#include "core/string/ustring.h"

#include <type_traits>

class StringName;
struct Vector2;
struct Vector2i;
struct Vector3;
struct Vector3i;
struct Vector4;
struct Vector4i;

class FormatArg {
public:
	enum Kind : uint8_t {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		STRING_NAME,
		VECTOR2,
		VECTOR2I,
		VECTOR3,
		VECTOR3I,
		VECTOR4,
		VECTOR4I,
		// Any other value: only its text is kept.
		OTHER,
	};

private:
	Kind kind = NIL;
	union {
		int64_t int_value; // BOOL (0 or 1) and INT
		double float_value;
		real_t real_components[4]; // VECTOR2, VECTOR3, VECTOR4
		int32_t int_components[4]; // VECTOR2I, VECTOR3I, VECTOR4I
	};
	// The text of STRING, STRING_NAME and OTHER values.
	String text;

	template <typename V>
	void set_real_components(Kind p_kind, const V &p_vector, int p_count) {
		kind = p_kind;
		for (int i = 0; i < 4; i++) {
			real_components[i] = i < p_count ? real_t(p_vector[i]) : real_t(0);
		}
	}
	template <typename V>
	void set_int_components(Kind p_kind, const V &p_vector, int p_count) {
		kind = p_kind;
		for (int i = 0; i < 4; i++) {
			int_components[i] = i < p_count ? int32_t(p_vector[i]) : 0;
		}
	}

public:
	FormatArg() :
			int_value(0) {}
	FormatArg(const FormatArg &p_other) = default;
	FormatArg &operator=(const FormatArg &p_other) = default;

	// Integers of any width (and enumerations) become INT, cut to 64 bits
	// like a cast; float and double become FLOAT; C texts (Latin-1) and
	// Strings become STRING; a value of any other type that converts to
	// String becomes OTHER with that text.
	template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, FormatArg>>>
	FormatArg(const T &p_value) :
			int_value(0) {
		using D = std::decay_t<T>;
		if constexpr (std::is_same_v<D, bool>) {
			kind = BOOL;
			int_value = p_value ? 1 : 0;
		} else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
			kind = INT;
			int_value = int64_t(p_value);
		} else if constexpr (std::is_floating_point_v<D>) {
			kind = FLOAT;
			float_value = double(p_value);
		} else if constexpr (std::is_same_v<D, const char *> || std::is_same_v<D, char *>) {
			kind = STRING;
			text = String(p_value);
		} else if constexpr (std::is_same_v<D, String>) {
			kind = STRING;
			text = p_value;
		} else if constexpr (std::is_same_v<D, StringName>) {
			kind = STRING_NAME;
			text = String(p_value);
		} else if constexpr (std::is_same_v<D, Vector2>) {
			set_real_components(VECTOR2, p_value, 2);
		} else if constexpr (std::is_same_v<D, Vector3>) {
			set_real_components(VECTOR3, p_value, 3);
		} else if constexpr (std::is_same_v<D, Vector4>) {
			set_real_components(VECTOR4, p_value, 4);
		} else if constexpr (std::is_same_v<D, Vector2i>) {
			set_int_components(VECTOR2I, p_value, 2);
		} else if constexpr (std::is_same_v<D, Vector3i>) {
			set_int_components(VECTOR3I, p_value, 3);
		} else if constexpr (std::is_same_v<D, Vector4i>) {
			set_int_components(VECTOR4I, p_value, 4);
		} else {
			kind = OTHER;
			text = String(p_value);
		}
	}

	QUARN_FORCE_INLINE Kind get_kind() const { return kind; }
	// INT or FLOAT.
	QUARN_FORCE_INLINE bool is_number() const { return kind == INT || kind == FLOAT; }
	// One of the six vector kinds.
	QUARN_FORCE_INLINE bool is_vector() const { return kind >= VECTOR2 && kind <= VECTOR4I; }
	// 2, 3 or 4 for a vector, else 0.
	int get_vector_size() const;

	// BOOL gives 0 or 1, INT its value, FLOAT its value truncated toward
	// zero (NaN gives 0, values beyond the range the nearest limit), STRING
	// its `to_int`; every other kind gives 0.
	int64_t to_int64() const;
	// As to_int64, but INT keeps its low 32 bits and FLOAT is truncated into
	// the 32-bit range.
	int32_t to_int32() const;
	// BOOL gives 0 or 1, INT and FLOAT their value, STRING its `to_float`;
	// every other kind gives 0.
	double to_float() const;
	// The text form: "<null>", "true"/"false", the decimal integer, the float
	// with ".0" on integral values, the text itself, or the vector's text
	// ("(1.0, 2.5)", "(1, 2)").
	String to_string() const;
	// The components of a vector as 32-bit floats, the missing ones 0;
	// (0, 0, 0, 0) for every other kind.
	Vector4 to_vector4() const;
};

template <typename... Args>
String vformat(const String &p_text, const Args &...p_args) {
	// One extra value keeps the array from being empty.
	const FormatArg args[sizeof...(p_args) + 1] = { FormatArg(p_args)..., FormatArg() };
	bool error = false;
	const String fmt = p_text.sprintf(Span<FormatArg>(args, sizeof...(p_args)), &error);
	ERR_FAIL_COND_V_MSG(error, String(), "Formatting error in string \"" + p_text + "\": " + fmt + ".");
	return fmt;
}
