#pragma once

// NetSocket over BSD sockets: IPv4, IPv6 (IPv6-only unless dual-stack was
// asked for) and Unix-domain stream sockets, all created close-on-exec.
// Writes never raise SIGPIPE; a datagram socket ignores the "connection
// refused" that an earlier datagram's ICMP answer leaves behind.

#include "core/io/net_socket.h"

#include <sys/types.h>

struct sockaddr_storage;

class NetSocketUnix : public NetSocket {
	QNCLASS(NetSocketUnix, NetSocket);

	int _sock = -1;
	Family _family = Family::NONE;
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;

	// How a system error is sorted (verbose reports print the number).
	enum NetError {
		ERR_NET_WOULD_BLOCK,
		ERR_NET_IS_CONNECTED,
		ERR_NET_IN_PROGRESS,
		ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE,
		ERR_NET_UNAUTHORIZED,
		ERR_NET_BUFFER_TOO_SMALL,
		ERR_NET_OTHER,
	};

	NetError _get_socket_error() const;
	// The result of a send or receive call: the count, or the error's code
	// (ERR_BUSY when it would block).
	Error _transfer_result(ssize_t p_result, int &r_count) const;
	void _set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream);
	Error _change_multicast_group(const IPAddress &p_group, const String &p_if_name, bool p_add);
	// Whether the address suits this socket: valid (or the wildcard, for a
	// bind) and of the socket's family unless the socket is dual-stack.
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;
	// The system form of an INET address and its size; 0 when it does not
	// suit the socket's family (reported).
	static size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type);
	// The system form of an address this socket can bind (p_for_bind) or
	// connect to, after the checks of both.
	Error _system_address(const SocketAddress &p_addr, bool p_for_bind, struct sockaddr_storage *r_addr, size_t &r_size) const;
	// The system form of a local path and its size; 0 when it is too long
	// (reported).
	static size_t _set_unix_addr(struct sockaddr_storage *p_addr, const CharString &p_path);
	static void _set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port);
	static NetSocket *_create_func();

public:
	// Registers this class as the NetSocket factory; once only.
	static void setup();
	// Clears the factory again.
	static void cleanup();

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(const SocketAddress &p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(const SocketAddress &p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(SocketAddress &r_addr) override;

	bool is_open() const override { return _sock != -1; }
	int get_available_bytes() const override;
	Error get_socket_address(SocketAddress *r_addr) const override;

	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketUnix() {}
	~NetSocketUnix() override;
};
