#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/templates/list.h"
#include "core/variant/vformat.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};
thread_local Error DirAccess::last_dir_open_error = OK;

namespace dir_access_local {

const char *const TEMP_ERROR_PREFIX = "Error while creating temporary directory";

String globalize(const String &p_path) {
	const FileSystemRoots &roots = FileSystemRoots::get();
	return roots.globalize_path ? roots.globalize_path(p_path) : p_path;
}

} // namespace dir_access_local

/* Factories and static helpers */

void DirAccess::set_create_func(AccessType p_access, CreateFunc p_func) {
	ERR_FAIL_INDEX(p_access, ACCESS_MAX);
	create_func[p_access] = p_func;
}

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	if (p_access < 0 || p_access >= ACCESS_MAX || !create_func[p_access]) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_valid()) {
		da->access_type = p_access;
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

bool DirAccess::exists(const String &p_path) {
	Ref<DirAccess> da = create_for_path(p_path);
	return da.is_valid() && da->change_dir(p_path) == OK;
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() ? da->make_dir(p_dir) : ERR_CANT_CREATE;
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() ? da->make_dir_recursive(p_dir) : ERR_CANT_CREATE;
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da = create_for_path(p_path);
	return da.is_valid() ? da->remove(p_path) : ERR_CANT_CREATE;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	if (da.is_null()) {
		return ERR_CANT_CREATE;
	}
	return da->copy(dir_access_local::globalize(p_from), dir_access_local::globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	if (da.is_null()) {
		return ERR_CANT_CREATE;
	}
	return da->rename(dir_access_local::globalize(p_from), dir_access_local::globalize(p_to));
}

String DirAccess::resolve_dir_path(const String &p_path, AccessType p_access) {
	Ref<DirAccess> da = create(p_access);
	if (da.is_null()) {
		return p_path;
	}
	da->change_dir(p_path);
	return da->get_current_dir(true);
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	last_dir_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &last_dir_open_error);
}

Error DirAccess::get_open_error() {
	return last_dir_open_error;
}

int DirAccess::_get_drive_count() {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	return da.is_valid() ? da->get_drive_count() : 0;
}

String DirAccess::get_drive_name(int p_idx) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	return da.is_valid() ? da->get_drive(p_idx) : String();
}

String DirAccess::_get_drive_label(int p_idx) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	return da.is_valid() ? da->get_drive_label(p_idx) : String();
}

/* Paths and listings */

String DirAccess::_get_root_path() const {
	const FileSystemRoots &roots = FileSystemRoots::get();
	switch (access_type) {
		case ACCESS_RESOURCES:
			return roots.project_settings_exist() ? roots.resource_path() : String();
		case ACCESS_USERDATA:
			return roots.user_data_dir();
		default:
			return String();
	}
}

String DirAccess::_get_root_string() const {
	switch (access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return String();
	}
}

String DirAccess::fix_path(const String &p_path) const {
	const FileSystemRoots &roots = FileSystemRoots::get();
	switch (access_type) {
		case ACCESS_RESOURCES: {
			if (roots.project_settings_exist() && p_path.begins_with("res://")) {
				const String resource_path = roots.resource_path();
				if (!resource_path.is_empty()) {
					return resource_path + p_path.substr(5);
				}
				return p_path.substr(6);
			}
		} break;
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				const String data_dir = roots.user_data_dir();
				if (!data_dir.is_empty()) {
					return data_dir + p_path.substr(6);
				}
				return p_path.substr(7);
			}
		} break;
		default:
			break;
	}
	return p_path;
}

String DirAccess::get_next_visible() {
	String next = get_next();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
		next = get_next();
	}
	return next;
}

PackedStringArray DirAccess::_get_contents(bool p_directories) {
	PackedStringArray list;
	list_dir_begin();
	String name = get_next_visible();
	while (!name.is_empty()) {
		if (current_is_dir() == p_directories) {
			list.push_back(name);
		}
		name = get_next_visible();
	}
	list.sort();
	return list;
}

PackedStringArray DirAccess::get_files() {
	return _get_contents(false);
}

PackedStringArray DirAccess::get_directories() {
	return _get_contents(true);
}

int DirAccess::get_current_drive() {
	const String path = get_current_dir(true).to_lower();
	const int count = get_drive_count();
	for (int i = 0; i < count; i++) {
		if (path.begins_with(get_drive(i).to_lower())) {
			return i;
		}
	}
	return 0;
}

/* Recursive operations */

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir = p_dir.is_relative_path() ? get_current_dir(true).path_join(p_dir) : p_dir;
	full_dir = full_dir.replace("\\", "/");

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.is_network_share_path()) {
		int pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.contains(":/")) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_dir = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_dir.split("/");

	String current = base;
	for (const String &dir : subdirs) {
		current = current.path_join(dir);
		const Error err = make_dir(current);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", current));
		}
	}
	return OK;
}

