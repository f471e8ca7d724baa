#pragma once

// The evaluator families of the operator tables. Each family is generic over
// the operator, the result type and the two operand types, and gives the
// four members that a table cell stores:
//
// - get_return_type: the cell's result type;
// - evaluate: the checked form, on Variant values of the cell's types; it
//   sets the result's type and the validity flag;
// - validated_evaluate: on Variant values of the cell's types, into a result
//   that already holds the result type;
// - ptr_evaluate: on raw values (VariantPayloadAccess: an `Object *` for an
//   OBJECT operand, nothing for a NIL one).
//
// Most families write one `compute` from the operand values to the result
// value, and ComputedEvaluator builds the three forms from it. An OBJECT
// operand reaches `compute` as the validated object (null when freed) in the
// checked and validated forms and as the raw pointer in the pointer form.
//
// Only the sources that register operator cells include this header.

#include "core/math/math_funcs.h"
#include "core/variant/variant_payload_access.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace variant_op {

typedef VariantPayloadAccess VPA;

constexpr bool is_int_vector(Variant::Type p_type) {
	return p_type == Variant::VECTOR2I || p_type == Variant::VECTOR3I || p_type == Variant::VECTOR4I;
}

/* Operands */

template <Variant::Type T>
struct Operand {
	QUARN_FORCE_INLINE static const VariantNative<T> &from_variant(const Variant *p_v) { return *VariantTypeTraits<T>::get(p_v); }
	QUARN_FORCE_INLINE static const VariantNative<T> &from_ptr(const void *p_raw) { return *static_cast<const VariantNative<T> *>(p_raw); }
	// The operand as a Variant value (the raw forms of the containment
	// operators wrap it).
	static Variant to_variant(const void *p_raw) { return Variant(from_ptr(p_raw)); }
};

template <>
struct Operand<Variant::NIL> {
	QUARN_FORCE_INLINE static std::nullptr_t from_variant(const Variant *p_v) { return nullptr; }
	QUARN_FORCE_INLINE static std::nullptr_t from_ptr(const void *p_raw) { return nullptr; }
	static Variant to_variant(const void *p_raw) { return Variant(); }
};

template <>
struct Operand<Variant::OBJECT> {
	QUARN_FORCE_INLINE static Object *from_variant(const Variant *p_v) { return p_v->get_validated_object(); }
	QUARN_FORCE_INLINE static Object *from_ptr(const void *p_raw) { return p_raw ? *static_cast<Object *const *>(p_raw) : nullptr; }
	static Variant to_variant(const void *p_raw) { return Variant(from_ptr(p_raw)); }
};

// Stores a computed value into a result Variant of any previous type.
template <Variant::Type R>
QUARN_FORCE_INLINE void store_result(Variant *r_ret, VariantNative<R> &&p_value) {
	VPA::prepare_result<R>(r_ret);
	*VariantTypeTraits<R>::get(r_ret) = std::move(p_value);
}

// A failed checked evaluation: the result holds the error text.
inline void fail_with_text(Variant *r_ret, bool &r_valid, const char *p_text) {
	*r_ret = Variant(p_text);
	r_valid = false;
}

/* The three forms from one computation */

