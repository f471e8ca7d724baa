#include "core/object/class_db.h"

#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "core/object/object_extension.h"
#include "core/object/object_test_support.h"
#include "core/object/qntype.h"
#include "core/object/ref_counted.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace class_db_test {

int &postinitialized_count() {
	static int count = 0;
	return count;
}

class Shelf : public Object {
	QNCLASS(Shelf, Object);

public:
	enum Layout {
		LAYOUT_ROW,
		LAYOUT_GRID,
	};
	static constexpr int64_t SHELF_LIMIT = 12;

	int64_t width = 3;
	int64_t slots[3] = { 10, 20, 30 };

	void set_width(int64_t p_width) { width = p_width; }
	int64_t get_width() const { return width; }
	void set_slot(int p_index, int64_t p_value) { slots[p_index] = p_value; }
	int64_t get_slot(int p_index) const { return slots[p_index]; }
	int64_t scaled(int64_t p_factor, int64_t p_offset) const { return width * p_factor + p_offset; }
	Variant gather(const Variant **p_args, int p_count, Callable::CallError &r_error) { return p_count; }
	static int64_t capacity(int64_t p_rows) { return p_rows * SHELF_LIMIT; }

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized_count()++;
		}
	}
	static void _bind_methods();
};

class WideShelf : public Shelf {
	QNCLASS(WideShelf, Shelf);

public:
	int64_t depth = 2;
	void set_depth(int64_t p_depth) { depth = p_depth; }
	int64_t get_depth() const { return depth; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_depth", &WideShelf::set_depth);
		ClassDB::bind_method("get_depth", &WideShelf::get_depth);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "depth"), "set_depth", "get_depth");
	}
};

class Furniture : public Object {
	QNCLASS(Furniture, Object);
};

class Fitting : public Object {
	QNCLASS(Fitting, Object);
};

class Counter : public RefCounted {
	QNCLASS(Counter, RefCounted);
};

// Never registered.
class Stray : public Object {
	QNCLASS(Stray, Object);

public:
	void poke() {}
};

} // namespace class_db_test

QUARN_VARIANT_ENUM(class_db_test::Shelf::Layout)

namespace class_db_test {

void Shelf::_bind_methods() {
	ClassDB::bind_method("set_width", &Shelf::set_width);
	ClassDB::bind_method("get_width", &Shelf::get_width);
	ClassDB::bind_method("set_slot", &Shelf::set_slot);
	ClassDB::bind_method("get_slot", &Shelf::get_slot);
	ClassDB::bind_method("scaled", &Shelf::scaled, Variant(1));
	ClassDB::bind_vararg_method("gather", &Shelf::gather, MethodInfo("gather"));
	ClassDB::bind_static_method(get_class_static(), "capacity", &Shelf::capacity, Variant(2));

	ClassDB::add_property_group(get_class_static(), "Size", "size_", 2);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "width"), "set_width", "get_width");
	ClassDB::add_property_subgroup(get_class_static(), "Slots", "slot_");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "slot_1"), "set_slot", "get_slot", 1);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "fixed_width", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), StringName(), "get_width");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "hidden_width", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_width", StringName());
	ClassDB::add_array_count_property(get_class_static(), "Items", "item_count", "set_width", "get_width", "item_");
	ClassDB::add_property_array(get_class_static(), "items", "item_");

	ClassDB::add_signal(get_class_static(), MethodInfo("resized"));
	QUARN_BIND_CONSTANT(SHELF_LIMIT);
	QUARN_BIND_ENUM_CONSTANT(LAYOUT_ROW);
	QUARN_BIND_ENUM_CONSTANT(LAYOUT_GRID);
}

struct ClassDBTest : public ::testing::Test {
	ObjectEnvironment environment;

	void SetUp() override {
		ClassDB::register_class<Shelf>();
		ClassDB::register_class<WideShelf>();
		ClassDB::register_abstract_class<Furniture>();
		ClassDB::register_internal_class<Fitting>();
		ClassDB::register_class<Counter>();
	}
};

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		names.push_back(pi.name.utf8().get_data());
	}
	return names;
}

