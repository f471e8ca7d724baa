#include "core/variant/callable_bind.h"

#include "core/variant/variant.h"

#include <algorithm>
#include <alloca.h>

namespace callable_bind_local {

// Equality and order of one wrapper kind: the targets first, then what the
// kind adapts (the number of values bound or of arguments dropped). Each kind
// has its own instantiation, so wrappers of two kinds never compare.
template <typename W>
bool wrapper_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const W *a = static_cast<const W *>(p_a);
	const W *b = static_cast<const W *>(p_b);
	return a->get_callable() == b->get_callable() && a->adapted_count() == b->adapted_count();
}

template <typename W>
bool wrapper_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const W *a = static_cast<const W *>(p_a);
	const W *b = static_cast<const W *>(p_b);
	if (a->get_callable() < b->get_callable()) {
		return true;
	}
	if (b->get_callable() < a->get_callable()) {
		return false;
	}
	return a->adapted_count() < b->adapted_count();
}

} // namespace callable_bind_local

/* CallableCustomWrapper */

uint32_t CallableCustomWrapper::hash() const {
	return callable.hash();
}

String CallableCustomWrapper::get_as_text() const {
	return callable;
}

bool CallableCustomWrapper::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomWrapper::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomWrapper::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomWrapper::get_base_comparator() const {
	return callable.get_base_comparator();
}

/* CallableCustomBind */

CallableCustom::CompareEqualFunc CallableCustomBind::get_compare_equal_func() const {
	return callable_bind_local::wrapper_equal<CallableCustomBind>;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_compare_less_func() const {
	return callable_bind_local::wrapper_less<CallableCustomBind>;
}

void CallableCustomBind::_gather_arguments(const Variant **r_arguments, const Variant **p_arguments, int p_argcount) const {
	for (int i = 0; i < p_argcount; i++) {
		r_arguments[i] = p_arguments[i];
	}
	const Variant *bound = binds.ptr();
	for (int64_t i = 0; i < binds.size(); i++) {
		r_arguments[p_argcount + i] = &bound[i];
	}
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// On the stack: the values are not copied.
	const int total = p_argcount + int(binds.size());
	const Variant **args = total ? static_cast<const Variant **>(alloca(sizeof(Variant *) * total)) : nullptr;
	_gather_arguments(args, p_arguments, p_argcount);
	callable.callp(args, total, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	const int total = p_argcount + int(binds.size());
	const Variant **args = total ? static_cast<const Variant **>(alloca(sizeof(Variant *) * total)) : nullptr;
	_gather_arguments(args, p_arguments, p_argcount);
	return callable.rpcp(p_peer_id, args, total, r_call_error);
}

int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (r_is_valid) {
		return count - int(binds.size()); // Negative when more values are bound than the target takes.
	}
	return 0;
}

int CallableCustomBind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count() + std::max(0, int(binds.size()) - callable.get_unbound_arguments_count());
}

void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	Vector<Variant> sub_bound_args;
	callable.collect_bound_arguments(sub_bound_args);
	const int sub_bound_count = int(sub_bound_args.size());
	const int sub_unbound_count = callable.get_unbound_arguments_count();

	if (sub_bound_count == 0 && sub_unbound_count == 0) {
		r_arguments = binds;
		return;
	}

	// An unbinding target drops trailing arguments: only the first values
	// of this wrapper get through to it.
	const int added_count = std::max(0, int(binds.size()) - sub_unbound_count);
	if (added_count == 0) {
		r_arguments = sub_bound_args;
		return;
	}
	r_arguments.resize(added_count + sub_bound_count);
	Variant *write = r_arguments.ptrw();
	for (int i = 0; i < added_count; i++) {
		write[i] = binds[i];
	}
	for (int i = 0; i < sub_bound_count; i++) {
		write[added_count + i] = sub_bound_args[i];
	}
}

int CallableCustomBind::get_unbound_arguments_count() const {
	return std::max(0, callable.get_unbound_arguments_count() - int(binds.size()));
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
		CallableCustomWrapper(p_callable), binds(p_binds) {}

/* CallableCustomUnbind */

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_compare_equal_func() const {
	return callable_bind_local::wrapper_equal<CallableCustomUnbind>;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_compare_less_func() const {
	return callable_bind_local::wrapper_less<CallableCustomUnbind>;
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return;
	}
	callable.callp(p_arguments, p_argcount - argcount, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return ERR_UNCONFIGURED;
	}
	return callable.rpcp(p_peer_id, p_arguments, p_argcount - argcount, r_call_error);
}

int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (r_is_valid) {
		return count + argcount;
	}
	return 0;
}

int CallableCustomUnbind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count();
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	callable.collect_bound_arguments(r_arguments);
}

int CallableCustomUnbind::get_unbound_arguments_count() const {
	return callable.get_unbound_arguments_count() + argcount;
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount) :
		CallableCustomWrapper(p_callable), argcount(p_argcount) {}
