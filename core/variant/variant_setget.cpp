// Member and element access of values: the named members of the math value
// types and Color (the per-type member registry with its six accessors per
// member, the generic named get and set of a value, which also reach object
// properties, dictionary entries and callables on built-in methods, and the
// property list of a value); the indexed records of the 24 indexable types
// and the keyed records of Dictionary and Object, with the generic set and
// get that choose the keyed, named or indexed route; iteration over values.

#include "core/variant/variant.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/method_bind_args.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_payload_access.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace variant_setget_local {

struct VariantMemberAccessors {
	void (*setter)(Variant *p_base, const Variant *p_value, bool &r_valid) = nullptr;
	void (*getter)(const Variant *p_base, Variant *r_ret) = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PtrSetter ptr_setter = nullptr;
	Variant::PtrGetter ptr_getter = nullptr;
	Variant::Type type = Variant::NIL;
};

LocalVector<StringName> member_names[Variant::VARIANT_MAX];
LocalVector<VariantMemberAccessors> member_accessors[Variant::VARIANT_MAX];

// A float truncated toward zero to a 32-bit (or, WIDE, a 64-bit) integer;
// NaN gives 0 and values beyond the range the nearest bound.
template <bool WIDE>
int64_t truncate_float(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if constexpr (WIDE) {
		if (p_value >= 9223372036854775807.0) {
			return INT64_MAX;
		}
		if (p_value <= -9223372036854775808.0) {
			return INT64_MIN;
		}
		return int64_t(p_value);
	} else {
		return int32_t(p_value >= 2147483647.0 ? 2147483647.0 : (p_value <= -2147483648.0 ? -2147483648.0 : p_value));
	}
}

// How a script value becomes a member's or element's representation S on a
// checked set: FLOAT and INT cross over for numbers, other types must match.
// WIDE integers keep 64 bits; the others take an INT's low 32 bits.
template <typename S, bool WIDE = false>
struct ElementValue {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == TypeInfo<S>::VARIANT_TYPE; }
	static S convert(const Variant &p_value) { return BindArg<S>::from_variant(p_value); }
};
template <bool WIDE>
struct ElementValue<double, WIDE> {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == Variant::FLOAT || p_value.get_type() == Variant::INT; }
	static double convert(const Variant &p_value) { return double(p_value); }
};
template <bool WIDE>
struct ElementValue<int64_t, WIDE> {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == Variant::FLOAT || p_value.get_type() == Variant::INT; }
	static int64_t convert(const Variant &p_value) {
		if (p_value.get_type() == Variant::FLOAT) {
			return truncate_float<WIDE>(double(p_value));
		}
		const int64_t value = *VariantPayloadAccess::get_int(&p_value);
		return WIDE ? value : int64_t(int32_t(value));
	}
};

