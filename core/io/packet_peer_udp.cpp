#include "core/io/packet_peer_udp.h"

#include "core/io/ip_address_bind.h"
#include "core/object/class_db_bind.h"
#include "core/string/ustring_error.h"

namespace packet_peer_udp_local {

constexpr int DEFAULT_RING_POWER = 16;
constexpr int MAX_RECEIVE_BUFFER = 1 << 30;
constexpr int RECORD_HEADER = 24;

// The position, counted from 1, of the highest set bit; 0 for 0.
int highest_bit_position(uint32_t p_value) {
	return p_value == 0 ? 0 : 32 - __builtin_clz(p_value);
}

} // namespace packet_peer_udp_local

/* PacketPeerUDP */

Error PacketPeerUDP::_open_for(const IPAddress &p_ip, bool p_apply_broadcast) {
	IP::Type ip_type = NetSocket::ip_type_for(p_ip);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast);
	}
	return OK;
}

Error PacketPeerUDP::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);

	if (!_sock->is_open()) {
		const Error err = _open_for(p_multi_address, true);
		ERR_FAIL_COND_V(err != OK, err);
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

int PacketPeerUDP::get_available_packet_count() const {
	// The queue fills while it is looked at.
	const Error err = const_cast<PacketPeerUDP *>(this)->_poll();
	if (err != OK) {
		return -1;
	}
	return queued_packets;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	const Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queued_packets == 0) {
		return ERR_UNAVAILABLE;
	}

	uint8_t ipv6[16] = {};
	uint32_t port = 0;
	int32_t size = 0;
	receive_ring.read(ipv6, 16);
	packet_ip.set_ipv6(ipv6);
	receive_ring.read(reinterpret_cast<uint8_t *>(&port), 4);
	packet_port = int(port);
	receive_ring.read(reinterpret_cast<uint8_t *>(&size), 4);
	receive_ring.read(packet_buffer, size);
	--queued_packets;
	*r_buffer = packet_buffer;
	r_buffer_size = size;
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

	Error err = OK;
	if (!_sock->is_open()) {
		err = _open_for(peer_addr, true);
		ERR_FAIL_COND_V(err != OK, err);
	}

	int sent = -1;
	do {
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, uint16_t(peer_port));
		}
	} while (err == ERR_BUSY); // The system's queue is full for a moment.
	return err == OK ? OK : FAILED;
}

int PacketPeerUDP::get_max_packet_size() const {
	return 512; // Only for reference; sizes are not checked.
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(p_recv_buffer_size < 0 || p_recv_buffer_size >= packet_peer_udp_local::MAX_RECEIVE_BUFFER, ERR_INVALID_PARAMETER, "The receive buffer size must be from 0 up to, but not including, 1073741824 bytes.");

	IP::Type ip_type = NetSocket::ip_type_for(p_bind_address);
	Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_broadcasting_enabled(broadcast);

	err = _sock->bind(SocketAddress(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}
	receive_ring.resize(packet_peer_udp_local::highest_bit_position(uint32_t(p_recv_buffer_size)));
	return OK;
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	Error err = OK;
	if (!_sock->is_open()) {
		err = _open_for(p_host, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
	}

	err = _sock->connect_to_host(SocketAddress(p_host, uint16_t(p_port)));
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}

	connected = true;
	peer_addr = p_host;
	peer_port = p_port;

	// Datagrams that came in before, from anybody, are dropped: those still
	// in the system's queue too, or they would pass as the new endpoint's.
	receive_ring.clear();
	queued_packets = 0;
	int read = 0;
	IPAddress from;
	uint16_t from_port = 0;
	while (_sock->recvfrom(receive_buffer, PACKET_BUFFER_SIZE, read, from, from_port) == OK) {
	}
	return OK;
}

bool PacketPeerUDP::is_socket_connected() const {
	return connected;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		udp_server->forget_peer(peer_addr, peer_port);
		udp_server = nullptr;
		_sock = NetSocket::create(); // The shared socket stays the server's.
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	receive_ring.clear();
	receive_ring.resize(packet_peer_udp_local::DEFAULT_RING_POWER);
	queued_packets = 0;
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

Error PacketPeerUDP::_poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		return OK; // The server fills the queue.
	}

	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		Error err = OK;
		if (connected) {
			err = _sock->recv(receive_buffer, PACKET_BUFFER_SIZE, read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(receive_buffer, PACKET_BUFFER_SIZE, read, ip, port);
		}
		if (err == ERR_BUSY) {
			break;
		}
		if (err != OK) {
			return FAILED;
		}
		enqueue_packet(ip, port, receive_buffer, read); // Dropped when full.
	}
	return OK;
}

Error PacketPeerUDP::enqueue_packet(const IPAddress &p_ip, int p_port, const uint8_t *p_buf, int p_buf_size) {
	if (receive_ring.space_left() < p_buf_size + packet_peer_udp_local::RECORD_HEADER) {
		return ERR_OUT_OF_MEMORY;
	}
	const uint32_t port = uint32_t(p_port);
	const int32_t size = p_buf_size;
	receive_ring.write(p_ip.get_ipv6(), 16);
	receive_ring.write(reinterpret_cast<const uint8_t *>(&port), 4);
	receive_ring.write(reinterpret_cast<const uint8_t *>(&size), 4);
	receive_ring.write(p_buf, p_buf_size);
	++queued_packets;
	return OK;
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

String PacketPeerUDP::get_packet_ip() const {
	return String(packet_ip);
}

int PacketPeerUDP::get_packet_port() const {
	return packet_port;
}

int PacketPeerUDP::get_local_port() const {
	ERR_FAIL_COND_V(_sock.is_null(), 0);
	return _sock->get_local_port();
}

Error PacketPeerUDP::set_dest_address(const String &p_address, int p_port) {
	const IPAddress ip = IP::address_or_resolve(p_address);
	if (!ip.is_valid()) {
		return ERR_CANT_RESOLVE;
	}

	if (connected) {
		// The destination of a connected socket is its endpoint.
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_TEXT(connected), "Destination address cannot be set for connected sockets");
		return OK;
	}
	peer_addr = ip;
	peer_port = p_port;
	return OK;
}

