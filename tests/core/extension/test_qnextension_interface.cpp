// The interface table as a library sees it (lookup, version, memory, error
// reports), class registration through its entries with every record version
// and its refusals, the function loader, and the legacy method hashes. The
// "library" here is a function of the test, loaded as an in-process
// extension.

#include "core/extension/extension_test_support.h"
#include "core/extension/qnextension_function_loader.h"
#include "core/extension/qnextension_interface_entries.h"
#include "core/extension/qnextension_legacy_hashes.h"
#include "core/object/method_bind.h"
#include "core/os/os.h"

#include <cstring>

namespace {

struct LibraryState {
	QNExtensionInterfaceGetProcAddress get_proc_address = nullptr;
	QNExtensionClassLibraryPtr token = nullptr;
	int initialize_calls = 0;
	std::vector<int> levels;
};

LibraryState &library_state() {
	static LibraryState state;
	return state;
}

QNExtensionBool in_process_init(QNExtensionInterfaceGetProcAddress p_get_proc_address, QNExtensionClassLibraryPtr p_library, QNExtensionInitialization *r_initialization) {
	library_state().get_proc_address = p_get_proc_address;
	library_state().token = p_library;
	r_initialization->minimum_initialization_level = QNEXTENSION_INITIALIZATION_CORE;
	r_initialization->initialize = [](void *, QNExtensionInitializationLevel p_level) { library_state().levels.push_back(int(p_level)); };
	r_initialization->deinitialize = [](void *, QNExtensionInitializationLevel p_level) { library_state().levels.push_back(-1 - int(p_level)); };
	return 1;
}

QNExtensionBool refusing_init(QNExtensionInterfaceGetProcAddress, QNExtensionClassLibraryPtr, QNExtensionInitialization *) {
	return 0;
}

template <typename T>
T entry(const char *p_name) {
	return reinterpret_cast<T>(qnextension_get_proc_address(p_name));
}

QNExtensionObjectPtr create_plain(void *p_class_userdata, QNExtensionBool) {
	return nullptr;
}

// An in-process extension loaded under "libquarn://test".
struct InProcessExtension {
	Ref<QNExtension> extension;

	explicit InProcessExtension(QNExtensionManager *p_manager) {
		library_state() = LibraryState();
		EXPECT_EQ(p_manager->load_extension_from_function("libquarn://test", &in_process_init), QNExtensionManager::LOAD_STATUS_OK);
		extension = p_manager->get_extension("libquarn://test");
	}
	QNExtensionClassLibraryPtr token() const { return extension.ptr(); }
};

} // namespace

