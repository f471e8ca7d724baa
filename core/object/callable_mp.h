#pragma once

// Callables that call a native function directly, without looking a bound
// method up by name: a member function of one object (checked to be alive
// through its ObjectID at every use), a const member function, or a free or
// static function.
//
//     Callable on_changed = make_method_callable(this, &Gadget::_changed);
//     resource->connect("changed", on_changed);
//     make_static_method_callable(&Gadget::_reset).call_deferred();
//
// Arguments are converted as bound methods convert theirs; extra arguments
// are ignored, and a call with fewer arguments than the function takes is
// refused with CALL_ERROR_TOO_FEW_ARGUMENTS. Such a callable has no method
// name and prints as an empty text. Two are equal when they hold the same
// target: the same object and member function, or the same function.

#include "core/object/method_bind_args.h"
#include "core/variant/callable.h"

#include <cstring>
#include <utility>

// The part common to every method-pointer callable: the bytes that identify
// the target, compared and hashed once for all kinds.
class CallableCustomMethodPointerBase : public CallableCustom {
	const uint32_t *comparison_words = nullptr;
	uint32_t comparison_word_count = 0;
	uint32_t comparison_hash = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

protected:
	// The target's bytes (a whole number of 32-bit words) and their hash.
	void _init_comparison_data(const uint32_t *p_words, uint32_t p_bytes);

	// Checks the argument count against the function's; false (and the
	// error set) when too few were passed.
	static bool _check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error);
	// The report of a call on an object that is gone.
	static void _report_freed_object(uint64_t p_object_id);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	StringName get_method() const override;
};

namespace callable_mp_local {

// Calls p_function with the first sizeof...(P) arguments converted, and
// stores a result that is not void into r_ret.
template <typename R, typename... P, typename F, size_t... Is>
void call_converted(F &&p_function, const Variant **p_args, Variant &r_ret, std::index_sequence<Is...>) {
	if constexpr (std::is_void_v<R>) {
		p_function(bind_arg_t<P>::from_variant(*p_args[Is])...);
	} else {
		r_ret = bind_arg_t<R>::to_variant(p_function(bind_arg_t<P>::from_variant(*p_args[Is])...));
	}
}

} // namespace callable_mp_local

// A member function of T, const or not, on one object.
template <typename T, typename R, bool CONST, typename... P>
class CallableCustomMethodPointerT final : public CallableCustomMethodPointerBase {
public:
	typedef std::conditional_t<CONST, R (T::*)(P...) const, R (T::*)(P...)> Function;

private:
	struct Data {
		T *object;
		uint64_t object_id;
		Function member_function;
	} data;

	static_assert(sizeof(Data) == 32, "The target is an object pointer, its id and a two-word member function pointer.");

public:
	// The object lives: one look-up, where asking get_object and then the
	// object database would make two.
	bool is_valid() const override { return ObjectDB::get_instance(ObjectID(data.object_id)) != nullptr; }

	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return data.object->get_instance_id();
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			_report_freed_object(data.object_id);
			return;
		}
		if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		T *object = data.object;
		const Function function = data.member_function;
		callable_mp_local::call_converted<R, P...>(
				[object, function](auto &&...p_args) -> R { return (object->*function)(std::forward<decltype(p_args)>(p_args)...); },
				p_arguments, r_return_value, std::index_sequence_for<P...>());
	}

	CallableCustomMethodPointerT(T *p_object, Function p_function) {
		memset(static_cast<void *>(&data), 0, sizeof(Data)); // Equal targets give equal bytes.
		data.object = p_object;
		data.object_id = uint64_t(p_object->get_instance_id());
		data.member_function = p_function;
		_init_comparison_data(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
	}
};

template <typename T, typename R, typename... P>
using CallableCustomMethodPointer = CallableCustomMethodPointerT<T, R, false, P...>;
template <typename T, typename R, typename... P>
using CallableCustomMethodPointerC = CallableCustomMethodPointerT<T, R, true, P...>;

// A free or static function.
template <typename R, typename... P>
class CallableCustomStaticMethodPointer final : public CallableCustomMethodPointerBase {
	struct Data {
		R(*function)
		(P...);
	} data;

	static_assert(sizeof(Data) == 8, "The target is one function pointer.");

public:
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		callable_mp_local::call_converted<R, P...>(data.function, p_arguments, r_return_value, std::index_sequence_for<P...>());
	}

	explicit CallableCustomStaticMethodPointer(R (*p_function)(P...)) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.function = p_function;
		_init_comparison_data(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
	}
};

// A callable on p_object's member function (p_object must be alive).
template <typename T, typename C, typename R, typename... P>
Callable make_method_callable(T *p_object, R (C::*p_method)(P...)) {
	typedef CallableCustomMethodPointer<C, R, P...> Custom;
	return Callable(memnew(Custom(static_cast<C *>(p_object), p_method)));
}

template <typename T, typename C, typename R, typename... P>
Callable make_method_callable(T *p_object, R (C::*p_method)(P...) const) {
	typedef CallableCustomMethodPointerC<C, R, P...> Custom;
	return Callable(memnew(Custom(static_cast<C *>(p_object), p_method)));
}

template <typename R, typename... P>
Callable make_static_method_callable(R (*p_function)(P...)) {
	typedef CallableCustomStaticMethodPointer<R, P...> Custom;
	return Callable(memnew(Custom(p_function)));
}
