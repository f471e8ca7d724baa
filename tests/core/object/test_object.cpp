#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/object_extension.h"
#include "core/object/object_test_support.h"
#include "core/object/qntype.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Records what the hooks of the test classes see.
std::vector<std::string> &hook_log() {
	static std::vector<std::string> log;
	return log;
}

class GlueBase : public Object {
	QNCLASS(GlueBase, Object);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "shared" || p_name == "base_only") {
			hook_log().push_back("base_set");
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "shared" || p_name == "base_only") {
			r_value = "base";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "base_property"));
	}
	void _validate_property(PropertyInfo &p_property) const {
		hook_log().push_back("base_validate");
	}
	void _notification(int p_what) {
		hook_log().push_back("base:" + std::to_string(p_what));
	}
	static void _bind_methods() {
		hook_log().push_back("bind GlueBase");
	}
};

class GlueDerived : public GlueBase {
	QNCLASS(GlueDerived, GlueBase);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "shared") {
			hook_log().push_back("derived_set");
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "shared") {
			r_value = "derived";
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::INT, "derived_property"));
	}
	void _validate_property(PropertyInfo &p_property) const {
		hook_log().push_back("derived_validate");
	}
	void _notification(int p_what) {
		hook_log().push_back("derived:" + std::to_string(p_what));
	}
	static void _bind_methods() {
		hook_log().push_back("bind GlueDerived");
	}
};

// Declares no hooks: the chains must not run the inherited ones twice.
class GlueLeaf : public GlueDerived {
	QNCLASS(GlueLeaf, GlueDerived);
};

// Cancels its own deletion while keep_alive is set.
class Stubborn : public Object {
	QNCLASS(Stubborn, Object);

public:
	bool keep_alive = true;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && keep_alive) {
			cancel_free();
		}
	}
};

// A class whose objects get no signal lock.
class Lockless : public Object {
	QNCLASS(Lockless, Object);

protected:
	virtual bool _uses_signal_mutex() const override { return false; }
};

// Used by the death test only: registered for the first time off the main
// thread.
class LateClass : public Object {
	QNCLASS(LateClass, Object);
};

// Counts the class-pointer tests it answers.
class PointerSpy : public RefCounted {
public:
	mutable int pointer_tests = 0;
	virtual bool _has_class_pointer(void *p_ptr) const override {
		pointer_tests++;
		return RefCounted::_has_class_pointer(p_ptr);
	}
};

class RecordingScript : public TestScriptInstance {
public:
	void notification(int p_notification, bool p_reversed) override {
		hook_log().push_back("script:" + std::to_string(p_notification));
	}
	String to_string(bool *r_valid) override {
		*r_valid = true;
		return "scripted";
	}
	~RecordingScript() { hook_log().push_back("script deleted"); }
};

struct ObjectTest : public ::testing::Test {
	ObjectEnvironment environment;
	void SetUp() override { hook_log().clear(); }
};

TEST_F(ObjectTest, DatabaseGrowsByDoubling) {
	EXPECT_EQ(ObjectDBTestAccess::slot_max(), 0u);
	Object *a = memnew(Object);
	EXPECT_EQ(ObjectDBTestAccess::slot_max(), 1u);
	Object *b = memnew(Object);
	EXPECT_EQ(ObjectDBTestAccess::slot_max(), 2u);
	Object *c = memnew(Object);
	EXPECT_EQ(ObjectDBTestAccess::slot_max(), 4u);
	EXPECT_EQ(ObjectDB::get_object_count(), 3);

	EXPECT_EQ(ObjectDB::get_instance(a->get_instance_id()), a);
	EXPECT_EQ(ObjectDB::get_instance(c->get_instance_id()), c);
	memdelete(a);
	memdelete(b);
	memdelete(c);
	EXPECT_EQ(ObjectDB::get_object_count(), 0);
}

