#include "core/object/object_test_support.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace test_variant_op {

typedef VariantPayloadAccess VPA;

struct ListedCell {
	Variant::Operator op;
	Variant::Type left;
	Variant::Type right;
	Variant::Type result;
};

// Every row of one cell list.
#define QUARN_OPERATOR_CELL(m_op, m_left, m_right, m_result, m_family) { Variant::m_op, Variant::m_left, Variant::m_right, Variant::m_result },

const std::vector<ListedCell> equality_cells = {
#include "core/variant/variant_op_equal.inc"
};
const std::vector<ListedCell> order_cells = {
#include "core/variant/variant_op_order.inc"
};
const std::vector<ListedCell> math_cells = {
#include "core/variant/variant_op_math.inc"
};
const std::vector<ListedCell> logic_cells = {
#include "core/variant/variant_op_logic.inc"
};
const std::vector<ListedCell> in_cells = {
#include "core/variant/variant_op_in.inc"
};
const std::vector<ListedCell> format_cells = {
#include "core/variant/variant_op_format.inc"
};

#undef QUARN_OPERATOR_CELL

const double nan_value = std::numeric_limits<double>::quiet_NaN();

// An object that answers one property, "health".
class PropertyHolder : public Object {
	QNCLASS(PropertyHolder, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "health") {
			r_value = 10;
			return true;
		}
		return false;
	}
};

// a op b through the checked form.
Variant eval(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool *r_valid = nullptr) {
	Variant result;
	bool valid = false;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	return result;
}

// The default value of the result type of a op b.
Variant result_of(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result;
	Callable::CallError error;
	Variant::construct(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()), result, nullptr, 0, error);
	return result;
}

// a op b through the validated form, into a result of the cell's type.
Variant eval_validated(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = result_of(p_op, p_a, p_b);
	Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type())(&p_a, &p_b, &result);
	return result;
}

// a op b through the pointer form, on the raw payloads of the operands and
// of a result of the cell's type.
Variant eval_ptr(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = result_of(p_op, p_a, p_b);
	Variant a = p_a;
	Variant b = p_b;
	VPA::PayloadGetter get_a = VPA::get_payload_getter(a.get_type());
	VPA::PayloadGetter get_b = VPA::get_payload_getter(b.get_type());
	Variant::get_ptr_operator_evaluator(p_op, a.get_type(), b.get_type())(get_a ? get_a(&a) : nullptr, get_b ? get_b(&b) : nullptr, VPA::get_payload_getter(result.get_type())(&result));
	return result;
}

// The three forms agree on one cell.
void expect_forms_agree(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	SCOPED_TRACE(testing::Message() << Variant::get_operator_name(p_op).utf8().get_data() << " on " << testing::PrintToString(p_a) << ", " << testing::PrintToString(p_b));
	bool valid = false;
	const Variant checked = eval(p_op, p_a, p_b, &valid);
	ASSERT_TRUE(valid);
	const Variant validated = eval_validated(p_op, p_a, p_b);
	const Variant ptr = eval_ptr(p_op, p_a, p_b);
	EXPECT_EQ(checked.get_type(), Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
	EXPECT_TRUE(checked.hash_compare(validated)) << testing::PrintToString(checked) << " vs " << testing::PrintToString(validated);
	EXPECT_TRUE(checked.hash_compare(ptr)) << testing::PrintToString(checked) << " vs " << testing::PrintToString(ptr);
}

TEST(VariantOp, TablesHoldExactlyTheListedCells) {
	std::set<std::tuple<int, int, int>> listed;
	size_t count = 0;
	for (const std::vector<ListedCell> *list : { &equality_cells, &order_cells, &math_cells, &logic_cells, &in_cells, &format_cells }) {
		for (const ListedCell &cell : *list) {
			EXPECT_TRUE(listed.insert({ cell.op, cell.left, cell.right }).second) << "listed twice: " << Variant::get_operator_name(cell.op).utf8().get_data() << " " << cell.left << " " << cell.right;
			EXPECT_EQ(Variant::get_operator_return_type(cell.op, cell.left, cell.right), cell.result);
			EXPECT_NE(Variant::get_validated_operator_evaluator(cell.op, cell.left, cell.right), nullptr);
			EXPECT_NE(Variant::get_ptr_operator_evaluator(cell.op, cell.left, cell.right), nullptr);
			EXPECT_NE(cell.result, Variant::NIL);
			count++;
		}
	}
	// Comparison and arithmetic, then logic, containment and formatting.
	EXPECT_EQ(equality_cells.size() + order_cells.size() + math_cells.size(), 481u);
	EXPECT_EQ(logic_cells.size() + in_cells.size() + format_cells.size(), 290u);
	EXPECT_EQ(count, 771u);

	// No other cell answers, in any of the tables.
	size_t filled = 0;
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				const bool has_return = Variant::get_operator_return_type(o, Variant::Type(a), Variant::Type(b)) != Variant::NIL;
				const bool has_validated = Variant::get_validated_operator_evaluator(o, Variant::Type(a), Variant::Type(b)) != nullptr;
				const bool has_ptr = Variant::get_ptr_operator_evaluator(o, Variant::Type(a), Variant::Type(b)) != nullptr;
				EXPECT_EQ(has_return, has_validated);
				EXPECT_EQ(has_return, has_ptr);
				if (has_return) {
					filled++;
					EXPECT_TRUE(listed.count({ op, a, b })) << "unlisted cell " << op << " " << a << " " << b;
				}
			}
		}
	}
	EXPECT_EQ(filled, 771u);
}

