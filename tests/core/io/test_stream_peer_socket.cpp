#include "core/io/stream_peer_socket.h"

#include "core/io/net_test_support.h"
#include "core/io/socket_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <unistd.h>

namespace test_stream_peer_socket {

const IPAddress LOOPBACK = IPAddress(127, 0, 0, 1);

// Repeats p_step until p_done holds, for at most five seconds of real time.
template <typename Done, typename Step>
bool wait_for(Done p_done, Step p_step) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!p_done()) {
		if (std::chrono::steady_clock::now() > end) {
			return false;
		}
		p_step();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

std::string text_of(const uint8_t *p_bytes, int p_count) {
	return std::string(reinterpret_cast<const char *>(p_bytes), size_t(p_count));
}

const uint8_t *bytes_of(const char *p_text) {
	return reinterpret_cast<const uint8_t *>(p_text);
}

// A socket whose connect stays under way for ever; everything else refuses.
class StuckSocket : public NetSocket {
	QNCLASS(StuckSocket, NetSocket);

	bool open_flag = false;
	static NetSocket *(*previous)();
	static NetSocket *make() { return memnew(StuckSocket); }

public:
	static void install() {
		previous = _create;
		_create = &StuckSocket::make;
	}
	static void uninstall() { _create = previous; }

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override {
		open_flag = true;
		return OK;
	}
	void close() override { open_flag = false; }
	Error bind(const SocketAddress &p_addr) override { return OK; }
	Error listen(int p_max_pending) override { return FAILED; }
	Error connect_to_host(const SocketAddress &p_addr) override { return ERR_BUSY; }
	Error poll(PollType p_type, int p_timeout) const override { return ERR_BUSY; }
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override { return ERR_BUSY; }
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) override { return ERR_BUSY; }
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override { return ERR_BUSY; }
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override { return ERR_BUSY; }
	Ref<NetSocket> accept(SocketAddress &r_addr) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_flag; }
	int get_available_bytes() const override { return 0; }
	Error get_socket_address(SocketAddress *r_addr) const override { return FAILED; }
	Error set_broadcasting_enabled(bool p_enabled) override { return OK; }
	void set_blocking_enabled(bool p_enabled) override {}
	void set_ipv6_only_enabled(bool p_enabled) override {}
	void set_tcp_no_delay_enabled(bool p_enabled) override {}
	void set_reuse_address_enabled(bool p_enabled) override {}
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override { return OK; }
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override { return OK; }
};

NetSocket *(*StuckSocket::previous)() = nullptr;

// A peer that exposes the script form of connect_to_host.
class ScriptTCP : public StreamPeerTCP {
	QNCLASS(ScriptTCP, StreamPeerTCP);

public:
	Error script_connect(const String &p_host, int p_port) { return _connect_to_host(p_host, p_port); }
};

struct StreamPeerSocketTest : public ::testing::Test {
	NetEnvironment net;

	// A server on the loopback address and a client connected to it, with
	// the server's side of the connection.
	void connected_pair(Ref<TCPServer> &r_server, Ref<StreamPeerTCP> &r_client, Ref<StreamPeerTCP> &r_accepted) {
		r_server.instantiate();
		ASSERT_EQ(r_server->listen(0, LOOPBACK), OK);
		r_client.instantiate();
		ASSERT_EQ(r_client->connect_to_host(LOOPBACK, r_server->get_local_port()), OK);
		ASSERT_TRUE(wait_for([&]() { return r_client->get_status() == StreamPeerSocket::STATUS_CONNECTED; }, [&]() { r_client->poll(); }));
		ASSERT_TRUE(wait_for([&]() { return r_server->is_connection_available(); }, []() {}));
		r_accepted = r_server->take_connection();
		ASSERT_TRUE(r_accepted.is_valid());
	}
};

