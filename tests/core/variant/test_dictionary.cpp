#include "core/math/color.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace test_dictionary {

class DictionaryTestShape : public Object {
	QNCLASS(DictionaryTestShape, Object);
};

class DictionaryTestCircle : public DictionaryTestShape {
	QNCLASS(DictionaryTestCircle, DictionaryTestShape);
};

class DictionaryTestSound : public Object {
	QNCLASS(DictionaryTestSound, Object);
};

struct DictionaryTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Dictionary typed_dictionary(Variant::Type p_key_type, Variant::Type p_value_type, const StringName &p_key_class = StringName(), const StringName &p_value_class = StringName()) {
	Dictionary d;
	d.set_typed(p_key_type, p_key_class, Variant(), p_value_type, p_value_class, Variant());
	return d;
}

// The keys in iteration order.
Array keys_of(const Dictionary &p_dictionary) {
	Array keys;
	for (const KeyValue<Variant, Variant> &kv : p_dictionary) {
		keys.push_back(kv.key);
	}
	return keys;
}

const char *const READ_ONLY = "Dictionary is in read-only state.";

TEST_F(DictionaryTest, EntriesKeepTheirInsertionOrder) {
	Dictionary d = { { "a", 1 }, { "b", 2 }, { "c", 3 } };
	d["a"] = 10; // An existing key keeps its place.
	EXPECT_TRUE(keys_of(d) == Array({ "a", "b", "c" }));
	d.erase("b"); // The others keep their order.
	EXPECT_TRUE(keys_of(d) == Array({ "a", "c" }));
	d["b"] = 2; // Erased, then stored again: now last.
	EXPECT_TRUE(keys_of(d) == Array({ "a", "c", "b" }));
	EXPECT_TRUE(d.keys() == Array({ "a", "c", "b" }));
	EXPECT_TRUE(d.values() == Array({ 10, 3, 2 }));

	EXPECT_EQ(String(d.get_key_at_index(1)), "c");
	EXPECT_EQ(int64_t(d.get_value_at_index(2)), 2);
	EXPECT_EQ(d.get_key_at_index(-1).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_key_at_index(3).get_type(), Variant::NIL);
	EXPECT_EQ(d.get_key_list().size(), 3u);

	const Variant *key = d.next();
	ASSERT_NE(key, nullptr);
	EXPECT_EQ(String(*key), "a");
	key = d.next(key);
	EXPECT_EQ(String(*key), "c");
	EXPECT_EQ(d.next(d.next(key)), nullptr); // After the last key.
	const Variant absent = "zz";
	EXPECT_EQ(d.next(&absent), nullptr);
	EXPECT_EQ(Dictionary().next(), nullptr);

	EXPECT_EQ(String(d.find_key(3)), "c");
	EXPECT_EQ(d.find_key(99).get_type(), Variant::NIL);
	EXPECT_TRUE(d.has_all(Array()));
	EXPECT_TRUE(d.has_all(Array({ "a", "b" })));
	EXPECT_FALSE(d.has_all(Array({ "a", "x" })));
	EXPECT_EQ(int64_t(d.get_valid("a")), 10);
	EXPECT_EQ(d.get_valid("x").get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(d.get("x", 7)), 7);

	// get_or_add stores the default at the end.
	EXPECT_EQ(int64_t(d.get_or_add("d", 4)), 4);
	EXPECT_EQ(int64_t(d.get_or_add("a", 4)), 10);
	EXPECT_EQ(String(d.get_key_at_index(3)), "d");
}

TEST_F(DictionaryTest, KeyIdentity) {
	Dictionary d;
	d["name"] = 1;
	d[StringName("name")] = 2; // One key for one text.
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int64_t(d["name"]), 2);
	d[1] = "int";
	d[1.0] = "float";
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(String(d[1]), "int");
	d[std::nan("")] = "nan";
	EXPECT_TRUE(d.has(std::nan("")));
	EXPECT_EQ(String(d.get(std::nan(""), Variant())), "nan");

	d.reserve(100);
	ErrorCapture capture;
	d.reserve(-1);
	EXPECT_EQ(capture.last_error(), R"(Condition "p_new_capacity < 0" is true.)");
	EXPECT_EQ(capture.last_message(), "New capacity must be non-negative.");
	EXPECT_EQ(d.size(), 4);
}

