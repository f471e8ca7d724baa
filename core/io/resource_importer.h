#pragma once

// Import remaps. An imported source asset (res://icon.png) has a text file
// beside it, the asset's name plus ".import", whose "[remap]" section names
// the engine resource the import produced, possibly one per feature tag
// ("path.s3tc", "path.etc2", ...). ResourceFormatImporter is the format
// loader that recognizes any path with such a file and loads what it names;
// it also answers the loader's questions about imported paths and keeps the
// list of importers (none at run time). ResourceFormatImporterSaver writes a
// new identifier into a ".import" file.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/local_vector.h"

class ResourceImporter : public RefCounted {
	QNCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ImportOrder : int32_t {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String importer_name() const = 0;
	virtual void recognized_source_extensions(List<String> *p_extensions) const = 0;
	// Empty when the importer writes no file.
	virtual String output_extension() const = 0;
	virtual String produced_type() const = 0;
	virtual float priority() const { return 1.0f; }
	virtual int import_order() const { return IMPORT_ORDER_DEFAULT; }
	virtual bool can_import_in_parallel() const { return false; }
	virtual bool settings_valid(const String &p_path, const Variant &p_metadata) const { return true; }
	virtual String settings_fingerprint() const { return String(); }
	// Adds what the script's "_get_build_dependencies" override returns.
	virtual void get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies);
};

class ResourceFormatImporter : public ResourceFormatLoader {
	QNCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
	struct ImportRecord {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		int64_t uid = -1;
	};

private:
	static ResourceFormatImporter *singleton;
	LocalVector<Ref<ResourceImporter>> importers;

	Error _get_path_and_type(const String &p_path, ImportRecord &r_record, bool p_load, bool *r_valid = nullptr) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool has_valid_import(const String &p_path) const override;
	bool is_imported_file(const String &p_path) const override { return recognize_path(p_path); }
	int get_file_import_order(const String &p_path) const override;
	String get_import_group_path(const String &p_path) const override;
	virtual Variant get_import_metadata(const String &p_path) const;

	String get_internal_resource_path(const String &p_path) const;
	void get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const;
	Error read_import_summary(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_group_file) const;
	// The imported-files directory joined with the source's file name, "-"
	// and the MD5 of the whole source path.
	static String make_import_base_path(const String &p_for_file);

	void add_importer(const Ref<ResourceImporter> &p_importer, bool p_first = false);
	Ref<ResourceImporter> importer_by_name(const String &p_name) const;
	// The importer of highest priority (above 0) with an extension that
	// ends the file name; the earlier one among equals.
	Ref<ResourceImporter> importer_for_file(const String &p_file) const;
	void importers_for_file(const String &p_file, List<Ref<ResourceImporter>> *r_importers) const;
	void list_importers(List<Ref<ResourceImporter>> *r_importers) const;
	bool check_import_settings(const String &p_path) const;
	Error get_import_info(const String &p_path, int &r_order, bool &r_parallel, String &r_importer_name) const;
	void collect_build_dependencies(const String &p_path, HashSet<String> *r_dependencies);
	String importers_fingerprint() const;

	ResourceFormatImporter();
	~ResourceFormatImporter();
};

class ResourceFormatImporterSaver : public ResourceFormatSaver {
	QNCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
