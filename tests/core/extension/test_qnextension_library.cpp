// The whole road of a native library: listed by the project, opened from its
// configuration file, raised through the levels, its classes created and
// called, its main-loop callbacks run, lowered and closed. The library is the
// C module of extension_library/.

#include "core/extension/extension_test_support.h"
#include "core/extension/qnextension_library_loader.h"
#include "core/math/transform_3d.h"
#include "core/object/method_bind.h"
#include "tool_support.h"

#include <sstream>

namespace {

typedef std::vector<std::string> Events;

const QNExtension::InitializationLevel CORE = QNExtension::INITIALIZATION_LEVEL_CORE;
const QNExtension::InitializationLevel SERVERS = QNExtension::INITIALIZATION_LEVEL_SERVERS;
const QNExtension::InitializationLevel SCENE = QNExtension::INITIALIZATION_LEVEL_SCENE;

const std::string version_text = "Quarn Engine v4.7.2.stable.custom_build";

void raise_all(QNExtensionManager *p_manager) {
	p_manager->initialize_extensions(CORE);
	p_manager->initialize_extensions(SERVERS);
	p_manager->initialize_extensions(SCENE);
}

void lower_all(QNExtensionManager *p_manager) {
	p_manager->deinitialize_extensions(SCENE);
	p_manager->deinitialize_extensions(SERVERS);
	p_manager->deinitialize_extensions(CORE);
}

Variant call_method(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<Variant> values(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &v : values) {
		pointers.push_back(&v);
	}
	return p_object->callp(p_method, pointers.data(), int(pointers.size()), r_error);
}

} // namespace

