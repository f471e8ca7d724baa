// The value entries of the interface table (create, copy, destroy, call,
// evaluate, set and get, iterate, hash, convert and inspect values) and the
// type converters and pointer-function lookups that let a library work on
// native values of a known type with no Variant between.
//
// Each entry turns its C arguments into the engine's objects, calls one
// Variant operation and writes the results back through the caller's
// pointers. Raw destinations are constructed in place; boolean results go
// through a local flag, so the caller's byte is always written.

#include "core/extension/qnextension_interface_entries.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"

#include <array>
#include <atomic>
#include <utility>

namespace qnextension_interface_values_local {

const Variant *value(QNExtensionConstVariantPtr p_value) {
	return static_cast<const Variant *>(p_value);
}

Variant *value(QNExtensionVariantPtr p_value) {
	return static_cast<Variant *>(p_value);
}

const StringName &name(QNExtensionConstStringNamePtr p_name) {
	return *static_cast<const StringName *>(p_name);
}

const Variant **arguments(const QNExtensionConstVariantPtr *p_args) {
	return reinterpret_cast<const Variant **>(const_cast<QNExtensionConstVariantPtr *>(p_args));
}

// The engine's call error into the caller's record, when it gave one.
void store_call_error(const Callable::CallError &p_error, QNExtensionCallError *r_error) {
	if (r_error == nullptr) {
		return;
	}
	r_error->error = int32_t(p_error.error);
	r_error->argument = p_error.argument;
	r_error->expected = p_error.expected;
}

/* Per-type converters and internal getters, one instance per type code 1 to 38. */

template <Variant::Type T>
void from_native(QNExtensionUninitializedVariantPtr r_variant, QNExtensionTypePtr p_value) {
	memnew_placement(r_variant, Variant(*static_cast<const VariantNative<T> *>(p_value)));
}

template <Variant::Type T>
void to_native(QNExtensionUninitializedTypePtr r_value, QNExtensionVariantPtr p_variant) {
	typedef VariantNative<T> Native;
	memnew_placement(r_value, Native(static_cast<const Variant *>(p_variant)->operator Native()));
}

template <Variant::Type T>
void *internal_pointer(QNExtensionVariantPtr p_variant) {
	return VariantTypeTraits<T>::get(static_cast<Variant *>(p_variant));
}

struct TypeFunctions {
	QNExtensionVariantFromTypeConstructorFunc from = nullptr;
	QNExtensionTypeFromVariantConstructorFunc to = nullptr;
	QNExtensionVariantGetInternalPtrFunc internal = nullptr;
};

template <size_t... I>
constexpr std::array<TypeFunctions, Variant::VARIANT_MAX> make_type_functions(std::index_sequence<I...>) {
	return { { TypeFunctions(), TypeFunctions { &from_native<Variant::Type(I + 1)>, &to_native<Variant::Type(I + 1)>, &internal_pointer<Variant::Type(I + 1)> }... } };
}

const std::array<TypeFunctions, Variant::VARIANT_MAX> type_functions = make_type_functions(std::make_index_sequence<Variant::VARIANT_MAX - 1>());

// The functions of a type code from 1 to 38; null with the report for NIL
// and anything past the last type.
const TypeFunctions *type_functions_of(uint32_t p_type, const char *p_function, const char *p_message) {
	if (p_type == Variant::NIL || p_type >= uint32_t(Variant::VARIANT_MAX)) {
		report_error_msg(p_function, __FILE__, __LINE__, "Method/function failed. Returning: nullptr", p_message);
		return nullptr;
	}
	return &type_functions[p_type];
}

// Wrong utility hashes are reported once per process.
std::atomic<bool> utility_mismatch_reported { false };

} // namespace qnextension_interface_values_local