TEST_F(ClassDBTest, InstantiationFollowsTheRegistration) {
	Object *shelf = ClassDB::instantiate("Shelf");
	ASSERT_NE(shelf, nullptr);
	EXPECT_EQ(shelf->get_class(), "Shelf");
	memdelete(shelf);

	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Furniture"), nullptr);
	expect_report(capture, 0, "_instantiate_internal", "Parameter \"ti->creation_func\" is null.", "Class 'Furniture' or its base class cannot be instantiated.");
	EXPECT_EQ(ClassDB::instantiate("Fitting"), nullptr);
	expect_report(capture, 1, "_instantiate_internal", "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'Fitting' isn't exposed.");
	EXPECT_EQ(ClassDB::instantiate("Nothing"), nullptr);
	expect_report(capture, 2, "_instantiate_internal", "Parameter \"ti\" is null.", "Cannot get class 'Nothing'.");
	ClassDB::set_class_enabled("Shelf", false);
	EXPECT_EQ(ClassDB::instantiate("Shelf"), nullptr);
	expect_report(capture, 3, "_instantiate_internal", "Condition \"ti->disabled\" is true. Returning: nullptr", "Class 'Shelf' is disabled.");
	EXPECT_FALSE(ClassDB::is_class_enabled("Shelf"));
	ClassDB::set_class_enabled("Shelf", true);
	EXPECT_EQ(capture.count(), 4u);

	Object *fitting = ClassDB::instantiate_any("Fitting");
	ASSERT_NE(fitting, nullptr);
	EXPECT_EQ(fitting->get_class(), "Fitting");
	memdelete(fitting);

	// An old name creates its replacement.
	ClassDB::add_compatibility_class("Cupboard", "Shelf");
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Cupboard"), StringName("Shelf"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Shelf"), StringName("Shelf"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Nothing"), StringName("Nothing"));
	Object *cupboard = ClassDB::instantiate("Cupboard");
	ASSERT_NE(cupboard, nullptr);
	EXPECT_EQ(cupboard->get_class(), "Shelf");
	memdelete(cupboard);

	EXPECT_TRUE(ClassDB::can_instantiate("Shelf"));
	EXPECT_FALSE(ClassDB::can_instantiate("Furniture"));
	EXPECT_FALSE(ClassDB::can_instantiate("Fitting"));
	EXPECT_TRUE(ClassDB::is_abstract("Furniture"));
	EXPECT_FALSE(ClassDB::is_abstract("Fitting"));
	EXPECT_FALSE(ClassDB::is_virtual("Shelf"));
	EXPECT_TRUE(ClassDB::is_class_exposed("Furniture"));
	EXPECT_FALSE(ClassDB::is_class_exposed("Fitting"));
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_FALSE(ClassDB::can_instantiate("Nothing"));
	expect_report(capture, 4, "can_instantiate", "Method/function failed. Returning: false", "Cannot get class 'Nothing'.");
}

TEST_F(ClassDBTest, NotificationAndReferenceFlags) {
	postinitialized_count() = 0;
	Object *plain = ClassDB::instantiate_without_notification("Shelf");
	EXPECT_EQ(postinitialized_count(), 0);
	Object *notified = ClassDB::instantiate("Shelf");
	EXPECT_EQ(postinitialized_count(), 1);
	memdelete(plain);
	memdelete(notified);

	Object *fresh = ClassDB::instantiate("Counter");
	EXPECT_FALSE(Object::cast_to<RefCounted>(fresh)->is_referenced());
	memdelete(fresh);
	Object *held = ClassDB::instantiate_initialized_reference("Counter");
	RefCounted *rc = Object::cast_to<RefCounted>(held);
	EXPECT_TRUE(rc->is_referenced());
	EXPECT_EQ(rc->get_reference_count(), 1);
	if (rc->unreference()) {
		memdelete(rc);
	}
}

