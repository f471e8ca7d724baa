#pragma once

// The constructor families of the Variant types. Each constructor is one
// small type, generic over the type it builds and its declared argument
// types, with the three forms of a constructor as static members:
//
// - construct: the checked form, on Variant arguments of any type that
//   Variant::construct admitted; it converts them or refuses them in r_error;
// - validated_construct: on arguments that hold exactly the declared types;
// - ptr_construct: on raw arguments (VariantPayloadAccess; a NIL-declared
//   argument is a whole Variant), constructing the value in place in
//   uninitialised storage;
//
// and get_argument_count, get_argument_type and get_base_type.
//
// The value is always computed before r_base is touched, since r_base may be
// one of the arguments. Only the source that registers the constructors
// includes this header.

#include "core/variant/variant_payload_access.h"
#include "core/variant/vformat.h"

#include <utility>

namespace variant_construct {

typedef VariantPayloadAccess VPA;

// The value a Variant converts to as the native type T.
template <typename T>
QUARN_FORCE_INLINE T convert_as(const Variant &p_value) {
	return p_value.operator T();
}

// Stores a value of type T into r_base, turning it into T first (a value
// already of type T is overwritten; a packed array gets a new holder).
template <Variant::Type T>
QUARN_FORCE_INLINE void store(Variant &r_base, VariantNative<T> &&p_value) {
	VPA::prepare_result<T>(&r_base);
	*VariantTypeTraits<T>::get(&r_base) = std::move(p_value);
}

QUARN_FORCE_INLINE void refuse(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// Makes r_base an OBJECT value holding p_object (null allowed), taking a
// reference on a reference-counted object.
void store_object(Variant &r_base, const Object *p_object);

// The first of the declared argument types.
template <Variant::Type First, Variant::Type... Rest>
constexpr Variant::Type first_of() {
	return First;
}

// The element type of a packed array.
template <typename V>
struct ElementOf;
template <typename E>
struct ElementOf<Vector<E>> {
	typedef E Type;
};

// The declared argument types of a constructor.
template <Variant::Type... Args>
struct ArgumentTypes {
	static constexpr int get_argument_count() { return int(sizeof...(Args)); }
	static Variant::Type get_argument_type(int p_arg) {
		constexpr Variant::Type types[] = { Args..., Variant::VARIANT_MAX };
		if (p_arg < 0 || p_arg >= int(sizeof...(Args))) {
			return Variant::VARIANT_MAX;
		}
		return types[p_arg];
	}
};

/* Building a value from native arguments */

// The generic build is the native type's own constructor (or conversion);
// the specialisations below build the values whose rule differs.
template <Variant::Type T, Variant::Type... Args>
struct Build {
	template <typename... A>
	static VariantNative<T> value(const A &...p_args) {
		return VariantNative<T>(p_args...);
	}
};

// A float truncated toward zero (NaN and values out of range as the
// processor converts them).
template <>
struct Build<Variant::INT, Variant::FLOAT> {
	static int64_t value(double p_from) { return Math::truncate_to_int64(p_from); }
};

template <>
struct Build<Variant::QUATERNION, Variant::BASIS> {
	static Quaternion value(const Basis &p_from) { return p_from.get_quaternion(); }
};

template <>
struct Build<Variant::COLOR, Variant::COLOR, Variant::FLOAT> {
	static Color value(const Color &p_from, double p_alpha) {
		Color color = p_from;
		color.a = float(p_alpha);
		return color;
	}
};

template <>
struct Build<Variant::COLOR, Variant::STRING, Variant::FLOAT> {
	static Color value(const String &p_code, double p_alpha) {
		Color color(p_code);
		color.a = float(p_alpha);
		return color;
	}
};

} // namespace variant_construct

/* The constructor kinds */

// No arguments: the type's default value.
template <Variant::Type T, Variant::Type... Args>
struct DefaultConstructor : variant_construct::ArgumentTypes<> {
	static_assert(sizeof...(Args) == 0);
	static constexpr Variant::Type get_base_type() { return T; }

	static void validated_construct(Variant *r_base, const Variant **p_args) {
		if constexpr (T == Variant::NIL) {
			r_base->clear();
		} else if constexpr (T == Variant::OBJECT) {
			variant_construct::store_object(*r_base, nullptr);
		} else {
			variant_construct::store<T>(*r_base, VariantNative<T>());
		}
	}
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		validated_construct(&r_base, p_args);
	}
	static void ptr_construct(void *p_base, const void **p_args);
};

// The value built from the arguments, each converted to its declared type.
template <Variant::Type T, Variant::Type... Args>
struct ConvertConstructor : variant_construct::ArgumentTypes<Args...> {
	static constexpr Variant::Type get_base_type() { return T; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		_construct(r_base, p_args, std::make_index_sequence<sizeof...(Args)>());
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		_validated(*r_base, p_args, std::make_index_sequence<sizeof...(Args)>());
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		_ptr(p_base, p_args, std::make_index_sequence<sizeof...(Args)>());
	}

private:
	typedef variant_construct::Build<T, Args...> Builder;