TEST(VariantOp, QueriesAndNames) {
	ObjectEnvironment environment;
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::INT, Variant::FLOAT), Variant::FLOAT);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::NIL, Variant::INT), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::NIL, Variant::NIL), nullptr);
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_NEGATE), "unary-");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_POWER), "**");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_BIT_OR), "|");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_IN), "in");

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, Variant::VARIANT_MAX, Variant::INT), Variant::NIL);
	EXPECT_EQ(Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::VARIANT_MAX), nullptr);
	EXPECT_EQ(Variant::get_ptr_operator_evaluator(Variant::OP_MAX, Variant::INT, Variant::INT), nullptr);
	EXPECT_EQ(Variant::get_operator_name(Variant::Operator(-1)), "");
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_MAX), "");
	ASSERT_EQ(capture.count(), 5u);
	expect_report(capture, 0, "get_operator_return_type", "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	expect_report(capture, 1, "get_validated_operator_evaluator", "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	expect_report(capture, 2, "get_ptr_operator_evaluator", "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25).", "");
	expect_report(capture, 3, "get_operator_name", "Index p_op = -1 is out of bounds (OP_MAX = 25).", "");
	expect_report(capture, 4, "get_operator_name", "Index p_op = 25 is out of bounds (OP_MAX = 25).", "");
}

