#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/callable_bind.h"
#include "core/variant/callable_test_support.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr int HANDLE_THREADS = 4;
constexpr int HANDLE_ROUNDS = 5000;

// Handles to one block (and callables sharing one custom object) are copied
// and dropped on several threads at once; only the counts are shared, and
// the last handle frees the block exactly once.
TEST(ContainerThreads, HandlesShareAndReleaseAcrossThreads) {
	ObjectEnvironment environment;
	Array array = { 1, 2, 3 };
	Array empty;
	Dictionary dictionary = { { "k", 1 } };
	const Callable callable = make_test_callable(nullptr);
	const Callable wrapper = callable.unbind(1);

	run_threads(HANDLE_THREADS, [&](int) {
		for (int i = 0; i < HANDLE_ROUNDS; i++) {
			Array a = array;
			Array e = empty;
			e = a;
			Dictionary d = dictionary;
			Variant held = a;
			Callable c = callable;
			Callable w = wrapper;
			c = w;
			if (a.size() != 3 || d.size() != 1 || !c.is_custom()) {
				ADD_FAILURE() << "a handle saw another block";
				return;
			}
		}
	});

	EXPECT_TRUE(array == Array({ 1, 2, 3 }));
	EXPECT_EQ(dictionary.size(), 1);
	// Every copy was dropped: typing, which needs a single user, succeeds.
	empty.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_TRUE(empty.is_typed());
	dictionary.clear();
	dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(dictionary.is_typed());
}

} // namespace
