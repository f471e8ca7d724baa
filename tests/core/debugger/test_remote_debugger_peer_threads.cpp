#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/debugger/remote_debugger_test_support.h"
#include "core/io/stream_peer_socket.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace test_remote_debugger_peer_threads {

Array message(const char *p_name, int p_n) {
	Array arr;
	arr.push_back(String(p_name));
	arr.push_back(p_n);
	return arr;
}

Ref<RemoteDebuggerPeer> connect_to(FakeFrontEnd &p_front, const String &p_uri) {
	Ref<RemoteDebuggerPeer> peer = RemoteDebuggerPeerTCP::create_tcp(p_uri);
	EXPECT_TRUE(peer.is_valid()) << p_uri.utf8().get_data();
	EXPECT_TRUE(p_front.accept_one());
	return peer;
}

// The port comes after the last colon, kept in 16 bits; without one it is
// the default.
TEST(RemoteDebuggerPeerThreads, PortFromTheAddress) {
	DebuggerEnvironment env;
	struct Case {
		const char *uri;
		int port;
	};
	const Case cases[] = {
		{ "tcp://127.0.0.1", 6007 },
		{ "tcp://127.0.0.1:70000", 4464 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.uri);
		FixedPortLock lock(c.port);
		FakeFrontEnd front;
		if (!front.listen_tcp(c.port)) {
			GTEST_SKIP() << "port " << c.port << " is taken on this machine";
		}
		Ref<RemoteDebuggerPeer> peer = connect_to(front, c.uri);
		ASSERT_TRUE(peer.is_valid());
		EXPECT_TRUE(peer->is_peer_connected());
		peer->close();
	}
}

// A peer connected to a tool listening on a free loopback port.
struct RemoteDebuggerPeerTest : public ::testing::Test {
	DebuggerEnvironment env;
	FakeFrontEnd front;
	Ref<RemoteDebuggerPeer> peer;

	void SetUp() override {
		ASSERT_TRUE(front.listen_tcp());
		peer = connect_to(front, "tcp://127.0.0.1:" + itos(front.port));
		ASSERT_TRUE(peer.is_valid());
	}
	void TearDown() override { peer.unref(); }
};

TEST_F(RemoteDebuggerPeerTest, MessagesBothWays) {
	EXPECT_EQ(peer->get_max_message_size(), 8 << 20);
	EXPECT_TRUE(peer->can_block());

	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(peer->put_message(message("out", i)), OK);
	}
	for (int i = 0; i < 3; i++) {
		Variant got;
		ASSERT_TRUE(front.read_message(got));
		EXPECT_EQ(got, Variant(message("out", i)));
	}

	// Several frames in one write, and one frame split inside its length.
	std::vector<uint8_t> bytes = frame_of(message("in", 0));
	const std::vector<uint8_t> second = frame_of(message("in", 1));
	bytes.insert(bytes.end(), second.begin(), second.end());
	ASSERT_TRUE(front.send_bytes(bytes));
	const std::vector<uint8_t> third = frame_of(message("in", 2));
	ASSERT_TRUE(front.send_bytes(third.data(), 2));
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	ASSERT_TRUE(front.send_bytes(third.data() + 2, third.size() - 2));
	for (int i = 0; i < 3; i++) {
		ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
		EXPECT_EQ(peer->get_message(), message("in", i));
	}
	EXPECT_FALSE(peer->has_message());
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->get_message(), Array());
		EXPECT_EQ(capture.last_message(), "No remote debugger messages in queue.");
	}

	// The tool going away ends the connection; what arrived stays readable.
	ASSERT_TRUE(front.send_message(message("last", 0)));
	ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
	front.close_connection();
	ASSERT_TRUE(wait_for_real([&]() { return !peer->is_peer_connected(); }));
	EXPECT_EQ(peer->get_message(), message("last", 0));
}

