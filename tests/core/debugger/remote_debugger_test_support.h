#pragma once

// What the remote debugger tests share: an environment whose operating-system
// object keeps real time (the peers' I/O threads sleep and read the clock
// while the test runs) and records its output from any thread; a debugging
// tool's end of a connection on the loopback interface, written with plain
// system sockets; a socket that serves bytes from memory; and reads of an
// error capture that other threads may be filling.

#include "core/config/project_settings.h"
#include "core/io/ip.h"
#include "core/io/logger.h"
#include "core/io/marshalls.h"
#include "core/io/net_socket.h"
#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "platform/linux/os_linux.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Keeps what reaches the logger chain, from any thread.
class LockedLogger : public Logger {
public:
	std::mutex mutex;
	std::vector<std::string> lines;

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		char text[512];
		vsnprintf(text, sizeof(text), p_format, p_list);
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(text);
	}
};

class RealClockOS : public OS_Linux {
public:
	LockedLogger *logger = nullptr;
	void set_verbose(bool p_verbose) { _verbose_stdout = p_verbose; }
	void record_output() {
		logger = memnew(LockedLogger);
		Vector<Logger *> loggers;
		loggers.push_back(logger);
		set_logger(memnew(CompositeLogger(loggers)));
	}
	// Whether some line that reached the loggers holds p_text.
	bool printed(const std::string &p_text) {
		std::lock_guard<std::mutex> lock(logger->mutex);
		for (const std::string &line : logger->lines) {
			if (line.find(p_text) != std::string::npos) {
				return true;
			}
		}
		return false;
	}
};

// Objects, the real-clock OS, the platform's resolver and, with p_settings,
// the process-wide settings store.
class DebuggerEnvironment {
public:
	ObjectEnvironment objects;
	RealClockOS *os = nullptr;
	IP *ip = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;

	explicit DebuggerEnvironment(bool p_settings = false) {
		os = memnew(RealClockOS);
		os->record_output();
		os->initialize();
		ip = IP::create();
		if (p_settings) {
			settings = memnew(ProjectSettings);
			queue = memnew(MessageQueue);
		}
	}
	~DebuggerEnvironment() {
		if (queue) {
			memdelete(queue);
		}
		if (settings) {
			memdelete(settings);
		}
		memdelete(ip);
		os->finalize();
		os->finalize_core();
		memdelete(os);
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}
	DebuggerEnvironment(const DebuggerEnvironment &) = delete;
	DebuggerEnvironment &operator=(const DebuggerEnvironment &) = delete;
};

// The reports a capture holds, read under the lock its handler runs under,
// so reports made on other threads are seen whole.
inline std::vector<ErrorCapture::Report> reports_of(const ErrorCapture &p_capture) {
	lock_global_mutex();
	std::vector<ErrorCapture::Report> copy = p_capture.reports();
	unlock_global_mutex();
	return copy;
}

// Whether some report's error text or message is p_text.
inline bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &r : reports_of(p_capture)) {
		if (r.message == p_text || r.error == p_text) {
			return true;
		}
	}
	return false;
}