Error DirAccess::remove_contents_recursive() {
	List<String> dirs;
	List<String> files;

	list_dir_begin();
	String name = get_next();
	while (!name.is_empty()) {
		if (name != "." && name != "..") {
			// A link, also one to a directory, is removed itself: its target
			// is never entered.
			if (current_is_dir() && !is_link(name)) {
				dirs.push_back(name);
			} else {
				files.push_back(name);
			}
		}
		name = get_next();
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err != OK) {
			return err;
		}
		err = remove_contents_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir(true).path_join(dir));
		if (err != OK) {
			return err;
		}
	}
	for (const String &file : files) {
		const Error err = remove(get_current_dir(true).path_join(file));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err = OK;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));
		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t size = fsrc->get_position();
		fsrc->seek(0);

		constexpr uint64_t COPY_BLOCK = 65536;
		const uint64_t block = size < COPY_BLOCK ? size : COPY_BLOCK;
		Vector<uint8_t> buffer;
		if (block > 0 && buffer.resize(int64_t(block)) != OK) {
			return ERR_OUT_OF_MEMORY;
		}
		while (size > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const uint64_t wanted = size < block ? size : block;
			const uint64_t count = fsrc->get_buffer(buffer.ptrw(), wanted);
			if (count == 0 || count > wanted) {
				err = FAILED;
				break;
			}
			fdst->store_buffer(buffer.ptr(), count);
			size -= count;
		}
		// Closing flushes: a failure there is the copy's failure too.
		fdst->flush();
		if (err == OK && fdst->get_error() != OK) {
			err = fdst->get_error();
		}
		fsrc->close();
		fdst->close();
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, uint32_t(p_chmod_flags));
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

Error DirAccess::_copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links) {
	List<String> dirs;

	list_dir_begin();
	String name = get_next();
	while (!name.is_empty()) {
		if (name != "." && name != "..") {
			const String source = get_current_dir(true).path_join(name);
			if (p_copy_links && is_link(source)) {
				if (p_target_da->create_link(read_link(source), p_to + name) != OK) {
					ERR_PRINT(vformat("Failed to copy symlink \"%s\".", name));
				}
			} else if (current_is_dir()) {
				dirs.push_back(name);
			} else {
				if (!name.is_relative_path()) {
					list_dir_end();
					ERR_FAIL_V_MSG(ERR_BUG, vformat("BUG: \"%s\" is not a relative path.", name));
				}
				const Error err = copy(source, p_to + name, p_chmod_flags);
				if (err) {
					list_dir_end();
					ERR_FAIL_V_MSG(err, vformat("Failed to copy file \"%s\".", name));
				}
			}
		}
		name = get_next();
	}
	list_dir_end();

	for (const String &dir : dirs) {
		const String target = p_to + dir;
		if (!p_target_da->dir_exists(target)) {
			const Error err = p_target_da->make_dir(target);
			ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create directory '%s'.", target));
		}
		Error err = change_dir(dir);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot change current directory to '%s'.", dir));

		err = _copy_dir(p_target_da, target + "/", p_chmod_flags, p_copy_links);
		if (err) {
			change_dir("..");
			ERR_FAIL_V_MSG(err, "Failed to copy recursively.");
		}
		err = change_dir("..");
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to go back.");
	}
	return OK;
}

Error DirAccess::copy_dir(const String &p_from, String p_to, int p_chmod_flags, bool p_copy_links) {
	ERR_FAIL_COND_V_MSG(!dir_exists(p_from), ERR_FILE_NOT_FOUND, "Source directory doesn't exist.");

	Ref<DirAccess> target_da = DirAccess::create_for_path(p_to);
	ERR_FAIL_COND_V_MSG(target_da.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_to));

	if (!target_da->dir_exists(p_to)) {
		const Error err = target_da->make_dir_recursive(p_to);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create directory '%s'.", p_to));
	}
	if (!p_to.ends_with("/")) {
		p_to = p_to + "/";
	}

	const String previous = get_current_dir(true);
	change_dir(p_from);
	const Error err = _copy_dir(target_da, p_to, p_chmod_flags, p_copy_links);
	change_dir(previous);
	return err;
}

