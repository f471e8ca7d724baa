// Object: the script-visible interface every object has, and the
// script-bound forms whose arguments or results differ from the engine-side
// ones.

#include "core/object/class_db_bind.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

QUARN_VARIANT_ENUM(Object::ConnectFlags)

namespace object_bind_local {

// The property-path names of a NodePath ("position:x" gives position, x).
Vector<StringName> property_path_names(const NodePath &p_path) {
	return p_path.get_as_property_path().get_subnames();
}

} // namespace object_bind_local

/* Script-bound forms */

void Object::_set_bind(const StringName &p_name, const Variant &p_value) {
	set(p_name, p_value);
}

Variant Object::_get_bind(const StringName &p_name) const {
	return get(p_name);
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
	set_indexed(object_bind_local::property_path_names(p_name), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
	return get_indexed(object_bind_local::property_path_names(p_name));
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	return convert_property_list(&properties);
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> methods;
	get_method_list(&methods);
	return convert_method_list(&methods);
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	List<StringName> names;
	get_meta_list(&names);
	TypedArray<StringName> result;
	for (const StringName &name : names) {
		result.push_back(name);
	}
	return result;
}

/* Registration */

void Object::_bind_methods() {
	ClassDB::bind_method("get_class", &Object::get_class);
	ClassDB::bind_method("is_class", &Object::is_class);
	ClassDB::bind_method("set", &Object::_set_bind);
	ClassDB::bind_method("get", &Object::_get_bind);
	ClassDB::bind_method("set_indexed", &Object::_set_indexed_bind);
	ClassDB::bind_method("get_indexed", &Object::_get_indexed_bind);
	ClassDB::bind_method("get_property_list", &Object::_get_property_list_bind);
	ClassDB::bind_method("get_method_list", &Object::_get_method_list_bind);
	ClassDB::bind_method("property_can_revert", &Object::property_can_revert);
	ClassDB::bind_method("property_get_revert", &Object::property_get_revert);
	ClassDB::bind_method("notification", &Object::notification, false);
	ClassDB::bind_method("to_string", &Object::to_string);
	ClassDB::bind_method("get_instance_id", &Object::get_instance_id);

	ClassDB::bind_method("set_script", &Object::set_script);
	ClassDB::bind_method("get_script", &Object::get_script);

	ClassDB::bind_method("set_meta", &Object::set_meta);
	ClassDB::bind_method("remove_meta", &Object::remove_meta);
	ClassDB::bind_method("get_meta", &Object::get_meta, Variant());
	ClassDB::bind_method("has_meta", &Object::has_meta);
	ClassDB::bind_method("get_meta_list", &Object::_get_meta_list_bind);

	ClassDB::bind_method("add_user_signal", &Object::_add_user_signal, Array());
	ClassDB::bind_method("has_user_signal", &Object::has_user_signal);
	ClassDB::bind_method("remove_user_signal", &Object::remove_user_signal);

	{
		MethodInfo mi("emit_signal");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "signal"));
		ClassDB::bind_vararg_method("emit_signal", &Object::_emit_signal, mi, Vector<Variant>(), false);
	}
	{
		MethodInfo mi("call");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method("call", &Object::_call_bind, mi);
	}
	{
		MethodInfo mi("call_deferred");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method("call_deferred", &Object::_call_deferred_bind, mi);
	}

	ClassDB::bind_method("set_deferred", &Object::set_deferred);
	ClassDB::bind_method("callv", &Object::callv);
	ClassDB::bind_method("has_method", &Object::has_method);
	ClassDB::bind_method("get_method_argument_count", &Object::_get_method_argument_count_bind);
	ClassDB::bind_method("has_signal", &Object::has_signal);
	ClassDB::bind_method("get_signal_list", &Object::_get_signal_list);
	ClassDB::bind_method("get_signal_connection_list", &Object::_get_signal_connection_list);
	ClassDB::bind_method("get_incoming_connections", &Object::_get_incoming_connections);

	ClassDB::bind_method("connect", &Object::connect, 0);
	ClassDB::bind_method("disconnect", &Object::_disconnect_bind);
	ClassDB::bind_method("is_connected", &Object::is_connected);
	ClassDB::bind_method("has_connections", &Object::has_connections);

	ClassDB::bind_method("set_block_signals", &Object::set_block_signals);
	ClassDB::bind_method("is_blocking_signals", &Object::is_blocking_signals);
	ClassDB::bind_method("notify_property_list_changed", &Object::notify_property_list_changed);

	ClassDB::bind_method("set_message_translation", &Object::set_message_translation);
	ClassDB::bind_method("can_translate_messages", &Object::can_translate_messages);
	ClassDB::bind_method("tr", &Object::tr, StringName());
	ClassDB::bind_method("tr_n", &Object::tr_n, StringName());
	ClassDB::bind_method("get_translation_domain", &Object::_get_translation_domain_bind);
	ClassDB::bind_method("set_translation_domain", &Object::_set_translation_domain_bind);

	ClassDB::bind_method("is_queued_for_deletion", &Object::is_queued_for_deletion);
	ClassDB::bind_method("cancel_free", &Object::cancel_free);

	ClassDB::bind_compatibility_method("is_class", &Object::_is_class_bind_compat);

	// Every object answers "free"; the entry only describes it.
	ClassDB::add_virtual_method("Object", MethodInfo("free"), false);

	ClassDB::add_signal("Object", MethodInfo("script_changed"));
	ClassDB::add_signal("Object", MethodInfo("property_list_changed"));

	// The methods a script may override.
	ClassDB::add_virtual_method("Object", MethodInfo("_init"));
	{
		MethodInfo mi("_to_string");
		mi.return_value.type = Variant::STRING;
		mi.flags = METHOD_FLAG_NORMAL;
		ClassDB::add_virtual_method("Object", mi);
	}
	{
		MethodInfo mi("_notification");
		mi.arguments.push_back(PropertyInfo(Variant::INT, "what"));
		ClassDB::add_virtual_method("Object", mi);
	}
	{
		MethodInfo mi("_set");
		mi.arguments.push_back(PropertyInfo(Variant::STRING_NAME, "property"));
		mi.arguments.push_back(PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT));
		mi.return_value.type = Variant::BOOL;
		ClassDB::add_virtual_method("Object", mi);
	}

	QUARN_BIND_CONSTANT(NOTIFICATION_POSTINITIALIZE);
	QUARN_BIND_CONSTANT(NOTIFICATION_PREDELETE);
	QUARN_BIND_CONSTANT(NOTIFICATION_EXTENSION_RELOADED);

	QUARN_BIND_BITFIELD_FLAG(CONNECT_DEFERRED);
	QUARN_BIND_BITFIELD_FLAG(CONNECT_PERSIST);
	QUARN_BIND_BITFIELD_FLAG(CONNECT_ONE_SHOT);
	QUARN_BIND_BITFIELD_FLAG(CONNECT_REFERENCE_COUNTED);
	QUARN_BIND_BITFIELD_FLAG(CONNECT_APPEND_SOURCE_OBJECT);
}
