#pragma once

// Calling a method that a script or a native extension class overrides: the
// object's script instance answers first (a call error means its script does
// not implement the method); otherwise, for an object of a native extension
// class, the extension's implementation is looked up once by name and
// signature hash, remembered per object and method (its absence too), and
// called with native arguments. When neither answers, the caller's fallback
// runs.

#include "core/object/object.h"
#include "core/object/object_extension.h"
#include "core/object/script_language.h"

class OverridableMethod {
public:
	// The script instance's answer, by name, with p_script_args: true and
	// r_ret set when its script implements the method.
	static bool call_script(const Object *p_object, const StringName &p_name, const Variant **p_script_args, int p_count, Variant &r_ret);
	// The native extension's answer with p_args (pointers to each argument)
	// into r_ret: true when the object's extension class implements the
	// method with the signature hashed in p_hash. r_function is the
	// object's memory of the lookup for this method: null before the first.
	static bool call_extension(const Object *p_object, void *&r_function, const StringName &p_name, uint32_t p_hash, const void **p_args, void *r_ret);

	// The report for a required method that nobody implements.
	static String required_message(const Object *p_object, const char *p_name);
};

inline bool OverridableMethod::call_script(const Object *p_object, const StringName &p_name, const Variant **p_script_args, int p_count, Variant &r_ret) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	Callable::CallError ce;
	const Variant ret = instance->callp(p_name, p_script_args, p_count, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		return false;
	}
	r_ret = ret;
	return true;
}

inline bool OverridableMethod::call_extension(const Object *p_object, void *&r_function, const StringName &p_name, uint32_t p_hash, const void **p_args, void *r_ret) {
	const ObjectQNExtension *ext = p_object->_get_extension();
	if (ext == nullptr) {
		return false;
	}
	if (r_function == nullptr) {
		p_object->_qnvirtual_resolve(p_hash, r_function, p_name, false);
	}
	if (r_function == reinterpret_cast<void *>(~uintptr_t(0))) {
		return false;
	}
	// The lookups that give call data rather than a function, as the
	// resolution chose them.
	const bool call_data = ext->call_virtual_callback &&
						   ((ext->get_virtual_data_callback != nullptr) || (ext->get_virtual_callback == nullptr && ext->get_virtual_data_legacy != nullptr));
	if (call_data) {
		ext->call_virtual_callback(p_object->_get_extension_instance(), &p_name, r_function, p_args, r_ret);
	} else {
		reinterpret_cast<QNExtensionClassCallVirtual>(r_function)(p_object->_get_extension_instance(), p_args, r_ret);
	}
	return true;
}

inline String OverridableMethod::required_message(const Object *p_object, const char *p_name) {
	return "Required virtual method " + p_object->get_class() + "::" + String(p_name) + " must be overridden before calling.";
}
