#pragma once

// FileAccess: the one interface through which the engine reads and writes
// files, whatever holds them (the operating system's file system, pipes,
// memory buffers, block-compressed and encrypted files, the mounted packs).
// Each kind of storage is a subclass that implements the raw operations; the
// base class turns them into typed reads and writes (integers in either byte
// order, half, single and double floats, lines, tokens, CSV records,
// length-prefixed strings), maps the virtual roots "res://", "user://" and
// "uid://", makes temporary files and answers path queries without an open
// file.
//
// Objects are made per access type from a factory table that the platform
// layer fills when the operating system initialises. One object belongs to
// one thread at a time; the static operations may run on any thread.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class FileAccess;

// What the file and directory layers need of subsystems that are set up later
// or elsewhere: the project settings, the user data directory, the resource
// identifiers and the mounted packs. Every entry is null until its owner
// installs it, and a null entry behaves as its owner being absent (no project
// settings, no user data directory, no identifiers, no packs).
struct FileSystemRoots {
	// Whether the project settings exist; "res://" and "uid://" are mapped
	// only while they do.
	bool (*has_project_settings)() = nullptr;
	// The absolute resource directory without a trailing separator; empty
	// when not set.
	String (*get_resource_path)() = nullptr;
	// "res://" and "user://" paths as absolute file-system paths.
	String (*globalize_path)(const String &p_path) = nullptr;
	// The absolute user data directory; empty when none is configured.
	String (*get_user_data_dir)() = nullptr;
	// The path registered for a "uid://" text; empty when it names no
	// registered identifier.
	String (*uid_to_path)(const String &p_uid_text) = nullptr;

	// The mounted packs. `packs_consulted`: the registry exists and is not
	// disabled. `open_from_packs`: the file registered for the path, opened
	// by its pack, or an empty reference when none is registered or its pack
	// cannot open it. `pack_contains`: a file is registered for the path.
	// `pack_has_path`: a file or a directory of the packs lies at the path.
	// `pack_file_size`: the registered size, or -1 for a directory of the
	// packs or a loose file of a directory pack.
	bool (*packs_consulted)() = nullptr;
	Ref<FileAccess> (*open_from_packs)(const String &p_path) = nullptr;
	bool (*pack_contains)(const String &p_path) = nullptr;
	bool (*pack_has_path)(const String &p_path) = nullptr;
	int64_t (*pack_file_size)(const String &p_path) = nullptr;

	static FileSystemRoots &get();

	bool project_settings_exist() const { return has_project_settings && has_project_settings(); }
	bool packs_in_use() const { return packs_consulted && packs_consulted(); }
	String user_data_dir() const { return get_user_data_dir ? get_user_data_dir() : String(); }
	String resource_path() const { return get_resource_path ? get_resource_path() : String(); }
};

