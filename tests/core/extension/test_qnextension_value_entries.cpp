// The value, converter, string and container entries of the interface table
// as a native library uses them: the C library's "ValueProbe" class drives
// every one of those entries and reports what it sees; each test compares
// those findings and the engine's own reports. A few cases the library
// cannot set up (a freed object, a read-only array) are driven from here
// through the same entries.

#include "core/extension/extension_test_support.h"
#include "core/extension/qnextension_interface_entries.h"
#include "core/object/method_bind.h"

#include <algorithm>
#include <cstring>

namespace value_entries_test {

typedef std::vector<std::string> Findings;

// The test library loaded and raised to the scene level, with the utility
// functions the probe looks up.
class ProbeEnvironment {
	ExtensionEnvironment env;

public:
	ProbeEnvironment() {
		Variant::register_utility_functions();
		QNExtensionManager *manager = env.get_manager();
		ErrorCapture capture; // The library's own events.
		EXPECT_EQ(manager->load_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_OK);
		manager->initialize_extensions(QNExtension::INITIALIZATION_LEVEL_CORE);
		manager->initialize_extensions(QNExtension::INITIALIZATION_LEVEL_SERVERS);
		manager->initialize_extensions(QNExtension::INITIALIZATION_LEVEL_SCENE);
	}
	~ProbeEnvironment() {
		ErrorCapture capture;
		QNExtensionManager *manager = env.get_manager();
		manager->deinitialize_extensions(QNExtension::INITIALIZATION_LEVEL_SCENE);
		manager->deinitialize_extensions(QNExtension::INITIALIZATION_LEVEL_SERVERS);
		manager->deinitialize_extensions(QNExtension::INITIALIZATION_LEVEL_CORE);
		manager->unload_extension("res://test.qnextension");
		Variant::unregister_utility_functions();
	}
};

// Runs one static method of the probe with the arguments; its findings, in
// order. The engine's reports stay in the capture.
Findings probe(const char *p_method, std::initializer_list<Variant> p_args, ErrorCapture &r_capture) {
	MethodBind *method = ClassDB::get_method("ValueProbe", p_method);
	EXPECT_NE(method, nullptr) << p_method;
	if (method == nullptr) {
		return Findings();
	}
	std::vector<Variant> values(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &value : values) {
		pointers.push_back(&value);
	}
	Callable::CallError error;
	method->call(nullptr, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	Findings findings;
	for (const ErrorCapture::Report &report : r_capture.reports()) {
		if (report.function == "value_probe") {
			findings.push_back(report.error);
		}
	}
	return findings;
}

std::vector<ErrorCapture::Report> engine_reports_of(const ErrorCapture &p_capture) {
	std::vector<ErrorCapture::Report> reports;
	for (const ErrorCapture::Report &report : p_capture.reports()) {
		if (report.function != "value_probe") {
			reports.push_back(report);
		}
	}
	return reports;
}

void expect_findings(const Findings &p_findings, const Findings &p_expected) {
	EXPECT_EQ(p_findings.size(), p_expected.size());
	for (size_t i = 0; i < std::min(p_findings.size(), p_expected.size()); i++) {
		EXPECT_EQ(p_findings[i], p_expected[i]) << "finding " << i;
	}
}

template <typename T>
T value_entry(const char *p_name) {
	return reinterpret_cast<T>(qnextension_get_proc_address(p_name));
}

} // namespace value_entries_test

namespace vet = value_entries_test;

TEST(QNExtensionValueEntries, ValuesCreatedCalledAndInspected) {
	vet::ProbeEnvironment probe_environment;
	Object *object = memnew(Object);
	Dictionary dictionary;
	dictionary["k"] = 1;
	Array array = { 1, 2, 3 };

	ErrorCapture capture;
	const vet::Findings findings = vet::probe("values", { object, dictionary, array }, capture);
	const std::string object_id = std::to_string(uint64_t(object->get_instance_id()));
	vet::expect_findings(findings, {
										   "nil type 0 truth 0",
										   "copy type 27",
										   "length 3 error 0",
										   "unknown method error 1 result type 0",
										   "without a record result type 0",
										   "null object error 5",
										   "static ff error 0",
										   "static on no type error 1 result type 0",
										   "add 5 valid 1",
										   "add to dictionary type 0 valid 0",
										   "set valid 1",
										   "get 5 valid 1",
										   "set keyed valid 1",
										   "get keyed 4 valid 1",
										   "has key 1 valid 1",
										   "integer has key 0 valid 0",
										   "construct error 0 type 6",
										   "set named valid 1",
										   "named x 9 valid 1",
										   "named y 3",
										   "vector has x 1 integer has x 0",
										   "construct from text error 1",
										   "set indexed valid 1 oob 0",
										   "get past the end valid 0 oob 1",
										   "integer set indexed valid 0 oob 0",
										   "iterated sum 24",
										   "empty array iterates 0",
										   "hash upper bits 0",
										   "recursive hash same 1",
										   "nan compare 1 two and three compare 0",
										   "duplicate compares 1",
										   "duplicate left the original at 1",
										   "stringify 42",
										   "text has length 1 null object has length 0",
										   "object id " + object_id + " integer id 0",
										   "type name Vector2 back 5",
										   std::string("convert int to float ") + (Variant::can_convert(Variant::INT, Variant::FLOAT) ? "1" : "0") + " strict int to string " + (Variant::can_convert_strict(Variant::INT, Variant::STRING) ? "1" : "0"),
								   });
	// Only the static call on no type is reported by the engine.
	const std::vector<ErrorCapture::Report> reports = vet::engine_reports_of(capture);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Index type = 99 is out of bounds (Variant::VARIANT_MAX = 39).");

	// Containers are shared with the library's copies.
	EXPECT_EQ(dictionary["k"], Variant(5));
	EXPECT_EQ(dictionary[9], Variant(4));
	EXPECT_EQ(array[1], Variant(20));
	memdelete(object);
}

TEST(QNExtensionValueEntries, ValueEntriesOnAFreedObjectAndReadOnlyArrays) {
	vet::ProbeEnvironment probe_environment;
	// A value whose object was freed: no method, no call, but its id stays.
	Object *object = memnew(Object);
	const Variant freed = object;
	const ObjectID id = object->get_instance_id();
	memdelete(object);
	const StringName get_class = "get_class";
	EXPECT_FALSE(vet::value_entry<QNExtensionInterfaceVariantHasMethod>("variant_has_method")(&freed, &get_class));
	alignas(Variant) uint8_t raw[sizeof(Variant)];
	std::memset(raw, 0xAB, sizeof(raw)); // Raw memory is never read.
	QNExtensionCallError error = { 0, 0, 0 };
	vet::value_entry<QNExtensionInterfaceVariantCall>("variant_call")(const_cast<Variant *>(&freed), &get_class, nullptr, 0, raw, &error);
	EXPECT_EQ(error.error, QNEXTENSION_CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(reinterpret_cast<Variant *>(raw)->get_type(), Variant::NIL);
	EXPECT_EQ(vet::value_entry<QNExtensionInterfaceVariantGetObjectInstanceId>("variant_get_object_instance_id")(&freed), uint64_t(id));

	// Writing through a read-only array reaches a scratch copy.
	Array numbers = { 1, 2 };
	numbers.make_read_only();
	Variant *element = static_cast<Variant *>(vet::value_entry<QNExtensionInterfaceArrayOperatorIndex>("array_operator_index")(&numbers, 0));
	ASSERT_NE(element, nullptr);
	*element = 50;
	EXPECT_EQ(numbers[0], Variant(1));
	ErrorCapture capture;
	const StringName no_class;
	const Variant no_script;
	vet::value_entry<QNExtensionInterfaceArraySetTyped>("array_set_typed")(&numbers, QNEXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	expect_report(capture, 0, "set_typed", "Condition \"_p->read_only\" is true.", "Array is in read-only state.");
}

TEST(QNExtensionValueEntries, ConvertersAndPointerFunctions) {
	vet::ProbeEnvironment probe_environment;
	Object *object = memnew(Object);
	const Vector<uint32_t> older = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_BYTE_ARRAY, "duplicate");
	ASSERT_FALSE(older.is_empty());

	ErrorCapture capture;
	const vet::Findings findings = vet::probe("converters", { object, int64_t(Variant::get_builtin_method_hash(Variant::STRING, "length")), int64_t(older[0]), int64_t(Variant::get_utility_function_hash("maxi")) }, capture);
	vet::expect_findings(findings, {
										   "nil converter 1",
										   "converter past the last type 1",
										   "getter past the last type 1",
										   "types with converters 38",
										   "integer type 2 back 77 at byte 8",
										   "object same id 1 pointer at byte 16",
										   "packed array at holder byte 16",
										   "transform in its block 1",
										   "pointer add 5 undefined pair 1",
										   "pointer length 4",
										   "older signature found 1",
										   "wrong hash 1",
										   "wrong hash again 1",
										   "constructed length 0",
										   "integer destructor 1 bad constructor 1",
										   "member x 9 stored 9 no member w 1",
										   "index 2 9 stored 9",
										   "keyed 4 present 1 missing 0",
										   "null object has key 0",
										   "constant type 10",
										   "constant x 1",
										   "missing constant -1",
										   "constant of no type 0",
										   "maxi 7",
										   "utility wrong hash 1",
										   "utility wrong hash again 1",
								   });
	const std::vector<ErrorCapture::Report> reports = vet::engine_reports_of(capture);
	struct Expected {
		const char *function;
		const char *error;
		const char *message;
	};
	const Expected expected[] = {
		{ "qnextension_get_variant_from_type_constructor", "Method/function failed. Returning: nullptr", "Getting Variant conversion function with invalid type" },
		{ "qnextension_get_variant_to_type_constructor", "Method/function failed. Returning: nullptr", "Getting Variant conversion function with invalid type" },
		{ "qnextension_variant_get_ptr_internal_getter", "Method/function failed. Returning: nullptr", "Getting Variant get internal pointer function with invalid type." },
		// Every failed method lookup is reported.
		{ "qnextension_variant_get_ptr_builtin_method", "Error getting method length, missing or hash mismatch.", "" },
		{ "qnextension_variant_get_ptr_builtin_method", "Error getting method length, missing or hash mismatch.", "" },
		{ "get_ptr_constructor", "Index p_constructor = 99 is out of bounds ((int)construct_data[p_type].size() = 4).", "" },
		{ "", "Parameter \"obj\" is null.", "" },
		{ "get_constant_value", "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "" },
		// A wrong utility hash only once.
		{ "qnextension_variant_get_ptr_utility_function", "Error getting utility function maxi, hash mismatch.", "" },
	};
	ASSERT_EQ(reports.size(), std::size(expected));
	for (size_t i = 0; i < reports.size(); i++) {
		if (*expected[i].function) {
			EXPECT_EQ(reports[i].function, expected[i].function) << i;
		}
		EXPECT_EQ(reports[i].error, expected[i].error) << i;
		EXPECT_EQ(reports[i].message, expected[i].message) << i;
	}
	memdelete(object);
}

TEST(QNExtensionValueEntries, StringsInEveryEncoding) {
	vet::ProbeEnvironment probe_environment;
	ErrorCapture capture;
	const vet::Findings findings = vet::probe("strings", {}, capture);
	vet::expect_findings(findings, {
										   "wide round trip 1112063 same 1",
										   "utf-8 round trip result 0 same 1",
										   "utf-32 round trip same 1",
										   "wide with a length 3",
										   "utf-8 4 utf-16 2 utf-32 2",
										   "two bytes written 1 1",
										   "latin-1 café last byte 233",
										   "latin-1 of null 0",
										   "latin-1 stops at 0: abc",
										   "utf-8 of null 30",
										   "left empty 0",
										   "utf-8 with a length a",
										   "utf-16 hi",
										   "utf-16 with a length h",
										   "big-endian result 0",
										   "big-endian hi",
										   "utf-16 out 104 105",
										   "utf-32 xyz",
										   "utf-32 with a length xy",
										   "index at the end 1 past it 1 before it 1",
										   "empty index 1",
										   "shared buffer 1",
										   "written zbc",
										   "other kept abc",
										   "appended abcdée\U0001F600f",
										   "resize 0",
										   "resized xyz length 3",
										   "negative resize 31",
										   "one name 1",
								   });
	const std::vector<ErrorCapture::Report> reports = vet::engine_reports_of(capture);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "string_resize");
	EXPECT_EQ(reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST(QNExtensionValueEntries, ContainersIndexedInPlace) {
	vet::ProbeEnvironment probe_environment;
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	bytes.push_back(3);
	Array numbers = { 1, 2 };
	Dictionary dictionary;
	dictionary["a"] = 1;

	ErrorCapture capture;
	const vet::Findings findings = vet::probe("containers", { bytes, numbers, dictionary }, capture);
	vet::expect_findings(findings, {
										   "shared bytes read alike 1",
										   "copy written 99 original 1",
										   "byte past the end 1",
										   "packed types indexed 10",
										   "array element 1 end 1 before 1",
										   "shared array reads 10",
										   "non-empty array typed 0",
										   "empty array typed 1 as 2",
										   "added type 0 size 2",
										   "missing key type 0 size 2",
										   "dictionaries typed 0 1",
								   });
	const std::vector<ErrorCapture::Report> reports = vet::engine_reports_of(capture);
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].message, "Type can only be set when array is empty.");
	EXPECT_EQ(reports[1].error, "Condition \"!value\" is true. Returning: empty");
	EXPECT_EQ(reports[1].message, "Bug: Dictionary::operator[] used when there was no value for the given key \"zz\". Please report.");
	EXPECT_EQ(reports[2].message, "Type can only be set when dictionary is empty.");
	// The library wrote through the shared array and the dictionary.
	EXPECT_EQ(numbers[0], Variant(10));
	EXPECT_TRUE(dictionary.has("b"));
	EXPECT_EQ(dictionary["b"], Variant(2));
	EXPECT_EQ(bytes[0], 1);
}