TEST_F(ObjectTest, StaleIdsResolveToNull) {
	Object *first = memnew(Object);
	const ObjectID first_id = first->get_instance_id();
	memdelete(first);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	// The same slot, a new validator.
	Object *second = memnew(Object);
	const ObjectID second_id = second->get_instance_id();
	EXPECT_EQ(uint64_t(second_id) & 0xFFFFFF, uint64_t(first_id) & 0xFFFFFF);
	EXPECT_NE(second_id, first_id);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(second_id), second);
	memdelete(second);

	// The null id names nothing; an id beyond the table is reported.
	EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(1) << 20 | uint64_t(1) << 24)), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"slot >= slot_max.load(std::memory_order_acquire)\" is true. Returning: nullptr");
}

TEST_F(ObjectTest, ValidatorWrapsPastZero) {
	ObjectDBTestAccess::set_validator_counter((uint64_t(1) << 39) - 2);
	Object *a = memnew(Object);
	EXPECT_EQ((uint64_t(a->get_instance_id()) >> 24) & ((uint64_t(1) << 39) - 1), (uint64_t(1) << 39) - 1);
	Object *b = memnew(Object);
	EXPECT_EQ((uint64_t(b->get_instance_id()) >> 24) & ((uint64_t(1) << 39) - 1), 1u);
	EXPECT_EQ(ObjectDB::get_instance(b->get_instance_id()), b);
	memdelete(a);
	memdelete(b);
}

TEST_F(ObjectTest, ReferenceCountedIdsHaveTheHighBit) {
	Object *plain = memnew(Object);
	RefCounted *counted = memnew(RefCounted);
	EXPECT_FALSE(plain->get_instance_id().is_ref_counted());
	EXPECT_TRUE(counted->get_instance_id().is_ref_counted());
	EXPECT_TRUE(uint64_t(counted->get_instance_id()) >> 63);
	memdelete(plain);
	memdelete(counted); // Never handed to a Ref: deleted explicitly.
}

TEST_F(ObjectTest, PredeleteCanCancel) {
	Stubborn *object = memnew(Stubborn);
	RecordingScript *script = memnew(RecordingScript);
	// The script instance is the object's to delete.
	ObjectTestAccess::set_script_instance(object, script);
	const ObjectID id = object->get_instance_id();

	memdelete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), object); // Still alive.
	EXPECT_EQ(object->get_script_instance(), script);

	hook_log().clear();
	object->keep_alive = false;
	memdelete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	// Reversed order: the script first; then the final notification; then
	// the script instance is deleted.
	const std::vector<std::string> expected = { "script:1", "script:3", "script deleted" };
	EXPECT_EQ(hook_log(), expected);
}

TEST_F(ObjectTest, PostInitialization) {
	Object *object = memnew(Object);
	EXPECT_TRUE(ObjectTestAccess::has_signal_lock(object));
	EXPECT_EQ(ObjectTestAccess::type_cache(object), &Object::get_qntype_static());
	EXPECT_TRUE(ClassDB::class_exists("Object"));
	memdelete(object);

	Lockless *lockless = memnew(Lockless);
	EXPECT_FALSE(ObjectTestAccess::has_signal_lock(lockless));
	memdelete(lockless);

	// Without the engine's creation routine there is no post-initialisation.
	Object *raw = new ("") Object;
	EXPECT_FALSE(ObjectTestAccess::has_signal_lock(raw));
	memdelete(raw);
}