TEST_F(ClassDBTest, ClassQueries) {
	LocalVector<StringName> list;
	list.push_back("zzz");
	ClassDB::get_class_list(list);
	ASSERT_EQ(list.size(), 8u);
	EXPECT_EQ(list[0], StringName("zzz")); // Kept in front, not sorted.
	const char *sorted[] = { "Counter", "Fitting", "Furniture", "Object", "RefCounted", "Shelf", "WideShelf" };
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(list[i + 1], StringName(sorted[i]));
	}

	Vector<StringName> chain;
	EXPECT_TRUE(ClassDB::get_inheritance_chain("WideShelf", chain));
	ASSERT_EQ(chain.size(), 3);
	EXPECT_EQ(chain[0], StringName("WideShelf"));
	EXPECT_EQ(chain[2], StringName("Object"));
	EXPECT_FALSE(ClassDB::get_inheritance_chain("Nothing", chain));

	EXPECT_TRUE(ClassDB::is_parent_class("WideShelf", "Shelf"));
	EXPECT_TRUE(ClassDB::is_parent_class("Shelf", "Shelf"));
	EXPECT_FALSE(ClassDB::is_parent_class("Shelf", "WideShelf"));
	EXPECT_FALSE(ClassDB::is_parent_class("Nothing", "Object"));

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("Shelf", inheriters);
	ASSERT_EQ(inheriters.size(), 1u);
	EXPECT_EQ(inheriters[0], StringName("WideShelf"));
	List<StringName> direct;
	ClassDB::get_direct_inheriters_from_class("RefCounted", &direct);
	ASSERT_EQ(direct.size(), 1);
	EXPECT_EQ(direct.front()->get(), StringName("Counter"));

	EXPECT_EQ(ClassDB::get_parent_class_or_empty("Nothing"), StringName());
	EXPECT_EQ(ClassDB::get_api_type("Shelf"), ClassDB::API_CORE);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_api_type("Nothing"), ClassDB::API_NONE);
	expect_report(capture, 0, "get_api_type", "Parameter \"ti\" is null.", "Cannot get class 'Nothing'.");
	EXPECT_EQ(ClassDB::get_parent_class("Nothing"), StringName());
	expect_report(capture, 1, "get_parent_class", "Parameter \"ti\" is null.", "Cannot get class 'Nothing'.");
}

