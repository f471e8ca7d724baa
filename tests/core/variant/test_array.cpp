#include "core/math/color.h"
#include "core/math/transform_2d.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_array {

// Classes for the object-typed arrays: a circle is a shape, a sound is not.
class ArrayTestShape : public Object {
	QNCLASS(ArrayTestShape, Object);
};

class ArrayTestCircle : public ArrayTestShape {
	QNCLASS(ArrayTestCircle, ArrayTestShape);
};

class ArrayTestSound : public Object {
	QNCLASS(ArrayTestSound, Object);
};

struct ArrayTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Array typed_array(Variant::Type p_type, const StringName &p_class_name = StringName()) {
	Array array;
	array.set_typed(p_type, p_class_name, Variant());
	return array;
}

const char *const READ_ONLY = "Array is in read-only state.";

TEST_F(ArrayTest, CopiesShareTheBlockAndDuplicatesDoNot) {
	Array inner = { 1 };
	Array a = { Variant(inner) };
	Array shared = a;
	shared.push_back(2);
	EXPECT_EQ(a.size(), 2);
	EXPECT_TRUE(a.is_same_instance(shared));

	Array shallow = a.duplicate();
	shallow.push_back(3);
	EXPECT_EQ(a.size(), 2);
	EXPECT_FALSE(shallow.is_same_instance(a));
	// The shallow copy shares the inner array, the deep one does not.
	EXPECT_TRUE(Array(shallow[0]).is_same_instance(inner));
	Array deep = a.duplicate(true);
	EXPECT_FALSE(Array(deep[0]).is_same_instance(inner));
	EXPECT_TRUE(deep == a);

	// A typed array's copies are typed alike and writable.
	Array ints = typed_array(Variant::INT);
	ints.push_back(5);
	ints.make_read_only();
	const Array copy = ints.duplicate();
	EXPECT_TRUE(copy.is_same_typed(ints));
	EXPECT_FALSE(copy.is_read_only());
}

TEST_F(ArrayTest, TypedArraysConvertOrRefuseValues) {
	Array ints = typed_array(Variant::INT);
	EXPECT_TRUE(ints.is_typed());
	EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));

	const Variant two_and_a_half = 2.5;
	ints.push_back(two_and_a_half);
	ASSERT_EQ(ints.size(), 1);
	EXPECT_EQ(ints[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(ints[0]), 2);
	EXPECT_EQ(two_and_a_half.get_type(), Variant::FLOAT); // The caller's value is untouched.

	ErrorCapture capture;
	ints.push_back("x");
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "_internal_validate", "Method/function failed. Returning: false", "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'.");
	expect_report(capture, 1, "push_back", R"~(Condition "!_p->typed.validate(value, "push_back")" is true.)~", "");
	EXPECT_EQ(ints.size(), 1);

	// Each entry point names its operation.
	struct Case {
		const char *operation;
		std::function<void(Array &)> run;
	};
	const Case cases[] = {
		{ "push_front", [](Array &a) { a.push_front("x"); } },
		{ "insert", [](Array &a) { EXPECT_EQ(a.insert(0, "x"), ERR_INVALID_PARAMETER); } },
		{ "set", [](Array &a) { a.set(0, "x"); } },
		{ "fill", [](Array &a) { a.fill("x"); } },
		{ "erase", [](Array &a) { a.erase("x"); } },
		{ "find", [](Array &a) { EXPECT_EQ(a.find("x"), -1); } },
		{ "count", [](Array &a) { EXPECT_EQ(a.count("x"), 0); } },
		{ "use 'has'", [](Array &a) { EXPECT_FALSE(a.has("x")); } },
		{ "binary search", [](Array &a) { EXPECT_EQ(a.bsearch("x"), -1); } },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.run(ints);
		ASSERT_FALSE(capture.empty()) << c.operation;
		EXPECT_EQ(capture.reports()[0].message, "Attempted to " + std::string(c.operation) + " a variable of type 'String' into a TypedArray of type 'int'.");
	}
	EXPECT_EQ(int64_t(ints[0]), 2);

	// Stored and searched values convert alike.
	ints.set(0, 7.9);
	EXPECT_EQ(ints.find(7.0), 0);
	EXPECT_TRUE(ints.has(7.5));
}

