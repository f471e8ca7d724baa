// A reduced named-member access for the object model: the components of the
// vector, colour and rectangle values, an object's properties, a
// dictionary's keys and the built-in methods of a value by name. The member
// tables replace this file.

#include "core/variant/variant.h"

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_callable.h"

namespace variant_basic_members_local {

// The index of a component name among p_names, or -1.
int component_index(const StringName &p_member, const char *const *p_names, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_member == p_names[i]) {
			return i;
		}
	}
	return -1;
}

const char *const xyzw[] = { "x", "y", "z", "w" };
const char *const rgba[] = { "r", "g", "b", "a" };
const char *const rect[] = { "position", "size" };

// The value type T of a vector or colour with its component type C.
template <typename T, typename C>
struct Components {
	typedef T Value;
	typedef C Component;
};

// Calls p_visit with the Components of p_type; false for a type that is no
// vector or colour.
template <typename F>
bool visit_components(Variant::Type p_type, F &&p_visit) {
	switch (p_type) {
		case Variant::VECTOR2:
			p_visit(Components<Vector2, double>());
			return true;
		case Variant::VECTOR2I:
			p_visit(Components<Vector2i, int64_t>());
			return true;
		case Variant::VECTOR3:
			p_visit(Components<Vector3, double>());
			return true;
		case Variant::VECTOR3I:
			p_visit(Components<Vector3i, int64_t>());
			return true;
		case Variant::VECTOR4:
			p_visit(Components<Vector4, double>());
			return true;
		case Variant::VECTOR4I:
			p_visit(Components<Vector4i, int64_t>());
			return true;
		case Variant::COLOR:
			p_visit(Components<Color, double>());
			return true;
		default:
			return false;
	}
}

// The component count of the vector and colour types; 0 for the others.
int component_count(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::COLOR:
			return 4;
		default:
			return 0;
	}
}

} // namespace variant_basic_members_local

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	using namespace variant_basic_members_local;
	r_valid = true;
	switch (type) {
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return Variant();
			}
			return obj->get(p_member, &r_valid);
		}
		case DICTIONARY: {
			const Dictionary dictionary = *this;
			const Variant *value = dictionary.getptr(p_member);
			if (!value) {
				value = dictionary.getptr(String(p_member));
			}
			if (value) {
				return *value;
			}
		} break;
		case RECT2:
		case RECT2I: {
			const int index = component_index(p_member, rect, 2);
			if (index >= 0) {
				if (type == RECT2) {
					const Rect2 r = *this;
					return index == 0 ? Variant(r.position) : Variant(r.size);
				}
				const Rect2i r = *this;
				return index == 0 ? Variant(r.position) : Variant(r.size);
			}
		} break;
		default: {
			const int index = component_index(p_member, type == COLOR ? rgba : xyzw, component_count(type));
			if (index >= 0) {
				Variant component;
				visit_components(type, [&](auto p_components) {
					typedef decltype(p_components) Kind;
					const typename Kind::Value value = *this;
					component = typename Kind::Component(value[index]);
				});
				return component;
			}
		} break;
	}
	if (type != OBJECT && type != DICTIONARY && has_builtin_method(type, p_member)) {
		return Callable(memnew(VariantCallable(*this, p_member)));
	}
	r_valid = false;
	return Variant();
}

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	using namespace variant_basic_members_local;
	r_valid = true;
	switch (type) {
		case OBJECT: {
			Object *obj = get_validated_object();
			if (!obj) {
				r_valid = false;
				return;
			}
			obj->set(p_member, p_value, &r_valid);
			return;
		}
		case DICTIONARY: {
			Dictionary dictionary = *this;
			r_valid = dictionary.set(p_member, p_value);
			return;
		}
		case RECT2:
		case RECT2I: {
			const int index = component_index(p_member, rect, 2);
			if (index >= 0) {
				if (type == RECT2) {
					Rect2 r = *this;
					(index == 0 ? r.position : r.size) = p_value;
					*this = r;
				} else {
					Rect2i r = *this;
					(index == 0 ? r.position : r.size) = p_value;
					*this = r;
				}
				return;
			}
		} break;
		default: {
			const int index = component_index(p_member, type == COLOR ? rgba : xyzw, component_count(type));
			if (index >= 0) {
				visit_components(type, [&](auto p_components) {
					typedef decltype(p_components) Kind;
					typename Kind::Value value = *this;
					value[index] = typename Kind::Component(p_value);
					*this = value;
				});
				return;
			}
		} break;
	}
	r_valid = false;
}
