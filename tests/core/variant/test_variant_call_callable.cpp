#include "core/variant/variant_builtin_registry.h"

#include "builtin_call_test_support.h"
#include "callable_test_support.h"
#include "core/object/object_test_support.h"
#include "core/string/node_path.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace variant_call_callable_test {

struct VariantCallCallableTest : public ::testing::Test {
	ObjectEnvironment environment;
};

using namespace builtin_call_test;

TEST_F(VariantCallCallableTest, RpcIdChecksItsPeer) {
	Variant c = Callable();
	Callable::CallError error;
	call(c, "rpc_id", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	for (const Variant &peer : { Variant("x"), Variant(1.0) }) {
		error = Callable::CallError();
		call(c, "rpc_id", { peer }, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(error.argument, 0);
		EXPECT_EQ(error.expected, Variant::INT);
	}
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::CALLABLE, "rpc_id"), 1);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::CALLABLE, "rpc_id", 0), Variant::INT);
}

TEST_F(VariantCallCallableTest, CallBindAndTheFlags) {
	TestCallable *custom = nullptr;
	Variant c = make_test_callable([](const std::vector<Variant> &p_args) { return Variant(int64_t(p_args.size())); }, &custom);
	EXPECT_EQ(call(c, "call", { 1, 2 }), Variant(2));
	EXPECT_EQ(call(c, "callv", { Array { 1, 2, 3 } }), Variant(3));

	Variant bound = call(c, "bind");
	ASSERT_EQ(bound.get_type(), Variant::CALLABLE);
	EXPECT_EQ(call(bound, "is_custom"), Variant(true));
	EXPECT_NE(Callable(bound), Callable(c));
	Variant bound2 = call(c, "bind", { 7, 8 });
	EXPECT_EQ(call(bound2, "get_bound_arguments"), Variant(Array { 7, 8 }));
	EXPECT_EQ(call(bound2, "call", { 1 }), Variant(3));
	EXPECT_EQ(custom->received.back(), (std::vector<Variant> { 1, 7, 8 }));

	Variant null_callable = Callable();
	Callable::CallError error;
	call(null_callable, "call", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(call(null_callable, "get_object_id"), Variant(0));
	EXPECT_EQ(call(null_callable, "is_null"), Variant(true));
	EXPECT_EQ(call(null_callable, "is_standard"), Variant(false));

	// The const form refuses the methods registered as changing.
	for (const char *method : { "bindv" }) {
		error = Callable::CallError();
		call(c, method, { Array() }, error, true);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) << method;
	}
	error = Callable::CallError();
	call(c, "bind", { 1 }, error, true);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	Variant s = Signal();
	error = Callable::CallError();
	call(s, "connect", { Callable(c) }, error, true);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST_F(VariantCallCallableTest, CreateAndSignalsWithoutObject) {
	const Variant vector = Vector2(3, 4);
	const Variant name = StringName("length");
	const Variant *args[] = { &vector, &name };
	Callable::CallError error;
	Variant made;
	Variant::call_static(Variant::CALLABLE, "create", args, 2, made, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call(made, "call"), Variant(5.0));

	Variant s = Signal();
	call(s, "emit", { 1 });
	ErrorCapture capture;
	EXPECT_EQ(call(s, "connect", { Callable() }), Variant(int64_t(ERR_UNCONFIGURED)));
	EXPECT_EQ(capture.last_error(), R"~(Parameter "obj" is null.)~");
	EXPECT_EQ(call(s, "get_connections"), Variant(Array()));
}

TEST_F(VariantCallCallableTest, NodePathAndRid) {
	Variant path = NodePath("a/b:c");
	EXPECT_EQ(call(path, "get_name_count"), Variant(2));
	EXPECT_EQ(call(path, "get_name", { 1 }), Variant(StringName("b")));
	EXPECT_EQ(call(path, "slice", { 1 }), Variant(NodePath("b:c")));
	EXPECT_EQ(call(path, "get_subname", { 0 }), Variant(StringName("c")));
	Variant rid = RID::from_uint64(5);
	EXPECT_EQ(call(rid, "get_id"), Variant(5));
	EXPECT_EQ(call(rid, "is_valid"), Variant(true));
}

} // namespace variant_call_callable_test
