#pragma once

// What the point-graph and the grid searches share, for their sources only:
// the open-list order and the call of a cost override that a script or a
// native extension supplies.

#include "core/object/object.h"
#include "core/object/overridable_method.h"
#include "core/object/property_info.h"

namespace a_star_common {

// Open-list order over points with f_score and g_score: true when p_a is
// worse than p_b (a higher f_score, or the same f_score nearer the start).
// The heap keeps a point that nothing is better than on top.
template <typename P>
struct WorsePoint {
	QUARN_FORCE_INLINE bool operator()(const P *p_a, const P *p_b) const {
		if (p_a->f_score > p_b->f_score) {
			return true;
		}
		if (p_a->f_score < p_b->f_score) {
			return false;
		}
		return p_a->g_score < p_b->g_score;
	}
};

// The signature hash of an override taking two arguments of p_arg_type.
inline uint32_t override_hash(const char *p_name, Variant::Type p_arg_type, Variant::Type p_return_type, const char *p_arg_a, const char *p_arg_b) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(p_return_type, "");
	info.arguments.push_back(PropertyInfo(p_arg_type, p_arg_a));
	info.arguments.push_back(PropertyInfo(p_arg_type, p_arg_b));
	return info.signature_hash();
}

// The answer of a script or extension override of p_name with the two
// arguments: true with r_result set when one answered. An object with
// neither a script nor an extension costs two tests.
template <typename R, typename A>
bool call_override(const Object *p_object, const char *p_name, void *&r_function, uint32_t (*p_hash)(), const A &p_a, const A &p_b, R &r_result) {
	if (p_object->get_script_instance() == nullptr && p_object->_get_extension() == nullptr) {
		return false;
	}
	const StringName name(p_name);
	const Variant args[2] = { Variant(p_a), Variant(p_b) };
	const Variant *arg_pointers[2] = { &args[0], &args[1] };
	Variant ret;
	if (OverridableMethod::call_script(p_object, name, arg_pointers, 2, ret)) {
		r_result = R(ret);
		return true;
	}
	if (p_object->_get_extension() == nullptr) {
		return false;
	}
	const void *native_args[2] = { &p_a, &p_b };
	if constexpr (std::is_same_v<R, bool>) {
		uint8_t native = 0;
		if (OverridableMethod::call_extension(p_object, r_function, name, p_hash(), native_args, &native)) {
			r_result = native != 0;
			return true;
		}
	} else {
		double native = 0;
		if (OverridableMethod::call_extension(p_object, r_function, name, p_hash(), native_args, &native)) {
			r_result = R(native);
			return true;
		}
	}
	return false;
}

} // namespace a_star_common