template <typename Family, Variant::Type R, Variant::Type A, Variant::Type B>
struct ComputedEvaluator {
	static constexpr Variant::Type get_return_type() { return R; }

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		// Computed before the result is touched: the result may be one of
		// the operands.
		store_result<R>(r_ret, Family::compute(Operand<A>::from_variant(&p_left), Operand<B>::from_variant(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		if constexpr (VPA::is_packed_type(R)) {
			// Never written into a holder that other values may share.
			store_result<R>(r_ret, Family::compute(Operand<A>::from_variant(p_left), Operand<B>::from_variant(p_right)));
		} else {
			*VariantTypeTraits<R>::get(r_ret) = Family::compute(Operand<A>::from_variant(p_left), Operand<B>::from_variant(p_right));
		}
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<VariantNative<R> *>(r_ret) = Family::compute(Operand<A>::from_ptr(p_left), Operand<B>::from_ptr(p_right));
	}
};

/* Constants */

// One instance of each serves every cell that yields a constant.
struct ConstantTrueForms {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

struct ConstantFalseForms {
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
};

} // namespace variant_op

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ConstantTrueEvaluator : variant_op::ConstantTrueForms {
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
};

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ConstantFalseEvaluator : variant_op::ConstantFalseForms {
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
};

/* Objects against NIL and against each other */

// NIL == OBJECT and the like: whether the object is null (or freed).
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ObjectNullTestEvaluator : variant_op::ComputedEvaluator<ObjectNullTestEvaluator<Op, R, A, B>, R, A, B> {
	static_assert(Op == Variant::OP_EQUAL || Op == Variant::OP_NOT_EQUAL);
	template <typename L, typename Rt>
	static bool compute(const L &p_left, const Rt &p_right) {
		const Object *object;
		if constexpr (A == Variant::OBJECT) {
			object = p_left;
		} else {
			object = p_right;
		}
		return (object == nullptr) == (Op == Variant::OP_EQUAL);
	}
};

// OBJECT == OBJECT: the same live object (two freed or null objects match).
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ObjectIdentityEvaluator : variant_op::ComputedEvaluator<ObjectIdentityEvaluator<Op, R, A, B>, R, A, B> {
	static_assert(Op == Variant::OP_EQUAL || Op == Variant::OP_NOT_EQUAL);
	static bool compute(const Object *p_left, const Object *p_right) {
		return (p_left == p_right) == (Op == Variant::OP_EQUAL);
	}
};

/* Comparison */

namespace variant_op {

// Packed arrays of numbers compare their bytes (a NaN matches the same NaN,
// 0.0 differs from -0.0); the others element by element.
template <typename T>
bool packed_equal(const Vector<T> &p_a, const Vector<T> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	if constexpr (std::is_arithmetic_v<T>) {
		return p_a.size() == 0 || memcmp(p_a.ptr(), p_b.ptr(), size_t(p_a.size()) * sizeof(T)) == 0;
	} else {
		const T *a = p_a.ptr();
		const T *b = p_b.ptr();
		for (int64_t i = 0; i < p_a.size(); i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
}

template <typename L, typename R>
QUARN_FORCE_INLINE bool equal(const L &p_a, const R &p_b) {
	return p_a == p_b;
}
template <typename T>
bool equal(const Vector<T> &p_a, const Vector<T> &p_b) {
	return packed_equal(p_a, p_b);
}
inline bool equal(const Array &p_a, const Array &p_b) {
	return p_a.recursive_equal(p_b, 0);
}
inline bool equal(const Dictionary &p_a, const Dictionary &p_b) {
	return p_a.recursive_equal(p_b, 0);
}
inline bool equal(const String &p_a, const StringName &p_b) {
	return p_b == p_a;
}

// The orderings. The numbers and vectors use their own operators (the
// vectors compare earlier components strictly and the last one with the
// operator itself); text, names, RIDs and arrays have one strict order, from
// which the other three follow.
template <typename T>
struct TotalOrder {
	static constexpr bool value = std::is_same_v<T, String> || std::is_same_v<T, StringName> || std::is_same_v<T, ::RID> || std::is_same_v<T, Array>;
};

QUARN_FORCE_INLINE bool strictly_less(const StringName &p_a, const StringName &p_b) {
	// By the interned entries' addresses: stable within one run.
	return uintptr_t(p_a.data_unique_pointer()) < uintptr_t(p_b.data_unique_pointer());
}
template <typename T>
QUARN_FORCE_INLINE bool strictly_less(const T &p_a, const T &p_b) {
	return p_a < p_b;
}

template <Variant::Operator Op, typename L, typename R>
QUARN_FORCE_INLINE bool ordered(const L &p_a, const R &p_b) {
	if constexpr (std::is_same_v<L, R> && TotalOrder<L>::value) {
		if constexpr (Op == Variant::OP_LESS) {
			return strictly_less(p_a, p_b);
		} else if constexpr (Op == Variant::OP_GREATER) {
			return strictly_less(p_b, p_a);
		} else if constexpr (Op == Variant::OP_LESS_EQUAL) {
			return !strictly_less(p_b, p_a);
		} else {
			return !strictly_less(p_a, p_b);
		}
	} else {
		if constexpr (Op == Variant::OP_LESS) {
			return p_a < p_b;
		} else if constexpr (Op == Variant::OP_GREATER) {
			return p_a > p_b;
		} else if constexpr (Op == Variant::OP_LESS_EQUAL) {
			return p_a <= p_b;
		} else {
			return p_a >= p_b;
		}
	}
}

} // namespace variant_op

// ==, !=, <, <=, >, >= by value.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ValueCompareEvaluator : variant_op::ComputedEvaluator<ValueCompareEvaluator<Op, R, A, B>, R, A, B> {
	static bool compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		if constexpr (Op == Variant::OP_EQUAL) {
			if constexpr (A == Variant::STRING_NAME && B == Variant::STRING) {
				return variant_op::equal(p_right, p_left);
			} else {
				return variant_op::equal(p_left, p_right);
			}
		} else if constexpr (Op == Variant::OP_NOT_EQUAL) {
			if constexpr (A == Variant::STRING_NAME && B == Variant::STRING) {
				return !variant_op::equal(p_right, p_left);
			} else {
				return !variant_op::equal(p_left, p_right);
			}
		} else {
			return variant_op::ordered<Op>(p_left, p_right);
		}
	}
};

/* Arithmetic */

namespace variant_op {

// An arithmetic operand as the cell's result type uses it: an INT stays an
// integer for an INT result, becomes a double for a FLOAT result and its low
// 32 bits for an integer vector; any other scalar becomes a 32-bit float; an
// integer vector meets a FLOAT as the float vector of its size.
template <Variant::Type R, Variant::Type T>
QUARN_FORCE_INLINE decltype(auto) arithmetic_operand(const VariantNative<T> &p_value) {
	if constexpr (T == Variant::INT) {
		if constexpr (R == Variant::INT) {
			return p_value;
		} else if constexpr (R == Variant::FLOAT) {
			return double(p_value);
		} else if constexpr (is_int_vector(R)) {
			return int32_t(uint32_t(uint64_t(p_value)));
		} else {
			return real_t(p_value);
		}
	} else if constexpr (T == Variant::FLOAT) {
		if constexpr (R == Variant::FLOAT) {
			return p_value;
		} else {
			return real_t(p_value);
		}
	} else if constexpr (is_int_vector(T) && !is_int_vector(R)) {
		return VariantNative<R>(p_value);
	} else {
		return (p_value);
	}
}

// Products: scalars scale, a transform on the left applies itself, one on
// the right applies its transposed form.
template <typename L, typename R>
QUARN_FORCE_INLINE auto multiply(const L &p_a, const R &p_b) {
	if constexpr (std::is_arithmetic_v<L> && !std::is_arithmetic_v<R>) {
		return p_b * p_a;
	} else {
		return p_a * p_b;
	}
}
inline int64_t multiply(int64_t p_a, int64_t p_b) {
	return Math::wrapping_mul64(p_a, p_b);
}
inline Vector2 multiply(const Transform2D &p_t, const Vector2 &p_v) {
	return p_t.xform(p_v);
}
inline Vector2 multiply(const Vector2 &p_v, const Transform2D &p_t) {
	return p_t.xform_inv(p_v);
}
inline Rect2 multiply(const Transform2D &p_t, const Rect2 &p_r) {
	return p_t.xform(p_r);
}
inline Rect2 multiply(const Rect2 &p_r, const Transform2D &p_t) {
	return p_t.xform_inv(p_r);
}
inline PackedVector2Array multiply(const Transform2D &p_t, const PackedVector2Array &p_a) {
	return p_t.xform(p_a);
}
inline PackedVector2Array multiply(const PackedVector2Array &p_a, const Transform2D &p_t) {
	return p_t.xform_inv(p_a);
}
inline Vector3 multiply(const Quaternion &p_q, const Vector3 &p_v) {
	return p_q.xform(p_v);
}
inline Vector3 multiply(const Vector3 &p_v, const Quaternion &p_q) {
	return p_q.xform_inv(p_v);
}
inline Vector3 multiply(const Basis &p_b, const Vector3 &p_v) {
	return p_b.xform(p_v);
}
inline Vector3 multiply(const Vector3 &p_v, const Basis &p_b) {
	return p_b.xform_inv(p_v);
}
inline Vector3 multiply(const Transform3D &p_t, const Vector3 &p_v) {
	return p_t.xform(p_v);
}
inline Vector3 multiply(const Vector3 &p_v, const Transform3D &p_t) {
	return p_t.xform_inv(p_v);
}
inline Plane multiply(const Transform3D &p_t, const Plane &p_p) {
	return p_t.xform(p_p);
}
inline Plane multiply(const Plane &p_p, const Transform3D &p_t) {
	return p_t.xform_inv(p_p);
}
inline ::AABB multiply(const Transform3D &p_t, const ::AABB &p_b) {
	return p_t.xform(p_b);
}
inline ::AABB multiply(const ::AABB &p_b, const Transform3D &p_t) {
	return p_t.xform_inv(p_b);
}
inline PackedVector3Array multiply(const Transform3D &p_t, const PackedVector3Array &p_a) {
	return p_t.xform(p_a);
}
inline PackedVector3Array multiply(const PackedVector3Array &p_a, const Transform3D &p_t) {
	return p_t.xform_inv(p_a);
}
inline Vector4 multiply(const Projection &p_p, const Vector4 &p_v) {
	return p_p.xform(p_v);
}
inline Vector4 multiply(const Vector4 &p_v, const Projection &p_p) {
	return p_p.xform_inv(p_v);
}

// A quaternion divided by a scalar is scaled by the scalar's reciprocal.
template <typename L, typename R>
QUARN_FORCE_INLINE auto divide(const L &p_a, const R &p_b) {
	return p_a / p_b;
}
inline Quaternion divide(const Quaternion &p_q, real_t p_s) {
	return p_q * (1.0f / p_s);
}

} // namespace variant_op

// +, -, *, /, unary - and +, &, |, ^, ~ on numbers, vectors, colours,
// quaternions and transforms. INT arithmetic wraps in 64 bits.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ArithmeticEvaluator : variant_op::ComputedEvaluator<ArithmeticEvaluator<Op, R, A, B>, R, A, B> {
	template <typename Rt>
	static VariantNative<R> compute(const VariantNative<A> &p_left, const Rt &p_right) {
		decltype(auto) a = variant_op::arithmetic_operand<R, A>(p_left);
		if constexpr (Op == Variant::OP_NEGATE) {
			if constexpr (R == Variant::INT) {
				return Math::wrapping_neg64(a);
			} else {
				return -a;
			}
		} else if constexpr (Op == Variant::OP_POSITIVE) {
			return a;
		} else if constexpr (Op == Variant::OP_BIT_NEGATE) {
			return ~a;
		} else {
			decltype(auto) b = variant_op::arithmetic_operand<R, B>(p_right);
			if constexpr (Op == Variant::OP_ADD) {
				if constexpr (R == Variant::INT) {
					return Math::wrapping_add64(a, b);
				} else {
					return a + b;
				}
			} else if constexpr (Op == Variant::OP_SUBTRACT) {
				if constexpr (R == Variant::INT) {
					return Math::wrapping_sub64(a, b);
				} else {
					return a - b;
				}
			} else if constexpr (Op == Variant::OP_MULTIPLY) {
				return variant_op::multiply(a, b);
			} else if constexpr (Op == Variant::OP_DIVIDE) {
				return variant_op::divide(a, b);
			} else if constexpr (Op == Variant::OP_BIT_AND) {
				return a & b;
			} else if constexpr (Op == Variant::OP_BIT_OR) {
				return a | b;
			} else {
				static_assert(Op == Variant::OP_BIT_XOR);
				return a ^ b;
			}
		}
	}
};

namespace variant_op {

// Integer quotients and remainders that never trap: a zero divisor gives 0
// (the checked form refuses it first) and the smallest value divided by -1
// wraps to itself, with remainder 0.
template <Variant::Operator Op, typename T>
QUARN_FORCE_INLINE T integer_divide(T p_a, T p_b) {
	if (p_b == 0) {
		return 0;
	}
	if constexpr (std::is_same_v<T, int64_t>) {
		return Op == Variant::OP_DIVIDE ? Math::wrapping_div64(p_a, p_b) : Math::wrapping_rem64(p_a, p_b);
	} else {
		return Op == Variant::OP_DIVIDE ? Math::wrapping_div(p_a, p_b) : Math::wrapping_rem(p_a, p_b);
	}
}

template <Variant::Operator Op, typename V>
V vector_divide(const V &p_a, const V &p_b) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = integer_divide<Op>(p_a[i], p_b[i]);
	}
	return result;
}

