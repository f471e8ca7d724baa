#include "core/object/undo_redo.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "core/variant/callable_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_undo_redo {

class Target : public Object {
	QNCLASS(Target, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &Target::set_value);
		ClassDB::bind_method("get_value", &Target::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	int value = 0;
	std::vector<std::string> log;

	void set_value(int p_value) {
		value = p_value;
		log.push_back("set " + std::to_string(p_value));
	}
	int get_value() const { return value; }
	void mark(const String &p_text) { log.push_back(p_text.utf8().get_data()); }
	void a() { log.push_back("a"); }
	void b() { log.push_back("b"); }
	void c() { log.push_back("c"); }
	void d() { log.push_back("d"); }
};

// Counts its deletions.
class Tracked : public Object {
	QNCLASS(Tracked, Object);

public:
	static inline int deleted = 0;
	~Tracked() override { deleted++; }
};

// A custom callable that names a given object.
class TargetedCallable : public TestCallable {
public:
	ObjectID target;
	ObjectID get_object() const override { return target; }
};

struct UndoRedoTest : public ::testing::Test {
	ObjectEnvironment environment;
	TestOS *os = nullptr;
	UndoRedo *undo_redo = nullptr;
	Target *target = nullptr;
	std::vector<std::string> commits;

	static void on_commit(void *p_ud, const String &p_name) {
		static_cast<UndoRedoTest *>(p_ud)->commits.push_back(p_name.utf8().get_data());
	}

	void SetUp() override {
		os = memnew(TestOS);
		os->record_output();
		undo_redo = memnew(UndoRedo);
		target = memnew(Target);
		undo_redo->set_commit_notify_callback(&UndoRedoTest::on_commit, this);
		Tracked::deleted = 0;
	}
	void TearDown() override {
		memdelete(undo_redo);
		memdelete(target);
		memdelete(os);
	}

