#include "platform/linux/file_access_linux.h"

#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace file_access_linux_local {

const char *const USER_NAMESPACE = "user.";

String working_directory() {
	char buffer[PATH_MAX];
	if (getcwd(buffer, sizeof(buffer)) == nullptr) {
		return String();
	}
	return String::from_utf8(buffer);
}

// Opens with POSIX flags and wraps the descriptor in a C stream; errno tells
// why when the result is null.
FILE *open_stream(const CharString &p_path, int p_flags, mode_t p_permissions, const char *p_mode) {
	int fd;
	do {
		fd = ::open(p_path.get_data(), p_flags | O_CLOEXEC, p_permissions);
	} while (fd < 0 && errno == EINTR);
	if (fd < 0) {
		return nullptr;
	}
	FILE *stream = fdopen(fd, p_mode);
	if (stream == nullptr) {
		const int saved = errno;
		::close(fd);
		errno = saved;
	}
	return stream;
}

Error open_error(int p_errno) {
	return p_errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
}

CharString attribute_name(const String &p_name) {
	return (String(USER_NAMESPACE) + p_name).utf8();
}

} // namespace file_access_linux_local

Ref<FileAccess> FileAccessLinux::create_linux() {
	return memnew(FileAccessLinux);
}

void FileAccessLinux::make_default() {
	FileAccess::set_create_func(ACCESS_RESOURCES, &FileAccessLinux::create_linux);
	FileAccess::set_create_func(ACCESS_USERDATA, &FileAccessLinux::create_linux);
	FileAccess::set_create_func(ACCESS_FILESYSTEM, &FileAccessLinux::create_linux);
}

String FileAccessLinux::fix_path(const String &p_path) const {
	const String path = FileAccess::fix_path(p_path);
	if (path.is_empty() || !path.is_relative_path()) {
		return path;
	}
	return file_access_linux_local::working_directory().path_join(path);
}

bool FileAccessLinux::_stat(const String &p_path, struct stat &r_stat) const {
	const String path = fix_path(p_path);
	return !path.is_empty() && stat(path.utf8().get_data(), &r_stat) == 0;
}