template <Variant::Operator Op, typename V>
V vector_divide(const V &p_a, int32_t p_b) {
	V result;
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		result[i] = integer_divide<Op>(p_a[i], p_b);
	}
	return result;
}

QUARN_FORCE_INLINE bool has_zero(int32_t p_value) {
	return p_value == 0;
}
template <typename V>
bool has_zero(const V &p_value) {
	for (int i = 0; i < V::AXIS_COUNT; i++) {
		if (p_value[i] == 0) {
			return true;
		}
	}
	return false;
}

} // namespace variant_op

// Integer / and %: truncation toward zero, the remainder taking the
// dividend's sign. The checked form refuses a zero divisor (any zero
// component of a divisor vector; for an integer vector divided by an INT,
// the INT's low 32 bits, which are what divides).
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ZeroCheckedDivisionEvaluator : variant_op::ComputedEvaluator<ZeroCheckedDivisionEvaluator<Op, R, A, B>, R, A, B> {
	static_assert(Op == Variant::OP_DIVIDE || Op == Variant::OP_MODULE);
	typedef variant_op::ComputedEvaluator<ZeroCheckedDivisionEvaluator<Op, R, A, B>, R, A, B> Forms;

	static VariantNative<R> compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		if constexpr (A == Variant::INT) {
			return variant_op::integer_divide<Op>(p_left, p_right);
		} else {
			return variant_op::vector_divide<Op>(p_left, variant_op::arithmetic_operand<R, B>(p_right));
		}
	}

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const VariantNative<B> &divisor = variant_op::Operand<B>::from_variant(&p_right);
		bool zero;
		if constexpr (A == Variant::INT) {
			zero = divisor == 0;
		} else {
			zero = variant_op::has_zero(variant_op::arithmetic_operand<R, B>(divisor));
		}
		if (QUARN_UNLIKELY(zero)) {
			variant_op::fail_with_text(r_ret, r_valid, Op == Variant::OP_DIVIDE ? "Division by zero error" : "Modulo by zero error");
			return;
		}
		Forms::evaluate(p_left, p_right, r_ret, r_valid);
	}
};

