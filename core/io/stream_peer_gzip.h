#pragma once

// StreamPeerGZIP: a stream that compresses or decompresses what is written to
// it, in the gzip format or (with the zlib-format flag) the zlib format, and
// holds the result in a ring buffer until it is read. One stream in one
// direction at a time:
//
//     idle --start_compression / start_decompression--> running
//     running --finish (compression only)--> output complete, still running
//     any --clear--> idle
//
// Input is taken only while more than 1024 bytes of the ring are free, so the
// ring's size (the smallest power of two not below the buffer size) bounds
// the unread output held. Reading works in any state. Never blocks.

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

class StreamPeerGZIP : public StreamPeer {
	QNCLASS(StreamPeerGZIP, StreamPeer);

	// zlib's stream record; null while idle.
	void *ctx = nullptr;
	bool compressing = true;
	RingBuffer<uint8_t> output_ring;
	// zlib's output area for each step.
	Vector<uint8_t> scratch;

	Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size);
	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close);

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_is_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_is_deflate = false, int p_buffer_size = 65535);
	// Ends a compressed stream: its tail and trailer join the output. The
	// stream stays until clear.
	Error finish();
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerGZIP();
	~StreamPeerGZIP();
};
