#include "core/debugger/engine_profiler.h"

#include "core/debugger/debugger_test_support.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_profiler_test {

class EngineProfilerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTablesScope tables;
};

TEST_F(EngineProfilerTest, BindAndUnbindMoveBetweenTheTwoStates) {
	Ref<EngineProfiler> profiler;
	profiler.instantiate();
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	EXPECT_FALSE(profiler->is_bound());
	ASSERT_EQ(profiler->bind("mine"), OK);
	EXPECT_TRUE(profiler->is_bound());
	EXPECT_TRUE(EngineDebugger::has_profiler("mine"));

	// Nothing overrides the three operations: they do nothing.
	back_end->profiler_enable("mine", true);
	back_end->iteration(1, 2, 3, 4.0);
	EngineDebugger::profiler_add_frame_data("mine", Array());

	{
		ErrorCapture capture;
		EXPECT_EQ(profiler->bind("other"), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("other"));
	EXPECT_EQ(profiler->unbind(), OK);
	EXPECT_FALSE(EngineDebugger::has_profiler("mine"));
	{
		ErrorCapture capture;
		EXPECT_EQ(profiler->unbind(), ERR_UNCONFIGURED);
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST_F(EngineProfilerTest, AScriptReceivesOnlyTheOperationsItImplements) {
	std::vector<std::string> log;
	Ref<TestScript> script;
	script.instantiate();
	script->methods["_tick"] = [&log](Object *, const Variant **p_args, int p_count, Callable::CallError &) {
		std::string line = "tick";
		for (int i = 0; i < p_count; i++) {
			line += " " + std::string(String(*p_args[i]).utf8().get_data());
		}
		log.push_back(line);
		return Variant();
	};
	script->methods["_add_frame"] = [&log](Object *, const Variant **p_args, int p_count, Callable::CallError &) {
		log.push_back("add " + std::string(Variant(*p_args[0]).stringify().utf8().get_data()));
		return Variant();
	};
	Ref<EngineProfiler> profiler;
	profiler.instantiate();
	profiler->set_script(script);
	RecordingDebugger *back_end = memnew(RecordingDebugger);
	ASSERT_EQ(profiler->bind("scripted"), OK);

	back_end->profiler_enable("scripted", true);
	back_end->iteration(500000, 250000, 0, 0.5);
	Array data;
	data.push_back(7);
	EngineDebugger::profiler_add_frame_data("scripted", data);
	EXPECT_EQ(log, (std::vector<std::string> { "tick 0.5 0.25 0.0 0.5", "add [7]" }));
	profiler->unbind();
	profiler->set_script(Variant());
}

TEST_F(EngineProfilerTest, ReleasingTheLastReferenceUnregisters) {
	{
		Ref<EngineProfiler> profiler;
		profiler.instantiate();
		ASSERT_EQ(profiler->bind("short"), OK);
		EXPECT_TRUE(EngineDebugger::has_profiler("short"));
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("short"));
}

TEST_F(EngineProfilerTest, AnEmptyNameRegistersButLeavesTheObjectUnbound) {
	Ref<EngineProfiler> profiler;
	profiler.instantiate();
	EXPECT_EQ(profiler->bind(""), OK);
	EXPECT_FALSE(profiler->is_bound());
	EXPECT_TRUE(EngineDebugger::has_profiler(""));
	ErrorCapture capture;
	EXPECT_EQ(profiler->unbind(), ERR_UNCONFIGURED);
	EXPECT_TRUE(EngineDebugger::has_profiler(""));
}

TEST_F(EngineProfilerTest, UnbindAfterTheTablesWereEmptiedStillClearsTheName) {
	Ref<EngineProfiler> profiler;
	profiler.instantiate();
	ASSERT_EQ(profiler->bind("late"), OK);
	EngineDebugger::deinitialize();
	ErrorCapture capture;
	EXPECT_EQ(profiler->unbind(), OK);
	EXPECT_EQ(capture.last_message(), "Profiler not registered: 'late'.");
	EXPECT_FALSE(profiler->is_bound());
}

} // namespace engine_profiler_test
