#pragma once

// The resource formats of certificates (".crt") and keys (".key", and
// ".pub" for the public part alone). Without a key or certificate
// implementation they load and save nothing.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	QNCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Keys and certificates have no identifier file beside them.
	int64_t get_resource_uid(const String &p_path) const override { return -1; }
	bool has_custom_uid_support() const override { return true; }
};

class ResourceFormatSaverCrypto : public ResourceFormatSaver {
	QNCLASS(ResourceFormatSaverCrypto, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	bool recognize(const Ref<Resource> &p_resource) const override;
};