TEST_F(ClassDBTest, MethodsAreBoundOnce) {
	EXPECT_TRUE(ClassDB::has_method("WideShelf", "get_width"));
	EXPECT_FALSE(ClassDB::has_method("WideShelf", "get_width", true));
	EXPECT_EQ(ClassDB::get_method("WideShelf", "get_width"), ClassDB::get_method("Shelf", "get_width"));
	EXPECT_EQ(ClassDB::get_method("Shelf", "get_depth"), nullptr);

	ErrorCapture capture;
	MethodBind *first = ClassDB::get_method("Shelf", "set_width");
	EXPECT_EQ(ClassDB::bind_method("set_width", &Shelf::set_width), nullptr);
	expect_report(capture, 0, "bind_methodfi", "Method/function failed. Returning: nullptr", "Method already bound 'Shelf::set_width'.");
	EXPECT_EQ(ClassDB::bind_vararg_method("gather", &Shelf::gather, MethodInfo("gather")), nullptr);
	expect_report(capture, 1, "_bind_vararg_method", "Method/function failed. Returning: nullptr", "Method already bound: 'Shelf::gather'.");
	EXPECT_EQ(ClassDB::get_method("Shelf", "set_width"), first);
	EXPECT_EQ(capture.count(), 2u);

	// A compatibility form under the same name is found by its own hash and
	// marked deprecated; the current form is not.
	MethodBind *compat = ClassDB::bind_compatibility_method("set_width", &Shelf::set_slot);
	ASSERT_NE(compat, nullptr);
	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_by_hash("WideShelf", "set_width", compat->get_hash(), &exists, &deprecated), compat);
	EXPECT_TRUE(exists);
	EXPECT_TRUE(deprecated);
	deprecated = false;
	EXPECT_EQ(ClassDB::get_method_by_hash("WideShelf", "set_width", first->get_hash(), &exists, &deprecated), first);
	EXPECT_FALSE(deprecated);
	exists = true;
	EXPECT_EQ(ClassDB::get_method_by_hash("Shelf", "nothing", 0, &exists, nullptr), nullptr);
	EXPECT_TRUE(exists); // Untouched when nothing of that name exists.
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Shelf", "set_width");
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(hashes[0], compat->get_hash());

	// Defaults fill the last parameters in order.
	MethodBind *scaled = ClassDB::get_method("Shelf", "scaled");
	ASSERT_NE(scaled, nullptr);
	EXPECT_FALSE(scaled->has_default_argument(0));
	EXPECT_EQ(scaled->get_default_argument(1), Variant(1));
	EXPECT_EQ(scaled->get_hint_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));

	MethodBind *capacity = ClassDB::get_method("WideShelf", "capacity");
	ASSERT_NE(capacity, nullptr);
	EXPECT_EQ(capacity->get_instance_class(), StringName("Shelf"));
	EXPECT_EQ(capacity->get_hint_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	Callable::CallError ce;
	EXPECT_EQ(capacity->call(nullptr, nullptr, 0, ce), Variant(24));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("WideShelf", "scaled", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("WideShelf", "scaled", &valid, true), 0);
	EXPECT_FALSE(valid);

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Shelf", "scaled", &info));
	EXPECT_EQ(info.name, "scaled");
	EXPECT_EQ(info.id, scaled->get_method_id());
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_EQ(info.arguments.size(), 2);
	EXPECT_EQ(info.arguments[0].type, Variant::INT);
	EXPECT_EQ(info.return_value.type, Variant::INT);
	ASSERT_EQ(info.default_arguments.size(), 1);
	EXPECT_EQ(info.default_arguments[0], Variant(1));
	ASSERT_TRUE(ClassDB::get_method_info("Shelf", "gather", &info));
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));

	List<MethodInfo> own;
	ClassDB::get_method_list("WideShelf", &own, true);
	ASSERT_EQ(own.size(), 2);
	EXPECT_EQ(own.front()->get().name, "set_depth");
	// Object's own methods come with every class.
	List<MethodInfo> object_methods;
	ClassDB::get_method_list("Object", &object_methods, true);
	List<MethodInfo> all;
	ClassDB::get_method_list("WideShelf", &all);
	EXPECT_EQ(all.size(), 9 + object_methods.size());
	List<Pair<MethodInfo, uint32_t>> with_compat;
	ClassDB::get_method_list_with_compatibility("Shelf", &with_compat, true);
	ASSERT_EQ(with_compat.size(), 8);
	EXPECT_EQ(with_compat.back()->get().second, compat->get_hash());
	// A disabled class lists nothing of its own.
	ClassDB::set_class_enabled("WideShelf", false);
	all.clear();
	ClassDB::get_method_list("WideShelf", &all);
	EXPECT_EQ(all.size(), 7 + object_methods.size());
	EXPECT_FALSE(ClassDB::get_method_info("WideShelf", "set_depth", nullptr));
	ClassDB::set_class_enabled("WideShelf", true);

	ClassDB::set_method_flags("Shelf", "set_width", METHOD_FLAG_EDITOR);
	EXPECT_EQ(first->get_hint_flags(), uint32_t(METHOD_FLAG_EDITOR));
	ClassDB::set_method_flags("Shelf", "nothing", METHOD_FLAG_EDITOR);
	expect_report(capture, 2, "set_method_flags", "Condition \"!check->method_map.has(p_method)\" is true.", "");
}

TEST_F(ClassDBTest, BindingToAnUnknownClassIsRefused) {
	// Stray never registered: its binds have no class to go to.
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::bind_method("poke", &Stray::poke), nullptr);
	expect_report(capture, 0, "bind_methodfi", "Method/function failed. Returning: nullptr", "Couldn't bind method 'poke' for instance 'Stray'.");
	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "poke", nullptr, 0), nullptr);
	expect_report(capture, 1, "bind_methodfi", "Parameter \"p_bind\" is null.", "");
}

