// Running a short program to its end and collecting its output: through the
// script-facing OS (argument conversion, the core's spawn, pipe reading and
// wait) against posix_spawn, a pipe read and waitpid called directly.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/core_bind.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench_core_bind {

struct Setup {
	OS_Linux *os = nullptr;
	core_bind::OS *os_bind = nullptr;

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		os_bind = memnew(core_bind::OS);
	}
};

Setup &setup() {
	static Setup instance;
	return instance;
}

void BM_BoundExecute(benchmark::State &state) {
	core_bind::OS *os_bind = setup().os_bind;
	Vector<String> arguments;
	arguments.push_back("bench");
	for (auto _ : state) {
		Array output;
		const int code = os_bind->execute("/bin/echo", arguments, output);
		benchmark::DoNotOptimize(code);
		benchmark::DoNotOptimize(output.size());
	}
}
BENCHMARK(BM_BoundExecute)->UseRealTime();

void BM_DirectPosixSpawn(benchmark::State &state) {
	char program[] = "/bin/echo";
	char argument[] = "bench";
	char *argv[] = { program, argument, nullptr };
	for (auto _ : state) {
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0) {
			state.SkipWithError("pipe");
			break;
		}
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
		pid_t pid = 0;
		const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		std::string output;
		char buffer[4096];
		ssize_t count = 0;
		while (spawned == 0 && ((count = read(fds[0], buffer, sizeof(buffer))) > 0 || (count < 0 && errno == EINTR))) {
			if (count > 0) {
				output.append(buffer, size_t(count));
			}
		}
		close(fds[0]);
		int status = 0;
		if (spawned == 0) {
			waitpid(pid, &status, 0);
		}
		benchmark::DoNotOptimize(status);
		benchmark::DoNotOptimize(output.size());
	}
}
BENCHMARK(BM_DirectPosixSpawn)->UseRealTime();

// The wrapper adds the list conversion, the UTF-8 decoding and the output
// array to the spawn: well under a tenth of a process start.
QUARN_BENCH_PAIR(BM_BoundExecute, BM_DirectPosixSpawn, 1.1);

} // namespace bench_core_bind

QUARN_BENCH_PAIRS_MAIN();