TEST_F(StreamPeerSocketTest, ServerWithAPythonClient) {
	QUARN_SKIP_WITHOUT_PYTHON();
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	const int port = server->get_local_port();
	ASSERT_GT(port, 0);
	EXPECT_TRUE(server->is_listening());

	PythonPeer client;
	ASSERT_TRUE(client.start(R"(
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
print(s.getsockname()[1], flush=True)
s.sendall(b"ping")
got = b""
while len(got) < 5:
    got += s.recv(5 - len(got))
print(got.decode(), flush=True)
s.sendall(b"abc")
time.sleep(0.05)
s.sendall(b"def")
s.close()
)",
			std::to_string(port)));
	const int client_port = std::stoi(client.read_line());

	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	Ref<StreamPeerTCP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_TRUE(peer->get_connected_host() == LOOPBACK);
	EXPECT_EQ(peer->get_connected_port(), client_port);
	EXPECT_EQ(peer->get_local_port(), port);
	EXPECT_TRUE(server->take_connection().is_null()); // Only one came.

	uint8_t buffer[8] = {};
	ASSERT_EQ(peer->get_data(buffer, 4), OK);
	EXPECT_EQ(text_of(buffer, 4), "ping");
	ASSERT_EQ(peer->put_data(bytes_of("hello"), 5), OK);
	EXPECT_EQ(client.read_line(), "hello");

	// Waits for all six bytes although they come in two parts.
	ASSERT_EQ(peer->get_data(buffer, 6), OK);
	EXPECT_EQ(text_of(buffer, 6), "abcdef");

	// The remote side closed: end of stream, and the peer is disconnected.
	EXPECT_EQ(peer->get_data(buffer, 1), ERR_FILE_EOF);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	// Anything now fails quietly.
	EXPECT_EQ(peer->put_data(buffer, 1), FAILED);
	int count = -1;
	EXPECT_EQ(peer->get_partial_data(buffer, 1, count), FAILED);
	EXPECT_TRUE(client.finish());
}

TEST_F(StreamPeerSocketTest, ClientWithAPythonServer) {
	QUARN_SKIP_WITHOUT_PYTHON();
	PythonPeer server;
	ASSERT_TRUE(server.start(R"(
import socket
l = socket.socket()
l.bind(("127.0.0.1", 0))
l.listen(1)
print(l.getsockname()[1], flush=True)
c, _ = l.accept()
got = b""
while len(got) < 5:
    got += c.recv(5 - len(got))
c.sendall(got[::-1])
print(got.decode(), flush=True)
c.recv(1)
c.close()
)"));
	const int port = std::stoi(server.read_line());

	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->connect_to_host(LOOPBACK, port), OK);
	EXPECT_NE(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	ASSERT_TRUE(wait_for([&]() { return peer->get_status() == StreamPeerSocket::STATUS_CONNECTED; }, [&]() { EXPECT_EQ(peer->poll(), OK); }));
	EXPECT_TRUE(peer->get_connected_host() == LOOPBACK);
	EXPECT_EQ(peer->get_connected_port(), port);
	peer->set_no_delay(true);

	// Nothing there yet: the partial read returns at once.
	uint8_t buffer[8] = {};
	int received = -1;
	EXPECT_EQ(peer->get_partial_data(buffer, 8, received), OK);
	EXPECT_EQ(received, 0);

	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(bytes_of("12345"), 5, sent), OK);
	EXPECT_EQ(sent, 5);
	EXPECT_EQ(server.read_line(), "12345");
	ASSERT_EQ(peer->get_data(buffer, 5), OK);
	EXPECT_EQ(text_of(buffer, 5), "54321");

	// The server closes once it gets one more byte; polling notices.
	ASSERT_EQ(peer->put_data(bytes_of("x"), 1), OK);
	ASSERT_TRUE(wait_for([&]() { return peer->get_status() == StreamPeerSocket::STATUS_NONE; }, [&]() { peer->poll(); }));
	EXPECT_FALSE(peer->get_connected_host().is_valid());
	EXPECT_EQ(peer->get_connected_port(), 0);
	EXPECT_TRUE(server.finish());
}