TEST(QNExtensionLibrary, ListedLibraryFollowsTheEngineThroughItsLife) {
	ExtensionEnvironment env;
	QNExtensionManager *manager = env.get_manager();
	ErrorCapture capture;

	manager->load_extensions();
	ASSERT_TRUE(manager->is_extension_loaded("res://test.qnextension"));
	EXPECT_EQ(library_events(capture), Events({ "entry" }));
	const Ref<QNExtension> extension = manager->get_extension("res://test.qnextension");
	ASSERT_TRUE(extension.is_valid());
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), SCENE);
	EXPECT_EQ(extension->get_path(), "res://test.qnextension");
	EXPECT_EQ(extension->get_level_initialized(), -1);

	// The path the library was loaded from, through the library's own entry.
	QNExtensionInterfaceGetLibraryPath get_library_path = reinterpret_cast<QNExtensionInterfaceGetLibraryPath>(qnextension_get_proc_address("get_library_path"));
	alignas(String) uint8_t raw[sizeof(String)];
	get_library_path(extension.ptr(), raw);
	String *library_path = reinterpret_cast<String *>(raw);
	EXPECT_EQ(*library_path, env.project_path("bin/libtest_ext.so"));
	library_path->~String();

	// Every level in turn; the library looks the version up at the first.
	capture.clear();
	raise_all(manager);
	EXPECT_EQ(library_events(capture), Events({ "initialize 0", "version hex 263938", version_text, "initialize 1", "initialize 2" }));
	EXPECT_EQ(manager->get_level(), 2);
	EXPECT_TRUE(engine_reports(capture).empty());

	// A level asked for twice is refused, and the library is not called.
	capture.clear();
	extension->initialize_library(CORE);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "initialize_library", "Condition \"p_level <= int32_t(level_initialized)\" is true.", "Level '0' must be higher than the current level '2'");

	// Its classes, one the child of the other, with the icon its
	// configuration names.
	ASSERT_TRUE(ClassDB::class_exists("TestCounter"));
	EXPECT_EQ(ClassDB::get_parent_class("TestCounter"), StringName("TestBase"));
	EXPECT_EQ(ClassDB::get_parent_class("TestBase"), StringName("Object"));
	EXPECT_EQ(ClassDB::get_api_type("TestCounter"), ClassDB::API_EXTENSION);
	const ObjectQNExtension *counter_record = extension->get_extension_class("TestCounter");
	const ObjectQNExtension *base_record = extension->get_extension_class("TestBase");
	ASSERT_TRUE(counter_record && base_record);
	EXPECT_EQ(counter_record->parent, base_record);
	EXPECT_EQ(base_record->children.size(), 1);
	EXPECT_EQ(counter_record->library, extension.ptr());
	EXPECT_EQ(manager->get_class_icon_path("TestCounter"), "res://icons/counter.svg");
	EXPECT_EQ(ClassDB::get_integer_constant("TestCounter", "LIMIT"), 99);
	EXPECT_FALSE(ClassDB::can_instantiate("TestBase"));

	capture.clear();
	manager->run_startup_callbacks();
	manager->run_frame_callbacks();
	manager->run_frame_callbacks();
	EXPECT_EQ(library_events(capture), Events({ "startup", "frame", "frame" }));

	// Created by name, called with values and with pointers.
	Object *object = ClassDB::instantiate("TestCounter");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), "TestCounter");
	EXPECT_TRUE(object->is_class("TestBase"));
	EXPECT_EQ(object->get_class_name_for_extension(extension.ptr()), StringName("TestCounter"));

	Callable::CallError error;
	EXPECT_EQ(call_method(object, "add", { 5 }, error), Variant(35)); // 5 + 10 + 20, the library's defaults.
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call_method(object, "add", { 1, 2, 3 }, error), Variant(41));

	MethodBind *add = ClassDB::get_method("TestCounter", "add");
	ASSERT_NE(add, nullptr);
	EXPECT_EQ(add->get_argument_count(), 3);
	EXPECT_EQ(add->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(add->get_argument_type(1), Variant::INT);
	EXPECT_EQ(add->get_argument_info(2).name, "c");
	ASSERT_EQ(add->get_default_argument_count(), 2);
	EXPECT_EQ(add->get_default_arguments()[0], Variant(10)); // Record order.
	EXPECT_EQ(add->get_default_arguments()[1], Variant(20));
	EXPECT_TRUE(add->has_return());
	const int64_t one = 1;
	const void *pointer_args[3] = { &one, &one, &one };
	int64_t total = 0;
	add->ptrcall(object, pointer_args, &total);
	EXPECT_EQ(total, 44);

	// A library's call error reaches the caller as it was written.
	call_method(object, "fail", { 8 }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, 77);

	// A static method sees no instance, also when called on an object.
	MethodBind *has_no_instance = ClassDB::get_method("TestCounter", "has_no_instance");
	ASSERT_NE(has_no_instance, nullptr);
	EXPECT_TRUE(has_no_instance->is_static());
	EXPECT_EQ(call_method(object, "has_no_instance", {}, error), Variant(true));
	uint8_t none = 0;
	has_no_instance->ptrcall(object, nullptr, &none);
	EXPECT_EQ(none, 1);

	// A vararg method takes every argument by value and refuses the other
	// two paths without calling the library.
	EXPECT_EQ(call_method(object, "sum", { 1, 2, 3, 4 }, error), Variant(10));
	MethodBind *sum = ClassDB::get_method("TestCounter", "sum");
	ASSERT_NE(sum, nullptr);
	EXPECT_TRUE(sum->is_vararg());
	capture.clear();
	int64_t untouched = -5;
	sum->ptrcall(object, nullptr, &untouched);
	Variant untouched_value = 7;
	sum->validated_call(object, nullptr, &untouched_value);
	EXPECT_EQ(untouched, -5);
	EXPECT_EQ(untouched_value, Variant(7));
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "ptrcall", "Condition \"vararg\" is true.", "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	expect_report(capture, 1, "validated_call", "Condition \"vararg\" is true.", "Vararg methods don't have validated call support. This is most likely an engine bug.");

	// A validated call hands the library the result's own identity
	// transform.
	MethodBind *nudge = ClassDB::get_method("TestCounter", "nudge_origin");
	ASSERT_NE(nudge, nullptr);
	const Variant transform = Transform3D(Basis(), Vector3(4, 5, 6));
	const Variant *transform_args[1] = { &transform };
	Variant nudged;
	nudge->validated_call(object, transform_args, &nudged);
	ASSERT_EQ(nudged.get_type(), Variant::TRANSFORM3D);
	EXPECT_EQ(Transform3D(nudged), Transform3D(Basis(), Vector3(1, 0, 0)));

	capture.clear();
	memdelete(object);
	EXPECT_EQ(library_events(capture), Events({ "free instance" }));

	// Shutdown first, then the levels from the top; the library removes its
	// classes at the scene level.
	capture.clear();
	manager->run_shutdown_callbacks();
	lower_all(manager);
	EXPECT_EQ(library_events(capture), Events({ "shutdown", "deinitialize 2", "deinitialize 1", "deinitialize 0" }));
	EXPECT_FALSE(ClassDB::class_exists("TestCounter"));
	EXPECT_FALSE(ClassDB::class_exists("TestBase"));
	EXPECT_EQ(manager->get_level(), -1);
	EXPECT_EQ(extension->get_level_initialized(), -1);
	EXPECT_TRUE(engine_reports(capture).empty());

	// Unloading after the engine's shutdown calls no shutdown again.
	capture.clear();
	EXPECT_EQ(manager->unload_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(library_events(capture).empty());
	EXPECT_FALSE(manager->is_extension_loaded("res://test.qnextension"));
	EXPECT_FALSE(manager->has_class_icon_path("TestCounter"));
}

