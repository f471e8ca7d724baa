// The built-in methods of RID, NodePath, Callable and Signal. Most run the
// operation of the same name; the methods of Callable and Signal that take
// any number of arguments (call, call_deferred, rpc, rpc_id, bind, emit)
// have bodies of their own here.

#include "core/variant/variant_builtin_bind.h"

#include "core/string/node_path.h"
#include "core/templates/rid.h"

namespace variant_call_callable_local {

int callable_get_argument_count(Callable *p_instance) {
	return p_instance->get_argument_count();
}

Callable callable_bindv(Callable *p_instance, const Array &p_arguments) {
	return p_instance->bindv(p_arguments);
}

void callable_call(Callable *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_instance->callp(p_args, p_argcount, r_ret, r_error);
}

void callable_call_deferred(Callable *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_instance->call_deferredp(p_args, p_argcount);
}

void callable_rpc(Callable *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_instance->rpcp(0, p_args, p_argcount, r_error);
}

// The first argument is the peer, the rest go to the remote call.
void callable_rpc_id(Callable *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	p_instance->rpcp(int(int64_t(*p_args[0])), &p_args[1], p_argcount - 1, r_error);
}

void callable_bind(Callable *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_ret = p_instance->bindp(p_args, p_argcount);
}

void signal_emit(Signal *p_instance, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	p_instance->emit(p_args, p_argcount);
}

#define QUARN_BIND_MEMBER(m_type, m_class, m_name, ...) bind_builtin_method<BuiltinMember<&m_class::m_name>>(Variant::m_type, #m_name, ##__VA_ARGS__)

void register_rid_methods() {
	QUARN_BIND_MEMBER(RID, ::RID, is_valid);
	QUARN_BIND_MEMBER(RID, ::RID, get_id);
}

void register_node_path_methods() {
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, is_absolute);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_name_count);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_name);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_subname_count);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, hash);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_subname);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_concatenated_names);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_concatenated_subnames);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, slice, { Variant(2147483647) });
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, get_as_property_path);
	QUARN_BIND_MEMBER(NODE_PATH, NodePath, is_empty);
}

void register_callable_methods() {
	bind_builtin_method<BuiltinStatic<&Callable::create>>(Variant::CALLABLE, "create");
	QUARN_BIND_MEMBER(CALLABLE, Callable, callv);
	QUARN_BIND_MEMBER(CALLABLE, Callable, is_null);
	QUARN_BIND_MEMBER(CALLABLE, Callable, is_custom);
	QUARN_BIND_MEMBER(CALLABLE, Callable, is_standard);
	QUARN_BIND_MEMBER(CALLABLE, Callable, is_valid);
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_object);
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_object_id);
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_method);
	bind_builtin_method<BuiltinSelf<&callable_get_argument_count, true>>(Variant::CALLABLE, "get_argument_count");
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_bound_arguments_count);
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_bound_arguments);
	QUARN_BIND_MEMBER(CALLABLE, Callable, get_unbound_arguments_count);
	QUARN_BIND_MEMBER(CALLABLE, Callable, hash);
	// Registered as changing the receiver, though it does not.
	bind_builtin_method<BuiltinSelf<&callable_bindv, false>>(Variant::CALLABLE, "bindv");
	QUARN_BIND_MEMBER(CALLABLE, Callable, unbind);
	bind_builtin_method<BuiltinVararg<&callable_call, Variant::NIL, true, true>>(Variant::CALLABLE, "call");
	bind_builtin_method<BuiltinVararg<&callable_call_deferred, Variant::NIL, false, true>>(Variant::CALLABLE, "call_deferred");
	bind_builtin_method<BuiltinVararg<&callable_rpc, Variant::NIL, false, true>>(Variant::CALLABLE, "rpc");
	bind_builtin_method<BuiltinVararg<&callable_rpc_id, Variant::NIL, false, true, 1, Variant::INT>>(Variant::CALLABLE, "rpc_id", Vector<Variant>(), { "peer_id" });
	bind_builtin_method<BuiltinVararg<&callable_bind, Variant::CALLABLE, true, true>>(Variant::CALLABLE, "bind");
}

void register_signal_methods() {
	QUARN_BIND_MEMBER(SIGNAL, Signal, is_null);
	QUARN_BIND_MEMBER(SIGNAL, Signal, get_object);
	QUARN_BIND_MEMBER(SIGNAL, Signal, get_object_id);
	QUARN_BIND_MEMBER(SIGNAL, Signal, get_name);
	QUARN_BIND_MEMBER(SIGNAL, Signal, connect, { Variant(0) });
	QUARN_BIND_MEMBER(SIGNAL, Signal, disconnect);
	QUARN_BIND_MEMBER(SIGNAL, Signal, is_connected);
	QUARN_BIND_MEMBER(SIGNAL, Signal, get_connections);
	QUARN_BIND_MEMBER(SIGNAL, Signal, has_connections);
	bind_builtin_method<BuiltinVararg<&signal_emit, Variant::NIL, false, true>>(Variant::SIGNAL, "emit");
}

#undef QUARN_BIND_MEMBER

} // namespace variant_call_callable_local

void register_reference_builtin_methods() {
	using namespace variant_call_callable_local;
	register_rid_methods();
	register_node_path_methods();
	register_callable_methods();
	register_signal_methods();
}
