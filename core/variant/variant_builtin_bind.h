#pragma once

// Templates that make the entry points of a built-in method from the
// operation that implements it, for the registration sources only (one per
// family of types). A form names the operation and how it gets its receiver:
//
//   BuiltinMember<&Vector2::dot>               a member function of the value
//                                              type, const or not
//   BuiltinSelf<&func_Array_sort, false>       a free function whose first
//                                              parameter points at the value;
//                                              the flag says whether it is const
//   BuiltinStatic<&Vector2::from_angle>        a function without receiver
//   BuiltinStringNameMember<&String::to_upper> a String member registered for
//                                              StringName: it runs on a
//                                              temporary String of the name
//   BuiltinVararg<&func, RET, HAS_RET, CONST, ARGC, ARG_TYPE>
//                                              a function that takes the
//                                              argument array itself:
//                                              void func(T *self, const Variant **args,
//                                                        int argc, Variant &r_ret,
//                                                        Callable::CallError &r_error)
//
// Each form has the three entry points (call, validated_call, ptrcall) and
// descriptor(), which fills a BuiltinMethodDescriptor: the flags, the result
// type, the parameter count and a parameter-type function shared by every
// method with the same parameter types. Registration then reads:
//
//   bind_builtin_method<BuiltinMember<&Vector2::limit_length>>(Variant::VECTOR2, "limit_length", { Variant(1.0) });
//
// The checked call fills missing trailing arguments from the defaults (too
// few even with them: CALL_ERROR_TOO_FEW_ARGUMENTS, expected = the parameter
// count, nothing run), ignores extra ones and converts each to its
// parameter's type without refusing any. The validated call reads the
// payloads of arguments already of the declared types and writes the result
// into a result value already of the result type; the pointer call works on
// raw values in the pointer-call encoding (see core/object/method_bind_args.h).
// Neither checks anything.

#include "core/object/method_bind_args.h"
#include "core/variant/variant_builtin_registry.h"

#include <type_traits>
#include <utility>

namespace builtin_bind {

template <typename T>
using Base = type_info_base_t<T>;

// The Variant type of a parameter or result; enumerations are integers and
// a Variant is NIL (any value).
template <typename T>
constexpr Variant::Type variant_type_of() {
	if constexpr (std::is_enum_v<Base<T>>) {
		return Variant::INT;
	} else {
		return TypeInfo<Base<T>>::VARIANT_TYPE;
	}
}

// One shared parameter-type function per list of parameter types.
template <Variant::Type... T>
struct ArgTypeList {
	static Variant::Type get(int p_arg) {
		constexpr Variant::Type types[] = { T..., Variant::NIL };
		return (p_arg >= 0 && p_arg < int(sizeof...(T))) ? types[p_arg] : Variant::NIL;
	}
};

// The arguments of a checked call: the given ones, then the defaults of the
// missing trailing parameters. False (with CALL_ERROR_TOO_FEW_ARGUMENTS)
// when the defaults do not cover them; otherwise r_error is CALL_OK.
bool gather_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defaults, int p_count, const Variant **r_args, Callable::CallError &r_error);

enum ReceiverKind {
	RECEIVER_VALUE, // the value itself
	RECEIVER_NAME_AS_STRING, // a temporary String of a StringName
	RECEIVER_NONE, // static
};

template <auto M>
struct MemberOp {
	template <typename C, typename... A>
	static QUARN_FORCE_INLINE decltype(auto) run(C *p_self, A &&...p_args) { return (p_self->*M)(std::forward<A>(p_args)...); }
};

template <auto F>
struct SelfOp {
	template <typename C, typename... A>
	static QUARN_FORCE_INLINE decltype(auto) run(C *p_self, A &&...p_args) { return F(p_self, std::forward<A>(p_args)...); }
};

template <auto F>
struct StaticOp {
	template <typename C, typename... A>
	static QUARN_FORCE_INLINE decltype(auto) run(C *, A &&...p_args) { return F(std::forward<A>(p_args)...); }
};

