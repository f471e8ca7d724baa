#include "core/object/method_bind.h"

#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/object/required_ptr.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace method_bind_test {

// A class whose methods cover the shapes and argument kinds of the binds.
class Gauge : public Object {
	QNCLASS(Gauge, Object);

public:
	enum Unit {
		UNIT_METRE,
		UNIT_FOOT,
	};
	enum Axis {
		AXIS_X = 1,
		AXIS_Y = 2,
	};

	int64_t total = 0;
	Object *last_object = nullptr;
	bool last_object_set = false;
	double last_float = 0.0;
	Unit last_unit = UNIT_METRE;
	int64_t last_flags = 0;

	void reset() { total = 0; }
	void add_two(int p_a, int p_b) { total += p_a * 100 + p_b; }
	void add_three(int p_a, int p_b, int p_c) { total += p_a * 10000 + p_b * 100 + p_c; }
	int64_t get_total() const { return total; }
	bool is_positive() const { return total > 0; }
	int sign_of(bool p_negative) { return p_negative ? -1 : 1; }
	void take_object(Object *p_object) {
		last_object = p_object;
		last_object_set = true;
	}
	void take_gauge(Gauge *p_gauge) {
		last_object = p_gauge;
		last_object_set = true;
	}
	void take_float(float p_value) { last_float = p_value; }
	void take_unit(Unit p_unit) { last_unit = p_unit; }
	void take_axes(BitField<Axis> p_axes) { last_flags = p_axes; }
	String describe(const String &p_prefix, const StringName &p_name) const { return p_prefix + ":" + String(p_name); }
	Dictionary make_dictionary() const { return Dictionary(); }
	Variant echo(const Variant &p_value) const { return p_value; }
	Ref<RefCounted> make_counted() const {
		Ref<RefCounted> counted;
		counted.instantiate();
		return counted;
	}
	int count_refs(const Ref<RefCounted> &p_counted) const { return p_counted.is_valid() ? p_counted->get_reference_count() : -1; }
	bool has_required(RequiredParam<Object> p_object) const { return !p_object.is_null(); }
	Array last_array;
	int64_t sum_typed(const TypedArray<int64_t> &p_values) {
		last_array = p_values;
		int64_t sum = 0;
		for (const Variant &value : p_values) {
			sum += int64_t(value);
		}
		return sum;
	}
	TypedArray<Gauge> only_self() { return TypedArray<Gauge>({ Variant(this) }); }
	static int twice(int p_value) { return p_value * 2; }
	static void touch() {}
	Variant sum(const Variant **p_args, int p_count, Callable::CallError &r_error) {
		int64_t sum = 0;
		for (int i = 0; i < p_count; i++) {
			sum += int64_t(*p_args[i]);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return sum;
	}

protected:
	static void _bind_methods() {}
};

class Probe : public Object {
	QNCLASS(Probe, Object);
};

} // namespace method_bind_test

QUARN_VARIANT_ENUM(method_bind_test::Gauge::Unit)
QUARN_VARIANT_ENUM(method_bind_test::Gauge::Axis)

namespace method_bind_test {

// Owns one bind for a test.
struct BindHolder {
	MethodBind *bind = nullptr;
	explicit BindHolder(MethodBind *p_bind) :
			bind(p_bind) {}
	~BindHolder() { memdelete(bind); }
	MethodBind *operator->() const { return bind; }
	BindHolder(const BindHolder &) = delete;
	BindHolder &operator=(const BindHolder &) = delete;
};

struct MethodBindTest : public ::testing::Test {
	ObjectEnvironment environment;
	Gauge *gauge = nullptr;

	void SetUp() override { gauge = memnew(Gauge); }
	void TearDown() override { memdelete(gauge); }

