#include "core/variant/variant_builtin_bind.h"
#include "core/variant/variant_builtin_registry.h"

#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace variant_call_test {

struct VariantCallTest : public ::testing::Test {
	ObjectEnvironment environment;
};

// A registry of its own for the test: the start-up tables are freed first
// and built again at the end.
struct ScratchRegistryTest : public ::testing::Test {
	ObjectEnvironment environment;
	ScratchRegistryTest() {
		Variant::unregister_variant_methods();
		init_builtin_method_tables();
	}
	~ScratchRegistryTest() override {
		free_builtin_method_tables();
		Variant::register_variant_methods();
	}
};

const char *const DUPLICATE = "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.";
const char *const NO_CURRENT = "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.";
const char *const NO_METHOD = "Parameter \"method\" is null.";
const char *const BAD_TYPE = "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).";

Variant call(Variant p_base, const StringName &p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error, Variant p_initial = Variant()) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret = p_initial;
	p_base.callp(p_method, pointers.data(), int(pointers.size()), ret, r_error);
	return ret;
}

Variant call(const Variant &p_base, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	Callable::CallError error;
	const Variant ret = call(p_base, p_method, p_args, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	return ret;
}

/* Registration */

// Counts the runs of the probe methods below.
int probe_runs = 0;

int64_t probe_first(Vector2 *p_self) {
	probe_runs++;
	return 1;
}

int64_t probe_second(Vector2 *p_self) {
	probe_runs++;
	return 2;
}

// Scales the receiver in place; no result.
void probe_scale(Vector2 *p_self, double p_by) {
	*p_self *= real_t(p_by);
}

TEST_F(ScratchRegistryTest, ADuplicateNameIsReportedOnceAndTheFirstStays) {
	bind_builtin_method<BuiltinSelf<&probe_first, true>>(Variant::VECTOR2, "probe");
	{
		ErrorCapture capture;
		bind_builtin_method<BuiltinSelf<&probe_second, true>>(Variant::VECTOR2, "probe");
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "register_builtin_method", DUPLICATE, "");
	}
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VECTOR2), 1);
	List<StringName> names;
	Variant::get_builtin_method_list(Variant::VECTOR2, &names);
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(names.front()->get(), StringName("probe"));
	EXPECT_EQ(call(Vector2(), "probe"), Variant(1));

	// The same name on another type is a separate record.
	bind_builtin_method<BuiltinSelf<&probe_second, true>>(Variant::VECTOR2, "other");
	EXPECT_EQ(call(Vector2(), "other"), Variant(2));
}

TEST_F(ScratchRegistryTest, AnOlderSignatureNeedsACurrentRecord) {
	{
		ErrorCapture capture;
		bind_builtin_compat_method<BuiltinSelf<&probe_first, false>>(Variant::VECTOR2, "probe");
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "register_builtin_compat_method", NO_CURRENT, "");
	}
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::VECTOR2, "probe").is_empty());
	EXPECT_FALSE(Variant::has_builtin_method(Variant::VECTOR2, "probe"));
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VECTOR2), 0);
}

TEST_F(ScratchRegistryTest, ThePointerCallIsFoundByTheHashOfAnySignature) {
	typedef BuiltinSelf<&probe_first, true> Current;
	typedef BuiltinSelf<&probe_second, false> Older;
	typedef BuiltinSelf<&probe_first, false> OlderTwin; // same hash as Older
	bind_builtin_method<Current>(Variant::VECTOR2, "probe");
	bind_builtin_compat_method<Older>(Variant::VECTOR2, "probe");
	bind_builtin_compat_method<OlderTwin>(Variant::VECTOR2, "probe");
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VECTOR2), 1);

	const uint32_t current = Variant::get_builtin_method_hash(Variant::VECTOR2, "probe");
	const Vector<uint32_t> older = Variant::get_builtin_method_compatibility_hashes(Variant::VECTOR2, "probe");
	ASSERT_EQ(older.size(), 2);
	EXPECT_EQ(older[0], older[1]);
	EXPECT_NE(current, older[0]); // only the const flag differs

	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "probe", current), &Current::ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "probe", older[0]), &Older::ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "probe", current + 1), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::VECTOR2, "absent", current), nullptr);
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::VECTOR2, "absent").is_empty());
	ErrorCapture capture;
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::Type(39), "probe", current), nullptr);
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::Type(-1), "probe").is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(BuiltinMethodHashTest, TheSignatureHashCoversFlagsResultAndParameters) {
	BuiltinMethodInfo length;
	length.is_const = true;
	length.has_return_value = true;
	length.return_type = Variant::INT;
	length.get_argument_type = &builtin_bind::ArgTypeList<>::get;
	EXPECT_EQ(length.get_hash(), 3173160232u);

	BuiltinMethodInfo compare = length;
	compare.argument_count = 1;
	compare.get_argument_type = &builtin_bind::ArgTypeList<Variant::STRING>::get;
	EXPECT_EQ(compare.get_hash(), 2920860731u);

	// The result type counts only when there is a result.
	BuiltinMethodInfo a = length;
	a.has_return_value = false;
	BuiltinMethodInfo b = a;
	b.return_type = Variant::STRING;
	EXPECT_EQ(a.get_hash(), b.get_hash());
	a.is_static = true;
	EXPECT_NE(a.get_hash(), b.get_hash());
}