TEST(VariantOp, EvaluateOutcomes) {
	ObjectEnvironment environment;
	// An unsupported pair: invalid and NIL, whatever the result held.
	Variant result = "kept?";
	bool valid = true;
	Variant::evaluate(Variant::OP_ADD, Variant(), Variant(1), result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	// A bad operator: the index report, and both outputs as they were.
	{
		ErrorCapture capture;
		result = 7;
		valid = true;
		Variant::evaluate(Variant::OP_MAX, Variant(1), Variant(2), result, valid);
		Variant::evaluate(Variant::Operator(-3), Variant(1), Variant(2), result, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(result == Variant(7));
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "evaluate", "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).", "");
		expect_report(capture, 1, "evaluate", "Index p_op = -3 is out of bounds (Variant::OP_MAX = 25).", "");
	}

	// The result may be one of the operands.
	Variant a = 2;
	Variant::evaluate(Variant::OP_MULTIPLY, a, Variant(1.5), a, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(a == Variant(3.0));
	Variant s = StringName("name");
	Variant::evaluate(Variant::OP_ADD, s, Variant("!"), s, valid);
	EXPECT_TRUE(s == Variant("name!"));
}

TEST(VariantOp, IntegerArithmetic) {
	struct Case {
		Variant::Operator op;
		int64_t a;
		int64_t b;
		int64_t result;
	};
	const Case cases[] = {
		{ Variant::OP_DIVIDE, 7, 2, 3 },
		{ Variant::OP_DIVIDE, -7, 2, -3 },
		{ Variant::OP_MODULE, -7, 3, -1 },
		{ Variant::OP_MODULE, 7, -3, 1 },
		// The smallest value by -1 wraps; its remainder is 0.
		{ Variant::OP_DIVIDE, INT64_MIN, -1, INT64_MIN },
		{ Variant::OP_MODULE, INT64_MIN, -1, 0 },
		{ Variant::OP_ADD, INT64_MAX, 1, INT64_MIN },
		{ Variant::OP_SUBTRACT, INT64_MIN, 1, INT64_MAX },
		{ Variant::OP_MULTIPLY, INT64_MAX, 2, -2 },
		// Shift counts modulo 64; >> copies the sign.
		{ Variant::OP_SHIFT_LEFT, 1, 64, 1 },
		{ Variant::OP_SHIFT_LEFT, 1, 65, 2 },
		{ Variant::OP_SHIFT_LEFT, -1, 63, INT64_MIN },
		{ Variant::OP_SHIFT_LEFT, 1, -1, INT64_MIN },
		{ Variant::OP_SHIFT_RIGHT, -8, 1, -4 },
		{ Variant::OP_POWER, 2, 10, 1024 },
		{ Variant::OP_POWER, 2, -1, 0 },
		{ Variant::OP_POWER, -3, 3, -27 },
		{ Variant::OP_BIT_AND, 12, 10, 8 },
		{ Variant::OP_BIT_OR, 12, 10, 14 },
		{ Variant::OP_BIT_XOR, 12, 10, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.a << " " << Variant::get_operator_name(c.op).utf8().get_data() << " " << c.b);
		bool valid = false;
		const Variant result = eval(c.op, Variant(c.a), Variant(c.b), &valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(result == Variant(c.result)) << testing::PrintToString(result);
		expect_forms_agree(c.op, Variant(c.a), Variant(c.b));
	}
	EXPECT_TRUE(eval(Variant::OP_NEGATE, Variant(INT64_MIN), Variant()) == Variant(INT64_MIN));
	EXPECT_TRUE(eval(Variant::OP_BIT_NEGATE, Variant(0), Variant()) == Variant(-1));
	EXPECT_TRUE(eval(Variant::OP_POSITIVE, Variant(-5), Variant()) == Variant(-5));
}

TEST(VariantOp, ZeroDivisors) {
	struct Case {
		Variant::Operator op;
		Variant a;
		Variant b;
		const char *error;
	};
	const Case cases[] = {
		{ Variant::OP_DIVIDE, Variant(1), Variant(0), "Division by zero error" },
		{ Variant::OP_MODULE, Variant(1), Variant(0), "Modulo by zero error" },
		{ Variant::OP_DIVIDE, Variant(Vector2i(4, 4)), Variant(Vector2i(2, 0)), "Division by zero error" },
		{ Variant::OP_MODULE, Variant(Vector3i(4, 4, 4)), Variant(Vector3i(0, 1, 1)), "Modulo by zero error" },
		{ Variant::OP_DIVIDE, Variant(Vector4i(4, 4, 4, 4)), Variant(0), "Division by zero error" },
		// An INT whose low 32 bits are zero divides the 32-bit components by
		// zero.
		{ Variant::OP_DIVIDE, Variant(Vector2i(4, 4)), Variant(int64_t(1) << 32), "Division by zero error" },
		{ Variant::OP_MODULE, Variant(Vector2i(4, 4)), Variant(int64_t(1) << 32), "Modulo by zero error" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.a) + " by " + testing::PrintToString(c.b));
		bool valid = true;
		const Variant result = eval(c.op, c.a, c.b, &valid);
		EXPECT_FALSE(valid);
		EXPECT_TRUE(result == Variant(c.error)) << testing::PrintToString(result);

		// The validated and pointer forms never trap.
		const Variant validated = eval_validated(c.op, c.a, c.b);
		const Variant ptr = eval_ptr(c.op, c.a, c.b);
		EXPECT_EQ(validated.get_type(), c.a.get_type());
		EXPECT_TRUE(validated.hash_compare(ptr));
	}
	EXPECT_TRUE(eval_validated(Variant::OP_DIVIDE, Variant(5), Variant(0)) == Variant(0));
	EXPECT_TRUE(eval_ptr(Variant::OP_MODULE, Variant(5), Variant(0)) == Variant(0));

	// Components wrap like the INT cells.
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(Vector2i(INT32_MIN, 9)), Variant(-1)) == Variant(Vector2i(INT32_MIN, -9)));
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant(Vector2i(-7, 7)), Variant(Vector2i(3, -3))) == Variant(Vector2i(-1, 1)));
	// The INT divisor is narrowed after the zero test: 2^32 + 2 divides by 2.
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(Vector2i(8, -8)), Variant((int64_t(1) << 32) + 2)) == Variant(Vector2i(4, -4)));

	// Floats divide by zero into infinities, validly.
	bool valid = false;
	const Variant inf = eval(Variant::OP_DIVIDE, Variant(1.0), Variant(0.0), &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(std::isinf(double(inf)));
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(1), Variant(2.0)) == Variant(0.5));
	EXPECT_TRUE(eval(Variant::OP_POWER, Variant(2.0), Variant(-1)) == Variant(0.5));
}

