#pragma once

// Script and ScriptInstance: the two interfaces through which a script
// language reaches objects.
//
// A Script is a resource that holds a program in some script language and
// describes the class it declares: its base, methods, signals, properties
// with their defaults, constants and flags. Attaching a script to an object
// makes the script create a ScriptInstance for that object: the per-object
// state through which the object's property access, method calls,
// notifications and text reach the script. ScriptInstance is a plain
// interface, not an Object; the object owns it and deletes it when the object
// is deleted or the script is detached.

#include "core/io/resource.h"
#include "core/object/property_info.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"

class ScriptLanguage;
class ScriptInstance;
class PlaceHolderScriptInstance;

class Script : public Resource {
	QNCLASS_ANCESTRAL(Script, Resource, Object::ANCESTRY_SCRIPT);

public:
	virtual String get_class_name_for_saving() const override { return "Script"; }
	virtual bool editor_can_reload_from_file() override { return false; }

	// A placeholder instance of this script is being destroyed.
	virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}

	virtual bool can_instantiate() const = 0;
	virtual Ref<Script> get_base_script() const = 0;
	virtual StringName get_global_name() const = 0;
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	// The native class that instances of the script extend.
	virtual StringName get_instance_base_type() const = 0;
	// Creates the script's instance for p_this (the language owns the way).
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) { return nullptr; }

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual bool has_script_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const { return false; }
	// The argument count of the method's description; r_is_valid false when
	// the script does not describe it.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;
	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
	// Writes the declared default of p_property to r_value; false when the
	// script declares none.
	virtual bool has_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;
	virtual int get_member_line(const StringName &p_member) const { return -1; }
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) {}
	virtual void get_members(HashSet<StringName> *p_members) {}
	virtual bool is_placeholder_fallback_enabled() const { return false; }
	virtual Variant get_rpc_config() const = 0;

	Script();
};

class ScriptInstance {
public:
	// Both return whether the script handled the property.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const = 0;
	virtual bool property_can_revert(const StringName &p_name) const = 0;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const = 0;

	virtual Object *get_owner() { return nullptr; }
	// The name and value of every stored property.
	virtual void get_property_state(List<Pair<StringName, Variant>> &r_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	// The count that the script, or the first of its bases that describes
	// the method, gives; r_is_valid false when none does.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// Calls the script from a const context; the default is callp.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// Delivers a notification; p_reversed tells the order the object uses.
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The script's text for its object; r_valid false when it has none.
	virtual String to_string(bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return String();
	}
	// The owner's reference count went up (to 1 or 2).
	virtual void refcount_incremented() {}
	// The owner's reference count went down (to 1 or 0); false keeps a
	// last-reference owner alive.
	virtual bool refcount_decremented() { return true; }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder() const { return false; }
	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
	}
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	virtual Variant get_rpc_config() const;
	virtual ScriptLanguage *get_language() = 0;

	// Calls a method with the given values; the call error is dropped.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		VariantArgs<VarArgs...> args(p_args...);
		Callable::CallError ce;
		return callp(p_method, args.get(), args.COUNT, ce);
	}

	virtual ~ScriptInstance() {}
};