TEST_F(DictionaryTest, ReadOnlyDictionaries) {
	Dictionary d = typed_dictionary(Variant::STRING, Variant::INT);
	d["k"] = 1;
	d.make_read_only();
	EXPECT_TRUE(d.is_read_only());

	// The writable accessors hand out scratch values and add nothing.
	Variant &present = d["k"];
	EXPECT_EQ(int64_t(present), 1);
	present = 5;
	Variant &missing = d["absent"];
	EXPECT_EQ(missing.get_type(), Variant::INT); // The value type's default.
	missing = 9;
	EXPECT_EQ(int64_t(d["k"]), 1);
	EXPECT_EQ(int64_t(d["other"]), 0);
	*d.getptr("k") = 6;
	EXPECT_EQ(int64_t(d.get("k", Variant())), 1);
	EXPECT_EQ(int64_t(d.get_or_add("new", 3)), 3);
	EXPECT_EQ(d.size(), 1);

	ErrorCapture capture;
	const std::function<void()> refused[] = {
		[&]() { EXPECT_FALSE(d.set("k", 2)); },
		[&]() { EXPECT_FALSE(d.erase("k")); },
		[&]() { d.clear(); },
		[&]() { d.reserve(10); },
		[&]() { d.sort(); },
		[&]() { d.merge(Dictionary({ { "m", 1 } })); },
		[&]() { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant()); },
	};
	for (const std::function<void()> &change : refused) {
		capture.clear();
		change();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), READ_ONLY);
	}
	EXPECT_EQ(capture.last_error(), R"(Condition "_p->read_only" is true.)");

	// set refuses before checking the key, erase after.
	capture.clear();
	EXPECT_FALSE(d.set(Color(), 2));
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "set", R"(Condition "_p->read_only" is true. Returning: false)", READ_ONLY);
	capture.clear();
	EXPECT_FALSE(d.erase(Color()));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[1].error, R"~(Condition "!_p->typed_key.validate(key, "erase")" is true. Returning: false)~");
	EXPECT_EQ(int64_t(d.get("k", Variant())), 1);

	// A duplicate is writable.
	Dictionary copy = d.duplicate();
	EXPECT_TRUE(copy.set("k", 2));
}

TEST_F(DictionaryTest, MissingKeysInTheConstAccessor) {
	const Dictionary d = { { "a", 1 } };
	EXPECT_EQ(int64_t(d["a"]), 1);
	ErrorCapture capture;
	const Variant &value = d["x"];
	EXPECT_EQ(value.get_type(), Variant::NIL);
	expect_report(capture, 0, "operator[]", R"(Condition "!value" is true. Returning: empty)", R"(Bug: Dictionary::operator[] used when there was no value for the given key "x". Please report.)");
	EXPECT_EQ(d.size(), 1);
}

