#include "core/debugger/debugger_marshalls.h"

#include "core/input/input_test_support.h"
#include "core/io/marshalls.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_debugger_marshalls {

ScriptStackFrame frame(const char *p_file, const char *p_func, int p_line) {
	ScriptStackFrame f;
	f.file = p_file;
	f.func = p_func;
	f.line = p_line;
	return f;
}

Array array_of(std::initializer_list<Variant> p_items) {
	Array arr;
	for (const Variant &item : p_items) {
		arr.push_back(item);
	}
	return arr;
}

int encoded_size(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_value, nullptr, len, false), OK);
	return len;
}

TEST(DebuggerMarshalls, StackDumpLayoutAndRoundTrip) {
	ObjectEnvironment env;
	ScriptStackDump empty;
	EXPECT_EQ(empty.serialize(), array_of({ 0 }));
	ScriptStackDump none;
	EXPECT_TRUE(none.deserialize(array_of({ 0 })));
	EXPECT_EQ(none.frames.size(), 0);

	ScriptStackDump dump;
	dump.frames.push_back(frame("res://a.qn", "inner", 12));
	dump.frames.push_back(frame("res://b.qn", "outer", 3));
	// A dump's frames are file, line, function.
	const Array arr = dump.serialize();
	EXPECT_EQ(arr, array_of({ 6, "res://a.qn", 12, "inner", "res://b.qn", 3, "outer" }));

	ScriptStackDump back;
	back.frames.push_back(frame("kept", "kept", 1));
	ASSERT_TRUE(back.deserialize(arr));
	ASSERT_EQ(back.frames.size(), 3); // Appended to what was there.
	EXPECT_EQ(back.frames.back()->get().file, "res://b.qn");
	EXPECT_EQ(back.frames.back()->get().func, "outer");
	EXPECT_EQ(back.frames.back()->get().line, 3);
}

TEST(DebuggerMarshalls, ErrorLayoutAndRoundTrip) {
	ObjectEnvironment env;
	OutputError bare;
	const Array none = bare.serialize();
	ASSERT_EQ(none.size(), 11);
	EXPECT_EQ(none, array_of({ -1, -1, -1, -1, "", "", -1, "", "", false, 0 }));

	OutputError err;
	// 25 hours, 2 minutes, 3.004 seconds: hours do not wrap.
	err.set_time_from_ticks(uint64_t(25) * 3600000 + 2 * 60000 + 3004);
	err.source_file = "core/a.cpp";
	err.source_func = "f";
	err.source_line = 7;
	err.error = "cond";
	err.error_description = "text";
	err.warning = true;
	err.callstack.push_back(frame("res://a.qn", "inner", 12));
	// An error's frames are file, function, line.
	const Array arr = err.serialize();
	EXPECT_EQ(arr, array_of({ 25, 2, 3, 4, "core/a.cpp", "f", 7, "cond", "text", true, 3, "res://a.qn", "inner", 12 }));

	OutputError back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.serialize(), arr);

	// The readers convert rather than check types.
	OutputError converted;
	ASSERT_TRUE(converted.deserialize(array_of({ "5", 1.9, true, Variant(), 10, 11, "12", 13, 14, 1, 0 })));
	EXPECT_EQ(converted.hours, 5);
	EXPECT_EQ(converted.minutes, 1);
	EXPECT_EQ(converted.seconds, 1);
	EXPECT_EQ(converted.milliseconds, 0);
	EXPECT_EQ(converted.source_file, "10");
	EXPECT_EQ(converted.source_line, 12);
	EXPECT_TRUE(converted.warning);
}

