#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_builtin_registry.h"
#include "platform/linux/os_linux.h"

#include "core/object/object_test_support.h"
#include "core/variant/builtin_call_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace variant_call_string_test {

struct VariantCallStringTest : public ::testing::Test {
	ObjectEnvironment environment;
};

Variant call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	return call_builtin(p_base, p_method, p_args);
}

// A static String method through the checked call without receiver.
Variant call_static(const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret;
	Callable::CallError error;
	Variant::call_static(Variant::STRING, p_method, pointers.data(), int(pointers.size()), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

template <typename... V>
Array array_of(const V &...p_values) {
	return Array({ Variant(p_values)... });
}

PackedStringArray strings(std::initializer_list<const char *> p_items) {
	PackedStringArray result;
	for (const char *item : p_items) {
		result.push_back(String(item));
	}
	return result;
}

PackedByteArray bytes(std::initializer_list<uint8_t> p_items) {
	PackedByteArray result;
	for (uint8_t item : p_items) {
		result.push_back(item);
	}
	return result;
}

TEST_F(VariantCallStringTest, BothTextTypesListTheMethodsInOneOrder) {
	List<StringName> string_methods;
	List<StringName> name_methods;
	Variant::get_builtin_method_list(Variant::STRING, &string_methods);
	Variant::get_builtin_method_list(Variant::STRING_NAME, &name_methods);
	EXPECT_EQ(string_methods.size(), 116);
	EXPECT_EQ(name_methods.size(), 110);

	// The name list is the String list without String's hash and its six
	// static methods, then StringName's own hash.
	std::vector<StringName> expected;
	for (const StringName &name : string_methods) {
		if (name != StringName("hash") && !Variant::is_builtin_method_static(Variant::STRING, name)) {
			expected.push_back(name);
		}
	}
	expected.push_back(StringName("hash"));
	std::vector<StringName> actual;
	for (const StringName &name : name_methods) {
		actual.push_back(name);
	}
	EXPECT_EQ(actual, expected);
	EXPECT_EQ(*string_methods.begin(), StringName("casecmp_to"));
}

TEST_F(VariantCallStringTest, DefaultsFillTheMissingArguments) {
	const struct {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	} cases[] = {
		{ "abcdef", "substr", { 2 }, "cdef" },
		{ "abc", "split", {}, strings({ "a", "b", "c" }) },
		{ "", "split", {}, strings({ "" }) },
		{ "", "split", { ",", false }, strings({}) },
		{ "a,b,,c", "split", { ",", false }, strings({ "a", "b", "c" }) },
		{ "a,b,c", "split", { ",", true, 1 }, strings({ "a", "b,c" }) },
		{ "a,b,c", "rsplit", { ",", true, 1 }, strings({ "a,b", "c" }) },
		{ "hello", "left", { int64_t(4294967297) }, "h" },
		{ "hello", "right", { -2 }, "llo" },
		{ "abcabc", "find", { "bc" }, 1 },
		{ "abcabc", "rfind", { "bc" }, 4 },
		{ "aaaa", "count", { "aa" }, 2 },
		{ "abc", "erase", { 1 }, "ac" },
		{ "{0}-{1}", "format", { array_of("a", "b") }, "a-b" },
		{ "ab", "lpad", { 4 }, "  ab" },
		{ "ab", "rpad", { 5, "xy" }, "abxyxyxy" },
		{ "  a b  ", "strip_edges", {}, "a b" },
		{ "  a b  ", "strip_edges", { false, true }, "  a b" },
		{ "a<b>&", "xml_escape", {}, "a&lt;b&gt;&amp;" },
		{ "ff", "is_valid_hex_number", {}, true },
		{ "0xff", "is_valid_hex_number", {}, false },
		{ "0xff", "is_valid_hex_number", { true }, true },
		{ "1,2,,x", "split_floats", { "," }, PackedFloat64Array({ 1.0, 2.0, 0.0, 0.0 }) },
		{ "a", "casecmp_to", { "b" }, -1 },
		{ "b", "casecmp_to", { "a" }, 1 },
		{ "", "hash", {}, 5381 },
		{ "Hello World", "hash", {}, int64_t(2272792705u) },
		{ "#ff8000", "is_valid_html_color", {}, true },
		{ "#ff80", "is_valid_html_color", {}, true },
		{ "ff80z0", "is_valid_html_color", {}, false },
		{ "::1", "is_valid_ip_address", {}, true },
		{ "256.0.0.1", "is_valid_ip_address", {}, false },
		{ "fooBar baz", "to_snake_case", {}, "foo_bar_baz" },
		{ "a", "similarity", { "a" }, 1.0 },
		{ "a", "bigrams", {}, PackedStringArray() },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(c.base, c.method, c.args), c.expected) << c.method << " on '" << String(c.base).utf8().get_data() << "'";
	}

	EXPECT_EQ(call_static("num_uint64", { -1 }), Variant("18446744073709551615"));
	EXPECT_EQ(call_static("num_int64", { 255 }), Variant("255"));
	EXPECT_EQ(call_static("num_int64", { 255, 16, true }), Variant("FF"));
	EXPECT_EQ(call_static("chr", { int64_t(4294967361) }), Variant("A"));
	EXPECT_EQ(call_static("humanize_size", { 1025 }), Variant("1.00 KiB"));
	EXPECT_EQ(call_static("humanize_size", { 1024 }), Variant("1024 B"));
	EXPECT_EQ(call_static("num", { 3.14159, 2 }), Variant("3.14"));
}

TEST_F(VariantCallStringTest, NamesAnswerAsTheirTextExceptForHash) {
	const struct {
		const char *text;
		const char *method;
		std::vector<Variant> args;
	} cases[] = {
		{ "node", "length", {} },
		{ "", "is_empty", {} },
		{ "", "capitalize", {} },
		{ "", "bigrams", {} },
		{ "hello_world", "capitalize", {} },
		{ "a/b/../c.txt", "simplify_path", {} },
		{ "abc", "unicode_at", { 1 } },
		{ "x", "path_join", { "y" } },
		{ "Node", "md5_text", {} },
		{ "Node", "sha256_buffer", {} },
		{ "1e3", "to_float", {} },
		{ "-0x1F", "hex_to_int", {} },
		{ "a b", "uri_encode", {} },
		{ "a:b", "validate_node_name", {} },
		{ "{a}", "format", { Dictionary({ { "a", 1 } }) } },
		{ "ABC", "containsn", { "b" } },
		{ "A", "to_utf16_buffer", {} },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(StringName(c.text), c.method, c.args), call(String(c.text), c.method, c.args)) << c.method << " on '" << c.text << "'";
	}

	// Hash of a name is the name's stored hash, never negative.
	for (const char *text : { "", "node", "Hello World", "a fairly long name to hash" }) {
		const Variant hash = call(StringName(text), "hash", {});
		EXPECT_EQ(int64_t(hash), int64_t(StringName(text).hash())) << text;
		EXPECT_GE(int64_t(hash), 0) << text;
	}
	EXPECT_EQ(call(StringName(), "hash", {}), Variant(5381));
}