namespace qnextension_interface {

namespace vl = qnextension_interface_values_local;

/* Values */

void variant_new_copy(QNExtensionUninitializedVariantPtr r_dest, QNExtensionConstVariantPtr p_src) {
	memnew_placement(r_dest, Variant(*vl::value(p_src)));
}

void variant_new_nil(QNExtensionUninitializedVariantPtr r_dest) {
	memnew_placement(r_dest, Variant);
}

void variant_destroy(QNExtensionVariantPtr p_self) {
	vl::value(p_self)->~Variant();
}

void variant_call(QNExtensionVariantPtr p_self, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error) {
	const StringName method = vl::name(p_method);
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	vl::value(p_self)->callp(method, vl::arguments(p_args), int32_t(p_argument_count), *ret, error);
	vl::store_call_error(error, r_error);
}

void variant_call_static(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_method, const QNExtensionConstVariantPtr *p_args, QNExtensionInt p_argument_count, QNExtensionUninitializedVariantPtr r_return, QNExtensionCallError *r_error) {
	const StringName method = vl::name(p_method);
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	// The static call trusts its type; a code past the last type has no
	// method at all.
	const int64_t type = int64_t(p_type);
	if (type < 0 || type >= Variant::VARIANT_MAX) {
		error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		vl::store_call_error(error, r_error);
	}
	ERR_FAIL_INDEX(type, Variant::VARIANT_MAX);
	Variant::call_static(Variant::Type(p_type), method, vl::arguments(p_args), int32_t(p_argument_count), *ret, error);
	vl::store_call_error(error, r_error);
}

void variant_evaluate(QNExtensionVariantOperator p_op, QNExtensionConstVariantPtr p_a, QNExtensionConstVariantPtr p_b, QNExtensionUninitializedVariantPtr r_return, QNExtensionBool *r_valid) {
	Variant *ret = memnew_placement(r_return, Variant);
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_op), *vl::value(p_a), *vl::value(p_b), *ret, valid);
	*r_valid = valid;
}

void variant_set(QNExtensionVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid) {
	bool valid = false;
	vl::value(p_self)->set(*vl::value(p_key), *vl::value(p_value), &valid);
	*r_valid = valid;
}

void variant_set_named(QNExtensionVariantPtr p_self, QNExtensionConstStringNamePtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid) {
	const StringName key = vl::name(p_key);
	bool valid = false;
	vl::value(p_self)->set_named(key, *vl::value(p_value), valid);
	*r_valid = valid;
}

void variant_set_keyed(QNExtensionVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid) {
	bool valid = false;
	vl::value(p_self)->set_keyed(*vl::value(p_key), *vl::value(p_value), valid);
	*r_valid = valid;
}

