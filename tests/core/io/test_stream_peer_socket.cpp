#include "core/io/stream_peer_socket.h"

#include "core/io/ip.h"
#include "core/io/net_test_support.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// The networking classes as scripts see them: made and driven by name through
// the class registry, addresses given and returned as text.

namespace test_network_script_interface {

// A new object of the class, made by name as a script makes it.
template <typename T>
Ref<T> make(const char *p_class) {
	Object *object = ClassDB::instantiate(p_class);
	EXPECT_NE(object, nullptr) << p_class;
	return Ref<T>(Object::cast_to<T>(object));
}

template <typename T>
Ref<T> as_ref(const Variant &p_value) {
	return Ref<T>(Object::cast_to<T>(p_value.operator Object *()));
}

Variant property(Object *p_object, const char *p_name) {
	bool valid = false;
	const Variant value = p_object->get(p_name, &valid);
	EXPECT_TRUE(valid) << p_name;
	return value;
}

using test_stream_peer_socket::wait_for;

struct NetworkScriptTest : public ::testing::Test {
	NetEnvironment net;

	void SetUp() override {
		ClassDB::register_abstract_class<IP>();
		ClassDB::register_abstract_class<StreamPeer>();
		ClassDB::register_class<StreamPeerBuffer>();
		ClassDB::register_abstract_class<StreamPeerSocket>();
		ClassDB::register_class<StreamPeerTCP>();
		ClassDB::register_class<StreamPeerUDS>();
		ClassDB::register_abstract_class<SocketServer>();
		ClassDB::register_class<TCPServer>();
		ClassDB::register_class<UDSServer>();
		ClassDB::register_abstract_class<PacketPeer>();
		ClassDB::register_class<PacketPeerStream>();
		ClassDB::register_class<PacketPeerUDP>();
		ClassDB::register_class<UDPServer>();
	}
};

TEST_F(NetworkScriptTest, ClassesMethodsAndConstants) {
	const struct {
		const char *name;
		const char *parent;
		bool creatable;
	} classes[] = {
		{ "IP", "Object", false },
		{ "StreamPeer", "RefCounted", false },
		{ "StreamPeerBuffer", "StreamPeer", true },
		{ "StreamPeerSocket", "StreamPeer", false },
		{ "StreamPeerTCP", "StreamPeerSocket", true },
		{ "StreamPeerUDS", "StreamPeerSocket", true },
		{ "SocketServer", "RefCounted", false },
		{ "TCPServer", "SocketServer", true },
		{ "UDSServer", "SocketServer", true },
		{ "PacketPeer", "RefCounted", false },
		{ "PacketPeerStream", "PacketPeer", true },
		{ "PacketPeerUDP", "PacketPeer", true },
		{ "UDPServer", "RefCounted", true },
	};
	for (const auto &cls : classes) {
		EXPECT_EQ(ClassDB::get_parent_class(cls.name), StringName(cls.parent)) << cls.name;
		EXPECT_EQ(ClassDB::can_instantiate(cls.name), cls.creatable) << cls.name;
	}

	EXPECT_EQ(bound_method_names("IP"), std::vector<std::string>({ "resolve_hostname", "resolve_hostname_addresses", "resolve_hostname_queue_item",
												"get_resolve_item_status", "get_resolve_item_address", "get_resolve_item_addresses", "erase_resolve_item",
												"get_local_addresses", "get_local_interfaces", "clear_cache" }));
	EXPECT_EQ(bound_method_names("SocketServer"), std::vector<std::string>({ "is_connection_available", "is_listening", "stop", "take_socket_connection" }));
	EXPECT_EQ(bound_method_names("StreamPeerSocket"), std::vector<std::string>({ "poll", "get_status", "disconnect_from_host" }));
	EXPECT_EQ(bound_method_names("PacketPeer"), std::vector<std::string>({ "get_var", "put_var", "get_packet", "put_packet", "get_packet_error",
														"get_available_packet_count", "get_encode_buffer_max_size", "set_encode_buffer_max_size" }));
	EXPECT_EQ(bound_method_names("StreamPeer").size(), 35u);

	expect_bound_constants({
			{ "IP", "TYPE_NONE", 0, "Type" },
			{ "IP", "TYPE_IPV4", 1, "Type" },
			{ "IP", "TYPE_IPV6", 2, "Type" },
			{ "IP", "TYPE_ANY", 3, "Type" },
			{ "IP", "RESOLVER_STATUS_NONE", 0, "ResolverStatus" },
			{ "IP", "RESOLVER_STATUS_WAITING", 1, "ResolverStatus" },
			{ "IP", "RESOLVER_STATUS_DONE", 2, "ResolverStatus" },
			{ "IP", "RESOLVER_STATUS_ERROR", 3, "ResolverStatus" },
			{ "IP", "RESOLVER_MAX_QUERIES", 256, "" },
			{ "IP", "RESOLVER_INVALID_ID", -1, "" },
			{ "StreamPeerSocket", "STATUS_NONE", 0, "Status" },
			{ "StreamPeerSocket", "STATUS_CONNECTING", 1, "Status" },
			{ "StreamPeerSocket", "STATUS_CONNECTED", 2, "Status" },
			{ "StreamPeerSocket", "STATUS_ERROR", 3, "Status" },
	});

	// Addresses travel as text; defaults as the interface gives them.
	MethodBind *bind = ClassDB::get_method("PacketPeerUDP", "bind");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_argument_type(1), Variant::STRING);
	EXPECT_EQ(bind->get_default_arguments(), Vector<Variant>({ Variant("*"), Variant(65536) }));
	EXPECT_EQ(ClassDB::get_method("IP", "resolve_hostname")->get_return_info().type, Variant::STRING);
	EXPECT_EQ(ClassDB::get_method("IP", "resolve_hostname")->get_default_arguments(), Vector<Variant>({ Variant(int64_t(IP::TYPE_ANY)) }));
	EXPECT_EQ(ClassDB::get_method("TCPServer", "listen")->get_default_arguments(), Vector<Variant>({ Variant("*") }));
	EXPECT_EQ(ClassDB::get_method("StreamPeer", "get_string")->get_default_arguments(), Vector<Variant>({ Variant(-1) }));
}