// Every length check of the three readers: the message names the record,
// the size the check needed and the size it got.
TEST(DebuggerMarshalls, ReadersRefuseWrongLengths) {
	ObjectEnvironment env;
	struct Case {
		const char *record;
		Array data;
		const char *message;
	};
	const Array eleven = array_of({ 0, 0, 0, 0, "", "", 0, "", "", false, 0 });
	Array twelve = eleven.duplicate();
	twelve.push_back(1);
	Array missing_frame = eleven.duplicate();
	missing_frame[10] = 3;
	Array huge_count = eleven.duplicate();
	huge_count[10] = -1; // Read as 4294967295: far more than there is.
	const Case cases[] = {
		{ "dump", Array(), "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 1, actual size: 0" },
		{ "dump", array_of({ 6, "a", 1 }), "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 7, actual size: 3" },
		{ "dump", array_of({ 3, "a", 1, "f", "x" }), "Malformed ScriptStackDump message from script debugger, message too long. Expected size: 4, actual size: 5" },
		// A count that is no multiple of 3 reads whole frames only.
		{ "dump", array_of({ 4, "a", 1, "f", "x" }), "Malformed ScriptStackDump message from script debugger, message too long. Expected size: 4, actual size: 5" },
		{ "dump", array_of({ -1 }), "Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4294967296, actual size: 1" },
		{ "variable", array_of({ "a", 0, 2, 1 }), "Malformed ScriptStackVariable message from script debugger, message too short. Expected size: 5, actual size: 4" },
		{ "variable", array_of({ "a", 0, 2, 1, "", "" }), "Malformed ScriptStackVariable message from script debugger, message too long. Expected size: 5, actual size: 6" },
		{ "error", array_of({ 0, 0, 0, 0, "", "", 0, "", "", false }), "Malformed OutputError message from script debugger, message too short. Expected size: 11, actual size: 10" },
		{ "error", twelve, "Malformed OutputError message from script debugger, message too long. Expected size: 11, actual size: 12" },
		{ "error", missing_frame, "Malformed OutputError message from script debugger, message too short. Expected size: 14, actual size: 11" },
		{ "error", huge_count, "Malformed OutputError message from script debugger, message too short. Expected size: 4294967306, actual size: 11" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		const std::string record = c.record;
		bool ok = true;
		if (record == "dump") {
			ScriptStackDump dump;
			ok = dump.deserialize(c.data);
		} else if (record == "variable") {
			ScriptStackVariable var;
			ok = var.deserialize(c.data);
		} else {
			OutputError err;
			ok = err.deserialize(c.data);
		}
		EXPECT_FALSE(ok);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), c.message);
	}

	// Fields read before a too-long check fails stay read.
	ErrorCapture capture;
	ScriptStackVariable var;
	EXPECT_FALSE(var.deserialize(array_of({ "n", 1, int(Variant::INT), 5, "C", "extra" })));
	EXPECT_EQ(var.name, "n");
	EXPECT_EQ(var.value, Variant(5));
	EXPECT_EQ(var.class_name, "C");
	ScriptStackDump dump;
	EXPECT_FALSE(dump.deserialize(array_of({ 3, "a", 1, "f", "x" })));
	EXPECT_EQ(dump.frames.size(), 1);
}

TEST(DebuggerMarshalls, StackVariableValueLimit) {
	ObjectEnvironment env;
	ScriptStackVariable var;
	var.name = "text";
	var.scope = 0;
	var.value = String("0123456789abcdef");
	var.class_name = "";
	const int size = encoded_size(var.value);
	EXPECT_EQ(var.serialize(size), array_of({ "text", 0, int(Variant::STRING), "0123456789abcdef", "" }));
	// One byte over: the type still says what it was.
	EXPECT_EQ(var.serialize(size - 1), array_of({ "text", 0, int(Variant::STRING), Variant(), "" }));

	ScriptStackVariable back;
	ASSERT_TRUE(back.deserialize(var.serialize(size)));
	EXPECT_EQ(back.name, "text");
	EXPECT_EQ(back.scope, 0);
	EXPECT_EQ(back.value_type, int(Variant::STRING));
	EXPECT_EQ(back.value, var.value);
}

TEST(DebuggerMarshalls, FreedObjectsTravelAsNil) {
	ObjectEnvironment env;
	Object *obj = memnew(Object);
	ScriptStackVariable var;
	var.name = "o";
	var.scope = 1;
	var.value = obj;
	var.class_name = DebuggerMarshalls::get_variant_class_name(var.value);
	EXPECT_EQ(var.class_name, "Object");
	// A live object travels as its id.
	EXPECT_EQ(var.serialize(1 << 20)[3].get_type(), Variant::OBJECT);

	memdelete(obj);
	var.class_name = DebuggerMarshalls::get_variant_class_name(var.value);
	EXPECT_EQ(var.class_name, "");
	EXPECT_EQ(var.serialize(1 << 20), array_of({ "o", 1, int(Variant::OBJECT), Variant(), "" }));
}