TEST_F(ArrayTest, SetTypedRefusals) {
	struct Case {
		const char *condition;
		const char *message;
		std::function<void(Array &, Array &)> prepare; // The array, and a second handle slot.
		uint32_t type;
		const char *class_name;
	};
	const Case cases[] = {
		{ R"(Condition "_p->read_only" is true.)", READ_ONLY, [](Array &a, Array &) { a.make_read_only(); }, Variant::INT, "" },
		{ R"(Condition "_p->array.size() > 0" is true.)", "Type can only be set when array is empty.", [](Array &a, Array &) { a.push_back(1); }, Variant::INT, "" },
		{ R"(Condition "_p->refcount.get() > 1" is true.)", "Type can only be set when array has no more than one user.", [](Array &a, Array &b) { b = a; }, Variant::INT, "" },
		{ R"(Condition "_p->typed.type != Variant::NIL" is true.)", "Type can only be set once.", [](Array &a, Array &) { a.set_typed(Variant::FLOAT, StringName(), Variant()); }, Variant::INT, "" },
		{ R"(Condition "p_class_name != StringName() && p_type != Variant::OBJECT" is true.)", "Class names can only be set for type OBJECT", [](Array &, Array &) {}, Variant::INT, "ArrayTestShape" },
	};
	for (const Case &c : cases) {
		Array a;
		Array second;
		c.prepare(a, second);
		const uint32_t before = a.get_typed_builtin();
		ErrorCapture capture;
		a.set_typed(c.type, c.class_name, Variant());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		expect_report(capture, 0, "set_typed", c.condition, c.message);
		EXPECT_EQ(a.get_typed_builtin(), before);
	}

	// NIL passes the checks and leaves the array untyped.
	Array untyped;
	untyped.set_typed(Variant::NIL, StringName(), Variant());
	EXPECT_FALSE(untyped.is_typed());
}

TEST_F(ArrayTest, ReadOnlyArraysRefuseChanges) {
	Array a = { 1, 2, 3 };
	Array other = { 9 };
	a.make_read_only();
	EXPECT_TRUE(a.is_read_only());
	EXPECT_TRUE(Array::create_read_only_empty().is_read_only());

	// Writable access hands out a scratch copy.
	a[0] = 5;
	EXPECT_EQ(int64_t(a[0]), 1);
	for (Variant &element : a) {
		element = 0;
	}
	EXPECT_EQ(int64_t(a[2]), 3);

	ErrorCapture capture;
	const std::function<void()> refused[] = {
		[&]() { a.push_back(4); },
		[&]() { a.push_front(4); },
		[&]() { a.append_array(other); },
		[&]() { a.set(0, 4); },
		[&]() { a.remove_at(0); },
		[&]() { a.erase(1); },
		[&]() { a.fill(4); },
		[&]() { a.reverse(); },
		[&]() { a.clear(); },
		[&]() { a.sort(); },
		[&]() { a.shuffle(); },
		[&]() { a.sort_custom(Callable()); },
		[&]() { EXPECT_EQ(a.resize(9), ERR_LOCKED); },
		[&]() { EXPECT_EQ(a.reserve(9), ERR_LOCKED); },
		[&]() { EXPECT_EQ(a.insert(0, 4), ERR_LOCKED); },
		[&]() { EXPECT_EQ(a.pop_back().get_type(), Variant::NIL); },
		[&]() { EXPECT_EQ(a.pop_front().get_type(), Variant::NIL); },
		[&]() { EXPECT_EQ(a.pop_at(0).get_type(), Variant::NIL); },
	};
	for (const std::function<void()> &change : refused) {
		capture.clear();
		change();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), READ_ONLY);
	}
	EXPECT_TRUE(a == Array({ 1, 2, 3 }));

	// Assignment does not consult the state.
	capture.clear();
	a.assign(other);
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(a == other);
}