TEST_F(NetworkScriptTest, ResolverByName) {
	EXPECT_EQ(net.ip->call("resolve_hostname", "127.0.0.1"), Variant("127.0.0.1"));
	EXPECT_EQ(net.ip->call("resolve_hostname_addresses", "127.0.0.1", int64_t(IP::TYPE_IPV4)), Variant(PackedStringArray({ "127.0.0.1" })));
	const Variant id = net.ip->call("resolve_hostname_queue_item", "127.0.0.1");
	ASSERT_EQ(id.get_type(), Variant::INT);
	ASSERT_TRUE(wait_for([&]() { return int64_t(net.ip->call("get_resolve_item_status", id)) == IP::RESOLVER_STATUS_DONE; }, []() {}));
	EXPECT_EQ(net.ip->call("get_resolve_item_address", id), Variant("127.0.0.1"));
	net.ip->call("erase_resolve_item", id);
	{
		ErrorCapture capture; // An erased slot is asked about with a report.
		EXPECT_EQ(net.ip->call("get_resolve_item_status", id), Variant(int64_t(IP::RESOLVER_STATUS_NONE)));
		EXPECT_EQ(capture.count(), 1u);
	}
	const PackedStringArray local = net.ip->call("get_local_addresses");
	EXPECT_TRUE(local.has("127.0.0.1"));
	net.ip->call("clear_cache");
}

