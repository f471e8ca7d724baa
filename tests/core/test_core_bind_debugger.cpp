#include "core/core_bind_debugger.h"

#include "core/debugger/debugger_test_support.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_bind_debugger_test {

// Answers the captures of the tests.
class Receiver : public Object {
	QNCLASS(Receiver, Object);

protected:
	static void _bind_methods() {}

public:
	std::vector<std::string> received;
	bool handled(const String &p_msg, const Array &p_data) {
		received.push_back(p_msg.utf8().get_data());
		return p_msg == "mine";
	}
	int wrong(const String &p_msg, const Array &p_data) { return 1; }
};

class CoreBindDebuggerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTablesScope tables;
	core_bind::EngineDebugger *bind = nullptr;

	void SetUp() override {
		ClassDB::register_class<EngineProfiler>();
		ClassDB::register_class<core_bind::EngineDebugger>();
		bind = memnew(core_bind::EngineDebugger);
	}
	void TearDown() override { memdelete(bind); }
};

TEST_F(CoreBindDebuggerTest, WithoutADebuggerTheGuardedCallsRefuse) {
	struct Case {
		std::function<void()> call;
		const char *condition;
		const char *message;
	};
	const char *active = "Condition \"!::EngineDebugger::is_active()\" is true.";
	const char *script = "Condition \"!::EngineDebugger::get_script_debugger()\" is true.";
	const char *script_zero = "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0";
	const char *script_false = "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false";
	const std::vector<Case> cases = {
		{ [&] { bind->send_message("m", Array()); }, active, "Can't send message. No active debugger" },
		{ [&] { bind->debug(); }, active, "Can't send debug. No active debugger" },
		{ [&] { bind->line_poll(); }, active, "Can't poll. No active debugger" },
		{ [&] { bind->script_debug(nullptr); }, script, "Can't send debug. No active debugger" },
		{ [&] { bind->set_lines_left(1); }, script, "Can't set lines left. No active debugger" },
		{ [&] { bind->set_depth(1); }, script, "Can't set depth. No active debugger" },
		{ [&] { bind->insert_breakpoint(1, "a"); }, script, "Can't insert breakpoint. No active debugger" },
		{ [&] { bind->remove_breakpoint(1, "a"); }, script, "Can't remove breakpoint. No active debugger" },
		{ [&] { bind->clear_breakpoints(); }, script, "Can't clear breakpoints. No active debugger" },
		{ [&] { EXPECT_EQ(bind->get_lines_left(), 0); }, script_zero, "Can't get lines left. No active debugger" },
		{ [&] { EXPECT_EQ(bind->get_depth(), 0); }, script_zero, "Can't get depth. No active debugger" },
		{ [&] { EXPECT_FALSE(bind->is_breakpoint(1, "a")); }, script_false, "Can't check breakpoint. No active debugger" },
		{ [&] { EXPECT_FALSE(bind->is_skipping_breakpoints()); }, script_false, "Can't check skipping breakpoint. No active debugger" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last_error(), c.condition);
		EXPECT_EQ(capture.last_message(), c.message);
	}
	EXPECT_FALSE(bind->is_active());
	// Enabling needs a back end but says nothing without one.
	bind->profiler_enable("p", true);
	// The tables work without a debugger.
	Ref<EngineProfiler> profiler;
	profiler.instantiate();
	bind->register_profiler("p", profiler);
	EXPECT_TRUE(bind->has_profiler("p"));
	EXPECT_FALSE(bind->is_profiling("p"));
	bind->unregister_profiler("p");
	EXPECT_FALSE(bind->has_profiler("p"));
}

