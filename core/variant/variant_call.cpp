// The built-in method registry: the per-type tables, registration, the
// signature hash, the calls by name and the queries, and the constant and
// enumeration tables with their queries.

#include "core/variant/variant_builtin_registry.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_builtin_bind.h"

namespace variant_call_local {

struct ConstantTable {
	// Nothing registers integer constants: integer names are enumeration
	// values. Kept so the queries read both kinds alike.
	HashMap<StringName, int64_t> int_constants;
	HashMap<StringName, Variant> value_constants;
};

struct EnumTable {
	HashMap<StringName, HashMap<StringName, int32_t>> enums;
	HashMap<StringName, StringName> enum_of_value;
};

typedef AHashMap<StringName, BuiltinMethodInfo> MethodTable;
typedef AHashMap<StringName, LocalVector<BuiltinMethodInfo>> CompatMethodTable;

// Before the tables are built and after they are freed, every type reads as
// having no methods, constants or enumerations: the globals then point at
// these empty arrays, which nothing writes.
ConstantTable no_constants[Variant::VARIANT_MAX];
EnumTable no_enums[Variant::VARIANT_MAX];
MethodTable no_methods[Variant::VARIANT_MAX];
List<StringName> no_method_names[Variant::VARIANT_MAX];
CompatMethodTable no_compat_methods[Variant::VARIANT_MAX];

// Arrays of Variant::VARIANT_MAX entries, indexed by type.
ConstantTable *builtin_constant_table = no_constants;
EnumTable *builtin_enum_table = no_enums;
MethodTable *builtin_method_info = no_methods;
List<StringName> *builtin_method_name_list = no_method_names;
CompatMethodTable *builtin_compat_method_info = no_compat_methods;

bool tables_built() {
	return builtin_method_info != no_methods;
}

BuiltinMethodInfo make_record(const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, const BuiltinMethodDescriptor &p_descriptor) {
	BuiltinMethodInfo record;
	static_cast<BuiltinMethodDescriptor &>(record) = p_descriptor;
	record.default_arguments = p_default_arguments;
	record.argument_names = p_argument_names;
	return record;
}

MethodInfo method_info_from_builtin(const StringName &p_name, const BuiltinMethodInfo &p_method) {
	MethodInfo info;
	info.name = p_name;
	if (p_method.has_return_value) {
		info.return_value.type = p_method.return_type;
		if (p_method.return_type == Variant::NIL) {
			info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	info.flags = METHOD_FLAG_NORMAL;
	if (p_method.is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_method.is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (p_method.is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	info.id = 0;
	for (int i = 0; i < p_method.argument_count; i++) {
		PropertyInfo argument;
		argument.name = "arg" + itos(i + 1);
		argument.type = p_method.get_argument_type(i);
		if (argument.type == Variant::NIL) {
			argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(argument);
	}
	info.default_arguments = p_method.default_arguments;
	return info;
}

} // namespace variant_call_local

using namespace variant_call_local;

/* Registration */

void init_builtin_method_tables() {
	ERR_FAIL_COND_MSG(tables_built(), "The built-in method tables are already built.");
	builtin_constant_table = memnew_arr(ConstantTable, Variant::VARIANT_MAX);
	builtin_enum_table = memnew_arr(EnumTable, Variant::VARIANT_MAX);
	builtin_method_info = memnew_arr(MethodTable, Variant::VARIANT_MAX);
	builtin_method_name_list = memnew_arr(List<StringName>, Variant::VARIANT_MAX);
	builtin_compat_method_info = memnew_arr(CompatMethodTable, Variant::VARIANT_MAX);
}

void free_builtin_method_tables() {
	if (!tables_built()) {
		return;
	}
	memdelete_arr(builtin_method_name_list);
	memdelete_arr(builtin_method_info);
	memdelete_arr(builtin_compat_method_info);
	memdelete_arr(builtin_constant_table);
	memdelete_arr(builtin_enum_table);
	builtin_method_name_list = no_method_names;
	builtin_method_info = no_methods;
	builtin_compat_method_info = no_compat_methods;
	builtin_constant_table = no_constants;
	builtin_enum_table = no_enums;
}

void register_builtin_method(Variant::Type p_type, const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, const BuiltinMethodDescriptor &p_descriptor) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_COND(!tables_built());
	const StringName name = p_name;
	if (QUARN_UNLIKELY(builtin_method_info[p_type].has(name))) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	builtin_method_info[p_type].insert(name, make_record(p_argument_names, p_default_arguments, p_descriptor));
	builtin_method_name_list[p_type].push_back(name);
}

void register_builtin_compat_method(Variant::Type p_type, const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments, const BuiltinMethodDescriptor &p_descriptor) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_COND(!tables_built());
	const StringName name = p_name;
	if (QUARN_UNLIKELY(!builtin_method_info[p_type].has(name))) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[p_type].getptr(name);
	if (!records) {
		records = &builtin_compat_method_info[p_type].insert(name, LocalVector<BuiltinMethodInfo>())->value;
	}
	records->push_back(make_record(p_argument_names, p_default_arguments, p_descriptor));
}

void register_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_COND(!tables_built());
	builtin_constant_table[p_type].value_constants[p_name] = p_value;
}

void register_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_name, int p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_COND(!tables_built());
	EnumTable &table = builtin_enum_table[p_type];
	table.enums[p_enum_name][p_name] = p_value;
	table.enum_of_value[p_name] = p_enum_name;
}

void Variant::register_variant_methods() {
	init_builtin_method_tables();
	register_string_builtin_methods();
	register_vector_builtin_methods();
	register_math_builtin_methods();
	register_reference_builtin_methods();
	register_array_builtin_methods();
	register_dictionary_builtin_methods();
	register_packed_array_builtin_methods();
	register_value_type_constants();
}

void Variant::unregister_variant_methods() {
	free_builtin_method_tables();
}

bool builtin_bind::gather_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defaults, int p_count, const Variant **r_args, Callable::CallError &r_error) {
	const int default_count = p_defaults.size();
	for (int i = 0; i < p_count; i++) {
		if (i < p_argcount) {
			r_args[i] = p_args[i];
			continue;
		}
		// The defaults belong to the last parameters.
		const int index = default_count - (p_count - i);
		if (index < 0) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = p_count;
			return false;
		}
		r_args[i] = &p_defaults[index];
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

/* The signature hash */

uint32_t BuiltinMethodInfo::get_hash() const {
	uint32_t hash = hash_murmur3_one_32(is_const, 0x7F07C65);
	hash = hash_murmur3_one_32(is_static, hash);
	hash = hash_murmur3_one_32(is_vararg, hash);
	hash = hash_murmur3_one_32(has_return_value, hash);
	if (has_return_value) {
		hash = hash_murmur3_one_32(uint32_t(return_type), hash);
	}
	hash = hash_murmur3_one_32(uint32_t(argument_count), hash);
	for (int i = 0; i < argument_count; i++) {
		hash = hash_murmur3_one_32(uint32_t(get_argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}

/* Calls */

namespace variant_call_local {

// A call by name on a value: an object's method, or a built-in method of the
// value's type; p_const refuses the built-in methods that are not const.
void call_by_name(Variant &p_self, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const) {
	if (p_self.get_type() == Variant::OBJECT) {
		Object *obj = p_self.get_validated_object();
		if (!obj) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_error.argument = 0;
			r_error.expected = 0;
			return;
		}
		r_ret = p_const ? obj->call_const(p_method, p_args, p_argcount, r_error) : obj->callp(p_method, p_args, p_argcount, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = builtin_method_info[p_self.get_type()].getptr(p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	if (p_const && !method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	method->call(&p_self, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

} // namespace variant_call_local

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	call_by_name(*this, p_method, p_args, p_argcount, r_ret, r_error, false);
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	call_by_name(*this, p_method, p_args, p_argcount, r_ret, r_error, true);
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (!method) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		const Object *obj = get_validated_object();
		return obj && obj->has_method(p_method);
	}
	return builtin_method_info[type].has(p_method);
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == OBJECT) {
		const Object *obj = get_validated_object();
		if (obj) {
			obj->get_method_list(p_list);
		}
		return;
	}
	for (const StringName &name : builtin_method_name_list[type]) {
		const BuiltinMethodInfo *method = builtin_method_info[type].getptr(name);
		ERR_CONTINUE(!method);
		p_list->push_back(method_info_from_builtin(name, *method));
	}
}

/* Queries by type and name */

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_method_info[p_type].has(p_method);
}

Variant::BuiltinValidatedCallFunc Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::BuiltinPtrCallFunc Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return method_info_from_builtin(p_method, *method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

String Variant::get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, String());
	return "arg" + itos(p_argument + 1);
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

bool Variant::has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_value;
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

void Variant::get_builtin_method_list(Variant::Type p_type, List<StringName> *p_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const StringName &name : builtin_method_name_list[p_type]) {
		p_list->push_back(name);
	}
}

int Variant::get_builtin_method_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return builtin_method_name_list[p_type].size();
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->get_hash();
}

Vector<uint32_t> Variant::get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<uint32_t>());
	Vector<uint32_t> hashes;
	const LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[p_type].getptr(p_method);
	if (records) {
		for (const BuiltinMethodInfo &record : *records) {
			hashes.push_back(record.get_hash());
		}
	}
	return hashes;
}

Variant::BuiltinPtrCallFunc Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (method && method->get_hash() == p_hash) {
		return method->ptrcall;
	}
	const LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[p_type].getptr(p_method);
	if (records) {
		for (const BuiltinMethodInfo &record : *records) {
			if (record.get_hash() == p_hash) {
				return record.ptrcall;
			}
		}
	}
	return nullptr;
}

