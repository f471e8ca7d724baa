#include "core/io/json_resource_format.h"

#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}

	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();

	// The resource keeps the data, not the source text.
	const Error err = json->parse(FileAccess::get_file_as_string(p_path), false);
	if (err != OK) {
		const String err_text = "Error parsing JSON file at '" + p_path + "', on line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message();
		if (r_error) {
			*r_error = err;
		}
		ERR_PRINT(err_text);
		return Ref<Resource>();
	}

	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "json") {
		return "JSON";
	}
	return "";
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String &p_path) const {
	return -1;
}

bool ResourceFormatLoaderJSON::has_custom_uid_support() const {
	return true;
}

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	String source = json->get_parsed_text();
	if (source.is_empty()) {
		source = JSON::stringify(json->get_data(), "\t", false, true);
	}

	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));

	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const Ref<JSON> json = p_resource;
	if (json.is_valid()) {
		p_extensions->push_back("json");
	}
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class() == "JSON";
}