TEST(QNExtensionInterface, EveryTableRowResolvesAndUnknownNamesAreReported) {
	ExtensionEnvironment env;
	uint32_t rows = 0;
#define QUARN_INTERFACE_FUNCTION(m_name, m_type) \
	rows++;                                      \
	EXPECT_EQ(qnextension_get_proc_address(#m_name), reinterpret_cast<QNExtensionInterfaceFunctionPtr>(&qnextension_interface::m_name)) << #m_name;
#include "core/extension/qnextension_interface.inc"
#undef QUARN_INTERFACE_FUNCTION
	EXPECT_EQ(QNExtension::get_interface_function_count(), rows);

	ErrorCapture capture;
	EXPECT_EQ(qnextension_get_proc_address("Mem_alloc"), nullptr); // Case counts.
	EXPECT_EQ(qnextension_get_proc_address("no_such_entry"), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "get_interface_function", "Parameter \"function\" is null.", "Attempt to get non-existent interface function: 'Mem_alloc'.");

	// A name registered twice keeps its first function.
	QNExtension::register_interface_function("mem_alloc", reinterpret_cast<QNExtensionInterfaceFunctionPtr>(&qnextension_interface::mem_free));
	expect_report(capture, 2, "register_interface_function", "Condition \"qnextension_interface_functions.has(p_function_name)\" is true.", "Attempt to register interface function 'mem_alloc', which appears to be already registered.");
	EXPECT_EQ(qnextension_get_proc_address("mem_alloc"), reinterpret_cast<QNExtensionInterfaceFunctionPtr>(&qnextension_interface::mem_alloc));

	// Emptied, every lookup fails.
	QNExtension::clear_interface_functions();
	capture.clear();
	EXPECT_EQ(qnextension_get_proc_address("mem_alloc"), nullptr);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(QNExtensionInterface, VersionMemoryAndReports) {
	ExtensionEnvironment env;

	QNExtensionQuarnVersion2 version;
	entry<QNExtensionInterfaceGetQuarnVersion2>("get_quarn_version2")(&version);
	EXPECT_EQ(version.hex, 0x040702u);
	EXPECT_EQ(std::string(version.string), "Quarn Engine v4.7.2.stable.custom_build");
	EXPECT_EQ(std::string(version.status), "stable");
	EXPECT_EQ(std::string(version.build), "custom_build");
	EXPECT_EQ(std::strlen(version.hash), 40u);
	QNExtensionQuarnVersion first;
	first.major = first.minor = first.patch = 0;
	entry<QNExtensionInterfaceGetQuarnVersion>("get_quarn_version")(&first);
	EXPECT_EQ(first.major * 10000 + first.minor * 100 + first.patch, 40702u);
	EXPECT_STREQ(first.string, version.string);

	// A padded block has its size 16 bytes before it; engine and library
	// memory are one kind.
	void *padded = entry<QNExtensionInterfaceMemAlloc2>("mem_alloc2")(24, 1);
	ASSERT_NE(padded, nullptr);
	uint64_t stored = 0;
	std::memcpy(&stored, static_cast<uint8_t *>(padded) - 16, sizeof(stored));
	EXPECT_EQ(stored, 24u);
	EXPECT_EQ(entry<QNExtensionInterfaceMemRealloc2>("mem_realloc2")(padded, 0, 1), nullptr);
	void *plain = entry<QNExtensionInterfaceMemRealloc>("mem_realloc")(nullptr, 8);
	ASSERT_NE(plain, nullptr);
	Memory::free_static(plain, false);
	void *engine_block = Memory::alloc_static(8, true);
	entry<QNExtensionInterfaceMemFree2>("mem_free2")(engine_block, 1);

	// A library's warning reads like the engine's own from that place.
	TestOS *os = env.get_settings().get_os();
	ErrorCapture capture;
	os->output.clear();
	entry<QNExtensionInterfacePrintWarningWithMessage>("print_warning_with_message")("c", "m", "f", "x", 10, 0);
	expect_report(capture, 0, "f", "c", "m", REPORT_WARNING);
	EXPECT_EQ(capture.reports()[0].file, "x");
	EXPECT_EQ(capture.reports()[0].line, 10);
	const size_t library_output = os->output.size();
	report_error_msg("f", "x", 10, "c", "m", false, REPORT_WARNING);
	ASSERT_EQ(os->output.size(), library_output * 2);
	for (size_t i = 0; i < library_output; i++) {
		EXPECT_EQ(os->output[i].text, os->output[library_output + i].text);
	}
	entry<QNExtensionInterfacePrintScriptError>("print_script_error")("d", "f", "x", 1, 0);
	EXPECT_EQ(capture.reports().back().kind, REPORT_SCRIPT);
}

TEST(QNExtensionInterface, InProcessExtensionLevelsAndFunctionLoader) {
	ExtensionEnvironment env;
	QNExtensionManager *manager = env.get_manager();
	InProcessExtension ext(manager);
	ASSERT_TRUE(ext.extension.is_valid());
	EXPECT_EQ(library_state().token, ext.token());
	EXPECT_EQ(library_state().get_proc_address, &qnextension_get_proc_address);

	// A function-loaded extension has no library file.
	alignas(String) uint8_t raw[sizeof(String)];
	entry<QNExtensionInterfaceGetLibraryPath>("get_library_path")(ext.token(), raw);
	EXPECT_TRUE(reinterpret_cast<String *>(raw)->is_empty());
	reinterpret_cast<String *>(raw)->~String();
	EXPECT_TRUE(ext.extension->get_loader()->library_exists());
	EXPECT_FALSE(ext.extension->get_loader()->has_library_changed());

	// Lowering at a lower level drops the levels above without calling the
	// library for them.
	QNExtension *extension = ext.extension.ptr();
	extension->initialize_library(QNExtension::INITIALIZATION_LEVEL_CORE);
	extension->initialize_library(QNExtension::INITIALIZATION_LEVEL_SERVERS);
	extension->initialize_library(QNExtension::INITIALIZATION_LEVEL_SCENE);
	extension->deinitialize_library(QNExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(library_state().levels, std::vector<int>({ 0, 1, 2, -1 }));
	EXPECT_EQ(extension->get_level_initialized(), -1);
	{
		ErrorCapture capture;
		extension->deinitialize_library(QNExtension::INITIALIZATION_LEVEL_CORE);
		expect_report(capture, 0, "deinitialize_library", "Condition \"p_level > int32_t(level_initialized)\" is true.", "");
	}

	// Main-loop callbacks registered twice keep the second record.
	static int calls = 0;
	calls = 0;
	QNExtensionMainLoopCallbacks first = { [] { calls += 1; }, nullptr, [] { calls += 10; } };
	QNExtensionMainLoopCallbacks second = { nullptr, nullptr, [] { calls += 100; } };
	entry<QNExtensionInterfaceRegisterMainLoopCallbacks>("register_main_loop_callbacks")(ext.token(), &first);
	entry<QNExtensionInterfaceRegisterMainLoopCallbacks>("register_main_loop_callbacks")(ext.token(), &second);
	manager->run_startup_callbacks();
	manager->run_frame_callbacks();
	EXPECT_EQ(calls, 100);

	// The function loader's refusals, each turned into a failed load.
	ErrorCapture capture;
	EXPECT_EQ(manager->load_extension_from_function("res://game.qnextension", &in_process_init), QNExtensionManager::LOAD_STATUS_FAILED);
	expect_report(capture, 0, "open_library", "Condition \"!p_path.begins_with(\"libquarn://\")\" is true. Returning: ERR_FILE_NOT_FOUND", "Function based QNExtensions should have a path starting with libquarn://");
	EXPECT_EQ(manager->load_extension_from_function("libquarn://none", nullptr), QNExtensionManager::LOAD_STATUS_FAILED);
	expect_report(capture, 2, "open_library", "Condition \"!initialization_function\" is true. Returning: ERR_DOES_NOT_EXIST", "Initialization function is required for function based QNExtensions.");
	EXPECT_EQ(manager->load_extension_from_function("libquarn://refuses", &refusing_init), QNExtensionManager::LOAD_STATUS_FAILED);
	expect_report(capture, 4, "initialize", "Method/function failed. Returning: FAILED", "QNExtension initialization function for 'libquarn://refuses' returned an error.");
	EXPECT_EQ(manager->get_loaded_extensions(), PackedStringArray({ "libquarn://test" }));

	// Reloading is an editor's business.
	capture.clear();
	EXPECT_EQ(manager->reload_extension("libquarn://test"), QNExtensionManager::LOAD_STATUS_FAILED);
	expect_report(capture, 0, "reload_extension", "Method/function failed. Returning: LOAD_STATUS_FAILED", "QNExtensions can only be reloaded in an editor build.");
	EXPECT_TRUE(manager->get_extension("libquarn://none").is_null());
	expect_report(capture, 1, "get_extension", "Condition \"!E\" is true. Returning: Ref<QNExtension>()", "");

	// The older script method, kept for its hash, touches no library.
	const Vector<uint32_t> open_hashes = ClassDB::get_method_compatibility_hashes("QNExtension", "open_library");
	ASSERT_EQ(open_hashes.size(), 1);
	MethodBind *open = ClassDB::get_method_by_hash("QNExtension", "open_library", open_hashes[0]);
	ASSERT_NE(open, nullptr);
	Callable::CallError error;
	const Variant a = "a", b = "b";
	const Variant *args[2] = { &a, &b };
	EXPECT_EQ(open->call(ext.extension.ptr(), args, 2, error), Variant(int64_t(ERR_UNAVAILABLE)));
	EXPECT_TRUE(ext.extension->is_library_open());
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("QNExtension", "initialize_library").size(), 1);
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("QNExtension", "close_library").size(), 1);

	// Unloaded, the manager lets go; the library closes with the last
	// reference.
	manager->unload_extension("libquarn://test");
	EXPECT_TRUE(ext.extension->is_library_open());
	ext.extension->close_library();
	EXPECT_FALSE(ext.extension->is_library_open());
}

TEST(QNExtensionInterface, ClassRegistrationRefusals) {
	ExtensionEnvironment env;
	InProcessExtension ext(env.get_manager());
	QNExtensionClassLibraryPtr token = ext.token();
	auto register6 = entry<QNExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6");
	auto unregister = entry<QNExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	auto register_method = entry<QNExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method");
	auto register_constant = entry<QNExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant");
	auto register_signal = entry<QNExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal");
	auto register_group = entry<QNExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group");

	QNExtensionClassCreationInfo6 info = {};
	info.is_exposed = 1;
	info.create_instance_func = &create_plain;
	const StringName object = "Object", bad = "Bad Name", digit = "9Lives", thing = "Thing", nowhere = "Nowhere";
	const StringName parent = "ExtParent", child = "ExtChild", stranger = "Stranger", method = "run", empty, constant = "MAX";

	struct Refusal {
		const StringName *name;
		const StringName *parent;
		const char *condition;
		std::string message;
	};
	const Refusal refusals[] = {
		{ &bad, &object, "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", "Attempt to register extension class 'Bad Name', which is not a valid class identifier." },
		{ &digit, &object, "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", "Attempt to register extension class '9Lives', which is not a valid class identifier." },
		{ &object, &object, "Condition \"ClassDB::class_exists(class_name)\" is true.", "Attempt to register extension class 'Object', which appears to be already registered." },
		{ &thing, &nowhere, "Method/function failed.", "Attempt to register an extension class 'Thing' using non-existing parent class 'Nowhere'." },
	};
	for (const Refusal &r : refusals) {
		ErrorCapture capture;
		register6(token, r.name, r.parent, &info);
		ASSERT_EQ(capture.count(), 1u) << r.message;
		expect_report(capture, 0, "_register_extension_class_internal", r.condition, r.message);
		EXPECT_EQ(ext.extension->get_extension_class(*r.name), nullptr);
	}
	EXPECT_FALSE(ClassDB::class_exists("Thing"));

	// A parent of this library gets its child; unregistering it first is
	// refused.
	register6(token, &parent, &object, &info);
	register6(token, &child, &parent, &info);
	const ObjectQNExtension *parent_record = ext.extension->get_extension_class(parent);
	ASSERT_NE(parent_record, nullptr);
	EXPECT_EQ(parent_record->parent, nullptr); // An engine class's record is not kept.
	EXPECT_EQ(parent_record->children.size(), 1);
	{
		ErrorCapture capture;
		unregister(token, &parent);
		expect_report(capture, 0, "_unregister_extension_class", "Condition \"ext->qnextension.children.size()\" is true.", "Attempt to unregister class 'ExtParent' while other extension classes inherit from it.");
		EXPECT_TRUE(ClassDB::class_exists("ExtParent"));
		unregister(token, &stranger);
		expect_report(capture, 1, "_unregister_extension_class", "Condition \"!self->extension_classes.has(class_name)\" is true.", "Attempt to unregister unexisting extension class 'Stranger'.");
	}

	// Members only for this library's own classes.
	{
		ErrorCapture capture;
		QNExtensionClassMethodInfo method_info = {};
		method_info.name = &method;
		register_method(token, &object, &method_info);
		register_constant(token, &stranger, &empty, &constant, 1, 0);
		const String group = "Looks", prefix = "look_";
		register_group(token, &stranger, &group, &prefix);
		register_signal(token, &stranger, &method, nullptr, 0);
		ASSERT_EQ(capture.count(), 4u);
		const char *condition = "Condition \"!self->extension_classes.has(class_name)\" is true.";
		expect_report(capture, 0, "_register_extension_class_method", condition, "Attempt to register extension method 'run' for unexisting class 'Object'.");
		expect_report(capture, 1, "_register_extension_class_integer_constant", condition, "Attempt to register extension constant 'MAX' for unexisting class 'Stranger'.");
		expect_report(capture, 2, "_register_extension_class_property_group", condition, "Attempt to register extension class property group 'Looks' for unexisting class 'Stranger'.");
		expect_report(capture, 3, "_register_extension_class_signal", condition, "Attempt to register extension class signal 'run' for unexisting class 'Stranger'.");
	}
	EXPECT_FALSE(ClassDB::has_method("Object", "run"));

	// Children first, then the parent: its children list empties between.
	unregister(token, &child);
	EXPECT_EQ(parent_record->children.size(), 0);
	unregister(token, &parent);
	EXPECT_FALSE(ClassDB::class_exists("ExtParent"));
	EXPECT_FALSE(ClassDB::class_exists("ExtChild"));
	env.get_manager()->unload_extension("libquarn://test");
}

TEST(QNExtensionInterface, OlderRecordsKeepTheirExposureRules) {
	ExtensionEnvironment env;
	InProcessExtension ext(env.get_manager());
	QNExtensionClassLibraryPtr token = ext.token();
	const StringName object = "Object";
	const StringName v1 = "RecordV1", v2 = "RecordV2", v3 = "RecordV3", v4 = "RecordV4", v5 = "RecordV5", v6 = "RecordV6";
	const String empty_icon;

	QNExtensionClassCreationInfo info1 = {};
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass>("classdb_register_extension_class")(token, &v1, &object, &info1);
	QNExtensionClassCreationInfo2 info2 = {};
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass2>("classdb_register_extension_class2")(token, &v2, &object, &info2);
	QNExtensionClassCreationInfo3 info3 = {};
	info3.is_exposed = 1;
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass3>("classdb_register_extension_class3")(token, &v3, &object, &info3);
	QNExtensionClassCreationInfo4 info4 = {};
	info4.icon_path = &empty_icon;
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass4>("classdb_register_extension_class4")(token, &v4, &object, &info4);
	QNExtensionClassCreationInfo5 info5 = {};
	info5.create_instance_func = &create_plain;
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass5>("classdb_register_extension_class5")(token, &v5, &object, &info5);
	QNExtensionClassCreationInfo6 info6 = {};
	info6.create_instance_func = &create_plain;
	entry<QNExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(token, &v6, &object, &info6);

	const struct {
		const StringName *name;
		bool exposed;
		bool instantiable_unexposed;
	} expected[] = {
		{ &v1, true, false },
		{ &v2, false, true },
		{ &v3, true, false },
		{ &v4, false, true },
		{ &v5, false, false },
		{ &v6, false, false },
	};
	for (const auto &e : expected) {
		const ObjectQNExtension *record = ext.extension->get_extension_class(*e.name);
		ASSERT_NE(record, nullptr) << String(*e.name).utf8().get_data();
		EXPECT_EQ(record->is_exposed, e.exposed) << String(*e.name).utf8().get_data();
		EXPECT_EQ(record->is_exempt_from_exposure, e.instantiable_unexposed) << String(*e.name).utf8().get_data();
		EXPECT_EQ(record->library, ext.extension.ptr());
	}
	// The creator of a version 5 record is the older generation, of a
	// version 6 record the newest.
	EXPECT_EQ(ext.extension->get_extension_class(v5)->create_instance2, &create_plain);
	EXPECT_EQ(ext.extension->get_extension_class(v5)->create_instance3, nullptr);
	EXPECT_EQ(ext.extension->get_extension_class(v6)->create_instance3, &create_plain);
	EXPECT_TRUE(ext.extension->get_class_icon_paths().is_empty()); // An empty icon path is not kept.

	for (const StringName *name : { &v1, &v2, &v3, &v4, &v5, &v6 }) {
		entry<QNExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(token, name);
	}
	env.get_manager()->unload_extension("libquarn://test");
}

TEST(QNExtensionInterface, LegacyHashesLiveWithTheManager) {
	ExtensionEnvironment env;
	uint32_t current = 0;
	EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("AESContext", "start", 3167574919u, &current));
	EXPECT_EQ(current, 3122411423u);
	EXPECT_FALSE(LegacyMethodHashes::lookup_current_hash("AESContext", "start", 3122411423u, &current)); // Current hashes need no row.
	for (uint32_t legacy : { 3697947785u, 2221377757u }) {
		EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("AnimationPlayer", "play", legacy, &current));
		EXPECT_EQ(current, 3118260607u);
	}
	EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("PopupMenu", "add_shortcut", 2482211467u, &current));
	EXPECT_EQ(current, 3451850107u);
	EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("PopupMenu", "add_shortcut", 2168272394u, &current));
	EXPECT_EQ(current, 1642193386u);
	// Only the class's own rows: not through a subclass or a base.
	EXPECT_FALSE(LegacyMethodHashes::lookup_current_hash("Control", "add_child", 3070154285u, &current));
	EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("Node", "add_child", 3070154285u, &current));

	// Listing: without the check every legacy hash in row order; with it,
	// only those whose current method exists, the others warned about.
	Array hashes;
	EXPECT_TRUE(LegacyMethodHashes::get_legacy_hashes("AnimationPlayer", "play", hashes, false));
	EXPECT_EQ(hashes, Array({ int64_t(3697947785u), int64_t(2221377757u) }));
	Array checked;
	EXPECT_TRUE(LegacyMethodHashes::get_legacy_hashes("Object", "connect", checked, true)); // This engine's connect.
	EXPECT_EQ(checked, Array({ int64_t(1469446357u) }));
	ErrorCapture capture;
	Array missing;
	EXPECT_FALSE(LegacyMethodHashes::get_legacy_hashes("Node", "add_child", missing, true));
	expect_report(capture, 0, "get_legacy_hashes", "Compatibility hash 3070154285 for Node::add_child() mapped to non-existent hash 3863233950 in qnextension_special_compat_hashes.cpp.", "", REPORT_WARNING);

	env.destroy_manager();
	EXPECT_FALSE(LegacyMethodHashes::lookup_current_hash("AESContext", "start", 3167574919u, &current));
	EXPECT_EQ(LegacyMethodHashes::get_class_count(), 0u);
}
