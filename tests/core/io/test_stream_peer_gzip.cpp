#include "core/io/stream_peer_gzip.h"

#include "core/object/class_db.h"
#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_stream_peer_gzip {

const char *const TEXT = "A stream peer squeezes text as it passes through. A stream peer squeezes text as it passes through.\n";

// Pseudo-random bytes that do not compress.
std::string noise(int p_size) {
	std::string out;
	uint32_t state = 12345;
	for (int i = 0; i < p_size; i++) {
		state = state * 1103515245u + 12345u;
		out.push_back(char(state >> 24));
	}
	return out;
}

const uint8_t *bytes_of(const std::string &p_text) {
	return reinterpret_cast<const uint8_t *>(p_text.data());
}

std::string drain(StreamPeerGZIP *p_peer) {
	std::string out(size_t(p_peer->get_available_bytes()), '\0');
	int received = 0;
	EXPECT_EQ(p_peer->get_partial_data(reinterpret_cast<uint8_t *>(&out[0]), int(out.size()), received), OK);
	out.resize(size_t(received));
	return out;
}

// Feeds everything, draining the output whenever the peer stops taking input.
std::string pump(StreamPeerGZIP *p_peer, const std::string &p_input) {
	std::string out;
	int offset = 0;
	while (offset < int(p_input.size())) {
		int sent = 0;
		EXPECT_EQ(p_peer->put_partial_data(bytes_of(p_input) + offset, int(p_input.size()) - offset, sent), OK);
		offset += sent;
		const std::string got = drain(p_peer);
		if (sent == 0 && got.empty()) {
			ADD_FAILURE() << "no progress at " << offset;
			break;
		}
		out += got;
	}
	return out;
}

std::string compress(const std::string &p_input, bool p_zlib_format) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	EXPECT_EQ(peer->start_compression(p_zlib_format), OK);
	std::string out = pump(peer.ptr(), p_input);
	EXPECT_EQ(peer->finish(), OK);
	return out + drain(peer.ptr());
}

struct StreamPeerGZIPTest : public ::testing::Test {
	ObjectEnvironment environment;
};

TEST_F(StreamPeerGZIPTest, OutputExpandsWithReferenceDecoders) {
	QUARN_SKIP_WITHOUT_TOOL("gzip");
	QUARN_SKIP_WITHOUT_TOOL("python3");
	// Larger than the ring, so the input is taken in several rounds.
	const std::string input = std::string(TEXT) + noise(200000) + std::string(5000, 'z');
	std::string out;
	const std::string gz = compress(input, false);
	ASSERT_GE(gz.size(), 2u);
	EXPECT_EQ(uint8_t(gz[0]), 0x1f);
	EXPECT_EQ(uint8_t(gz[1]), 0x8b);
	ASSERT_TRUE(run_tool("gzip -dc", gz, &out));
	EXPECT_TRUE(out == input);
	ASSERT_TRUE(run_tool("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read(), 31))'", gz, &out));
	EXPECT_TRUE(out == input);
	ASSERT_TRUE(run_tool("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'", compress(input, true), &out));
	EXPECT_TRUE(out == input);
}

TEST_F(StreamPeerGZIPTest, DecompressesReferenceStreams) {
	QUARN_SKIP_WITHOUT_TOOL("gzip");
	const std::string input = noise(70000) + std::string(100000, 'a');
	std::string gz;
	ASSERT_TRUE(run_tool("gzip -c", input, &gz));
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_decompression(false, 4096), OK);
	EXPECT_TRUE(pump(peer.ptr(), gz) + drain(peer.ptr()) == input);

	// After the end of the member, input is no longer taken.
	int sent = -1;
	EXPECT_EQ(peer->put_partial_data(bytes_of("junk"), 4, sent), OK);
	EXPECT_EQ(sent, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->put_data(bytes_of("junk"), 4), ERR_OUT_OF_MEMORY);
		expect_report(capture, 0, "put_data", "Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY", "");
	}
}

TEST_F(StreamPeerGZIPTest, FormatFlagMustMatch) {
	const std::string gz = compress(TEXT, false);
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_decompression(true), OK);
	ErrorCapture capture;
	int sent = 0;
	EXPECT_EQ(peer->put_partial_data(bytes_of(gz), int(gz.size()), sent), FAILED);
	expect_report(capture, 0, "_process", "Condition \"err != 0 && err != 1\" is true. Returning: FAILED", "");
	// The stream stays until cleared; then a new one starts.
	EXPECT_EQ(peer->start_decompression(false), ERR_ALREADY_IN_USE);
	peer->clear();
	capture.clear();
	ASSERT_EQ(peer->start_decompression(false), OK);
	EXPECT_EQ(pump(peer.ptr(), gz) + drain(peer.ptr()), TEXT);
	EXPECT_TRUE(capture.empty());
}

