#include "platform/linux/file_access_linux_pipe.h"

#include "core/os/os.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_access_linux_pipe_local {

bool set_non_blocking(int p_fd) {
	const int flags = fcntl(p_fd, F_GETFL);
	return flags >= 0 && fcntl(p_fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace file_access_linux_pipe_local

Ref<FileAccess> FileAccessLinuxPipe::create_pipe() {
	return memnew(FileAccessLinuxPipe);
}

void FileAccessLinuxPipe::make_default() {
	FileAccess::set_create_func(ACCESS_PIPE, &FileAccessLinuxPipe::create_pipe);
}

Error FileAccessLinuxPipe::open_internal(const String &p_path, int p_mode_flags) {
	close();
	given_path = p_path;

	// One name inside the temporary directory: separators become "_", so
	// the name cannot reach another directory.
	const String name = p_path.replace("pipe://", "").replace("/", "_");
	if (name.is_empty() || name == "." || name == "..") {
		error_state = ERR_FILE_BAD_PATH;
		return error_state;
	}
	const OS *os = OS::get_singleton();
	pipe_path = (os ? os->get_temp_dir() : String("/tmp")).path_join(name);
	const CharString path = pipe_path.utf8();

	if (mkfifo(path.get_data(), 0600) != 0 && errno != EEXIST) {
		error_state = ERR_FILE_CANT_OPEN;
		return error_state;
	}
	// Opened for reading and writing, a FIFO never waits for a peer. Only a
	// FIFO of our own is used: a planted link, file or foreign pipe is not.
	int handle;
	do {
		handle = ::open(path.get_data(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
	} while (handle < 0 && errno == EINTR);
	if (handle < 0) {
		error_state = ERR_FILE_CANT_OPEN;
		return error_state;
	}
	struct stat info;
	if (fstat(handle, &info) != 0 || !S_ISFIFO(info.st_mode) || info.st_uid != geteuid()) {
		::close(handle);
		error_state = ERR_FILE_CANT_OPEN;
		return error_state;
	}

	fd[0] = handle;
	fd[1] = handle;
	error_state = OK;
	return OK;
}

Error FileAccessLinuxPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
	close();
	given_path = String();
	fd[0] = p_rfd;
	fd[1] = p_wfd;
	if (!p_blocking) {
		for (int i = 0; i < 2; i++) {
			if (fd[i] >= 0) {
				file_access_linux_pipe_local::set_non_blocking(fd[i]);
			}
		}
	}
	error_state = OK;
	return OK;
}

void FileAccessLinuxPipe::close() {
	if (fd[1] >= 0 && fd[1] != fd[0]) {
		::close(fd[1]);
	}
	if (fd[0] >= 0) {
		::close(fd[0]);
	}
	fd[0] = -1;
	fd[1] = -1;
}

bool FileAccessLinuxPipe::is_open() const {
	return fd[0] >= 0 || fd[1] >= 0;
}

String FileAccessLinuxPipe::get_path() const {
	return given_path;
}

String FileAccessLinuxPipe::get_path_absolute() const {
	return given_path;
}

uint64_t FileAccessLinuxPipe::get_length() const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
	int waiting = 0;
	ERR_FAIL_COND_V(ioctl(fd[0], FIONREAD, &waiting) != 0, 0);
	return uint64_t(waiting);
}

uint64_t FileAccessLinuxPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	// One read: what is waiting, up to p_length bytes.
	ssize_t got;
	do {
		got = p_length > 0 ? ::read(fd[0], p_dst, size_t(p_length)) : 0;
	} while (got < 0 && errno == EINTR);
	const uint64_t total = got > 0 ? uint64_t(got) : 0;
	error_state = total == p_length ? OK : ERR_FILE_CANT_READ;
	return total;
}

bool FileAccessLinuxPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);

	uint64_t total = 0;
	while (total < p_length) {
		const ssize_t put = ::write(fd[1], p_src + total, size_t(p_length - total));
		if (put > 0) {
			total += uint64_t(put);
			continue;
		}
		if (put < 0 && errno == EINTR) {
			continue;
		}
		break; // The pipe is full (EAGAIN) or broken.
	}
	error_state = total == p_length ? OK : ERR_FILE_CANT_WRITE;
	return total == p_length;
}

Error FileAccessLinuxPipe::get_error() const {
	return error_state;
}

FileAccessLinuxPipe::~FileAccessLinuxPipe() {
	close();
}