TEST(VariantOp, VectorsColoursAndTransforms) {
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(Vector2i(3, 3)), Variant(2.5)) == Variant(Vector2(7.5, 7.5)));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(2.5), Variant(Vector3i(1, 2, 3))) == Variant(Vector3(2.5, 5, 7.5)));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(Vector2i(3, 3)), Variant((int64_t(1) << 32) + 2)) == Variant(Vector2i(6, 6)));
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(Vector4i(3, 6, 9, 12)), Variant(2.0)) == Variant(Vector4(1.5, 3, 4.5, 6)));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(Vector2(1, 2)), Variant(Vector2(1, 3))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_LESS_EQUAL, Variant(Vector3i(1, 2, 3)), Variant(Vector3i(1, 2, 3))) == Variant(true));
	const Variant nan_a = Vector2(float(nan_value), 0);
	const Variant nan_b = Vector2(float(nan_value), 5);
	EXPECT_TRUE(eval(Variant::OP_LESS, nan_a, nan_b) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_LESS, nan_b, nan_a) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_NOT_EQUAL, nan_a, nan_a) == Variant(true));

	// Colour negation is the complement, alpha included.
	const Variant negated = eval(Variant::OP_NEGATE, Variant(Color(0.2, 0.4, 0.6, 1.0)), Variant());
	EXPECT_TRUE(Color(negated).is_equal_approx(Color(0.8, 0.6, 0.4, 0.0)));
	EXPECT_TRUE(eval(Variant::OP_NEGATE, Variant(Plane(1, 2, 3, 4)), Variant()) == Variant(Plane(-1, -2, -3, -4)));
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(Quaternion(2, 4, 6, 8)), Variant(2)) == Variant(Quaternion(1, 2, 3, 4)));

	// Transforms apply themselves on the left, their transposed form on the
	// right.
	const Transform2D t2(0.5f, Vector2(3, -1));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(t2), Variant(Vector2(1, 2))) == Variant(t2.xform(Vector2(1, 2))));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(Vector2(1, 2)), Variant(t2)) == Variant(t2.xform_inv(Vector2(1, 2))));
	const Variant points = eval(Variant::OP_MULTIPLY, Variant(t2), Variant(PackedVector2Array({ Vector2(1, 2), Vector2(0, 0) })));
	EXPECT_TRUE(points == Variant(PackedVector2Array({ t2.xform(Vector2(1, 2)), t2.xform(Vector2()) })));
	const Transform3D t3(Basis(Vector3(0, 1, 0), 0.7f), Vector3(1, 2, 3));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(t3), Variant(Vector3(1, 0, 0))) == Variant(t3.xform(Vector3(1, 0, 0))));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(Vector3(1, 0, 0)), Variant(t3)) == Variant(t3.xform_inv(Vector3(1, 0, 0))));
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(t3), Variant(t3)) == Variant(t3 * t3));
	// Scalars scale every element of a transform, the origin included.
	EXPECT_TRUE(eval(Variant::OP_MULTIPLY, Variant(Transform2D()), Variant(2)) == Variant(Transform2D(2, 0, 0, 2, 0, 0)));

	// A packed result never shares the holder its result held.
	const Variant shared = PackedInt32Array({ 1 });
	Variant target = shared;
	const Variant left = PackedInt32Array({ 5 });
	Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT32_ARRAY)(&left, &left, &target);
	EXPECT_TRUE(target == Variant(PackedInt32Array({ 5, 5 })));
	EXPECT_TRUE(shared == Variant(PackedInt32Array({ 1 })));
}