TEST_F(NetworkScriptTest, BufferAndFramingProperties) {
	Ref<StreamPeerBuffer> buffer = make<StreamPeerBuffer>("StreamPeerBuffer");
	ASSERT_TRUE(buffer.is_valid());
	buffer->call("put_string", "abc");
	EXPECT_EQ(property(buffer.ptr(), "data_array"), Variant(PackedByteArray({ 3, 0, 0, 0, 'a', 'b', 'c' })));
	buffer->set("big_endian", true);
	buffer->call("put_u16", 0x0102);
	EXPECT_EQ(buffer->call("get_size"), Variant(9));
	buffer->call("seek", 0);
	buffer->call("set_big_endian", false);
	// get_string reads its length first when given none.
	EXPECT_EQ(buffer->call("get_string"), Variant("abc"));
	EXPECT_EQ(buffer->call("get_data", 2), Variant(Array({ Variant(int64_t(OK)), Variant(PackedByteArray({ 1, 2 })) })));
	EXPECT_EQ(buffer->call("get_partial_data", 4), Variant(Array({ Variant(int64_t(OK)), Variant(PackedByteArray()) })));
	Ref<StreamPeerBuffer> copy = as_ref<StreamPeerBuffer>(buffer->call("duplicate"));
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_data_array().size(), 9);

	Ref<PacketPeerStream> framing = make<PacketPeerStream>("PacketPeerStream");
	ASSERT_TRUE(framing.is_valid());
	EXPECT_EQ(property(framing.ptr(), "input_buffer_max_size"), Variant(65532));
	EXPECT_EQ(property(framing.ptr(), "output_buffer_max_size"), Variant(65532));
	EXPECT_EQ(property(framing.ptr(), "encode_buffer_max_size"), Variant(8388608));
	framing->set("stream_peer", buffer);
	EXPECT_EQ(framing->call("get_stream_peer"), Variant(buffer));
	buffer->call("clear");
	EXPECT_EQ(framing->call("put_var", "hi"), Variant(int64_t(OK)));
	buffer->call("seek", 0);
	EXPECT_EQ(framing->call("get_available_packet_count"), Variant(1));
	EXPECT_EQ(framing->call("get_var"), Variant("hi"));
	EXPECT_EQ(framing->call("get_packet_error"), Variant(int64_t(OK)));
}

TEST_F(NetworkScriptTest, TcpAndUnixDomainByName) {
	Ref<TCPServer> server = make<TCPServer>("TCPServer");
	ASSERT_TRUE(server.is_valid());
	ASSERT_EQ(server->call("listen", 0, "127.0.0.1"), Variant(int64_t(OK)));
	const int port = server->call("get_local_port");
	ASSERT_GT(port, 0);
	EXPECT_EQ(server->call("is_listening"), Variant(true));

	Ref<StreamPeerTCP> client = make<StreamPeerTCP>("StreamPeerTCP");
	ASSERT_EQ(client->call("connect_to_host", "127.0.0.1", port), Variant(int64_t(OK)));
	ASSERT_TRUE(wait_for([&]() { return int64_t(client->call("get_status")) == StreamPeerSocket::STATUS_CONNECTED; }, [&]() { client->call("poll"); }));
	ASSERT_TRUE(wait_for([&]() { return bool(server->call("is_connection_available")); }, []() {}));
	Ref<StreamPeerTCP> accepted = as_ref<StreamPeerTCP>(server->call("take_connection"));
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(client->call("get_connected_host"), Variant("127.0.0.1"));
	EXPECT_EQ(client->call("get_connected_port"), Variant(port));

	EXPECT_EQ(client->call("put_data", PackedByteArray({ 'p', 'i', 'n', 'g' })), Variant(int64_t(OK)));
	EXPECT_EQ(accepted->call("get_data", 4), Variant(Array({ Variant(int64_t(OK)), Variant(PackedByteArray({ 'p', 'i', 'n', 'g' })) })));
	accepted->call("put_32", -2);
	EXPECT_EQ(client->call("get_32"), Variant(-2));
	client->call("disconnect_from_host");
	EXPECT_EQ(client->call("get_status"), Variant(int64_t(StreamPeerSocket::STATUS_NONE)));
	server->call("stop");
	EXPECT_EQ(server->call("is_listening"), Variant(false));

	char pattern[] = "/tmp/quarn_uds_XXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);
	const String path = String(pattern) + "/socket";
	Ref<UDSServer> uds = make<UDSServer>("UDSServer");
	ASSERT_EQ(uds->call("listen", path), Variant(int64_t(OK)));
	Ref<StreamPeerUDS> uds_client = make<StreamPeerUDS>("StreamPeerUDS");
	ASSERT_EQ(uds_client->call("connect_to_host", path), Variant(int64_t(OK)));
	ASSERT_TRUE(wait_for([&]() { return int64_t(uds_client->call("get_status")) == StreamPeerSocket::STATUS_CONNECTED; }, [&]() { uds_client->call("poll"); }));
	ASSERT_TRUE(wait_for([&]() { return bool(uds->call("is_connection_available")); }, []() {}));
	// The kind-blind form hands out the same kind of peer.
	Ref<StreamPeerUDS> uds_accepted = as_ref<StreamPeerUDS>(uds->call("take_socket_connection"));
	ASSERT_TRUE(uds_accepted.is_valid());
	EXPECT_EQ(uds_client->call("get_connected_path"), Variant(path));
	uds_client->call("put_utf8_string", String::from_utf8("h\xC3\xA9"));
	EXPECT_EQ(uds_accepted->call("get_utf8_string"), Variant(String::from_utf8("h\xC3\xA9")));
	uds->call("stop");
	unlink(path.utf8().get_data());
	rmdir(pattern);
}