TEST(QNExtensionLibrary, LoadAfterStartCatchesUpAtOnce) {
	ExtensionEnvironment env;
	QNExtensionManager *manager = env.get_manager();
	ErrorCapture capture;

	raise_all(manager);
	manager->run_startup_callbacks();
	EXPECT_EQ(manager->load_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(library_events(capture), Events({ "entry", "initialize 0", "version hex 263938", version_text, "initialize 1", "initialize 2", "startup" }));
	EXPECT_EQ(manager->load_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_EQ(manager->get_loaded_extensions(), PackedStringArray({ "res://test.qnextension" }));

	// Unloaded before the engine's shutdown: its own shutdown, then every
	// level from the top.
	capture.clear();
	EXPECT_EQ(manager->unload_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(library_events(capture), Events({ "shutdown", "deinitialize 2", "deinitialize 1", "deinitialize 0" }));
	EXPECT_EQ(manager->unload_extension("res://test.qnextension"), QNExtensionManager::LOAD_STATUS_NOT_LOADED);
	EXPECT_FALSE(ClassDB::class_exists("TestCounter"));
	EXPECT_TRUE(engine_reports(capture).empty());

	// Levels out of order are refused and change nothing.
	capture.clear();
	manager->initialize_extensions(SCENE);
	manager->deinitialize_extensions(SERVERS);
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "initialize_extensions", "Condition \"int32_t(p_level) - 1 != level\" is true.", "");
	expect_report(capture, 1, "deinitialize_extensions", "Condition \"int32_t(p_level) != level\" is true.", "");
	EXPECT_EQ(manager->get_level(), 2);
	lower_all(manager);
}

TEST(QNExtensionLibrary, ListFileLinesAndFailedLoads) {
	ExtensionEnvironment env;
	QNExtensionManager *manager = env.get_manager();
	// Blank lines, spaces, CR LF, a repeated path and a library whose entry
	// refuses.
	write_raw(env.file_path(".quarn/extension_list.cfg"), "\r\n  res://failing.qnextension \r\n   \nres://test.qnextension\rres://test.qnextension\n");
	ErrorCapture capture;
	manager->load_extensions();
	EXPECT_EQ(manager->get_loaded_extensions(), PackedStringArray({ "res://test.qnextension" }));
	EXPECT_EQ(library_events(capture), Events({ "refusing", "entry" }));
	const std::vector<ErrorCapture::Report> reports = engine_reports(capture);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "initialize");
	EXPECT_EQ(reports[0].error, "QNExtension initialization function 'extension_library_init' returned an error.");
	EXPECT_EQ(reports[1].error, "Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing.");
	EXPECT_EQ(reports[1].message, "Error loading extension: 'res://failing.qnextension'.");
	manager->unload_extension("res://test.qnextension");
}

TEST(QNExtensionLibrary, NoListLoadsNothingQuietly) {
	ExtensionEnvironment env;
	ASSERT_EQ(std::remove(env.file_path(".quarn/extension_list.cfg").c_str()), 0);
	QNExtensionManager *manager = env.get_manager();
	manager->load_extensions();
	raise_all(manager);
	EXPECT_TRUE(manager->get_loaded_extensions().is_empty());
	lower_all(manager);
}

TEST(QNExtensionLibrary, OpenFailuresLeaveNothingOpen) {
	ExtensionEnvironment env;
	const String missing_library = env.project_path("bin/libmissing.so");
	const String library = env.project_path("bin/libtest_ext.so");
	struct Case {
		const char *path;
		Error error;
		std::vector<std::pair<std::string, std::string>> reports; // Error, message.
	};
	const Case cases[] = {
		{ "res://missing_library.qnextension", ERR_FILE_NOT_FOUND, { { "Condition \"!FileAccess::exists(path)\" is true. Returning: ERR_FILE_NOT_FOUND", "" }, { "Condition \"err == ERR_FILE_NOT_FOUND\" is true. Returning: err", "QNExtension dynamic library not found: 'res://missing_library.qnextension'." } } },
		{ "res://missing_symbol.qnextension", ERR_CANT_RESOLVE, { { "Method/function failed. Returning: ERR_CANT_RESOLVE", "" }, { "QNExtension entry point 'missing_entry' not found in library " + to_std(library) + ".", "" } } },
		{ "res://failing.qnextension", FAILED, { { "QNExtension initialization function 'extension_library_init' returned an error.", "" } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<QNExtensionLibraryLoader> loader;
		loader.instantiate();
		Ref<QNExtension> extension;
		extension.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(extension->open_library(c.path, loader), c.error);
		EXPECT_FALSE(extension->is_library_open());
		EXPECT_FALSE(loader->is_library_open());
		const std::vector<ErrorCapture::Report> reports = engine_reports(capture);
		ASSERT_EQ(reports.size(), c.reports.size());
		for (size_t i = 0; i < reports.size(); i++) {
			if (c.reports[i].first.rfind("Method/function failed.", 0) == 0) {
				// The dynamic loader's own text follows the symbol's name.
				EXPECT_EQ(reports[i].error, c.reports[i].first);
				EXPECT_EQ(reports[i].message.rfind("Can't resolve symbol missing_entry, error: \"", 0), 0u) << reports[i].message;
			} else {
				EXPECT_EQ(reports[i].error, c.reports[i].first);
				EXPECT_EQ(reports[i].message, c.reports[i].second);
			}
		}
	}

	ErrorCapture capture;
	Ref<QNExtension> extension;
	extension.instantiate();
	EXPECT_EQ(extension->open_library("res://test.qnextension", Ref<QNExtensionLoader>()), FAILED);
	expect_report(capture, 0, "open_library", "Condition \"p_loader.is_null()\" is true. Returning: FAILED", "Can't open QNExtension without a loader.");
	EXPECT_TRUE(extension->get_loader().is_null());
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), CORE);
	expect_report(capture, 1, "get_minimum_library_initialization_level", "Condition \"!is_library_open()\" is true. Returning: INITIALIZATION_LEVEL_CORE", "");
	EXPECT_EQ(env.get_manager()->load_extension("res://missing_library.qnextension"), QNExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_FALSE(env.get_manager()->is_extension_loaded("res://missing_library.qnextension"));
}

TEST(QNExtensionLibrary, ExportsOnlyItsEntryAndNeedsOnlyTheCLibrary) {
	QUARN_SKIP_WITHOUT_TOOL("nm");
	std::string defined;
	ASSERT_TRUE(run_tool("nm -D --defined-only '" QUARN_EXTENSION_LIBRARY "'", "", &defined));
	std::istringstream defined_lines(defined);
	std::vector<std::string> exported;
	for (std::string line; std::getline(defined_lines, line);) {
		std::istringstream fields(line);
		std::string address, kind, name;
		fields >> address >> kind >> name;
		// Besides its entry, the library exports the hooks the object tests
		// drive it through, all named "objects_...".
		if ((kind == "T" || kind == "D" || kind == "B" || kind == "R") && name.rfind("objects_", 0) != 0) {
			exported.push_back(name);
		}
	}
	EXPECT_EQ(exported, std::vector<std::string>({ "extension_library_init" }));

	std::string undefined;
	ASSERT_TRUE(run_tool("nm -D --undefined-only '" QUARN_EXTENSION_LIBRARY "'", "", &undefined));
	std::istringstream undefined_lines(undefined);
	int needed = 0;
	for (std::string line; std::getline(undefined_lines, line);) {
		std::istringstream fields(line);
		std::string kind, name;
		fields >> kind >> name;
		if (kind == "w") {
			continue; // The toolchain's optional hooks.
		}
		needed++;
		EXPECT_EQ(kind, "U") << line;
		EXPECT_NE(name.find("@GLIBC_"), std::string::npos) << "not a C library symbol: " << line;
	}
	EXPECT_GT(needed, 0);
}