void variant_set_indexed(QNExtensionVariantPtr p_self, QNExtensionInt p_index, QNExtensionConstVariantPtr p_value, QNExtensionBool *r_valid, QNExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	vl::value(p_self)->set_indexed(p_index, *vl::value(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

void variant_get(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(vl::value(p_self)->get(*vl::value(p_key), &valid)));
	*r_valid = valid;
}

void variant_get_named(QNExtensionConstVariantPtr p_self, QNExtensionConstStringNamePtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid) {
	const StringName key = vl::name(p_key);
	bool valid = false;
	memnew_placement(r_ret, Variant(vl::value(p_self)->get_named(key, valid)));
	*r_valid = valid;
}

void variant_get_keyed(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(vl::value(p_self)->get_keyed(*vl::value(p_key), valid)));
	*r_valid = valid;
}

void variant_get_indexed(QNExtensionConstVariantPtr p_self, QNExtensionInt p_index, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid, QNExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(vl::value(p_self)->get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

QNExtensionBool variant_iter_init(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedVariantPtr r_iter, QNExtensionBool *r_valid) {
	Variant *iter = memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool more = vl::value(p_self)->iter_init(*iter, valid);
	*r_valid = valid;
	return more;
}

QNExtensionBool variant_iter_next(QNExtensionConstVariantPtr p_self, QNExtensionVariantPtr r_iter, QNExtensionBool *r_valid) {
	bool valid = false;
	const bool more = vl::value(p_self)->iter_next(*vl::value(r_iter), valid);
	*r_valid = valid;
	return more;
}

void variant_iter_get(QNExtensionConstVariantPtr p_self, QNExtensionVariantPtr r_iter, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(vl::value(p_self)->iter_get(*vl::value(r_iter), valid)));
	*r_valid = valid;
}

QNExtensionInt variant_hash(QNExtensionConstVariantPtr p_self) {
	return QNExtensionInt(uint64_t(vl::value(p_self)->hash()));
}

QNExtensionInt variant_recursive_hash(QNExtensionConstVariantPtr p_self, QNExtensionInt p_recursion_count) {
	return QNExtensionInt(uint64_t(vl::value(p_self)->recursive_hash(int(p_recursion_count))));
}

QNExtensionBool variant_hash_compare(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_other) {
	return vl::value(p_self)->hash_compare(*vl::value(p_other), 0);
}

QNExtensionBool variant_booleanize(QNExtensionConstVariantPtr p_self) {
	return vl::value(p_self)->booleanize();
}

void variant_duplicate(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedVariantPtr r_ret, QNExtensionBool p_deep) {
	memnew_placement(r_ret, Variant(vl::value(p_self)->duplicate(p_deep != 0)));
}

void variant_stringify(QNExtensionConstVariantPtr p_self, QNExtensionUninitializedStringPtr r_ret) {
	memnew_placement(r_ret, String(vl::value(p_self)->stringify()));
}

QNExtensionVariantType variant_get_type(QNExtensionConstVariantPtr p_self) {
	return QNExtensionVariantType(vl::value(p_self)->get_type());
}

QNExtensionBool variant_has_method(QNExtensionConstVariantPtr p_self, QNExtensionConstStringNamePtr p_method) {
	const StringName method = vl::name(p_method);
	return vl::value(p_self)->has_method(method);
}

QNExtensionBool variant_has_member(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member) {
	const StringName member = vl::name(p_member);
	return Variant::has_member(Variant::Type(p_type), member);
}

QNExtensionBool variant_has_key(QNExtensionConstVariantPtr p_self, QNExtensionConstVariantPtr p_key, QNExtensionBool *r_valid) {
	bool valid = false;
	const bool has = vl::value(p_self)->has_key(*vl::value(p_key), valid);
	*r_valid = valid;
	return has;
}

QNExtensionObjectID variant_get_object_instance_id(QNExtensionConstVariantPtr p_self) {
	const Variant *self = vl::value(p_self);
	if (self->get_type() != Variant::OBJECT) {
		return 0;
	}
	return uint64_t(VariantPayloadAccess::get_object_payload(self)->id);
}

void variant_get_type_name(QNExtensionVariantType p_type, QNExtensionUninitializedStringPtr r_name) {
	memnew_placement(r_name, String(Variant::get_type_name(Variant::Type(p_type))));
}

QNExtensionVariantType variant_get_type_by_name(QNExtensionConstStringPtr p_name) {
	return QNExtensionVariantType(Variant::get_type_by_name(*static_cast<const String *>(p_name)));
}

QNExtensionBool variant_can_convert(QNExtensionVariantType p_from, QNExtensionVariantType p_to) {
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to));
}

QNExtensionBool variant_can_convert_strict(QNExtensionVariantType p_from, QNExtensionVariantType p_to) {
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to));
}

void variant_construct(QNExtensionVariantType p_type, QNExtensionUninitializedVariantPtr r_base, const QNExtensionConstVariantPtr *p_args, int32_t p_argument_count, QNExtensionCallError *r_error) {
	Variant *base = memnew_placement(r_base, Variant);
	Callable::CallError error;
	Variant::construct(Variant::Type(p_type), *base, vl::arguments(p_args), p_argument_count, error);
	vl::store_call_error(error, r_error);
}

/* Type converters and pointer functions */

QNExtensionVariantFromTypeConstructorFunc get_variant_from_type_constructor(QNExtensionVariantType p_type) {
	const vl::TypeFunctions *functions = vl::type_functions_of(p_type, "qnextension_get_variant_from_type_constructor", "Getting Variant conversion function with invalid type");
	return functions ? functions->from : nullptr;
}

QNExtensionTypeFromVariantConstructorFunc get_variant_to_type_constructor(QNExtensionVariantType p_type) {
	const vl::TypeFunctions *functions = vl::type_functions_of(p_type, "qnextension_get_variant_to_type_constructor", "Getting Variant conversion function with invalid type");
	return functions ? functions->to : nullptr;
}

