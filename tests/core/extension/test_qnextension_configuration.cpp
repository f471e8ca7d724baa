// The ".qnextension" configuration file: its required keys, the version
// range, the choice of library by feature tags (listed or found in a
// folder), dependencies and icons.

#include "core/extension/extension_test_support.h"
#include "core/extension/qnextension_library_loader.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"

namespace {

const std::string configs = QUARN_TESTS_DIR "/core/extension/data/configs/";

// The features of this machine as the loader asks them.
bool linux_features(const String &p_tag) {
	return p_tag == "linux" || p_tag == "x86_64" || p_tag == "64" || p_tag == "pc";
}

Ref<ConfigFile> config_from(const char *p_text) {
	Ref<ConfigFile> config;
	config.instantiate();
	EXPECT_EQ(config->parse(p_text), OK);
	return config;
}

} // namespace

TEST(QNExtensionConfiguration, RefusedFilesSayWhy) {
	ExtensionEnvironment env;
	const struct {
		const char *file;
		Error error;
		std::string message; // "%s" stands for the file's path.
	} cases[] = {
		{ "no_entry_symbol.qnextension", ERR_INVALID_DATA, "QNExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'." },
		{ "no_minimum.qnextension", ERR_INVALID_DATA, "QNExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'." },
		{ "minimum_4_0.qnextension", ERR_INVALID_DATA, "QNExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: %s" },
		{ "minimum_4_7_3.qnextension", ERR_INVALID_DATA, "QNExtension only compatible with Quarn version 4.7.3 or later: %s, but your Quarn version is 4.7.2" },
		{ "maximum_4_7_1.qnextension", ERR_INVALID_DATA, "QNExtension only compatible with Quarn version 4.7.1 or earlier: %s, but your Quarn version is 4.7.2" },
		{ "windows_only.qnextension", ERR_FILE_NOT_FOUND, "No QNExtension library found for current OS and architecture (linux.x86_64) in configuration file: %s" },
		{ "absent.qnextension", ERR_FILE_CANT_OPEN, "Error loading QNExtension configuration file: '%s'." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		const std::string path = configs + c.file;
		std::string message = c.message;
		message.replace(message.find("%s"), 2, path);
		Ref<QNExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		const Error error = loader->parse_qnextension_file(String::from_utf8(path.c_str()));
		if (c.error == ERR_FILE_CANT_OPEN) {
			EXPECT_NE(error, OK);
		} else {
			EXPECT_EQ(error, c.error);
		}
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.reports().back().function, "parse_qnextension_file");
		EXPECT_EQ(capture.reports().back().error, message);
		EXPECT_FALSE(loader->is_library_open());
	}
}

TEST(QNExtensionConfiguration, VersionBoundsAndTheProjectFile) {
	ExtensionEnvironment env;
	const struct {
		const char *minimum;
		const char *maximum;
		bool accepted;
	} cases[] = {
		{ "4.1", nullptr, true }, // 4.1.0
		{ "4.7.2", nullptr, true },
		{ "5", nullptr, false },
		{ "4.1", "4.7", true }, // Patch 9999.
		{ "4.1", "4", true }, // Minor and patch 9999.
		{ "4.1", "5.0.0", true },
		{ "4.1", "4.7.2", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.minimum) + " " + (c.maximum ? c.maximum : "-"));
		std::string text = std::string("[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"") + c.minimum + "\"\n";
		if (c.maximum) {
			text += std::string("compatibility_maximum=\"") + c.maximum + "\"\n";
		}
		text += "[libraries]\nlinux.x86_64=\"libgame.so\"\n";
		write_raw(env.file_path("range.qnextension"), text);
		Ref<QNExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(loader->parse_qnextension_file("res://range.qnextension") == OK, c.accepted);
		EXPECT_EQ(capture.empty(), c.accepted);
	}

	// The project's file: a relative icon path is the configuration's
	// folder's, the library path stays as written.
	Ref<QNExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_qnextension_file("res://test.qnextension"), OK);
	EXPECT_EQ(loader->get_entry_symbol(), "extension_library_init");
	EXPECT_EQ(loader->get_library_path(), "res://bin/libtest_ext.so");
	ASSERT_EQ(loader->get_class_icon_paths().size(), 1u);
	EXPECT_EQ(loader->get_class_icon_paths()["TestCounter"], "res://icons/counter.svg");
	EXPECT_TRUE(loader->library_exists());
	EXPECT_FALSE(loader->has_library_changed());

	// A second read on the same loader starts from no icons.
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.project_path("addons")), OK);
	write_raw(env.file_path("addons/other.qnextension"), "[configuration]\nentry_symbol=\"f\"\ncompatibility_minimum=\"4.2\"\n[libraries]\nlinux=\"bin/other.so\"\n[icons]\nOther=\"other.svg\"\n");
	ASSERT_EQ(loader->parse_qnextension_file("res://addons/other.qnextension"), OK);
	EXPECT_EQ(loader->get_entry_symbol(), "f");
	EXPECT_EQ(loader->get_library_path(), "res://addons/bin/other.so");
	ASSERT_EQ(loader->get_class_icon_paths().size(), 1u);
	EXPECT_EQ(loader->get_class_icon_paths()["Other"], "res://addons/other.svg");
}