/* The three calls */

TEST_F(ScratchRegistryTest, AMemberWithoutResultClearsTheResultAndChangesTheReceiver) {
	bind_builtin_method<BuiltinMember<&Vector2::normalize>>(Variant::VECTOR2, "normalize");
	bind_builtin_method<BuiltinSelf<&probe_scale, false>>(Variant::VECTOR2, "scale");

	Variant v = Vector2(3, 4);
	Variant ret = "kept?";
	Callable::CallError error;
	v.callp("normalize", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_EQ(v, Variant(Vector2(0.6f, 0.8f)));

	// The self-function form leaves the result as it was.
	ret = "kept";
	const Variant two = 2.0;
	const Variant *args[] = { &two };
	v.callp("scale", args, 1, ret, error);
	EXPECT_EQ(ret, Variant("kept"));
	EXPECT_EQ(v, Variant(Vector2(1.2f, 1.6f)));

	// call_const refuses a method that changes its receiver, before it runs.
	v.call_const("scale", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(v, Variant(Vector2(1.2f, 1.6f)));
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::VECTOR2, "scale"));
}

void probe_vararg(Vector2 *p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	r_ret = int64_t(*p_args[0]) + p_argcount * 100 + int64_t(p_self->x);
	r_error.error = Callable::CallError::CALL_OK;
}