TEST_F(ObjectTest, ClassesRegisterParentsFirst) {
	GlueLeaf *leaf = memnew(GlueLeaf);
	const std::vector<std::string> binds = { "bind GlueBase", "bind GlueDerived" };
	// The leaf declares no _bind_methods of its own: nothing is bound twice.
	std::vector<std::string> log;
	for (const std::string &line : hook_log()) {
		if (line.rfind("bind", 0) == 0) {
			log.push_back(line);
		}
	}
	EXPECT_EQ(log, binds);
	EXPECT_TRUE(ClassDB::is_parent_class("GlueLeaf", "GlueBase"));
	EXPECT_TRUE(ClassDB::is_parent_class("GlueLeaf", "GlueLeaf"));
	EXPECT_TRUE(ClassDB::is_parent_class("GlueLeaf", "Object"));
	EXPECT_FALSE(ClassDB::is_parent_class("GlueBase", "GlueLeaf"));
	EXPECT_FALSE(ClassDB::is_parent_class("NoSuchClass", "Object"));
	EXPECT_EQ(ClassDB::get_parent_class("GlueLeaf"), StringName("GlueDerived"));
	EXPECT_EQ(leaf->get_class(), "GlueLeaf");
	EXPECT_TRUE(leaf->is_class("GlueDerived"));
	EXPECT_TRUE(leaf->_is_class_bind_compat("Object"));
	EXPECT_FALSE(leaf->is_class("RefCounted"));
	const Vector<StringName> &chain = leaf->get_qntype().get_name_chain();
	ASSERT_EQ(chain.size(), 4);
	EXPECT_EQ(chain[0], StringName("GlueLeaf"));
	EXPECT_EQ(chain[3], StringName("Object"));
	memdelete(leaf);
}

TEST_F(ObjectTest, PropertyAndNotificationChains) {
	GlueLeaf *leaf = memnew(GlueLeaf);
	hook_log().clear();

	// Set: base classes get the first chance; get: the most derived answers.
	EXPECT_TRUE(ObjectTestAccess::set_chain(leaf, "shared", 1));
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "base_set" }));
	Variant value;
	EXPECT_TRUE(ObjectTestAccess::get_chain(leaf, "shared", value));
	EXPECT_EQ(String(value), "derived");
	EXPECT_TRUE(ObjectTestAccess::get_chain(leaf, "base_only", value));
	EXPECT_EQ(String(value), "base");
	EXPECT_FALSE(ObjectTestAccess::get_chain(leaf, "missing", value));

	hook_log().clear();
	leaf->notification(7);
	leaf->notification(8, true);
	const std::vector<std::string> order = { "base:7", "derived:7", "derived:8", "base:8" };
	EXPECT_EQ(hook_log(), order);

	hook_log().clear();
	PropertyInfo info;
	leaf->validate_property(info);
	EXPECT_EQ(hook_log(), std::vector<std::string>({ "base_validate", "derived_validate" }));
	memdelete(leaf);
}

std::vector<std::string> property_names(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &info : p_list) {
		const bool category = info.usage == PROPERTY_USAGE_CATEGORY;
		names.push_back((category ? "#" : "") + std::string(info.name.utf8().get_data()));
	}
	return names;
}

TEST_F(ObjectTest, PropertyListCategories) {
	GlueLeaf *leaf = memnew(GlueLeaf);
	List<PropertyInfo> forward;
	leaf->get_property_list(&forward);
	const std::vector<std::string> expected_forward = { "#GlueBase", "base_property", "#GlueDerived", "derived_property", "#GlueLeaf", "script" };
	EXPECT_EQ(property_names(forward), expected_forward);
	ASSERT_FALSE(forward.is_empty());
	EXPECT_EQ(forward.front()->get().hint_string, "GlueBase");
	EXPECT_EQ(forward.front()->get().type, Variant::NIL);

	List<PropertyInfo> reversed;
	leaf->get_property_list(&reversed, true);
	const std::vector<std::string> expected_reversed = { "#GlueLeaf", "#GlueDerived", "derived_property", "#GlueBase", "base_property", "script" };
	EXPECT_EQ(property_names(reversed), expected_reversed);
	memdelete(leaf);

	Ref<WeakRef> weak;
	weak.instantiate();
	List<PropertyInfo> weak_list;
	weak->get_property_list(&weak_list);
	EXPECT_EQ(property_names(weak_list), std::vector<std::string>({ "#RefCounted", "#WeakRef", "script" }));
	List<PropertyInfo> weak_reversed;
	weak->get_property_list(&weak_reversed, true);
	EXPECT_EQ(property_names(weak_reversed), std::vector<std::string>({ "#WeakRef", "#RefCounted", "script" }));
}