TEST_F(StreamPeerSocketTest, WritingToAClosedPeerFailsWithoutASignal) {
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> client, accepted;
	connected_pair(server, client, accepted);
	client->disconnect_from_host();
	EXPECT_EQ(client->get_status(), StreamPeerSocket::STATUS_NONE);

	Error err = OK;
	const uint8_t byte = 0;
	for (int i = 0; i < 1000 && err == OK; i++) {
		err = accepted->put_data(&byte, 1);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(err, FAILED);
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST_F(StreamPeerSocketTest, ConnectChecks) {
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, 65536), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "connect_to_host", "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive).");
	EXPECT_EQ(peer->connect_to_host(IPAddress(), 80), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(-1), ERR_INVALID_PARAMETER);
	expect_report(capture, 3, "bind", "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The local port number must be between 0 and 65535 (inclusive).");
	EXPECT_EQ(capture.count(), 4u);

	// bind, then connect through the bound socket.
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	ASSERT_EQ(peer->bind(0, LOOPBACK), OK);
	const int local = peer->get_local_port();
	EXPECT_GT(local, 0);
	EXPECT_EQ(peer->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
	ASSERT_EQ(peer->connect_to_host(LOOPBACK, server->get_local_port()), OK);
	EXPECT_EQ(peer->get_local_port(), local);
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, server->get_local_port()), ERR_ALREADY_IN_USE);
	expect_report(capture, 5, "connect_to_host", "Condition \"status != STATUS_NONE\" is true. Returning: ERR_ALREADY_IN_USE", "");
	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	Ref<StreamPeerSocket> accepted = server->take_socket_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_TRUE(Object::cast_to<StreamPeerTCP>(accepted.ptr()) != nullptr);
	EXPECT_EQ(Ref<StreamPeerTCP>(accepted)->get_connected_port(), local);
}

TEST_F(StreamPeerSocketTest, RefusedConnection) {
	uint16_t port = 0;
	{
		Ref<TCPServer> gone;
		gone.instantiate();
		ASSERT_EQ(gone->listen(0, LOOPBACK), OK);
		port = uint16_t(gone->get_local_port());
	}
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	ErrorCapture capture;
	const Error err = peer->connect_to_host(LOOPBACK, port);
	if (err == FAILED) {
		// Refused at once.
		expect_report(capture, 0, "_start_connect", "Connection to remote host failed!", "");
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
		return;
	}
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(wait_for([&]() { return peer->get_status() != StreamPeerSocket::STATUS_CONNECTING; }, [&]() { peer->poll(); }));
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_ERROR);
	EXPECT_TRUE(capture.empty());
}

TEST_F(StreamPeerSocketTest, ConnectTimesOut) {
	StuckSocket::install();
	Ref<StreamPeerTCP> peer;
	peer.instantiate();
	StuckSocket::uninstall();

	ASSERT_EQ(peer->connect_to_host(LOOPBACK, 80), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	net.os->now += 30000 * 1000; // Exactly the limit: still waiting.
	EXPECT_EQ(peer->poll(), OK);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTING);
	net.os->now += 1000;
	EXPECT_EQ(peer->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_ERROR);
	EXPECT_EQ(peer->poll(), OK); // Nothing more happens by itself.

	// An errored peer takes no new connection until it is reset.
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->connect_to_host(LOOPBACK, 80), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}
	peer->disconnect_from_host();
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, 80), OK);
}

TEST_F(StreamPeerSocketTest, ScriptConnectResolvesNames) {
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0), OK);
	Ref<ScriptTCP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->script_connect("localhost", server->get_local_port()), OK);
	EXPECT_TRUE(peer->get_connected_host().is_valid());
	peer->disconnect_from_host();
	EXPECT_EQ(peer->script_connect("127.0.0.1", server->get_local_port()), OK);
	peer->disconnect_from_host();

	// A name that does not resolve: no report, no connection.
	net.ip = NoNamesIP::replace(net.ip);
	EXPECT_EQ(peer->script_connect("localhost", server->get_local_port()), ERR_CANT_RESOLVE);
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
}

TEST_F(StreamPeerSocketTest, ServerChecks) {
	Ref<TCPServer> server;
	server.instantiate();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());

	ErrorCapture capture;
	EXPECT_EQ(server->listen(0, IPAddress()), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "listen", "Condition \"!p_bind_address.is_valid() && !p_bind_address.is_wildcard()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	EXPECT_EQ(server->listen(0, LOOPBACK), ERR_ALREADY_IN_USE);
	expect_report(capture, 1, "listen", "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE", "");
	EXPECT_EQ(capture.count(), 2u);

	// Another server on the same port.
	Ref<TCPServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(uint16_t(server->get_local_port()), LOOPBACK), ERR_ALREADY_IN_USE);
	EXPECT_FALSE(other->is_listening());

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	ASSERT_EQ(server->listen(0), OK); // The wildcard: every interface.
	Ref<StreamPeerTCP> v4;
	v4.instantiate();
	ASSERT_EQ(v4->connect_to_host(LOOPBACK, server->get_local_port()), OK);
	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	Ref<StreamPeerTCP> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	// A dual-stack server sees the IPv4 client in its mapped form.
	EXPECT_TRUE(accepted->get_connected_host().is_ipv4());
	EXPECT_EQ(String(accepted->get_connected_host()), "127.0.0.1");
	if (has_ipv6_loopback()) {
		Ref<StreamPeerTCP> v6;
		v6.instantiate();
		ASSERT_EQ(v6->connect_to_host(IPAddress("::1"), server->get_local_port()), OK);
		ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
		EXPECT_EQ(String(server->take_connection()->get_connected_host()), "0:0:0:0:0:0:0:1");
	}
}

