#include "core/object/script_backtrace.h"

#include "core/object/object_test_support.h"
#include "core/object/script_language.h"
#include "core/object/script_test_support.h"
#include "core/os/os_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_script_backtrace {

struct ScriptBacktraceTest : public ::testing::Test {
	ObjectEnvironment environment;
	TestLanguage *language = nullptr;

	void SetUp() override {
		language = memnew(TestLanguage);
		language->name = "Tst";
		language->push_frame("inner", "res://inner.tst", 12);
		language->push_frame("outer", "", 0);
		language->locals[0] = { { "count", 3 } };
		language->members[1] = { { "speed", 1.5 }, { "name", "x" } };
		language->globals = { { "GAME", true } };
	}
	void TearDown() override { memdelete(language); }
};

TEST_F(ScriptBacktraceTest, FormatsAHeaderAndOneLinePerFrame) {
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate(language, false);
	EXPECT_EQ(backtrace->format(), "Tst backtrace (most recent call first):\n    [0] inner (res://inner.tst:12)\n    [1] outer");
	EXPECT_EQ(backtrace->format(3, 4), "   Tst backtrace (most recent call first):\n       [0] inner (res://inner.tst:12)\n       [1] outer");
	EXPECT_EQ(backtrace->to_string(), backtrace->format());
	EXPECT_EQ(backtrace->get_frame_count(), 2);
	EXPECT_EQ(backtrace->get_frame_line(0), 12);
	EXPECT_EQ(backtrace->get_frame_file(1), "");
	// Without variables every variable list is empty.
	EXPECT_EQ(backtrace->get_local_variable_count(0), 0);
	EXPECT_EQ(backtrace->get_global_variable_count(), 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(backtrace->get_local_variable_name(0, 0), "");
		expect_report(capture, 0, "get_local_variable_name", "Index p_variable_index = 0 is out of bounds ((int)local_variables.size() = 0).", "");
		EXPECT_EQ(backtrace->get_frame_line(2), -1);
		expect_report(capture, 1, "get_frame_line", "Index p_index = 2 is out of bounds ((int)stack_frames.size() = 2).", "");
		EXPECT_EQ(backtrace->get_member_variable_value(2, 0).get_type(), Variant::NIL);
		expect_report(capture, 2, "get_member_variable_value", "Index p_frame_index = 2 is out of bounds ((int)stack_frames.size() = 2).", "");
	}

	TestLanguage *quiet = memnew(TestLanguage);
	Ref<ScriptBacktrace> empty;
	empty.instantiate(quiet, true);
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->format(3, 4), "");
	EXPECT_EQ(empty->get_language_name(), "TestLanguage");
	memdelete(quiet);
}

TEST_F(ScriptBacktraceTest, KeepsTheVariablesWhenAsked) {
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate(language, true);
	EXPECT_EQ(backtrace->get_global_variable_count(), 1);
	EXPECT_EQ(backtrace->get_global_variable_name(0), "GAME");
	EXPECT_EQ(backtrace->get_local_variable_count(0), 1);
	EXPECT_EQ(int(backtrace->get_local_variable_value(0, 0)), 3);
	EXPECT_EQ(backtrace->get_member_variable_count(1), 2);
	EXPECT_EQ(backtrace->get_member_variable_name(1, 1), "name");
	EXPECT_EQ(backtrace->call("get_member_variable_value", 1, 0), Variant(1.5));
	// Variables never show in the text.
	EXPECT_EQ(backtrace->call("format"), Variant(backtrace->format(0, 4)));
	ErrorCapture capture;
	EXPECT_EQ(backtrace->get_member_variable_name(1, 2), "");
	expect_report(capture, 0, "get_member_variable_name", "Index p_variable_index = 2 is out of bounds ((int)variables.size() = 2).", "");
}

TEST_F(ScriptBacktraceTest, ErrorRecordsPrintTheBacktracesUnderTheError) {
	TestOS *os = memnew(TestOS);
	os->record_output();
	TestLanguage *idle = memnew(TestLanguage);
	idle->name = "Idle";
	idle->type = "IdleScript";
	idle->extension = "idle";
	ASSERT_EQ(ScriptRegistry::register_language(language), OK);
	ASSERT_EQ(ScriptRegistry::register_language(idle), OK);
	ScriptRegistry::init_languages();
	{
		ErrorCapture capture;
		ERR_PRINT("Something broke.");
	}
	ScriptRegistry::finish_languages();
	ScriptRegistry::unregister_language(language);
	ScriptRegistry::unregister_language(idle);
	memdelete(idle);

	std::string text;
	for (const LoggedPiece &piece : os->output) {
		EXPECT_TRUE(piece.error);
		text += piece.text;
	}
	memdelete(os);
	// The record, then the backtrace of the language that has frames.
	const std::string tail = "   Tst backtrace (most recent call first):\n"
							 "       [0] inner (res://inner.tst:12)\n"
							 "       [1] outer\n";
	ASSERT_GT(text.size(), tail.size());
	EXPECT_EQ(text.substr(0, 31), "ERROR: Something broke.\n   at: ");
	EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
	EXPECT_EQ(text.find("Idle"), std::string::npos);
}

} // namespace test_script_backtrace