TEST(VariantOp, EqualityAndOrdering) {
	ObjectEnvironment environment;
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(), Variant()) == Variant(true));
	bool valid = false;
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(), Variant(0), &valid) == Variant(false));
	EXPECT_TRUE(valid);
	eval(Variant::OP_LESS, Variant(), Variant(), &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(1), Variant(1.0)) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(1), Variant(1.5)) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(nan_value), Variant(nan_value)) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(false), Variant(true)) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant("abc"), Variant(StringName("abc"))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_NOT_EQUAL, Variant(StringName("abc")), Variant("abd")) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_GREATER_EQUAL, Variant("b"), Variant("a")) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(RID::from_uint64(1)), Variant(RID::from_uint64(uint64_t(1) << 63))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(Array({ 1, 2 })), Variant(Array({ 1, 3 }))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_LESS, Variant(Array({ 1 })), Variant(Array({ 1, 0 }))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_GREATER_EQUAL, Variant(Array({ 1, 2 })), Variant(Array({ 1, 2 }))) == Variant(true));

	// Names order by their interned entries, not alphabetically: the order
	// is total and consistent.
	const StringName first("zeta");
	const StringName second("alpha");
	const bool less = bool(eval(Variant::OP_LESS, Variant(first), Variant(second)));
	EXPECT_EQ(less, first.data_unique_pointer() < second.data_unique_pointer());
	EXPECT_NE(less, bool(eval(Variant::OP_GREATER, Variant(first), Variant(second))));

	// Packed numbers by their bytes; vectors and colours by their components.
	const double other_nan = -nan_value;
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(PackedFloat64Array({ nan_value })), Variant(PackedFloat64Array({ nan_value }))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(PackedFloat64Array({ nan_value })), Variant(PackedFloat64Array({ other_nan }))) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(PackedFloat32Array({ 0.0f })), Variant(PackedFloat32Array({ -0.0f }))) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(PackedVector2Array({ Vector2(float(nan_value), 0) })), Variant(PackedVector2Array({ Vector2(float(nan_value), 0) }))) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(PackedStringArray({ "a" })), Variant(PackedStringArray({ "a" }))) == Variant(true));

	// Objects: null, freed and live.
	Object *object = memnew(Object);
	const Variant live = object;
	Object *other = memnew(Object);
	const Variant freed = other;
	memdelete(other);
	EXPECT_TRUE(eval(Variant::OP_EQUAL, freed, Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, Variant(), live) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_NOT_EQUAL, live, Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, freed, Variant(static_cast<Object *>(nullptr))) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, live, live) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_EQUAL, live, freed) == Variant(false));
	// The raw form compares the pointers themselves.
	EXPECT_TRUE(eval_ptr(Variant::OP_EQUAL, freed, Variant()) == Variant(false));
	memdelete(object);

	// Variant's own equality and ordering go through these cells for the
	// types they do not compare themselves.
	EXPECT_TRUE(Variant(false) < Variant(true));
	EXPECT_FALSE(Variant(true) < Variant(true));
	EXPECT_TRUE(Variant(RID::from_uint64(2)) < Variant(RID::from_uint64(3)));
	EXPECT_TRUE(Variant(NodePath("a/b")) == Variant(NodePath("a/b")));
	EXPECT_FALSE(Variant(Callable()) < Variant(Callable()));
	EXPECT_TRUE(Variant(PackedByteArray({ 1, 2 })) == Variant(PackedByteArray({ 1, 2 })));
}

