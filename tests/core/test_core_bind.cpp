#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/config/settings_front.h"
#include "core/config/settings_test_support.h"
#include "core/io/file_test_support.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_test_support.h"
#include "core/os/os_test_support.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace test_core_bind {

std::string str(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::vector<std::string> strings_of(const Array &p_array) {
	std::vector<std::string> out;
	for (int i = 0; i < p_array.size(); i++) {
		out.push_back(str(p_array[i]));
	}
	return out;
}

std::vector<std::string> strings_of(const Vector<String> &p_strings) {
	std::vector<std::string> out;
	for (const String &s : p_strings) {
		out.push_back(str(s));
	}
	return out;
}

Vector<String> args(std::initializer_list<const char *> p_args) {
	Vector<String> out;
	for (const char *arg : p_args) {
		out.push_back(String::from_utf8(arg));
	}
	return out;
}

// Notes every record it receives in a journal, prefixed with its tag.
class JournalLogger : public core_bind::Logger {
	QNCLASS(JournalLogger, core_bind::Logger);

public:
	std::string tag;
	std::vector<std::string> *journal = nullptr;

	void log_message(const String &p_message, bool p_error) override {
		journal->push_back(tag + (p_error ? " E " : " ") + str(p_message));
	}
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_error_type, const TypedArray<ScriptBacktrace> &p_script_backtraces) override {
		journal->push_back(tag + " error " + p_function + ": " + p_code + " | " + p_rationale + " type " + std::to_string(int(p_error_type)));
	}
};

// A plain class with a static method, a property without setter and a
// constant, for the class-database face.
class BindProbe : public Object {
	QNCLASS(BindProbe, Object);

	int value = 3;

protected:
	static void _bind_methods() {
		::ClassDB::bind_method("set_value", &BindProbe::set_value);
		::ClassDB::bind_method("get_value", &BindProbe::get_value);
		::ClassDB::bind_static_method(get_class_static(), "join", &BindProbe::join);
		::ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		::ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "fixed"), StringName(), "get_value");
		::ClassDB::add_signal(get_class_static(), MethodInfo("poked"));
		::ClassDB::bind_integer_constant(get_class_static(), StringName(), "BIND_PROBE_LIMIT", 12);
	}

public:
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	static String join(const String &p_a, int p_b, const String &p_c) { return p_a + "|" + itos(p_b) + "|" + p_c; }
};

class CountedBindProbe : public RefCounted {
	QNCLASS(CountedBindProbe, RefCounted);
};

// The core OS (started, its logger chain recorded), the engine object, and the four
// script-facing classes registered and made as start-up makes them.
class CoreBindTest : public testing::Test {
protected:
	FileEnvironment files;
	TestOS *os = nullptr;
	::Engine *engine = nullptr;
	core_bind::OS *os_bind = nullptr;
	core_bind::Engine *engine_bind = nullptr;
	core_bind::special::ClassDB *class_db_bind = nullptr;

	void SetUp() override {
		os = files.get_os();
		engine = memnew(::Engine);
		::ClassDB::register_class<core_bind::Logger>(true);
		::ClassDB::register_class<core_bind::OS>();
		::ClassDB::register_class<core_bind::Engine>();
		::ClassDB::register_class<core_bind::special::ClassDB>();
		os_bind = memnew(core_bind::OS);
		engine_bind = memnew(core_bind::Engine);
		class_db_bind = memnew(core_bind::special::ClassDB);
	}
	void TearDown() override {
		memdelete(class_db_bind);
		memdelete(engine_bind);
		memdelete(os_bind);
		memdelete(engine);
		line_printing_enabled = true;
		error_printing_enabled = true;
	}

	Ref<JournalLogger> make_logger(const std::string &p_tag, std::vector<std::string> *p_journal) {
		Ref<JournalLogger> logger;
		logger.instantiate();
		logger->tag = p_tag;
		logger->journal = p_journal;
		return logger;
	}
};

/* Processes */

