#include "platform/linux/os_linux.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "platform/linux/dir_access_linux.h"
#include "platform/linux/elf_section.h"
#include "platform/linux/file_access_linux.h"
#include "platform/linux/file_access_linux_pipe.h"
#include "platform/linux/ip_unix.h"
#include "platform/linux/net_socket_unix.h"

#include "core/io/file_access.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace os_linux_local {

uint64_t monotonic_usec() {
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return uint64_t(ts.tv_sec) * 1000000ULL + uint64_t(ts.tv_nsec) / 1000ULL;
}

// Names the calling thread. Linux keeps at most 15 bytes of a name, so a
// longer one is cut at the last whole character that fits.
Error set_thread_name(const String &p_name) {
	const CharString utf8 = p_name.utf8();
	const char *bytes = utf8.get_data();
	int length = utf8.length();
	if (length > 15) {
		length = 15;
		while (length > 0 && (uint8_t(bytes[length]) & 0xC0) == 0x80) {
			length--;
		}
	}
	char name[16];
	memcpy(name, bytes, length);
	name[length] = 0;
	return pthread_setname_np(pthread_self(), name) == 0 ? OK : ERR_INVALID_PARAMETER;
}

OS::StdHandleType handle_type(int p_fd) {
	struct stat info;
	if (fstat(p_fd, &info) != 0) {
		return OS::STD_HANDLE_INVALID;
	}
	if (isatty(p_fd)) {
		return OS::STD_HANDLE_CONSOLE;
	}
	if (S_ISREG(info.st_mode)) {
		return OS::STD_HANDLE_FILE;
	}
	if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
		return OS::STD_HANDLE_PIPE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

// The program and its arguments as the C argument vector of a new process.
// The byte strings live as long as this object, which must not outlive the
// path and the list it was made from.
struct ArgumentVector {
	const String &path;
	const List<String> &arguments;
	LocalVector<CharString> texts;
	LocalVector<char *> pointers;

	ArgumentVector(const String &p_path, const List<String> &p_arguments) :
			path(p_path), arguments(p_arguments) {
		texts.reserve(uint32_t(p_arguments.size()) + 1);
		texts.push_back(p_path.utf8());
		for (const String &argument : p_arguments) {
			texts.push_back(argument.utf8());
		}
		pointers.reserve(texts.size() + 1);
		for (const CharString &text : texts) {
			pointers.push_back(const_cast<char *>(text.get_data()));
		}
		pointers.push_back(nullptr);
	}

	const char *program() const { return texts[0].get_data(); }
	char *const *argv() { return pointers.ptr(); }

	// The program and its arguments joined by spaces, for reports: only
	// made when a start fails.
	String command_line() const {
		String line = path;
		for (const String &argument : arguments) {
			line += " ";
			line += argument;
		}
		return line;
	}
};

// Appends bytes of a child's output to r_pipe as UTF-8 text. Without a lock
// the bytes are decoded straight into r_pipe; with one they are decoded
// first, so that the lock is held only for the append.
void append_pipe_text(String *r_pipe, Mutex *p_mutex, const char *p_bytes, int p_count) {
	if (p_count <= 0) {
		return;
	}
	if (!p_mutex) {
		r_pipe->append_utf8(p_bytes, p_count);
		return;
	}
	const String text = String::from_utf8(p_bytes, p_count);
	MutexLock lock(*p_mutex);
	*r_pipe += text;
}

int exit_code_of(int p_status) {
	return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : -1;
}

// Waits for the child to end; false when it could not be waited for.
bool wait_for(pid_t p_pid, int &r_status) {
	while (waitpid(p_pid, &r_status, 0) < 0) {
		if (errno != EINTR) {
			return false;
		}
	}
	return true;
}

} // namespace os_linux_local

void OS_Linux::initialize() {
	Thread::PlatformFunctions functions;
	functions.set_name = &os_linux_local::set_thread_name;
	Thread::set_platform_functions(functions);

	process_map = memnew(ProcessMap);
	process_map->insert(getpid(), ProcessInfo());

	FileAccessLinux::make_default();
	FileAccessLinuxPipe::make_default();
	DirAccessLinux::make_default();
	NetSocketUnix::setup();
	IPUnix::make_default();
}

