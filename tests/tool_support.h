#pragma once

// Runs outside programs for tests that compare against them. A test whose
// tool is missing skips itself: QUARN_SKIP_WITHOUT_TOOL("gzip").

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// True when the program is found on the search path.
inline bool tool_available(const std::string &p_name) {
	const std::string command = "command -v '" + p_name + "' >/dev/null 2>&1";
	return std::system(command.c_str()) == 0;
}

#define QUARN_SKIP_WITHOUT_TOOL(m_name)                               \
	if (!tool_available(m_name)) {                                    \
		GTEST_SKIP() << "the tool \"" << (m_name) << "\" is missing"; \
	} else                                                            \
		((void)0)

// A temporary file that is removed when it goes out of scope.
class ScratchFile {
	std::string file_path;

public:
	ScratchFile() {
		char path[] = "/tmp/quarn_tool_XXXXXX";
		const int fd = mkstemp(path);
		if (fd >= 0) {
			close(fd);
			file_path = path;
		}
	}
	~ScratchFile() {
		if (!file_path.empty()) {
			unlink(file_path.c_str());
		}
	}
	ScratchFile(const ScratchFile &) = delete;
	ScratchFile &operator=(const ScratchFile &) = delete;

	bool ok() const { return !file_path.empty(); }
	const std::string &path() const { return file_path; }

	bool write(const std::string &p_bytes) const {
		std::ofstream f(file_path, std::ios::binary | std::ios::trunc);
		f.write(p_bytes.data(), std::streamsize(p_bytes.size()));
		return bool(f);
	}
	std::string read() const {
		std::ifstream f(file_path, std::ios::binary);
		std::ostringstream s;
		s << f.rdbuf();
		return s.str();
	}
};

// Runs a shell command with p_input on its standard input and its standard
// output into r_output (both as bytes). True when the command exits with 0.
inline bool run_tool(const std::string &p_command, const std::string &p_input, std::string *r_output) {
	ScratchFile in, out;
	if (!in.ok() || !out.ok() || !in.write(p_input)) {
		return false;
	}
	const std::string command = p_command + " < " + in.path() + " > " + out.path() + " 2>/dev/null";
	const int status = std::system(command.c_str());
	if (r_output) {
		*r_output = out.read();
	}
	return status == 0;
}

// Whether a committed generated file is what its generator writes now: runs
// the repository's generator script (p_script, from the repository root) with
// a scratch output file and compares that with the committed p_generated,
// byte for byte. Both paths are relative to the repository root.
inline ::testing::AssertionResult matches_generator_output(const std::string &p_script, const std::string &p_generated) {
	ScratchFile out;
	if (!out.ok()) {
		return ::testing::AssertionFailure() << "no scratch file";
	}
	const std::string root = std::string(QUARN_TESTS_DIR) + "/..";
	const std::string command = "cd '" + root + "' && python3 " + p_script + " '" + out.path() + "' >/dev/null";
	if (std::system(command.c_str()) != 0) {
		return ::testing::AssertionFailure() << p_script << " failed";
	}
	std::ifstream f(root + "/" + p_generated, std::ios::binary);
	std::ostringstream committed;
	committed << f.rdbuf();
	if (committed.str() != out.read()) {
		return ::testing::AssertionFailure() << p_generated << " differs from what " << p_script << " writes";
	}
	return ::testing::AssertionSuccess();
}