// The entry points of one operation Op with result R and parameters P on a
// receiver of class C (void for none).
template <typename Op, typename R, typename C, ReceiverKind RECEIVER, bool IS_CONST, bool CLEARS_NIL_RESULT, typename... P>
struct Entries {
	static constexpr int ARGUMENT_COUNT = int(sizeof...(P));
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;

	static constexpr Variant::Type base_type() {
		if constexpr (RECEIVER == RECEIVER_NONE) {
			return Variant::NIL;
		} else if constexpr (RECEIVER == RECEIVER_NAME_AS_STRING) {
			return Variant::STRING_NAME;
		} else {
			return variant_type_of<C>();
		}
	}
	// The owning type, NIL for a static method (registration names it).
	static constexpr Variant::Type BASE_TYPE = base_type();

	template <typename Self, typename... A>
	static QUARN_FORCE_INLINE void run_to_variant(Self *p_self, Variant &r_ret, A &&...p_args) {
		if constexpr (HAS_RETURN) {
			r_ret = BindArg<Base<R>>::to_variant(Op::run(p_self, std::forward<A>(p_args)...));
		} else {
			Op::run(p_self, std::forward<A>(p_args)...);
		}
	}

	template <size_t... I>
	static void call_with(Variant *p_base, const Variant **p_args, Variant &r_ret, std::index_sequence<I...>) {
		if constexpr (RECEIVER == RECEIVER_NONE) {
			run_to_variant((void *)nullptr, r_ret, BindArg<Base<P>>::from_variant(*p_args[I])...);
		} else if constexpr (RECEIVER == RECEIVER_NAME_AS_STRING) {
			String self = *VariantPayloadAccess::get_string_name(p_base);
			run_to_variant(&self, r_ret, BindArg<Base<P>>::from_variant(*p_args[I])...);
		} else {
			run_to_variant(VariantTypeTraits<BASE_TYPE>::get(p_base), r_ret, BindArg<Base<P>>::from_variant(*p_args[I])...);
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if constexpr (!HAS_RETURN && CLEARS_NIL_RESULT) {
			r_ret.clear();
		}
		if constexpr (ARGUMENT_COUNT > 0) {
			const Variant *args[ARGUMENT_COUNT];
			if (!gather_arguments(p_args, p_argcount, p_defaults, ARGUMENT_COUNT, args, r_error)) {
				return;
			}
			call_with(p_base, args, r_ret, std::index_sequence_for<P...>());
		} else {
			r_error.error = Callable::CallError::CALL_OK;
			call_with(p_base, p_args, r_ret, std::index_sequence_for<P...>());
		}
	}

	template <typename Self, typename... A>
	static QUARN_FORCE_INLINE void run_to_payload(Self *p_self, Variant *r_ret, A &&...p_args) {
		if constexpr (HAS_RETURN) {
			BindArg<Base<R>>::to_payload(r_ret, Op::run(p_self, std::forward<A>(p_args)...));
		} else {
			Op::run(p_self, std::forward<A>(p_args)...);
		}
	}

	template <size_t... I>
	static void validated_with(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		if constexpr (RECEIVER == RECEIVER_NONE) {
			run_to_payload((void *)nullptr, r_ret, BindArg<Base<P>>::from_payload(p_args[I])...);
		} else if constexpr (RECEIVER == RECEIVER_NAME_AS_STRING) {
			String self = *VariantPayloadAccess::get_string_name(p_base);
			run_to_payload(&self, r_ret, BindArg<Base<P>>::from_payload(p_args[I])...);
		} else {
			run_to_payload(VariantTypeTraits<BASE_TYPE>::get(p_base), r_ret, BindArg<Base<P>>::from_payload(p_args[I])...);
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		validated_with(p_base, p_args, r_ret, std::index_sequence_for<P...>());
	}

	template <typename Self, typename... A>
	static QUARN_FORCE_INLINE void run_to_ptr(Self *p_self, void *r_ret, A &&...p_args) {
		if constexpr (HAS_RETURN) {
			BindArg<Base<R>>::to_ptr(r_ret, Op::run(p_self, std::forward<A>(p_args)...));
		} else {
			Op::run(p_self, std::forward<A>(p_args)...);
		}
	}

	template <size_t... I>
	static void ptrcall_with(void *p_base, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		if constexpr (RECEIVER == RECEIVER_NONE) {
			run_to_ptr((void *)nullptr, r_ret, BindArg<Base<P>>::from_ptr(p_args[I])...);
		} else if constexpr (RECEIVER == RECEIVER_NAME_AS_STRING) {
			String self = *static_cast<const StringName *>(p_base);
			run_to_ptr(&self, r_ret, BindArg<Base<P>>::from_ptr(p_args[I])...);
		} else {
			run_to_ptr(static_cast<C *>(p_base), r_ret, BindArg<Base<P>>::from_ptr(p_args[I])...);
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		ptrcall_with(p_base, p_args, r_ret, std::index_sequence_for<P...>());
	}

	static BuiltinMethodDescriptor descriptor() {
		BuiltinMethodDescriptor d;
		d.call = &call;
		d.validated_call = &validated_call;
		d.ptrcall = &ptrcall;
		d.is_const = IS_CONST;
		d.is_static = RECEIVER == RECEIVER_NONE;
		d.has_return_value = HAS_RETURN;
		d.is_vararg = false;
		if constexpr (HAS_RETURN) {
			d.return_type = variant_type_of<R>();
		}
		d.argument_count = ARGUMENT_COUNT;
		d.get_argument_type = &ArgTypeList<variant_type_of<P>()...>::get;
		return d;
	}
};

// The entry points of a function that handles its own argument list.
template <auto F, typename C, Variant::Type RETURN_TYPE, bool HAS_RETURN, bool IS_CONST, int ARGUMENT_COUNT, Variant::Type ARGUMENT_TYPE>
struct VarargEntries {
	static constexpr Variant::Type BASE_TYPE = variant_type_of<C>();

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		F(VariantTypeTraits<BASE_TYPE>::get(p_base), p_args, p_argcount, r_ret, r_error);
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError error;
		Variant ret;
		F(VariantTypeTraits<BASE_TYPE>::get(p_base), p_args, p_argcount, ret, error);
		if constexpr (HAS_RETURN) {
			*r_ret = ret;
		}
	}

	// Every argument points at a Variant.
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		Vector<Variant> copies;
		copies.resize(p_argcount);
		Vector<const Variant *> pointers;
		pointers.resize(p_argcount);
		Variant *copy = copies.ptrw();
		const Variant **pointer = pointers.ptrw();
		for (int i = 0; i < p_argcount; i++) {
			copy[i] = *static_cast<const Variant *>(p_args[i]);
			pointer[i] = &copy[i];
		}
		Variant base = *static_cast<const C *>(p_base);
		Variant ret;
		Callable::CallError error;
		F(VariantTypeTraits<BASE_TYPE>::get(&base), p_argcount ? pointer : nullptr, p_argcount, ret, error);
		if constexpr (HAS_RETURN) {
			if constexpr (RETURN_TYPE == Variant::NIL) {
				*static_cast<Variant *>(r_ret) = ret;
			} else {
				typedef VariantNative<RETURN_TYPE> Result;
				BindArg<Result>::to_ptr(r_ret, BindArg<Result>::from_variant(ret));
			}
		}
	}

	static Variant::Type get_argument_type(int p_arg) { return ARGUMENT_TYPE; }

	static BuiltinMethodDescriptor descriptor() {
		BuiltinMethodDescriptor d;
		d.call = &call;
		d.validated_call = &validated_call;
		d.ptrcall = &ptrcall;
		d.is_const = IS_CONST;
		d.is_static = false;
		d.has_return_value = HAS_RETURN;
		d.is_vararg = true;
		d.return_type = RETURN_TYPE;
		d.argument_count = ARGUMENT_COUNT;
		d.get_argument_type = &get_argument_type;
		return d;
	}
};

} // namespace builtin_bind

