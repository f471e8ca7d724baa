#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"
#include "core/io/net_test_support.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/object/object_extension.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_packet_peer {

// A packet peer over a queue of packets in memory, with access to what the
// base class keeps.
class QueuePeer : public PacketPeer {
	QNCLASS(QueuePeer, PacketPeer);

public:
	std::vector<std::vector<uint8_t>> incoming;
	std::vector<std::vector<uint8_t>> sent;
	std::vector<uint8_t> current;
	Error empty_error = ERR_UNAVAILABLE;

	int get_available_packet_count() const override { return int(incoming.size()); }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override {
		if (incoming.empty()) {
			return empty_error;
		}
		current = incoming.front();
		incoming.erase(incoming.begin());
		*r_buffer = current.data();
		r_buffer_size = int(current.size());
		return OK;
	}
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override {
		sent.emplace_back(p_buffer, p_buffer + p_buffer_size);
		return OK;
	}
	int get_max_packet_size() const override { return 1 << 20; }

	int64_t encode_buffer_size() const { return encode_buffer.size(); }
	Variant script_get_var() { return _bnd_get_var(); }
	Vector<uint8_t> script_get_packet() { return _get_packet(); }
	Error script_get_packet_error() const { return _get_packet_error(); }
	Error script_put_packet(const Vector<uint8_t> &p_packet) { return _put_packet(p_packet); }
};

// A byte array whose encoding is exactly p_encoded bytes long.
Variant value_of_encoded_size(int p_encoded) {
	PackedByteArray bytes;
	bytes.resize(p_encoded - 8); // Header and length take 8 bytes.
	memset(bytes.ptrw(), 7, size_t(bytes.size()));
	int len = 0;
	encode_variant(bytes, nullptr, len);
	EXPECT_EQ(len, p_encoded);
	return bytes;
}

struct PacketPeerTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(PacketPeerTest, EncodeBufferLimit) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 8 * 1024 * 1024);
	const int rows[][2] = { { 1024, 1024 }, { 1025, 2048 }, { 3000, 4096 }, { 268435456, 268435456 } };
	for (const auto &row : rows) {
		peer->set_encode_buffer_max_size(row[0]);
		EXPECT_EQ(peer->get_encode_buffer_max_size(), row[1]);
	}
	peer->set_encode_buffer_max_size(4096);
	{
		ErrorCapture capture;
		peer->set_encode_buffer_max_size(1023);
		peer->set_encode_buffer_max_size(268435457);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "set_encode_buffer_max_size", "Condition \"p_max_size < 1024\" is true.", "Max encode buffer must be at least 1024 bytes");
		expect_report(capture, 1, "set_encode_buffer_max_size", "Condition \"p_max_size > 256 * 1024 * 1024\" is true.", "Max encode buffer cannot exceed 256 MiB");
	}
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 4096);

	// Exactly the limit goes; one byte more (rounded to the encoding's
	// 4-byte steps) does not.
	EXPECT_EQ(peer->put_var(value_of_encoded_size(4096)), OK);
	ASSERT_EQ(peer->sent.size(), 1u);
	EXPECT_EQ(peer->sent[0].size(), 4096u);
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->put_var(value_of_encoded_size(4100)), ERR_OUT_OF_MEMORY);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "put_var", "Condition \"len > encode_buffer_max_size\" is true. Returning: ERR_OUT_OF_MEMORY",
				"Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");
	}
	EXPECT_EQ(peer->sent.size(), 1u);
}

TEST_F(PacketPeerTest, EncodeBufferGrowsInPowersOfTwo) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	EXPECT_EQ(peer->encode_buffer_size(), 0);
	EXPECT_EQ(peer->put_var(value_of_encoded_size(5000)), OK);
	EXPECT_EQ(peer->encode_buffer_size(), 8192);
	EXPECT_EQ(peer->put_var(value_of_encoded_size(3000)), OK);
	EXPECT_EQ(peer->encode_buffer_size(), 8192);
	peer->set_encode_buffer_max_size(1 << 20); // Changing the limit empties it.
	EXPECT_EQ(peer->encode_buffer_size(), 0);
}

