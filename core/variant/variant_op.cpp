// Variant operators: the four tables, their registration and queries, and
// Variant::evaluate. The cells themselves are registered by
// variant_op_compare.cpp, variant_op_math.cpp and variant_op_logic.cpp from
// the lists variant_op_*.inc.

#include "core/variant/variant_op.h"

#include "core/string/ustring.h"

namespace variant_op_local {

// Four parallel tables, indexed by operator, left type and right type. They
// are written once, at start-up, and only read afterwards.
Variant::Type return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::OperatorEvaluator evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::ValidatedOperatorEvaluator validated_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::PtrOperatorEvaluator ptr_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

} // namespace variant_op_local

/* Constant families */

void variant_op::ConstantTrueForms::evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
	store_result<Variant::BOOL>(r_ret, true);
	r_valid = true;
}

void variant_op::ConstantTrueForms::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VPA::get_bool(r_ret) = true;
}

void variant_op::ConstantTrueForms::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	*static_cast<bool *>(r_ret) = true;
}

void variant_op::ConstantFalseForms::evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
	store_result<Variant::BOOL>(r_ret, false);
	r_valid = true;
}

void variant_op::ConstantFalseForms::validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
	*VPA::get_bool(r_ret) = false;
}

void variant_op::ConstantFalseForms::ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
	*static_cast<bool *>(r_ret) = false;
}

/* Registration */

void variant_op::register_cell(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return_type, Variant::OperatorEvaluator p_evaluator, Variant::ValidatedOperatorEvaluator p_validated, Variant::PtrOperatorEvaluator p_ptr) {
	using namespace variant_op_local;
	return_types[p_op][p_left][p_right] = p_return_type;
	evaluators[p_op][p_left][p_right] = p_evaluator;
	validated_evaluators[p_op][p_left][p_right] = p_validated;
	ptr_evaluators[p_op][p_left][p_right] = p_ptr;
}

void Variant::setup_operator_tables() {
	using namespace variant_op_local;
	for (int op = 0; op < OP_MAX; op++) {
		for (int a = 0; a < VARIANT_MAX; a++) {
			for (int b = 0; b < VARIANT_MAX; b++) {
				return_types[op][a][b] = NIL;
				evaluators[op][a][b] = nullptr;
				validated_evaluators[op][a][b] = nullptr;
				ptr_evaluators[op][a][b] = nullptr;
			}
		}
	}
	variant_op::register_comparison_cells();
	variant_op::register_math_cells();
	variant_op::register_logic_cells();
}

void Variant::clear_operator_tables() {
	// The tables are static and own nothing.
}

/* Evaluation and queries */

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_UNSIGNED_INDEX(p_op, Variant::OP_MAX);
	const Type type_a = p_a.type;
	const Type type_b = p_b.type;
	ERR_FAIL_UNSIGNED_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_UNSIGNED_INDEX(type_b, Variant::VARIANT_MAX);

	const OperatorEvaluator evaluator = variant_op_local::evaluators[p_op][type_a][type_b];
	if (evaluator == nullptr) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	evaluator(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return variant_op_local::return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return variant_op_local::validated_evaluators[p_operator][p_type_a][p_type_b];
}

Variant::PtrOperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return variant_op_local::ptr_evaluators[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_op, OP_MAX, String());
	return String(variant_op_local::operator_names[p_op]);
}

bool Variant::in(const Variant &p_index, bool *r_valid) const {
	bool valid = false;
	Variant ret;
	evaluate(OP_IN, p_index, *this, ret, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	if (!valid) {
		return false;
	}
	ERR_FAIL_COND_V(ret.type != BOOL, false);
	return ret._data._bool;
}
