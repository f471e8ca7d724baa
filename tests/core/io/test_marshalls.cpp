#include "core/io/marshalls.h"

#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_samples.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// The encoding of a value; measuring and writing must agree on the length.
Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int measured = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, measured, p_full_objects), OK);
	Bytes out(size_t(measured > 0 ? measured : 0));
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, measured) << "measured and written lengths differ";
	return out;
}

// Bytes from hexadecimal text; spaces are ignored.
Bytes hex(const char *p_text) {
	Bytes out;
	std::string digits;
	for (const char *c = p_text; *c; c++) {
		if (*c != ' ') {
			digits += *c;
		}
	}
	for (size_t i = 0; i + 1 < digits.size(); i += 2) {
		out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
	}
	return out;
}

std::string to_hex(const Bytes &p_bytes) {
	std::string out;
	char text[4];
	for (size_t i = 0; i < p_bytes.size(); i++) {
		snprintf(text, sizeof(text), i ? " %02x" : "%02x", p_bytes[i]);
		out += text;
	}
	return out;
}

// Keeps what reaches standard error (the decoder's UTF-8 reports) out of
// the test output while it lives.
struct QuietStderr {
	QuietStderr() { begin_stderr_capture(); }
	~QuietStderr() { end_stderr_capture(); }
};

struct Decoded {
	Error error = OK;
	Variant value;
	int used = -1;
};

Decoded decode(const Bytes &p_bytes, bool p_allow_objects = false) {
	Decoded out;
	out.error = decode_variant(out.value, p_bytes.data(), int(p_bytes.size()), &out.used, p_allow_objects);
	return out;
}

// Encoding

TEST(Marshalls, FixturesByteForByte) {
	ObjectEnvironment environment;

	struct Case {
		Variant value;
		const char *bytes;
	};
	Dictionary dict;
	dict[int64_t(1)] = "a";
	const Case cases[] = {
		{ Variant(), "00000000" },
		{ true, "01000000 01000000" },
		{ int64_t(2147483647), "02000000 ffffff7f" },
		{ int64_t(-2147483648LL), "02000000 00000080" },
		{ int64_t(2147483648LL), "02000100 00000080 00000000" },
		{ int64_t(-2147483649LL), "02000100 ffffff7f ffffffff" },
		{ 0.5, "03000000 0000003f" },
		{ 3.0, "03000000 00004040" },
		{ std::numeric_limits<double>::infinity(), "03000000 0000807f" },
		{ 0.1, "03000100 9a9999999999b93f" },
		{ 16777217.0, "03000100 0000001000007041" },
		{ "", "04000000 00000000" },
		{ "hello", "04000000 05000000 68656c6c 6f000000" },
		{ Vector2(1, 2), "05000000 0000803f 00000040" },
		{ Vector2i(-1, 2), "06000000 ffffffff 02000000" },
		{ Color(1, 0, 0, 1), "14000000 0000803f 00000000 00000000 0000803f" },
		{ StringName("ab"), "15000000 02000000 61620000" },
		{ NodePath("a/b:c"), "16000000 02000080 01000000 00000000 01000000 61000000 01000000 62000000 01000000 63000000" },
		{ NodePath("/x"), "16000000 01000080 00000000 01000000 01000000 78000000" },
		{ RID::from_uint64(42), "17000000 2a000000 00000000" },
		{ Callable(), "19000000" },
		{ Signal(ObjectID(uint64_t(5)), StringName("s")), "1a000000 01000000 73000000 05000000 00000000" },
		{ dict, "1b000000 01000000 02000000 01000000 04000000 01000000 61000000" },
		{ Array(), "1c000000 00000000" },
		{ Array({ Variant() }), "1c000000 01000000 00000000" },
		{ PackedByteArray({ 1, 2, 3, 4, 5 }), "1d000000 05000000 01020304 05000000" },
		{ PackedInt32Array({ -1 }), "1e000000 01000000 ffffffff" },
		{ PackedInt64Array({ 1 }), "1f000000 01000000 01000000 00000000" },
		{ PackedFloat32Array({ 0.5f }), "20000000 01000000 0000003f" },
		{ PackedFloat64Array({ 0.5 }), "21000000 01000000 00000000 0000e03f" },
		{ PackedStringArray({ "" }), "22000000 01000000 01000000 00000000" },
		{ PackedStringArray({ "abc" }), "22000000 01000000 04000000 61626300" },
		{ PackedVector2Array({ Vector2(1, 0) }), "23000000 01000000 0000803f 00000000" },
		{ PackedVector3Array({ Vector3(0, 0, 1) }), "24000000 01000000 00000000 00000000 0000803f" },
		{ PackedColorArray({ Color(0, 0, 0, 1) }), "25000000 01000000 00000000 00000000 00000000 0000803f" },
		{ PackedVector4Array({ Vector4(0, 0, 0, 1) }), "26000000 01000000 00000000 00000000 00000000 0000803f" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_hex(encode(c.value)), to_hex(hex(c.bytes))) << Variant::get_type_name(c.value.get_type()).utf8().get_data() << " " << c.value.stringify().utf8().get_data();
	}

	// NaN and -0.0 never fit the 32-bit test: NaN differs from itself.
	const Bytes nan = encode(std::nan(""));
	ASSERT_EQ(nan.size(), 12u);
	EXPECT_EQ(read_u32_le(nan.data()), 0x00010003u);
	EXPECT_TRUE(std::isnan(read_f64_le(nan.data() + 4)));
}

