// Variant operators: the logic cells (and, or, xor, not), containment (in)
// and the formatting cells (a text % any value).

#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/variant/vformat.h"

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
bool ArrayHasEvaluator<Op, R, A, B>::contains(const Variant &p_value, const Array &p_array) {
	return !p_array.is_empty() && p_array.find(p_value) != -1;
}

bool variant_op::object_has_property(const Object *p_object, const StringName &p_name) {
	bool valid = false;
	p_object->get(p_name, &valid);
	return valid;
}

String variant_op::format_text(const String &p_format, const Variant &p_values, bool &r_error) {
	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array &array = *VPA::get_array(&p_values);
			return p_format.sprintf(Span<Variant>(array.begin().element_ptr, uint64_t(array.size())), &r_error);
		}
		case Variant::OBJECT: {
			// A freed object is formatted as a null one.
			const Variant object = p_values.get_validated_object();
			return p_format.sprintf(Span<Variant>(&object, 1), &r_error);
		}
		default:
			return p_format.sprintf(Span<Variant>(&p_values, 1), &r_error);
	}
}

void variant_op::report_format_error(const String &p_message) {
	report_error_msg("validated_evaluate", __FILE__, __LINE__, "Method/function failed.", vformat("String formatting error: %s.", p_message));
}

void variant_op::register_logic_cells() {
#define QUARN_OPERATOR_CELL(m_op, m_left, m_right, m_result, m_family) QUARN_OPERATOR_CELL_REGISTER(m_op, m_left, m_right, m_result, m_family)
#include "core/variant/variant_op_format.inc"
#include "core/variant/variant_op_in.inc"
#include "core/variant/variant_op_logic.inc"
#undef QUARN_OPERATOR_CELL
}