TEST(QNExtensionConfiguration, LibraryChoiceByFeatureTags) {
	ExtensionEnvironment env;
	const struct {
		const char *libraries;
		const char *chosen;
	} cases[] = {
		{ "linux=\"a.so\"\nlinux.x86_64=\"b.so\"\n", "res://addons/b.so" }, // More tags win.
		{ "linux.x86_64=\"a.so\"\nwindows.x86_64=\"b.dll\"\n", "res://addons/a.so" },
		{ "linux.64=\"a.so\"\nlinux.x86_64=\"b.so\"\n", "res://addons/a.so" }, // Ties keep the first.
		{ " linux . x86_64 =\"a.so\"\n", "res://addons/a.so" }, // Tags are stripped.
		{ "linux..x86_64=\"a.so\"\n", "" }, // An empty tag is no feature.
		{ "linux.x86_64=\"/opt/game/a.so\"\n", "/opt/game/a.so" },
		{ "windows=\"a.dll\"\n", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.libraries);
		const Ref<ConfigFile> config = config_from((std::string("[libraries]\n") + c.libraries).c_str());
		EXPECT_EQ(QNExtensionLibraryLoader::find_extension_library("res://addons/game.qnextension", config, &linux_features), c.chosen);
	}

	// Found in a folder by file name: the prefix, then the tags, then the
	// file's extension.
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(env.project_path("addons/bin")), OK);
	for (const char *file : { "libgame.linux.so", "libgame.linux.x86_64.so", "libgame.windows.x86_64.dll", "other.linux.x86_64.so" }) {
		write_raw(env.file_path(std::string("addons/bin/") + file), "");
	}
	const Ref<ConfigFile> prefixed = config_from("[configuration]\nautodetect_library_prefix=\"bin/libgame\"\n");
	EXPECT_EQ(QNExtensionLibraryLoader::find_extension_library("res://addons/game.qnextension", prefixed, &linux_features), "res://addons/bin/libgame.linux.x86_64.so");
	ErrorCapture capture;
	const Ref<ConfigFile> nowhere = config_from("[configuration]\nautodetect_library_prefix=\"missing/dir/libgame\"\n");
	EXPECT_EQ(QNExtensionLibraryLoader::find_extension_library("res://addons/game.qnextension", nowhere, &linux_features), "");
	expect_report(capture, 0, "find_extension_library", "Method/function failed. Returning: String()", "Error in extension: res://addons/game.qnextension. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"missing/dir/libgame\"");

	// Dependencies: only the first matching key's dictionary.
	const Ref<ConfigFile> dependencies = config_from("[dependencies]\nwindows={\"w.dll\": \"\"}\nlinux={\"libdep.so\": \"bin\", \"/abs/libx.so\": \"\"}\nlinux.x86_64={\"late.so\": \"\"}\n");
	const Vector<QNExtensionLibraryLoader::LibraryDependency> found = QNExtensionLibraryLoader::read_library_dependencies(dependencies, &linux_features, "res://addons/game.qnextension");
	ASSERT_EQ(found.size(), 2);
	EXPECT_EQ(found[0].path, "res://addons/libdep.so");
	EXPECT_EQ(found[0].target, "bin");
	EXPECT_EQ(found[0].tags, Vector<String>({ "linux" }));
	EXPECT_EQ(found[1].path, "/abs/libx.so");
}