void OS_Linux::initialize_input_devices() {
}

void OS_Linux::finalize() {
	// A main loop still set at shutdown goes with the platform objects.
	delete_main_loop();
}

void OS_Linux::finalize_core() {
	NetSocketUnix::cleanup();

	MutexLock lock(process_map_lock);
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
}

bool OS_Linux::check_internal_feature_support(const String &p_feature) {
	return p_feature == "pc" || p_feature == "linuxbsd";
}

Vector<String> OS_Linux::get_video_adapter_driver_info() const {
	return Vector<String>();
}

String OS_Linux::read_string_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0, String());
	if (get_stdin_type() == STD_HANDLE_INVALID) {
		return String();
	}
	Vector<char> buffer;
	buffer.resize(p_buffer_size);
	const ssize_t count = read(STDIN_FILENO, buffer.ptrw(), size_t(p_buffer_size));
	if (count <= 0) {
		return String();
	}
	return String::from_utf8(buffer.ptr(), int(count)).replace("\r\n", "\n").rstrip("\n");
}

PackedByteArray OS_Linux::read_buffer_from_stdin(int64_t p_buffer_size) {
	ERR_FAIL_COND_V(p_buffer_size <= 0, Vector<uint8_t>());
	PackedByteArray buffer;
	buffer.resize(p_buffer_size);
	const ssize_t count = read(STDIN_FILENO, buffer.ptrw(), size_t(p_buffer_size));
	if (count <= 0) {
		return PackedByteArray();
	}
	buffer.resize(count);
	return buffer;
}

OS::StdHandleType OS_Linux::get_stdin_type() const {
	return os_linux_local::handle_type(STDIN_FILENO);
}

OS::StdHandleType OS_Linux::get_stdout_type() const {
	return os_linux_local::handle_type(STDOUT_FILENO);
}

OS::StdHandleType OS_Linux::get_stderr_type() const {
	return os_linux_local::handle_type(STDERR_FILENO);
}

namespace os_linux_local {

// Runs on whatever thread the signal picks: it only raises a flag, which the
// next script line run applies.
void debugger_interrupt(int) {
	ScriptDebugger::request_console_break();
}

} // namespace os_linux_local

void OS_Linux::install_debugger_interrupt_handler() {
	struct sigaction action = {};
	action.sa_handler = &os_linux_local::debugger_interrupt;
	sigemptyset(&action.sa_mask);
	// A read waiting at the debugger's prompt goes on after the signal.
	action.sa_flags = SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
}

Error OS_Linux::get_entropy(uint8_t *r_buffer, int p_bytes) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	int filled = 0;
	while (filled < p_bytes) {
		const ssize_t count = getrandom(r_buffer + filled, size_t(p_bytes - filled), 0);
		if (count < 0 && errno == EINTR) {
			continue;
		}
		ERR_FAIL_COND_V(count <= 0, FAILED);
		filled += int(count);
	}
	return OK;
}

Error OS_Linux::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	os_linux_local::ArgumentVector arguments(p_path, p_arguments);

	int pipe_fds[2] = { -1, -1 };
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (r_pipe) {
		if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
			posix_spawn_file_actions_destroy(&actions);
			ERR_FAIL_V(ERR_CANT_FORK);
		}
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
		if (p_read_stderr) {
			posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
		}
	}

	pid_t pid = 0;
	const int ret = posix_spawnp(&pid, arguments.program(), &actions, nullptr, arguments.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (ret != 0) {
		if (r_pipe) {
			close(pipe_fds[0]);
			close(pipe_fds[1]);
		}
		ERR_FAIL_COND_V_MSG(ret != 0, ERR_CANT_FORK, "Could not create child process: " + arguments.command_line());
	}

	if (r_pipe) {
		close(pipe_fds[1]);
		// Output is handed on a line at a time: bytes after the last line end
		// read so far wait for the next chunk (or the end).
		constexpr int CHUNK_SIZE = 4096;
		// Kept from read to read; it only grows for a line longer than it
		// already holds.
		LocalVector<char> buffer;
		int buffered = 0;
		while (true) {
			if (buffer.size() < uint32_t(buffered + CHUNK_SIZE)) {
				buffer.resize_uninitialized(uint32_t(buffered + CHUNK_SIZE));
			}
			char *bytes = buffer.ptr();
			const ssize_t count = read(pipe_fds[0], bytes + buffered, CHUNK_SIZE);
			if (count < 0 && errno == EINTR) {
				continue;
			}
			if (count <= 0) {
				break;
			}
			const int chunk_start = buffered;
			buffered += int(count);
			int line_end = buffered - 1;
			while (line_end >= chunk_start && bytes[line_end] != '\n') {
				line_end--;
			}
			if (line_end >= chunk_start) {
				const int complete = line_end + 1;
				os_linux_local::append_pipe_text(r_pipe, p_pipe_mutex, bytes, complete);
				memmove(bytes, bytes + complete, buffered - complete);
				buffered -= complete;
			}
		}
		os_linux_local::append_pipe_text(r_pipe, p_pipe_mutex, buffer.ptr(), buffered);
		close(pipe_fds[0]);
	}

	int status = 0;
	const bool waited = os_linux_local::wait_for(pid, status);
	if (r_exitcode) {
		*r_exitcode = waited ? os_linux_local::exit_code_of(status) : -1;
	}
	return OK;
}