// The six accessors of member M of type T (M::get, M::set on the native
// value, in the member's representation M::Value).
template <Variant::Type BASE, typename M>
struct Accessors {
	typedef typename VariantTypeTraits<BASE>::Type T;
	typedef typename M::Value S;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (!ElementValue<S>::accepts(*p_value)) {
			r_valid = false;
			return;
		}
		M::set(*VariantTypeTraits<BASE>::get(p_base), ElementValue<S>::convert(*p_value));
		r_valid = true;
	}
	static void getter(const Variant *p_base, Variant *r_ret) {
		*r_ret = BindArg<S>::to_variant(M::get(*VariantTypeTraits<BASE>::get(p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		M::set(*VariantTypeTraits<BASE>::get(p_base), BindArg<S>::from_payload(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		BindArg<S>::to_payload(r_ret, M::get(*VariantTypeTraits<BASE>::get(p_base)));
	}
	static void ptr_setter(void *p_base, const void *p_member) {
		M::set(*static_cast<T *>(p_base), *static_cast<const S *>(p_member));
	}
	static void ptr_getter(const void *p_base, void *r_member) {
		*static_cast<S *>(r_member) = M::get(*static_cast<const T *>(p_base));
	}
	static VariantMemberAccessors make() {
		VariantMemberAccessors a;
		a.setter = &setter;
		a.getter = &getter;
		a.validated_setter = &validated_setter;
		a.validated_getter = &validated_getter;
		a.ptr_setter = &ptr_setter;
		a.ptr_getter = &ptr_getter;
		a.type = TypeInfo<S>::VARIANT_TYPE;
		return a;
	}
};

template <Variant::Type BASE, typename M>
void register_member(const char *p_name) {
	member_accessors[BASE].push_back(Accessors<BASE, M>::make());
	member_names[BASE].push_back(StringName(p_name));
}

// A stored field m_field of m_native, in representation m_value.
#define QUARN_FIELD_MEMBER(m_struct, m_native, m_value, m_field)                                                        \
	struct m_struct {                                                                                                   \
		typedef m_value Value;                                                                                          \
		static Value get(const m_native &p_base) { return Value(p_base.m_field); }                                      \
		static void set(m_native &p_base, const Value &p_value) { p_base.m_field = decltype(p_base.m_field)(p_value); } \
	};

QUARN_FIELD_MEMBER(Vector2X, Vector2, double, x)
QUARN_FIELD_MEMBER(Vector2Y, Vector2, double, y)
QUARN_FIELD_MEMBER(Vector2iX, Vector2i, int64_t, x)
QUARN_FIELD_MEMBER(Vector2iY, Vector2i, int64_t, y)
QUARN_FIELD_MEMBER(Vector3X, Vector3, double, x)
QUARN_FIELD_MEMBER(Vector3Y, Vector3, double, y)
QUARN_FIELD_MEMBER(Vector3Z, Vector3, double, z)
QUARN_FIELD_MEMBER(Vector3iX, Vector3i, int64_t, x)
QUARN_FIELD_MEMBER(Vector3iY, Vector3i, int64_t, y)
QUARN_FIELD_MEMBER(Vector3iZ, Vector3i, int64_t, z)
QUARN_FIELD_MEMBER(Vector4X, Vector4, double, x)
QUARN_FIELD_MEMBER(Vector4Y, Vector4, double, y)
QUARN_FIELD_MEMBER(Vector4Z, Vector4, double, z)
QUARN_FIELD_MEMBER(Vector4W, Vector4, double, w)
QUARN_FIELD_MEMBER(Vector4iX, Vector4i, int64_t, x)
QUARN_FIELD_MEMBER(Vector4iY, Vector4i, int64_t, y)
QUARN_FIELD_MEMBER(Vector4iZ, Vector4i, int64_t, z)
QUARN_FIELD_MEMBER(Vector4iW, Vector4i, int64_t, w)
QUARN_FIELD_MEMBER(Rect2Position, Rect2, Vector2, position)
QUARN_FIELD_MEMBER(Rect2Size, Rect2, Vector2, size)
QUARN_FIELD_MEMBER(Rect2iPosition, Rect2i, Vector2i, position)
QUARN_FIELD_MEMBER(Rect2iSize, Rect2i, Vector2i, size)
QUARN_FIELD_MEMBER(AABBPosition, ::AABB, Vector3, position)
QUARN_FIELD_MEMBER(AABBSize, ::AABB, Vector3, size)
QUARN_FIELD_MEMBER(Transform2DX, Transform2D, Vector2, columns[0])
QUARN_FIELD_MEMBER(Transform2DY, Transform2D, Vector2, columns[1])
QUARN_FIELD_MEMBER(Transform2DOrigin, Transform2D, Vector2, columns[2])
QUARN_FIELD_MEMBER(PlaneX, Plane, double, normal.x)
QUARN_FIELD_MEMBER(PlaneY, Plane, double, normal.y)
QUARN_FIELD_MEMBER(PlaneZ, Plane, double, normal.z)
QUARN_FIELD_MEMBER(PlaneD, Plane, double, d)
QUARN_FIELD_MEMBER(PlaneNormal, Plane, Vector3, normal)
QUARN_FIELD_MEMBER(QuaternionX, Quaternion, double, x)
QUARN_FIELD_MEMBER(QuaternionY, Quaternion, double, y)
QUARN_FIELD_MEMBER(QuaternionZ, Quaternion, double, z)
QUARN_FIELD_MEMBER(QuaternionW, Quaternion, double, w)
QUARN_FIELD_MEMBER(Transform3DBasis, Transform3D, Basis, basis)
QUARN_FIELD_MEMBER(Transform3DOrigin, Transform3D, Vector3, origin)
QUARN_FIELD_MEMBER(ProjectionX, Projection, Vector4, columns[0])
QUARN_FIELD_MEMBER(ProjectionY, Projection, Vector4, columns[1])
QUARN_FIELD_MEMBER(ProjectionZ, Projection, Vector4, columns[2])
QUARN_FIELD_MEMBER(ProjectionW, Projection, Vector4, columns[3])
QUARN_FIELD_MEMBER(ColorR, Color, double, r)
QUARN_FIELD_MEMBER(ColorG, Color, double, g)
QUARN_FIELD_MEMBER(ColorB, Color, double, b)
QUARN_FIELD_MEMBER(ColorA, Color, double, a)

#undef QUARN_FIELD_MEMBER

// The computed end of a rectangle or box: position + size.
template <typename N, typename V>
struct EndMember {
	typedef V Value;
	static Value get(const N &p_base) { return p_base.position + p_base.size; }
	static void set(N &p_base, const Value &p_value) { p_base.size = p_value - p_base.position; }
};

// A column of a Basis.
template <int COLUMN>
struct BasisColumn {
	typedef Vector3 Value;
	static Value get(const Basis &p_base) { return Vector3(p_base.rows[0][COLUMN], p_base.rows[1][COLUMN], p_base.rows[2][COLUMN]); }
	static void set(Basis &p_base, const Value &p_value) {
		p_base.rows[0][COLUMN] = p_value.x;
		p_base.rows[1][COLUMN] = p_value.y;
		p_base.rows[2][COLUMN] = p_value.z;
	}
};

// An 8-bit channel of a Color.
template <int CHANNEL>
struct Color8 {
	typedef int64_t Value;
	static float &channel(Color &p_color) { return (&p_color.r)[CHANNEL]; }
	static Value get(const Color &p_base) {
		const int64_t v = int64_t(std::round((&p_base.r)[CHANNEL] * 255.0f));
		return v < 0 ? 0 : (v > 255 ? 255 : v);
	}
	static void set(Color &p_base, const Value &p_value) {
		const int64_t v = p_value < 0 ? 0 : (p_value > 255 ? 255 : p_value);
		channel(p_base) = float(v) / 255.0f;
	}
};

// HSV (MODEL 0) and OK HSL (MODEL 1) components of a Color.
template <int MODEL, int COMPONENT>
struct ColorModel {
	typedef double Value;
	static void read(const Color &p_base, float r_values[3]) {
		if (MODEL == 0) {
			r_values[0] = p_base.get_h();
			r_values[1] = p_base.get_s();
			r_values[2] = p_base.get_v();
		} else {
			r_values[0] = p_base.get_ok_hsl_h();
			r_values[1] = p_base.get_ok_hsl_s();
			r_values[2] = p_base.get_ok_hsl_l();
		}
	}
	static Value get(const Color &p_base) {
		float values[3];
		read(p_base, values);
		return values[COMPONENT];
	}
	static void set(Color &p_base, const Value &p_value) {
		float values[3];
		read(p_base, values);
		values[COMPONENT] = float(p_value);
		if (MODEL == 0) {
			p_base.set_hsv(values[0], values[1], values[2], p_base.a);
		} else {
			p_base.set_ok_hsl(values[0], values[1], values[2], p_base.a);
		}
	}
};

int find_member(Variant::Type p_type, const StringName &p_member) {
	const LocalVector<StringName> &names = member_names[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_member) {
			return int(i);
		}
	}
	return -1;
}

const VariantMemberAccessors *find_accessors(Variant::Type p_type, const StringName &p_member) {
	const int index = find_member(p_type, p_member);
	return index < 0 ? nullptr : &member_accessors[p_type][index];
}

/* Indexed and keyed access */

struct VariantIndexedAccessors {
	void (*setter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) = nullptr;
	void (*getter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PtrIndexedSetter ptr_setter = nullptr;
	Variant::PtrIndexedGetter ptr_getter = nullptr;
	uint64_t (*size)(const Variant *p_base) = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = PROPERTY_USAGE_DEFAULT;
	bool valid = false;
};

struct VariantKeyedAccessors {
	Variant::ValidatedKeyedSetter setter = nullptr;
	Variant::ValidatedKeyedGetter getter = nullptr;
	Variant::ValidatedKeyedChecker checker = nullptr;
	Variant::PtrKeyedSetter ptr_setter = nullptr;
	Variant::PtrKeyedGetter ptr_getter = nullptr;
	Variant::PtrKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

VariantIndexedAccessors indexed_accessors[Variant::VARIANT_MAX];
VariantKeyedAccessors keyed_accessors[Variant::VARIANT_MAX];

// Sequences take a negative index from the end, once.
inline bool normalize_sequence_index(int64_t &r_index, int64_t p_size) {
	if (r_index < 0) {
		r_index += p_size;
	}
	return r_index >= 0 && r_index < p_size;
}

template <typename T>
using ElementOf = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const T &>()[0])>>;

// A value of fixed size N whose elements operator[] reaches (vectors,
// Quaternion, Color, Transform2D and Projection columns). Every negative
// index is refused.
template <Variant::Type BASE, typename E, int N>
struct FixedIndexing {
	static constexpr Variant::Type TYPE = BASE;
	static constexpr bool WIDE = false;
	// Column types check the value before the index, the others after.
	static constexpr bool VALUE_FIRST = !std::is_arithmetic_v<E>;
	typedef VariantNative<BASE> Native;
	typedef E Element;
	static bool normalize(const Native &, int64_t &p_index) { return uint64_t(p_index) < uint64_t(N); }
	static uint64_t size(const Native &) { return N; }
	static Element read(const Native &p_base, int64_t p_index) { return Element(p_base[int(p_index)]); }
	static void write(Native &p_base, int64_t p_index, const Element &p_value) { p_base[int(p_index)] = ElementOf<Native>(p_value); }
};

// Basis elements are columns; operator[] gives rows.
struct BasisIndexing : FixedIndexing<Variant::BASIS, Vector3, 3> {
	static Element read(const Native &p_base, int64_t p_index) { return p_base.get_column(int(p_index)); }
	static void write(Native &p_base, int64_t p_index, const Element &p_value) { p_base.set_column(int(p_index), p_value); }
};

// A packed array; writes make it unique first (copy on write).
template <Variant::Type BASE, typename E, bool WIDE_ = false>
struct PackedIndexing {
	static constexpr Variant::Type TYPE = BASE;
	static constexpr bool WIDE = WIDE_;
	// Numeric arrays check the index before the value, the others after.
	static constexpr bool VALUE_FIRST = !std::is_arithmetic_v<E>;
	typedef VariantNative<BASE> Native;
	typedef E Element;
	static bool normalize(const Native &p_base, int64_t &r_index) { return normalize_sequence_index(r_index, p_base.size()); }
	static uint64_t size(const Native &p_base) { return uint64_t(p_base.size()); }
	static Element read(const Native &p_base, int64_t p_index) { return Element(p_base[p_index]); }
	static void write(Native &p_base, int64_t p_index, const Element &p_value) { p_base.set(p_index, ElementOf<Native>(p_value)); }
};

// A String: elements are one-character Strings. A non-empty value puts its
// first character in place; an empty one removes the character.
struct StringIndexing {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static constexpr bool WIDE = false;
	static constexpr bool VALUE_FIRST = true;
	typedef String Native;
	typedef String Element;
	static bool normalize(const Native &p_base, int64_t &r_index) { return normalize_sequence_index(r_index, p_base.length()); }
	static uint64_t size(const Native &p_base) { return uint64_t(p_base.length()); }
	static Element read(const Native &p_base, int64_t p_index) { return p_base.substr(int(p_index), 1); }
	static void write(Native &p_base, int64_t p_index, const Element &p_value) {
		if (p_value.is_empty()) {
			p_base.remove_at(int(p_index));
		} else {
			p_base.set(int(p_index), p_value.get(0));
		}
	}
};

// The seven indexed accessors of a family P.
template <typename P>
struct Indexed {
	typedef typename P::Native T;
	typedef typename P::Element E;
	typedef ElementValue<E, P::WIDE> Value;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		T &base = *VariantTypeTraits<P::TYPE>::get(p_base);
		*r_valid = false;
		*r_oob = false;
		if (P::VALUE_FIRST && !Value::accepts(*p_value)) {
			return;
		}
		if (!P::normalize(base, p_index)) {
			*r_oob = true;
			return;
		}
		if (!P::VALUE_FIRST && !Value::accepts(*p_value)) {
			return;
		}
		P::write(base, p_index, Value::convert(*p_value));
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const T &base = *VariantTypeTraits<P::TYPE>::get(p_base);
		if (!P::normalize(base, p_index)) {
			*r_oob = true;
			return;
		}
		*r_ret = BindArg<E>::to_variant(P::read(base, p_index));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		T &base = *VariantTypeTraits<P::TYPE>::get(p_base);
		if (!P::normalize(base, p_index)) {
			*r_oob = true;
			return;
		}
		P::write(base, p_index, BindArg<E>::from_payload(p_value));
		*r_oob = false;
	}
	// The pointer forms trust their caller with the index; one outside the
	// value is reported and nothing is touched.
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_member) {
		T &base = *static_cast<T *>(p_base);
		if (QUARN_UNLIKELY(!P::normalize(base, p_index))) {
			ERR_FAIL_INDEX(p_index, int64_t(P::size(base)));
			return;
		}
		P::write(base, p_index, *static_cast<const E *>(p_member));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_member) {
		const T &base = *static_cast<const T *>(p_base);
		if (QUARN_UNLIKELY(!P::normalize(base, p_index))) {
			ERR_FAIL_INDEX(p_index, int64_t(P::size(base)));
			return;
		}
		*static_cast<E *>(r_member) = P::read(base, p_index);
	}
	static uint64_t size(const Variant *p_base) { return P::size(*VariantTypeTraits<P::TYPE>::get(p_base)); }

	static void enroll() {
		VariantIndexedAccessors &a = indexed_accessors[P::TYPE];
		a.setter = &setter;
		a.getter = &getter;
		a.validated_setter = &validated_setter;
		a.validated_getter = &getter;
		a.ptr_setter = &ptr_setter;
		a.ptr_getter = &ptr_getter;
		a.size = &size;
		a.element_type = TypeInfo<E>::VARIANT_TYPE;
		a.element_usage = PROPERTY_USAGE_DEFAULT;
		a.valid = true;
	}
};

// Array: any value; a read-only array refuses writes as a refused index.
// Typed arrays check the value in Array::set, which reports a mismatch.
struct ArrayIndexed {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		validated_setter(p_base, p_index, p_value, r_oob);
		*r_valid = !*r_oob;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Array &array = *VariantPayloadAccess::get_array(p_base);
		if (!normalize_sequence_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		*r_ret = array[int(p_index)];
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &array = *VariantPayloadAccess::get_array(p_base);
		if (array.is_read_only() || !normalize_sequence_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		array.set(int(p_index), *p_value);
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_member) {
		Array &array = *static_cast<Array *>(p_base);
		if (p_index < 0) {
			p_index += array.size();
		}
		ERR_FAIL_INDEX(p_index, int64_t(array.size()));
		array.set(int(p_index), *static_cast<const Variant *>(p_member));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_member) {
		const Array &array = *static_cast<const Array *>(p_base);
		if (p_index < 0) {
			p_index += array.size();
		}
		ERR_FAIL_INDEX(p_index, int64_t(array.size()));
		*static_cast<Variant *>(r_member) = array[int(p_index)];
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantPayloadAccess::get_array(p_base)->size()); }
};

// Dictionary by INT key: a missing key counts as a refused index on read,
// a read-only dictionary on write.
struct DictionaryIndexed {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &dictionary = *VariantPayloadAccess::get_dictionary(p_base);
		*r_valid = dictionary.set(p_index, *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob) {
		const Variant *value = VariantPayloadAccess::get_dictionary(p_base)->getptr(p_index);
		*r_oob = value == nullptr;
		if (value) {
			*r_ret = *value;
		}
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &dictionary = *VariantPayloadAccess::get_dictionary(p_base);
		dictionary.set(p_index, *p_value);
		*r_oob = dictionary.is_read_only();
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_member) {
		static_cast<Dictionary *>(p_base)->set(p_index, *static_cast<const Variant *>(p_member));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_member) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(p_index);
		ERR_FAIL_NULL(value);
		*static_cast<Variant *>(r_member) = *value;
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantPayloadAccess::get_dictionary(p_base)->size()); }
};