TEST(Marshalls, ObjectsAsIdsAndFreedObjects) {
	ObjectEnvironment environment;

	Object *object = memnew(Object);
	const Variant value = object;
	const Bytes bytes = encode(value);
	ASSERT_EQ(bytes.size(), 12u);
	EXPECT_EQ(read_u32_le(bytes.data()), 0x00010018u);
	EXPECT_EQ(read_u64_le(bytes.data() + 4), uint64_t(object->get_instance_id()));

	const Decoded back = decode(bytes);
	ASSERT_EQ(back.error, OK);
	EncodedObjectAsID *as_id = Object::cast_to<EncodedObjectAsID>(back.value.get_validated_object());
	ASSERT_NE(as_id, nullptr);
	EXPECT_EQ(as_id->get_object_id(), object->get_instance_id());

	memdelete(object);
	// A freed object, and the null object, travel as NIL in either mode.
	EXPECT_EQ(to_hex(encode(value)), "00 00 00 00");
	EXPECT_EQ(to_hex(encode(value, true)), "00 00 00 00");
	EXPECT_EQ(to_hex(encode(Variant(static_cast<Object *>(nullptr)))), "00 00 00 00");

	// Id 0 is an OBJECT value holding no object, objects allowed or not.
	const Decoded null_id = decode(hex("18000100 00000000 00000000"));
	ASSERT_EQ(null_id.error, OK);
	EXPECT_EQ(null_id.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(null_id.value.get_validated_object(), nullptr);
	EXPECT_EQ(null_id.used, 12);
}

} // namespace

namespace marshalls_test {

// A plain object with one stored property.
class Gadget : public Object {
	QNCLASS(Gadget, Object);

public:
	int64_t size = 0;
	void set_size(int64_t p_size) { size = p_size; }
	int64_t get_size() const { return size; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_size", &Gadget::set_size);
		ClassDB::bind_method("get_size", &Gadget::get_size);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
	}
};

// A reference-counted object whose properties hold text, a number, and a
// nested value (an object, say); "hidden" is not stored.
class Crate : public RefCounted {
	QNCLASS(Crate, RefCounted);

public:
	String label;
	int64_t count = 0;
	Variant inner;
	int64_t hidden = 0;
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
	void set_inner(const Variant &p_inner) { inner = p_inner; }
	Variant get_inner() const { return inner; }
	void set_hidden(int64_t p_hidden) { hidden = p_hidden; }
	int64_t get_hidden() const { return hidden; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_label", &Crate::set_label);
		ClassDB::bind_method("get_label", &Crate::get_label);
		ClassDB::bind_method("set_count", &Crate::set_count);
		ClassDB::bind_method("get_count", &Crate::get_count);
		ClassDB::bind_method("set_inner", &Crate::set_inner);
		ClassDB::bind_method("get_inner", &Crate::get_inner);
		ClassDB::bind_method("set_hidden", &Crate::set_hidden);
		ClassDB::bind_method("get_hidden", &Crate::get_hidden);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "inner"), "set_inner", "get_inner");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_hidden", "get_hidden");
	}
};

// Known to the registry, never created by it.
class Sealed : public Object {
	QNCLASS(Sealed, Object);
};

struct ObjectClasses {
	ObjectClasses() {
		ClassDB::register_class<Gadget>();
		ClassDB::register_class<Crate>();
		ClassDB::register_abstract_class<Sealed>();
	}
};