TEST_F(ClassDBTest, PropertiesGoThroughTheirAccessors) {
	Object *object = ClassDB::instantiate("WideShelf");
	WideShelf *shelf = Object::cast_to<WideShelf>(object);
	ASSERT_NE(shelf, nullptr);

	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(shelf, "width", 9, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(shelf->width, 9);
	EXPECT_TRUE(ClassDB::set_property(shelf, "depth", 5, &valid));
	EXPECT_EQ(shelf->depth, 5);
	// Indexed: the index goes first.
	EXPECT_TRUE(ClassDB::set_property(shelf, "slot_1", 77, &valid));
	EXPECT_EQ(shelf->slots[1], 77);
	EXPECT_TRUE(ClassDB::set_property(shelf, "fixed_width", 1, &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(shelf->width, 9);
	EXPECT_FALSE(ClassDB::set_property(shelf, "nothing", 1, &valid));

	Variant value;
	EXPECT_TRUE(ClassDB::get_property(shelf, "width", value));
	EXPECT_EQ(value, Variant(9));
	EXPECT_TRUE(ClassDB::get_property(shelf, "slot_1", value));
	EXPECT_EQ(value, Variant(77));
	value = "untouched";
	EXPECT_TRUE(ClassDB::get_property(shelf, "hidden_width", value));
	EXPECT_EQ(value, Variant("untouched"));

	// Other members of the class answer by name.
	EXPECT_TRUE(ClassDB::get_property(shelf, "get_width", value));
	EXPECT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(value).get_method(), StringName("get_width"));
	EXPECT_EQ(Callable(value).get_object(), shelf);
	EXPECT_TRUE(ClassDB::get_property(shelf, "resized", value));
	EXPECT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(value).get_name(), StringName("resized"));
	EXPECT_TRUE(ClassDB::get_property(shelf, "SHELF_LIMIT", value));
	EXPECT_EQ(value, Variant(12));
	EXPECT_TRUE(ClassDB::get_property(shelf, "free", value));
	EXPECT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(value).get_method(), StringName("free"));
	EXPECT_FALSE(ClassDB::get_property(shelf, "nothing", value));

	EXPECT_EQ(ClassDB::get_property_index("WideShelf", "slot_1", &valid), 1);
	EXPECT_EQ(ClassDB::get_property_index("WideShelf", "width"), -1);
	EXPECT_EQ(ClassDB::get_property_type("WideShelf", "depth", &valid), Variant::INT);
	EXPECT_EQ(ClassDB::get_property_type("WideShelf", "nothing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ClassDB::get_property_setter("WideShelf", "width"), StringName("set_width"));
	EXPECT_EQ(ClassDB::get_property_getter("WideShelf", "fixed_width"), StringName("get_width"));
	EXPECT_TRUE(ClassDB::has_property("WideShelf", "width"));
	EXPECT_FALSE(ClassDB::has_property("WideShelf", "width", true));

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::get_property(nullptr, "width", value));
	expect_report(capture, 0, "get_property", "Parameter \"p_object\" is null.", "");
	memdelete(object);
}

TEST_F(ClassDBTest, ObjectsCallTheirBoundMethods) {
	Object *shelf = ClassDB::instantiate("WideShelf");
	const Variant factor = 5;
	const Variant *args[] = { &factor };
	Callable::CallError ce;
	EXPECT_EQ(shelf->callp("scaled", args, 1, ce), Variant(16)); // 3 * 5 + the default 1.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(shelf->call_const("scaled", args, 1, ce), Variant(16));
	shelf->call_const("set_width", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	shelf->callp("nothing", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_TRUE(shelf->has_method("get_depth"));
	EXPECT_TRUE(shelf->has_method("get_width"));
	EXPECT_FALSE(shelf->has_method("nothing"));
	shelf->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ObjectDB::get_object_count(), 0);
}

TEST_F(ClassDBTest, PropertyListsAndMarkers) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("WideShelf", &list);
	const std::vector<std::string> expected = { "depth", "Size", "width", "Slots", "slot_1", "fixed_width", "hidden_width", "item_count", "items" };
	EXPECT_EQ(names_of(list), expected);

	const PropertyInfo &group = list.get(1);
	EXPECT_EQ(group.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(group.hint_string, "size_,2");
	EXPECT_EQ(group.type, Variant::NIL);
	const PropertyInfo &subgroup = list.get(3);
	EXPECT_EQ(subgroup.usage, uint32_t(PROPERTY_USAGE_SUBGROUP));
	EXPECT_EQ(subgroup.hint_string, "slot_");
	const PropertyInfo &count = list.get(7);
	EXPECT_EQ(count.type, Variant::INT);
	EXPECT_EQ(count.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ARRAY));
	EXPECT_EQ(count.class_name, StringName("Items,item_"));
	const PropertyInfo &array = list.get(8);
	EXPECT_EQ(array.usage, 262148u);
	EXPECT_EQ(array.class_name, StringName("item_"));

	List<PropertyInfo> own;
	ClassDB::get_property_list("WideShelf", &own, true);
	EXPECT_EQ(own.size(), 1);

	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info("WideShelf", "slot_1", &info));
	EXPECT_EQ(info.name, "slot_1");
	EXPECT_FALSE(ClassDB::get_property_info("WideShelf", "Size", &info)); // Markers are not properties.

	ErrorCapture capture;
	ClassDB::add_property("Nothing", PropertyInfo(Variant::INT, "x"), "", "");
	expect_report(capture, 0, "add_property", "Parameter \"type\" is null.", "Cannot get class \"Nothing\".");
	ClassDB::add_property_group("Nothing", "Group");
	expect_report(capture, 1, "add_property_group", "Parameter \"type\" is null.", "Cannot get class \"Nothing\".");
}

