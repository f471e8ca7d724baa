#include "core/object/object.h"

#include "core/object/class_db_bind.h"
#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/string/translation_hooks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace object_calls_test {

class Counter : public Object {
	QNCLASS(Counter, Object);

public:
	int total = 0;

	int add(int p_amount) {
		total += p_amount;
		return total;
	}
	int get_total() const { return total; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("add", &Counter::add);
		ClassDB::bind_method("get_total", &Counter::get_total);
	}
};

class Shared : public RefCounted {
	QNCLASS(Shared, RefCounted);
};

struct ObjectCallsTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Variant call(Object *p_object, const StringName &p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return p_object->callp(p_method, pointers.data(), int(pointers.size()), r_error);
}

TEST_F(ObjectCallsTest, TheScriptAnswersBeforeTheBinds) {
	Counter *counter = memnew(Counter);
	Ref<TestScript> script;
	script.instantiate();
	script->methods["add"] = [](Object *, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return Variant();
		}
		return "scripted " + String(*p_args[0]);
	};
	counter->set_script(script);

	Callable::CallError ce;
	EXPECT_EQ(call(counter, "add", { 2 }, ce), Variant("scripted 2"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(counter->total, 0);

	// The script's refusal is the answer: the bind is not tried.
	call(counter, "add", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(counter->total, 0);

	// A method the script lacks reaches the bind.
	EXPECT_EQ(call(counter, "get_total", {}, ce), Variant(0));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call(counter, "nothing", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	EXPECT_TRUE(counter->has_method("add"));
	EXPECT_TRUE(counter->has_method("free"));
	EXPECT_FALSE(counter->has_method("nothing"));
	memdelete(counter);
}

TEST_F(ObjectCallsTest, ConstCallsAndFree) {
	Counter *counter = memnew(Counter);
	Callable::CallError ce;
	EXPECT_EQ(counter->call_const("get_total", nullptr, 0, ce), Variant(0));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant one = 1;
	const Variant *args[] = { &one };
	counter->call_const("add", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(counter->total, 0);
	counter->call_const("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	counter->call_const("nothing", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// "free" deletes a plain object, whatever the arguments.
	counter->callp("free", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_object_count(), 0);

	// A reference-counted object belongs to its references.
	Ref<Shared> shared;
	shared.instantiate();
	ErrorCapture capture;
	shared->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	expect_report(capture, 0, "callp", "Method/function failed. Returning: Variant()", "Can't free a RefCounted object.");
	EXPECT_EQ(ObjectDB::get_object_count(), 1);
}

TEST_F(ObjectCallsTest, CallvAndTheEngineSideCall) {
	Counter *counter = memnew(Counter);
	Array args;
	args.push_back(4);
	EXPECT_EQ(counter->callv("add", args), Variant(4));

	ErrorCapture capture;
	EXPECT_EQ(counter->callv("nothing", args), Variant());
	expect_report(capture, 0, "callv", "Method/function failed. Returning: Variant()", "Error calling method from 'callv': 'Counter::nothing': Method not found.");

	// The engine-side call gives Nil on failure and reports nothing.
	EXPECT_EQ(counter->call("add", 3), Variant(7));
	EXPECT_EQ(counter->call("nothing", 3), Variant());
	EXPECT_EQ(capture.count(), 1u);
	memdelete(counter);
}

TEST_F(ObjectCallsTest, ScriptBoundCallFormsCheckTheMethodName) {
	Counter *counter = memnew(Counter);
	MessageQueue queue;
	Callable::CallError ce;

	EXPECT_EQ(call(counter, "call", { "add", 5 }, ce), Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call(counter, "call", { StringName("get_total") }, ce), Variant(5));

	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const std::vector<Case> cases = {
		{ "call", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "call", { 12 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME },
		{ "call_deferred", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "call_deferred", { 12 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME },
	};
	for (const Case &c : cases) {
		ce = Callable::CallError();
		EXPECT_EQ(call(counter, c.method, c.args, ce), Variant()) << c.method;
		EXPECT_EQ(ce.error, c.error) << c.method;
		EXPECT_EQ(ce.argument, c.argument) << c.method;
		EXPECT_EQ(ce.expected, c.expected) << c.method;
	}
	EXPECT_FALSE(queue.has_messages());

	EXPECT_EQ(call(counter, "call_deferred", { "add", 2 }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(counter->total, 5);
	queue.flush();
	EXPECT_EQ(counter->total, 7);

	// A deferred call of a missing method reports when it runs.
	call(counter, "call_deferred", { "nothing" }, ce);
	ErrorCapture capture;
	queue.flush();
	expect_report(capture, 0, "_call_function", "Error calling deferred method: 'Counter::nothing': Method not found.", "");
	memdelete(counter);
}

TEST_F(ObjectCallsTest, MethodQueries) {
	Counter *counter = memnew(Counter);
	bool valid = false;
	EXPECT_EQ(counter->get_method_argument_count("add", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(counter->get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(counter->get_method_argument_count("nothing", &valid), 0);
	EXPECT_FALSE(valid);

	Ref<TestScript> script;
	script.instantiate();
	script->methods["jump"] = [](Object *, const Variant **, int, Callable::CallError &) { return Variant(); };
	script->method_argument_counts["jump"] = 2;
	counter->set_script(script);
	EXPECT_EQ(counter->get_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);

	List<MethodInfo> methods;
	counter->get_method_list(&methods);
	ASSERT_FALSE(methods.is_empty());
	EXPECT_EQ(methods.back()->get().name, "jump"); // The script's come last.
	bool has_add = false;
	for (const MethodInfo &method : methods) {
		has_add = has_add || method.name == "add";
	}
	EXPECT_TRUE(has_add);

	// A script object answers for its own static methods, and a script
	// for the methods its base describes.
	Ref<TestScript> base;
	base.instantiate();
	base->method_argument_counts["walk"] = 3;
	script->base = base;
	script->static_methods.insert("make");
	EXPECT_TRUE(script->has_method("make"));
	EXPECT_FALSE(script->has_method("walk"));
	EXPECT_EQ(script->get_method_argument_count("walk", &valid), 3);
	EXPECT_TRUE(valid);
	memdelete(counter);
}

TEST_F(ObjectCallsTest, TextForm) {
	Object *object = memnew(Object);
	EXPECT_EQ(object->to_string(), "<Object#" + itos(int64_t(uint64_t(object->get_instance_id()))) + ">");
	memdelete(object);

	Ref<Shared> shared;
	shared.instantiate();
	const int64_t id = int64_t(uint64_t(shared->get_instance_id()));
	EXPECT_LT(id, 0); // Bit 63 marks reference-counted objects.
	EXPECT_EQ(shared->to_string(), "<Shared#" + itos(id) + ">");

	Ref<TestScript> script;
	script.instantiate();
	shared->set_script(script);
	TestScriptInstance *instance = static_cast<TestScriptInstance *>(shared->get_script_instance());
	instance->text = "scripted";
	instance->has_text = true;
	EXPECT_EQ(shared->to_string(), "scripted");
}

String translate_upper(const StringName &p_domain, const StringName &p_message, const StringName &p_context) {
	return String(p_domain) + ":" + String(p_message).to_upper();
}

String translate_plural(const StringName &p_domain, const StringName &p_message, const StringName &p_plural, int p_n, const StringName &p_context) {
	return String(p_domain) + ":" + itos(p_n);
}

TEST_F(ObjectCallsTest, Translation) {
	Object *object = memnew(Object);
	// Without a translation server messages stay as they are.
	EXPECT_EQ(object->tr("apple"), "apple");
	EXPECT_EQ(object->tr_n("apple", "apples", 0), "apples");
	EXPECT_EQ(object->tr_n("apple", "apples", 1), "apple");
	EXPECT_EQ(object->tr_n("apple", "apples", 2), "apples");
	EXPECT_EQ(object->_get_domain_locale(), "");

	TranslationHooks::translate = &translate_upper;
	TranslationHooks::translate_plural = &translate_plural;
	object->set_translation_domain("fruit");
	EXPECT_EQ(object->tr("apple"), "fruit:APPLE");
	EXPECT_EQ(object->tr_n("apple", "apples", 3), "fruit:3");
	object->set_message_translation(false);
	EXPECT_FALSE(object->can_translate_messages());
	EXPECT_EQ(object->tr("apple"), "apple");
	TranslationHooks::translate = nullptr;
	TranslationHooks::translate_plural = nullptr;
	memdelete(object);
}

TEST_F(ObjectCallsTest, TheScriptInterfaceIsBound) {
	Object *object = memnew(Object);
	Callable::CallError ce;
	EXPECT_EQ(call(object, "get_class", {}, ce), Variant("Object"));
	EXPECT_EQ(call(object, "has_method", { "connect" }, ce), Variant(true));
	call(object, "set_meta", { "size", 3 }, ce);
	EXPECT_EQ(call(object, "get_meta_list", {}, ce), Variant(Array({ StringName("size") })));
	EXPECT_EQ(call(object, "get", { "metadata/size" }, ce), Variant(3));
	EXPECT_EQ(call(object, "emit_signal", { "script_changed" }, ce), Variant(int64_t(ERR_UNAVAILABLE)));
	EXPECT_TRUE(ClassDB::has_signal("Object", "property_list_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_ONE_SHOT"), 4);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Object", "ConnectFlags"));
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "NOTIFICATION_PREDELETE"), 1);
	EXPECT_FALSE(ClassDB::has_integer_constant("Object", "NOTIFICATION_PREDELETE_FINAL"));

	ErrorCapture capture;
	EXPECT_EQ(call(object, "emit_signal", {}, ce), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	expect_report(capture, 0, "_emit_signal", "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER", "");
	EXPECT_EQ(call(object, "emit_signal", { 3 }, ce), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::STRING_NAME);
	memdelete(object);
}

} // namespace object_calls_test