TEST(MarshallsObjects, WholeObjectByteForByte) {
	ObjectEnvironment environment;
	ObjectClasses classes;

	Gadget *gadget = memnew(Gadget);
	gadget->size = 5;
	// The class, two stored properties ("size", then "script" as NIL).
	EXPECT_EQ(to_hex(encode(Variant(gadget), true)), to_hex(hex("18000000 06000000 47616467 65740000 02000000"
																"04000000 73697a65 02000000 05000000"
																"06000000 73637269 70740000 00000000")));

	const Decoded back = decode(encode(Variant(gadget), true), true);
	ASSERT_EQ(back.error, OK);
	EXPECT_EQ(back.used, 52);
	Gadget *copy = Object::cast_to<Gadget>(back.value.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, gadget);
	EXPECT_EQ(copy->size, 5);
	memdelete(copy);
	memdelete(gadget);

	// An empty class name is a null object, with no property count after it.
	const Decoded null_object = decode(hex("18000000 00000000"), true);
	ASSERT_EQ(null_object.error, OK);
	EXPECT_EQ(null_object.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(null_object.value.get_validated_object(), nullptr);
	EXPECT_EQ(null_object.used, 8);
}

TEST(MarshallsObjects, NestedObjectsRoundTrip) {
	ObjectEnvironment environment;
	ObjectClasses classes;

	Ref<Crate> outer;
	outer.instantiate();
	outer->label = "outer \u00e9";
	outer->count = int64_t(1) << 40;
	outer->hidden = 9;
	Ref<Crate> inner;
	inner.instantiate();
	inner->label = "inner";
	inner->inner = Array({ 1, "two" });
	outer->inner = inner;

	// Inside a container, with full objects all the way down.
	const Array holder({ outer, 3 });
	const Decoded back = decode(encode(holder, true), true);
	ASSERT_EQ(back.error, OK);
	const Array values = back.value;
	ASSERT_EQ(values.size(), 2);
	const Ref<Crate> outer_back = values[0];
	ASSERT_TRUE(outer_back.is_valid());
	EXPECT_NE(outer_back, outer);
	EXPECT_EQ(outer_back->label, outer->label);
	EXPECT_EQ(outer_back->count, outer->count);
	EXPECT_EQ(outer_back->hidden, 0) << "a property without storage travels not";
	const Ref<Crate> inner_back = outer_back->inner;
	ASSERT_TRUE(inner_back.is_valid());
	EXPECT_EQ(inner_back->label, "inner");
	EXPECT_EQ(inner_back->inner, Variant(Array({ 1, "two" })));
	EXPECT_EQ(values[1], Variant(3));

	// Without full objects the same tree carries ids only.
	const Decoded as_ids = decode(encode(holder), true);
	ASSERT_EQ(as_ids.error, OK);
	EXPECT_NE(Object::cast_to<EncodedObjectAsID>(Array(as_ids.value)[0].get_validated_object()), nullptr);
}

TEST(MarshallsObjects, Failures) {
	ObjectEnvironment environment;
	ObjectClasses classes;

	// A class the registry can't create is not encoded whole.
	Sealed *sealed = memnew(Sealed);
	{
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(Variant(sealed), nullptr, len, true), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "encode_variant", "Condition \"!ClassDB::can_instantiate(obj->get_class())\" is true. Returning: ERR_INVALID_PARAMETER", "");
	}
	memdelete(sealed);

	// Nor is an object whose script has no resource path.
	Gadget *gadget = memnew(Gadget);
	Ref<TestScript> script;
	script.instantiate();
	gadget->set_script(script);
	{
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(Variant(gadget), nullptr, len, true), ERR_UNAVAILABLE);
		expect_report(capture, 0, "encode_variant", "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: ERR_UNAVAILABLE", "Failed to encode a path to a custom script.");
	}
	// With one, the script travels as its path.
	script->set_path("res://gadget.gd");
	const Bytes with_script = encode(Variant(gadget), true);
	const Bytes script_path = hex("04000000 0f000000 7265733a 2f2f6761 64676574 2e676400");
	EXPECT_NE(std::search(with_script.begin(), with_script.end(), script_path.begin(), script_path.end()), with_script.end());
	memdelete(gadget);
	script.unref();

	// Decoding: unknown and uncreatable classes, and script paths that are
	// not resource paths. A plain object made before the failure is freed.
	struct Case {
		const char *bytes;
		Error error;
		const char *report;
		const char *message;
	};
	const Case cases[] = {
		{ "18000000 07000000 4e6f5375 63686800", ERR_INVALID_DATA, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "18000000 06000000 5365616c 65640000", ERR_INVALID_DATA, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "18000000 06000000 47616467 65740000", ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "18000000 06000000 47616467 65740000 01000000 06000000 73637269 70740000 02000000 01000000", ERR_INVALID_DATA, "Condition \"value.get_type() != Variant::STRING\" is true. Returning: ERR_INVALID_DATA", "Invalid value for \"script\" property, expected script path as String." },
		{ "18000000 06000000 47616467 65740000 01000000 06000000 73637269 70740000 04000000 03000000 7265733a", ERR_INVALID_DATA, "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA", "Invalid script path \"res\"." },
		{ "18000000 06000000 47616467 65740000 02000000 04000000 73697a65 02000000 05000000 06000000", ERR_FILE_EOF, "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const Decoded d = decode(hex(c.bytes), true);
		EXPECT_EQ(d.error, c.error) << c.bytes;
		ASSERT_FALSE(capture.empty()) << c.bytes;
		const ErrorCapture::Report &last = capture.reports().back();
		EXPECT_EQ(last.error, c.report) << c.bytes;
		EXPECT_EQ(last.message, c.message) << c.bytes;
	}
	// A whole plain object that decoded, inside a value that then fails, is
	// deleted with it.
	Gadget *kept = memnew(Gadget);
	Bytes partial = encode(Array({ Variant(kept), 1 }), true);
	memdelete(kept);
	partial.resize(partial.size() - 4);
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(partial, true).error, ERR_INVALID_DATA);
	}
	// The failed decodings left no object behind (checked as the test ends).
}