// INT << INT and INT >> INT: the count taken modulo 64; >> copies the sign.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ShiftEvaluator : variant_op::ComputedEvaluator<ShiftEvaluator<Op, R, A, B>, R, A, B> {
	static int64_t compute(int64_t p_left, int64_t p_right) {
		const unsigned count = unsigned(uint64_t(p_right) & 63);
		if constexpr (Op == Variant::OP_SHIFT_LEFT) {
			return int64_t(uint64_t(p_left) << count);
		} else {
			return p_left >> count;
		}
	}
};

// **: through doubles; an INT result is the power truncated toward zero.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct PowerEvaluator : variant_op::ComputedEvaluator<PowerEvaluator<Op, R, A, B>, R, A, B> {
	static VariantNative<R> compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		const double power = std::pow(double(p_left), double(p_right));
		if constexpr (R == Variant::INT) {
			return Math::truncate_to_int64(power);
		} else {
			return power;
		}
	}
};

/* Concatenation */

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct StringConcatEvaluator : variant_op::ComputedEvaluator<StringConcatEvaluator<Op, R, A, B>, R, A, B> {
	static String compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		if constexpr (A == Variant::STRING && B == Variant::STRING) {
			return p_left + p_right;
		} else {
			return String(p_left) + String(p_right);
		}
	}
};

