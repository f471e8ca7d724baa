#pragma once

// The bind kinds: one class template per function shape, each instantiated
// once per signature. Heavy for the compiler; include only where classes
// bind methods (through core/object/class_db_bind.h).
//
//   MethodBindT      member returning nothing
//   MethodBindTC     const member returning nothing
//   MethodBindTR     member returning R
//   MethodBindTRC    const member returning R
//   MethodBindTS     static function returning nothing
//   MethodBindTRS    static function returning R
//   MethodBindVarArgT, MethodBindVarArgTR
//                    member taking (const Variant **, int, CallError &)
//
// `call` converts each argument (core/object/method_bind_args.h), ignores
// arguments beyond the parameters, takes missing trailing ones from the
// defaults and reports CALL_OK; a call that leaves a parameter with neither
// an argument nor a default is refused with CALL_ERROR_TOO_FEW_ARGUMENTS.
// `validated_call` and `ptrcall` check nothing. None of the paths checks the
// object it is given: callers pass a live object of the bind's class.

#include "core/object/method_bind.h"
#include "core/object/method_bind_args.h"

#include <type_traits>
#include <utility>

namespace method_bind_templates_local {

// The description of parameter p_arg of the pack, found by walking it.
template <typename... P>
PropertyInfo argument_info(int p_arg) {
	PropertyInfo info;
	int index = 0;
	((index++ == p_arg ? (void)(info = type_property_info<P>()) : (void)0), ...);
	return info;
}

template <typename... P>
Variant::Type argument_type(int p_arg) {
	static constexpr Variant::Type types[] = { type_variant_type<P>()..., Variant::NIL };
	return types[p_arg];
}

template <typename R>
PropertyInfo result_info() {
	if constexpr (std::is_void_v<R>) {
		return PropertyInfo();
	} else {
		return type_property_info<R>();
	}
}

template <typename R>
constexpr Variant::Type result_type() {
	if constexpr (std::is_void_v<R>) {
		return Variant::NIL;
	} else {
		return type_variant_type<R>();
	}
}

// The type of the bound function: a member (const or not) or a plain
// function.
template <typename T, typename R, bool CONST, bool STATIC, typename... P>
struct FunctionType {
	typedef R (T::*type)(P...);
};

template <typename T, typename R, typename... P>
struct FunctionType<T, R, true, false, P...> {
	typedef R (T::*type)(P...) const;
};

template <typename T, typename R, bool CONST, typename... P>
struct FunctionType<T, R, CONST, true, P...> {
	typedef R (*type)(P...);
};

} // namespace method_bind_templates_local

// The fixed-arity kinds share one implementation over the function shape.
// Static kinds hold a plain function pointer and ignore the object.
template <typename T, typename R, bool CONST, bool STATIC, typename... P>
class MethodBindFixed final : public MethodBind {
public:
	typedef typename method_bind_templates_local::FunctionType<T, R, CONST, STATIC, P...>::type Function;

private:
	static constexpr int ARITY = sizeof...(P);
	Function function;

	template <typename... Args>
	QUARN_FORCE_INLINE R _invoke(Object *p_object, Args &&...p_args) const {
		if constexpr (STATIC) {
			return function(std::forward<Args>(p_args)...);
		} else {
			return (static_cast<T *>(p_object)->*function)(std::forward<Args>(p_args)...);
		}
	}

	template <size_t... Is>
	Variant _call(Object *p_object, const Variant **p_sources, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			_invoke(p_object, bind_arg_t<P>::from_variant(*p_sources[Is])...);
			return Variant();
		} else {
			return bind_arg_t<R>::to_variant(_invoke(p_object, bind_arg_t<P>::from_variant(*p_sources[Is])...));
		}
	}

	template <size_t... Is>
	void _validated_call(Object *p_object, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			_invoke(p_object, bind_arg_t<P>::from_payload(p_args[Is])...);
		} else {
			bind_arg_t<R>::to_payload(r_ret, _invoke(p_object, bind_arg_t<P>::from_payload(p_args[Is])...));
		}
	}

	template <size_t... Is>
	void _ptrcall(Object *p_object, const void **p_args, void *r_ret, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			_invoke(p_object, bind_arg_t<P>::from_ptr(p_args[Is])...);
		} else {
			bind_arg_t<R>::to_ptr(r_ret, _invoke(p_object, bind_arg_t<P>::from_ptr(p_args[Is])...));
		}
	}

public:
	Variant::Type _gen_argument_type(int p_arg) const override {
		if (p_arg >= 0 && p_arg < ARITY) {
			return method_bind_templates_local::argument_type<P...>(p_arg);
		}
		return method_bind_templates_local::result_type<R>();
	}

	PropertyInfo _gen_argument_type_info(int p_arg) const override {
		if (p_arg >= 0 && p_arg < ARITY) {
			return method_bind_templates_local::argument_info<P...>(p_arg);
		}
		return method_bind_templates_local::result_info<R>();
	}

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		const Variant *sources[ARITY > 0 ? ARITY : 1];
		if (!_collect_arguments(p_args, p_arg_count, sources, r_error)) {
			return Variant();
		}
		return _call(p_object, sources, std::index_sequence_for<P...>());
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		_validated_call(p_object, p_args, r_ret, std::index_sequence_for<P...>());
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		_ptrcall(p_object, p_args, r_ret, std::index_sequence_for<P...>());
	}

	// Null when the type array cannot be allocated.
	static MethodBind *create(Function p_function) {
		MethodBindFixed *bind = memnew(MethodBindFixed(p_function));
		if (bind && !bind->has_argument_types()) {
			memdelete(bind);
			return nullptr;
		}
		return bind;
	}

