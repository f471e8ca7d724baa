#pragma once

// StreamPeerSocket: a StreamPeer over a connection-oriented socket, with the
// connection's state machine:
//
//     NONE --connect--> CONNECTING --poll: connected--> CONNECTED
//       ^                    |  deadline passed or refused     |
//       |                    v                                 |
//       +--disconnect---- ERROR <---- poll: socket error ------+
//
// A connection advances only when its owner calls `poll`. A remote close seen
// by `poll`, a read or a write returns the peer to NONE. put_data and
// get_data wait until everything is written or has arrived; the partial forms
// never wait.
//
// StreamPeerTCP connects to an address and port (optionally from a bound
// local port); StreamPeerUDS to a Unix-domain socket path. Servers hand out
// both ready-connected through `adopt_socket`.

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

class StreamPeerSocket : public StreamPeer {
	QNCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	// On the engine's millisecond clock; 0 when not connecting.
	uint64_t connect_deadline = 0;
	Status status = STATUS_NONE;
	SocketAddress remote_address;

	// Connects the open socket, setting the deadline and the status.
	Error _start_connect(const SocketAddress &p_addr, uint64_t p_timeout_seconds);
	// After a send or receive failed with p_err: OK once the socket is
	// ready again (waiting without limit), ERR_BUSY when the caller does not
	// wait, FAILED, disconnected, on any other error.
	Error _after_transfer_error(Error p_err, bool p_block, NetSocket::PollType p_wait_for);
	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	static void _bind_methods();

public:
	// Takes over a socket that a server accepted, already connected.
	virtual void adopt_socket(Ref<NetSocket> p_sock, const SocketAddress &p_addr) = 0;

	// Advances the connection: completes a connect, notices a remote close
	// or a broken connection. Never waits.
	Error poll();
	// Waits until the socket is readable or writable, up to p_timeout
	// milliseconds.
	Error wait(NetSocket::PollType p_type, int p_timeout = 0);
	Status get_status() const;
	void disconnect_from_host();

	int get_available_bytes() const override;
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	StreamPeerSocket();
	virtual ~StreamPeerSocket();
};

class StreamPeerTCP : public StreamPeerSocket {
	QNCLASS(StreamPeerTCP, StreamPeerSocket);

protected:
	// The script form: an address text, or a host name resolved at once.
	Error _connect_to_host(const String &p_host, int p_port);

	static void _bind_methods();

public:
	void adopt_socket(Ref<NetSocket> p_sock, const SocketAddress &p_addr) override;

	// Binds the local end before connecting; port 0 takes any free port.
	Error bind(int p_port, const IPAddress &p_host = IPAddress("*"));
	Error connect_to_host(const IPAddress &p_host, int p_port);

	IPAddress get_connected_host() const;
	int get_connected_port() const;
	int get_local_port() const;
	void set_no_delay(bool p_enabled);

	StreamPeerTCP() {}
};

class StreamPeerUDS : public StreamPeerSocket {
	QNCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
	static void _bind_methods();

public:
	void adopt_socket(Ref<NetSocket> p_sock, const SocketAddress &p_addr) override;

	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);

	// The path connected to; empty for a peer a server handed out.
	String get_connected_path() const;

	StreamPeerUDS() {}
};