TEST_F(ScratchRegistryTest, AVarargMethodChecksItsOwnArguments) {
	typedef BuiltinVararg<&probe_vararg, Variant::NIL, true, true, 1, Variant::INT> Form;
	bind_builtin_method<Form>(Variant::VECTOR2, "tally", Vector<Variant>(), { "first" });
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::VECTOR2, "tally"));
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VECTOR2, "tally"), 1);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::VECTOR2, "tally", 0), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::VECTOR2, "tally", 0), "arg1");
	const MethodInfo info = Variant::get_builtin_method_info(Variant::VECTOR2, "tally");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	EXPECT_TRUE(info.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

	Callable::CallError error;
	call(Vector2(5, 0), "tally", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	call(Vector2(5, 0), "tally", { "1" }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(call(Vector2(5, 0), "tally", { 1, 2, 3 }), Variant(306));

	// The validated and pointer calls drop the error; the pointer call gets
	// Variants.
	Variant base = Vector2(5, 0);
	const Variant one = 1;
	const Variant text = "x";
	const Variant *args[] = { &one, &text };
	Variant ret;
	Variant::get_validated_builtin_method(Variant::VECTOR2, "tally")(&base, args, 2, &ret);
	EXPECT_EQ(ret, Variant(206));
	Vector2 raw(7, 0);
	const void *ptr_args[] = { &one };
	Variant ptr_ret;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "tally")(&raw, ptr_args, &ptr_ret, 1);
	EXPECT_EQ(ptr_ret, Variant(108));
}

TEST_F(VariantCallTest, DefaultsFillTheLastParameters) {
	EXPECT_EQ(call(Vector2(3, 4), "limit_length"), Variant(Vector2(0.6f, 0.8f)));
	EXPECT_EQ(call(Vector2(3, 4), "limit_length", { 2.5 }), Variant(Vector2(1.5f, 2.0f)));
	EXPECT_EQ(call(Vector3(0, 3, 4), "limit_length"), Variant(Vector3(0, 0.6f, 0.8f)));
	const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(Variant::VECTOR2, "limit_length");
	ASSERT_EQ(defaults.size(), 1);
	EXPECT_EQ(defaults[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(defaults[0]), 1.0);
}

TEST_F(VariantCallTest, TooFewArgumentsRunNothing) {
	Callable::CallError error;
	const Variant ret = call(Vector3(1, 2, 3), "cubic_interpolate_in_time", { Vector3(), Vector3() }, error, "untouched");
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 7);
	EXPECT_EQ(ret, Variant("untouched"));
	call(Vector2(), "dot", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
}

TEST_F(VariantCallTest, ExtraArgumentsAreIgnoredAndWrongTypesConverted) {
	EXPECT_EQ(call(Vector2(3, 4), "dot", { Vector2(1, 1), "extra", 12 }), Variant(7.0));
	// A Vector2i argument converts to the Vector2 parameter, an INT and a
	// numeric String to float.
	EXPECT_EQ(call(Vector2(3, 4), "dot", { Vector2i(1, 1) }), Variant(7.0));
	EXPECT_EQ(call(Vector2(-1.5, 3), "posmod", { 2 }), Variant(Vector2(0.5, 1)));
	EXPECT_EQ(call(Vector2(-1.5, 3), "posmod", { "2" }), Variant(Vector2(0.5, 1)));
	// An int parameter takes the low 32 bits.
	EXPECT_EQ(call(Vector2i(7, -7), "snappedi", { int64_t(1) << 32 | 2 }), Variant(Vector2i(8, -6)));
	// Unrelated values give the parameter's neutral value.
	EXPECT_EQ(call(Vector2(3, 4), "dot", { Color(1, 1, 1) }), Variant(0.0));
}

// Runs a method through its validated and pointer calls and checks that both
// give the checked call's result.
void expect_forms_agree(const Variant &p_base, const StringName &p_method, std::initializer_list<Variant> p_args) {
	SCOPED_TRACE(String(p_method).utf8().get_data());
	const Variant expected = call(p_base, p_method, p_args);
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	const Variant::Type base_type = p_base.get_type();
	const Variant::Type result_type = Variant::get_builtin_method_return_type(base_type, p_method);

	Variant base = p_base;
	Variant validated;
	Callable::CallError error;
	Variant::construct(result_type, validated, nullptr, 0, error);
	Variant::get_validated_builtin_method(base_type, p_method)(&base, args.data(), int(args.size()), &validated);
	EXPECT_EQ(validated, expected);

	// Raw values: numbers widened to 64 bits, the others as they are.
	Variant raw_base = p_base;
	std::vector<const void *> ptr_args;
	for (const Variant *arg : args) {
		ptr_args.push_back(VariantPayloadAccess::get_payload_getter(arg->get_type())(const_cast<Variant *>(arg)));
	}
	Variant ptr_result;
	Variant::construct(result_type, ptr_result, nullptr, 0, error);
	void *base_ptr = VariantPayloadAccess::get_payload_getter(base_type)(&raw_base);
	void *result_ptr = VariantPayloadAccess::get_payload_getter(result_type)(&ptr_result);
	Variant::get_ptr_builtin_method(base_type, p_method)(base_ptr, ptr_args.data(), result_ptr, int(ptr_args.size()));
	EXPECT_EQ(ptr_result, expected);
	EXPECT_EQ(raw_base, p_base) << "the receiver changed";
}

TEST_F(VariantCallTest, TheValidatedAndPointerCallsAgreeWithTheCheckedCall) {
	expect_forms_agree(Vector3(1, 2, 3), "dot", { Vector3(4, 5, 6) });
	expect_forms_agree(Vector3(1, 2, 3), "cross", { Vector3(4, 5, 6) });
	expect_forms_agree(Vector3(1, 2, 3), "outer", { Vector3(4, 5, 6) });
	expect_forms_agree(Vector2(3, 4), "limit_length", { 1.0 });
	expect_forms_agree(Vector2(3, 4), "is_normalized", {});
	expect_forms_agree(Vector3(1, 5, 3), "max_axis_index", {});
	expect_forms_agree(Vector2i(3, 4), "length_squared", {});
	expect_forms_agree(Vector3i(7, -7, 3), "snappedi", { 2 });
	expect_forms_agree(Vector4i(-5, 0, 5, 9), "clampi", { -1, 6 });
	expect_forms_agree(Vector4(1, 2, 3, 4), "cubic_interpolate_in_time", { Vector4(2, 3, 4, 5), Vector4(), Vector4(9, 9, 9, 9), 0.25, 1.0, -1.0, 2.0 });
	expect_forms_agree(Vector3(0, 0, 1), "octahedron_encode", {});
}

TEST_F(VariantCallTest, AStaticMethodRunsWithoutReceiver) {
	const Variant angle = 0.0;
	const Variant *args[] = { &angle };
	Variant ret;
	Callable::CallError error;
	Variant::call_static(Variant::VECTOR2, "from_angle", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(Vector2(1, 0)));
	// By name on a value, the value is not used.
	EXPECT_EQ(call(Vector3(9, 9, 9), "octahedron_decode", { Vector2(0.5, 0.5) }), Variant(Vector3(0, 0, 1)));

	const double raw_angle = 0.0;
	const void *ptr_args[] = { &raw_angle };
	Vector2 raw_ret(5, 5);
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "from_angle")(nullptr, ptr_args, &raw_ret, 1);
	EXPECT_EQ(raw_ret, Vector2(1, 0));
	Variant validated = Vector2();
	Variant::get_validated_builtin_method(Variant::VECTOR2, "from_angle")(nullptr, args, 1, &validated);
	EXPECT_EQ(validated, Variant(Vector2(1, 0)));

	Variant::call_static(Variant::VECTOR2, "length", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::VECTOR2, "absent", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}

/* Calls by name */

TEST_F(VariantCallTest, CallsByNameReportTheirFailures) {
	Callable::CallError error;
	EXPECT_EQ(call(Vector2(), "absent", {}, error, "untouched"), Variant("untouched"));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(call(int64_t(3), "length", {}, error, 7), Variant(7));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	Object *object = memnew(Object);
	const Variant freed = object;
	memdelete(object);
	EXPECT_EQ(call(freed, "get_class", {}, error, "untouched"), Variant("untouched"));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_FALSE(freed.has_method("get_class"));
	List<MethodInfo> methods;
	freed.get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);

	Variant v = Vector2(3, 4);
	Variant ret;
	v.call_const("length", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(5.0));
	const Variant zero = 0.0;
	const Variant *args[] = { &zero };
	ret = "untouched";
	v.call_const("from_angle", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(ret, Variant("untouched"));
}

TEST_F(VariantCallTest, AnObjectAnswersForItself) {
	Object *object = memnew(Object);
	const Variant value = object;
	EXPECT_TRUE(value.has_method("get_class"));
	EXPECT_EQ(call(value, "get_class"), Variant("Object"));
	Variant ret;
	Callable::CallError error;
	Variant(value).call_const("get_class", nullptr, 0, ret, error);
	EXPECT_EQ(ret, Variant("Object"));
	List<MethodInfo> methods;
	value.get_method_list(&methods);
	EXPECT_GT(methods.size(), 0);
	memdelete(object);
}

TEST_F(VariantCallTest, AValueListsItsTypesMethodsInRegistrationOrder) {
	EXPECT_TRUE(Variant(Vector2()).has_method("dot"));
	EXPECT_FALSE(Variant(Vector2()).has_method("dot_product"));
	EXPECT_FALSE(Variant(1).has_method("dot"));

	List<MethodInfo> methods;
	Variant(Vector2()).get_method_list(&methods);
	ASSERT_EQ(methods.size(), 48);
	EXPECT_EQ(methods.front()->get().name, "angle");
	EXPECT_EQ(methods.back()->get().name, "from_angle");
	const MethodInfo &from_angle = methods.back()->get();
	EXPECT_EQ(from_angle.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_EQ(from_angle.return_value.type, Variant::VECTOR2);
	ASSERT_EQ(from_angle.arguments.size(), 1);
	EXPECT_EQ(from_angle.arguments[0].name, "arg1");
	EXPECT_EQ(from_angle.arguments[0].type, Variant::FLOAT);
	EXPECT_EQ(from_angle.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	const MethodInfo limit = Variant::get_builtin_method_info(Variant::VECTOR3, "limit_length");
	EXPECT_EQ(limit.name, "limit_length");
	EXPECT_EQ(limit.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(limit.id, 0);
	ASSERT_EQ(limit.default_arguments.size(), 1);
	EXPECT_EQ(limit.default_arguments[0], Variant(1.0));

	methods.clear();
	Variant(int64_t(1)).get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);
}

/* Queries */

TEST_F(VariantCallTest, MethodCountsPerType) {
	const struct {
		Variant::Type type;
		int count;
	} cases[] = {
		{ Variant::VECTOR2, 48 },
		{ Variant::VECTOR2I, 17 },
		{ Variant::VECTOR3, 48 },
		{ Variant::VECTOR3I, 16 },
		{ Variant::VECTOR4, 32 },
		{ Variant::VECTOR4I, 16 },
		{ Variant::NIL, 0 },
		{ Variant::INT, 0 },
		{ Variant::OBJECT, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Variant::get_builtin_method_count(c.type), c.count) << Variant::get_type_name(c.type).utf8().get_data();
	}
	List<StringName> names;
	Variant::get_builtin_method_list(Variant::INT, &names);
	EXPECT_EQ(names.size(), 0);

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::Type(39)), -1);
	expect_report(capture, 0, "get_builtin_method_count", BAD_TYPE, "");
	Variant::get_builtin_method_list(Variant::Type(39), &names);
	expect_report(capture, 1, "get_builtin_method_list", BAD_TYPE, "");
	EXPECT_EQ(names.size(), 0);
}

TEST_F(VariantCallTest, QueriesOfOneMethod) {
	const Variant::Type T = Variant::VECTOR3;
	EXPECT_TRUE(Variant::has_builtin_method(T, "signed_angle_to"));
	EXPECT_EQ(Variant::get_builtin_method_argument_count(T, "signed_angle_to"), 2);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(T, "signed_angle_to", 1), Variant::VECTOR3);
	EXPECT_TRUE(Variant::has_builtin_method_return_value(T, "signed_angle_to"));
	EXPECT_EQ(Variant::get_builtin_method_return_type(T, "signed_angle_to"), Variant::FLOAT);
	EXPECT_TRUE(Variant::is_builtin_method_const(T, "signed_angle_to"));
	EXPECT_FALSE(Variant::is_builtin_method_static(T, "signed_angle_to"));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(T, "signed_angle_to"));
	EXPECT_TRUE(Variant::is_builtin_method_static(T, "octahedron_decode"));
	EXPECT_FALSE(Variant::is_builtin_method_const(T, "octahedron_decode"));
	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(T, "dot").is_empty());

	// Names by position, whatever the position.
	EXPECT_EQ(Variant::get_builtin_method_argument_name(T, "length", 0), "arg1");
	EXPECT_EQ(Variant::get_builtin_method_argument_name(T, "length", 5), "arg6");
	EXPECT_EQ(Variant::get_builtin_method_argument_name(T, "length", -3), "arg-2");

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_builtin_method_argument_type(T, "dot", 1), Variant::NIL);
	expect_report(capture, 0, "get_builtin_method_argument_type", "Index p_argument = 1 is out of bounds (method->argument_count = 1).", "");
	EXPECT_EQ(Variant::get_builtin_method_argument_type(T, "dot", -1), Variant::NIL);
	expect_report(capture, 1, "get_builtin_method_argument_type", "Index p_argument = -1 is out of bounds (method->argument_count = 1).", "");
}

