#pragma once

// Runs a system digest tool (md5sum, sha1sum, sha256sum) over bytes and
// returns the hexadecimal digest it prints ("" when the tool could not run).

#include "tool_support.h"

#include <string>

inline std::string digest_with_tool(const std::string &p_tool, const std::string &p_bytes) {
	std::string out;
	if (!run_tool(p_tool, p_bytes, &out)) {
		return "";
	}
	const size_t space = out.find(' ');
	return space == std::string::npos ? std::string() : out.substr(0, space);
}