template <typename F>
void enroll_indexed(Variant::Type p_type, uint32_t p_usage) {
	VariantIndexedAccessors &a = indexed_accessors[p_type];
	a.setter = &F::setter;
	a.getter = &F::getter;
	a.validated_setter = &F::validated_setter;
	a.validated_getter = &F::getter;
	a.ptr_setter = &F::ptr_setter;
	a.ptr_getter = &F::ptr_getter;
	a.size = &F::size;
	a.element_type = Variant::NIL;
	a.element_usage = p_usage;
	a.valid = true;
}

struct DictionaryKeyed {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantPayloadAccess::get_dictionary(p_base)->set(*p_key, *p_value);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Variant *value = VariantPayloadAccess::get_dictionary(p_base)->getptr(*p_key);
		*r_valid = value != nullptr;
		if (value) {
			*r_ret = *value;
		}
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantPayloadAccess::get_dictionary(p_base)->has(*p_key);
	}
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		const Variant *value = static_cast<const Dictionary *>(p_base)->getptr(*static_cast<const Variant *>(p_key));
		ERR_FAIL_NULL(value);
		*static_cast<Variant *>(r_value) = *value;
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key)) ? 1 : 0;
	}
};

// An Object through its keyed interface; a freed or null object is invalid.
// The pointer forms take the raw object pointer.
struct ObjectKeyed {
	static void set(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		obj->set_keyed(*p_key, *p_value, r_valid);
	}
	static void get(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return;
		}
		*r_ret = obj->get_keyed(*p_key, r_valid);
	}
	static bool has(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (!obj) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool found = false;
		obj->get_keyed(*p_key, &found);
		return found;
	}
	static Object *object(const void *p_base) { return *static_cast<Object *const *>(p_base); }
	static void ptr_set(void *p_base, const void *p_key, const void *p_value) {
		Object *obj = object(p_base);
		ERR_FAIL_NULL(obj);
		obj->set_keyed(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_get(const void *p_base, const void *p_key, void *r_value) {
		Object *obj = object(p_base);
		ERR_FAIL_NULL(obj);
		*static_cast<Variant *>(r_value) = obj->get_keyed(*static_cast<const Variant *>(p_key));
	}
	static uint32_t ptr_has(const void *p_base, const void *p_key) {
		Object *obj = object(p_base);
		ERR_FAIL_NULL_V(obj, 0);
		bool found = false;
		obj->get_keyed(*static_cast<const Variant *>(p_key), &found);
		return found ? 1 : 0;
	}
};

template <typename K>
void enroll_keyed(Variant::Type p_type) {
	VariantKeyedAccessors &a = keyed_accessors[p_type];
	a.setter = &K::set;
	a.getter = &K::get;
	a.checker = &K::has;
	a.ptr_setter = &K::ptr_set;
	a.ptr_getter = &K::ptr_get;
	a.ptr_checker = &K::ptr_has;
	a.valid = true;
}

void register_indexed_accessors() {
	Indexed<StringIndexing>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR2, double, 2>>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR2I, int64_t, 2>>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR3, double, 3>>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR3I, int64_t, 3>>::enroll();
	Indexed<FixedIndexing<Variant::TRANSFORM2D, Vector2, 3>>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR4, double, 4>>::enroll();
	Indexed<FixedIndexing<Variant::VECTOR4I, int64_t, 4>>::enroll();
	Indexed<FixedIndexing<Variant::QUATERNION, double, 4>>::enroll();
	Indexed<BasisIndexing>::enroll();
	Indexed<FixedIndexing<Variant::PROJECTION, Vector4, 4>>::enroll();
	Indexed<FixedIndexing<Variant::COLOR, double, 4>>::enroll();
	enroll_indexed<DictionaryIndexed>(Variant::DICTIONARY, PROPERTY_USAGE_DEFAULT);
	enroll_indexed<ArrayIndexed>(Variant::ARRAY, PROPERTY_USAGE_NIL_IS_VARIANT);
	Indexed<PackedIndexing<Variant::PACKED_BYTE_ARRAY, int64_t>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_INT32_ARRAY, int64_t>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_INT64_ARRAY, int64_t, true>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_FLOAT32_ARRAY, double>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_FLOAT64_ARRAY, double>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_STRING_ARRAY, String>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_VECTOR2_ARRAY, Vector2>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_VECTOR3_ARRAY, Vector3>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_COLOR_ARRAY, Color>>::enroll();
	Indexed<PackedIndexing<Variant::PACKED_VECTOR4_ARRAY, Vector4>>::enroll();
}

void register_keyed_accessors() {
	enroll_keyed<DictionaryKeyed>(Variant::DICTIONARY);
	enroll_keyed<ObjectKeyed>(Variant::OBJECT);
}

// The script methods of the object iteration protocol, interned at start-up.
StringName iter_init_name;
StringName iter_next_name;
StringName iter_get_name;

} // namespace variant_setget_local

