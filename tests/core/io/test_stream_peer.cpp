#include "core/io/stream_peer.h"

#include "core/object/object_test_support.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace test_stream_peer {

struct StreamPeerTest : public ::testing::Test {
	ObjectEnvironment environment;
	Ref<StreamPeerBuffer> buffer;

	void SetUp() override { buffer.instantiate(); }
	void TearDown() override { buffer.unref(); }

	std::vector<int> bytes() const {
		const Vector<uint8_t> data = buffer->get_data_array();
		return std::vector<int>(data.ptr(), data.ptr() + data.size());
	}
	void set_bytes(const std::vector<uint8_t> &p_bytes) {
		Vector<uint8_t> data;
		for (uint8_t b : p_bytes) {
			data.push_back(b);
		}
		buffer->set_data_array(data);
	}
};

// A buffer that exposes the script forms of the primitives.
class ScriptFormsBuffer : public StreamPeerBuffer {
	QNCLASS(ScriptFormsBuffer, StreamPeerBuffer);

public:
	Array script_get_data(int p_bytes) { return _get_data(p_bytes); }
	Array script_get_partial_data(int p_bytes) { return _get_partial_data(p_bytes); }
	Error script_put_data(const Vector<uint8_t> &p_data) { return _put_data(p_data); }
	Array script_put_partial_data(const Vector<uint8_t> &p_data) { return _put_partial_data(p_data); }
};

TEST_F(StreamPeerTest, ByteOrder) {
	buffer->put_u32(0x01020304);
	EXPECT_EQ(bytes(), (std::vector<int> { 4, 3, 2, 1 }));
	buffer->clear();
	buffer->set_big_endian(true);
	EXPECT_TRUE(buffer->is_big_endian_enabled());
	buffer->put_u32(0x01020304);
	EXPECT_EQ(bytes(), (std::vector<int> { 1, 2, 3, 4 }));
	// Read back under the other order: the bytes reversed.
	buffer->seek(0);
	buffer->set_big_endian(false);
	EXPECT_EQ(buffer->get_u32(), 0x04030201u);
}

