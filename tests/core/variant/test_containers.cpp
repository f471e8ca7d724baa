#include "core/object/object_test_support.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ContainerTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(ContainerTest, ArraysShareTheirBlock) {
	Array a;
	Array b = a;
	a.push_back(1);
	a.append("two");
	EXPECT_EQ(b.size(), 2);
	EXPECT_TRUE(a.is_same_instance(b));
	EXPECT_EQ(a.identity(), b.identity());

	Array c = { Variant(1), Variant("two") };
	EXPECT_FALSE(c.is_same_instance(a));
	EXPECT_TRUE(a == c);

	b.resize(4);
	EXPECT_EQ(a.size(), 4);
	EXPECT_EQ(a[3].get_type(), Variant::NIL);
	a.set(3, 9);
	EXPECT_EQ(int64_t(b[3]), 9);

	int count = 0;
	for (const Variant &element : a) {
		(void)element;
		count++;
	}
	EXPECT_EQ(count, 4);
	a.clear();
	EXPECT_TRUE(b.is_empty());
}

TEST_F(ContainerTest, ReadOnlyArrays) {
	Array a = { Variant(1) };
	a.make_read_only();
	EXPECT_TRUE(a.is_read_only());
	EXPECT_TRUE(Variant(a).is_read_only());

	// A write through the writable access lands in a scratch copy.
	a[0] = 5;
	EXPECT_EQ(int64_t(a[0]), 1);

	ErrorCapture capture;
	a.push_back(2);
	EXPECT_EQ(capture.last_message(), "Array is in read-only state.");
	EXPECT_EQ(a.resize(3), ERR_LOCKED);
	EXPECT_EQ(a.size(), 1);
}

TEST_F(ContainerTest, DictionariesKeepInsertionOrder) {
	Dictionary d;
	d[Variant("b")] = 1;
	d[Variant("a")] = 2;
	d[Variant("b")] = 3; // An existing key keeps its place.
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(String(keys[0]), "b");
	EXPECT_EQ(int64_t(d.get(Variant("b"), Variant())), 3);

	// A String and a StringName of one text are one key; 1 and 1.0 are two.
	d[Variant(StringName("a"))] = 4;
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(int64_t(d[Variant("a")]), 4);
	d[Variant(1)] = 5;
	d[Variant(1.0)] = 6;
	EXPECT_EQ(d.size(), 4);

	// A NaN key is found again.
	d[Variant(std::nan(""))] = 7;
	EXPECT_TRUE(d.has(Variant(std::nan(""))));

	EXPECT_TRUE(d.erase(Variant("b")));
	EXPECT_FALSE(d.erase(Variant("b")));
	d[Variant("b")] = 8; // Erased then stored: now last.
	EXPECT_EQ(String(d.keys()[d.size() - 1]), "b");

	Dictionary shared = d;
	shared[Variant("new")] = 1;
	EXPECT_TRUE(d.has(Variant("new")));
	EXPECT_TRUE(d.shares_block_with(shared));
	EXPECT_EQ(d.values().size(), d.size());
}

TEST_F(ContainerTest, ReadOnlyDictionaries) {
	Dictionary d;
	d[Variant("k")] = 1;
	d.make_read_only();
	d[Variant("k")] = 2;
	d[Variant("absent")] = 3;
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int64_t(d.get(Variant("k"), Variant())), 1);

	ErrorCapture capture;
	EXPECT_FALSE(d.set(Variant("k"), 4));
	EXPECT_EQ(capture.last_message(), "Dictionary is in read-only state.");
}

