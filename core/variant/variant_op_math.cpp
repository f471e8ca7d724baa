// Variant operators: the arithmetic, power, shift and bit cells.

#include "core/variant/variant_op.h"

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
Array ArrayConcatEvaluator<Op, R, A, B>::compute(const Array &p_left, const Array &p_right) {
	Array result;
	if (p_left.is_typed() && p_left.is_same_typed(p_right)) {
		result.set_typed(p_left.get_typed_builtin(), p_left.get_typed_class_name(), p_left.get_typed_script());
	}
	const int left_size = p_left.size();
	const int right_size = p_right.size();
	result.resize(left_size + right_size);
	for (int i = 0; i < left_size; i++) {
		result[i] = p_left[i];
	}
	for (int i = 0; i < right_size; i++) {
		result[left_size + i] = p_right[i];
	}
	return result;
}

void variant_op::register_math_cells() {
#define QUARN_OPERATOR_CELL(m_op, m_left, m_right, m_result, m_family) QUARN_OPERATOR_CELL_REGISTER(m_op, m_left, m_right, m_result, m_family)
#include "core/variant/variant_op_math.inc"
#undef QUARN_OPERATOR_CELL
}
