#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/callable_bind.h"
#include "core/variant/callable_test_support.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct CallableTest : public ::testing::Test {
	ObjectEnvironment environment;
};

// A target that takes three arguments and records them.
Callable three_argument_target(TestCallable **r_custom) {
	const Callable target = make_test_callable([](const std::vector<Variant> &) { return Variant("done"); }, r_custom);
	(*r_custom)->argument_count = 3;
	return target;
}

Callable bound(const Callable &p_callable, std::initializer_list<Variant> p_values) {
	std::vector<const Variant *> pointers;
	for (const Variant &value : p_values) {
		pointers.push_back(&value);
	}
	return p_callable.bindp(pointers.data(), int(pointers.size()));
}

Callable::CallError call_with(const Callable &p_callable, std::initializer_list<Variant> p_values, Variant &r_result) {
	std::vector<const Variant *> pointers;
	for (const Variant &value : p_values) {
		pointers.push_back(&value);
	}
	Callable::CallError error;
	p_callable.callp(pointers.data(), int(pointers.size()), r_result, error);
	return error;
}

TEST_F(CallableTest, BindAndUnbindCompose) {
	const Variant p = "p";
	const Variant q = "q";
	struct Row {
		const char *chain;
		std::function<Callable(const Callable &)> make;
		std::vector<Variant> call;
		std::vector<Variant> reaches;
		int argument_count;
		int bound_count;
		Array bound_values;
		int unbound_count;
	};
	const Row rows[] = {
		{ "bound with (p, q)", [&](const Callable &c) { return bound(c, { p, q }); }, { "x" }, { "x", p, q }, 1, 2, { p, q }, 0 },
		{ "bound with p, then with q", [&](const Callable &c) { return bound(bound(c, { p }), { q }); }, { "x" }, { "x", q, p }, 1, 2, { q, p }, 0 },
		// Takes two arguments: the target's three, plus the one dropped,
		// less the two bound.
		{ "unbound by 1, then bound with (p, q)", [&](const Callable &c) { return bound(c.unbind(1), { p, q }); }, { "x", "y" }, { "x", "y", p }, 2, 1, { p }, 0 },
		{ "bound with p, then unbound by 2", [&](const Callable &c) { return bound(c, { p }).unbind(2); }, { "x", "y", "z", "w" }, { "x", "y", p }, 4, 1, { p }, 2 },
	};
	for (const Row &row : rows) {
		TestCallable *target = nullptr;
		const Callable target_callable = three_argument_target(&target);
		const Callable chain = row.make(target_callable);
		std::vector<const Variant *> pointers;
		for (const Variant &value : row.call) {
			pointers.push_back(&value);
		}
		Variant result;
		Callable::CallError error;
		chain.callp(pointers.data(), int(pointers.size()), result, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << row.chain;
		EXPECT_EQ(String(result), "done") << row.chain;
		ASSERT_EQ(target->received.size(), 1u) << row.chain;
		EXPECT_EQ(target->received[0], row.reaches) << row.chain;

		bool valid = false;
		EXPECT_EQ(chain.get_argument_count(&valid), row.argument_count) << row.chain;
		EXPECT_TRUE(valid);
		EXPECT_EQ(chain.get_bound_arguments_count(), row.bound_count) << row.chain;
		EXPECT_TRUE(chain.get_bound_arguments() == row.bound_values) << row.chain;
		EXPECT_EQ(chain.get_unbound_arguments_count(), row.unbound_count) << row.chain;
		EXPECT_TRUE(*chain.get_base_comparator() == target_callable) << row.chain;
	}
}

TEST_F(CallableTest, WrapperEdges) {
	TestCallable *target_custom = nullptr;
	const Callable target = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args.size())); }, &target_custom, 5);

	// bindp with no values still wraps; bindv with none does not.
	const Callable empty_bind = target.bindp(nullptr, 0);
	EXPECT_TRUE(empty_bind.is_custom());
	EXPECT_NE(empty_bind.get_custom(), target.get_custom());
	EXPECT_TRUE(target.bindv(Array()) == target);
	EXPECT_EQ(target.bindv(Array({ 1, 2 })).get_bound_arguments_count(), 2);

	// Equality, order and hash see the target and the number of values.
	const Callable one_a = bound(target, { 1 });
	const Callable one_b = bound(target, { "other" });
	const Callable two = bound(target, { 1, 2 });
	EXPECT_TRUE(one_a == one_b);
	EXPECT_EQ(one_a.hash(), one_b.hash());
	EXPECT_EQ(one_a.hash(), target.hash());
	EXPECT_FALSE(one_a == two);
	EXPECT_TRUE(one_a < two);
	EXPECT_FALSE(two < one_a);
	EXPECT_FALSE(one_a == target);
	EXPECT_TRUE(target.unbind(1) == target.unbind(1));
	EXPECT_FALSE(target.unbind(1) == target.unbind(2));
	EXPECT_TRUE(target.unbind(1) < target.unbind(2));
	EXPECT_EQ(String(one_a), "TestCallable");
	EXPECT_EQ(one_a.get_method(), StringName("test_function"));

	// More values bound than the target takes: a negative count.
	target_custom->argument_count = 1;
	EXPECT_EQ(two.get_argument_count(), -1);
	target_custom->argument_count = -1;
	bool valid = true;
	EXPECT_EQ(two.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);

	// Too few arguments for an unbinding wrapper.
	const Callable drops_two = target.unbind(2);
	Variant result = "untouched";
	const Callable::CallError error = call_with(drops_two, { 1 }, result);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(String(result), "untouched");
	const Variant one = 1;
	const Variant *args[] = { &one };
	EXPECT_EQ(Variant::get_callable_error_text(drops_two, args, 1, error), "Callable unbinds 2 arguments, but called with 1");
	EXPECT_EQ(target_custom->calls, 0);

	ErrorCapture capture;
	const Callable same = target.unbind(0);
	expect_report(capture, 0, "unbind", R"(Condition "p_argcount <= 0" is true. Returning: Callable(*this))", "Amount of unbind() arguments must be 1 or greater.");
	EXPECT_TRUE(same == target);
}