TEST_F(VariantCallTest, AnUnknownNameOrTypeIsReportedAndGivesTheNeutralValue) {
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::VECTOR2, "absent"));
	EXPECT_EQ(capture.count(), 0u);

	const StringName absent = "absent";
	const Variant::Type T = Variant::VECTOR2;
	EXPECT_EQ(Variant::get_validated_builtin_method(T, absent), nullptr);
	expect_report(capture, 0, "get_validated_builtin_method", NO_METHOD, "");
	EXPECT_EQ(Variant::get_ptr_builtin_method(T, absent), nullptr);
	expect_report(capture, 1, "get_ptr_builtin_method", NO_METHOD, "");
	EXPECT_EQ(Variant::get_builtin_method_info(T, absent).name, "");
	expect_report(capture, 2, "get_builtin_method_info", NO_METHOD, "");
	EXPECT_EQ(Variant::get_builtin_method_argument_count(T, absent), 0);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(T, absent, 0), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_name(T, absent, 0), "");
	EXPECT_TRUE(Variant::get_builtin_method_default_arguments(T, absent).is_empty());
	EXPECT_FALSE(Variant::has_builtin_method_return_value(T, absent));
	EXPECT_EQ(Variant::get_builtin_method_return_type(T, absent), Variant::NIL);
	EXPECT_FALSE(Variant::is_builtin_method_const(T, absent));
	EXPECT_FALSE(Variant::is_builtin_method_static(T, absent));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(T, absent));
	EXPECT_EQ(Variant::get_builtin_method_hash(T, absent), 0u);
	EXPECT_EQ(capture.count(), 13u);
	expect_report(capture, 12, "get_builtin_method_hash", NO_METHOD, "");
	capture.clear();

	const Variant::Type bad = Variant::Type(39);
	EXPECT_FALSE(Variant::has_builtin_method(bad, "dot"));
	expect_report(capture, 0, "has_builtin_method", BAD_TYPE, "");
	EXPECT_EQ(Variant::get_builtin_method_hash(bad, "dot"), 0u);
	expect_report(capture, 1, "get_builtin_method_hash", BAD_TYPE, "");
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::Type(-1), "dot"), 0);
	EXPECT_EQ(capture.reports()[2].error, "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).");
}