// A custom callable that adds its arguments.
class Adder : public CallableCustom {
public:
	int tag = 0;
	explicit Adder(int p_tag) :
			tag(p_tag) {}
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const Adder *>(p_a)->tag == static_cast<const Adder *>(p_b)->tag;
	}
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const Adder *>(p_a)->tag < static_cast<const Adder *>(p_b)->tag;
	}
	uint32_t hash() const override { return uint32_t(tag); }
	String get_as_text() const override { return "Adder"; }
	CompareEqualFunc get_compare_equal_func() const override { return equal; }
	CompareLessFunc get_compare_less_func() const override { return less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		int64_t sum = 0;
		for (int i = 0; i < p_argcount; i++) {
			sum += int64_t(*p_arguments[i]);
		}
		r_return_value = sum;
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

TEST_F(ContainerTest, Callables) {
	const Callable null_callable;
	EXPECT_TRUE(null_callable.is_null());
	EXPECT_EQ(String(null_callable), "null::null");
	Variant result = 1;
	Callable::CallError error;
	null_callable.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	// Standard callables name their object by id and never keep it alive.
	Object *object = memnew(Object);
	const Callable standard(object, "do_it");
	EXPECT_TRUE(standard.is_standard());
	EXPECT_EQ(standard.get_object(), object);
	EXPECT_EQ(String(standard), "Object::do_it");
	EXPECT_EQ(standard.hash(), hash_fmix32(hash_murmur3_one_64(uint64_t(object->get_instance_id()), StringName("do_it").hash())));
	standard.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	memdelete(object);
	EXPECT_EQ(standard.get_object(), nullptr);
	EXPECT_EQ(String(standard), "null::do_it");
	standard.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(Callable(ObjectID(), "x") < standard || standard < Callable(ObjectID(), "x"));

	ErrorCapture capture;
	const Callable refused(ObjectID(uint64_t(5)), StringName());
	EXPECT_TRUE(refused.is_null());
	EXPECT_EQ(capture.last_message(), "Method argument to Callable constructor must be a non-empty string.");

	// Custom callables are shared by count and taken over once.
	Adder *adder = memnew(Adder(3));
	const Callable custom(adder);
	const Callable again(adder);
	EXPECT_TRUE(again.is_null());
	EXPECT_EQ(capture.last_message(), "Callable custom is already referenced.");
	const Variant one = 1, two = 2;
	const Variant *args[] = { &one, &two };
	custom.callp(args, 2, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 3);
	EXPECT_EQ(custom.hash(), 3u);

	Callable copy = custom;
	copy = custom; // Same custom: nothing changes.
	EXPECT_TRUE(copy == custom);
	EXPECT_FALSE(copy == Callable(memnew(Adder(4))));
	EXPECT_TRUE(Callable() < custom); // A null callable orders first.
	EXPECT_TRUE(custom < Callable(memnew(Adder(4))));
	EXPECT_EQ(String(custom), "Adder");
	EXPECT_EQ(custom.get_custom(), adder);
	EXPECT_EQ(standard.get_custom(), nullptr);
}

TEST_F(ContainerTest, Signals) {
	EXPECT_TRUE(Signal().is_null());
	EXPECT_FALSE(Signal(ObjectID(uint64_t(3)), StringName()).is_null());
	EXPECT_FALSE(Signal(ObjectID(), "s").is_null());

	Object *object = memnew(Object);
	const Signal signal(object, "changed");
	EXPECT_EQ(signal.get_object(), object);
	EXPECT_EQ(String(signal), "Object::[signal]changed");
	EXPECT_TRUE(signal == Signal(object->get_instance_id(), "changed"));
	EXPECT_TRUE(Signal(ObjectID(uint64_t(1)), "z") < Signal(ObjectID(uint64_t(2)), "a"));
	const Variant v = signal;
	EXPECT_EQ(v.hash(), hash_murmur3_one_64(uint64_t(object->get_instance_id()), StringName("changed").hash()));
	memdelete(object);
	EXPECT_EQ(String(signal), "null::[signal]changed");

	ErrorCapture capture;
	const Signal refused(static_cast<Object *>(nullptr), "s");
	EXPECT_TRUE(refused.is_null());
	EXPECT_EQ(capture.last_message(), "Object argument to Signal constructor must be non-null.");
}

} // namespace