TEST_F(VariantCallStringTest, IndexErrorsAreReportedAndGiveZero) {
	ErrorCapture capture;
	EXPECT_EQ(call("abc", "unicode_at", { 3 }), Variant(0));
	EXPECT_EQ(call("abc", "unicode_at", { -1 }), Variant(0));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(call("x", "format", { 5 }), Variant("x"));
	EXPECT_EQ(capture.last_error(), "Invalid type: use Array, Dictionary or Object.");
}

TEST_F(VariantCallStringTest, FormatFillsPlaceholders) {
	const struct {
		const char *text;
		std::vector<Variant> args;
		const char *expected;
	} cases[] = {
		{ "{a} {b}", { Dictionary({ { "a", 1 }, { "b", 2 } }) }, "1 2" },
		{ "{0}{1}{0}", { array_of("x", "y") }, "xyx" },
		{ "{} and {}", { array_of(1, 2), "{}" }, "1 and 2" },
		{ "{a}", { array_of(array_of("a", 3)) }, "3" },
		{ "$x and $x", { Dictionary({ { "x", "y" } }), "$_" }, "y and y" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(c.text, "format", c.args), Variant(c.expected)) << c.text;
	}
	ErrorCapture capture;
	EXPECT_EQ(call("{0}", "format", { array_of(array_of(1)) }), Variant("{0}"));
	EXPECT_EQ(capture.last_error(), "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");
}

