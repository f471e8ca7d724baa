#pragma once

// The environment of the networking tests: objects, the test operating-system
// object (whose clock moves only when the test moves it) with the platform's
// socket and resolver factories, and the resolver itself. Peers on the other
// end are python3 scripts run as child processes. Everything stays on the
// loopback interface.

#include "core/io/ip.h"
#include "core/io/net_socket.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

class NetEnvironment {
public:
	ObjectEnvironment objects;
	TestOS *os = nullptr;
	IP *ip = nullptr;

	NetEnvironment() {
		os = memnew(TestOS);
		os->record_output(); // Reports are checked through captures.
		os->initialize();
		ip = IP::create();
	}
	~NetEnvironment() {
		memdelete(ip);
		os->finalize();
		os->finalize_core();
		memdelete(os);
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}
	NetEnvironment(const NetEnvironment &) = delete;
	NetEnvironment &operator=(const NetEnvironment &) = delete;
};

// A resolver that knows no name at all.
class NoNamesIP : public IP {
	QNCLASS(NoNamesIP, IP);

	static IP *make() { return memnew(NoNamesIP); }

public:
	static IP *replace(IP *p_current) {
		memdelete(p_current);
		_create = &NoNamesIP::make;
		return IP::create();
	}
	void _platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {}
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {}
};

// Whether the loopback interface has an IPv6 address.
inline bool has_ipv6_loopback() {
	const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
	if (fd < 0) {
		return false;
	}
	struct sockaddr_in6 addr = {};
	addr.sin6_family = AF_INET6;
	addr.sin6_addr = in6addr_loopback;
	const bool ok = bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) == 0;
	close(fd);
	return ok;
}

// A python3 script run as a child process, its standard output read line by
// line. The script gets its arguments after "-c".
class PythonPeer {
	FILE *out = nullptr;

public:
	static bool available() { return access("/usr/bin/python3", X_OK) == 0; }

	// Starts the script; p_args are appended to the command line as given
	// (quote them in the caller when needed).
	bool start(const std::string &p_script, const std::string &p_args = "") {
		ScratchFile script_file;
		const std::string path = std::string(script_file.path()) + ".py";
		{
			std::FILE *f = std::fopen(path.c_str(), "w");
			if (f == nullptr) {
				return false;
			}
			std::fputs(p_script.c_str(), f);
			std::fclose(f);
		}
		script_path = path;
		const std::string command = "exec /usr/bin/python3 " + path + " " + p_args;
		out = popen(command.c_str(), "r");
		return out != nullptr;
	}

	// The next line the script printed, without its line end; "" at the end.
	std::string read_line() {
		std::string line;
		if (out == nullptr) {
			return line;
		}
		int c = 0;
		while ((c = std::fgetc(out)) != EOF && c != '\n') {
			line.push_back(char(c));
		}
		return line;
	}

	// Waits for the script to end; true when it exited with 0.
	bool finish() {
		if (out == nullptr) {
			return false;
		}
		const int status = pclose(out);
		out = nullptr;
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}

	~PythonPeer() {
		if (out != nullptr) {
			pclose(out);
		}
		if (!script_path.empty()) {
			unlink(script_path.c_str());
		}
	}

	std::string script_path;
};

#define QUARN_SKIP_WITHOUT_PYTHON()                                 \
	if (!PythonPeer::available()) {                                 \
		GTEST_SKIP() << "the tool \"/usr/bin/python3\" is missing"; \
	} else                                                          \
		((void)0)