TEST_F(CoreBindTest, ExecuteCollectsTheOutputAsOneString) {
	Array out;
	EXPECT_EQ(os_bind->execute("/bin/echo", args({ "hi" }), out), 0);
	EXPECT_EQ(strings_of(out), std::vector<std::string>({ "hi\n" }));

	// The exit code comes back; standard error joins the output on request.
	Array both;
	EXPECT_EQ(os_bind->execute("/bin/sh", args({ "-c", "echo out; echo err >&2; exit 3" }), both, true), 3);
	EXPECT_EQ(strings_of(both), std::vector<std::string>({ "out\nerr\n" }));

	// Called through the binding without an array, nothing is appended to
	// the shared default array.
	EXPECT_EQ(int(os_bind->call("execute", "/bin/echo", args({ "quiet" }))), 0);
	EXPECT_TRUE(::ClassDB::get_default_array_argument().is_empty());
}

TEST_F(CoreBindTest, ArgumentsReachTheProgramUnchanged) {
	// No shell stands between the caller and the program: separators,
	// substitutions and quotes are plain text to it.
	const char *const cases[] = { "a;b", "$(echo injected)", "`id`", "x | y", "'quoted' \"twice\"", "*", "$HOME" };
	for (const char *arg : cases) {
		Array out;
		EXPECT_EQ(os_bind->execute("/bin/echo", args({ arg }), out), 0) << arg;
		EXPECT_EQ(strings_of(out), std::vector<std::string>({ std::string(arg) + "\n" })) << arg;
	}
}

TEST_F(CoreBindTest, AProgramThatCannotStart) {
	ErrorCapture capture;
	Array out;
	EXPECT_EQ(os_bind->execute("/nonexistent/program", Vector<String>(), out), -1);
	// The caller's array still gets its one (empty) String.
	EXPECT_EQ(strings_of(out), std::vector<std::string>({ "" }));
	EXPECT_EQ(os_bind->create_process("/nonexistent/program", Vector<String>()), -1);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CoreBindTest, CreatedProcessesRunUntilKilled) {
	const int pid = os_bind->create_process("/bin/sleep", args({ "30" }));
	ASSERT_GT(pid, 0);
	EXPECT_TRUE(os_bind->is_process_running(pid));
	EXPECT_EQ(os_bind->get_process_exit_code(pid), -1);
	EXPECT_EQ(os_bind->kill(pid), OK);
	EXPECT_FALSE(os_bind->is_process_running(pid));
}

TEST_F(CoreBindTest, ExecuteWithPipeAndItsOlderForm) {
	Dictionary pipes = os_bind->execute_with_pipe("/bin/cat", Vector<String>());
	EXPECT_TRUE(pipes.has("stdio"));
	EXPECT_TRUE(pipes.has("stderr"));
	const int pid = int(pipes["pid"]);
	ASSERT_GT(pid, 0);
	pipes.clear(); // Closing the pipes ends cat.
	int code = -1;
	for (int i = 0; i < 2000 && code == -1; i++) {
		os_bind->is_process_running(pid);
		code = os_bind->get_process_exit_code(pid);
		if (code == -1) {
			usleep(1000);
		}
	}
	EXPECT_EQ(code, 0);

	// Older callers find the piped run without the blocking flag and the
	// standard-input readers without default sizes.
	EXPECT_EQ(::ClassDB::get_method_compatibility_hashes("OS", "execute_with_pipe").size(), 1);
	EXPECT_EQ(::ClassDB::get_method_compatibility_hashes("OS", "read_string_from_stdin").size(), 2);
	EXPECT_EQ(::ClassDB::get_method_compatibility_hashes("OS", "read_buffer_from_stdin").size(), 1);
}

