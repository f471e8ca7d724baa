#pragma once

// The pack registry: every file that a mounted pack offers is recorded here
// under a fixed-size key made from its path, and the file front end asks the
// registry first whenever it opens a file for reading or tests whether one
// exists. Packs are offered through PackSource objects: PackedSourcePCK reads
// the engine's own pack format, ZipArchive reads ZIP archives and
// PackedSourceDirectory registers the loose files of the resource directory.
// A registered path opens through the source that registered it; for the
// engine's packs that is a FileAccessPack, which reads a window of the pack
// file (through decryption for encrypted entries, and through a patching file
// when delta patches were mounted for the path). DirAccessPack lists the
// virtual directory tree that the registry builds while packs are mounted.
//
// The registry takes no lock: packs are mounted on the main thread at
// start-up; lookups may come from any thread.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

class PackSource;

// The pack format's numbers.
#define PACK_HEADER_MAGIC 0x455A555A // "ZUZE"
#define PACK_FORMAT_VERSION 4

enum PackFlags : uint32_t {
	PACK_DIR_ENCRYPTED = 1 << 0,
	PACK_REL_FILEBASE = 1 << 1,
	PACK_SPARSE_BUNDLE = 1 << 2,
};

enum PackFileFlags : uint32_t {
	PACK_FILE_ENCRYPTED = 1 << 0,
	PACK_FILE_REMOVAL = 1 << 1,
	PACK_FILE_DELTA = 1 << 2,
};

// The 32-byte key of encrypted pack directories and entries, a build setting
// (QUARN_PACK_ENCRYPTION_KEY, 64 hexadecimal digits; all zero by default).
const Vector<uint8_t> &get_pack_encryption_key();

// One registered file.
struct PackEntry {
	String pack;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	PackSource *src = nullptr;
	bool encrypted = false;
	bool bundle = false;
	bool delta = false;
	String name_suffix;
};

class PackRegistry {
public:
	// The MD5 digest of a normalised path, as two little-endian halves.
	struct PathKey {
		uint64_t a = 0;
		uint64_t b = 0;

		bool operator==(const PathKey &p_other) const { return a == p_other.a && b == p_other.b; }
		bool operator!=(const PathKey &p_other) const { return !(*this == p_other); }
		static uint32_t hash(const PathKey &p_key);

		PathKey() {}
		explicit PathKey(const String &p_path);
	};

	struct PathKeyHasher {
		static uint32_t hash(const PathKey &p_key) { return PathKey::hash(p_key); }
	};

	// A node of the virtual directory tree.
	struct PackDirNode {
		PackDirNode *parent = nullptr;
		String name;
		HashMap<String, PackDirNode *> subdirs;
		HashSet<String> file_names;
	};

private:
	static PackRegistry *singleton;

	HashMap<PathKey, PackEntry, PathKeyHasher> files;
	HashMap<PathKey, List<PackEntry>, PathKeyHasher> delta_lists;
	LocalVector<PackSource *> sources;
	PackDirNode *root = nullptr;
	bool disabled = false;

	void _free_packed_dirs(PackDirNode *p_dir);
	void _get_file_paths(PackDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const;
	// The directory node of a normalised path's base directory; null when a
	// part is missing and p_create is false.
	PackDirNode *_dir_of(const String &p_normalised, bool p_create);

public:
	static PackRegistry *get_singleton() { return singleton; }
	// The registry's form of a path: simplified, one leading "res://" removed.
	static String normalise_path(const String &p_path);

	void add_source(PackSource *p_source);
	Error mount_pack(const String &p_path, bool p_replace_files = true, uint64_t p_offset = 0);
	void register_entry(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_delta = false, const String &p_name_suffix = String());
	void unregister_path(const String &p_path);

	Ref<FileAccess> open_path(const String &p_path);
	bool contains_path(const String &p_path);
	const uint8_t *find_digest(const String &p_path);
	bool has_deltas(const String &p_path) const;
	List<PackEntry> get_deltas(const String &p_path) const;
	// The entry registered for a path, or null; for the file front end's
	// path queries.
	const PackEntry *find_entry(const String &p_path);
	bool has_directory(const String &p_path);
	HashSet<String> list_paths() const;
	void reset();

	bool is_disabled() const { return disabled; }
	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	PackDirNode *get_root() const { return root; }

	PackRegistry();
	~PackRegistry();
};

// A kind of pack.
class PackSource {
public:
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	virtual Ref<FileAccess> get_file(const String &p_path, PackEntry *p_file) = 0;
	virtual ~PackSource() {}
};

// The engine's own packs: a pack file, a pack appended to a file behind a
// trailer, or the executable's "pck" section.
class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackEntry *p_file) override;
};

// The loose files of the resource directory, registered under "res://".
class PackedSourceDirectory : public PackSource {
	void scan_directory(const String &p_dir, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackEntry *p_file) override;
};

class FileAccessPack : public FileAccess {
	QNCLASS(FileAccessPack, FileAccess);

	PackEntry entry;
	String path;
	mutable uint64_t position = 0;
	mutable bool eof_flag = false;
	uint64_t base_offset = 0;
	Ref<FileAccess> f;

	void _close();

public:
	uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return FAILED; }
	bool _get_hidden_attribute(const String &p_file) override { return false; }
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return false; }
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override { return 0; }
	uint64_t _get_access_time(const String &p_file) override { return 0; }
	int64_t _get_size(const String &p_file) override { return -1; }

	bool is_open() const override;
	String get_path() const override { return path; }
	String get_path_absolute() const override { return path; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return position; }
	uint64_t get_length() const override { return entry.size; }
	bool eof_reached() const override { return eof_flag; }

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	void set_big_endian(bool p_big_endian) override;
	Error get_error() const override { return eof_flag ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }
	bool file_exists(const String &p_name) override { return false; }

	FileAccessPack(const String &p_path, const PackEntry &p_file);
	~FileAccessPack();
};

class DirAccessPack : public DirAccess {
	QNCLASS(DirAccessPack, DirAccess);

	PackRegistry::PackDirNode *current_dir = nullptr;
	List<String> pending_dirs;
	List<String> pending_files;
	bool current_is_directory = false;

	PackRegistry::PackDirNode *resolve_dir(const String &p_dir) const;

public:
	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return current_is_directory; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override;

	int get_drive_count() override { return 0; }
	String get_drive(int p_drive) override { return String(); }

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;
	Error make_dir(const String &p_dir) override { return ERR_UNAVAILABLE; }
	Error rename(const String &p_from, const String &p_to) override { return ERR_UNAVAILABLE; }
	Error remove(const String &p_name) override { return ERR_UNAVAILABLE; }
	uint64_t get_space_left() override { return 0; }

	bool is_link(const String &p_file) override { return false; }
	String read_link(const String &p_file) override { return p_file; }
	Error create_link(const String &p_source, const String &p_target) override { return FAILED; }

	String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};
