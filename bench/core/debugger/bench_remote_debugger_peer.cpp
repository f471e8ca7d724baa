// The remote debugger's connection with 8 MiB messages on the loopback
// interface: the peer sending (encoding into its frame buffer on its I/O
// thread) while a plain socket reads the frames, and the peer receiving
// frames that a plain socket writes. The plain pair moves the same frames
// between two plain sockets. Real time; the byte rate is the payload's.

#include "bench/bench_pairs.h"
#include "bench/core/io/net_bench_support.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant_pools.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench_remote_debugger_peer {

// The payload's encoded size: 8 MiB less the frame's 4-byte length.
constexpr int PAYLOAD = (8 << 20) - 4;
constexpr int MESSAGES = 8;

// The operating-system object with its socket and resolver factories.
net_bench_support::Environment &setup() {
	return net_bench_support::environment();
}

// One message whose encoding takes PAYLOAD bytes: an Array of one byte array.
Array big_message() {
	PackedByteArray bytes;
	bytes.resize(PAYLOAD - 16);
	memset(bytes.ptrw(), 0x5a, size_t(bytes.size()));
	Array arr;
	arr.push_back(bytes);
	return arr;
}

std::vector<uint8_t> frame_of(const Array &p_message) {
	int len = 0;
	encode_variant(p_message, nullptr, len, false);
	std::vector<uint8_t> out(size_t(len) + 4);
	encode_variant(p_message, out.data() + 4, len, false);
	for (int i = 0; i < 4; i++) {
		out[i] = uint8_t(uint32_t(len) >> (8 * i));
	}
	return out;
}

int listen_loopback(int &r_port) {
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	struct sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr));
	listen(fd, 4);
	socklen_t len = sizeof(addr);
	getsockname(fd, reinterpret_cast<struct sockaddr *>(&addr), &len);
	r_port = ntohs(addr.sin_port);
	return fd;
}

int connect_loopback(int p_port) {
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	struct sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	addr.sin_port = htons(uint16_t(p_port));
	connect(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr));
	return fd;
}

void read_all(int p_fd, size_t p_bytes) {
	std::vector<uint8_t> buf(1 << 20);
	while (p_bytes > 0) {
		const ssize_t got = recv(p_fd, buf.data(), std::min(buf.size(), p_bytes), 0);
		if (got <= 0) {
			return;
		}
		p_bytes -= size_t(got);
	}
}

void write_all(int p_fd, const uint8_t *p_data, size_t p_bytes) {
	while (p_bytes > 0) {
		const ssize_t sent = send(p_fd, p_data, p_bytes, MSG_NOSIGNAL);
		if (sent <= 0) {
			return;
		}
		p_data += sent;
		p_bytes -= size_t(sent);
	}
}

void peer_send(benchmark::State &state) {
	setup();
	int port = 0;
	const int listener = listen_loopback(port);
	Ref<RemoteDebuggerPeer> peer = RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(port));
	const int conn = accept(listener, nullptr, nullptr);
	const Array message = big_message();
	for (auto _ : state) {
		std::thread reader([&]() { read_all(conn, size_t(MESSAGES) * (PAYLOAD + 4)); });
		for (int i = 0; i < MESSAGES; i++) {
			peer->put_message(message);
		}
		reader.join();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * MESSAGES * PAYLOAD);
	peer->close();
	close(conn);
	close(listener);
}
BENCHMARK(peer_send)->Unit(benchmark::kMillisecond)->UseRealTime();

void peer_receive(benchmark::State &state) {
	setup();
	int port = 0;
	const int listener = listen_loopback(port);
	Ref<RemoteDebuggerPeer> peer = RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(port));
	const int conn = accept(listener, nullptr, nullptr);
	const std::vector<uint8_t> frame = frame_of(big_message());
	for (auto _ : state) {
		std::thread writer([&]() {
			for (int i = 0; i < MESSAGES; i++) {
				write_all(conn, frame.data(), frame.size());
			}
		});
		for (int got = 0; got < MESSAGES;) {
			if (peer->has_message()) {
				benchmark::DoNotOptimize(peer->get_message());
				got++;
			} else {
				std::this_thread::sleep_for(std::chrono::microseconds(200));
			}
		}
		writer.join();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * MESSAGES * PAYLOAD);
	peer->close();
	close(conn);
	close(listener);
}
BENCHMARK(peer_receive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames between two plain sockets, already encoded.
void plain_sockets(benchmark::State &state) {
	int port = 0;
	const int listener = listen_loopback(port);
	const int client = connect_loopback(port);
	const int conn = accept(listener, nullptr, nullptr);
	setup();
	const std::vector<uint8_t> frame = frame_of(big_message());
	for (auto _ : state) {
		std::thread reader([&]() { read_all(conn, size_t(MESSAGES) * frame.size()); });
		for (int i = 0; i < MESSAGES; i++) {
			write_all(client, frame.data(), frame.size());
		}
		reader.join();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * MESSAGES * PAYLOAD);
	close(client);
	close(conn);
	close(listener);
}
BENCHMARK(plain_sockets)->Unit(benchmark::kMillisecond)->UseRealTime();

QUARN_BENCH_PAIR(peer_send, plain_sockets, 0);
QUARN_BENCH_PAIR(peer_receive, plain_sockets, 0);

} // namespace bench_remote_debugger_peer

QUARN_BENCH_PAIRS_MAIN();
