// Object: properties by name and by path, the property list, reverting,
// metadata, attaching a script, and notifications.

#include "core/object/object.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object_extension.h"
#include "core/object/script_language.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace object_properties_local {

// Compared by text: no interned name is kept across calls, as the name
// table may be replaced (tests start a new one each time).
bool is_script(const StringName &p_name) {
	return p_name == "script";
}

// The prefix of the properties that stand for metadata entries.
const char *const METADATA_PREFIX = "metadata/";
constexpr int METADATA_PREFIX_LENGTH = 9;

// Resources that an embedded-path walk has cleared, and containers it has
// entered, so that cycles end.
struct EmbeddedWalk {
	HashSet<uint64_t> resources;
	HashSet<uint64_t> containers;
};

void clear_object_embedded_paths(Object *p_object, EmbeddedWalk &r_walk);

void clear_value_embedded_paths(const Variant &p_value, EmbeddedWalk &r_walk) {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			if (r_walk.containers.has(uint64_t(uintptr_t(dictionary.identity())))) {
				return;
			}
			r_walk.containers.insert(uint64_t(uintptr_t(dictionary.identity())));
			for (const KeyValue<Variant, Variant> &entry : dictionary) {
				clear_value_embedded_paths(entry.key, r_walk);
				clear_value_embedded_paths(entry.value, r_walk);
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			if (r_walk.containers.has(uint64_t(uintptr_t(array.identity())))) {
				return;
			}
			r_walk.containers.insert(uint64_t(uintptr_t(array.identity())));
			for (int i = 0; i < array.size(); i++) {
				clear_value_embedded_paths(array[i], r_walk);
			}
		} break;
		case Variant::OBJECT: {
			Resource *resource = Object::cast_to<Resource>(p_value.get_validated_object());
			if (!resource || r_walk.resources.has(uint64_t(resource->get_instance_id()))) {
				return;
			}
			const String path = resource->get_path();
			if (path.is_empty() || path.contains("::") || path.begins_with("local://")) {
				// A cleared path still passes the test: remember the
				// resource so that a cycle of resources ends.
				r_walk.resources.insert(uint64_t(resource->get_instance_id()));
				resource->set_path(String(), false);
				clear_object_embedded_paths(resource, r_walk);
			}
		} break;
		default:
			break;
	}
}

void clear_object_embedded_paths(Object *p_object, EmbeddedWalk &r_walk) {
	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		clear_value_embedded_paths(p_object->get(property.name), r_walk);
	}
}

} // namespace object_properties_local

PropertyInfo property_from_extension(const QNExtensionPropertyInfo &p_info) {
	// A library may leave a name or text pointer null: it reads as empty.
	PropertyInfo info;
	info.type = Variant::Type(p_info.type);
	if (p_info.name) {
		info.name = *static_cast<const StringName *>(p_info.name);
	}
	if (p_info.class_name) {
		info.class_name = *static_cast<const StringName *>(p_info.class_name);
	}
	info.hint = PropertyHint(p_info.hint);
	if (p_info.hint_string) {
		info.hint_string = *static_cast<const String *>(p_info.hint_string);
	}
	info.usage = p_info.usage;
	return info;
}

