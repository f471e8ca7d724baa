// JSON's native form: every engine value as a tree of plain JSON values
// (`JSON::from_native`) and back (`JSON::to_native`).

#include "core/io/json.h"

#include "core/io/resource_loader.h"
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
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/ustring_error.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

namespace json_native_local {

// Script look-ups of the native form go through the resource loader.
Ref<Script> load_script(const String &p_path) {
	return ResourceLoader::load(p_path, "Script");
}

// A container's element constraint: a built-in type, or an object type with
// an optional class name and script.
struct ContainerType {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
};

ContainerType array_element_type(const Array &p_array) {
	ContainerType t;
	t.type = Variant::Type(p_array.get_typed_builtin());
	t.class_name = p_array.get_typed_class_name();
	t.script = p_array.get_typed_script();
	return t;
}

ContainerType dictionary_key_type(const Dictionary &p_dict) {
	ContainerType t;
	t.type = Variant::Type(p_dict.get_typed_key_builtin());
	t.class_name = p_dict.get_typed_key_class_name();
	t.script = p_dict.get_typed_key_script();
	return t;
}

ContainerType dictionary_value_type(const Dictionary &p_dict) {
	ContainerType t;
	t.type = Variant::Type(p_dict.get_typed_value_builtin());
	t.class_name = p_dict.get_typed_value_class_name();
	t.script = p_dict.get_typed_value_script();
	return t;
}

// Writes the description under p_key (nothing for an untyped container).
bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return true;
	}
	if (p_type.script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = p_type.script->get_path();
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
	} else if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
	} else {
		r_dict[p_key] = Variant::get_type_name(p_type.type);
	}
	return true;
}

// Reads the description under p_key; an absent key leaves r_type untyped.
bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}
	const String type_name = p_dict[p_key];
	const Variant::Type builtin_type = Variant::get_type_by_name(type_name);
	if (builtin_type < Variant::VARIANT_MAX && builtin_type != Variant::OBJECT) {
		r_type.type = builtin_type;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		ERR_FAIL_COND_V_MSG(!ResourceLoader::exists(type_name, "Script"), false, vformat("Invalid script path \"%s\".", type_name));
		const Ref<Script> script = load_script(type_name);
		ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));
		r_type.type = Variant::OBJECT;
		r_type.class_name = script->get_instance_base_type();
		r_type.script = script;
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
}

Dictionary typed_dict(Variant::Type p_type) {
	Dictionary d;
	d["type"] = Variant::get_type_name(p_type);
	return d;
}

// Real components are widened from the engine's 32-bit reals.
void add_reals(Array &r_args, const real_t *p_values, int p_count) {
	for (int i = 0; i < p_count; i++) {
		r_args.push_back(double(p_values[i]));
	}
}

void add_ints(Array &r_args, const int32_t *p_values, int p_count) {
	for (int i = 0; i < p_count; i++) {
		r_args.push_back(int64_t(p_values[i]));
	}
}

Dictionary math_form(Variant::Type p_type, const Array &p_args) {
	Dictionary d = typed_dict(p_type);
	d["args"] = p_args;
	return d;
}

// The elements of a packed array of numbers or strings as "args", each
// widened to W.
template <typename T, typename W>
Array packed_args(const Vector<T> &p_array) {
	Array args;
	for (int i = 0; i < p_array.size(); i++) {
		args.push_back(W(p_array[i]));
	}
	return args;
}

// A packed array with one element per arg, each through the value's own
// conversion to T.
template <typename T>
Vector<T> packed_from_args(const Array &p_args) {
	Vector<T> ret;
	ret.resize(p_args.size());
	for (int i = 0; i < p_args.size(); i++) {
		ret.set(i, static_cast<T>(p_args[i]));
	}
	return ret;
}