// The length arrives ahead of the payload: the peer waits for the rest
// instead of taking the pause for a lost connection.
TEST_F(RemoteDebuggerPeerTest, PayloadAfterItsLength) {
	const std::vector<uint8_t> bytes = frame_of(message("slow", 1));
	ASSERT_TRUE(front.send_bytes(bytes.data(), 4));
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	ASSERT_TRUE(front.send_bytes(bytes.data() + 4, bytes.size() - 4));
	ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
	EXPECT_TRUE(peer->is_peer_connected());
	EXPECT_EQ(peer->get_message(), message("slow", 1));
}

TEST_F(RemoteDebuggerPeerTest, IncomingSizeLimit) {
	// The largest payload there is room for.
	const Array largest = array_of_encoded_size(RemoteDebuggerPeerTCP::IN_BUFFER_SIZE);
	const std::vector<uint8_t> bytes = frame_of(largest);
	ASSERT_EQ(bytes.size(), size_t(8388612 + 4));
	ASSERT_TRUE(front.send_bytes(bytes));
	ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
	EXPECT_EQ(peer->get_message(), largest);

	ErrorCapture capture;
	const uint8_t too_large[4] = { 0x05, 0x00, 0x80, 0x00 }; // 8388613
	ASSERT_TRUE(front.send_bytes(too_large, 4));
	ASSERT_TRUE(wait_for_real([&]() { return !peer->is_peer_connected(); }));
	EXPECT_TRUE(has_report(capture, "Remote debugger: Packet too large (8388613 > 8388612 bytes). Disconnecting."));
	EXPECT_TRUE(front.sees_close());
}

TEST_F(RemoteDebuggerPeerTest, MalformedFrames) {
	ErrorCapture capture;
	// A Dictionary, then a payload with a stray byte: both dropped, the
	// connection stays.
	Dictionary dict;
	dict["a"] = 1;
	ASSERT_TRUE(front.send_message(dict));
	std::vector<uint8_t> stray = frame_of(message("stray", 0));
	stray.push_back(0);
	stray[0] += 1;
	ASSERT_TRUE(front.send_bytes(stray));
	ASSERT_TRUE(front.send_message(message("after", 0)));
	ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
	EXPECT_EQ(peer->get_message(), message("after", 0));
	EXPECT_TRUE(peer->is_peer_connected());
	EXPECT_TRUE(has_report(capture, "Malformed packet received, not an Array."));
	EXPECT_TRUE(has_report(capture, "Condition \"read != in_pos || err != OK\" is true. Continuing."));

	// A frame of length 0 holds no message at all.
	const uint8_t empty[4] = { 0, 0, 0, 0 };
	ASSERT_TRUE(front.send_bytes(empty, 4));
	ASSERT_TRUE(wait_for_real([&]() { return !peer->is_peer_connected(); }));
	EXPECT_TRUE(has_report(capture, "Remote debugger: Connection lost while reading packet payload."));
}

TEST_F(RemoteDebuggerPeerTest, OutgoingSizeLimit) {
	ErrorCapture capture;
	const Array largest = array_of_encoded_size(RemoteDebuggerPeerTCP::OUT_BUFFER_SIZE - 4);
	EXPECT_EQ(peer->put_message(largest), OK);
	// Encodings come in steps of 4 bytes: the next size up is lost, and
	// writing goes on with the message behind it.
	EXPECT_EQ(peer->put_message(array_of_encoded_size(RemoteDebuggerPeerTCP::OUT_BUFFER_SIZE)), OK);
	EXPECT_EQ(peer->put_message(message("after", 0)), OK);
	Variant got;
	ASSERT_TRUE(front.read_message(got));
	EXPECT_EQ(got, Variant(largest));
	ASSERT_TRUE(front.read_message(got));
	EXPECT_EQ(got, Variant(message("after", 0)));
	peer->close();
	EXPECT_TRUE(has_report(capture, "Condition \"err != OK || size > out_buf.size() - 4\" is true. Continuing."));
}

