#pragma once

// StreamPeer: an ordered byte stream (a memory buffer, a socket connection, a
// compressor, a secure connection). Implementations supply five primitives;
// on them StreamPeer writes and reads typed values in a fixed layout, least
// significant byte first unless `big_endian` is set:
//
//     8/16/32/64-bit integers     1, 2, 4 or 8 bytes
//     half, float, double         their IEEE 754 bit patterns
//     put_string                  u32 length, then the ASCII bytes
//     put_utf8_string             u32 length, then the UTF-8 bytes
//     put_var                     32-bit length, then the binary variant
//                                 encoding (always little-endian inside)
//
// The typed writes ignore the stream's errors; the typed reads give zero for
// bytes that did not arrive. One thread uses a stream at a time.
//
// StreamPeerBuffer is the stream over a byte array in memory, with a cursor.

#include "core/object/ref_counted.h"
#include "core/variant/array.h"

class StreamPeer : public RefCounted {
	QNCLASS(StreamPeer, RefCounted);

protected:
	bool big_endian = false;

	// The script forms of the primitives: arrays in, [error, value] out.
	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

	static void _bind_methods();

public:
	// Writes all the bytes; may block until they are written.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Writes what can be written now.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Reads exactly p_bytes; may block until they have arrived.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Reads what is there now, at most p_bytes.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	// Bytes that can be read without waiting.
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian);
	bool is_big_endian_enabled() const;

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	// Code points above 127 become spaces, with a report.
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	// With p_full_objects an object travels with its class and properties,
	// else as its id.
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	uint8_t get_u8();
	int8_t get_8();
	uint16_t get_u16();
	int16_t get_16();
	uint32_t get_u32();
	int32_t get_32();
	uint64_t get_u64();
	int64_t get_64();
	float get_half();
	float get_float();
	double get_double();
	// p_bytes bytes (or a length read first when negative), each byte one
	// code point, up to the first NUL.
	String get_string(int p_bytes = -1);
	// p_bytes bytes (or a length read first when negative) decoded as UTF-8.
	String get_utf8_string(int p_bytes = -1);
	// Null, with a report, when the value does not decode; full objects are
	// made only with p_allow_objects.
	Variant get_var(bool p_allow_objects = false);

	StreamPeer() {}
};

class StreamPeerBuffer : public StreamPeer {
	QNCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;

	// Consumes what is there, then answers ERR_INVALID_PARAMETER when it was
	// fewer than p_bytes.
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	int get_available_bytes() const override;

	// Moves the cursor; anywhere from 0 to the size.
	void seek(int p_pos);
	int get_size() const;
	int get_position() const;
	// Changes the size; the cursor stays where it is.
	void resize(int p_size);

	// Shares the array and rewinds.
	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const;

	void clear();

	// A new little-endian buffer at position 0 sharing these bytes.
	Ref<StreamPeerBuffer> duplicate() const;

	StreamPeerBuffer() {}
};

// A stream that a script or a native extension class implements, through
// the overridable methods "_put_data", "_put_partial_data", "_get_data",
// "_get_partial_data" and "_get_available_bytes". Native pointers reach a
// script as integers holding their address.
class StreamPeerExtension : public StreamPeer {
	QNCLASS(StreamPeerExtension, StreamPeer);

	// The extension's implementations, resolved on first use.
	mutable void *put_data_function = nullptr;
	mutable void *put_partial_data_function = nullptr;
	mutable void *get_data_function = nullptr;
	mutable void *get_partial_data_function = nullptr;
	mutable void *get_available_bytes_function = nullptr;

	// Calls one of the four transfers; false when nobody implements it.
	bool _transfer(const char *p_name, void *&r_function, bool p_const_data, const uint8_t *p_data, int p_bytes, int32_t *r_count, Error &r_err);

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerExtension() {}
};