Dictionary OS_Linux::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	os_linux_local::ArgumentVector arguments(p_path, p_arguments);

	// The child's input, output and error streams; the parent keeps the
	// other ends, which the child does not inherit.
	int pipe_in[2] = { -1, -1 };
	int pipe_out[2] = { -1, -1 };
	int pipe_err[2] = { -1, -1 };
	const auto close_all = [&]() {
		for (int *pipe_fds : { pipe_in, pipe_out, pipe_err }) {
			for (int i = 0; i < 2; i++) {
				if (pipe_fds[i] >= 0) {
					close(pipe_fds[i]);
				}
			}
		}
	};
	if (pipe2(pipe_in, O_CLOEXEC) != 0 || pipe2(pipe_out, O_CLOEXEC) != 0 || pipe2(pipe_err, O_CLOEXEC) != 0) {
		close_all();
		ERR_FAIL_V_MSG(ret, "Could not create the pipes of a child process.");
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipe_in[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_out[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_err[1], STDERR_FILENO);
	pid_t pid = 0;
	const int spawned = posix_spawnp(&pid, arguments.program(), &actions, nullptr, arguments.argv(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		close_all();
		ERR_FAIL_V_MSG(ret, "Could not create child process: " + arguments.command_line());
	}

	// The child's ends belong to the child now.
	close(pipe_in[0]);
	close(pipe_out[1]);
	close(pipe_err[1]);
	{
		MutexLock lock(process_map_lock);
		if (process_map) {
			process_map->insert(pid, ProcessInfo());
		}
	}

	Ref<FileAccessLinuxPipe> main_pipe;
	main_pipe.instantiate();
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);
	Ref<FileAccessLinuxPipe> err_pipe;
	err_pipe.instantiate();
	err_pipe->open_existing(pipe_err[0], -1, p_blocking);

	ret["stdio"] = main_pipe;
	ret["stderr"] = err_pipe;
	ret["pid"] = int64_t(pid);
	return ret;
}

Error OS_Linux::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	os_linux_local::ArgumentVector arguments(p_path, p_arguments);

	pid_t pid = 0;
	const int ret = posix_spawnp(&pid, arguments.program(), nullptr, nullptr, arguments.argv(), environ);
	ERR_FAIL_COND_V_MSG(ret != 0, ERR_CANT_FORK, "Could not create child process: " + arguments.command_line());

	if (r_child_id) {
		*r_child_id = pid;
	}
	MutexLock lock(process_map_lock);
	if (process_map) {
		process_map->insert(pid, ProcessInfo());
	}
	return OK;
}

void OS_Linux::_update_process(ProcessID p_pid, ProcessInfo &r_info) const {
	if (!r_info.is_running || p_pid == getpid()) {
		return;
	}
	int status = 0;
	const pid_t result = waitpid(pid_t(p_pid), &status, WNOHANG);
	if (result == pid_t(p_pid)) {
		r_info.is_running = false;
		r_info.exit_code = os_linux_local::exit_code_of(status);
	}
}