namespace vsl = variant_setget_local;

void Variant::register_value_accessors() {
	using namespace variant_setget_local;
	register_member<VECTOR2, Vector2X>("x");
	register_member<VECTOR2, Vector2Y>("y");
	register_member<VECTOR2I, Vector2iX>("x");
	register_member<VECTOR2I, Vector2iY>("y");
	register_member<VECTOR3, Vector3X>("x");
	register_member<VECTOR3, Vector3Y>("y");
	register_member<VECTOR3, Vector3Z>("z");
	register_member<VECTOR3I, Vector3iX>("x");
	register_member<VECTOR3I, Vector3iY>("y");
	register_member<VECTOR3I, Vector3iZ>("z");
	register_member<VECTOR4, Vector4X>("x");
	register_member<VECTOR4, Vector4Y>("y");
	register_member<VECTOR4, Vector4Z>("z");
	register_member<VECTOR4, Vector4W>("w");
	register_member<VECTOR4I, Vector4iX>("x");
	register_member<VECTOR4I, Vector4iY>("y");
	register_member<VECTOR4I, Vector4iZ>("z");
	register_member<VECTOR4I, Vector4iW>("w");
	register_member<RECT2, Rect2Position>("position");
	register_member<RECT2, Rect2Size>("size");
	register_member<RECT2, EndMember<Rect2, Vector2>>("end");
	register_member<RECT2I, Rect2iPosition>("position");
	register_member<RECT2I, Rect2iSize>("size");
	register_member<RECT2I, EndMember<Rect2i, Vector2i>>("end");
	register_member<AABB, AABBPosition>("position");
	register_member<AABB, AABBSize>("size");
	register_member<AABB, EndMember<::AABB, Vector3>>("end");
	register_member<TRANSFORM2D, Transform2DX>("x");
	register_member<TRANSFORM2D, Transform2DY>("y");
	register_member<TRANSFORM2D, Transform2DOrigin>("origin");
	register_member<PLANE, PlaneX>("x");
	register_member<PLANE, PlaneY>("y");
	register_member<PLANE, PlaneZ>("z");
	register_member<PLANE, PlaneD>("d");
	register_member<PLANE, PlaneNormal>("normal");
	register_member<QUATERNION, QuaternionX>("x");
	register_member<QUATERNION, QuaternionY>("y");
	register_member<QUATERNION, QuaternionZ>("z");
	register_member<QUATERNION, QuaternionW>("w");
	register_member<BASIS, BasisColumn<0>>("x");
	register_member<BASIS, BasisColumn<1>>("y");
	register_member<BASIS, BasisColumn<2>>("z");
	register_member<TRANSFORM3D, Transform3DBasis>("basis");
	register_member<TRANSFORM3D, Transform3DOrigin>("origin");
	register_member<PROJECTION, ProjectionX>("x");
	register_member<PROJECTION, ProjectionY>("y");
	register_member<PROJECTION, ProjectionZ>("z");
	register_member<PROJECTION, ProjectionW>("w");
	register_member<COLOR, ColorR>("r");
	register_member<COLOR, ColorG>("g");
	register_member<COLOR, ColorB>("b");
	register_member<COLOR, ColorA>("a");
	register_member<COLOR, Color8<0>>("r8");
	register_member<COLOR, Color8<1>>("g8");
	register_member<COLOR, Color8<2>>("b8");
	register_member<COLOR, Color8<3>>("a8");
	register_member<COLOR, ColorModel<0, 0>>("h");
	register_member<COLOR, ColorModel<0, 1>>("s");
	register_member<COLOR, ColorModel<0, 2>>("v");
	register_member<COLOR, ColorModel<1, 0>>("ok_hsl_h");
	register_member<COLOR, ColorModel<1, 1>>("ok_hsl_s");
	register_member<COLOR, ColorModel<1, 2>>("ok_hsl_l");

	register_indexed_accessors();
	register_keyed_accessors();

	iter_init_name = StringName("_iter_init");
	iter_next_name = StringName("_iter_next");
	iter_get_name = StringName("_iter_get");
}

