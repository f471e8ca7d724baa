#pragma once

// QNExtensionResourceLoader: lets the resource system load a ".qnextension"
// file as the QNExtension of its library. It hands the path to the extension
// manager, so a library loaded this way is the same object as one loaded from
// the project's extension list, and no path is loaded twice.

#include "core/extension/qnextension.h"
#include "core/io/resource_loader.h"

class QNExtensionResourceLoader : public ResourceFormatLoader {
public:
	static Error load_qnextension_resource(const String &p_path, Ref<QNExtension> &p_extension);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