	Variant call(const BindHolder &p_bind, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> pointers;
		for (const Variant &arg : args) {
			pointers.push_back(&arg);
		}
		return p_bind->call(gauge, pointers.data(), int(pointers.size()), r_error);
	}
};

// Without the fixture: the process that runs the check makes no object
// first, so no class (Object included) has bound its methods yet.
TEST(MethodBindIdTest, IdsCountFromZero) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	ObjectEnvironment environment;
	// A fresh process: its first bind takes id 0, the next 1.
	EXPECT_EXIT(
			{
				MethodBind *first = make_method_bind(&Gauge::reset);
				MethodBind *second = make_method_bind(&Gauge::get_total);
				const bool ok = first->get_method_id() == 0 && second->get_method_id() == 1;
				memdelete(first);
				memdelete(second);
				exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");

	BindHolder a(make_method_bind(&Gauge::reset));
	BindHolder b(make_method_bind(&Gauge::reset));
	EXPECT_EQ(b->get_method_id(), a->get_method_id() + 1);
}

TEST_F(MethodBindTest, RefusedAllocationsGiveNoBind) {
	// Fail each allocation of making a bind in turn (a static one: its class
	// name is the registry's to set): no bind, or a whole one.
	for (uint32_t nth = 1; nth < 64; nth++) {
		ErrorCapture capture;
		MethodBind *bind = nullptr;
		bool happened = false;
		{
			FailAllocation fail(nth);
			bind = make_static_method_bind(&Gauge::twice);
			happened = fail.happened();
		}
		if (bind) {
			EXPECT_EQ(bind->get_argument_type(0), Variant::INT);
			memdelete(bind);
		} else {
			EXPECT_TRUE(happened);
			EXPECT_FALSE(capture.empty());
		}
		if (!happened) {
			break;
		}
	}
}

TEST_F(MethodBindTest, DefaultsFillTrailingParameters) {
	BindHolder bind(make_method_bind(&Gauge::add_three));
	bind->set_default_arguments({ Variant(5), Variant(7) });
	EXPECT_FALSE(bind->has_default_argument(0));
	EXPECT_TRUE(bind->has_default_argument(1));
	EXPECT_EQ(bind->get_default_argument(1), Variant(5));
	EXPECT_EQ(bind->get_default_argument(2), Variant(7));
	EXPECT_EQ(bind->get_default_argument(0), Variant());
	EXPECT_EQ(bind->get_default_argument(3), Variant());

	struct Case {
		std::initializer_list<Variant> args;
		int64_t total;
	};
	const Case cases[] = {
		{ { 1 }, 10507 }, // Both defaults.
		{ { 1, 2 }, 10207 }, // The last default.
		{ { 1, 2, 3 }, 10203 },
		{ { 1, 2, 3, 99 }, 10203 }, // Extra arguments are ignored.
		{ { "12", 2.9, true }, 120201 }, // Converted, not checked.
	};
	for (const Case &c : cases) {
		gauge->reset();
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		const Variant ret = call(bind, c.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
		EXPECT_EQ(gauge->total, c.total);
	}
}

TEST_F(MethodBindTest, TooFewArgumentsAreRefused) {
	BindHolder bind(make_method_bind(&Gauge::add_three));
	bind->set_default_arguments({ Variant(7) });
	Callable::CallError ce;
	call(bind, { 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 3);
	EXPECT_EQ(gauge->total, 0);

	// Two defaults for two parameters: no argument needed.
	BindHolder two(make_method_bind(&Gauge::add_two));
	two->set_default_arguments({ Variant(4), Variant(6) });
	call(two, {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(gauge->total, 406);
}

TEST_F(MethodBindTest, ObjectArgumentsAreCheckedByClass) {
	BindHolder bind(make_method_bind(&Gauge::take_gauge));
	Probe *probe = memnew(Probe);
	Gauge *other = memnew(Gauge);
	Callable::CallError ce;

	call(bind, { Variant(other) }, ce);
	EXPECT_EQ(gauge->last_object, other);
	call(bind, { Variant(probe) }, ce); // Not a Gauge.
	EXPECT_EQ(gauge->last_object, nullptr);
	gauge->last_object = gauge;
	call(bind, { Variant("text") }, ce);
	EXPECT_EQ(gauge->last_object, nullptr);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// A freed object arrives as null, never as a dangling pointer.
	const Variant stale(other);
	memdelete(other);
	gauge->last_object = gauge;
	call(bind, { stale }, ce);
	EXPECT_TRUE(gauge->last_object_set);
	EXPECT_EQ(gauge->last_object, nullptr);
	memdelete(probe);
}

TEST_F(MethodBindTest, PointerCallEncodings) {
	gauge->total = 42;
	uint8_t buffer[16];
	const auto fill = [&buffer]() { memset(buffer, 0xAA, sizeof(buffer)); };
	const auto untouched_from = [&buffer](size_t p_from) {
		for (size_t i = p_from; i < sizeof(buffer); i++) {
			if (buffer[i] != 0xAA) {
				return false;
			}
		}
		return true;
	};

	BindHolder get_total(make_method_bind(&Gauge::get_total));
	fill();
	get_total->ptrcall(gauge, nullptr, buffer);
	int64_t total = 0;
	memcpy(&total, buffer, 8);
	EXPECT_EQ(total, 42);
	EXPECT_TRUE(untouched_from(8));

	// A 32-bit result is widened to 8 bytes, sign included.
	BindHolder sign_of(make_method_bind(&Gauge::sign_of));
	const uint8_t yes = 7; // Any nonzero byte is true.
	const void *args[] = { &yes };
	fill();
	sign_of->ptrcall(gauge, args, buffer);
	memcpy(&total, buffer, 8);
	EXPECT_EQ(total, -1);
	EXPECT_TRUE(untouched_from(8));

	BindHolder is_positive(make_method_bind(&Gauge::is_positive));
	fill();
	is_positive->ptrcall(gauge, nullptr, buffer);
	EXPECT_EQ(buffer[0], 1);
	EXPECT_TRUE(untouched_from(1));

	// float parameters read a 64-bit float; enumerations a 64-bit integer.
	BindHolder take_float(make_method_bind(&Gauge::take_float));
	const double value = 2.5;
	const void *float_args[] = { &value };
	take_float->ptrcall(gauge, float_args, nullptr);
	EXPECT_EQ(gauge->last_float, 2.5);
	BindHolder take_unit(make_method_bind(&Gauge::take_unit));
	const int64_t unit = Gauge::UNIT_FOOT;
	const void *unit_args[] = { &unit };
	take_unit->ptrcall(gauge, unit_args, nullptr);
	EXPECT_EQ(gauge->last_unit, Gauge::UNIT_FOOT);

	// Objects travel as a pointer to the object pointer; a null argument
	// pointer is a null object.
	BindHolder take_object(make_method_bind(&Gauge::take_object));
	Object *target = gauge;
	const void *object_args[] = { &target };
	take_object->ptrcall(gauge, object_args, nullptr);
	EXPECT_EQ(gauge->last_object, gauge);
	const void *null_args[] = { nullptr };
	take_object->ptrcall(gauge, null_args, nullptr);
	EXPECT_EQ(gauge->last_object, nullptr);

	// Static functions ignore the object.
	BindHolder twice(make_static_method_bind(&Gauge::twice));
	const int64_t input = 21;
	const void *static_args[] = { &input };
	twice->ptrcall(nullptr, static_args, &total);
	EXPECT_EQ(total, 42);
}

TEST_F(MethodBindTest, ValidatedCallsReadPayloads) {
	BindHolder describe(make_method_bind(&Gauge::describe));
	const Variant prefix("size");
	const Variant name(StringName("large"));
	const Variant *args[] = { &prefix, &name };
	Variant ret = String();
	describe->validated_call(gauge, args, &ret);
	EXPECT_EQ(ret, Variant("size:large"));

	gauge->total = -3;
	BindHolder get_total(make_method_bind(&Gauge::get_total));
	ret = int64_t(0);
	get_total->validated_call(gauge, nullptr, &ret);
	EXPECT_EQ(ret, Variant(-3));

	BindHolder echo(make_method_bind(&Gauge::echo));
	const Variant value(Vector2(1, 2));
	const Variant *echo_args[] = { &value };
	ret = Variant();
	echo->validated_call(gauge, echo_args, &ret);
	EXPECT_EQ(ret, value);
}

TEST_F(MethodBindTest, CountedReferences) {
	BindHolder make(make_method_bind(&Gauge::make_counted));
	Callable::CallError ce;
	Variant counted = call(make, {}, ce);
	ASSERT_EQ(counted.get_type(), Variant::OBJECT);
	RefCounted *rc = Object::cast_to<RefCounted>(counted.get_validated_object());
	ASSERT_NE(rc, nullptr);
	EXPECT_EQ(rc->get_reference_count(), 1);

	// The parameter holds a reference of its own during the call.
	BindHolder count(make_method_bind(&Gauge::count_refs));
	const Variant *count_args[] = { &counted };
	EXPECT_EQ(count->call(gauge, count_args, 1, ce), Variant(2));
	EXPECT_EQ(call(count, { Variant() }, ce), Variant(-1));

	// A Ref result into a Ref slot.
	Ref<RefCounted> slot;
	make->ptrcall(gauge, nullptr, &slot);
	ASSERT_TRUE(slot.is_valid());
	EXPECT_EQ(slot->get_reference_count(), 1);

	// The validated path writes the object payload.
	Variant ret = Variant(static_cast<Object *>(nullptr));
	make->validated_call(gauge, nullptr, &ret);
	EXPECT_NE(ret.get_validated_object(), nullptr);

	BindHolder required(make_method_bind(&Gauge::has_required));
	EXPECT_EQ(call(required, { Variant(gauge) }, ce), Variant(true));
	EXPECT_EQ(call(required, { Variant() }, ce), Variant(false));
}

TEST_F(MethodBindTest, TypedArrays) {
	BindHolder sum(make_method_bind(&Gauge::sum_typed));
	const PropertyInfo info = sum->get_argument_info(0);
	EXPECT_EQ(info.type, Variant::ARRAY);
	EXPECT_EQ(info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(info.hint_string, "int");
	BindHolder only_self(make_method_bind(&Gauge::only_self));
	EXPECT_EQ(only_self->get_return_info().hint_string, "Gauge");

	// An untyped array is converted into a new typed one.
	Callable::CallError ce;
	const Variant untyped = Array({ 1, 2.0 });
	const Variant *args[] = { &untyped };
	EXPECT_EQ(sum->call(gauge, args, 1, ce), Variant(3));
	EXPECT_EQ(gauge->last_array.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(gauge->last_array.is_same_instance(untyped));

	// One typed the same is passed as a new array over the same elements.
	const Variant typed = TypedArray<int64_t>({ 4, 5 });
	const Variant *typed_args[] = { &typed };
	EXPECT_EQ(sum->call(gauge, typed_args, 1, ce), Variant(9));
	EXPECT_FALSE(gauge->last_array.is_same_instance(typed));
	EXPECT_TRUE(gauge->last_array.is_same_typed(typed));
	Variant validated = int64_t(0);
	sum->validated_call(gauge, typed_args, &validated);
	EXPECT_EQ(validated, Variant(9));
	const Array native = TypedArray<int64_t>({ 7 });
	const void *ptr_args[] = { &native };
	int64_t total = 0;
	sum->ptrcall(gauge, ptr_args, &total);
	EXPECT_EQ(total, 7);

	const Variant result = only_self->call(gauge, nullptr, 0, ce);
	const Array objects = result;
	EXPECT_EQ(objects.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(objects.get_typed_class_name(), StringName("Gauge"));
	ASSERT_EQ(objects.size(), 1);
	EXPECT_EQ(objects[0].get_validated_object(), gauge);
}

TEST_F(MethodBindTest, FlagsAndTypes) {
	BindHolder is_positive(make_method_bind(&Gauge::is_positive));
	BindHolder twice(make_static_method_bind(&Gauge::twice));
	BindHolder reset(make_method_bind(&Gauge::reset));
	EXPECT_EQ(is_positive->get_hint_flags(), 5u);
	EXPECT_EQ(twice->get_hint_flags(), 33u);
	EXPECT_EQ(reset->get_hint_flags(), 1u);
	EXPECT_TRUE(is_positive->is_const());
	EXPECT_TRUE(is_positive->has_return());
	EXPECT_FALSE(reset->has_return());
	EXPECT_TRUE(twice->is_static());
	EXPECT_EQ(is_positive->get_instance_class(), StringName("Gauge"));

	// The result's type for -1 and for every index past the parameters.
	BindHolder make_dictionary(make_method_bind(&Gauge::make_dictionary));
	EXPECT_EQ(make_dictionary->_gen_argument_type(-1), Variant::DICTIONARY);
	EXPECT_EQ(make_dictionary->_gen_argument_type(0), Variant::DICTIONARY);
	EXPECT_EQ(make_dictionary->_gen_argument_type(5), Variant::DICTIONARY);
	EXPECT_EQ(reset->_gen_argument_type(-1), Variant::NIL);

	BindHolder describe(make_method_bind(&Gauge::describe));
	EXPECT_EQ(describe->get_argument_count(), 2);
	EXPECT_EQ(describe->get_argument_type(-1), Variant::STRING);
	EXPECT_EQ(describe->get_argument_type(0), Variant::STRING);
	EXPECT_EQ(describe->get_argument_type(1), Variant::STRING_NAME);

	BindHolder take_unit(make_method_bind(&Gauge::take_unit));
	const PropertyInfo unit = take_unit->get_argument_info(0);
	EXPECT_EQ(unit.type, Variant::INT);
	EXPECT_EQ(unit.class_name, StringName("Gauge.Unit"));
	EXPECT_EQ(unit.usage, 65542u);
	BindHolder take_axes(make_method_bind(&Gauge::take_axes));
	EXPECT_EQ(take_axes->get_argument_info(0).usage, 518u);
	EXPECT_EQ(take_axes->get_argument_info(0).class_name, StringName("Gauge.Axis"));

	// Outside the parameters: the index report and the empty description.
	ErrorCapture capture;
	const PropertyInfo none = reset->get_argument_info(-1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "get_argument_info");
	EXPECT_EQ(capture.last_error(), "Index p_argument = -1 is out of bounds (get_argument_count() = 0).");
	EXPECT_EQ(none.type, Variant::NIL);
	EXPECT_EQ(none.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(reset->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(MethodBindTest, SignatureHashes) {
	BindHolder reset(make_method_bind(&Gauge::reset));
	BindHolder sign_of(make_method_bind(&Gauge::sign_of));
	BindHolder is_positive(make_method_bind(&Gauge::is_positive));
	EXPECT_EQ(reset->get_hash(), 3218959716u);
	EXPECT_EQ(sign_of->get_hash(), 1262714227u);
	EXPECT_EQ(is_positive->get_hash(), 36873697u);

	// Name, other hint flags and the static flag take no part; defaults do.
	BindHolder touch(make_static_method_bind(&Gauge::touch));
	touch->set_name("touch");
	touch->set_hint_flags(METHOD_FLAG_EDITOR);
	EXPECT_EQ(touch->get_hash(), reset->get_hash());
	const uint32_t before = sign_of->get_hash();
	sign_of->set_default_arguments({ Variant(true) });
	const uint32_t with_default = sign_of->get_hash();
	EXPECT_NE(with_default, before);
	sign_of->set_default_arguments({ Variant(false) });
	EXPECT_NE(sign_of->get_hash(), with_default);

	// A class changes the hash.
	BindHolder take_object(make_method_bind(&Gauge::take_object));
	BindHolder take_gauge(make_method_bind(&Gauge::take_gauge));
	EXPECT_NE(take_object->get_hash(), take_gauge->get_hash());
}

TEST_F(MethodBindTest, VariadicBinds) {
	MethodInfo info("sum");
	info.arguments.push_back(PropertyInfo(Variant::INT, "first"));
	BindHolder bind(make_vararg_method_bind(&Gauge::sum, info, true));
	EXPECT_TRUE(bind->is_vararg());
	EXPECT_EQ(bind->get_argument_count(), 1);
	EXPECT_EQ(bind->get_hint_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));

	const PropertyInfo extra = bind->_gen_argument_type_info(2);
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(extra.name, "arg_2");
	EXPECT_EQ(extra.usage, 131078u);
	EXPECT_EQ(bind->_gen_argument_type_info(0).name, "first");
	EXPECT_EQ(bind->get_return_info().usage, 131078u);
	EXPECT_EQ(bind->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(0), Variant::INT);

	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	EXPECT_EQ(call(bind, { 1, 2, 3 }, ce), Variant(6));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// Neither the validated nor the pointer path exists.
	Variant ret = 17;
	{
		ErrorCapture capture;
		bind->validated_call(gauge, nullptr, &ret);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Method/function failed.");
		EXPECT_EQ(capture.last_message(), "Validated call can't be used with vararg methods. This is a bug.");
		bind->ptrcall(gauge, nullptr, nullptr);
		EXPECT_EQ(capture.last_message(), "ptrcall can't be used with vararg methods. This is a bug.");
	}
	EXPECT_EQ(ret, Variant(17));
}

} // namespace method_bind_test