// A new array of both arrays' elements, typed as the left one when the
// right one is typed the same way.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ArrayConcatEvaluator : variant_op::ComputedEvaluator<ArrayConcatEvaluator<Op, R, A, B>, R, A, B> {
	static Array compute(const Array &p_left, const Array &p_right);
};

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct PackedArrayConcatEvaluator : variant_op::ComputedEvaluator<PackedArrayConcatEvaluator<Op, R, A, B>, R, A, B> {
	static VariantNative<R> compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		VariantNative<R> result = p_left;
		result.append_array(p_right);
		return result;
	}
};

/* Logic */

namespace variant_op {

QUARN_FORCE_INLINE bool truth(std::nullptr_t) {
	return false;
}
QUARN_FORCE_INLINE bool truth(bool p_value) {
	return p_value;
}
QUARN_FORCE_INLINE bool truth(int64_t p_value) {
	return p_value != 0;
}
QUARN_FORCE_INLINE bool truth(double p_value) {
	return p_value != 0.0;
}
QUARN_FORCE_INLINE bool truth(const Object *p_value) {
	return p_value != nullptr;
}

// Whether a value is its type's default: the empty text, name, path,
// callable, signal and containers, RID 0, zero vectors, the identity
// transforms, the identity quaternion and opaque black.
template <typename T>
QUARN_FORCE_INLINE bool is_default(const T &p_value) {
	if constexpr (std::is_same_v<T, String> || std::is_same_v<T, StringName> || std::is_same_v<T, NodePath> || std::is_same_v<T, Array> || std::is_same_v<T, Dictionary>) {
		return p_value.is_empty();
	} else if constexpr (std::is_same_v<T, Callable> || std::is_same_v<T, Signal>) {
		return p_value.is_null();
	} else if constexpr (std::is_same_v<T, ::RID>) {
		return !p_value.is_valid();
	} else {
		return p_value == T();
	}
}
template <typename T>
QUARN_FORCE_INLINE bool is_default(const Vector<T> &p_value) {
	return p_value.is_empty();
}

} // namespace variant_op

