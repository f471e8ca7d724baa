#include "core/object/object.h"

#include "core/object/object_test_support.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr int OBJECT_THREADS = 4;
constexpr int OBJECT_ROUNDS = 2000;

// Objects are made and freed on several threads while others look ids up;
// a looked-up object is either the one that got the id or null.
TEST(ObjectDBThreads, RegistrationAndLookup) {
	ObjectEnvironment environment;
	RefCounted::initialize_class(); // Classes register on the main thread.

	std::atomic<bool> wrong { false };
	run_threads(OBJECT_THREADS, [&wrong](int t) {
		for (int i = 0; i < OBJECT_ROUNDS; i++) {
			Object *object = (i + t) % 2 ? memnew(Object) : memnew(RefCounted);
			const ObjectID id = object->get_instance_id();
			if (ObjectDB::get_instance(id) != object) {
				wrong = true;
			}
			memdelete(object);
			if (ObjectDB::get_instance(id) != nullptr) {
				wrong = true;
			}
		}
	});
	EXPECT_FALSE(wrong.load());
	EXPECT_EQ(ObjectDB::get_object_count(), 0);
}

// Values holding one reference-counted object are copied and dropped on
// several threads; the object dies exactly once, after the last value.
TEST(ObjectDBThreads, SharedReferences) {
	ObjectEnvironment environment;
	RefCounted::initialize_class();

	Ref<RefCounted> ref;
	ref.instantiate();
	const Variant shared = ref;
	run_threads(OBJECT_THREADS, [&shared](int) {
		for (int i = 0; i < OBJECT_ROUNDS; i++) {
			Variant copy = shared;
			Ref<RefCounted> handle = copy;
			copy.clear();
		}
	});
	EXPECT_EQ(ref->get_reference_count(), 2);
}

// Pooled payloads are taken and given back from several threads.
TEST(ObjectDBThreads, PooledPayloads) {
	run_threads(OBJECT_THREADS, [](int) {
		for (int i = 0; i < OBJECT_ROUNDS; i++) {
			Variant a = Transform3D();
			Variant b = Projection();
			Variant c = a;
			c = AABB();
		}
	});
}

} // namespace
