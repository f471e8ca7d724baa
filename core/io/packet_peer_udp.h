#pragma once

// PacketPeerUDP: datagrams over one UDP socket. A peer may bind a local port,
// send to a destination set beforehand, connect to one remote endpoint (then
// only that endpoint's datagrams arrive), broadcast and join multicast
// groups. Datagrams are drained from the non-blocking socket whenever the
// peer is asked for packets, and queued with their sender in a ring.
//
// UDPServer binds one socket and sorts what arrives by sender: each new
// remote endpoint gets a PacketPeerUDP that waits, pending, until taken.
// Server-side peers share the server's socket and are fed by its `poll`.
// The server owns its pending peers; a taken peer belongs to whoever took it
// and leaves the server's list when closed or destroyed.

#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"
#include "core/templates/list.h"

class UDPServer;

class PacketPeerUDP : public PacketPeer {
	QNCLASS(PacketPeerUDP, PacketPeer);

	enum {
		PACKET_BUFFER_SIZE = 65536,
	};

	// Records: 16-byte sender address, u32 sender port, i32 size, payload.
	RingBuffer<uint8_t> receive_ring;
	uint8_t receive_buffer[PACKET_BUFFER_SIZE];
	uint8_t packet_buffer[PACKET_BUFFER_SIZE];
	IPAddress packet_ip;
	int packet_port = 0;
	int queued_packets = 0;

	IPAddress peer_addr;
	int peer_port = 0;
	bool connected = false;
	bool broadcast = false;
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	// Drains the socket into the ring (server-side peers are fed instead).
	Error _poll();
	// Opens the socket for an address of p_ip's family, non-blocking.
	Error _open_for(const IPAddress &p_ip, bool p_apply_broadcast);

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	// Queues received datagrams in a ring of the smallest power of two above
	// p_recv_buffer_size bytes; sizes from 0 up to, not including, 2^30.
	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
	void close();
	// Blocks until the socket has a datagram to read.
	Error wait();
	bool is_bound() const;

	// Only this endpoint's datagrams arrive from now on; what was queued
	// before is dropped.
	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const;

	// The sender of the packet last handed out, as text.
	String get_packet_ip() const;
	int get_packet_port() const;
	int get_local_port() const;
	// An address text, or a host name resolved at once.
	Error set_dest_address(const String &p_address, int p_port);
	void set_broadcast_enabled(bool p_enabled);
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name);

	// For the server: one received datagram; ERR_OUT_OF_MEMORY when it does
	// not fit.
	Error enqueue_packet(const IPAddress &p_ip, int p_port, const uint8_t *p_buf, int p_buf_size);
	void attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server);
	void detach_from_server();

	PacketPeerUDP();
	~PacketPeerUDP();
};

class UDPServer : public RefCounted {
	QNCLASS(UDPServer, RefCounted);

	struct PeerEntry {
		PacketPeerUDP *peer = nullptr;
		IPAddress ip;
		uint16_t port = 0;

		bool operator==(const PeerEntry &p_other) const { return port == p_other.port && ip == p_other.ip; }
	};

	uint8_t receive_buffer[65536];
	List<PeerEntry> peers;
	List<PeerEntry> pending;
	int max_pending_connections = 16;
	Ref<NetSocket> _sock;

protected:
	static void _bind_methods();

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	// Reads every waiting datagram and hands each to its endpoint's peer.
	Error poll();
	int get_local_port() const;
	bool is_listening() const;
	bool is_connection_available() const;
	// The oldest pending peer, now the caller's.
	Ref<PacketPeerUDP> take_connection();
	void stop();

	// Pending endpoints beyond the limit are dropped, newest first.
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const;

	// For a taken peer that closes.
	void forget_peer(const IPAddress &p_ip, int p_port);

	UDPServer();
	~UDPServer();
};
