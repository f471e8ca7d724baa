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

class CallableCustomBind : public CallableCustom {
	Callable callable;
	Vector<Variant> binds;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	// Equal and ordered by the target, then by the number of bound values
	// (the values themselves do not enter, nor the hash).
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_base_comparator() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	const Callable &get_callable() const { return callable; }
	const Vector<Variant> &get_binds() const { return binds; }

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

class CallableCustomUnbind : public CallableCustom {
	Callable callable;
	int argcount;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	// Equal and ordered by the target, then by the number dropped.
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	const Callable *get_base_comparator() const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	const Callable &get_callable() const { return callable; }
	int get_unbinds() const { return argcount; }

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
