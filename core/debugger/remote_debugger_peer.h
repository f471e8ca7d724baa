#pragma once

// The connection between the remote debugger and the debugging tool: whole
// messages (one Array each) in both directions.
//
// RemoteDebuggerPeerTCP runs a connected stream (TCP or Unix-domain) on an
// I/O thread of its own that services the socket about every 6.9 ms. Each
// message travels as one frame: a 4-byte little-endian payload length, then
// the Array in the binary variant encoding without objects. Frames are built
// and read in two buffers allocated once (8 MiB out, 8 MiB + 4 in); partial
// writes and reads resume where they stopped, so the thread never waits on
// the socket. The mutex guards only the two queues.

#include "core/base/mutex.h"
#include "core/base/thread.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <atomic>

class StreamPeerSocket;

class RemoteDebuggerPeer : public RefCounted {
	QNCLASS(RemoteDebuggerPeer, RefCounted);

protected:
	// The setting "network/limits/debugger/max_queued_messages".
	int max_queued_messages = 2048;

public:
	virtual bool is_peer_connected() = 0;
	virtual int get_max_message_size() const = 0;
	virtual bool has_message() = 0;
	virtual Error put_message(const Array &p_arr) = 0;
	virtual Array get_message() = 0;
	virtual void close() = 0;
	virtual void poll() = 0;
	virtual bool can_block() const { return true; }

	RemoteDebuggerPeer();
};

class RemoteDebuggerPeerTCP : public RemoteDebuggerPeer {
	QNCLASS(RemoteDebuggerPeerTCP, RemoteDebuggerPeer);

public:
	// The size of the outgoing frame buffer; a payload may take all of it
	// but the 4-byte length.
	static constexpr int OUT_BUFFER_SIZE = 8 << 20;
	// The largest incoming payload.
	static constexpr int IN_BUFFER_SIZE = (8 << 20) + 4;

private:
	Ref<StreamPeerSocket> stream;
	Mutex mutex;
	Thread thread;
	List<Array> in_queue;
	List<Array> out_queue;
	// The size of in_queue, readable without the mutex.
	std::atomic<int> in_count { 0 };
	int out_left = 0;
	int out_pos = 0;
	Vector<uint8_t> out_buf;
	int in_left = 0;
	int in_pos = 0;
	Vector<uint8_t> in_buf;
	std::atomic<bool> connected { false };
	std::atomic<bool> running { false };

	static void _thread_func(void *p_ud);

	void _poll();
	void _write_out();
	void _read_in();
	// Start a frame: false when no length could be read (yet).
	bool _read_frame_size();
	// Continue a frame: false when nothing more can be read now.
	bool _read_payload();
	void _disconnect_with_error(const String &p_message);

public:
	// Polls a stream whose connection has been started until it is connected:
	// six tries, sleeping 1, 10, 100, 1000, 1000 and 1000 ms after the failed
	// ones.
	static Error _try_connect(Ref<StreamPeerSocket> p_stream);

	// "tcp://host[:port]"; the port defaults to 6007.
	static Ref<RemoteDebuggerPeer> create_tcp(const String &p_uri);
	// "unix://path".
	static Ref<RemoteDebuggerPeer> create_unix(const String &p_uri);

	bool is_peer_connected() override;
	int get_max_message_size() const override;
	bool has_message() override;
	Error put_message(const Array &p_arr) override;
	Array get_message() override;
	void close() override;
	void poll() override;

	// Takes a stream that is already connected and starts the I/O thread.
	explicit RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream);
	~RemoteDebuggerPeerTCP();
};
