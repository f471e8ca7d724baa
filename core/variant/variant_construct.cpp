// Variant constructors: the per-type lists, their registration from
// variant_construct.inc, Variant::construct and the queries.

#include "core/variant/variant_construct.h"

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

namespace variant_construct_local {

// One list per type, in registration order; index 0 takes no arguments. The
// lists are filled once at start-up and live until the process exits.
LocalVector<variant_construct::ConstructData> construct_data[Variant::VARIANT_MAX];

} // namespace variant_construct_local

/* The out-of-line forms of the constructor kinds */

void variant_construct::store_object(Variant &r_base, const Object *p_object) {
	VariantPayloadAccess::prepare_result<Variant::OBJECT>(&r_base);
	VariantPayloadAccess::get_object_payload(&r_base)->assign_pointer(p_object);
}

void variant_construct::append_constructor(Variant::Type p_type, const ConstructData &p_data) {
	variant_construct_local::construct_data[p_type].push_back(p_data);
}

template <Variant::Type T, Variant::Type... Args>
void DefaultConstructor<T, Args...>::ptr_construct(void *p_base, const void **p_args) {
	if constexpr (T == Variant::NIL) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	} else if constexpr (T == Variant::OBJECT) {
		*static_cast<Object **>(p_base) = nullptr;
	} else {
		memnew_placement(p_base, VariantNative<T>());
	}
}

template <Variant::Type T, Variant::Type... Args>
void ObjectCopyConstructor<T, Args...>::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::NIL: {
			variant_construct::store_object(r_base, nullptr);
			r_error.error = Callable::CallError::CALL_OK;
		} break;
		case Variant::OBJECT: {
			validated_construct(&r_base, p_args);
			r_error.error = Callable::CallError::CALL_OK;
		} break;
		default: {
			r_base.clear();
			variant_construct::refuse(r_error, 0, Variant::OBJECT);
		}
	}
}

template <Variant::Type T, Variant::Type... Args>
void ObjectCopyConstructor<T, Args...>::validated_construct(Variant *r_base, const Variant **p_args) {
	if (r_base == p_args[0]) {
		return;
	}
	VariantPayloadAccess::prepare_result<Variant::OBJECT>(r_base);
	// The same object: its id and pointer, with a reference taken on a
	// reference-counted one (none when it is already being destroyed).
	VariantPayloadAccess::get_object_payload(r_base)->assign(*VariantPayloadAccess::get_object_payload(p_args[0]));
}

template <Variant::Type T, Variant::Type... Args>
void TargetAndNameConstructor<T, Args...>::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	const Variant::Type object_type = p_args[0]->get_type();
	if (object_type != Variant::NIL && object_type != Variant::OBJECT) {
		variant_construct::refuse(r_error, 0, Variant::OBJECT);
		return;
	}
	const Variant::Type name_type = p_args[1]->get_type();
	if (name_type != Variant::STRING_NAME && name_type != Variant::STRING) {
		variant_construct::refuse(r_error, 1, Variant::STRING_NAME);
		return;
	}
	const ObjectID id = object_type == Variant::OBJECT ? VariantPayloadAccess::get_object_payload(p_args[0])->id : ObjectID();
	variant_construct::store<T>(r_base, VariantNative<T>(id, p_args[1]->operator StringName()));
}

template <Variant::Type T, Variant::Type... Args>
void TargetAndNameConstructor<T, Args...>::validated_construct(Variant *r_base, const Variant **p_args) {
	const ObjectID id = VariantPayloadAccess::get_object_payload(p_args[0])->id;
	variant_construct::store<T>(*r_base, VariantNative<T>(id, *VariantPayloadAccess::get_string_name(p_args[1])));
}

template <Variant::Type T, Variant::Type... Args>
void TargetAndNameConstructor<T, Args...>::ptr_construct(void *p_base, const void **p_args) {
	const Object *object = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	memnew_placement(p_base, VariantNative<T>(object, *static_cast<const StringName *>(p_args[1])));
}

template <Variant::Type T, Variant::Type... Args>
void TypedArrayConstructor<T, Args...>::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	if (p_args[0]->get_type() != Variant::ARRAY) {
		variant_construct::refuse(r_error, 0, Variant::ARRAY);
		return;
	}
	if (p_args[1]->get_type() != Variant::INT) {
		variant_construct::refuse(r_error, 1, Variant::INT);
		return;
	}
	const Variant::Type class_name_type = p_args[2]->get_type();
	if (class_name_type != Variant::STRING && class_name_type != Variant::STRING_NAME) {
		variant_construct::refuse(r_error, 2, Variant::STRING_NAME);
		return;
	}
	r_base = Variant(Array(*VariantPayloadAccess::get_array(p_args[0]), uint32_t(*p_args[1]), p_args[2]->operator StringName(), *p_args[3]));
}