/* Constants and enumerations */

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const ConstantTable &table = builtin_constant_table[p_type];
	return table.int_constants.has(p_value) || table.value_constants.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const ConstantTable &table = builtin_constant_table[p_type];
	if (const int64_t *value = table.int_constants.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	if (const Variant *value = table.value_constants.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

void Variant::get_constants_for_type(Variant::Type p_type, List<StringName> *p_constants) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const ConstantTable &table = builtin_constant_table[p_type];
	for (const KeyValue<StringName, int64_t> &entry : table.int_constants) {
		p_constants->push_back(entry.key);
	}
	for (const KeyValue<StringName, Variant> &entry : table.value_constants) {
		p_constants->push_back(entry.key);
	}
}

int Variant::get_constants_count_for_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const ConstantTable &table = builtin_constant_table[p_type];
	return table.int_constants.size() + table.value_constants.size();
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_enum_table[p_type].enums.has(p_enum_name);
}

void Variant::get_enums_for_type(Variant::Type p_type, List<StringName> *p_enums) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	for (const KeyValue<StringName, HashMap<StringName, int32_t>> &entry : builtin_enum_table[p_type].enums) {
		p_enums->push_back(entry.key);
	}
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int32_t> *values = builtin_enum_table[p_type].enums.getptr(p_enum_name);
	if (!values) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &entry : *values) {
		p_enumerations->push_back(entry.key);
	}
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *enum_name = builtin_enum_table[p_type].enum_of_value.getptr(p_enumeration);
	return enum_name ? *enum_name : StringName();
}

int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int32_t> *values = builtin_enum_table[p_type].enums.getptr(p_enum_name);
	if (!values) {
		return -1;
	}
	const int32_t *value = values->getptr(p_enumeration);
	if (!value) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}
