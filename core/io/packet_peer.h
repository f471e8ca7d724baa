#pragma once

// PacketPeer: an endpoint that exchanges whole packets (datagrams, framed
// messages). Subclasses supply four primitives; PacketPeer adds byte-vector
// forms and the sending of whole Variant values in the binary encoding,
// through an encode buffer that only grows (in powers of two, up to
// `encode_buffer_max_size`).
//
// PacketPeerStream frames packets over any StreamPeer: each packet travels
// as a 32-bit little-endian length and the payload. Incoming bytes are read
// without waiting into a ring and handed out as whole packets; outgoing
// packets go out with one full (waiting) write.
//
// One thread uses a peer at a time.

#include "core/io/stream_peer.h"
#include "core/object/ref_counted.h"
#include "core/templates/ring_buffer.h"

class PacketPeer : public RefCounted {
	QNCLASS(PacketPeer, RefCounted);

	// The result of the last script-level get_packet.
	Error packet_error = OK;
	int encode_buffer_max_size = 8 * 1024 * 1024;

protected:
	Vector<uint8_t> encode_buffer;

	// The script forms.
	Variant _bnd_get_var(bool p_allow_objects = false);
	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const;

	static void _bind_methods();

public:
	// Whole packets ready to be read.
	virtual int get_available_packet_count() const = 0;
	// The next packet; its bytes belong to the peer and stay valid until
	// the next call on it at the latest.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_buffer(Vector<uint8_t> &r_buffer);
	// An empty vector sends nothing.
	virtual Error put_packet_buffer(const Vector<uint8_t> &p_buffer);
	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	// ERR_OUT_OF_MEMORY, with a report, for an encoding longer than
	// `encode_buffer_max_size`.
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	// Stores the next power of two at or above p_max_size, from 1024 up to
	// 256 MiB; other values are refused with a report.
	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const;

	PacketPeer() {}
};

class PacketPeerStream : public PacketPeer {
	QNCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;
	// The payload length of a frame whose length field was taken out of the
	// ring early, because the frame as a whole is one byte too large for it;
	// -1 when there is none.
	mutable int64_t taken_frame_length = -1;

	// Reads what the stream has, without waiting, into the ring.
	Error _poll_buffer() const;
	// Takes the length field of a frame at the front of the ring when only
	// the length field keeps the frame from fitting.
	void _take_frame_length() const;
	void _clear_buffered();

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	// Hands out the packet from the input buffer; it stays valid until the
	// next call of get_available_packet_count, get_packet or put_packet.
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	// Another stream drops what was buffered from the old one.
	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const;
	// Sizes are refused when negative or when the buffer would reach 2^30
	// bytes; the input size also while bytes are buffered.
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const;
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const;

	PacketPeerStream();
};

// A packet peer that a script or a native extension class implements,
// through the overridable methods "_get_available_packet_count",
// "_get_packet", "_put_packet" and "_get_max_packet_size". A script gets the
// addresses of the out-values of "_get_packet", and the address of the bytes
// of "_put_packet", as integers.
class PacketPeerExtension : public PacketPeer {
	QNCLASS(PacketPeerExtension, PacketPeer);

	// The extension's implementations, resolved on first use.
	mutable void *get_available_packet_count_function = nullptr;
	mutable void *get_packet_function = nullptr;
	mutable void *put_packet_function = nullptr;
	mutable void *get_max_packet_size_function = nullptr;

	// Calls an overridable method whose answer is an integer; false when
	// nobody implements it.
	bool _call(const char *p_name, void *&r_function, uint32_t (*p_hash)(), const Variant **p_script_args, int p_count, const void **p_args, int64_t &r_result) const;

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	PacketPeerExtension() {}
};