// The indexed and keyed records are fixed tables and stay as they are.
void Variant::unregister_value_accessors() {
	for (int i = 0; i < VARIANT_MAX; i++) {
		// Emptied and freed: a moved-from vector holds no storage.
		vsl::member_names[i] = LocalVector<StringName>();
		vsl::member_accessors[i] = LocalVector<vsl::VariantMemberAccessors>();
	}
	vsl::iter_init_name = StringName();
	vsl::iter_next_name = StringName();
	vsl::iter_get_name = StringName();
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return vsl::find_member(p_type, p_member) >= 0;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(p_type, p_member);
	return accessors ? accessors->type : Variant::NIL;
}

int Variant::get_member_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(vsl::member_names[p_type].size());
}

void Variant::get_member_list(Variant::Type p_type, List<StringName, DefaultAllocator> *r_list) {
	for (const StringName &name : vsl::member_names[p_type]) {
		r_list->push_back(name);
	}
}

Variant::ValidatedSetter Variant::get_member_validated_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(p_type, p_member);
	return accessors ? accessors->validated_setter : nullptr;
}

Variant::ValidatedGetter Variant::get_member_validated_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(p_type, p_member);
	return accessors ? accessors->validated_getter : nullptr;
}

Variant::PtrSetter Variant::get_member_ptr_setter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(p_type, p_member);
	return accessors ? accessors->ptr_setter : nullptr;
}

