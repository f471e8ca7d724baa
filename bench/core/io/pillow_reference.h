#pragma once

// Times an operation inside Pillow (Debian package python3-pil): the system
// Python runs the setup once and then the timed statement in a loop, and
// prints the seconds of one run. Process start, the imports and the setup
// are not counted, so the figure is Pillow's own work. A negative result
// means Pillow could not be run.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pillow_reference {

inline double seconds_per_run(const std::string &p_setup, const std::string &p_statement, int p_runs) {
	char path[] = "/tmp/quarn_bench_pillow_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return -1;
	}
	std::string program = "import io, os, time\nfrom PIL import Image\n" + p_setup + "\n";
	program += "start = time.perf_counter()\nfor _ in range(" + std::to_string(p_runs) + "):\n    " + p_statement + "\n";
	program += "print((time.perf_counter() - start) / " + std::to_string(p_runs) + ")\n";
	const bool written = write(fd, program.data(), program.size()) == ssize_t(program.size());
	close(fd);
	double seconds = -1;
	if (written) {
		const std::string command = std::string("/usr/bin/python3 ") + path + " 2>/dev/null";
		FILE *pipe = popen(command.c_str(), "r");
		if (pipe) {
			char line[128];
			if (fgets(line, sizeof(line), pipe)) {
				seconds = std::strtod(line, nullptr);
			}
			if (pclose(pipe) != 0) {
				seconds = -1;
			}
		}
	}
	unlink(path);
	return seconds;
}

} // namespace pillow_reference