Error OS_Linux::kill(const ProcessID &p_pid) {
	MutexLock lock(process_map_lock);
	const ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (info) {
		const bool is_own = p_pid == getpid();
		const bool was_reaped = !info->is_running;
		process_map->erase(p_pid);
		if (was_reaped) {
			// The process has ended and its number may belong to another one
			// by now.
			return FAILED;
		}
		if (::kill(pid_t(p_pid), SIGKILL) != 0) {
			return FAILED;
		}
		if (!is_own) {
			int status = 0;
			os_linux_local::wait_for(pid_t(p_pid), status);
		}
		return OK;
	}
	return ::kill(pid_t(p_pid), SIGKILL) == 0 ? OK : FAILED;
}

int OS_Linux::get_process_id() const {
	return getpid();
}

bool OS_Linux::is_process_running(const ProcessID &p_pid) const {
	MutexLock lock(process_map_lock);
	ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (!info) {
		return false;
	}
	_update_process(p_pid, *info);
	return info->is_running;
}

int OS_Linux::get_process_exit_code(const ProcessID &p_pid) const {
	MutexLock lock(process_map_lock);
	ProcessInfo *info = process_map ? process_map->getptr(p_pid) : nullptr;
	if (!info) {
		return -1;
	}
	_update_process(p_pid, *info);
	return info->is_running ? -1 : info->exit_code;
}

bool OS_Linux::has_environment(const String &p_var) const {
	return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Linux::get_environment(const String &p_var) const {
	const char *value = getenv(p_var.utf8().get_data());
	return value ? String::from_utf8(value) : String();
}

void OS_Linux::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.find_char('=') != -1, "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
	setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1);
}

void OS_Linux::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.find_char('=') != -1, "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
	unsetenv(p_var.utf8().get_data());
}

namespace os_linux_local {

// The folder of the running executable: where a library missing at its own
// path is looked for next.
String executable_dir(const OS *p_os) {
	String path = p_os->get_executable_path();
	if (path.is_empty()) {
		char buffer[4096];
		const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
		if (length > 0) {
			buffer[length] = '\0';
			path = String::from_utf8(buffer);
		}
	}
	return path.get_base_dir();
}

String last_dl_error() {
	const char *text = dlerror();
	return text ? String::from_utf8(text) : String();
}

} // namespace os_linux_local

Error OS_Linux::open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data) {
	String path = p_path;
	if (!FileAccess::exists(path)) {
		// Beside the executable, by file name.
		path = os_linux_local::executable_dir(this).path_join(p_path.get_file());
	}
	ERR_FAIL_COND_V(!FileAccess::exists(path), ERR_FILE_NOT_FOUND);

	// The dependencies first: the library then finds them loaded under their
	// names. Their handles are dropped once the library holds them.
	LocalVector<void *> dependencies;
	if (p_data && p_data->dependencies) {
		for (const String &dependency : *p_data->dependencies) {
			void *handle = dlopen(dependency.utf8().get_data(), RTLD_NOW | RTLD_LOCAL);
			if (handle) {
				dependencies.push_back(handle);
			}
		}
	}
	p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW | RTLD_LOCAL);
	const String error = p_library_handle ? String() : os_linux_local::last_dl_error();
	for (void *handle : dependencies) {
		dlclose(handle);
	}
	ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, error));

	if (p_data && p_data->resolved_path) {
		*p_data->resolved_path = path;
	}
	return OK;
}

Error OS_Linux::close_dynamic_library(void *p_library_handle) {
	if (dlclose(p_library_handle) != 0) {
		return FAILED;
	}
	return OK;
}

Error OS_Linux::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	dlerror(); // Clears an earlier error.
	p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
	const char *error = dlerror();
	if (error != nullptr || p_symbol_handle == nullptr) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, error ? String::from_utf8(error) : String()));
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

String OS_Linux::get_name() const {
	return "Linux";
}

String OS_Linux::get_distribution_name() const {
	return get_name();
}

String OS_Linux::get_version() const {
	struct utsname info;
	if (uname(&info) != 0) {
		return String();
	}
	return String::from_utf8(info.release);
}

