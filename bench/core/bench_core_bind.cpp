// Running a program to its end and collecting its output: through the
// script-facing OS (argument conversion, the core's spawn, pipe reading and
// wait) against posix_spawn, a pipe read and waitpid called directly. Both
// sides start the same program with the same arguments and read its output
// in reads of the same size; the wrapper also turns the bytes into text.
// Case 0 is a short program with one line of output, where starting the
// process is nearly all of the time; case 1 prints about 1.3 MB in some
// 320 reads, where reading and decoding the output count.

#include "bench/bench_pairs.h"
#include "bench/core/object/object_bench_support.h"

#include "core/base/memory.h"
#include "core/core_bind.h"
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
	ObjectBenchEnvironment environment;
	OS_Linux *os = nullptr;
	core_bind::OS *os_bind = nullptr;

	Setup() {
		os = memnew(OS_Linux);
		os->initialize();
		os_bind = memnew(core_bind::OS);
	}
	~Setup() {
		memdelete(os_bind);
		os->finalize_core();
		memdelete(os);
	}
	Setup(const Setup &) = delete;
	Setup &operator=(const Setup &) = delete;
};

// The program of each case with its arguments.
struct Command {
	const char *program;
	const char *arguments[3];
};

const Command commands[] = {
	{ "/bin/echo", { "bench", nullptr, nullptr } },
	{ "/usr/bin/seq", { "1", "200000", nullptr } },
};

Setup &setup() {
	static Setup instance;
	return instance;
}

void BM_BoundExecute(benchmark::State &state) {
	core_bind::OS *os_bind = setup().os_bind;
	const Command &command = commands[state.range(0)];
	const String program = command.program;
	Vector<String> arguments;
	for (const char *argument : command.arguments) {
		if (argument) {
			arguments.push_back(argument);
		}
	}
	for (auto _ : state) {
		Array output;
		const int code = os_bind->execute(program, arguments, output);
		benchmark::DoNotOptimize(code);
		benchmark::DoNotOptimize(output.size());
	}
}
BENCHMARK(BM_BoundExecute)->Arg(0)->Arg(1)->MinWarmUpTime(0.2)->UseRealTime();

void BM_DirectPosixSpawn(benchmark::State &state) {
	const Command &command = commands[state.range(0)];
	char *argv[5] = { const_cast<char *>(command.program) };
	for (int i = 0; i < 3; i++) {
		argv[i + 1] = const_cast<char *>(command.arguments[i]);
	}
	const char *program = command.program;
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
BENCHMARK(BM_DirectPosixSpawn)->Arg(0)->Arg(1)->MinWarmUpTime(0.2)->UseRealTime();

// Both sides start programs for a while before they are timed: the first
// process starts of a run are slower (the machine waking up, caches), and
// that should not fall on whichever side runs first. For a fair figure run
// with --benchmark_repetitions and --benchmark_enable_random_interleaving.
//
// The wrapper adds the list conversion, the UTF-8 decoding and the output
// array to the spawn: well under a tenth of a process start, and of reading
// a large output.
QUARN_BENCH_PAIR(BM_BoundExecute, BM_DirectPosixSpawn, 1.1);

} // namespace bench_core_bind

QUARN_BENCH_PAIRS_MAIN();