// The math types and packed arrays: "type" and the components as "args".
// Kept out of the recursive walk (and named as it, for its reports), so
// nested containers take a small stack frame per level.
QUARN_NO_INLINE Dictionary _from_native(const Variant &p_variant) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			Array args;
			add_reals(args, &v.x, 1);
			add_reals(args, &v.y, 1);
			return math_form(type, args);
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			Array args;
			add_ints(args, &v.x, 1);
			add_ints(args, &v.y, 1);
			return math_form(type, args);
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			const real_t values[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			Array args;
			add_reals(args, values, 4);
			return math_form(type, args);
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			const int32_t values[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			Array args;
			add_ints(args, values, 4);
			return math_form(type, args);
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			const real_t values[3] = { v.x, v.y, v.z };
			Array args;
			add_reals(args, values, 3);
			return math_form(type, args);
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			const int32_t values[3] = { v.x, v.y, v.z };
			Array args;
			add_ints(args, values, 3);
			return math_form(type, args);
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			const real_t values[6] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
			Array args;
			add_reals(args, values, 6);
			return math_form(type, args);
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			const real_t values[4] = { v.x, v.y, v.z, v.w };
			Array args;
			add_reals(args, values, 4);
			return math_form(type, args);
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			const int32_t values[4] = { v.x, v.y, v.z, v.w };
			Array args;
			add_ints(args, values, 4);
			return math_form(type, args);
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			const real_t values[4] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			Array args;
			add_reals(args, values, 4);
			return math_form(type, args);
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			const real_t values[4] = { q.x, q.y, q.z, q.w };
			Array args;
			add_reals(args, values, 4);
			return math_form(type, args);
		}
		case Variant::AABB: {
			const ::AABB b = p_variant;
			const real_t values[6] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			Array args;
			add_reals(args, values, 6);
			return math_form(type, args);
		}
		case Variant::BASIS: {
			const Basis b = p_variant;
			Array args;
			for (int axis = 0; axis < 3; axis++) {
				const Vector3 column = b.get_column(axis);
				const real_t values[3] = { column.x, column.y, column.z };
				add_reals(args, values, 3);
			}
			return math_form(type, args);
		}
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			Array args;
			for (int axis = 0; axis < 3; axis++) {
				const Vector3 column = t.basis.get_column(axis);
				const real_t values[3] = { column.x, column.y, column.z };
				add_reals(args, values, 3);
			}
			const real_t origin[3] = { t.origin.x, t.origin.y, t.origin.z };
			add_reals(args, origin, 3);
			return math_form(type, args);
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			Array args;
			for (int column = 0; column < 4; column++) {
				const real_t values[4] = { p.columns[column].x, p.columns[column].y, p.columns[column].z, p.columns[column].w };
				add_reals(args, values, 4);
			}
			return math_form(type, args);
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			Array args;
			args.push_back(double(c.r));
			args.push_back(double(c.g));
			args.push_back(double(c.b));
			args.push_back(double(c.a));
			return math_form(type, args);
		}

		case Variant::PACKED_BYTE_ARRAY:
			return math_form(type, packed_args<uint8_t, int64_t>(p_variant));
		case Variant::PACKED_INT32_ARRAY:
			return math_form(type, packed_args<int32_t, int64_t>(p_variant));
		case Variant::PACKED_INT64_ARRAY:
			return math_form(type, packed_args<int64_t, int64_t>(p_variant));
		case Variant::PACKED_FLOAT32_ARRAY:
			return math_form(type, packed_args<float, double>(p_variant));
		case Variant::PACKED_FLOAT64_ARRAY:
			return math_form(type, packed_args<double, double>(p_variant));
		case Variant::PACKED_STRING_ARRAY:
			return math_form(type, packed_args<String, String>(p_variant));
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array a = p_variant;
			Array args;
			for (int i = 0; i < a.size(); i++) {
				const real_t values[2] = { a[i].x, a[i].y };
				add_reals(args, values, 2);
			}
			return math_form(type, args);
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array a = p_variant;
			Array args;
			for (int i = 0; i < a.size(); i++) {
				const real_t values[3] = { a[i].x, a[i].y, a[i].z };
				add_reals(args, values, 3);
			}
			return math_form(type, args);
		}
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray a = p_variant;
			Array args;
			for (int i = 0; i < a.size(); i++) {
				args.push_back(double(a[i].r));
				args.push_back(double(a[i].g));
				args.push_back(double(a[i].b));
				args.push_back(double(a[i].a));
			}
			return math_form(type, args);
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array a = p_variant;
			Array args;
			for (int i = 0; i < a.size(); i++) {
				const real_t values[4] = { a[i].x, a[i].y, a[i].z, a[i].w };
				add_reals(args, values, 4);
			}
			return math_form(type, args);
		}

		default:
			break;
	}
	return Dictionary();
}

// The "args" of a native form, checked for presence and size.
#define QUARN_JSON_LOAD_ARGS()                     \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"]