TEST_F(CoreBindTest, ShellAddressesOfTheProjectAreWarnedAbout) {
	// The core is asked to open the address in every case; this system's
	// opener is a program that is not there, so the core refuses.
	const String saved_path = os->get_environment("PATH");
	os->set_environment("PATH", "/nonexistent");
	struct Case {
		const char *address;
		const char *warning; // empty: no warning
	};
	const Case cases[] = {
		{ "res://icon.png", "Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "user://save.dat", "Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "RES://icon.png", "" },
		{ "https://example.org/", "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_NE(os_bind->shell_open(c.address), OK) << c.address;
		size_t warnings = 0;
		for (const ErrorCapture::Report &report : capture.reports()) {
			warnings += report.function == "shell_open";
		}
		EXPECT_EQ(warnings, c.warning[0] ? 1u : 0u) << c.address;
		if (c.warning[0]) {
			expect_report(capture, 0, "shell_open", c.warning, "", REPORT_WARNING);
		}
	}
	{
		ErrorCapture capture;
		os_bind->shell_show_in_file_manager("user://saves");
		ASSERT_GE(capture.count(), 1u);
		expect_report(capture, 0, "shell_show_in_file_manager", "Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Quarn-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.", "", REPORT_WARNING);
	}
	os->set_environment("PATH", saved_path);
}

/* Other OS methods */

TEST_F(CoreBindTest, EntropyDelaysAndConstants) {
	EXPECT_EQ(os_bind->get_entropy(16).size(), 16);
	EXPECT_EQ(os_bind->get_entropy(0).size(), 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(os_bind->get_entropy(-1).size(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}

	os->sleeps.clear();
	{
		ErrorCapture capture;
		os_bind->delay_usec(-1);
		os_bind->delay_msec(-1);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "delay_usec", "Condition \"p_usec < 0\" is true.", "Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds.");
		expect_report(capture, 1, "delay_msec", "Condition \"p_msec < 0\" is true.", "Can't sleep for -1 milliseconds. The delay provided must be greater than or equal to 0 milliseconds.");
	}
	os_bind->delay_msec(2);
	os_bind->delay_usec(7);
	EXPECT_EQ(os->sleeps, std::vector<uint32_t>({ 2000, 7 }));

	EXPECT_FALSE(os_bind->is_debug_build());
	EXPECT_EQ(os_bind->get_main_thread_id(), 1u);
	EXPECT_EQ(os_bind->get_thread_caller_id(), 1u);
	EXPECT_EQ(os_bind->get_static_memory_usage(), 0u);
	EXPECT_EQ(str(os_bind->get_name()), "Linux");

	EXPECT_EQ(::ClassDB::get_integer_constant("OS", "SYSTEM_DIR_RINGTONES"), 7);
	EXPECT_EQ(::ClassDB::get_integer_constant("OS", "STD_HANDLE_UNKNOWN"), 4);
	EXPECT_EQ(::ClassDB::get_integer_constant("OS", "RENDERING_DRIVER_METAL"), 3);
	EXPECT_EQ(str(::ClassDB::get_integer_constant_enum("OS", "SYSTEM_DIR_DCIM")), "SystemDir");
	EXPECT_EQ(int(::ClassDB::get_property_default_value("OS", "low_processor_usage_mode_sleep_usec")), 6900);
	// Another instance (the registry's sample above) leaves the singleton be.
	EXPECT_EQ(core_bind::OS::get_singleton(), os_bind);

	// Enumerations cross as their class-qualified names.
	MethodInfo info;
	ASSERT_TRUE(::ClassDB::get_method_info("OS", "get_system_dir", &info));
	EXPECT_EQ(str(info.arguments[0].class_name), "OS.SystemDir");
	ASSERT_TRUE(::ClassDB::get_method_info("OS", "alert", &info));
	ASSERT_EQ(info.default_arguments.size(), 1);
	EXPECT_EQ(str(info.default_arguments[0]), "Alert!");
}

TEST_F(CoreBindTest, TheOSMethodsAreBoundInTheirOrder) {
	const std::vector<std::string> expected = {
		"get_entropy", "get_system_ca_certificates", "get_connected_midi_inputs", "open_midi_inputs", "close_midi_inputs", "alert", "crash",
		"set_low_processor_usage_mode", "is_in_low_processor_usage_mode", "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec",
		"set_delta_smoothing", "is_delta_smoothing_enabled", "get_processor_count", "get_processor_name", "get_system_fonts", "get_system_font_path",
		"get_system_font_path_for_text", "get_executable_path", "read_string_from_stdin", "read_buffer_from_stdin", "get_stdin_type", "get_stdout_type",
		"get_stderr_type", "execute", "execute_with_pipe", "create_process", "create_instance", "open_with_program", "kill", "shell_open",
		"shell_show_in_file_manager", "is_process_running", "get_process_exit_code", "get_process_id", "has_environment", "get_environment",
		"set_environment", "unset_environment", "get_name", "get_distribution_name", "get_version", "get_version_alias", "get_cmdline_args",
		"get_cmdline_user_args", "get_video_adapter_driver_info", "set_restart_on_exit", "is_restart_on_exit_set", "get_restart_on_exit_arguments",
		"delay_usec", "delay_msec", "get_locale", "get_locale_language", "get_model_name", "is_userfs_persistent", "is_stdout_verbose",
		"is_debug_build", "get_static_memory_usage", "get_static_memory_peak_usage", "get_memory_info", "move_to_trash", "get_user_data_dir",
		"get_system_dir", "get_config_dir", "get_data_dir", "get_cache_dir", "get_temp_dir", "get_unique_id", "get_keycode_string",
		"is_keycode_unicode", "find_keycode_from_string", "set_use_file_access_save_and_swap", "set_thread_name", "get_thread_caller_id",
		"get_main_thread_id", "has_feature", "is_sandboxed", "request_permission", "request_permissions", "get_granted_permissions",
		"revoke_granted_permissions", "add_logger", "remove_logger"
	};
	ASSERT_EQ(expected.size(), 83u);
	List<MethodInfo> methods;
	::ClassDB::get_method_list("OS", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(str(method.name));
	}
	EXPECT_EQ(names, expected);

	List<PropertyInfo> properties;
	::ClassDB::get_property_list("OS", &properties, true);
	std::vector<std::string> property_names;
	for (const PropertyInfo &property : properties) {
		property_names.push_back(str(property.name));
	}
	EXPECT_EQ(property_names, std::vector<std::string>({ "low_processor_usage_mode", "low_processor_usage_mode_sleep_usec", "delta_smoothing" }));
}

// Counts how often the core is asked about a feature.
class CountingOS : public TestOS {
public:
	int asked = 0;
	bool check_internal_feature_support(const String &p_feature) override {
		asked++;
		return p_feature == "probe_feature";
	}
};

TEST(CoreBindFeatures, AnswersAreCachedUntilTheSettingsChange) {
	ObjectEnvironment env;
	CountingOS *os = memnew(CountingOS);
	core_bind::OS *os_bind = memnew(core_bind::OS);
	EXPECT_TRUE(os_bind->has_feature("probe_feature"));
	EXPECT_TRUE(os_bind->has_feature("probe_feature"));
	EXPECT_FALSE(os_bind->has_feature("other"));
	EXPECT_FALSE(os_bind->has_feature("other"));
	EXPECT_EQ(os->asked, 2);
	// A change of the project settings (custom features among them) makes
	// the next question reach the core again.
	settings_front::settings_generation.fetch_add(1);
	EXPECT_TRUE(os_bind->has_feature("probe_feature"));
	EXPECT_EQ(os->asked, 3);
	memdelete(os_bind);
	memdelete(os);
}

TEST(CoreBindFeatures, ACustomFeatureAddedLaterIsSeen) {
	SettingsEnvironment env;
	core_bind::OS *os_bind = memnew(core_bind::OS);
	EXPECT_FALSE(os_bind->has_feature("late_feature"));
	env.get()->set_setting("_custom_features", "late_feature");
	EXPECT_TRUE(os_bind->has_feature("late_feature"));
	memdelete(os_bind);
}

/* Loggers */

TEST_F(CoreBindTest, LoggersRunInTheOrderAddedAndOnlyOnce) {
	OutputReadyScope ready(true);
	std::vector<std::string> journal;
	Ref<JournalLogger> a = make_logger("A", &journal);
	Ref<JournalLogger> b = make_logger("B", &journal);
	Ref<JournalLogger> c = make_logger("C", &journal);
	{
		ErrorCapture capture;
		os_bind->remove_logger(a.ptr());
		expect_report(capture, 0, "remove_logger", "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.", "Could not remove logger, as it hasn't been added.");
	}
	os_bind->add_logger(a.ptr());
	os_bind->add_logger(b.ptr());
	os_bind->add_logger(c.ptr());
	{
		ErrorCapture capture;
		os_bind->add_logger(a.ptr());
		expect_report(capture, 0, "add_logger", "Condition \"logger_bind->loggers.find(p_logger) != -1\" is true.", "Could not add logger, as it has already been added.");
	}
	os_bind->remove_logger(b.ptr());
	journal.clear();

	print_line("hello");
	EXPECT_EQ(journal, std::vector<std::string>({ "A hello\n", "C hello\n" }));
	journal.clear();
	_print_error("bad");
	EXPECT_EQ(journal, std::vector<std::string>({ "A E bad\n", "C E bad\n" }));
}

TEST_F(CoreBindTest, PrintingSwitchesFilterWhatLoggersSee) {
	std::vector<std::string> journal;
	Ref<JournalLogger> logger = make_logger("L", &journal);
	os_bind->add_logger(logger.ptr());
	ErrorCapture capture;

	engine_bind->set_print_to_stdout(false);
	print_line("hidden");
	ERR_PRINT("still reported");
	EXPECT_EQ(journal, std::vector<std::string>({ "L error TestBody: still reported |  type 0" }));

	engine_bind->set_print_to_stdout(true);
	engine_bind->set_print_error_messages(false);
	journal.clear();
	ERR_PRINT("silent");
	_print_error("silent too");
	print_line("shown");
	EXPECT_EQ(journal, std::vector<std::string>({ "L shown\n" }));
}

TEST_F(CoreBindTest, LongLinesArriveWhole) {
	OutputReadyScope ready(true);
	std::vector<std::string> journal;
	Ref<JournalLogger> logger = make_logger("L", &journal);
	os_bind->add_logger(logger.ptr());
	// 5000 bytes of UTF-8, with a character of two bytes astride the stack
	// buffer's end.
	std::string text(1023, 'x');
	text += "\xc3\xa9";
	text += std::string(5000 - text.size(), 'y');
	print_line(String::from_utf8(text.c_str()));
	ASSERT_EQ(journal.size(), 1u);
	EXPECT_EQ(journal[0], "L " + text + "\n");
}

TEST_F(CoreBindTest, NullAndForeignLoggersAreRefused) {
	Object *stranger = memnew(Object);
	{
		ErrorCapture capture;
		// Through the binding an object of another class arrives as null.
		os_bind->call("add_logger", stranger);
		os_bind->call("remove_logger", Variant());
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "add_logger", "Required object \"rp_logger\" is null.", "");
		expect_report(capture, 1, "remove_logger", "Required object \"rp_logger\" is null.", "");
	}
	memdelete(stranger);
}

// A script whose instances belong to a language.
class LanguageScriptInstance : public TestScriptInstance {
public:
	ScriptLanguage *language = nullptr;
	ScriptLanguage *get_language() override { return language; }
};

class LanguageScript : public TestScript {
	QNCLASS(LanguageScript, TestScript);

public:
	ScriptInstance *instance_create(Object *p_this) override {
		LanguageScriptInstance *instance = memnew(LanguageScriptInstance);
		instance->owner = p_this;
		instance->script = Ref<TestScript>(this);
		instance->language = language;
		return instance;
	}
};

TEST_F(CoreBindTest, ScriptLoggersGetBothRecordsAndGoWithTheirLanguage) {
	TestLanguage *language = memnew(TestLanguage);
	std::vector<std::string> journal;
	Ref<LanguageScript> script;
	script.instantiate();
	script->language = language;
	script->methods["_log_message"] = [&](Object *, const Variant **p_args, int p_count, Callable::CallError &) -> Variant {
		journal.push_back("message " + str(*p_args[0]) + (bool(*p_args[1]) ? " error" : ""));
		return Variant();
	};
	script->methods["_log_error"] = [&](Object *, const Variant **p_args, int p_count, Callable::CallError &) -> Variant {
		EXPECT_EQ(p_count, 8);
		EXPECT_EQ(p_args[7]->get_type(), Variant::ARRAY);
		journal.push_back("error " + str(*p_args[0]) + " " + str(*p_args[3]) + " " + str(*p_args[4]) + " " + str(*p_args[6]));
		return Variant();
	};
	Ref<core_bind::Logger> scripted;
	scripted.instantiate();
	scripted->set_script(script);
	// A logger without a script does nothing with the records.
	Ref<core_bind::Logger> plain;
	plain.instantiate();
	os_bind->add_logger(scripted.ptr());
	os_bind->add_logger(plain.ptr());

	{
		ErrorCapture capture;
		print_line("line");
		WARN_PRINT("careful");
	}
	EXPECT_EQ(journal, std::vector<std::string>({ "message line\n", "error TestBody careful  1" }));

	// Just before the language finishes its loggers are dropped, and freed
	// while it still exists.
	ObjectID id = scripted->get_instance_id();
	scripted.unref();
	ASSERT_EQ(ScriptRegistry::register_language(language), OK);
	ScriptRegistry::init_languages();
	ScriptRegistry::finish_languages();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(language->finish_count, 1);
	ScriptRegistry::unregister_language(language);
	{
		ErrorCapture capture;
		os_bind->remove_logger(plain.ptr());
		EXPECT_TRUE(capture.empty());
	}
	memdelete(language);
}

/* Engine */

TEST_F(CoreBindTest, UserSingletonsAreCheckedAndOnlyTheyCanBeRemoved) {
	Object *mine = memnew(Object);
	Object *other = memnew(Object);
	engine->add_singleton(::Engine::Singleton("Engine", engine_bind));
	engine->add_singleton(::Engine::Singleton("ClassDB", class_db_bind));

	struct Case {
		const char *name;
		bool valid;
	};
	const Case names[] = { { "9lives", false }, { "with-hyphen", false }, { "with blank", false }, { "", false }, { "_under", true }, { "Mine2", true } };
	for (const Case &c : names) {
		ErrorCapture capture;
		engine_bind->register_singleton(c.name, mine);
		EXPECT_EQ(engine->has_singleton(c.name), c.valid) << c.name;
		if (!c.valid) {
			ASSERT_EQ(capture.count(), 1u) << c.name;
			expect_report(capture, 0, "register_singleton", "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: '" + std::string(c.name) + "'.");
		}
	}
	{
		ErrorCapture capture;
		engine_bind->register_singleton("Mine2", other);
		engine_bind->register_singleton("Mine2", nullptr);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "register_singleton", "Condition \"has_singleton(p_name)\" is true.", "Singleton already registered: 'Mine2'.");
		// The null check comes first.
		expect_report(capture, 1, "register_singleton", "Required object \"rp_instance\" is null.", "");
		EXPECT_EQ(engine->get_singleton_object("Mine2"), mine);
	}
	EXPECT_EQ(strings_of(engine_bind->get_singleton_list()), std::vector<std::string>({ "Engine", "ClassDB", "_under", "Mine2" }));
	{
		ErrorCapture capture;
		engine_bind->unregister_singleton("Engine");
		engine_bind->unregister_singleton("Nobody");
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "unregister_singleton", "Condition \"!::Engine::get_singleton()->is_singleton_user_created(p_name)\" is true.", "Attempt to remove non-user created singleton: 'Engine'.");
		expect_report(capture, 1, "unregister_singleton", "Condition \"!has_singleton(p_name)\" is true.", "Attempt to remove unregistered singleton: 'Nobody'.");
	}
	engine_bind->unregister_singleton("Mine2");
	EXPECT_FALSE(engine_bind->has_singleton("Mine2"));
	EXPECT_TRUE(engine_bind->has_singleton("Engine"));
	memdelete(other);
	memdelete(mine);
}

