// The three calling forms of the operator tables against each other, and
// against the same operation written directly in C++; Variant::construct of
// a Vector3 against building the value directly.
//
// Each pair does the same work on the same operands: the checked form
// (Variant::evaluate: bounds checks, table load, result preparation), the
// validated form (a fetched function into a result of the right type), the
// pointer form (a fetched function on raw values) and plain C++.

#include "bench/bench_pairs.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"

#include <benchmark/benchmark.h>

namespace bench_variant_op {

// The tables, built once as start-up builds them: the name table first.
void ensure_tables() {
	static const bool built = (StringName::setup(), Variant::register_types(), bench_pairs::release_at_end([]() {
		Variant::unregister_types();
		StringName::cleanup();
	}),
			true);
	(void)built;
}

struct Operands {
	Variant::Operator op;
	Variant a;
	Variant b;
};

Operands int_add() {
	return { Variant::OP_ADD, Variant(int64_t(40)), Variant(int64_t(2)) };
}
Operands vector3_scale() {
	return { Variant::OP_MULTIPLY, Variant(Vector3(1, 2, 3)), Variant(1.5) };
}
Operands string_concat() {
	return { Variant::OP_ADD, Variant("a text to join "), Variant("to another") };
}

template <Operands (*Make)()>
void BM_Checked(benchmark::State &state) {
	ensure_tables();
	const Operands o = Make();
	Variant result;
	bool valid = false;
	for (auto _ : state) {
		Variant::evaluate(o.op, o.a, o.b, result, valid);
		benchmark::DoNotOptimize(&result);
	}
}

template <Operands (*Make)()>
void BM_Validated(benchmark::State &state) {
	ensure_tables();
	const Operands o = Make();
	const Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(o.op, o.a.get_type(), o.b.get_type());
	Variant result;
	bool valid = false;
	Variant::evaluate(o.op, o.a, o.b, result, valid); // A result of the right type.
	for (auto _ : state) {
		evaluator(&o.a, &o.b, &result);
		benchmark::DoNotOptimize(&result);
	}
}

template <Operands (*Make)()>
void BM_Ptr(benchmark::State &state) {
	ensure_tables();
	Operands o = Make();
	const Variant::PtrOperatorEvaluator evaluator = Variant::get_ptr_operator_evaluator(o.op, o.a.get_type(), o.b.get_type());
	Variant result;
	bool valid = false;
	Variant::evaluate(o.op, o.a, o.b, result, valid);
	void *a = VariantPayloadAccess::get_payload_getter(o.a.get_type())(&o.a);
	void *b = VariantPayloadAccess::get_payload_getter(o.b.get_type())(&o.b);
	void *r = VariantPayloadAccess::get_payload_getter(result.get_type())(&result);
	for (auto _ : state) {
		evaluator(a, b, r);
		benchmark::DoNotOptimize(r);
	}
}

void BM_DirectIntAdd(benchmark::State &state) {
	int64_t a = 40, b = 2, result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		result = a + b;
		benchmark::DoNotOptimize(result);
	}
}

void BM_DirectVector3Scale(benchmark::State &state) {
	Vector3 a(1, 2, 3);
	double b = 1.5;
	Vector3 result;
	for (auto _ : state) {
		benchmark::DoNotOptimize(&a);
		benchmark::DoNotOptimize(b);
		result = a * float(b);
		benchmark::DoNotOptimize(&result);
	}
}

void BM_DirectStringConcat(benchmark::State &state) {
	const String a = "a text to join ";
	const String b = "to another";
	String result;
	for (auto _ : state) {
		result = a + b;
		benchmark::DoNotOptimize(&result);
	}
}

BENCHMARK_TEMPLATE(BM_Checked, int_add);
BENCHMARK_TEMPLATE(BM_Validated, int_add);
BENCHMARK_TEMPLATE(BM_Ptr, int_add);
BENCHMARK(BM_DirectIntAdd);
BENCHMARK_TEMPLATE(BM_Checked, vector3_scale);
BENCHMARK_TEMPLATE(BM_Validated, vector3_scale);
BENCHMARK_TEMPLATE(BM_Ptr, vector3_scale);
BENCHMARK(BM_DirectVector3Scale);
BENCHMARK_TEMPLATE(BM_Checked, string_concat);
BENCHMARK_TEMPLATE(BM_Validated, string_concat);
BENCHMARK_TEMPLATE(BM_Ptr, string_concat);
BENCHMARK(BM_DirectStringConcat);

// Variant::construct picks the ("x", "y", "z") constructor by trying the
// records of three arguments in turn.
void BM_ConstructVector3(benchmark::State &state) {
	ensure_tables();
	const Variant x = 1.0, y = 2.0, z = 3.0;
	const Variant *args[] = { &x, &y, &z };
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		Variant::construct(Variant::VECTOR3, result, args, 3, error);
		benchmark::DoNotOptimize(&result);
	}
}

void BM_ValidatedConstructVector3(benchmark::State &state) {
	ensure_tables();
	const Variant x = 1.0, y = 2.0, z = 3.0;
	const Variant *args[] = { &x, &y, &z };
	const Variant::ValidatedConstructor constructor = Variant::get_validated_constructor(Variant::VECTOR3, 3);
	Variant result;
	for (auto _ : state) {
		constructor(&result, args);
		benchmark::DoNotOptimize(&result);
	}
}

// The same value from native doubles, stored in a Variant.
void BM_DirectVector3(benchmark::State &state) {
	double x = 1.0, y = 2.0, z = 3.0;
	Variant result = Vector3();
	for (auto _ : state) {
		benchmark::DoNotOptimize(x);
		result = Vector3(float(x), float(y), float(z));
		benchmark::DoNotOptimize(&result);
	}
}

BENCHMARK(BM_ConstructVector3);
BENCHMARK(BM_ValidatedConstructVector3);
BENCHMARK(BM_DirectVector3);

} // namespace bench_variant_op

using namespace bench_variant_op;

// The checked form pays for its type tests and the result's preparation,
// the pointer form for one indirect call over plain C++.
QUARN_BENCH_PAIR(BM_Checked<int_add>, BM_Validated<int_add>, 3.0);
QUARN_BENCH_PAIR(BM_Validated<int_add>, BM_Ptr<int_add>, 1.5);
QUARN_BENCH_PAIR(BM_Ptr<int_add>, BM_DirectIntAdd, 6.0);
QUARN_BENCH_PAIR(BM_Checked<vector3_scale>, BM_Validated<vector3_scale>, 3.0);
QUARN_BENCH_PAIR(BM_Validated<vector3_scale>, BM_Ptr<vector3_scale>, 1.5);
QUARN_BENCH_PAIR(BM_Ptr<vector3_scale>, BM_DirectVector3Scale, 4.0);
QUARN_BENCH_PAIR(BM_Checked<string_concat>, BM_Validated<string_concat>, 1.3);
QUARN_BENCH_PAIR(BM_Validated<string_concat>, BM_Ptr<string_concat>, 1.3);
QUARN_BENCH_PAIR(BM_Ptr<string_concat>, BM_DirectStringConcat, 1.3);
QUARN_BENCH_PAIR(BM_ConstructVector3, BM_ValidatedConstructVector3, 10.0);
QUARN_BENCH_PAIR(BM_ValidatedConstructVector3, BM_DirectVector3, 1.5);

QUARN_BENCH_PAIRS_MAIN();
