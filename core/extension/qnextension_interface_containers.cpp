// The container entries of the interface table: element addresses inside
// packed arrays, arrays and dictionaries, for reading and for writing in
// place, an array sharing another's storage, and the typing of arrays and
// dictionaries. An index out of range gives null, unreported. The writing
// forms make shared storage the container's own first, so a copy that
// shared it keeps its elements.

#include "core/extension/qnextension_interface_entries.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace qnextension_interface_containers_local {

template <typename T>
T *element_for_writing(QNExtensionTypePtr p_self, QNExtensionInt p_index) {
	Vector<T> *self = static_cast<Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

template <typename T>
const T *element_for_reading(QNExtensionConstTypePtr p_self, QNExtensionInt p_index) {
	const Vector<T> *self = static_cast<const Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptr() + p_index;
}

const StringName &name(QNExtensionConstStringNamePtr p_name) {
	return *static_cast<const StringName *>(p_name);
}

} // namespace qnextension_interface_containers_local

namespace qnextension_interface {

namespace cl = qnextension_interface_containers_local;

/* Packed arrays */

#define QUARN_PACKED_ARRAY_ENTRIES(m_name, m_element, m_result, m_const_result)                                           \
	m_result packed_##m_name##_array_operator_index(QNExtensionTypePtr p_self, QNExtensionInt p_index) {                  \
		return cl::element_for_writing<m_element>(p_self, p_index);                                                       \
	}                                                                                                                     \
	m_const_result packed_##m_name##_array_operator_index_const(QNExtensionConstTypePtr p_self, QNExtensionInt p_index) { \
		return cl::element_for_reading<m_element>(p_self, p_index);                                                       \
	}

QUARN_PACKED_ARRAY_ENTRIES(byte, uint8_t, uint8_t *, const uint8_t *)
QUARN_PACKED_ARRAY_ENTRIES(color, Color, QNExtensionTypePtr, QNExtensionConstTypePtr)
QUARN_PACKED_ARRAY_ENTRIES(float32, float, float *, const float *)
QUARN_PACKED_ARRAY_ENTRIES(float64, double, double *, const double *)
QUARN_PACKED_ARRAY_ENTRIES(int32, int32_t, int32_t *, const int32_t *)
QUARN_PACKED_ARRAY_ENTRIES(int64, int64_t, int64_t *, const int64_t *)
QUARN_PACKED_ARRAY_ENTRIES(string, String, QNExtensionStringPtr, QNExtensionConstStringPtr)
QUARN_PACKED_ARRAY_ENTRIES(vector2, Vector2, QNExtensionTypePtr, QNExtensionConstTypePtr)
QUARN_PACKED_ARRAY_ENTRIES(vector3, Vector3, QNExtensionTypePtr, QNExtensionConstTypePtr)
QUARN_PACKED_ARRAY_ENTRIES(vector4, Vector4, QNExtensionTypePtr, QNExtensionConstTypePtr)

#undef QUARN_PACKED_ARRAY_ENTRIES

/* Arrays */

QNExtensionVariantPtr array_operator_index(QNExtensionTypePtr p_self, QNExtensionInt p_index) {
	Array *self = static_cast<Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	// A read-only array gives a scratch copy whose changes are dropped.
	return &(*self)[int(p_index)];
}

QNExtensionConstVariantPtr array_operator_index_const(QNExtensionConstTypePtr p_self, QNExtensionInt p_index) {
	const Array *self = static_cast<const Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &(*self)[int(p_index)];
}

void array_ref(QNExtensionTypePtr p_self, QNExtensionConstTypePtr p_from) {
	// Assignment shares the other array's storage (and does nothing for the
	// array itself).
	*static_cast<Array *>(p_self) = *static_cast<const Array *>(p_from);
}

void array_set_typed(QNExtensionTypePtr p_self, QNExtensionVariantType p_type, QNExtensionConstStringNamePtr p_class_name, QNExtensionConstVariantPtr p_script) {
	const StringName class_name = cl::name(p_class_name);
	static_cast<Array *>(p_self)->set_typed(uint32_t(p_type), class_name, *static_cast<const Variant *>(p_script));
}

/* Dictionaries */

QNExtensionVariantPtr dictionary_operator_index(QNExtensionTypePtr p_self, QNExtensionConstVariantPtr p_key) {
	return &(*static_cast<Dictionary *>(p_self))[*static_cast<const Variant *>(p_key)];
}

QNExtensionConstVariantPtr dictionary_operator_index_const(QNExtensionConstTypePtr p_self, QNExtensionConstVariantPtr p_key) {
	return &(*static_cast<const Dictionary *>(p_self))[*static_cast<const Variant *>(p_key)];
}

void dictionary_set_typed(QNExtensionTypePtr p_self, QNExtensionVariantType p_key_type, QNExtensionConstStringNamePtr p_key_class_name, QNExtensionConstVariantPtr p_key_script, QNExtensionVariantType p_value_type, QNExtensionConstStringNamePtr p_value_class_name, QNExtensionConstVariantPtr p_value_script) {
	const StringName key_class_name = cl::name(p_key_class_name);
	const StringName value_class_name = cl::name(p_value_class_name);
	static_cast<Dictionary *>(p_self)->set_typed(uint32_t(p_key_type), key_class_name, *static_cast<const Variant *>(p_key_script), uint32_t(p_value_type), value_class_name, *static_cast<const Variant *>(p_value_script));
}

} // namespace qnextension_interface