TEST_F(ArrayTest, PositionsCountFromTheEndOnce) {
	Array a = { 1, 2, 3 };
	a.remove_at(-1);
	EXPECT_TRUE(a == Array({ 1, 2 }));

	ErrorCapture capture;
	a.remove_at(-3);
	expect_report(capture, 0, "remove_at", "Index p_pos = -1 is out of bounds (_p->array.size() = 2).", "The calculated index -1 is out of bounds (the array has 2 elements). Leaving the array untouched.");
	EXPECT_EQ(a.size(), 2);

	EXPECT_EQ(a.insert(2, 3), OK); // At the size: appended.
	EXPECT_EQ(a.insert(-1, 9), OK); // Before the last element.
	EXPECT_TRUE(a == Array({ 1, 2, 9, 3 }));
	capture.clear();
	EXPECT_EQ(a.insert(5, 0), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "insert", "Index p_pos = 5 is out of bounds (_p->array.size() + 1 = 5).", "The calculated index 5 is out of bounds (the array has 4 elements). Leaving the array untouched.");

	capture.clear();
	EXPECT_EQ(a.pop_at(-5).get_type(), Variant::NIL);
	EXPECT_EQ(capture.last_message(), "The calculated index -1 is out of bounds (the array has 4 elements). Leaving the array untouched and returning `null`.");
	EXPECT_EQ(int64_t(a.pop_at(-2)), 9);
	EXPECT_EQ(int64_t(a.pop_front()), 1);
	EXPECT_EQ(int64_t(a.pop_back()), 3);
	EXPECT_EQ(a.size(), 1);

	// Empty arrays: silent pops, reported reads.
	Array empty;
	capture.clear();
	EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_TRUE(capture.empty());
	const std::function<Variant()> reads[] = { [&]() { return empty.front(); }, [&]() { return empty.back(); }, [&]() { return empty.pick_random(); } };
	for (const std::function<Variant()> &read : reads) {
		capture.clear();
		EXPECT_EQ(read().get_type(), Variant::NIL);
		EXPECT_EQ(capture.last_error(), R"~(Condition "_p->array.is_empty()" is true. Returning: Variant())~");
		EXPECT_EQ(capture.last_message(), "Can't take value from empty array.");
	}
	capture.clear();
	EXPECT_EQ(empty.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), R"(Condition "p_size < 0" is true. Returning: ERR_INVALID_PARAMETER)");
}

TEST_F(ArrayTest, ResizeFillsTheElementTypesZeroValue) {
	Array colors = typed_array(Variant::COLOR);
	colors.resize(2);
	EXPECT_EQ(Color(colors[0]), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(colors[1]), Color(0, 0, 0, 1));

	Array transforms = typed_array(Variant::TRANSFORM2D);
	transforms.resize(1);
	EXPECT_EQ(Transform2D(transforms[0]), Transform2D());

	Array objects = typed_array(Variant::OBJECT);
	objects.resize(2);
	EXPECT_EQ(objects[1].get_type(), Variant::NIL);

	Array arrays = typed_array(Variant::ARRAY);
	arrays.resize(2);
	ASSERT_EQ(arrays[0].get_type(), Variant::ARRAY);
	EXPECT_FALSE(Array(arrays[0]).is_same_instance(Array(arrays[1])));

	Array untyped = { 1 };
	untyped.resize(3);
	EXPECT_EQ(untyped[2].get_type(), Variant::NIL);
	untyped.resize(1);
	EXPECT_EQ(untyped.size(), 1);
}

TEST_F(ArrayTest, EraseUsesEqualityAndFindUsesText) {
	Array a = { "name", 1 };
	a.erase(StringName("name"));
	EXPECT_EQ(a.size(), 2);
	EXPECT_EQ(a.find(StringName("name")), 0);
	a.erase(1.0); // 1.0 is not 1.
	EXPECT_EQ(a.size(), 2);
	a.erase("name");
	EXPECT_TRUE(a == Array({ 1 }));
}

TEST_F(ArrayTest, AssignConvertsToTheElementType) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(9);

	ints.assign(Array({ 1, 2.5, true }));
	EXPECT_TRUE(ints == Array({ 1, 2, 1 }));

	ErrorCapture capture;
	ints.assign(Array({ 4, 5.5, "x" }));
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Unable to convert array index 2 from "String" to "int".)");
	EXPECT_TRUE(ints == Array({ 1, 2, 1 })); // Unchanged.

	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(3.75);
	ints.assign(floats);
	EXPECT_TRUE(ints == Array({ 3 }));

	Array strings = typed_array(Variant::STRING);
	capture.clear();
	ints.assign(strings);
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Cannot assign contents of "Array[String]" to "Array[int]".)");

	// Shared storage when the types agree; an untyped target takes anything.
	Array untyped;
	untyped.assign(floats);
	EXPECT_TRUE(untyped == floats);
	EXPECT_FALSE(untyped.is_typed());

	// The typed constructor assigns.
	const Array built(Array({ 1.5, 2 }), Variant::INT, StringName(), Variant());
	EXPECT_TRUE(built == Array({ 1, 2 }));
	EXPECT_EQ(built.get_typed_builtin(), uint32_t(Variant::INT));
}