void PacketPeerUDP::attach_to_server(const Ref<NetSocket> &p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_ip;
	peer_port = p_port;
	packet_ip = peer_addr;
	packet_port = peer_port;
}

void PacketPeerUDP::detach_from_server() {
	udp_server = nullptr;
	_sock = NetSocket::create();
	close();
}

PacketPeerUDP::PacketPeerUDP() :
		receive_ring(packet_peer_udp_local::DEFAULT_RING_POWER) {
	_sock = NetSocket::create();
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}

/* UDPServer */

void UDPServer::forget_peer(const IPAddress &p_ip, int p_port) {
	PeerEntry entry;
	entry.ip = p_ip;
	entry.port = uint16_t(p_port);
	List<PeerEntry>::Element *E = peers.find(entry);
	if (E) {
		peers.erase(E);
	}
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = NetSocket::ip_type_for(p_bind_address);
	Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}
	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);

	err = _sock->bind(SocketAddress(p_bind_address, p_port));
	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

int UDPServer::get_local_port() const {
	ERR_FAIL_COND_V(_sock.is_null(), 0);
	return _sock->get_local_port();
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	if (!_sock->is_open()) {
		return false;
	}
	return pending.size() > 0;
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}

	while (true) {
		int read = 0;
		IPAddress ip;
		uint16_t port = 0;
		const Error err = _sock->recvfrom(receive_buffer, sizeof(receive_buffer), read, ip, port);
		if (err == ERR_BUSY) {
			break;
		}
		if (err != OK) {
			return FAILED;
		}

		PeerEntry entry;
		entry.ip = ip;
		entry.port = port;
		List<PeerEntry>::Element *E = peers.find(entry);
		if (!E) {
			E = pending.find(entry);
		}
		if (E) {
			E->get().peer->enqueue_packet(ip, port, receive_buffer, read);
			continue;
		}

		if (pending.size() >= max_pending_connections) {
			continue; // No room for another endpoint: dropped.
		}

		PacketPeerUDP *peer = memnew(PacketPeerUDP);
		peer->attach_to_server(_sock, ip, port, this);
		peer->enqueue_packet(ip, port, receive_buffer, read);
		entry.peer = peer;
		pending.push_back(entry);
	}
	return OK;
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}
	const PeerEntry entry = pending.front()->get();
	pending.pop_front();
	peers.push_back(entry);
	// The first reference takes over the peer's creation reference.
	return Ref<PacketPeerUDP>(entry.peer);
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Taken peers go on alone; pending ones are the server's to delete.
	for (PeerEntry &E : peers) {
		E.peer->detach_from_server();
	}
	for (PeerEntry &E : pending) {
		E.peer->detach_from_server();
		memdelete(E.peer);
	}
	peers.clear();
	pending.clear();
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (p_max < pending.size()) {
		List<PeerEntry>::Element *E = pending.back();
		E->get().peer->detach_from_server();
		memdelete(E->get().peer);
		pending.erase(E);
	}
}

int UDPServer::get_max_pending_connections() const {
	return max_pending_connections;
}

UDPServer::UDPServer() {
	_sock = NetSocket::create();
}

UDPServer::~UDPServer() {
	stop();
}

/* Script interface */

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method("bind", &PacketPeerUDP::bind, Variant("*"), Variant(65536));
	ClassDB::bind_method("close", &PacketPeerUDP::close);
	ClassDB::bind_method("wait", &PacketPeerUDP::wait);
	ClassDB::bind_method("is_bound", &PacketPeerUDP::is_bound);
	ClassDB::bind_method("connect_to_host", &PacketPeerUDP::connect_to_host);
	ClassDB::bind_method("is_socket_connected", &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method("get_packet_ip", &PacketPeerUDP::get_packet_ip);
	ClassDB::bind_method("get_packet_port", &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method("get_local_port", &PacketPeerUDP::get_local_port);
	ClassDB::bind_method("set_dest_address", &PacketPeerUDP::set_dest_address);
	ClassDB::bind_method("set_broadcast_enabled", &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method("join_multicast_group", &PacketPeerUDP::join_multicast_group);
	ClassDB::bind_method("leave_multicast_group", &PacketPeerUDP::leave_multicast_group);
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method("listen", &UDPServer::listen, Variant("*"));
	ClassDB::bind_method("poll", &UDPServer::poll);
	ClassDB::bind_method("is_connection_available", &UDPServer::is_connection_available);
	ClassDB::bind_method("get_local_port", &UDPServer::get_local_port);
	ClassDB::bind_method("is_listening", &UDPServer::is_listening);
	ClassDB::bind_method("take_connection", &UDPServer::take_connection);
	ClassDB::bind_method("stop", &UDPServer::stop);
	ClassDB::bind_method("set_max_pending_connections", &UDPServer::set_max_pending_connections);
	ClassDB::bind_method("get_max_pending_connections", &UDPServer::get_max_pending_connections);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}