	Callable method(void (Target::*p_method)()) { return make_method_callable(target, p_method); }
	void advance_ms(uint64_t p_ms) { os->now += p_ms * 1000; }
	// One action "move" that sets the value, undone by setting it back.
	void move(int p_from, int p_to, UndoRedo::MergeMode p_mode) {
		undo_redo->create_action("move", p_mode);
		undo_redo->add_do_property(target, "value", p_to);
		undo_redo->add_undo_property(target, "value", p_from);
		undo_redo->commit_action();
	}
};

TEST_F(UndoRedoTest, CommitUndoAndRedoStepTheVersion) {
	TestCallable *changes = nullptr;
	undo_redo->connect("version_changed", make_test_callable(nullptr, &changes));
	move(0, 5, UndoRedo::MERGE_DISABLE);
	EXPECT_EQ(target->value, 5);
	EXPECT_EQ(undo_redo->get_current_action(), 0);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_TRUE(undo_redo->has_undo());
	EXPECT_FALSE(undo_redo->has_redo());
	EXPECT_EQ(undo_redo->get_current_action_name(), "move");

	EXPECT_TRUE(undo_redo->undo());
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(undo_redo->get_current_action(), -1);
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_FALSE(undo_redo->undo());
	EXPECT_EQ(undo_redo->get_current_action_name(), "");

	EXPECT_TRUE(undo_redo->redo());
	EXPECT_EQ(target->value, 5);
	EXPECT_FALSE(undo_redo->redo());
	EXPECT_EQ(changes->calls, 3);
	EXPECT_EQ(commits, (std::vector<std::string> { "move" }));

	// Recorded without running anything.
	undo_redo->create_action("quiet");
	undo_redo->add_do_property(target, "value", 9);
	undo_redo->commit_action(false);
	EXPECT_EQ(target->value, 5);
	EXPECT_EQ(undo_redo->get_version(), 3u);
	EXPECT_EQ(undo_redo->get_history_count(), 2);
}

TEST_F(UndoRedoTest, MergeAllWithin800MillisecondsMakesOneEntry) {
	undo_redo->create_action("move", UndoRedo::MERGE_ALL);
	undo_redo->add_do_method(method(&Target::a));
	undo_redo->add_undo_method(method(&Target::c));
	undo_redo->commit_action();
	advance_ms(100);
	undo_redo->create_action("move", UndoRedo::MERGE_ALL);
	undo_redo->add_do_method(method(&Target::b));
	undo_redo->add_undo_method(method(&Target::d));
	undo_redo->commit_action();

	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(undo_redo->get_version(), 2u);
	EXPECT_EQ(commits.size(), 1u);
	// The second commit ran only its own do-operation.
	EXPECT_EQ(target->log, (std::vector<std::string> { "a", "b" }));
	target->log.clear();
	undo_redo->undo();
	EXPECT_EQ(target->log, (std::vector<std::string> { "c", "d" }));
	target->log.clear();
	undo_redo->redo();
	EXPECT_EQ(target->log, (std::vector<std::string> { "a", "b" }));
}

TEST_F(UndoRedoTest, MergeEndsKeepsTheFirstUndoAndTheLastDo) {
	move(0, 1, UndoRedo::MERGE_ENDS);
	advance_ms(100);
	undo_redo->create_action("move", UndoRedo::MERGE_ENDS);
	undo_redo->add_do_property(target, "value", 2);
	undo_redo->add_undo_property(target, "value", 1); // Dropped: not force-kept.
	undo_redo->start_force_keep_in_merge_ends();
	undo_redo->add_undo_method(method(&Target::d));
	undo_redo->end_force_keep_in_merge_ends();
	undo_redo->commit_action();
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(target->value, 2);

	target->log.clear();
	undo_redo->undo();
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(target->log, (std::vector<std::string> { "set 0", "d" }));
	target->log.clear();
	undo_redo->redo();
	EXPECT_EQ(target->log, (std::vector<std::string> { "set 2" }));
}

TEST_F(UndoRedoTest, ActionsApartOrInAnotherOrderDoNotMerge) {
	move(0, 1, UndoRedo::MERGE_ALL);
	advance_ms(800);
	move(1, 2, UndoRedo::MERGE_ALL);
	EXPECT_EQ(undo_redo->get_history_count(), 2);

	undo_redo->create_action("move", UndoRedo::MERGE_ALL, true);
	undo_redo->commit_action();
	EXPECT_EQ(undo_redo->get_history_count(), 3);
	move(2, 3, UndoRedo::MERGE_DISABLE);
	EXPECT_EQ(undo_redo->get_history_count(), 4);
}

TEST_F(UndoRedoTest, BackwardUndoOperationsRunLastAddedFirst) {
	undo_redo->create_action("pair", UndoRedo::MERGE_DISABLE, true);
	undo_redo->add_undo_method(method(&Target::a));
	undo_redo->add_undo_method(method(&Target::b));
	undo_redo->commit_action();
	undo_redo->undo();
	EXPECT_EQ(target->log, (std::vector<std::string> { "b", "a" }));
}

TEST_F(UndoRedoTest, MaxStepsDropsTheOldestAction) {
	undo_redo->set_max_steps(2);
	for (int i = 0; i < 3; i++) {
		undo_redo->create_action("step " + itos(i));
		undo_redo->commit_action();
	}
	EXPECT_EQ(undo_redo->get_history_count(), 2);
	EXPECT_EQ(undo_redo->get_current_action(), 1);
	EXPECT_EQ(undo_redo->get_action_name(0), "step 1");
	EXPECT_EQ(int(undo_redo->get("max_steps")), 2);
}

TEST_F(UndoRedoTest, ReferencedObjectsAreFreedWhenTheHistoryForgetsThem) {
	// Created by an action that is then undone and replaced.
	Tracked *created = memnew(Tracked);
	undo_redo->create_action("create");
	undo_redo->add_do_reference(created);
	undo_redo->commit_action();
	undo_redo->undo();
	EXPECT_EQ(Tracked::deleted, 0);
	undo_redo->create_action("other");
	EXPECT_EQ(Tracked::deleted, 1);
	undo_redo->commit_action();

	// Removed by an action that falls off the history.
	Tracked *removed = memnew(Tracked);
	undo_redo->create_action("remove");
	undo_redo->add_undo_reference(removed);
	undo_redo->commit_action();
	undo_redo->clear_history();
	EXPECT_EQ(Tracked::deleted, 2);

	// Reference-counted objects are only released.
	Ref<RefCounted> counted;
	counted.instantiate();
	undo_redo->create_action("counted");
	undo_redo->add_do_reference(counted.ptr());
	undo_redo->commit_action();
	EXPECT_EQ(counted->get_reference_count(), 2);
	undo_redo->clear_history();
	EXPECT_EQ(counted->get_reference_count(), 1);
}

TEST_F(UndoRedoTest, NestedActionsJoinTheOuterOne) {
	undo_redo->create_action("outer");
	undo_redo->add_do_method(method(&Target::a));
	undo_redo->create_action("inner");
	undo_redo->add_do_method(method(&Target::b));
	undo_redo->commit_action();
	EXPECT_TRUE(target->log.empty());
	EXPECT_EQ(undo_redo->get_action_level(), 1);
	undo_redo->commit_action();
	EXPECT_EQ(target->log, (std::vector<std::string> { "a", "b" }));
	EXPECT_EQ(undo_redo->get_history_count(), 1);
	EXPECT_EQ(undo_redo->get_action_name(0), "outer");
}

TEST_F(UndoRedoTest, MisuseIsReported) {
	ErrorCapture capture;
	undo_redo->add_do_property(target, "value", 1);
	expect_report(capture, 0, "add_do_property", "Condition \"action_level <= 0\" is true.", "");
	undo_redo->commit_action();
	expect_report(capture, 1, "commit_action", "Condition \"action_level <= 0\" is true.", "");
	EXPECT_EQ(undo_redo->get_action_name(3), "");
	expect_report(capture, 2, "get_action_name", "Index p_id = 3 is out of bounds (actions.size() = 0).", "");

	undo_redo->create_action("open");
	EXPECT_FALSE(undo_redo->undo());
	expect_report(capture, 3, "undo", "Condition \"action_level > 0\" is true. Returning: false", "");
	EXPECT_EQ(undo_redo->get_history_count(), -1);
	EXPECT_EQ(undo_redo->get_current_action_name(), "");
	expect_report(capture, 5, "get_current_action_name", "Condition \"action_level > 0\" is true. Returning: \"\"", "");
	undo_redo->add_do_property(nullptr, "value", 1);
	expect_report(capture, 6, "add_do_property", "Parameter \"p_object\" is null.", "");
	undo_redo->add_do_method(Callable());
	expect_report(capture, 7, "add_do_method", "Condition \"!p_callable.is_valid()\" is true.", "");
	Target *gone = memnew(Target);
	TargetedCallable *stale = memnew(TargetedCallable);
	stale->target = gone->get_instance_id();
	memdelete(gone);
	undo_redo->add_do_method(Callable(stale));
	expect_report(capture, 8, "add_do_method", "Condition \"object_id.is_valid() && object == nullptr\" is true.", "");
	// A call that fails is reported and the next operation still runs.
	TargetedCallable *failing = memnew(TargetedCallable);
	failing->target = target->get_instance_id();
	failing->failure = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	undo_redo->add_do_method(Callable(failing));
	undo_redo->add_do_method(method(&Target::a));
	undo_redo->commit_action();
	ASSERT_EQ(capture.count(), 10u);
	const ErrorCapture::Report &failed = capture.reports()[9];
	EXPECT_EQ(failed.error + failed.message, "Error calling UndoRedo method operation 'test_function': 'Target::test_function': Method not found.");
	EXPECT_EQ(target->log, (std::vector<std::string> { "a" }));
}

} // namespace test_undo_redo