	template <size_t... I>
	static void _construct(Variant &r_base, const Variant **p_args, std::index_sequence<I...>) {
		variant_construct::store<T>(r_base, Builder::value(variant_construct::convert_as<VariantNative<Args>>(*p_args[I])...));
	}
	template <size_t... I>
	static void _validated(Variant &r_base, const Variant **p_args, std::index_sequence<I...>) {
		variant_construct::store<T>(r_base, Builder::value(*VariantTypeTraits<Args>::get(p_args[I])...));
	}
	template <size_t... I>
	static void _ptr(void *p_base, const void **p_args, std::index_sequence<I...>) {
		memnew_placement(p_base, VariantNative<T>(Builder::value(*static_cast<const VariantNative<Args> *>(p_args[I])...)));
	}
};

// NIL from NIL: anything else is refused.
template <Variant::Type T, Variant::Type... Args>
struct NilCopyConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(T == Variant::NIL && sizeof...(Args) == 1 && variant_construct::first_of<Args...>() == Variant::NIL);
	static constexpr Variant::Type get_base_type() { return Variant::NIL; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct::refuse(r_error, 0, Variant::NIL);
			return;
		}
		r_base.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		r_base->clear();
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, Variant);
	}
};

// OBJECT from OBJECT (the same object) or from NIL (a null object).
template <Variant::Type T, Variant::Type... Args>
struct ObjectCopyConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(T == Variant::OBJECT && sizeof...(Args) == 1 && variant_construct::first_of<Args...>() == Variant::OBJECT);
	static constexpr Variant::Type get_base_type() { return Variant::OBJECT; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<Object **>(p_base) = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	}
};

// OBJECT from an argument declared NIL: always a null object; anything but
// NIL is refused (the null object is still stored).
template <Variant::Type T, Variant::Type... Args>
struct ObjectFromNilConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(T == Variant::OBJECT && sizeof...(Args) == 1 && variant_construct::first_of<Args...>() == Variant::NIL);
	static constexpr Variant::Type get_base_type() { return Variant::OBJECT; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_construct::refuse(r_error, 0, Variant::NIL);
		}
		variant_construct::store_object(r_base, nullptr);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		variant_construct::store_object(*r_base, nullptr);
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<Object **>(p_base) = nullptr;
	}
};

// INT or FLOAT from text (String::to_int, String::to_float); a STRING_NAME
// is read as its text.
template <Variant::Type T, Variant::Type... Args>
struct ParseConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert((T == Variant::INT || T == Variant::FLOAT) && sizeof...(Args) == 1 && variant_construct::first_of<Args...>() == Variant::STRING);
	static constexpr Variant::Type get_base_type() { return T; }

	static VariantNative<T> parse(const String &p_text) {
		if constexpr (T == Variant::INT) {
			return p_text.to_int();
		} else {
			return p_text.to_float();
		}
	}
	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			variant_construct::refuse(r_error, 0, Variant::STRING);
			return;
		}
		variant_construct::store<T>(r_base, parse(p_args[0]->operator String()));
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		variant_construct::store<T>(*r_base, parse(*VariantPayloadAccess::get_string(p_args[0])));
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<VariantNative<T> *>(p_base) = parse(*static_cast<const String *>(p_args[0]));
	}
};

// CALLABLE (object, method) and SIGNAL (object, signal): the object's id (0
// for NIL) and the name (a STRING is interned).
template <Variant::Type T, Variant::Type... Args>
struct TargetAndNameConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert((T == Variant::CALLABLE || T == Variant::SIGNAL) && sizeof...(Args) == 2);
	static constexpr Variant::Type get_base_type() { return T; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
};

template <Variant::Type T, Variant::Type... Args>
using CallableFromMethodConstructor = TargetAndNameConstructor<T, Args...>;
template <Variant::Type T, Variant::Type... Args>
using SignalFromNameConstructor = TargetAndNameConstructor<T, Args...>;

// ARRAY from (base, type, class_name, script): a new typed array holding the
// base's elements converted.
template <Variant::Type T, Variant::Type... Args>
struct TypedArrayConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(T == Variant::ARRAY && sizeof...(Args) == 4);
	static constexpr Variant::Type get_base_type() { return Variant::ARRAY; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
};

// DICTIONARY from (base, key type, key class name, key script, value type,
// value class name, value script).
template <Variant::Type T, Variant::Type... Args>
struct TypedDictionaryConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(T == Variant::DICTIONARY && sizeof...(Args) == 7);
	static constexpr Variant::Type get_base_type() { return Variant::DICTIONARY; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
	static void validated_construct(Variant *r_base, const Variant **p_args);
	static void ptr_construct(void *p_base, const void **p_args);
};