TEST_F(NetworkScriptTest, UdpByName) {
	Ref<UDPServer> server = make<UDPServer>("UDPServer");
	ASSERT_TRUE(server.is_valid());
	EXPECT_EQ(property(server.ptr(), "max_pending_connections"), Variant(16));
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("UDPServer", "max_pending_connections", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(info.hint_string, "0,256,1");

	Ref<PacketPeerUDP> receiver = make<PacketPeerUDP>("PacketPeerUDP");
	ASSERT_EQ(receiver->call("bind", 0, "127.0.0.1"), Variant(int64_t(OK)));
	EXPECT_EQ(receiver->call("is_bound"), Variant(true));
	const int port = receiver->call("get_local_port");
	ASSERT_GT(port, 0);

	Ref<PacketPeerUDP> sender = make<PacketPeerUDP>("PacketPeerUDP");
	ASSERT_EQ(sender->call("set_dest_address", "127.0.0.1", port), Variant(int64_t(OK)));
	ASSERT_EQ(sender->call("put_packet", PackedByteArray({ 7, 8, 9 })), Variant(int64_t(OK)));
	EXPECT_EQ(receiver->call("wait"), Variant(int64_t(OK)));
	ASSERT_TRUE(wait_for([&]() { return int64_t(receiver->call("get_available_packet_count")) > 0; }, []() {}));
	EXPECT_EQ(receiver->call("get_packet"), Variant(PackedByteArray({ 7, 8, 9 })));
	EXPECT_EQ(receiver->call("get_packet_ip"), Variant("127.0.0.1"));
	EXPECT_EQ(receiver->call("get_packet_port"), sender->call("get_local_port"));
	// Nothing queued: an empty packet and the reason in get_packet_error.
	EXPECT_EQ(receiver->call("get_packet"), Variant(PackedByteArray()));
	EXPECT_EQ(receiver->call("get_packet_error"), Variant(int64_t(ERR_UNAVAILABLE)));

	ASSERT_EQ(receiver->call("connect_to_host", "127.0.0.1", sender->call("get_local_port")), Variant(int64_t(OK)));
	EXPECT_EQ(receiver->call("is_socket_connected"), Variant(true));
	receiver->call("close");
	EXPECT_EQ(receiver->call("is_bound"), Variant(false));
}

} // namespace test_network_script_interface