TEST_F(CoreBindTest, EngineSettersAndRecords) {
	engine_bind->set_physics_jitter_fix(-1);
	EXPECT_EQ(engine_bind->get_physics_jitter_fix(), 0.0);
	engine_bind->set_max_fps(-5);
	EXPECT_EQ(engine_bind->get_max_fps(), 0);
	engine_bind->set_time_scale(2.0);
	engine->set_time_scale_frozen(true);
	EXPECT_EQ(engine_bind->get_time_scale(), 0.0);
	engine->set_time_scale_frozen(false);
	EXPECT_EQ(engine_bind->get_time_scale(), 2.0);
	EXPECT_FALSE(engine_bind->is_editor_hint());
	EXPECT_EQ(engine_bind->get_main_loop(), nullptr);

	// The version text: the patch number only when it is not 0.
	const Dictionary version = engine_bind->get_version_info();
	String expected = itos(int(version["major"])) + "." + itos(int(version["minor"]));
	if (int(version["patch"]) != 0) {
		expected += "." + itos(int(version["patch"]));
	}
	expected += "-" + String(version["status"]) + " (" + String(version["build"]) + ")";
	EXPECT_EQ(str(version["string"]), str(expected));
	EXPECT_EQ(int(version["hex"]), int(version["major"]) * 65536 + int(version["minor"]) * 256 + int(version["patch"]));

	// Script languages: null refused, the index checked, the unknown one
	// reported missing; without languages no backtraces.
	{
		ErrorCapture capture;
		EXPECT_EQ(engine_bind->register_script_language(nullptr), ERR_INVALID_PARAMETER);
		EXPECT_EQ(engine_bind->get_script_language(engine_bind->get_script_language_count()), nullptr);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "register_script_language", "Required object \"rp_language\" is null.", "");
	}
	TestLanguage *language = memnew(TestLanguage);
	EXPECT_EQ(engine_bind->unregister_script_language(language), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(engine_bind->register_script_language(language), OK);
	EXPECT_EQ(engine_bind->get_script_language(0), language);
	EXPECT_EQ(engine_bind->unregister_script_language(language), OK);
	memdelete(language);
	const TypedArray<ScriptBacktrace> backtraces = engine_bind->capture_script_backtraces();
	EXPECT_TRUE(backtraces.is_empty());
	EXPECT_EQ(backtraces.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(str(backtraces.get_typed_class_name()), "ScriptBacktrace");

	std::vector<std::string> properties;
	List<PropertyInfo> list;
	::ClassDB::get_property_list("Engine", &list, true);
	for (const PropertyInfo &property : list) {
		properties.push_back(str(property.name));
	}
	EXPECT_EQ(properties, std::vector<std::string>({ "print_error_messages", "print_to_stdout", "physics_ticks_per_second", "max_physics_steps_per_frame", "max_fps", "time_scale", "physics_jitter_fix" }));
}

/* ClassDB */

class CoreBindClassDBTest : public CoreBindTest {
protected:
	void SetUp() override {
		CoreBindTest::SetUp();
		::ClassDB::register_class<BindProbe>();
		::ClassDB::register_class<CountedBindProbe>();
	}
};

TEST_F(CoreBindClassDBTest, ClassesAreListedByCharacterCodes) {
	const PackedStringArray classes = class_db_bind->get_class_list();
	ASSERT_GT(classes.size(), 4);
	for (int i = 1; i < classes.size(); i++) {
		EXPECT_LT(classes[i - 1], classes[i]) << str(classes[i - 1]) << " / " << str(classes[i]);
	}
	EXPECT_TRUE(classes.has("BindProbe"));
	EXPECT_TRUE(class_db_bind->get_inheriters_from_class("BindProbe").is_empty());
	EXPECT_TRUE(class_db_bind->is_parent_class("BindProbe", "BindProbe"));
	EXPECT_EQ(str(class_db_bind->get_parent_class("CountedBindProbe")), "RefCounted");
	{
		ErrorCapture capture;
		EXPECT_EQ(class_db_bind->class_get_api_type("Nowhere"), core_bind::special::ClassDB::API_NONE);
	}
	EXPECT_EQ(::ClassDB::get_integer_constant("ClassDB", "API_NONE"), 4);
	EXPECT_EQ(class_db_bind->class_get_method_argument_count("BindProbe", "missing"), 0);
	EXPECT_TRUE(class_db_bind->class_get_signal("BindProbe", "missing").is_empty());
	EXPECT_EQ(str(class_db_bind->class_get_signal("BindProbe", "poked")["name"]), "poked");
	EXPECT_EQ(class_db_bind->class_get_property_default_value("BindProbe", "missing").get_type(), Variant::NIL);
	EXPECT_EQ(int(class_db_bind->class_get_property_default_value("BindProbe", "value")), 3);
}

TEST_F(CoreBindClassDBTest, InstancesOwnership) {
	Variant counted = class_db_bind->instantiate("CountedBindProbe");
	CountedBindProbe *probe = Object::cast_to<CountedBindProbe>(counted.get_validated_object());
	ASSERT_NE(probe, nullptr);
	EXPECT_EQ(probe->get_reference_count(), 1);
	const ObjectID counted_id = probe->get_instance_id();
	{
		Variant copy = counted;
		EXPECT_EQ(probe->get_reference_count(), 2);
	}
	counted = Variant();
	EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr);

	Object *plain = nullptr;
	{
		const Variant value = class_db_bind->instantiate("BindProbe");
		plain = value.get_validated_object();
	}
	ASSERT_NE(plain, nullptr);
	EXPECT_NE(ObjectDB::get_instance(plain->get_instance_id()), nullptr);
	memdelete(plain);

	ErrorCapture capture;
	EXPECT_EQ(class_db_bind->instantiate("Nowhere").get_type(), Variant::NIL);
}