OS::DateTime OS_Linux::get_datetime(bool p_utc) const {
	const time_t now = time(nullptr);
	struct tm parts;
	if (p_utc) {
		gmtime_r(&now, &parts);
	} else {
		localtime_r(&now, &parts);
	}
	DateTime result;
	result.year = int64_t(parts.tm_year) + 1900;
	result.month = parts.tm_mon + 1;
	result.day = uint8_t(parts.tm_mday);
	result.weekday = uint8_t(parts.tm_wday);
	result.hour = uint8_t(parts.tm_hour);
	result.minute = uint8_t(parts.tm_min);
	result.second = uint8_t(parts.tm_sec);
	result.dst = !p_utc && parts.tm_isdst > 0;
	return result;
}

OS::TimeZoneInfo OS_Linux::get_time_zone_info() const {
	const time_t now = time(nullptr);
	struct tm parts;
	localtime_r(&now, &parts);
	TimeZoneInfo info;
	info.bias = int32_t(parts.tm_gmtoff / 60);
	info.name = parts.tm_zone ? String::from_utf8(parts.tm_zone) : String();
	return info;
}

double OS_Linux::get_unix_time() const {
	struct timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	return double(ts.tv_sec) + double(ts.tv_nsec) / 1000000000.0;
}

void OS_Linux::delay_usec(uint32_t p_usec) const {
	struct timespec request;
	request.tv_sec = p_usec / 1000000;
	request.tv_nsec = long(p_usec % 1000000) * 1000;
	struct timespec remaining;
	while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
		request = remaining;
	}
}

uint64_t OS_Linux::get_ticks_usec() const {
	return os_linux_local::monotonic_usec() - ticks_start;
}

String OS_Linux::get_locale() const {
	// The first locale variable that is set names the user's language, as
	// language[_territory][.codeset][@modifier].
	static const char *const variables[] = { "LC_ALL", "LC_MESSAGES", "LANG" };
	for (const char *variable : variables) {
		const char *value = getenv(variable);
		if (!value || !value[0]) {
			continue;
		}
		String locale = String::from_utf8(value);
		const int end = locale.find_char('.');
		if (end != -1) {
			locale = locale.left(end);
		}
		const int modifier = locale.find_char('@');
		if (modifier != -1) {
			locale = locale.left(modifier);
		}
		if (locale.is_empty() || locale == "C" || locale == "POSIX") {
			break;
		}
		return locale.replace_char('-', '_');
	}
	return "en";
}

OS_Linux::OS_Linux() {
	ticks_start = os_linux_local::monotonic_usec();
}

OS_Linux::~OS_Linux() {
	if (process_map) {
		memdelete(process_map);
		process_map = nullptr;
	}
}

void OS_Linux::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

void OS_Linux::delete_main_loop() {
	if (main_loop) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}

MainLoop *OS_Linux::get_main_loop() const {
	return main_loop;
}

Error OS_Linux::shell_open(const String &p_uri) {
	List<String> args;
	args.push_back(p_uri);
	return create_process("xdg-open", args);
}

Dictionary OS_Linux::get_memory_info() const {
	Dictionary meminfo = OS::get_memory_info();

	FILE *file = fopen("/proc/meminfo", "r");
	if (file) {
		char line[256];
		while (fgets(line, sizeof(line), file)) {
			char name[64];
			long long kilobytes = 0;
			if (sscanf(line, "%63[^:]: %lld kB", name, &kilobytes) != 2) {
				continue;
			}
			const int64_t bytes = int64_t(kilobytes) * 1024;
			if (strcmp(name, "MemTotal") == 0) {
				meminfo["physical"] = bytes;
			} else if (strcmp(name, "MemFree") == 0) {
				meminfo["free"] = bytes;
			} else if (strcmp(name, "MemAvailable") == 0) {
				meminfo["available"] = bytes;
			}
		}
		fclose(file);
	}

	pthread_attr_t attributes;
	if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
		void *stack_address = nullptr;
		size_t stack_size = 0;
		if (pthread_attr_getstack(&attributes, &stack_address, &stack_size) == 0 && stack_size > 0) {
			meminfo["stack"] = int64_t(stack_size);
		}
		pthread_attr_destroy(&attributes);
	}
	return meminfo;
}