TEST_F(CoreBindDebuggerTest, ProfilerRegistrationRefusals) {
	Ref<EngineProfiler> first;
	first.instantiate();
	Ref<EngineProfiler> second;
	second.instantiate();
	bind->register_profiler("p", first);
	{
		ErrorCapture capture;
		bind->register_profiler("q", first);
		EXPECT_TRUE(expect_report(capture, 0, "register_profiler", "Condition \"p_profiler->is_bound()\" is true.", "Profiler already registered."));
	}
	{
		ErrorCapture capture;
		bind->register_profiler("p", second);
		EXPECT_TRUE(expect_report(capture, 0, "register_profiler", "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.", "Profiler name already in use: 'p'."));
	}
	{
		ErrorCapture capture;
		bind->register_profiler("n", Ref<EngineProfiler>());
		EXPECT_TRUE(expect_report(capture, 0, "register_profiler", "Condition \"p_profiler.is_null()\" is true.", ""));
	}
	EXPECT_FALSE(second->is_bound());

	// A profiler the core knows but that was not registered here stays.
	EngineDebugger::register_profiler("core", EngineDebugger::Profiler());
	{
		ErrorCapture capture;
		bind->unregister_profiler("core");
		EXPECT_EQ(capture.last_message(), "Profiler not registered: 'core'.");
	}
	EXPECT_TRUE(bind->has_profiler("core"));
	// Dropping this object's reference keeps the profiler bound while
	// someone else holds it.
	bind->unregister_profiler("p");
	EXPECT_FALSE(first->is_bound());
}

TEST_F(CoreBindDebuggerTest, CapturesCallTheCallableAndCheckItsAnswer) {
	Receiver *receiver = memnew(Receiver);
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	bind->register_message_capture("good", make_method_callable(receiver, &Receiver::handled));
	bind->register_message_capture("bad", make_method_callable(receiver, &Receiver::wrong));
	{
		ErrorCapture capture;
		bind->register_message_capture("good", Callable());
		EXPECT_EQ(capture.last_message(), "Capture already registered: 'good'.");
	}

	bool captured = false;
	EXPECT_EQ(back_end->capture_parse("good", "mine", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(back_end->capture_parse("good", "other", Array(), captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(receiver->received, (std::vector<std::string> { "mine", "other" }));
	{
		ErrorCapture capture;
		captured = true;
		EXPECT_EQ(back_end->capture_parse("bad", "x", Array(), captured), FAILED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"retval.get_type() != Variant::BOOL\" is true. Returning: FAILED");
		EXPECT_NE(capture.last_message().find("Return type is not bool."), std::string::npos);
	}
	// A callable whose object is gone fails without a report.
	memdelete(receiver);
	EXPECT_EQ(back_end->capture_parse("good", "mine", Array(), captured), FAILED);

	bind->unregister_message_capture("good");
	EXPECT_FALSE(bind->has_capture("good"));
	{
		ErrorCapture capture;
		bind->unregister_message_capture("good");
		EXPECT_EQ(capture.last_message(), "Capture not registered: 'good'.");
	}
	// Destroying the object unregisters what is left from the core.
	memdelete(bind);
	bind = memnew(core_bind::EngineDebugger);
	EXPECT_FALSE(EngineDebugger::has_capture("bad"));
}

TEST_F(CoreBindDebuggerTest, WithADebuggerCallsReachTheBackEndAndTheScriptDebugger) {
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	EXPECT_TRUE(bool(bind->call("is_active")));
	int polls = 0;
	for (int i = 0; i < 4097; i++) {
		bind->call("line_poll");
	}
	polls = int(back_end->polls.size());
	EXPECT_EQ(polls, 3);

	bind->call("send_message", "tool:hello", Array());
	bind->call("debug");
	EXPECT_EQ(back_end->message_names(), (std::vector<std::string> { "tool:hello" }));
	ASSERT_EQ(back_end->breaks.size(), 1u);
	EXPECT_TRUE(back_end->breaks[0].can_continue);
	EXPECT_FALSE(back_end->breaks[0].is_error_breakpoint);

	bind->call("insert_breakpoint", 10, StringName("a"));
	bind->call("insert_breakpoint", 10, StringName("b"));
	bind->call("remove_breakpoint", 10, StringName("a"));
	EXPECT_TRUE(bool(bind->call("is_breakpoint", 10, StringName("b"))));
	bind->call("remove_breakpoint", 10, StringName("b"));
	EXPECT_FALSE(EngineDebugger::get_script_debugger()->get_breakpoints().has(10));
	bind->call("remove_breakpoint", 99, StringName("b"));

	bind->call("set_depth", 4);
	bind->call("set_lines_left", 2);
	EXPECT_EQ(int(bind->call("get_depth")), 4);
	EXPECT_EQ(int(bind->call("get_lines_left")), 2);
	bind->set_depth(-1);
	bind->set_lines_left(-1);
}

} // namespace core_bind_debugger_test
