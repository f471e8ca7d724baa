#pragma once

// What the extension tests share: a project made from
// tests/core/extension/data/project with the test libraries copied into its
// "bin" folder (the C library of extension_library/, built by CMake), the
// settings store set up on it, the engine object, the extension classes, the
// interface table and the extension manager. Everything is taken down in
// reverse at the end.

#include "core/config/engine.h"
#include "core/config/settings_test_support.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_manager.h"
#include "core/object/class_db.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class ExtensionEnvironment {
	SettingsEnvironment settings;
	Engine *engine = nullptr;
	QNExtensionManager *manager = nullptr;

public:
	ExtensionEnvironment() {
		const std::string root = settings.path("game");
		const std::string command = "cp -r '" QUARN_TESTS_DIR "/core/extension/data/project' '" + root + "' && mkdir -p '" + root + "/bin' && cp '" QUARN_EXTENSION_LIBRARY "' '" + root + "/bin/libtest_ext.so' && cp '" QUARN_EXTENSION_LIBRARY_FAILING "' '" + root + "/bin/libtest_ext_failing.so'";
		EXPECT_EQ(std::system(command.c_str()), 0);
		EXPECT_EQ(settings.get()->setup(settings.engine_path("game"), ""), OK);
		engine = memnew(Engine);
		ClassDB::register_class<Object>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<QNExtension>();
		ClassDB::register_abstract_class<QNExtensionManager>();
		QNExtension::register_interface_entries();
		manager = memnew(QNExtensionManager);
	}
	~ExtensionEnvironment() {
		destroy_manager();
		QNExtension::clear_interface_functions();
		memdelete(engine);
	}
	ExtensionEnvironment(const ExtensionEnvironment &) = delete;
	ExtensionEnvironment &operator=(const ExtensionEnvironment &) = delete;

	QNExtensionManager *get_manager() const { return manager; }
	// Ends the manager before the environment (as core unregistration does).
	void destroy_manager() {
		if (manager) {
			memdelete(manager);
			manager = nullptr;
		}
	}
	SettingsEnvironment &get_settings() { return settings; }
	// The project folder as an engine path, and a file in it as text.
	String project_path(const std::string &p_name = "") const { return settings.engine_path("game/" + p_name); }
	std::string file_path(const std::string &p_name) const { return settings.path("game/" + p_name); }
};

// The warnings the test library reports ("initialize 0", "startup", ...), in
// order, from a capture.
inline std::vector<std::string> library_events(const ErrorCapture &p_capture) {
	std::vector<std::string> events;
	for (const ErrorCapture::Report &report : p_capture.reports()) {
		if (report.function == "extension_library" && report.kind == REPORT_WARNING) {
			events.push_back(report.error);
		}
	}
	return events;
}

// The reports of a capture that did not come from the test library.
inline std::vector<ErrorCapture::Report> engine_reports(const ErrorCapture &p_capture) {
	std::vector<ErrorCapture::Report> reports;
	for (const ErrorCapture::Report &report : p_capture.reports()) {
		if (report.function != "extension_library") {
			reports.push_back(report);
		}
	}
	return reports;
}
