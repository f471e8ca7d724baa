#include "core/io/json.h"

#include "core/object/object_test_support.h"
#include "core/templates/hash_set.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_json {

String u8(const std::string &p_text) {
	return String::from_utf8(p_text.data(), int(p_text.size()));
}

std::string std_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

template <typename... Values>
Array arr(const Values &...p_values) {
	Array a;
	(a.push_back(Variant(p_values)), ...);
	return a;
}

struct ParseResult {
	Error error = OK;
	Variant data;
	std::string message;
	int line = 0;
};

ParseResult parse(const std::string &p_text) {
	Ref<JSON> json;
	json.instantiate();
	ParseResult r;
	r.error = json->parse(u8(p_text));
	r.data = json->get_data();
	r.message = std_of(json->get_error_message());
	r.line = json->get_error_line();
	return r;
}

TEST(JSON, ParseErrorsCarryTheirMessageAndLineFromZero) {
	ObjectEnvironment env;
	const struct {
		const char *text;
		Error error;
		const char *message;
		int line;
	} cases[] = {
		{ "", ERR_PARSE_ERROR, "Unknown error getting token", 0 },
		{ "   ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 0 },
		{ "[,1]", ERR_PARSE_ERROR, "Expected value, got '',''", 0 },
		{ "[1}", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "{,}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{a:1}", ERR_PARSE_ERROR, "Expected key", 0 },
		{ "{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\"", ERR_PARSE_ERROR, "Expected ':'", 0 },
		{ "{\"a\":1 \"b\":2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0 },
		{ "{\"a\":1", ERR_PARSE_ERROR, "Expected '}'", 0 },
		{ "[1, 2", ERR_PARSE_ERROR, "Expected ']'", 0 },
		{ "[1, 2 ", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "1 2", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "[1]]", ERR_PARSE_ERROR, "Expected 'EOF'", 0 },
		{ "NaN", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'NaN'", 0 },
		{ "[Infinity]", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'Infinity'", 0 },
		{ "True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ "// c\n1", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "+1", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ ".5", ERR_PARSE_ERROR, "Unexpected character", 0 },
		{ "[-]", ERR_PARSE_ERROR, "Expected ','", 0 },
		{ "\"abc", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"a\\", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\x\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\v\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0 },
		{ "\"\\u12\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0 },
		{ "\"\\ud83d\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83dx\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\uzz\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0 },
		{ "\"\\ude00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		// Lines count line feeds before the failure, inside strings too.
		{ "[\n1,\n2 3]", ERR_PARSE_ERROR, "Expected ','", 2 },
		{ "[\"a\nb\",\n}", ERR_PARSE_ERROR, "Expected value, got ''}''", 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const ParseResult r = parse(c.text);
		EXPECT_EQ(r.error, c.error);
		EXPECT_EQ(r.message, c.message);
		EXPECT_EQ(r.line, c.line);
	}
}

TEST(JSON, DepthLimitIsOutOfMemory) {
	ObjectEnvironment env;
	const auto nested = [](int p_depth) {
		return std::string(p_depth, '[') + "1" + std::string(p_depth, ']');
	};
	EXPECT_EQ(parse(nested(1024)).error, OK);
	const ParseResult deep = parse(nested(1025));
	EXPECT_EQ(deep.error, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(deep.message, "JSON structure is too deep");
	// Far deeper input stops at the limit as well, without exhausting the stack.
	EXPECT_EQ(parse(std::string(100000, '[')).error, ERR_OUT_OF_MEMORY);
}

TEST(JSON, ValuesAndLeniencies) {
	ObjectEnvironment env;
	// Every number is a float.
	ParseResult r = parse("42");
	ASSERT_EQ(r.error, OK);
	EXPECT_EQ(r.data.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(r.data), 42.0);
	r = parse("-0");
	EXPECT_TRUE(std::signbit(double(r.data)));
	r = parse(" 1 \n\n ");
	EXPECT_EQ(r.error, OK);
	EXPECT_EQ(double(r.data), 1.0);
	// Leading zeros, a trailing point; 0x10 is three tokens.
	EXPECT_EQ(double(parse("007").data), 7.0);
	EXPECT_EQ(double(parse("[1.]").data.operator Array()[0]), 1.0);
	EXPECT_EQ(parse("0x10").message, "Expected 'EOF'");

	// A comma before the closing bracket or brace, and raw control characters.
	EXPECT_EQ(parse("[1,2,]").data.operator Array().size(), 2);
	EXPECT_EQ(parse("[]").data.operator Array().size(), 0);
	EXPECT_EQ(parse("{\"a\":1,}").data.operator Dictionary().size(), 1);
	EXPECT_EQ(String(parse("\"a\tb\nc\"").data), u8("a\tb\nc"));
	// Control characters and the space are whitespace outside strings.
	EXPECT_EQ(parse("\v\f\x01[1]\x1f").error, OK);

	// Escapes.
	EXPECT_EQ(String(parse("\"\\u00e9\"").data), u8("\xc3\xa9"));
	const String smile = parse("\"\\ud83d\\ude00\"").data;
	ASSERT_EQ(smile.length(), 1);
	EXPECT_EQ(smile[0], U'\U0001F600');
	EXPECT_EQ(String(parse("\"\\b\\f\\n\\r\\t\\\"\\/\\\\\"").data), u8("\b\f\n\r\t\"/\\"));
	{
		// A NUL cannot stand in a String: it becomes U+FFFD, reported.
		begin_stderr_capture();
		const String s = parse("\"a\\u0000b\"").data;
		EXPECT_NE(end_stderr_capture().find("Unexpected NUL character"), std::string::npos);
		EXPECT_EQ(s, u8("a\xef\xbf\xbd"
						"b"));
	}
	{
		ErrorCapture capture;
		r = parse("1e999");
		EXPECT_EQ(r.error, OK);
		EXPECT_TRUE(std::isinf(double(r.data)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Exponent too high");
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	}

	// Objects keep the text's order; a later duplicate overwrites in place.
	const Dictionary d = parse("{\"b\":1,\"a\":[true,false,null],\"b\":2}").data;
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 2);
	EXPECT_EQ(String(keys[0]), "b");
	EXPECT_EQ(double(d["b"]), 2.0);
	const Array a = d["a"];
	EXPECT_EQ(a[0], Variant(true));
	EXPECT_EQ(a[1], Variant(false));
	EXPECT_EQ(a[2].get_type(), Variant::NIL);
}

TEST(JSON, ObjectStateAcrossParses) {
	ObjectEnvironment env;
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse(u8("[1]"), true), OK);
	EXPECT_EQ(json->get_parsed_text(), u8("[1]"));

	// A failure inside the value keeps the previous data; the text follows only when kept.
	EXPECT_EQ(json->parse(u8("\n[2,")), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().operator Array().size(), 1);
	EXPECT_EQ(json->get_parsed_text(), u8("[1]"));
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(json->get_error_message(), u8("Expected ']'"));

	// A trailing token clears the data.
	EXPECT_EQ(json->parse(u8("1 2")), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);

	// Success: line 0, the old message stays.
	EXPECT_EQ(json->parse(u8("3")), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(json->get_error_message(), u8("Expected 'EOF'"));

	json->parse(u8("4"), true);
	json->set_data(5);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_EQ(int(json->get_data()), 5);
	EXPECT_EQ(json->get_error_message(), u8("Expected 'EOF'"));
}

TEST(JSON, ParseStringReportsFailures) {
	ObjectEnvironment env;
	EXPECT_EQ(double(JSON::parse_string(u8("[5]")).operator Array()[0]), 5.0);
	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string(u8("\n\n[")).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "parse_string", "Condition \"error != Error::OK\" is true. Returning: Variant()", "Parse JSON failed. Error at line 2: Expected ']'");
}

// The suite's cases that this reader accepts although they are not JSON, each
// through one of its documented leniencies.
const std::set<std::string> &accepted_n_cases() {
	static const std::set<std::string> cases = {
		// A comma before the closing bracket or brace.
		"n_array_extra_comma.json",
		"n_array_number_and_comma.json",
		"n_object_trailing_comma.json",
		// The same, once the case's invalid UTF-8 byte became U+FFFD.
		"n_object_lone_continuation_byte_in_key_and_trailing_comma.json",
		// Decoding the bytes into a String stops at the first NUL byte.
		"n_multidigit_number_then_00.json",
		// Raw control characters inside strings.
		"n_string_unescaped_newline.json",
		"n_string_unescaped_tab.json",
		// Numbers as the engine's scanner reads them: leading zeros, a point
		// without digits after it, and a point right after the sign.
		"n_number_-01.json",
		"n_number_-2..json",
		"n_number_0.e1.json",
		"n_number_2.e+3.json",
		"n_number_2.e-3.json",
		"n_number_2.e3.json",
		"n_number_neg_int_starting_with_zero.json",
		"n_number_neg_real_without_int_part.json",
		"n_number_real_without_fractional_part.json",
		"n_number_with_leading_zero.json",
		// Every control character counts as whitespace.
		"n_structure_whitespace_formfeed.json",
	};
	return cases;
}

std::vector<std::string> suite_cases() {
	std::vector<std::string> names;
	DIR *dir = opendir(QUARN_TESTS_DIR "/core/io/data/json_test_suite/parsing");
	if (!dir) {
		return names;
	}
	while (dirent *entry = readdir(dir)) {
		const std::string name = entry->d_name;
		if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
			names.push_back(name);
		}
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

std::string read_case(const std::string &p_name) {
	std::ifstream f(QUARN_TESTS_DIR "/core/io/data/json_test_suite/parsing/" + p_name, std::ios::binary);
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

TEST(JSON, ParsingTestSuite) {
	ObjectEnvironment env;
	const std::vector<std::string> names = suite_cases();
	ASSERT_EQ(names.size(), 318u);
	std::set<std::string> accepted;
	// "\u0000" escapes report their replacement on standard error.
	begin_stderr_capture();
	for (const std::string &name : names) {
		SCOPED_TRACE(name);
		const std::string bytes = read_case(name);
		// Decoding NUL characters and huge exponents report; that is expected here.
		ErrorCapture capture;
		Ref<JSON> json;
		json.instantiate();
		const Error err = json->parse(u8(bytes));
		if (name[0] == 'y') {
			EXPECT_EQ(err, OK) << std_of(json->get_error_message());
		} else if (name[0] == 'n' && err == OK) {
			accepted.insert(name);
		}
	}
	end_stderr_capture();
	EXPECT_EQ(accepted, accepted_n_cases());
}

TEST(JSON, WriterFloats) {
	ObjectEnvironment env;
	const struct {
		double value;
		const char *display;
		const char *full;
	} cases[] = {
		{ 1.0, "1.0", "1.0" },
		{ 0.1, "0.1", "0.1" },
		{ 100.0, "100.0", "100.0" },
		{ 1.5, "1.5", "1.5" },
		{ 123.456, "123.456", "123.456" },
		{ 1.0 / 3.0, "0.333333333333333", "0.3333333333333333" },
		{ 1e20, "100000000000000000000.0", "1e+20" },
		{ 1e16, "10000000000000000.0", "1e+16" },
		{ 123456789012345.0, "123456789012345.0", "123456789012345.0" },
		{ 1.5e-7, "0.00000015", "1.5e-07" },
		{ 0.001, "0.001", "0.001" },
		{ 0.00001, "0.00001", "1e-05" },
		{ 1e300, nullptr, "1e+300" },
		{ 1e-40, "0.0", "1e-40" },
		{ -2.5, "-2.5", "-2.5" },
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ INFINITY, "1e99999", "1e99999" },
		{ -INFINITY, "-1e99999", "-1e99999" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.full);
		if (c.display) {
			EXPECT_EQ(std_of(JSON::stringify(c.value)), c.display);
		}
		EXPECT_EQ(std_of(JSON::stringify(c.value, "", true, true)), c.full);
	}
	EXPECT_EQ(std_of(JSON::stringify(100)), "100");
	EXPECT_EQ(std_of(JSON::stringify(int64_t(-9223372036854775807LL - 1))), "-9223372036854775808");

	// NaN is null; only the first NaN of the process warns.
	ErrorCapture capture;
	EXPECT_EQ(std_of(JSON::stringify(NAN)), "null");
	ASSERT_LE(capture.count(), 1u);
	if (capture.count() == 1) {
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
		EXPECT_EQ(capture.reports()[0].error, "`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
	}
	capture.clear();
	EXPECT_EQ(std_of(JSON::stringify(arr(NAN, NAN))), "[null,null]");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(JSON, WriterLayout) {
	ObjectEnvironment env;
	Dictionary d;
	d[2] = 1;
	d["b"] = arr(1, Array(), Dictionary());
	d["a"] = "x";
	EXPECT_EQ(std_of(JSON::stringify(d)), "{\"2\":1,\"a\":\"x\",\"b\":[1,[],{}]}");
	EXPECT_EQ(std_of(JSON::stringify(d, "", false)), "{\"2\":1,\"b\":[1,[],{}],\"a\":\"x\"}");
	EXPECT_EQ(std_of(JSON::stringify(d, "  ")), "{\n  \"2\": 1,\n  \"a\": \"x\",\n  \"b\": [\n    1,\n    [],\n    {}\n  ]\n}");
	EXPECT_EQ(std_of(JSON::stringify(d, "\t", false)), "{\n\t\"2\": 1,\n\t\"b\": [\n\t\t1,\n\t\t[],\n\t\t{}\n\t],\n\t\"a\": \"x\"\n}");

	// Strings: short escapes, other control characters as \u00XX, the rest raw.
	EXPECT_EQ(std_of(JSON::stringify(u8("q\"b\\/\b\f\n\r\t\x01\x0b\x1f\xc3\xa9"))), "\"q\\\"b\\\\/\\b\\f\\n\\r\\t\\u0001\\u000b\\u001f\xc3\xa9\"");

	// Other values as their quoted text; packed number and string arrays as arrays.
	EXPECT_EQ(std_of(JSON::stringify(Vector2(1, 2))), "\"(1.0, 2.0)\"");
	EXPECT_EQ(std_of(JSON::stringify(StringName("n"))), "\"n\"");
	PackedInt32Array ints;
	ints.push_back(3);
	ints.push_back(4);
	EXPECT_EQ(std_of(JSON::stringify(ints)), "[3,4]");
	PackedStringArray strings;
	strings.push_back(u8("s"));
	EXPECT_EQ(std_of(JSON::stringify(strings)), "[\"s\"]");
	PackedByteArray bytes;
	bytes.push_back(7);
	EXPECT_EQ(std_of(JSON::stringify(bytes)), "\"[7]\"");

	// A container met twice side by side is written twice.
	Array shared = arr(1);
	EXPECT_EQ(std_of(JSON::stringify(arr(shared, shared))), "[[1],[1]]");
}

TEST(JSON, WriterCircularAndDeep) {
	ObjectEnvironment env;
	Array a;
	a.push_back(1);
	a.push_back(a);
	Dictionary d;
	d["self"] = d;
	{
		ErrorCapture capture;
		EXPECT_EQ(std_of(JSON::stringify(a)), "[1,\"[...]\"]");
		EXPECT_EQ(std_of(JSON::stringify(d)), "{\"self\":\"{...}\"}");
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "_stringify", "Method/function failed.", "Converting circular structure to JSON.");
	}
	// Break the cycles so the storage is freed.
	a.clear();
	d.clear();

	Array deep;
	Array inner = deep;
	for (int i = 0; i < 1026; i++) {
		Array next;
		inner.push_back(next);
		inner = next;
	}
	ErrorCapture capture;
	const std::string text = std_of(JSON::stringify(deep));
	EXPECT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_stringify", "Method/function failed.", "JSON structure is too deep. Bailing.");
	EXPECT_NE(text.find("[...]"), std::string::npos);
}

// A value tree with every JSON-representable kind, strings with escapes,
// non-ASCII text and numbers over a wide range.
Variant sample_tree(TestRandom &p_random, int p_depth) {
	const int kind = p_depth > 3 ? p_random.below(5) : p_random.below(7);
	switch (kind) {
		case 0:
			return Variant();
		case 1:
			return p_random.below(2) == 1;
		case 2:
			return p_random.between(-1000000000000LL, 1000000000000LL);
		case 3: {
			const double mantissa = p_random.uniform_double(-1.0, 1.0);
			return mantissa * std::pow(10.0, double(p_random.between(-30, 30)));
		}
		case 4: {
			static const char *const pieces[] = { "a", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f", "\xc3\xa9", "\xf0\x9f\x98\x80", " ", "\x7f" };
			std::string s;
			const int n = p_random.below(8);
			for (int i = 0; i < n; i++) {
				s += pieces[p_random.below(12)];
			}
			return u8(s);
		}
		case 5: {
			Array a;
			const int n = p_random.below(5);
			for (int i = 0; i < n; i++) {
				a.push_back(sample_tree(p_random, p_depth + 1));
			}
			return a;
		}
		default: {
			Dictionary d;
			const int n = p_random.below(5);
			for (int i = 0; i < n; i++) {
				d[u8("k" + std::to_string(p_random.below(100)))] = sample_tree(p_random, p_depth + 1);
			}
			return d;
		}
	}
}

TEST(JSON, WrittenTextReadsBackInOtherReaders) {
	ObjectEnvironment env;
	QUARN_SKIP_WITHOUT_TOOL("python3");
	QUARN_SKIP_WITHOUT_TOOL("jq");
	TestRandom random(35);
	Array documents;
	for (int i = 0; i < 40; i++) {
		documents.push_back(sample_tree(random, 0));
	}
	const struct {
		const char *indent;
		bool sort;
		bool full;
	} styles[] = { { "", true, true }, { "\t", false, true }, { "  ", true, false } };
	for (const auto &style : styles) {
		SCOPED_TRACE(style.indent);
		const std::string text = std_of(JSON::stringify(documents, u8(style.indent), style.sort, style.full));
		// Each reader re-writes what it read; ours must read that as it read
		// our own text.
		std::string from_python, from_jq;
		ASSERT_TRUE(run_tool("python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(sys.stdin), ensure_ascii=False))'", text, &from_python));
		ASSERT_TRUE(run_tool("jq -c .", text, &from_jq));
		const Variant ours = JSON::parse_string(u8(text));
		const std::string canonical = std_of(JSON::stringify(ours, "", true, true));
		EXPECT_EQ(std_of(JSON::stringify(JSON::parse_string(u8(from_python)), "", true, true)), canonical);
		EXPECT_EQ(std_of(JSON::stringify(JSON::parse_string(u8(from_jq)), "", true, true)), canonical);
	}
}

} // namespace test_json
