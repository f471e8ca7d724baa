#include "core/object/callable_mp.h"

#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "core/templates/hashfuncs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callable_mp_test {

class Panel : public Object {
	QNCLASS(Panel, Object);

public:
	std::vector<std::string> log;

	void clicked() { log.push_back("clicked"); }
	void resized(int p_width, int p_height) { log.push_back("resized " + std::to_string(p_width) + "x" + std::to_string(p_height)); }
	void named(const StringName &p_name, bool p_flag, const Variant &p_value) {
		log.push_back(std::string(String(p_name).utf8().get_data()) + (p_flag ? " on " : " off ") + p_value.stringify().utf8().get_data());
	}
	void adopt(Panel *p_other) { log.push_back(p_other ? "adopted" : "nobody"); }
	bool is_wide(int p_width) const { return p_width > 100; }
	virtual void refresh() { log.push_back("Panel refresh"); }
};

class WidePanel : public Panel {
	QNCLASS(WidePanel, Panel);

public:
	void refresh() override { log.push_back("WidePanel refresh"); }
};

std::vector<std::string> &static_log() {
	static std::vector<std::string> log;
	return log;
}

void reset_all(int p_level) {
	static_log().push_back("reset " + std::to_string(p_level));
}

void ping() {
	static_log().push_back("ping");
}

struct CallableMPTest : public ::testing::Test {
	ObjectEnvironment environment;
	void SetUp() override { static_log().clear(); }
};

Variant call(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret;
	p_callable.callp(pointers.data(), int(pointers.size()), ret, r_error);
	return ret;
}

TEST_F(CallableMPTest, EqualityHashAndOrder) {
	Panel *a = memnew(Panel);
	Panel *b = memnew(Panel);
	const Callable a_clicked = make_method_callable(a, &Panel::clicked);
	const Callable a_clicked_again = make_method_callable(a, &Panel::clicked);
	const Callable b_clicked = make_method_callable(b, &Panel::clicked);
	const Callable a_refresh = make_method_callable(a, &Panel::refresh);
	const Callable a_wide = make_method_callable(a, &Panel::is_wide);

	EXPECT_EQ(a_clicked, a_clicked_again);
	EXPECT_EQ(a_clicked.hash(), a_clicked_again.hash());
	EXPECT_FALSE(a_clicked < a_clicked_again);
	EXPECT_FALSE(a_clicked_again < a_clicked);
	EXPECT_NE(a_clicked, b_clicked);
	EXPECT_NE(a_clicked, a_refresh);
	EXPECT_NE(a_clicked, a_wide);
	EXPECT_NE(a_clicked < b_clicked, b_clicked < a_clicked);

	const Callable reset = make_static_method_callable(&reset_all);
	EXPECT_EQ(reset, make_static_method_callable(&reset_all));
	EXPECT_NE(reset, make_static_method_callable(&ping));
	// Two words against eight: a static callable orders first.
	EXPECT_TRUE(reset < a_clicked);
	EXPECT_FALSE(a_clicked < reset);

	// The hash is the bare block steps over the target's words.
	void (*function)(int) = &reset_all;
	uint32_t words[2];
	memcpy(words, &function, sizeof(words));
	EXPECT_EQ(reset.hash(), hash_murmur3_one_32(words[1], hash_murmur3_one_32(words[0])));

	// No name, no text.
	EXPECT_TRUE(a_clicked.is_custom());
	EXPECT_FALSE(a_clicked.is_standard());
	EXPECT_EQ(a_clicked.get_method(), StringName());
	EXPECT_EQ(String(a_clicked), "");
	EXPECT_EQ(a_clicked.get_object(), a);
	EXPECT_EQ(reset.get_object(), nullptr);
	memdelete(a);
	memdelete(b);
}