// Repeats until p_done holds, for at most ten seconds of real time.
template <typename Done>
bool wait_for_real(Done p_done) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!p_done()) {
		if (std::chrono::steady_clock::now() > end) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// The encoding of a message as the debugger frames it: length, then payload.
inline std::vector<uint8_t> frame_of(const Variant &p_message) {
	int len = 0;
	EXPECT_EQ(encode_variant(p_message, nullptr, len, false), OK);
	std::vector<uint8_t> out(size_t(len) + 4);
	encode_variant(p_message, out.data() + 4, len, false);
	for (int i = 0; i < 4; i++) {
		out[i] = uint8_t(uint32_t(len) >> (8 * i));
	}
	return out;
}

// An Array holding one byte array, sized so the Array's encoding takes
// exactly p_size bytes (a multiple of 4, at least 16).
inline Array array_of_encoded_size(int p_size) {
	PackedByteArray bytes;
	bytes.resize(p_size - 16);
	memset(bytes.ptrw(), 0x5a, size_t(bytes.size()));
	Array arr;
	arr.push_back(bytes);
	return arr;
}

// Serialises tests that listen on one fixed port across processes (test
// programs of other builds may run at the same time).
class FixedPortLock {
	int fd = -1;

public:
	explicit FixedPortLock(int p_port) {
		const std::string path = "/tmp/quarn-test-port-" + std::to_string(p_port) + ".lock";
		fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
		if (fd >= 0) {
			flock(fd, LOCK_EX);
		}
	}
	~FixedPortLock() {
		if (fd >= 0) {
			flock(fd, LOCK_UN);
			::close(fd);
		}
	}
};

// The debugging tool's end: listens on a loopback port or a socket path,
// accepts one connection and exchanges raw bytes and frames over it.
class FakeFrontEnd {
	int listen_fd = -1;
	int conn_fd = -1;
	std::string path;

	static bool wait_fd(int p_fd, short p_events, int p_timeout_ms) {
		struct pollfd pfd = { p_fd, p_events, 0 };
		return ::poll(&pfd, 1, p_timeout_ms) > 0;
	}

public:
	int port = 0;

	// Port 0 takes any free port.
	bool listen_tcp(int p_port = 0) {
		listen_fd = socket(AF_INET, SOCK_STREAM, 0);
		const int one = 1;
		setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
		struct sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(uint16_t(p_port));
		if (bind(listen_fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(listen_fd, 4) != 0) {
			return false;
		}
		socklen_t len = sizeof(addr);
		getsockname(listen_fd, reinterpret_cast<struct sockaddr *>(&addr), &len);
		port = ntohs(addr.sin_port);
		return true;
	}

	bool listen_unix(const std::string &p_path) {
		path = p_path;
		unlink(path.c_str());
		listen_fd = socket(AF_UNIX, SOCK_STREAM, 0);
		struct sockaddr_un addr = {};
		addr.sun_family = AF_UNIX;
		strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
		return bind(listen_fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) == 0 && ::listen(listen_fd, 4) == 0;
	}

	bool accept_one(int p_timeout_ms = 10000) {
		if (!wait_fd(listen_fd, POLLIN, p_timeout_ms)) {
			return false;
		}
		conn_fd = accept(listen_fd, nullptr, nullptr);
		return conn_fd >= 0;
	}

	bool send_bytes(const void *p_data, size_t p_size) {
		const uint8_t *data = static_cast<const uint8_t *>(p_data);
		while (p_size > 0) {
			const ssize_t sent = ::send(conn_fd, data, p_size, MSG_NOSIGNAL);
			if (sent <= 0) {
				return false;
			}
			data += sent;
			p_size -= size_t(sent);
		}
		return true;
	}
	bool send_bytes(const std::vector<uint8_t> &p_bytes) { return send_bytes(p_bytes.data(), p_bytes.size()); }
	bool send_message(const Variant &p_message) { return send_bytes(frame_of(p_message)); }

	bool read_exact(void *p_buffer, size_t p_size, int p_timeout_ms = 10000) {
		uint8_t *out = static_cast<uint8_t *>(p_buffer);
		while (p_size > 0) {
			if (!wait_fd(conn_fd, POLLIN, p_timeout_ms)) {
				return false;
			}
			const ssize_t got = recv(conn_fd, out, p_size, 0);
			if (got <= 0) {
				return false;
			}
			out += got;
			p_size -= size_t(got);
		}
		return true;
	}

	// The next frame's payload, decoded; false when none came or it does
	// not decode whole.
	bool read_message(Variant &r_message, int p_timeout_ms = 10000) {
		uint8_t header[4];
		if (!read_exact(header, 4, p_timeout_ms)) {
			return false;
		}
		const uint32_t size = uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 24);
		std::vector<uint8_t> payload(size);
		if (!read_exact(payload.data(), size, p_timeout_ms)) {
			return false;
		}
		int used = 0;
		return decode_variant(r_message, payload.data(), int(size), &used, false) == OK && used == int(size);
	}

	// Whether the other end closed (read gives end of file) within the time.
	bool sees_close(int p_timeout_ms = 10000) {
		uint8_t scratch[4096];
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_timeout_ms);
		while (std::chrono::steady_clock::now() < end) {
			if (!wait_fd(conn_fd, POLLIN, 50)) {
				continue;
			}
			const ssize_t got = recv(conn_fd, scratch, sizeof(scratch), 0);
			if (got <= 0) {
				return true;
			}
		}
		return false;
	}

	void close_connection() {
		if (conn_fd >= 0) {
			::close(conn_fd);
			conn_fd = -1;
		}
	}

	~FakeFrontEnd() {
		close_connection();
		if (listen_fd >= 0) {
			::close(listen_fd);
		}
		if (!path.empty()) {
			unlink(path.c_str());
		}
	}
};

