// Variant pointer destructors: the payload releasers of the types whose raw
// values own something, for callers that construct raw values in place.

#include "core/variant/variant_payload_access.h"

namespace variant_destruct_local {

Variant::PtrDestructor ptr_destructors[Variant::VARIANT_MAX] = {};

} // namespace variant_destruct_local

void Variant::register_destructors() {
	// Seventeen types: the text, name and path, callable and signal, the two
	// containers and the ten packed arrays.
	for (int i = 0; i < VARIANT_MAX; i++) {
		variant_destruct_local::ptr_destructors[i] = VariantPayloadAccess::get_payload_releaser(Type(i));
	}
}

void Variant::unregister_destructors() {
	// The table is static and owns nothing.
}

Variant::PtrDestructor Variant::get_ptr_destructor(Type p_type) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return variant_destruct_local::ptr_destructors[p_type];
}

bool Variant::has_destructor(Type p_type) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return variant_destruct_local::ptr_destructors[p_type] != nullptr;
}