TEST_F(ArrayTest, ObjectTypedArraysCheckClasses) {
	ArrayTestShape *shape = memnew(ArrayTestShape);
	ArrayTestCircle *circle = memnew(ArrayTestCircle);
	ArrayTestSound *sound = memnew(ArrayTestSound);

	Array shapes = typed_array(Variant::OBJECT, "ArrayTestShape");
	EXPECT_EQ(shapes.get_typed_class_name(), StringName("ArrayTestShape"));
	shapes.push_back(shape);
	shapes.push_back(circle);
	shapes.push_back(Variant()); // A null object.
	shapes.push_back(static_cast<Object *>(nullptr));
	EXPECT_EQ(shapes.size(), 4);

	ErrorCapture capture;
	shapes.push_back(sound);
	expect_report(capture, 0, "_internal_validate_object", "Method/function failed. Returning: false", "Attempted to push_back an object of type 'ArrayTestSound' into a TypedArray, which does not inherit from 'ArrayTestShape'.");
	capture.clear();
	shapes.push_back(3);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to push_back a variable of type 'int' into a TypedArray of type 'Object'.");
	EXPECT_EQ(shapes.size(), 4);

	// A freed object is refused without being touched.
	ArrayTestCircle *doomed = memnew(ArrayTestCircle);
	const Variant stale = doomed;
	memdelete(doomed);
	capture.clear();
	shapes.push_back(stale);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to push_back a freed object into a TypedArray.");

	// Appending from an array of a base class checks each element and
	// appends nothing when one is refused.
	Array circles = typed_array(Variant::OBJECT, "ArrayTestCircle");
	capture.clear();
	circles.append_array(shapes);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to append_array an object of type 'ArrayTestShape' into a TypedArray, which does not inherit from 'ArrayTestCircle'.");
	EXPECT_EQ(capture.reports()[1].error, R"~(Condition "!_p->typed.validate(write[i], "append_array")" is true.)~");
	EXPECT_TRUE(circles.is_empty());
	// From a subclass's array, or into an untyped one: no checks needed.
	circles.push_back(circle);
	shapes.append_array(circles);
	EXPECT_EQ(shapes.size(), 5);
	Array anything;
	anything.append_array(shapes);
	EXPECT_EQ(anything.size(), 5);

	// Assignment between object types: down the hierarchy element by
	// element, between unrelated classes not at all.
	capture.clear();
	circles.assign(shapes);
	EXPECT_EQ(capture.reports().back().message, R"(Unable to convert array index 0 from "Object" to "Object".)");
	EXPECT_EQ(circles.size(), 1);
	Array sounds = typed_array(Variant::OBJECT, "ArrayTestSound");
	Array mixed = { Variant(), Variant(circle) };
	circles.assign(mixed);
	EXPECT_EQ(circles.size(), 2);
	capture.clear();
	sounds.assign(Array({ 1 }));
	EXPECT_EQ(capture.last_message(), R"(Unable to convert array index 0 from "int" to "Object".)");
	capture.clear();
	circles.assign(typed_array(Variant::INT));
	EXPECT_EQ(capture.last_message(), R"(Cannot assign contents of "Array[int]" to "Array[Object]".)");

	memdelete(shape);
	memdelete(circle);
	memdelete(sound);
}

TEST_F(ArrayTest, ConstraintsAcceptAllOfNarrowerOnes) {
	ArrayTestCircle *circle = memnew(ArrayTestCircle); // Registers the classes.
	struct Constraint {
		Variant::Type type;
		const char *class_name;
	};
	struct Case {
		Constraint self;
		Constraint other;
		bool accepts;
	};
	const Case cases[] = {
		{ { Variant::INT, "" }, { Variant::INT, "" }, true },
		{ { Variant::INT, "" }, { Variant::FLOAT, "" }, false },
		{ { Variant::NIL, "" }, { Variant::INT, "" }, false },
		{ { Variant::OBJECT, "" }, { Variant::OBJECT, "ArrayTestShape" }, true },
		{ { Variant::OBJECT, "ArrayTestShape" }, { Variant::OBJECT, "" }, false },
		{ { Variant::OBJECT, "ArrayTestShape" }, { Variant::OBJECT, "ArrayTestCircle" }, true },
		{ { Variant::OBJECT, "ArrayTestCircle" }, { Variant::OBJECT, "ArrayTestShape" }, false },
		{ { Variant::OBJECT, "ArrayTestShape" }, { Variant::OBJECT, "ArrayTestSound" }, false },
	};
	for (const Case &c : cases) {
		ContainerTypeValidate self;
		self.type = c.self.type;
		self.class_name = c.self.class_name;
		ContainerTypeValidate other;
		other.type = c.other.type;
		other.class_name = c.other.class_name;
		EXPECT_EQ(self.accepts_all_of(other), c.accepts) << c.self.class_name << " / " << c.other.class_name;
	}

	// An untyped constraint admits and never converts.
	ContainerTypeValidate untyped;
	Variant value = 2.5;
	EXPECT_TRUE(untyped.validate(value, "use"));
	EXPECT_EQ(value.get_type(), Variant::FLOAT);
	memdelete(circle);
}

} // namespace test_array
