// Networking on the loopback interface: a TCP stream through StreamPeerTCP
// against the same transfer over plain BSD sockets, iperf3's loopback rate
// for reference, datagrams through PacketPeerUDP against plain sendto and
// recvfrom, and a resolver cache hit.
//
// The TCP pair sends 16 MiB in 64 KiB writes from the benchmark thread while
// a helper thread reads them on the other end; the CPU time is the sender's,
// the byte rate comes from the real time. The UDP pair sends 64 datagrams of
// 512 bytes and drains them on the same thread.

#include "bench/bench_pairs.h"
#include "bench/core/io/net_bench_support.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/io/ip.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer_socket.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench_net {

constexpr int TRANSFER = 16 * 1024 * 1024;
constexpr int CHUNK = 64 * 1024;
constexpr int DATAGRAMS = 64;
constexpr int DATAGRAM_SIZE = 512;

// The operating-system object with its socket and resolver factories.
net_bench_support::Environment &setup() {
	return net_bench_support::environment();
}

const IPAddress LOOPBACK = IPAddress(127, 0, 0, 1);

/* TCP */

void tcp_stream_peer(benchmark::State &state) {
	setup();
	Ref<TCPServer> server;
	server.instantiate();
	server->listen(0, LOOPBACK);
	Ref<StreamPeerTCP> client;
	client.instantiate();
	client->connect_to_host(LOOPBACK, server->get_local_port());
	while (client->get_status() == StreamPeerSocket::STATUS_CONNECTING) {
		client->poll();
	}
	while (!server->is_connection_available()) {
	}
	Ref<StreamPeerTCP> receiver = server->take_connection();
	client->set_no_delay(true);

	std::vector<uint8_t> out(CHUNK, 7);
	std::atomic<bool> stop { false };
	std::thread reader([&]() {
		std::vector<uint8_t> in(CHUNK);
		while (!stop.load()) {
			if (receiver->get_data(in.data(), CHUNK) != OK) {
				break;
			}
		}
	});
	for (auto _ : state) {
		for (int sent = 0; sent < TRANSFER; sent += CHUNK) {
			client->put_data(out.data(), CHUNK);
		}
	}
	stop.store(true);
	client->disconnect_from_host(); // Ends the reader's wait.
	reader.join();
	state.SetBytesProcessed(int64_t(state.iterations()) * TRANSFER);
}

// Blocking sockets, as a plain program would use them.
void tcp_bsd_sockets(benchmark::State &state) {
	const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(listener, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr));
	listen(listener, 8);
	socklen_t len = sizeof(addr);
	getsockname(listener, reinterpret_cast<struct sockaddr *>(&addr), &len);
	const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	connect(client, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr));
	const int receiver = accept(listener, nullptr, nullptr);
	const int one = 1;
	setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

	std::vector<uint8_t> out(CHUNK, 7);
	std::thread reader([&]() {
		std::vector<uint8_t> in(CHUNK);
		while (recv(receiver, in.data(), CHUNK, MSG_WAITALL) > 0) {
		}
	});
	for (auto _ : state) {
		for (int sent = 0; sent < TRANSFER; sent += CHUNK) {
			int done = 0;
			while (done < CHUNK) {
				const ssize_t n = send(client, out.data() + done, size_t(CHUNK - done), MSG_NOSIGNAL);
				if (n <= 0) {
					break;
				}
				done += int(n);
			}
		}
	}
	shutdown(client, SHUT_RDWR);
	reader.join();
	close(client);
	close(receiver);
	close(listener);
	state.SetBytesProcessed(int64_t(state.iterations()) * TRANSFER);
}