// A scratch directory for socket paths, removed at the end.
struct SocketDir {
	std::string dir;
	SocketDir() {
		char dir_template[] = "/tmp/quarn_uds_XXXXXX";
		dir = mkdtemp(dir_template) ? dir_template : "";
	}
	~SocketDir() {
		std::system(("rm -rf '" + dir + "'").c_str());
	}
	std::string path(const char *p_name) const { return dir + "/" + p_name; }
};

TEST_F(StreamPeerSocketTest, UnixDomainServerAndPeers) {
	SocketDir dir;
	ASSERT_FALSE(dir.dir.empty());
	const String path = String::from_utf8(dir.path("server").c_str());

	Ref<UDSServer> server;
	server.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "listen", "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER", "");
		EXPECT_FALSE(server->is_listening());
	}
	ASSERT_EQ(server->listen(path), OK);
	EXPECT_TRUE(server->is_listening());
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(path), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}

	Ref<StreamPeerUDS> client;
	client.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(client->connect_to_host(""), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "connect_to_host", "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	}
	ASSERT_EQ(client->connect_to_host(path), OK);
	ASSERT_TRUE(wait_for([&]() { return client->get_status() == StreamPeerSocket::STATUS_CONNECTED; }, [&]() { client->poll(); }));
	EXPECT_EQ(client->get_connected_path(), path);

	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	Ref<StreamPeerUDS> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_connected_path(), "");
	EXPECT_EQ(accepted->get_status(), StreamPeerSocket::STATUS_CONNECTED);

	client->put_32(-7);
	client->put_utf8_string("local");
	EXPECT_EQ(accepted->get_32(), -7);
	EXPECT_EQ(accepted->get_utf8_string(), "local");

	// A second listener on the same path, another path for a bound peer.
	Ref<UDSServer> other;
	other.instantiate();
	EXPECT_EQ(other->listen(path), ERR_ALREADY_IN_USE);
	Ref<StreamPeerUDS> bound;
	bound.instantiate();
	EXPECT_EQ(bound->bind(String::from_utf8(dir.path("bound").c_str())), OK);
	EXPECT_EQ(access(dir.path("bound").c_str(), F_OK), 0);

	// A refused connection leaves the peer free to try again at once.
	Ref<StreamPeerUDS> lost;
	lost.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(lost->connect_to_host(String::from_utf8(dir.path("nobody").c_str())), FAILED);
		expect_report(capture, 0, "_start_connect", "Connection to remote host failed!", "");
	}
	EXPECT_EQ(lost->connect_to_host(path), OK);
	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	EXPECT_TRUE(server->take_socket_connection().is_valid());
}

TEST_F(StreamPeerSocketTest, UnixDomainWithAPythonPeer) {
	QUARN_SKIP_WITHOUT_PYTHON();
	SocketDir dir;
	const std::string path = dir.path("py");
	Ref<UDSServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(String::from_utf8(path.c_str())), OK);

	PythonPeer client;
	ASSERT_TRUE(client.start(R"(
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(b"\x03\x00\x00\x00abc")
got = b""
while len(got) < 8:
    got += s.recv(8 - len(got))
print(got.hex(), flush=True)
)",
			"'" + path + "'"));
	ASSERT_TRUE(wait_for([&]() { return server->is_connection_available(); }, []() {}));
	Ref<StreamPeerUDS> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_string(), "abc");
	peer->set_big_endian(true);
	peer->put_u64(0x0102030405060708ull);
	EXPECT_EQ(client.read_line(), "0102030405060708");
	EXPECT_TRUE(client.finish());
}

} // namespace test_stream_peer_socket
