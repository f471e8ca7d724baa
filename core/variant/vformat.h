#pragma once

// vformat: fills a printf-style format with values through String::sprintf.
// Each argument becomes a Variant (integers of any width and enumerations as
// INT, float and double as FLOAT, C texts and Strings as STRING, a StringName
// stays a STRING_NAME); a format error is reported (function "vformat") and
// gives an empty String.
//
//     vformat("%s has %d items", name, count)

#include "core/variant/variant.h"

#include <type_traits>

// The formatting itself, over values already made.
String vformat(const String &p_text, const Span<Variant> &p_values);

template <typename T>
Variant _vformat_argument(const T &p_value) {
	if constexpr (std::is_enum_v<T>) {
		return Variant(int64_t(p_value));
	} else {
		return Variant(p_value);
	}
}

template <typename... Args>
String vformat(const String &p_text, const Args &...p_args) {
	// One extra value keeps the array from being empty.
	const Variant args[sizeof...(p_args) + 1] = { _vformat_argument(p_args)..., Variant() };
	return vformat(p_text, Span<Variant>(args, sizeof...(p_args)));
}
