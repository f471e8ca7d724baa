#include "platform/linux/net_socket_unix.h"

#include "core/io/net_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <unistd.h>

namespace test_net_socket_unix {

const IPAddress LOOPBACK = IPAddress(127, 0, 0, 1);

struct NetSocketTest : public ::testing::Test {
	NetEnvironment net;

	Ref<NetSocket> open_socket(NetSocket::Type p_type, IP::Type p_ip_type) {
		Ref<NetSocket> s = NetSocket::create();
		IP::Type type = p_ip_type;
		EXPECT_EQ(s->open(NetSocket::Family::INET, p_type, type), OK);
		return s;
	}

	// A non-blocking TCP listener on the loopback address and its port.
	Ref<NetSocket> listener(uint16_t *r_port) {
		Ref<NetSocket> s = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
		s->set_blocking_enabled(false);
		EXPECT_EQ(s->bind(SocketAddress(LOOPBACK, 0)), OK);
		EXPECT_EQ(s->listen(8), OK);
		SocketAddress local;
		EXPECT_EQ(s->get_socket_address(&local), OK);
		*r_port = local.port();
		return s;
	}

	// A connected pair: client and accepted server side, both non-blocking.
	void connected_pair(Ref<NetSocket> &r_client, Ref<NetSocket> &r_server) {
		uint16_t port = 0;
		Ref<NetSocket> l = listener(&port);
		r_client = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
		r_client->set_blocking_enabled(false);
		const Error err = r_client->connect_to_host(SocketAddress(LOOPBACK, port));
		ASSERT_TRUE(err == OK || err == ERR_BUSY);
		ASSERT_EQ(r_client->poll(NetSocket::POLL_TYPE_OUT, -1), OK);
		ASSERT_EQ(r_client->connect_to_host(SocketAddress(LOOPBACK, port)), OK);
		ASSERT_EQ(l->poll(NetSocket::POLL_TYPE_IN, -1), OK);
		SocketAddress remote;
		r_server = l->accept(remote);
		ASSERT_TRUE(r_server.is_valid());
		SocketAddress client_local;
		ASSERT_EQ(r_client->get_socket_address(&client_local), OK);
		EXPECT_TRUE(remote.is_inet());
		EXPECT_EQ(remote.port(), client_local.port());
		EXPECT_TRUE(remote.ip() == LOOPBACK);
	}
};

TEST(NetSocketFactory, CreateNeedsThePlatform) {
	ObjectEnvironment objects;
	NetSocketUnix::cleanup(); // Whatever an earlier test left registered.
	{
		ErrorCapture capture;
		EXPECT_TRUE(NetSocket::create().is_null());
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "create", "Parameter \"_create\" is null.", "Unable to create network socket, platform not supported");
	}
	NetSocketUnix::setup();
	{
		ErrorCapture capture;
		NetSocketUnix::setup();
		expect_report(capture, 0, "setup", "Condition \"_create != nullptr\" is true.", "");
	}
	Ref<NetSocket> s = NetSocket::create();
	ASSERT_TRUE(s.is_valid());
	EXPECT_FALSE(s->is_open());
	s.unref();
	NetSocketUnix::cleanup();
}