// iperf3 between two of its own processes on loopback, for the machine's
// reference rate: the reported time is iperf3's own for the same amount.
void tcp_iperf3(benchmark::State &state) {
	if (std::system("command -v iperf3 >/dev/null 2>&1") != 0) {
		state.SkipWithError("iperf3 is missing");
		return;
	}
	const std::string port = "52011";
	for (auto _ : state) {
		std::system(("iperf3 -s -1 -p " + port + " -B 127.0.0.1 >/dev/null 2>&1 &").c_str());
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		const std::string command = "iperf3 -c 127.0.0.1 -p " + port + " -n " + std::to_string(TRANSFER) + " -l " + std::to_string(CHUNK) + " -J 2>/dev/null";
		FILE *out = popen(command.c_str(), "r");
		std::string json;
		char buffer[4096];
		size_t n = 0;
		while (out && (n = fread(buffer, 1, sizeof(buffer), out)) > 0) {
			json.append(buffer, n);
		}
		if (out) {
			pclose(out);
		}
		// The receiver's seconds for the whole transfer.
		const size_t at = json.find("\"sum_received\"");
		const size_t seconds = at == std::string::npos ? at : json.find("\"seconds\":", at);
		if (seconds == std::string::npos) {
			state.SkipWithError("iperf3 gave no result");
			return;
		}
		state.SetIterationTime(std::atof(json.c_str() + seconds + 10));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * TRANSFER);
}

BENCHMARK(tcp_stream_peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tcp_bsd_sockets)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tcp_iperf3)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
QUARN_BENCH_PAIR(tcp_stream_peer, tcp_bsd_sockets, 2.0);

/* UDP */

void udp_packet_peer(benchmark::State &state) {
	setup();
	Ref<PacketPeerUDP> receiver;
	receiver.instantiate();
	receiver->bind(0, LOOPBACK, 1 << 20);
	Ref<PacketPeerUDP> sender;
	sender.instantiate();
	sender->bind(0, LOOPBACK);
	sender->set_dest_address("127.0.0.1", receiver->get_local_port());
	std::vector<uint8_t> datagram(DATAGRAM_SIZE, 3);

	int64_t received = 0;
	for (auto _ : state) {
		for (int i = 0; i < DATAGRAMS; i++) {
			sender->put_packet(datagram.data(), DATAGRAM_SIZE);
		}
		int got = 0;
		while (got < DATAGRAMS) {
			while (receiver->get_available_packet_count() > 0) {
				const uint8_t *data = nullptr;
				int len = 0;
				receiver->get_packet(&data, len);
				got++;
			}
		}
		received += got;
	}
	state.SetItemsProcessed(received);
}

void udp_bsd_sockets(benchmark::State &state) {
	const int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	const int buffer_size = 1 << 20;
	setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof(buffer_size));
	struct sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(receiver, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr));
	socklen_t len = sizeof(addr);
	getsockname(receiver, reinterpret_cast<struct sockaddr *>(&addr), &len);
	const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	std::vector<uint8_t> datagram(DATAGRAM_SIZE, 3);
	std::vector<uint8_t> in(65536);

	int64_t received = 0;
	for (auto _ : state) {
		for (int i = 0; i < DATAGRAMS; i++) {
			while (sendto(sender, datagram.data(), DATAGRAM_SIZE, 0, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) < 0 && errno == EAGAIN) {
			}
		}
		int got = 0;
		while (got < DATAGRAMS) {
			struct sockaddr_storage from;
			socklen_t from_len = sizeof(from);
			if (recvfrom(receiver, in.data(), in.size(), 0, reinterpret_cast<struct sockaddr *>(&from), &from_len) > 0) {
				got++;
			}
		}
		received += got;
	}
	close(sender);
	close(receiver);
	state.SetItemsProcessed(received);
}

BENCHMARK(udp_packet_peer);
BENCHMARK(udp_bsd_sockets);
QUARN_BENCH_PAIR(udp_packet_peer, udp_bsd_sockets, 2.5);

/* Resolver */

void resolver_cache_hit(benchmark::State &state) {
	IP *ip = setup().ip;
	ip->resolve_hostname("localhost", IP::TYPE_IPV4); // Fills the cache.
	for (auto _ : state) {
		benchmark::DoNotOptimize(ip->resolve_hostname("localhost", IP::TYPE_IPV4));
	}
}
BENCHMARK(resolver_cache_hit);

// The lookup the cache saves: the system resolver on the hosts file.
void resolver_system_lookup(benchmark::State &state) {
	IP *ip = setup().ip;
	for (auto _ : state) {
		ip->clear_cache("localhost");
		benchmark::DoNotOptimize(ip->resolve_hostname("localhost", IP::TYPE_IPV4));
	}
}
BENCHMARK(resolver_system_lookup);

} // namespace bench_net

QUARN_BENCH_PAIRS_MAIN();
