#include "core/object/method_bind.h"

#include "core/base/memory.h"

namespace method_bind_local {

// Binds are made while classes register, on the main thread.
int32_t next_method_id = 0;

} // namespace method_bind_local

MethodBind::MethodBind() :
		method_id(method_bind_local::next_method_id++) {
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

bool MethodBind::_build_argument_types(int p_count) {
	argument_count = p_count;
	Variant::Type *types = memnew_arr(Variant::Type, size_t(p_count) + 1);
	if (!types) {
		return false;
	}
	types[0] = _gen_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		types[i + 1] = _gen_argument_type(i);
	}
	argument_types = types;
	return true;
}

bool MethodBind::_collect_arguments(const Variant **p_args, int p_arg_count, const Variant **r_sources, Callable::CallError &r_error) const {
	const int default_count = default_arguments.size();
	if (p_arg_count + default_count < argument_count) {
		// Some parameter would have neither an argument nor a default.
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = argument_count;
		return false;
	}
	const Variant *defaults = default_arguments.ptr();
	for (int i = 0; i < argument_count; i++) {
		r_sources[i] = i < p_arg_count ? p_args[i] : &defaults[i + default_count - argument_count];
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

void MethodBind::_report_vararg_validated_call() {
	ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
}

void MethodBind::_report_vararg_ptrcall() {
	ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
}

uint32_t MethodBind::get_hint_flags() const {
	uint32_t flags = hint_flags;
	if (const_flag) {
		flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		flags |= METHOD_FLAG_VARARG;
	}
	if (static_flag) {
		flags |= METHOD_FLAG_STATIC;
	}
	return flags;
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defaults) {
	default_arguments = p_defaults;
	default_argument_count = default_arguments.size();
}

bool MethodBind::has_default_argument(int p_arg) const {
	const int k = p_arg - (argument_count - default_arguments.size());
	return k >= 0 && k < default_arguments.size();
}

Variant MethodBind::get_default_argument(int p_arg) const {
	const int k = p_arg - (argument_count - default_arguments.size());
	if (k < 0 || k >= default_arguments.size()) {
		return Variant();
	}
	return default_arguments[k];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return _gen_argument_type_info(p_argument);
}

PropertyInfo MethodBind::get_return_info() const {
	return _gen_argument_type_info(-1);
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_value = get_return_info();
	mi.flags = get_hint_flags();
	for (int i = 0; i < argument_count; i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_arguments = default_arguments;
	return mi.signature_hash();
}