Variant::PtrGetter Variant::get_member_ptr_getter(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(p_type, p_member);
	return accessors ? accessors->ptr_getter : nullptr;
}

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(type, p_member);
	if (accessors) {
		accessors->setter(this, &p_value, r_valid);
		return;
	}
	if (vsl::member_names[type].is_empty()) {
		if (type == OBJECT) {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return;
			}
			obj->set(p_member, p_value, &r_valid);
			return;
		}
		if (type == DICTIONARY) {
			Dictionary dictionary = *this;
			r_valid = dictionary.set(p_member, p_value);
			return;
		}
	}
	r_valid = false;
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	const vsl::VariantMemberAccessors *accessors = vsl::find_accessors(type, p_member);
	if (accessors) {
		Variant ret;
		accessors->getter(this, &ret);
		r_valid = true;
		return ret;
	}
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		if (!obj) {
			r_valid = false;
			return "Instance base is null.";
		}
		return obj->get(p_member, &r_valid);
	}
	if (type == DICTIONARY) {
		const Dictionary dictionary = *this;
		const Variant *value = dictionary.getptr(p_member);
		r_valid = value != nullptr;
		return value ? *value : Variant();
	}
	if (has_builtin_method(type, p_member)) {
		r_valid = true;
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return Variant();
}

void Variant::get_property_list(List<PropertyInfo, DefaultAllocator> *r_list) const {
	if (type == DICTIONARY) {
		const Dictionary dictionary = *this;
		for (const Variant &key : dictionary.keys()) {
			if (key.get_type() == STRING || key.get_type() == STRING_NAME) {
				r_list->push_back(PropertyInfo(dictionary.get_valid(key).get_type(), key.operator String()));
			}
		}
		return;
	}
	if (type == OBJECT) {
		Object *obj = get_validated_object();
		ERR_FAIL_NULL(obj);
		obj->get_property_list(r_list);
		return;
	}
	for (uint32_t i = 0; i < vsl::member_names[type].size(); i++) {
		r_list->push_back(PropertyInfo(vsl::member_accessors[type][i].type, vsl::member_names[type][i]));
	}
}

/* Indexed and keyed access */

bool Variant::has_indexing(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return vsl::indexed_accessors[p_type].valid;
}

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	return vsl::indexed_accessors[p_type].element_type;
}

uint32_t Variant::get_indexed_element_usage(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, PROPERTY_USAGE_DEFAULT);
	return vsl::indexed_accessors[p_type].element_usage;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return vsl::indexed_accessors[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return vsl::indexed_accessors[p_type].validated_getter;
}

Variant::PtrIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return vsl::indexed_accessors[p_type].ptr_setter;
}

Variant::PtrIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	return vsl::indexed_accessors[p_type].ptr_getter;
}

bool Variant::is_keyed(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, false);
	return vsl::keyed_accessors[p_type].valid;
}

Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].getter;
}

Variant::ValidatedKeyedChecker Variant::get_member_validated_keyed_checker(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].checker;
}

