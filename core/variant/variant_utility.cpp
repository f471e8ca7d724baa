// The registry of the global utility functions: one record per function,
// found by its interned name, with its three entry points and signature, and
// the registration sequence that fills it.

#include "core/variant/variant_utility.h"

#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/variant/variant_builtin_bind.h"
#include "core/variant/vformat.h"

#include <type_traits>
#include <utility>

namespace variant_utility_local {

using builtin_bind::ArgTypeList;
using builtin_bind::Base;
using builtin_bind::variant_type_of;

// Every parameter of the any-type form is registered as any type.
template <typename T>
constexpr Variant::Type any_type = Variant::NIL;

struct UtilityFunctionRecord {
	Variant::UtilityCallFunc call = nullptr;
	Variant::ValidatedUtilityFunction validated_call = nullptr;
	Variant::PTRUtilityFunction ptrcall = nullptr;
	Vector<String> argnames;
	bool is_vararg = false;
	bool has_return_type = false;
	int32_t argcount = 0;
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;
	Variant::Type return_type = Variant::NIL;
	Variant::UtilityCategory category = Variant::UTILITY_CATEGORY_MATH;
};

// A function of native values: R f(P...).
template <auto F, typename Fn = decltype(F)>
struct Fixed;
template <auto F, typename R, typename... P>
struct Fixed<F, R (*)(P...)> {
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;

	template <size_t... I>
	static void call_with(Variant *r_ret, const Variant **p_args, std::index_sequence<I...>) {
		if constexpr (HAS_RETURN) {
			*r_ret = BindArg<Base<R>>::to_variant(F(BindArg<Base<P>>::from_variant(*p_args[I])...));
		} else {
			F(BindArg<Base<P>>::from_variant(*p_args[I])...);
		}
	}
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		call_with(r_ret, p_args, std::index_sequence_for<P...>());
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		call_with(r_ret, p_args, std::index_sequence_for<P...>());
	}
	template <size_t... I>
	static void ptrcall_with(void *r_ret, const void **p_args, std::index_sequence<I...>) {
		if constexpr (HAS_RETURN) {
			BindArg<Base<R>>::to_ptr(r_ret, F(BindArg<Base<P>>::from_ptr(p_args[I])...));
		} else {
			F(BindArg<Base<P>>::from_ptr(p_args[I])...);
		}
	}
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		ptrcall_with(r_ret, p_args, std::index_sequence_for<P...>());
	}
	static UtilityFunctionRecord record() {
		UtilityFunctionRecord r;
		r.call = &call;
		r.validated_call = &validated_call;
		r.ptrcall = &ptrcall;
		r.argcount = int32_t(sizeof...(P));
		r.get_argument_type = &ArgTypeList<variant_type_of<P>()...>::get;
		r.has_return_type = HAS_RETURN;
		if constexpr (HAS_RETURN) {
			r.return_type = variant_type_of<R>();
		}
		return r;
	}
};

// A function of any values that may refuse one: Variant f(CallError &, P...).
// Every argument is registered as any type; a native parameter converts it.
template <auto F, typename Fn = decltype(F)>
struct AnyType;
template <auto F, typename... P>
struct AnyType<F, Variant (*)(Callable::CallError &, P...)> {
	template <size_t... I>
	static Variant run(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		return F(r_error, BindArg<Base<P>>::from_variant(*p_args[I])...);
	}
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		*r_ret = run(p_args, r_error, std::index_sequence_for<P...>());
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError error;
		*r_ret = run(p_args, error, std::index_sequence_for<P...>());
	}
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		// Every argument is a Variant in this form.
		Callable::CallError error;
		*static_cast<Variant *>(r_ret) = run(reinterpret_cast<const Variant **>(p_args), error, std::index_sequence_for<P...>());
	}
	static UtilityFunctionRecord record() {
		UtilityFunctionRecord r;
		r.call = &call;
		r.validated_call = &validated_call;
		r.ptrcall = &ptrcall;
		r.argcount = int32_t(sizeof...(P));
		r.get_argument_type = &ArgTypeList<any_type<P>...>::get;
		r.has_return_type = true;
		r.return_type = Variant::NIL;
		return r;
	}
};

// A function that takes the argument list itself.
typedef void (*VarargBody)(Variant &r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

template <VarargBody F, Variant::Type RETURN_TYPE, bool HAS_RETURN, int ARGCOUNT>
struct Vararg {
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		Variant ret;
		F(ret, p_args, p_argcount, r_error);
		if constexpr (HAS_RETURN) {
			*r_ret = std::move(ret);
		}
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError error;
		Variant ret;
		F(ret, p_args, p_argcount, error);
		if constexpr (HAS_RETURN) {
			*r_ret = std::move(ret);
		}
	}
	// Every argument points at a Variant; the body runs on copies.
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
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
		Variant ret;
		if constexpr (HAS_RETURN) {
			validated_call(&ret, pointer, p_argcount);
			if constexpr (RETURN_TYPE == Variant::STRING) {
				*static_cast<String *>(r_ret) = ret.operator String();
			} else {
				*static_cast<Variant *>(r_ret) = ret;
			}
		} else {
			Callable::CallError error;
			F(ret, pointer, p_argcount, error);
		}
	}
	static Variant::Type get_argument_type(int p_arg) { return Variant::NIL; }
	static UtilityFunctionRecord record() {
		UtilityFunctionRecord r;
		r.call = &call;
		r.validated_call = &validated_call;
		r.ptrcall = &ptrcall;
		r.is_vararg = true;
		r.argcount = ARGCOUNT;
		r.get_argument_type = &get_argument_type;
		r.has_return_type = HAS_RETURN;
		r.return_type = RETURN_TYPE;
		return r;
	}
};

