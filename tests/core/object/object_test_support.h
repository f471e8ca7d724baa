#pragma once

// Helpers shared by the Variant and object-model tests: the environment that
// values and objects need for one test, looks into the object database, and
// printers for GoogleTest.

#include "core/base/thread.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/string_test_support.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_pools.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a Variant as its type and text.
inline void PrintTo(const Variant &p_variant, std::ostream *p_stream) {
	*p_stream << Variant::get_type_name(p_variant.get_type()).utf8().get_data() << "(" << p_variant.stringify().utf8().get_data() << ")";
}

// The calling thread as the main thread, the name table and the built-in
// method tables of the value types for the length of a test, and at its end
// the clean-up of
// the class registry and the object database, so every test starts with an
// empty table of objects and unregistered classes. Every object made under it
// must be gone before it ends.
class ObjectEnvironment {
public:
	ObjectEnvironment() {
		Thread::make_main_thread(); // Classes register on the main thread.
		StringName::setup();
		Variant::register_variant_methods();
		Variant::register_value_accessors();
	}
	~ObjectEnvironment() {
		EXPECT_EQ(ObjectDB::get_object_count(), 0) << "objects outlived the test";
		ClassDB::cleanup_defaults();
		ClassDB::cleanup();
		ObjectDB::cleanup();
		Variant::unregister_value_accessors();
		Variant::unregister_variant_methods();
		StringName::cleanup();
	}
	ObjectEnvironment(const ObjectEnvironment &) = delete;
	ObjectEnvironment &operator=(const ObjectEnvironment &) = delete;
};

struct ObjectDBTestAccess {
	static uint32_t slot_max() { return ObjectDB::slot_max.load(); }
	static void set_validator_counter(uint64_t p_value) { ObjectDB::validator_counter = p_value; }
	static uint64_t validator_counter() { return ObjectDB::validator_counter; }
};

struct ObjectTestAccess {
	static bool has_signal_lock(const Object *p_object) { return p_object->signal_lock != nullptr; }
	static const QNType *type_cache(const Object *p_object) { return p_object->_type_cache; }
	static uint32_t binding_count(const Object *p_object) { return p_object->_instance_binding_count; }
	static void *binding_token(const Object *p_object, uint32_t p_index) { return p_object->_instance_bindings[p_index].token; }
	static void set_script_instance(Object *p_object, ScriptInstance *p_instance) { p_object->script_instance = p_instance; }
	static bool set_chain(Object *p_object, const StringName &p_name, const Variant &p_value) { return p_object->_set_chain(p_name, p_value); }
	static bool get_chain(const Object *p_object, const StringName &p_name, Variant &r_value) { return p_object->_get_chain(p_name, r_value); }
	static void set_extension(Object *p_object, ObjectQNExtension *p_extension, void *p_instance) {
		p_object->_extension = p_extension;
		p_object->_extension_instance = p_instance;
	}
};

struct RefCountedTestAccess {
	static uint32_t refcount_init(const RefCounted *p_object) { return p_object->refcount_init.load(); }
};
