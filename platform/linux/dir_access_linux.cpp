#include "platform/linux/dir_access_linux.h"

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dir_access_linux_local {

bool stat_path(const String &p_path, struct stat &r_info) {
	return !p_path.is_empty() && stat(p_path.utf8().get_data(), &r_info) == 0;
}

// Whether p_path is p_root or lies inside it.
bool inside(const String &p_path, const String &p_root) {
	return p_path == p_root || p_path.begins_with(p_root.ends_with("/") ? p_root : p_root + "/");
}

} // namespace dir_access_linux_local

Ref<DirAccess> DirAccessLinux::create_linux() {
	return memnew(DirAccessLinux);
}

void DirAccessLinux::make_default() {
	DirAccess::set_create_func(ACCESS_RESOURCES, &DirAccessLinux::create_linux);
	DirAccess::set_create_func(ACCESS_USERDATA, &DirAccessLinux::create_linux);
	DirAccess::set_create_func(ACCESS_FILESYSTEM, &DirAccessLinux::create_linux);
}

DirAccessLinux::DirAccessLinux() {
	char buffer[PATH_MAX];
	current_dir = getcwd(buffer, sizeof(buffer)) ? String::from_utf8(buffer) : String("/");
}

DirAccessLinux::~DirAccessLinux() {
	list_dir_end();
}

String DirAccessLinux::fix_path(const String &p_path) const {
	String path = DirAccess::fix_path(p_path);
	if (path.is_relative_path()) {
		path = current_dir.path_join(path);
	}
	return path.simplify_path();
}

Error DirAccessLinux::list_dir_begin() {
	_cisdir = false;
	_cishidden = false;
	list_dir_end();
	dir_stream = opendir(current_dir.utf8().get_data());
	return dir_stream ? OK : ERR_CANT_OPEN;
}

String DirAccessLinux::get_next() {
	if (!dir_stream) {
		return String();
	}
	const dirent *entry = readdir(dir_stream);
	if (entry == nullptr) {
		list_dir_end();
		return String();
	}
	const String name = String::from_utf8(entry->d_name);
	if (entry->d_type == DT_DIR) {
		_cisdir = true;
	} else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
		// A link to a directory lists as a directory.
		struct stat info;
		_cisdir = dir_access_linux_local::stat_path(current_dir.path_join(name), info) && S_ISDIR(info.st_mode);
	} else {
		_cisdir = false;
	}
	_cishidden = name.begins_with(".") && name != "." && name != "..";
	return name;
}

bool DirAccessLinux::current_is_dir() const {
	return _cisdir;
}

bool DirAccessLinux::current_is_hidden() const {
	return _cishidden;
}

void DirAccessLinux::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
		dir_stream = nullptr;
	}
}

int DirAccessLinux::get_drive_count() {
	return 1;
}

String DirAccessLinux::get_drive(int p_drive) {
	return p_drive == 0 ? String("/") : String();
}

Error DirAccessLinux::change_dir(const String &p_dir) {
	const String target = fix_path(p_dir);
	struct stat info;
	if (!dir_access_linux_local::stat_path(target, info) || !S_ISDIR(info.st_mode)) {
		return ERR_INVALID_PARAMETER;
	}
	const String root = _get_root_path();
	if (!root.is_empty() && !dir_access_linux_local::inside(target, root.simplify_path())) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = target;
	return OK;
}

String DirAccessLinux::get_current_dir(bool p_include_drive) const {
	const String root = _get_root_path().simplify_path();
	if (!root.is_empty() && dir_access_linux_local::inside(current_dir, root)) {
		String rest = current_dir.substr(root.length());
		if (rest.begins_with("/")) {
			rest = rest.substr(1);
		}
		return _get_root_string() + rest;
	}
	return current_dir;
}

Error DirAccessLinux::make_dir(const String &p_dir) {
	const String path = fix_path(p_dir);
	if (mkdir(path.utf8().get_data(), 0777) == 0) {
		return OK;
	}
	return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

bool DirAccessLinux::file_exists(const String &p_file) {
	struct stat info;
	return dir_access_linux_local::stat_path(fix_path(p_file), info) && !S_ISDIR(info.st_mode);
}

bool DirAccessLinux::dir_exists(const String &p_dir) {
	struct stat info;
	return dir_access_linux_local::stat_path(fix_path(p_dir), info) && S_ISDIR(info.st_mode);
}

uint64_t DirAccessLinux::get_space_left() {
	struct statvfs info;
	if (statvfs(current_dir.utf8().get_data(), &info) != 0) {
		return 0;
	}
	return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

Error DirAccessLinux::rename(const String &p_from, const String &p_to) {
	const String from = fix_path(p_from);
	const String to = fix_path(p_to);
	return ::rename(from.utf8().get_data(), to.utf8().get_data()) == 0 ? OK : FAILED;
}

Error DirAccessLinux::remove(const String &p_name) {
	const CharString path = fix_path(p_name).utf8();
	struct stat info;
	if (lstat(path.get_data(), &info) != 0) {
		return FAILED;
	}
	// A link is removed itself, never its target.
	const int result = S_ISDIR(info.st_mode) ? rmdir(path.get_data()) : unlink(path.get_data());
	return result == 0 ? OK : FAILED;
}

bool DirAccessLinux::is_link(const String &p_file) {
	struct stat info;
	return lstat(fix_path(p_file).utf8().get_data(), &info) == 0 && S_ISLNK(info.st_mode);
}

String DirAccessLinux::read_link(const String &p_file) {
	const String path = fix_path(p_file);
	char buffer[PATH_MAX + 1];
	const ssize_t length = readlink(path.utf8().get_data(), buffer, PATH_MAX);
	if (length < 0) {
		return path;
	}
	return String::from_utf8(buffer, int(length));
}

Error DirAccessLinux::create_link(const String &p_source, const String &p_target) {
	const String source = fix_path(p_source);
	const String target = fix_path(p_target);
	return symlink(source.utf8().get_data(), target.utf8().get_data()) == 0 ? OK : FAILED;
}

String DirAccessLinux::get_filesystem_type() const {
	struct statfs info;
	if (statfs(current_dir.utf8().get_data(), &info) != 0) {
		return String();
	}
	// The magic numbers of <linux/magic.h>.
	switch (uint64_t(info.f_type)) {
		case 0xEF53:
			return "EXT4";
		case 0x01021994:
			return "TMPFS";
		case 0x9123683E:
			return "BTRFS";
		case 0x58465342:
			return "XFS";
		case 0x794C7630:
			return "OVERLAYFS";
		case 0x6969:
			return "NFS";
		case 0x4D44:
			return "FAT";
		case 0x2011BAB0:
			return "EXFAT";
		case 0x5346544E:
			return "NTFS";
		case 0x65735546:
			return "FUSE";
		case 0x9FA0:
			return "PROC";
		default:
			return "UNKNOWN";
	}
}

bool DirAccessLinux::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	struct stat a;
	struct stat b;
	if (!dir_access_linux_local::stat_path(fix_path(p_path_a), a) || !dir_access_linux_local::stat_path(fix_path(p_path_b), b)) {
		return DirAccess::is_equivalent(p_path_a, p_path_b);
	}
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