TEST(MarshallsObjects, EncodedObjectAsIDScriptInterface) {
	ObjectEnvironment environment;
	ClassDB::register_class<EncodedObjectAsID>();

	EXPECT_TRUE(ClassDB::has_method("EncodedObjectAsID", "set_object_id"));
	EXPECT_TRUE(ClassDB::has_method("EncodedObjectAsID", "get_object_id"));
	Object *object = ClassDB::instantiate("EncodedObjectAsID");
	ASSERT_NE(object, nullptr);
	const Variant holder = object;
	EXPECT_EQ(object->get("object_id"), Variant(0));
	object->set("object_id", 1234);
	EXPECT_EQ(uint64_t(Object::cast_to<EncodedObjectAsID>(object)->get_object_id()), 1234u);
	EXPECT_EQ(object->call("get_object_id"), Variant(1234));

	List<PropertyInfo> properties;
	ClassDB::get_property_list("EncodedObjectAsID", &properties, true);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(properties.front()->get().name, "object_id");
	EXPECT_EQ(properties.front()->get().type, Variant::INT);
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

} // namespace marshalls_test

namespace {

TEST(Marshalls, DepthLimitOfTheEncoder) {
	ObjectEnvironment environment;

	// p_levels arrays, each holding the next; the innermost one is empty.
	const auto nested = [](int p_levels) {
		Array top;
		Array current = top;
		for (int i = 1; i < p_levels; i++) {
			Array inner;
			current.push_back(inner);
			current = inner;
		}
		return top;
	};
	// The innermost array sits 1024 levels below the top value.
	int len = 0;
	EXPECT_EQ(encode_variant(nested(Variant::MAX_RECURSION_DEPTH + 1), nullptr, len), OK);
	EXPECT_EQ(len, (Variant::MAX_RECURSION_DEPTH + 1) * 8);

	ErrorCapture capture;
	EXPECT_EQ(encode_variant(nested(Variant::MAX_RECURSION_DEPTH + 2), nullptr, len), ERR_OUT_OF_MEMORY);
	ASSERT_GE(capture.count(), 1u);
	expect_report(capture, 0, "encode_variant", "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Potential infinite recursion detected. Bailing.");
	expect_report(capture, 1, "encode_variant", "Condition \"err\" is true. Returning: err", "");
	EXPECT_EQ(capture.count(), size_t(Variant::MAX_RECURSION_DEPTH + 2));

	// A self-containing array fails the same way instead of looping.
	capture.clear();
	Array cycle;
	cycle.push_back(cycle);
	EXPECT_EQ(encode_variant(cycle, nullptr, len), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.reports()[0].message, "Potential infinite recursion detected. Bailing.");
	cycle.clear();
}

// Decoding

TEST(Marshalls, RoundTripOfEveryType) {
	ObjectEnvironment environment;

	std::vector<Variant> values = variant_samples();
	values.push_back(Signal(ObjectID(uint64_t(77)), StringName("changed")));
	for (const Variant &value : values) {
		const Bytes bytes = encode(value);
		EXPECT_EQ(bytes.size() % 4, 0u);
		const Decoded back = decode(bytes);
		ASSERT_EQ(back.error, OK) << value.stringify().utf8().get_data();
		EXPECT_EQ(back.used, int(bytes.size())) << value.stringify().utf8().get_data();
		EXPECT_EQ(back.value.get_type(), value.get_type());
		EXPECT_TRUE(back.value.hash_compare(value)) << value.stringify().utf8().get_data() << " came back as " << back.value.stringify().utf8().get_data();
	}
	EXPECT_TRUE(std::isnan(double(decode(encode(std::nan(""))).value)));
	EXPECT_EQ(decode(encode(Callable())).value.get_type(), Variant::CALLABLE);

	// Values one after another in one buffer: the used length steps over.
	Bytes stream = encode("first");
	const Bytes second = encode(int64_t(2));
	stream.insert(stream.end(), second.begin(), second.end());
	const Decoded first = decode(stream);
	ASSERT_EQ(first.error, OK);
	Variant next;
	ASSERT_EQ(decode_variant(next, stream.data() + first.used, int(stream.size()) - first.used), OK);
	EXPECT_EQ(next, Variant(int64_t(2)));
}

TEST(Marshalls, DecodingEdges) {
	ObjectEnvironment environment;

	// Headers.
	{
		ErrorCapture capture;
		for (size_t size = 0; size < 4; size++) {
			EXPECT_EQ(decode(Bytes(size, 0)).error, ERR_INVALID_DATA);
		}
		expect_report(capture, 0, "decode_variant", "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA", "");
		capture.clear();
		for (int type = Variant::VARIANT_MAX; type < 256; type++) {
			EXPECT_EQ(decode(Bytes { uint8_t(type), 0, 0, 0 }).error, ERR_INVALID_DATA);
		}
		expect_report(capture, 0, "decode_variant", "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA", "");
	}
	const Decoded nil = decode(Bytes(4, 0));
	EXPECT_EQ(nil.error, OK);
	EXPECT_EQ(nil.used, 4);
	// The other header bits are ignored.
	EXPECT_EQ(decode(hex("0100ff00 01000000")).value, Variant(true));
	EXPECT_EQ(decode(hex("02000000 ffffffff")).value, Variant(int64_t(-1)));

	// The 64-bit form of a vector narrows to 32-bit reals.
	const Decoded wide = decode(hex("05000100 9a9999999999b93f 000000000000f03f"));
	ASSERT_EQ(wide.error, OK);
	EXPECT_EQ(wide.value, Variant(Vector2(0.1f, 1)));
	EXPECT_EQ(wide.used, 20);

	// Node paths: the marker bit is required; flags bit 1 reads one more subname.
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(hex("16000000 01000000 00000000 00000000 01000000 61000000")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Method/function failed. Returning: ERR_INVALID_DATA", "");
	}
	const Decoded older = decode(hex("16000000 01000080 00000000 02000000 01000000 61000000 01000000 62000000"));
	ASSERT_EQ(older.error, OK);
	EXPECT_EQ(older.value, Variant(NodePath("a:b")));

	// Strings: the alignment must be present; bad UTF-8 is refused.
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(hex("04000000 05000000 68656c6c 6f")).error, ERR_FILE_EOF);
		expect_report(capture, 0, "_decode_string", "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF", "");
		capture.clear();
		EXPECT_EQ(decode(hex("04000000 ffffffff")).error, ERR_FILE_EOF);
		expect_report(capture, 0, "_decode_string", "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 0x7fffffff - ((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF", "");
		capture.clear();
		QuietStderr quiet;
		PrintCapture printed;
		EXPECT_EQ(decode(hex("04000000 02000000 c3280000")).error, ERR_INVALID_DATA);
		EXPECT_EQ(printed.errors().size(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"str.append_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA");
	}