template <auto M, typename F = decltype(M)>
struct BuiltinMember;
template <auto M, typename R, typename C, typename... P>
struct BuiltinMember<M, R (C::*)(P...) const> : builtin_bind::Entries<builtin_bind::MemberOp<M>, R, const C, builtin_bind::RECEIVER_VALUE, true, true, P...> {};
template <auto M, typename R, typename C, typename... P>
struct BuiltinMember<M, R (C::*)(P...)> : builtin_bind::Entries<builtin_bind::MemberOp<M>, R, C, builtin_bind::RECEIVER_VALUE, false, true, P...> {};

template <auto M, typename F = decltype(M)>
struct BuiltinStringNameMember;
template <auto M, typename R, typename... P>
struct BuiltinStringNameMember<M, R (String::*)(P...) const> : builtin_bind::Entries<builtin_bind::MemberOp<M>, R, String, builtin_bind::RECEIVER_NAME_AS_STRING, true, true, P...> {};

template <auto F, bool IS_CONST, typename Fn = decltype(F)>
struct BuiltinSelf;
template <auto F, bool IS_CONST, typename R, typename C, typename... P>
struct BuiltinSelf<F, IS_CONST, R (*)(C *, P...)> : builtin_bind::Entries<builtin_bind::SelfOp<F>, R, C, builtin_bind::RECEIVER_VALUE, IS_CONST, false, P...> {};