/* Constants and enumerations */

std::vector<std::string> names_of(const List<StringName> &p_list) {
	std::vector<std::string> names;
	for (const StringName &name : p_list) {
		names.push_back(String(name).utf8().get_data());
	}
	return names;
}

std::vector<std::string> constants_of(Variant::Type p_type) {
	List<StringName> list;
	Variant::get_constants_for_type(p_type, &list);
	return names_of(list);
}

TEST_F(VariantCallTest, ConstantsAreListedInRegistrationOrder) {
	EXPECT_EQ(constants_of(Variant::VECTOR3), (std::vector<std::string> { "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN", "FORWARD", "BACK", "MODEL_LEFT", "MODEL_RIGHT", "MODEL_TOP", "MODEL_BOTTOM", "MODEL_FRONT", "MODEL_REAR" }));
	EXPECT_EQ(constants_of(Variant::VECTOR4), (std::vector<std::string> { "ZERO", "ONE", "INF" }));
	EXPECT_EQ(constants_of(Variant::VECTOR4I), (std::vector<std::string> { "ZERO", "ONE", "MIN", "MAX" }));
	EXPECT_EQ(constants_of(Variant::VECTOR2), (std::vector<std::string> { "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN" }));
	EXPECT_EQ(constants_of(Variant::TRANSFORM3D), (std::vector<std::string> { "IDENTITY", "FLIP_X", "FLIP_Y", "FLIP_Z" }));
	EXPECT_EQ(constants_of(Variant::PLANE), (std::vector<std::string> { "PLANE_YZ", "PLANE_XZ", "PLANE_XY" }));
	EXPECT_EQ(constants_of(Variant::PROJECTION), (std::vector<std::string> { "IDENTITY", "ZERO" }));

	const std::vector<std::string> colors = constants_of(Variant::COLOR);
	ASSERT_EQ(colors.size(), 146u);
	EXPECT_EQ(colors.front(), "ALICE_BLUE");
	EXPECT_EQ(colors.back(), "YELLOW_GREEN");
	EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, "REBECCA_PURPLE"), Variant(Color::named("REBECCA_PURPLE")));
	List<StringName> enums;
	Variant::get_enums_for_type(Variant::COLOR, &enums);
	EXPECT_EQ(enums.size(), 0);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::COLOR), 146);
}

