#pragma once

// TypedArray<T>: an Array typed to the element of T, for the signatures of
// native functions: an engine class (OBJECT elements of that class) or a
// value type (its Variant type). Made from any Array, it is a new typed array
// that receives the array's elements through assign: the storage is shared
// when the source is typed the same, otherwise each element is converted
// (and the assignment reports the first that cannot be).

#include "core/object/type_info.h"
#include "core/variant/array.h"

#include <type_traits>

template <typename T>
class TypedArray : public Array {
	static constexpr bool IS_OBJECT = std::is_class_v<T> && std::is_base_of_v<Object, T>;

public:
	static Variant::Type element_type() {
		if constexpr (IS_OBJECT) {
			return Variant::OBJECT;
		} else {
			return type_variant_type<T>();
		}
	}
	static StringName element_class_name() {
		if constexpr (IS_OBJECT) {
			return StringName(T::get_class_static());
		} else {
			return StringName();
		}
	}

	void operator=(const Array &p_array) {
		TypedArray<T> typed(p_array);
		Array::operator=(typed);
	}

	TypedArray(const Array &p_array) {
		set_typed(element_type(), element_class_name(), Variant());
		assign(p_array);
	}
	TypedArray(const Variant &p_variant) :
			TypedArray(Array(p_variant)) {}
	TypedArray(std::initializer_list<Variant> p_init) :
			TypedArray(Array(p_init)) {}
	TypedArray() { set_typed(element_type(), element_class_name(), Variant()); }
};

// Described as an array with its element type as hint.
template <typename T>
struct TypeInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static PropertyInfo get_class_info() {
		const Variant::Type element = TypedArray<T>::element_type();
		const String hint = element == Variant::OBJECT ? String(TypedArray<T>::element_class_name()) : Variant::get_type_name(element);
		return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, hint);
	}
};
