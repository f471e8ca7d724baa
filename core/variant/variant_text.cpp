// Variant: the text form of values and the texts of failed calls.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/packed_array_conversions.h"
#include "core/variant/variant_payload_access.h"

namespace variant_text_local {

typedef VariantPayloadAccess VPA;

// The text of a value inside a container: strings, names and paths are
// escaped and quoted ("&" before a name, "^" before a path).
String container_element_text(const Variant &p_variant, int p_recursion_count) {
	const String text = p_variant.stringify(p_recursion_count);
	switch (p_variant.get_type()) {
		case Variant::STRING:
			return text.c_escape().quote();
		case Variant::STRING_NAME:
			return "&" + text.c_escape().quote();
		case Variant::NODE_PATH:
			return "^" + text.c_escape().quote();
		default:
			return text;
	}
}

} // namespace variant_text_local

template <typename T>
String stringify_packed_array(const Vector<T> &p_array, int p_recursion_count) {
	String text = "[";
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		const Variant element = p_array[i];
		text += variant_text_local::container_element_text(element, p_recursion_count);
	}
	text += "]";
	return text;
}

template String stringify_packed_array<uint8_t>(const Vector<uint8_t> &, int);
template String stringify_packed_array<int32_t>(const Vector<int32_t> &, int);
template String stringify_packed_array<int64_t>(const Vector<int64_t> &, int);
template String stringify_packed_array<float>(const Vector<float> &, int);
template String stringify_packed_array<double>(const Vector<double> &, int);
template String stringify_packed_array<String>(const Vector<String> &, int);
template String stringify_packed_array<Vector2>(const Vector<Vector2> &, int);
template String stringify_packed_array<Vector3>(const Vector<Vector3> &, int);
template String stringify_packed_array<Color>(const Vector<Color> &, int);
template String stringify_packed_array<Vector4>(const Vector<Vector4> &, int);

String _stringify_variants(Span<Variant> p_values) {
	String text;
	for (uint64_t i = 0; i < p_values.size(); i++) {
		if (i > 0) {
			text += " ";
		}
		text += p_values[i].stringify();
	}
	return text;
}

