#include "core/os/main_loop.h"

#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_main_loop {

// Notes the steps a plain MainLoop leaves empty.
class JournalLoop : public MainLoop {
	QNCLASS(JournalLoop, MainLoop);

public:
	std::vector<std::string> *journal = nullptr;
	void iteration_prepare() override { journal->push_back("prepare"); }
	void iteration_end() override { journal->push_back("end"); }
};

// Runs the loop as the frame driver does: two physics steps a frame, then the
// frame itself, until a step or the frame asks to stop.
int run_frames(MainLoop *p_loop, int p_max_frames) {
	p_loop->initialize();
	int frames = 0;
	bool quit = false;
	while (!quit && frames < p_max_frames) {
		for (int step = 0; step < 2; step++) {
			p_loop->iteration_prepare();
			if (p_loop->physics_process(0.5)) {
				quit = true;
				break;
			}
			p_loop->iteration_end();
		}
		if (p_loop->process(0.25)) {
			quit = true;
		}
		frames++;
	}
	p_loop->finalize();
	return frames;
}

TestScript::Method record(std::vector<std::string> *p_journal, const std::string &p_name, Variant p_result) {
	return [p_journal, p_name, p_result](Object *, const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
		p_journal->push_back(p_argcount ? p_name + "(" + std::string(String(*p_args[0]).utf8().get_data()) + ")" : p_name);
		return p_result;
	};
}

TEST(MainLoop, AScriptDrivesTheLoopAndIsDetachedAtTheEnd) {
	ObjectEnvironment env;
	std::vector<std::string> journal;
	JournalLoop *loop = memnew(JournalLoop);
	loop->journal = &journal;
	Ref<TestScript> script;
	script.instantiate();
	script->methods["_initialize"] = record(&journal, "init", Variant());
	script->methods["_physics_process"] = record(&journal, "physics", false);
	int frames = 0;
	script->methods["_process"] = [&](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		journal.push_back("process(" + std::string(String(*p_args[0]).utf8().get_data()) + ")");
		return ++frames == 2;
	};
	script->methods["_finalize"] = record(&journal, "finalize", Variant());
	loop->set_script(script);

	EXPECT_EQ(run_frames(loop, 10), 2);
	const std::vector<std::string> frame = { "prepare", "physics(0.5)", "end", "prepare", "physics(0.5)", "end", "process(0.25)" };
	std::vector<std::string> expected = { "init" };
	expected.insert(expected.end(), frame.begin(), frame.end());
	expected.insert(expected.end(), frame.begin(), frame.end());
	expected.push_back("finalize");
	EXPECT_EQ(journal, expected);
	EXPECT_EQ(loop->get_script_instance(), nullptr);
	EXPECT_TRUE(loop->get_script().is_null());
	memdelete(loop);
}

TEST(MainLoop, APhysicsStepThatAsksToStopEndsTheFrameEarly) {
	ObjectEnvironment env;
	std::vector<std::string> journal;
	JournalLoop *loop = memnew(JournalLoop);
	loop->journal = &journal;
	Ref<TestScript> script;
	script.instantiate();
	script->methods["_physics_process"] = record(&journal, "physics", true);
	loop->set_script(script);
	EXPECT_EQ(run_frames(loop, 10), 1);
	// No iteration end for the step that stopped; the frame still ends.
	EXPECT_EQ(journal, (std::vector<std::string> { "prepare", "physics(0.5)" }));
	memdelete(loop);
}

TEST(MainLoop, WithoutOverridesItNeverAsksToStop) {
	ObjectEnvironment env;
	MainLoop *loop = memnew(MainLoop);
	EXPECT_FALSE(loop->physics_process(0.1));
	EXPECT_FALSE(loop->process(0.1));
	EXPECT_EQ(run_frames(loop, 5), 5);
	// A script that answers neither process method leaves them false.
	Ref<TestScript> script;
	script.instantiate();
	loop->set_script(script);
	EXPECT_FALSE(loop->process(0.1));
	memdelete(loop);
}

TEST(MainLoop, ConstantsAndSignalAreRegistered) {
	ObjectEnvironment env;
	ClassDB::register_class<MainLoop>();
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_OS_MEMORY_WARNING"), 2009);
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_CRASH"), 2012);
	EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_APPLICATION_PIP_MODE_EXITED"), 2020);
	List<String> constants;
	ClassDB::get_integer_constant_list("MainLoop", &constants, true);
	EXPECT_EQ(constants.size(), 12);
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(signal.arguments[0].name, "permission");
	EXPECT_EQ(signal.arguments[0].type, Variant::STRING);
	EXPECT_EQ(signal.arguments[1].name, "granted");
	EXPECT_EQ(signal.arguments[1].type, Variant::BOOL);
}

} // namespace test_main_loop