TEST_F(ClassDBTest, SignalsConstantsAndEnumerations) {
	EXPECT_TRUE(ClassDB::has_signal("WideShelf", "resized"));
	EXPECT_FALSE(ClassDB::has_signal("WideShelf", "resized", true));
	MethodInfo signal;
	EXPECT_TRUE(ClassDB::get_signal("WideShelf", "resized", &signal));
	EXPECT_EQ(signal.name, "resized");
	List<MethodInfo> signals;
	ClassDB::get_signal_list("WideShelf", &signals, true);
	EXPECT_TRUE(signals.is_empty());
	ClassDB::get_signal_list("WideShelf", &signals);
	List<MethodInfo> object_signals;
	ClassDB::get_signal_list("Object", &object_signals, true);
	EXPECT_EQ(signals.size(), 1 + object_signals.size());

	// The qualified enumeration name files the constants under "Layout".
	EXPECT_TRUE(ClassDB::has_enum("Shelf", "Layout"));
	EXPECT_FALSE(ClassDB::has_enum("Shelf", "Shelf.Layout"));
	EXPECT_TRUE(ClassDB::has_enum("WideShelf", "Layout"));
	EXPECT_FALSE(ClassDB::has_enum("WideShelf", "Layout", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Shelf", "Layout"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("WideShelf", "LAYOUT_GRID"), StringName("Layout"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Shelf", "SHELF_LIMIT"), StringName());
	List<StringName> enum_constants;
	ClassDB::get_enum_constants("Shelf", "Layout", &enum_constants);
	ASSERT_EQ(enum_constants.size(), 2);
	EXPECT_EQ(enum_constants.front()->get(), StringName("LAYOUT_ROW"));

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("WideShelf", "LAYOUT_GRID", &found), 1);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("Nothing", "LAYOUT_GRID", &found), 0);
	EXPECT_FALSE(found);
	List<String> constants;
	ClassDB::get_integer_constant_list("WideShelf", &constants, true);
	EXPECT_TRUE(constants.is_empty());
	ClassDB::get_integer_constant_list("Shelf", &constants, true);
	EXPECT_EQ(constants.size(), 3);
	EXPECT_TRUE(ClassDB::has_integer_constant("WideShelf", "SHELF_LIMIT"));
	EXPECT_FALSE(ClassDB::has_integer_constant("WideShelf", "SHELF_LIMIT", true));

	// Shelf is sealed since WideShelf copied its maps.
	ErrorCapture capture;
	ClassDB::bind_integer_constant("Shelf", StringName(), "LATE", 1);
	expect_report(capture, 0, "bind_integer_constant", "Condition \"init_state != InitState::MUTABLE\" is true.", "");
	ClassDB::add_signal("Shelf", MethodInfo("late"));
	expect_report(capture, 1, "add_signal", "Condition \"init_state != InitState::MUTABLE\" is true.", "");
	EXPECT_FALSE(ClassDB::has_integer_constant("Shelf", "LATE"));
	ClassDB::bind_integer_constant("WideShelf", StringName(), "SHELF_LIMIT", 20);
	EXPECT_EQ(ClassDB::get_integer_constant("WideShelf", "SHELF_LIMIT"), 20);
	ClassDB::bind_integer_constant("WideShelf", StringName(), "SHELF_LIMIT", 21);
	expect_report(capture, 2, "bind_integer_constant", "Condition \"self_constant_map.has(p_name)\" is true.", "Class 'WideShelf' already has constant 'SHELF_LIMIT'.");
	ClassDB::add_signal("WideShelf", MethodInfo("resized"));
	expect_report(capture, 3, "add_signal", "Condition \"signal_map.has(signal_name)\" is true.", "Class 'WideShelf' already has signal 'resized'.");
	ClassDB::get_enum_constants("Shelf", "Nothing", &enum_constants);
	expect_report(capture, 4, "get_enum_constants", "Parameter \"enum_info\" is null.", "");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(ClassDBTest, VirtualCompatibilityHashes) {
	MethodInfo older("_refresh");
	older.arguments.push_back(PropertyInfo(Variant::BOOL, "deep"));
	ClassDB::add_virtual_compatibility_method("Shelf", older);
	const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compatibility_hashes("WideShelf", "_refresh");
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(hashes[0], older.signature_hash());
	EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("WideShelf", "_other").is_empty());

	ErrorCapture capture;
	ClassDB::add_virtual_method("Nothing", MethodInfo("_x"));
	expect_report(capture, 0, "add_virtual_method", "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'Nothing'.");
}

