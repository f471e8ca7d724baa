#include "core/variant/packed_array_conversions.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

namespace packed_array_conversions_local {

template <typename C>
struct ArrayTraits;

template <>
struct ArrayTraits<Array> {
	typedef Variant Element;
	static int64_t size(const Array &p_array) { return p_array.size(); }
	static Variant element(const Array &p_array, int64_t p_index) { return p_array[int(p_index)]; }
	static void resize(Array &p_array, int64_t p_size) { p_array.resize(int(p_size)); }
	static void store(Array &p_array, int64_t p_index, const Variant &p_value) { p_array.set(int(p_index), p_value); }
};

template <typename T>
struct ArrayTraits<Vector<T>> {
	typedef T Element;
	static int64_t size(const Vector<T> &p_array) { return p_array.size(); }
	static Variant element(const Vector<T> &p_array, int64_t p_index) { return Variant(p_array[p_index]); }
	static void resize(Vector<T> &p_array, int64_t p_size) { p_array.resize(p_size); }
	static void store(Vector<T> &p_array, int64_t p_index, const Variant &p_value) { p_array.set(p_index, p_value.operator T()); }
};

} // namespace packed_array_conversions_local

template <typename To, typename From>
To convert_elements(const From &p_from) {
	typedef packed_array_conversions_local::ArrayTraits<To> ToTraits;
	typedef packed_array_conversions_local::ArrayTraits<From> FromTraits;
	To result;
	ToTraits::resize(result, FromTraits::size(p_from));
	for (int64_t i = 0; i < FromTraits::size(p_from); i++) {
		// The element as a Variant of its own type, read back as To's type.
		const Variant element = FromTraits::element(p_from, i);
		ToTraits::store(result, i, element);
	}
	return result;
}

template <typename To>
To convert_from_variant(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return convert_elements<To, Array>(p_variant.operator Array());
		case Variant::PACKED_BYTE_ARRAY:
			return convert_elements<To, PackedByteArray>(p_variant.operator PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return convert_elements<To, PackedInt32Array>(p_variant.operator PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return convert_elements<To, PackedInt64Array>(p_variant.operator PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return convert_elements<To, PackedFloat32Array>(p_variant.operator PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return convert_elements<To, PackedFloat64Array>(p_variant.operator PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return convert_elements<To, PackedStringArray>(p_variant.operator PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return convert_elements<To, PackedVector2Array>(p_variant.operator PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return convert_elements<To, PackedVector3Array>(p_variant.operator PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return convert_elements<To, PackedColorArray>(p_variant.operator PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return convert_elements<To, PackedVector4Array>(p_variant.operator PackedVector4Array());
		default:
			return To();
	}
}

// Every kind from every kind.
#define QUARN_CONVERT_ELEMENTS_FROM(m_to)                                                 \
	template m_to convert_elements<m_to, Array>(const Array &);                           \
	template m_to convert_elements<m_to, PackedByteArray>(const PackedByteArray &);       \
	template m_to convert_elements<m_to, PackedInt32Array>(const PackedInt32Array &);     \
	template m_to convert_elements<m_to, PackedInt64Array>(const PackedInt64Array &);     \
	template m_to convert_elements<m_to, PackedFloat32Array>(const PackedFloat32Array &); \
	template m_to convert_elements<m_to, PackedFloat64Array>(const PackedFloat64Array &); \
	template m_to convert_elements<m_to, PackedStringArray>(const PackedStringArray &);   \
	template m_to convert_elements<m_to, PackedVector2Array>(const PackedVector2Array &); \
	template m_to convert_elements<m_to, PackedVector3Array>(const PackedVector3Array &); \
	template m_to convert_elements<m_to, PackedColorArray>(const PackedColorArray &);     \
	template m_to convert_elements<m_to, PackedVector4Array>(const PackedVector4Array &); \
	template m_to convert_from_variant<m_to>(const Variant &);

QUARN_CONVERT_ELEMENTS_FROM(Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedByteArray)
QUARN_CONVERT_ELEMENTS_FROM(PackedInt32Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedInt64Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedFloat32Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedFloat64Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedStringArray)
QUARN_CONVERT_ELEMENTS_FROM(PackedVector2Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedVector3Array)
QUARN_CONVERT_ELEMENTS_FROM(PackedColorArray)
QUARN_CONVERT_ELEMENTS_FROM(PackedVector4Array)

#undef QUARN_CONVERT_ELEMENTS_FROM