	// A byte array at the very end may lack its alignment; the used length
	// never passes the end of the buffer.
	const Decoded unpadded = decode(hex("1d000000 05000000 01020304 05"));
	ASSERT_EQ(unpadded.error, OK);
	EXPECT_EQ(unpadded.value, Variant(PackedByteArray({ 1, 2, 3, 4, 5 })));
	EXPECT_EQ(unpadded.used, 13);

	// Packed counts: the overflow guard, then the size check.
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(hex("1e000000 00000020")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 0x7fffffff / ((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA", "");
		capture.clear();
		EXPECT_EQ(decode(hex("1e000000 ffffff1f 00000000")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Condition \"count < 0 || count * 4 > len\" is true. Returning: ERR_INVALID_DATA", "");
		capture.clear();
		EXPECT_EQ(decode(hex("23000100 01000000 00000000")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Condition \"count < 0 || count * sizeof(double) * 2 > (size_t)len\" is true. Returning: ERR_INVALID_DATA", "");
		capture.clear();
		EXPECT_EQ(decode(hex("1d000000 ffffffff")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA", "");
		capture.clear();
		EXPECT_EQ(decode(hex("1c000000 ffffff7f")).error, ERR_INVALID_DATA);
		EXPECT_EQ(capture.last_message(), "The element count is larger than the data left.");
	}

	// Fixed sizes per form.
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(hex("05000000 00000000")).error, ERR_INVALID_DATA);
		expect_report(capture, 0, "decode_variant", "Condition \"(size_t)len < sizeof(float) * 2\" is true. Returning: ERR_INVALID_DATA", "");
		EXPECT_EQ(decode(hex("11000100 00000000")).error, ERR_INVALID_DATA);
		expect_report(capture, 1, "decode_variant", "Condition \"(size_t)len < sizeof(double) * 9\" is true. Returning: ERR_INVALID_DATA", "");
	}

	// Counts with bit 31 set are read without it.
	EXPECT_EQ(decode(hex("1c000000 01000080 00000000")).value, Variant(Array({ Variant() })));
	const Decoded dictionary = decode(hex("1b000000 01000080 02000000 01000000 00000000"));
	ASSERT_EQ(dictionary.error, OK);
	EXPECT_EQ(Dictionary(dictionary.value).size(), 1);

	// A later duplicate key replaces the earlier value.
	const Decoded duplicate = decode(hex("1b000000 02000000 02000000 01000000 02000000 02000000 02000000 01000000 02000000 03000000"));
	ASSERT_EQ(duplicate.error, OK);
	EXPECT_EQ(Dictionary(duplicate.value).get(int64_t(1), Variant()), Variant(int64_t(3)));
}

TEST(Marshalls, TypedContainers) {
	ObjectEnvironment environment;

	const Array ints(Array(), Variant::INT, StringName(), Variant());
	EXPECT_EQ(to_hex(encode(ints)), to_hex(hex("1c000100 02000000 00000000")));
	const Array objects(Array(), Variant::OBJECT, "Object", Variant());
	EXPECT_EQ(to_hex(encode(objects)), to_hex(hex("1c000200 11000000 456e636f 6465644f 626a6563 74417349 44000000 00000000")));
	EXPECT_EQ(to_hex(encode(objects, true)), to_hex(hex("1c000200 06000000 4f626a65 63740000 00000000")));

	// Typing comes back; classes sent without full objects come back as the
	// stand-in class.
	const Array typed(Array({ int64_t(5) }), Variant::INT, StringName(), Variant());
	const Array typed_back = decode(encode(typed)).value;
	EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(Variant(typed_back), Variant(typed));
	const Array objects_back = decode(encode(objects)).value;
	EXPECT_EQ(objects_back.get_typed_class_name(), StringName("EncodedObjectAsID"));

	Dictionary dictionary;
	dictionary.set_typed(ContainerElementType(Variant::STRING), ContainerElementType(Variant::VECTOR2));
	dictionary["a"] = Vector2(1, 2);
	const Bytes bytes = encode(dictionary);
	EXPECT_EQ(read_u32_le(bytes.data()), 0x0005001Bu);
	const Decoded d = decode(bytes);
	ASSERT_EQ(d.error, OK);
	EXPECT_EQ(d.used, int(bytes.size()));
	const Dictionary dictionary_back = d.value;
	EXPECT_EQ(dictionary_back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(dictionary_back.get_typed_value_builtin(), uint32_t(Variant::VECTOR2));
	EXPECT_EQ(Variant(dictionary_back), Variant(dictionary));

	ErrorCapture capture;
	EXPECT_EQ(decode(hex("1c000100 2d000000 00000000")).error, ERR_INVALID_DATA);
	expect_report(capture, 0, "_decode_container_type", "Index bt = 45 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	// A script slot without objects allowed: the stand-in class, nothing loaded.
	const Decoded script = decode(hex("1c000300 0c000000 7265733a 2f2f612e 71726f76 00000000"));
	ASSERT_EQ(script.error, OK);
	EXPECT_EQ(Array(script.value).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// An element or entry of another type than the container's fails the
	// decoding instead of breaking the container's typing.
	capture.clear();
	EXPECT_EQ(decode(hex("1c000100 02000000 01000000 04000000 01000000 78000000")).error, ERR_INVALID_DATA);
	EXPECT_EQ(capture.last_message(), "An element doesn't match the array's type.");
	capture.clear();
	EXPECT_EQ(decode(hex("1b000500 04000000 05000000 01000000 04000000 01000000 61000000 02000000 07000000")).error, ERR_INVALID_DATA);
	EXPECT_EQ(capture.last_message(), "An entry doesn't match the dictionary's types.");
}

// Short texts that repeat share their storage while decoding: texts alike in
// length and outer letters must still come back apart, and a shared text
// stays independent once changed.
TEST(Marshalls, RepeatedShortTexts) {
	ObjectEnvironment environment;

	Dictionary dictionary;
	PackedStringArray packed;
	Array texts;
	for (int i = 0; i < 200; i++) {
		const String key = "k" + itos(i % 37) + "z";
		dictionary[key] = "v" + itos(i % 11) + "v";
		packed.push_back(i % 3 ? key : String());
		texts.push_back(i % 2 ? String("same") : String("s\u00e9me"));
	}
	texts.push_back(String("a long text that is past the length of the short ones"));
	const Array tree({ dictionary, packed, texts, StringName("k1z"), NodePath("k1z/k2z:k1z") });
	const Decoded back = decode(encode(tree));
	ASSERT_EQ(back.error, OK);
	EXPECT_EQ(back.value, Variant(tree));

	// A zero byte ends the text, as the UTF-8 reading does.
	const Decoded zero = decode(hex("04000000 04000000 61620063"));
	ASSERT_EQ(zero.error, OK);
	EXPECT_EQ(zero.value, Variant("ab"));

	Array values = back.value;
	Array decoded_texts = values[2];
	String first = decoded_texts[1];
	first += "!";
	EXPECT_EQ(decoded_texts[3], Variant("same"));

	// Records that repeat their keys share one block per key.
	Dictionary record;
	record["name"] = "a";
	record[7] = "b";
	const Decoded records = decode(encode(Array({ record, record.duplicate() })));
	ASSERT_EQ(records.error, OK);
	const Array decoded_records = records.value;
	const String key_a = Dictionary(decoded_records[0]).keys()[0];
	const String key_b = Dictionary(decoded_records[1]).keys()[0];
	EXPECT_EQ(key_a, "name");
	EXPECT_EQ(key_a.ptr(), key_b.ptr());
	EXPECT_EQ(Dictionary(decoded_records[1])[7], Variant("b"));
}

TEST(Marshalls, FullObjectsNeedPermission) {
	ObjectEnvironment environment;

	const Bytes full = hex("18000000 06000000 4f626a65 63740000 00000000");
	ErrorCapture capture;
	EXPECT_EQ(decode(full).error, ERR_UNAUTHORIZED);
	expect_report(capture, 0, "decode_variant", "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED", "");
	// Nested inside an array the refusal passes up.
	capture.clear();
	Bytes in_array = hex("1c000000 01000000");
	in_array.insert(in_array.end(), full.begin(), full.end());
	EXPECT_EQ(decode(in_array).error, ERR_UNAUTHORIZED);
	EXPECT_EQ(capture.last_message(), "Error when trying to decode Variant.");
}

TEST(Marshalls, DepthLimitOfTheDecoder) {
	ObjectEnvironment environment;

	// p_levels arrays of one element each, around a NIL.
	const auto nested = [](int p_levels) {
		Bytes bytes;
		for (int i = 0; i < p_levels; i++) {
			const Bytes level = hex("1c000000 01000000");
			bytes.insert(bytes.end(), level.begin(), level.end());
		}
		bytes.insert(bytes.end(), 4, 0);
		return bytes;
	};
	// The NIL inside 1024 arrays lies 1024 levels below the top.
	EXPECT_EQ(decode(nested(Variant::MAX_RECURSION_DEPTH)).error, OK);

	ErrorCapture capture;
	EXPECT_EQ(decode(nested(Variant::MAX_RECURSION_DEPTH + 1)).error, ERR_OUT_OF_MEMORY);
	expect_report(capture, 0, "decode_variant", "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Variant is too deep. Bailing.");
	EXPECT_EQ(capture.count(), size_t(Variant::MAX_RECURSION_DEPTH + 2));
	expect_report(capture, 1, "decode_variant", "Condition \"err != OK\" is true. Returning: err", "Error when trying to decode Variant.");

	// A dictionary at the last level may not hold even a text key, however
	// the key is read.
	Bytes deep_key = nested(Variant::MAX_RECURSION_DEPTH);
	deep_key.resize(deep_key.size() - 4);
	const Bytes dictionary = hex("1b000000 01000000 04000000 01000000 61000000 00000000");
	deep_key.insert(deep_key.end(), dictionary.begin(), dictionary.end());
	capture.clear();
	EXPECT_EQ(decode(deep_key).error, ERR_OUT_OF_MEMORY);
	expect_report(capture, 0, "decode_variant", "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Variant is too deep. Bailing.");
	// One level up the same dictionary decodes.
	Bytes shallow_key = nested(Variant::MAX_RECURSION_DEPTH - 1);
	shallow_key.resize(shallow_key.size() - 4);
	shallow_key.insert(shallow_key.end(), dictionary.begin(), dictionary.end());
	EXPECT_EQ(decode(shallow_key).error, OK);
}

// Deletes the plain (not reference-counted) objects that decoding made,
// down through containers and the properties of the objects.
void free_plain_objects(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::ARRAY:
			for (const Variant &element : Array(p_value)) {
				free_plain_objects(element);
			}
			break;
		case Variant::DICTIONARY:
			for (const KeyValue<Variant, Variant> &entry : Dictionary(p_value)) {
				free_plain_objects(entry.key);
				free_plain_objects(entry.value);
			}
			break;
		case Variant::OBJECT: {
			Object *object = p_value.get_validated_object();
			if (!object || object->is_class("EncodedObjectAsID")) {
				break;
			}
			if (marshalls_test::Crate *crate = Object::cast_to<marshalls_test::Crate>(object)) {
				const Variant inner = crate->inner;
				crate->inner = Variant(); // Cycles can't form: each object is new.
				free_plain_objects(inner);
			} else if (!object->has_ancestry(Object::ANCESTRY_REF_COUNTED)) {
				memdelete(object);
			}
		} break;
		default:
			break;
	}
}

// Every prefix of every fixture, and random changes to them, give an error or
// a value, and never a used length past the end.
TEST(Marshalls, TruncatedAndMutatedInputNeverCrashes) {
	ObjectEnvironment environment;
	marshalls_test::ObjectClasses classes;

	Dictionary dict;
	dict["key"] = Array({ int64_t(1), 0.1, "text", Vector3(1, 2, 3), NodePath("/a/b:c") });
	dict[StringName("bytes")] = PackedByteArray({ 1, 2, 3, 4, 5, 6, 7 });
	dict[int64_t(5)] = PackedStringArray({ "one", "", "three" });
	Object *object = memnew(Object);
	const Variant fixtures[] = {
		dict,
		Array({ Projection(), Transform3D(), AABB(), Basis(), Color(), RID::from_uint64(9) }),
		Array({ PackedInt64Array({ 1, 2 }), PackedVector2Array({ Vector2() }), PackedVector3Array({ Vector3() }), PackedColorArray({ Color() }), PackedVector4Array({ Vector4() }) }),
		Array({ PackedInt32Array({ 1 }), PackedFloat32Array({ 1 }), PackedFloat64Array({ 1 }), Signal(ObjectID(uint64_t(3)), StringName("s")), Callable(), Variant(object) }),
		Array({ Rect2(), Rect2i(), Vector2i(), Vector3i(), Vector4i(), Plane(), Quaternion(), Transform2D(), Vector4(), int64_t(1) << 40, true }),
	};
	// Whole objects, plain and reference-counted, one inside the other.
	Ref<marshalls_test::Crate> crate;
	crate.instantiate();
	crate->label = "crate";
	crate->inner = Array({ 1.5, "x" });
	marshalls_test::Gadget *gadget = memnew(marshalls_test::Gadget);
	gadget->size = 3;
	Bytes whole = encode(Array({ crate, Variant(gadget) }), true);
	memdelete(gadget);
	std::vector<Bytes> encoded;
	for (const Variant &fixture : fixtures) {
		encoded.push_back(encode(fixture));
	}
	encoded.push_back(whole);

	TestRandom random(26);
	ErrorCapture capture;
	QuietStderr quiet; // Text that is no longer UTF-8 is reported as it decodes.
	for (const Bytes &bytes : encoded) {
		for (size_t size = 0; size <= bytes.size(); size++) {
			const Bytes prefix(bytes.begin(), bytes.begin() + size);
			const Decoded d = decode(prefix, true);
			if (d.error == OK) {
				EXPECT_LE(d.used, int(size));
			}
			free_plain_objects(d.value);
		}
		for (int round = 0; round < 2000; round++) {
			Bytes mutated = bytes;
			const int changes = 1 + random.below(4);
			for (int c = 0; c < changes; c++) {
				const size_t at = size_t(random.below(int(mutated.size())));
				switch (random.below(3)) {
					case 0:
						mutated[at] ^= uint8_t(1 << random.below(8));
						break;
					case 1:
						mutated[at] = uint8_t(random.bits());
						break;
					default:
						mutated[at] = random.below(2) ? 0xFF : 0x7F;
						break;
				}
			}
			const Decoded d = decode(mutated, random.below(2) == 0);
			if (d.error == OK) {
				EXPECT_LE(d.used, int(mutated.size()));
			}
			free_plain_objects(d.value);
		}
	}
	memdelete(object);
}

} // namespace
