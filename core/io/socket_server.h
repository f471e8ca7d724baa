#pragma once

// SocketServer: a listening connection-oriented socket that hands out each
// accepted connection as a connected stream peer. Servers are polled: a
// connection is accepted only when the owner asks for one. TCPServer listens
// on an address and port, UDSServer on a Unix-domain socket path (the path
// stays in the file system after the server stops).

#include "core/io/stream_peer_socket.h"

class SocketServer : public RefCounted {
	QNCLASS(SocketServer, RefCounted);

protected:
	// The backlog every listen asks the system for.
	enum {
		LISTEN_BACKLOG = 8,
	};

	Ref<NetSocket> _sock;

	// The second half of every listen: non-blocking, bind, listen.
	Error _listen_on(const SocketAddress &p_addr);

	static void _bind_methods();

	// The next waiting connection adopted by a new peer of type T; null
	// when none is waiting or the accept failed.
	template <typename T>
	Ref<T> _accept_as() {
		if (!is_connection_available()) {
			return Ref<T>();
		}
		SocketAddress addr;
		Ref<NetSocket> ns = _sock->accept(addr);
		if (ns.is_null()) {
			return Ref<T>();
		}
		Ref<T> conn;
		conn.instantiate();
		conn->adopt_socket(ns, addr);
		return conn;
	}

public:
	bool is_connection_available() const;
	bool is_listening() const;
	void stop();
	// The next connection, whatever the server's kind.
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	SocketServer();
	~SocketServer();
};

class TCPServer : public SocketServer {
	QNCLASS(TCPServer, SocketServer);

protected:
	static void _bind_methods();

public:
	// Port 0 takes any free port; the wildcard listens on every interface
	// of both families.
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	int get_local_port() const;
	Ref<StreamPeerTCP> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;

	TCPServer() {}
};

class UDSServer : public SocketServer {
	QNCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	Ref<StreamPeerUDS> take_connection();
	Ref<StreamPeerSocket> take_socket_connection() override;

	UDSServer() {}
};