TEST_F(ObjectTest, Casting) {
	EXPECT_EQ(Object::cast_to<RefCounted>(static_cast<Object *>(nullptr)), nullptr);
	EXPECT_EQ(Object::cast_to<GlueBase>(static_cast<Object *>(nullptr)), nullptr);
	EXPECT_EQ(Object::cast_to<Object>(static_cast<Object *>(nullptr)), nullptr);

	GlueLeaf *leaf = memnew(GlueLeaf);
	Object *object = leaf;
	EXPECT_EQ(Object::cast_to<GlueBase>(object), leaf);
	EXPECT_EQ(Object::cast_to<GlueLeaf>(object), leaf);
	EXPECT_EQ(Object::cast_to<RefCounted>(object), nullptr);
	EXPECT_EQ(Object::cast_to<Stubborn>(object), nullptr);
	const Object *const_object = leaf;
	EXPECT_EQ(Object::cast_to<GlueDerived>(const_object), leaf);
	memdelete(leaf);

	// A class with an ancestry bit is a bit test: no virtual call.
	PointerSpy *spy = memnew(PointerSpy);
	EXPECT_EQ(Object::cast_to<RefCounted>(static_cast<Object *>(spy)), spy);
	EXPECT_EQ(spy->pointer_tests, 0);
	EXPECT_EQ(Object::cast_to<WeakRef>(static_cast<Object *>(spy)), nullptr);
	EXPECT_EQ(spy->pointer_tests, 1);
	memdelete(spy);
}

TEST_F(ObjectTest, TextForm) {
	Object *object = memnew(Object);
	EXPECT_EQ(object->to_string(), "<Object#" + itos(int64_t(object->get_instance_id())) + ">");
	EXPECT_EQ(object->get_class_name_for_saving(), "Object");
	ObjectTestAccess::set_script_instance(object, memnew(RecordingScript));
	EXPECT_EQ(object->to_string(), "scripted");
	memdelete(object);
}

// Binding callbacks that record what happens.
void *create_binding(void *p_token, void *p_instance) {
	hook_log().push_back("create");
	return p_token;
}
void free_binding(void *p_token, void *p_instance, void *p_binding) {
	hook_log().push_back("free " + std::to_string(reinterpret_cast<uintptr_t>(p_token)));
}

