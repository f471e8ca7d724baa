#pragma once

// QNExtensionLibraryLoader: reads a ".qnextension" configuration file (entry
// symbol, the engine versions the library supports, the library file per
// feature-tag combination, dependencies, class icons), opens the matching
// library through the operating system's dynamic library services and calls
// its entry symbol.

#include "core/extension/qnextension_loader.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class ConfigFile;

class QNExtensionLibraryLoader : public QNExtensionLoader {
	QNEXTENSION_LIGHT_CLASS(QNExtensionLibraryLoader, QNExtensionLoader)

public:
	// One library the main library needs, from the "dependencies" section.
	struct LibraryDependency {
		String path;
		Vector<String> tags;
		String target;
	};

	typedef bool (*HasFeature)(const String &p_feature);

private:
	String resource_path;
	void *library = nullptr;
	String library_path;
	String entry_symbol;
	Vector<LibraryDependency> library_dependencies;
	HashMap<String, String> class_icon_paths;

public:
	Error open_library(const String &p_path) override;
	Error initialize(QNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<QNExtension> &p_extension, QNExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	bool has_library_changed() const override;
	bool library_exists() const override;

	// Reads and checks the configuration file and fills the members.
	Error parse_qnextension_file(const String &p_path);

	// The library the configuration names for the features p_has_feature
	// accepts, or "" when none matches.
	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, HasFeature p_has_feature);
	static Vector<LibraryDependency> read_library_dependencies(const Ref<ConfigFile> &p_config, HasFeature p_has_feature, const String &p_path);

	const String &get_resource_path() const { return resource_path; }
	// The chosen library; after a successful open, the absolute path it was
	// loaded from.
	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	const Vector<LibraryDependency> &get_library_dependencies() const { return library_dependencies; }
	const HashMap<String, String> &get_class_icon_paths() const { return class_icon_paths; }
};