TEST_F(ClassDBTest, PropertyDefaultsAreGatheredOnce) {
	ClassDB::set_property_default("Shelf", "depth_hint", 4);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_default_value("Shelf", "width", &valid), Variant(3));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("Shelf", "slot_1", &valid), Variant(20));
	EXPECT_EQ(ClassDB::get_property_default_value("Shelf", "depth_hint", &valid), Variant(4));
	// Not stored nor edited: no default.
	ClassDB::get_property_default_value("Shelf", "fixed_width", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ObjectDB::get_object_count(), 0); // The sample is gone.

	// A class without a sample has only the values set for it.
	ClassDB::set_property_default("Furniture", "legs", 4);
	EXPECT_EQ(ClassDB::get_property_default_value("Furniture", "legs", &valid), Variant(4));
	ClassDB::get_property_default_value("Furniture", "width", &valid);
	EXPECT_FALSE(valid);

	// Gathered once: later changes of the class's defaults are not seen.
	postinitialized_count() = 0;
	ClassDB::get_property_default_value("Shelf", "width", &valid);
	EXPECT_EQ(postinitialized_count(), 0);
}

TEST_F(ClassDBTest, SideTables) {
	ClassDB::add_resource_base_extension("shelf", "Shelf");
	ClassDB::add_resource_base_extension("wide", "WideShelf");
	ClassDB::add_resource_base_extension("shelf", "Counter"); // The first keeps it.
	ClassDB::add_resource_base_extension("count", "Counter");
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 3);
	EXPECT_EQ(extensions.front()->get(), "shelf");
	EXPECT_TRUE(ClassDB::is_resource_extension("wide"));
	List<String> for_type;
	ClassDB::get_extensions_for_type("Shelf", &for_type);
	ASSERT_EQ(for_type.size(), 2);
	EXPECT_EQ(for_type.back()->get(), "wide");

	ClassDB::register_native_struct("Glyph", "int start;int end", 8);
	EXPECT_EQ(ClassDB::get_native_struct_code("Glyph"), "int start;int end");
	EXPECT_EQ(ClassDB::get_native_struct_size("Glyph"), 8u);
	List<StringName> structs;
	ClassDB::get_native_struct_list(&structs);
	EXPECT_EQ(structs.size(), 1);
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("Nothing"), 0u);
	expect_report(capture, 0, "get_native_struct_size", "Condition \"!native_structs.has(p_name)\" is true. Returning: 0", "");

	EXPECT_TRUE(ClassDB::is_default_array_argument(ClassDB::get_default_array_argument()));
	EXPECT_TRUE(ClassDB::get_default_array_argument().is_read_only());
	EXPECT_FALSE(ClassDB::is_default_array_argument(Array()));
}

// An extension class's creators, counting their calls.
struct ExtensionCalls {
	int second = 0;
	int third = 0;
};

QNExtensionObjectPtr create_second(void *p_userdata, QNExtensionBool p_notify) {
	static_cast<ExtensionCalls *>(p_userdata)->second++;
	return memnew(Counter);
}

QNExtensionObjectPtr create_third(void *p_userdata, QNExtensionBool p_notify) {
	static_cast<ExtensionCalls *>(p_userdata)->third++;
	Counter *counter = memnew(Counter);
	counter->init_ref();
	return counter;
}

