#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	// Equal hashes alone would make unrelated callables equal on a collision.
	return a->hash_value == b->hash_value && a->method == b->method && a->value.hash_compare(b->value);
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t VariantCallable::hash() const {
	return hash_value;
}

String VariantCallable::get_as_text() const {
	return vformat("%s::%s", Variant::get_type_name(value.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::get_compare_less_func() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(value.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	Variant receiver = value; // The stored value is never the one changed.
	receiver.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(value.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(value.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_value, const StringName &p_method) {
	value = p_value;
	method = p_method;
	// One block step of the method's signature hash over the value's hash,
	// then one more round of the state; no final mix.
	uint32_t h = value.hash();
	uint32_t k = Variant::get_builtin_method_hash(value.get_type(), method);
	k *= 0xcc9e2d51;
	k = hash_rotl32(k, 15);
	k *= 0x1b873593;
	h ^= k;
	for (int i = 0; i < 2; i++) {
		h = hash_rotl32(h, 13);
		h = h * 5 + 0xe6546b64;
	}
	hash_value = h;
}