TEST_F(StreamPeerGZIPTest, StartRefusals) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ErrorCapture capture;
	for (int size : { 0, -5 }) {
		capture.clear();
		EXPECT_EQ(peer->start_compression(false, size), ERR_INVALID_PARAMETER) << size;
		expect_report(capture, 0, "_start", "Condition \"p_buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER", "Invalid buffer size. It should be a positive integer.");
	}
	capture.clear();
	ASSERT_EQ(peer->start_compression(), OK);
	EXPECT_EQ(peer->start_compression(), ERR_ALREADY_IN_USE);
	expect_report(capture, 0, "_start", "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE", "");

	// finish only ends a compressed stream.
	peer->clear();
	capture.clear();
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	ASSERT_EQ(peer->start_decompression(), OK);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 2u);

	// Nothing to write into after clear.
	peer->clear();
	capture.clear();
	EXPECT_EQ(peer->put_data(bytes_of("x"), 1), ERR_UNCONFIGURED);
	expect_report(capture, 0, "put_partial_data", "Parameter \"ctx\" is null.", "");
}

TEST_F(StreamPeerGZIPTest, RingBoundsUnreadOutput) {
	// 1024 bytes or less: never more than 1024 free, so nothing is taken.
	for (int size : { 1, 1000, 1024 }) {
		Ref<StreamPeerGZIP> peer;
		peer.instantiate();
		ASSERT_EQ(peer->start_decompression(false, size), OK);
		int sent = -1;
		EXPECT_EQ(peer->put_partial_data(bytes_of("abc"), 3, sent), OK) << size;
		EXPECT_EQ(sent, 0) << size;
		ErrorCapture capture;
		EXPECT_EQ(peer->put_data(bytes_of("abc"), 3), ERR_OUT_OF_MEMORY) << size;
	}

	// 1025 rounds up to a ring of 2048 (2047 held). Incompressible input
	// stops being taken once the unread output leaves 1024 or fewer free.
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_compression(false, 1025), OK);
	const std::string input = noise(100000);
	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(bytes_of(input), int(input.size()), sent), OK);
	EXPECT_GT(sent, 0);
	EXPECT_LT(sent, int(input.size()));
	EXPECT_LE(peer->get_available_bytes(), 2047);
	EXPECT_GE(peer->get_available_bytes(), 2047 - 1024);
	// Reading frees space: zlib's held-back output comes first, then more
	// input is taken.
	int more = 0;
	for (int round = 0; round < 200 && more == 0; round++) {
		drain(peer.ptr());
		ASSERT_EQ(peer->put_partial_data(bytes_of(input) + sent, int(input.size()) - sent, more), OK);
		EXPECT_GT(peer->get_available_bytes(), 0);
	}
	EXPECT_GT(more, 0);
}

TEST_F(StreamPeerGZIPTest, Reads) {
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	// Reading needs no stream.
	uint8_t buffer[8] = {};
	int received = -1;
	EXPECT_EQ(peer->get_partial_data(buffer, 8, received), OK);
	EXPECT_EQ(received, 0);

	const std::string gz = compress(TEXT, true);
	ASSERT_EQ(peer->start_decompression(true), OK);
	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(bytes_of(gz), int(gz.size()), sent), OK);
	ASSERT_EQ(sent, int(gz.size()));
	const int total = peer->get_available_bytes();
	ASSERT_EQ(total, int(std::string(TEXT).size()));

	ErrorCapture capture;
	EXPECT_EQ(peer->get_partial_data(buffer, -1, received), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->get_partial_data(buffer, 4, received), OK);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "A st");
	std::string rest(size_t(total - 4 + 10), '\0');
	capture.clear();
	// Asking for more than there is consumes what is there.
	EXPECT_EQ(peer->get_data(reinterpret_cast<uint8_t *>(&rest[0]), int(rest.size())), ERR_UNAVAILABLE);
	expect_report(capture, 0, "get_data", "Condition \"p_bytes != received\" is true. Returning: ERR_UNAVAILABLE", "");
	EXPECT_EQ(peer->get_available_bytes(), 0);
	EXPECT_EQ(rest.substr(0, size_t(total - 4)), std::string(TEXT).substr(4));
}

TEST_F(StreamPeerGZIPTest, ScriptSurface) {
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerGZIP>();
	EXPECT_EQ(ClassDB::get_parent_class("StreamPeerGZIP"), StringName("StreamPeer"));
	EXPECT_TRUE(ClassDB::can_instantiate("StreamPeerGZIP"));
	EXPECT_EQ(bound_method_names("StreamPeerGZIP"), std::vector<std::string>({ "start_compression", "start_decompression", "finish", "clear" }));
	EXPECT_EQ(ClassDB::get_method("StreamPeerGZIP", "start_compression")->get_default_arguments(), Vector<Variant>({ Variant(false), Variant(65535) }));
}

} // namespace test_stream_peer_gzip
