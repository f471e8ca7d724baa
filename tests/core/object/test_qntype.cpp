#include "core/object/qntype.h"

#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct QNTypeTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(QNTypeTest, NameChainAndSealing) {
	QNType root(nullptr, "Root");
	root.initialize();
	QNType middle(&root, "Middle");
	QNType leaf(&middle, "Leaf");
	ASSERT_EQ(leaf.get_name_chain().size(), 3);
	EXPECT_EQ(leaf.get_name_chain()[0], StringName("Leaf"));
	EXPECT_EQ(leaf.get_name_chain()[2], StringName("Root"));
	EXPECT_EQ(leaf.get_super_type_name(), StringName("Middle"));
	EXPECT_TRUE(root.get_super_type_name().is_empty());

	root.bind_integer_constant(StringName(), "ROOT_VALUE", 7, false);
	middle.initialize();
	EXPECT_EQ(root.get_init_state(), QNType::InitState::SEALED);
	EXPECT_EQ(middle.get_init_state(), QNType::InitState::MUTABLE);

	// Inherited, but not the middle's own.
	EXPECT_TRUE(middle.get_constant_map(false).has("ROOT_VALUE"));
	EXPECT_FALSE(middle.get_constant_map(true).has("ROOT_VALUE"));

	ErrorCapture capture;
	root.bind_integer_constant(StringName(), "LATE", 1, false);
	EXPECT_EQ(capture.last_error(), "Condition \"init_state != InitState::MUTABLE\" is true.");
	EXPECT_FALSE(root.get_constant_map(true).has("LATE"));

	// Initialising twice reports and keeps the state.
	middle.initialize();
	EXPECT_EQ(capture.last_error(), "Condition \"init_state != InitState::UNINITIALIZED\" is true.");
	EXPECT_EQ(capture.reports().back().function, "initialize");
	EXPECT_EQ(middle.get_init_state(), QNType::InitState::MUTABLE);
}

TEST_F(QNTypeTest, ConstantsAndEnumerations) {
	QNType root(nullptr, "Root");
	root.initialize();
	root.bind_integer_constant("Mode", "MODE_A", 0, false);
	root.bind_integer_constant("Root.Mode", "MODE_B", 1, false);
	QNType child(&root, "Child");
	child.initialize();

	const AHashMap<StringName, QNType::EnumInfo *> &enums = root.get_enum_map(true);
	ASSERT_TRUE(enums.has("Mode"));
	EXPECT_FALSE(enums.has("Root.Mode"));
	EXPECT_EQ((*enums.getptr("Mode"))->constants.size(), 2u);
	// The child's full map borrows the parent's record.
	EXPECT_EQ(*child.get_enum_map(false).getptr("Mode"), *enums.getptr("Mode"));

	ErrorCapture capture;
	child.bind_integer_constant(StringName(), "OWN", 1, false);
	child.bind_integer_constant(StringName(), "OWN", 2, false);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Class 'Child' already has constant 'OWN'.");
	EXPECT_EQ(capture.last_error(), "Condition \"self_constant_map.has(p_name)\" is true.");
	// A parent's constant name may be bound again and replaces it.
	child.bind_integer_constant(StringName(), "MODE_A", 5, false);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(*child.get_constant_map(false).getptr("MODE_A"), 5);
	EXPECT_EQ(*root.get_constant_map(false).getptr("MODE_A"), 0);
}

TEST_F(QNTypeTest, Signals) {
	QNType root(nullptr, "Root");
	root.initialize();
	root.add_signal(MethodInfo("changed"));
	QNType child(&root, "Child");
	child.initialize();
	EXPECT_TRUE(child.get_signal_map(false).has("changed"));
	EXPECT_FALSE(child.get_signal_map(true).has("changed"));

	ErrorCapture capture;
	child.add_signal(MethodInfo("changed"));
	EXPECT_EQ(capture.last_message(), "Class 'Child' already has signal 'changed'.");
	child.add_signal(MethodInfo("moved"));
	EXPECT_TRUE(child.get_signal_map(true).has("moved"));
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(QNTypeTest, MembersOnlyOnTheMainThread) {
	QNType root(nullptr, "Root");
	root.initialize();
	ErrorCapture capture;
	std::thread worker([&root]() {
		root.bind_integer_constant(StringName(), "FROM_WORKER", 1, false);
		root.add_signal(MethodInfo("from_worker"));
	});
	worker.join();
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last_error(), "Condition \"!Thread::is_main_thread()\" is true.");
	EXPECT_FALSE(root.get_constant_map(true).has("FROM_WORKER"));
}

TEST_F(QNTypeTest, RegistryCore) {
	Object::initialize_class();
	RefCounted::initialize_class();
	EXPECT_TRUE(ClassDB::class_exists("RefCounted"));
	EXPECT_FALSE(ClassDB::class_exists("Nothing"));
	EXPECT_EQ(ClassDB::get_qntype("RefCounted"), &RefCounted::get_qntype_static());
	EXPECT_EQ(ClassDB::get_parent_class_or_empty("Nothing"), StringName());
	EXPECT_EQ(ClassDB::get_api_type("RefCounted"), ClassDB::API_CORE);

	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_api_type("Nothing"), ClassDB::API_NONE);
	EXPECT_EQ(capture.last_message(), "Cannot get class 'Nothing'.");
	EXPECT_EQ(capture.last_error(), "Parameter \"ti\" is null.");

	// Entering a class twice keeps the first record.
	ClassDB::_add_class(RefCounted::get_qntype_static(), &Object::get_qntype_static());
	EXPECT_EQ(capture.last_message(), "Class 'RefCounted' already exists.");

	// A class whose parent is not registered has no parent record.
	QNType orphan_parent(nullptr, "OrphanParent");
	QNType orphan(&orphan_parent, "Orphan");
	ClassDB::_add_class(orphan, &orphan_parent);
	EXPECT_EQ(capture.last_error(), "Condition \"!classes.has(ti.qntype->get_super_type_name())\" is true.");
	EXPECT_TRUE(ClassDB::class_exists("Orphan"));
}

TEST_F(QNTypeTest, CleanupLetsClassesRegisterAgain) {
	RefCounted::initialize_class();
	const QNType *before = &RefCounted::get_qntype_static();
	EXPECT_TRUE(ClassDB::class_exists("RefCounted"));
	ClassDB::cleanup();
	EXPECT_FALSE(ClassDB::class_exists("RefCounted"));
	RefCounted::initialize_class();
	EXPECT_TRUE(ClassDB::class_exists("RefCounted"));
	EXPECT_TRUE(ClassDB::class_exists("Object"));
	EXPECT_EQ(RefCounted::get_qntype_static().get_name(), StringName("RefCounted"));
	(void)before;
}

TEST(QNTypeDeathTest, LockCannotBeUpgraded) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				ClassDB::Lock read(ClassDB::Lock::READ);
				ClassDB::Lock write(ClassDB::Lock::WRITE);
			},
			"Lock can't be upgraded from read to write\\.");
}

TEST_F(QNTypeTest, NestedLocksTakeNothing) {
	ClassDB::Lock write(ClassDB::Lock::WRITE);
	// Queries under the write lock do not block.
	EXPECT_FALSE(ClassDB::class_exists("Nothing"));
	ClassDB::Lock nested(ClassDB::Lock::WRITE);
	ClassDB::Lock read(ClassDB::Lock::READ);
}

} // namespace
