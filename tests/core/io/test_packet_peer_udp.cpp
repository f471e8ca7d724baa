#include "core/io/packet_peer_udp.h"

#include "core/io/net_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace test_packet_peer_udp {

const IPAddress LOOPBACK = IPAddress(127, 0, 0, 1);

// Gives datagrams in flight on the loopback interface time to land.
void settle() {
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::string packet_text(PacketPeer *p_peer) {
	const uint8_t *data = nullptr;
	int len = 0;
	if (p_peer->get_packet(&data, len) != OK) {
		return "<none>";
	}
	return std::string(reinterpret_cast<const char *>(data), size_t(len));
}

// Waits until the peer has p_count packets queued (five seconds at most).
bool wait_packets(PacketPeer *p_peer, int p_count) {
	for (int i = 0; i < 5000; i++) {
		if (p_peer->get_available_packet_count() >= p_count) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

struct UDPTest : public ::testing::Test {
	NetEnvironment net;

	// A peer bound to a free loopback port.
	Ref<PacketPeerUDP> bound_peer() {
		Ref<PacketPeerUDP> peer;
		peer.instantiate();
		EXPECT_EQ(peer->bind(0, LOOPBACK), OK);
		return peer;
	}

	// A bound peer that sends to p_port.
	Ref<PacketPeerUDP> sender_to(int p_port) {
		Ref<PacketPeerUDP> peer = bound_peer();
		EXPECT_EQ(peer->set_dest_address("127.0.0.1", p_port), OK);
		return peer;
	}

	static void send(const Ref<PacketPeerUDP> &p_peer, const std::string &p_text) {
		EXPECT_EQ(p_peer->put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size())), OK);
	}
};

TEST_F(UDPTest, BindAndExchange) {
	Ref<PacketPeerUDP> a;
	a.instantiate();
	EXPECT_FALSE(a->is_bound());
	EXPECT_EQ(a->get_available_packet_count(), -1);
	EXPECT_EQ(a->get_max_packet_size(), 512);
	EXPECT_EQ(a->get_packet_ip(), "");
	EXPECT_EQ(a->get_packet_port(), 0);

	ASSERT_EQ(a->bind(0, LOOPBACK), OK);
	EXPECT_TRUE(a->is_bound());
	const int port = a->get_local_port();
	EXPECT_GT(port, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(a->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
		expect_report(capture, 0, "bind", "Condition \"_sock->is_open()\" is true. Returning: ERR_ALREADY_IN_USE", "");
	}

	// A sender with only a destination opens a socket by itself.
	Ref<PacketPeerUDP> b;
	b.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(b->put_packet(reinterpret_cast<const uint8_t *>("x"), 1), ERR_UNCONFIGURED);
		expect_report(capture, 0, "put_packet", "Condition \"!peer_addr.is_valid()\" is true. Returning: ERR_UNCONFIGURED", "");
	}
	ASSERT_EQ(b->set_dest_address("127.0.0.1", port), OK);
	send(b, "one");
	EXPECT_TRUE(b->is_bound());
	EXPECT_EQ(a->wait(), OK); // Blocks until the datagram is there.
	send(b, "two");
	ASSERT_TRUE(wait_packets(a.ptr(), 2));
	EXPECT_EQ(packet_text(a.ptr()), "one");
	EXPECT_EQ(a->get_packet_ip(), "127.0.0.1");
	EXPECT_EQ(a->get_packet_port(), b->get_local_port());
	EXPECT_EQ(packet_text(a.ptr()), "two");
	EXPECT_EQ(packet_text(a.ptr()), "<none>");

	// close drops what was queued; a new bind counts only new datagrams.
	send(b, "three");
	ASSERT_TRUE(wait_packets(a.ptr(), 1));
	a->close();
	EXPECT_FALSE(a->is_bound());
	EXPECT_EQ(a->get_available_packet_count(), -1);
	ASSERT_EQ(a->bind(port, LOOPBACK), OK);
	EXPECT_EQ(a->get_available_packet_count(), 0);
	send(b, "four");
	ASSERT_TRUE(wait_packets(a.ptr(), 1));
	EXPECT_EQ(packet_text(a.ptr()), "four");
}

TEST_F(UDPTest, BindChecks) {
	Ref<PacketPeerUDP> peer;
	peer.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(peer->bind(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(65536), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "bind", "Condition \"p_port < 0 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The local port number must be between 0 and 65535 (inclusive).");
	EXPECT_EQ(peer->bind(0, IPAddress()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(0, LOOPBACK, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->bind(0, LOOPBACK, 1 << 30), ERR_INVALID_PARAMETER);
	expect_report(capture, 4, "bind", "Condition \"p_recv_buffer_size < 0 || p_recv_buffer_size >= packet_peer_udp_local::MAX_RECEIVE_BUFFER\" is true. Returning: ERR_INVALID_PARAMETER",
			"The receive buffer size must be from 0 up to, but not including, 1073741824 bytes.");
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_FALSE(peer->is_bound());
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, 0), ERR_INVALID_PARAMETER);
	expect_report(capture, 5, "connect_to_host", "Condition \"p_port < 1 || p_port > 65535\" is true. Returning: ERR_INVALID_PARAMETER", "The remote port number must be between 1 and 65535 (inclusive).");
	EXPECT_EQ(peer->join_multicast_group(IPAddress(), "lo"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->leave_multicast_group(IPAddress(224, 0, 0, 1), "lo"), ERR_UNCONFIGURED);
}

TEST_F(UDPTest, ReceiveAreaLimits) {
	// A receive area of 0 bytes holds nothing.
	Ref<PacketPeerUDP> none;
	none.instantiate();
	ASSERT_EQ(none->bind(0, LOOPBACK, 0), OK);
	Ref<PacketPeerUDP> to_none = sender_to(none->get_local_port());
	send(to_none, "x");
	settle();
	EXPECT_EQ(none->get_available_packet_count(), 0);

	// 1,000 bytes give a ring of 1,024 (1,023 usable): a datagram that does
	// not fit with its 24-byte record header is dropped, smaller ones behind
	// it are kept.
	Ref<PacketPeerUDP> small;
	small.instantiate();
	ASSERT_EQ(small->bind(0, LOOPBACK, 1000), OK);
	Ref<PacketPeerUDP> to_small = sender_to(small->get_local_port());
	send(to_small, std::string(1000, 'a'));
	send(to_small, std::string(100, 'c'));
	ASSERT_TRUE(wait_packets(small.ptr(), 1));
	settle();
	EXPECT_EQ(small->get_available_packet_count(), 1);
	EXPECT_EQ(packet_text(small.ptr()), std::string(100, 'c'));
}

TEST_F(UDPTest, APythonPeerSeesAndIsSeen) {
	QUARN_SKIP_WITHOUT_PYTHON();
	Ref<PacketPeerUDP> peer = bound_peer();
	PythonPeer py;
	ASSERT_TRUE(py.start(R"(
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
for word in (b"alpha", b"beta", b"gamma"):
    s.sendto(word, ("127.0.0.1", int(sys.argv[1])))
data, sender = s.recvfrom(100)
print(data.decode(), sender[1], flush=True)
)",
			std::to_string(peer->get_local_port())));
	const std::string py_port = py.read_line();
	ASSERT_TRUE(wait_packets(peer.ptr(), 3));
	EXPECT_EQ(packet_text(peer.ptr()), "alpha");
	EXPECT_EQ(peer->get_packet_ip(), "127.0.0.1");
	EXPECT_EQ(std::to_string(peer->get_packet_port()), py_port);
	EXPECT_EQ(packet_text(peer.ptr()), "beta");
	EXPECT_EQ(packet_text(peer.ptr()), "gamma");

	ASSERT_EQ(peer->set_dest_address("127.0.0.1", peer->get_packet_port()), OK);
	send(peer, "reply");
	EXPECT_EQ(py.read_line(), "reply " + std::to_string(peer->get_local_port()));
	EXPECT_TRUE(py.finish());
}

TEST_F(UDPTest, ConnectFiltersAndDropsTheQueue) {
	Ref<PacketPeerUDP> a = bound_peer();
	const int port = a->get_local_port();
	Ref<PacketPeerUDP> b = sender_to(port);
	Ref<PacketPeerUDP> c = sender_to(port);

	send(b, "b1");
	ASSERT_TRUE(wait_packets(a.ptr(), 1)); // Queued in the ring.
	send(c, "c1"); // Still in the system's queue at the connect.
	settle();

	ASSERT_EQ(a->connect_to_host(LOOPBACK, b->get_local_port()), OK);
	EXPECT_TRUE(a->is_socket_connected());
	EXPECT_EQ(a->get_available_packet_count(), 0);

	send(c, "c2");
	send(b, "b2");
	ASSERT_TRUE(wait_packets(a.ptr(), 1));
	settle();
	EXPECT_EQ(a->get_available_packet_count(), 1);
	EXPECT_EQ(packet_text(a.ptr()), "b2");
	EXPECT_EQ(a->get_packet_ip(), "127.0.0.1");
	EXPECT_EQ(a->get_packet_port(), b->get_local_port());

	// A connected peer sends to its endpoint and keeps it.
	{
		ErrorCapture capture;
		EXPECT_EQ(a->set_dest_address("127.0.0.1", c->get_local_port()), OK);
		expect_report(capture, 0, "set_dest_address", "Condition \"connected\" is true.", "Destination address cannot be set for connected sockets");
	}
	send(a, "back");
	ASSERT_TRUE(wait_packets(b.ptr(), 1));
	EXPECT_EQ(packet_text(b.ptr()), "back");
	settle();
	EXPECT_EQ(c->get_available_packet_count(), 0);

	// A name that does not resolve.
	net.ip = NoNamesIP::replace(net.ip);
	EXPECT_EQ(b->set_dest_address("nowhere", 9), ERR_CANT_RESOLVE);
}

/* UDPServer */

struct UDPServerTest : public UDPTest {
	Ref<UDPServer> server;

	void SetUp() override {
		server.instantiate();
		ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	}

	// Polls until p_count connections are pending, or a while has passed.
	void poll_settled() {
		settle();
		EXPECT_EQ(server->poll(), OK);
	}
};

TEST_F(UDPServerTest, NewServerAndChecks) {
	Ref<UDPServer> fresh;
	fresh.instantiate();
	EXPECT_FALSE(fresh->is_listening());
	EXPECT_FALSE(fresh->is_connection_available());
	EXPECT_TRUE(fresh->take_connection().is_null());
	EXPECT_EQ(fresh->get_max_pending_connections(), 16);
	EXPECT_EQ(fresh->poll(), ERR_UNCONFIGURED);

	EXPECT_TRUE(server->is_listening());
	EXPECT_GT(server->get_local_port(), 0);
	ErrorCapture capture;
	EXPECT_EQ(server->listen(0, LOOPBACK), ERR_ALREADY_IN_USE);
	// A second server on the same port.
	EXPECT_EQ(fresh->listen(uint16_t(server->get_local_port()), LOOPBACK), ERR_UNAVAILABLE);
	EXPECT_FALSE(fresh->is_listening());
	fresh->set_max_pending_connections(-1);
	expect_report(capture, 1, "set_max_pending_connections", "Condition \"p_max < 0\" is true.", "Max pending connections value must be a positive number (0 means refuse new connections).");
	EXPECT_EQ(fresh->get_max_pending_connections(), 16);
}

TEST_F(UDPServerTest, OnePeerPerEndpoint) {
	Ref<PacketPeerUDP> a = sender_to(server->get_local_port());
	send(a, "1");
	send(a, "2");
	send(a, "3");
	poll_settled();
	ASSERT_TRUE(server->is_connection_available());
	Ref<PacketPeerUDP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(peer->get_available_packet_count(), 3);
	EXPECT_EQ(peer->get_packet_ip(), "127.0.0.1");
	EXPECT_EQ(peer->get_packet_port(), a->get_local_port());
	EXPECT_EQ(packet_text(peer.ptr()), "1");

	// Server-side peers refuse what would touch the shared socket.
	ErrorCapture capture;
	EXPECT_EQ(peer->connect_to_host(LOOPBACK, 9), ERR_LOCKED);
	EXPECT_EQ(peer->join_multicast_group(IPAddress(224, 0, 0, 1), "lo"), ERR_LOCKED);
	EXPECT_EQ(peer->leave_multicast_group(IPAddress(224, 0, 0, 1), "lo"), ERR_LOCKED);
	EXPECT_EQ(peer->bind(0), ERR_ALREADY_IN_USE);
	peer->set_broadcast_enabled(true);
	expect_report(capture, 0, "connect_to_host", "Condition \"udp_server\" is true. Returning: ERR_LOCKED", "");
	EXPECT_EQ(capture.count(), 5u);

	// Its packets go out through the server's socket to the endpoint.
	send(peer, "hi");
	ASSERT_TRUE(wait_packets(a.ptr(), 1));
	EXPECT_EQ(packet_text(a.ptr()), "hi");
	EXPECT_EQ(a->get_packet_port(), server->get_local_port());

	// Later datagrams reach the taken peer through the server's poll.
	send(a, "4");
	poll_settled();
	EXPECT_EQ(peer->get_available_packet_count(), 3);
	EXPECT_FALSE(server->is_connection_available());

	// Closed, the endpoint is forgotten: its next datagram is a new peer.
	peer->close();
	EXPECT_FALSE(peer->is_bound());
	send(a, "5");
	poll_settled();
	ASSERT_TRUE(server->is_connection_available());
	Ref<PacketPeerUDP> again = server->take_connection();
	EXPECT_EQ(packet_text(again.ptr()), "5");
}

TEST_F(UDPServerTest, PendingLimit) {
	server->set_max_pending_connections(2);
	Ref<PacketPeerUDP> a = sender_to(server->get_local_port());
	Ref<PacketPeerUDP> b = sender_to(server->get_local_port());
	Ref<PacketPeerUDP> c = sender_to(server->get_local_port());
	send(a, "a");
	poll_settled();
	send(b, "b");
	poll_settled();
	send(c, "c"); // Dropped: two are waiting.
	poll_settled();

	Ref<PacketPeerUDP> first = server->take_connection();
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_packet_port(), a->get_local_port()); // In the order heard.
	send(c, "c again");
	poll_settled();
	Ref<PacketPeerUDP> second = server->take_connection();
	Ref<PacketPeerUDP> third = server->take_connection();
	ASSERT_TRUE(second.is_valid() && third.is_valid());
	EXPECT_EQ(second->get_packet_port(), b->get_local_port());
	EXPECT_EQ(third->get_packet_port(), c->get_local_port());
	EXPECT_EQ(packet_text(third.ptr()), "c again");
	EXPECT_TRUE(server->take_connection().is_null());

	// With 0 no new endpoint comes in; taken ones still receive.
	server->set_max_pending_connections(0);
	Ref<PacketPeerUDP> d = sender_to(server->get_local_port());
	send(d, "d");
	send(a, "a2");
	poll_settled();
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_EQ(first->get_available_packet_count(), 2);
}

TEST_F(UDPServerTest, LoweringTheLimitDropsTheNewest) {
	Ref<PacketPeerUDP> senders[3];
	for (Ref<PacketPeerUDP> &s : senders) {
		s = sender_to(server->get_local_port());
		send(s, "x");
		poll_settled();
	}
	server->set_max_pending_connections(1);
	server->set_max_pending_connections(16); // Raising deletes nothing.
	Ref<PacketPeerUDP> kept = server->take_connection();
	ASSERT_TRUE(kept.is_valid());
	EXPECT_EQ(kept->get_packet_port(), senders[0]->get_local_port());
	EXPECT_TRUE(server->take_connection().is_null());
}

TEST_F(UDPServerTest, StopLeavesTakenPeersAlone) {
	Ref<PacketPeerUDP> a = sender_to(server->get_local_port());
	Ref<PacketPeerUDP> b = sender_to(server->get_local_port());
	send(a, "a");
	send(b, "b");
	poll_settled();
	Ref<PacketPeerUDP> taken = server->take_connection();
	ASSERT_TRUE(taken.is_valid());
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_FALSE(taken->is_bound());

	// The taken peer now works on its own socket.
	ASSERT_EQ(taken->bind(0, LOOPBACK), OK);
	ASSERT_EQ(taken->set_dest_address("127.0.0.1", a->get_local_port()), OK);
	send(taken, "solo");
	ASSERT_TRUE(wait_packets(a.ptr(), 1));
	EXPECT_EQ(packet_text(a.ptr()), "solo");

	// A peer taken from a server that is then destroyed outlives it.
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	Ref<PacketPeerUDP> c = sender_to(server->get_local_port());
	send(c, "c");
	poll_settled();
	Ref<PacketPeerUDP> orphan = server->take_connection();
	server.unref();
	EXPECT_FALSE(orphan->is_bound());
	EXPECT_EQ(packet_text(orphan.ptr()), "<none>");
}

} // namespace test_packet_peer_udp