// and, or, xor on the truth values of NIL, BOOL, INT, FLOAT and OBJECT
// (a freed object is false).
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct TruthLogicEvaluator : variant_op::ComputedEvaluator<TruthLogicEvaluator<Op, R, A, B>, R, A, B> {
	template <typename L, typename Rt>
	static bool compute(const L &p_left, const Rt &p_right) {
		const bool a = variant_op::truth(p_left);
		const bool b = variant_op::truth(p_right);
		if constexpr (Op == Variant::OP_AND) {
			return a && b;
		} else if constexpr (Op == Variant::OP_OR) {
			return a || b;
		} else {
			static_assert(Op == Variant::OP_XOR);
			return a != b;
		}
	}
};

// not: the negated truth of BOOL, INT, FLOAT (NaN is true) and OBJECT; for
// the other types, whether the value is its type's default.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct NotEvaluator : variant_op::ComputedEvaluator<NotEvaluator<Op, R, A, B>, R, A, B> {
	template <typename L>
	static bool compute(const L &p_left, std::nullptr_t) {
		if constexpr (A == Variant::BOOL || A == Variant::INT || A == Variant::FLOAT || A == Variant::OBJECT) {
			return !variant_op::truth(p_left);
		} else {
			return variant_op::is_default(p_left);
		}
	}
};

/* Containment: the tested value on the left, the container on the right */