TEST_F(VariantCallTest, ConstantValues) {
	const float inf = std::numeric_limits<float>::infinity();
	const struct {
		Variant::Type type;
		const char *name;
		Variant value;
	} cases[] = {
		{ Variant::VECTOR2, "UP", Vector2(0, -1) },
		{ Variant::VECTOR2I, "UP", Vector2i(0, -1) },
		{ Variant::VECTOR3, "UP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3I, "UP", Vector3i(0, 1, 0) },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1) },
		{ Variant::VECTOR2, "INF", Vector2(inf, inf) },
		{ Variant::VECTOR4I, "MIN", Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN) },
		{ Variant::VECTOR2I, "MAX", Vector2i(INT32_MAX, INT32_MAX) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0) },
		{ Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1) },
		{ Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1)) },
		{ Variant::PLANE, "PLANE_XZ", Plane(0, 1, 0, 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion() },
		{ Variant::PROJECTION, "IDENTITY", Projection() },
		{ Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()) },
	};
	for (const auto &c : cases) {
		bool valid = false;
		const Variant value = Variant::get_constant_value(c.type, c.name, &valid);
		EXPECT_TRUE(valid) << c.name;
		EXPECT_EQ(value, c.value) << c.name;
		EXPECT_TRUE(Variant::has_constant(c.type, c.name)) << c.name;
	}
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "MODEL_LEFT"), Variant::get_constant_value(Variant::VECTOR3, "RIGHT"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "MIN"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR4, "LEFT"));
}

