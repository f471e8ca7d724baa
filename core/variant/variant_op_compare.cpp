// Variant operators: the comparison cells (==, !=, <, <=, >, >=).

#include "core/variant/variant_op.h"

void variant_op::register_comparison_cells() {
#define QUARN_OPERATOR_CELL(m_op, m_left, m_right, m_result, m_family) QUARN_OPERATOR_CELL_REGISTER(m_op, m_left, m_right, m_result, m_family)
#include "core/variant/variant_op_equal.inc"
#include "core/variant/variant_op_order.inc"
#undef QUARN_OPERATOR_CELL
}
