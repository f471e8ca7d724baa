#pragma once

// The resource-format loader of gettext catalogues: the text form (".po")
// and the compiled binary form (".mo"), read into a Translation. The header
// entry (the one whose source text is empty) gives the locale and the plural
// rule. Every offset and length of a binary catalogue is checked against
// the file before it is read.

#include "core/io/resource_loader.h"

class FileAccess;

class TranslationLoaderPO : public ResourceFormatLoader {
	QNCLASS(TranslationLoaderPO, ResourceFormatLoader);

public:
	// The translation in the open file, or null after one report. r_error is
	// ERR_FILE_CORRUPT until the load succeeds.
	static Ref<Resource> load_translation(const Ref<FileAccess> &p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override { return -1; }
	bool has_custom_uid_support() const override { return true; }

	TranslationLoaderPO() {}
};