// A connected socket that serves the bytes it was given and keeps what is
// sent to it. Until `writable` is set, it is never ready for output. Only
// the peer's I/O thread drives it; the counters may be read from anywhere.
class MemorySocket : public NetSocket {
	QNCLASS(MemorySocket, NetSocket);

	bool open_flag = true;

public:
	std::vector<uint8_t> input;
	std::vector<uint8_t> output;
	std::atomic<size_t> read_pos { 0 };
	mutable std::atomic<int> polls { 0 };
	std::atomic<bool> writable { false };

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override { return OK; }
	void close() override { open_flag = false; }
	Error bind(const SocketAddress &p_addr) override { return OK; }
	Error listen(int p_max_pending) override { return FAILED; }
	Error connect_to_host(const SocketAddress &p_addr) override { return ERR_BUSY; }
	Error poll(PollType p_type, int p_timeout) const override {
		polls.fetch_add(1);
		const bool in = read_pos.load() < input.size();
		const bool out = writable.load();
		switch (p_type) {
			case POLL_TYPE_IN:
				return in ? OK : ERR_BUSY;
			case POLL_TYPE_OUT:
				return out ? OK : ERR_BUSY;
			case POLL_TYPE_IN_OUT:
				return (in || out) ? OK : ERR_BUSY;
		}
		return ERR_BUSY;
	}
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		const size_t pos = read_pos.load();
		const size_t count = std::min(size_t(p_len), input.size() - pos);
		if (count == 0) {
			r_read = 0;
			return ERR_BUSY;
		}
		memcpy(p_buffer, input.data() + pos, count);
		r_read = int(count);
		read_pos.store(pos + count);
		return OK;
	}
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) override { return ERR_BUSY; }
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override {
		output.insert(output.end(), p_buffer, p_buffer + p_len);
		r_sent = p_len;
		return OK;
	}
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override { return ERR_BUSY; }
	Ref<NetSocket> accept(SocketAddress &r_addr) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return int(input.size() - read_pos.load()); }
	Error get_socket_address(SocketAddress *r_addr) const override { return FAILED; }
	Error set_broadcasting_enabled(bool p_enabled) override { return OK; }
	void set_blocking_enabled(bool p_enabled) override {}
	void set_ipv6_only_enabled(bool p_enabled) override {}
	void set_tcp_no_delay_enabled(bool p_enabled) override {}
	void set_reuse_address_enabled(bool p_enabled) override {}
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override { return OK; }
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override { return OK; }

	// Makes the stream peers that are created next use sockets from p_make.
	static NetSocket *(*replace_factory(NetSocket *(*p_make)()))() {
		NetSocket *(*previous)() = _create;
		_create = p_make;
		return previous;
	}
};
