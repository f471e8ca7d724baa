#pragma once

// Runs the qhull programs (Debian package qhull-bin) as reference judges for
// the geometry tests.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace qhull_support {

// Whether the program can be found on the search path.
inline bool available(const char *p_program) {
	std::string command = std::string("command -v ") + p_program + " >/dev/null 2>&1";
	return std::system(command.c_str()) == 0;
}

// The first p_dimension coordinates of each point, in qhull's input format.
template <typename Points>
std::string points_input(int p_dimension, const Points &p_points) {
	std::ostringstream in;
	in.precision(9);
	in << p_dimension << "\n"
	   << p_points.size() << "\n";
	for (const auto &p : p_points) {
		for (int i = 0; i < p_dimension; i++) {
			in << (i ? " " : "") << double(p[i]);
		}
		in << "\n";
	}
	return in.str();
}

// Runs p_command (a qhull program with its options) on p_input and returns its
// standard output (with its error output appended) in r_output. False with
// r_error set when the program cannot be run or fails.
inline bool run(const std::string &p_command, const std::string &p_input, std::string &r_output, std::string &r_error) {
	char path[] = "/tmp/quarn_qhull_XXXXXX";
	int fd = mkstemp(path);
	if (fd < 0) {
		r_error = "cannot create a temporary file";
		return false;
	}
	bool written = write(fd, p_input.data(), p_input.size()) == ssize_t(p_input.size());
	close(fd);
	if (!written) {
		unlink(path);
		r_error = "cannot write the temporary file";
		return false;
	}

	std::string command = p_command + " < " + path + " 2>&1";
	FILE *pipe = popen(command.c_str(), "r");
	if (!pipe) {
		unlink(path);
		r_error = "cannot run " + p_command;
		return false;
	}
	r_output.clear();
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		r_output.append(buffer, got);
	}
	int status = pclose(pipe);
	unlink(path);
	if (status != 0) {
		r_error = p_command + " failed: " + r_output;
		return false;
	}
	return true;
}

// Reads the output of qdelaunay's "i" option: the facet count, then one line
// of corner indices per facet. Each facet goes into r_facets with its indices
// sorted, for comparison without order.
template <typename Facet>
bool read_facets(const std::string &p_output, std::set<Facet> &r_facets, std::string &r_error) {
	std::istringstream out(p_output);
	int count = 0;
	if (!(out >> count)) {
		r_error = "unexpected qdelaunay output: " + p_output;
		return false;
	}
	for (int i = 0; i < count; i++) {
		Facet f;
		for (auto &index : f) {
			if (!(out >> index)) {
				r_error = "unexpected qdelaunay output: " + p_output;
				return false;
			}
		}
		std::sort(f.begin(), f.end());
		r_facets.insert(f);
	}
	return true;
}

} // namespace qhull_support
