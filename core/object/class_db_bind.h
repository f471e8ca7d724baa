#pragma once

// The method-binding templates of ClassDB, and the constant-binding macros.
// Include this in the sources whose classes bind methods in _bind_methods;
// it pulls in the bind kinds, which are heavy for the compiler.
//
// Defaults are the values of the method's last parameters, in parameter
// order: bind_method("move", &Gadget::move, Variant(1), Variant(false))
// gives the last two parameters of move their defaults.

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/object/type_info.h"

namespace class_db_bind_local {

// Registers p_bind (null when it could not be made) with the defaults.
template <typename... VarArgs>
MethodBind *register_bind(MethodBind *p_bind, bool p_compatibility, const char *p_name, VarArgs... p_defaults) {
	const Variant defaults[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
	const Variant *pointers[sizeof...(p_defaults) + 1];
	for (size_t i = 0; i < sizeof...(p_defaults); i++) {
		pointers[i] = &defaults[i];
	}
	return ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, p_compatibility, p_name, pointers, sizeof...(p_defaults));
}

} // namespace class_db_bind_local

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_method(const char *p_name, M p_method, VarArgs... p_defaults) {
	return class_db_bind_local::register_bind(make_method_bind(p_method), false, p_name, p_defaults...);
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_defaults) {
	return class_db_bind_local::register_bind(make_method_bind(p_method), true, p_name, p_defaults...);
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_static_method(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_defaults) {
	// A static bind belongs to the class named here.
	MethodBind *bind = make_static_method_bind(p_method);
	if (bind) {
		bind->set_instance_class(p_class);
	}
	return class_db_bind_local::register_bind(bind, false, p_name, p_defaults...);
}

template <typename M>
MethodBind *ClassDB::bind_vararg_method(const char *p_name, M p_method, const MethodInfo &p_info, const Vector<Variant> &p_defaults, bool p_return_nil_is_variant) {
	Lock lock(Lock::WRITE);
	MethodBind *bind = make_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
	ERR_FAIL_NULL_V(bind, nullptr);
	return _bind_vararg_method(bind, StringName(p_name), p_defaults, false);
}

// Binds an integer constant of the class whose _bind_methods runs: a plain
// one, an enumerator (filed under its registered enumeration) or a flag of a
// bit-field enumeration.
#define QUARN_BIND_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, m_constant)
#define QUARN_BIND_ENUM_CONSTANT(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), ::type_property_info<decltype(m_constant)>().class_name, #m_constant, m_constant)
#define QUARN_BIND_BITFIELD_FLAG(m_constant) \
	::ClassDB::bind_integer_constant(get_class_static(), ::type_property_info<decltype(m_constant)>().class_name, #m_constant, m_constant, true)
