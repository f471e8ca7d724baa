// The named members of the math value types and Color: the per-type member
// registry with its six accessors per member, the generic named get and set
// of a value (which also reach object properties, dictionary entries and
// callables on built-in methods) and the property list of a value.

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

// How a script value becomes a member's representation S on set.
template <typename S>
struct MemberValue {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == TypeInfo<S>::VARIANT_TYPE; }
	static S convert(const Variant &p_value) { return BindArg<S>::from_variant(p_value); }
};
template <>
struct MemberValue<double> {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == Variant::FLOAT || p_value.get_type() == Variant::INT; }
	static double convert(const Variant &p_value) { return double(p_value); }
};
template <>
struct MemberValue<int64_t> {
	static bool accepts(const Variant &p_value) { return p_value.get_type() == Variant::FLOAT || p_value.get_type() == Variant::INT; }
	// A float is truncated toward zero to 32 bits; an int keeps its low 32 bits.
	static int64_t convert(const Variant &p_value) {
		if (p_value.get_type() == Variant::FLOAT) {
			const double d = double(p_value);
			if (std::isnan(d)) {
				return 0;
			}
			return int32_t(d >= 2147483647.0 ? 2147483647.0 : (d <= -2147483648.0 ? -2147483648.0 : d));
		}
		return int32_t(int64_t(p_value));
	}
};

// The six accessors of member M of type T (M::get, M::set on the native
// value, in the member's representation M::Value).
template <Variant::Type BASE, typename M>
struct Accessors {
	typedef typename VariantTypeTraits<BASE>::Type T;
	typedef typename M::Value S;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		if (!MemberValue<S>::accepts(*p_value)) {
			r_valid = false;
			return;
		}
		M::set(*VariantTypeTraits<BASE>::get(p_base), MemberValue<S>::convert(*p_value));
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
}

void Variant::unregister_value_accessors() {
	for (int i = 0; i < VARIANT_MAX; i++) {
		// Emptied and freed: a moved-from vector holds no storage.
		vsl::member_names[i] = LocalVector<StringName>();
		vsl::member_accessors[i] = LocalVector<vsl::VariantMemberAccessors>();
	}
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