TEST_F(DictionaryTest, TypedDictionariesCheckKeysAndValues) {
	Dictionary d = typed_dictionary(Variant::INT, Variant::STRING);
	EXPECT_TRUE(d.is_typed());
	EXPECT_TRUE(d.is_typed_key());
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::STRING));

	// A float key converts to the integer key.
	d[2.0] = "two";
	EXPECT_TRUE(d.has(2));
	EXPECT_EQ(d.get_key_at_index(0).get_type(), Variant::INT);
	EXPECT_TRUE(d.erase(2.7));
	EXPECT_TRUE(d.is_empty());

	// A new key's value starts at the value type's default.
	EXPECT_EQ(d[5].get_type(), Variant::STRING);

	ErrorCapture capture;
	EXPECT_FALSE(d.set(5, 1.5));
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "_internal_validate", "Method/function failed. Returning: false", "Attempted to set a variable of type 'float' into a TypedDictionary.Value of type 'String'.");
	EXPECT_EQ(capture.reports()[1].error, R"~(Condition "!_p->typed_value.validate(value, "set")" is true. Returning: false)~");

	// A refused key in operator[] gives a scratch default, afresh each time.
	capture.clear();
	Variant &fallback = d["text"];
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
	EXPECT_EQ(fallback.get_type(), Variant::STRING);
	fallback = "scribbled";
	EXPECT_EQ(String(d["text"]), "");
	EXPECT_EQ(d.size(), 1);

	struct Case {
		const char *operation;
		std::function<void()> run;
	};
	const Case cases[] = {
		{ "use 'has'", [&]() { EXPECT_FALSE(d.has("x")); } },
		{ "use 'has_all'", [&]() { EXPECT_FALSE(d.has_all(Array({ "x" }))); } },
		{ "get", [&]() { EXPECT_EQ(int64_t(d.get("x", 8)), 8); } },
		{ "get_valid", [&]() { EXPECT_EQ(d.get_valid("x").get_type(), Variant::NIL); } },
		{ "getptr", [&]() { EXPECT_EQ(d.getptr("x"), nullptr); } },
		{ "erase", [&]() { EXPECT_FALSE(d.erase("x")); } },
		{ "next", [&]() { const Variant key = "x"; EXPECT_EQ(d.next(&key), nullptr); } },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.run();
		ASSERT_FALSE(capture.empty()) << c.operation;
		EXPECT_EQ(capture.reports()[0].message, "Attempted to " + std::string(c.operation) + " a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
	}
	capture.clear();
	EXPECT_EQ(d.find_key(1.5).get_type(), Variant::NIL);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to find_key a variable of type 'float' into a TypedDictionary.Value of type 'String'.");

	// get_or_add: a refused key gives the default back, a refused default
	// is not stored.
	capture.clear();
	EXPECT_EQ(int64_t(d.get_or_add("x", 3)), 3);
	EXPECT_EQ(capture.reports()[1].error, R"~(Condition "!_p->typed_key.validate(key, "get")" is true. Returning: p_default)~");
	capture.clear();
	d.get_or_add(7, 3);
	EXPECT_EQ(capture.reports()[1].error, R"~(Condition "!_p->typed_value.validate(value, "add")" is true. Returning: value)~");
	EXPECT_FALSE(d.has(7));

	// Keys and values come out typed.
	EXPECT_EQ(d.keys().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d.values().get_typed_builtin(), uint32_t(Variant::STRING));

	// Objects: nil stands for a null object; classes are checked.
	DictionaryTestCircle *circle = memnew(DictionaryTestCircle);
	DictionaryTestSound *sound = memnew(DictionaryTestSound);
	Dictionary shapes = typed_dictionary(Variant::OBJECT, Variant::OBJECT, StringName(), "DictionaryTestShape");
	EXPECT_TRUE(shapes.set(Variant(), Variant()));
	EXPECT_TRUE(shapes.set(sound, circle));
	capture.clear();
	EXPECT_FALSE(shapes.set(circle, sound));
	EXPECT_EQ(capture.reports()[0].message, "Attempted to set an object of type 'DictionaryTestSound' into a TypedDictionary.Value, which does not inherit from 'DictionaryTestShape'.");
	EXPECT_EQ(shapes.get_typed_value_class_name(), StringName("DictionaryTestShape"));
	shapes.clear();
	memdelete(circle);
	memdelete(sound);
}

TEST_F(DictionaryTest, SetTypedRefusals) {
	struct Case {
		const char *condition;
		const char *message;
		std::function<void(Dictionary &, Dictionary &)> prepare;
		uint32_t key_type;
		const char *key_class;
		uint32_t value_type;
		const char *value_class;
	};
	const Case cases[] = {
		{ R"(Condition "_p->read_only" is true.)", READ_ONLY, [](Dictionary &d, Dictionary &) { d.make_read_only(); }, Variant::INT, "", Variant::INT, "" },
		{ R"(Condition "_p->variant_map.size() > 0" is true.)", "Type can only be set when dictionary is empty.", [](Dictionary &d, Dictionary &) { d[1] = 1; }, Variant::INT, "", Variant::INT, "" },
		{ R"(Condition "_p->refcount.get() > 1" is true.)", "Type can only be set when dictionary has no more than one user.", [](Dictionary &d, Dictionary &second) { second = d; }, Variant::INT, "", Variant::INT, "" },
		{ R"(Condition "_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL" is true.)", "Type can only be set once.", [](Dictionary &d, Dictionary &) { d.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant()); }, Variant::INT, "", Variant::INT, "" },
		{ R"~(Condition "(p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT)" is true.)~", "Class names can only be set for type OBJECT.", [](Dictionary &, Dictionary &) {}, Variant::INT, "", Variant::INT, "DictionaryTestShape" },
	};
	for (const Case &c : cases) {
		Dictionary d;
		Dictionary second;
		c.prepare(d, second);
		const bool was_typed = d.is_typed();
		ErrorCapture capture;
		d.set_typed(c.key_type, c.key_class, Variant(), c.value_type, c.value_class, Variant());
		ASSERT_EQ(capture.count(), 1u) << c.message;
		expect_report(capture, 0, "set_typed", c.condition, c.message);
		EXPECT_EQ(d.is_typed(), was_typed);
	}
}