Error FileAccessLinux::open_internal(const String &p_path, int p_mode_flags) {
	using namespace file_access_linux_local;
	_close();

	given_path = p_path;
	open_path = fix_path(p_path);

	int flags;
	const char *mode;
	switch (p_mode_flags) {
		case READ:
			flags = O_RDONLY;
			mode = "rb";
			break;
		case WRITE:
			flags = O_WRONLY | O_CREAT | O_TRUNC;
			mode = "wb";
			break;
		case READ_WRITE:
			flags = O_RDWR;
			mode = "rb+";
			break;
		case WRITE_READ:
			flags = O_RDWR | O_CREAT | O_TRUNC;
			mode = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	struct stat info;
	if (open_path.is_empty() || (stat(open_path.utf8().get_data(), &info) == 0 && S_ISDIR(info.st_mode))) {
		return ERR_FILE_CANT_OPEN;
	}

	if (p_mode_flags == WRITE && is_backup_save_enabled()) {
		// The temporary file beside the target is made exclusively, so no
		// other file or link is ever written through.
		const OS *os = OS::get_singleton();
		uint64_t n = os ? os->get_ticks_usec() : 0;
		while (true) {
			const String candidate = open_path + String::num_uint64(n) + ".tmp";
			f = open_stream(candidate.utf8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, "wb");
			if (f) {
				swap_target = open_path;
				open_path = candidate;
				break;
			}
			if (errno != EEXIST) {
				error_state = ERR_FILE_CANT_WRITE;
				return FAILED;
			}
			n++;
		}
	} else {
		f = open_stream(open_path.utf8(), flags, 0666, mode);
	}

	if (f == nullptr) {
		error_state = open_error(errno);
		swap_target = String();
		return error_state;
	}
	// A seek before any transfer lets the stream know its offset, so that
	// asking for the position needs no system call afterwards.
	fseeko(f, 0, SEEK_SET);
	open_mode = p_mode_flags;
	last_io = 0;
	write_failed = false;
	error_state = OK;
	return OK;
}

Error FileAccessLinux::create_exclusive(const String &p_path) {
	_close();
	given_path = p_path;
	open_path = fix_path(p_path);
	if (open_path.is_empty()) {
		return ERR_FILE_BAD_PATH;
	}
	f = file_access_linux_local::open_stream(open_path.utf8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, "wb");
	if (f == nullptr) {
		error_state = errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
		return error_state;
	}
	open_mode = WRITE;
	last_io = 0;
	write_failed = false;
	error_state = OK;
	return OK;
}

void FileAccessLinux::_close() {
	if (f == nullptr) {
		return;
	}
	if (fclose(f) != 0) {
		write_failed = true;
		error_state = ERR_FILE_CANT_WRITE;
	}
	f = nullptr;

	if (swap_target.is_empty()) {
		return;
	}
	const CharString temporary = open_path.utf8();
	const String target = swap_target;
	swap_target = String();
	if (write_failed) {
		// The target keeps its old content rather than a partial one.
		unlink(temporary.get_data());
		ERR_FAIL_MSG(vformat("Safe save of '%s' failed while writing; the file is unchanged.", target));
	}
	if (::rename(temporary.get_data(), target.utf8().get_data()) != 0) {
		ERR_FAIL_MSG(vformat("Safe save of '%s' failed: the written data stay in '%s'.", target, open_path));
	}
}

void FileAccessLinux::close() {
	_close();
}

bool FileAccessLinux::is_open() const {
	return f != nullptr;
}

String FileAccessLinux::get_path() const {
	return given_path;
}

String FileAccessLinux::get_path_absolute() const {
	return open_path;
}

void FileAccessLinux::check_errors(bool p_write) const {
	error_state = OK;
	if (ferror(f)) {
		if (p_write) {
			error_state = ERR_FILE_CANT_WRITE;
			write_failed = true;
			return;
		}
		error_state = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		error_state = ERR_FILE_EOF;
	}
}

void FileAccessLinux::seek(uint64_t p_position) {
	ERR_FAIL_NULL(f);
	if (p_position <= uint64_t(INT64_MAX) && !feof(f) && ftello(f) == off_t(p_position)) {
		// The stream stands there already. A real seek would throw its
		// buffer away and read the same bytes again; the end-of-file flag,
		// which a seek clears, is not set. `last_io` keeps the last
		// direction, so a change of direction still gets its flush or zero
		// seek.
		return;
	}
	last_io = 0;
	if (p_position > uint64_t(INT64_MAX) || fseeko(f, off_t(p_position), SEEK_SET) != 0) {
		check_errors(false);
	}
}

void FileAccessLinux::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(f);
	last_io = 0;
	if (fseeko(f, off_t(p_position), SEEK_END) != 0) {
		check_errors(false);
	}
}

uint64_t FileAccessLinux::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const off_t position = ftello(f);
	if (position < 0) {
		check_errors(false);
	}
	return uint64_t(position);
}

uint64_t FileAccessLinux::get_length() const {
	ERR_FAIL_NULL_V(f, 0);
	// With no buffered write that could lie past the end, and no end-of-file
	// flag for the seeks below to clear, a regular file's length is its size
	// now, and asking leaves the stream's buffer whole.
	if (__fpending(f) == 0 && !feof(f)) {
		struct stat info;
		if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode)) {
			return uint64_t(info.st_size);
		}
	}
	FileAccessLinux *self = const_cast<FileAccessLinux *>(this);
	const uint64_t position = get_position();
	self->seek_end(0);
	const uint64_t length = get_position();
	self->seek(position);
	return length;
}

bool FileAccessLinux::eof_reached() const {
	return f != nullptr && feof(f);
}

uint64_t FileAccessLinux::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V(f, -1);
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	if (open_mode == READ_WRITE || open_mode == WRITE_READ) {
		// A read may not follow a write without a flush between them.
		if (last_io == 2) {
			fflush(f);
		}
		last_io = 1;
	}
	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	check_errors(false);
	return read;
}

