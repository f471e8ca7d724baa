#pragma once

// The custom callables that adapt another callable's arguments:
// CallableCustomBind appends stored values after every call's arguments,
// CallableCustomUnbind drops the last N arguments of every call. Each wraps a
// copy of its target, which may itself be a wrapper; the chain answers how
// many arguments it takes, which values it adds and how many it drops.
//
// Wrappers are immutable once made, so any number of threads may call one.

#include "core/templates/vector.h"
#include "core/variant/callable.h"

// What the two wrappers share: the target, and the answers that are the
// target's own (hash, text, validity, method, object, comparator).
class CallableCustomWrapper : public CallableCustom {
protected:
	Callable callable;

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	const Callable *get_base_comparator() const override;

	const Callable &get_callable() const { return callable; }

	explicit CallableCustomWrapper(const Callable &p_callable) :
			callable(p_callable) {}
};

class CallableCustomBind : public CallableCustomWrapper {
	Vector<Variant> binds;

	// The caller's arguments, then pointers to the bound values.
	void _gather_arguments(const Variant **r_arguments, const Variant **p_arguments, int p_argcount) const;

public:
	// Equal and ordered by the target, then by the number of bound values
	// (the values themselves do not enter, nor the hash).
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	const Vector<Variant> &get_binds() const { return binds; }
	// What equality and order compare besides the target.
	int adapted_count() const { return int(binds.size()); }

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

class CallableCustomUnbind : public CallableCustomWrapper {
	int argcount;

public:
	// Equal and ordered by the target, then by the number dropped.
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	int get_unbinds() const { return argcount; }
	int adapted_count() const { return argcount; }

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