TEST_F(ObjectTest, InstanceBindings) {
	Object *object = memnew(Object);
	void *const t1 = reinterpret_cast<void *>(uintptr_t(1));
	void *const t2 = reinterpret_cast<void *>(uintptr_t(2));
	void *const t3 = reinterpret_cast<void *>(uintptr_t(3));

	// No callbacks: nothing is made.
	EXPECT_EQ(object->get_instance_binding(t1, nullptr), nullptr);
	EXPECT_EQ(ObjectTestAccess::binding_count(object), 0u);

	Object::BindingCallbacks callbacks;
	callbacks.create_binding = create_binding;
	callbacks.free_binding = free_binding;
	EXPECT_EQ(object->get_instance_binding(t1, &callbacks), t1);
	EXPECT_EQ(object->get_instance_binding(t2, &callbacks), t2);
	EXPECT_EQ(object->get_instance_binding(t3, &callbacks), t3);
	EXPECT_EQ(object->get_instance_binding(t2, &callbacks), t2); // Found, not made again.
	EXPECT_TRUE(object->has_instance_binding(t2));

	// Freeing the middle one keeps the other two in order.
	object->free_instance_binding(t2);
	EXPECT_FALSE(object->has_instance_binding(t2));
	ASSERT_EQ(ObjectTestAccess::binding_count(object), 2u);
	EXPECT_EQ(ObjectTestAccess::binding_token(object, 0), t1);
	EXPECT_EQ(ObjectTestAccess::binding_token(object, 1), t3);

	memdelete(object);
	const std::vector<std::string> expected = { "create", "create", "create", "free 2", "free 1", "free 3" };
	EXPECT_EQ(hook_log(), expected);

	// Record 0 is set once; a second set is refused.
	Object *other = memnew(Object);
	other->set_instance_binding(t1, t1, &callbacks);
	ErrorCapture capture;
	other->set_instance_binding(t2, t2, &callbacks);
	EXPECT_EQ(capture.last_error(), "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	EXPECT_EQ(other->get_instance_binding(t1, nullptr), t1);
	memdelete(other);
}

// An extension record whose virtual lookup answers by name.
void *virtual_lookup(void *p_class_userdata, QNExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	const StringName &name = *static_cast<const StringName *>(p_name);
	return name == "_ready" ? reinterpret_cast<void *>(uintptr_t(0x1234)) : nullptr;
}

TEST_F(ObjectTest, ExtensionVirtualsAndTypes) {
	Object::initialize_class();
	ObjectQNExtension extension;
	extension.class_name = "ExtThing";
	extension.parent_class_name = "Object";
	// Any address stands for the library token; only its identity counts.
	int token = 0;
	extension.library = reinterpret_cast<QNExtension *>(&token);
	extension.get_virtual_data_callback = virtual_lookup;
	extension.call_virtual_callback = [](QNExtensionClassInstancePtr, QNExtensionConstStringNamePtr, void *, const QNExtensionConstTypePtr *, QNExtensionTypePtr) {};
	extension.create_qntype();
	ASSERT_NE(extension.qntype, nullptr);
	{
		ErrorCapture capture;
		extension.create_qntype();
		EXPECT_EQ(capture.last_error(), "Condition \"qntype\" is true.");
	}

	Object *object = memnew(Object);
	ObjectTestAccess::set_extension(object, &extension, nullptr);
	object->refresh_type_cache();
	EXPECT_EQ(object->get_class(), "ExtThing");
	EXPECT_TRUE(object->is_class("Object"));
	EXPECT_EQ(object->get_class_name_for_extension(extension.library), StringName("ExtThing"));

	void *function = nullptr;
	object->_qnvirtual_resolve(0, function, "_ready", false);
	EXPECT_EQ(function, reinterpret_cast<void *>(uintptr_t(0x1234)));
	object->_qnvirtual_resolve(0, function, "_process", false);
	EXPECT_EQ(function, reinterpret_cast<void *>(~uintptr_t(0)));

	ObjectTestAccess::set_extension(object, nullptr, nullptr);
	object->refresh_type_cache();
	EXPECT_EQ(object->get_class(), "Object");
	memdelete(object);

	extension.destroy_qntype();
	ErrorCapture capture;
	extension.destroy_qntype();
	EXPECT_EQ(capture.last_error(), "Condition \"!qntype\" is true.");
}

TEST(ObjectDeathTest, LeakReportAtExit) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				Thread::make_main_thread();
				StringName::setup();
				memnew(Object);
				ObjectDB::cleanup();
				_exit(0);
			},
			::testing::ExitedWithCode(0), "1 ObjectDB instance was leaked at exit \\(run with `--verbose` for details\\)\\.");
	EXPECT_EXIT(
			{
				Thread::make_main_thread();
				StringName::setup();
				memnew(Object);
				memnew(Object);
				ObjectDB::cleanup();
				_exit(0);
			},
			::testing::ExitedWithCode(0), "2 ObjectDB instances were leaked at exit");
}

#ifndef NDEBUG
TEST(ObjectDeathTest, ClassesRegisterOnTheMainThread) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				Thread::make_main_thread();
				StringName::setup();
				std::thread worker([]() { LateClass::initialize_class(); });
				worker.join();
			},
			"was first registered outside the main thread");
}
#endif

} // namespace