String Variant::stringify(int p_recursion_count) const {
	using namespace variant_text_local;
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return itos(_data._int);
		case FLOAT:
			return String::num_auto(_data._float, true);
		case STRING:
			return *VPA::get_string(this);
		case VECTOR2:
			return *VPA::get_vector2(this);
		case VECTOR2I:
			return *VPA::get_vector2i(this);
		case RECT2:
			return *VPA::get_rect2(this);
		case RECT2I:
			return *VPA::get_rect2i(this);
		case VECTOR3:
			return *VPA::get_vector3(this);
		case VECTOR3I:
			return *VPA::get_vector3i(this);
		case TRANSFORM2D:
			return *VPA::get_transform2d(this);
		case VECTOR4:
			return *VPA::get_vector4(this);
		case VECTOR4I:
			return *VPA::get_vector4i(this);
		case PLANE:
			return *VPA::get_plane(this);
		case QUATERNION:
			return *VPA::get_quaternion(this);
		case AABB:
			return *VPA::get_aabb(this);
		case BASIS:
			return *VPA::get_basis(this);
		case TRANSFORM3D:
			return *VPA::get_transform3d(this);
		case PROJECTION:
			return *VPA::get_projection(this);
		case COLOR:
			return *VPA::get_color(this);
		case STRING_NAME:
			return *VPA::get_string_name(this);
		case NODE_PATH:
			return *VPA::get_node_path(this);
		case RID:
			return "RID(" + String::num_uint64(VPA::get_rid(this)->get_id()) + ")";
		case OBJECT: {
			const ObjectPayload &payload = _get_obj();
			if (!payload.obj) {
				return "<Object#null>";
			}
			if (payload.id.is_ref_counted()) {
				return payload.obj->to_string();
			}
			Object *object = ObjectDB::get_instance(payload.id);
			return object ? object->to_string() : String("<Freed Object>");
		}
		case CALLABLE:
			return *VPA::get_callable(this);
		case SIGNAL:
			return *VPA::get_signal(this);
		case DICTIONARY: {
			const int recursion_count = p_recursion_count;
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
			const Dictionary &d = *VPA::get_dictionary(this);
			// Every entry's texts are made once, then joined.
			LocalVector<String> pairs;
			pairs.reserve(uint32_t(d.size()));
			for (const KeyValue<Variant, Variant> &kv : d) {
				pairs.push_back(container_element_text(kv.key, p_recursion_count + 1) + ": " + container_element_text(kv.value, p_recursion_count + 1));
			}
			String text = "{ ";
			for (uint32_t i = 0; i < pairs.size(); i++) {
				if (i > 0) {
					text += ", ";
				}
				text += pairs[i];
			}
			text += " }";
			return text;
		}
		case ARRAY: {
			const int recursion_count = p_recursion_count;
			ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
			const Array &a = *VPA::get_array(this);
			String text = "[";
			for (int i = 0; i < a.size(); i++) {
				if (i > 0) {
					text += ", ";
				}
				text += container_element_text(a[i], p_recursion_count + 1);
			}
			text += "]";
			return text;
		}
		case PACKED_BYTE_ARRAY:
			return stringify_packed_array(*VPA::get_byte_array(this), p_recursion_count);
		case PACKED_INT32_ARRAY:
			return stringify_packed_array(*VPA::get_int32_array(this), p_recursion_count);
		case PACKED_INT64_ARRAY:
			return stringify_packed_array(*VPA::get_int64_array(this), p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return stringify_packed_array(*VPA::get_float32_array(this), p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return stringify_packed_array(*VPA::get_float64_array(this), p_recursion_count);
		case PACKED_STRING_ARRAY:
			return stringify_packed_array(*VPA::get_string_array(this), p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return stringify_packed_array(*VPA::get_vector2_array(this), p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return stringify_packed_array(*VPA::get_vector3_array(this), p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return stringify_packed_array(*VPA::get_color_array(this), p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return stringify_packed_array(*VPA::get_vector4_array(this), p_recursion_count);
		default:
			return "<" + get_type_name(type) + ">";
	}
}

/* Call errors */

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	String err_text;
	switch (p_error.error) {
		case Callable::CallError::CALL_OK:
			return "Call OK";
		case Callable::CallError::CALL_ERROR_INVALID_METHOD:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const String expected = get_type_name(Variant::Type(p_error.expected));
			if (p_argptrs) {
				// The caller filled the error from the same call, so the
				// argument index lies within the arguments given.
				const Variant::Type given = p_error.argument >= 0 && p_error.argument < p_argcount ? p_argptrs[p_error.argument]->get_type() : Variant::VARIANT_MAX;
				err_text = "Cannot convert argument " + itos(p_error.argument + 1) + " from " + get_type_name(given) + " to " + expected;
			} else {
				err_text = "Cannot convert argument " + itos(p_error.argument + 1) + " from [missing argptr, type unknown] to " + expected;
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + itos(p_error.expected) + " argument(s), but called with " + itos(p_argcount);
			break;
		case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
	}

	String base_text;
	if (p_base) {
		base_text = p_base->get_class() + "::";
	}
	return "'" + base_text + String(p_method) + "': " + err_text;
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	Vector<Variant> bound_arguments;
	p_callable.collect_bound_arguments(bound_arguments);
	const int unbound_count = p_callable.get_unbound_arguments_count();
	const int kept_count = p_argcount - unbound_count;
	if (kept_count < 0) {
		return "Callable unbinds " + itos(unbound_count) + " arguments, but called with " + itos(p_argcount);
	}

	// The arguments that reach the target: the kept ones, then the bound ones.
	const int64_t total = int64_t(kept_count) + bound_arguments.size();
	LocalVector<const Variant *> argptrs;
	argptrs.resize(uint32_t(total));
	for (int i = 0; i < kept_count; i++) {
		argptrs[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int64_t i = 0; i < bound_arguments.size(); i++) {
		argptrs[uint32_t(kept_count + i)] = &bound_arguments[i];
	}
	const bool have_arguments = total > 0 && (p_argptrs || kept_count == 0);
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), have_arguments ? argptrs.ptr() : nullptr, int(total), p_error);
}

void _variant_call_error(const Variant &p_value, const String &p_method, Callable::CallError &p_error) {
	switch (p_error.error) {
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			const String err = "Invalid type for argument #" + itos(p_error.argument) + ", expected '" + Variant::get_type_name(Variant::Type(p_error.expected)) + "'.";
			ERR_PRINT(err.utf8().get_data());
		} break;
		case Callable::CallError::CALL_ERROR_INVALID_METHOD: {
			const String err = "Invalid method '" + p_method + "' for type '" + Variant::get_type_name(p_value.get_type()) + "'.";
			ERR_PRINT(err.utf8().get_data());
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS: {
			const String err = "Too many arguments for method '" + p_method + "'";
			ERR_PRINT(err.utf8().get_data());
		} break;
		default: {
		}
	}
}