TEST_F(PacketPeerTest, VariantsAndBuffers) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	Array value;
	value.push_back(42);
	value.push_back(String("text"));
	ASSERT_EQ(peer->put_var(value), OK);
	peer->incoming = peer->sent;
	Variant back;
	ASSERT_EQ(peer->get_var(back), OK);
	EXPECT_EQ(back, Variant(value));

	// The script forms: an empty packet is not sent; errors are kept.
	EXPECT_EQ(peer->script_put_packet(Vector<uint8_t>()), OK);
	EXPECT_EQ(peer->sent.size(), 1u);
	EXPECT_TRUE(peer->script_get_packet().is_empty());
	EXPECT_EQ(peer->script_get_packet_error(), ERR_UNAVAILABLE);
	peer->incoming.push_back({ 1, 2, 3 });
	const Vector<uint8_t> packet = peer->script_get_packet();
	EXPECT_EQ(packet.size(), 3);
	EXPECT_EQ(peer->script_get_packet_error(), OK);
	peer->incoming.push_back({});
	Vector<uint8_t> empty;
	empty.push_back(9);
	EXPECT_EQ(peer->get_packet_buffer(empty), OK);
	EXPECT_EQ(empty.size(), 0);

	// A packet that does not decode.
	peer->incoming.push_back({ 0xFF, 0xFF });
	ErrorCapture capture;
	EXPECT_EQ(peer->script_get_var(), Variant());
	EXPECT_EQ(capture.reports().back().function, "_bnd_get_var");
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
}

/* Framing over a stream */

// Frames written by one peer into a buffer, read by another from a copy.
struct FramedPair {
	Ref<StreamPeerBuffer> out_stream;
	Ref<StreamPeerBuffer> in_stream;
	Ref<PacketPeerStream> writer;
	Ref<PacketPeerStream> reader;

	FramedPair() {
		out_stream.instantiate();
		in_stream.instantiate();
		writer.instantiate();
		reader.instantiate();
		writer->set_stream_peer(out_stream);
		reader->set_stream_peer(in_stream);
	}
	// Hands everything written so far to the reader's stream.
	void deliver() {
		in_stream->set_data_array(out_stream->get_data_array());
		out_stream->clear();
	}
};

std::vector<uint8_t> pattern(int p_size) {
	std::vector<uint8_t> out;
	out.resize(size_t(p_size));
	for (int i = 0; i < p_size; i++) {
		out[size_t(i)] = uint8_t(i * 7 + 3);
	}
	return out;
}