#define QUARN_JSON_LOAD_ARGS_CHECK_SIZE(m_size) \
	QUARN_JSON_LOAD_ARGS();                     \
	ERR_FAIL_COND_V(args.size() != (m_size), Variant())

#define QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(m_factor) \
	QUARN_JSON_LOAD_ARGS();                         \
	ERR_FAIL_COND_V(args.size() % (m_factor) != 0, Variant())

// The math types, the empty call targets and the packed arrays, read from
// "args"; out of the recursive walk as above.
QUARN_NO_INLINE Variant _to_native(Variant::Type p_type, const Dictionary &dict) {
	switch (p_type) {
		case Variant::VECTOR2: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(2);
			return Vector2(float(args[0]), float(args[1]));
		}
		case Variant::VECTOR2I: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(2);
			return Vector2i(int32_t(args[0]), int32_t(args[1]));
		}
		case Variant::RECT2: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Rect2(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::RECT2I: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Rect2i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		}
		case Variant::VECTOR3: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(3);
			return Vector3(float(args[0]), float(args[1]), float(args[2]));
		}
		case Variant::VECTOR3I: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(3);
			return Vector3i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]));
		}
		case Variant::TRANSFORM2D: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(6);
			Transform2D t;
			t.columns[0] = Vector2(float(args[0]), float(args[1]));
			t.columns[1] = Vector2(float(args[2]), float(args[3]));
			t.columns[2] = Vector2(float(args[4]), float(args[5]));
			return t;
		}
		case Variant::VECTOR4: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Vector4(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::VECTOR4I: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Vector4i(int32_t(args[0]), int32_t(args[1]), int32_t(args[2]), int32_t(args[3]));
		}
		case Variant::PLANE: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Plane(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::QUATERNION: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Quaternion(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}
		case Variant::AABB: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(6);
			return ::AABB(Vector3(float(args[0]), float(args[1]), float(args[2])), Vector3(float(args[3]), float(args[4]), float(args[5])));
		}
		case Variant::BASIS: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(9);
			Basis b;
			for (int axis = 0; axis < 3; axis++) {
				b.set_column(axis, Vector3(float(args[axis * 3]), float(args[axis * 3 + 1]), float(args[axis * 3 + 2])));
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(12);
			Transform3D t;
			for (int axis = 0; axis < 3; axis++) {
				t.basis.set_column(axis, Vector3(float(args[axis * 3]), float(args[axis * 3 + 1]), float(args[axis * 3 + 2])));
			}
			t.origin = Vector3(float(args[9]), float(args[10]), float(args[11]));
			return t;
		}
		case Variant::PROJECTION: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(16);
			Projection p;
			for (int column = 0; column < 4; column++) {
				p.columns[column] = Vector4(float(args[column * 4]), float(args[column * 4 + 1]), float(args[column * 4 + 2]), float(args[column * 4 + 3]));
			}
			return p;
		}
		case Variant::COLOR: {
			QUARN_JSON_LOAD_ARGS_CHECK_SIZE(4);
			return Color(float(args[0]), float(args[1]), float(args[2]), float(args[3]));
		}

		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();

		case Variant::PACKED_BYTE_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<uint8_t>(args);
		}
		case Variant::PACKED_INT32_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<int32_t>(args);
		}
		case Variant::PACKED_INT64_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<int64_t>(args);
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<float>(args);
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<double>(args);
		}
		case Variant::PACKED_STRING_ARRAY: {
			QUARN_JSON_LOAD_ARGS();
			return packed_from_args<String>(args);
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(2);
			PackedVector2Array ret;
			ret.resize(args.size() / 2);
			for (int i = 0; i < ret.size(); i++) {
				ret.set(i, Vector2(float(args[i * 2]), float(args[i * 2 + 1])));
			}
			return ret;
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(3);
			PackedVector3Array ret;
			ret.resize(args.size() / 3);
			for (int i = 0; i < ret.size(); i++) {
				ret.set(i, Vector3(float(args[i * 3]), float(args[i * 3 + 1]), float(args[i * 3 + 2])));
			}
			return ret;
		}
		case Variant::PACKED_COLOR_ARRAY: {
			QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(4);
			PackedColorArray ret;
			ret.resize(args.size() / 4);
			for (int i = 0; i < ret.size(); i++) {
				ret.set(i, Color(float(args[i * 4]), float(args[i * 4 + 1]), float(args[i * 4 + 2]), float(args[i * 4 + 3])));
			}
			return ret;
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(4);
			PackedVector4Array ret;
			ret.resize(args.size() / 4);
			for (int i = 0; i < ret.size(); i++) {
				ret.set(i, Vector4(float(args[i * 4]), float(args[i * 4 + 1]), float(args[i * 4 + 2]), float(args[i * 4 + 3])));
			}
			return ret;
		}

		default:
			break;
	}
	return Variant();
}

} // namespace json_native_local