class NamedScript : public TestScript {
	QNCLASS(NamedScript, TestScript);

public:
	StringName global_name;
	StringName get_global_name() const override { return global_name; }
};

TEST(DebuggerMarshalls, ClassNames) {
	ObjectEnvironment env;
	ClassDB::register_class<RefCounted>();
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(Variant()), "");
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(5), "");
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(Variant((Object *)nullptr)), "");

	Ref<RefCounted> plain;
	plain.instantiate();
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(plain), "RefCounted");

	Ref<NamedScript> script;
	script.instantiate();
	Ref<RefCounted> scripted;
	scripted.instantiate();
	scripted->set_script(script);
	ASSERT_NE(scripted->get_script_instance(), nullptr);
	// A script without a global class name leaves the engine class.
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(scripted), "RefCounted");
	script->global_name = "Player";
	EXPECT_EQ(DebuggerMarshalls::get_variant_class_name(scripted), "Player");
	scripted->set_script(Variant());
}

TEST(DebuggerMarshalls, KeyShortcuts) {
	InputEnvironment env;
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Ref<InputEventKey> by_code = make_key(KEY_A);
	by_code->set_ctrl_pressed(true);
	Ref<InputEventKey> by_physical;
	by_physical.instantiate();
	by_physical->set_keycode(KEY_B);
	by_physical->set_physical_keycode(KEY_C);
	by_physical->set_shift_pressed(true);
	Ref<InputEventMouseButton> mouse;
	mouse.instantiate();
	Array events = array_of({ by_code, mouse, by_physical });
	shortcut->set_events(events);

	Array keys;
	{
		ErrorCapture capture;
		keys = DebuggerMarshalls::serialize_key_shortcut(shortcut);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"kev.is_null()\" is true. Continuing.");
	}
	EXPECT_EQ(keys, array_of({ false, int64_t(KEY_A | KEY_MASK_CTRL), true, int64_t(KEY_C | KEY_MASK_SHIFT) }));

	const Ref<Shortcut> back = DebuggerMarshalls::deserialize_key_shortcut(keys);
	ASSERT_TRUE(back.is_valid());
	const Array back_events = back->get_events();
	ASSERT_EQ(back_events.size(), 2);
	const Ref<InputEventKey> first = back_events[0];
	const Ref<InputEventKey> second = back_events[1];
	EXPECT_EQ(first->get_keycode(), KEY_A);
	EXPECT_TRUE(first->is_ctrl_pressed());
	EXPECT_EQ(first->get_physical_keycode(), KEY_NONE);
	EXPECT_EQ(second->get_physical_keycode(), KEY_C);
	EXPECT_TRUE(second->is_shift_pressed());
	EXPECT_EQ(DebuggerMarshalls::serialize_key_shortcut(back), keys);
}

TEST(DebuggerMarshalls, KeyShortcutRefusals) {
	InputEnvironment env;
	ErrorCapture capture;
	EXPECT_EQ(DebuggerMarshalls::serialize_key_shortcut(Ref<Shortcut>()), Array());
	EXPECT_EQ(capture.last_error(), "Condition \"p_shortcut.is_null()\" is true. Returning: Array()");

	EXPECT_TRUE(DebuggerMarshalls::deserialize_key_shortcut(array_of({ true })).is_null());
	EXPECT_EQ(capture.last_error(), "Condition \"p_keys.size() % 2 != 0\" is true. Returning: Ref<Shortcut>()");

	capture.clear();
	// Bad pairs are skipped; none left gives no shortcut.
	EXPECT_TRUE(DebuggerMarshalls::deserialize_key_shortcut(array_of({ 1, int64_t(KEY_A), false, "65" })).is_null());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_keys[i].get_type() != Variant::BOOL\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_keys[i + 1].get_type() != Variant::INT\" is true. Continuing.");

	const Ref<Shortcut> one = DebuggerMarshalls::deserialize_key_shortcut(array_of({ 1, int64_t(KEY_A), false, int64_t(KEY_B) }));
	ASSERT_TRUE(one.is_valid());
	EXPECT_EQ(one->get_events().size(), 1);
	EXPECT_TRUE(DebuggerMarshalls::deserialize_key_shortcut(Array()).is_null());
}

} // namespace test_debugger_marshalls