TEST_F(PacketPeerTest, FramingDefaultsAndSizes) {
	FramedPair pair;
	EXPECT_EQ(pair.writer->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(pair.writer->get_output_buffer_max_size(), 65532);
	EXPECT_EQ(pair.writer->get_max_packet_size(), 65536);

	for (int size : { 1, 1000, 65531 }) {
		const std::vector<uint8_t> bytes = pattern(size);
		ASSERT_EQ(pair.writer->put_packet(bytes.data(), size), OK);
	}
	// The wire form: a little-endian length, then the payload.
	const Vector<uint8_t> wire = pair.out_stream->get_data_array();
	ASSERT_EQ(wire.size(), 4 + 1 + 4 + 1000 + 4 + 65531);
	EXPECT_EQ(wire[0], 1);
	EXPECT_EQ(wire[4], 3);
	EXPECT_EQ(wire[5], 0xE8);
	EXPECT_EQ(wire[6], 0x03);
	pair.deliver();

	for (int size : { 1, 1000, 65531 }) {
		SCOPED_TRACE(size);
		ASSERT_GE(pair.reader->get_available_packet_count(), 1);
		const uint8_t *data = nullptr;
		int len = 0;
		ASSERT_EQ(pair.reader->get_packet(&data, len), OK);
		ASSERT_EQ(len, size);
		EXPECT_EQ(std::vector<uint8_t>(data, data + len), pattern(size));
	}
	EXPECT_EQ(pair.reader->get_available_packet_count(), 0);
}

TEST_F(PacketPeerTest, AFrameAsLargeAsTheBufferIsDelivered) {
	FramedPair pair;
	// The largest packet the writer takes: its frame fills the whole buffer.
	const std::vector<uint8_t> big = pattern(65532);
	ASSERT_EQ(pair.writer->put_packet(big.data(), 65532), OK);
	const uint8_t small[] = { 5, 6 };
	ASSERT_EQ(pair.writer->put_packet(small, 2), OK);
	pair.deliver();

	int count = 0;
	for (int i = 0; i < 4 && count == 0; i++) {
		count = pair.reader->get_available_packet_count(); // Reads in steps.
	}
	ASSERT_EQ(count, 1);
	const uint8_t *data = nullptr;
	int len = 0;
	ASSERT_EQ(pair.reader->get_packet(&data, len), OK);
	ASSERT_EQ(len, 65532);
	EXPECT_EQ(std::vector<uint8_t>(data, data + len), big);
	ASSERT_EQ(pair.reader->get_available_packet_count(), 1);
	ASSERT_EQ(pair.reader->get_packet(&data, len), OK);
	EXPECT_EQ(len, 2);
	EXPECT_EQ(data[1], 6);
}

TEST_F(PacketPeerTest, FramingEdges) {
	FramedPair pair;
	// A zero-length frame on the wire is a packet; put_packet(0) sends none.
	EXPECT_EQ(pair.writer->put_packet(nullptr, 0), OK);
	EXPECT_EQ(pair.out_stream->get_size(), 0);
	const uint8_t zero_frame[] = { 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b' };
	pair.out_stream->put_data(zero_frame, sizeof(zero_frame));
	pair.deliver();
	EXPECT_EQ(pair.reader->get_available_packet_count(), 1); // The second is incomplete.
	const uint8_t *data = nullptr;
	int len = -1;
	ASSERT_EQ(pair.reader->get_packet(&data, len), OK);
	EXPECT_EQ(len, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(pair.reader->get_packet(&data, len), ERR_UNAVAILABLE);
		expect_report(capture, 0, "get_packet", "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE", "");
	}

	// A length of 2^31 or more is never taken for a small one.
	FramedPair huge;
	const uint8_t huge_frame[] = { 0, 0, 0, 0x80, 1, 2, 3, 4 };
	huge.out_stream->put_data(huge_frame, sizeof(huge_frame));
	huge.deliver();
	EXPECT_EQ(huge.reader->get_available_packet_count(), 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(huge.reader->get_packet(&data, len), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.count(), 1u);
	}

	// Sizes.
	ErrorCapture capture;
	EXPECT_EQ(pair.writer->put_packet(zero_frame, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pair.writer->put_packet(zero_frame, 65533), ERR_INVALID_PARAMETER);
	expect_report(capture, 1, "put_packet", "Condition \"p_buffer_size + 4 > output_buffer.size()\" is true. Returning: ERR_INVALID_PARAMETER", "");
	pair.writer->set_input_buffer_max_size(100);
	EXPECT_EQ(pair.writer->get_input_buffer_max_size(), 124);
	pair.writer->set_output_buffer_max_size(100);
	EXPECT_EQ(pair.writer->get_max_packet_size(), 128);
	capture.clear();
	pair.writer->set_output_buffer_max_size(-1);
	pair.writer->set_input_buffer_max_size(-1);
	pair.writer->set_output_buffer_max_size((1 << 30) - 4);
	pair.writer->set_input_buffer_max_size(1 << 30);
	ASSERT_EQ(capture.count(), 4u);
	expect_report(capture, 0, "set_output_buffer_max_size", "Condition \"p_max_size < 0\" is true.", "Max size of output buffer size cannot be smaller than 0.");
	expect_report(capture, 1, "set_input_buffer_max_size", "Condition \"p_max_size < 0\" is true.", "Max size of input buffer size cannot be smaller than 0.");
	EXPECT_EQ(pair.writer->get_max_packet_size(), 128); // Unchanged.

	// Resizing the input while bytes wait is refused.
	FramedPair busy;
	busy.out_stream->put_data(zero_frame + 4, 6);
	busy.deliver();
	EXPECT_EQ(busy.reader->get_available_packet_count(), 0);
	capture.clear();
	busy.reader->set_input_buffer_max_size(100);
	expect_report(capture, 0, "set_input_buffer_max_size", "Condition \"ring_buffer.data_left()\" is true.", "Buffer in use, resizing would cause loss of data.");
	EXPECT_EQ(busy.reader->get_input_buffer_max_size(), 65532);
}

TEST_F(PacketPeerTest, StreamChangesDropBufferedBytes) {
	FramedPair pair;
	const uint8_t partial[] = { 4, 0, 0, 0, 1, 2 };
	pair.out_stream->put_data(partial, sizeof(partial));
	pair.deliver();
	EXPECT_EQ(pair.reader->get_available_packet_count(), 0);
	pair.reader->set_stream_peer(pair.in_stream); // The same: kept.
	const uint8_t rest[] = { 3, 4 };
	pair.in_stream->set_data_array(Vector<uint8_t>());
	pair.in_stream->put_data(rest, 2);
	pair.in_stream->seek(0);
	EXPECT_EQ(pair.reader->get_available_packet_count(), 1);

	Ref<StreamPeerBuffer> other;
	other.instantiate();
	pair.reader->set_stream_peer(other); // Another: dropped.
	EXPECT_EQ(pair.reader->get_available_packet_count(), 0);

	// Without a stream.
	Ref<PacketPeerStream> alone;
	alone.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(alone->get_available_packet_count(), 0);
	expect_report(capture, 0, "_poll_buffer", "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED", "");
	const uint8_t *data = nullptr;
	int len = 0;
	EXPECT_EQ(alone->get_packet(&data, len), ERR_UNCONFIGURED);
	EXPECT_EQ(alone->put_packet(rest, 2), ERR_UNCONFIGURED);
	expect_report(capture, 2, "put_packet", "Condition \"peer.is_null()\" is true. Returning: ERR_UNCONFIGURED", "");
}

TEST_F(PacketPeerTest, StreamByteOrderAndVariants) {
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	buffer->set_big_endian(true);
	buffer->put_var(int64_t(1));
	const Vector<uint8_t> bytes = buffer->get_data_array();
	ASSERT_EQ(bytes.size(), 4 + 8);
	// The length in the stream's order, the encoding little-endian inside.
	EXPECT_EQ(bytes[3], 8);
	EXPECT_EQ(bytes[0], 0);
	EXPECT_EQ(bytes[4], Variant::INT);
	EXPECT_EQ(bytes[8], 1);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_var(), Variant(int64_t(1)));

	ErrorCapture capture;
	Vector<uint8_t> prefix;
	for (int i = 0; i < 4; i++) {
		prefix.push_back(0xFF);
	}
	buffer->set_data_array(prefix);
	EXPECT_EQ(buffer->get_var(), Variant());
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
	capture.clear();
	buffer->set_data_array(Vector<uint8_t>({ 0, 0, 0, 0 }));
	EXPECT_EQ(buffer->get_var(), Variant());
	EXPECT_EQ(capture.reports().back().message, "Error when trying to decode Variant.");
}

TEST(PacketPeerStreamSockets, FramesOverTCP) {
	NetEnvironment net;
	Ref<TCPServer> server;
	server.instantiate();
	ASSERT_EQ(server->listen(0, IPAddress(127, 0, 0, 1)), OK);
	Ref<StreamPeerTCP> client;
	client.instantiate();
	ASSERT_EQ(client->connect_to_host(IPAddress(127, 0, 0, 1), server->get_local_port()), OK);
	while (client->get_status() == StreamPeerSocket::STATUS_CONNECTING) {
		client->poll();
	}
	ASSERT_EQ(client->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	while (!server->is_connection_available()) {
	}
	Ref<StreamPeerTCP> accepted = server->take_connection();

	Ref<PacketPeerStream> a, b;
	a.instantiate();
	b.instantiate();
	a->set_stream_peer(client);
	b->set_stream_peer(accepted);
	for (int size : { 1, 1000, 65531, 65532 }) {
		const std::vector<uint8_t> bytes = pattern(size);
		ASSERT_EQ(a->put_packet(bytes.data(), size), OK);
	}
	ASSERT_EQ(a->put_var(String("done")), OK);
	for (int size : { 1, 1000, 65531, 65532 }) {
		SCOPED_TRACE(size);
		while (b->get_available_packet_count() == 0) {
		}
		const uint8_t *data = nullptr;
		int len = 0;
		ASSERT_EQ(b->get_packet(&data, len), OK);
		ASSERT_EQ(len, size);
		EXPECT_EQ(std::vector<uint8_t>(data, data + len), pattern(size));
	}
	while (b->get_available_packet_count() == 0) {
	}
	Variant done;
	ASSERT_EQ(b->get_var(done), OK);
	EXPECT_EQ(done, Variant(String("done")));
}

} // namespace test_packet_peer

// Stream and packet peers whose transfers a script or a native extension
// class supplies.

namespace test_peer_extensions {

// Where the scripted stream writes and what it reads from.
struct Pipe {
	std::string written;
	std::string to_read;
};

Pipe &pipe() {
	static Pipe p;
	return p;
}

template <typename T>
T *address(const Variant &p_value) {
	return reinterpret_cast<T *>(uintptr_t(int64_t(p_value)));
}

Ref<TestScript> stream_script() {
	Ref<TestScript> script;
	script.instantiate();
	auto put = [](Object *, const Variant **p_args, int p_count, Callable::CallError &) -> Variant {
		const uint8_t *data = address<const uint8_t>(*p_args[0]);
		const int bytes = *p_args[1];
		pipe().written.append(reinterpret_cast<const char *>(data), size_t(bytes));
		*address<int32_t>(*p_args[2]) = bytes;
		return int64_t(OK);
	};
	script->methods["_put_data"] = put;
	script->methods["_put_partial_data"] = put;
	script->methods["_get_data"] = [](Object *, const Variant **p_args, int p_count, Callable::CallError &) -> Variant {
		const int bytes = *p_args[1];
		if (size_t(bytes) > pipe().to_read.size()) {
			return int64_t(ERR_FILE_EOF);
		}
		memcpy(address<uint8_t>(*p_args[0]), pipe().to_read.data(), size_t(bytes));
		pipe().to_read.erase(0, size_t(bytes));
		*address<int32_t>(*p_args[2]) = bytes;
		return int64_t(OK);
	};
	script->methods["_get_available_bytes"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant {
		return int64_t(pipe().to_read.size());
	};
	return script;
}

TEST(StreamPeerExtension, ScriptSuppliesTheTransfers) {
	ObjectEnvironment env;
	pipe() = Pipe();
	Ref<StreamPeerExtension> stream;
	stream.instantiate();
	stream->set_script(stream_script());

	// The typed operations run through the script's transfers.
	stream->set_big_endian(true);
	stream->put_32(16909060);
	stream->put_string("ab");
	EXPECT_EQ(pipe().written, std::string("\x01\x02\x03\x04\x00\x00\x00\x02"
										  "ab",
									  10));
	int sent = -1;
	const uint8_t tail[3] = { 7, 8, 9 };
	EXPECT_EQ(stream->put_partial_data(tail, 3, sent), OK);
	EXPECT_EQ(sent, 3);

	pipe().to_read = std::string("\x00\x05xyz", 5);
	EXPECT_EQ(stream->get_available_bytes(), 5);
	EXPECT_EQ(stream->get_u16(), 5u);
	uint8_t buffer[4] = {};
	EXPECT_EQ(stream->get_data(buffer, 4), ERR_FILE_EOF); // Only three are left.
	stream->set_script(Variant());
}

TEST(StreamPeerExtension, NobodySuppliesTheTransfers) {
	ObjectEnvironment env;
	Ref<StreamPeerExtension> stream;
	stream.instantiate();
	ErrorCapture capture;
	uint8_t byte = 0;
	EXPECT_EQ(stream->put_data(&byte, 1), FAILED);
	EXPECT_EQ(stream->get_available_bytes(), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "StreamPeerExtension::_put_data is unimplemented!");
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_EQ(capture.reports()[1].error, "Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.");
	// Once per process: later calls fail quietly.
	EXPECT_EQ(stream->put_data(&byte, 1), FAILED);
	EXPECT_EQ(stream->get_available_bytes(), 0);
	EXPECT_EQ(capture.count(), 2u);
}

// A native extension class supplying "_put_packet" and the two counts, and
// not "_get_packet".
struct NativePeer {
	std::vector<std::string> looked_up;
	std::vector<uint32_t> hashes;
	std::string sent;
};

NativePeer &native() {
	static NativePeer n;
	return n;
}

void native_put_packet(QNExtensionClassInstancePtr, const QNExtensionConstTypePtr *p_args, QNExtensionTypePtr r_ret) {
	const uint8_t *data = *static_cast<const uint8_t *const *>(p_args[0]);
	const int64_t size = *static_cast<const int64_t *>(p_args[1]);
	native().sent.append(reinterpret_cast<const char *>(data), size_t(size));
	*static_cast<int64_t *>(r_ret) = OK;
}

void native_count(QNExtensionClassInstancePtr, const QNExtensionConstTypePtr *, QNExtensionTypePtr r_ret) {
	*static_cast<int64_t *>(r_ret) = 3;
}

QNExtensionClassCallVirtual native_lookup(void *, QNExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	const String name = *static_cast<const StringName *>(p_name);
	native().looked_up.push_back(name.utf8().get_data());
	native().hashes.push_back(p_hash);
	if (name == "_put_packet") {
		return &native_put_packet;
	}
	if (name == "_get_available_packet_count" || name == "_get_max_packet_size") {
		return &native_count;
	}
	return nullptr;
}

TEST(PacketPeerExtension, NativeExtensionSuppliesTheMethods) {
	ObjectEnvironment env;
	native() = NativePeer();
	ObjectQNExtension extension;
	extension.class_name = "NativePeer";
	extension.parent_class_name = "PacketPeerExtension";
	extension.get_virtual_callback = &native_lookup;

	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	ObjectTestAccess::set_extension(peer.ptr(), &extension, nullptr);

	EXPECT_EQ(peer->put_packet(reinterpret_cast<const uint8_t *>("abc"), 3), OK);
	EXPECT_EQ(peer->put_packet(reinterpret_cast<const uint8_t *>("de"), 2), OK);
	EXPECT_EQ(native().sent, "abcde");
	EXPECT_EQ(peer->get_available_packet_count(), 3);
	EXPECT_EQ(peer->get_max_packet_size(), 3);

	// An absent method is looked up once and then remembered as absent.
	ErrorCapture capture;
	const uint8_t *buffer = nullptr;
	int size = -1;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "PacketPeerExtension::_get_packet_native is unimplemented!");
	EXPECT_EQ(native().looked_up, (std::vector<std::string> { "_put_packet", "_get_available_packet_count", "_get_max_packet_size", "_get_packet" }));
	// Looked up by the method's shape: the packet transfer and the count
	// differ.
	EXPECT_NE(native().hashes[0], native().hashes[1]);

	// The script-level forms go through the same methods.
	EXPECT_EQ(peer->put_var(Variant(int64_t(7))), OK);
	EXPECT_EQ(native().sent.substr(5), std::string("\x02\x00\x00\x00\x07\x00\x00\x00", 8)); // The encoded value.
	ObjectTestAccess::set_extension(peer.ptr(), nullptr, nullptr);
}

TEST(PacketPeerExtension, ScriptSuppliesTheMethods) {
	ObjectEnvironment env;
	static const uint8_t packet[2] = { 42, 43 };
	Ref<TestScript> script;
	script.instantiate();
	script->methods["_get_packet"] = [](Object *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		*address<const uint8_t *>(*p_args[0]) = packet;
		*address<int32_t>(*p_args[1]) = 2;
		return int64_t(OK);
	};
	script->methods["_get_available_packet_count"] = [](Object *, const Variant **, int, Callable::CallError &) -> Variant { return 1; };
	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	peer->set_script(script);
	EXPECT_EQ(peer->get_available_packet_count(), 1);
	Vector<uint8_t> received;
	EXPECT_EQ(peer->get_packet_buffer(received), OK);
	EXPECT_EQ(received, Vector<uint8_t>({ 42, 43 }));
	peer->set_script(Variant());
}

} // namespace test_peer_extensions