template <auto F, typename Fn = decltype(F)>
struct BuiltinStatic;
template <auto F, typename R, typename... P>
struct BuiltinStatic<F, R (*)(P...)> : builtin_bind::Entries<builtin_bind::StaticOp<F>, R, void, builtin_bind::RECEIVER_NONE, false, false, P...> {};

template <auto F, Variant::Type RETURN_TYPE, bool HAS_RETURN, bool IS_CONST, int ARGUMENT_COUNT = 0, Variant::Type ARGUMENT_TYPE = Variant::NIL, typename Fn = decltype(F)>
struct BuiltinVararg;
template <auto F, Variant::Type RETURN_TYPE, bool HAS_RETURN, bool IS_CONST, int ARGUMENT_COUNT, Variant::Type ARGUMENT_TYPE, typename C>
struct BuiltinVararg<F, RETURN_TYPE, HAS_RETURN, IS_CONST, ARGUMENT_COUNT, ARGUMENT_TYPE, void (*)(C *, const Variant **, int, Variant &, Callable::CallError &)> : builtin_bind::VarargEntries<F, std::remove_const_t<C>, RETURN_TYPE, HAS_RETURN, IS_CONST, ARGUMENT_COUNT, ARGUMENT_TYPE> {};

// Registers a method of a form for p_type (which must be the form's own
// type, unless the form is static).
template <typename Form>
void bind_builtin_method(Variant::Type p_type, const char *p_name, const Vector<Variant> &p_default_arguments = Vector<Variant>(), const Vector<String> &p_argument_names = Vector<String>()) {
	ERR_FAIL_COND_MSG(Form::BASE_TYPE != Variant::NIL && Form::BASE_TYPE != p_type, "A built-in method's form belongs to another type.");
	register_builtin_method(p_type, p_name, p_argument_names, p_default_arguments, Form::descriptor());
}

// Registers an older signature of a method the type already has.
template <typename Form>
void bind_builtin_compat_method(Variant::Type p_type, const char *p_name, const Vector<Variant> &p_default_arguments = Vector<Variant>(), const Vector<String> &p_argument_names = Vector<String>()) {
	ERR_FAIL_COND_MSG(Form::BASE_TYPE != Variant::NIL && Form::BASE_TYPE != p_type, "A built-in method's form belongs to another type.");
	register_builtin_compat_method(p_type, p_name, p_argument_names, p_default_arguments, Form::descriptor());
}