/* Temporary directories */

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	using namespace dir_access_local;
	const auto set_error = [r_error](Error p_error) {
		if (r_error) {
			*r_error = p_error;
		}
	};

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		set_error(ERR_FILE_BAD_PATH);
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_ERROR_PREFIX, p_prefix));
	}

	const OS *os = OS::get_singleton();
	const String temp_dir = os ? os->get_temp_dir() : String(".");
	Error err = OK;
	Ref<DirAccess> da = open(temp_dir, &err);
	if (da.is_null()) {
		set_error(err == OK ? ERR_CANT_OPEN : err);
		return Ref<DirAccess>();
	}

	String name;
	for (uint32_t counter = 0;; counter++) {
		name = p_prefix.is_empty() ? String() : p_prefix + "-";
		name += file_access_temp_stamp(counter);
		if (!name.is_valid_filename()) {
			set_error(ERR_FILE_BAD_PATH);
			return Ref<DirAccess>();
		}
		if (!exists(temp_dir.path_join(name))) {
			break;
		}
	}

	err = da->make_dir(name);
	if (err != OK) {
		set_error(err);
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" couldn't create directory \"%s\".", TEMP_ERROR_PREFIX, temp_dir, name));
	}
	err = da->change_dir(name);
	if (err != OK) {
		set_error(err);
		return Ref<DirAccess>();
	}

	da->is_temp_dir = true;
	da->keep_temp_dir = p_keep;
	da->temp_dir_path = da->get_current_dir(true);
	set_error(OK);
	return da;
}

DirAccess::~DirAccess() {
	if (!is_temp_dir || keep_temp_dir || !exists(temp_dir_path)) {
		return;
	}
	Ref<DirAccess> da = open(temp_dir_path);
	if (da.is_valid() && da->remove_contents_recursive() == OK) {
		remove_absolute(temp_dir_path);
	}
}

/* Script interface */

void DirAccess::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, "open", &DirAccess::_open);
	ClassDB::bind_static_method(cls, "get_open_error", &DirAccess::get_open_error);
	ClassDB::bind_static_method(cls, "create_temp", &DirAccess::_create_temp, Variant(String()), Variant(false));

	ClassDB::bind_method("list_dir_begin", &DirAccess::list_dir_begin);
	ClassDB::bind_method("get_next", &DirAccess::get_next_visible);
	ClassDB::bind_method("current_is_dir", &DirAccess::current_is_dir);
	ClassDB::bind_method("list_dir_end", &DirAccess::list_dir_end);
	ClassDB::bind_method("get_files", &DirAccess::get_files);
	ClassDB::bind_static_method(cls, "get_files_at", &DirAccess::get_files_at);
	ClassDB::bind_method("get_directories", &DirAccess::get_directories);
	ClassDB::bind_static_method(cls, "get_directories_at", &DirAccess::get_directories_at);
	ClassDB::bind_static_method(cls, "get_drive_count", &DirAccess::_get_drive_count);
	ClassDB::bind_static_method(cls, "get_drive_name", &DirAccess::get_drive_name);
	ClassDB::bind_static_method(cls, "get_drive_label", &DirAccess::_get_drive_label);
	ClassDB::bind_method("get_current_drive", &DirAccess::get_current_drive);
	ClassDB::bind_method("change_dir", &DirAccess::change_dir);
	ClassDB::bind_method("get_current_dir", &DirAccess::get_current_dir, Variant(true));
	ClassDB::bind_method("make_dir", &DirAccess::make_dir);
	ClassDB::bind_static_method(cls, "make_dir_absolute", &DirAccess::make_dir_absolute);
	ClassDB::bind_method("make_dir_recursive", &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method(cls, "make_dir_recursive_absolute", &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method("file_exists", &DirAccess::file_exists);
	ClassDB::bind_method("dir_exists", &DirAccess::dir_exists);
	ClassDB::bind_static_method(cls, "dir_exists_absolute", &DirAccess::dir_exists_absolute);
	ClassDB::bind_method("get_space_left", &DirAccess::get_space_left);
	ClassDB::bind_method("copy", &DirAccess::copy, Variant(-1));
	ClassDB::bind_static_method(cls, "copy_absolute", &DirAccess::copy_absolute, Variant(-1));
	ClassDB::bind_method("rename", &DirAccess::rename);
	ClassDB::bind_static_method(cls, "rename_absolute", &DirAccess::rename_absolute);
	ClassDB::bind_method("remove", &DirAccess::remove);
	ClassDB::bind_static_method(cls, "remove_absolute", &DirAccess::remove_absolute);
	ClassDB::bind_method("is_link", &DirAccess::is_link);
	ClassDB::bind_method("read_link", &DirAccess::read_link);
	ClassDB::bind_method("create_link", &DirAccess::create_link);
	ClassDB::bind_method("is_bundle", &DirAccess::is_bundle);
	ClassDB::bind_method("set_include_navigational", &DirAccess::set_include_navigational);
	ClassDB::bind_method("get_include_navigational", &DirAccess::get_include_navigational);
	ClassDB::bind_method("set_include_hidden", &DirAccess::set_include_hidden);
	ClassDB::bind_method("get_include_hidden", &DirAccess::get_include_hidden);
	ClassDB::bind_method("get_filesystem_type", &DirAccess::get_filesystem_type);
	ClassDB::bind_method("is_case_sensitive", &DirAccess::is_case_sensitive);
	ClassDB::bind_method("is_equivalent", &DirAccess::is_equivalent);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}
