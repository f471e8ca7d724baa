#pragma once

// ContainerTypeValidate: the element constraint of a typed container. A typed
// Array holds one for its elements, a typed Dictionary one for its keys and
// one for its values. It tells whether a value may enter the container
// (converting it on the way where a strict conversion exists), whether an
// object may, and whether every value another constraint admits passes this
// one too.
//
// An untyped constraint (type NIL) admits everything: the check costs one
// comparison, made inline.
//
// ContainerElementType is the plain record of a constraint that the
// containers hand out and accept (the serialisers carry typed containers
// with it).

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

struct ContainerElementType {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;

	ContainerElementType() {}
	ContainerElementType(Variant::Type p_type, const StringName &p_class_name = StringName(), const Ref<Script> &p_script = Ref<Script>()) :
			type(p_type), class_name(p_class_name), script(p_script) {}
};

struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL;
	// For OBJECT: the class that objects must be or inherit from; empty for
	// any object.
	StringName class_name;
	// For OBJECT: the script that an object's attached script must be or
	// inherit from; null for no script requirement.
	Ref<Script> script;
	// The container kind named in the messages.
	const char *where = "container";

private:
	bool _internal_validate(Variant &r_variant, const char *p_operation) const;

public:
	// Whether the value may enter the container; a value of another type that
	// converts strictly is replaced by the converted value. A refusal is
	// reported, naming p_operation.
	QUARN_FORCE_INLINE bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(r_variant, p_operation);
	}
	// The same for a value that makes its writable copy only when a
	// constraint is set (see the dictionary's keys and values): P offers
	// writable().
	template <typename P>
	QUARN_FORCE_INLINE bool validate(P &r_value, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(r_value.writable(), p_operation);
	}

	// The object part of validate, for an OBJECT value: a null object passes;
	// a live object must be of class_name or inherit from it, and carry a
	// script that is or inherits script when one is required.
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;

	// Whether every value that p_other admits without conversion passes
	// this constraint too.
	bool accepts_all_of(const ContainerTypeValidate &p_other) const;

	ContainerElementType get_element_type() const { return ContainerElementType(type, class_name, script); }

	bool operator==(const ContainerTypeValidate &p_other) const { return type == p_other.type && class_name == p_other.class_name && script == p_other.script; }
	bool operator!=(const ContainerTypeValidate &p_other) const { return !(*this == p_other); }
};