TEST(RemoteDebuggerPeerThreads, UnixSocket) {
	DebuggerEnvironment env;
	FakeFrontEnd front;
	const std::string path = "/tmp/quarn-debugger-peer-" + std::to_string(getpid()) + ".sock";
	ASSERT_TRUE(front.listen_unix(path));
	Ref<RemoteDebuggerPeer> peer = RemoteDebuggerPeerTCP::create_unix(String::from_utf8(("unix://" + path).c_str()));
	ASSERT_TRUE(peer.is_valid());
	ASSERT_TRUE(front.accept_one());
	EXPECT_EQ(peer->put_message(message("hello", 1)), OK);
	Variant got;
	ASSERT_TRUE(front.read_message(got));
	EXPECT_EQ(got, Variant(message("hello", 1)));
	ASSERT_TRUE(front.send_message(message("back", 2)));
	ASSERT_TRUE(wait_for_real([&]() { return peer->has_message(); }));
	EXPECT_EQ(peer->get_message(), message("back", 2));

	ErrorCapture capture;
	EXPECT_TRUE(RemoteDebuggerPeerTCP::create_unix("unix://").is_null());
	EXPECT_TRUE(has_report(capture, "Remote Debugger: Unable to connect to socket path ''."));
}

// Peers over sockets that serve memory, for the queue limits.
struct RemoteDebuggerPeerQueues : public ::testing::Test {
	DebuggerEnvironment env { true };

	// A peer over p_socket, with the queue limit set to 128.
	Ref<RemoteDebuggerPeer> peer_over(MemorySocket *p_socket) {
		env.settings->set_setting("network/limits/debugger/max_queued_messages", 128);
		Ref<StreamPeerTCP> stream;
		stream.instantiate();
		stream->adopt_socket(Ref<NetSocket>(p_socket), SocketAddress());
		return memnew(RemoteDebuggerPeerTCP(stream));
	}
};

TEST_F(RemoteDebuggerPeerQueues, OutgoingQueueRefusesWhenFull) {
	MemorySocket *socket = memnew(MemorySocket);
	Ref<RemoteDebuggerPeer> peer = peer_over(socket);
	for (int i = 0; i < 128; i++) {
		ASSERT_EQ(peer->put_message(message("m", i)), OK);
	}
	EXPECT_EQ(peer->put_message(message("m", 128)), ERR_OUT_OF_MEMORY);

	// Once the socket takes data, the queued messages go out in order.
	socket->writable = true;
	ASSERT_TRUE(wait_for_real([&]() { return peer->put_message(message("m", 1000)) == OK; }));
	peer->close();
	std::vector<uint8_t> expected;
	for (int i = 0; i < 128; i++) {
		const std::vector<uint8_t> f = frame_of(message("m", i));
		expected.insert(expected.end(), f.begin(), f.end());
	}
	ASSERT_GE(socket->output.size(), expected.size());
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), socket->output.begin()));
}

TEST_F(RemoteDebuggerPeerQueues, ReadingPausesWhileTheQueueIsFull) {
	MemorySocket *socket = memnew(MemorySocket);
	std::vector<size_t> ends;
	for (int i = 0; i < 200; i++) {
		const std::vector<uint8_t> f = frame_of(message("m", i));
		socket->input.insert(socket->input.end(), f.begin(), f.end());
		ends.push_back(socket->input.size());
	}
	Ref<RemoteDebuggerPeer> peer = peer_over(socket);
	// 129 frames are read (reading stops only once more than 128 wait);
	// many passes later nothing more has been.
	ASSERT_TRUE(wait_for_real([&]() { return socket->read_pos.load() >= ends[128]; }));
	const int polls = socket->polls.load();
	ASSERT_TRUE(wait_for_real([&]() { return socket->polls.load() > polls + 20; }));
	EXPECT_EQ(socket->read_pos.load(), ends[128]);

	// Taking one lets the next one in.
	EXPECT_EQ(peer->get_message(), message("m", 0));
	ASSERT_TRUE(wait_for_real([&]() { return socket->read_pos.load() == ends[129]; }));
	EXPECT_TRUE(peer->is_peer_connected());
}

} // namespace test_remote_debugger_peer_threads
