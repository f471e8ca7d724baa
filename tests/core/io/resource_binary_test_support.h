#pragma once

// The binary resource loader and saver registered over the resource test
// environment, with "res://" mapped onto the scratch directory, for the tests
// that save and load binary resource files.

#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_test_support.h"

#include <string>
#include <sys/stat.h>

class BinaryEnvironment {
	static inline String resource_dir;

public:
	ResourceEnvironment env;
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;

	BinaryEnvironment() {
		ClassDB::register_class<MissingResource>();
		resource_dir = String::from_utf8(env.get_files().dir().c_str());
		FileSystemRoots &roots = FileSystemRoots::get();
		roots.has_project_settings = []() { return true; };
		roots.get_resource_path = []() { return resource_dir; };
		loader.instantiate();
		saver.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		ResourceSaver::add_resource_format_saver(saver);
	}
	~BinaryEnvironment() {
		ResourceLoader::set_create_missing_resources(false);
		ResourceLoader::set_abort_on_missing_resources(true);
		ResourceSaver::set_resource_id_provider(nullptr);
	}
	BinaryEnvironment(const BinaryEnvironment &) = delete;
	BinaryEnvironment &operator=(const BinaryEnvironment &) = delete;

	std::string file(const std::string &p_name) { return env.get_files().path(p_name); }
	bool make_dir(const std::string &p_name) { return mkdir(file(p_name).c_str(), 0700) == 0; }
};