TEST_F(StreamPeerTest, TypedValuesRoundTrip) {
	for (bool big : { false, true }) {
		SCOPED_TRACE(big ? "big endian" : "little endian");
		buffer->clear();
		buffer->set_big_endian(big);
		buffer->put_8(-5);
		buffer->put_u8(250);
		buffer->put_16(-30000);
		buffer->put_u16(65000);
		buffer->put_32(-2000000000);
		buffer->put_u32(4000000000u);
		buffer->put_64(std::numeric_limits<int64_t>::min());
		buffer->put_u64(0xFEDCBA9876543210ull);
		buffer->put_half(-2.5f);
		buffer->put_float(3.25f);
		buffer->put_double(-1e300);
		EXPECT_EQ(buffer->get_size(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 2 + 4 + 8);
		buffer->seek(0);
		EXPECT_EQ(buffer->get_8(), -5);
		EXPECT_EQ(buffer->get_u8(), 250);
		EXPECT_EQ(buffer->get_16(), -30000);
		EXPECT_EQ(buffer->get_u16(), 65000);
		EXPECT_EQ(buffer->get_32(), -2000000000);
		EXPECT_EQ(buffer->get_u32(), 4000000000u);
		EXPECT_EQ(buffer->get_64(), std::numeric_limits<int64_t>::min());
		EXPECT_EQ(buffer->get_u64(), 0xFEDCBA9876543210ull);
		EXPECT_EQ(buffer->get_half(), -2.5f);
		EXPECT_EQ(buffer->get_float(), 3.25f);
		EXPECT_EQ(buffer->get_double(), -1e300);
		EXPECT_EQ(buffer->get_available_bytes(), 0);
		// Past the end: zero, not garbage.
		EXPECT_EQ(buffer->get_u8(), 0);
		EXPECT_EQ(buffer->get_u64(), 0u);
	}
}

TEST_F(StreamPeerTest, HalfPrecisionEdges) {
	struct Row {
		float value;
		std::vector<int> bytes;
	};
	const Row rows[] = {
		{ 1e-6f, { 0x00, 0x00 } },
		{ -1e-6f, { 0x00, 0x00 } }, // The sign is not kept.
		{ 1e6f, { 0x00, 0x7C } },
		{ -65536.0f, { 0x00, 0xFC } },
		{ 65504.0f, { 0xFF, 0x7B } },
		{ 1.0f, { 0x00, 0x3C } },
		{ std::nanf(""), { 0xFF, 0x7F } },
	};
	for (const Row &row : rows) {
		buffer->clear();
		buffer->put_half(row.value);
		EXPECT_EQ(bytes(), row.bytes) << row.value;
	}
	// Subnormal halves read back exactly.
	set_bytes({ 0x01, 0x00 });
	EXPECT_EQ(buffer->get_half(), std::ldexp(1.0f, -24));
}

TEST_F(StreamPeerTest, Strings) {
	buffer->put_string("abc");
	EXPECT_EQ(bytes(), (std::vector<int> { 3, 0, 0, 0, 0x61, 0x62, 0x63 }));
	buffer->clear();
	buffer->put_string("");
	EXPECT_EQ(bytes(), (std::vector<int> { 0, 0, 0, 0 }));
	buffer->clear();
	buffer->put_utf8_string(String::chr(0xE9));
	EXPECT_EQ(bytes(), (std::vector<int> { 2, 0, 0, 0, 0xC3, 0xA9 }));
	buffer->seek(0);
	EXPECT_EQ(buffer->get_utf8_string(), String::chr(0xE9));

	buffer->clear();
	{
		begin_stderr_capture();
		buffer->put_string(String::chr(0xE9));
		const std::string printed = end_stderr_capture();
		EXPECT_EQ(printed, unicode_report("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1") + "\n");
	}
	EXPECT_EQ(bytes(), (std::vector<int> { 1, 0, 0, 0, 0x20 }));

	// The text stops at the first NUL; a count of 0 reads nothing.
	set_bytes({ 2, 0, 0, 0, 0x41, 0x00 });
	EXPECT_EQ(buffer->get_string(), "A");
	EXPECT_EQ(buffer->get_string(0), "");
	set_bytes({ 0x41, 0x42, 0x43 });
	EXPECT_EQ(buffer->get_string(2), "AB");
	EXPECT_EQ(buffer->get_position(), 2);
	set_bytes({ 0xE9 });
	EXPECT_EQ(buffer->get_string(1), String::chr(0xE9)); // Latin-1.

	// A length of 0 is an empty text without a report.
	set_bytes({ 0, 0, 0, 0 });
	EXPECT_EQ(buffer->get_utf8_string(), "");
	set_bytes({ 0, 0, 0, 0 });
	EXPECT_EQ(buffer->get_string(), "");
}

TEST_F(StreamPeerTest, BadStringLengths) {
	ErrorCapture capture;
	set_bytes({ 0xFF, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(buffer->get_string(), "");
	expect_report(capture, 0, "get_string", "Condition \"p_bytes < 0\" is true. Returning: String()", "");
	set_bytes({ 0xFF, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(buffer->get_utf8_string(), "");
	expect_report(capture, 1, "get_utf8_string", "Condition \"p_bytes < 0\" is true. Returning: String()", "");
	// Longer than what is there: the read fails.
	set_bytes({ 9, 0, 0, 0, 0x41 });
	EXPECT_EQ(buffer->get_string(), "");
	expect_report(capture, 2, "get_string", "Condition \"err != OK\" is true. Returning: String()", "");
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(StreamPeerTest, BufferWritesAndReads) {
	buffer->put_u16(1);
	EXPECT_EQ(buffer->get_size(), 2);
	EXPECT_EQ(buffer->get_position(), 2);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_u16(), 1);

	// Writing past the end grows the array; the bytes before stay.
	set_bytes({ 9, 8, 7 });
	buffer->seek(2);
	const uint8_t four[] = { 1, 2, 3, 4 };
	EXPECT_EQ(buffer->put_data(four, 4), OK);
	EXPECT_EQ(bytes(), (std::vector<int> { 9, 8, 1, 2, 3, 4 }));
	EXPECT_EQ(buffer->put_data(four, 0), OK);
	EXPECT_EQ(buffer->put_data(nullptr, 3), OK);
	EXPECT_EQ(buffer->get_size(), 6);

	// Short reads: the full form consumes what is there and says so.
	set_bytes({ 1, 2, 3, 4, 5 });
	uint8_t out[8] = {};
	EXPECT_EQ(buffer->get_data(out, 8), ERR_INVALID_PARAMETER);
	EXPECT_EQ(buffer->get_position(), 5);
	EXPECT_EQ(out[4], 5);
	buffer->seek(0);
	int received = -1;
	EXPECT_EQ(buffer->get_partial_data(out, 8, received), OK);
	EXPECT_EQ(received, 5);
	EXPECT_EQ(buffer->get_partial_data(out, 8, received), OK);
	EXPECT_EQ(received, 0);
	int sent = 0;
	EXPECT_EQ(buffer->put_partial_data(four, 4, sent), OK);
	EXPECT_EQ(sent, 4);
}

TEST_F(StreamPeerTest, BufferSeekResizeAndSharing) {
	set_bytes({ 1, 2, 3 });
	buffer->seek(3); // The size itself is a position.
	EXPECT_EQ(buffer->get_position(), 3);
	{
		ErrorCapture capture;
		buffer->seek(4);
		buffer->seek(-1);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "seek", "Condition \"p_pos > data.size()\" is true.", "");
		expect_report(capture, 1, "seek", "Condition \"p_pos < 0\" is true.", "");
	}
	EXPECT_EQ(buffer->get_position(), 3);

	// Shrinking below the cursor: nothing to read, a write grows again.
	buffer->resize(1);
	EXPECT_EQ(buffer->get_available_bytes(), -2);
	EXPECT_EQ(buffer->get_u8(), 0);
	buffer->put_u8(7);
	EXPECT_EQ(buffer->get_size(), 4);
	EXPECT_EQ(bytes()[0], 1);
	EXPECT_EQ(bytes()[3], 7);

	// Arrays handed out keep their content.
	const Vector<uint8_t> before = buffer->get_data_array();
	buffer->seek(0);
	buffer->put_u8(42);
	EXPECT_EQ(before[0], 1);
	EXPECT_EQ(buffer->get_data_array()[0], 42);

	buffer->set_big_endian(true);
	buffer->seek(3);
	Ref<StreamPeerBuffer> copy = buffer->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	EXPECT_EQ(copy->get_size(), 4);
	EXPECT_EQ(copy->get_u8(), 42);

	buffer->clear();
	EXPECT_EQ(buffer->get_size(), 0);
	EXPECT_EQ(buffer->get_position(), 0);
}

TEST_F(StreamPeerTest, ScriptFormsOfThePrimitives) {
	Ref<ScriptFormsBuffer> buffer;
	buffer.instantiate();
	EXPECT_EQ(buffer->script_put_data(Vector<uint8_t>()), OK);
	const Array partial_empty = buffer->script_put_partial_data(Vector<uint8_t>());
	EXPECT_EQ(int(partial_empty[0]), OK);
	EXPECT_EQ(int(partial_empty[1]), 0);
	EXPECT_EQ(buffer->get_size(), 0);

	Vector<uint8_t> data;
	data.push_back(5);
	data.push_back(6);
	EXPECT_EQ(buffer->script_put_data(data), OK);
	const Array partial = buffer->script_put_partial_data(data);
	EXPECT_EQ(int(partial[1]), 2);
	buffer->seek(0);

	const Array got = buffer->script_get_data(3);
	EXPECT_EQ(int(got[0]), OK);
	EXPECT_EQ(PackedByteArray(got[1]).size(), 3);
	// A short read keeps the array's full length.
	const Array short_read = buffer->script_get_data(4);
	EXPECT_EQ(int(short_read[0]), ERR_INVALID_PARAMETER);
	EXPECT_EQ(PackedByteArray(short_read[1]).size(), 4);
	buffer->seek(1);
	const Array part = buffer->script_get_partial_data(10);
	EXPECT_EQ(int(part[0]), OK);
	const PackedByteArray part_bytes = part[1];
	ASSERT_EQ(part_bytes.size(), 3);
	EXPECT_EQ(part_bytes[0], 6);

	ErrorCapture capture;
	const Array negative = buffer->script_get_data(-1);
	EXPECT_EQ(int(negative[0]), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(PackedByteArray(negative[1]).size(), 0);
	const Array negative_partial = buffer->script_get_partial_data(-1);
	EXPECT_EQ(int(negative_partial[0]), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.count(), 2u); // The array refuses the size.
}

} // namespace test_stream_peer