/* Properties */

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	using namespace object_properties_local;
	if (script_instance && script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (_extension && _extension->set_callback && _extension->set_callback(_extension_instance, &p_name, &p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}
	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return; // The registry's setter wrote r_valid.
	}
	if (r_valid) {
		*r_valid = true;
	}
	if (is_script(p_name)) {
		set_script(p_value);
		return;
	}
	Variant **entry = metadata_properties.getptr(p_name);
	if (entry) {
		**entry = p_value;
		return;
	}
	const String name = p_name;
	if (name.begins_with(METADATA_PREFIX)) {
		set_meta(name.substr(METADATA_PREFIX_LENGTH), p_value);
		return;
	}
	const bool handled = _set_chain(p_name, p_value);
	if (r_valid) {
		*r_valid = handled;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	using namespace object_properties_local;
	Variant ret;
	if (r_valid) {
		*r_valid = true;
	}
	if (script_instance && script_instance->get(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension->get_callback && _extension->get_callback(_extension_instance, &p_name, &ret)) {
		return ret;
	}
	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		return ret;
	}
	if (is_script(p_name)) {
		return get_script();
	}
	Variant *const *entry = metadata_properties.getptr(p_name);
	if (entry) {
		return **entry;
	}
	if (_get_chain(p_name, ret)) {
		return ret;
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

Variant Object::get_keyed(const Variant &p_key, bool *r_valid) const {
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	return get(p_key, r_valid);
}

void Object::set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	set(p_key, p_value, r_valid);
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int64_t i = 1; i < p_names.size() && valid; i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool valid = false;
	if (r_valid) {
		*r_valid = false;
	}

	// Read the values down the path, replace the last, then write each back
	// into the one above it.
	List<Variant> value_stack;
	value_stack.push_back(get(p_names[0], &valid));
	if (!valid) {
		value_stack.clear();
		return;
	}
	for (int64_t i = 1; i < p_names.size() - 1; i++) {
		value_stack.push_back(value_stack.back()->get().get_named(p_names[i], valid));
		if (!valid) {
			value_stack.clear();
			return;
		}
	}
	value_stack.push_back(p_value);

	for (int64_t i = p_names.size() - 1; i > 0; i--) {
		value_stack.back()->prev()->get().set_named(p_names[i], value_stack.back()->get(), valid);
		value_stack.pop_back();
		if (!valid) {
			value_stack.clear();
			return;
		}
	}

	set(p_names[0], value_stack.back()->get(), r_valid);
	value_stack.pop_back();

	ERR_FAIL_COND(!value_stack.is_empty());
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	using namespace object_properties_local;
	if (script_instance && p_reversed) {
		script_instance->get_property_list(p_list);
	}

	if (_extension) {
		for (const ObjectQNExtension *current = _extension; current; current = current->parent) {
			p_list->push_back(PropertyInfo(Variant::NIL, current->class_name, PROPERTY_HINT_NONE, current->class_name, PROPERTY_USAGE_CATEGORY));
			ClassDB::get_property_list(current->class_name, p_list, true, this);

			if (current->property_list_callback) {
				uint32_t count = 0;
				const QNExtensionPropertyInfo *records = current->property_list_callback(_extension_instance, &count);
				if (records) {
					for (uint32_t i = 0; i < count; i++) {
						p_list->push_back(property_from_extension(records[i]));
					}
					if (current->free_property_list_callback) {
						current->free_property_list_callback(_extension_instance, records, count);
					} else if (current->free_property_list_legacy_callback) {
						current->free_property_list_legacy_callback(_extension_instance, records);
					}
				}
			}
		}
	}

	_get_property_list_chain(p_list, p_reversed);

	uint32_t script_usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_NEVER_DUPLICATE;
	if (!has_ancestry(ANCESTRY_SCRIPT)) {
		script_usage |= PROPERTY_USAGE_EDITOR;
	}
	p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", script_usage));

	if (script_instance && !p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &entry : metadata) {
		PropertyInfo info(entry.value.get_type(), METADATA_PREFIX + String(entry.key));
		if (entry.value.get_type() == Variant::OBJECT) {
			info.hint = PROPERTY_HINT_RESOURCE_TYPE;
			if (Object::cast_to<Script>(entry.value.get_validated_object())) {
				info.hint_string = "Script";
				info.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				info.hint_string = "Resource";
			}
		}
		p_list->push_back(info);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_chain(p_property);

	if (_extension && _extension->validate_property_callback) {
		// The record points at the property's own fields, and at a
		// temporary interned copy of its name.
		const StringName name = p_property.name;
		QNExtensionPropertyInfo record;
		record.type = uint32_t(p_property.type);
		record.name = &name;
		record.class_name = &p_property.class_name;
		record.hint = uint32_t(p_property.hint);
		record.hint_string = &p_property.hint_string;
		record.usage = p_property.usage;
		if (_extension->validate_property_callback(_extension_instance, &record)) {
			p_property = property_from_extension(record);
		}
	}

	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension->can_revert_callback && _extension->can_revert_callback(_extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revert_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension->get_revert_callback && _extension->get_revert_callback(_extension_instance, &p_name, &ret)) {
		return ret;
	}
	if (_property_get_revert_chain(p_name, ret)) {
		return ret;
	}
	return Variant();
}

Variant::Type Object::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	bool valid = false;
	const Variant::Type type = ClassDB::get_property_type(get_qntype_name(), p_name, &valid);
	if (valid) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return type;
	}
	if (script_instance) {
		return script_instance->get_property_type(p_name, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

Variant::Type Object::get_indexed_property_type(const Vector<StringName> &p_names, bool *r_is_valid) const {
	if (p_names.is_empty()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}

	bool valid = false;
	const Variant::Type first_type = get_property_type(p_names[0], &valid);
	if (!valid) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}

	Callable::CallError ce;
	Variant current;
	Variant::construct(first_type, current, nullptr, 0, ce);
	for (int64_t i = 1; i < p_names.size(); i++) {
		const Variant::Type type = current.get_type();
		if (type == Variant::OBJECT || type == Variant::DICTIONARY || type == Variant::ARRAY) {
			// The member's type depends on a value we do not have.
			if (r_is_valid) {
				*r_is_valid = false;
			}
			return Variant::NIL;
		}
		current = current.get_named(p_names[i], valid);
		if (!valid) {
			if (r_is_valid) {
				*r_is_valid = false;
			}
			return Variant::NIL;
		}
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return current.get_type();
}

void Object::notify_property_list_changed() {
	emit_signal(StringName("property_list_changed"));
}

void Object::clear_embedded_resource_paths() {
	object_properties_local::EmbeddedWalk walk;
	object_properties_local::clear_object_embedded_paths(this, walk);
}

/* Metadata */

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	using namespace object_properties_local;
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			const String &sname = p_name;
			metadata_properties.erase(METADATA_PREFIX + sname);
			if (!sname.begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	HashMap<StringName, Variant>::Iterator entry = metadata.find(p_name);
	if (entry) {
		entry->value = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + p_name + "'.");
	Variant *stored = &metadata.insert(p_name, p_value)->value;
	const String &sname = p_name;
	metadata_properties[METADATA_PREFIX + sname] = stored;
	if (!sname.begins_with("_")) {
		notify_property_list_changed();
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() == Variant::NIL) {
		ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + p_name + "'.");
	}
	return p_default;
}

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &entry : metadata) {
		p_list->push_back(entry.key);
	}
}

void Object::copy_metadata_from(const Object *p_object) {
	ERR_FAIL_NULL(p_object);
	for (const KeyValue<StringName, Variant> &entry : p_object->metadata) {
		set_meta(entry.key, entry.value);
	}
}

/* Script */

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}

	Ref<Script> script;
	Object *script_object = p_script.get_validated_object();
	if (script_object && script_object->has_ancestry(ANCESTRY_SCRIPT)) {
		script = Ref<Script>(static_cast<Script *>(script_object));
	}
	// Nil, a null object and values of other types detach the script.
	if (p_script.get_type() == Variant::OBJECT && p_script.operator Object *() != nullptr) {
		ERR_FAIL_COND_MSG(script.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(script->is_abstract(), "Cannot set object script. Script '" + script->get_path() + "' should not be abstract.");
	}

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (script.is_valid() && script->can_instantiate()) {
		script_instance = script->instance_create(this);
	}

	notify_property_list_changed();
	emit_signal(StringName("script_changed"));
}

Variant Object::get_script() const {
	if (!script_instance) {
		return Variant();
	}
	const Ref<Script> script = script_instance->get_script();
	return script.is_valid() ? Variant(script) : Variant();
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

/* Notifications */

void Object::notification(int p_notification, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_notification, true);
		}
	} else {
		_notification_forward_chain(p_notification);
	}

	if (_extension) {
		if (_extension->notification_callback) {
			_extension->notification_callback(_extension_instance, p_notification, p_reversed);
		} else if (_extension->notification_legacy_callback) {
			_extension->notification_legacy_callback(_extension_instance, p_notification);
		}
	}

	if (p_reversed) {
		_notification_reverse_chain(p_notification);
	} else if (script_instance) {
		script_instance->notification(p_notification, false);
	}
}