TEST(VariantOp, Concatenation) {
	ObjectEnvironment environment;
	EXPECT_TRUE(eval(Variant::OP_ADD, Variant("ab"), Variant(StringName("cd"))) == Variant("abcd"));
	const Variant names = eval(Variant::OP_ADD, Variant(StringName("ab")), Variant(StringName("cd")));
	EXPECT_EQ(names.get_type(), Variant::STRING);
	EXPECT_TRUE(names == Variant("abcd"));
	EXPECT_TRUE(eval(Variant::OP_ADD, Variant(PackedByteArray({ 1 })), Variant(PackedByteArray({ 2, 3 }))) == Variant(PackedByteArray({ 1, 2, 3 })));

	const Array left = { 1, "x" };
	const Array right = { 2.5 };
	const Variant joined = eval(Variant::OP_ADD, Variant(left), Variant(right));
	EXPECT_TRUE(joined == Variant(Array({ 1, "x", 2.5 })));
	EXPECT_FALSE(joined.identity_compare(Variant(left)));

	// Typed as the left array only when the right one is typed the same way.
	const Array ints(Array({ 1, 2 }), Variant::INT, StringName(), Variant());
	const Array more_ints(Array({ 3 }), Variant::INT, StringName(), Variant());
	const Variant untyped = eval(Variant::OP_ADD, Variant(Array({ "a" })), Variant(ints));
	EXPECT_FALSE(VariantPayloadAccess::get_array(&untyped)->is_typed());
	EXPECT_TRUE(untyped == Variant(Array({ "a", 1, 2 })));
	const Variant right_untyped = eval(Variant::OP_ADD, Variant(ints), Variant(Array({ 3 })));
	EXPECT_FALSE(VariantPayloadAccess::get_array(&right_untyped)->is_typed());
	const Variant typed = eval(Variant::OP_ADD, Variant(ints), Variant(more_ints));
	EXPECT_EQ(VariantPayloadAccess::get_array(&typed)->get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_TRUE(typed == Variant(Array({ 1, 2, 3 })));
}

TEST(VariantOp, FormsAgreeForEveryFamily) {
	ObjectEnvironment environment;
	Object *object = memnew(Object);
	const Variant live = object;
	Dictionary dictionary;
	dictionary[Variant(1)] = "one";
	const Variant dict = dictionary;

	struct Sample {
		Variant::Operator op;
		Variant a;
		Variant b;
	};
	const Sample samples[] = {
		// Constants and object tests.
		{ Variant::OP_EQUAL, Variant(), Variant() },
		{ Variant::OP_NOT_EQUAL, Variant(), Variant(Vector3()) },
		{ Variant::OP_EQUAL, Variant(), live },
		{ Variant::OP_NOT_EQUAL, live, live },
		// Comparison.
		{ Variant::OP_EQUAL, Variant(2), Variant(2.0) },
		{ Variant::OP_GREATER, Variant("b"), Variant("a") },
		{ Variant::OP_LESS_EQUAL, Variant(Vector4(1, 2, 3, 4)), Variant(Vector4(1, 2, 3, 5)) },
		{ Variant::OP_EQUAL, Variant(Array({ 1, 2 })), Variant(Array({ 1, 2 })) },
		{ Variant::OP_EQUAL, Variant(PackedColorArray({ Color(1, 0, 0) })), Variant(PackedColorArray({ Color(1, 0, 0) })) },
		{ Variant::OP_EQUAL, Variant(Transform3D()), Variant(Transform3D()) },
		// Arithmetic.
		{ Variant::OP_ADD, Variant(3), Variant(4) },
		{ Variant::OP_SUBTRACT, Variant(Vector2i(1, 1)), Variant(Vector2i(3, -3)) },
		{ Variant::OP_MULTIPLY, Variant(Vector3(1, 2, 3)), Variant(2.0) },
		{ Variant::OP_MULTIPLY, Variant(Basis(Vector3(1, 0, 0), 0.3f)), Variant(Vector3(0, 1, 0)) },
		{ Variant::OP_MULTIPLY, Variant(Projection()), Variant(Vector4(1, 2, 3, 1)) },
		{ Variant::OP_MULTIPLY, Variant(Transform3D()), Variant(::AABB(Vector3(1, 1, 1), Vector3(2, 2, 2))) },
		{ Variant::OP_MULTIPLY, Variant(PackedVector3Array({ Vector3(1, 2, 3) })), Variant(Transform3D(Basis(), Vector3(1, 0, 0))) },
		{ Variant::OP_DIVIDE, Variant(Color(1, 1, 1, 1)), Variant(Color(2, 4, 8, 1)) },
		{ Variant::OP_NEGATE, Variant(Vector4i(1, -2, 3, -4)), Variant() },
		{ Variant::OP_POSITIVE, Variant(2.5), Variant() },
		{ Variant::OP_BIT_NEGATE, Variant(5), Variant() },
		{ Variant::OP_DIVIDE, Variant(Vector3i(9, 8, 7)), Variant(2) },
		{ Variant::OP_MODULE, Variant(-7), Variant(3) },
		{ Variant::OP_SHIFT_LEFT, Variant(3), Variant(4) },
		{ Variant::OP_POWER, Variant(2), Variant(0.5) },
		// Concatenation.
		{ Variant::OP_ADD, Variant(StringName("a")), Variant("b") },
		{ Variant::OP_ADD, Variant(Array({ 1 })), Variant(Array({ "x" })) },
		{ Variant::OP_ADD, Variant(PackedStringArray({ "a" })), Variant(PackedStringArray({ "b" })) },
		// Logic.
		{ Variant::OP_AND, Variant(1), Variant(2.5) },
		{ Variant::OP_OR, Variant(), Variant() },
		{ Variant::OP_XOR, live, Variant(true) },
		{ Variant::OP_NOT, Variant(Color(0, 0, 0, 1)), Variant() },
		{ Variant::OP_NOT, Variant(), Variant() },
		{ Variant::OP_NOT, Variant(Transform2D()), Variant() },
		// Containment.
		{ Variant::OP_IN, Variant(1), dict },
		{ Variant::OP_IN, Variant("x"), Variant(Array({ 1, "x" })) },
		{ Variant::OP_IN, Variant(256), Variant(PackedByteArray({ 0 })) },
		{ Variant::OP_IN, Variant(1.5), Variant(PackedInt32Array({ 1 })) },
		{ Variant::OP_IN, Variant(StringName("b")), Variant("abc") },
		{ Variant::OP_IN, Variant(StringName("b")), Variant(PackedStringArray({ "b" })) },
		{ Variant::OP_IN, Variant(Color(1, 0, 0)), Variant(PackedColorArray({ Color(1, 0, 0) })) },
		{ Variant::OP_IN, Variant("missing"), live },
		// Formatting.
		{ Variant::OP_MODULE, Variant("n=%d"), Variant(3) },
		{ Variant::OP_MODULE, Variant(StringName("%s-%s")), Variant(Array({ "a", "b" })) },
		{ Variant::OP_MODULE, Variant("%s"), Variant() },
	};
	for (const Sample &sample : samples) {
		expect_forms_agree(sample.op, sample.a, sample.b);
	}
	memdelete(object);
}

TEST(VariantOp, LogicAndNot) {
	ObjectEnvironment environment;
	Object *other = memnew(Object);
	const Variant freed = other;
	memdelete(other);

	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(Color(0, 0, 0, 1)), Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(Color(0, 0, 0, 0)), Variant()) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(nan_value), Variant()) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_NOT, freed, Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(Quaternion()), Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(""), Variant()) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_NOT, Variant(PackedInt32Array({ 0 })), Variant()) == Variant(false));

	bool valid = true;
	EXPECT_TRUE(eval(Variant::OP_OR, Variant(), Variant(), &valid) == Variant(false));
	EXPECT_TRUE(valid);
	for (Variant::Operator op : { Variant::OP_AND, Variant::OP_XOR }) {
		eval(op, Variant(), Variant(), &valid);
		EXPECT_FALSE(valid);
	}
	EXPECT_TRUE(eval(Variant::OP_OR, Variant(), Variant(true)) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_AND, freed, Variant(true)) == Variant(false));
	EXPECT_TRUE(eval(Variant::OP_AND, Variant(nan_value), Variant(1)) == Variant(true));
	EXPECT_TRUE(eval(Variant::OP_XOR, Variant(0), Variant(0.5)) == Variant(true));

	// The truth of any value.
	for (const Variant &v : { Variant(0), Variant(0.0), Variant(""), Variant(Array()), Variant(Vector2()), Variant(static_cast<Object *>(nullptr)), freed }) {
		EXPECT_FALSE(v.booleanize()) << testing::PrintToString(v);
	}
	for (const Variant &v : { Variant(-1), Variant(nan_value), Variant("0"), Variant(Array({ Variant() })), Variant(Vector2(0, 1e-30f)) }) {
		EXPECT_TRUE(v.booleanize()) << testing::PrintToString(v);
	}
}

