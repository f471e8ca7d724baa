#include "core/variant/callable_bind.h"

#include "core/variant/variant.h"

#include <algorithm>
#include <alloca.h>

/* CallableCustomBind */

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	return a->callable == b->callable && a->binds.size() == b->binds.size();
}

bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->binds.size() < b->binds.size();
}

uint32_t CallableCustomBind::hash() const {
	return callable.hash();
}

String CallableCustomBind::get_as_text() const {
	return callable;
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_compare_less_func() const {
	return _less_func;
}

bool CallableCustomBind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomBind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomBind::get_object() const {
	return callable.get_object_id();
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// The caller's arguments, then the bound values, without copies.
	const int bind_count = int(binds.size());
	const int total = p_argcount + bind_count;
	const Variant **args = total ? static_cast<const Variant **>(alloca(sizeof(Variant *) * total)) : nullptr;
	for (int i = 0; i < p_argcount; i++) {
		args[i] = p_arguments[i];
	}
	const Variant *bound = binds.ptr();
	for (int i = 0; i < bind_count; i++) {
		args[p_argcount + i] = &bound[i];
	}
	callable.callp(args, total, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	const int bind_count = int(binds.size());
	const int total = p_argcount + bind_count;
	const Variant **args = total ? static_cast<const Variant **>(alloca(sizeof(Variant *) * total)) : nullptr;
	for (int i = 0; i < p_argcount; i++) {
		args[i] = p_arguments[i];
	}
	const Variant *bound = binds.ptr();
	for (int i = 0; i < bind_count; i++) {
		args[p_argcount + i] = &bound[i];
	}
	return callable.rpcp(p_peer_id, args, total, r_call_error);
}

const Callable *CallableCustomBind::get_base_comparator() const {
	return callable.get_base_comparator();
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
		callable(p_callable), binds(p_binds) {}

/* CallableCustomUnbind */

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	return a->callable == b->callable && a->argcount == b->argcount;
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->argcount < b->argcount;
}

uint32_t CallableCustomUnbind::hash() const {
	return callable.hash();
}

String CallableCustomUnbind::get_as_text() const {
	return callable;
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_compare_less_func() const {
	return _less_func;
}

bool CallableCustomUnbind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomUnbind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomUnbind::get_object() const {
	return callable.get_object_id();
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

const Callable *CallableCustomUnbind::get_base_comparator() const {
	return callable.get_base_comparator();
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
		callable(p_callable), argcount(p_argcount) {}