TEST_F(VariantCallStringTest, BuffersInEachEncoding) {
	EXPECT_EQ(call("A", "to_wchar_buffer", {}), Variant(bytes({ 0x41, 0x00 })));
	EXPECT_EQ(call("A", "to_utf16_buffer", {}), Variant(bytes({ 0x41, 0x00 })));
	EXPECT_EQ(call("A", "to_utf32_buffer", {}), Variant(bytes({ 0x41, 0x00, 0x00, 0x00 })));
	EXPECT_EQ(call(String::from_utf8("é"), "to_utf8_buffer", {}), Variant(bytes({ 0xC3, 0xA9 })));
	for (const char *method : { "to_ascii_buffer", "to_utf8_buffer", "to_utf16_buffer", "to_utf32_buffer", "to_wchar_buffer" }) {
		EXPECT_EQ(call("", method, {}), Variant(PackedByteArray())) << method;
	}
	EXPECT_EQ(call("4142", "hex_decode", {}), Variant(bytes({ 0x41, 0x42 })));
}

TEST_F(VariantCallStringTest, MultibyteConversionsGoThroughTheOS) {
	OS_Linux *os = memnew(OS_Linux);
	EXPECT_EQ(call(String::from_utf8("aé"), "to_multibyte_char_buffer", { "ISO-8859-1" }), Variant(bytes({ 0x61, 0xE9 })));
	EXPECT_EQ(call(String::from_utf8("é"), "to_multibyte_char_buffer", {}), Variant(bytes({ 0xC3, 0xA9 })));
	EXPECT_EQ(os->multibyte_to_string("latin1", bytes({ 0x61, 0xE9 })), String::from_utf8("aé"));
	EXPECT_EQ(os->multibyte_to_string("", PackedByteArray()), String());
	{
		// With an OS in place, reports are printed as well: keep them off the
		// test's output.
		ErrorCapture capture;
		begin_stderr_capture();
		EXPECT_EQ(call("a", "to_multibyte_char_buffer", { "NO-SUCH-ENCODING" }), Variant(PackedByteArray()));
		EXPECT_EQ(capture.last_message(), "Conversion failed: Unknown encoding");
		EXPECT_EQ(os->multibyte_to_string("NO-SUCH-ENCODING", bytes({ 0x61 })), String());
		EXPECT_EQ(capture.last_message(), "Conversion failed: Unknown encoding");
		// A character the encoding lacks fails the conversion.
		EXPECT_EQ(call(String::from_utf8("€"), "to_multibyte_char_buffer", { "ISO-8859-1" }), Variant(PackedByteArray()));
		EXPECT_EQ(capture.count(), 3u);
		end_stderr_capture();
	}
	memdelete(os);
}

std::string hex_of(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		text += digits[p_bytes[i] >> 4];
		text += digits[p_bytes[i] & 15];
	}
	return text;
}

TEST_F(VariantCallStringTest, DigestsAgreeWithTheSystemTools) {
	QUARN_SKIP_WITHOUT_TOOL("md5sum");
	QUARN_SKIP_WITHOUT_TOOL("sha1sum");
	QUARN_SKIP_WITHOUT_TOOL("sha256sum");
	for (const char *text : { "", "abc", "héllo wörld, a text of more than one block of sixty-four bytes in all" }) {
		const std::string input = String::from_utf8(text).utf8().get_data();
		for (const char *tool : { "md5sum", "sha1sum", "sha256sum" }) {
			std::string output;
			ASSERT_TRUE(run_tool(tool, input, &output)) << tool;
			const std::string expected = output.substr(0, output.find(' '));
			const std::string method = std::string(tool).substr(0, std::string(tool).size() - 3);
			EXPECT_EQ(String(call(String::from_utf8(text), (method + "_text").c_str(), {})).utf8().get_data(), expected) << tool << " " << text;
			EXPECT_EQ(hex_of(call(String::from_utf8(text), (method + "_buffer").c_str(), {})), expected) << tool << " " << text;
		}
	}
}

} // namespace variant_call_string_test
