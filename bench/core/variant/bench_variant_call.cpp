// The three calls of a built-in method (Vector3.dot) against each other and
// against the same product written in C++: by name (a lookup keyed by the
// interned name, the defaults check and the argument conversions), the
// validated call (a fetched entry on the payloads, the result written in
// place) and the pointer call (a fetched entry on raw values).

#include "bench/bench_pairs.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"

#include <benchmark/benchmark.h>

namespace bench_variant_call {

// The tables, built once as start-up builds them: the name table first.
void ensure_tables() {
	static const bool built = (StringName::setup(), Variant::register_types(), bench_pairs::release_at_end([]() {
		Variant::unregister_types();
		StringName::cleanup();
	}),
			true);
	(void)built;
}

void BM_CallByName(benchmark::State &state) {
	ensure_tables();
	Variant base = Vector3(1, 2, 3);
	const Variant other = Vector3(4, 5, 6);
	const Variant *args[] = { &other };
	const StringName dot = "dot";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(dot, args, 1, result, error);
		benchmark::DoNotOptimize(&result);
	}
}

void BM_CallValidated(benchmark::State &state) {
	ensure_tables();
	Variant base = Vector3(1, 2, 3);
	const Variant other = Vector3(4, 5, 6);
	const Variant *args[] = { &other };
	const Variant::BuiltinValidatedCallFunc dot = Variant::get_validated_builtin_method(Variant::VECTOR3, "dot");
	Variant result = 0.0; // A result of the right type.
	for (auto _ : state) {
		dot(&base, args, 1, &result);
		benchmark::DoNotOptimize(&result);
	}
}

void BM_CallPtr(benchmark::State &state) {
	ensure_tables();
	Vector3 base(1, 2, 3);
	const Vector3 other(4, 5, 6);
	const void *args[] = { &other };
	const Variant::BuiltinPtrCallFunc dot = Variant::get_ptr_builtin_method(Variant::VECTOR3, "dot");
	double result = 0;
	for (auto _ : state) {
		dot(&base, args, &result, 1);
		benchmark::DoNotOptimize(&result);
	}
}

void BM_DirectDot(benchmark::State &state) {
	Vector3 base(1, 2, 3);
	const Vector3 other(4, 5, 6);
	double result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(&base);
		result = base.dot(other);
		benchmark::DoNotOptimize(&result);
	}
}

BENCHMARK(BM_CallByName);
BENCHMARK(BM_CallValidated);
BENCHMARK(BM_CallPtr);
BENCHMARK(BM_DirectDot);

} // namespace bench_variant_call

using namespace bench_variant_call;

// By name pays for the lookup, the converted copy of the argument and the
// result's Variant (about 12.5 ns against 1.4 ns on the development
// machine); the fetched entries for one indirect call over plain C++.
QUARN_BENCH_PAIR(BM_CallByName, BM_CallValidated, 10.0);
QUARN_BENCH_PAIR(BM_CallValidated, BM_CallPtr, 1.5);
QUARN_BENCH_PAIR(BM_CallPtr, BM_DirectDot, 4.0);

QUARN_BENCH_PAIRS_MAIN();