TEST_F(NetSocketTest, OpenChecks) {
	Ref<NetSocket> s = NetSocket::create();
	IP::Type type = IP::TYPE_IPV4;
	ErrorCapture capture;
	EXPECT_EQ(s->open(NetSocket::Family::NONE, NetSocket::TYPE_TCP, type), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 1u);
	type = IP::TYPE_ANY;
	EXPECT_EQ(s->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), OK);
	EXPECT_TRUE(s->is_open());
	EXPECT_EQ(s->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), ERR_ALREADY_IN_USE);
	expect_report(capture, 1, "open", "Condition \"is_open()\" is true. Returning: ERR_ALREADY_IN_USE", "");
	s->close();
	EXPECT_FALSE(s->is_open());
	s->close(); // Nothing to close.
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(NetSocketTest, ClosedSocketsRefuse) {
	Ref<NetSocket> s = NetSocket::create();
	ErrorCapture capture;
	uint8_t buffer[4];
	int n = 0;
	EXPECT_EQ(s->bind(SocketAddress(LOOPBACK, 0)), ERR_UNCONFIGURED);
	EXPECT_EQ(s->listen(1), ERR_UNCONFIGURED);
	EXPECT_EQ(s->connect_to_host(SocketAddress(LOOPBACK, 1)), ERR_UNCONFIGURED);
	EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_IN, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(s->recv(buffer, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->send(buffer, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(s->get_available_bytes(), -1);
	EXPECT_EQ(s->get_socket_address(nullptr), FAILED);
	EXPECT_EQ(s->set_broadcasting_enabled(true), ERR_UNCONFIGURED);
	s->set_blocking_enabled(false);
	EXPECT_EQ(capture.count(), 10u);
	expect_report(capture, 0, "_system_address", "Condition \"!is_open()\" is true. Returning: ERR_UNCONFIGURED", "");
	expect_report(capture, 7, "get_socket_address", "Condition \"!is_open()\" is true. Returning: FAILED", "");
	expect_report(capture, 9, "set_blocking_enabled", "Condition \"!is_open()\" is true.", "");
	// An address of no family at all.
	capture.clear();
	EXPECT_EQ(s->bind(SocketAddress()), ERR_UNAVAILABLE);
	expect_report(capture, 0, "_system_address", "Condition \"!p_addr.is_inet()\" is true. Returning: ERR_UNAVAILABLE", "");
}

TEST_F(NetSocketTest, AddressRules) {
	Ref<NetSocket> v6 = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV6);
	ErrorCapture capture;
	// The wildcard is for binding only.
	EXPECT_EQ(v6->connect_to_host(SocketAddress(IPAddress("*"), 80)), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "_system_address", "Condition \"!_can_use_ip(p_addr.ip(), false)\" is true. Returning: ERR_INVALID_PARAMETER", "");
	// An IPv6-only socket takes no IPv4 address.
	EXPECT_EQ(v6->connect_to_host(SocketAddress(LOOPBACK, 80)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v6->bind(SocketAddress(LOOPBACK, 0)), ERR_INVALID_PARAMETER);
	expect_report(capture, 2, "_system_address", "Condition \"!_can_use_ip(p_addr.ip(), true)\" is true. Returning: ERR_INVALID_PARAMETER", "");
	EXPECT_EQ(v6->bind(SocketAddress(IPAddress(), 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_TRUE(v6->is_open()); // Refused before the system saw them.
	EXPECT_EQ(v6->bind(SocketAddress(IPAddress("*"), 0)), OK);

	// Broadcast is refused on IPv6-only sockets, without a report.
	Ref<NetSocket> u6 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV6);
	EXPECT_EQ(u6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
	Ref<NetSocket> u4 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	EXPECT_EQ(u4->set_broadcasting_enabled(true), OK);

	// Sending to an address of the other family.
	capture.clear();
	uint8_t byte = 1;
	int sent = -1;
	EXPECT_EQ(u4->sendto(&byte, 1, sent, IPAddress("::1"), 9), FAILED);
	expect_report(capture, 0, "_set_addr_storage", "Condition \"!p_ip.is_wildcard() && !p_ip.is_ipv4()\" is true. Returning: 0", "");
	EXPECT_EQ(u6->sendto(&byte, 1, sent, LOOPBACK, 9), FAILED);
	expect_report(capture, 1, "_set_addr_storage", "Condition \"!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4()\" is true. Returning: 0", "");
	EXPECT_EQ(sent, 0);

	// IPv4 options on IPv4 sockets, stream options on datagram sockets.
	u4->set_ipv6_only_enabled(true);
	u4->set_tcp_no_delay_enabled(true);
	expect_report(capture, 2, "set_ipv6_only_enabled", "Condition \"_ip_type == IP::TYPE_IPV4\" is true.", "");
	expect_report(capture, 3, "set_tcp_no_delay_enabled", "Condition \"!_is_stream\" is true.", "");
}

TEST_F(NetSocketTest, DualStackTakesIPv4Peers) {
	if (!has_ipv6_loopback()) {
		GTEST_SKIP() << "no IPv6 loopback";
	}
	Ref<NetSocket> server = open_socket(NetSocket::TYPE_UDP, IP::TYPE_ANY);
	ASSERT_EQ(server->bind(SocketAddress(IPAddress("*"), 0)), OK);
	SocketAddress local;
	ASSERT_EQ(server->get_socket_address(&local), OK);

	Ref<NetSocket> v4 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	Ref<NetSocket> v6 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV6);
	const uint8_t a = 'a', b = 'b';
	int sent = 0;
	ASSERT_EQ(v4->sendto(&a, 1, sent, LOOPBACK, local.port()), OK);
	ASSERT_EQ(v6->sendto(&b, 1, sent, IPAddress("::1"), local.port()), OK);

	std::string senders;
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(server->poll(NetSocket::POLL_TYPE_IN, -1), OK);
		uint8_t byte = 0;
		int read = 0;
		IPAddress from;
		uint16_t port = 0;
		ASSERT_EQ(server->recvfrom(&byte, 1, read, from, port), OK);
		senders += std::string(1, char(byte)) + "=" + String(from).utf8().get_data() + ";";
	}
	EXPECT_NE(senders.find("a=127.0.0.1;"), std::string::npos) << senders;
	EXPECT_NE(senders.find("b=0:0:0:0:0:0:0:1;"), std::string::npos) << senders;
	// And the dual-stack socket sends to IPv4 addresses.
	EXPECT_EQ(server->sendto(&a, 1, sent, LOOPBACK, 9), OK);
}

TEST_F(NetSocketTest, StreamExchange) {
	Ref<NetSocket> client, server;
	connected_pair(client, server);

	uint8_t buffer[16];
	int n = -1;
	EXPECT_EQ(server->recv(buffer, sizeof(buffer), n), ERR_BUSY); // Nothing yet.
	EXPECT_EQ(server->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY);
	EXPECT_EQ(client->send(reinterpret_cast<const uint8_t *>("hello"), 5, n), OK);
	EXPECT_EQ(n, 5);
	ASSERT_EQ(server->poll(NetSocket::POLL_TYPE_IN, -1), OK);
	EXPECT_EQ(server->get_available_bytes(), 5);
	ASSERT_EQ(server->recv(buffer, sizeof(buffer), n), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), size_t(n)), "hello");
	client->set_tcp_no_delay_enabled(true);

	// The peer closes: readable, 0 bytes.
	client->close();
	ASSERT_EQ(server->poll(NetSocket::POLL_TYPE_IN, -1), OK);
	EXPECT_EQ(server->recv(buffer, sizeof(buffer), n), OK);
	EXPECT_EQ(n, 0);

	// Writing on until the reset arrives fails, and raises no SIGPIPE.
	Error err = OK;
	for (int i = 0; i < 1000 && err == OK; i++) {
		err = server->send(buffer, 1, n);
		if (err == OK) {
			server->poll(NetSocket::POLL_TYPE_IN, 10);
		}
	}
	EXPECT_EQ(err, FAILED);
}

TEST_F(NetSocketTest, RefusedConnectionClosesTheSocket) {
	// A port that was just free: nobody listens there.
	uint16_t port = 0;
	{
		Ref<NetSocket> l = listener(&port);
	}
	Ref<NetSocket> s = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	s->set_blocking_enabled(false);
	Error err = s->connect_to_host(SocketAddress(LOOPBACK, port));
	if (err == ERR_BUSY) {
		// The refusal arrives as an error condition on the socket.
		EXPECT_EQ(s->poll(NetSocket::POLL_TYPE_OUT, -1), FAILED);
		err = s->connect_to_host(SocketAddress(LOOPBACK, port));
	}
	EXPECT_EQ(err, FAILED);
	EXPECT_FALSE(s->is_open());
}

TEST_F(NetSocketTest, SecondListenerOnAPortIsRefused) {
	uint16_t port = 0;
	Ref<NetSocket> first = listener(&port);
	Ref<NetSocket> second = open_socket(NetSocket::TYPE_TCP, IP::TYPE_IPV4);
	second->set_reuse_address_enabled(true);
	EXPECT_EQ(second->bind(SocketAddress(LOOPBACK, port)), ERR_UNAVAILABLE);
	EXPECT_FALSE(second->is_open());

	// Datagram sockets never share a port either.
	Ref<NetSocket> u1 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	u1->set_reuse_address_enabled(true);
	ASSERT_EQ(u1->bind(SocketAddress(LOOPBACK, 0)), OK);
	SocketAddress local;
	ASSERT_EQ(u1->get_socket_address(&local), OK);
	Ref<NetSocket> u2 = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	u2->set_reuse_address_enabled(true);
	EXPECT_EQ(u2->bind(SocketAddress(LOOPBACK, local.port())), ERR_UNAVAILABLE);
}

TEST_F(NetSocketTest, DatagramsAndTheirSenders) {
	Ref<NetSocket> a = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	Ref<NetSocket> b = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	a->set_blocking_enabled(false);
	ASSERT_EQ(a->bind(SocketAddress(LOOPBACK, 0)), OK);
	ASSERT_EQ(b->bind(SocketAddress(LOOPBACK, 0)), OK);
	SocketAddress a_addr, b_addr;
	ASSERT_EQ(a->get_socket_address(&a_addr), OK);
	ASSERT_EQ(b->get_socket_address(&b_addr), OK);

	uint8_t buffer[8];
	int n = 0;
	IPAddress from;
	uint16_t port = 0;
	EXPECT_EQ(a->recvfrom(buffer, 8, n, from, port), ERR_BUSY);
	ASSERT_EQ(b->sendto(reinterpret_cast<const uint8_t *>("xyz"), 3, n, LOOPBACK, a_addr.port()), OK);
	ASSERT_EQ(a->poll(NetSocket::POLL_TYPE_IN, -1), OK);
	// A peek leaves the datagram queued.
	ASSERT_EQ(a->recvfrom(buffer, 8, n, from, port, true), OK);
	EXPECT_EQ(n, 3);
	ASSERT_EQ(a->recvfrom(buffer, 8, n, from, port), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), "xyz");
	EXPECT_TRUE(from == LOOPBACK);
	EXPECT_EQ(port, b_addr.port());
	EXPECT_EQ(a->recvfrom(buffer, 8, n, from, port), ERR_BUSY);
}

TEST_F(NetSocketTest, ConnectedDatagramSocketIgnoresRefusals) {
	uint16_t closed_port = 0;
	{
		Ref<NetSocket> gone = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
		ASSERT_EQ(gone->bind(SocketAddress(LOOPBACK, 0)), OK);
		SocketAddress addr;
		ASSERT_EQ(gone->get_socket_address(&addr), OK);
		closed_port = addr.port();
	}
	Ref<NetSocket> s = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	s->set_blocking_enabled(false);
	ASSERT_EQ(s->connect_to_host(SocketAddress(LOOPBACK, closed_port)), OK);
	uint8_t byte = 0;
	int n = 0;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(s->send(&byte, 1, n), OK);
		s->poll(NetSocket::POLL_TYPE_IN, 20); // Lets an ICMP answer arrive.
		EXPECT_EQ(s->recv(&byte, 1, n), ERR_BUSY);
	}
}

