#pragma once

// DirAccess: the engine's interface to directories (listing, creating,
// removing, renaming, copying, links, drives, free space), on the operating
// system's file system or on the mounted packs' tree. Like FileAccess it is
// made per access type from a factory table that the platform layer fills.
// The base class maps the virtual roots, filters and sorts listings, and
// builds recursive creation, copying and removal and self-removing temporary
// directories on the subclasses' primitive operations.
//
// Each object has its own current directory and listing and is used by one
// thread at a time; the static helpers make their own objects.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class DirAccess : public RefCounted {
	QNCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX,
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];
	static thread_local Error last_dir_open_error;

	AccessType access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool is_temp_dir = false;
	bool keep_temp_dir = false;
	String temp_dir_path;

	Error _copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links);
	PackedStringArray _get_contents(bool p_directories);

protected:
	// The absolute directory the access root stands for: the resource
	// directory, the user data directory, or empty.
	String _get_root_path() const;
	virtual String _get_root_string() const;

	static void _bind_methods();

public:
	static void set_create_func(AccessType p_access, CreateFunc p_func);
	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	// `create_for_path` standing in p_path; empty when it cannot go there.
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// Whether p_path is a directory.
	static bool exists(const String &p_path);
	// A new unique directory in the operating system's temporary
	// directory, removed with all it holds when its last reference goes,
	// unless kept. The result stands in it.
	static Ref<DirAccess> create_temp(const String &p_prefix = String(), bool p_keep = false, Error *r_error = nullptr);

	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	static String resolve_dir_path(const String &p_path, AccessType p_access);
	static PackedStringArray get_files_at(const String &p_path);
	static PackedStringArray get_directories_at(const String &p_path);

	// The script-facing forms: the error goes to the calling thread's last
	// directory open error.
	static Ref<DirAccess> _open(const String &p_path);
	static Ref<DirAccess> _create_temp(const String &p_prefix = String(), bool p_keep = false);
	static Error get_open_error();
	static int _get_drive_count();
	static String get_drive_name(int p_idx);
	static String _get_drive_label(int p_idx);

	/* Virtual operations, in slot order */

	// Maps "res://" and "user://" (only the prefix) for this object's
	// access type.
	virtual String fix_path(const String &p_path) const;
	virtual Error list_dir_begin() = 0;
	virtual String get_next() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual String get_drive_label(int p_drive) { return String(); }
	virtual int get_current_drive();
	virtual bool lists_drives_as_shortcuts() { return false; }

	virtual Error change_dir(const String &p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(const String &p_dir) = 0;
	virtual Error make_dir_recursive(const String &p_dir);
	// Removes everything inside the current directory, leaving it.
	virtual Error remove_contents_recursive();
	virtual bool file_exists(const String &p_file) = 0;
	virtual bool dir_exists(const String &p_dir) = 0;
	virtual bool is_readable(const String &p_dir) { return true; }
	virtual bool is_writable(const String &p_dir) { return true; }
	virtual uint64_t get_space_left() = 0;

	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(const String &p_from, const String &p_to) = 0;
	virtual Error remove(const String &p_name) = 0;

	virtual bool is_link(const String &p_file) = 0;
	virtual String read_link(const String &p_file) = 0;
	virtual Error create_link(const String &p_source, const String &p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive(const String &p_path) const { return true; }
	virtual bool is_bundle(const String &p_file) const { return false; }
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	/* Non-virtual members */

	// The next entry that the include flags let through; empty at the end.
	String get_next_visible();
	// The current directory's files or subdirectories, sorted by code point.
	PackedStringArray get_files();
	PackedStringArray get_directories();

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	Error copy_dir(const String &p_from, String p_to, int p_chmod_flags = -1, bool p_copy_links = false);

	AccessType get_access_type() const { return access_type; }

	DirAccess() {}
	virtual ~DirAccess();
};
