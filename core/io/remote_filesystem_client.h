#pragma once

// RemoteFilesystemClient: mirrors a project's files from a file server on the
// network into a local cache directory. It connects over TCP, identifies
// itself (header, protocol version, a 32-byte password, tags), says which
// files it holds with the server's modification times, receives the list of
// changed and removed files and the changed contents, stores them under
// "remote_filesystem_files" and rewrites its index "remote_filesystem.cache".
//
// Paths the server sends must stay inside the cache: empty, absolute and
// ".." paths are refused, and so are files too large for one transfer.
// A plain class; the storage steps are virtual so a platform can replace them.

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String cache_root;
	HashSet<String> created_dirs;

protected:
	struct CachedFileRecord {
		String path; // Relative to the files directory.
		uint64_t server_time = 0; // 0 in the server's list: removed.
		uint64_t local_time = 0; // The stored copy's modification time.
	};

	virtual bool _has_cache_path() const;
	// The index, its records checked against the files they name.
	virtual Vector<CachedFileRecord> _read_cache_file();
	virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_content, uint64_t &r_local_time);
	virtual Error _delete_cached_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<CachedFileRecord> &p_records);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _report_files_dir(String &r_path) const;

	// Whether a path sent by the server stays inside the files directory.
	static bool _is_safe_relative_path(const String &p_path);

public:
	// Mirrors the server's files below the directory r_cache_path names;
	// on success r_cache_path becomes the directory that holds them.
	Error synchronize(const String &p_host, int p_port, const String &p_password, String &r_cache_path);

	virtual ~RemoteFilesystemClient() {}
};