TEST_F(CoreBindClassDBTest, PropertiesAndConstants) {
	BindProbe *probe = memnew(BindProbe);
	EXPECT_EQ(class_db_bind->class_set_property(probe, "value", 9), OK);
	EXPECT_EQ(int(class_db_bind->class_get_property(probe, "value")), 9);
	EXPECT_EQ(class_db_bind->class_set_property(probe, "nothing", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(class_db_bind->class_set_property(probe, "fixed", 1), ERR_INVALID_DATA);
	EXPECT_EQ(class_db_bind->class_get_property(probe, "nothing").get_type(), Variant::NIL);
	EXPECT_TRUE(class_db_bind->class_has_integer_constant("BindProbe", "BIND_PROBE_LIMIT"));
	EXPECT_EQ(class_db_bind->class_get_integer_constant("BindProbe", "BIND_PROBE_LIMIT"), 12);
	EXPECT_FALSE(class_db_bind->class_has_integer_constant("BindProbe", "MISSING"));
	{
		ErrorCapture capture;
		EXPECT_EQ(class_db_bind->class_get_integer_constant("BindProbe", "MISSING"), 0);
		EXPECT_EQ(class_db_bind->class_set_property(nullptr, "value", 1), ERR_INVALID_PARAMETER);
		EXPECT_EQ(class_db_bind->class_get_property(nullptr, "value").get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 3u);
		expect_report(capture, 0, "class_get_integer_constant", "Condition \"!found\" is true. Returning: 0", "");
		expect_report(capture, 1, "class_set_property", "Required object \"rp_object\" is null.", "");
		expect_report(capture, 2, "class_get_property", "Required object \"rp_object\" is null.", "");
	}
	memdelete(probe);
}

TEST_F(CoreBindClassDBTest, StaticCallsByName) {
	const Variant cls = StringName("BindProbe");
	const Variant cls_text = String("BindProbe");
	const Variant join = StringName("join");
	const Variant get = StringName("get_value");
	const Variant missing = StringName("missing");
	const Variant a = "a", two = 2, third = "c", number = 5;

	struct Case {
		std::vector<const Variant *> arguments;
		Callable::CallError::Error error;
		const char *result; // null: nil
	};
	const Case cases[] = {
		{ { &cls, &join, &a, &two, &third }, Callable::CallError::CALL_OK, "a|2|c" },
		{ { &cls_text, &join, &a, &two, &third }, Callable::CallError::CALL_OK, "a|2|c" },
		{ { &cls }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, nullptr },
		{ { &cls, &number }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, nullptr },
		{ { &number, &join }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, nullptr },
		{ { &cls, &join, &a }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, nullptr },
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		const Variant result = class_db_bind->callp("class_call_static", const_cast<const Variant **>(c.arguments.data()), int(c.arguments.size()), error);
		EXPECT_EQ(error.error, c.error) << c.arguments.size();
		if (c.result) {
			EXPECT_EQ(str(result), c.result);
		} else {
			EXPECT_EQ(result.get_type(), Variant::NIL);
		}
	}

	ErrorCapture capture;
	for (const Variant *method : { &missing, &get }) {
		const Variant *arguments[2] = { &cls, method };
		Callable::CallError error;
		EXPECT_EQ(class_db_bind->callp("class_call_static", arguments, 2, error).get_type(), Variant::NIL);
	}
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 0, "class_call_static", "Parameter \"bind\" is null.", "Cannot find static method.");
	expect_report(capture, 1, "class_call_static", "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL", "Method is not static.");
}

} // namespace test_core_bind