AHashMap<StringName, UtilityFunctionRecord> utility_function_table;
List<StringName> utility_function_names;

void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const UtilityFunctionRecord &p_record, Variant::UtilityCategory p_category) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionRecord bfi = p_record;
	bfi.argnames = p_argnames;
	if (!bfi.is_vararg) {
		const Vector<String> &argnames = bfi.argnames;
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name).utf8().get_data());
	}
	bfi.category = p_category;
	utility_function_table.insert(sname, bfi);
	utility_function_names.push_back(sname);
}

template <typename Form>
void bind(const char *p_name, const Vector<String> &p_argnames, Variant::UtilityCategory p_category) {
	register_utility_function(p_name, p_argnames, Form::record(), p_category);
}

const UtilityFunctionRecord *find(const StringName &p_name) {
	return utility_function_table.getptr(p_name);
}

} // namespace variant_utility_local

namespace vul = variant_utility_local;
typedef VariantUtilityFunctions VUF;

#define FUNC(m_name, ...) vul::bind<vul::Fixed<&VUF::m_name>>(#m_name, { __VA_ARGS__ }, category)
#define FUNC_ANY(m_name, ...) vul::bind<vul::AnyType<&VUF::m_name>>(#m_name, { __VA_ARGS__ }, category)
#define FUNC_VARARG(m_name, m_ret, m_has_ret, m_count) vul::bind<vul::Vararg<&VUF::m_name, m_ret, m_has_ret, m_count>>(#m_name, Vector<String>(), category)

