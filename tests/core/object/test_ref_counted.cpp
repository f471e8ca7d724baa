#include "core/object/ref_counted.h"

#include "core/object/object_test_support.h"
#include "core/object/script_language.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Counts how often objects of this class are destroyed.
int &destroyed_count() {
	static int count = 0;
	return count;
}

class Counted : public RefCounted {
	QNCLASS(Counted, RefCounted);

public:
	~Counted() { destroyed_count()++; }
};

class Other : public RefCounted {
	QNCLASS(Other, RefCounted);
};

// Keeps its owner alive at the last release while hold is set.
class HoldingScript : public TestScriptInstance {
public:
	bool hold = true;
	int increments = 0;
	void notification(int p_notification, bool p_reversed) override {}
	void refcount_incremented() override { increments++; }
	bool refcount_decremented() override { return !hold; }
};

struct RefCountedTest : public ::testing::Test {
	ObjectEnvironment environment;
	void SetUp() override { destroyed_count() = 0; }
};

TEST_F(RefCountedTest, OneRefMeansOneReference) {
	Ref<Counted> a;
	a.instantiate();
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(a->get_reference_count(), 1);
	EXPECT_TRUE(a->is_referenced());
	{
		Ref<Counted> b = a;
		EXPECT_EQ(a->get_reference_count(), 2);
		Ref<Counted> c = b; // NOLINT: a third holder.
		EXPECT_EQ(a->get_reference_count(), 3);
	}
	EXPECT_EQ(a->get_reference_count(), 1);
	a.unref();
	EXPECT_TRUE(a.is_null());
	EXPECT_EQ(destroyed_count(), 1);
}

TEST_F(RefCountedTest, FirstReferenceTakesOverTheCreationReference) {
	Counted *raw = memnew(Counted);
	EXPECT_EQ(raw->get_reference_count(), 1);
	EXPECT_EQ(RefCountedTestAccess::refcount_init(raw), 1u);
	{
		Ref<Counted> ref(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_EQ(RefCountedTestAccess::refcount_init(raw), 0u);
	}
	EXPECT_EQ(destroyed_count(), 1);

	// Re-arming on a fresh object raises the counter, so a later init_ref no
	// longer drops the creation reference.
	Counted *fresh = memnew(Counted);
	fresh->rearm_initial_reference();
	EXPECT_EQ(RefCountedTestAccess::refcount_init(fresh), 2u);
	EXPECT_TRUE(fresh->init_ref());
	EXPECT_EQ(fresh->get_reference_count(), 2);
	EXPECT_TRUE(fresh->unreference() == false);
	EXPECT_TRUE(fresh->unreference());
	memdelete(fresh);

	Ref<Counted> taken;
	taken.instantiate();
	taken->rearm_initial_reference();
	EXPECT_EQ(RefCountedTestAccess::refcount_init(taken.ptr()), 1u);
}

TEST_F(RefCountedTest, AssignmentRules) {
	Ref<Counted> a;
	a.instantiate();
	Counted *object = a.ptr();

	// Self-assignment, and assigning a Variant of the same object, change
	// no count.
	Ref<Counted> &self = a;
	a = self;
	a = Variant(a);
	EXPECT_EQ(object->get_reference_count(), 1);

	// A Variant of another class gives a null handle and releases the old
	// object.
	Ref<Other> other;
	other.instantiate();
	a = Variant(other);
	EXPECT_TRUE(a.is_null());
	EXPECT_EQ(destroyed_count(), 1);

	// Conversion between handle classes casts.
	Ref<RefCounted> base = other;
	EXPECT_EQ(base.ptr(), other.ptr());
	EXPECT_EQ(other->get_reference_count(), 2);
	Ref<Counted> wrong = base;
	EXPECT_TRUE(wrong.is_null());

	// Moving hands the reference over.
	Ref<RefCounted> moved = std::move(base);
	EXPECT_TRUE(base.is_null()); // NOLINT: checking the moved-from state.
	EXPECT_EQ(other->get_reference_count(), 2);
	EXPECT_EQ(moved.hash(), hash_uint64(uint64_t(uintptr_t(other.ptr()))));
}

TEST_F(RefCountedTest, DyingObjectsAreNotRevived) {
	Counted *raw = memnew(Counted);
	EXPECT_TRUE(raw->unreference()); // The count is now 0.
	EXPECT_FALSE(raw->reference());
	{
		Ref<Counted> ref(raw);
		EXPECT_TRUE(ref.is_null());
		const Variant v = static_cast<Object *>(raw);
		EXPECT_EQ(v.get_type(), Variant::OBJECT);
		EXPECT_TRUE(v.is_null());
	}
	memdelete(raw);
}

TEST_F(RefCountedTest, VariantKeepsObjectsAlive) {
	Variant v;
	{
		Ref<Counted> ref;
		ref.instantiate();
		v = ref;
		EXPECT_TRUE(v.is_ref_counted());
		EXPECT_EQ(ref->get_reference_count(), 2);
	}
	EXPECT_EQ(destroyed_count(), 0);
	const Variant copy = v;
	v.clear();
	EXPECT_EQ(destroyed_count(), 0);
	Counted *object = Object::cast_to<Counted>(copy.get_validated_object());
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_reference_count(), 1);
}

TEST_F(RefCountedTest, ScriptInstanceCanKeepTheLastReference) {
	Counted *raw = memnew(Counted);
	HoldingScript *script = memnew(HoldingScript);
	ObjectTestAccess::set_script_instance(raw, script);
	{
		Ref<Counted> ref(raw);
		EXPECT_EQ(script->increments, 1);
		Ref<Counted> second = ref;
		EXPECT_EQ(script->increments, 2);
	}
	// The script answered false at the last release: the object lives on.
	EXPECT_EQ(destroyed_count(), 0);
	EXPECT_EQ(raw->get_reference_count(), 0);
	memdelete(raw);
	EXPECT_EQ(destroyed_count(), 1);
}

TEST_F(RefCountedTest, WeakReferences) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A RefCounted target: the value holds a new reference while it lives.
	Ref<Counted> target;
	target.instantiate();
	weak->set_ref(target);
	{
		const Variant v = weak->get_ref();
		EXPECT_EQ(v.get_validated_object(), target.ptr());
		EXPECT_EQ(target->get_reference_count(), 2);
	}
	EXPECT_EQ(target->get_reference_count(), 1);
	target.unref();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A plain target: nil once freed.
	Object *plain = memnew(Object);
	weak->set_obj(plain);
	EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
	memdelete(plain);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A target whose count already fell to 0: an OBJECT value with no object.
	Counted *dying = memnew(Counted);
	weak->set_obj(dying);
	EXPECT_TRUE(dying->unreference());
	const Variant v = weak->get_ref();
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_TRUE(v.is_null());
	memdelete(dying);

	weak->set_obj(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

} // namespace