TEST_F(CallableTest, WrappersOfAStandardCallableFollowItsObject) {
	Object *object = memnew(Object);
	const Callable standard(object, "missing");
	const Callable wrapper = bound(standard, { 1 });
	EXPECT_EQ(wrapper.get_object_id(), object->get_instance_id());
	EXPECT_EQ(wrapper.get_method(), StringName("missing"));
	EXPECT_EQ(String(wrapper), "Object::missing");
	memdelete(object);
	EXPECT_FALSE(wrapper.is_valid());
	Variant result;
	EXPECT_EQ(call_with(wrapper, {}, result).error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(String(wrapper), "null::missing");
}

TEST_F(CallableTest, FormsTextOrderingAndHashing) {
	const Callable null_a;
	const Callable null_b;
	EXPECT_EQ(String(null_a), "null::null");
	EXPECT_TRUE(null_a == null_b);
	EXPECT_EQ(null_a.hash(), null_b.hash());
	EXPECT_EQ(null_a.get_object_id(), ObjectID());
	EXPECT_EQ(null_a.get_bound_arguments().size(), 0);
	EXPECT_EQ(null_a.get_base_comparator(), &null_a);

	const Callable custom = make_test_callable(nullptr, nullptr, 1);
	const Callable later = make_test_callable(nullptr, nullptr, 2);
	EXPECT_TRUE(null_a < custom);
	EXPECT_FALSE(custom < null_a);
	EXPECT_TRUE(custom < later);
	EXPECT_FALSE(custom == later);

	// Standard callables order by object id, then by name.
	const Callable a1(ObjectID(uint64_t(1)), "b");
	const Callable a2(ObjectID(uint64_t(1)), "a");
	const Callable b1(ObjectID(uint64_t(2)), "a");
	EXPECT_TRUE(a1 < b1);
	EXPECT_TRUE(a2 < b1);
	EXPECT_NE(a1 < a2, a2 < a1);

	// Every form without a live target reports nothing when called.
	Variant result = 3;
	EXPECT_EQ(call_with(null_a, {}, result).error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	// The argument count of a custom callable is asked even without a flag.
	TestCallable *counted = nullptr;
	const Callable counting = make_test_callable(nullptr, &counted);
	counted->argument_count = 2;
	EXPECT_EQ(counting.get_argument_count(), 2);
	bool valid = true;
	EXPECT_EQ(a1.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(CallableTest, CallFormsPassTheirArguments) {
	TestCallable *custom = nullptr;
	const Callable summing = make_test_callable([](const std::vector<Variant> &p_args) {
		int64_t sum = 0;
		for (const Variant &arg : p_args) {
			sum += int64_t(arg);
		}
		return Variant(sum);
	},
			&custom);
	EXPECT_EQ(int64_t(summing.callv(Array({ 1, 2, 3 }))), 6);
	EXPECT_EQ(int64_t(summing.callv(Array())), 0);
	EXPECT_EQ(int64_t(summing.call(4, 5)), 9);
	EXPECT_EQ(int64_t(summing.call()), 0);
	EXPECT_EQ(custom->calls, 4);
	EXPECT_EQ(custom->received[2], std::vector<Variant>({ 4, 5 }));
}

TEST_F(CallableTest, RemoteCalls) {
	const Variant arg = "a";
	const Variant *args[] = { &arg };
	Callable::CallError error;

	EXPECT_EQ(Callable().rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	// A custom kind without remote calls.
	const Callable custom = make_test_callable(nullptr);
	EXPECT_EQ(custom.rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(bound(custom, { 2 }).rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(custom.unbind(3).rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// The object's failure to take the call comes back, not a success.
	Object *object = memnew(Object);
	const Callable standard(object, "remote");
	error.error = Callable::CallError::CALL_OK;
	EXPECT_EQ(standard.rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	memdelete(object);
	EXPECT_EQ(standard.rpcp(1, args, 1, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

} // namespace