TEST_F(ClassDBTest, ExtensionClasses) {
	ExtensionCalls calls;

	// A concrete class above an abstract native one has no creator to use.
	ObjectQNExtension under_abstract;
	under_abstract.class_name = "Table";
	under_abstract.parent_class_name = "Furniture";
	under_abstract.create_qntype();
	ErrorCapture capture;
	ClassDB::register_extension_class(&under_abstract);
	expect_report(capture, 0, "register_extension_class", "Parameter \"concrete_ancestor->creation_func\" is null.", "Extension class 'Table' cannot extend native abstract class 'Furniture'.");
	EXPECT_FALSE(ClassDB::class_exists("Table"));
	under_abstract.is_abstract = true;
	ClassDB::register_extension_class(&under_abstract);
	EXPECT_TRUE(ClassDB::class_exists("Table"));
	EXPECT_TRUE(ClassDB::is_extension_class("Table"));
	EXPECT_TRUE(ClassDB::is_abstract("Table"));
	EXPECT_EQ(ClassDB::get_api_type("Table"), ClassDB::API_EXTENSION);

	ClassDB::register_extension_class(&under_abstract);
	expect_report(capture, 1, "register_extension_class", "Condition \"classes.has(p_extension->class_name)\" is true.", "Class already registered: 'Table'.");

	// An exposed class below the internal Fitting exposes it.
	ObjectQNExtension hook;
	hook.class_name = "Hook";
	hook.parent_class_name = "Fitting";
	hook.create_qntype();
	ClassDB::register_extension_class(&hook);
	EXPECT_TRUE(ClassDB::is_class_exposed("Fitting"));
	// No creator of its own: the class is not instantiable.
	EXPECT_FALSE(ClassDB::can_instantiate("Hook"));

	ObjectQNExtension tally;
	tally.class_name = "Tally";
	tally.parent_class_name = "Counter";
	tally.class_userdata = &calls;
	tally.create_instance2 = &create_second;
	tally.create_instance3 = &create_third;
	tally.create_qntype();
	ClassDB::register_extension_class(&tally);
	EXPECT_TRUE(ClassDB::can_instantiate("Tally"));
	EXPECT_FALSE(ClassDB::is_abstract("Tally"));

	// Without reference initialisation the second generation creates; with
	// it the third.
	Object *plain = ClassDB::instantiate("Tally");
	EXPECT_EQ(calls.second, 1);
	EXPECT_FALSE(Object::cast_to<RefCounted>(plain)->is_referenced());
	memdelete(plain);
	Object *held = ClassDB::instantiate_initialized_reference("Tally");
	EXPECT_EQ(calls.third, 1);
	RefCounted *rc = Object::cast_to<RefCounted>(held);
	EXPECT_TRUE(rc->is_referenced());
	if (rc->unreference()) {
		memdelete(rc);
	}

	// A concrete class under an abstract extension class takes the creator of
	// the nearest native ancestor that has one.
	ObjectQNExtension bracket;
	bracket.class_name = "Bracket";
	bracket.parent_class_name = "Shelf";
	bracket.is_abstract = true;
	bracket.create_qntype();
	ClassDB::register_extension_class(&bracket);
	ObjectQNExtension corner;
	corner.class_name = "Corner";
	corner.parent_class_name = "Bracket";
	corner.create_qntype();
	ClassDB::register_extension_class(&corner);
	{
		ClassDB::Lock lock(ClassDB::Lock::READ);
		EXPECT_EQ(ClassDB::get_class_record("Bracket")->creation_func, nullptr);
		EXPECT_EQ(ClassDB::get_class_record("Corner")->creation_func, ClassDB::get_class_record("Shelf")->creation_func);
		EXPECT_EQ(ClassDB::get_class_record("Corner")->class_tag, ClassDB::get_class_record("Shelf")->class_tag);
	}
	EXPECT_TRUE(ClassDB::is_parent_class("Corner", "Shelf"));

	ClassDB::unregister_extension_class("Corner");
	ClassDB::unregister_extension_class("Bracket");
	ClassDB::unregister_extension_class("Tally");
	ClassDB::unregister_extension_class("Hook");
	ClassDB::unregister_extension_class("Table");
	EXPECT_FALSE(ClassDB::class_exists("Tally"));
	ClassDB::unregister_extension_class("Tally");
	expect_report(capture, 2, "unregister_extension_class", "Parameter \"c\" is null.", "Class 'Tally' does not exist.");
	EXPECT_EQ(capture.count(), 3u);
}

} // namespace class_db_test