namespace variant_construct {

// A new Array of a packed array's elements, each as a Variant.
template <typename E>
Array array_from_packed(const Vector<E> &p_packed) {
	Array result;
	const int size = int(p_packed.size());
	result.resize(size);
	const E *r = p_packed.ptr();
	for (int i = 0; i < size; i++) {
		result[i] = Variant(r[i]);
	}
	return result;
}

// A new packed array of an Array's elements, each converted to the element
// type (numbers from bools, numbers and text; text from anything; vectors
// from vectors; colours from colours, integers and text).
template <typename E>
Vector<E> packed_from_array(const Array &p_array) {
	Vector<E> result;
	const int size = p_array.size();
	result.resize(size);
	E *w = result.ptrw();
	for (int i = 0; i < int(result.size()); i++) {
		w[i] = convert_as<E>(p_array[i]);
	}
	return result;
}

} // namespace variant_construct

// ARRAY from one packed array type: a new array of its elements.
template <Variant::Type T, Variant::Type... Args>
struct ArrayFromPackedConstructor : variant_construct::ArgumentTypes<Args...> {
	static constexpr Variant::Type P = variant_construct::first_of<Args...>();
	static_assert(T == Variant::ARRAY && sizeof...(Args) == 1 && VariantPayloadAccess::is_packed_type(P));
	static constexpr Variant::Type get_base_type() { return Variant::ARRAY; }

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != P) {
			variant_construct::refuse(r_error, 0, P);
			return;
		}
		validated_construct(&r_base, p_args);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		*r_base = Variant(variant_construct::array_from_packed(*VariantTypeTraits<P>::get(p_args[0])));
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, Array(variant_construct::array_from_packed(*static_cast<const VariantNative<P> *>(p_args[0]))));
	}
};

// A packed array from an ARRAY, each element converted.
template <Variant::Type T, Variant::Type... Args>
struct PackedFromArrayConstructor : variant_construct::ArgumentTypes<Args...> {
	static_assert(VariantPayloadAccess::is_packed_type(T) && sizeof...(Args) == 1 && variant_construct::first_of<Args...>() == Variant::ARRAY);
	static constexpr Variant::Type get_base_type() { return T; }
	typedef typename variant_construct::ElementOf<VariantNative<T>>::Type Element;

	static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			variant_construct::refuse(r_error, 0, Variant::ARRAY);
			return;
		}
		validated_construct(&r_base, p_args);
	}
	static void validated_construct(Variant *r_base, const Variant **p_args) {
		variant_construct::store<T>(*r_base, variant_construct::packed_from_array<Element>(*VariantPayloadAccess::get_array(p_args[0])));
	}
	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, VariantNative<T>(variant_construct::packed_from_array<Element>(*static_cast<const Array *>(p_args[0]))));
	}
};

/* Registration */

namespace variant_construct {

struct ConstructData {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PtrConstructor ptr_construct = nullptr;
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

void append_constructor(Variant::Type p_type, const ConstructData &p_data);

} // namespace variant_construct

// Adds constructor T at the end of its type's list; a names list of the
// wrong length is reported and the constructor left out.
template <typename T>
void add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));
	variant_construct::ConstructData data;
	data.construct = &T::construct;
	data.validated_construct = &T::validated_construct;
	data.ptr_construct = &T::ptr_construct;
	data.get_argument_type = &T::get_argument_type;
	data.argument_count = T::get_argument_count();
	data.arg_names = arg_names;
	variant_construct::append_constructor(T::get_base_type(), data);
}

// The expansions of the rows of variant_construct.inc: the constructed type,
// the kind, then each argument's name and declared type.
#define QUARN_CONSTRUCTOR_REGISTER_0(m_type, m_kind) \
	add_constructor<m_kind##Constructor<Variant::m_type>>(Vector<String>());
#define QUARN_CONSTRUCTOR_REGISTER_1(m_type, m_kind, m_n0, m_t0) \
	add_constructor<m_kind##Constructor<Variant::m_type, Variant::m_t0>>(Vector<String>({ m_n0 }));
#define QUARN_CONSTRUCTOR_REGISTER_2(m_type, m_kind, m_n0, m_t0, m_n1, m_t1) \
	add_constructor<m_kind##Constructor<Variant::m_type, Variant::m_t0, Variant::m_t1>>(Vector<String>({ m_n0, m_n1 }));
#define QUARN_CONSTRUCTOR_REGISTER_3(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2) \
	add_constructor<m_kind##Constructor<Variant::m_type, Variant::m_t0, Variant::m_t1, Variant::m_t2>>(Vector<String>({ m_n0, m_n1, m_n2 }));
#define QUARN_CONSTRUCTOR_REGISTER_4(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2, m_n3, m_t3) \
	add_constructor<m_kind##Constructor<Variant::m_type, Variant::m_t0, Variant::m_t1, Variant::m_t2, Variant::m_t3>>(Vector<String>({ m_n0, m_n1, m_n2, m_n3 }));
#define QUARN_CONSTRUCTOR_REGISTER_7(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2, m_n3, m_t3, m_n4, m_t4, m_n5, m_t5, m_n6, m_t6)                            \
	add_constructor<m_kind##Constructor<Variant::m_type, Variant::m_t0, Variant::m_t1, Variant::m_t2, Variant::m_t3, Variant::m_t4, Variant::m_t5, Variant::m_t6>>( \
			Vector<String>({ m_n0, m_n1, m_n2, m_n3, m_n4, m_n5, m_n6 }));
