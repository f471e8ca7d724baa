#include "core/object/property_info.h"

#include "core/object/type_info.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace property_info_local {

Array new_dictionary_array() {
	Array array;
	array.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return array;
}

} // namespace property_info_local

PropertyInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["class_name"] = class_name;
	d["type"] = int64_t(type);
	d["hint"] = int64_t(hint);
	d["hint_string"] = hint_string;
	d["usage"] = int64_t(usage);
	return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo pi;
	if (const Variant *v = p_dict.getptr("type")) {
		pi.type = Variant::Type(int32_t(*v));
	}
	if (const Variant *v = p_dict.getptr("name")) {
		pi.name = v->stringify();
	}
	if (const Variant *v = p_dict.getptr("class_name")) {
		pi.class_name = StringName(*v);
	}
	if (const Variant *v = p_dict.getptr("hint")) {
		pi.hint = PropertyHint(int32_t(*v));
	}
	if (const Variant *v = p_dict.getptr("hint_string")) {
		pi.hint_string = v->stringify();
	}
	if (const Variant *v = p_dict.getptr("usage")) {
		pi.usage = uint32_t(*v);
	}
	return pi;
}

Array convert_property_list(const List<PropertyInfo> *p_list) {
	Array array = property_info_local::new_dictionary_array();
	for (const PropertyInfo &pi : *p_list) {
		array.push_back(Dictionary(pi));
	}
	return array;
}

Array convert_property_list(const Vector<PropertyInfo> &p_vector) {
	Array array = property_info_local::new_dictionary_array();
	for (const PropertyInfo &pi : p_vector) {
		array.push_back(Dictionary(pi));
	}
	return array;
}

Array convert_method_list(const List<MethodInfo> *p_list) {
	Array array = property_info_local::new_dictionary_array();
	for (const MethodInfo &mi : *p_list) {
		array.push_back(Dictionary(mi));
	}
	return array;
}

MethodInfo::operator Dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["args"] = convert_property_list(arguments);
	Array defaults;
	for (const Variant &value : default_arguments) {
		defaults.push_back(value);
	}
	d["default_args"] = defaults;
	d["flags"] = int64_t(flags);
	d["id"] = int64_t(id);
	d["return"] = Dictionary(return_value);
	return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo mi;
	if (const Variant *v = p_dict.getptr("name")) {
		mi.name = v->stringify();
	}
	if (const Variant *v = p_dict.getptr("args")) {
		const Array args = *v;
		for (const Variant &arg : args) {
			mi.arguments.push_back(PropertyInfo::from_dict(arg));
		}
	}
	if (const Variant *v = p_dict.getptr("default_args")) {
		const Array defaults = *v;
		for (const Variant &value : defaults) {
			mi.default_arguments.push_back(value);
		}
	}
	if (const Variant *v = p_dict.getptr("return")) {
		mi.return_value = PropertyInfo::from_dict(*v);
	}
	if (const Variant *v = p_dict.getptr("flags")) {
		mi.flags = uint32_t(*v);
	}
	return mi;
}

uint32_t MethodInfo::signature_hash() const {
	const bool has_return = return_value.type != Variant::NIL || (return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	uint32_t hash = hash_murmur3_one_32(has_return);
	hash = hash_murmur3_one_32(uint32_t(arguments.size()), hash);
	if (has_return) {
		hash = hash_murmur3_one_32(uint32_t(return_value.type), hash);
		if (!return_value.class_name.is_empty()) {
			hash = hash_murmur3_one_32(return_value.class_name.hash(), hash);
		}
	}
	for (const PropertyInfo &arg : arguments) {
		hash = hash_murmur3_one_32(uint32_t(arg.type), hash);
		if (!arg.class_name.is_empty()) {
			hash = hash_murmur3_one_32(arg.class_name.hash(), hash);
		}
	}
	hash = hash_murmur3_one_32(uint32_t(default_arguments.size()), hash);
	for (const Variant &value : default_arguments) {
		hash = hash_murmur3_one_32(value.hash(), hash);
	}
	hash = hash_murmur3_one_32(uint32_t((flags & METHOD_FLAG_CONST) != 0), hash);
	hash = hash_murmur3_one_32(uint32_t((flags & METHOD_FLAG_VARARG) != 0), hash);
	return hash_fmix32(hash);
}

String qualified_enum_class_name(const String &p_qualified_name) {
	const Vector<String> parts = p_qualified_name.split("::", false);
	const int count = parts.size();
	if (count <= 2) {
		return String(".").join(parts);
	}
	return parts[count - 2] + "." + parts[count - 1];
}