class FileAccess : public RefCounted {
	QNCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_PIPE,
		ACCESS_MAX,
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
		// Bypasses the mounted packs; cleared before the flags reach
		// `open_internal`.
		SKIP_PACK = 16,
	};

	// The compression modes' numbers (see Compression).
	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	// The classic octal permission bits.
	enum UnixPermissionFlags : int32_t {
		UNIX_EXECUTE_OTHER = 0001,
		UNIX_WRITE_OTHER = 0002,
		UNIX_READ_OTHER = 0004,
		UNIX_EXECUTE_GROUP = 0010,
		UNIX_WRITE_GROUP = 0020,
		UNIX_READ_GROUP = 0040,
		UNIX_EXECUTE_OWNER = 0100,
		UNIX_WRITE_OWNER = 0200,
		UNIX_READ_OWNER = 0400,
		UNIX_RESTRICTED_DELETE = 01000,
		UNIX_SET_GROUP_ID = 02000,
		UNIX_SET_USER_ID = 04000,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_open_error;
	static bool backup_save;

	bool big_endian = false;
	bool real_is_double = false;
	AccessType access_type = ACCESS_FILESYSTEM;
	bool is_temp_file = false;
	bool keep_temp_file = false;
	String temp_path;

	// The earlier script forms: the writers returned nothing.
	void _store_8_compat(uint8_t p_dest) { store_8(p_dest); }
	void _store_16_compat(uint16_t p_dest) { store_16(p_dest); }
	void _store_32_compat(uint32_t p_dest) { store_32(p_dest); }
	void _store_64_compat(uint64_t p_dest) { store_64(p_dest); }
	void _store_half_compat(float p_dest) { store_half(p_dest); }
	void _store_float_compat(float p_dest) { store_float(p_dest); }
	void _store_double_compat(double p_dest) { store_double(p_dest); }
	void _store_real_compat(float p_real) { store_real(p_real); }
	void _store_buffer_compat(const PackedByteArray &p_buffer) { store_buffer(p_buffer); }
	void _store_line_compat(const String &p_line) { store_line(p_line); }
	void _store_csv_line_compat(const Vector<String> &p_values, const String &p_delim) { store_csv_line(p_values, p_delim); }
	void _store_string_compat(const String &p_string) { store_string(p_string); }
	void _store_var_compat(const Variant &p_var, bool p_full_objects) { store_var(p_var, p_full_objects); }
	void _store_pascal_string_compat(const String &p_string) { store_pascal_string(p_string); }

protected:
	// A byte-at-a-time `store_buffer` for subclasses that have only
	// `store_8`: false at the first failed byte.
	bool _store_buffer_by_bytes(const uint8_t *p_src, uint64_t p_length);

	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// Save-and-swap: files opened for WRITE only are written beside their
	// target and replace it when closed. Off at start.
	static void set_backup_save(bool p_enable) { backup_save = p_enable; }
	static bool is_backup_save_enabled() { return backup_save; }

	static void set_create_func(AccessType p_access, CreateFunc p_func);
	static CreateFunc get_create_func(AccessType p_access);
	// A new, unopened object of the class registered for the type.
	static Ref<FileAccess> create(AccessType p_access);
	static Ref<FileAccess> create_for_path(const String &p_path);
	static AccessType get_access_type_for_path(const String &p_path);

	// Opens a file, looking in the mounted packs first unless the flags
	// have WRITE or SKIP_PACK. On failure the result is empty and r_error
	// (when given) holds the reason.
	static Ref<FileAccess> open(const String &p_path, int p_mode_flags, Error *r_error = nullptr);
	static bool exists(const String &p_path);

	// Makes and opens a new file with a unique name in the operating
	// system's temporary directory. It is deleted when its last reference
	// goes, unless kept.
	static Ref<FileAccess> create_temp(int p_mode_flags, const String &p_prefix = String(), const String &p_extension = String(), bool p_keep = false, Error *r_error = nullptr);

	// Path queries: answered for paths in the packs without touching
	// storage, otherwise by an object of the path's access type.
	static uint64_t get_modified_time(const String &p_path);
	static uint64_t get_access_time(const String &p_path);
	static int64_t get_size(const String &p_path);
	static uint32_t get_unix_permissions(const String &p_path);
	static Error set_unix_permissions(const String &p_path, uint32_t p_permissions);
	static bool get_hidden_attribute(const String &p_path);
	static Error set_hidden_attribute(const String &p_path, bool p_hidden);
	static bool get_read_only_attribute(const String &p_path);
	static Error set_read_only_attribute(const String &p_path, bool p_ro);
	static PackedByteArray get_extended_attribute(const String &p_path, const String &p_attribute_name);
	static String get_extended_attribute_string(const String &p_path, const String &p_attribute_name);
	static Error set_extended_attribute(const String &p_path, const String &p_attribute_name, const PackedByteArray &p_data);
	static Error set_extended_attribute_string(const String &p_path, const String &p_attribute_name, const String &p_data);
	static Error remove_extended_attribute(const String &p_path, const String &p_attribute_name);
	static PackedStringArray get_extended_attributes_list(const String &p_path);

	// Whole files and their digests (lower-case hexadecimal).
	static PackedByteArray get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	static String get_md5(const String &p_path);
	static String get_sha256(const String &p_path);
	static String get_multiple_md5(const Vector<String> &p_paths);

	// The script-facing opens: each leaves its error as the calling
	// thread's last open error and returns an empty reference on any error.
	static Ref<FileAccess> _open(const String &p_path, ModeFlags p_mode_flags);
	static Ref<FileAccess> open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	static Ref<FileAccess> open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass);
	static Ref<FileAccess> open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode = COMPRESSION_FASTLZ);
	static Ref<FileAccess> _create_temp(int p_mode_flags, const String &p_prefix = String(), const String &p_extension = String(), bool p_keep = false);
	static PackedByteArray _get_file_as_bytes(const String &p_path);
	static String _get_file_as_string(const String &p_path);
	static Error get_open_error();

	/* Virtual operations, in slot order */

	virtual uint32_t _get_unix_permissions(const String &p_file) = 0;
	virtual Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) = 0;
	virtual bool _get_hidden_attribute(const String &p_file) = 0;
	virtual Error _set_hidden_attribute(const String &p_file, bool p_hidden) = 0;
	virtual bool _get_read_only_attribute(const String &p_file) = 0;
	virtual Error _set_read_only_attribute(const String &p_file, bool p_ro) = 0;
	virtual PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name) { return PackedByteArray(); }
	virtual Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) { return ERR_UNAVAILABLE; }
	virtual Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) { return ERR_UNAVAILABLE; }
	virtual PackedStringArray _get_extended_attributes_list(const String &p_file) { return PackedStringArray(); }

	// Maps the virtual roots for this object's access type and turns "\\"
	// into "/". Storage classes call it before touching the system.
	virtual String fix_path(const String &p_path) const;
	virtual Error open_internal(const String &p_path, int p_mode_flags) = 0;
	virtual uint64_t _get_modified_time(const String &p_file) = 0;
	virtual uint64_t _get_access_time(const String &p_file) = 0;
	virtual int64_t _get_size(const String &p_file) = 0;
	virtual void set_access_type(AccessType p_access) { access_type = p_access; }

	virtual bool is_open() const = 0;
	virtual String get_path() const { return String(); }
	virtual String get_path_absolute() const { return String(); }

	virtual void seek(uint64_t p_position) = 0;
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	virtual bool eof_reached() const = 0;

	virtual uint8_t get_8() const;
	virtual uint16_t get_16() const;
	virtual uint32_t get_32() const;
	virtual uint64_t get_64() const;
	virtual float get_half() const;
	virtual float get_float() const;
	virtual double get_double() const;
	virtual float get_real() const;

	// Reads up to p_length bytes; the count read, or -1 (as unsigned) on a
	// refused call.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	virtual String get_line() const;
	virtual String read_token() const;
	virtual Vector<String> get_csv_line(const String &p_delim = ",") const;
	virtual String get_as_utf8_string() const;

	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
	virtual Error get_error() const = 0;
	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;

	virtual bool store_8(uint8_t p_dest);
	virtual bool store_16(uint16_t p_dest);
	virtual bool store_32(uint32_t p_dest);
	virtual bool store_64(uint64_t p_dest);
	virtual bool store_half(float p_dest);
	virtual bool store_float(float p_dest);
	virtual bool store_double(double p_dest);
	virtual bool store_real(float p_real);
	virtual bool store_string(const String &p_string);
	virtual bool store_line(const String &p_line);
	virtual bool store_csv_line(const Vector<String> &p_values, const String &p_delim = ",");
	virtual bool store_pascal_string(const String &p_string);
	virtual String get_pascal_string();

	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	virtual void close() = 0;
	virtual bool file_exists(const String &p_name) = 0;
	virtual Error reopen(const String &p_path, int p_mode_flags) { return open_internal(p_path, p_mode_flags); }
	// Creates an empty file at a path where nothing may stand yet (no link
	// is followed), readable and writable by its owner only, and leaves the
	// object open for writing on it. ERR_ALREADY_EXISTS when something
	// stands there; ERR_UNAVAILABLE for kinds of storage that cannot.
	virtual Error create_exclusive(const String &p_path) { return ERR_UNAVAILABLE; }

	/* Non-virtual members */

	AccessType get_access_type() const { return access_type; }
	bool is_big_endian() const { return big_endian; }
	bool is_real_double() const { return real_is_double; }
	void set_real_is_double(bool p_double) { real_is_double = p_double; }

	// The whole file as text, keeping the position.
	String get_as_text() const;
	// The earlier form: with p_skip_cr every carriage return is removed.
	String get_as_text_skip_cr(bool p_skip_cr) const;
	PackedByteArray get_buffer(int64_t p_length) const;
	bool store_buffer(const PackedByteArray &p_buffer);
	// An engine value in the binary encoding after its 32-bit length;
	// objects only with their properties when p_full_objects, and only
	// decoded when p_allow_objects.
	bool store_var(const Variant &p_var, bool p_full_objects = false);
	Variant get_var(bool p_allow_objects = false) const;

	FileAccess() {}
	virtual ~FileAccess();
};

// The date-and-time stamp of temporary names: the local date and time as
// fourteen digits (year to second) followed by the microsecond tick count,
// and by p_counter when it is above 0.
String file_access_temp_stamp(uint32_t p_counter);