String OS_Linux::get_data_dir() const {
	const String xdg = get_environment("XDG_DATA_HOME");
	// A relative XDG_DATA_HOME is invalid and ignored.
	if (xdg.begins_with("/")) {
		return xdg;
	}
	const String home = get_environment("HOME");
	if (home.begins_with("/")) {
		return home.path_join(".local/share");
	}
	return ".";
}

String OS_Linux::get_user_data_dir_for(const String &p_user_dir) const {
	return get_data_dir().path_join(p_user_dir);
}

String OS_Linux::get_temp_dir() const {
	// The temporary directory named by TMPDIR when it is an absolute path,
	// else /tmp.
	const char *tmpdir = getenv("TMPDIR");
	if (tmpdir && tmpdir[0] == '/') {
		String dir = String::from_utf8(tmpdir);
		while (dir.length() > 1 && dir.ends_with("/")) {
			dir = dir.substr(0, dir.length() - 1);
		}
		return dir;
	}
	return "/tmp";
}

uint64_t OS_Linux::get_embedded_pck_offset() const {
	return elf_section_file_offset("/proc/self/exe", "pck");
}

namespace os_linux_local {

// p_size bytes in the encoding p_from, converted to the encoding p_to. False
// with an error report when the names are unknown or the bytes invalid.
bool iconv_convert(const char *p_from, const char *p_to, const uint8_t *p_data, size_t p_size, LocalVector<uint8_t> &r_out) {
	iconv_t converter = iconv_open(p_to, p_from);
	ERR_FAIL_COND_V_MSG(converter == iconv_t(-1), false, "Conversion failed: Unknown encoding");
	r_out.clear();
	r_out.resize(p_size * 4 + 16);
	char *in = const_cast<char *>(reinterpret_cast<const char *>(p_data));
	size_t in_left = p_size;
	size_t written = 0;
	bool ok = true;
	int error_code = 0;
	// A final call with no input flushes any shift state.
	for (bool flushing = false;;) {
		char *out = reinterpret_cast<char *>(r_out.ptr()) + written;
		size_t out_left = r_out.size() - written;
		const size_t result = flushing ? iconv(converter, nullptr, nullptr, &out, &out_left) : iconv(converter, &in, &in_left, &out, &out_left);
		written = r_out.size() - out_left;
		if (result != size_t(-1)) {
			if (flushing) {
				break;
			}
			flushing = true;
			continue;
		}
		if (errno == E2BIG) {
			r_out.resize(r_out.size() * 2);
			continue;
		}
		ok = false;
		error_code = errno;
		break;
	}
	iconv_close(converter);
	ERR_FAIL_COND_V_MSG(!ok, false, vformat("Conversion failed: %s", String::from_utf8(strerror(error_code))));
	r_out.resize(written);
	return true;
}

CharString iconv_encoding_name(const String &p_encoding) {
	return p_encoding.is_empty() ? CharString("UTF-8") : p_encoding.utf8();
}

} // namespace os_linux_local

String OS_Linux::multibyte_to_string(const String &p_encoding, const PackedByteArray &p_array) const {
	using namespace os_linux_local;
	LocalVector<uint8_t> wide;
	if (!iconv_convert(iconv_encoding_name(p_encoding).get_data(), "UTF-32LE", p_array.ptr(), size_t(p_array.size()), wide)) {
		return String();
	}
	String text;
	const int length = int(wide.size() / 4);
	text.resize_uninitialized(length + 1);
	char32_t *dst = text.ptrw();
	for (int i = 0; i < length; i++) {
		const uint8_t *unit = &wide[i * 4];
		dst[i] = char32_t(unit[0] | (uint32_t(unit[1]) << 8) | (uint32_t(unit[2]) << 16) | (uint32_t(unit[3]) << 24));
	}
	dst[length] = 0;
	return text;
}

PackedByteArray OS_Linux::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	using namespace os_linux_local;
	LocalVector<uint8_t> bytes;
	const PackedByteArray wide = p_string.to_utf32_buffer();
	if (!iconv_convert("UTF-32LE", iconv_encoding_name(p_encoding).get_data(), wide.ptr(), size_t(wide.size()), bytes)) {
		return PackedByteArray();
	}
	PackedByteArray result;
	result.resize(int64_t(bytes.size()));
	if (bytes.size()) {
		memcpy(result.ptrw(), bytes.ptr(), bytes.size());
	}
	return result;
}
