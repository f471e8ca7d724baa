#pragma once

// MethodBind: the type-erased handle of one bound native method, through
// which scripts, extensions, callables and the engine's own dynamic calls
// reach it by name. The class registry creates one per registered method,
// gives it its name, defaults and flags, and owns it.
//
// Three call paths:
// - call: Variant arguments, converted one by one, missing trailing ones
//   taken from the defaults;
// - validated_call: Variant arguments whose types the caller has checked,
//   exactly one per parameter, read straight from their payloads;
// - ptrcall: pointers to native values in the fixed encodings of
//   core/object/method_bind_args.h.
//
// A bind also describes its method: parameter count, types and
// descriptions, return value, defaults, flags and the signature hash by
// which the registry finds a method by name and shape. The bind kinds
// themselves (one template per function shape) are in
// core/object/method_bind_templates.h; include that only where classes bind
// methods.

#include "core/object/property_info.h"
#include "core/variant/callable.h"

class Object;

class MethodBind {
	int32_t method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int32_t default_argument_count = 0;
	int32_t argument_count = 0;
	bool static_flag = false;
	bool const_flag = false;
	bool returns_flag = false;

protected:
	// argument_count + 1 types: the return type, then each parameter's.
	Variant::Type *argument_types = nullptr;

	// Fills argument_types from _gen_argument_type: -1 first, then each
	// parameter. False when the array cannot be allocated.
	bool _build_argument_types(int p_count);
	QUARN_FORCE_INLINE bool has_argument_types() const { return argument_types != nullptr; }
	void _mark_returns(bool p_returns) { returns_flag = p_returns; }
	void _mark_const(bool p_const) { const_flag = p_const; }
	void _mark_static(bool p_static) { static_flag = p_static; }

	// The sources of call's parameters: the arguments given, then the
	// defaults for the missing trailing ones. Sets CALL_OK, or refuses with
	// CALL_ERROR_TOO_FEW_ARGUMENTS when a parameter has neither.
	bool _collect_arguments(const Variant **p_args, int p_arg_count, const Variant **r_sources, Callable::CallError &r_error) const;
	// The reports of the variadic kinds, which have neither path.
	static void _report_vararg_validated_call();
	static void _report_vararg_ptrcall();

	MethodBind();

public:
	// The type and description of parameter p_arg as the bind kind gives
	// them; -1 (and any index outside the parameters) asks for the return
	// value.
	virtual Variant::Type _gen_argument_type(int p_arg) const = 0;
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const = 0;
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	virtual ~MethodBind();

	QUARN_FORCE_INLINE int get_method_id() const { return method_id; }
	QUARN_FORCE_INLINE bool is_const() const { return const_flag; }
	QUARN_FORCE_INLINE bool is_static() const { return static_flag; }
	QUARN_FORCE_INLINE bool has_return() const { return returns_flag; }

	void set_argument_count(int p_count) { argument_count = p_count; }
	QUARN_FORCE_INLINE int get_argument_count() const { return argument_count; }

	void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	QUARN_FORCE_INLINE const StringName &get_instance_class() const { return instance_class; }

	void set_name(const StringName &p_name) { name = p_name; }
	StringName get_name() const { return name; }

	void set_hint_flags(uint32_t p_flags) { hint_flags = p_flags; }
	// The registered flags, with METHOD_FLAG_CONST, METHOD_FLAG_VARARG and
	// METHOD_FLAG_STATIC added as the method is.
	uint32_t get_hint_flags() const;

	// The defaults of the last parameters, in parameter order.
	void set_default_arguments(const Vector<Variant> &p_defaults);
	QUARN_FORCE_INLINE const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	QUARN_FORCE_INLINE int get_default_argument_count() const { return default_argument_count; }
	bool has_default_argument(int p_arg) const;
	// NIL for a parameter without a default.
	Variant get_default_argument(int p_arg) const;

	// The type of parameter p_arg; -1 gives the return type.
	QUARN_FORCE_INLINE Variant::Type get_argument_type(int p_arg) const { return argument_types ? argument_types[p_arg + 1] : Variant::NIL; }
	// The description of a parameter; outside the parameters (also -1) an
	// index report and the empty description.
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const;

	// The signature hash of the method (MethodInfo::signature_hash).
	uint32_t get_hash() const;

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};