uint8_t FileAccessLinux::get_8() const {
	ERR_FAIL_NULL_V(f, 0);
	if (open_mode == READ_WRITE || open_mode == WRITE_READ) {
		if (last_io == 2) {
			fflush(f);
		}
		last_io = 1;
	}
	const int c = getc_unlocked(f);
	if (c == EOF) {
		check_errors(false);
		return 0;
	}
	error_state = OK;
	return uint8_t(c);
}

String FileAccessLinux::get_line() const {
	if (f == nullptr || open_mode != READ) {
		return FileAccess::get_line();
	}
	// The bytes go to a buffer inside the call, and only a long line moves
	// on to the heap.
	char local[256];
	LocalVector<char> heap;
	size_t count = 0;
	int c = getc_unlocked(f);
	while (c != EOF && c != '\n' && c != '\0') {
		if (c == '\r') {
			// CR LF is one line end; after a lone CR the next byte is left
			// for the next line, and a CR at the very end leaves the end
			// of the file for the next read to find.
			const int next = getc_unlocked(f);
			if (next == EOF) {
				clearerr(f);
			} else if (next != '\n') {
				ungetc(next, f);
			}
			break;
		}
		if (count < sizeof(local)) {
			local[count] = char(c);
		} else {
			if (count == sizeof(local)) {
				heap.resize(sizeof(local));
				memcpy(heap.ptr(), local, sizeof(local));
			}
			heap.push_back(char(c));
		}
		count++;
		c = getc_unlocked(f);
	}
	check_errors(false);
	String text;
	text.append_utf8(count > sizeof(local) ? heap.ptr() : local, int(count));
	return text;
}

bool FileAccessLinux::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V(f, false);
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	if (open_mode == READ_WRITE || open_mode == WRITE_READ) {
		// A write may not follow a read without a seek between them.
		if (last_io == 1 && error_state != ERR_FILE_EOF) {
			fseeko(f, 0, SEEK_CUR);
		}
		last_io = 2;
	}
	const bool written = fwrite(p_src, 1, size_t(p_length), f) == p_length;
	check_errors(true);
	if (!written) {
		write_failed = true;
	}
	return written;
}

Error FileAccessLinux::get_error() const {
	return error_state;
}

void FileAccessLinux::flush() {
	ERR_FAIL_NULL(f);
	if (fflush(f) != 0) {
		error_state = ERR_FILE_CANT_WRITE;
		write_failed = true;
	}
	if (last_io == 2) {
		last_io = 0;
	}
}

Error FileAccessLinux::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	fflush(f);
	if (ftruncate(fileno(f), off_t(p_length)) == 0) {
		return OK;
	}
	switch (errno) {
		case EACCES:
		case EBADF:
			return ERR_FILE_CANT_OPEN;
		case ENOSPC:
			return ERR_OUT_OF_MEMORY;
		case EINVAL:
			return ERR_INVALID_PARAMETER;
		default:
			return FAILED;
	}
}

bool FileAccessLinux::file_exists(const String &p_path) {
	struct stat info;
	return _stat(p_path, info) && !S_ISDIR(info.st_mode);
}

uint64_t FileAccessLinux::_get_modified_time(const String &p_file) {
	struct stat info;
	if (!_stat(p_file, info)) {
		return 0;
	}
	return uint64_t(info.st_mtime);
}

uint64_t FileAccessLinux::_get_access_time(const String &p_file) {
	struct stat info;
	if (!_stat(p_file, info)) {
		ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
	}
	return uint64_t(info.st_atime);
}

int64_t FileAccessLinux::_get_size(const String &p_file) {
	struct stat info;
	if (!_stat(p_file, info) || S_ISDIR(info.st_mode)) {
		ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
	}
	return int64_t(info.st_size);
}

uint32_t FileAccessLinux::_get_unix_permissions(const String &p_file) {
	struct stat info;
	if (!_stat(p_file, info)) {
		ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file);
	}
	return uint32_t(info.st_mode & 07777);
}

