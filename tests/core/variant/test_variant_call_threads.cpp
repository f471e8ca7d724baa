#include "core/object/object_test_support.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace variant_call_threads_test {

constexpr int CALL_THREADS = 4;
constexpr int CALL_ROUNDS = 2000;

// After start-up the tables are only read: calls by name, fetched entries
// and queries run on several threads at once without a lock.
TEST(VariantCallThreads, CallsAndQueriesReadTheTablesFromAnyThread) {
	ObjectEnvironment environment;
	const StringName dot = "dot";
	const StringName axis = "Axis";
	const StringName axis_z = "AXIS_Z";
	const Variant::BuiltinValidatedCallFunc validated = Variant::get_validated_builtin_method(Variant::VECTOR3, dot);

	run_threads(CALL_THREADS, [&](int p_index) {
		const Variant other = Vector3(1, 1, float(p_index));
		const Variant *args[] = { &other };
		for (int i = 0; i < CALL_ROUNDS; i++) {
			Variant base = Vector3(1, 2, 3);
			Variant by_name;
			Callable::CallError error;
			base.callp(dot, args, 1, by_name, error);
			Variant direct = 0.0;
			validated(&base, args, 1, &direct);
			if (error.error != Callable::CallError::CALL_OK || by_name != Variant(3.0 + 3 * p_index) || direct != by_name) {
				ADD_FAILURE() << "a call gave another result";
				return;
			}
			if (Variant::get_enum_value(Variant::VECTOR3, axis, axis_z) != 2 || Variant::get_builtin_method_count(Variant::VECTOR3) != 48) {
				ADD_FAILURE() << "a query gave another answer";
				return;
			}
		}
	});
}

} // namespace variant_call_threads_test