TEST_F(DictionaryTest, MergeStopsAtTheFirstRefusedEntry) {
	Dictionary d = { { "a", 1 }, { "b", 2 } };
	const Dictionary other = { { "b", 20 }, { "c", 30 } };
	Dictionary kept = d.duplicate();
	kept.merge(other);
	EXPECT_TRUE(keys_of(kept) == Array({ "a", "b", "c" }));
	EXPECT_EQ(int64_t(kept["b"]), 2);
	Dictionary replaced = d.duplicate();
	replaced.merge(other, true);
	EXPECT_EQ(int64_t(replaced["b"]), 20);
	EXPECT_TRUE(keys_of(replaced) == Array({ "a", "b", "c" }));

	const Dictionary combined = d.merged(other, true);
	EXPECT_EQ(d.size(), 2);
	EXPECT_EQ(other.size(), 2);
	EXPECT_EQ(combined.size(), 3);

	Dictionary ints = typed_dictionary(Variant::STRING, Variant::INT);
	ints["z"] = 0;
	EXPECT_TRUE(ints.merged(other).is_same_typed(ints));
	const Dictionary mixed = { { "p", 1 }, { "q", "bad" }, { "r", 3 } };
	ErrorCapture capture;
	ints.merge(mixed);
	EXPECT_EQ(capture.last_error(), R"~(Condition "!_p->typed_value.validate(value, "merge")" is true.)~");
	EXPECT_TRUE(keys_of(ints) == Array({ "z", "p" })); // Merged before the refusal.
}

TEST_F(DictionaryTest, SortIsStableAndByKey) {
	Dictionary d = { { 3, "c" }, { 1, "a" }, { "x", 0 }, { 2, "b" }, { "w", 0 } };
	d.sort();
	// The leading run [3] merges with the sorted rest [1, "x", 2, "w"];
	// strings and integers do not compare, so neither moves past the other.
	EXPECT_TRUE(keys_of(d) == Array({ 1, 3, "x", 2, "w" }));

	Dictionary numbers;
	TestRandom random(11);
	for (int i = 0; i < 300; i++) {
		numbers[random.between(0, 10000)] = i;
	}
	numbers.sort();
	int64_t previous = -1;
	for (const KeyValue<Variant, Variant> &kv : numbers) {
		EXPECT_LT(previous, int64_t(kv.key));
		previous = int64_t(kv.key);
		EXPECT_EQ(numbers.getptr(kv.key), &kv.value); // Lookups still find every entry.
	}

	// Equal keys under < (1 and 1.0) keep their relative order.
	Dictionary equal = { { 1.0, "float" }, { 0, "zero" }, { 1, "int" } };
	equal.sort();
	EXPECT_TRUE(keys_of(equal) == Array({ 0, 1.0, 1 }));
	const Dictionary already = { { 1, 0 }, { 2, 0 } };
	Dictionary(already).sort();
	EXPECT_TRUE(keys_of(already) == Array({ 1, 2 }));
}

TEST_F(DictionaryTest, HashDependsOnOrderAndEqualityDoesNot) {
	EXPECT_EQ(Dictionary().hash(), 0xA0C1B158u);
	const Dictionary ab = { { "a", 1 }, { "b", 2 } };
	const Dictionary ba = { { "b", 2 }, { "a", 1 } };
	EXPECT_TRUE(ab == ba);
	EXPECT_NE(ab.hash(), ba.hash());
	EXPECT_FALSE(ab == Dictionary({ { "a", 1 }, { "b", 3 } }));
	EXPECT_FALSE(ab == Dictionary({ { "a", 1 } }));
	EXPECT_TRUE(Dictionary({ { "n", std::nan("") } }) != Dictionary({ { "n", std::nan("") } }));

	// A dictionary that contains itself stops at the depth limit.
	Dictionary self;
	self["me"] = self;
	EXPECT_TRUE(self == self);
	ErrorCapture capture;
	self.hash();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_message(), "Max recursion reached");
	capture.clear();
	const Dictionary copy = self.duplicate(true);
	EXPECT_EQ(capture.last_error(), "Max recursion reached");
	EXPECT_EQ(copy.size(), 1);
	self.clear(); // Breaks the cycle.
}