TEST_F(NetSocketTest, UnixDomainSockets) {
	char dir_template[] = "/tmp/quarn_uds_XXXXXX";
	ASSERT_NE(mkdtemp(dir_template), nullptr);
	const std::string path = std::string(dir_template) + "/s";

	Ref<NetSocket> l = NetSocket::create();
	IP::Type type = IP::TYPE_NONE;
	ASSERT_EQ(l->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, type), OK);
	l->set_blocking_enabled(false);
	ASSERT_EQ(l->bind(SocketAddress(CharString(path.c_str()))), OK);
	ASSERT_EQ(l->listen(8), OK);
	SocketAddress local;
	ASSERT_EQ(l->get_socket_address(&local), OK);
	EXPECT_TRUE(local.is_unix());
	EXPECT_EQ(std::string(local.get_path().get_data()), path);

	Ref<NetSocket> c = NetSocket::create();
	ASSERT_EQ(c->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, type), OK);
	c->set_blocking_enabled(false);
	ASSERT_EQ(c->connect_to_host(SocketAddress(CharString(path.c_str()))), OK);
	ASSERT_EQ(l->poll(NetSocket::POLL_TYPE_IN, -1), OK);
	SocketAddress remote;
	Ref<NetSocket> s = l->accept(remote);
	ASSERT_TRUE(s.is_valid());
	EXPECT_TRUE(remote.is_unix());
	int n = 0;
	ASSERT_EQ(c->send(reinterpret_cast<const uint8_t *>("uds"), 3, n), OK);
	ASSERT_EQ(s->poll(NetSocket::POLL_TYPE_IN, -1), OK);
	uint8_t buffer[4] = {};
	ASSERT_EQ(s->recv(buffer, 4, n), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), size_t(n)), "uds");

	// INET addresses on a local socket, and a path too long for one.
	ErrorCapture capture;
	EXPECT_EQ(c->connect_to_host(SocketAddress(LOOPBACK, 1)), ERR_INVALID_PARAMETER);
	Ref<NetSocket> t = NetSocket::create();
	ASSERT_EQ(t->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, type), OK);
	EXPECT_EQ(t->bind(SocketAddress(CharString(std::string(200, 'x').c_str()))), ERR_INVALID_PARAMETER);
	expect_report(capture, 1, "_set_unix_addr", "Condition \"size_t(p_path.length()) >= sizeof(addr->sun_path)\" is true. Returning: 0", "A Unix-domain socket path holds at most 107 bytes.");

	l->close();
	unlink(path.c_str());
	rmdir(dir_template);
}

TEST_F(NetSocketTest, MulticastGroupChecks) {
	Ref<NetSocket> s = open_socket(NetSocket::TYPE_UDP, IP::TYPE_IPV4);
	ErrorCapture capture;
	EXPECT_EQ(s->join_multicast_group(IPAddress("*"), "lo"), ERR_INVALID_PARAMETER);
	// No interface of that name: no IPv4 address to join through.
	EXPECT_EQ(s->join_multicast_group(IPAddress(224, 0, 0, 251), "no-such-interface"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
	expect_report(capture, 1, "_change_multicast_group", "Condition \"!if_ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	s->close();
	EXPECT_EQ(s->leave_multicast_group(IPAddress(224, 0, 0, 251), "lo"), ERR_UNCONFIGURED);
}

} // namespace test_net_socket_unix