private:
	explicit MethodBindFixed(Function p_function) :
			function(p_function) {
		if constexpr (STATIC) {
			if (_build_argument_types(ARITY)) {
				set_argument_count(ARITY);
			}
			_mark_static(true);
			_mark_returns(!std::is_void_v<R>);
		} else {
			_mark_returns(!std::is_void_v<R>);
			_mark_const(CONST);
			if (_build_argument_types(ARITY)) {
				set_argument_count(ARITY);
			}
		}
	}
};

template <typename T, typename... P>
using MethodBindT = MethodBindFixed<T, void, false, false, P...>;
template <typename T, typename... P>
using MethodBindTC = MethodBindFixed<T, void, true, false, P...>;
template <typename T, typename R, typename... P>
using MethodBindTR = MethodBindFixed<T, R, false, false, P...>;
template <typename T, typename R, typename... P>
using MethodBindTRC = MethodBindFixed<T, R, true, false, P...>;
template <typename... P>
using MethodBindTS = MethodBindFixed<void, void, false, true, P...>;
template <typename R, typename... P>
using MethodBindTRS = MethodBindFixed<void, R, false, true, P...>;

// The variadic kinds: the function takes the argument array as it comes and
// reports its own argument errors; the stored MethodInfo describes its
// parameters.
template <typename T, typename R>
class MethodBindVarArgBase : public MethodBind {
public:
	typedef R (T::*Function)(const Variant **, int, Callable::CallError &);

protected:
	Function function;
	MethodInfo method_info;

	MethodBindVarArgBase(Function p_function, const MethodInfo &p_info, bool p_return_nil_is_variant) :
			function(p_function),
			method_info(p_info) {
		const int count = method_info.arguments.size();
		if (_build_argument_types(count)) {
			set_argument_count(count);
		}
		if (p_return_nil_is_variant) {
			method_info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		_mark_returns(!std::is_void_v<R>);
	}

public:
	PropertyInfo _gen_argument_type_info(int p_arg) const override {
		if (p_arg < 0) {
			return method_bind_templates_local::result_info<R>();
		}
		if (p_arg < method_info.arguments.size()) {
			return method_info.arguments[p_arg];
		}
		return PropertyInfo(Variant::NIL, "arg_" + itos(p_arg), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}

	Variant::Type _gen_argument_type(int p_arg) const override {
		return _gen_argument_type_info(p_arg).type;
	}

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		T *instance = static_cast<T *>(p_object);
		if constexpr (std::is_void_v<R>) {
			(instance->*function)(p_args, p_arg_count, r_error);
			return Variant();
		} else {
			return bind_arg_t<R>::to_variant((instance->*function)(p_args, p_arg_count, r_error));
		}
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		_report_vararg_validated_call();
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		_report_vararg_ptrcall();
	}

	bool is_vararg() const override { return true; }

	// Neither the validated nor the pointer path can reach the function.
	virtual bool has_direct_calls() const { return false; }

	const MethodInfo &get_method_info() const { return method_info; }

	template <typename Kind>
	static MethodBind *create(Function p_function, const MethodInfo &p_info, bool p_return_nil_is_variant) {
		Kind *bind = memnew(Kind(p_function, p_info, p_return_nil_is_variant));
		if (bind && !bind->has_argument_types()) {
			memdelete(bind);
			return nullptr;
		}
		return bind;
	}
};

template <typename T>
class MethodBindVarArgT final : public MethodBindVarArgBase<T, void> {
	friend class MethodBindVarArgBase<T, void>;
	using MethodBindVarArgBase<T, void>::MethodBindVarArgBase;
};

template <typename T, typename R>
class MethodBindVarArgTR final : public MethodBindVarArgBase<T, R> {
	friend class MethodBindVarArgBase<T, R>;
	using MethodBindVarArgBase<T, R>::MethodBindVarArgBase;
};

/* Factories: the bind of a function, its instance class set to the class
   that declares it (static binds get theirs from the registry). Null when
   the bind cannot be made. */

template <typename T, typename... P>
MethodBind *make_method_bind(void (T::*p_method)(P...)) {
	MethodBind *bind = MethodBindT<T, P...>::create(p_method);
	if (bind) {
		bind->set_instance_class(T::get_class_static());
	}
	return bind;
}

template <typename T, typename... P>
MethodBind *make_method_bind(void (T::*p_method)(P...) const) {
	MethodBind *bind = MethodBindTC<T, P...>::create(p_method);
	if (bind) {
		bind->set_instance_class(T::get_class_static());
	}
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *make_method_bind(R (T::*p_method)(P...)) {
	MethodBind *bind = MethodBindTR<T, R, P...>::create(p_method);
	if (bind) {
		bind->set_instance_class(T::get_class_static());
	}
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *make_method_bind(R (T::*p_method)(P...) const) {
	MethodBind *bind = MethodBindTRC<T, R, P...>::create(p_method);
	if (bind) {
		bind->set_instance_class(T::get_class_static());
	}
	return bind;
}

template <typename R, typename... P>
MethodBind *make_static_method_bind(R (*p_function)(P...)) {
	if constexpr (std::is_void_v<R>) {
		return MethodBindTS<P...>::create(p_function);
	} else {
		return MethodBindTRS<R, P...>::create(p_function);
	}
}

template <typename T, typename R>
MethodBind *make_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBind *bind = nullptr;
	if constexpr (std::is_void_v<R>) {
		bind = MethodBindVarArgBase<T, R>::template create<MethodBindVarArgT<T>>(p_method, p_info, p_return_nil_is_variant);
	} else {
		bind = MethodBindVarArgBase<T, R>::template create<MethodBindVarArgTR<T, R>>(p_method, p_info, p_return_nil_is_variant);
	}
	if (bind) {
		bind->set_instance_class(T::get_class_static());
	}
	return bind;
}
