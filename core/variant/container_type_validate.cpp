#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/vformat.h"

bool ContainerTypeValidate::_internal_validate(Variant &r_variant, const char *p_operation) const {
	const Variant::Type value_type = r_variant.get_type();
	if (value_type == type) {
		return type != Variant::OBJECT || _internal_validate_object(r_variant, p_operation);
	}
	if (value_type == Variant::NIL && type == Variant::OBJECT) {
		return true; // A null object.
	}
	if (Variant::can_convert_strict(value_type, type)) {
		Variant converted;
		Callable::CallError ce;
		const Variant *args[] = { &r_variant };
		Variant::construct(type, converted, args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_variant = converted;
			return true;
		}
	}
	ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", String(p_operation), Variant::get_type_name(value_type), String(where), Variant::get_type_name(type)));
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	// Only an object still registered under the value's id is looked at.
	bool was_freed = false;
	const Object *object = p_variant.get_validated_object_with_check(was_freed);
	if (object == nullptr) {
		ERR_FAIL_COND_V_MSG(was_freed, false, vformat("Attempted to %s a freed object into a %s.", String(p_operation), String(where)));
		return true; // A null object.
	}
	if (class_name == StringName()) {
		return true;
	}
	const StringName &object_class = object->get_qntype_name();
	if (object_class != class_name && !ClassDB::is_parent_class(object_class, class_name)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", String(p_operation), object_class, String(where), class_name));
	}
	if (script.is_null()) {
		return true;
	}
	const Ref<Script> object_script = object->get_script();
	if (object_script.is_null() || !object_script->inherits_script(script)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", String(p_operation), String(where), script->get_class()));
	}
	return true;
}

bool ContainerTypeValidate::accepts_all_of(const ContainerTypeValidate &p_other) const {
	if (type != p_other.type) {
		return false;
	}
	if (type != Variant::OBJECT) {
		return true;
	}
	if (class_name != StringName()) {
		if (p_other.class_name == StringName() || (p_other.class_name != class_name && !ClassDB::is_parent_class(p_other.class_name, class_name))) {
			return false;
		}
	}
	if (script.is_valid()) {
		if (p_other.script.is_null() || (p_other.script != script && !p_other.script->inherits_script(script))) {
			return false;
		}
	}
	return true;
}
