#include "core/io/missing_resource.h"

#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"

bool MissingResource::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties || properties.has(p_name)) {
		properties[p_name] = p_value;
		return true;
	}
	return false;
}

bool MissingResource::_get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = properties.getptr(p_name);
	if (!value) {
		return false;
	}
	r_ret = *value;
	return true;
}

void MissingResource::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const KeyValue<StringName, Variant> &entry : properties) {
		p_list->push_back(PropertyInfo(entry.value.get_type(), entry.key));
	}
}

Ref<Resource> MissingResource::_duplicate(const DuplicationParams &p_params) const {
	// The plain property copy would drop the recorded data (the copy does
	// not record), so the class name and properties are carried over here,
	// the values copied by the same rules as any stored property.
	Ref<Resource> copy = Resource::_duplicate(p_params);
	MissingResource *missing = Object::cast_to<MissingResource>(copy.ptr());
	if (!missing) {
		return copy;
	}
	missing->original_class = original_class;
	for (const KeyValue<StringName, Variant> &entry : properties) {
		missing->properties[entry.key] = _duplicate_value(entry.value, p_params, PROPERTY_USAGE_DEFAULT);
	}
	return copy;
}

void MissingResource::_bind_methods() {
	ClassDB::bind_method("set_original_class", &MissingResource::set_original_class);
	ClassDB::bind_method("get_original_class", &MissingResource::get_original_class);
	ClassDB::bind_method("set_recording_properties", &MissingResource::set_recording_properties);
	ClassDB::bind_method("is_recording_properties", &MissingResource::is_recording_properties);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