template <Variant::Type T, Variant::Type... Args>
void TypedArrayConstructor<T, Args...>::validated_construct(Variant *r_base, const Variant **p_args) {
	*r_base = Variant(Array(*VariantPayloadAccess::get_array(p_args[0]), uint32_t(*p_args[1]), p_args[2]->operator StringName(), *p_args[3]));
}

template <Variant::Type T, Variant::Type... Args>
void TypedArrayConstructor<T, Args...>::ptr_construct(void *p_base, const void **p_args) {
	memnew_placement(p_base, Array(*static_cast<const Array *>(p_args[0]), uint32_t(*static_cast<const int64_t *>(p_args[1])), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3])));
}

template <Variant::Type T, Variant::Type... Args>
void TypedDictionaryConstructor<T, Args...>::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	// The tested arguments in order; the two scripts are taken as they are.
	static constexpr int tested[] = { 0, 1, 2, 4, 5 };
	for (int index : tested) {
		const Variant::Type expected = TypedDictionaryConstructor::get_argument_type(index);
		if (p_args[index]->get_type() != expected) {
			variant_construct::refuse(r_error, index, expected);
			return;
		}
	}
	validated_construct(&r_base, p_args);
}

template <Variant::Type T, Variant::Type... Args>
void TypedDictionaryConstructor<T, Args...>::validated_construct(Variant *r_base, const Variant **p_args) {
	*r_base = Variant(Dictionary(*VariantPayloadAccess::get_dictionary(p_args[0]),
			uint32_t(*VariantPayloadAccess::get_int(p_args[1])), *VariantPayloadAccess::get_string_name(p_args[2]), *p_args[3],
			uint32_t(*VariantPayloadAccess::get_int(p_args[4])), *VariantPayloadAccess::get_string_name(p_args[5]), *p_args[6]));
}

template <Variant::Type T, Variant::Type... Args>
void TypedDictionaryConstructor<T, Args...>::ptr_construct(void *p_base, const void **p_args) {
	memnew_placement(p_base, Dictionary(*static_cast<const Dictionary *>(p_args[0]),
									 uint32_t(*static_cast<const int64_t *>(p_args[1])), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]),
									 uint32_t(*static_cast<const int64_t *>(p_args[4])), *static_cast<const StringName *>(p_args[5]), *static_cast<const Variant *>(p_args[6])));
}

/* Registration */

void Variant::register_constructors() {
	// Built afresh each time: the tables have no release, and the core types
	// are registered again after a shutdown in the same process.
	for (LocalVector<variant_construct::ConstructData> &list : variant_construct_local::construct_data) {
		list.clear();
	}
#define QUARN_CONSTRUCTOR_0 QUARN_CONSTRUCTOR_REGISTER_0
#define QUARN_CONSTRUCTOR_1 QUARN_CONSTRUCTOR_REGISTER_1
#define QUARN_CONSTRUCTOR_2 QUARN_CONSTRUCTOR_REGISTER_2
#define QUARN_CONSTRUCTOR_3 QUARN_CONSTRUCTOR_REGISTER_3
#define QUARN_CONSTRUCTOR_4 QUARN_CONSTRUCTOR_REGISTER_4
#define QUARN_CONSTRUCTOR_7 QUARN_CONSTRUCTOR_REGISTER_7
#include "core/variant/variant_construct.inc"
#undef QUARN_CONSTRUCTOR_0
#undef QUARN_CONSTRUCTOR_1
#undef QUARN_CONSTRUCTOR_2
#undef QUARN_CONSTRUCTOR_3
#undef QUARN_CONSTRUCTOR_4
#undef QUARN_CONSTRUCTOR_7
}

/* Construction and queries */

void Variant::construct(Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);

	for (const variant_construct::ConstructData &data : construct_data[p_type]) {
		if (data.argument_count != p_argcount) {
			continue;
		}
		bool admitted = true;
		for (int i = 0; i < p_argcount; i++) {
			if (!can_convert_strict(p_args[i]->get_type(), data.get_argument_type(i))) {
				admitted = false;
				break;
			}
		}
		if (admitted) {
			data.construct(r_base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

int Variant::get_constructor_count(Type p_type) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(construct_data[p_type].size());
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Type p_type, int p_constructor) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PtrConstructor Variant::get_ptr_constructor(Type p_type, int p_constructor) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Type p_type, int p_constructor) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Type p_type, int p_constructor, int p_argument) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	// An argument past the count gives VARIANT_MAX.
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Type p_type, int p_constructor, int p_argument) {
	using variant_construct_local::construct_data;
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, (int)names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	const String type_name = get_type_name(p_type);
	const int count = get_constructor_count(p_type);
	for (int i = 0; i < count; i++) {
		MethodInfo method(type_name);
		method.return_value = PropertyInfo(p_type, String());
		const int argument_count = get_constructor_argument_count(p_type, i);
		for (int j = 0; j < argument_count; j++) {
			method.arguments.push_back(PropertyInfo(get_constructor_argument_type(p_type, i, j), get_constructor_argument_name(p_type, i, j)));
		}
		r_list->push_back(method);
	}
}