Error FileAccessLinux::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	const String path = fix_path(p_file);
	return chmod(path.utf8().get_data(), mode_t(p_permissions & 07777)) == 0 ? OK : FAILED;
}

bool FileAccessLinux::_get_hidden_attribute(const String &p_file) {
	// Hidden files are those whose name begins with a dot.
	const String name = fix_path(p_file).get_file();
	return name.begins_with(".") && name != "." && name != "..";
}

Error FileAccessLinux::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return ERR_UNAVAILABLE;
}

bool FileAccessLinux::_get_read_only_attribute(const String &p_file) {
	struct stat info;
	if (!_stat(p_file, info)) {
		ERR_FAIL_V_MSG(false, "Failed to get attributes for: " + p_file);
	}
	return (info.st_mode & S_IWUSR) == 0;
}

Error FileAccessLinux::_set_read_only_attribute(const String &p_file, bool p_ro) {
	struct stat info;
	if (!_stat(p_file, info)) {
		ERR_FAIL_V_MSG(FAILED, "Failed to get attributes for: " + p_file);
	}
	const mode_t mode = p_ro ? (info.st_mode & ~mode_t(0222)) : (info.st_mode | S_IWUSR);
	const bool ok = chmod(fix_path(p_file).utf8().get_data(), mode & 07777) == 0;
	ERR_FAIL_COND_V_MSG(!ok, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

PackedByteArray FileAccessLinux::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), PackedByteArray());
	const CharString path = fix_path(p_file).utf8();
	const CharString name = file_access_linux_local::attribute_name(p_attribute_name);
	PackedByteArray data;
	// The attribute may change between the size query and the read.
	for (int attempt = 0; attempt < 4; attempt++) {
		const ssize_t size = getxattr(path.get_data(), name.get_data(), nullptr, 0);
		if (size <= 0 || data.resize(size) != OK) {
			return PackedByteArray();
		}
		const ssize_t read = getxattr(path.get_data(), name.get_data(), data.ptrw(), size_t(size));
		if (read >= 0) {
			data.resize(read);
			return data;
		}
		if (errno != ERANGE) {
			break;
		}
	}
	return PackedByteArray();
}

Error FileAccessLinux::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
	const CharString path = fix_path(p_file).utf8();
	const CharString name = file_access_linux_local::attribute_name(p_attribute_name);
	const uint8_t no_data = 0;
	const void *bytes = p_data.is_empty() ? static_cast<const void *>(&no_data) : static_cast<const void *>(p_data.ptr());
	return setxattr(path.get_data(), name.get_data(), bytes, size_t(p_data.size()), 0) == 0 ? OK : FAILED;
}

Error FileAccessLinux::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
	const CharString path = fix_path(p_file).utf8();
	const CharString name = file_access_linux_local::attribute_name(p_attribute_name);
	return removexattr(path.get_data(), name.get_data()) == 0 ? OK : FAILED;
}

PackedStringArray FileAccessLinux::_get_extended_attributes_list(const String &p_file) {
	const CharString path = fix_path(p_file).utf8();
	PackedStringArray list;
	const ssize_t size = listxattr(path.get_data(), nullptr, 0);
	if (size <= 0) {
		return list;
	}
	Vector<char> names;
	if (names.resize(size) != OK) {
		return list;
	}
	const ssize_t got = listxattr(path.get_data(), names.ptrw(), size_t(size));
	const size_t prefix = strlen(file_access_linux_local::USER_NAMESPACE);
	// The names follow each other, each ended by a zero byte.
	for (ssize_t i = 0; i < got;) {
		const char *name = names.ptr() + i;
		const size_t len = strnlen(name, size_t(got - i));
		if (len > prefix && strncmp(name, file_access_linux_local::USER_NAMESPACE, prefix) == 0) {
			list.push_back(String::from_utf8(name + prefix, int(len - prefix)));
		}
		i += ssize_t(len) + 1;
	}
	return list;
}

FileAccessLinux::~FileAccessLinux() {
	_close();
}