QNExtensionVariantGetInternalPtrFunc variant_get_ptr_internal_getter(QNExtensionVariantType p_type) {
	const vl::TypeFunctions *functions = vl::type_functions_of(p_type, "qnextension_variant_get_ptr_internal_getter", "Getting Variant get internal pointer function with invalid type.");
	return functions ? functions->internal : nullptr;
}

QNExtensionPtrOperatorEvaluator variant_get_ptr_operator_evaluator(QNExtensionVariantOperator p_operator, QNExtensionVariantType p_type_a, QNExtensionVariantType p_type_b) {
	return reinterpret_cast<QNExtensionPtrOperatorEvaluator>(Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b)));
}

QNExtensionPtrBuiltInMethod variant_get_ptr_builtin_method(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_method, QNExtensionInt p_hash) {
	const StringName method = vl::name(p_method);
	// Only the lower 32 bits carry the hash.
	const Variant::BuiltinPtrCallFunc function = Variant::get_ptr_builtin_method_with_compatibility(Variant::Type(p_type), method, uint32_t(p_hash));
	if (function == nullptr) {
		const String text = "Error getting method " + String(method) + ", missing or hash mismatch.";
		report_error("qnextension_variant_get_ptr_builtin_method", __FILE__, __LINE__, text.utf8().get_data());
	}
	return reinterpret_cast<QNExtensionPtrBuiltInMethod>(function);
}

QNExtensionPtrConstructor variant_get_ptr_constructor(QNExtensionVariantType p_type, int32_t p_constructor) {
	return reinterpret_cast<QNExtensionPtrConstructor>(Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor));
}

QNExtensionPtrDestructor variant_get_ptr_destructor(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrDestructor>(Variant::get_ptr_destructor(Variant::Type(p_type)));
}

QNExtensionPtrSetter variant_get_ptr_setter(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member) {
	const StringName member = vl::name(p_member);
	return reinterpret_cast<QNExtensionPtrSetter>(Variant::get_member_ptr_setter(Variant::Type(p_type), member));
}

QNExtensionPtrGetter variant_get_ptr_getter(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_member) {
	const StringName member = vl::name(p_member);
	return reinterpret_cast<QNExtensionPtrGetter>(Variant::get_member_ptr_getter(Variant::Type(p_type), member));
}

QNExtensionPtrIndexedSetter variant_get_ptr_indexed_setter(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrIndexedSetter>(Variant::get_member_ptr_indexed_setter(Variant::Type(p_type)));
}

QNExtensionPtrIndexedGetter variant_get_ptr_indexed_getter(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrIndexedGetter>(Variant::get_member_ptr_indexed_getter(Variant::Type(p_type)));
}

QNExtensionPtrKeyedSetter variant_get_ptr_keyed_setter(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrKeyedSetter>(Variant::get_member_ptr_keyed_setter(Variant::Type(p_type)));
}

QNExtensionPtrKeyedGetter variant_get_ptr_keyed_getter(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrKeyedGetter>(Variant::get_member_ptr_keyed_getter(Variant::Type(p_type)));
}

QNExtensionPtrKeyedChecker variant_get_ptr_keyed_checker(QNExtensionVariantType p_type) {
	return reinterpret_cast<QNExtensionPtrKeyedChecker>(Variant::get_member_ptr_keyed_checker(Variant::Type(p_type)));
}

void variant_get_constant_value(QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_constant, QNExtensionUninitializedVariantPtr r_ret) {
	const StringName constant = vl::name(p_constant);
	memnew_placement(r_ret, Variant(Variant::get_constant_value(Variant::Type(p_type), constant)));
}

QNExtensionPtrUtilityFunction variant_get_ptr_utility_function(QNExtensionConstStringNamePtr p_function, QNExtensionInt p_hash) {
	const StringName function = vl::name(p_function);
	if (uint64_t(Variant::get_utility_function_hash(function)) != uint64_t(p_hash)) {
		if (!vl::utility_mismatch_reported.exchange(true)) {
			const String text = "Error getting utility function " + String(function) + ", hash mismatch.";
			report_error("qnextension_variant_get_ptr_utility_function", __FILE__, __LINE__, text.utf8().get_data());
		}
		return nullptr;
	}
	return reinterpret_cast<QNExtensionPtrUtilityFunction>(Variant::get_ptr_utility_function(function));
}

} // namespace qnextension_interface
