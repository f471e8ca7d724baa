#include "core/debugger/engine_debugger.h"

#include "core/debugger/debugger_test_support.h"
#include "core/object/object_test_support.h"
#include "core/variant/vformat.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_debugger_test {

// What the profiler callbacks of one test saw.
struct Calls {
	std::vector<std::string> log;
};

void record_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<Calls *>(p_user)->log.push_back(std::string("toggle:") + (p_enable ? "on" : "off") + ":" + itos(p_opts.size()).utf8().get_data());
}

void record_add(void *p_user, const Array &p_data) {
	static_cast<Calls *>(p_user)->log.push_back("add:" + std::string(itos(p_data.size()).utf8().get_data()));
}

void record_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
	static_cast<Calls *>(p_user)->log.push_back("tick:" + std::string(vformat("%s,%s,%s,%s", p_frame, p_process, p_physics, p_physics_frame).utf8().get_data()));
}

Error record_capture(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	static_cast<Calls *>(p_user)->log.push_back("capture:" + std::string(p_msg.utf8().get_data()));
	r_captured = true;
	return OK;
}

class EngineDebuggerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	// Outlives the tables, which may switch profilers off at the end.
	Calls calls;
	DebuggerTablesScope tables;
};

TEST_F(EngineDebuggerTest, RegistriesRefuseTakenAndUnknownNamesWithTheKeyInTheMessage) {
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, record_add, record_tick));
	EngineDebugger::register_message_capture("c", EngineDebugger::Capture(&calls, record_capture));
	EngineDebugger::register_uri_handler("tcp://", nullptr);
	RecordingDebugger *back_end = memnew(RecordingDebugger);

	struct Case {
		std::function<void()> call;
		const char *message;
	};
	const std::vector<Case> cases = {
		{ [&] { EngineDebugger::register_profiler("p", EngineDebugger::Profiler()); }, "Profiler already registered: 'p'." },
		{ [&] { EngineDebugger::unregister_profiler("q"); }, "Profiler not registered: 'q'." },
		{ [&] { EngineDebugger::profiler_add_frame_data("q", Array()); }, "Can't add frame data, no profiler: 'q'." },
		{ [&] { back_end->profiler_enable("q", true); }, "Can't change profiler state, no profiler: 'q'." },
		{ [&] { EngineDebugger::register_message_capture("c", EngineDebugger::Capture()); }, "Capture already registered: 'c'." },
		{ [&] { EngineDebugger::unregister_message_capture("d"); }, "Capture not registered: 'd'." },
		{ [&] { EngineDebugger::register_uri_handler("tcp://", nullptr); }, "Protocol handler already registered: 'tcp://'." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.last_message(), c.message);
	}
	// The refused registrations kept the first entries.
	EngineDebugger::profiler_add_frame_data("p", Array());
	bool captured = false;
	EXPECT_EQ(back_end->capture_parse("c", "x", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(calls.log, (std::vector<std::string> { "add:0", "capture:x" }));
}

TEST_F(EngineDebuggerTest, CaptureParseOfAnUnknownNameLeavesCapturedFalse) {
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	bool captured = true;
	ErrorCapture capture;
	EXPECT_EQ(back_end->capture_parse("none", "msg", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	EXPECT_EQ(capture.last_message(), "Capture not registered: 'none'.");
}

TEST_F(EngineDebuggerTest, IterationTicksOnlyActiveProfilersWithATickInRegistrationOrder) {
	// Each profiler's data is its name; the ticks log the names in order.
	static std::vector<std::string> ticked;
	ticked.clear();
	const auto tick = [](void *p_user, double, double, double, double) { ticked.push_back(static_cast<const char *>(p_user)); };
	static const char *names[] = { "second", "first", "no_tick", "inactive" };
	EngineDebugger::register_profiler("second", EngineDebugger::Profiler((void *)names[0], nullptr, nullptr, tick));
	EngineDebugger::register_profiler("first", EngineDebugger::Profiler(&calls, nullptr, nullptr, record_tick));
	EngineDebugger::register_profiler("no_tick", EngineDebugger::Profiler((void *)names[2], nullptr, nullptr, nullptr));
	EngineDebugger::register_profiler("inactive", EngineDebugger::Profiler((void *)names[3], nullptr, nullptr, tick));
	EngineDebugger::register_profiler("third", EngineDebugger::Profiler((void *)"third", nullptr, nullptr, tick));
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	for (const char *name : { "third", "first", "second", "no_tick" }) {
		back_end->profiler_enable(name, true);
	}

	back_end->iteration(16000, 4000, 2500, 0.125);
	EXPECT_EQ(ticked, (std::vector<std::string> { "second", "third" }));
	EXPECT_EQ(calls.log, (std::vector<std::string> { "tick:0.016,0.004,0.0025,0.125" }));
	EXPECT_EQ(back_end->polls, (std::vector<bool> { true }));
	EXPECT_DOUBLE_EQ(back_end->get_frame_time(), 0.016);
	EXPECT_DOUBLE_EQ(back_end->get_process_time(), 0.004);
	EXPECT_DOUBLE_EQ(back_end->get_physics_time(), 0.0025);
	EXPECT_DOUBLE_EQ(back_end->get_physics_frame_time(), 0.125);
}

TEST_F(EngineDebuggerTest, EnableFlipsTheActiveFlagWithOrWithoutAToggle) {
	EngineDebugger::register_profiler("bare", EngineDebugger::Profiler(nullptr, nullptr, nullptr, nullptr));
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, nullptr, nullptr));
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	EXPECT_FALSE(EngineDebugger::is_profiling("bare"));
	back_end->profiler_enable("bare", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("bare"));
	back_end->profiler_enable("bare", false);
	EXPECT_FALSE(EngineDebugger::is_profiling("bare"));
	EXPECT_FALSE(EngineDebugger::is_profiling("unknown"));

	Array options;
	options.push_back(5);
	back_end->profiler_enable("p", true, options);
	// Enabling an active profiler calls its toggle again.
	back_end->profiler_enable("p", true);
	EXPECT_EQ(calls.log, (std::vector<std::string> { "toggle:on:1", "toggle:on:0" }));
}

TEST_F(EngineDebuggerTest, UnregisteringAnActiveProfilerSwitchesItOffFirst) {
	Calls idle;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, nullptr, nullptr));
	EngineDebugger::register_profiler("idle", EngineDebugger::Profiler(&idle, record_toggle, nullptr, nullptr));
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	back_end->profiler_enable("p", true);
	EngineDebugger::unregister_profiler("p");
	EngineDebugger::unregister_profiler("idle");
	EXPECT_EQ(calls.log, (std::vector<std::string> { "toggle:on:0", "toggle:off:0" }));
	EXPECT_TRUE(idle.log.empty());
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
}