TEST_F(DictionaryTest, DuplicatesShareNestedContainersOnlyWhenShallow) {
	Array inner = { 1 };
	Dictionary d = { { "list", inner } };
	Dictionary handle = d;
	handle["more"] = 2;
	EXPECT_EQ(d.size(), 2);
	Dictionary shallow = d.duplicate();
	shallow["only"] = 3;
	EXPECT_EQ(d.size(), 2);
	EXPECT_TRUE(Array(shallow["list"]).is_same_instance(inner));
	Dictionary deep = d.duplicate(true);
	EXPECT_FALSE(Array(deep["list"]).is_same_instance(inner));
	EXPECT_TRUE(deep == d);
}

TEST_F(DictionaryTest, AssignConvertsKeysAndValues) {
	Dictionary ints = typed_dictionary(Variant::INT, Variant::FLOAT);
	ints[9] = 9.0;
	ints.assign(Dictionary({ { 1.5, 1 }, { 2, 2.5 }, { 1.0, 7 } }));
	// 1.5 and 1.0 both become the key 1: the later value, the first place.
	EXPECT_TRUE(keys_of(ints) == Array({ 1, 2 }));
	EXPECT_EQ(ints[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(ints[1]), 7.0);

	ErrorCapture capture;
	ints.assign(Dictionary({ { 3, 1 }, { "k", 2 } }));
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Unable to convert key from "String" to "int".)");
	capture.clear();
	ints.assign(Dictionary({ { 3, "v" } }));
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Unable to convert value at key "3" from "String" to "float".)");
	EXPECT_TRUE(keys_of(ints) == Array({ 1, 2 })); // Unchanged.

	// Typed to typed: converted when the types convert, refused otherwise.
	Dictionary floats = typed_dictionary(Variant::FLOAT, Variant::INT);
	floats[4.0] = 4;
	ints.assign(floats);
	EXPECT_TRUE(keys_of(ints) == Array({ 4 }));
	capture.clear();
	ints.assign(typed_dictionary(Variant::STRING, Variant::INT));
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Cannot assign contents of "Dictionary[String, int]" to "Dictionary[int, float].)");

	// Objects: nil keys and values pass into object types, others do not.
	DictionaryTestCircle *circle = memnew(DictionaryTestCircle);
	Dictionary objects = typed_dictionary(Variant::OBJECT, Variant::OBJECT);
	objects.assign(Dictionary({ { Variant(), Variant() }, { circle, circle } }));
	EXPECT_EQ(objects.size(), 2);
	capture.clear();
	objects.assign(Dictionary({ { 1, Variant() } }));
	EXPECT_EQ(capture.last_message(), R"(Unable to convert key from "int" to "Object".)");
	capture.clear();
	objects.assign(Dictionary({ { Variant(), 1 } }));
	EXPECT_EQ(capture.last_message(), R"(Unable to convert value at key "<null>" from "int" to "Object".)");
	EXPECT_EQ(objects.size(), 2);
	Dictionary shapes = typed_dictionary(Variant::OBJECT, Variant::NIL, "DictionaryTestShape");
	Dictionary sounds = typed_dictionary(Variant::OBJECT, Variant::NIL, "DictionaryTestSound");
	capture.clear();
	shapes.assign(sounds);
	expect_report(capture, 0, "assign", "Method/function failed.", R"(Cannot assign contents of "Dictionary[Object, Nil]" to "Dictionary[Object, Nil]".)");
	// An untyped target takes everything as it is, sharing nothing.
	Dictionary untyped;
	untyped.assign(objects);
	EXPECT_TRUE(untyped == objects);
	EXPECT_FALSE(untyped.shares_block_with(objects));
	untyped.clear();
	objects.clear();
	memdelete(circle);

	// The typed constructor assigns.
	const Dictionary built(Dictionary({ { 1.5, 2 } }), Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(keys_of(built) == Array({ 1 }));
}

} // namespace test_dictionary
