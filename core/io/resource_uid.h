#pragma once

// ResourceUID: the process-wide table from 64-bit resource identifiers to
// resource paths. An identifier stays with a resource when its file moves;
// its text form is "uid://" followed by base-34 digits. The table is filled
// at start-up from the cache file "uid_cache.bin" in the project data
// directory, written whole or appended to, and can keep a reverse map from
// path to identifier.
//
// One recursive lock guards the table; every operation may run on any
// thread (resource loads query it from worker threads).

#include "core/base/mutex.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

class FileAccess;
template <typename T>
class Ref;

class ResourceUID : public Object {
	QNCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

	// The path as NUL-terminated UTF-8, and whether the cache file holds it.
	struct Entry {
		CharString cs;
		bool written = false;
	};

private:
	// The random source of `create_id`, made on first use.
	void *crypto = nullptr;
	Mutex mutex;
	HashMap<ID, Entry> unique_ids;
	HashMap<String, ID> reverse_map;
	// Records of the cache file as last written or read.
	uint32_t file_entries = 0;
	// The table changed since the cache file was last written or read.
	bool dirty = false;
	// The table was filled at least once; unknown identifiers are reported
	// from then on.
	bool populated = false;

	static ResourceUID *singleton;

protected:
	static void _bind_methods();

public:
	// Set by start-up: keep the reverse map (path to identifier) up to date.
	bool path_lookup_enabled = false;

	static ResourceUID *get_singleton() { return singleton; }

	String id_to_text(ID p_id) const;
	ID text_to_id(const String &p_text) const;

	ID create_id();
	// The same project name, path (in any letter case) and file content give
	// the same identifier everywhere, unless it is taken.
	ID create_id_for_path(const String &p_path);
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	// The identifier registered for a path, or INVALID_ID; always
	// INVALID_ID while the reverse map is off.
	ID find_id_for_path(const String &p_path) const;
	void clear_ids();

	static String uid_to_path(const String &p_uid);
	static String path_to_uid(const String &p_path);
	// "uid://" texts become their path; anything else is returned as it is.
	static String ensure_path(const String &p_uid_or_path);

	// The cache file: project data directory joined with "uid_cache.bin".
	static String cache_file_path();
	Error load_from_cache(bool p_reset);
	Error write_cache_file();
	// Appends the records not in the file yet and updates its count.
	Error append_cache_file();
	// Looks one identifier up in an open cache file without touching the
	// table; empty when it is not there.
	static String get_path_from_cache(Ref<FileAccess> &p_cache_file, const String &p_uid_string);

	uint32_t get_file_entries() const { return file_entries; }
	bool is_dirty() const { return dirty; }

	ResourceUID();
	~ResourceUID();
};