void Variant::register_utility_functions() {
	UtilityCategory category = UTILITY_CATEGORY_MATH;
	FUNC(sin, "angle_rad");
	FUNC(cos, "angle_rad");
	FUNC(tan, "angle_rad");
	FUNC(sinh, "x");
	FUNC(cosh, "x");
	FUNC(tanh, "x");
	FUNC(asin, "x");
	FUNC(acos, "x");
	FUNC(atan, "x");
	FUNC(atan2, "y", "x");
	FUNC(asinh, "x");
	FUNC(acosh, "x");
	FUNC(atanh, "x");
	FUNC(sqrt, "x");
	FUNC(fmod, "x", "y");
	FUNC(fposmod, "x", "y");
	FUNC(posmod, "x", "y");
	FUNC_ANY(floor, "x");
	FUNC(floorf, "x");
	FUNC(floori, "x");
	FUNC_ANY(ceil, "x");
	FUNC(ceilf, "x");
	FUNC(ceili, "x");
	FUNC_ANY(round, "x");
	FUNC(roundf, "x");
	FUNC(roundi, "x");
	FUNC_ANY(abs, "x");
	FUNC(absf, "x");
	FUNC(absi, "x");
	FUNC_ANY(sign, "x");
	FUNC(signf, "x");
	FUNC(signi, "x");
	FUNC_ANY(snapped, "x", "step");
	FUNC(snappedf, "x", "step");
	FUNC(snappedi, "x", "step");
	FUNC(pow, "base", "exp");
	FUNC(log, "x");
	FUNC(exp, "x");
	FUNC(is_nan, "x");
	FUNC(is_inf, "x");
	FUNC(is_equal_approx, "a", "b");
	FUNC(is_zero_approx, "x");
	FUNC(is_finite, "x");
	FUNC(ease, "x", "curve");
	FUNC(step_decimals, "x");
	FUNC_ANY(lerp, "from", "to", "weight");
	FUNC(lerpf, "from", "to", "weight");
	FUNC(cubic_interpolate, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_angle, "from", "to", "pre", "post", "weight");
	FUNC(cubic_interpolate_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(cubic_interpolate_angle_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	FUNC(bezier_interpolate, "start", "control_1", "control_2", "end", "t");
	FUNC(bezier_derivative, "start", "control_1", "control_2", "end", "t");
	FUNC(angle_difference, "from", "to");
	FUNC(lerp_angle, "from", "to", "weight");
	FUNC(inverse_lerp, "from", "to", "weight");
	FUNC(remap, "value", "istart", "istop", "ostart", "ostop");
	FUNC(smoothstep, "from", "to", "x");
	FUNC(move_toward, "from", "to", "delta");
	FUNC(rotate_toward, "from", "to", "delta");
	FUNC(deg_to_rad, "deg");
	FUNC(rad_to_deg, "rad");
	FUNC(linear_to_db, "lin");
	FUNC(db_to_linear, "db");
	FUNC_ANY(wrap, "value", "min", "max");
	FUNC(wrapi, "value", "min", "max");
	FUNC(wrapf, "value", "min", "max");
	FUNC_VARARG(max, Variant::NIL, true, 2);
	FUNC(maxi, "a", "b");
	FUNC(maxf, "a", "b");
	FUNC_VARARG(min, Variant::NIL, true, 2);
	FUNC(mini, "a", "b");
	FUNC(minf, "a", "b");
	FUNC_ANY(clamp, "value", "min", "max");
	FUNC(clampi, "value", "min", "max");
	FUNC(clampf, "value", "min", "max");
	FUNC(nearest_po2, "value");
	FUNC(pingpong, "value", "length");

	category = UTILITY_CATEGORY_RANDOM;
	FUNC(randomize);
	FUNC(randi);
	FUNC(randf);
	FUNC(randi_range, "from", "to");
	FUNC(randf_range, "from", "to");
	FUNC(randfn, "mean", "deviation");
	FUNC(seed, "base");
	FUNC(rand_from_seed, "seed");

	category = UTILITY_CATEGORY_GENERAL;
	FUNC_ANY(weakref, "obj");
	FUNC(_typeof, "variable");
	FUNC(type_convert, "variant", "type");
	FUNC_VARARG(str, Variant::STRING, true, 1);
	FUNC(error_string, "error");
	FUNC(type_string, "type");
	FUNC_VARARG(print, Variant::NIL, false, 1);
	FUNC_VARARG(print_rich, Variant::NIL, false, 1);
	FUNC_VARARG(printerr, Variant::NIL, false, 1);
	FUNC_VARARG(printt, Variant::NIL, false, 1);
	FUNC_VARARG(prints, Variant::NIL, false, 1);
	FUNC_VARARG(printraw, Variant::NIL, false, 1);
	vul::bind<vul::Vararg<&VUF::print_verbose_text, Variant::NIL, false, 1>>("print_verbose", Vector<String>(), category);
	FUNC_VARARG(push_error, Variant::NIL, false, 1);
	FUNC_VARARG(push_warning, Variant::NIL, false, 1);
	FUNC(var_to_str, "variable");
	FUNC(str_to_var, "string");
	FUNC(var_to_bytes, "variable");
	FUNC(bytes_to_var, "bytes");
	FUNC(var_to_bytes_with_objects, "variable");
	FUNC(bytes_to_var_with_objects, "bytes");
	FUNC(hash, "variable");
	FUNC(instance_from_id, "instance_id");
	FUNC(is_instance_id_valid, "id");
	FUNC(is_instance_valid, "instance");
	FUNC(rid_allocate_id);
	FUNC(rid_from_int64, "base");
	FUNC(is_same, "a", "b");
}

#undef FUNC
#undef FUNC_ANY
#undef FUNC_VARARG

void Variant::unregister_utility_functions() {
	vul::utility_function_table.clear();
	vul::utility_function_names.clear();
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (!bfi->is_vararg) {
		if (p_argcount < bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
		if (p_argcount > bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
	}
	bfi->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return vul::find(p_name) != nullptr;
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->ptrcall : nullptr;
}

Variant::UtilityCategory Variant::get_utility_function_category(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->category : UTILITY_CATEGORY_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	if (!bfi) {
		return info;
	}
	info.name = p_name;
	info.return_value.type = bfi->return_type;
	if (bfi->has_return_type && bfi->return_type == Variant::NIL) {
		info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		info.arguments.push_back(PropertyInfo(bfi->get_argument_type(i), bfi->argnames[i]));
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->get_argument_type(p_arg) : Variant::NIL;
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	if (!bfi) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_arg, bfi->argnames.size(), String());
	ERR_FAIL_COND_V(bfi->is_vararg, String());
	return bfi->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->has_return_type : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	return bfi ? bfi->is_vararg : false;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const vul::UtilityFunctionRecord *bfi = vul::find(p_name);
	ERR_FAIL_NULL_V(bfi, 0);
	uint32_t hash = hash_murmur3_one_32(bfi->is_vararg);
	hash = hash_murmur3_one_32(bfi->has_return_type, hash);
	if (bfi->has_return_type) {
		hash = hash_murmur3_one_32(bfi->return_type, hash);
	}
	hash = hash_murmur3_one_32(bfi->argcount, hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32(bfi->get_argument_type(i), hash);
	}
	return hash_fmix32(hash);
}

void Variant::get_utility_function_list(List<StringName, DefaultAllocator> *r_functions) {
	for (const StringName &name : vul::utility_function_names) {
		r_functions->push_back(name);
	}
}

int Variant::get_utility_function_count() {
	return vul::utility_function_names.size();
}