TEST_F(EngineDebuggerTest, LinePollPollsOnTheFirstCallAndEveryTwoThousandAndFortyEighth) {
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	std::vector<int> polled_on;
	for (int call = 1; call <= 4097; call++) {
		const size_t before = back_end->polls.size();
		back_end->line_poll();
		if (back_end->polls.size() != before) {
			polled_on.push_back(call);
			EXPECT_FALSE(back_end->polls.back());
		}
	}
	EXPECT_EQ(polled_on, (std::vector<int> { 1, 2049, 4097 }));
}

TEST_F(EngineDebuggerTest, ActiveNeedsBothTheBackEndAndTheScriptDebugger) {
	EXPECT_FALSE(EngineDebugger::is_active());
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	EXPECT_TRUE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), back_end);
	ASSERT_NE(EngineDebugger::get_script_debugger(), nullptr);
	memdelete(back_end);
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

TEST_F(EngineDebuggerTest, DeinitializeSwitchesActiveProfilersOffFlushesAndEmptiesTheTables) {
	Calls idle;
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, nullptr, nullptr));
	EngineDebugger::register_profiler("idle", EngineDebugger::Profiler(&idle, record_toggle, nullptr, nullptr));
	EngineDebugger::register_message_capture("c", EngineDebugger::Capture(&calls, record_capture));
	EngineDebugger::register_uri_handler("tcp://", nullptr);
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	std::vector<bool> polls;
	back_end->on_poll = [&](bool p_is_idle) { polls.push_back(p_is_idle); };
	back_end->profiler_enable("p", true);

	calls.log.clear();
	EngineDebugger::deinitialize();
	EXPECT_EQ(calls.log, (std::vector<std::string> { "toggle:off:0" }));
	EXPECT_TRUE(idle.log.empty());
	EXPECT_EQ(polls, (std::vector<bool> { false }));
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	EXPECT_FALSE(EngineDebugger::has_profiler("idle"));
	EXPECT_FALSE(EngineDebugger::has_capture("c"));
	// The protocol table is empty too: the same protocol registers again.
	EngineDebugger::register_uri_handler("tcp://", nullptr);
}

TEST_F(EngineDebuggerTest, DeinitializeWithoutABackEndStillEmptiesTheTables) {
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&calls, record_toggle, nullptr, nullptr));
	EngineDebugger::register_message_capture("c", EngineDebugger::Capture(&calls, record_capture));
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	EXPECT_FALSE(EngineDebugger::has_capture("c"));
	EXPECT_TRUE(calls.log.empty());
}

} // namespace engine_debugger_test
