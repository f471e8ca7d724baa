#pragma once

// NetSocket: the engine's one interface to an operating-system socket, for
// the stream and packet peers and the servers. The platform supplies the
// implementation and registers its creation function; NetSocket::create makes
// sockets through it. Every operation returns an Error: ERR_BUSY means "cannot
// complete now, try again", ERR_UNCONFIGURED "the socket is not open".
//
// A new socket is closed; `open` creates the system socket, which stays
// blocking until set otherwise. One owner drives a socket from one thread at
// a time.

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/object/ref_counted.h"

class SocketAddress;

class NetSocket : public RefCounted {
	QNCLASS(NetSocket, RefCounted);

protected:
	static NetSocket *(*_create)();

public:
	enum class Family {
		NONE,
		INET, // IPv4 and IPv6.
		UNIX, // Local sockets named by a path.
	};

	enum PollType {
		POLL_TYPE_IN,
		POLL_TYPE_OUT,
		POLL_TYPE_IN_OUT,
	};

	enum Type {
		TYPE_NONE,
		TYPE_TCP,
		TYPE_UDP,
	};

	// A new, closed socket; null, with a report, when the platform gave no
	// creation function.
	static Ref<NetSocket> create();

	// Creates the system socket. An INET socket is IPv4 for TYPE_IPV4 and
	// IPv6 otherwise (dual-stack only for TYPE_ANY, which falls back to IPv4
	// and says so through p_ip_type when the system has no IPv6).
	virtual Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(const SocketAddress &p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(const SocketAddress &p_addr) = 0;
	// Waits up to p_timeout milliseconds (no limit when negative): OK when
	// ready, ERR_BUSY when the time ran out, FAILED on a socket error.
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) = 0;
	// The next connection, already non-blocking, and its remote end; null
	// when none could be accepted.
	virtual Ref<NetSocket> accept(SocketAddress &r_addr) = 0;

	virtual bool is_open() const = 0;
	// Bytes that can be read now; -1 on error or when not open.
	virtual int get_available_bytes() const = 0;
	// The local end; p_addr may be null.
	virtual Error get_socket_address(SocketAddress *r_addr) const = 0;

	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	// Joins or leaves a multicast group on the interface of that system
	// name (any interface for IPv6 when no interface has the name).
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;

	// The address type to open a socket for, to bind or connect to
	// p_address: IPv4 or IPv6 after the address, any for the wildcard.
	static IP::Type ip_type_for(const IPAddress &p_address);
	// The local end's port; 0 when the socket has none (reported when it is
	// not open).
	int get_local_port() const;

	virtual ~NetSocket() {}
};

// One end of a connection: an address and a port (INET) or a path (UNIX).
class SocketAddress {
	NetSocket::Family _family = NetSocket::Family::NONE;
	CharString _path; // The UTF-8 bytes of a local socket's path.
	IPAddress _ip;
	uint16_t _port = 0;

public:
	NetSocket::Family family() const { return _family; }
	bool is_inet() const { return _family == NetSocket::Family::INET; }
	bool is_unix() const { return _family == NetSocket::Family::UNIX; }
	const IPAddress &ip() const { return _ip; }
	uint16_t port() const { return _port; }
	const CharString &get_path() const { return _path; }

	SocketAddress() {}
	SocketAddress(const IPAddress &p_ip, uint16_t p_port) :
			_family(NetSocket::Family::INET), _ip(p_ip), _port(p_port) {}
	explicit SocketAddress(const CharString &p_path) :
			_family(NetSocket::Family::UNIX), _path(p_path) {}
};