TEST(VariantOp, Containment) {
	ObjectEnvironment environment;
	bool valid = false;
	EXPECT_TRUE(Variant(PackedByteArray({ 0 })).in(Variant(256), &valid));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(Variant(PackedInt32Array({ 1 })).in(Variant(1.5)));
	EXPECT_TRUE(Variant(PackedInt64Array({ -1 })).in(Variant(-1.9)));
	EXPECT_FALSE(Variant(PackedFloat64Array({ nan_value })).in(Variant(nan_value)));
	EXPECT_TRUE(Variant(PackedFloat32Array({ 0.5f })).in(Variant(0.5)));
	EXPECT_FALSE(Variant("abc").in(Variant("")));
	EXPECT_TRUE(Variant("abc").in(Variant("b"), &valid));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(Variant(StringName("abc")).in(Variant(StringName("bc"))));
	EXPECT_FALSE(Variant(Array()).in(Variant()));
	EXPECT_TRUE(Variant(Array({ Variant() })).in(Variant()));
	// Array membership matches a String and a StringName of one text.
	EXPECT_TRUE(Variant(Array({ StringName("k") })).in(Variant("k")));
	EXPECT_FALSE(Variant(Array({ 1 })).in(Variant(1.0)));
	Dictionary dictionary;
	dictionary[Variant("key")] = 1;
	EXPECT_TRUE(Variant(dictionary).in(Variant(StringName("key"))));
	EXPECT_FALSE(Variant(dictionary).in(Variant(1)));
	EXPECT_FALSE(Variant().in(Variant(1), &valid));
	EXPECT_FALSE(valid);

	// A text in an object: a property the object answers.
	PropertyHolder *holder = memnew(PropertyHolder);
	const Variant live = holder;
	EXPECT_TRUE(live.in(Variant("health"), &valid));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(live.in(Variant(StringName("health"))));
	EXPECT_FALSE(live.in(Variant("mana"), &valid));
	EXPECT_TRUE(valid);
	expect_forms_agree(Variant::OP_IN, Variant("health"), live);
	expect_forms_agree(Variant::OP_IN, Variant(StringName("mana")), live);
	memdelete(holder);

	// The object must be alive.
	Object *other = memnew(Object);
	const Variant freed = other;
	memdelete(other);
	const Variant result = eval(Variant::OP_IN, Variant("name"), freed, &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(result == Variant("Invalid base object for 'in'"));
	{
		ErrorCapture capture;
		Variant validated = true;
		Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&result, &freed, &validated);
		EXPECT_TRUE(validated == Variant(false));
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "validated_evaluate", "Method/function failed.", "Invalid base object for 'in'.");
	}
	// The raw form takes a null object as one without properties.
	bool raw = true;
	const String name = "name";
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&name, nullptr, &raw);
	EXPECT_FALSE(raw);
}

TEST(VariantOp, Formatting) {
	ObjectEnvironment environment;
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant("value: %d"), Variant(3)) == Variant("value: 3"));
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant("%s and %s"), Variant(Array({ "a", "b" }))) == Variant("a and b"));
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant(StringName("%s")), Variant()) == Variant("<null>"));

	bool valid = true;
	const Variant failed = eval(Variant::OP_MODULE, Variant("%d %d"), Variant(3), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(failed.get_type(), Variant::STRING);
	EXPECT_TRUE(failed == Variant("not enough arguments for format string"));

	ErrorCapture capture;
	Variant validated = "";
	const Variant format = "%d %d";
	const Variant three = 3;
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&format, &three, &validated);
	EXPECT_TRUE(validated == format);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "validated_evaluate", "Method/function failed.", "String formatting error: not enough arguments for format string.");

	// The raw form gives whatever the formatting gave, silently.
	String raw;
	const String raw_format = "%d %d";
	const int64_t raw_three = 3;
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&raw_format, &raw_three, &raw);
	EXPECT_EQ(raw, "not enough arguments for format string");
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_variant_op