TEST_F(VariantCallTest, EnumerationValuesAreNotConstants) {
	bool valid = true;
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X"));
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "AXIS_X", &valid), Variant(-1));
	EXPECT_FALSE(valid);

	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_Z", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4, "Axis", "AXIS_W"), 3);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4, "Planes", "AXIS_W"), -1);
	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR2I, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR2I, "Planes"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3I, "AXIS_Y"), StringName("Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "ZERO"), StringName());

	List<StringName> values;
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Planes", &values);
	EXPECT_EQ(names_of(values), (std::vector<std::string> { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" }));
	values.clear();
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Axis", &values);
	EXPECT_EQ(values.size(), 0);
	Variant::get_enums_for_type(Variant::VECTOR4I, &values);
	EXPECT_EQ(names_of(values), (std::vector<std::string> { "Axis" }));
}

TEST_F(VariantCallTest, ATypeWithoutConstantsAndABadType) {
	List<StringName> list;
	Variant::get_enums_for_type(Variant::INT, &list);
	Variant::get_constants_for_type(Variant::INT, &list);
	EXPECT_EQ(list.size(), 0);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::INT), 0);

	ErrorCapture capture;
	const Variant::Type bad = Variant::Type(39);
	EXPECT_EQ(Variant::get_constants_count_for_type(bad), -1);
	expect_report(capture, 0, "get_constants_count_for_type", BAD_TYPE, "");
	bool valid = true;
	EXPECT_EQ(Variant::get_constant_value(bad, "ZERO", &valid), Variant(0));
	EXPECT_FALSE(valid);
	expect_report(capture, 1, "get_constant_value", BAD_TYPE, "");
	EXPECT_EQ(Variant::get_enum_value(bad, "Axis", "AXIS_X", &valid), -1);
	EXPECT_FALSE(Variant::has_constant(bad, "ZERO"));
	EXPECT_FALSE(Variant::has_enum(bad, "Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(bad, "AXIS_X"), StringName());
	Variant::get_constants_for_type(bad, &list);
	Variant::get_enums_for_type(bad, &list);
	Variant::get_enumerations_for_enum(bad, "Axis", &list);
	EXPECT_EQ(list.size(), 0);
	EXPECT_EQ(capture.count(), 9u);
}

TEST_F(ScratchRegistryTest, ARepeatedConstantOrEnumerationValueReplacesTheFirst) {
	register_value_constant(Variant::VECTOR2, "HALF", Vector2(0.5, 0.5));
	register_value_constant(Variant::VECTOR2, "HALF", Vector2(0.25, 0.25));
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR2, "HALF"), Variant(Vector2(0.25, 0.25)));
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::VECTOR2), 1);
	register_enum_value(Variant::VECTOR2, "Corner", "TOP", 1);
	register_enum_value(Variant::VECTOR2, "Side", "TOP", 4);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR2, "TOP"), StringName("Side"));
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2, "Corner", "TOP"), 1);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2, "Side", "TOP"), 4);
}

TEST(BuiltinMethodTablesTest, WithoutTablesEveryTypeHasNothing) {
	// No name table and no method tables here.
	Variant v = Vector2(3, 4);
	Variant ret = "untouched";
	Callable::CallError error;
	v.callp(StringName(), nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VECTOR2), 0);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::VECTOR2), 0);
}

} // namespace variant_call_test
