#pragma once

// Runs a system digest tool (md5sum, sha1sum, sha256sum) over bytes and
// returns the hexadecimal digest it prints ("" when the tool could not run).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline std::string digest_with_tool(const std::string &p_tool, const std::string &p_bytes) {
	char path[] = "/tmp/quarn_digest_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return "";
	}
	close(fd);
	{
		std::ofstream f(path, std::ios::binary);
		f.write(p_bytes.data(), std::streamsize(p_bytes.size()));
	}
	const std::string command = p_tool + " < " + path;
	std::string out;
	FILE *pipe = popen(command.c_str(), "r");
	if (pipe) {
		char buf[256];
		while (fgets(buf, sizeof(buf), pipe)) {
			out += buf;
		}
		pclose(pipe);
	}
	unlink(path);
	const size_t space = out.find(' ');
	return space == std::string::npos ? std::string() : out.substr(0, space);
}