using namespace json_native_local;

// Objects sit apart from the recursive walk too; the unused first argument
// only tells this form from the walk.
Variant JSON::_from_native(const Object *, const Variant &p_variant, bool p_full_objects, int p_depth) {
	bool was_freed = false;
	Object *obj = p_variant.get_validated_object_with_check(was_freed);
	if (obj == nullptr) {
		return Variant();
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

	List<PropertyInfo> prop_list;
	obj->get_property_list(&prop_list);

	Array props;
	for (const PropertyInfo &pi : prop_list) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value;
		if (pi.name == "script") {
			const Ref<Script> script = obj->get_script();
			if (script.is_valid()) {
				const String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(pi.name);
		}
		props.push_back(String(pi.name));
		props.push_back(_from_native(value, p_full_objects, p_depth + 1));
	}

	Dictionary ret;
	ret["type"] = obj->get_class();
	ret["props"] = props;
	return ret;
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			return "i:" + String(p_variant);
		case Variant::FLOAT:
			return "f:" + String(p_variant);
		case Variant::STRING:
			return "s:" + String(p_variant);
		case Variant::STRING_NAME:
			return "sn:" + String(p_variant);
		case Variant::NODE_PATH:
			return "np:" + String(p_variant);

		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return json_native_local::_from_native(p_variant);

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
			return typed_dict(type);

		case Variant::OBJECT:
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
			return _from_native(nullptr, p_variant, p_full_objects, p_depth);

		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;

			Dictionary ret = typed_dict(type);
			if (!_encode_container_type(ret, "key_type", dictionary_key_type(dict), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(ret, "value_type", dictionary_value_type(dict), p_full_objects)) {
				return Variant();
			}

			Array args;
			ret["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			for (const Variant &key : dict.get_key_list()) {
				args.push_back(_from_native(key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(dict[key], p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::ARRAY: {
			const Array arr = p_variant;

			Variant ret;
			Array args;
			if (arr.is_typed()) {
				Dictionary d = typed_dict(type);
				if (!_encode_container_type(d, "elem_type", array_element_type(arr), p_full_objects)) {
					return Variant();
				}
				d["args"] = args;
				ret = d;
			} else {
				ret = args;
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

			for (int i = 0; i < arr.size(); i++) {
				args.push_back(_from_native(arr[i], p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::VARIANT_MAX:
			break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
}

Variant JSON::_to_native(const Object *, const Dictionary &dict, bool p_allow_objects, int p_depth) {
	const String type_name = dict["type"];
	if (!ClassDB::class_exists(type_name)) {
		ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
	}

	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");

	ERR_FAIL_COND_V(!dict.has("props"), Variant());
	const Array props = dict["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());

	ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());

	Object *obj = ClassDB::instantiate(dict["type"]);
	ERR_FAIL_NULL_V(obj, Variant());

	// A reference-counted instance is held from here on, so an
	// early return frees it.
	Ref<RefCounted> ref;
	if (RefCounted *counted = Object::cast_to<RefCounted>(obj)) {
		ref = Ref<RefCounted>(counted);
	}
	struct PlainObjectGuard {
		Object *object = nullptr;
		~PlainObjectGuard() {
			if (object) {
				memdelete(object);
			}
		}
	} guard;
	if (ref.is_null()) {
		guard.object = obj;
	}

	for (int i = 0; i < props.size() / 2; i++) {
		const StringName name = props[i * 2];
		const Variant value = _to_native(props[i * 2 + 1], p_allow_objects, p_depth + 1);

		if (name == "script" && value.get_type() != Variant::NIL) {
			const String path = value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), Variant(), vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = load_script(path);
			ERR_FAIL_COND_V_MSG(script.is_null(), Variant(), vformat("Can't load script at path \"%s\".", path));
			obj->set_script(script);
		} else {
			obj->set(name, value);
		}
	}

	guard.object = nullptr;
	if (ref.is_valid()) {
		return ref;
	}
	return obj;
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;

		case Variant::STRING: {
			const String s = p_json;
			if (s.begins_with("i:")) {
				return s.substr(2).to_int();
			}
			if (s.begins_with("f:")) {
				const String rest = s.substr(2);
				if (rest == "inf") {
					return INFINITY;
				}
				if (rest == "-inf") {
					return -INFINITY;
				}
				if (rest == "nan") {
					return NAN;
				}
				return rest.to_float();
			}
			if (s.begins_with("s:")) {
				return s.substr(2);
			}
			if (s.begins_with("sn:")) {
				return StringName(s.substr(3));
			}
			if (s.begins_with("np:")) {
				return NodePath(s.substr(3));
			}
			ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
		}

		case Variant::ARRAY: {
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
			const Array arr = p_json;
			Array ret;
			ret.resize(arr.size());
			for (int i = 0; i < arr.size(); i++) {
				ret[i] = _to_native(arr[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}

		case Variant::DICTIONARY: {
			const Dictionary dict = p_json;
			ERR_FAIL_COND_V(!dict.has("type"), Variant());

			const String type_name = dict["type"];
			const Variant::Type type = Variant::get_type_by_name(type_name);

			switch (type) {
				case Variant::NIL:
				case Variant::BOOL:
					ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", String("type"), type_name));
				case Variant::INT:
				case Variant::FLOAT:
				case Variant::STRING:
				case Variant::STRING_NAME:
				case Variant::NODE_PATH:
					ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", String("type"), type_name));

				case Variant::VECTOR2:
				case Variant::VECTOR2I:
				case Variant::RECT2:
				case Variant::RECT2I:
				case Variant::VECTOR3:
				case Variant::VECTOR3I:
				case Variant::TRANSFORM2D:
				case Variant::VECTOR4:
				case Variant::VECTOR4I:
				case Variant::PLANE:
				case Variant::QUATERNION:
				case Variant::AABB:
				case Variant::BASIS:
				case Variant::TRANSFORM3D:
				case Variant::PROJECTION:
				case Variant::COLOR:
				case Variant::RID:
				case Variant::CALLABLE:
				case Variant::SIGNAL:
				case Variant::PACKED_BYTE_ARRAY:
				case Variant::PACKED_INT32_ARRAY:
				case Variant::PACKED_INT64_ARRAY:
				case Variant::PACKED_FLOAT32_ARRAY:
				case Variant::PACKED_FLOAT64_ARRAY:
				case Variant::PACKED_STRING_ARRAY:
				case Variant::PACKED_VECTOR2_ARRAY:
				case Variant::PACKED_VECTOR3_ARRAY:
				case Variant::PACKED_COLOR_ARRAY:
				case Variant::PACKED_VECTOR4_ARRAY:
					return json_native_local::_to_native(type, dict);

				case Variant::DICTIONARY: {
					QUARN_JSON_LOAD_ARGS_CHECK_FACTOR(2);

					ContainerType key_type;
					if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
						return Variant();
					}
					ContainerType value_type;
					if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
						return Variant();
					}

					Dictionary ret;
					if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
						ret.set_typed(key_type.type, key_type.class_name, key_type.script, value_type.type, value_type.class_name, value_type.script);
					}
					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

					for (int i = 0; i < args.size() / 2; i++) {
						const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
						const Variant key = _to_native(args[i * 2], p_allow_objects, p_depth + 1);
						ret[key] = value;
					}
					return ret;
				}

				case Variant::ARRAY: {
					QUARN_JSON_LOAD_ARGS();

					ContainerType elem_type;
					if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
						return Variant();
					}

					Array ret;
					if (elem_type.type != Variant::NIL) {
						ret.set_typed(elem_type.type, elem_type.class_name, elem_type.script);
					}
					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");

					ret.resize(args.size());
					for (int i = 0; i < args.size(); i++) {
						ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
					}
					return ret;
				}

				case Variant::OBJECT:
				case Variant::VARIANT_MAX:
					return _to_native(nullptr, dict, p_allow_objects, p_depth);
			}
			return Variant();
		}

		default:
			break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
}

#undef QUARN_JSON_LOAD_ARGS
#undef QUARN_JSON_LOAD_ARGS_CHECK_SIZE
#undef QUARN_JSON_LOAD_ARGS_CHECK_FACTOR

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}
