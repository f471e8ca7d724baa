#include "core/core_bind_marshalls.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_core_bind_marshalls {

// The Marshalls singleton over the object environment.
class MarshallsEnvironment {
	ObjectEnvironment objects;

public:
	core_bind::Marshalls *marshalls = nullptr;

	MarshallsEnvironment() {
		ClassDB::register_class<core_bind::Marshalls>();
		marshalls = memnew(core_bind::Marshalls);
	}
	~MarshallsEnvironment() { memdelete(marshalls); }
};

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

PackedByteArray bytes_of(const std::string &p_bytes) {
	PackedByteArray out;
	for (char c : p_bytes) {
		out.push_back(uint8_t(c));
	}
	return out;
}

TEST(BindMarshalls, RawBytesMatchTheBase64Tool) {
	QUARN_SKIP_WITHOUT_TOOL("base64");
	MarshallsEnvironment env;
	TestRandom random(40);
	// Every padding case, and a length past the tool's line width.
	for (int length : { 1, 2, 3, 4, 5, 57, 58, 200 }) {
		std::string raw;
		for (int i = 0; i < length; i++) {
			raw += char(random.below(256));
		}
		std::string expected;
		ASSERT_TRUE(run_tool("base64 -w 0", raw, &expected));
		const String encoded = env.marshalls->raw_to_base64(bytes_of(raw));
		EXPECT_EQ(utf8(encoded), expected) << length;

		std::string decoded_by_tool;
		ASSERT_TRUE(run_tool("base64 -d", utf8(encoded), &decoded_by_tool));
		EXPECT_EQ(decoded_by_tool, raw);
		EXPECT_EQ(env.marshalls->base64_to_raw(encoded), bytes_of(raw));
	}

	// Text goes out as its UTF-8 bytes.
	const String text = String::from_utf8("h\xC3\xA9llo \xE2\x82\xAC");
	std::string expected;
	ASSERT_TRUE(run_tool("base64 -w 0", "h\xC3\xA9llo \xE2\x82\xAC", &expected));
	EXPECT_EQ(utf8(env.marshalls->utf8_to_base64(text)), expected);
	EXPECT_EQ(env.marshalls->base64_to_utf8(env.marshalls->utf8_to_base64(text)), text);
}

TEST(BindMarshalls, ValuesRoundTrip) {
	MarshallsEnvironment env;
	Array list;
	list.push_back(1);
	list.push_back("two");
	list.push_back(Vector3(1, 2, 3));
	Dictionary map;
	map["key"] = list;
	map[7] = Vector2i(-4, 9);
	const Variant values[] = { Variant(), Variant(true), Variant(int64_t(1) << 40), Variant(-2.5), Variant("text"), Variant(Vector2(1.5, -2)), Variant(list), Variant(map) };
	for (const Variant &value : values) {
		const String encoded = env.marshalls->call("variant_to_base64", value);
		EXPECT_FALSE(encoded.is_empty());
		EXPECT_EQ(env.marshalls->call("base64_to_variant", encoded), value) << utf8(value.stringify());
	}
}

TEST(BindMarshalls, ObjectsTravelAsIdsUnlessAllowedWhole) {
	MarshallsEnvironment env;
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<Object>(); // Whole objects must be instantiable.
	Object *object = memnew(Object);

	// As an id: accepted without permission, read back as the id.
	const String as_id = env.marshalls->variant_to_base64(object);
	const Variant back = env.marshalls->base64_to_variant(as_id);
	const EncodedObjectAsID *id = Object::cast_to<EncodedObjectAsID>(back.get_validated_object());
	ASSERT_NE(id, nullptr);
	EXPECT_EQ(id->get_object_id(), object->get_instance_id());

	// Whole: refused without permission.
	const String whole = env.marshalls->variant_to_base64(object, true);
	{
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->base64_to_variant(whole), Variant());
		EXPECT_EQ(capture.last_error(), "Condition \"err != OK\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last_message(), "Error when trying to decode Variant.");
	}
	memdelete(object);
}

TEST(BindMarshalls, EmptyInputs) {
	MarshallsEnvironment env;
	{
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->raw_to_base64(PackedByteArray()), String());
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "raw_to_base64", "Condition \"ret.is_empty()\" is true. Returning: ret", "");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->utf8_to_base64(String()), String());
		EXPECT_EQ(env.marshalls->base64_to_raw(String()), PackedByteArray());
		EXPECT_EQ(env.marshalls->base64_to_utf8(String()), String());
		EXPECT_TRUE(capture.empty());
	}
	{
		// Too little data for a value: the decoder's report, then ours.
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->base64_to_variant(String()), Variant());
		ASSERT_GE(capture.count(), 2u);
		EXPECT_EQ(capture.reports().back().function, "base64_to_variant");
		EXPECT_EQ(capture.last_message(), "Error when trying to decode Variant.");
	}
}

TEST(BindMarshalls, DecoderInputRules) {
	MarshallsEnvironment env;
	// A line break between two characters is skipped.
	EXPECT_EQ(env.marshalls->base64_to_raw("aGVs\nbG8="), bytes_of("hello"));
	EXPECT_EQ(env.marshalls->base64_to_raw("aGVs\r\nbG8="), bytes_of("hello"));

	const char *refused[] = {
		"aGV", // Unpadded.
		"aG=x", // A character after the padding.
		"aG Vs", // A space inside.
		"aGV*", // Outside the alphabet.
	};
	for (const char *text : refused) {
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->base64_to_raw(text), PackedByteArray()) << text;
		expect_report(capture, capture.count() - 1, "base64_to_raw", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Vector<uint8_t>()", "");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->base64_to_utf8("aGV"), String());
		expect_report(capture, capture.count() - 1, "base64_to_utf8", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: String()", "");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(env.marshalls->base64_to_variant("aGV"), Variant());
		expect_report(capture, capture.count() - 1, "base64_to_variant", "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Variant()", "");
	}

	// The text stops at the first zero byte.
	EXPECT_EQ(env.marshalls->base64_to_utf8(env.marshalls->raw_to_base64(bytes_of(std::string("ab\0cd", 5)))), "ab");
}

} // namespace test_core_bind_marshalls