Variant::PtrKeyedSetter Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].ptr_setter;
}

Variant::PtrKeyedGetter Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].ptr_getter;
}

Variant::PtrKeyedChecker Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);
	return vsl::keyed_accessors[p_type].ptr_checker;
}

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const vsl::VariantIndexedAccessors &accessors = vsl::indexed_accessors[type];
	if (!accessors.valid) {
		r_valid = false;
		r_oob = false;
		return;
	}
	accessors.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const vsl::VariantIndexedAccessors &accessors = vsl::indexed_accessors[type];
	if (!accessors.valid) {
		r_valid = false;
		r_oob = false;
		return Variant();
	}
	Variant ret;
	accessors.getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

uint64_t Variant::get_indexed_size() const {
	const vsl::VariantIndexedAccessors &accessors = vsl::indexed_accessors[type];
	return accessors.valid ? accessors.size(this) : 0;
}

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const vsl::VariantKeyedAccessors &accessors = vsl::keyed_accessors[type];
	if (!accessors.valid) {
		r_valid = false;
		return;
	}
	accessors.setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	const vsl::VariantKeyedAccessors &accessors = vsl::keyed_accessors[type];
	if (!accessors.valid) {
		r_valid = false;
		return Variant();
	}
	Variant ret;
	accessors.getter(this, &p_key, &ret, &r_valid);
	return r_valid ? ret : Variant();
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const vsl::VariantKeyedAccessors &accessors = vsl::keyed_accessors[type];
	if (!accessors.valid) {
		r_valid = false;
		return false;
	}
	return accessors.checker(this, &p_key, &r_valid);
}

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid, AccessError *r_error) {
	AccessError error = ACCESS_OK;
	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		set_keyed(p_key, p_value, valid);
		if (!valid) {
			error = ACCESS_KEYED_FAILED;
		}
	} else if (p_key.type == STRING_NAME || p_key.type == STRING) {
		set_named(p_key.type == STRING_NAME ? *VariantPayloadAccess::get_string_name(&p_key) : StringName(*VariantPayloadAccess::get_string(&p_key)), p_value, valid);
		if (!valid) {
			error = ACCESS_NAMED_FAILED;
		}
	} else if (p_key.type == INT || p_key.type == FLOAT) {
		const int64_t index = p_key.type == INT ? *VariantPayloadAccess::get_int(&p_key) : vsl::truncate_float<true>(*VariantPayloadAccess::get_float(&p_key));
		bool oob = false;
		set_indexed(index, p_value, valid, oob);
		if (oob) {
			valid = false;
			error = ACCESS_INDEX_OUT_OF_RANGE;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	if (r_error) {
		*r_error = error;
	}
}

Variant Variant::get(const Variant &p_key, bool *r_valid, AccessError *r_error) const {
	AccessError error = ACCESS_OK;
	bool valid = false;
	Variant ret;
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_key, valid);
		if (!valid) {
			error = ACCESS_KEYED_FAILED;
		}
	} else if (p_key.type == STRING_NAME || p_key.type == STRING) {
		ret = get_named(p_key.type == STRING_NAME ? *VariantPayloadAccess::get_string_name(&p_key) : StringName(*VariantPayloadAccess::get_string(&p_key)), valid);
		if (!valid) {
			error = ACCESS_NAMED_FAILED;
		}
	} else if (p_key.type == INT || p_key.type == FLOAT) {
		const int64_t index = p_key.type == INT ? *VariantPayloadAccess::get_int(&p_key) : vsl::truncate_float<true>(*VariantPayloadAccess::get_float(&p_key));
		bool oob = false;
		ret = get_indexed(index, valid, oob);
		if (oob) {
			valid = false;
			error = ACCESS_INDEX_OUT_OF_RANGE;
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	if (r_error) {
		*r_error = error;
	}
	return ret;
}

/* Iteration */

namespace variant_setget_local {

// Calls p_method of the object with a one-element array holding r_iter; the
// script may replace the element, which becomes the new iterator.
bool object_iter_step(const Variant &p_base, const StringName &p_method, Variant &r_iter, bool &r_valid) {
	Object *obj = p_base.get_validated_object();
	if (!obj) {
		r_valid = false;
		return false;
	}
	Array ref;
	ref.push_back(r_iter);
	const Variant ref_arg = ref;
	const Variant *args[] = { &ref_arg };
	Callable::CallError error;
	const Variant ret = obj->callp(p_method, args, 1, error);
	if (ref.size() != 1 || error.error != Callable::CallError::CALL_OK) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return bool(ret);
}

// The next number of a range, unless it would leave int64.
inline bool next_int(const Variant &p_iter, int64_t p_step, int64_t &r_next) {
	return !__builtin_add_overflow(int64_t(p_iter), p_step, &r_next);
}

// A stepped range from p_from toward p_to continues at p_next.
template <typename N>
bool stepped_range_continues(N p_next, N p_to, N p_step) {
	if (p_step < 0) {
		return p_next > p_to;
	}
	if (p_step > 0) {
		return p_next < p_to;
	}
	return true;
}

template <typename N>
bool stepped_range_starts(N p_from, N p_to, N p_step) {
	if (p_from == p_to) {
		return false;
	}
	return p_from < p_to ? p_step > 0 : p_step < 0;
}

// The element at position p_index of a packed array of type T, widened to
// its script type; a position outside the array is reported.
template <Variant::Type T>
Variant packed_element(const Variant &p_base, int64_t p_index, bool &r_valid) {
	const VariantNative<T> &array = *VariantTypeTraits<T>::get(&p_base);
	if (QUARN_UNLIKELY(p_index < 0 || p_index >= array.size())) {
		r_valid = false;
		ERR_FAIL_INDEX_V(p_index, array.size(), Variant());
	}
	return BindArg<std::remove_cv_t<std::remove_reference_t<decltype(array[0])>>>::to_variant(array[p_index]);
}

} // namespace variant_setget_local

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			r_iter = int64_t(0);
			return _data._int > 0;
		case FLOAT:
			r_iter = 0.0;
			return _data._float > 0.0;
		case VECTOR2: {
			const Vector2 &range = *VariantPayloadAccess::get_vector2(this);
			r_iter = double(range.x);
			return range.x < range.y;
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantPayloadAccess::get_vector2i(this);
			r_iter = int64_t(range.x);
			return range.x < range.y;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantPayloadAccess::get_vector3(this);
			r_iter = double(range.x);
			return vsl::stepped_range_starts(range.x, range.y, range.z);
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantPayloadAccess::get_vector3i(this);
			r_iter = int64_t(range.x);
			return vsl::stepped_range_starts(range.x, range.y, range.z);
		}
		case OBJECT:
			return vsl::object_iter_step(*this, vsl::iter_init_name, r_iter, r_valid);
		case DICTIONARY: {
			const Variant *first = VariantPayloadAccess::get_dictionary(this)->next(nullptr);
			if (!first) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		default:
			break;
	}
	// The sequences start at position 0; an empty one leaves the iterator.
	if (type == STRING || type == ARRAY || VariantPayloadAccess::is_packed_type(type)) {
		if (get_indexed_size() == 0) {
			return false;
		}
		r_iter = int64_t(0);
		return true;
	}
	r_valid = false;
	return false;
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	int64_t next = 0;
	switch (type) {
		case INT:
			if (!vsl::next_int(r_iter, 1, next) || next >= _data._int) {
				return false;
			}
			r_iter = next;
			return true;
		case FLOAT: {
			const double next_float = double(r_iter) + 1.0;
			if (!(next_float < _data._float)) {
				return false;
			}
			r_iter = next_float;
			return true;
		}
		case VECTOR2: {
			const Vector2 &range = *VariantPayloadAccess::get_vector2(this);
			const double next_float = double(r_iter) + 1.0;
			if (!(next_float < range.y)) {
				return false;
			}
			r_iter = next_float;
			return true;
		}
		case VECTOR2I: {
			const Vector2i &range = *VariantPayloadAccess::get_vector2i(this);
			if (!vsl::next_int(r_iter, 1, next) || next >= range.y) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3: {
			const Vector3 &range = *VariantPayloadAccess::get_vector3(this);
			const double next_float = double(r_iter) + double(range.z);
			if (!vsl::stepped_range_continues<double>(next_float, range.y, range.z)) {
				return false;
			}
			r_iter = next_float;
			return true;
		}
		case VECTOR3I: {
			const Vector3i &range = *VariantPayloadAccess::get_vector3i(this);
			if (!vsl::next_int(r_iter, range.z, next) || !vsl::stepped_range_continues<int64_t>(next, range.y, range.z)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case OBJECT:
			return vsl::object_iter_step(*this, vsl::iter_next_name, r_iter, r_valid);
		case DICTIONARY: {
			const Variant *following = VariantPayloadAccess::get_dictionary(this)->next(&r_iter);
			if (!following) {
				return false;
			}
			r_iter = *following;
			return true;
		}
		case PACKED_INT64_ARRAY:
			if (!vsl::next_int(r_iter, 1, next) || uint64_t(next) >= get_indexed_size()) {
				return false;
			}
			r_iter = next;
			return true;
		default:
			break;
	}
	// The other sequences count positions as 32-bit integers.
	if (type == STRING || type == ARRAY || VariantPayloadAccess::is_packed_type(type)) {
		next = int64_t(int32_t(r_iter)) + 1;
		if (next < 0 || uint64_t(next) >= get_indexed_size()) {
			return false;
		}
		r_iter = next;
		return true;
	}
	r_valid = false;
	return false;
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			return r_iter;
		case STRING:
			// substr gives the empty String outside the text.
			return VariantPayloadAccess::get_string(this)->substr(int(r_iter), 1);
		case ARRAY: {
			const Array &array = *VariantPayloadAccess::get_array(this);
			const int64_t index = int(r_iter);
			if (QUARN_UNLIKELY(index < 0 || index >= array.size())) {
				r_valid = false;
				ERR_FAIL_INDEX_V(index, array.size(), Variant());
			}
			return array[int(index)];
		}
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return Variant();
			}
			const Variant *args[] = { &r_iter };
			Callable::CallError error;
			const Variant ret = obj->callp(vsl::iter_get_name, args, 1, error);
			if (error.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		case PACKED_BYTE_ARRAY:
			return vsl::packed_element<PACKED_BYTE_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_INT32_ARRAY:
			return vsl::packed_element<PACKED_INT32_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_INT64_ARRAY:
			return vsl::packed_element<PACKED_INT64_ARRAY>(*this, int64_t(r_iter), r_valid);
		case PACKED_FLOAT32_ARRAY:
			return vsl::packed_element<PACKED_FLOAT32_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_FLOAT64_ARRAY:
			return vsl::packed_element<PACKED_FLOAT64_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_STRING_ARRAY:
			return vsl::packed_element<PACKED_STRING_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_VECTOR2_ARRAY:
			return vsl::packed_element<PACKED_VECTOR2_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_VECTOR3_ARRAY:
			return vsl::packed_element<PACKED_VECTOR3_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_COLOR_ARRAY:
			return vsl::packed_element<PACKED_COLOR_ARRAY>(*this, int(r_iter), r_valid);
		case PACKED_VECTOR4_ARRAY:
			return vsl::packed_element<PACKED_VECTOR4_ARRAY>(*this, int(r_iter), r_valid);
		default:
			r_valid = false;
			return Variant();
	}
}
