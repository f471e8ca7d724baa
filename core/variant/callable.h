#pragma once

// Callable: the value that names something to call. Three forms:
// - null: nothing to call (empty method name, zero word);
// - standard: a method name on an object known by its ObjectID, looked up in
//   the object database at each use, so a callable never keeps its object
//   alive;
// - custom: a pointer to a reference-counted CallableCustom, which implements
//   calling, comparison and text itself.
// A Callable is 16 bytes: the method name, then the object id or the custom
// pointer.
//
// Signal: one signal of one object, by name and ObjectID (16 bytes).
//
// Both compare and hash by value, so they can be dictionary keys.

#include "core/object/object_id.h"
#include "core/string/string_name.h"

#include <atomic>

class Object;
class Variant;
class CallableCustom;
class Array;

class Callable {
	StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

	// Takes a reference on p_custom for a copy; false when its count has
	// already fallen to 0 (the custom callable is being destroyed).
	static bool _take_custom_reference(CallableCustom *p_custom);
	static void _release_custom(CallableCustom *p_custom);

public:
	// The result record of every dynamic call.
	struct CallError {
		enum Error : int32_t {
			CALL_OK,
			CALL_ERROR_INVALID_METHOD,
			CALL_ERROR_INVALID_ARGUMENT, // expected is the expected type
			CALL_ERROR_TOO_MANY_ARGUMENTS, // expected is the number of arguments
			CALL_ERROR_TOO_FEW_ARGUMENTS, // expected is the number of arguments
			CALL_ERROR_INSTANCE_IS_NULL,
			CALL_ERROR_METHOD_NOT_CONST, // a const method was asked for
		};
		Error error = Error::CALL_OK;
		int32_t argument = 0;
		int32_t expected = 0;
	};

	// Calls the target: a custom callable through its own call, a standard
	// one through the object's callp. A null callable, a custom one that is
	// no longer valid and a standard one whose object is gone give
	// CALL_ERROR_INSTANCE_IS_NULL and a NIL result.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// The call with the array's elements as arguments; the error is dropped.
	Variant callv(const Array &p_arguments) const;
	// The call with the given values (defined with Variant).
	template <typename... VarArgs>
	Variant call(VarArgs... p_args) const;
	// Queues the call on the calling thread's call queue, or the main
	// message queue when the thread has none; its failure is reported when
	// it runs.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	template <typename... VarArgs>
	void call_deferred(VarArgs... p_args) const;
	// A remote call through the object's "rpc_id" (a custom callable through
	// its own rpc); the inner call's error comes back in r_call_error.
	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// A new callable that appends copies of the values to every call's
	// arguments (made even for no values).
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	template <typename... VarArgs>
	Callable bind(VarArgs... p_args) const;
	// As bindp with the array's elements; an empty array gives this callable.
	Callable bindv(const Array &p_arguments) const;
	// A new callable that drops the last p_argcount arguments of every call.
	Callable unbind(int p_argcount) const;

	QUARN_FORCE_INLINE bool is_null() const { return method.is_empty() && object == 0; }
	QUARN_FORCE_INLINE bool is_custom() const { return method.is_empty() && custom != nullptr; }
	QUARN_FORCE_INLINE bool is_standard() const { return !method.is_empty(); }
	// Custom: the custom callable's own validity. Standard: the object lives
	// and has the method.
	bool is_valid() const;

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;

	// How many arguments a call takes; r_is_valid false when that is unknown.
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	int get_unbound_arguments_count() const;
	// The values that the callable adds after the caller's arguments.
	void collect_bound_arguments(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	// The callable that decides comparisons: a wrapper's innermost target, or
	// this callable.
	const Callable *get_base_comparator() const;

	uint32_t hash() const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	bool operator<(const Callable &p_callable) const;

	void operator=(const Callable &p_callable);

	operator String() const;

	// A callable on a method of a value: an object's method for an object,
	// a method name without object for Nil, a built-in method of the value
	// for anything else.
	static Callable create(const Variant &p_variant, const StringName &p_method);

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	// Takes over a new custom callable (its initial reference).
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

// The base of custom call targets. A new one has a count of 1 and is not yet
// referenced; exactly one Callable constructor takes it over, and the last
// Callable released deletes it.
class CallableCustom {
	friend class Callable;

	std::atomic<uint32_t> ref_count { 1 };
	bool referenced = false;

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	virtual CompareEqualFunc get_compare_equal_func() const = 0;
	virtual CompareLessFunc get_compare_less_func() const = 0;
	// Whether an object lives under the id that get_object gives.
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *get_base_comparator() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom() {}
	virtual ~CallableCustom() {}
	CallableCustom(const CallableCustom &) = delete;
	CallableCustom &operator=(const CallableCustom &) = delete;
};

// A callable as "less than": calls it with the two values and takes the
// result's truth. A failed call is reported and counts as false.
struct CallableComparator {
	const Callable &func;

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};

// A signal's operations look its object up at each use and forward to it; a
// signal whose object is gone reports (connecting, disconnecting, the
// connection queries) or answers neutrally.
class Signal {
	StringName name;
	ObjectID object;

public:
	QUARN_FORCE_INLINE bool is_null() const { return object.is_null() && name.is_empty(); }
	Object *get_object() const;
	QUARN_FORCE_INLINE ObjectID get_object_id() const { return object; }
	QUARN_FORCE_INLINE StringName get_name() const { return name; }

	// ERR_UNCONFIGURED when the object is gone.
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	// The connections as Dictionaries with "signal", "callable" and
	// "flags"; empty when the object is gone.
	Array get_connections() const;
	// ERR_INVALID_DATA, silently, when the object is gone.
	Error emit(const Variant **p_arguments, int p_argcount) const;

	bool operator==(const Signal &p_signal) const;
	bool operator!=(const Signal &p_signal) const;
	// By object id first, then by the address of the name's interned entry.
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	// A null object is reported and leaves the null signal.
	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};