namespace variant_op {

// The forms of a containment family whose test takes the left operand as a
// Variant (the raw form wraps it).
template <typename Family, Variant::Type A, Variant::Type B>
struct VariantKeyForms {
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		store_result<Variant::BOOL>(r_ret, Family::contains(p_left, Operand<B>::from_variant(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VPA::get_bool(r_ret) = Family::contains(*p_left, Operand<B>::from_variant(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = Family::contains(Operand<A>::to_variant(p_left), Operand<B>::from_ptr(p_right));
	}
};

// The left value as a packed array's element: integers keep their low bits,
// floats truncate toward zero before narrowing to an integer element, names
// become their text.
template <typename E, typename T>
QUARN_FORCE_INLINE E as_element(const T &p_value) {
	if constexpr (std::is_integral_v<E> && std::is_same_v<T, double>) {
		return E(Math::truncate_to_int64(p_value));
	} else if constexpr (std::is_integral_v<E>) {
		return E(p_value);
	} else if constexpr (std::is_same_v<E, String>) {
		return String(p_value);
	} else {
		return E(p_value);
	}
}

} // namespace variant_op

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct DictionaryHasEvaluator : variant_op::VariantKeyForms<DictionaryHasEvaluator<Op, R, A, B>, A, B> {
	static bool contains(const Variant &p_key, const Dictionary &p_dictionary) {
		return p_dictionary.has(p_key);
	}
};

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ArrayHasEvaluator : variant_op::VariantKeyForms<ArrayHasEvaluator<Op, R, A, B>, A, B> {
	static bool contains(const Variant &p_value, const Array &p_array);
};

template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct PackedArrayHasEvaluator : variant_op::ComputedEvaluator<PackedArrayHasEvaluator<Op, R, A, B>, R, A, B> {
	template <typename E>
	static bool compute(const VariantNative<A> &p_left, const Vector<E> &p_right) {
		return p_right.has(variant_op::as_element<E>(p_left));
	}
};

// Text in text: STRING or STRING_NAME on either side; the empty text is in
// nothing.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct SubstringEvaluator : variant_op::ComputedEvaluator<SubstringEvaluator<Op, R, A, B>, R, A, B> {
	static bool compute(const VariantNative<A> &p_left, const VariantNative<B> &p_right) {
		if constexpr (A == Variant::STRING && B == Variant::STRING) {
			return p_right.find(p_left) != -1;
		} else {
			return String(p_right).find(String(p_left)) != -1;
		}
	}
};

namespace variant_op {

// Whether the object answers a read of the property (the value is dropped).
bool object_has_property(const Object *p_object, const StringName &p_name);

} // namespace variant_op

// A STRING or STRING_NAME in an OBJECT: whether the object has a property of
// that name. A null or freed object fails.
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct ObjectHasPropertyEvaluator {
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Object *object = p_right.get_validated_object();
		if (object == nullptr) {
			variant_op::fail_with_text(r_ret, r_valid, "Invalid base object for 'in'");
			return;
		}
		variant_op::store_result<Variant::BOOL>(r_ret, variant_op::object_has_property(object, StringName(*VariantTypeTraits<A>::get(&p_left))));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *object = p_right->get_validated_object();
		if (object == nullptr) {
			*VariantPayloadAccess::get_bool(r_ret) = false;
			ERR_FAIL_MSG("Invalid base object for 'in'.");
		}
		*VariantPayloadAccess::get_bool(r_ret) = variant_op::object_has_property(object, StringName(*VariantTypeTraits<A>::get(p_left)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		// The caller vouches for the object; a null one has no properties.
		const Object *object = variant_op::Operand<Variant::OBJECT>::from_ptr(p_right);
		*static_cast<bool *>(r_ret) = object != nullptr && variant_op::object_has_property(object, StringName(variant_op::Operand<A>::from_ptr(p_left)));
	}
};

/* Formatting */

namespace variant_op {

// String::sprintf of p_format with the values; r_error set on failure (the
// text is then the error message).
String format_text(const String &p_format, const Variant &p_values, bool &r_error);

// The report of the validated form when formatting fails.
void report_format_error(const String &p_message);

} // namespace variant_op

// STRING % any and STRING_NAME % any: the text formatted with the right
// operand's values (an ARRAY's elements, else the one value).
template <Variant::Operator Op, Variant::Type R, Variant::Type A, Variant::Type B>
struct StringFormatEvaluator {
	static constexpr Variant::Type get_return_type() { return Variant::STRING; }

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		bool error = false;
		String text = variant_op::format_text(String(*VariantTypeTraits<A>::get(&p_left)), p_right, error);
		variant_op::store_result<Variant::STRING>(r_ret, std::move(text));
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = false;
		String format = String(*VariantTypeTraits<A>::get(p_left));
		String text = variant_op::format_text(format, *p_right, error);
		if (QUARN_UNLIKELY(error)) {
			*VariantPayloadAccess::get_string(r_ret) = format;
			variant_op::report_format_error(text);
			return;
		}
		*VariantPayloadAccess::get_string(r_ret) = std::move(text);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		bool error = false;
		*static_cast<String *>(r_ret) = variant_op::format_text(String(variant_op::Operand<A>::from_ptr(p_left)), variant_op::Operand<B>::to_variant(p_right), error);
	}
};

/* Registration */

namespace variant_op {

void register_cell(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right, Variant::Type p_return_type, Variant::OperatorEvaluator p_evaluator, Variant::ValidatedOperatorEvaluator p_validated, Variant::PtrOperatorEvaluator p_ptr);

// The cell lists, one per source (variant_op_compare.cpp, variant_op_math.cpp,
// variant_op_logic.cpp).
void register_comparison_cells();
void register_math_cells();
void register_logic_cells();

} // namespace variant_op

// Stores the family's four members in the tables at the cell.
template <typename Family>
void add_operator_evaluator(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
	variant_op::register_cell(p_op, p_left, p_right, Family::get_return_type(), &Family::evaluate, &Family::validated_evaluate, &Family::ptr_evaluate);
}

// The expansion of one row of the cell lists:
// QUARN_OPERATOR_CELL(operator, left, right, result, family).
#define QUARN_OPERATOR_CELL_REGISTER(m_op, m_left, m_right, m_result, m_family)                                                           \
	static_assert(m_family<Variant::m_op, Variant::m_result, Variant::m_left, Variant::m_right>::get_return_type() == Variant::m_result); \
	add_operator_evaluator<m_family<Variant::m_op, Variant::m_result, Variant::m_left, Variant::m_right>>(Variant::m_op, Variant::m_left, Variant::m_right);
