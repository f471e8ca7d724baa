#pragma once

// The resource format of ".json" files: the loader reads a file into a JSON
// resource holding the parsed data (not the text), the saver writes a JSON
// resource back as its kept text or, failing that, as its data indented with
// tabs, keys in their own order and floats at full precision.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	QNCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// ".json" files carry no identifier, and no ".uid" file is looked for.
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override;
};

class ResourceFormatSaverJSON : public ResourceFormatSaver {
	QNCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	bool recognize(const Ref<Resource> &p_resource) const override;
};