TEST_F(CallableMPTest, CallsConvertTheirArguments) {
	WidePanel *panel = memnew(WidePanel);
	Panel *other = memnew(Panel);
	Callable::CallError ce;

	call(make_method_callable(panel, &Panel::resized), { 3.7, "4" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call(make_method_callable(panel, &Panel::named), { "size", 1, Vector2(1, 2), "ignored" }, ce);
	call(make_method_callable(panel, &Panel::adopt), { other }, ce);
	call(make_method_callable(panel, &Panel::adopt), { 5 }, ce);
	// A virtual member function reaches the override.
	call(make_method_callable(panel, &Panel::refresh), {}, ce);
	EXPECT_EQ(panel->log, std::vector<std::string>({ "resized 3x4", "size on (1.0, 2.0)", "adopted", "nobody", "WidePanel refresh" }));

	bool valid = false;
	EXPECT_EQ(make_method_callable(panel, &Panel::resized).get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);

	// A result is stored; a void function leaves the return value alone.
	Variant ret = "kept";
	make_method_callable(panel, &Panel::clicked).callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ret, Variant("kept"));
	const Variant width = 150;
	const Variant *args[] = { &width };
	make_method_callable(panel, &Panel::is_wide).callp(args, 1, ret, ce);
	EXPECT_EQ(ret, Variant(true));

	make_static_method_callable(&reset_all).callp(args, 1, ret, ce);
	EXPECT_EQ(static_log(), std::vector<std::string>({ "reset 150" }));
	memdelete(panel);
	memdelete(other);
}

TEST_F(CallableMPTest, TooFewArgumentsAreRefused) {
	Panel *panel = memnew(Panel);
	Callable::CallError ce;
	call(make_method_callable(panel, &Panel::resized), { 3 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	call(make_static_method_callable(&reset_all), {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_TRUE(panel->log.empty());
	EXPECT_TRUE(static_log().empty());
	memdelete(panel);
}

TEST_F(CallableMPTest, AFreedObjectIsNeverCalled) {
	Panel *panel = memnew(Panel);
	const uint64_t id = uint64_t(panel->get_instance_id());
	const Callable clicked = make_method_callable(panel, &Panel::clicked);
	const Callable wide = make_method_callable(panel, &Panel::is_wide);
	memdelete(panel);
	EXPECT_FALSE(clicked.is_valid());
	EXPECT_EQ(clicked.get_object_id(), ObjectID());

	// Through Callable: instance is null, quietly.
	Callable::CallError ce;
	Variant ret = "kept";
	clicked.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(clicked.call(), Variant());

	// Directly: reported, the error record and the result untouched.
	ErrorCapture capture;
	ce = Callable::CallError();
	ce.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	ret = "kept";
	clicked.get_custom()->call(nullptr, 0, ret, ce);
	wide.get_custom()->call(nullptr, 0, ret, ce);
	const std::string message = "Invalid Object id '" + std::to_string(id) + "', can't call method.";
	expect_report(capture, 0, "call", "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.", message);
	expect_report(capture, 1, "call", "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.", message);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(ret, Variant("kept"));
}

TEST_F(CallableMPTest, CallBindAndDeferWithNativeArguments) {
	Panel *panel = memnew(Panel);
	// bind appends after the caller's arguments.
	const Callable named = make_method_callable(panel, &Panel::named).bind(StringName("tail"));
	named.call(StringName("head"), true);
	EXPECT_EQ(panel->log, std::vector<std::string>({ "head on tail" }));
	EXPECT_EQ(Callable().call(1), Variant());

	MessageQueue queue;
	make_method_callable(panel, &Panel::named).call_deferred(StringName("later"), false, 3);
	make_static_method_callable(&ping).call_deferred();
	EXPECT_EQ(panel->log.size(), 1u);
	queue.flush();
	EXPECT_EQ(panel->log.back(), "later off 3");
	EXPECT_EQ(static_log(), std::vector<std::string>({ "ping" }));

	EXPECT_TRUE(Callable().is_null());
	EXPECT_FALSE(Callable().is_custom());
	EXPECT_FALSE(Callable().is_standard());
	EXPECT_TRUE(Callable(panel, "clicked").is_standard());
	memdelete(panel);
}

} // namespace callable_mp_test
